// Help topics: the section a topic names is copied into "temphelp.txt"
// through the index of the help file, the information text through the
// remarks file, and a page is exported without its link commands.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "engine/files/data_files.h"
#include "engine/text/help_topics.h"
#include "engine/text/language_texts.h"
#include "tests/support/temp_dir.h"

namespace {

// Header lines with free text after '|', a section with two header lines,
// a comment, a drawing line, and a section that holds only a drawing line
// before a later one of the same name that holds text.
constexpr const char* kHelpFile =
    "; the test's help text\r\n"
    "~Mouse|zooming and identifying\r\n"
    "Drag a box to zoom.\r\n"
    "; not shown\r\n"
    "@m1,2,0\r\n"
    "  Right-click to identify.   \r\n"
    "~page 1\r\n"
    "~contents\r\n"
    "The first page.\r\n"
    "~empty\r\n"
    "@l3,4,0\r\n"
    "~empty\r\n"
    "Found further on.\r\n"
    "~last\r\n"
    "The end of the file.";

class HelpTopicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    here_ = std::make_unique<testing_support::ScopedCurrentDir>(work_.path());
    std::filesystem::create_directories(data_.file("text"));
    data_.write("text/help.txt", kHelpFile);
    set_data_dir_list(data_.path() + "/");
    saved_letter_ = LANGUAGE_LETTER;
    LANGUAGE_LETTER = 'e';
  }
  void TearDown() override {
    LANGUAGE_LETTER = saved_letter_;
    set_data_dir_list("");
    here_.reset();
  }
  std::string page() const { return testing_support::read_file(work_.file("temphelp.txt")); }

  testing_support::TempDir work_;
  testing_support::TempDir data_;
  std::unique_ptr<testing_support::ScopedCurrentDir> here_;
  int saved_letter_ = 'e';
};

TEST_F(HelpTopicTest, ATopicFindsItsSectionThroughTheIndex) {
  struct Case {
    const char* topic;
    int lines;
    const char* page;
  } cases[] = {
      // Case does not matter; the name ends at '|'; ';' lines go; '@' lines
      // stay but are not counted; lines are trimmed at the end.
      {"mouse", 2, "Drag a box to zoom.\r\n@m1,2,0\r\n  Right-click to identify.\r\n"},
      {"zooming", 0, ""},
      // Either header of a section with two finds it.
      {"page 1", 1, "The first page.\r\n"},
      {"CONTENTS", 1, "The first page.\r\n"},
      // A section of drawing lines only is passed over for a later one
      // (its drawing lines are copied all the same).
      {"empty", 1, "@l3,4,0\r\nFound further on.\r\n"},
      // The last line of the file, without a line end.
      {"last", 1, "The end of the file.\r\n"},
      {"page", 0, ""},
      {"nothing", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.topic);
    EXPECT_EQ(extract_help_topic(c.topic), c.lines);
    EXPECT_EQ(page(), c.page);
  }
  // The index lists every header line with its offset.
  const std::string index = testing_support::read_file(work_.file("ehelp.idx"));
  EXPECT_NE(index.find("    24 Mouse|zooming and identifying\n"), std::string::npos) << index;
  EXPECT_NE(index.find(" contents\n"), std::string::npos) << index;
}

TEST_F(HelpTopicTest, AnExistingIndexIsUsedAsItStands) {
  // An index that sends "mouse" to the section "last".
  char line[40];
  std::snprintf(line, sizeof line, "%6zu mouse\n", std::string(kHelpFile).find("~last"));
  work_.write("ehelp.idx", line);
  EXPECT_EQ(extract_help_topic("mouse"), 0) << "the section there is not named mouse";
  std::snprintf(line, sizeof line, "%6zu last\n", std::string(kHelpFile).find("~last"));
  work_.write("ehelp.idx", line);
  EXPECT_EQ(extract_help_topic("last"), 1);
}

TEST_F(HelpTopicTest, AnotherLanguageWithoutItsHelpFileUsesTheEnglishOne) {
  LANGUAGE_LETTER = 'g';
  EXPECT_EQ(extract_help_topic("mouse"), 2);
  EXPECT_TRUE(std::filesystem::exists(work_.file("ehelp.idx")));
  EXPECT_FALSE(std::filesystem::exists(work_.file("ghelp.idx")));
}

TEST_F(HelpTopicTest, TheExtensionFileComesFirst) {
  data_.write("text/ehelpext.dat", "~Mouse\r\nThe extension's page.\r\n~other\r\nx\r\n");
  EXPECT_EQ(extract_help_topic("mouse"), 1);
  EXPECT_EQ(page(), "The extension's page.\r\n");
  EXPECT_EQ(extract_help_topic("page 1"), 1) << "the main file still serves the rest";
}

TEST_F(HelpTopicTest, TheObjectTopicCopiesTheRemarksFile) {
  EXPECT_EQ(extract_help_topic("!OBJ1"), 0) << "no remarks file";
  EXPECT_EQ(page(), "");
  work_.write("remarks.txt", "Betelgeuse  \r\n@c1,1,1\r\n^Orion//gp5^\r\n");
  EXPECT_EQ(extract_help_topic("!OBJ1"), 2);
  EXPECT_EQ(page(), "Betelgeuse\r\n@c1,1,1\r\n^Orion//gp5^\r\n");
  EXPECT_EQ(extract_help_topic(nullptr), 0);
}

TEST_F(HelpTopicTest, WithoutAHelpFileNothingIsFound) {
  std::filesystem::remove(data_.file("text/help.txt"));
  EXPECT_EQ(extract_help_topic("mouse"), 0);
}

TEST(HelpTopicMatch, TheTopicMustEndWhereTheNameEnds) {
  EXPECT_EQ(help_topic_matches("mouse", "MOUSE"), 1);
  EXPECT_EQ(help_topic_matches("mouse", "mouse|free text"), 1);
  EXPECT_EQ(help_topic_matches("mouse", "mouse\r\n"), 1);
  EXPECT_EQ(help_topic_matches("mouse", "mouse pad"), 0);
  EXPECT_EQ(help_topic_matches("mouse", "mou"), 0);
  EXPECT_EQ(help_topic_matches(nullptr, "mouse"), 0);
}

TEST_F(HelpTopicTest, AnExportedPageKeepsTheLinkTextsAlone) {
  work_.write("temphelp.txt",
              "See ^Jupiter//gp5^ and ^the mouse^.\r\n"
              "^a//b^^c^ end\r\n"
              "Plus-minus \xF1 1\r\n"
              "Distance 125 \xC2\xB1 31 parsec\r\n");
  const std::string out = work_.file("out.txt");
  work_.write("out.txt", "before\n");
  ASSERT_EQ(export_help_text(out.c_str(), 0), 0);
  EXPECT_EQ(testing_support::read_file(out),
            "before\nSee Jupiter and the mouse.\nac end\nPlus-minus \xF1 1\nDistance 125 \xC2\xB1 31 parsec\n");
  std::filesystem::remove(out);
  ASSERT_EQ(export_help_text(out.c_str(), 1), 0);
  EXPECT_NE(testing_support::read_file(out).find("Plus-minus \xB1 1"), std::string::npos) << "code page 1252";
  // A line of an information text, in UTF-8 already, is kept as it is.
  EXPECT_NE(testing_support::read_file(out).find("Distance 125 \xC2\xB1 31 parsec\n"), std::string::npos);
  EXPECT_EQ(export_help_text(work_.file("no/such/folder/x.txt").c_str(), 0), -1);
}

// The plain links of the information texts lead to pages of the shipped
// help file: the catalogues, terms and units that the texts name.  A link
// without a page says there is no such topic and closes the window.
TEST_F(HelpTopicTest, TheShippedHelpHasAPageForEveryLinkOfTheInformationTexts) {
  const std::string data = std::string(ZORVA_SOURCE_DIR) + "/data/";
  set_data_dir_list(data);
  // The words the writers print as links, and the headings of the texts
  // of strings.dat that they print.
  std::vector<std::string> topics = {
      "HD",   "HR",   "SAO",  "PPM", "DM",  "BD",         "SD",       "CD",          "CP",
      "AGK",  "GSC",  "NSV",  "UT",  "km",  "meter",      "parallax", "Phase angle", "NGC",
      "IC",   "MK",   "UGC",  "MCG", "ESO", "MESS",       "CGCG",     "IRAS",        "HICK",
      "NGC 2000.0", "SAC deep-sky list", "Observer's notes", "Third Reference Catalogue of Bright Galaxies"};
  // Every plain link of the canned layouts.
  const std::regex link(R"(\^([^^/\r\n]+)\^)");
  for (const char* file : {"text/ecanned.dat", "text/ecanned2.dat"}) {
    const std::string text = testing_support::read_file(data + file);
    ASSERT_FALSE(text.empty()) << file;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), link); it != std::sregex_iterator(); ++it)
      topics.push_back((*it)[1]);
  }
  for (const std::string& topic : topics) EXPECT_GT(extract_help_topic(topic.c_str()), 0) << topic;
}

}  // namespace
