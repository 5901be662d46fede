// Starting outside programs.  A program is always started by its absolute
// path with a list of arguments: no shell ever sees a command line, so no
// text handed to a program can change what runs.  Its standard input,
// output and error are the null device (it runs hidden), it gets a process
// group of its own, and a program that is waited for is stopped when its
// time-out runs out.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Splits a command line into words.  Words are separated by blanks and
// tabs; a double quote starts or ends a quoted stretch, in which blanks
// belong to the word, and two double quotes in a row inside one stand for
// one double quote.  The quotes themselves are not part of the word; '\'
// is an ordinary character (it separates folders in the program's names).
// "" is a word only when written as a quoted empty stretch.
std::vector<std::string> split_command_line(std::string_view line);

// The absolute path of a program, or nullopt when there is none that may be
// run:
//  - an absolute name is taken as it is, when it is an executable file;
//  - a bare name (no '/') is looked for beside the running program, then in
//    each folder of PATH (its relative entries are skipped, so the current
//    folder is never searched by accident);
//  - any other name (a relative path) is refused.
std::optional<std::string> find_program(std::string_view name);

// The time-out of a program that is waited for: the setting
// PROGRAM_TIMEOUT_S in seconds (a positive number), else
// DEFAULT_PROGRAM_TIMEOUT_S.
constexpr int DEFAULT_PROGRAM_TIMEOUT_S = 120;
int64_t program_timeout_ms();

struct ProgramResult {
  bool started = false;
  int error = 0;           // errno of a failed start
  bool ended = false;      // it ended (by itself or stopped) while waited for
  bool timed_out = false;  // it was stopped at the time-out
  int exit_status = -1;    // its exit status when it ended by itself, else -1
  int signal = 0;          // the signal that ended it, 0 when none
};

struct ProgramOptions {
  // Block until the program ends, or until timeout_ms has passed (then it
  // and its process group are stopped).
  bool wait = false;
  // Only with wait; 0 or less: program_timeout_ms().
  int64_t timeout_ms = 0;
  // Without wait: called once, on a helper thread, with the result when
  // the program ends.  Whoever needs it on the window's thread posts it
  // there.
  std::function<void(const ProgramResult&)> on_exit;
};

// Starts args[0] (an absolute path, see find_program) with args as its
// argument list, in the current folder and with the current environment.
// A start that fails (no such file, not executable, no arguments, a
// relative path) gives started false with the errno in error.
ProgramResult start_program(const std::vector<std::string>& args, const ProgramOptions& options = {});

// Opens a file in the user's editor: `editor` (a program found as
// find_program finds it) with the file as its one argument, or, when
// `editor` is empty, the desktop's handler through xdg-open.  Not waited
// for.  False when it could not be started.
bool open_in_editor(std::string_view editor, const std::string& file);

}  // namespace platform
