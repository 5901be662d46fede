#include "platform/notify_socket.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

// A folder of this user's that no one else can enter (and not a link that
// could lead elsewhere).
bool owner_only_folder(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & 077) == 0;
}

std::string socket_folder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime && owner_only_folder(runtime))
    return runtime;
  const std::string folder = "/tmp/zorva7-sockets-" + std::to_string(::getuid());
  // Made owner-only; one that someone else made, or opened to others, is
  // not used.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return owner_only_folder(folder) ? folder : std::string();
}

// FNV-1a, 64 bits: the same folder gives the same name in every program.
uint64_t name_hash(const std::string& text) {
  uint64_t hash = 14695981039346656037ULL;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  return hash;
}

}  // namespace

std::string notify_socket_name_for(const std::string& working_folder) {
  char canonical[PATH_MAX];
  const std::string folder = ::realpath(working_folder.c_str(), canonical) ? canonical : working_folder;
  const std::string sockets = socket_folder();
  if (sockets.empty()) return {};
  char name[32];
  std::snprintf(name, sizeof name, "/notify-%016llx", static_cast<unsigned long long>(name_hash(folder)));
  return sockets + name;
}

std::string notify_socket_name() {
  const char* name = std::getenv("ZORVA_NOTIFY");
  if (name && *name) return name;
  // Both programs work in their working folder.
  return notify_socket_name_for(".");
}

}  // namespace platform
