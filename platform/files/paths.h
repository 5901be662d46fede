// File names inside the program are written the way its data files and mark
// files store them: '\' between folders, matched without regard to case, and
// an optional drive letter.  These functions turn such a name into a Linux
// path and open it.
#pragma once

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Maps a program file name to a Linux path.
//  - '\' and '/' both separate folders;
//  - each component is taken as written when it exists, else the first entry
//    of its folder that matches it case-insensitively (ASCII) is taken;
//  - a component that matches nothing is kept as written, so that a new file
//    can be created and a missing one fails to open;
//  - "X:" maps to the folder named by the setting DRIVE_X; with no such
//    setting the name cannot be mapped (nullopt);
//  - a name starting with a separator is absolute, any other is relative to
//    the current folder.
std::optional<std::string> map_path(std::string_view name);

// The errno of a refused open of something that is neither a regular file
// nor a folder (a FIFO, a device, a socket).
constexpr int NOT_A_REGULAR_FILE = ENODEV;

// fopen() of a path, only of a regular file: a folder is refused with
// EISDIR, any other kind with NOT_A_REGULAR_FILE, without waiting for it
// (a FIFO with no writer does not hold the caller).
std::FILE* open_regular_file(const std::string& path, const char* mode);

// fopen() on the mapped name (only a regular file, as open_regular_file);
// null when the name cannot be mapped or opened.
// While the program works in a private folder that reads through to a
// shared one (platform/files/working_folder.h), a relative name the current folder lacks
// is read from the shared folder; a file there that is opened to be
// appended to or changed in place is copied into the current folder first,
// and one opened to be written anew is made there: the shared folder is
// never written.
std::FILE* open_file(std::string_view name, const char* mode);

// open_file(name, "rb") of a file that a redraw reads again and again: the
// bytes come from a copy held in memory, read whole the first time and read
// again only when the file's stamp (path, size, modification time, inode)
// has changed; a file whose stamp has not yet settled is opened as
// open_file opens it.  The stream is read-only and has no
// file descriptor (fileno gives -1).  A file of more than HELD_FILE_LIMIT
// bytes is opened as open_file opens it.
constexpr long long HELD_FILE_LIMIT = 16LL << 20;
std::FILE* open_held_file(std::string_view name);
// The bytes of a stream of open_held_file, which its reader may walk in
// place from the stream's position (ftell); null for any other stream.
std::shared_ptr<const std::string> held_stream_bytes(std::FILE* file);

// How many files have been opened on the disk (every open of open_file,
// open_regular_file and open_held_file that reached the file system), since
// the program started: what a test counts to learn that a pass read no file.
long disk_file_opens();

// The file of the shared folder a relative name reads through to: only
// while the program works in a private folder, only for a name the current
// folder lacks, and only a plain file.
std::optional<std::string> shared_file_path(std::string_view name);

// True when the mapped name is an existing file or folder (or a file read
// through to).
bool path_exists(std::string_view name);
// True when it is a plain file (not a folder or a device), read through too.
bool is_plain_file(std::string_view name);

// The length in bytes of an open file, its read position untouched; -1
// when it cannot be told.
long file_length(std::FILE* file);

// Removes the file behind the mapped name; false when it could not.
bool remove_file(std::string_view name);

// Moves the file (or folder) behind the mapped name out of the way beside
// it, as "<name>.<tag>", else "<name>.<tag>.2" and so on up to .99, never
// over anything that is there.  The new path, or nullopt when it could not
// be moved.
std::optional<std::string> rename_aside(std::string_view name, std::string_view tag);

// True for a name that stays in the current folder: not empty, "." or
// "..", and with no folder separator ('\\' or '/') and no drive (':').
bool is_bare_file_name(std::string_view name);
// What tells one state of a file from another: whether it is there, its
// size, modification time and inode (a file renamed over it is a new
// inode).  A cache of what a file holds keeps the stamp it was read at and
// reads the file again only when the stamp has changed.
struct FileStamp {
  bool present = false;
  long long size = 0;
  long long mtime_ns = 0;
  unsigned long long inode = 0;
  bool operator==(const FileStamp&) const = default;
};
// The stamp of an open file, or of the file behind a mapped name (or the
// one it reads through to); not present when it cannot be told.
FileStamp file_stamp(std::FILE* file);
FileStamp file_stamp(std::string_view name);
// True when the stamped file was last changed long enough ago that the file
// system's clock has moved on: a file written again within one tick of that
// clock keeps its time, and with its size and inode unchanged its stamp
// would not show the change.  A cache trusts only a settled stamp.  A time
// of whole seconds is taken for a file system that keeps only seconds (or
// two, as FAT does): 2 s; any other time for a kernel clock tick: 50 ms.
bool stamp_settled(const FileStamp& stamp);

}  // namespace platform
