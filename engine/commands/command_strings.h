// Command strings: the part after "//" of a link in an information text, a
// ';'-separated run of tokens that set the chart's time or centre directly
// or call the command executor.
#pragma once

#include <cstddef>
#include <string>

struct ChartInfo;

// The longest token of a command string; a longer one is refused.
constexpr size_t COMMAND_TOKEN_MAX = 79;

// Results of run_command_string besides 0.
constexpr int COMMAND_STRING_UNKNOWN = -1;    // a token letter outside the table
constexpr int COMMAND_STRING_UNKNOWN_G = -2;  // a 'g' token with an unknown second letter
constexpr int COMMAND_STRING_NO_DATE = -3;    // a 't' or "td" token whose text holds no date

// Runs the command string against the chart, token by token:
//   j<jd>            the chart time (UT Julian date)
//   t<date>          a date text read relative to the chart time
//   td<date>         the same in dynamical time
//   a<id><c><text>   command id (four digits, one separator) with the text
//   gg<name>         centre on a named object
//   ga<designation>  centre on an asteroid or comet
//   gs<name>         centre on an artificial satellite
//   gp<n>            centre on solar-system body n, 0..99
//   gr<ra>,<dec>     centre on a position: degrees "%lf,%lf", else RA in
//                    hours and dec in degrees as typed angles
//   x<path>          open a file of the data or working folders, or an
//                    http or https address, with the desktop's viewer
// 0 when every token ran; else the first nonzero token result, at which the
// string stops (the tokens before it have taken effect).  A token that
// cannot be read otherwise does nothing and the string goes on.
int run_command_string(ChartInfo* chart, const char* text);

// The command executor that the tokens call; execute_action unless a test
// puts a recorder in its place.
using CommandStringExecutor = int (*)(ChartInfo* chart, int id, char* text);
extern CommandStringExecutor COMMAND_STRING_ACTION;

// The local path of an "x" target that may be opened: a program file name
// of an existing file or folder inside the working folder or one of the
// data folders.  Empty when it may not (outside them, or missing).
std::string allowed_open_path(const char* name);
