// The system's file dialog, as every part of the window program asks for a
// file name: the dialogs, the commands and the help window.
#pragma once

#include <string>

// The system's file dialog, open (else save), with the default extension
// (empty: none) and the initial file name or pattern ("*.tle": the folder's
// files of that pattern).  It starts in the folder of `folder` (the part up
// to its last '\\' or '/'; null or without one: the working folder).  out =
// the chosen path, empty when cancelled.  A script answers it with the path
// in its text; the request's lines are the start folder and the extension.
void ask_file_name(bool open, const std::string& extension, const std::string& name, std::string& out,
                   const char* folder);
