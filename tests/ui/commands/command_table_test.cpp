// The command table against everything in the window program that sends or
// takes a command: the shipped menus, toolbar and hotkeys, the dispatcher's
// tables and the menu label texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/commands/command_executor.h"
#include "engine/commands/command_table.h"
#include "engine/runtime/heap.h"
#include "engine/text/name_lists.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/shell_fixture.h"
#include "ui/commands/dispatcher.h"
#include "ui/menus/menu_bar.h"
#include "ui/menus/menu_files.h"

namespace {

using shell_testing::ShellTest;

std::string source_file(const std::string& relative) {
  return testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/" + relative);
}

std::FILE* file_of(const std::string& bytes) {
  std::FILE* file = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  return file;
}

// The planet-map contrast items only ask their value: no family takes the
// id after that.
const std::set<int> kOnlyAsked = {CMD_PLANET_CONTRAST_LOW, CMD_PLANET_CONTRAST_HIGH, CMD_PLANET_CONTRAST_VALUE};

int rows_holding(int id) {
  int n = 0;
  for (size_t i = 0; i < COMMAND_TABLE_SIZE; ++i) n += id >= COMMAND_TABLE[i].first && id <= COMMAND_TABLE[i].last;
  return n;
}

bool in_dispatch_table(int id) {
  for (const FindByNumberRow* row = FIND_BY_NUMBER_TABLE; row->command >= 0; ++row) {
    if (command_matches(row->command, id)) return true;
  }
  for (int k = 0; LIST_PICK_TABLE[k].command != -1; ++k) {
    if (command_matches(LIST_PICK_TABLE[k].command, id)) return true;
  }
  for (int k = 0; FLAG_TOGGLE_TABLE[k].command >= 0; ++k) {
    if (FLAG_TOGGLE_TABLE[k].command == static_cast<int16_t>(id & 0xFFFF)) return true;
  }
  return false;
}

// What is wrong with the way id reaches its family; empty when nothing.
// from_frame: the id comes through the main frame (a menu item or toolbar
// button), which hands the view only the ids it routes.
std::string reach_fault(int id, bool from_frame = true) {
  if (rows_holding(id) != 1) return std::to_string(rows_holding(id)) + " rows";
  const CommandRow& row = *command_row(id);
  if (command_family(id) != row.view) return "the view's dispatcher does not read the row";
  if (action_family(id) != row.executor) return "the executor does not read the row";
  if ((row.view == FAMILY_DISPATCH_TABLE) != in_dispatch_table(id)) return "dispatch tables and row disagree";
  if (row.view == FAMILY_NONE && row.executor == ACTION_UNKNOWN && !kOnlyAsked.count(id)) return "no family";
  if (from_frame && !command_is_routed(id)) return "not routed to the view";
  return "";
}

TEST(CommandTable, EveryTableOfTheDispatcherHasItsRows) {
  std::vector<int> ids;
  for (const FindByNumberRow* row = FIND_BY_NUMBER_TABLE; row->command >= 0; ++row) ids.push_back(row->command);
  for (int k = 0; LIST_PICK_TABLE[k].command != -1; ++k) ids.push_back(LIST_PICK_TABLE[k].command & 0xFFFF);
  for (int k = 0; FLAG_TOGGLE_TABLE[k].command >= 0; ++k) ids.push_back(FLAG_TOGGLE_TABLE[k].command);
  for (int id : ids) {
    const CommandRow* row = command_row(id);
    ASSERT_NE(row, nullptr) << id;
    EXPECT_EQ(row->view, FAMILY_DISPATCH_TABLE) << id;
  }
  // An asked text goes on to the command's family.
  for (int k = 0; ASK_FIRST_TABLE[k].command != -1; ++k) {
    const int id = ASK_FIRST_TABLE[k].command & 0xFFFF;
    EXPECT_EQ(reach_fault(id), "") << id;
  }
}

// Each state rule of a row is the one of its command's label text: the text
// the menus label the item with is the row's, it is in the language file,
// and no other command's text finds this row.
TEST(CommandTable, MenuStateRulesSitOnTheRowsOfTheirItems) {
  // The English language file: text n on line n.
  const std::vector<std::string> lines =
      testing_support::read_lines(std::string(ZORVA_SOURCE_DIR) + "/data/text/strings.dat");
  int rules = 0;
  for (size_t i = 0; i < COMMAND_TABLE_SIZE; ++i) {
    const CommandRow& row = COMMAND_TABLE[i];
    for (int id = row.first; id <= row.last; ++id) {
      const int text = command_label_text(id);
      const CommandRow* by_text = text >= 0 ? command_row_of_label(text) : nullptr;
      if (row.label.rule) {
        ++rules;
        EXPECT_EQ(text, row.label.text + (id - row.first)) << "command " << id;
        EXPECT_TRUE(text >= 1 && text <= static_cast<int>(lines.size()) && !lines[text - 1].empty())
            << "command " << id << ": no language text " << text;
      }
      if (by_text) {
        EXPECT_EQ(by_text, &row) << "command " << id << ", text " << text;
      }
    }
  }
  EXPECT_GT(rules, 40);
}

class ShippedCommands : public ShellTest {};

TEST_F(ShippedCommands, EveryIdOfTheMenusToolbarAndHotkeysHasOneRowAndReachesItsFamily) {
  std::set<int> ids, hotkey_ids;
  MenuFileSource source;
  source.text = [](int n) { return "text " + std::to_string(n); };
  source.language_present = [](int) { return true; };
  for (const char* name : {"data/text/win_menu.dat", "data/text/win_meng.dat"}) {
    std::FILE* file = file_of(source_file(name));
    const std::vector<MenuEntry> entries = read_menu_file(file, source);
    std::fclose(file);
    size_t items = 0;
    for (const MenuEntry& e : entries) {
      if (e.kind != MENU_COMMAND) continue;
      ids.insert(e.id);
      ++items;
    }
    EXPECT_GT(items, 20u) << name;
  }
  for (bool earth_map : {false, true}) {
    std::FILE* file = file_of(source_file("data/text/toolbar.dat"));
    for (const ToolbarButton& b : read_toolbar_file(file, earth_map)) ids.insert(b.id);
    std::fclose(file);
  }
  HotkeyEntry* hotkeys = load_hotkey_table();
  ASSERT_NE(hotkeys, nullptr);
  int keys = 0;
  // Hotkeys are posted straight to the view.
  for (const HotkeyEntry* entry = hotkeys; entry->key != 0; ++entry, ++keys) hotkey_ids.insert(entry->command);
  MEM_FREE(hotkeys);
  EXPECT_GT(keys, 0);
  EXPECT_GT(ids.size(), 300u);

  for (int id : ids) EXPECT_EQ(reach_fault(id), "") << "command " << id;
  for (int id : hotkey_ids) EXPECT_EQ(reach_fault(id, false), "") << "hotkey command " << id;
}

// The command strings of the shipped help links: an "a" token runs its id,
// a "gp" token centres on a body through the body commands.
TEST(ShippedHelpLinks, RunCommandsOfTheTable) {
  const std::string help = source_file("data/text/help.txt");
  static const std::regex link(R"(\^[^^\n]*//([^^\n]*)\^)");
  int links = 0;
  for (auto it = std::sregex_iterator(help.begin(), help.end(), link); it != std::sregex_iterator(); ++it) {
    const std::string commands = (*it)[1];
    if (commands == "commands") continue;  // the file's own explanation of links
    ++links;
    size_t at = 0;
    while (at <= commands.size()) {
      size_t end = commands.find(';', at);
      if (end == std::string::npos) end = commands.size();
      const std::string token = commands.substr(at, end - at);
      at = end + 1;
      if (token.size() >= 5 && token[0] == 'a') {
        const int id = std::stoi(token.substr(1, 4));
        EXPECT_EQ(reach_fault(id, false), "") << token;
      } else if (token.rfind("gp", 0) == 0) {
        const int body = std::stoi(token.substr(2));
        const int id = body < 50 ? CMD_CENTRE_BODY_FIRST + body : CMD_CENTRE_BODY_2_FIRST + body - 50;
        EXPECT_EQ(reach_fault(id, false), "") << token;
      }
    }
  }
  EXPECT_GT(links, 0);
}

// Each almanac item of the shipped menu is labelled with what its command
// lists, and asks for the value that list takes: the almanac kind of a
// command is fixed (the command less 2057; 2301 the eclipses of the Sun).
TEST(ShippedAlmanacItems, LabelsAndPromptsNameWhatTheCommandLists) {
  std::vector<std::string> strings = {""};
  {
    const std::string text = source_file("data/text/strings.dat");
    size_t at = 0;
    while (at <= text.size()) {
      const size_t end = std::min(text.find('\n', at), text.size());
      strings.push_back(text.substr(at, end - at));
      at = end + 1;
    }
  }
  auto text = [&](int n) { return n > 0 && n < static_cast<int>(strings.size()) ? strings[n] : std::string(); };
  MenuFileSource source;
  source.text = text;
  source.language_present = [](int) { return true; };
  std::FILE* file = file_of(source_file("data/text/win_menu.dat"));
  const std::vector<MenuEntry> entries = read_menu_file(file, source);
  std::fclose(file);
  const struct {
    int command;
    const char* label;
    const char* prompt;
  } cases[] = {
      {2058, "Moon table", "days"},     {2059, "phases", "months"},       {2060, "perigee", "months"},
      {2061, "of the Moon", "years"},   {2062, "comets", "magnitude"},    {2063, "asteroids", "magnitude"},
      {2064, "Jupiter", "days"},        {2065, "Red Spot", "days"},       {2301, "of the Sun", "years"},
  };
  for (const auto& c : cases) {
    std::string label;
    for (const MenuEntry& e : entries)
      if (e.kind == MENU_COMMAND && e.id == c.command) label = e.label;
    label.erase(std::remove(label.begin(), label.end(), '&'), label.end());
    EXPECT_NE(label.find(c.label), std::string::npos) << c.command << ": " << label;
    int prompt = 0;
    for (const AskFirstRow* row = ASK_FIRST_TABLE; row->command != -1; ++row)
      if (row->command == c.command) prompt = row->prompt;
    EXPECT_NE(text(prompt).find(c.prompt), std::string::npos) << c.command << ": " << text(prompt);
  }
}

}  // namespace
