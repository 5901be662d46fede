// The command that sets the MGIII encoder box's two resolutions.
#pragma once

#include <string>

// The default template: "R", resolution 1, a tab, resolution 2, a return.
constexpr const char* DEFAULT_RESOLUTION_COMMAND = "R%d\t%d\r";

// The command for the two resolutions, from the setting RESOLUTION_COMMAND
// (in which the four characters "\x09" stand for a tab and "\x0D" for a
// return) or the default.  A template is used only when it holds exactly two
// "%d" and no other conversion ("%%" is a percent sign); any other goes to
// the debug log and the default serves, so a setting can never make the
// formatting read what it was not given.
std::string resolution_command(int resolution_1, int resolution_2);

// True for a template of exactly two "%d" and no other conversion.
bool resolution_template_usable(const std::string& text);
