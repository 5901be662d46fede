/*
 * Works out the program's folders from the environment, the user record and /proc, makes and
 * enters the working folder, and locks it against a second program. Each search takes the first
 * candidate that fits, so overrides stand ahead of fallbacks.
 */
#include "platform/workdir.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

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

// Makes the parents first by calling itself on the path up to the last slash. EEXIST counts as
// success because another program may create the folder between the check and mkdir.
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

bool enter_working_folder(std::string* error) {
  std::string folder = working_folder();
  if (!make_folders(folder) || ::chdir(folder.c_str()) != 0) {
    if (error) *error = "cannot use the working folder '" + folder + "': " + std::strerror(errno);
    return false;
  }
  return true;
}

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
    // Two places are tried: for a program in /opt/z/bin, /opt/z/bin/data and then /opt/z/data.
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
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) return;
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    state_ = FOLDER_LOCK::HELD;
    return;
  }
  // errno is read before close, which may change it.
  state_ = errno == EWOULDBLOCK ? FOLDER_LOCK::IN_USE : FOLDER_LOCK::UNAVAILABLE;
  ::close(fd_);
  // Keeps the destructor from closing a descriptor number that may by then belong to another file.
  fd_ = -1;
}

WorkingFolderLock::~WorkingFolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the file frees the lock
}

}  // namespace platform
