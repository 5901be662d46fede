// The view's 500 ms timer driven tick by tick, with the clock offset
// setting as a clock that the test moves: the real-time clock, the
// animation, the telescope marker through a recording telescope service,
// the hover hint as a tool tip and in the status bar, and the telescope
// items of the menu bar.
#include <gtest/gtest.h>

#include <QAction>
#include <QCursor>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolTip>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/chart/chart_parameters.h"
#include "engine/files/data_files.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/sky/chart_time.h"
#include "engine/files/settings.h"
#include "engine/services/telescope_services.h"
#include "engine/services/ui_services.h"
#include "engine/text/language_texts.h"
#include "tests/ui/shell_fixture.h"
#include "ui/commands/dispatcher.h"
#include "ui/menus/menu_bar.h"
#include "ui/commands/view_commands.h"
#include "ui/commands/mouse.h"
#include "ui/window/window_state.h"

namespace {

constexpr double kSecond = 1.0 / 86400.0;

class ViewTimerTest : public shell_testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The whole table is copied, so a test may replace whichever entries it needs without
    // restoring them itself.
    saved_scope_ = SCOPE_SERVICES;
  }
  void TearDown() override {
    // Put back before the base class tears the shell down; the table is global and would otherwise
    // carry recording_marker into the next test.
    SCOPE_SERVICES = saved_scope_;
    ShellTest::TearDown();
  }
  bool started() { return start() && wait_for_drawing(); }
  // The clock seconds ahead of the system clock.
  static void set_clock_offset(int seconds) { ASSERT_EQ(set_setting("TOFFSET", std::to_string(seconds).c_str()), 0); }
  // Collects the ids into a set, so neither the order of the items nor a repeated item shows in a
  // comparison. Menus and other commands are passed over.
  std::set<int> scope_items() const {
    std::set<int> found;
    for (QAction* action : frame()->menuBar()->actions()) {
      const int id = menu_item_command(action);
      if (id == 2010 || id == 2011 || id == 2132) found.insert(id);
    }
    return found;
  }
  ScopeServiceTable saved_scope_;
};

TEST_F(ViewTimerTest, RealTimeClockStepsOnceTheIntervalHasPassed) {
  ASSERT_TRUE(started());
  const int h = chart();
  set_clock_offset(0);
  // Bit 1 runs the clock. With bit 2 added the chart follows the real clock at the given interval;
  // with bit 1 alone, as in the next test, it moves by the time step.
  set_chart_param_int(h, PARAM_ANIM_FLAGS, 1 | 2);
  set_chart_param_double(h, PARAM_ANIM_INTERVAL, 60.0);
  // Read while the offset is 0 and stored as the chart's time, so chart and clock agree at the
  // start and the later offsets are the time passed.
  const double start = get_current_jd();
  set_chart_param_double(h, PARAM_JD, start);
  // 30 s on: not yet.
  set_clock_offset(30);
  view()->OnTimer(1);
  EXPECT_DOUBLE_EQ(chart_param_double(h, PARAM_JD), start);
  // 60 s on: the chart takes the clock's time.
  set_clock_offset(61);
  view()->OnTimer(1);
  // The system clock runs on during the test, so the chart may be slightly later than start + 61
  // s. The two seconds of tolerance cover that, yet stay far below the 61 s step.
  EXPECT_NEAR(chart_param_double(h, PARAM_JD), start + 61.0 * kSecond, 2.0 * kSecond);
  set_chart_param_int(h, PARAM_ANIM_FLAGS, 0);
}

TEST_F(ViewTimerTest, AnimationStepsAtEveryTick) {
  ASSERT_TRUE(started());
  const int h = chart();
  set_chart_param_int(h, PARAM_ANIM_FLAGS, 1);
  // The step is in days: 0.25 is six hours, so three ticks bring the chart to start + 0.75.
  set_chart_param_double(h, PARAM_TIME_STEP, 0.25);
  const double start = chart_param_double(h, PARAM_JD);
  for (int tick = 1; tick <= 3; ++tick) {
    view()->OnTimer(1);
    EXPECT_NEAR(chart_param_double(h, PARAM_JD), start + 0.25 * tick, 1e-9) << tick;
  }
  // The clock stopped: the time stays.
  set_chart_param_int(h, PARAM_ANIM_FLAGS, 0);
  view()->OnTimer(1);
  // Still 0.75 after the fourth tick; a clock that ignored the cleared flag would give 1.0.
  EXPECT_NEAR(chart_param_double(h, PARAM_JD), start + 0.75, 1e-9);
}

// The telescope marker service records its calls and answers as told.
std::vector<int> marker_calls;
// What the marker service returns: in the cases below 0 leaves the drawing alone and -1 leads to a
// redraw.
int marker_answer = 0;
bool marker_complains = false;
// A view whose timer ticks once inside the next poll, as a tick arrives in
// the nested loop of a message box.
CZorva7View* tick_inside = nullptr;
// Stands in for the telescope's marker service. It notes the call first, then runs the nested tick
// if one is asked for, then shows its complaint, so the call is counted whatever happens inside.
int recording_marker(ChartInfo*, int on) {
  marker_calls.push_back(on);
  if (CZorva7View* view = tick_inside) {
    // Cleared before the nested tick. If that tick did poll, the inner call would find null and
    // merely be recorded, instead of ticking again without end.
    tick_inside = nullptr;
    view->OnTimer(1);
  }
  if (marker_complains) ShowMessageBox("ZORVA", "The telescope does not answer.");
  return marker_answer;
}

TEST_F(ViewTimerTest, TelescopeMarkerIsPolledAtEachTick) {
  ASSERT_TRUE(started());
  const int h = chart();
  SCOPE_SERVICES.update_scope_marker = recording_marker;
  struct Case {
    const char* name;
    int32_t flags;
    int32_t type;
    int answer;
    bool complains;
    // A complaining telescope gives 1: the first tick calls it and polling bit 4 is then dropped,
    // so the second tick makes no call.
    size_t calls_in_two_ticks;
    bool redraw;
    bool polling_after;
  };
  const Case cases[] = {
      {"a marker that moved", 4, 0, 0, false, 2, false, true},
      {"the chart recentred on the telescope", 4, 0, -1, false, 2, true, true},
      {"a telescope that does not answer says so once", 4, 8, 0, true, 1, false, false},
      {"a telescope whose position the user types is not asked each tick", 4, 2, 0, false, 0, false, true},
      {"no polling", 0, 0, 0, false, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Let the drawing asked for by the last case run first.
    if (view()->redraw_pending()) {
      // The case answering -1 leaves a redraw pending. Without this wait the next case, which
      // expects none, would fail because of its predecessor.
      ASSERT_TRUE(wait_for_drawing());
    }
    marker_calls.clear();
    marker_answer = c.answer;
    marker_complains = c.complains;
    messages_.clear();
    set_chart_param_int(h, PARAM_SCOPE_TYPE, c.type);
    // Set anew for each case, since the telescope that does not answer leaves bit 4 cleared.
    set_chart_param_int(h, PARAM_ANIM_FLAGS, c.flags);
    view()->OnTimer(1);
    view()->OnTimer(1);
    EXPECT_EQ(marker_calls.size(), c.calls_in_two_ticks);
    // The argument is 1 in each recorded call: a tick asks for the marker to be shown, not
    // removed.
    for (int on : marker_calls) EXPECT_EQ(on, 1);
    EXPECT_EQ(view()->redraw_pending(), c.redraw);
    EXPECT_EQ((chart_param_int(h, PARAM_ANIM_FLAGS) & 4) != 0, c.polling_after);
    EXPECT_EQ(messages_.size(), c.complains ? 1u : 0u);
  }

  // A tick inside the poll does no clock or telescope work of its own.
  marker_calls.clear();
  marker_answer = 0;
  marker_complains = false;
  set_chart_param_int(h, PARAM_SCOPE_TYPE, 0);
  set_chart_param_int(h, PARAM_ANIM_FLAGS, 1 | 4);
  // A step of a whole day makes a second step by the nested tick plain: the chart would then stand
  // at jd + 2 instead of jd + 1.
  set_chart_param_double(h, PARAM_TIME_STEP, 1.0);
  const double jd = chart_param_double(h, PARAM_JD);
  tick_inside = view();
  view()->OnTimer(1);
  // Null shows that the poll took place and started the nested tick; without this check the two
  // that follow could pass with no nesting at all.
  EXPECT_EQ(tick_inside, nullptr);
  EXPECT_EQ(marker_calls.size(), 1u);
  EXPECT_NEAR(chart_param_double(h, PARAM_JD), jd + 1.0, 1e-9) << "one step";
  set_chart_param_int(h, PARAM_ANIM_FLAGS, 0);
}

TEST(HoverHintText, ButtonsWithSeveralCommandsNameEachButton) {
  testing_support::TempDir work;
  // The work directory becomes the current one, so a hint file written there is found, while the
  // data directory list points at the source tree for the ordinary texts.
  testing_support::ScopedCurrentDir here(work.path());
  set_data_dir_list(std::string(ZORVA_SOURCE_DIR) + "/data/");
  const int letter = LANGUAGE_LETTER;
  LANGUAGE_LETTER = 'e';
  struct Case {
    int left, right, middle;
    const char* hint;
  };
  // A button that does the same as the left one is not named: 2025, 2026, 2025 leaves out the
  // centre. Command 9999 has no text, so its part is dropped but "Left=" stays, whereas 0 counts
  // as no command and gives the plain text. If the left command has no text the whole hint is
  // empty, even when the others have one.
  const Case cases[] = {
      {2025, 2025, 2025, "Zoom in"},
      {2025, 2026, 2025, "Left=Zoom in; Right=Zoom out"},
      {2025, 2026, 19, "Left=Zoom in; Right=Zoom out; Centre=Choose the zoom level"},
      {2025, 9999, 2025, "Left=Zoom in"},
      {2025, 0, 0, "Zoom in"},
      {9999, 2025, 2025, ""},
      {0, 0, 0, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(hover_hint_text(c.left, c.right, c.middle), c.hint) << c.left << " " << c.right << " " << c.middle;
  // The language's own hint file comes first.
  work.write("text/etoolbar.dat", "2\r\n 2025    !zoomin.bmp       Vergroessern\r\n 19  x\r\n");
  EXPECT_EQ(hover_hint_text(2025, 2025, 2025), "Vergroessern");
  // The line for 19 in the language's own file wins although it holds no text; the hint does not
  // fall back to "Choose the zoom level".
  EXPECT_EQ(hover_hint_text(19, 19, 19), "") << "a line without a hint";
  LANGUAGE_LETTER = letter;
  set_data_dir_list("");
}

TEST_F(ViewTimerTest, HoverHintIsTheToolTipAndTheStatusBarTextOfTheButtonUnderTheMouse) {
  ASSERT_TRUE(started());
  ToolbarMode = 1;
  // The mode alone changes nothing on screen; the buttons appear when the bar is built again.
  view()->RebuildMenuBar();
  QMenuBar* bar = frame()->menuBar();
  QAction* zoom_in = nullptr;
  for (QAction* action : bar->actions())
    if (menu_item_command(action) == 2025 && !zoom_in) zoom_in = action;
  ASSERT_NE(zoom_in, nullptr);
  // An action has an empty rectangle until the bar is laid out, and the cursor position is worked
  // out from that rectangle.
  ASSERT_TRUE(wait_until([&] { return !bar->actionGeometry(zoom_in).isEmpty(); }));
  QCursor::setPos(bar->mapToGlobal(bar->actionGeometry(zoom_in).center()));
  view()->OnTimer(1);
  EXPECT_EQ(view()->hover_hint().toStdString(), "Zoom in");
  EXPECT_EQ(frame()->statusBar()->currentMessage().toStdString(), "Zoom in");
  EXPECT_EQ(QToolTip::text().toStdString(), "Zoom in");
  EXPECT_EQ(frame()->windowTitle().toStdString().find("Zoom"), std::string::npos) << "captions carry nothing";
  // The same place again: nothing new.
  view()->OnTimer(1);
  EXPECT_EQ(view()->hover_hint().toStdString(), "Zoom in");
  // Off the buttons, over the chart: no hint.
  QCursor::setPos(view()->mapToGlobal(view()->rect().center()));
  view()->OnTimer(1);
  EXPECT_TRUE(view()->hover_hint().isEmpty());
  EXPECT_TRUE(frame()->statusBar()->currentMessage().isEmpty());
}

TEST_F(ViewTimerTest, ChartButtonHintNamesTheButtonsOfItsCommands) {
  ASSERT_TRUE(started());
  const int h = chart();
  // A chart button of the legend.
  QPoint on_button;
  int id = 0;
  // Searches the left third of the view from the bottom up, in steps of three pixels. Both loops
  // stop at the first non-zero id, so on_button is left at the very point that hit.
  for (int y = view()->height() - 1; y > 0 && id == 0; y -= 3) {
    for (int x = 1; x < view()->width() / 3 && id == 0; x += 3) {
      id = get_legend_item_at(h, x, y, nullptr);
      on_button = QPoint(x, y);
    }
  }
  ASSERT_GT(id, 0) << "the legend has chart buttons";
  // Gives the button found above the left, right and middle commands 2025, 2026 and 2025. The
  // middle one equals the left, so the hint names two buttons.
  work_.write("legend.dat", std::to_string(id) + " 2025 2026 2025\n");
  LookupLegendButton(-9999, nullptr, nullptr, nullptr);
  view()->OnMouseMove(on_button);
  QCursor::setPos(view()->mapToGlobal(on_button));
  view()->OnTimer(1);
  EXPECT_EQ(view()->hover_hint().toStdString(), "Left=Zoom in; Right=Zoom out");
  EXPECT_EQ(frame()->statusBar()->currentMessage().toStdString(), "Left=Zoom in; Right=Zoom out");
  EXPECT_EQ(QToolTip::text().toStdString(), "Left=Zoom in; Right=Zoom out");
  LookupLegendButton(-9999, nullptr, nullptr, nullptr);
}

TEST_F(ViewTimerTest, TelescopeItemsFollowTheTypeAndTheSettings) {
  ASSERT_TRUE(started());
  const int h = chart();
  struct Case {
    const char* name;
    int32_t port, type, earth_map;
    const char* lx200;
    const char* sky_tracker;
    std::set<int> items;
  };
  // Item 2010 reads the telescope, 2011 slews it and 2132 opens the hand pad. Types 0 and 7 behave
  // alike, and the Earth map removes the items even where port and type would give them.
  const Case cases[] = {
      {"no port", 0, 0, 0, "", "", {}},
      {"LX200 without its program: the hand pad", 1, 0, 0, "", "", {2132}},
      {"LX200 with its program: read and slew", 1, 0, 0, "1", "", {2010, 2011}},
      {"LX200 at 1200 baud the same", 2, 7, 0, "1", "", {2010, 2011}},
      {"SkyComm: read", 1, 1, 0, "", "", {2010}},
      {"SkyComm with the tracker: the hand pad", 1, 1, 0, "", "1", {2132}},
      {"the other types: the hand pad", 1, 5, 0, "", "", {2132}},
      {"an unknown type: none", 1, 9, 0, "", "", {}},
      {"the Earth map: none", 1, 0, 1, "1", "", {}},
      {"back from the Earth map", 1, 0, 0, "1", "", {2010, 2011}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_chart_param_int(h, PARAM_SCOPE_PORT, c.port);
    set_chart_param_int(h, PARAM_SCOPE_TYPE, c.type);
    set_chart_param_int(h, PARAM_EARTH_MAP, c.earth_map);
    ASSERT_EQ(set_setting("LX200", c.lx200), 0);
    ASSERT_EQ(set_setting("SKY_TRACKER", c.sky_tracker), 0);
    // The hand pad's item is there only while the pad is open.
    QWidget pad;
    // Points at a local widget, so it must be null again before pad is destroyed. The assertions
    // that can leave the loop stand before this line.
    ScopePadPanel = &pad;
    view()->UpdateScopeMenuItems();
    EXPECT_EQ(scope_items(), c.items);
    ScopePadPanel = nullptr;
    view()->UpdateScopeMenuItems();
    // Closing the pad takes away 2132 and nothing else: {2132} becomes empty, while {2010, 2011}
    // stays as it is.
    std::set<int> closed = c.items;
    closed.erase(2132);
    EXPECT_EQ(scope_items(), closed) << "the pad closed";
  }
  set_chart_param_int(h, PARAM_EARTH_MAP, 0);
  // The labels are the language's; a rebuilt menu bar gets the items again.
  ASSERT_EQ(set_setting("LX200", ""), 0);
  QWidget pad;
  ScopePadPanel = &pad;
  view()->UpdateScopeMenuItems();
  EXPECT_EQ(scope_items(), std::set<int>{2132});
  ScopePadPanel = nullptr;
  ASSERT_EQ(set_setting("LX200", "1"), 0);
  // UpdateScopeMenuItems is not called after the setting changed, so the items found next were put
  // there by the rebuild itself.
  view()->RebuildMenuBar();
  EXPECT_EQ(scope_items(), (std::set<int>{2010, 2011}));
  for (QAction* action : frame()->menuBar()->actions()) {
    const int id = menu_item_command(action);
    if (id == 2010 || id == 2011) {
      // The text numbers run against the command ids: 2010 has text 88 and 2011 has text 87.
      EXPECT_EQ(action->text().toStdString(), guarded_get_text_ptr(id == 2010 ? 88 : 87));
    }
  }
  set_chart_param_int(h, PARAM_SCOPE_PORT, 0);
}

}  // namespace
