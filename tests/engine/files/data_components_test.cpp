// Installing data components by a file list, and the component picker list.
#include "engine/files/data_components.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/files/data_files.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::ScopedCurrentDir;
using testing_support::TempDir;

// A source folder "disc" and a working folder "work" (the current folder)
// side by side, with a file "victim.txt" beside them that no list may reach.
class InstallTest : public ::testing::Test {
 protected:
  // The order matters: "work" must exist before it can become the current folder. "disc" is not
  // made here, so a test that installs writes its own source files or names another source.
  void SetUp() override {
    root_.make_folder("work");
    root_.write("victim.txt", "keep me");
    here_ = std::make_unique<ScopedCurrentDir>(root_.file("work"));
  }
  // Dropping here_ now ends the scoped current folder while the temporary tree under root_ still
  // exists.
  void TearDown() override {
    set_data_dir_list("");
    here_.reset();
  }
  bool in_work(const std::string& path) const { return fs::exists(root_.file("work/" + path)); }
  std::string disc() const { return root_.file("disc") + "/"; }
  // A file of the source folder, named as a list names it.
  void disc_file(const std::string& path) const {
    // Only the file name on disk gets forward slashes. The contents keep the path as the caller
    // spelled it, so a test expects "contents of data\a1.dat" with the backslash.
    std::string linux_path = path;
    for (char& c : linux_path) c = c == '\\' ? '/' : c;
    root_.write("disc/" + linux_path, "contents of " + path);
  }

  // Declared before here_ and so destroyed after it: the tree must outlive the object that makes
  // part of it the current folder.
  TempDir root_;
  std::unique_ptr<ScopedCurrentDir> here_;
};

// The chosen codes stand in one string without separators, and an "l" takes the next letter with
// it. "hlt" therefore reads as h and lt, which is why a line coded "t" is not selected, while
// "ltt" reads as lt and t and does select it. A lone "l" matches no pair.
TEST(ComponentSelected, LetterAndPairCodes) {
  struct Case {
    const char* codes;
    const char* line;
    int selected;
  };
  const Case cases[] = {
      {"la", "la  x\\y.dat", 1}, {"la", "a   x\\y.dat", 0}, {"a", "a   x\\y.dat", 1},
      {"a", "la  x\\y.dat", 0},  {"hlt", "h   f", 1},        {"hlt", "lt  f", 1},
      {"hlt", "t   f", 0},       {"hlt", "la  f", 0},        {"ltt", "t   f", 1},
      {"l", "la  f", 0},         {"", "a   f", 0},          {"xyz", "a   f", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(component_selected(c.codes, c.line), c.selected) << c.codes << " / " << c.line;
}

// The digit in column 3 is the group and must not run into the number: " 330c" is item 33 in group
// 0, not 330. Blanks in front are skipped, and a line without digits there gives 0.
TEST(InstallItemNumber, ColumnsZeroToTwoOnly) {
  EXPECT_EQ(install_item_number("  00h  text"), 0);
  EXPECT_EQ(install_item_number("  71j  text"), 7);
  EXPECT_EQ(install_item_number(" 330c  text"), 33);
  EXPECT_EQ(install_item_number("1230c  text"), 123);
  EXPECT_EQ(install_item_number("   0x"), 0);
  EXPECT_EQ(install_item_number(""), 0);
}

// Two dots are refused only as a whole path component, so "a.b..c" passes. Empty components, which
// a doubled or trailing separator makes, are refused, as are a single dot, a colon after a drive
// letter, a leading separator and a control character.
TEST(InstallPathIsSafe, OnlyPathsInsideTheFolder) {
  struct Case {
    const char* path;
    bool safe;
  };
  const Case cases[] = {
      {"hd\\hd.fit", true},       {"text/stars.gaz", true},    {"a.b..c", true},
      {"..\\victim.txt", false},  {"data\\..\\..\\x", false},  {"data/../x", false},
      {"\\etc\\passwd", false},   {"/etc/passwd", false},      {"C:\\x", false},
      {"C:x", false},             {"a\\\\b", false},           {"a\\.\\b", false},
      {".", false},               {"", false},                 {"a\\", false},
      {"a\tb", false},
  };
  for (const Case& c : cases) EXPECT_EQ(install_path_is_safe(c.path), c.safe) << c.path;
}

// Listed paths work in two ways: those of chosen components are copied in, those of unchosen ones
// are deleted. The victim path is therefore listed under both a and b, so that neither the copying
// nor the deleting may follow it out of the folder.
TEST_F(InstallTest, AHostileListTouchesNothingOutsideTheWorkingFolder) {
  for (const char* path : {"data\\a1.dat", "data\\shared.dat", "data\\b1.dat", "deep\\sub\\la.dat", "data\\lf.dat"}) {
    disc_file(path);
  }
  root_.write("disc/install/filelist.dat",
              "; the file list\r\n"
              "a   data\\a1.dat\r\n"
              "a   data\\shared.dat\r\n"
              "b   DATA\\Shared.dat\r\n"  // listed by an unchosen component too
              "b   data\\b1.dat\r\n"
              "la  deep\\sub\\la.dat\r\n"
              "a   ..\\victim.txt\r\n"
              "b   ..\\victim.txt\r\n"
              "b   data\\..\\..\\victim.txt\r\n"
              "b   " + root_.file("victim.txt") + "\r\n"
              "b   \\victim.txt\r\n"
              "b   X:\\victim.txt\r\n"
              "a\r\n"       // no second character: a comment
              "a  \r\n"     // too short to hold a path
              " a  data\\a1.dat\r\n"
              "a   data\\lf.dat\n");  // a line end of LF alone
  // From an earlier install.
  root_.write("work/data/b1.dat", "installed earlier");

  // With "a" chosen, the b files are removed, except that shared.dat stays because an a line names
  // it too, in other letter case. The planted b1.dat has no such second line and goes.
  ASSERT_EQ(install_components(disc().c_str(), "a"), 0);
  EXPECT_EQ(read_file(root_.file("work/data/a1.dat")), "contents of data\\a1.dat");
  EXPECT_TRUE(in_work("data/shared.dat"));
  EXPECT_TRUE(in_work("data/lf.dat"));  // the whole name, not one cut short
  EXPECT_FALSE(in_work("data/b1.dat"));
  EXPECT_FALSE(in_work("deep"));
  EXPECT_EQ(read_file(root_.file("victim.txt")), "keep me");
  EXPECT_FALSE(fs::exists(root_.file("disc/../victim.txt.copy")));

  // Choosing the pair code instead: the a files go, their folder with them.
  ASSERT_EQ(install_components(disc().c_str(), "la"), 0);
  EXPECT_TRUE(in_work("deep/sub/la.dat"));
  // The folder can go because a1.dat, shared.dat and lf.dat were all it still held; b1.dat went in
  // the first run.
  EXPECT_FALSE(in_work("data"));
  // Nothing chosen: the last file goes, and both folders it leaves empty.
  ASSERT_EQ(install_components(disc().c_str(), ""), 0);
  EXPECT_FALSE(in_work("deep"));
  EXPECT_EQ(read_file(root_.file("victim.txt")), "keep me");
  EXPECT_TRUE(fs::exists(root_.file("disc/data/a1.dat")));  // the source is never touched
}

TEST_F(InstallTest, TheListOfTheWorkingFolderServesWhenTheSourceHasNone) {
  disc_file("x.dat");
  // The source file itself is there, so -3 stands for a list found in neither place.
  EXPECT_EQ(install_components(disc().c_str(), "x"), -3);
  root_.write("work/filelist.dat", "x   x.dat\r\n");
  EXPECT_EQ(install_components(disc().c_str(), "x"), 0);
  EXPECT_TRUE(in_work("x.dat"));
}

// The results told apart here are 0 for a file that is in place afterwards, whether copied now or
// there before, -1 for a source that does not open, and -2 for a target that is refused or cannot
// be made.
TEST_F(InstallTest, InstallFileResults) {
  disc_file("new\\one.dat");
  // Its contents differ from the source's on purpose, so that an overwrite would show.
  root_.write("work/have.dat", "mine");
  disc_file("have.dat");
  root_.write("work/blocker", "a file where a folder should be");
  disc_file("blocker\\x.dat");
  root_.make_folder("disc/folder.dat");  // a source that cannot be read

  EXPECT_EQ(install_file(disc().c_str(), "new\\one.dat"), 0);
  EXPECT_EQ(read_file(root_.file("work/new/one.dat")), "contents of new\\one.dat");
  EXPECT_EQ(install_file(disc().c_str(), "have.dat"), 0);
  EXPECT_EQ(read_file(root_.file("work/have.dat")), "mine");  // not copied again
  EXPECT_EQ(install_file(disc().c_str(), "missing.dat"), -1);
  EXPECT_EQ(install_file(disc().c_str(), "blocker\\x.dat"), -2);
  EXPECT_EQ(install_file(disc().c_str(), "..\\victim.txt"), -2);
  // A folder in a file's place does not open as a source, and leaves
  // nothing that would count as installed.
  EXPECT_EQ(install_file(disc().c_str(), "folder.dat"), -1);
  EXPECT_FALSE(in_work("folder.dat"));
  // The exact set of names also catches a partial or temporary file left by one of the failed
  // installs. "new" is the folder made for the first one.
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(root_.file("work"))) left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"blocker", "have.dat", "new"}));
}

TEST_F(InstallTest, RemovingStopsAtAFolderThatStillHoldsFiles) {
  root_.write("work/a/b/c.dat", "1");
  root_.write("work/a/keep.dat", "2");
  // Removal climbs: without c.dat the folder a/b is empty and goes too, then keep.dat holds a in
  // place.
  EXPECT_EQ(remove_installed_file("a\\b\\c.dat"), 0);
  EXPECT_FALSE(in_work("a/b"));
  EXPECT_TRUE(in_work("a/keep.dat"));
  EXPECT_EQ(remove_installed_file("a"), -1);  // a folder is not a listed file
  EXPECT_TRUE(in_work("a"));
  EXPECT_EQ(remove_installed_file("a\\gone.dat"), -1);
  EXPECT_EQ(remove_installed_file("..\\victim.txt"), -1);
  EXPECT_EQ(read_file(root_.file("victim.txt")), "keep me");
}

// The component list comes from the data folder's "text\install.nam".
class InstallListTest : public InstallTest {
 protected:
  // The base part comes first because it makes the working folder and enters it. The inherited
  // TearDown clears the data-folder list set here.
  void SetUp() override {
    InstallTest::SetUp();
    set_data_dir_list(root_.file("data") + "/");
  }
  // A test that does not call this runs with no component list at all.
  void component_list(const std::string& text) { root_.write("data/text/install.nam", text); }
};

TEST_F(InstallListTest, TheChosenGroupsWithTheirMarks) {
  component_list(
      "Components\r\n"
      "  00h   HD numbers\r\n"
      "  11j  *Planetary ephemeris\r\n"
      "  20lt  Tycho stars\n"
      " 330c   Comets, item 33 is bit 1\r\n"
      "  40\r\n"                // too short
      "  5xq   no group digit\r\n"
      "#\r\n"
      "  60z   after the end\r\n");
  std::string codes;
  // Items 0 and 2 chosen (bits 0 and 2); 33 shares bit 1 with item 1.
  ASSERT_EQ(build_install_list(0x5u, &codes, 0x1u), 0);
  // The first line counts the lines written, not the marked ones: three are listed, two carry the
  // star. The Tycho line ended in LF alone and comes out with CR LF.
  EXPECT_EQ(read_file(root_.file("work/z.nam")),
            "03\r\n"
            "  00h  *HD numbers\r\n"
            "  20lt *Tycho stars\r\n"
            " 330c   Comets, item 33 is bit 1\r\n");
  EXPECT_EQ(codes, "hlt");

  // Needed between the calls, since build_install_list does not empty the string itself; the next
  // test sees its "x" survive.
  codes.clear();
  // Mask 0x3 lets in groups 0 and 1, so the ephemeris line of group 1 now appears. Bit 1 marks
  // items 1 and 33 alike, because 33 mod 32 is 1, and only the codes of marked lines are gathered:
  // j, then c.
  ASSERT_EQ(build_install_list(0x2u, &codes, 0x3u), 0);
  EXPECT_EQ(read_file(root_.file("work/z.nam")),
            "04\r\n"
            "  00h   HD numbers\r\n"
            "  11j  *Planetary ephemeris\r\n"
            "  20lt  Tycho stars\r\n"
            " 330c  *Comets, item 33 is bit 1\r\n");
  EXPECT_EQ(codes, "jc");
}

TEST_F(InstallListTest, NoGroupBitGivesOnlyTheCountLine) {
  component_list("Components\r\n  00h   HD numbers\r\n");
  std::string codes = "x";
  // Every item bit is set, yet the group mask alone decides which lines are listed.
  ASSERT_EQ(build_install_list(0xFFFFFFFFu, &codes, 0), 0);
  EXPECT_EQ(read_file(root_.file("work/z.nam")), "00\r\n");
  EXPECT_EQ(codes, "x");
  EXPECT_EQ(build_install_list(1, nullptr, 1), 0);  // no codes wanted
  EXPECT_EQ(read_file(root_.file("work/z.nam")), "01\r\n  00h  *HD numbers\r\n");
}

TEST_F(InstallListTest, AMissingListStillReplacesThePickList) {
  // A stale list is planted so that the test can tell a rewritten file from one left alone. The
  // call reports failure and still leaves a valid empty list.
  root_.write("work/z.nam", "01\r\n  00h * stale\r\n");
  EXPECT_EQ(build_install_list(1, nullptr, 1), -1);
  EXPECT_EQ(read_file(root_.file("work/z.nam")), "00\r\n");
}

// ------------------------------------------------------------- shipped lists

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "a line without CR LF at " << at;
    // EXPECT_NE does not stop the function, so this must: npos + 2 wraps round to 1 and the loop
    // would start over from there without end.
    if (end == std::string::npos) break;
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

TEST(ShippedInstallLists, EveryListedFileIsInTheSampleSetAndEveryCodeIsOffered) {
  const std::string data = std::string(ZORVA_SOURCE_DIR) + "/data/";
  std::set<std::string> offered, listed;
  const std::vector<std::string> components = lines_of(read_file(data + "text/install.nam"));
  ASSERT_GT(components.size(), 1u);
  for (size_t i = 1; i < components.size() && components[i][0] != '#'; ++i) {
    const std::string& line = components[i];
    // Must stay fatal and come first, as the columns read below would otherwise lie past the end
    // of a short line.
    ASSERT_GE(line.size(), 9u) << line;
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(line[3]))) << line;
    // The code starts in column 4 and has one or two letters: "  00h   " has a blank in column 5
    // and gives "h", "  20lt  " gives "lt".
    offered.insert(line.substr(4, line[5] == ' ' ? 1 : 2));
  }
  for (const std::string& line : lines_of(read_file(data + "install/filelist.dat"))) {
    if (line.empty() || line[0] == ';' || line[0] == ' ') continue;
    ASSERT_LE(line.size(), static_cast<size_t>(INSTALL_LINE_LIMIT)) << line;
    const std::string code = line.substr(0, line[1] == ' ' ? 1 : 2);
    listed.insert(code);
    const std::string path = line.substr(INSTALL_PATH_COLUMN);
    EXPECT_TRUE(install_path_is_safe(path.c_str())) << line;
    std::string linux_path = path;
    for (char& c : linux_path) c = c == '\\' ? '/' : c;
    // On a file system that tells letter case apart, this also holds the list to the exact
    // spelling of the sample files.
    EXPECT_TRUE(fs::exists(std::string(ZORVA_SAMPLE_DATA_DIR) + "/" + linux_path)) << path;
  }
  // Equality checks both directions: a component on offer with no file to install fails, and so
  // does a listed file whose code no component offers.
  EXPECT_EQ(offered, listed);
}

TEST_F(InstallTest, TheSampleSetsBoundariesInstallAndGoAgain) {
  const std::string source = std::string(ZORVA_SAMPLE_DATA_DIR) + "/";
  ASSERT_EQ(install_components(source.c_str(), "b"), 0);
  EXPECT_EQ(fs::file_size(root_.file("work/text/constbnd.ove")), fs::file_size(source + "text/constbnd.ove"));
  ASSERT_EQ(install_components(source.c_str(), ""), 0);
  // An empty folder shows that "text" went with its last file and that the install left no list or
  // other file of its own behind.
  EXPECT_TRUE(fs::is_empty(root_.file("work")));
}

}  // namespace
