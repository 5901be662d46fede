// The settings files: lines of a key, '=' and a value, in text\zorva.dat
// (the user's, which the program rewrites) and text\zorva2.dat (never
// written).  Both are read through their working-folder copies, which are
// made from the data folders on first use.  Any line that is not KEY=value is
// a comment.
//
// Loading them also hands the user's delta T (the text after "DELTA_T=",
// wherever it stands) to the astronomical library, and installs the reader
// through which the platform layer asks for its settings (platform::setting).
#pragma once

#include <optional>
#include <string>

// The largest settings file read; a larger one (or a folder, a FIFO or a
// device in its place) is not read, and the user is told once which and why.
constexpr long SETTINGS_FILE_SIZE_LIMIT = 1L << 20;

// The value of a key: the text after '=' up to the end of the line of the
// first line (in zorva.dat, then zorva2.dat) that begins with the key exactly
// (case-sensitive) followed by '='.  "" when absent; never null.  When
// zorva.dat cannot be had every key reads "".
// A file that cannot be had is looked for again only after the files are
// freed, or when the data-folder list or the working folder has changed.
// With a null key both files are freed and null is returned.
// The pointer stays valid until the files are freed: the next successful
// set_setting, a null key, or shutdown.
const char* get_setting(const char* key);

// Rewrites every line of zorva.dat whose key equals `key` ignoring case
// (keeping the key as written there) with the new value, or drops them all
// when the value is empty; appends "key=value" when no line had the key.
// The file is replaced atomically.  0 on success; -1 when the new file cannot
// be written, or zorva.dat is not read (see SETTINGS_FILE_SIZE_LIMIT), in which case the file and every loaded setting stay as they
// were.
int set_setting(const char* key, const char* value);

// The delta T text last handed to the library (nullopt: none was given).
std::optional<std::string> delta_t_text();

// Makes platform::setting() answer from get_setting.  get_setting installs it
// when it first loads the files; the start-up code may call it earlier.
void install_setting_reader();
