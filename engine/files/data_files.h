// Finding and opening the program's data files.
//
// The catalogues, indexes, theory and text files live in one or more data
// folders named by DATA_DIR_LIST; the working folder (the current folder) is
// tried first.  Files read often are copied into the working folder (where
// they stay) or into the cache folder "cache" (emptied at shutdown).  All
// names are program file names ('\' between folders, matched without regard
// to case) and go through platform::map_path.
//
// The two list indexes of the working folder, marks.nam and overlays.nam,
// are kept in step with its mark and overlay files here too.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/runtime/data_folders.h"

// True for the name of a file of the working folder itself: no folder, no
// drive, not "." or "..".
bool is_bare_file_name(std::string_view name);

// Opens a data file: the bare name in the working folder, then the path as
// given, then each data folder + path.  A mode starting with 'c' searches the
// data folders only and opens "rb".  Null when found nowhere.
std::FILE* open_data_file(std::string_view path, const char* mode);
// The same search, the file found read as platform::open_held_file reads it
// (from memory while it is unchanged): for a file every redraw reads.
std::FILE* open_held_data_file(std::string_view path);

// Opens the working-folder copy of a data file, copying it there from the
// data folders first when it is missing.  A path without a '\' after its
// first character is opened as it is; a path starting with '!' keeps the
// name from its fourth character in the working folder.  When no copy can
// be made, a file opened for reading only is opened where the copy would
// have come from.
std::FILE* open_local_copy(std::string_view path, const char* mode);

// Copies a data file into the working folder under its bare name, unless a
// copy is already there: from the path as given, else from the first data
// folder that has it.
void copy_from_data_path(std::string_view path);

// Working copies are checked the first time in a run that they are taken
// (open_local_copy, copy_from_data_path): a copy the program never changes
// (vsop.bin, strings.dat, sm_tycho.lmp, bitfont, bigfont, hotkey.dat,
// gscdata2.idx, sm_var.lmp) must still have the size and checksum it had
// when it was copied, which the list WORKING_COPY_SUMS keeps; a copy that a
// layer registered a check for must pass it.  A copy that fails is replaced
// from the data folder, and the user is told once, with the copy named;
// when there is no whole source the user is told that instead and the copy
// is left.  The settings files zorva.dat and zorva2.dat and the labels
// comm_lab.nam, which the user may change, are damaged only when empty or
// cut inside a line: their whole lines are kept and the lines they lost
// taken again from the data folder's file.  The overlay list overlays.nam
// is damaged when it has not even its count line whole, and is replaced.
//
// A copy that cannot be replaced or made (a folder in its place, a working
// folder that is full or cannot be written) is named to the user (a full
// folder once in a run), and for the rest of the run open_local_copy reads
// the data folder's file instead.
//
// A check is handed the copy's bytes and gives true when they are whole.
using WorkingCopyCheck = bool (*)(const std::string& bytes);
constexpr const char* WORKING_COPY_SUMS = "copies.sum";
void register_working_copy_check(std::string_view bare_name, WorkingCopyCheck check);
void check_working_copy(std::string_view path);
// What the user is told of a data file: why a file is not read (the
// reasons, which finish a kRefused message), or a whole message about it.
// Each message names the file.
enum class FileFault : uint8_t {
  kNone,
  // Reasons why a file is not read.
  kFolderInPlace,        // a folder stands where the file should be
  kNotPlainFile,         // a FIFO, a device or another thing that is not a file
  kFarTooLarge,          // it holds `first` bytes, far too many
  kOverSizeLimit,        // it holds `first` bytes, more than the `second` it may
  kLineOfAnotherLength,  // line `first` of a list is not as long as its records
  // Messages.
  kRefused,                 // the file is not read, for the reason `detail`
  kCopyNotReplaced,         // a working copy cannot be replaced; the data folder's file is read
  kCopyReplaced,            // a cut or damaged working copy has been replaced
  kCopyDamaged,             // a working copy is cut or damaged and cannot be replaced
  kCopyFilledAgain,         // a working copy lost lines, which are taken again
  kDeltaTOutOfRange,        // the setting DELTA_T=`detail` of the settings file is not used
  kEarthOrientationUnread,  // an Earth-orientation file of the working folder cannot be taken
};
struct FileFaultReport {
  FileFault fault = FileFault::kNone;
  std::string_view name;    // the file
  std::string_view detail;  // as the fault says
  long first = 0;
  long second = 0;
};
// The words of a fault in the user's language.  The language texts
// register them (engine/text/file_messages.h) before the program starts.
using FileFaultWording = std::string (*)(const FileFaultReport& report);
void register_file_fault_wording(FileFaultWording wording);
// The fault in words; the file's name alone while no wording is registered.
std::string word_file_fault(const FileFaultReport& report);

// Why a file is not to be read (kNone: it may be read), and its size.
struct FileRefusal {
  FileFault reason = FileFault::kNone;
  long size = 0;
};
// Why the text file of a path (its working-folder copy, else the data
// folder's, as open_local_copy finds it) is not to be read: its copy is a
// folder, a FIFO or a device, or it holds more than `limit` bytes.  kNone
// when it may be read, or when there is none.
FileRefusal refused_text_file(std::string_view path, long limit);
// Tells the user, once in a run for each name, that the file is not read
// and why.
void report_refused_file(std::string_view name, const std::string& reason);
void report_refused_file(std::string_view name, const FileRefusal& refusal);
// Shows the message once in a run for each key (a file's name, with a word
// for the fault when one file may have more than one).
void report_file_once(std::string_view key, const std::string& message);
// For a file that a reader takes at most `limit` bytes of: when the open
// file holds more, the user is told once (the file `name` and the limit
// named) and the result is true; the file's position is left as it was.
bool refuse_over_size(std::FILE* file, std::string_view name, long limit);

// Tells the user (once for each call) that the working copy `name` was cut
// or damaged, and whether it was replaced.
void report_damaged_working_copy(std::string_view name, bool replaced);
// Tells the user that the working copy `name` cannot be replaced or made,
// and that the data folder's file is read instead: for each name when a
// folder (or another thing that is not a file) stands in its place, else
// once in a run.
void report_unreplaced_working_copy(std::string_view name, bool folder_in_place);
// The user has been told that the working folder takes no files: the
// copies that cannot be made there are not told of again in this run.
void working_folder_failure_told();
// Lets every copy be checked again, and every refused file be told again
// (tests: a new run).
void forget_checked_working_copies();

// 0; -1 when the source does not open; -2 when the destination cannot be
// written.  The destination only ever appears complete: it is written to a
// temporary file that replaces it at the end, without waiting for the disk
// (a copy lost to a power cut is made again from its source).
int copy_file(std::string_view destination, std::string_view source);

// Files below this size are copied into the cache folder by open_cached.
constexpr long CACHE_SIZE_LIMIT = 3000000;

// Opens a file read often in one run: the copy in "cache", else the path as
// given, else the first data folder that has it, copied into "cache" when
// smaller than CACHE_SIZE_LIMIT.  When a copy cannot be made, the data-folder
// file is returned directly.
std::FILE* open_cached(std::string_view path, const char* mode);

// Deletes every file of the cache folder and the folder itself.
void clear_cache();

// Bit 0: "asteroid\cometg.dat" is on a data folder; bit 1:
// "jpl_eph\sub_de.406" is.
int find_ephemeris_files();

enum ListIndexKind { LIST_INDEX_MARKS = 0, LIST_INDEX_OVERLAYS = 1 };

// The list files of the working folder.  A record holds a file name, and
// from column LIST_DISPLAY_COLUMN the name shown for it.
constexpr const char* MARK_LIST_FILE = "marks.nam";
constexpr const char* OVERLAY_LIST_FILE = "overlays.nam";
// The user's named positions (Go to > User objects).
constexpr const char* USER_OBJECT_LIST_FILE = "user_obj.nam";
// The most bytes marks.nam or overlays.nam may hold (some 75,000 records);
// a larger list is not read.
constexpr long LIST_FILE_SIZE_LIMIT = 4L << 20;
// The columns of an overlays.nam entry that hold the largest and the
// smallest field of view (degrees) at which the overlay is drawn.
constexpr int OVERLAY_LARGEST_FIELD_COLUMN = 45;
constexpr int OVERLAY_SMALLEST_FIELD_COLUMN = 49;
constexpr int LIST_DISPLAY_COLUMN = 15;

// Brings marks.nam (kind 0) or overlays.nam (kind 1) in step with the
// working folder: records of files that no longer exist are dropped (marks
// from the first record, overlays after the four built-in ones), a record is
// added for every "*.mar" / "*.uov" file not yet listed, and the records
// after the fixed leading ones are sorted by display name.  Every line after
// the count line is a record, kept as written whatever the count says (a
// line past the count that repeats an earlier record's file name excepted),
// and the count is made right.  A missing list is an empty one.  The list is rewritten atomically.  0 on success (also when
// nothing changed); -1 when the list is damaged (it is left alone); -2 when it
// cannot be written.
int update_list_index(int kind);

// Cuts trailing blanks and control characters (bytes up to 32) in place;
// returns the new length.
int trim_right(char* text);
void trim_right(std::string& text);


// Appends the rest of an open file to `out`; false on a read error.  The
// file stays open.
bool read_rest_of_file(std::FILE* file, std::string& out);

// Reads one line (at most size - 1 bytes, as fgets does) and trims it.  Null
// at the end of the file, the buffer then empty.
char* read_trimmed_line(char* buffer, int size, std::FILE* file);

// Reads one line (up to LF, which is not kept) into `line`, keeping its
// first `limit` bytes; the rest of a longer line is consumed and sets
// *too_long when given.  False at the end of the file.
bool read_line_capped(std::FILE* file, std::string& line, size_t limit, bool* too_long = nullptr);

// One line of a list or text file without its line end, whatever it is
// (CR LF, LF or none), at most limit characters kept; false at the end of
// the file.
bool read_list_line(std::FILE* file, std::string& line, size_t limit);

// Reads a whole file, opened through open_local_copy, into a zeroed block of
// size + 1 bytes from MUST_FMALLOC (so a text is NUL-terminated); the caller
// frees it with MEM_FREE.  Null, with *size 0, when the file does not open,
// cannot be read or the memory cannot be had.
char* load_whole_file(std::string_view name, uint32_t* size = nullptr);

// The character code of the language letter ('e' is English): it picks the
// language file of the texts (engine/text/language_texts.h) and the language
// variants of the text data files.  'e' when none is set.
extern int LANGUAGE_LETTER;

// Opens a text data file "rb" through its working-folder copy: `name` itself
// when it holds a '\', else "text\" + name; for a ".nam" file of a language
// other than English the language variant first (its final 'm' replaced by
// the letter, or by 'e' for the letter 'm').
std::FILE* open_text_file(std::string_view name);
