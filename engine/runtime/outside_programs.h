// Outside programs and file listing: starting a program hidden (through the
// platform's process service, never a shell) and the wildcard search of a
// folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct ChartInfo;

// spawn_program's flag: wait until the program ends (or its time-out).
constexpr int SPAWN_WAIT = 4;
// Command lines are held in a buffer of this size; a longer one is refused.
constexpr int SPAWN_LINE_SIZE = 248;
// The failure log of program starts, in the working folder.
constexpr const char* SPAWN_FAILURE_LOG = "debug.dat";

// Starts the program of a command line hidden.  The line is split into
// words (platform::split_command_line); the first names the program: the
// setting <NAME>_PROGRAM (NAME the word's bare name in capitals, without
// ".exe") when it is set, else that bare name, with and then without
// ".exe", beside the running program or on PATH.  The chart is not used.
//
// 0 when the program started (and, with SPAWN_WAIT, ended by itself); -1
// when it cannot be started, which appends "'%s' failed on error %d\n"
// (the command line, the errno) to "debug.dat".  With SPAWN_WAIT a program
// still running at its time-out (timeout_ms when above 0, else
// platform::program_timeout_ms) is stopped and gives -1 too.  When exit_status is given it gets the exit status of
// a waited-for program, else -1.  Starts and ends go to the debug log.
int spawn_program(ChartInfo* chart, const char* command_line, int flags, int* exit_status = nullptr,
                  int64_t timeout_ms = 0);

// The word as one quoted word of a command line for spawn_program: in
// double quotes, each double quote inside doubled, so that blanks and
// quotes in outside text (file and object names) stay inside the word.
std::string quote_command_word(std::string_view word);

// A directory search: the names of one folder's entries that match a
// pattern, taken when the search starts.
struct FindHandle;
// The longest name a search hands out (a longer one is skipped); name_out
// must hold FIND_NAME_SIZE bytes.
constexpr int FIND_NAME_SIZE = 260;

// Starts a search for the pattern (a program file name whose last component
// may hold '*' and '?', matched without regard to case; see
// platform::list_matching) and copies the first name found to name_out.
// Null, with name_out empty, when nothing matches or the folder cannot be
// read.  Files and folders are listed alike, "." and ".." never; names come
// sorted without regard to case.  `ignored` is not used.
FindHandle* find_first_file(const char* pattern, int ignored, char* name_out);

// 0 with the next name in name_out; non-zero when there are no more.
int find_next_file(FindHandle* handle, char* name_out);

// Ends the search and frees the handle (null is allowed).
void find_close(FindHandle* handle);
