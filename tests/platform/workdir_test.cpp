/*
 * Checks how the working folder is chosen, created and entered, and how its lock keeps a second
 * program out. The choice depends on environment variables and entering changes the current
 * directory, both shared by the whole process, so the tests set them through scoped helpers.
 */
#include "platform/workdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "tests/support/temp_dir.h"

namespace {

using testing_support::ScopedCurrentDir;
using testing_support::ScopedEnv;
using testing_support::TempDir;

TEST(WorkingFolder, ZorvaHomeWins) {
  ScopedEnv home("ZORVA_HOME", "/some/where");
  EXPECT_EQ(platform::working_folder(), "/some/where");
}

TEST(WorkingFolder, DefaultsBelowTheUsersHome) {
  // ZORVA_HOME wins over HOME, so it must be out of the way for the default to be reached.
  ScopedEnv zorva("ZORVA_HOME", nullptr);
  ScopedEnv home("HOME", "/home/someone");
  EXPECT_EQ(platform::working_folder(), "/home/someone/.local/share/zorva7");
}

TEST(WorkingFolder, EnteringCreatesItAndMakesItCurrent) {
  TempDir dir;
  // Declared after dir, so it is destroyed first, while the temporary folder still exists.
  ScopedCurrentDir keep(dir.path());
  // Neither a nor b exists yet, so the parents have to be created too.
  std::string target = dir.file("a/b/zorva7");
  ScopedEnv home("ZORVA_HOME", target.c_str());
  std::string error;
  ASSERT_TRUE(platform::enter_working_folder(&error)) << error;
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(target));
}

TEST(WorkingFolder, AFileInTheWayIsAnError) {
  TempDir dir;
  ScopedCurrentDir keep(dir.path());
  dir.write("blocked", "x");
  std::string target = dir.file("blocked/zorva7");
  ScopedEnv home("ZORVA_HOME", target.c_str());
  std::string error;
  EXPECT_FALSE(platform::enter_working_folder(&error));
  EXPECT_NE(error.find("blocked"), std::string::npos);
}

TEST(WorkingFolderLock, ASecondProgramFindsTheFolderInUseUntilTheFirstEnds) {
  TempDir dir;
  // Held by pointer so that reset() can end the first lock in the middle of the test.
  auto first = std::make_unique<platform::WorkingFolderLock>(dir.path());
  EXPECT_EQ(first->state(), platform::FOLDER_LOCK::HELD);
  {
    // A lock of its own open file, as another process would take it.
    platform::WorkingFolderLock second(dir.path());
    EXPECT_EQ(second.state(), platform::FOLDER_LOCK::IN_USE);
  }
  // Ending the second attempt must not free the first's lock, as closing any descriptor of the
  // file would with POSIX record locks.
  EXPECT_EQ(platform::WorkingFolderLock(dir.path()).state(), platform::FOLDER_LOCK::IN_USE) << "still the first's";
  first.reset();
  EXPECT_EQ(platform::WorkingFolderLock(dir.path()).state(), platform::FOLDER_LOCK::HELD);
}

TEST(WorkingFolderLock, AFolderThatCannotHoldTheLockFileIsUnavailable) {
  // A path below a file: no one, root neither, can make a file there.
  TempDir dir;
  dir.write("plain", "a file");
  EXPECT_EQ(platform::WorkingFolderLock(dir.file("plain")).state(), platform::FOLDER_LOCK::UNAVAILABLE);
}

}  // namespace
