// The settings that skyfetch reads: the lines KEY=value of the working
// folder's settings files (text\zorva.dat, then text\zorva2.dat), which the
// window program keeps.
#pragma once

#include <string>

// The value of the first line that begins with key and '='; "" when none.
std::string read_fetch_setting(const char* key);

// Makes platform::setting() answer from read_fetch_setting.
void install_fetch_settings();
