/*
 * Checks how a program finds its working folder, locks it against a second program, and works in a
 * private folder laid over the shared one. In the private mode reads fall through to the shared
 * folder while writes, appends and removals touch just the private one, and leaving deletes it and
 * goes back. Paths come from environment variables and the current folder, both shared by the
 * whole process, so the tests change them through scoped objects and the fixture leaves the
 * private folder in its TearDown.
 */
#include "platform/files/working_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/file_search.h"
#include "platform/files/paths.h"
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
  // ZORVA_HOME comes first when set, so it is taken out of play; otherwise a value from the
  // tester's own environment would decide the result.
  ScopedEnv zorva("ZORVA_HOME", nullptr);
  ScopedEnv home("HOME", "/home/someone");
  EXPECT_EQ(platform::working_folder(), "/home/someone/.local/share/zorva7");
}

TEST(WorkingFolder, EnteringCreatesItAndMakesItCurrent) {
  TempDir dir;
  ScopedCurrentDir keep(dir.path());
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
  // blocked is a plain file, so no folder can be made below it, and the message has to name the
  // path.
  std::string target = dir.file("blocked/zorva7");
  ScopedEnv home("ZORVA_HOME", target.c_str());
  std::string error;
  EXPECT_FALSE(platform::enter_working_folder(&error));
  EXPECT_NE(error.find("blocked"), std::string::npos);
}

TEST(WorkingFolderLock, ASecondProgramFindsTheFolderInUseUntilTheFirstEnds) {
  TempDir dir;
  auto first = std::make_unique<platform::WorkingFolderLock>(dir.path());
  EXPECT_EQ(first->state(), platform::FolderLock::HELD);
  {
    // A lock of its own open file, as another process would take it.
    platform::WorkingFolderLock second(dir.path());
    // This conflict inside one process needs a lock that belongs to the open file; one owned by
    // the process, such as an fcntl record lock, would be granted again.
    EXPECT_EQ(second.state(), platform::FolderLock::IN_USE);
  }
  // By now second has been destroyed, which must not have dropped the first lock along with its
  // own file.
  EXPECT_EQ(platform::WorkingFolderLock(dir.path()).state(), platform::FolderLock::IN_USE) << "still the first's";
  first.reset();
  EXPECT_EQ(platform::WorkingFolderLock(dir.path()).state(), platform::FolderLock::HELD);
}

TEST(WorkingFolderLock, AFolderThatCannotHoldTheLockFileIsUnavailable) {
  // A path below a file: no one, root neither, can make a file there.
  TempDir dir;
  dir.write("plain", "a file");
  EXPECT_EQ(platform::WorkingFolderLock(dir.file("plain")).state(), platform::FolderLock::UNAVAILABLE);
}

}  // namespace

// ---------------------------------------------------------------- a private working folder

class PrivateFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::chmod(runtime_.path().c_str(), 0700), 0);
    here_ = std::make_unique<ScopedCurrentDir>(shared_.path());
    shared_.write("settings.dat", "A=1\n");
    shared_.write("log.txt", "old\n");
    shared_.write("one.mar", "x\n");
    shared_.make_folder("text");
    shared_.write("text/zorva.dat", "B=2\n");
  }
  void TearDown() override { platform::leave_private_working_folder(); }

  // Members are built in this order and destroyed in reverse: the folders exist before the
  // variables that name them, and here_, declared last, goes before the folders are destroyed.
  TempDir runtime_, shared_;
  ScopedEnv runtime_env_{"XDG_RUNTIME_DIR", runtime_.path().c_str()};
  ScopedEnv home_{"ZORVA_HOME", nullptr};
  ScopedEnv shared_env_{platform::SHARED_FOLDER_VARIABLE, nullptr};
  std::unique_ptr<ScopedCurrentDir> here_;
};

// Reads to the end and closes the file, so an open_file call can be passed straight in; a null
// file gives "(none)", which differs from the empty text of an empty file.
std::string read_open(std::FILE* file) {
  std::string text;
  if (!file) return "(none)";
  char block[256];
  for (size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) text.append(block, got);
  std::fclose(file);
  return text;
}

TEST_F(PrivateFolderTest, ItReadsThroughAndNeverWritesTheSharedFolder) {
  ASSERT_TRUE(platform::enter_private_working_folder());
  // Kept now, since entering has made the private folder current and leaving will change that
  // again; the path is needed afterwards to check that the folder is gone.
  const std::string mine = std::filesystem::current_path().string();
  EXPECT_EQ(mine.rfind(runtime_.path() + "/", 0), 0u) << mine;
  struct stat st {};
  ASSERT_EQ(::lstat(mine.c_str(), &st), 0);
  // 077 picks out the bits of group and others: 0700 gives 0, while 0750 would give 050.
  EXPECT_EQ(st.st_mode & 077, 0u) << "the user's alone";
  EXPECT_EQ(platform::shared_working_folder(), shared_.path());
  // What the programs it starts are told.
  EXPECT_STREQ(std::getenv("ZORVA_HOME"), mine.c_str());
  EXPECT_STREQ(std::getenv(platform::SHARED_FOLDER_VARIABLE), shared_.path().c_str());

  // Read where they lie, the shared folder's too (its subfolders as well).
  EXPECT_EQ(read_open(platform::open_file("settings.dat", "rb")), "A=1\n");
  EXPECT_EQ(read_open(platform::open_file("TEXT\\ZORVA.DAT", "rb")), "B=2\n");
  EXPECT_TRUE(platform::path_exists("one.mar"));
  EXPECT_TRUE(platform::is_plain_file("one.mar"));
  EXPECT_FALSE(platform::path_exists("absent.dat"));
  // Written anew, appended to, changed in place: all in the private folder.
  std::FILE* fresh = platform::open_file("settings.dat", "wb");
  ASSERT_NE(fresh, nullptr);
  std::fputs("A=3\n", fresh);
  std::fclose(fresh);
  // log.txt is still only in the shared folder here, so appending must first carry its text over:
  // the private copy ends with both lines, the shared one keeps the old line alone.
  std::FILE* log = platform::open_file("log.txt", "ab");
  ASSERT_NE(log, nullptr);
  std::fputs("new\n", log);
  std::fclose(log);
  EXPECT_EQ(read_open(platform::open_file("settings.dat", "rb")), "A=3\n") << "its own copy is read from then on";
  EXPECT_EQ(read_open(platform::open_file("log.txt", "rb")), "old\nnew\n");
  EXPECT_EQ(shared_.read("settings.dat"), "A=1\n");
  EXPECT_EQ(shared_.read("log.txt"), "old\n");
  // A removal takes only what is its own.
  EXPECT_FALSE(platform::remove_file("one.mar"));
  EXPECT_EQ(shared_.read("one.mar"), "x\n");
  // Listings hold the files of both, each once.
  std::FILE* two = platform::open_file("two.mar", "wb");
  ASSERT_NE(two, nullptr);
  std::fclose(two);
  // Opening for append gives one.mar a private copy too, so the name now stands in both folders
  // and tests that the listing drops the duplicate.
  std::FILE* again = platform::open_file("one.mar", "ab");
  ASSERT_NE(again, nullptr);
  std::fclose(again);
  EXPECT_EQ(platform::list_matching("*.mar"), (std::vector<std::string>{"one.mar", "two.mar"}));

  platform::leave_private_working_folder();
  EXPECT_EQ(std::filesystem::current_path().string(), shared_.path());
  EXPECT_FALSE(std::filesystem::exists(mine)) << "what it wrote goes with it";
  EXPECT_TRUE(platform::shared_working_folder().empty());
  EXPECT_EQ(std::getenv(platform::SHARED_FOLDER_VARIABLE), nullptr);
  EXPECT_FALSE(std::filesystem::exists(shared_.file("two.mar")));
}

// A program started by one in a private folder works there too.
TEST_F(PrivateFolderTest, AProgramItStartsReadsThroughToo) {
  ASSERT_TRUE(platform::enter_private_working_folder());
  const std::string mine = std::filesystem::current_path().string();
  // Moves away first, so that being back in the private folder can only come from
  // enter_working_folder following the ZORVA_HOME set on entering.
  ScopedCurrentDir elsewhere(runtime_.path());
  // As the started program's own start does it.
  ASSERT_TRUE(platform::enter_working_folder());
  EXPECT_EQ(std::filesystem::current_path().string(), mine);
  EXPECT_EQ(read_open(platform::open_file("settings.dat", "rb")), "A=1\n");
}

// The private folder of a program that was killed goes at the next one's
// start; a running program's stays.
TEST_F(PrivateFolderTest, FoldersOfKilledProgramsAreRemoved) {
  // The child ends at once and waitpid collects it, which leaves a pid that no longer names a
  // running process. _exit keeps the child from running the test program's exit handlers and
  // flushing its copied buffers.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);
  const std::string dead = runtime_.file("zorva7-guest-" + std::to_string(child) + "-AbC123");
  // The folder name carries the owner's pid: for 4711 it is zorva7-guest-4711-XyZ789. The parent
  // of the test process serves as an owner that is still running.
  const std::string alive = runtime_.file("zorva7-guest-" + std::to_string(::getppid()) + "-XyZ789");
  for (const std::string& folder : {dead, alive}) {
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    std::FILE* left = std::fopen((folder + "/remarks.txt").c_str(), "wb");
    ASSERT_NE(left, nullptr);
    std::fclose(left);
  }
  ASSERT_TRUE(platform::enter_private_working_folder());
  EXPECT_FALSE(std::filesystem::exists(dead));
  EXPECT_TRUE(std::filesystem::exists(alive));
  std::filesystem::remove_all(alive);
}

// Removing a private folder (at the end of the run, or one a killed program
// left) takes the links inside it, never what they point to: a link to a
// folder of the user's, or to one of their files, may stand there.
TEST_F(PrivateFolderTest, LinksInsideAPrivateFolderAreRemovedAndNotFollowed) {
  TempDir outside;
  outside.make_folder("charts");
  outside.write("charts/kept.mar", "keep\n");
  outside.write("notes.txt", "keep too\n");
  // Plants a link to a folder, one to a file, and one a level deeper that leads to the whole
  // outside folder, so a recursive removal meets links at both depths.
  const auto plant_links = [&](const std::string& folder) {
    std::filesystem::create_directory_symlink(outside.file("charts"), folder + "/charts");
    std::filesystem::create_symlink(outside.file("notes.txt"), folder + "/notes.txt");
    std::filesystem::create_directory(folder + "/deeper");
    std::filesystem::create_directory_symlink(outside.path(), folder + "/deeper/all");
  };
  const auto expect_outside_whole = [&] {
    EXPECT_EQ(outside.read("charts/kept.mar"), "keep\n");
    EXPECT_EQ(outside.read("notes.txt"), "keep too\n");
  };

  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);
  const std::string dead = runtime_.file("zorva7-guest-" + std::to_string(child) + "-LnK000");
  ASSERT_EQ(::mkdir(dead.c_str(), 0700), 0);
  plant_links(dead);

  ASSERT_TRUE(platform::enter_private_working_folder());
  // symlink_status looks at the name itself without following it, so a link left in its place
  // would count as still there.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dead))) << "the killed program's folder went";
  expect_outside_whole();

  const std::string mine = std::filesystem::current_path().string();
  plant_links(mine);
  platform::leave_private_working_folder();
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(mine))) << "the private folder went";
  expect_outside_whole();
}
