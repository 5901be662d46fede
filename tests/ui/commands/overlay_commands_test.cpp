// The overlay, mark and CCD-frame commands of the view, run the way the
// menu runs them: the lists and dialogs answered by a script, the chart's
// calls recorded on their way to the engine, and the list files of the
// working folder afterwards.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdio>
#include <filesystem>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "engine/chart/chart_parameters.h"
#include "engine/pipeline/handle_interface.h"
#include "tests/ui/commands/command_family_support.h"
#include "tests/ui/scripted_dialogs.h"
#include "ui/commands/dispatcher.h"
#include "ui/commands/overlay_commands.h"
#include "ui/dialogs/image_dialogs.h"
#include "ui/dialogs/overlay_dialogs.h"
#include "ui/forms/list_picker.h"

namespace {

using namespace dialog_testing;
using family_testing::Call;
using family_testing::calls;
using family_testing::calls_of;
using family_testing::text_of;

// A list record: the file name in 13 columns, the shown mark, a blank, then
// the name in 30 columns and the two field sizes.
std::string record(const std::string& file, const std::string& name, char shown = ' ') {
  std::string r = file;
  r.resize(13, ' ');
  r += shown;
  r += ' ';
  r += name;
  r.resize(45, ' ');
  return r + "180 0.0";
}

// The count line of a list: as long as its records.
std::string count_line(int n) {
  std::string line = std::to_string(n);
  line.insert(0, 4 - line.size(), '0');
  line.resize(51, ' ');
  return line + "!\r\n";
}

const std::vector<std::string> kOverlayNames = {"Comet paths", "Deep fields", "Galaxies",
                                                "Meteors",     "Nebulae",     "Zodiac"};
const std::vector<std::string> kMarkNames = {"Orion", "Pleiades", "M31"};

std::string overlay_list() {
  std::string text = count_line(10) + record("constlin", "Constellation lines", '*') + "\r\n" +
                     record("constbnd", "Constellation boundaries") + "\r\n" +
                     record("constlab", "Constellation names") + "\r\n" + record("milkyway", "Milky Way") + "\r\n";
  for (size_t k = 0; k < kOverlayNames.size(); ++k)
    text += record("user" + std::to_string(k) + ".uov", kOverlayNames[k]) + "\r\n";
  return text;
}

std::string mark_list() {
  std::string text =
      count_line(5) + record("startup.mar", "Start-up") + "\r\n" + record("last.mar", "Last chart") + "\r\n";
  for (size_t k = 0; k < kMarkNames.size(); ++k)
    text += record("mark000" + std::to_string(k + 1) + ".mar", kMarkNames[k]) + "\r\n";
  return text;
}

class OverlayCommandTest : public ScriptedDialogTest {
 protected:
  void SetUp() override {
    ScriptedDialogTest::SetUp();
    family_testing::record_families();
    CurrentMarkIndex = 1;
  }
  void TearDown() override {
    if (OverlayEditorPanel) OverlayEditorPanel->deleteLater();
    OverlayEditorPanel = nullptr;
    if (CcdFramePanel) CcdFramePanel->deleteLater();
    CcdFramePanel = nullptr;
    QCoreApplication::processEvents();
    ScriptedDialogTest::TearDown();
  }
  // Fresh overlay and mark lists, with the files they name.
  void write_lists() {
    work_.write("overlays.nam", overlay_list());
    work_.write("marks.nam", mark_list());
    for (size_t k = 0; k < kOverlayNames.size(); ++k) work_.write("user" + std::to_string(k) + ".uov", "n x\n");
  }
  void run(int n, std::vector<DialogAnswer> answers = {}, std::vector<bool> yes = {}, int32_t argument = 0) {
    // A drawing asked for by the command before has run.
    EXPECT_TRUE(wait_until([this] { return !view()->redraw_pending(); }));
    script(std::move(answers), std::move(yes));
    calls.clear();
    view()->ExecuteCommand(n, argument);
  }
  int param(int id) { return chart_param_int(chart(), id); }
  void set(int id, int v) { set_chart_param_int(chart(), id, v); }
  // The records of a list file of the working folder, count line first.
  std::vector<std::string> lines_of(const std::string& name) { return testing_support::read_lines(work_file(name)); }
  bool list_has(const std::string& name, const std::string& part) {
    for (const std::string& l : lines_of(name))
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  int32_t* element_colours() { return static_cast<int32_t*>(chart_param_ptr(chart(), PARAM_ELEMENT_COLOURS)); }
};

DialogAnswer pick(int line) {
  DialogAnswer a;
  a.ok = true;
  a.selection = line;
  return a;
}

// Every overlay, mark and CCD-frame item of the shipped menus reaches its
// family and does what it is for.
TEST_F(OverlayCommandTest, EveryOverlayAndMarkItemOfTheMenusDoesItsWork) {
  ASSERT_TRUE(started());
  const std::string not_available = text_of(1601);
  struct Case {
    const char* name;
    int command;
    std::function<void()> before;
    std::vector<DialogAnswer> answers;
    std::vector<bool> yes;
    std::function<void()> check;
    bool redraw;
  };
  const Case cases[] = {
      {"load a mark",
       32769,
       [] {},
       {pick(3)},
       {},
       [this] {
         EXPECT_EQ(calls_of("read_mark"), (std::vector<Call>{{"read_mark", 0, 0, "mark0002.mar"}}));
         EXPECT_EQ(CurrentMarkIndex, 3);
       },
       true},
      {"save a mark file under its description",
       2117,
       [] {},
       {typed("Summer sky")},
       {},
       [this] {
         EXPECT_EQ(calls_of("action"), (std::vector<Call>{{"action", 2117, 0, "Summer sky"}}));
         EXPECT_TRUE(list_has("marks.nam", "Summer sky"));
       },
       false},
      {"save the chart as a mark",
       32770,
       [] {},
       {typed("Winter sky")},
       {},
       [this] {
         EXPECT_EQ(calls_of("action"), (std::vector<Call>{{"action", 2117, 0, "Winter sky"}}));
         EXPECT_TRUE(list_has("marks.nam", "Winter sky"));
       },
       false},
      {"delete a mark",
       32771,
       [] {},
       {pick(1)},
       {true},
       [this] {
         EXPECT_EQ(questions_, std::vector<std::string>{"Delete Pleiades?"});
         EXPECT_FALSE(list_has("marks.nam", "Pleiades"));
         EXPECT_TRUE(list_has("marks.nam", "Orion"));
         EXPECT_FALSE(std::filesystem::exists(work_file("mark0002.mar")));
       },
       false},
      {"select an overlay",
       1,
       [this] { set(PARAM_OVERLAY_MODE, 8); },
       {pick(2)},
       {},
       [this] {
         EXPECT_EQ(param(PARAM_OVERLAY_SELECTED), 5);
         EXPECT_EQ(param(PARAM_OVERLAY_MODE), 0);
         ASSERT_NE(OverlayEditorPanel, nullptr);
         EXPECT_EQ(OverlayEditorPanel->windowTitle().toStdString(), "Deep fields");
       },
       true},
      {"delete an overlay",
       6,
       [this] { set(PARAM_OVERLAY_SELECTED, 0); },
       {pick(6)},
       {true},
       [this] {
         EXPECT_EQ(questions_, std::vector<std::string>{"Delete Galaxies?"});
         EXPECT_FALSE(list_has("overlays.nam", "Galaxies"));
         EXPECT_EQ(lines_of("overlays.nam")[0].substr(0, 4), "0009");
         EXPECT_FALSE(std::filesystem::exists(work_file("user2.uov")));
       },
       true},
      {"largest field",
       2,
       [this] { set(PARAM_OVERLAY_SELECTED, 4); },
       {typed("10")},
       {},
       [this] {
         // The largest field at column 45, the drawing's column.
         EXPECT_EQ(lines_of("overlays.nam")[5].substr(45, 3), " 10");
         EXPECT_EQ(lines_of("overlays.nam")[5].substr(49), "0.0");
       },
       true},
      {"smallest field",
       3,
       [this] { set(PARAM_OVERLAY_SELECTED, 4); },
       {typed("2")},
       {},
       [this] {
         EXPECT_EQ(lines_of("overlays.nam")[5].substr(45, 3), "180");
         EXPECT_EQ(lines_of("overlays.nam")[5].substr(49, 3), "2.0");
       },
       true},
      {"overlay display settings",
       4,
       [] {},
       {pick(4), ok({value(551, 1)}), cancel()},
       {},
       [this] {
         ASSERT_EQ(asked_.size(), 3u);
         EXPECT_EQ(asked_[0].prompt, text_of(903)) << "the overlay list";
         EXPECT_EQ(asked_[2].top_index, 0) << "the list opens again where it was";
         EXPECT_EQ(ListTopIndex, -1);
       },
       true},
      {"overlay colour",
       12,
       [this] { set(PARAM_OVERLAY_SELECTED, 1); },
       {ok({}, {187 + 9})},
       {},
       [this] {
         EXPECT_EQ(asked_.at(0).dialog, "@SelectOvlColorDlg");
         EXPECT_EQ(element_colours()[5], 9);
       },
       true},
      {"next mark",
       2313,
       [] { CurrentMarkIndex = 2; },
       {},
       {},
       [this] {
         EXPECT_EQ(calls_of("read_mark"), (std::vector<Call>{{"read_mark", 0, 0, "mark0002.mar"}}));
         EXPECT_EQ(CurrentMarkIndex, 3);
       },
       true},
      {"CCD frame at the mouse",
       2040,
       [this] {
         set(PARAM_MARK2_FLAGS, param(PARAM_MARK2_FLAGS) & ~0x10);
         set(PARAM_CCD_FRAME_FLAGS, param(PARAM_CCD_FRAME_FLAGS) | 1);
         // A frame of a camera's size.
         auto* frame = static_cast<double*>(chart_param_ptr(chart(), PARAM_FRAME_VALUE_1));
         frame[2] = 0.5;
         frame[3] = 0.3;
       },
       {},
       {},
       [this] {
         // Not shown before: drawn once, in its new place.
         EXPECT_EQ(calls_of("draw_ccd").size(), 1u);
         EXPECT_EQ(calls_of("screen_to_sky").size(), 1u);
         EXPECT_TRUE(param(PARAM_MARK2_FLAGS) & 0x10);
         EXPECT_FALSE(param(PARAM_CCD_FRAME_FLAGS) & 1);
       },
       false},
      {"CCD-frame panel",
       145,
       [] {},
       {},
       {},
       [] { EXPECT_NE(dynamic_cast<CcdFrameDialog*>(CcdFramePanel), nullptr); },
       false},
  };
  std::set<int> tested;
  for (const Case& c : cases) tested.insert(c.command);
  const std::set<int> items = family_testing::shipped_menu_items([](int id) {
    return command_family(id) == FAMILY_OVERLAY || id == 1 || id == 65534 || id == 6 || id == 32769 || id == 32771;
  });
  EXPECT_EQ(items, tested) << "each overlay and mark item of the menus has its case";

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_lists();
    c.before();
    run(c.command, c.answers, c.yes);
    c.check();
    EXPECT_EQ(view()->redraw_pending(), c.redraw);
    EXPECT_TRUE(answers_.empty()) << "a scripted answer was not asked for";
    EXPECT_TRUE(yes_.empty()) << "a question was not asked";
    for (const auto& m : messages_) EXPECT_NE(m.text.toStdString(), not_available);
    if (OverlayEditorPanel) OverlayEditorPanel->deleteLater();
    OverlayEditorPanel = nullptr;
  }
}

TEST_F(OverlayCommandTest, DeletingAnOverlayKeepsTheBuiltInOnesAndMovesTheSelection) {
  ASSERT_TRUE(started());
  const struct {
    int entry;
    int selected_before;
    bool deleted;
    int selected_after;
  } cases[] = {
      {1, 1, false, 1},  // a built-in overlay: refused
      {3, 9, false, 9},  // the last built-in one
      {7, 9, true, 8},   // above the deleted entry: one down
      {7, 7, true, 0},   // the deleted one itself: nothing selected
      {7, 5, true, 5},   // below: unchanged
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "entry " << c.entry << " selected " << c.selected_before);
    write_lists();
    const std::string name = lines_of("overlays.nam")[static_cast<size_t>(c.entry) + 1].substr(15, 30);
    set(PARAM_OVERLAY_SELECTED, c.selected_before);
    run(CMD_OVERLAY_DELETE, {pick(c.entry)}, {true});
    EXPECT_EQ(list_has("overlays.nam", name), !c.deleted);
    EXPECT_EQ(lines_of("overlays.nam").size(), c.deleted ? 10u : 11u);
    EXPECT_EQ(param(PARAM_OVERLAY_SELECTED), c.selected_after);
    if (c.deleted) {
      EXPECT_EQ(questions_.size(), 1u);
      EXPECT_TRUE(messages_.empty());
    } else {
      EXPECT_TRUE(questions_.empty()) << "nothing to confirm";
      ASSERT_EQ(messages_.size(), 1u);
      std::string shown = name;
      while (shown.back() == ' ') shown.pop_back();
      EXPECT_EQ(messages_[0].text.toStdString(), shown + " is a built-in overlay and cannot be deleted.");
    }
  }
  // No: nothing changes.
  write_lists();
  run(CMD_OVERLAY_DELETE, {pick(7)}, {false});
  EXPECT_EQ(read_work("overlays.nam"), overlay_list());
  EXPECT_FALSE(view()->redraw_pending());
}

TEST_F(OverlayCommandTest, ANewOverlayIsMadeByTheEngineAndAFailedOneCannotBeDeleted) {
  ASSERT_TRUE(started());
  write_lists();
  set(PARAM_OVERLAY_SELECTED, 6);
  run(CMD_OVERLAY_SELECT, {pick(0), typed("Asterisms")});
  ASSERT_EQ(asked_.size(), 2u);
  EXPECT_EQ(asked_[1].prompt, text_of(822));
  EXPECT_EQ(calls_of("action"), (std::vector<Call>{{"action", CMD_OVERLAY_NEW, 0, "Asterisms"}}));
  // The engine's new entry is the one selected, sorted among the others.
  ASSERT_GE(param(PARAM_OVERLAY_SELECTED), 4);
  EXPECT_NE(lines_of("overlays.nam")[static_cast<size_t>(param(PARAM_OVERLAY_SELECTED)) + 1].find("Asterisms"),
            std::string::npos);
  ASSERT_NE(OverlayEditorPanel, nullptr);
  EXPECT_EQ(OverlayEditorPanel->windowTitle().toStdString(), "Asterisms");

  // A blank name makes no overlay: nothing is selected, and the editor's
  // Delete refuses instead of taking the overlay selected before.
  write_lists();
  set(PARAM_OVERLAY_SELECTED, 6);
  run(CMD_OVERLAY_SELECT, {pick(0), typed("   ")});
  EXPECT_EQ(param(PARAM_OVERLAY_SELECTED), 0);
  ASSERT_NE(OverlayEditorPanel, nullptr);
  run(CMD_OVERLAY_EDITOR_APPLY, {}, {true}, 2);
  EXPECT_TRUE(questions_.empty());
  EXPECT_EQ(read_work("overlays.nam"), overlay_list());
  EXPECT_EQ(messages_.size(), 1u);
  EXPECT_NE(OverlayEditorPanel, nullptr) << "the editor stays open";

  // Cancel at the name: nothing.
  run(CMD_OVERLAY_SELECT, {pick(0), cancel()});
  EXPECT_TRUE(calls_of("action").empty());
}

TEST_F(OverlayCommandTest, SelectingTheSelectedOverlayDoesNothing) {
  ASSERT_TRUE(started());
  write_lists();
  set(PARAM_OVERLAY_SELECTED, 6);
  run(CMD_OVERLAY_SELECT, {pick(3)});
  EXPECT_EQ(OverlayEditorPanel, nullptr);
  EXPECT_FALSE(view()->redraw_pending());
  EXPECT_TRUE(calls_of("set").empty());
}

TEST_F(OverlayCommandTest, TheEditorsActionsSetTheModeDeleteAndClose) {
  ASSERT_TRUE(started());
  write_lists();
  // Without an editor 2356 does nothing.
  run(CMD_OVERLAY_EDITOR_APPLY, {}, {}, 0);
  EXPECT_TRUE(calls_of("set").empty());
  EXPECT_FALSE(view()->redraw_pending());

  set(PARAM_OVERLAY_SELECTED, 5);
  OpenOverlayEditor(chart(), "Deep fields", view());
  auto* editor = dynamic_cast<OverlayEditorDialog*>(OverlayEditorPanel);
  ASSERT_NE(editor, nullptr);
  editor->mode = 2;
  editor->colour = 11;
  run(CMD_OVERLAY_EDITOR_APPLY, {}, {}, 1);
  EXPECT_EQ(param(PARAM_OVERLAY_MODE), 8);
  EXPECT_EQ(param(PARAM_OVERLAY_COLOUR), 11);
  EXPECT_FALSE(view()->redraw_pending());
  // Any other argument: nothing.
  run(CMD_OVERLAY_EDITOR_APPLY, {}, {}, 7);
  EXPECT_EQ(OverlayEditorPanel, editor);
  // Delete with Yes: the entry goes and the editor closes.
  run(CMD_OVERLAY_EDITOR_APPLY, {}, {true}, 2);
  EXPECT_EQ(questions_, std::vector<std::string>{"Delete Deep fields?"});
  EXPECT_FALSE(list_has("overlays.nam", "Deep fields"));
  EXPECT_EQ(OverlayEditorPanel, nullptr);
  EXPECT_EQ(param(PARAM_OVERLAY_SELECTED), 0);
  EXPECT_EQ(param(PARAM_OVERLAY_MODE), 0);
  EXPECT_TRUE(view()->redraw_pending());
}

TEST_F(OverlayCommandTest, TheColourOfAUserOverlayIsKeptWithoutARedraw) {
  ASSERT_TRUE(started());
  const int32_t before[4] = {element_colours()[4], element_colours()[5], element_colours()[6], element_colours()[13]};
  write_lists();
  set(PARAM_OVERLAY_SELECTED, 3);
  run(CMD_OVERLAY_COLOUR, {ok({}, {187 + 2})});
  EXPECT_EQ(element_colours()[13], 2);
  EXPECT_TRUE(wait_until([this] { return !view()->redraw_pending(); }));
  set(PARAM_OVERLAY_SELECTED, 7);
  run(CMD_OVERLAY_COLOUR, {ok({}, {187 + 13})});
  EXPECT_EQ(param(PARAM_OVERLAY_COLOUR), 13);
  EXPECT_FALSE(view()->redraw_pending());
  EXPECT_EQ(element_colours()[4], before[0]);
  EXPECT_EQ(element_colours()[5], before[1]);
  EXPECT_EQ(element_colours()[6], before[2]);
  // Cancelled: nothing.
  run(CMD_OVERLAY_COLOUR, {cancel()});
  EXPECT_TRUE(calls_of("set").empty());
}

// The next mark walks marks.nam only as far as its count line and its
// lines reach, and wraps once to the first mark after the fixed ones.
TEST_F(OverlayCommandTest, TheNextMarkWrapsOnAShortOrDamagedList) {
  ASSERT_TRUE(started());
  const std::string r0 = record("startup.mar", "Start-up") + "\r\n" + record("last.mar", "Last") + "\r\n";
  const std::string r2 = record("m2.mar", "Two") + "\r\n", r3 = record("m3.mar", "Three") + "\r\n";
  const struct {
    const char* name;
    std::string list;  // empty: no marks.nam
    int current;
    const char* loaded;  // null: nothing
    int current_after;
  } cases[] = {
      {"the next entry", "0004\r\n" + r0 + r2 + r3, 2, "m3.mar", 3},
      {"the last entry wraps", "0004\r\n" + r0 + r2 + r3, 3, "m2.mar", 2},
      {"far past the end", "0004\r\n" + r0 + r2 + r3, 100000, "m2.mar", 2},
      {"fewer lines than the count", "0009\r\n" + r0 + r2, 2, "m2.mar", 2},
      {"a count below the lines", "0003\r\n" + r0 + r2 + r3, 2, "m2.mar", 2},
      // Cut to an int, this count would turn negative.
      {"a count past the range of an int", "6666666666\r\n" + r0 + r2 + r3, 2, "m3.mar", 3},
      {"no line end at the end", "0004\r\n" + r0 + r2 + record("m3.mar", "Three"), 2, "m3.mar", 3},
      {"a damaged count line", "xyz\r\n" + r0 + r2 + r3, 2, nullptr, 2},
      {"only the fixed marks", "0002\r\n" + r0, 1, nullptr, 2},
      {"an empty file", "", 1, nullptr, 2},
      {"a blank entry", "0004\r\n" + r0 + "\r\n" + r3, 1, nullptr, 2},
      // Cut at the NUL, the name would be another file's.
      {"a NUL in the next entry's name", "0004\r\n" + r0 + r2 + record(std::string("m3\0x.mar", 8), "Three") + "\r\n",
       2, "m2.mar", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    work_.write("marks.nam", c.list);
    CurrentMarkIndex = c.current;
    run(CMD_OVERLAY_LIST);
    if (c.loaded) {
      EXPECT_EQ(calls_of("read_mark"), (std::vector<Call>{{"read_mark", 0, 0, c.loaded}}));
    } else {
      EXPECT_TRUE(calls_of("read_mark").empty());
    }
    EXPECT_EQ(view()->redraw_pending(), c.loaded != nullptr);
    EXPECT_EQ(CurrentMarkIndex, c.current_after);
  }
  // No marks.nam: nothing, and the index stays.
  std::filesystem::remove(work_file("marks.nam"));
  CurrentMarkIndex = 3;
  run(CMD_OVERLAY_LIST);
  EXPECT_TRUE(calls_of("read_mark").empty());
  EXPECT_EQ(CurrentMarkIndex, 3);
}

TEST_F(OverlayCommandTest, ThePanelsValuesReachTheChartAndTheShownFramesAreDrawnAgain) {
  ASSERT_TRUE(started());
  const int h = chart();
  set(PARAM_MARK2_FLAGS, param(PARAM_MARK2_FLAGS) | 0x10);
  run(CMD_CCD_FRAMES);
  auto* panel = dynamic_cast<CcdFrameDialog*>(CcdFramePanel);
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->frames_shown);
  panel->across = 1536;
  panel->down = 1024;
  panel->camera = 7;
  panel->colour = 12;
  panel->metric = true;
  panel->focal_length = 2540.0;
  panel->rotation = 90;
  panel->field_width = 20.0;
  panel->field_height = 10.0;
  panel->frames_shown = true;
  panel->check_238 = true;
  panel->frame_on = true;
  run(CMD_CCD_FRAME_PANEL);
  // Shown: drawn once to take the old frames away, once in the new place.
  EXPECT_EQ(calls_of("draw_ccd").size(), 2u);
  EXPECT_TRUE(calls_of("screen_to_sky").empty());
  EXPECT_EQ(param(PARAM_CCD2_INT_1), 1536);
  EXPECT_EQ(param(PARAM_CCD2_INT_2), 1024);
  EXPECT_EQ(param(PARAM_CCD2_INT_3), 7);
  EXPECT_EQ(element_colours()[14], 12);
  EXPECT_DOUBLE_EQ(chart_param_double(h, PARAM_CCD2_VALUE), 100.0);
  EXPECT_NEAR(chart_param_double(h, PARAM_FRAME_VALUE_5), std::numbers::pi / 2, 1e-12);
  const auto* field = static_cast<const double*>(chart_param_ptr(h, PARAM_FRAME_VALUE_3));
  EXPECT_DOUBLE_EQ(field[0], 20.0);
  EXPECT_DOUBLE_EQ(field[1], 10.0);
  EXPECT_TRUE(param(PARAM_MARK2_FLAGS) & 0x40);
  EXPECT_TRUE(param(PARAM_CCD_FRAME_FLAGS) & 1);
  EXPECT_FALSE(view()->redraw_pending()) << "only the frames are drawn";

  // 2040 with the panel open: the frame goes to the last mouse point (here
  // the chart's centre) and the panel's checks follow.
  const QPoint middle(view()->width() / 2, view()->height() / 2);
  view()->OnMouseMove(middle);
  run(CMD_CCD_FRAME_OPTIONS);
  EXPECT_EQ(calls_of("screen_to_sky"), (std::vector<Call>{{"screen_to_sky", middle.x(), middle.y(), ""}}));
  EXPECT_FALSE(panel->frame_on);
  EXPECT_TRUE(panel->frames_shown);
  EXPECT_FALSE(param(PARAM_CCD_FRAME_FLAGS) & 1);
  double sky[2] = {0, 0};
  const double screen[2] = {double(middle.x()), double(middle.y())};
  screen_to_sky(h, sky, screen);
  const auto* place = static_cast<const double*>(chart_param_ptr(h, PARAM_FRAME_VALUE_1));
  EXPECT_DOUBLE_EQ(place[0], sky[0]);
  EXPECT_DOUBLE_EQ(place[1], sky[1]);
  // The frame as the user sees it, kept in the build tree.
  EXPECT_TRUE(view()->image().save(QString::fromStdString(std::string(ZORVA_PICTURE_DIR) + "/ccd_frame_at_mouse.png")));

  run(CMD_CCD_FRAMES);
  EXPECT_EQ(CcdFramePanel, nullptr);
}

}  // namespace

namespace {

TEST_F(OverlayCommandTest, TheShownMarkOfAnOverlayIsToggled) {
  ASSERT_TRUE(started());
  write_lists();
  run(CMD_OVERLAY_TOGGLE_SHOWN, {pick(5)});
  EXPECT_EQ(lines_of("overlays.nam")[6][13], '*');
  EXPECT_TRUE(view()->redraw_pending());
  run(CMD_OVERLAY_TOGGLE_SHOWN, {pick(5)});
  EXPECT_EQ(read_work("overlays.nam"), overlay_list()) << "a second toggle gives the list back";
  // An empty field size changes nothing.
  set(PARAM_OVERLAY_SELECTED, 5);
  run(CMD_OVERLAY_LARGEST_FIELD, {typed("")});
  EXPECT_EQ(read_work("overlays.nam"), overlay_list());
  EXPECT_FALSE(view()->redraw_pending());
}

}  // namespace
