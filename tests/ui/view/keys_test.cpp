// Key presses of the chart view turned into the hotkey table's key codes,
// the menu mnemonics against Alt hotkeys, and the key state that the abort
// check of a drawing reads.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/chart/chart.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/text/name_lists.h"
#include "engine/runtime/heap.h"
#include "platform/system/keyboard.h"
#include "tests/ui/shell_fixture.h"
#include "ui/commands/dispatcher.h"
#include "ui/window/posted_commands.h"
#include "ui/view/keys.h"

namespace {

using shell_testing::ShellTest;

// The command of key code c in the test tables: every code has its own.
constexpr int kCommandBase = 5000;

// A line of "text\hotkey.dat" for key code `code` running `command`.
std::string hotkey_line(int code, int command) {
  std::string line = "Key " + std::to_string(code);
  line.resize(25, ' ');
  line += code >= 256 ? static_cast<char>('@' + code / 256) : ' ';
  std::string number = std::to_string(code % 256);
  number.resize(4, ' ');
  line += number + std::to_string(command);
  line.resize(34, ' ');
  return line + "*\r\n";
}

class KeysTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    MenuMnemonics = {};
    view_ = std::make_unique<CZorva7View>(nullptr);
    view_->installEventFilter(&catcher_);
  }
  void TearDown() override {
    view_.reset();
    // No key stays down for the tests after this one.
    remove_key_state_reader();
    install_key_state_reader();
    MenuMnemonics = {};
    MEM_FREE(hotkey_table);
    hotkey_table = nullptr;
    QCoreApplication::removePostedEvents(nullptr);
    ShellTest::TearDown();
  }

  void load_hotkeys(const std::set<int>& codes) {
    std::string file = " test keys\r\n";
    for (int code : codes) file += hotkey_line(code, kCommandBase + code);
    work_.write("text/hotkey.dat", file);
    MEM_FREE(hotkey_table);
    hotkey_table = load_hotkey_table();
    ASSERT_NE(hotkey_table, nullptr);
  }

  // The key codes whose commands one press posts, in their order.
  std::vector<int> codes_of_press(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    catcher_.ids.clear();
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(view_.get(), &press);
    QCoreApplication::sendPostedEvents(view_.get(), CommandEvent::type_id());
    std::vector<int> codes;
    for (int id : catcher_.ids) codes.push_back(id - kCommandBase);
    return codes;
  }

  bool override_taken(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QKeyEvent event(QEvent::ShortcutOverride, key, modifiers, text);
    event.ignore();
    QCoreApplication::sendEvent(view_.get(), &event);
    return event.isAccepted();
  }

  shell_testing::CommandCatcher catcher_;
  std::unique_ptr<CZorva7View> view_;
};

struct KeyCase {
  const char* what;
  int key;
  Qt::KeyboardModifiers modifiers;
  QString text;
  std::vector<int> codes;  // key-down code first, then the character's
};

TEST_F(KeysTest, EachPressPostsTheKeyCodesOfItsKeyAndCharacter) {
  const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier,
                              alt = Qt::AltModifier, keypad = Qt::KeypadModifier;
  const KeyCase cases[] = {
      {"a", Qt::Key_A, none, "a", {512 + 'A', 'A'}},
      {"Shift+a", Qt::Key_A, shift, "A", {768 + 'A', 'A'}},
      {"Ctrl+a types its control character", Qt::Key_A, ctrl, "\x01", {1024 + 'A', 1}},
      {"Ctrl+Shift+a: Shift first", Qt::Key_A, ctrl | shift, "\x01", {768 + 'A', 1}},
      {"Alt+a", Qt::Key_A, alt, "a", {1280 + 'A', 256 + 'A'}},
      {"Alt+Shift+a", Qt::Key_A, alt | shift, "A", {1280 + 'A', 256 + 'A'}},
      {"Ctrl+Alt+a is no system key", Qt::Key_A, ctrl | alt, "", {1024 + 'A'}},
      {"F5", Qt::Key_F5, none, "", {512 + 116}},
      {"Shift+F5", Qt::Key_F5, shift, "", {768 + 116}},
      {"Ctrl+F5", Qt::Key_F5, ctrl, "", {1024 + 116}},
      {"Ctrl+Shift+F5", Qt::Key_F5, ctrl | shift, "", {768 + 116}},
      {"Alt+F5", Qt::Key_F5, alt, "", {1280 + 116}},
      {"F10 is a system key", Qt::Key_F10, none, "", {1280 + 121}},
      {"Shift+F10", Qt::Key_F10, shift, "", {1280 + 121}},
      {"Ctrl+F10", Qt::Key_F10, ctrl, "", {1024 + 121}},
      {"keypad 5", Qt::Key_5, keypad, "5", {512 + 0x65, '5'}},
      {"keypad +", Qt::Key_Plus, keypad, "+", {512 + 0x6B, '+'}},
      {"+ of the main keys", Qt::Key_Plus, shift, "+", {768 + 0xBB, '+'}},
      {"Shift+1 types !", Qt::Key_Exclam, shift, "!", {768 + '1', '!'}},
      {"Page Up", Qt::Key_PageUp, none, "", {512 + 0x21}},
      {"Delete types nothing", Qt::Key_Delete, none, "\x7f", {512 + 0x2E}},
      {"Esc", Qt::Key_Escape, none, "\x1b", {512 + 0x1B, 0x1B}},
      {"Enter", Qt::Key_Return, none, "\r", {512 + 0x0D, 0x0D}},
      {"Tab", Qt::Key_Tab, none, "\t", {512 + 0x09, 0x09}},
      {"e acute: its code page byte", Qt::Key_Eacute, none, QString::fromUtf8("é"), {0xE9}},
      {"a letter the code page lacks", Qt::Key_unknown, none, QString::fromUtf8("ж"), {}},
  };
  // Every code a case expects, with the same key under the other modifiers
  // and the character's other forms, so that a wrong code shows up too.
  std::set<int> codes;
  for (const KeyCase& c : cases) {
    for (int code : c.codes) {
      if (code >= 512) {
        for (int base : {512, 768, 1024, 1280}) codes.insert(base + code % 256);
      } else {
        const int ch = code % 256;
        for (int form : {ch, ch + 256, ch >= 'A' && ch <= 'Z' ? ch + 32 : ch, ch >= 'A' && ch <= 'Z' ? ch + 288 : ch})
          codes.insert(form);
      }
    }
  }
  codes.insert({0x6B + 512, 0x6D + 512, 0x35 + 512, 0x31 + 512});
  load_hotkeys(codes);
  for (const KeyCase& c : cases) EXPECT_EQ(codes_of_press(c.key, c.modifiers, c.text), c.codes) << c.what;
}

TEST_F(KeysTest, AMenuMnemonicOpensItsMenuInsteadOfTheAltHotkey) {
  load_hotkeys({256 + 'T', 1280 + 'T'});
  QMainWindow frame;
  frame.setMenuBar(new QMenuBar(&frame));
  QMenu* tools = frame.menuBar()->addMenu("&Tools");
  tools->addAction("Item");
  auto* view = view_.release();
  frame.setCentralWidget(view);
  view_.reset();
  view->installEventFilter(&catcher_);
  frame.show();

  // Full titles: no mnemonic is recorded and the hotkey wins.
  QKeyEvent alt_t(QEvent::KeyPress, Qt::Key_T, Qt::AltModifier, "t");
  QCoreApplication::sendEvent(view, &alt_t);
  QCoreApplication::sendPostedEvents(view, CommandEvent::type_id());
  EXPECT_EQ(catcher_.ids, (std::vector<int>{kCommandBase + 1280 + 'T', kCommandBase + 256 + 'T'}));
  EXPECT_EQ(frame.menuBar()->activeAction(), nullptr);

  // A shortened title's mnemonic: the key-down entry still runs, the
  // character opens the menu.
  catcher_.ids.clear();
  MenuMnemonics['T' - 'A'] = true;
  QKeyEvent again(QEvent::KeyPress, Qt::Key_T, Qt::AltModifier, "t");
  QCoreApplication::sendEvent(view, &again);
  QCoreApplication::sendPostedEvents(view, CommandEvent::type_id());
  EXPECT_EQ(catcher_.ids, (std::vector<int>{kCommandBase + 1280 + 'T'}));
  EXPECT_EQ(frame.menuBar()->activeAction(), tools->menuAction());
  tools->close();
}

TEST_F(KeysTest, OnlySystemKeysWithAnEntryAndF10GoBeforeTheWindowsShortcuts) {
  load_hotkeys({256 + 'T', 1280 + 'K', 1024 + 'P', 512 + 116});
  struct Case {
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    bool mnemonic_t;
    bool taken;
  };
  const Case cases[] = {
      {"Alt+T with an entry", Qt::Key_T, Qt::AltModifier, "t", false, true},
      {"Alt+T, T a menu mnemonic", Qt::Key_T, Qt::AltModifier, "t", true, false},
      {"Alt+K with a key-down entry", Qt::Key_K, Qt::AltModifier, "k", false, true},
      {"Alt+Q without an entry opens its menu", Qt::Key_Q, Qt::AltModifier, "q", false, false},
      {"F10", Qt::Key_F10, Qt::NoModifier, "", false, true},
      {"F5 is no system key", Qt::Key_F5, Qt::NoModifier, "", false, false},
      {"Ctrl+P stays the print shortcut", Qt::Key_P, Qt::ControlModifier, "\x10", false, false},
  };
  for (const Case& c : cases) {
    MenuMnemonics['T' - 'A'] = c.mnemonic_t;
    EXPECT_EQ(override_taken(c.key, c.modifiers, c.text), c.taken) << c.what;
  }
}

TEST_F(KeysTest, AnAltHotkeyReachesExecuteCommand) {
  std::vector<int> actions;
  static std::vector<int>* recorded = nullptr;
  recorded = &actions;
  DISPATCH = ENGINE_DISPATCH_SERVICES;
  DISPATCH.execute_action = [](int, int id, const char*) {
    recorded->push_back(id);
    return 0;
  };
  std::string file = " keys\r\n" + hotkey_line(256 + 'Z', 2024);
  work_.write("text/hotkey.dat", file);
  hotkey_table = load_hotkey_table();
  ASSERT_NE(hotkey_table, nullptr);
  view_->removeEventFilter(&catcher_);
  QKeyEvent alt_z(QEvent::KeyPress, Qt::Key_Z, Qt::AltModifier, "z");
  QCoreApplication::sendEvent(view_.get(), &alt_z);
  QCoreApplication::sendPostedEvents(view_.get(), CommandEvent::type_id());
  DISPATCH = ENGINE_DISPATCH_SERVICES;
  EXPECT_EQ(actions, std::vector<int>{2024});
}

// ---------------------------------------------------------------- key state

TEST_F(KeysTest, TheKeyStateFollowsPressesAndForgetsAReadPress) {
  using platform::KEY_DOWN;
  using platform::KEY_PRESSED_SINCE_LAST;
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
  QCoreApplication::sendEvent(view_.get(), &press);
  EXPECT_EQ(platform::async_key_state(platform::KEY_SPACE), KEY_DOWN | KEY_PRESSED_SINCE_LAST);
  EXPECT_EQ(platform::async_key_state(platform::KEY_SPACE), KEY_DOWN) << "a reading clears the press";
  EXPECT_EQ(platform::async_key_state(platform::KEY_ESCAPE), 0);
  QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ", true);
  QCoreApplication::sendEvent(view_.get(), &repeat);
  EXPECT_EQ(platform::async_key_state(platform::KEY_SPACE), KEY_DOWN) << "an auto-repeat release keeps it down";
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
  QCoreApplication::sendEvent(view_.get(), &release);
  EXPECT_EQ(platform::async_key_state(platform::KEY_SPACE), 0);
}

// The abort polls of the drawings: which drawing (the view's count of
// finished ones) asked, and the answer.
struct AbortPoll {
  int drawing;
  int stop;
};
std::vector<AbortPoll> abort_polls;
CZorva7View* polled_view = nullptr;

int recording_abort_check(ChartInfo* chart) {
  const int stop = abort_check(chart);
  abort_polls.push_back({polled_view->drawn_count(), stop});
  return stop;
}

// Esc that closes a dialog (the overlay list, after the overlays' own
// dialogs asked for a drawing) is still held down as the drawing after the
// dialog starts: that drawing is drawn whole, not stopped at once and left
// empty.  Esc pressed on the chart itself still stops a drawing.
TEST_F(KeysTest, EscThatClosesADialogLeavesTheNextDrawingWhole) {
  view_.reset();
  ASSERT_TRUE(start());
  ASSERT_TRUE(wait_for_drawing());
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  view()->Invalidate();
  ASSERT_TRUE(wait_for_drawing());
  const QImage whole = view()->image().copy();
  for (const bool on_dialog : {true, false}) {
    SCOPED_TRACE(on_dialog ? "Esc on a dialog" : "Esc on the chart");
    QDialog dialog(frame());
    dialog.setModal(true);
    if (on_dialog) {
      dialog.show();
      ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    }
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(on_dialog ? static_cast<QWidget*>(&dialog) : view(), &press);
    EXPECT_FALSE(dialog.isVisible());
    // The drawing starts with the key still down.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    view()->Invalidate();
    ASSERT_TRUE(wait_for_drawing());
    if (on_dialog) EXPECT_TRUE(view()->image() == whole) << "the chart after the dialog is not drawn whole";
    else EXPECT_FALSE(view()->image() == whole) << "Esc on the chart no longer stops a drawing";
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(view(), &release);
  }
}

TEST_F(KeysTest, SpacePressedDuringALongDrawingStopsItAndRunsItsHotkeyAfterwards) {
  view_.reset();
  work_.write("text/hotkey.dat", " keys\r\n" + hotkey_line(' ', ID_REDRAW_REQUEST));
  ASSERT_TRUE(start());
  ASSERT_TRUE(wait_for_drawing());
  polled_view = view();
  abort_polls.clear();
  CHART_TABLE[chart()]->abort_callback = recording_abort_check;
  // Readings close together deliver nothing new.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const int before = view()->drawn_count();
  // The drawing starts first; the key comes while it runs.
  view()->Invalidate();
  QCoreApplication::postEvent(view(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " "));
  ASSERT_TRUE(wait_until([&] { return view()->drawn_count() >= before + 2; }));
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
  QCoreApplication::sendEvent(view(), &release);
  CHART_TABLE[chart()]->abort_callback = abort_check;

  // The press, still held, stopped that drawing; its hotkey ran after it
  // and drew again, this time without stopping: the press counts once.
  bool stopped = false, stopped_again = false, polled_again = false;
  for (const AbortPoll& poll : abort_polls) {
    if (poll.drawing == before) stopped |= poll.stop != 0;
    if (poll.drawing == before + 1) {
      polled_again = true;
      stopped_again |= poll.stop != 0;
    }
  }
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(polled_again);
  EXPECT_FALSE(stopped_again);
}

// The paints of the view, and their count at the first and at the last
// abort poll of a drawing.
int paints_seen = 0;
int paints_at_first_poll = -1;
int paints_at_last_poll = -1;

class PaintCounter final : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints_seen;
    return false;
  }
};

int repaint_asking_abort_check(ChartInfo* chart) {
  if (paints_at_first_poll < 0) {
    paints_at_first_poll = paints_seen;
    // Something asks for the window to be painted while the chart is drawn
    // (a window moved off it, a menu closed over it), and the drawing goes
    // on long enough for the next poll to deliver what waits.
    polled_view->update();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  const int stop = abort_check(chart);
  paints_at_last_poll = paints_seen;
  return stop;
}

// The abort polls let the window system deliver input, but no paint of the
// half-drawn chart: the paint asked for during the drawing comes after it.
TEST_F(KeysTest, NoPaintRunsWhileTheChartIsDrawn) {
  view_.reset();
  ASSERT_TRUE(start());
  ASSERT_TRUE(wait_for_drawing());
  polled_view = view();
  PaintCounter counter;
  view()->installEventFilter(&counter);
  paints_seen = 0;
  paints_at_first_poll = paints_at_last_poll = -1;
  CHART_TABLE[chart()]->abort_callback = repaint_asking_abort_check;
  const int before = view()->drawn_count();
  view()->Invalidate();
  ASSERT_TRUE(wait_until([&] { return view()->drawn_count() > before; }));
  CHART_TABLE[chart()]->abort_callback = abort_check;
  ASSERT_GE(paints_at_first_poll, 0) << "the drawing polled";
  EXPECT_EQ(paints_at_last_poll - paints_at_first_poll, 0) << "paints during the drawing";
  EXPECT_TRUE(wait_until([&] { return paints_seen > paints_at_last_poll; })) << "the paint after it";
  view()->removeEventFilter(&counter);
}

}  // namespace

// ---------------------------------------------------------------- shipped keys

namespace shipped {

using shell_testing::ShellTest;

// The program's own "text\hotkey.dat" (and the built-in F1) on a started
// window: the keys the help's keys page names reach the commands it says.
class ShippedKeysTest : public ShellTest {
 protected:
  void TearDown() override {
    QCoreApplication::removePostedEvents(nullptr);
    ShellTest::TearDown();
  }
  std::vector<int> commands_of(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    shell_testing::CommandCatcher catcher;
    view()->installEventFilter(&catcher);
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(view(), &press);
    // F1 goes through the main frame's shortcut, which posts on to the view.
    QCoreApplication::sendPostedEvents(frame(), CommandEvent::type_id());
    QCoreApplication::sendPostedEvents(view(), CommandEvent::type_id());
    view()->removeEventFilter(&catcher);
    return catcher.ids;
  }
  void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = "") {
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(view(), &event);
    QCoreApplication::sendPostedEvents(view(), CommandEvent::type_id());
  }
  std::array<double, 2> centre() const {
    std::array<double, 2> at{};
    get_chart_centre(chart(), at.data(), 1);
    return at;
  }
};

TEST_F(ShippedKeysTest, EachKeyOfTheHelpPagePostsItsCommand) {
  ASSERT_TRUE(start());
  ASSERT_TRUE(wait_for_drawing());
  const int pan = CMD_PAN_FIRST;
  struct Case {
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    std::vector<int> commands;
  };
  const Case cases[] = {
      {"Left", Qt::Key_Left, Qt::NoModifier, "", {pan + 3}},
      {"Right", Qt::Key_Right, Qt::NoModifier, "", {pan + 5}},
      {"Up", Qt::Key_Up, Qt::NoModifier, "", {pan + 7}},
      {"Down", Qt::Key_Down, Qt::NoModifier, "", {pan + 1}},
      {"Page Up", Qt::Key_PageUp, Qt::NoModifier, "", {CMD_ZOOM_IN}},
      {"Page Down", Qt::Key_PageDown, Qt::NoModifier, "", {CMD_ZOOM_OUT}},
      {"+ of the main keys", Qt::Key_Plus, Qt::ShiftModifier, "+", {CMD_ZOOM_IN}},
      {"keypad +", Qt::Key_Plus, Qt::KeypadModifier, "+", {CMD_ZOOM_IN}},
      {"-", Qt::Key_Minus, Qt::NoModifier, "-", {CMD_ZOOM_OUT}},
      {"keypad -", Qt::Key_Minus, Qt::KeypadModifier, "-", {CMD_ZOOM_OUT}},
      {"Home", Qt::Key_Home, Qt::NoModifier, "", {CMD_CENTRE_ZENITH}},
      {"F1", Qt::Key_F1, Qt::NoModifier, "", {CMD_HELP_CONTENTS}},
      {"F5", Qt::Key_F5, Qt::NoModifier, "", {CMD_IDENTIFY_REDRAW}},
  };
  for (const Case& c : cases) EXPECT_EQ(commands_of(c.key, c.modifiers, c.text), c.commands) << c.what;
}

TEST_F(ShippedKeysTest, ZoomPanAndRedrawKeysChangeTheChart) {
  ASSERT_TRUE(start());
  ASSERT_TRUE(wait_for_drawing());
  const double level = chart_param_double(chart(), 5);
  press(Qt::Key_PageUp);
  EXPECT_DOUBLE_EQ(chart_param_double(chart(), 5), level + 1);
  press(Qt::Key_PageDown);
  EXPECT_DOUBLE_EQ(chart_param_double(chart(), 5), level);

  const std::array<double, 2> before = centre();
  press(Qt::Key_Up);
  const std::array<double, 2> after = centre();
  EXPECT_GT(std::fabs(after[0] - before[0]) + std::fabs(after[1] - before[1]), 1e-3) << "Up moves the centre";

  const int drawn = view()->drawn_count();
  press(Qt::Key_F5);
  EXPECT_TRUE(wait_until([&] { return view()->drawn_count() > drawn; })) << "F5 draws the chart again";
}

// What the window shows after a key press is the chart as drawn: the
// screen's pixels of the view (as the window system holds them, not a
// fresh paint) equal the view's image after a pan and after a redraw.
TEST_F(ShippedKeysTest, TheScreenShowsTheChartDrawnAfterAKeyPress) {
  ASSERT_TRUE(start());
  ASSERT_TRUE(wait_for_drawing());
  QScreen* screen = view()->screen();
  ASSERT_NE(screen, nullptr);
  const auto shown = [&] {
    const QPoint at = view()->mapTo(view()->window(), QPoint(0, 0));
    return screen->grabWindow(view()->window()->winId(), at.x(), at.y(), view()->width(), view()->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  };
  const struct {
    const char* what;
    int key;
  } keys[] = {{"Left", Qt::Key_Left}, {"F5", Qt::Key_F5}, {"Page Up", Qt::Key_PageUp}};
  QImage before = view()->image().copy();
  for (const auto& k : keys) {
    const int drawn = view()->drawn_count();
    press(k.key);
    ASSERT_TRUE(wait_until([&] { return view()->drawn_count() > drawn && !view()->redraw_pending(); })) << k.what;
    // The paint the drawing asked for.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    const QImage chart = view()->image().convertToFormat(QImage::Format_RGB32);
    const QImage screen_pixels = shown();
    ASSERT_EQ(screen_pixels.size(), chart.size()) << k.what;
    EXPECT_TRUE(screen_pixels == chart) << k.what << ": the screen differs from the chart drawn";
    if (k.key != Qt::Key_F5) {
      EXPECT_FALSE(chart == before) << k.what << " changes the chart";
    }
    before = chart;
  }
}

}  // namespace shipped
