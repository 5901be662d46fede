// The start-up globals: the settings of the whole program that the
// start-up mark file ("startup.mar") carries, read once before the first
// chart is made.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/marks/mark_files.h"

// The start-up mark file in the working folder.
constexpr const char* STARTUP_FILE = "startup.mar";

// The video mode of the start-up mark file; -1 until one is read.
extern int16_t VIDEO_MODE;

// Reads the program-wide lines of "startup.mar" before the first chart is
// made: the language letter (only the first time, or while LANGUAGE_LETTER
// is 0), the language variant, the data-folder list (copied into the
// data_drive of every chart in the table), the video mode and the comet
// checksum.  A damaged "startup.mar" is set aside first
// (set_aside_damaged_startup_file).  The working-folder copy of
// "startup.mar" is made from the data folders when missing; when no copy can
// be made there (a folder that
// cannot be written), the data folders' own file is read, now and by
// read_mar_file for "startup.mar" (see startup_file_source).  Also installs the engine's heap report, allocates
// the body-record table and refreshes the hemisphere letters and month
// names of the language.  0; -1 when "startup.mar" does not open; -2 when
// "vsop\vsop.bin" is not found in the data folders.
int read_startup_globals();

// A start-up file of the working folder that did not read whole: its path,
// what was wrong, and where it was moved to (empty when it could not be
// moved and was left as it is).
struct DamagedStartupFile {
  std::string file;
  MarkFileDamage damage;
  std::string kept_as;
};
// Checks "startup.mar" of the working folder.  When it does not read whole
// (engine/files/mark_files.h) it is moved aside as "startup.mar.damaged" and the
// data folders' start-up file takes its place: copied in, or, when the
// damaged one could not be moved, read where it lies (startup_file_source).
// True when it was damaged; take_damaged_startup_file then tells.
bool set_aside_damaged_startup_file();
// The damaged start-up file found last, once (empty when there was none).
std::optional<DamagedStartupFile> take_damaged_startup_file();

// The data folders' start-up file that is read in place of a working-folder
// copy that could not be made; empty while the copy is there.
const std::string& startup_file_source();
// Forgets it (the engine shuts down; the next start looks again).
void forget_startup_file_source();

// Sets the program-wide values that a mark file can change (language letter,
// variant and code page, video mode, comet checksum, USNO flag, planet-map
// choices, telescope settings) back to what a first start has.  The
// data-folder list is left as it is.
void reset_program_wide_values();
