/*
 * Picks and enters the program's working folder, and can move the process into a temporary private
 * folder that reads through to it. Two strings carry the state: private_folder is set only between
 * entering and leaving the private folder, and shared_folder names the folder behind it. Both
 * paths also go into the environment, so that a program started from here can inherit them. The
 * private folder takes the current folder as its shared one, so the working folder must be entered
 * first. Apart from this, the code finds the data folder from the executable's place and locks a
 * folder against a second user.
 */
#include "platform/files/working_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifndef ZORVA_INSTALL_DATA_DIR
#define ZORVA_INSTALL_DATA_DIR "/usr/local/share/zorva7/data"
#endif

namespace platform {
namespace {

std::string home_folder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/tmp";
}

bool is_folder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes the parents first, by recursion: for "/a/b/c" it makes "/a", then "/a/b", then "/a/b/c".
// EEXIST counts as success because another process may make the folder between the check and the
// mkdir.
bool make_folders(const std::string& path) {
  if (path.empty() || is_folder(path)) return true;
  auto slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0 && !make_folders(path.substr(0, slash))) return false;
  return ::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

}  // namespace

std::string working_folder() {
  if (const char* home = std::getenv("ZORVA_HOME"); home && *home) return home;
  return home_folder() + "/.local/share/zorva7";
}

namespace {

std::string shared_folder;
std::string private_folder;

constexpr const char* kPrivatePrefix = "zorva7-guest-";

// A folder of this user's that no one else can enter (and not a link that
// could lead elsewhere).
bool owner_only_folder(const std::string& path) {
  // lstat reports a link as a link, so S_ISDIR refuses it. Any group or other bit refuses too:
  // mode 0750 & 077 leaves 050.
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & 077) == 0;
}

// Removes a folder with all it holds (links are removed, not followed).
void remove_tree(const std::string& path) {
  if (DIR* dir = ::opendir(path.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      const std::string inside = path + "/" + name;
      struct stat st {};
      if (::lstat(inside.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        remove_tree(inside);
      } else {
        ::unlink(inside.c_str());
      }
    }
    ::closedir(dir);
  }
  ::rmdir(path.c_str());
}

// The private folders of programs that no longer run ("zorva7-guest-<pid>-...").
void remove_abandoned_private_folders(const std::string& runtime) {
  DIR* dir = ::opendir(runtime.c_str());
  if (!dir) return;
  // The names are gathered first and removed after closedir, so that the listing does not change
  // while it is read.
  std::vector<std::string> gone;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.rfind(kPrivatePrefix, 0) != 0) continue;
    const long pid = std::strtol(name.c_str() + std::strlen(kPrivatePrefix), nullptr, 10);
    // Signal 0 only tests for the process. ESRCH means that it is gone, while EPERM means that it
    // runs under another user, so its folder stays. From "zorva7-guest-412-Ab12Cd" strtol reads
    // 412 and stops at the dash.
    if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH && owner_only_folder(runtime + "/" + name))
      gone.push_back(runtime + "/" + name);
  }
  ::closedir(dir);
  for (const std::string& path : gone) remove_tree(path);
}

}  // namespace

bool enter_working_folder(std::string* error) {
  std::string folder = working_folder();
  if (!make_folders(folder) || ::chdir(folder.c_str()) != 0) {
    if (error) *error = "cannot use the working folder '" + folder + "': " + std::strerror(errno);
    return false;
  }
  // These two variables are what enter_private_working_folder exports, so a program that inherits
  // them works in the same private folder and reads through to the same shared one.
  if (const char* shared = std::getenv(SHARED_FOLDER_VARIABLE); shared && *shared && is_folder(shared))
    shared_folder = shared;
  return true;
}

std::string user_runtime_folder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime && owner_only_folder(runtime))
    return runtime;
  const std::string folder = "/tmp/zorva7-run-" + std::to_string(::getuid());
  // Made owner-only; one that someone else made, or opened to others, is
  // not used.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return owner_only_folder(folder) ? folder : std::string();
}

bool enter_private_working_folder(std::string* error) {
  if (!private_folder.empty()) return true;
  char here[PATH_MAX];
  if (!::getcwd(here, sizeof here)) {
    if (error) *error = std::string("cannot tell the working folder: ") + std::strerror(errno);
    return false;
  }
  const std::string runtime = user_runtime_folder();
  if (runtime.empty()) {
    if (error) *error = "no folder of the user's own can be had for a private working folder";
    return false;
  }
  remove_abandoned_private_folders(runtime);
  // The pid in the name lets a later run recognise the folder as abandoned. mkdtemp fills in the
  // X's in place and makes the folder with mode 0700, which owner_only_folder requires before a
  // cleanup.
  std::string pattern = runtime + "/" + kPrivatePrefix + std::to_string(::getpid()) + "-XXXXXX";
  const bool made = ::mkdtemp(pattern.data()) != nullptr;
  if (!made || ::chdir(pattern.c_str()) != 0) {
    if (error) *error = "cannot make a private working folder in " + runtime + ": " + std::strerror(errno);
    if (made) ::rmdir(pattern.c_str());
    return false;
  }
  private_folder = pattern;
  // The path was taken before the chdir; by now the current folder is the private one.
  shared_folder = here;
  ::setenv("ZORVA_HOME", private_folder.c_str(), 1);
  ::setenv(SHARED_FOLDER_VARIABLE, shared_folder.c_str(), 1);
  return true;
}

// Steps out of the private folder before deleting it, and clears both strings last because the
// steps before still read them. A second call does nothing.
void leave_private_working_folder() {
  if (private_folder.empty()) return;
  if (::chdir(shared_folder.c_str()) != 0) {
    // The shared folder went: the private one still goes.
  }
  remove_tree(private_folder);
  ::setenv("ZORVA_HOME", shared_folder.c_str(), 1);
  ::unsetenv(SHARED_FOLDER_VARIABLE);
  private_folder.clear();
  shared_folder.clear();
}

const std::string& shared_working_folder() { return shared_folder; }

std::string program_folder() {
  char exe[4096];
  // readlink adds no terminating zero, so one byte is kept free for it.
  ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return std::string();
  exe[n] = '\0';
  std::string folder(exe);
  const auto slash = folder.rfind('/');
  folder.erase(slash == std::string::npos ? 0 : slash);
  return folder;
}

std::string default_data_folder() {
  std::string folder = program_folder();
  if (!folder.empty()) {
    // Looks beside the executable, then one folder up: for /opt/z/bin it tries /opt/z/bin/data,
    // then /opt/z/data, before the installed folder.
    for (int up = 0; up < 2 && !folder.empty(); ++up) {
      if (is_folder(folder + "/data")) return folder + "/data";
      auto slash = folder.rfind('/');
      if (slash == std::string::npos) break;
      folder.erase(slash);
    }
  }
  return ZORVA_INSTALL_DATA_DIR;
}

WorkingFolderLock::WorkingFolderLock(const std::string& folder) {
  const std::string path = folder + "/" + WORKING_FOLDER_LOCK_FILE;
  // Close-on-exec keeps a program started from here from inheriting the descriptor, which would
  // hold the lock after this object is gone.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) return;
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    state_ = FolderLock::HELD;
    return;
  }
  // errno is read before close, which may change it.
  state_ = errno == EWOULDBLOCK ? FolderLock::IN_USE : FolderLock::UNAVAILABLE;
  ::close(fd_);
  fd_ = -1;
}

WorkingFolderLock::~WorkingFolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the file frees the lock
}

}  // namespace platform
