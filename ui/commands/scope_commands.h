// State of the telescope and modem commands of the view.
#pragma once

#include <optional>
#include <string>

// The last focuser motion sent (2369, 2370 or 2371), 0 before the first.
extern int last_focus_command;

// The focuser command text of command 2369..2373, null for another id.
const char* focus_command_text(int n);

// The SkyComm baud rate typed (blanks around it allowed): a whole number
// that is a line speed the port can be set to; nothing for any other text.
std::optional<int> read_baud_rate(const std::string& typed);
