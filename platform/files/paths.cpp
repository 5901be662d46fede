#include "platform/files/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/files/settings_source.h"
#include "platform/files/working_folder.h"

namespace platform {
namespace {

std::atomic<long> disk_opens{0};

}  // namespace

// The stamp of an open stream of open_held_file; nullopt for any other.
std::optional<FileStamp> held_stream_stamp(std::FILE* file);

namespace {

bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string folded_key(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = lower_ascii(c);
  return key;
}

// A folder's names by their case-folded form, each the smallest by byte
// order of those that fold alike, so the choice does not depend on the order
// in which the folder lists them.  A name missing from a folder is looked
// up again and again (every companion file that is not there), so listings
// are kept: each under an inotify watch of its folder, taken before the
// folder is listed, so that any entry made, removed or renamed in it since
// (by this program or another, at whatever moment) drops the listing; and
// with the folder's identity and stamp, so that a listing is not taken for
// another folder now at that path, nor kept where the file system's changes
// do not all reach the watch.  Without inotify every look-up lists.
struct FolderListing {
  dev_t device = 0;
  ino_t inode = 0;
  long long mtime_ns = 0;
  long long ctime_ns = 0;
  long long size = 0;
  int watch = -1;
  std::unordered_map<std::string, std::string> names;
};

constexpr size_t MAX_KEPT_LISTINGS = 64;
constexpr uint32_t FOLDER_CHANGES = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                    IN_MOVE_SELF | IN_UNMOUNT | IN_ONLYDIR;

std::mutex listings_lock;
int watch_fd = -2;  // -2: not yet made; -1: inotify refused
std::unordered_map<std::string, FolderListing> listings;

bool same_folder_state(const FolderListing& kept, const struct stat& st) {
  return kept.device == st.st_dev && kept.inode == st.st_ino && kept.size == static_cast<long long>(st.st_size) &&
         kept.mtime_ns == static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec &&
         kept.ctime_ns == static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
}

void forget_all_listings() {
  for (const auto& [path, kept] : listings)
    if (kept.watch >= 0) ::inotify_rm_watch(watch_fd, kept.watch);
  listings.clear();
}

// Reads the changes the watches have seen and drops the listings they
// touch; every change made before this call is among them.
void take_folder_changes() {
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    // Asked first, so that a look-up with no change to take reads nothing.
    int pending = 0;
    if (::ioctl(watch_fd, FIONREAD, &pending) != 0 || pending <= 0) return;
    const ssize_t got = ::read(watch_fd, buffer, sizeof buffer);
    if (got <= 0) return;
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      at += static_cast<ssize_t>(sizeof event + event.len);
      if (event.mask & IN_Q_OVERFLOW) {
        forget_all_listings();
        continue;
      }
      const int watch = event.wd;
      std::erase_if(listings, [watch](const auto& entry) { return entry.second.watch == watch; });
    }
  }
}

std::optional<FolderListing> list_folder(const std::string& path, const struct stat& st, int watch) {
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return std::nullopt;
  FolderListing listing;
  listing.device = st.st_dev;
  listing.inode = st.st_ino;
  listing.size = static_cast<long long>(st.st_size);
  listing.mtime_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  listing.ctime_ns = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
  listing.watch = watch;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    auto [it, added] = listing.names.try_emplace(folded_key(name), name);
    if (!added && name < it->second) it->second = std::string(name);
  }
  ::closedir(dir);
  return listing;
}

// The entry of `folder` that equals `component` case-insensitively (ASCII);
// when several do, the smallest by byte order.
std::optional<std::string> find_folded(const std::string& folder, std::string_view component) {
  const std::string path = folder.empty() ? std::string(".") : folder;
  std::lock_guard<std::mutex> hold(listings_lock);
  if (watch_fd == -2) watch_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  std::optional<FolderListing> fresh;
  const FolderListing* listing = nullptr;
  if (watch_fd >= 0) {
    take_folder_changes();
    const auto kept = listings.find(path);
    if (kept != listings.end() && same_folder_state(kept->second, st)) {
      listing = &kept->second;
    } else {
      if (kept != listings.end()) listings.erase(kept);
      if (listings.size() >= MAX_KEPT_LISTINGS) forget_all_listings();
      // Watched before it is listed: a change while it is listed drops it.
      const int watch = ::inotify_add_watch(watch_fd, path.c_str(), FOLDER_CHANGES);
      fresh = list_folder(path, st, watch);
      if (fresh && watch >= 0) listing = &(listings[path] = std::move(*fresh));
    }
  } else {
    fresh = list_folder(path, st, -1);
  }
  if (!listing) listing = fresh ? &*fresh : nullptr;
  if (!listing) return std::nullopt;
  const auto found = listing->names.find(folded_key(component));
  if (found == listing->names.end()) return std::nullopt;
  return found->second;
}

std::string join(const std::string& base, std::string_view component) {
  if (base.empty()) return std::string(component);
  if (base.back() == '/') return base + std::string(component);
  return base + "/" + std::string(component);
}

}  // namespace

std::optional<std::string> map_path(std::string_view name) {
  if (name.empty()) return std::nullopt;

  std::string base;
  std::string_view rest = name;
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) {
    const char key[] = {
        'D', 'R', 'I', 'V', 'E', '_', static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))), '\0'};
    base = setting(key);
    if (base.empty()) return std::nullopt;
    rest = name.substr(2);
  } else if (name[0] == '/' || name[0] == '\\') {
    base = "/";
  }

  // Once a component is missing, nothing below it can exist, so the rest is
  // appended as written without looking.
  bool searching = true;
  size_t pos = 0;
  while (pos <= rest.size()) {
    size_t end = rest.find_first_of("/\\", pos);
    if (end == std::string_view::npos) end = rest.size();
    std::string_view component = rest.substr(pos, end - pos);
    pos = end + 1;
    if (component.empty() || component == ".") continue;
    std::string exact = join(base, component);
    if (!searching || exists(exact)) {
      base = std::move(exact);
      continue;
    }
    if (auto folded = find_folded(base, component)) {
      base = join(base, *folded);
    } else {
      base = std::move(exact);
      searching = false;
    }
  }
  if (base.empty()) base = ".";
  return base;
}

namespace {

// A name that stays below the current folder: no drive, not absolute.
bool relative_name(std::string_view name) {
  return !name.empty() && name[0] != '/' && name[0] != '\\' &&
         !(name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])));
}

bool regular_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool copy_bytes(const std::string& from, const std::string& to) {
  std::FILE* in = std::fopen(from.c_str(), "rb");
  if (!in) return false;
  std::FILE* out = std::fopen(to.c_str(), "wb");
  bool ok = out != nullptr;
  char block[65536];
  for (size_t got; ok && (got = std::fread(block, 1, sizeof block, in)) > 0;) ok = std::fwrite(block, 1, got, out) == got;
  ok = ok && !std::ferror(in);
  std::fclose(in);
  if (out) ok = std::fclose(out) == 0 && ok;
  if (!ok) ::unlink(to.c_str());
  return ok;
}

}  // namespace

std::optional<std::string> shared_file_path(std::string_view name) {
  const std::string& shared = shared_working_folder();
  if (shared.empty() || !relative_name(name)) return std::nullopt;
  const auto here = map_path(name);
  if (!here || exists(*here)) return std::nullopt;
  auto there = map_path(shared + "/" + std::string(name));
  if (!there || !regular_file(*there)) return std::nullopt;
  return there;
}

std::FILE* open_regular_file(const std::string& path, const char* mode) {
  int flags = 0;
  const bool plus = std::strchr(mode, '+') != nullptr;
  switch (mode[0]) {
    case 'r': flags = plus ? O_RDWR : O_RDONLY; break;
    case 'w': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: errno = EINVAL; return nullptr;
  }
  // Opened without waiting, so that a FIFO with no writer (or a device that
  // waits for a carrier) cannot hold the program; then refused unless it is
  // a regular file.
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd >= 0) ++disk_opens;
  if (fd < 0) {
    // A FIFO opened to be written with no reader (or a device with none
    // behind it) says ENXIO.
    if (errno == ENXIO) errno = NOT_A_REGULAR_FILE;
    return nullptr;
  }
  struct stat st {};
  int refusal = 0;
  if (::fstat(fd, &st) != 0) refusal = errno;
  else if (S_ISDIR(st.st_mode)) refusal = EISDIR;
  else if (!S_ISREG(st.st_mode)) refusal = NOT_A_REGULAR_FILE;
  if (refusal == 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) refusal = errno;
  std::FILE* file = refusal == 0 ? ::fdopen(fd, mode) : nullptr;
  if (!file) {
    if (refusal == 0) refusal = errno;
    ::close(fd);
    errno = refusal;
  }
  return file;
}

std::FILE* open_file(std::string_view name, const char* mode) {
  auto path = map_path(name);
  if (!path) return nullptr;
  const bool writes = std::strpbrk(mode, "wa+") != nullptr;
  if (const auto shared = shared_file_path(name)) {
    // Read where it is; a file written in part (appended to, or changed
    // in place) is copied in first, so that the shared one stays as it is.
    if (!writes) return open_regular_file(*shared, mode);
    if (!std::strchr(mode, 'w') && !copy_bytes(*shared, *path)) return nullptr;
  }
  return open_regular_file(*path, mode);
}

long file_length(std::FILE* file) {
  if (file && fileno(file) < 0) {
    const FileStamp held = held_stream_stamp(file).value_or(FileStamp{});
    return held.present ? static_cast<long>(held.size) : -1;
  }
  struct stat st {};
  if (!file || fstat(fileno(file), &st) != 0) return -1;
  return static_cast<long>(st.st_size);
}

bool path_exists(std::string_view name) {
  auto path = map_path(name);
  return path && (exists(*path) || shared_file_path(name));
}

bool is_plain_file(std::string_view name) {
  auto path = map_path(name);
  return path && (regular_file(*path) || shared_file_path(name));
}

bool remove_file(std::string_view name) {
  auto path = map_path(name);
  return path && ::unlink(path->c_str()) == 0;
}

std::optional<std::string> rename_aside(std::string_view name, std::string_view tag) {
  const auto path = map_path(name);
  if (!path || !exists(*path)) return std::nullopt;
  for (int n = 1; n < 100; ++n) {
    std::string aside = *path + "." + std::string(tag);
    if (n > 1) aside += "." + std::to_string(n);
    // RENAME_NOREPLACE: a file of the same name already aside stays.
    if (::renameat2(AT_FDCWD, path->c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

bool is_bare_file_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("/\\:") == std::string_view::npos;
}

namespace {

FileStamp stamp_of(const struct stat& st) {
  FileStamp stamp;
  stamp.present = true;
  stamp.size = static_cast<long long>(st.st_size);
  stamp.mtime_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  stamp.inode = static_cast<unsigned long long>(st.st_ino);
  return stamp;
}

}  // namespace

FileStamp file_stamp(std::FILE* file) {
  struct stat st {};
  if (file && fileno(file) < 0) return held_stream_stamp(file).value_or(FileStamp{});
  if (!file || ::fstat(fileno(file), &st) != 0) return {};
  return stamp_of(st);
}

bool stamp_settled(const FileStamp& stamp) {
  constexpr long long kSecond = 1000000000LL;
  constexpr long long kCoarseTick = 2 * kSecond;
  constexpr long long kKernelTick = 50000000LL;
  timespec now {};
  if (!stamp.present || ::clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
  const long long now_ns = static_cast<long long>(now.tv_sec) * kSecond + now.tv_nsec;
  const long long tick = stamp.mtime_ns % kSecond == 0 ? kCoarseTick : kKernelTick;
  return now_ns - stamp.mtime_ns > tick;
}

FileStamp file_stamp(std::string_view name) {
  auto path = map_path(name);
  if (const auto shared = shared_file_path(name)) path = shared;
  struct stat st {};
  if (!path || ::stat(path->c_str(), &st) != 0) return {};
  return stamp_of(st);
}

long disk_file_opens() { return disk_opens; }

namespace {

// The files held by open_held_file, by the path they were read from.
struct HeldFile {
  FileStamp stamp;
  std::shared_ptr<const std::string> bytes;
};
std::mutex held_files_lock;
std::unordered_map<std::string, HeldFile> held_files;

// A read-only stream over held bytes; it keeps them while it is open, even
// when the file is read again and its entry replaced.
struct HeldStream {
  std::shared_ptr<const std::string> bytes;
  FileStamp stamp;
  std::FILE* file = nullptr;
  size_t position = 0;
};
// The open held streams, by their FILE: file_stamp and file_length of such
// a stream give those of the file it holds, held_stream_bytes its bytes.
std::unordered_map<const std::FILE*, const HeldStream*> held_streams;

ssize_t held_read(void* cookie, char* out, size_t n) {
  auto* s = static_cast<HeldStream*>(cookie);
  const size_t left = s->position < s->bytes->size() ? s->bytes->size() - s->position : 0;
  if (n > left) n = left;
  std::memcpy(out, s->bytes->data() + s->position, n);
  s->position += n;
  return static_cast<ssize_t>(n);
}

int held_seek(void* cookie, off64_t* offset, int whence) {
  auto* s = static_cast<HeldStream*>(cookie);
  off64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<off64_t>(s->position);
  else if (whence == SEEK_END) base = static_cast<off64_t>(s->bytes->size());
  else if (whence != SEEK_SET) return -1;
  const off64_t to = base + *offset;
  if (to < 0) {
    errno = EINVAL;
    return -1;
  }
  s->position = static_cast<size_t>(to);
  *offset = to;
  return 0;
}

int held_close(void* cookie) {
  auto* s = static_cast<HeldStream*>(cookie);
  {
    std::lock_guard<std::mutex> hold(held_files_lock);
    held_streams.erase(s->file);
  }
  delete s;
  return 0;
}

std::FILE* held_stream(std::shared_ptr<const std::string> bytes, const FileStamp& stamp) {
  auto* s = new HeldStream{std::move(bytes), stamp};
  const cookie_io_functions_t io{held_read, nullptr, held_seek, held_close};
  std::FILE* f = ::fopencookie(s, "rb", io);
  if (!f) {
    delete s;
    return nullptr;
  }
  s->file = f;
  std::lock_guard<std::mutex> hold(held_files_lock);
  held_streams[f] = s;
  return f;
}

}  // namespace

std::optional<FileStamp> held_stream_stamp(std::FILE* file) {
  std::lock_guard<std::mutex> hold(held_files_lock);
  const auto it = held_streams.find(file);
  if (it == held_streams.end()) return std::nullopt;
  return it->second->stamp;
}

std::shared_ptr<const std::string> held_stream_bytes(std::FILE* file) {
  std::lock_guard<std::mutex> hold(held_files_lock);
  const auto it = held_streams.find(file);
  return it == held_streams.end() ? nullptr : it->second->bytes;
}

std::FILE* open_held_file(std::string_view name) {
  auto path = map_path(name);
  if (!path) return nullptr;
  if (const auto shared = shared_file_path(name)) path = shared;
  struct stat st {};
  if (::stat(path->c_str(), &st) != 0) return nullptr;
  const FileStamp stamp = stamp_of(st);
  // A file just written may change again within its clock's tick unseen: it
  // is read from the disk until its stamp has settled.
  if (!S_ISREG(st.st_mode) || st.st_size > HELD_FILE_LIMIT || !stamp_settled(stamp)) return open_file(name, "rb");
  std::shared_ptr<const std::string> bytes;
  FileStamp read_stamp = stamp;
  {
    std::lock_guard<std::mutex> hold(held_files_lock);
    const auto it = held_files.find(*path);
    if (it != held_files.end() && it->second.stamp == stamp && stamp_settled(stamp)) bytes = it->second.bytes;
  }
  if (!bytes) {
    std::FILE* f = open_regular_file(*path, "rb");
    if (!f) return nullptr;
    std::string data;
    char block[65536];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) data.append(block, n);
    const bool failed = std::ferror(f) != 0;
    read_stamp = file_stamp(f);
    std::fclose(f);
    if (failed) {
      errno = EIO;
      return nullptr;
    }
    bytes = std::make_shared<const std::string>(std::move(data));
    std::lock_guard<std::mutex> hold(held_files_lock);
    held_files[*path] = {read_stamp, bytes};
  }
  return held_stream(std::move(bytes), read_stamp);
}

}  // namespace platform
