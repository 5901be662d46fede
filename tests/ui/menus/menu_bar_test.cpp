// The menu bar and the toolbar from their data files: the readers of the
// menu, toolbar, bitmap-pack and chart-button files, the menu bar of the
// running window with its grey and check states, toolbar buttons reaching
// the dispatcher, and the shipped files, every item of which must reach a
// command the routing knows.
#include <gtest/gtest.h>

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPixmap>
#include <QStatusBar>
#include <QTest>

#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "datagen/bitmap_pack_writer.h"
#include "engine/text/text_ids.h"
#include "engine/chart/chart_parameters.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/commands/menu_labels.h"
#include "engine/text/language_texts.h"
#include "tests/ui/shell_fixture.h"
#include "ui/commands/dispatcher.h"
#include "ui/forms/dialog_services.h"
#include "ui/window/posted_commands.h"
#include "ui/menus/menu_bar.h"
#include "ui/menus/menu_files.h"
#include "ui/commands/mouse.h"

namespace {

using shell_testing::ShellTest;

// A file of the given bytes, read from its start; closed by the caller.
std::FILE* file_of(const std::string& bytes) {
  std::FILE* file = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  return file;
}

// Labels "<n>" for text n, and the language files of the letters given.
MenuFileSource source_with(std::string letters) {
  MenuFileSource source;
  source.text = [](int n) { return "<" + std::to_string(n) + ">"; };
  source.language_present = [letters](int letter) {
    return letters.find(static_cast<char>(letter)) != std::string::npos;
  };
  return source;
}

std::vector<MenuEntry> menu_of(const std::string& text, const std::string& letters = "") {
  std::FILE* file = file_of(text);
  std::vector<MenuEntry> entries = read_menu_file(file, source_with(letters));
  std::fclose(file);
  return entries;
}

// The entries as one line each: kind letter, id, label.
std::vector<std::string> shown(const std::vector<MenuEntry>& entries) {
  std::vector<std::string> out;
  for (const MenuEntry& e : entries) {
    static const char kinds[] = "{}/*i";
    std::string line(1, kinds[e.kind]);
    if (e.kind == MENU_COMMAND) line += " " + std::to_string(e.id) + (e.column_break ? "|" : "");
    if (!e.label.empty()) line += " " + e.label;
    out.push_back(line);
  }
  return out;
}

TEST(MenuFile, LinesBecomePullDownsItemsAndSeparators) {
  const std::string text =
      "# comment line, then a blank line\r\n"
      "\r\n"
      "{\r\n"
      "  2025   801   zoom in\r\n"
      "  /\r\n"
      "  -2019  1121\r\n"
      "  {\r\n"
      "    57608  962\r\n"
      "  }      802\r\n"
      "  5\r\n"          // too short for a label and for column 9
      "  107    !x\r\n"  // '!' at column 9: left out
      "  0      900\r\n"
      "}        803\r\n"
      "*        804\r\n";
  EXPECT_EQ(shown(menu_of(text)), (std::vector<std::string>{"{", "i 2025 <801>", "/", "i 2019| <1121>", "{",
                                                            "i 57609 <962>", "} <802>", "i 5", "} <803>", "* <804>"}));
}

TEST(MenuFile, LanguageItemsNeedTheirLanguageFile) {
  const std::string text = "{\n2166 1\n2164 2\n2163 3\n}\n";
  // 2166 is the letter 'n', 2164 'l'; 2163 is no language choice.
  EXPECT_EQ(shown(menu_of(text)), (std::vector<std::string>{"{", "i 2163", "}"}));
  EXPECT_EQ(shown(menu_of(text, "n")), (std::vector<std::string>{"{", "i 2166", "i 2163", "}"}));
}

TEST(MenuFile, BadNestingIsLeftOut) {
  // Seven levels: the seventh is left out with all it holds; a stray '}'
  // is ignored; what stays open at the end is closed.
  std::string text = "}\n";
  for (int k = 0; k < 7; ++k) text += "{\n";
  text += "2025 1\n{\n2026 2\n}\n}\n";
  text += "2027 3\n";
  const std::vector<MenuEntry> entries = menu_of(text);
  int depth = 0, deepest = 0, opened = 0, closed = 0;
  std::vector<int> ids;
  for (const MenuEntry& e : entries) {
    if (e.kind == MENU_OPEN) ++opened, deepest = std::max(deepest, ++depth);
    if (e.kind == MENU_CLOSE) ++closed, --depth;
    if (e.kind == MENU_COMMAND) ids.push_back(e.id);
    EXPECT_GE(depth, 0);
  }
  EXPECT_EQ(deepest, MENU_MAX_DEPTH);
  EXPECT_EQ(opened, closed);
  EXPECT_EQ(ids, std::vector<int>{2027});
}

TEST(MenuFile, TitlesShortenedWithTheirMnemonics) {
  struct Case {
    const char* title;
    int length;
    const char* shortened;
    const char* letters;
  } cases[] = {
      {"&Zoom", 3, "&Zoo", "Z"},     {"Fi&le", 3, "Fi&l", "L"},  {"&File", 0, "&File", ""},
      {"Tele&scope", 4, "Tele", ""}, {"&Time", 9, "&Time", "T"},
  };
  for (const Case& c : cases) {
    bool flags[26] = {};
    EXPECT_EQ(shorten_menu_title(c.title, c.length, flags), c.shortened) << c.title;
    std::string letters;
    for (int k = 0; k < 26; ++k)
      if (flags[k]) letters += static_cast<char>('A' + k);
    EXPECT_EQ(letters, c.letters) << c.title;
  }
}

TEST(ToolbarFile, ShownButtonsThatFitTheMode) {
  const std::string text =
      "6\r\n"
      " 2025    !zoomin.bmp  comment\r\n"
      " 2007     !now.bmp\r\n"  // column 9 is blank: no picture name
      "#2026    !zoomout.bmp\r\n"
      " 2141   g!earth.bmp\r\n"
      " 2140   G$map.bmp\r\n"
      " 19\r\n"                 // too short for a picture name
      " 2006    !now.bmp\r\n";  // past the count
  struct Case {
    bool earth_map;
    std::vector<std::pair<int, std::string>> expected;
  } cases[] = {
      {false, {{2025, "!zoomin.bmp"}, {2141, "!earth.bmp"}}},
      {true, {{2141, "!earth.bmp"}, {2140, "$map.bmp"}}},
  };
  for (const Case& c : cases) {
    std::FILE* file = file_of(text);
    std::vector<std::pair<int, std::string>> got;
    for (const ToolbarButton& b : read_toolbar_file(file, c.earth_map)) got.emplace_back(b.id, b.bitmap);
    std::fclose(file);
    EXPECT_EQ(got, c.expected) << c.earth_map;
  }
}

// A 3 x 2 picture of two colours: white and a grey-blue.
std::string small_bmp() { return datagen::bmp_file_bytes(3, 2, {0xFFFFFF, 0x4080C0}, {0, 1, 0, 1, 1, 1}); }

void put32(std::string& b, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + k] = static_cast<char>(v >> (8 * k));
}

TEST(ToolbarBitmap, TheHeaderIsCheckedAgainstTheBytes) {
  const std::string good = small_bmp();
  const QImage image = decode_toolbar_bitmap(good, false);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(3, 2));
  EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(image.pixel(1, 0) & 0xFFFFFF, 0x4080C0u);
  // Night vision: only the reds are left.
  const QImage night = decode_toolbar_bitmap(good, true);
  EXPECT_EQ(night.pixel(1, 0) & 0xFFFFFF, 0x400000u);
  EXPECT_EQ(night.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);

  // A pixel offset pointing anywhere is not followed.
  std::string lying = good;
  put32(lying, 10, 0x7FFFFFF0);
  EXPECT_EQ(decode_toolbar_bitmap(lying, false), image);

  struct Case {
    const char* what;
    std::string bytes;
  };
  std::vector<Case> bad = {
      {"no signature", "XX" + good.substr(2)},
      {"cut in the bits", good.substr(0, good.size() - 3)},
      {"cut in the header", good.substr(0, 30)},
      {"empty", ""},
  };
  std::string wide = good;
  put32(wide, 18, 100000);  // width
  bad.push_back({"wider than the bytes", wide});
  std::string colours = good;
  put32(colours, 46, 100000);  // colours used
  bad.push_back({"more colours than 8 bits hold", colours});
  std::string header = good;
  put32(header, 14, 0xFFFFFF00);  // info header size
  bad.push_back({"info header past the end", header});
  for (const Case& c : bad) EXPECT_TRUE(decode_toolbar_bitmap(c.bytes, false).isNull()) << c.what;
}

TEST(ToolbarBitmap, PackEntriesByNameInsideTheFile) {
  const std::string a = small_bmp();
  std::string pack = datagen::bitmap_pack_bytes({{"one.bmp", a}, {"Two.BMP", a}});
  std::FILE* file = file_of(pack);
  long size = -1;
  EXPECT_EQ(FindInBitmapPack(file, "two.bmp", &size), static_cast<long>(2 + 2 * 22 + a.size()));
  EXPECT_EQ(size, static_cast<long>(a.size()));
  EXPECT_EQ(FindInBitmapPack(file, "three.bmp", &size), 0);
  EXPECT_EQ(size, 0);
  std::fclose(file);
  // An entry whose bitmap would lie past the end of the pack is none.
  put32(pack, 2 + 14 + 4, static_cast<uint32_t>(pack.size()));
  file = file_of(pack);
  EXPECT_EQ(FindInBitmapPack(file, "one.bmp", &size), 0);
  EXPECT_EQ(size, 0);
  std::fclose(file);
}

// ---------------------------------------------------------------- the shipped files

std::string source_file(const std::string& relative) {
  return testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/" + relative);
}

TEST(ShippedMenus, EveryItemReachesARoutedCommandAndHasItsLabel) {
  const std::vector<std::string> lines =
      testing_support::read_lines(std::string(ZORVA_SOURCE_DIR) + "/data/text/strings.dat");
  MenuFileSource source;
  std::vector<int> missing_texts;
  source.text = [&](int n) {
    if (n < 1 || n > static_cast<int>(lines.size()) || lines[n - 1].empty()) {
      missing_texts.push_back(n);
      return std::string();
    }
    return lines[n - 1];
  };
  source.language_present = [](int) { return true; };
  for (const char* name : {"data/text/win_menu.dat", "data/text/win_meng.dat"}) {
    missing_texts.clear();
    std::FILE* file = file_of(source_file(name));
    const std::vector<MenuEntry> entries = read_menu_file(file, source);
    std::fclose(file);
    int items = 0;
    for (const MenuEntry& e : entries) {
      if (e.kind == MENU_OPEN || e.kind == MENU_SEPARATOR) continue;
      EXPECT_FALSE(e.label.empty()) << name << ": an entry without a label at depth " << e.depth;
      if (e.kind != MENU_COMMAND) continue;
      ++items;
      EXPECT_TRUE(command_is_routed(e.id)) << name << ": command " << e.id << " reaches nothing";
      // The switch to the second menu set stands only beside that set's
      // menu file: without it the menu bar would be left empty.
      if (e.id == CMD_SECOND_MENU_SET) {
        EXPECT_TRUE(std::filesystem::exists(std::string(ZORVA_SOURCE_DIR) + "/data/text/win_men2.dat")) << name;
      }
    }
    EXPECT_GT(items, 20) << name;
    EXPECT_TRUE(missing_texts.empty()) << name << ": " << missing_texts.size() << " labels without a text, first "
                                       << missing_texts.front();
  }
  for (bool earth_map : {false, true}) {
    std::FILE* file = file_of(source_file("data/text/toolbar.dat"));
    const std::vector<ToolbarButton> buttons = read_toolbar_file(file, earth_map);
    std::fclose(file);
    EXPECT_GE(buttons.size(), 4u);
    for (const ToolbarButton& b : buttons) EXPECT_TRUE(command_is_routed(b.id)) << "toolbar button " << b.id;
  }
}

TEST(CommandRouting, WhatTheRoutingKnows) {
  struct Case {
    int id;
    bool routed;
  } cases[] = {
      {2025, true},    // the engine's zoom
      {42, true},      // the find-by-number table
      {65534, false},  // a list-pick row, but from 3000 on the frame keeps it
      {32769, true},   // marks: handed on to the view
      {2023, true},    // a family of the switch
      {57607, true},   // print, the framework's own
      {57665, true},   // exit
      {3000, false},   // never handed on
      {2044, false},   // a number nothing takes
      {0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(command_is_routed(c.id), c.routed) << c.id;
}

// ---------------------------------------------------------------- the running window

std::vector<int> engine_commands;

DispatchServices recording_engine() {
  DispatchServices s = ENGINE_DISPATCH_SERVICES;
  s.execute_action = [](int h, int id, const char* text) {
    engine_commands.push_back(id);
    return execute_action(h, id, text);
  };
  return s;
}

class MenuBarTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    engine_commands.clear();
    DISPATCH = recording_engine();
  }
  void TearDown() override {
    DISPATCH = ENGINE_DISPATCH_SERVICES;
    ShellTest::TearDown();
  }
  QMenuBar* bar() const { return frame()->menuBar(); }
  // The pull-downs on the bar, and its toolbar buttons.
  std::vector<QMenu*> pull_downs() const {
    std::vector<QMenu*> out;
    for (QAction* a : bar()->actions())
      if (a->menu()) out.push_back(a->menu());
    return out;
  }
  // The item of a command anywhere in the pull-downs and their submenus.
  QAction* item(int command) const {
    for (QMenu* menu : pull_downs()) {
      std::vector<QMenu*> open = {menu};
      while (!open.empty()) {
        QMenu* m = open.back();
        open.pop_back();
        for (QAction* a : m->actions()) {
          if (a->menu()) open.push_back(a->menu());
          else if (menu_item_command(a) == command) return a;
        }
      }
    }
    return nullptr;
  }
  std::vector<QAction*> buttons() const {
    std::vector<QAction*> out;
    for (QAction* a : bar()->actions())
      if (!a->menu() && !a->icon().isNull()) out.push_back(a);
    return out;
  }
  static std::string text_of(int n) {
    const char* t = guarded_get_text_ptr(n);
    return t ? t : "";
  }
  static std::vector<QAction*> items(QMenu* menu) {
    const QList<QAction*> list = menu->actions();
    return std::vector<QAction*>(list.begin(), list.end());
  }
};

TEST_F(MenuBarTest, AFixtureMenuFileWithItsStates) {
  work_.write("win_menu.dat",
              "{\r\n"
              "  2027   1066\r\n"
              "  /\r\n"
              "  143    66\r\n"
              "  {\r\n"
              "    2025   1602\r\n"
              "  }      1603\r\n"
              "  188    209\r\n"
              "}        1604\r\n"
              "{\r\n"
              "  57665  16\r\n"
              "}        1605\r\n");
  ToolbarMode = 0;
  ASSERT_TRUE(start());
  ASSERT_TRUE(wait_for_drawing());
  EXPECT_FALSE(bar()->isNativeMenuBar());
  const std::vector<QMenu*> menus = pull_downs();
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[0]->title().toStdString(), text_of(1604));
  EXPECT_EQ(menus[1]->title().toStdString(), text_of(1605));
  EXPECT_TRUE(buttons().empty());

  const std::vector<QAction*> first = items(menus[0]);
  ASSERT_EQ(first.size(), 5u);
  EXPECT_EQ(menu_item_command(first[0]), 2027);
  EXPECT_TRUE(first[1]->isSeparator());
  EXPECT_EQ(menu_item_command(first[2]), 143);
  ASSERT_NE(first[3]->menu(), nullptr);
  EXPECT_EQ(first[3]->text().toStdString(), text_of(1603));
  ASSERT_EQ(first[3]->menu()->actions().size(), 1);
  EXPECT_EQ(menu_item_command(first[3]->menu()->actions()[0]), 2025);
  EXPECT_EQ(menu_item_command(first[4]), 188);

  // Whole zoom levels off, chart border as the start-up file has it, no
  // tracks file: the track item is grey.
  const bool border = chart_param_int(chart(), PARAM_DISPLAY_FLAGS) & 4;
  set_chart_param_int(chart(), PARAM_WHOLE_ZOOM_LEVELS, 0);
  OnInitMenuPopup(view(), menus[0]);
  EXPECT_FALSE(first[0]->isChecked());
  EXPECT_TRUE(first[0]->isEnabled());
  EXPECT_EQ(first[0]->text().toStdString(), text_of(1066));
  EXPECT_EQ(first[2]->isChecked(), border);
  EXPECT_FALSE(first[4]->isEnabled());
  EXPECT_TRUE(first[3]->isEnabled());

  // The state changes; the next opening shows it.
  toggle_chart_param_bits(chart(), PARAM_WHOLE_ZOOM_LEVELS, 1);
  toggle_chart_param_bits(chart(), PARAM_DISPLAY_FLAGS, 4);
  work_.write("tracks.uov", "");
  OnInitMenuPopup(view(), menus[0]);
  EXPECT_TRUE(first[0]->isChecked());
  EXPECT_EQ(first[2]->isChecked(), !border);
  EXPECT_TRUE(first[4]->isEnabled());
}

// A command's title comes from its item as the menus are at the time:
// an item given to a menu later, a label changed, an item gone and a new
// bar are all seen, though the items are not walked at every command.
TEST_F(MenuBarTest, ACommandIsTitledByItsItemAsTheMenusAreNow) {
  work_.write("win_menu.dat",
              "{\r\n"
              "  2027   1066\r\n"
              "  {\r\n"
              "    188    209\r\n"
              "  }      1603\r\n"
              "}        1604\r\n");
  ToolbarMode = 0;
  ASSERT_TRUE(start());
  ASSERT_TRUE(wait_for_drawing());
  const std::vector<QMenu*> menus = pull_downs();
  ASSERT_EQ(menus.size(), 1u);
  const std::string untitled = MESSAGE_BOX_TITLE;
  EXPECT_EQ(command_title(2027).toStdString(), "Whole zoom levels");
  EXPECT_EQ(command_title(188).toStdString(), "Delete tracks");
  EXPECT_EQ(command_title(2025).toStdString(), untitled);

  // An item that comes after the first look-up, in the submenu.
  ASSERT_EQ(menus[0]->actions().size(), 2);
  QMenu* submenu = menus[0]->actions()[1]->menu();
  ASSERT_NE(submenu, nullptr);
  QAction* added = submenu->addAction("&Later item...\tF9");
  added->setProperty("zorva_command", 2025);
  EXPECT_EQ(command_title(2025).toStdString(), "Later item");

  // A label that changes, and an item that goes.
  item(2027)->setText("&Zoom by whole levels:");
  EXPECT_EQ(command_title(2027).toStdString(), "Zoom by whole levels");
  delete added;
  EXPECT_EQ(command_title(2025).toStdString(), untitled);

  // Another bar: the old items are not found again.
  MenuFileName = "nothing.dat";
  view()->RebuildMenuBar();
  EXPECT_EQ(command_title(2027).toStdString(), untitled);
  EXPECT_EQ(command_title(188).toStdString(), untitled);
}

TEST_F(MenuBarTest, AMissingMenuFileLeavesTheBarEmpty) {
  ToolbarMode = 0;
  ASSERT_TRUE(start());
  ASSERT_TRUE(wait_for_drawing());
  EXPECT_FALSE(pull_downs().empty());
  MenuFileName = "nothing.dat";
  view()->RebuildMenuBar();
  EXPECT_TRUE(pull_downs().empty());
}

TEST_F(MenuBarTest, TheShippedMenuAndToolbarButtonsReachTheDispatcher) {
  ASSERT_TRUE(start());
  ASSERT_TRUE(wait_for_drawing());
  const std::vector<QMenu*> menus = pull_downs();
  ASSERT_GE(menus.size(), 6u);
  // Each pull-down opened once, its labels from the engine; two of them kept
  // as pictures in the build tree, to be looked at.
  std::filesystem::create_directories(ZORVA_PICTURE_DIR);
  for (size_t k = 0; k < menus.size(); ++k) {
    menus[k]->popup(QPoint(0, 0));
    wait_until([&] { return menus[k]->isVisible(); }, 2000);
    if (k == 0 || k == 3) {
      const std::string picture = std::string(ZORVA_PICTURE_DIR) + "/zorva7_menu_" + std::to_string(k) + ".png";
      EXPECT_TRUE(menus[k]->grab().save(QString::fromStdString(picture), "PNG")) << picture;
    }
    for (QAction* a : menus[k]->actions()) {
      if (a->isSeparator()) continue;
      EXPECT_FALSE(a->text().startsWith('@') || a->text().startsWith('$')) << a->text().toStdString();
    }
    menus[k]->hide();
  }
  const std::vector<QAction*> shown = buttons();
  ASSERT_GE(shown.size(), 10u) << "the toolbar pictures come from text\\bitmaps.lmp";
  QAction* zoom_in = nullptr;
  for (QAction* a : shown)
    if (menu_item_command(a) == 2025) zoom_in = a;
  ASSERT_NE(zoom_in, nullptr);
  const double level = chart_param_double(chart(), PARAM_ZOOM_LEVEL);
  const int drawn = view()->drawn_count();
  zoom_in->trigger();
  ASSERT_TRUE(wait_until([] { return !engine_commands.empty(); }));
  EXPECT_EQ(engine_commands, std::vector<int>{2025});
  EXPECT_GT(chart_param_double(chart(), PARAM_ZOOM_LEVEL), level);
  EXPECT_TRUE(wait_until([&] { return view()->drawn_count() > drawn; })) << "the zoom redraws the chart";
}

// Every pull-down of the shipped menu bar, opened as the user opens it on a
// window of 1536 x 864: each item has a finished label of its own, no two
// items of one pull-down read the same, and the pull-down fits the screen.
TEST_F(MenuBarTest, TheShippedPullDownsHaveRealDistinctLabelsAndFitTheScreen) {
  ASSERT_TRUE(start());
  ASSERT_TRUE(wait_for_drawing());
  frame()->resize(1536, 864);
  const int screen_height = 864;
  // A printf conversion left in a label means its value was never put in.
  const std::regex placeholder(
      R"re(^(Display flag|Test flag|Menu item|Item) ?[0-9]*$|[0-9]{3,}$| (to|of|and|the|for)$|%[-+ 0#]*[0-9.]*l?[sdfgcx])re");
  std::vector<QMenu*> open = pull_downs();
  ASSERT_GE(open.size(), 6u);
  std::set<QMenu*> seen;
  while (!open.empty()) {
    QMenu* menu = open.back();
    open.pop_back();
    if (!seen.insert(menu).second) continue;
    const std::string title = menu->title().toStdString();
    // The pull-down fills its labels and states as it opens.
    emit menu->aboutToShow();
    std::map<std::string, int> labels;
    for (QAction* a : menu->actions()) {
      if (a->isSeparator()) continue;
      std::string label = a->text().toStdString();
      if (const size_t tab = label.find('\t'); tab != std::string::npos) label.resize(tab);
      std::erase(label, '&');
      EXPECT_FALSE(label.empty()) << title << ": an item without a label";
      EXPECT_FALSE(std::regex_search(label, placeholder)) << title << ": \"" << label << "\"";
      ++labels[label];
      if (a->menu()) open.push_back(a->menu());
    }
    for (const auto& [label, count] : labels) EXPECT_EQ(count, 1) << title << ": \"" << label << "\" " << count << " times";
    // Its rows one under the other (a pull-down too tall for the screen
    // would be split into columns here, or run off the screen there).
    menu->ensurePolished();
    menu->adjustSize();
    int rows_height = 0;
    for (QAction* a : menu->actions()) rows_height += menu->actionGeometry(a).height();
    EXPECT_LE(rows_height, screen_height - bar()->height()) << title << " runs below the window";
  }
}

// Time > Observer shows the site and its height in the item texts, and
// Geocentric with a tick while the chart is geocentric (and the site items
// grey then).
TEST_F(MenuBarTest, TheObserverItemsShowTheSiteAndTheGeocentricTick) {
  ASSERT_TRUE(start());
  ASSERT_TRUE(wait_for_drawing());
  QAction* longitude = item(101);
  QAction* height = item(103);
  QAction* geocentric = item(2160);
  ASSERT_NE(longitude, nullptr);
  ASSERT_NE(height, nullptr);
  ASSERT_NE(geocentric, nullptr);
  set_chart_param_int(chart(), PARAM_GEOCENTRIC, 0);
  OnInitMenuPopup(view(), qobject_cast<QMenu*>(longitude->parent()));
  char value[MENU_LABEL_SIZE] = {};
  ASSERT_EQ(menu_item_label(chart(), value, -114), 0);
  EXPECT_NE(longitude->text().toStdString().find(value), std::string::npos) << longitude->text().toStdString();
  EXPECT_EQ(height->text().toStdString().find('%'), std::string::npos) << height->text().toStdString();
  EXPECT_FALSE(geocentric->isChecked());
  EXPECT_TRUE(longitude->isEnabled());
  set_chart_param_int(chart(), PARAM_GEOCENTRIC, 1);
  OnInitMenuPopup(view(), qobject_cast<QMenu*>(geocentric->parent()));
  EXPECT_TRUE(geocentric->isChecked());
  EXPECT_FALSE(longitude->isEnabled());
}

// An item's label names what its command does: the overlay list and the
// next mark are two different commands of the Overlays pull-down.
TEST_F(MenuBarTest, OverlayItemsAreLabelledByWhatTheyDo) {
  ASSERT_TRUE(start());
  ASSERT_TRUE(wait_for_drawing());
  auto label = [&](int command) -> std::string {
    const QAction* a = item(command);
    std::string text = a ? a->text().toStdString() : "";
    std::erase(text, '&');
    return text;
  };
  const struct {
    int command;
    const char* word;
  } cases[] = {
      {4, "Overlay list"},  // the list of overlays to show, hide and set
      {2313, "mark"},       // loads the next saved mark
  };
  for (const auto& c : cases) {
    const std::string text = label(c.command);
    EXPECT_NE(text.find(c.word), std::string::npos) << c.command << ": \"" << text << "\"";
  }
  EXPECT_EQ(label(2313).find("verlay"), std::string::npos) << label(2313);
}

// Display > Fainter limit shows fainter stars, Brighter limit fewer.
TEST_F(MenuBarTest, FainterAndBrighterLimitMoveTheStarLimit) {
  ASSERT_TRUE(start());
  ASSERT_TRUE(wait_for_drawing());
  auto item = [&](const QString& label) -> QAction* {
    for (QMenu* menu : pull_downs())
      for (QAction* a : menu->actions())
        if (QString(a->text()).remove('&') == label) return a;
    return nullptr;
  };
  QAction* fainter = item("Fainter limit");
  QAction* brighter = item("Brighter limit");
  ASSERT_NE(fainter, nullptr);
  ASSERT_NE(brighter, nullptr);
  const int limit = chart_param_int(chart(), PARAM_STAR_MAG_LIMIT);
  const int drawn = view()->drawn_count();
  fainter->trigger();
  ASSERT_TRUE(wait_until([&] { return chart_param_int(chart(), PARAM_STAR_MAG_LIMIT) != limit; }));
  EXPECT_EQ(chart_param_int(chart(), PARAM_STAR_MAG_LIMIT), limit + 5);
  EXPECT_TRUE(wait_until([&] { return view()->drawn_count() > drawn; })) << "the chart is drawn again";
  brighter->trigger();
  brighter->trigger();
  ASSERT_TRUE(wait_until([&] { return chart_param_int(chart(), PARAM_STAR_MAG_LIMIT) == limit - 5; }));
}

TEST_F(MenuBarTest, TheFrameHandsTheViewItsCommandsOnly) {
  ASSERT_TRUE(start());
  ASSERT_TRUE(wait_for_drawing());
  for (int id : {2026, 3001, 40000}) frame()->OnCommand(id, QString());
  wait_until([] { return false; }, 300);
  EXPECT_EQ(engine_commands, std::vector<int>{2026});
}

TEST_F(MenuBarTest, NightVisionMakesTheToolbarPicturesAnew) {
  ASSERT_TRUE(start());
  ASSERT_TRUE(wait_for_drawing());
  auto background_of_first_button = [this] {
    const std::vector<QAction*> shown = buttons();
    if (shown.empty()) return QColor();
    return QColor(shown.front()->icon().pixmap(16, 15).toImage().pixel(0, 0));
  };
  const QColor day = background_of_first_button();
  ASSERT_TRUE(day.isValid());
  EXPECT_GT(day.green(), 0);
  set_chart_param_int(chart(), PARAM_COLOUR_MODE, 2);
  rebuild_palette(chart());
  ASSERT_TRUE(wait_until([&] {
    const QColor c = background_of_first_button();
    return c.isValid() && c.green() == 0;
  }));
  const QColor night = background_of_first_button();
  EXPECT_EQ(night.red(), day.red());
  EXPECT_EQ(night.blue(), 0);
}

// Night vision reaches the window round the chart: the menu bar and the
// status bar turn to the night table's dark red and red text, the pulled
// down menus too, and the day colours come back after.
TEST_F(MenuBarTest, NightVisionTurnsTheMenuBarAndStatusBarRed) {
  ASSERT_TRUE(start());
  ASSERT_TRUE(wait_for_drawing());
  // The menu bar is built anew for the night's toolbar pictures: asked for
  // each time.
  auto bar_colour = [this](QPalette::ColorRole role) { return frame()->menuBar()->palette().color(role); };
  const QColor day_bar = bar_colour(QPalette::Window);
  const QColor day_text = bar_colour(QPalette::WindowText);
  const QColor day_status = frame()->statusBar()->palette().color(QPalette::Window);
  ASSERT_GT(day_bar.green(), 0) << "a grey bar by day";

  view()->ExecuteCommand(CMD_NIGHT_VISION, 0);
  ASSERT_NE(chart_param_int(chart(), PARAM_COLOUR_MODE) & 2, 0);
  // The windows take a new palette from the event loop.
  ASSERT_TRUE(wait_until([&] { return bar_colour(QPalette::Window) != day_bar; }, 5000));
  wait_until([] { return false; }, 200);
  QWidget* bar = frame()->menuBar();
  for (QWidget* widget : {bar, static_cast<QWidget*>(frame()->statusBar()), static_cast<QWidget*>(bar->findChild<QMenu*>())}) {
    ASSERT_NE(widget, nullptr);
    SCOPED_TRACE(widget->metaObject()->className());
    const QPalette palette = widget->palette();
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Button}) {
      const QColor c = palette.color(role);
      EXPECT_EQ(c.green(), 0) << role;
      EXPECT_EQ(c.blue(), 0) << role;
    }
    EXPECT_EQ(palette.color(QPalette::WindowText), QColor(255, 0, 0));
  }

  view()->ExecuteCommand(CMD_NIGHT_VISION, 0);
  ASSERT_TRUE(wait_until([&] { return bar_colour(QPalette::Window) == day_bar; }, 5000));
  EXPECT_EQ(bar_colour(QPalette::WindowText), day_text);
  EXPECT_EQ(frame()->statusBar()->palette().color(QPalette::Window), day_status);
}

TEST_F(MenuBarTest, ToolbarPicturesFromFilesAndPacks) {
  // With the second set chosen and neither its folder nor its pack there,
  // the pictures come from the first set; a '$' picture is a file of the
  // text folder; a picture that is nowhere leaves its button out.
  work_.write("own.bmp", small_bmp());
  work_.write("toolbar.dat",
              "4\r\n"
              " 2025    !zoomin.bmp\r\n"
              " 2026    $own.bmp\r\n"
              " 2006    !nowhere.bmp\r\n"
              " 2134    $nowhere.bmp\r\n");
  ToolbarMode = 2;
  ASSERT_TRUE(start());
  ASSERT_TRUE(wait_for_drawing());
  std::vector<int> ids;
  for (QAction* a : buttons()) ids.push_back(menu_item_command(a));
  EXPECT_EQ(ids, (std::vector<int>{2025, 2026}));
  ASSERT_EQ(buttons().size(), 2u);
  EXPECT_EQ(buttons()[0]->icon().pixmap(16, 15).size(), QSize(16, 15));
  EXPECT_EQ(buttons()[1]->icon().availableSizes().value(0), QSize(3, 2));
}

// The language items show only the languages whose file is installed: a
// letter without its file is no choice and has no item to see; once its file
// is in the text folder its item shows and can be chosen.
TEST_F(MenuBarTest, OnlyTheInstalledLanguagesHaveItems) {
  ASSERT_TRUE(start());
  ASSERT_TRUE(wait_for_drawing());
  QAction* english = item(CMD_LANGUAGE_5);
  QAction* letter_a = item(CMD_LANGUAGE_6);
  ASSERT_NE(english, nullptr);
  ASSERT_NE(letter_a, nullptr);
  auto* menu = qobject_cast<QMenu*>(letter_a->parent());
  ASSERT_NE(menu, nullptr);
  OnInitMenuPopup(view(), menu);
  EXPECT_TRUE(english->isVisible());
  EXPECT_FALSE(letter_a->isVisible()) << letter_a->text().toStdString();
  int shown = 0;
  for (QAction* a : menu->actions()) {
    if (a->isVisible() && !a->isSeparator() && !a->menu()) {
      ++shown;
      EXPECT_EQ(a->text().indexOf("(file "), -1) << a->text().toStdString() << " names a file that is not there";
    }
  }
  EXPECT_GE(shown, 1);
  work_.write("text/strings.daa",
              testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/data/text/strings.dat"));
  OnInitMenuPopup(view(), menu);
  EXPECT_TRUE(letter_a->isVisible());
  EXPECT_TRUE(letter_a->isEnabled());
}

TEST_F(MenuBarTest, TheEarthMapHasItsOwnMenuFileAndButtons) {
  ASSERT_TRUE(start());
  ASSERT_TRUE(wait_for_drawing());
  const size_t sky_menus = pull_downs().size();
  const size_t sky_buttons = buttons().size();
  set_chart_param_int(chart(), PARAM_EARTH_MAP, 1);
  view()->RebuildMenuBar();
  EXPECT_EQ(MenuFileName, "win_meng.dat");
  EXPECT_EQ(pull_downs().size(), 3u);
  std::vector<int> ids;
  for (QAction* a : buttons()) ids.push_back(menu_item_command(a));
  // The rows marked 'g' and 'G' of the shipped toolbar file.
  EXPECT_EQ(ids, (std::vector<int>{2006, 105, 147, 2141, 2025, 2026, 57607, 2000}));
  set_chart_param_int(chart(), PARAM_EARTH_MAP, 0);
  view()->RebuildMenuBar();
  EXPECT_EQ(MenuFileName, "win_menu.dat");
  EXPECT_EQ(pull_downs().size(), sky_menus);
  EXPECT_EQ(buttons().size(), sky_buttons);
  // The second menu set stays in both modes.
  MenuFileName = "win_men2.dat";
  set_chart_param_int(chart(), PARAM_EARTH_MAP, 1);
  view()->RebuildMenuBar();
  EXPECT_EQ(MenuFileName, "win_men2.dat");
  set_chart_param_int(chart(), PARAM_EARTH_MAP, 0);
}

TEST_F(MenuBarTest, ChartButtonsFromTheirFile) {
  std::string text = "# button left right middle\n12 2025 2026 2019\nnot a record\n 7 1 2\n";
  for (int k = 0; k < 30; ++k) text += std::to_string(100 + k) + " 1 2 3\n";
  work_.write("legend.dat", text);
  int left = 0, right = 0, middle = 0;
  EXPECT_EQ(LookupLegendButton(12, &left, &right, &middle), 0);
  EXPECT_EQ(std::vector<int>({left, right, middle}), std::vector<int>({2025, 2026, 2019}));
  EXPECT_EQ(LookupLegendButton(7, &left, nullptr, nullptr), -1) << "three numbers are no record";
  EXPECT_EQ(LookupLegendButton(120, nullptr, &right, nullptr), 0) << "the 22nd record";
  EXPECT_EQ(LookupLegendButton(121, nullptr, nullptr, nullptr), -1) << "past the 22 records kept";
  EXPECT_EQ(LookupLegendButton(-9999, nullptr, nullptr, nullptr), 0);
  work_.write("legend.dat", "12 1 1 1\n");
  EXPECT_EQ(LookupLegendButton(12, &left, nullptr, nullptr), 0);
  EXPECT_EQ(left, 1) << "freed and read again";
  LookupLegendButton(-9999, nullptr, nullptr, nullptr);
}

}  // namespace

namespace {

// Items chosen in their opened pull-down, as the user does (the item
// hovered, then Return): each says what it did, or why it cannot, on the
// status line or in a message, once the pull-down has closed.
TEST_F(ShellTest, ItemsChosenInTheirPullDownSayWhatTheyDid) {
  ASSERT_TRUE(start("-t2026-12-24 22:00"));
  ASSERT_TRUE(wait_for_drawing());
  const auto find = [&](int command, QMenu** in) -> QAction* {
    std::vector<QMenu*> open;
    for (QAction* a : frame()->menuBar()->actions())
      if (a->menu()) open.push_back(a->menu());
    while (!open.empty()) {
      QMenu* m = open.back();
      open.pop_back();
      for (QAction* a : m->actions()) {
        if (a->menu()) {
          open.push_back(a->menu());
        } else if (menu_item_command(a) == command) {
          *in = m;
          return a;
        }
      }
    }
    return nullptr;
  };
  const struct {
    int command;
    std::string note;     // the status line holds this ...
    std::string message;  // ... or the one message is this
  } cases[] = {
      {CMD_STEP_FASTER, "Time step: 2 hours", ""},
      {CMD_STEP_REVERSE, "Time step: -2 hours", ""},
      {CMD_STEP_SLOWER, "Time step: -1 hour", ""},
      {CMD_WHOLE_ZOOM_LEVELS, "Whole zoom levels: off", ""},
      {CMD_PLANET_OPTIONS, "", *get_text(TEXT_PLANET_OPTIONS_NEED_A_PLANET)},
      {CMD_GO_TO_COUNTRY, "", *get_text(TEXT_COUNTRY_ON_THE_MAP)},
  };
  // On the whole sky Go to a country is open too: no zooming in would make
  // it work on a sky chart.
  {
    set_chart_param_double(chart(), PARAM_ZOOM_LEVEL, 1.0);
    QMenu* menu = nullptr;
    QAction* country = find(CMD_GO_TO_COUNTRY, &menu);
    ASSERT_NE(country, nullptr);
    OnInitMenuPopup(view(), menu);
    EXPECT_TRUE(country->isEnabled());
    EXPECT_EQ(country->text().toStdString().find("level 2"), std::string::npos) << country->text().toStdString();
  }
  // A field narrower than the whole sky, where a country's place could be
  // gone to.
  set_chart_param_double(chart(), PARAM_ZOOM_LEVEL, 3.0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    QMenu* menu = nullptr;
    QAction* action = find(c.command, &menu);
    ASSERT_NE(action, nullptr);
    OnInitMenuPopup(view(), menu);
    EXPECT_TRUE(action->isEnabled());
    frame()->statusBar()->clearMessage();
    messages_.clear();
    menu->popup(QPoint(10, 10));
    QCoreApplication::processEvents();
    menu->setActiveAction(action);
    QCoreApplication::processEvents();
    QTest::keyClick(menu, Qt::Key_Return);
    for (int k = 0; k < 10; ++k) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(menu->isVisible());
    const std::string note = frame()->statusBar()->currentMessage().toStdString();
    if (!c.note.empty()) {
      EXPECT_NE(note.find(c.note), std::string::npos) << "the status line: \"" << note << "\"";
    }
    if (!c.message.empty()) {
      ASSERT_EQ(messages_.size(), 1u);
      EXPECT_EQ(messages_[0].text.toStdString(), c.message);
    }
  }
  // Follow the clock says that the time moves with it only while the
  // animation runs; on (its interval asked for) and off again.
  set_dialog_script([](const DialogRequest&) {
    DialogAnswer a;
    a.ok = true;
    a.text = "60";
    return a;
  });
  for (int k = 0; k < 2; ++k) {
    frame()->statusBar()->clearMessage();
    view()->ExecuteCommand(CMD_FOLLOW_CLOCK, 0);
    const std::string note = frame()->statusBar()->currentMessage().toStdString();
    EXPECT_NE(note.find("Animation is on"), std::string::npos) << note;
  }
  set_dialog_script({});
}

}  // namespace
