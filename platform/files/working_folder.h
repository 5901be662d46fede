// The program's working folder (its "current folder": mark files, the
// remarks file, working copies of data files, diagnostics) and the default
// data folder.
#pragma once

#include <string>

namespace platform {

// $ZORVA_HOME when set and not empty, else ~/.local/share/zorva7.
std::string working_folder();

// Creates the working folder (and its parents) when missing and makes it the
// current directory.  False with the reason in *error when that fails.  A
// program started by one that works in a private folder reads through to
// the folder $ZORVA_SHARED_FOLDER names.
bool enter_working_folder(std::string* error = nullptr);

// The folder of the running program ("" when it cannot be told).
std::string program_folder();
// The lock of a working folder that one program holds while it runs: a
// second program on the same folder finds it taken.  The lock is the
// kernel's (flock on the file "zorva7.lck" in the folder), so a program
// that ends in any way, killed too, leaves it free.
enum class FolderLock {
  HELD,         // this program holds it
  IN_USE,       // another program holds it
  UNAVAILABLE,  // the lock file cannot be made (a folder that cannot be written)
};

class WorkingFolderLock {
 public:
  // Takes the lock of the folder, without waiting.
  explicit WorkingFolderLock(const std::string& folder);
  ~WorkingFolderLock();
  WorkingFolderLock(const WorkingFolderLock&) = delete;
  WorkingFolderLock& operator=(const WorkingFolderLock&) = delete;

  FolderLock state() const { return state_; }

 private:
  int fd_ = -1;
  FolderLock state_ = FolderLock::UNAVAILABLE;
};

constexpr const char* WORKING_FOLDER_LOCK_FILE = "zorva7.lck";

// The program's own data tree: the folder "data" beside or above the running
// program's folder (as in the build tree), else the installed data tree.
std::string default_data_folder();

// A folder for the user's runtime files that only the user can enter:
// $XDG_RUNTIME_DIR when it is such a folder, else /tmp/zorva7-run-<uid>
// (made owner-only); "" when neither can be had.
std::string user_runtime_folder();

// A program that does not hold its working folder's lock writes nothing
// into it: it works in a private folder of its own (owner-only, in the
// user's runtime folder), which reads through to the shared one.  Every file
// it writes lands in the private folder; a file the private folder lacks is
// read from the shared folder (platform/files/paths.h); what the program wrote
// there goes when it leaves.  The environment tells the programs it starts
// the same ($ZORVA_HOME is the private folder, $ZORVA_SHARED_FOLDER the
// shared one), so that they write nothing there either.
constexpr const char* SHARED_FOLDER_VARIABLE = "ZORVA_SHARED_FOLDER";
// Makes the private folder the current one; false with the reason in
// *error (the current folder is then as it was).  Private folders that
// programs which were killed left are removed first.
bool enter_private_working_folder(std::string* error = nullptr);
// Back to the shared folder; the private folder goes with all it holds.
void leave_private_working_folder();
// The folder read through to; "" while the program works in its own.
const std::string& shared_working_folder();

}  // namespace platform
