// Rewriting a file so that readers only ever see the old contents or the
// whole new contents: the new text goes to a unique temporary file in the
// same folder, is flushed to disk and then renamed over the target.  Any
// failure removes the temporary file and leaves the old file as it was.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

class AtomicFile {
 public:
  // `name` is a program file name (see map_path).  Check ok() before use.
  explicit AtomicFile(std::string_view name);
  ~AtomicFile();  // discards the temporary file unless commit() succeeded
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  bool ok() const { return file_ != nullptr; }
  // The stream to write the new contents to; null when !ok().
  std::FILE* file() const { return file_; }
  // How far a commit waits for the disk.  kToDisk syncs the new contents
  // and the folder, so that the new file survives a power cut; kRenameOnly
  // only flushes and renames, for a file that can be made again from its
  // source if a power cut loses it (readers still never see half of it).
  enum class Sync { kToDisk, kRenameOnly };
  // Flushes, syncs (as `sync` says) and renames over the target.  False on
  // any failure, in which case the target is untouched and error() says why.
  bool commit(Sync sync = Sync::kToDisk);
  // Drops the new contents; the target is untouched.
  void discard();

  const std::string& target() const { return target_; }
  const std::string& error() const { return error_; }

 private:
  void fail(const char* what);

  std::string target_;
  std::string temp_;
  std::FILE* file_ = nullptr;
  std::string error_;
};

// Runs `writer` on the temporary file and commits when it returns true and
// every write succeeded.  On failure the reason goes to *error when given.
bool rewrite_file(std::string_view name, const std::function<bool(std::FILE*)>& writer, std::string* error = nullptr,
                  AtomicFile::Sync sync = AtomicFile::Sync::kToDisk);

// Replaces the file's contents with `contents`.
bool write_whole_file(std::string_view name, std::string_view contents, std::string* error = nullptr,
                      AtomicFile::Sync sync = AtomicFile::Sync::kToDisk);

// True for a name the temporary file of a rewrite takes beside its target:
// "." + the target's name + "." + six letters or digits, for a target name
// with an extension or without one ("bitfont") that does not itself start or
// end with '.'.
bool is_temporary_file_name(std::string_view name);

// Removes the temporary files that rewrites left in the folder (a program
// killed while writing leaves one), but only those whose target `own` names
// as a file the program itself rewrites there: a name of the same shape that
// belongs to anything else (".plan.2026ab", ".observing.backup") stays, as do
// all other files.  The number removed.
int remove_stale_temporary_files(const std::string& folder, const std::function<bool(std::string_view target)>& own);

}  // namespace platform
