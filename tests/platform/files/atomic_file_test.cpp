/*
 * Exercises replacing a file by way of a temporary file in the same folder, where the target must
 * end up holding either all of its old text or all of the new. Most tests check two things after a
 * write: the target's contents and the number of entries in its folder, so a leftover temporary
 * file shows up as a count above one. The later tests cover the name pattern that marks a
 * temporary file and the sweep that deletes stale ones. Every test works in its own TempDir, so
 * the counts don't depend on test order.
 */
#include "platform/files/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;

// Counts direct entries only, with dot files and subfolders included, so a hidden temporary file
// raises the result.
size_t files_in(const std::string& folder) {
  size_t n = 0;
  for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

using Sync = platform::AtomicFile::Sync;
constexpr Sync kBothSyncs[] = {Sync::kToDisk, Sync::kRenameOnly};

// Whether the commit waits for the disk or only renames, the reader sees the
// whole new file and nothing is left beside it.
TEST(AtomicFile, ReplacesTheWholeFile) {
  for (const Sync sync : kBothSyncs) {
    // A fresh folder for each pass, so the second mode also starts from the old text.
    TempDir dir;
    dir.write("zorva.dat", "OLD=1\r\n");
    std::string error;
    ASSERT_TRUE(platform::write_whole_file(dir.file("zorva.dat"), "NEW=2\r\n", &error, sync)) << error;
    EXPECT_EQ(dir.read("zorva.dat"), "NEW=2\r\n");
    EXPECT_EQ(files_in(dir.path()), 1u) << "no temporary file is left";
  }
}

TEST(AtomicFile, CreatesAMissingFile) {
  TempDir dir;
  ASSERT_TRUE(platform::write_whole_file(dir.file("new.mar"), "x"));
  EXPECT_EQ(dir.read("new.mar"), "x");
}

TEST(AtomicFile, AnEmptyTextEmptiesTheFile) {
  TempDir dir;
  dir.write("names.nam", "old");
  // A default string_view has a null data pointer as well as zero length, so the write has to
  // accept both.
  ASSERT_TRUE(platform::write_whole_file(dir.file("names.nam"), std::string_view()));
  EXPECT_EQ(dir.read("names.nam"), "");
}

TEST(AtomicFile, KeepsTheFileModeOfTheFileItReplaces) {
  TempDir dir;
  // The 0640 set below differs from both 0600, usual for mkstemp files, and 0644, usual under
  // umask 022, so a match shows the mode was carried over.
  dir.write("list.nam", "a");
  ::chmod(dir.file("list.nam").c_str(), 0640);
  ASSERT_TRUE(platform::write_whole_file(dir.file("list.nam"), "b"));
  struct stat st;
  ASSERT_EQ(::stat(dir.file("list.nam").c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(AtomicFile, AnInterruptedWriteLeavesTheOldFile) {
  TempDir dir;
  dir.write("startup.mar", "old contents");
  std::string error;
  bool ok = platform::rewrite_file(
      dir.file("startup.mar"),
      [](std::FILE* out) {
        // Some text is already in the stream when the writer returns false, so there is partial
        // output to throw away.
        std::fputs("half of the new", out);
        return false;  // the writer gives up part way
      },
      &error);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(dir.read("startup.mar"), "old contents");
  EXPECT_EQ(files_in(dir.path()), 1u);
}

TEST(AtomicFile, AFailedRenameLeavesTheTargetAndNoTemporaryFile) {
  for (const Sync sync : kBothSyncs) {
    TempDir dir;
    dir.make_folder("target/inside");  // a non-empty folder cannot be renamed over
    platform::AtomicFile file(dir.file("target"));
    // Opening succeeds even though the target is a folder; the failure comes only at the rename in
    // commit.
    ASSERT_TRUE(file.ok()) << file.error();
    std::fputs("text", file.file());
    EXPECT_FALSE(file.commit(sync));
    EXPECT_FALSE(file.error().empty());
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("target/inside")));
    // The one entry is the target folder itself. The AtomicFile is still alive here, so a failed
    // commit must remove its temporary file without waiting for the destructor.
    EXPECT_EQ(files_in(dir.path()), 1u);
  }
}

TEST(AtomicFile, DiscardedWithoutCommitLeavesNothing) {
  TempDir dir;
  dir.write("a.txt", "keep");
  {
    // The inner block ends this object's life before the checks, leaving the cleanup to its
    // destructor.
    platform::AtomicFile file(dir.file("a.txt"));
    ASSERT_TRUE(file.ok());
    std::fputs("lost", file.file());
  }
  EXPECT_EQ(dir.read("a.txt"), "keep");
  EXPECT_EQ(files_in(dir.path()), 1u);
}

TEST(AtomicFile, AFolderThatIsNotThereIsAnError) {
  TempDir dir;
  std::string error;
  EXPECT_FALSE(platform::write_whole_file(dir.file("no/such/folder/x.dat"), "x", &error));
  EXPECT_FALSE(error.empty());
}

TEST(AtomicFile, TemporaryFileNamesOfOurOwnFiles) {
  // A match needs a leading dot, the target name, another dot and exactly six letters or digits:
  // ".startup.mar.AbC123" gives "startup.mar". A target that itself starts or ends with a dot is
  // refused, as in "..startup.mar.AbC123" and ".startup..AbC123".
  const struct {
    const char* name;
    bool temporary;
  } cases[] = {
      {".startup.mar.AbC123", true}, {".maximum.dat.000000", true}, {".a.b.c.zZ9yY8", true},
      {".startup.mar.AbC12", false},  // five letters
      {".startup.mar.AbC1234", false}, {".startup.mar.AbC-12", false}, {"startup.mar.AbC123", false},
      {".bitfont.cKdmNY", true},  // a target without an extension
      {"..startup.mar.AbC123", false}, {".startup..AbC123", false}, {"...AbC123", false},
      {".zorva7.lck", false}, {"", false}, {".", false},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::is_temporary_file_name(c.name), c.temporary) << c.name;

  // The name a rewrite really takes is one.
  TempDir dir;
  // Left open and uncommitted so that the temporary file is still there when the folder is listed.
  platform::AtomicFile file(dir.file("startup.mar"));
  ASSERT_TRUE(file.ok());
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    EXPECT_TRUE(platform::is_temporary_file_name(entry.path().filename().string())) << entry.path();
}

TEST(AtomicFile, StaleTemporaryFilesAreRemovedAndNothingElse) {
  TempDir dir;
  for (const char* name : {".startup.mar.AbC123", ".maximum.dat.x1y2z3", ".bitfont.cKdmNY", ".startup.mar.AbC12",
                           "startup.mar", ".hidden", "notes.txt.AbC123", ".zorva7.lck", ".notes.txt.AbC123"})
    dir.write(name, "x");
  // The name fits and "cache.dat" is an own target, yet it must stay because it is a folder.
  dir.make_folder(".cache.dat.ABCDEF");
  const std::set<std::string> own = {"startup.mar", "maximum.dat", "bitfont", "cache.dat"};
  // Receives the target name without the leading dot and the six-character ending.
  // ".notes.txt.AbC123" has the right shape but survives because "notes.txt" is not in the set.
  const auto is_own = [&](std::string_view target) { return own.count(std::string(target)) > 0; };
  // Ten entries go in and three are removed, those for startup.mar, maximum.dat and bitfont, which
  // leaves the seven listed below.
  EXPECT_EQ(platform::remove_stale_temporary_files(dir.path(), is_own), 3);
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) left.insert(entry.path().filename());
  EXPECT_EQ(left, (std::set<std::string>{".startup.mar.AbC12", "startup.mar", ".hidden", "notes.txt.AbC123",
                                         ".zorva7.lck", ".cache.dat.ABCDEF", ".notes.txt.AbC123"}));
  // A missing folder counts as nothing to remove.
  EXPECT_EQ(platform::remove_stale_temporary_files(dir.file("missing"), is_own), 0);
}

// The user's own dot files, some of the very shape of a temporary file,
// survive a sweep that knows every one of their stems as a name.
TEST(AtomicFile, TheUsersDotFilesSurviveTheSweep) {
  TempDir dir;
  const char* const names[] = {".gitconfig", ".bash_history", ".Xauthority", ".observing.backup", ".plan.2026ab",
                               ".profile", ".lesshst", ".viminfo.tmp123"};
  for (const char* name : names) dir.write(name, "mine");
  // ".observing.backup", ".plan.2026ab" and ".viminfo.tmp123" all end in six letters or digits, so
  // only this check on the target name keeps them from being deleted.
  const auto own = [](std::string_view target) { return target == "startup.mar" || target == "zorva.dat"; };
  EXPECT_EQ(platform::remove_stale_temporary_files(dir.path(), own), 0);
  for (const char* name : names) EXPECT_EQ(dir.read(name), "mine") << name;
}

}  // namespace
