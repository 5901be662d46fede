// The settings that skyfetch reads: the lines KEY=value of the working
// folder's settings files (zorva.dat, then zorva2.dat: the window program's
// working copies, or else text\zorva.dat and text\zorva2.dat there).
#pragma once

#include <string>

// The value of the first line that begins with key and '='; "" when none.
std::string read_fetch_setting(const char* key);

// Makes platform::setting() answer from read_fetch_setting.
void install_fetch_settings();
