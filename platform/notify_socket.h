// The local socket through which a fetch that was started by hand tells the
// running window program to redraw: "zorva7-<uid>" (owner-only), or the name
// in $ZORVA_NOTIFY when that is set and not empty.  The only message is the
// redraw command's number and a line feed.
#pragma once

#include <string>

namespace platform {

// The redraw request as it goes over the socket.
constexpr const char* REDRAW_NOTICE = "2999\n";

std::string notify_socket_name();

}  // namespace platform
