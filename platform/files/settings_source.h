// The platform layer reads a few settings (drive folders, serial ports, the
// editor, the clock offset) that live in the engine's settings files.  The
// engine hands it a reader once its settings are loaded; until then every
// setting reads as empty.
#pragma once

#include <functional>
#include <string>

namespace platform {

using SettingReader = std::function<std::string(const char* key)>;

// Installs the reader (an empty function removes it).
void set_setting_reader(SettingReader reader);

// The setting's value, or "" when it is absent or no reader is installed.
std::string setting(const char* key);

}  // namespace platform
