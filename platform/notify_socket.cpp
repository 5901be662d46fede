#include "platform/notify_socket.h"

#include <unistd.h>

#include <cstdlib>

namespace platform {

std::string notify_socket_name() {
  const char* name = std::getenv("ZORVA_NOTIFY");
  if (name && *name) return name;
  return "zorva7-" + std::to_string(getuid());
}

}  // namespace platform
