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
// The lock of a working folder that one program holds while it runs: a
// second program on the same folder finds it taken.  The lock is the
// kernel's (flock on the file "zorva7.lck" in the folder), so a program
// that ends in any way, killed too, leaves it free.
enum class FOLDER_LOCK {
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

  FOLDER_LOCK state() const { return state_; }

 private:
  int fd_ = -1;
  FOLDER_LOCK state_ = FOLDER_LOCK::UNAVAILABLE;
};

constexpr const char* WORKING_FOLDER_LOCK_FILE = "zorva7.lck";

// The program's own data tree: the folder "data" beside or above the running
// program's folder (as in the build tree), else the installed data tree.
std::string default_data_folder();

}  // namespace platform
