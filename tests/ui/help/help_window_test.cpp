// The help and information window: a page of the help text with its
// mark-up drawn (and kept as a picture in the build tree), links that open
// pages, the page history, and the help pages that the program's code asks
// for, each of which the shipped help text must hold.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <algorithm>
#include <cstdlib>
#include <regex>
#include <set>
#include <string>

#include "engine/chart/chart.h"
#include "engine/files/data_files.h"
#include "engine/text/help_topics.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/drawing/palette.h"
#include "engine/text/language_texts.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/shell_fixture.h"
#include "ui/help/help_markup.h"
#include "solar/events/event_tables.h"
#include "solar/remarks/ephemeris.h"
#include "ui/help/help_window.h"

namespace {

using shell_testing::ShellTest;

constexpr const char* kFixtureHelp =
    "~page 1|the fixture's first page\r\n"
    "Plain text, then ^page 2^ and ^Jupiter//gp5^.\r\n"
    "!\r\n"
    "    Fixed and indented\r\n"
    "!\r\n"
    "@m16,80,0\r\n"
    "@l160,80,0\r\n"
    "@c200,80,24\r\n"
    "After the drawing.\r\n"
    "~page 2\r\n"
    "The second page.\r\n"
    "~page 3\r\n"
    "The third page.\r\n"
    "~page 9\r\n"
    "Page nine.\r\n";

class HelpWindowTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_TRUE(start());
    std::filesystem::create_directories(data_.file("text"));
    data_.write("text/help.txt", kFixtureHelp);
    set_data_dir_list(data_.path() + "/");
    set_chart_param_int(chart(), PARAM_COLOUR_MODE, 0);
  }
  void TearDown() override {
    set_help_window_hook({});
    ShellTest::TearDown();
  }
  // Counts the pixels of a colour (0x00BBGGRR of the palette) in a band of
  // rows of the page.
  static long count(const QImage& image, uint32_t bgr, int top, int bottom) {
    const QRgb rgb = qRgb(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
    long n = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y)
      for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF);
    return n;
  }
  testing_support::TempDir data_;
};

TEST_F(HelpWindowTest, APageIsDrawnWithItsMarkUp) {
  QImage picture;
  int line = 0;
  set_help_window_hook([&](HelpWindow& window) {
    picture = window.picture().copy();
    line = window.line_height();
  });
  int changed = 0;
  ShowHelp("page 1", chart(), &changed);
  ASSERT_FALSE(picture.isNull());
  std::filesystem::create_directories(ZORVA_PICTURE_DIR);
  EXPECT_TRUE(picture.save(QString::fromStdString(std::string(ZORVA_PICTURE_DIR) + "/help_page.png"), "PNG"));

  // A white page: the plain text is drawn in palette entry 0 (dark; swapped
  // with 15), links in 8 and command links in 5, each underlined.
  EXPECT_EQ(picture.pixel(picture.width() - 1, picture.height() - 1) & 0xFFFFFF, 0xFFFFFFu);
  long dark = 0;
  for (int y = 0; y < line - 2; ++y)
    for (int x = 0; x < picture.width(); ++x) dark += qGray(picture.pixel(x, y)) < 96;
  EXPECT_GT(dark, 40) << "dark text";
  EXPECT_GT(count(picture, DISPLAY_PALETTE[8], line - 1, line), 10) << "the link's underline";
  EXPECT_GT(count(picture, DISPLAY_PALETTE[5], line - 1, line), 10) << "the command link's underline";
  // The indented line starts 32 pixels in; the plain first line at once.
  const auto first_ink = [&](int top) {
    for (int x = 0; x < picture.width(); ++x)
      for (int y = top; y < top + line; ++y)
        if ((picture.pixel(x, y) & 0xFFFFFF) != 0xFFFFFFu) return x;
    return -1;
  };
  EXPECT_LT(first_ink(0), 4);
  EXPECT_GE(first_ink(2 * line), 32);
  // The drawing: a line along y = 5 lines from 1 to 10 lines across.
  const int y = 80 * line / 16;
  long on_line = 0;
  for (int x = line; x < 10 * line; ++x) on_line += (picture.pixel(x, y) & 0xFFFFFF) != 0xFFFFFFu;
  EXPECT_GT(on_line, 8 * line);
}

TEST(HelpFigures, NumbersOfAnyWidthLandInTheBandRoundThePicture) {
  // A picture of 600 x 400: x within -2400 .. 3000, y within -1600 .. 2000,
  // radii within 5400 (nine times the larger side).
  const struct {
    const char* line;
    int top_line;
    HelpFigure want;
  } cases[] = {
      {"@m16,32,0", 0, {'m', 16, 32, 0}},
      {"@l160,80,0", 2, {'l', 160, 48, 0}},
      {"@c200,80,24", 0, {'c', 200, 80, 24}},
      {"@m2147483647,2147483647,0", 0, {'m', 3000, 2000, 0}},
      {"@l-2147483648,-2147483648,0", 0, {'l', -2400, -1600, 0}},
      {"@c0,0,2147483647", 0, {'c', 0, 0, 5400}},
      {"@m99999999999999999999,-99999999999999999999", 0, {'m', 3000, -1600, 0}},
      {"@m0,0,0", 2147483647, {'m', 0, -1600, 0}},
      {"@l5,2147483647,0", -2147483647 - 1, {'l', 5, 2000, 0}},
      {"@m7", 0, {'m', 7, 0, 0}},
      {"@x1,2,3", 0, {0, 0, 0, 0}},
      {"@", 0, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const HelpFigure got = read_help_figure(c.line, 16, c.top_line, 600, 400);
    EXPECT_EQ(got.kind, c.want.kind);
    EXPECT_EQ(got.x, c.want.x);
    EXPECT_EQ(got.y, c.want.y);
    EXPECT_EQ(got.r, c.want.r);
  }
}

TEST_F(HelpWindowTest, FiguresBeyondThePictureDoNotStopThePage) {
  data_.write("text/help.txt",
              "~page 1\r\n"
              "First ^page 2^ line\r\n"
              "@m0,0,0\r\n"
              "@l2147483647,2147483647,0\r\n"
              "@c-2147483648,2147483647,2147483647\r\n"
              "@m0,16,0\r\n"
              "After the figures.\r\n"
              "~page 2\r\nThe second page.\r\n");
  QImage picture;
  int line = 0;
  set_help_window_hook([&](HelpWindow& window) {
    picture = window.picture().copy();
    line = window.line_height();
    std::string link;
    int x = 1;
    while (x < window.width() && !window.DrawHelpPage(x, line / 2, &link)) ++x;
    EXPECT_EQ(link, "page 2");
  });
  int changed = 0;
  ShowHelp("page 1", chart(), &changed);
  ASSERT_FALSE(picture.isNull());
  // The line towards the far point leaves the page's corner.
  long ink = 0;
  for (int y = line; y < 3 * line; ++y)
    for (int x = line; x < 3 * line; ++x) ink += qGray(picture.pixel(x, y)) < 96;
  EXPECT_GT(ink, line) << "the line drawn from the corner";
}

// An ephemeris of the Moon and an event table as the help window shows
// them, saved for a person to look at.
TEST_F(HelpWindowTest, AnEphemerisAndAnEventTableAreShown) {
  set_data_dir_list(ZORVA_BUILD_DATA_DIR);
  ChartInfo* c = CHART_TABLE[chart()];
  ASSERT_NE(c, nullptr);
  c->found.type = FOUND_BODY;
  c->found.number = BODY_MOON;
  std::snprintf(c->found.text, sizeof c->found.text, "Moon");
  c->jd = 2461100.5;
  c->time_step = 0.25;
  c->ephem_columns = 0x41FF;  // every column but those of satellites and the motion
  ASSERT_EQ(make_ephemeris(c, 1, 12), 0);
  std::filesystem::create_directories(ZORVA_PICTURE_DIR);
  for (const char* name : {"ephemeris", "event_table"}) {
    if (std::string(name) == "event_table") {
      ASSERT_EQ(copy_event_table("event\\moon.etb"), 0);
    }
    QImage picture;
    int lines = 0;
    set_help_window_hook([&](HelpWindow& window) {
      picture = window.picture().copy();
      lines = window.line_count();
    });
    int changed = 0;
    ShowHelp("!OBJ1", chart(), &changed);
    ASSERT_FALSE(picture.isNull()) << name;
    EXPECT_GT(lines, 10) << name;
    EXPECT_TRUE(picture.save(QString::fromStdString(std::string(ZORVA_PICTURE_DIR) + "/" + name + ".png"), "PNG"));
  }
}

TEST_F(HelpWindowTest, LinksOpenPagesAndTheHistoryWalksBack) {
  set_help_window_hook([&](HelpWindow& window) {
    EXPECT_EQ(window.line_count(), 5) << "the drawing lines are not counted";
    // The first line: "Plain text, then " and the link.
    std::string link;
    int x = 1;
    while (x < window.width() && !window.DrawHelpPage(x, window.line_height() / 2, &link)) ++x;
    ASSERT_EQ(link, "page 2");
    window.OnLButtonDown(QPoint(x + 2, window.line_height() / 2));
    EXPECT_EQ(window.topic(), "page 2");
    EXPECT_EQ(window.history(1), "page 1");
    window.FollowLink("!n");
    EXPECT_EQ(window.topic(), "page 3");
    window.FollowLink("!p");
    EXPECT_EQ(window.topic(), "page 2");
    EXPECT_EQ(window.history(1), "page 1");
    window.FollowLink("!p");
    EXPECT_EQ(window.topic(), "page 1");
    EXPECT_EQ(window.history(1), "");
    window.FollowLink("!p");
    EXPECT_EQ(window.topic(), "page 1") << "nothing further back";
    window.FollowLink("page 9");
    window.FollowLink("!n");
    EXPECT_EQ(window.topic(), "page 9") << "9 stays 9";
  });
  int changed = 0;
  ShowHelp("page 1", chart(), &changed);
  EXPECT_EQ(changed, 0);
}

TEST_F(HelpWindowTest, TheHistoryKeepsTenPages) {
  set_help_window_hook([&](HelpWindow& window) {
    for (int k = 0; k < 11; ++k) window.FollowLink(k % 2 ? "page 2" : "page 3");
    EXPECT_EQ(window.history(9), "page 2");
    int back = 0;
    while (!window.history(1).empty()) {
      window.FollowLink("!p");
      ++back;
    }
    EXPECT_EQ(back, 9) << "back through nine pages at most";
  });
  int changed = 0;
  ShowHelp("page 1", chart(), &changed);
}

TEST_F(HelpWindowTest, AnUnknownTopicSaysSoAndTheObjectTopicShowsTheRemarks) {
  int lines = -1;
  set_help_window_hook([&](HelpWindow& window) { lines = window.line_count(); });
  int changed = 0;
  ShowHelp("no such page", chart(), &changed);
  EXPECT_EQ(lines, 0);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text.toStdString(), guarded_get_text_ptr(1410));
  work_.write("remarks.txt", "Betelgeuse\r\nalpha Orionis\r\n");
  ShowHelp("!OBJ1", chart(), &changed);
  EXPECT_EQ(lines, 2);
}

TEST_F(HelpWindowTest, KeysScrollTheLongPageWithinItsLines) {
  std::string long_page = std::string(kFixtureHelp) + "~long\r\n";
  for (int k = 0; k < 100; ++k) long_page += "line " + std::to_string(k) + "\r\n";
  data_.write("text/help.txt", long_page);
  set_help_window_hook([&](HelpWindow& window) {
    ASSERT_EQ(window.line_count(), 100);
    const int page = window.lines_per_page();
    ASSERT_GT(page, 2);
    const int last = 100 - page;
    struct Step {
      int key;
      int top;
    } steps[] = {{Qt::Key_Up, 0},          {Qt::Key_Down, 1},   {Qt::Key_PageDown, page},
                 {Qt::Key_PageUp, 1},      {Qt::Key_End, last}, {Qt::Key_Down, last},
                 {Qt::Key_PageDown, last}, {Qt::Key_Home, 0},   {Qt::Key_PageUp, 0}};
    for (const Step& step : steps) {
      window.OnKeyDown(step.key);
      EXPECT_EQ(window.top_line(), step.top) << step.key;
    }
  });
  int changed = 0;
  ShowHelp("long", chart(), &changed);
}

// Every help topic the program's code names (a dialog's "@" topic, the
// pages the help commands open) has a page in the shipped help text.
TEST(HelpTopics, EveryTopicTheCodeNamesHasAPage) {
  std::set<std::string> topics;
  const std::regex dialog_topic(R"re("(@[A-Za-z][A-Za-z0-9_/]{2,})"(\s*\+)?)re");
  const std::regex page_topic(R"re(\b(?:topic\s*=|FollowLink\()\s*"([^"!][^"]*|![a-z]{3,})")re");
  for (const char* folder : {"ui", "engine", "catalogues", "solar", "telescope"}) {
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::string(ZORVA_SOURCE_DIR) + "/" + folder)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      const std::string code = testing_support::read_file(entry.path().string());
      for (auto it = std::sregex_iterator(code.begin(), code.end(), dialog_topic); it != std::sregex_iterator(); ++it) {
        if ((*it)[2].matched) continue;  // a prefix that the code completes
        topics.insert((*it)[1]);
      }
      for (auto it = std::sregex_iterator(code.begin(), code.end(), page_topic); it != std::sregex_iterator(); ++it)
        topics.insert((*it)[1]);
    }
  }
  // The list pickers' topics: the letter of the table row completes it.
  if (topics.erase("@ListDlgA"))
    for (char c = 'A'; c <= 'O'; ++c) topics.insert(std::string("@ListDlg") + c);
  EXPECT_GT(topics.size(), 20u);

  testing_support::TempDir work;
  testing_support::ScopedCurrentDir here(work.path());
  set_data_dir_list(std::string(ZORVA_SOURCE_DIR) + "/data/");
  const int letter = LANGUAGE_LETTER;
  LANGUAGE_LETTER = 'e';
  for (const std::string& topic : topics) EXPECT_GT(extract_help_topic(topic.c_str()), 0) << topic;
  LANGUAGE_LETTER = letter;
  set_data_dir_list("");
}

// The help commands on the shipped help text: the contents name the menus
// of the shipped menu bar, Help > Keys opens the keys page and Help > About
// names the program, its version and its licence.
class ShippedHelpTest : public ShellTest {
 protected:
  void TearDown() override {
    set_help_window_hook({});
    ShellTest::TearDown();
  }
  // The text of the page that the command opens.
  std::string page_of_command(int command) {
    std::string topic;
    set_help_window_hook([&](HelpWindow& window) { topic = window.topic(); });
    view()->ExecuteCommand(command, 0);
    set_help_window_hook({});
    EXPECT_FALSE(topic.empty()) << command;
    if (topic.empty() || extract_help_topic(topic.c_str()) <= 0) return "";
    return read_work("temphelp.txt");
  }
};

TEST_F(ShippedHelpTest, TheMenuPageNamesTheMenusOfTheBarAndNoOthers) {
  ASSERT_TRUE(start());
  const std::string page = page_of_command(CMD_HELP_CONTENTS);
  // The titles of the bar: the label texts of the lines that close a
  // top-level pull-down of the menu file, without their '&'.
  std::vector<std::string> titles;
  int depth = 0;
  for (const std::string& line : testing_support::read_lines(std::string(ZORVA_SOURCE_DIR) + "/data/text/win_menu.dat")) {
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos || line[first] == '#') continue;
    if (line[first] == '{') ++depth;
    if (line[first] != '}') continue;
    if (--depth != 0) continue;
    std::string title = guarded_get_text_ptr(std::atoi(line.c_str() + first + 1));
    std::erase(title, '&');
    titles.push_back(title);
  }
  ASSERT_GE(titles.size(), 5u);
  for (const std::string& title : titles) EXPECT_NE(page.find("  " + title + ":"), std::string::npos) << title;
  // Every menu the page lists is one of the bar's.
  const std::regex listed(R"re(\n  ([A-Z][a-z]+(?: [a-z]+)?):)re");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), listed); it != std::sregex_iterator(); ++it)
    EXPECT_NE(std::find(titles.begin(), titles.end(), (*it)[1].str()), titles.end()) << (*it)[1];
}

TEST_F(ShippedHelpTest, KeysOpensTheKeysPageAndAboutTheProgramAndItsVersion) {
  ASSERT_TRUE(start());
  const std::string keys = page_of_command(CMD_HELP_KEYS);
  for (const char* key : {"arrow keys", "Page Up", "Page Down", "Home", "F5", "F1"})
    EXPECT_NE(keys.find(key), std::string::npos) << key;
  const std::string about = page_of_command(CMD_HELP_ABOUT);
  EXPECT_NE(about.find(std::string("Zorva ") + ZORVA_VERSION), std::string::npos) << about;
  EXPECT_NE(about.find(std::string("Version ") + ZORVA_VERSION), std::string::npos);
  EXPECT_NE(about.find("Licence:"), std::string::npos);
}

}  // namespace
