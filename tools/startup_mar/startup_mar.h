// The start-up mark file that the program ships: the mark file of a new
// chart with the first view the program opens on, written by the engine's
// own mark-file writer.
#pragma once

#include <optional>
#include <string>

// The text of the start-up mark file: a new chart with the first view (the
// sky above the default site, stars to magnitude 5.5), the program-wide
// values at their initial settings (English, the program's own data tree).
// The work is done in a temporary folder, which is current meanwhile.
// nullopt when the chart or the file cannot be made.
std::optional<std::string> default_startup_mark_file();
