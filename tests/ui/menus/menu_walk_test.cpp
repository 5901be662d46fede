// Every item of the shipped menu bar chosen in turn, as a new user would on
// a fresh working folder, each from the chart of the start: each one opens a
// window or a dialog, changes the chart, or says in a message or on the
// status bar what it did or why it cannot; an item that cannot be used now
// is grey.  Every dialog is cancelled, and a cancelled dialog writes no file
// of the user's.  The labels name what their items do.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/chart/chart_parameters.h"
#include "engine/chart/handle_interface.h"
#include "engine/files/data_files.h"
#include "engine/text/language_texts.h"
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
struct WALK_ITEM {
  int command = 0;
  int occurrence = 0;
  std::string path;
};

// What choosing an item did.
struct OUTCOME {
  bool found = false;
  bool grey = false;
  std::string label;
  int questions = 0;  // scripted dialogs, help pages, modal windows closed as they opened
  int messages = 0;   // message boxes and OK/Cancel questions
  int windows = 0;    // new top-level windows (panels)
  bool chart_changed = false;
  bool menu_changed = false;
  std::string note;  // the status bar
  std::vector<std::string> files_written;
  std::vector<std::pair<std::string, std::string>> prompts;  // the string entries' titles and prompts
  std::vector<std::string> message_titles;
  bool seen() const {
    return grey || questions || messages || windows || chart_changed || menu_changed || !note.empty();
  }
};

using FOLDER_STATE = std::map<std::string, std::pair<uintmax_t, fs::file_time_type>>;

FOLDER_STATE folder_state(const std::string& folder) {
  FOLDER_STATE state;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file())
      state[fs::relative(entry.path(), folder).string()] = {entry.file_size(), entry.last_write_time()};
  }
  return state;
}

// What the program writes for itself while it works: copies of its own data
// files, the cache, the lists and pages it shows.  Any other file written
// after a cancelled question is the user's and must not be.
bool is_working_file(const std::string& name) {
  static const std::set<std::string> scratch = {"z.nam",    "scratch.nam",  "temphelp.txt", "remarks.txt",
                                                "ehelp.idx", "walkstart.mar", "zorva7.lck", WORKING_COPY_SUMS};
  if (scratch.count(name) || name.starts_with("cache")) return true;
  std::string data_folder;
  get_data_dir(data_folder, 0);
  for (const char* under : {"", "text/"}) {
    if (fs::exists(fs::path(data_folder) / (std::string(under) + name))) return true;
  }
  return false;
}

std::string plain(QString label) {
  label.remove('&');
  if (const qsizetype tab = label.indexOf('\t'); tab >= 0) label.truncate(tab);
  return label.toStdString();
}

// Every label of the bar as it stands, in order.
std::vector<std::string> bar_labels(QMenuBar* bar) {
  std::vector<std::string> out;
  std::function<void(QMenu*)> walk = [&](QMenu* menu) {
    out.push_back(menu->title().toStdString());
    for (QAction* a : menu->actions()) {
      out.push_back(a->text().toStdString());
      if (a->menu()) walk(a->menu());
    }
  };
  for (QAction* a : bar->actions()) {
    if (a->menu()) walk(a->menu());
  }
  return out;
}

class MenuWalkTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    set_dialog_script([this](const DIALOG_REQUEST& request) {
      ++questions_;
      // The string entry asking: its title and its prompt.
      for (QWidget* w : QApplication::allWidgets()) {
        if (auto* entry = dynamic_cast<CEditDlg*>(w)) prompts_.emplace_back(entry->windowTitle().toStdString(), request.prompt);
      }
      return DIALOG_ANSWER{};  // Cancel
    });
    set_ok_cancel_hook([this](const QString& title, const QString&) {
      ++questions_asked_;
      question_titles_.push_back(title.toStdString());
      return false;
    });
    set_help_window_hook([this](CHelpDlg&) { ++questions_; });
  }
  void TearDown() override {
    set_dialog_script({});
    set_ok_cancel_hook({});
    set_help_window_hook({});
    ShellTest::TearDown();
  }

  QMenuBar* bar() const { return frame()->menuBar(); }

  // The program as `make run` starts it, on a night, with the chart of the
  // start kept to go back to after each item.
  void start_the_walk() {
    ASSERT_TRUE(start("-a2134,"));
    ASSERT_TRUE(wait_for_drawing());
    frame()->resize(800, 560);
    SetChartParamDouble(chart(), PARAM_JD, kNight);
    ASSERT_EQ(WriteMarkFile(chart(), "walkstart.mar", "walk"), 0);
    back_to_the_start();
    anim_flags_ = GetChartParam(chart(), PARAM_ANIM_FLAGS);
    menu_file_ = MenuFileName;
    toolbar_mode_ = ToolbarMode;
  }

  void back_to_the_start() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w != frame() && w->isVisible() && !qobject_cast<QMenu*>(w)) w->close();
    }
    ReadMarkFile(chart(), "walkstart.mar");
    if (anim_flags_ >= 0) SetChartParam(chart(), PARAM_ANIM_FLAGS, anim_flags_);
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
  std::vector<WALK_ITEM> walk_items() const {
    std::vector<WALK_ITEM> items;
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
  QAction* find(const WALK_ITEM& item, QMenu** parent) const {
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

  // Opens the item's pull-down as the user does and picks the item.
  OUTCOME choose(const WALK_ITEM& item) {
    OUTCOME out;
    QMenu* menu = nullptr;
    QAction* action = find(item, &menu);
    if (!action) return out;
    out.found = true;
    frame()->OnInitMenuPopup(menu);
    out.label = plain(action->text());
    if (!action->isEnabled()) {
      out.grey = true;
      return out;
    }
    const QImage before = view()->image().copy();
    const FOLDER_STATE files = folder_state(work_.path());
    const std::set<QWidget*> windows = shown_windows();
    const std::vector<std::string> labels = bar_labels(bar());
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
    out.menu_changed = bar_labels(bar()) != labels;
    out.note = frame()->statusBar()->currentMessage().toStdString();
    out.prompts = prompts_;
    out.message_titles = question_titles_;
    for (const shell_testing::MESSAGE& m : messages_) out.message_titles.push_back(m.title.toStdString());
    for (const auto& [name, state] : folder_state(work_.path())) {
      const auto old = files.find(name);
      if (old == files.end() || old->second != state) out.files_written.push_back(name);
    }
    return out;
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
  std::vector<WALK_ITEM> items = walk_items();
  ASSERT_GT(items.size(), 300u);
  // A new chart replaces the document: it comes last.
  std::stable_partition(items.begin(), items.end(), [](const WALK_ITEM& i) { return i.command != ID_FILE_NEW; });
  int chosen = 0, grey = 0;
  for (const WALK_ITEM& item : items) {
    // Exit ends the program.
    if (item.command == ID_APP_EXIT) continue;
    const OUTCOME o = choose(item);
    ASSERT_TRUE(o.found) << item.command << " is no longer in " << item.path;
    const std::string where = item.path + " > " + o.label + " (" + std::to_string(item.command) + ")";
    EXPECT_TRUE(o.seen()) << where << " neither changes the chart, opens a window nor says anything";
    if (o.questions > 0 && o.messages == 0) {
      for (const std::string& name : o.files_written) {
        EXPECT_TRUE(is_working_file(name)) << where << ": cancelled, yet it wrote " << name;
      }
    }
    // A question or a message has a title of its own: the item's.
    const std::string title = command_title(item.command).toStdString();
    for (const std::string& t : o.message_titles) EXPECT_EQ(t, title) << where << ": a message titled " << t;
    // A prompt says what it asks (with its unit), under the item's title.
    for (const auto& [prompt_title, prompt] : o.prompts) {
      EXPECT_EQ(prompt_title, title) << where << ": a prompt titled " << prompt_title;
      EXPECT_FALSE(std::regex_match(prompt, std::regex(R"(\s*(Text|Value|Number|Name|Entry)?:?\s*)")))
          << where << ": the prompt \"" << prompt << "\" says nothing of what it asks";
    }
    ++chosen;
    grey += o.grey ? 1 : 0;
    back_to_the_start();
  }
  EXPECT_GT(chosen, 300);
  // Grey says "not now"; most items can be used on the chart of the start.
  EXPECT_LT(grey, chosen / 5) << grey << " grey items of " << chosen;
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
    frame()->OnInitMenuPopup(menu);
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
