#include "platform/system/notify_socket.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/files/working_folder.h"

namespace platform {
namespace {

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
  const std::string sockets = user_runtime_folder();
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
