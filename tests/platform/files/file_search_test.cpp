/*
 * Checks matching of names against wildcard patterns, first as a plain table of strings and then
 * through listings of a real folder tree. The listing test depends on two process-wide things it
 * sets first: the current folder, from which relative patterns start, and the setting reader,
 * which gives drive D: its folder.
 */
#include "platform/files/file_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files/settings_source.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::ScopedCurrentDir;
using testing_support::TempDir;

TEST(WildcardMatch, StarsQuestionMarksAndLetterCase) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  const Case cases[] = {
      {"STARS.ETB", "*.etb", true},    {"stars.etb", "*.ETB", true},  {"stars.etbx", "*.etb", false},
      {"abc", "a?c", true},            {"ac", "a?c", false},          {"abcb", "*b", true},
      {"abc", "*b", false},            {"a.b.tdf", "*.tdf", true},    {"readme", "*.*", true},
      {"readme", "*.dat", false},      {"x.dat", "*.*", true},        {"", "*", true},
      {"a", "", false},                {"aXbXc", "a*b*c", true},      {"aXbXd", "a*b*c", false},
      {"mark001.mar", "MARK???.MAR", true}, {"mark01.mar", "mark???.mar", false},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::wildcard_match(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
}

TEST(ListMatching, MixedCaseNamesInTheFolderThePatternNames) {
  TempDir dir;
  dir.write("Beta.ETB", "");
  dir.write("alpha.etb", "");
  dir.write("gamma.tdf", "");
  dir.make_folder("Delta.etb");
  dir.write("Text/One.TDF", "");
  dir.write("Text/two.tdf", "");
  dir.write("disc/events/x.etb", "");
  const std::string disc = dir.file("disc");
  platform::set_setting_reader([disc](const char* key) { return std::string(key) == "DRIVE_D" ? disc : std::string(); });
  ScopedCurrentDir here(dir.path());

  using Names = std::vector<std::string>;
  // The order ignores case: by byte value Beta.ETB would come before alpha.etb. The folder
  // Delta.etb is listed like a file.
  EXPECT_EQ(platform::list_matching("*.ETB"), (Names{"alpha.etb", "Beta.ETB", "Delta.etb"}));
  EXPECT_EQ(platform::list_matching("text\\*.tdf"), (Names{"One.TDF", "two.tdf"}));
  EXPECT_EQ(platform::list_matching("TEXT/T*"), (Names{"two.tdf"}));
  EXPECT_EQ(platform::list_matching("D:\\EVENTS\\*.*"), (Names{"x.etb"}));
  // A folder without a match gives an empty list, unlike a missing folder or an unknown drive
  // below, which give no list.
  EXPECT_EQ(platform::list_matching("*.none"), Names{});
  // "." and ".." are never handed out.
  const auto every = platform::list_matching("*");
  ASSERT_TRUE(every);
  for (const std::string& name : *every) EXPECT_NE(name[0], '.') << name;
  EXPECT_FALSE(platform::list_matching("nowhere\\*.tdf"));
  EXPECT_FALSE(platform::list_matching("E:\\*.tdf"));  // a drive with no folder
  platform::set_setting_reader(nullptr);
}

}  // namespace
