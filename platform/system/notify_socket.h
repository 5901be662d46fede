// The local socket through which a fetch that was started by hand tells the
// window program running on the same working folder to redraw.  One socket
// per working folder: "notify-<hash of the folder's canonical path>" in a
// folder only the user can enter (platform::user_runtime_folder()), or the
// name in $ZORVA_NOTIFY when that is set and not empty.  The only message is the redraw command's
// number and a line feed.
#pragma once

#include <string>

namespace platform {

// The redraw request as it goes over the socket.
constexpr const char* REDRAW_NOTICE = "2999\n";

// The socket of the current folder, which is the working folder of either
// program once it has entered it; "" when no owner-only folder can be had
// for it (no socket is used then).
std::string notify_socket_name();

// The socket of a given working folder.
std::string notify_socket_name_for(const std::string& working_folder);

}  // namespace platform
