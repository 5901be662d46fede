// The program's working folder (its "current folder": mark files, the
// remarks file, working copies of data files, diagnostics) and the default
// data folder.
#pragma once

#include <string>

namespace platform {

// $ZORVA_HOME when set and not empty, else ~/.local/share/zorva7.
std::string working_folder();

// Creates the working folder (and its parents) when missing and makes it the
// current directory.  False with the reason in *error when that fails.
bool enter_working_folder(std::string* error = nullptr);

// The folder of the running program ("" when it cannot be told).
std::string program_folder();

// The program's own data tree: the folder "data" beside or above the running
// program's folder (as in the build tree), else the installed data tree.
std::string default_data_folder();

}  // namespace platform
