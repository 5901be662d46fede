#include "platform/files/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include <map>
#include <string>

#include "platform/files/settings_source.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::ScopedCurrentDir;
using testing_support::TempDir;

class MapPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("Text/GSCdata2.IDX", "index");
    dir.write("Text/strings.dat", "texts");
    dir.write("drive/USNO/Zone0000.cat", "zone");
    std::string drive = dir.file("drive");
    platform::set_setting_reader(
        [drive](const char* key) -> std::string { return std::string(key) == "DRIVE_E" ? drive : std::string(); });
  }
  void TearDown() override { platform::set_setting_reader(nullptr); }

  TempDir dir;
};

TEST_F(MapPathTest, MapsProgramNamesToFiles) {
  ScopedCurrentDir here(dir.path());
  struct Case {
    const char* name;
    std::string expected;
  };
  const Case cases[] = {
      {"text\\gscdata2.idx", "Text/GSCdata2.IDX"},  // folded match in each component
      {"TEXT\\STRINGS.DAT", "Text/strings.dat"},
      {"Text/strings.dat", "Text/strings.dat"},     // exact match, Linux separators
      {"text\\\\strings.dat", "Text/strings.dat"},  // doubled separator
      {".\\text\\strings.dat", "Text/strings.dat"},
      {"text\\missing.dat", "Text/missing.dat"},       // a new file keeps its name
      {"nofolder\\Sub\\x.dat", "nofolder/Sub/x.dat"},  // missing folder: rest as written
  };
  for (const Case& c : cases) {
    auto mapped = platform::map_path(c.name);
    ASSERT_TRUE(mapped) << c.name;
    EXPECT_EQ(*mapped, c.expected) << c.name;
  }
}

TEST_F(MapPathTest, AbsoluteNamesKeepTheirRoot) {
  std::string name = dir.path() + "\\TEXT\\strings.DAT";
  auto mapped = platform::map_path(name);
  ASSERT_TRUE(mapped);
  EXPECT_EQ(*mapped, dir.file("Text/strings.dat"));
}

TEST_F(MapPathTest, DriveLettersUseTheirSetting) {
  auto mapped = platform::map_path("e:\\usno\\ZONE0000.CAT");
  ASSERT_TRUE(mapped);
  EXPECT_EQ(*mapped, dir.file("drive/USNO/Zone0000.cat"));
  EXPECT_FALSE(platform::map_path("F:\\usno\\zone0000.cat")) << "no DRIVE_F setting";
  platform::set_setting_reader(nullptr);
  EXPECT_FALSE(platform::map_path("E:\\usno\\zone0000.cat")) << "no settings at all";
}

TEST_F(MapPathTest, OpenReadsThroughTheMapping) {
  ScopedCurrentDir here(dir.path());
  std::FILE* f = platform::open_file("TEXT\\gscdata2.idx", "rb");
  ASSERT_NE(f, nullptr);
  char buffer[16] = {};
  EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, f), 5u);
  std::fclose(f);
  EXPECT_STREQ(buffer, "index");
  EXPECT_EQ(platform::open_file("text\\nothere.dat", "rb"), nullptr);
  EXPECT_EQ(platform::open_file("Q:\\x", "rb"), nullptr);
  EXPECT_FALSE(platform::map_path(""));
}

// Only regular files open: a folder, a FIFO with no writer (which would
// hold a plain fopen for ever) and a device are refused at once, each with
// its errno, for reading and for writing.
TEST_F(MapPathTest, OnlyRegularFilesOpen) {
  ScopedCurrentDir here(dir.path());
  dir.write("plain.dat", "x");
  std::filesystem::create_directories(dir.file("folder"));
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  const struct {
    const char* name;
    int error;  // 0: it opens
  } cases[] = {{"plain.dat", 0}, {"folder", EISDIR}, {"fifo", platform::NOT_A_REGULAR_FILE},
               {"/dev/zero", platform::NOT_A_REGULAR_FILE}, {"/dev/null", platform::NOT_A_REGULAR_FILE}};
  for (const auto& c : cases) {
    for (const char* mode : {"rb", "r+b", "ab"}) {
      errno = 0;
      std::FILE* f = platform::open_file(c.name, mode);
      EXPECT_EQ(f != nullptr, c.error == 0) << c.name << " " << mode;
      if (f) std::fclose(f);
      else EXPECT_EQ(errno, c.error) << c.name << " " << mode;
    }
  }
  EXPECT_EQ(testing_support::read_file(dir.file("plain.dat")), "x");
}

TEST_F(MapPathTest, SeveralFoldedMatchesPickTheSmallestName) {
  dir.write("Case/ABC.dat", "upper");
  dir.write("Case/abc.dat", "lower");
  dir.write("Case/Abc.dat", "mixed");
  ScopedCurrentDir here(dir.path());
  auto mapped = platform::map_path("case\\aBc.dat");
  ASSERT_TRUE(mapped);
  EXPECT_EQ(*mapped, "Case/ABC.dat");
}

// A name looked up in a folder is found as the folder is now, whatever was
// looked up there before and however soon after a change: each step changes
// the folder straight after a look-up that listed it, many times over, so
// that most changes fall within one tick of the file system's clock.
TEST_F(MapPathTest, LooksUpTheFolderAsItIsNow) {
  namespace fs = std::filesystem;
  ScopedCurrentDir here(dir.path());
  dir.make_folder("Live");
  for (int round = 0; round < 20; ++round) {
    const std::string n = std::to_string(round);
    ASSERT_EQ(*platform::map_path("live\\new" + n + ".dat"), "Live/new" + n + ".dat");
    dir.write("Live/NEW" + n + ".dat", "made");
    EXPECT_EQ(*platform::map_path("live\\new" + n + ".dat"), "Live/NEW" + n + ".dat") << "made after a listing";

    fs::rename(dir.file("Live/NEW" + n + ".dat"), dir.file("Live/Renamed" + n + ".DAT"));
    EXPECT_EQ(*platform::map_path("live\\new" + n + ".dat"), "Live/new" + n + ".dat") << "renamed away";
    EXPECT_EQ(*platform::map_path("live\\renamed" + n + ".dat"), "Live/Renamed" + n + ".DAT") << "renamed to";

    fs::remove(dir.file("Live/Renamed" + n + ".DAT"));
    EXPECT_EQ(*platform::map_path("live\\renamed" + n + ".dat"), "Live/renamed" + n + ".dat") << "removed";

    // Another folder put in the place of the one listed.
    dir.write("Live/Old" + n + ".dat", "old");
    EXPECT_EQ(*platform::map_path("live\\old" + n + ".dat"), "Live/Old" + n + ".dat");
    fs::rename(dir.file("Live"), dir.file("Aside" + n));
    dir.write("Live/OLD" + n + ".dat", "new");
    EXPECT_EQ(*platform::map_path("live\\old" + n + ".dat"), "Live/OLD" + n + ".dat") << "folder replaced";
  }
  // The same relative name in another current folder.
  dir.write("Other/Live/OLD0.DAT", "other");
  ScopedCurrentDir there(dir.file("Other"));
  EXPECT_EQ(*platform::map_path("live\\old0.dat"), "Live/OLD0.DAT");
}

}  // namespace
