// Every item of the shipped menu bar chosen in turn, as a new user would on
// a fresh working folder, each from the chart of the start: the chart's
// menus, the Earth map's, and the Telescope items against a mount on a
// pseudo-terminal.  An item counts as answered only by what a user sees: the
// window's pixels change, a dialog, a window or a message opens, or the
// status line says something beyond the item's own label and state word; an
// item that cannot be used now is grey.  A tick or state word that flips
// goes with a changed setting, and a toggle that draws nothing on the chart
// it is tried on says on the status line what it set and where it shows.
// Every dialog is cancelled, and a cancelled dialog writes none of the
// user's files.  The labels name what their items do.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QWidget>

#include <cctype>
#include <cstring>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/chart/chart.h"
#include "engine/chart/chart_parameters.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/chart/layer_tables.h"
#include "engine/files/data_files.h"
#include "engine/files/settings.h"
#include "engine/text/language_texts.h"
#include "telescope/scope_protocols.h"
#include "tests/telescope/scope_simulator.h"
#include "tests/ui/shell_fixture.h"
#include "ui/commands/dispatcher.h"
#include "ui/forms/dialog_services.h"
#include "ui/forms/form_dialog.h"
#include "ui/forms/message_box.h"
#include "ui/help/help_window.h"
#include "ui/menus/menu_bar.h"
#include "ui/window/window_state.h"

namespace {

using shell_testing::ShellTest;
namespace fs = std::filesystem;

// A night at the default site (2026 January 15, 22h UT): stars, planets
// and the Moon up, so that what an item changes can be seen.
constexpr double kNight = 2461056.4166667;

// One item of the menu bar: its command, which of its items when the same
// command stands in two pull-downs, and the pull-downs above it.
struct WalkItem {
  int command = 0;
  int occurrence = 0;
  std::string path;
};

// What choosing an item did.
struct Outcome {
  bool found = false;
  bool grey = false;
  std::string label;  // as the bar shows it, without its key and its trailing dots
  int questions = 0;  // scripted dialogs, help pages, modal windows closed as they opened
  int messages = 0;   // message boxes and OK/Cancel questions
  int windows = 0;    // new top-level windows (panels)
  bool chart_changed = false;  // the window's pixels
  bool ticked = false;         // the item shows a tick, before or after
  bool flipped = false;        // the item's tick or its label
  bool state_changed = false;  // a chart parameter or a program-wide setting
  std::string note;  // the status line
  std::vector<std::string> files_written;
  std::set<std::string> files_made;  // of those, the ones that were not there before
  std::vector<std::pair<std::string, std::string>> prompts;  // the string entries' titles and prompts
  std::vector<std::string> message_titles;
};

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// True when the note says more than the item's own label and the word for
// on or off: what the item set, or where it shows.
bool says_more_than_its_label(const std::string& note, const std::string& label) {
  std::string rest = lower(note);
  const std::string own = lower(label);
  if (!own.empty()) {
    for (size_t at; (at = rest.find(own)) != std::string::npos;) rest.erase(at, own.size());
  }
  std::string word;
  rest += ' ';
  for (const char c : rest) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      word += c;
      continue;
    }
    if (word.size() >= 2 && word != "on" && word != "off") return true;
    word.clear();
  }
  return false;
}

// What an item may set: every chart parameter of the record, the device and
// the palette, the chart as a mark file keeps it (with the fields that no
// parameter moves), and the program-wide settings that items switch.
std::vector<std::string> chart_state(int h) {
  static const testing_support::TempDir aside;
  const std::string mark = aside.file("state.mar");
  std::vector<std::string> state;
  state.push_back(write_mar_file(h, mark.c_str(), "state") == 0 ? testing_support::read_file(mark) : std::string());
  for (const ChartParam& p : CHART_PARAM_IDS) {
    if (p.base == PARAM_HELD || p.base == PARAM_DATA_DIRS) continue;
    static constexpr size_t kSize[] = {4, 4, 8, 2, 1, 1};
    const auto* at = static_cast<const char*>(chart_param_ptr(h, p.id));
    state.push_back(at ? std::string(at, kSize[p.type] * p.count) : std::string());
  }
  if (const ChartInfo* c = CHART_TABLE[h]) {
    state.push_back(std::to_string(c->fixed_mag_limits));
    state.push_back(std::to_string(c->device ? c->device->colour_mode : -1));
  }
  state.push_back(std::to_string(DrawDirectFlag) + " " + std::to_string(TEXT_VARIANT) + " " + std::to_string(LANGUAGE_LETTER) + " " +
                  MenuFileName + " " + std::to_string(ToolbarMode));
  return state;
}

// The files that the program writes for itself while it works, and so may
// write while a question is cancelled: the lists it makes to pick from and
// the pages it shows, its lock, the chart the walk goes back to, and the
// cache.  Its own data files copied into the working folder when they are
// first needed may be made then, never rewritten.  Any other file written
// after a cancelled question is the user's and must not be.
bool is_working_file(const std::string& name, bool made_now) {
  static const std::set<std::string> lists = {
      "z.nam",       "scratch.nam",   "constell.nam", "common2.nam", "timezone.nam", "install.nam", "country.nam",
      "remarks.txt", "temphelp.txt",  "ehelp.idx",    "zorva7.lck",  "walkstart.mar", WORKING_COPY_SUMS,
  };
  static const std::set<std::string> copies = {"bigfont", "toolbar.dat", "egeo_err.dat"};
  return lists.count(name) > 0 || name.starts_with("cache") || (made_now && copies.count(name) > 0);
}

using FolderState = std::map<std::string, std::pair<uintmax_t, fs::file_time_type>>;

FolderState folder_state(const std::string& folder) {
  FolderState state;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file())
      state[fs::relative(entry.path(), folder).string()] = {entry.file_size(), entry.last_write_time()};
  }
  return state;
}

std::string plain(QString label) {
  label.remove('&');
  if (const qsizetype tab = label.indexOf('\t'); tab >= 0) label.truncate(tab);
  return label.toStdString();
}

class MenuWalkTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    set_dialog_script([this](const DialogRequest& request) {
      ++questions_;
      // The string entry asking: its title and its prompt.
      for (QWidget* w : QApplication::allWidgets()) {
        if (auto* entry = dynamic_cast<TextEntryDialog*>(w))
          prompts_.emplace_back(entry->windowTitle().toStdString(), request.prompt);
      }
      return DialogAnswer{};  // Cancel
    });
    set_ok_cancel_hook([this](const QString& title, const QString&) {
      ++questions_asked_;
      question_titles_.push_back(title.toStdString());
      return false;
    });
    set_help_window_hook([this](HelpWindow&) { ++questions_; });
  }
  void TearDown() override {
    set_dialog_script({});
    set_ok_cancel_hook({});
    set_help_window_hook({});
    ShellTest::TearDown();
  }

  QMenuBar* bar() const { return frame()->menuBar(); }

  // The program as `make run` starts it, on a night, with the chart of the
  // start kept to go back to after each item: the sky, or the Earth map
  // entered from it, with what the settings lines add.
  void start_the_walk(bool earth_map = false, const std::string& settings = "") {
    if (!settings.empty()) work_.write("zorva.dat", settings);
    // The chart is centred where the zenith stands some six hours after the
    // walk's own night (RA 12 h), whatever the clock says: the field holds
    // one body, Jupiter, at the night's time, so that the items of a planet
    // on the chart can be used, and the zenith stands away from the centre,
    // so that turning the zenith up shows.  Nothing of it changes with the
    // hour the test runs at.
    ASSERT_TRUE(start("-tJ2461056.68 -a2134,"));
    ASSERT_TRUE(wait_for_drawing());
    frame()->resize(800, 560);
    set_chart_param_double(chart(), PARAM_JD, kNight);
    if (earth_map) {
      view()->ExecuteCommand(CMD_EARTH_MAP, 0);
      settle();
      ASSERT_GT(chart_param_int(chart(), PARAM_EARTH_MAP), 0);
      ASSERT_EQ(MenuFileName, "win_meng.dat");
      // One level in, where the map's items can all be used.
      view()->ExecuteCommand(CMD_ZOOM_IN, 0);
      settle();
    }
    ASSERT_EQ(write_mar_file(chart(), "walkstart.mar", "walk"), 0);
    back_to_the_start();
    anim_flags_ = chart_param_int(chart(), PARAM_ANIM_FLAGS);
    menu_file_ = MenuFileName;
    toolbar_mode_ = ToolbarMode;
  }

  void back_to_the_start() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w != frame() && w->isVisible() && !qobject_cast<QMenu*>(w)) w->close();
    }
    read_mar_file(chart(), "walkstart.mar");
    if (anim_flags_ >= 0) set_chart_param_int(chart(), PARAM_ANIM_FLAGS, anim_flags_);
    DrawDirectFlag = 0;
    TEXT_VARIANT = 0;
    if (LANGUAGE_LETTER != 'e') {
      LANGUAGE_LETTER = 'e';
      apply_language();
    }
    if (!menu_file_.empty() && (MenuFileName != menu_file_ || ToolbarMode != toolbar_mode_)) {
      MenuFileName = menu_file_;
      ToolbarMode = toolbar_mode_;
      view()->RebuildMenuBar();
    }
    view()->Invalidate();
    settle();
  }

  // Every command item of the bar in menu order.
  std::vector<WalkItem> walk_items() const {
    std::vector<WalkItem> items;
    std::map<int, int> seen;
    std::function<void(QMenu*, const std::string&)> walk = [&](QMenu* menu, const std::string& path) {
      for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        if (a->menu()) {
          walk(a->menu(), path + " > " + plain(a->menu()->title()));
        } else if (const int id = menu_item_command(a); id != 0) {
          items.push_back({id, seen[id]++, path});
        }
      }
    };
    for (QAction* a : bar()->actions()) {
      if (a->menu()) walk(a->menu(), plain(a->menu()->title()));
    }
    return items;
  }

  // The item's action in the bar as it now stands, with its pull-down.
  QAction* find(const WalkItem& item, QMenu** parent) const {
    int count = 0;
    QAction* found = nullptr;
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
      for (QAction* a : menu->actions()) {
        if (found || a->isSeparator()) continue;
        if (a->menu()) {
          walk(a->menu());
        } else if (menu_item_command(a) == item.command && count++ == item.occurrence) {
          found = a;
          *parent = menu;
        }
      }
    };
    for (QAction* a : bar()->actions()) {
      if (a->menu() && !found) walk(a->menu());
    }
    return found;
  }

  std::set<QWidget*> shown_windows() const {
    std::set<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible() && !qobject_cast<QMenu*>(w)) out.insert(w);
    }
    return out;
  }

  // Runs the event loop until the command and the drawing it asked for are
  // done.
  void settle() {
    for (int k = 0; k < 5; ++k) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (view()->redraw_pending()) wait_for_drawing();
    for (int k = 0; k < 3; ++k) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }

  // The item's tick and label as its pull-down shows them when it opens.
  std::pair<bool, std::string> item_state(const WalkItem& item, bool* ticked = nullptr) {
    QMenu* menu = nullptr;
    QAction* action = find(item, &menu);
    if (!action) return {false, std::string()};
    OnInitMenuPopup(view(), menu);
    if (ticked) *ticked = *ticked || action->isCheckable();
    return {action->isChecked(), action->text().toStdString()};
  }

  // Opens the item's pull-down as the user does and picks the item.
  Outcome choose(const WalkItem& item) {
    Outcome out;
    QMenu* menu = nullptr;
    QAction* action = find(item, &menu);
    if (!action) return out;
    out.found = true;
    OnInitMenuPopup(view(), menu);
    out.label = plain(action->text());
    while (!out.label.empty() && (out.label.back() == '.' || out.label.back() == ' ' || out.label.back() == ':'))
      out.label.pop_back();
    if (!action->isEnabled()) {
      out.grey = true;
      return out;
    }
    const std::pair<bool, std::string> shown = item_state(item, &out.ticked);
    const std::vector<std::string> state = chart_state(chart());
    const QImage before = view()->image().copy();
    const FolderState files = folder_state(work_.path());
    const std::set<QWidget*> windows = shown_windows();
    questions_ = 0;
    questions_asked_ = 0;
    messages_.clear();
    prompts_.clear();
    question_titles_.clear();
    frame()->statusBar()->clearMessage();

    // Real modal windows (print, page set-up, fonts) are closed as they open.
    int modal = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
      if (QWidget* w = QApplication::activeModalWidget()) {
        ++modal;
        if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
        else w->close();
      }
    });
    closer.start(10);
    action->trigger();
    settle();
    closer.stop();

    out.questions = questions_ + modal;
    out.messages = static_cast<int>(messages_.size()) + questions_asked_;
    for (QWidget* w : shown_windows()) out.windows += windows.count(w) ? 0 : 1;
    out.chart_changed = view()->image() != before;
    out.note = frame()->statusBar()->currentMessage().toStdString();
    out.prompts = prompts_;
    out.message_titles = question_titles_;
    for (const shell_testing::Message& m : messages_) out.message_titles.push_back(m.title.toStdString());
    for (const auto& [name, state] : folder_state(work_.path())) {
      const auto old = files.find(name);
      if (old == files.end() || old->second != state) out.files_written.push_back(name);
      if (old == files.end()) out.files_made.insert(name);
    }
    out.state_changed = chart_state(chart()) != state;
    out.flipped = item_state(item, &out.ticked) != shown;
    return out;
  }

  // Chooses every item of the bar as it stands, each from the chart of the
  // start, and checks what each one showed; the items whose path begins
  // with `only` when it is given.  The number of items chosen.
  int walk_every_item(const std::string& only = "") {
    std::vector<WalkItem> items = walk_items();
    // A new chart replaces the document: it comes last.
    std::stable_partition(items.begin(), items.end(), [](const WalkItem& i) { return i.command != ID_FILE_NEW; });
    int chosen = 0, grey = 0;
    for (const WalkItem& item : items) {
      // Exit ends the program.
      if (item.command == ID_APP_EXIT || !item.path.starts_with(only)) continue;
      const Outcome o = choose(item);
      EXPECT_TRUE(o.found) << item.command << " is no longer in " << item.path;
      if (!o.found) continue;
      const std::string where = item.path + " > " + o.label + " (" + std::to_string(item.command) + ")";
      const bool said = says_more_than_its_label(o.note, o.label);
      const bool seen = o.grey || o.questions || o.messages || o.windows || o.chart_changed || said;
      EXPECT_TRUE(seen) << where << " neither changes the chart, opens a window nor says anything"
                        << (o.note.empty() ? std::string() : " but \"" + o.note + "\"");
      // A tick or a label that flips shows a setting that changed; a toggle
      // (an item with a tick, or whose note gives the word for on or off)
      // that only says what it set has flipped its tick with it.
      EXPECT_TRUE(!o.flipped || o.state_changed) << where << ": its tick or label changes, and no setting with it";
      const bool only_said = said && !(o.questions || o.messages || o.windows || o.chart_changed);
      const bool toggle = o.ticked || std::regex_search(o.note, std::regex(R"(: (on|off)\b)"));
      EXPECT_TRUE(!only_said || !toggle || (o.flipped && o.state_changed))
          << where << ": says \"" << o.note << "\", and neither its tick nor a setting changes";
      if (o.questions > 0 && o.messages == 0) {
        for (const std::string& name : o.files_written) {
          EXPECT_TRUE(is_working_file(name, o.files_made.count(name) > 0)) << where << ": cancelled, yet it wrote " << name;
        }
      }
      // A question or a message has a title of its own: the item's label.
      for (const std::string& t : o.message_titles) EXPECT_EQ(t, o.label) << where << ": a message titled " << t;
      // A prompt says what it asks (with its unit), under the item's label.
      for (const auto& [prompt_title, prompt] : o.prompts) {
        EXPECT_EQ(prompt_title, o.label) << where << ": a prompt titled " << prompt_title;
        EXPECT_FALSE(std::regex_match(prompt, std::regex(R"(\s*(Text|Value|Number|Name|Entry)?:?\s*)")))
            << where << ": the prompt \"" << prompt << "\" says nothing of what it asks";
      }
      ++chosen;
      grey += o.grey ? 1 : 0;
      back_to_the_start();
    }
    // Grey says "not now"; most items can be used on the chart of the start.
    EXPECT_LT(grey, std::max(chosen / 5, 1)) << grey << " grey items of " << chosen;
    return chosen;
  }

  // The item whose path of labels is `path` ("Time > Events > Eclipse"),
  // as the bar stands now, each pull-down's labels brought up to date as it
  // opens; "%s" in a label stands for the value it shows.  A command of 0
  // when no item has that path.
  // A label that shows a state ("Time step: 1 hour", a grey item's reason)
  // is taken by its words before the state when no label matches whole.
  WalkItem item_at(const std::string& path) {
    WalkItem whole = item_at(path, false);
    return whole.command != 0 ? whole : item_at(path, true);
  }
  WalkItem item_at(const std::string& path, bool by_prefix) {
    std::vector<std::string> parts;
    for (size_t at = 0;;) {
      const size_t next = path.find(" > ", at);
      parts.push_back(path.substr(at, next == std::string::npos ? std::string::npos : next - at));
      if (next == std::string::npos) break;
      at = next + 3;
    }
    auto bare = [](std::string label) {
      while (!label.empty() && (label.back() == '.' || label.back() == ' ' || label.back() == ':')) label.pop_back();
      return label;
    };
    std::string pattern;
    for (const char c : bare(parts.back())) {
      if (std::isalnum(static_cast<unsigned char>(c)) || c == ' ') pattern += c;
      else pattern += std::string("\\") + c;
    }
    for (size_t at; (at = pattern.find("\\%s")) != std::string::npos;) pattern.replace(at, 3, ".*");
    if (by_prefix) {
      const size_t colon = pattern.find("\\:");
      pattern = (colon == std::string::npos ? pattern : pattern.substr(0, colon)) + ".*";
    }
    const std::regex label(pattern);
    WalkItem found;
    std::map<int, int> seen;
    std::function<void(QMenu*, size_t)> walk = [&](QMenu* menu, size_t depth) {
      if (depth + 1 == parts.size()) OnInitMenuPopup(view(), menu);
      for (QAction* a : menu->actions()) {
        if (found.command != 0 || a->isSeparator()) continue;
        if (a->menu()) {
          if (depth + 1 < parts.size() && plain(a->menu()->title()) == parts[depth]) walk(a->menu(), depth + 1);
          else count_commands(a->menu(), seen);
        } else if (const int id = menu_item_command(a); id != 0) {
          const int occurrence = seen[id]++;
          if (depth + 1 == parts.size() && std::regex_match(bare(plain(a->text())), label))
            found = {id, occurrence, path};
        }
      }
    };
    for (QAction* a : bar()->actions()) {
      if (!a->menu() || found.command != 0) continue;
      if (plain(a->menu()->title()) == parts[0] && parts.size() > 1) walk(a->menu(), 1);
      else count_commands(a->menu(), seen);
    }
    return found;
  }
  static void count_commands(QMenu* menu, std::map<int, int>& seen) {
    for (QAction* a : menu->actions()) {
      if (a->menu()) count_commands(a->menu(), seen);
      else if (const int id = menu_item_command(a); id != 0) ++seen[id];
    }
  }

  // Chooses the items of a fixture file (a path of labels a line) one
  // after another, each from the chart the one before left, as a user
  // does; every dialog cancelled.  The number chosen.
  int replay(const std::string& fixture, const std::function<void()>& before_last = {}) {
    const std::string text = testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/tests/ui/menus/fixtures/" + fixture);
    int chosen = 0;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string path = text.substr(at, end - at);
      at = end + 1;
      while (!path.empty() && (path.back() == '\r' || path.back() == ' ')) path.pop_back();
      if (path.empty()) continue;
      // Before the last item the chart's time is set again: items such as
      // Time > Now leave the hour the test runs at.
      if (before_last && text.find_first_not_of("\r\n ", at) == std::string::npos) before_last();
      const WalkItem item = item_at(path);
      EXPECT_NE(item.command, 0) << path << " is no longer in the bar";
      if (item.command == 0 || item.command == ID_APP_EXIT) continue;
      const Outcome o = choose(item);
      EXPECT_TRUE(o.found) << path;
      // Panels an item opened stay open as they would for the user; the
      // questions were cancelled.
      ++chosen;
    }
    return chosen;
  }

  int questions_ = 0;
  int questions_asked_ = 0;
  std::vector<std::pair<std::string, std::string>> prompts_;
  std::vector<std::string> question_titles_;
  int32_t anim_flags_ = -1;
  std::string menu_file_;
  uint8_t toolbar_mode_ = 0;
};

TEST_F(MenuWalkTest, EveryItemShowsWhatItDidOrSaysWhyNot) {
  start_the_walk();
  ASSERT_GT(walk_items().size(), 300u);
  EXPECT_GT(walk_every_item(), 300);
}

TEST_F(MenuWalkTest, EveryItemOfTheEarthMapShowsWhatItDidOrSaysWhyNot) {
  start_the_walk(true);
  EXPECT_GT(walk_every_item(), 20);
}

// The Telescope items with an LX200 mount on port 1 of the chart.
TEST_F(MenuWalkTest, EveryTelescopeItemShowsWhatItDidOrSaysWhyNot) {
  testing_support::ScopeSimulator mount(testing_support::ScopeSimulator::Protocol::LX200);
  mount.set_position(5.9, 7.4);
  // A second for each reply, so that a busy machine does not make the
  // mount look silent.
  start_the_walk(false, "SERIAL_PORT_1=" + mount.path() + "\nSCOPE_TIMEOUT_MS=1000\n");
  set_chart_param_int(chart(), PARAM_SCOPE_TYPE, SCOPE_LX200);
  set_chart_param_int(chart(), PARAM_SCOPE_PORT, 1);
  ASSERT_EQ(write_mar_file(chart(), "walkstart.mar", "walk"), 0);
  EXPECT_GT(walk_every_item("Telescope"), 10);
}

// The labels as the pull-downs show them when they open: each names what its
// item does, never a number or letter in place of a meaning, an unfilled
// state word or format, or a bare file name at its end.
TEST_F(MenuWalkTest, EveryLabelNamesWhatItsItemDoes) {
  start_the_walk();
  struct Pattern {
    const char* what;
    std::regex re;
  };
  const Pattern bad[] = {
      {"a number or letter for a name",
       std::regex(R"(^(Layer|Display option|Option|Inversion|Zenith mode|Eclipse option|Marking|Chart marking|)"
                  R"(Colour mode|Language|Mode|Flag|Test flag|Item) [0-9A-Za-z](:|$))")},
      {"a number in brackets", std::regex(R"(\([0-9]+\))")},
      {"an unfilled state word", std::regex("zzzz")},
      {"an unfilled format", std::regex(R"(%[-+ 0#]*[0-9.]*l?[sdfgcx])")},
      {"a file name at its end", std::regex(R"([A-Za-z0-9_]+\.(tle|dat|nam|mar|lmp|txt|bmp)$)")},
      {"a level as a fraction", std::regex(R"(Level [0-9]+\.[0-9]+)")},
      {"a unit that the value contradicts", std::regex(R"(\(minutes\).*seconds)")},
  };
  int labels = 0;
  std::vector<QMenu*> menus;
  for (QAction* a : bar()->actions()) {
    if (a->menu()) menus.push_back(a->menu());
  }
  for (size_t k = 0; k < menus.size(); ++k) {
    QMenu* menu = menus[k];
    for (QAction* a : menu->actions()) {
      if (a->menu()) menus.push_back(a->menu());
    }
    OnInitMenuPopup(view(), menu);
    for (QAction* a : menu->actions()) {
      if (a->isSeparator()) continue;
      const std::string label = plain(a->menu() ? a->menu()->title() : a->text());
      ++labels;
      EXPECT_FALSE(label.empty()) << plain(menu->title()) << ": an item without a label";
      for (const Pattern& p : bad) {
        EXPECT_FALSE(std::regex_search(label, p.re)) << plain(menu->title()) << ": \"" << label << "\" has " << p.what;
      }
    }
  }
  EXPECT_GT(labels, 300);
}

// With no image found the display range steps set the planet maps' range,
// which a planet drawn as a small disc does not show: the status line gives
// the range each step set and says where it shows.
TEST_F(MenuWalkTest, APlanetMapRangeStepSaysTheRangeItSet) {
  start_the_walk();
  ASSERT_NE(chart_param_int(chart(), PARAM_FOUND_TYPE), FOUND_IMAGE);
  for (const int id : {CMD_DISPLAY_RANGE_FIRST + 3, CMD_DISPLAY_RANGE_FIRST + 1, CMD_DISPLAY_RANGE_FIRST + 2}) {
    const Outcome o = choose({id, 0, ""});
    ASSERT_TRUE(o.found && !o.grey) << id;
    const std::string range = std::to_string(chart_param_int(chart(), PARAM_PLANET_CONTRAST_LOW)) + " to " +
                              std::to_string(chart_param_int(chart(), PARAM_PLANET_CONTRAST_HIGH));
    EXPECT_NE(o.note.find(range), std::string::npos) << id << ": \"" << o.note << "\" does not say " << range;
    EXPECT_NE(o.note.find("planet"), std::string::npos) << o.note;
  }
}

// Go to > Cross-hair draws a cross at the chart's centre on the chart of the
// start (whose base line width is 0, so that the cross takes its size from
// the text), and a second pick takes it away again.
TEST_F(MenuWalkTest, TheCrossHairShowsAtTheCentreAndGoesAgain) {
  start_the_walk();
  const QImage before = view()->image().copy();
  view()->ExecuteCommand(CMD_CROSS_HAIR, 0);
  settle();
  const QImage& after = view()->image();
  const int cx = after.width() / 2, cy = after.height() / 2;
  int changed = 0, near = 0;
  for (int y = 0; y < after.height(); ++y) {
    for (int x = 0; x < after.width(); ++x) {
      if (after.pixel(x, y) == before.pixel(x, y)) continue;
      ++changed;
      if (std::abs(x - cx) <= 40 && std::abs(y - cy) <= 40) ++near;
    }
  }
  EXPECT_GT(changed, 20);
  EXPECT_EQ(near, changed) << "only the cross at the centre is drawn";
  view()->ExecuteCommand(CMD_CROSS_HAIR, 0);
  settle();
  EXPECT_EQ(view()->image(), before);
}

}  // namespace

namespace {

// Items chosen one after another from a fresh start, each on the chart the
// one before left (among them an observer put on a planet, and a pair of
// planets found), and last Time > Events > Eclipse.  What the items before
// left behind stays off the Earth map: its rows along the top and bottom
// edges are those of the map drawn from a fresh start, and no eclipse band
// of a pair seen from elsewhere lies across it.
TEST_F(MenuWalkTest, TheEarthMapAfterALongRunOfItemsHasCleanEdges) {
  // Christmas Day 2026, 15:09 UT: daylight at the default site, no eclipse.
  constexpr double kChristmas = 2461400.13125;
  ASSERT_TRUE(start("-tJ2461400.13125 -a2134,"));
  ASSERT_TRUE(wait_for_drawing());
  frame()->resize(960, 600);
  settle();
  // The map of a fresh start, to measure the edges against.
  choose({CMD_EARTH_MAP, 0, ""});
  ASSERT_GT(chart_param_int(chart(), PARAM_EARTH_MAP), 0);
  const QImage fresh = view()->image().copy();
  choose({CMD_EARTH_MAP, 0, ""});
  ASSERT_EQ(chart_param_int(chart(), PARAM_EARTH_MAP), 0);

  EXPECT_EQ(replay("earth_map_edges_items.txt", [&] {
              // The clock stopped (the items switch it on), so that the map
              // is drawn at the same time whatever the hour.
              set_chart_param_int(chart(), PARAM_ANIM_FLAGS, 0);
              set_chart_param_double(chart(), PARAM_JD, kChristmas);
            }), 174);
  if (chart_param_int(chart(), PARAM_EARTH_MAP) == 0) {
    // The eclipse search refused, and said why; the Earth map itself then.
    EXPECT_FALSE(messages_.empty()) << "Time > Events > Eclipse neither shows the map nor says why";
    set_chart_param_double(chart(), PARAM_JD, kChristmas);
    choose({CMD_EARTH_MAP, 0, ""});
  }
  ASSERT_GT(chart_param_int(chart(), PARAM_EARTH_MAP), 0);
  const QImage image = view()->image().copy();
  std::filesystem::create_directories(ZORVA_PICTURE_DIR);
  image.save(QString::fromStdString(std::string(ZORVA_PICTURE_DIR) + "/earth_map_after_replay.png"), "PNG");
  fresh.save(QString::fromStdString(std::string(ZORVA_PICTURE_DIR) + "/earth_map_fresh.png"), "PNG");
  ASSERT_EQ(image.size(), fresh.size());
  // Eight rows along each edge, right of the legend's corner, and a row
  // 7 degrees south of the equator (where the band lay): pixel for pixel
  // the fresh map's, but for a few of the coastlines' (measured: none).
  const int h = image.height(), w = image.width();
  std::vector<int> rows = {h * 97 / 180};
  for (int y = 0; y < 8; ++y) rows.insert(rows.end(), {y, h - 1 - y});
  for (const int y : rows) {
    int differ = 0;
    for (int x = w / 4; x < w; ++x) differ += image.pixel(x, y) != fresh.pixel(x, y);
    EXPECT_LE(differ, w / 100) << "row " << y << ": " << differ << " pixels not the map's own";
  }
}

}  // namespace
