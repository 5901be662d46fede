/*
 * An AtomicFile carries one rewrite: the constructor maps the name and opens a temporary file
 * beside the target, the caller writes to the stream, and commit() or discard() ends it. Two
 * fields hold the state: file_ is non-null while the stream is open, and temp_ is non-empty while
 * there is a temporary file to remove. rewrite_file runs that sequence around a callback. The
 * functions for stale files recognise the names the constructor makes, so the two must change
 * together.
 */
#include "platform/files/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/files/paths.h"

namespace platform {
namespace {

// What mkstemp puts in place of "XXXXXX".
constexpr const char kTemporarySuffix[] = ".XXXXXX";
constexpr size_t kTemporaryLetters = 6;

mode_t new_file_mode() {
  // The mask can only be read by setting it, so it is put straight back; a mask of 022 gives 0644.
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

void sync_folder(const std::string& path) {
  auto slash = path.rfind('/');
  // "a/b.txt" gives "a", "/b.txt" gives "/" and a bare "b.txt" gives ".".
  std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  // The rename is already done here, so a folder that cannot be opened does not fail the commit.
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

AtomicFile::AtomicFile(std::string_view name) {
  auto mapped = map_path(name);
  if (!mapped) {
    error_ = "cannot map file name '" + std::string(name) + "'";
    return;
  }
  target_ = *mapped;
  auto slash = target_.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  // "data/list.txt" becomes "data/.list.txt.XXXXXX"; staying in the folder keeps the rename within
  // one file system.
  std::string pattern = folder + "." + base + kTemporarySuffix;
  // mkstemp writes its letters over the X's, so it needs a writable, terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  int fd = ::mkstemp(buffer.data());
  if (fd < 0) {
    fail("cannot create a temporary file beside");
    return;
  }
  temp_ = buffer.data();
  // mkstemp creates the file with mode 0600, so the old target's permission bits are carried over,
  // or default ones given when there is no target.
  struct stat st;
  ::fchmod(fd, ::stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : new_file_mode());
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    ::close(fd);
    fail("cannot open a temporary file beside");
  }
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::fail(const char* what) {
  // Built before discard(), whose fclose and unlink may change errno.
  error_ = std::string(what) + " '" + target_ + "': " + std::strerror(errno);
  discard();
}

void AtomicFile::discard() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
}

bool AtomicFile::commit(Sync sync) {
  if (!file_) {
    if (error_.empty()) error_ = "nothing to commit for '" + target_ + "'";
    return false;
  }
  const bool to_disk = sync == Sync::kToDisk;
  // ferror catches a write that failed earlier; fflush comes before fsync, which covers only what
  // has left the stream's buffer.
  if (std::ferror(file_) || std::fflush(file_) != 0 || (to_disk && ::fsync(::fileno(file_)) != 0)) {
    fail("cannot write");
    return false;
  }
  int closed = std::fclose(file_);
  // fclose ends the stream even when it fails, so the pointer is dropped before fail() could close
  // it again.
  file_ = nullptr;
  if (closed != 0) {
    fail("cannot write");
    return false;
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    fail("cannot replace");
    return false;
  }
  // The temporary name no longer exists, so discard() must not try to unlink it.
  temp_.clear();
  if (to_disk) sync_folder(target_);
  return true;
}

bool rewrite_file(std::string_view name, const std::function<bool(std::FILE*)>& writer, std::string* error,
                  AtomicFile::Sync sync) {
  AtomicFile file(name);
  bool done = file.ok() && writer(file.file());
  if (done) {
    done = file.commit(sync);
  } else if (file.ok()) {
    file.discard();
    if (error) *error = "writing '" + file.target() + "' failed; the old file is kept";
    return false;
  }
  if (!done && error) *error = file.error();
  return done;
}

bool write_whole_file(std::string_view name, std::string_view contents, std::string* error, AtomicFile::Sync sync) {
  return rewrite_file(
      name,
      [&](std::FILE* out) {
        // An empty text may have no buffer at all, which fwrite must not see.
        return contents.empty() || std::fwrite(contents.data(), 1, contents.size(), out) == contents.size();
      },
      error, sync);
}

bool is_temporary_file_name(std::string_view name) {
  if (name.size() < 1 + kTemporaryLetters + 1 || name[0] != '.') return false;
  const std::string_view letters = name.substr(name.size() - kTemporaryLetters);
  for (char c : letters) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  if (name[name.size() - kTemporaryLetters - 1] != '.') return false;
  // Any target name counts, with an extension or without one ("bitfont"),
  // that does not itself start or end with a dot.
  const std::string_view target = name.substr(1, name.size() - kTemporaryLetters - 2);
  // ".bitfont.a1B2c3" has 15 characters, so the slice takes 15 - 6 - 2 = 7 of them: "bitfont".
  return !target.empty() && target.front() != '.' && target.back() != '.';
}

int remove_stale_temporary_files(const std::string& folder, const std::function<bool(std::string_view target)>& own) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (!is_temporary_file_name(name)) continue;
    const std::string_view target = name.substr(1, name.size() - kTemporaryLetters - 2);
    if (!own || !own(target)) continue;
    const std::string path = folder + "/" + entry->d_name;
    struct stat st;
    // lstat does not follow a symbolic link, so a link with a matching name stays.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

}  // namespace platform
