// The display-settings dialogs, the toolbar chooser, the print margins and
// the object-pick box, each opened the way the program opens it and
// answered by a script; the chart's state afterwards.  Each dialog is also
// kept as a picture in the build tree.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGridLayout>
#include <QMenuBar>
#include <QPushButton>

#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/files/data_files.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/commands/command_table.h"
#include "engine/drawing/palette.h"
#include "engine/text/language_texts.h"
#include "engine/text/text_ids.h"
#include "tests/ui/scripted_dialogs.h"
#include "tests/ui/shell_fixture.h"
#include "ui/commands/dispatcher.h"
#include "ui/dialogs/colour_dialogs.h"
#include "ui/dialogs/dialog_helpers.h"
#include "ui/dialogs/file_menu_dialogs.h"
#include "ui/dialogs/object_class_dialogs.h"
#include "ui/dialogs/object_pick_dialog.h"
#include "ui/forms/dialog_services.h"
#include "ui/forms/form_dialog.h"
#include "ui/menus/menu_bar.h"
#include "ui/menus/toolbar_chooser_file.h"
#include "ui/window/window_state.h"

namespace {

using namespace dialog_testing;

// The system colour dialog answers with its colour as text.
DialogAnswer colour_text(const std::string& text) { return typed(text); }

// The chart commands the dialogs run, with the colour mode at that moment.
struct Action {
  int id;
  int32_t colour_mode;
};
// Kept outside the class because the replacement function below captures nothing and so cannot
// reach the fixture's members.
std::vector<Action> actions;

// Puts a recording function in front of the engine's execute_action. The command still runs, so a
// test can check both that it was sent and what it did to the chart.
class DisplayDialogsTest : public ScriptedDialogTest {
 protected:
  void SetUp() override {
    ScriptedDialogTest::SetUp();
    // The list outlives a test, so entries of an earlier one would be counted here.
    actions.clear();
    DISPATCH = ENGINE_DISPATCH_SERVICES;
    DISPATCH.execute_action = [](int h, int id, const char* text) {
      // Noted before the command runs, so colour_mode is what the dialog left behind, not what the
      // command makes of it.
      actions.push_back({id, chart_param_int(h, PARAM_COLOUR_MODE)});
      return execute_action(h, id, text);
    };
  }
  void TearDown() override {
    // The table is global; the engine's own entries return before the base class takes the shell
    // down.
    DISPATCH = ENGINE_DISPATCH_SERVICES;
    ScriptedDialogTest::TearDown();
  }
};

// ---------------------------------------------------------------- star display

TEST_F(DisplayDialogsTest, StarDisplayShowsTheChartAndWritesBackOnlyOnOK) {
  ASSERT_TRUE(started());
  const int h = chart();
  struct Case {
    const char* name;
    // One answer per question, in order. The second list in ok and cancel holds the buttons
    // clicked: 187 opens the colour picker, which takes the next answer. A picker button stands
    // for colour id - 187, so 190 picks colour 3 and 195 colour 8.
    std::vector<DialogAnswer> answers;
    bool changed;
    const char* message;  // the refusal shown first, if any
  };
  const std::vector<Case> cases = {
      {"OK with changed values",
       {ok({entry(155, "7.5"), entry(143, "1.25"), entry(156, "3.9"), value(287, 1), value(145, 2), value(146, 1),
            value(147, 0), value(137, 1)},
           {187}),
        ok({}, {190})},
       true,
       nullptr},
      {"Cancel", {cancel({entry(155, "9.9"), value(145, 0)}, {187}), ok({}, {195})}, false, nullptr},
      // The message names the field and gives its range.
      {"not a number", {ok({entry(142, "many")}), cancel()}, false,
       "Star sizes takes a number from 0 to 100; \"many\" is not one."},
      {"out of range", {ok({entry(155, "1e12")}), cancel()}, false,
       "Magnitude limit takes a number from -30 to 30; \"1e12\" is not one."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stored in tenths, so 60 is shown as "6" and a typed 7.5 comes back as 75. The size law on
    // the next line is in hundredths: 250 shows as "2.5", and 1.25 is stored as 125.
    set_chart_param_int(h, PARAM_STAR_MAG_LIMIT, 60);
    set_chart_param_int(h, PARAM_STAR_SIZE_LAW_1, 250);
    set_chart_param_int(h, PARAM_OUTLINE_VALUE_5, 2);
    set_chart_param_int(h, PARAM_MARK2_FLAGS, 0x40);
    // A marking's state comes from the same bit in two words. 0x8 is set in both and reads as 2,
    // automatic; 0x10 is set here but not in the second word and reads as 1, on; 0x20 is missing
    // here and reads as 0, off, although the second word has it.
    set_chart_param_int(h, PARAM_DISPLAY_FLAGS, 0x8 | 0x10);
    set_chart_param_int(h, PARAM_ZOOMED_IN_FLAGS, 0x8 | 0x20);
    set_chart_param_int(h, PARAM_COLOUR_BY_SPECTRUM, 0);
    block(PARAM_ELEMENT_COLOURS)[8] = 12;

    // A result of 0 means no scripted answer is left over, so the colour picker was really opened
    // in the cases that click its button.
    EXPECT_EQ(run(140, c.answers), 0u);
    ASSERT_FALSE(asked_.empty());
    const DialogRequest& shown = asked_[0];
    EXPECT_EQ(shown.dialog, "@StarDispDlg");
    EXPECT_EQ(field_of(shown, 155)->text, "6");
    EXPECT_EQ(field_of(shown, 143)->text, "2.5");
    // Labels lose their marks and end before the value's format.
    EXPECT_EQ(field_of(shown, 139)->text, "Star sizes: ");
    // Marking A is on and automatic, B on, C off (its automatic bit alone
    // means nothing): each label ends in its state's word.
    EXPECT_EQ(field_of(shown, 147)->value, 2);
    EXPECT_EQ(field_of(shown, 145)->value, 1);
    EXPECT_EQ(field_of(shown, 146)->value, 0);
    const std::string label = field_of(shown, 147)->text;
    // Text 77 is the word for the automatic state, which field 147 has here; the comparison takes
    // just the end of the label.
    EXPECT_EQ(label.substr(label.size() - text_of(77).size()), text_of(77)) << label;
    EXPECT_EQ(field_of(shown, 137)->text, text_of(135)) << "marks kept";

    if (c.message) {
      ASSERT_FALSE(messages_.empty());
      EXPECT_TRUE(messages_[0].text.startsWith(c.message)) << messages_[0].text.toStdString();
      // The refused OK and the cancel that follows are two questions put by the same dialog.
      EXPECT_EQ(asked_.size(), 2u) << "the dialog stays open after a refusal";
    }
    if (c.changed) {
      EXPECT_EQ(chart_param_int(h, PARAM_STAR_MAG_LIMIT), 75);
      EXPECT_EQ(chart_param_int(h, PARAM_STAR_SIZE_LAW_1), 125);
      EXPECT_EQ(chart_param_int(h, PARAM_OUTLINE_VALUE_5), 3) << "its whole part";
      EXPECT_EQ(chart_param_int(h, PARAM_MARK2_FLAGS), 0x41) << "bit 0 switched, the others kept";
      EXPECT_EQ(chart_param_int(h, PARAM_COLOUR_BY_SPECTRUM), 1);
      // 0x10 now automatic, 0x20 on, 0x8 off.
      EXPECT_EQ(chart_param_int(h, PARAM_DISPLAY_FLAGS), 0x10 | 0x20);
      // Bit 0x10 came in with the automatic state. Bit 0x8 went with the marking switched off, and
      // the lone 0x20 went when its marking was set to plain on.
      EXPECT_EQ(chart_param_int(h, PARAM_ZOOMED_IN_FLAGS), 0x10);
      EXPECT_EQ(block(PARAM_ELEMENT_COLOURS)[8], 3) << "the picked swatch";
    } else {
      EXPECT_EQ(chart_param_int(h, PARAM_STAR_MAG_LIMIT), 60);
      EXPECT_EQ(chart_param_int(h, PARAM_STAR_SIZE_LAW_1), 250);
      EXPECT_EQ(chart_param_int(h, PARAM_MARK2_FLAGS), 0x40);
      EXPECT_EQ(chart_param_int(h, PARAM_DISPLAY_FLAGS), 0x8 | 0x10);
      EXPECT_EQ(chart_param_int(h, PARAM_ZOOMED_IN_FLAGS), 0x8 | 0x20);
      // In the cancelled case the picker had already returned colour 8, so this shows that a pick
      // waits for the dialog's own OK.
      EXPECT_EQ(block(PARAM_ELEMENT_COLOURS)[8], 12);
    }
  }
}

// ---------------------------------------------------------------- data levels

TEST_F(DisplayDialogsTest, DataLevelsOfAllClasses) {
  ASSERT_TRUE(started());
  const int h = chart();
  // Fills the fifteen rows again before each case, because an accepted dialog writes into these
  // same arrays.
  auto prepare = [&] {
    int32_t* modes = block(PARAM_CLASS_MODE_WORDS);
    int32_t* mags = block(PARAM_CLASS_MAG_LIMITS);
    int32_t* colours = block(PARAM_CLASS_FIRST_COLOURS);
    for (int k = 0; k < 15; ++k) {
      // The low two bits are the row's state, 1 on, 2 fixed and 3 automatic, and bit 4 is its
      // labels. In the dialog, row k has its state buttons from 401 + 4 * k, its magnitude at 471
      // + k and its labels at 501 + k.
      modes[k] = 4 | 1;  // on, with labels
      mags[k] = 100 + k;
      colours[k] = 7;
    }
    modes[0] = 2;  // fixed, no labels
    mags[0] = -5;
    mags[2] = 123;
    // Row 13 has no magnitude field, so an accepted dialog has nothing to read for it and must
    // leave the 77 alone.
    mags[13] = 77;
    // Bits 3 and 4 hold the catalogue choice, 1 to 3, shown by the radio buttons 562 to 564; 0
    // means none chosen.
    modes[9] = 1 | (1 << 3);  // galaxy clusters: catalogue choice 1
    set_chart_param_int(h, PARAM_LABEL_VALUE_1, 0);
    set_chart_param_int(h, PARAM_PLANET_FLAGS, 2 | 8);
  };
  struct Case {
    const char* name;
    std::vector<DialogAnswer> answers;
    bool changed;
  };
  // Worked out by row: 401 + 4 * 2 + 3 sets row 2 to automatic, 503 takes its labels off, and 401
  // + 4 * 1 + 2 sets row 1 to fixed. 564 chooses catalogue 3, while 561 is the third asteroid
  // label button and stores 2.
  const std::vector<Case> cases = {
      {"OK with changed values",
       {ok({value(401 + 4 * 2 + 3, 1), entry(473, "12.3"), value(503, 0), value(401 + 4 * 1 + 2, 1),
            entry(472, "not a number"), value(561, 1), value(564, 1), value(306, 1), value(307, 0)},
           {187}),
        ok({}, {195})},
       true},
      {"Cancel after a colour was picked", {cancel({value(401 + 4 * 2 + 3, 1)}, {187}), ok({}, {195})}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prepare();
    EXPECT_EQ(run(2020, c.answers), 0u);
    ASSERT_FALSE(asked_.empty());
    const DialogRequest& shown = asked_[0];
    EXPECT_EQ(shown.dialog, "@FullData");
    // -5 tenths must keep its sign although the whole part is zero.
    EXPECT_EQ(field_of(shown, 471)->text, "-0.5");
    EXPECT_TRUE(field_of(shown, 471)->enabled) << "fixed";
    EXPECT_EQ(field_of(shown, 473)->text, "12.3");
    // The magnitude can be typed for a fixed row but not for one that is simply on; its value is
    // shown all the same.
    EXPECT_FALSE(field_of(shown, 473)->enabled) << "on";
    EXPECT_EQ(field_of(shown, 484), nullptr) << "row 13 has no magnitude";
    EXPECT_EQ(field_of(shown, 401 + 2)->value, 1);
    EXPECT_EQ(field_of(shown, 501)->value, 0);
    EXPECT_EQ(field_of(shown, 502)->value, 1);
    EXPECT_EQ(field_of(shown, 559)->value, 1);
    EXPECT_EQ(field_of(shown, 561)->value, 0);
    EXPECT_EQ(field_of(shown, 562)->value, 1);
    // 306 stands for bit 1 and 307 for bit 2 of the planet flags, so the start value 2 | 8 shows
    // as off and on.
    EXPECT_EQ(field_of(shown, 306)->value, 0);
    EXPECT_EQ(field_of(shown, 307)->value, 1);
    std::string name;
    ObjectClassName(5, name);
    EXPECT_EQ(field_of(shown, 356)->text, name);

    const int32_t* modes = block(PARAM_CLASS_MODE_WORDS);
    const int32_t* mags = block(PARAM_CLASS_MAG_LIMITS);
    const int32_t* colours = block(PARAM_CLASS_FIRST_COLOURS);
    EXPECT_EQ(mags[0], -5) << "-0.5 read back unchanged";
    EXPECT_EQ(mags[13], 77);
    if (c.changed) {
      EXPECT_EQ(modes[2], 3) << "auto, labels off";
      EXPECT_EQ(mags[2], 123);
      EXPECT_EQ(mags[1], 0) << "a text that is no number reads as 0";
      EXPECT_EQ(colours[2], 8);
      // The word was 1 | (1 << 3) = 9 and becomes 1 | (3 << 3) = 25: the choice reads 3, and the
      // low three bits are still 1.
      EXPECT_EQ((modes[9] >> 3) & 3, 3);
      EXPECT_EQ(modes[9] & 7, 1) << "the rest of the word kept";
      EXPECT_EQ(modes[1], 4 | 2);
      EXPECT_EQ(chart_param_int(h, PARAM_LABEL_VALUE_1), 2);
      EXPECT_EQ(chart_param_int(h, PARAM_PLANET_FLAGS), 1) << "the other bits cleared";
    } else {
      EXPECT_EQ(modes[2], 5);
      EXPECT_EQ(colours[2], 7) << "Cancel keeps the colours too";
      EXPECT_EQ(mags[1], 101);
      EXPECT_EQ(chart_param_int(h, PARAM_PLANET_FLAGS), 2 | 8);
    }
  }
  // No galaxy-cluster catalogue chosen yet: none of its radios is checked,
  // and the asteroid labels keep theirs.
  prepare();
  // Choice bits 0 with the row on. A plain OK must write 1 back and not turn the missing choice
  // into a catalogue.
  block(PARAM_CLASS_MODE_WORDS)[9] = 1;
  EXPECT_EQ(run(2020, {ok()}), 0u);
  for (int id : {561, 562, 563, 564}) EXPECT_EQ(field_of(asked_.at(0), id)->value, 0) << id;
  EXPECT_EQ(block(PARAM_CLASS_MODE_WORDS)[9], 1);
  EXPECT_EQ(chart_param_int(h, PARAM_LABEL_VALUE_1), 0);
}

// ---------------------------------------------------------------- colour scheme

TEST_F(DisplayDialogsTest, ColourScheme) {
  ASSERT_TRUE(started());
  const int h = chart();
  struct Case {
    const char* name;
    std::vector<DialogAnswer> answers;
    bool changed;
    // The colour is stored with red in the lowest byte, so the typed "#102030" becomes 0x302010.
    uint32_t background;  // parameter 99 after
  };
  const std::vector<Case> cases = {
      {"OK with changed values",
       {ok({value(553, 1), value(501, 1), value(502, 0)}, {188}), colour_text("#102030")},
       true,
       0x302010},
      {"the system colour dialog cancelled", {ok({value(553, 1)}, {188}), DialogAnswer{}}, true, 0x000001},
      {"Cancel", {cancel({value(555, 1)}, {188}), colour_text("#ffffff")}, false, 0x000001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_chart_param_int(h, PARAM_COLOUR_MODE, 0);
    // 501 shows bit 1 of this word and 502 shows bit 2. The start value 2 therefore checks 502,
    // and the first case, with 501 on and 502 off, leaves 1.
    set_chart_param_int(h, PARAM_COLOUR_MODE_2, 2);
    set_chart_param_int(h, PARAM_BACKGROUND_COLOURS_1, 0x000001);
    actions.clear();
    EXPECT_EQ(run(2137, c.answers), 0u);
    ASSERT_FALSE(asked_.empty());
    EXPECT_EQ(field_of(asked_[0], 551)->value, 1);
    EXPECT_EQ(field_of(asked_[0], 502)->value, 1);
    EXPECT_EQ(static_cast<uint32_t>(chart_param_int(h, PARAM_BACKGROUND_COLOURS_1)), c.background);
    if (c.changed) {
      // The scheme is stored, its bit 1 inverted, and command 147 told.
      ASSERT_EQ(actions.size(), 1u);
      EXPECT_EQ(actions[0].id, 147);
      // Button 553 is scheme 2, counted from 551 as 0. With its bit inverted, 2 ^ 2 = 0 is what
      // the command finds when it arrives.
      EXPECT_EQ(actions[0].colour_mode, 2 ^ 2);
      // Both accepted cases come here, and the background tells them apart: the first also changed
      // the two check boxes, the second left them.
      EXPECT_EQ(chart_param_int(h, PARAM_COLOUR_MODE_2), c.background == 0x302010 ? 1 : 2);
    } else {
      // The colour "#ffffff" was answered before the dialog was cancelled, so neither the colour
      // nor the scheme may reach the chart.
      EXPECT_TRUE(actions.empty());
      EXPECT_EQ(chart_param_int(h, PARAM_COLOUR_MODE), 0);
      EXPECT_EQ(chart_param_int(h, PARAM_COLOUR_MODE_2), 2);
    }
  }
  set_chart_param_int(h, PARAM_COLOUR_MODE, 0);
}

// ---------------------------------------------------------------- one object class

TEST_F(DisplayDialogsTest, ObjectClassDialogEnablesByItsFlagsAndReturnsItsFields) {
  ASSERT_TRUE(started());
  struct Case {
    const char* name;
    int flags;
    int mode;
    DialogAnswer answer;
    bool mag_enabled, fixed_enabled;
    int mag_label;
    int result;
  };
  // Buttons 551 to 554 are modes 0 to 3. In the second case mode 3 starts with the magnitude open
  // and 552 then makes the mode 1. The third starts in mode 1, where the magnitude is closed. The
  // label above the magnitude depends on the flags too: text 80 when it is always used, 1280
  // otherwise.
  const std::vector<Case> cases = {
      {"magnitude always", ObjectClassDialog::MAGNITUDE_ALWAYS | ObjectClassDialog::ENABLE_SHOW_AT, 0,
       ok({entry(471, "8.5"), entry(472, "0.5"), entry(473, "90")}), true, false, 80, IDOK},
      {"fixed and auto",
       ObjectClassDialog::ENABLE_FIXED_AUTO | ObjectClassDialog::ENABLE_LABELS | ObjectClassDialog::ENABLE_COLOUR, 3,
       ok({value(552, 1), value(501, 1)}, {188}), true, true, 1280, IDOK},
      {"Cancel", ObjectClassDialog::ENABLE_FIXED_AUTO, 1, cancel({value(554, 1)}), false, true, 1280, IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ObjectClassDialog dialog(view());
    dialog.enable_flags = c.flags;
    dialog.mode = c.mode;
    dialog.caption = "Messier objects";
    dialog.magnitude = "12.3";
    dialog.show_low = 1.0;
    dialog.show_high = 45.0;
    dialog.colour = 4;
    // The second answer is for the colour picker: 193 - 187 gives colour 6. It stays unused where
    // the colour button is not clicked, and the next case replaces the list.
    answers_ = {c.answer, ok({}, {193})};
    asked_.clear();
    EXPECT_EQ(dialog.run(), c.result);
    const DialogRequest& shown = asked_.at(0);
    EXPECT_EQ(shown.prompt, "Messier objects");
    EXPECT_EQ(field_of(shown, 471)->enabled, c.mag_enabled);
    EXPECT_EQ(field_of(shown, 553)->enabled, c.fixed_enabled);
    EXPECT_EQ(field_of(shown, 351)->text, dialog_text(c.mag_label));
    EXPECT_EQ(field_of(shown, 472)->enabled, (c.flags & ObjectClassDialog::ENABLE_SHOW_AT) != 0);
    EXPECT_EQ(field_of(shown, 501)->enabled, (c.flags & ObjectClassDialog::ENABLE_LABELS) != 0);
    if (c.result != IDOK) {
      // Button 554 was pressed before the cancel, yet the caller's mode stays as it was.
      EXPECT_EQ(dialog.mode, c.mode);
      continue;
    }
    if (c.flags & ObjectClassDialog::MAGNITUDE_ALWAYS) {
      EXPECT_EQ(dialog.magnitude, "8.5");
      EXPECT_DOUBLE_EQ(dialog.show_low, 0.5);
      EXPECT_DOUBLE_EQ(dialog.show_high, 90.0);
      EXPECT_EQ(dialog.mode, 0);
    } else {
      EXPECT_EQ(dialog.mode, 1);
      EXPECT_EQ(dialog.labels, 1);
      EXPECT_EQ(dialog.colour, 6) << "picked with the colour button";
    }
  }
  // A show-at value that is no number keeps the dialog open.
  ObjectClassDialog dialog(view());
  dialog.enable_flags = ObjectClassDialog::ENABLE_SHOW_AT;
  // The first answer is refused with a message and the dialog asks again; the cancel then ends it,
  // hence one message and IDCANCEL.
  answers_ = {ok({entry(472, "far")}), cancel()};
  messages_.clear();
  EXPECT_EQ(dialog.run(), IDCANCEL);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text.toStdString(), "Shown for fields between (degrees) takes a number from 0 to 999; \"far\" is not one.");
}

TEST_F(DisplayDialogsTest, MagnitudesInTenthsAndClassNames) {
  EXPECT_EQ(tenths_text(123), "12.3");
  // Dividing -5 by 10 in whole numbers gives 0 and loses the sign, so this value shows whether the
  // sign is written separately.
  EXPECT_EQ(tenths_text(-5), "-0.5");
  EXPECT_EQ(tenths_text(0), "0.0");
  EXPECT_EQ(tenths_text(-120), "-12.0");
  EXPECT_EQ(read_scaled("12.3", 10.0), 123);
  EXPECT_EQ(read_scaled("-0.5", 10.0), -5);
  // No error is reported for text that is not a number; the result is plain 0, as the data levels
  // dialog relies on.
  EXPECT_EQ(read_scaled("abc", 10.0), 0);
  EXPECT_EQ(read_scaled("1e300", 10.0), INT32_MAX) << "held at the end of the range";
  std::string name = "untouched";
  // Classes run from 0 to 14. For a number past the end the result is -1 and the caller's string
  // is not written; otherwise the result is the number of the class's text.
  EXPECT_EQ(ObjectClassName(15, name), -1);
  EXPECT_EQ(name, "untouched");
  EXPECT_EQ(ObjectClassName(0, name), 390);
  EXPECT_EQ(name, "Messier objects:  ") << "marks and the last four characters gone";
  EXPECT_EQ(ObjectClassName(14, name), 1187);
  guarded_get_text_ptr(-1);
}

// ---------------------------------------------------------------- margins

TEST_F(DisplayDialogsTest, PrintMarginsInInchesOrCentimetres) {
  ASSERT_TRUE(started());
  const int h = chart();
  struct Case {
    const char* name;
    int letter;
    std::vector<DialogAnswer> answers;
    // In hundredths of an inch, in the order left, top, right, bottom. Typed 0.5 gives 50, and
    // 2.004 gives 200.
    std::array<int32_t, 4> margins;
    // Checks 501 to 504 are bits 1, 2, 4 and 8, and 0x10 has no check here and is kept. From 0x10
    // | 0x8 | 0x2, checking 501 and clearing 504 gives 0x10 | 0x1 | 0x2.
    int32_t sides;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"inches",
       'e',
       {ok({entry(471, "0.5"), entry(474, "2.004"), value(501, 1), value(504, 0)})},
       {50, 100, 125, 200},
       0x10 | 0x1 | 0x2,
       nullptr},
      {"defaults in inches", 'e', {ok({}, {187})}, {50, 50, 50, 50}, 0x10 | 0x8 | 0x2, nullptr},
      {"defaults in centimetres", 'f', {ok({}, {187})}, {50, 50, 50, 50}, 0x10 | 0x8 | 0x2, nullptr},
      {"Cancel", 'e', {cancel({entry(471, "3")})}, {10, 100, 125, 75}, 0x10 | 0x8 | 0x2, nullptr},
      {"out of range",
       'e',
       {ok({entry(472, "1e9")}), cancel()},
       {10, 100, 125, 75},
       0x10 | 0x8 | 0x2,
       "takes a number from 0 to 100; \"1e9\" is not one."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t* margins = block(PARAM_PRINT_MARGINS);
    const int32_t start[4] = {10, 100, 125, 75};
    std::copy(start, start + 4, margins);
    set_chart_param_int(h, PARAM_LEGEND_VALUE_3, 0x10 | 0x8 | 0x2);
    const int letter = LANGUAGE_LETTER;
    LANGUAGE_LETTER = c.letter;
    const size_t left = run(2022, c.answers);
    // Put back before the checks, because a failing assertion leaves the test at once and would
    // leave the other language set.
    LANGUAGE_LETTER = letter;
    EXPECT_EQ(left, 0u);
    ASSERT_FALSE(asked_.empty());
    // The top margin is 100, one inch: "1" in inches and, from 2.54 cm, "2.5" in centimetres.
    EXPECT_EQ(field_of(asked_[0], 472)->text, c.letter == 'e' ? "1" : "2.5");
    EXPECT_EQ(field_of(asked_[0], 504)->value, 1);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(margins[k], c.margins[static_cast<size_t>(k)]) << k;
    EXPECT_EQ(chart_param_int(h, PARAM_LEGEND_VALUE_3), c.sides);
    if (c.message) {
      ASSERT_FALSE(messages_.empty());
      EXPECT_TRUE(messages_[0].text.endsWith(c.message)) << messages_[0].text.toStdString();
    }
  }
}

// Each row of the margins dialog holds the label, the edit and the side
// check of one side of the page: the edits keep the margins left, top,
// right, bottom and the checks the sides bottom, right, top, left, while the
// labels read left, right, top, bottom.
TEST_F(DisplayDialogsTest, EachMarginRowEditsTheSideItNames) {
  ASSERT_TRUE(started());
  PrintMarginsDialog dialog;
  // Finds the control's grid through its parent's layout and returns the grid row, or -1 if the
  // control is missing or not in a grid.
  auto row_of = [&](int id) {
    QWidget* w = dialog.control(id);
    auto* grid = w && w->parentWidget() ? qobject_cast<QGridLayout*>(w->parentWidget()->layout()) : nullptr;
    int row = -1, column = -1, rows = 0, columns = 0;
    if (grid && grid->indexOf(w) >= 0) grid->getItemPosition(grid->indexOf(w), &row, &column, &rows, &columns);
    return row;
  };
  const struct {
    int label;  // shows text label - 351 + 108
    const char* side;
    int edit;   // margin edit - 471 of the chart's left, top, right, bottom
    int check;  // bit check - 501 of the edges bottom, right, top, left
  } rows[] = {
      {351, "Left", 471, 504},
      {352, "Right", 473, 502},
      {353, "Top", 472, 503},
      {354, "Bottom", 474, 501},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.side);
    EXPECT_NE(std::string(guarded_get_text_ptr(r.label - 351 + 108)).find(r.side), std::string::npos);
    // Must come first: if the controls were all missing, each row would be -1 and the comparisons
    // below would agree.
    ASSERT_GE(row_of(r.label), 0);
    EXPECT_EQ(row_of(r.edit), row_of(r.label));
    EXPECT_EQ(row_of(r.check), row_of(r.label));
  }
}

// ---------------------------------------------------------------- toolbar

// A toolbar line: shown or hidden, the command, its picture and its text
// from column 27.
std::string toolbar_line(bool shown, int id, const std::string& bitmap, const std::string& text) {
  char line[128];
  // The mark, seven places for the command, a blank and eighteen for the picture make 1 + 7 + 1 +
  // 18 = 27 characters, so the text begins at offset 27 as long as the picture's name fits its
  // field.
  std::snprintf(line, sizeof line, "%c%-7d %-18s%s", shown ? ' ' : '#', id, bitmap.c_str(), text.c_str());
  return line;
}

class ToolbarDialogTest : public DisplayDialogsTest {
 protected:
  void write_toolbar() {
    // The first line is the count of buttons. The text is kept in original_ so that a test can
    // compare the rewritten file byte by byte.
    original_ = "3\r\n" + toolbar_line(true, 2025, "!zoomin.bmp", "Zoom in") + "\r\n" +
                toolbar_line(true, 2026, "!zoomout.bmp", "Zoom out") + "\r\n" +
                toolbar_line(false, 19, "!zoomlvl.bmp", "Zoom level") + "\r\n";
    work_.write("toolbar.dat", original_);
  }
  // Lists the commands of the bar's entries that have a picture and no menu, in the order shown,
  // so a misplaced button is noticed as well as a missing one.
  std::vector<int> bar_buttons() const {
    std::vector<int> ids;
    for (QAction* a : frame()->menuBar()->actions())
      if (!a->menu() && !a->icon().isNull()) ids.push_back(menu_item_command(a));
    return ids;
  }
  std::string original_;
};

TEST_F(ToolbarDialogTest, TheChooserRewritesTheToolbarFileAndTheMenuBar) {
  // File, mode and title length are set before the start, because the menu bar is built from them
  // as the window opens.
  write_toolbar();
  ToolbarMode = 1;
  MenuTitleLength = 0;
  ASSERT_TRUE(started());
  ASSERT_EQ(bar_buttons(), (std::vector<int>{2025, 2026}));

  // The file is not written anew between cases, so they build on each other and their order
  // matters. The marks go from shown, shown, hidden to hidden, shown, hidden and then to hidden,
  // shown, shown, where they stay.
  struct Case {
    const char* name;
    std::vector<DialogAnswer> answers;
    std::vector<bool> shown;  // the file's marks after
    uint8_t mode, title_length;
    std::optional<std::vector<int>> buttons;
  };
  const std::vector<Case> cases = {
      // A double-click on a shown button hides it; On shows the hidden one.
      {"OK with changed marks",
       {ok({value(109, 0), entry(318, "12")}, {109})},
       {false, true, false},
       1,
       12,
       std::vector<int>{2026}},
      {"On", {ok({value(109, 2)}, {3})}, {false, true, true}, 1, 12, std::vector<int>{2026, 19}},
      {"Cancel", {cancel({value(109, 1), value(317, 1)}, {4})}, {false, true, true}, 1, 12, std::vector<int>{2026, 19}},
      {"a title length out of range",
       {ok({entry(318, "300"), value(109, 1)}, {4}), cancel()},
       {false, true, true},
       1,
       12,
       std::vector<int>{2026, 19}},
      // The second bitmap set's pictures are not in the data tree: the
      // buttons are not checked there.
      {"the second set", {ok({value(317, 1)})}, {false, true, true}, 2, 12, std::nullopt},
      // Clearing 316 with 317 still set: no buttons at all.
      {"no toolbar", {ok({value(316, 0), entry(318, "3")})}, {false, true, true}, 0, 3, std::vector<int>{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(2308, c.answers), 0u);
    ASSERT_FALSE(asked_.empty());
    std::FILE* file = std::fopen(work_file("toolbar.dat").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    const std::vector<std::string> items = read_toolbar_list(file);
    std::fclose(file);
    // Checked before the loop, which uses the file's item numbers to index the expected marks.
    ASSERT_EQ(items.size(), c.shown.size());
    for (size_t k = 0; k < items.size(); ++k) EXPECT_EQ(toolbar_item_shown(items[k]), c.shown[k]) << k;
    EXPECT_EQ(ToolbarMode, c.mode);
    EXPECT_EQ(MenuTitleLength, c.title_length);
    if (c.buttons) {
      EXPECT_EQ(bar_buttons(), *c.buttons);
    }
  }
  // The list showed each button's mark and text; the title length started
  // at 99 for "no cut".
  EXPECT_EQ(field_of(asked_[0], 109)->items, (std::vector<std::string>{"  Zoom in", "* Zoom out", "* Zoom level"}));
  // The file keeps its layout and line ends; only the first characters
  // changed, and nothing was left beside it.
  const std::string now = read_work("toolbar.dat");
  std::string expected = original_;
  // The count line "3\r\n" takes three characters, so offset 3 is the mark of the first button.
  // The third button's mark follows two lines of 34 and 35 characters with two line-end characters
  // each: 3 + 36 + 37 = 76.
  expected[3] = '#';
  expected[3 + toolbar_line(true, 2025, "!zoomin.bmp", "Zoom in").size() + 2 +
           toolbar_line(true, 2026, "!zoomout.bmp", "Zoom out").size() + 2] = ' ';
  EXPECT_EQ(now, expected);
  // Rewriting must not leave a temporary or backup copy whose name contains "toolbar" in the work
  // directory.
  for (const auto& e : std::filesystem::directory_iterator(work_.path())) {
    const std::string name = e.path().filename().string();
    EXPECT_TRUE(name.find("toolbar") == std::string::npos || name == "toolbar.dat") << name;
  }
  // Menu titles are cut to three letters.
  for (QAction* a : frame()->menuBar()->actions()) {
    if (!a->menu()) continue;
    // The ampersand marks the shortcut letter and is not shown, so it does not count towards the
    // three letters.
    EXPECT_LE(QString(a->text()).remove('&').size(), 3) << a->text().toStdString();
  }
}

TEST_F(ToolbarDialogTest, TheLanguagesOwnButtonTextsAreListed) {
  write_toolbar();
  ToolbarMode = 1;
  ASSERT_TRUE(started());
  // The French texts of two buttons; the file itself keeps the English.
  work_.write("ftoolbar.dat", "R\r\n" + toolbar_line(true, 2025, "", "Zoom avant") + "\r\n" +
                                  toolbar_line(true, 19, "", "Niveau") + "\r\n");
  const int letter = LANGUAGE_LETTER;
  LANGUAGE_LETTER = 'f';
  // Entry 1 is picked and double-clicked, which hides 2026. The French file has no line for that
  // command, so its text stays "Zoom out" in the list.
  const size_t left = run(2308, {ok({value(109, 1)}, {109})});
  LANGUAGE_LETTER = letter;
  EXPECT_EQ(left, 0u);
  ASSERT_FALSE(asked_.empty());
  EXPECT_EQ(field_of(asked_[0], 109)->items, (std::vector<std::string>{"* Zoom avant", "* Zoom out", "  Niveau"}));
  std::string expected = original_;
  // Offset 3 + 34 + 2 = 39 is the mark of the second line. Nothing else may differ, so the French
  // texts are shown but not written into the file.
  expected[3 + toolbar_line(true, 2025, "!zoomin.bmp", "Zoom in").size() + 2] = '#';
  EXPECT_EQ(read_work("toolbar.dat"), expected);
}

TEST(ToolbarFile, MarksAreWrittenIntoTheFirstCharactersOnly) {
  const std::string text = "4\r\n line one\r\n#line two\r\n\r\n line four";
  // The stream is opened for reading, so the cast does not lead to a write into the constant
  // string.
  std::FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
  ASSERT_NE(in, nullptr);
  char out_buffer[256] = {};
  std::FILE* out = fmemopen(out_buffer, sizeof out_buffer, "wb");
  ASSERT_NE(out, nullptr);
  // Fewer marks than lines: the lines beyond stay as they are.
  EXPECT_TRUE(write_toolbar_marks(in, out, {false, true, true}));
  std::fclose(in);
  // The output is buffered until the stream is closed, so the buffer may be compared only after
  // this line.
  std::fclose(out);
  // The count line is copied as it is, and the empty line stays empty: it has no first character
  // that could hold a mark.
  EXPECT_EQ(std::string(out_buffer), "4\r\n#line one\r\n line two\r\n\r\n line four");

  const std::string list = "9\n" + std::string(40, 'x') + "\n short\n";
  in = fmemopen(const_cast<char*>(list.data()), list.size(), "rb");
  ASSERT_NE(in, nullptr);
  // The first line starts with neither a blank nor anything else that means shown, so it is listed
  // as hidden, and 40 - 27 leaves 13 letters of text. The second is shorter than 27 characters:
  // shown, with an empty text.
  EXPECT_EQ(read_toolbar_list(in), (std::vector<std::string>{"  " + std::string(13, 'x'), "* "}))
      << "the count is held to the lines there are";
  std::fclose(in);
}

// ---------------------------------------------------------------- object pick

TEST_F(DisplayDialogsTest, TheObjectPickBoxReturnsTheClickedButton) {
  ASSERT_TRUE(started());
  struct Case {
    std::vector<std::string> labels;
    DialogAnswer answer;
    int result;
  };
  // Button k of the labels, counted from 0, has the id 101 + k. The last case clicks 105 where the
  // buttons end at 104, so no choice is made and the result is IDCANCEL.
  const std::vector<Case> cases = {
      {{"M 31", "NGC 224", "Andromeda"}, ok({}, {103}), 103},
      {{"M 31", "NGC 224"}, ok({}, {101}), 101},
      {{"M 31"}, cancel(), IDCANCEL},
      {{"M 31", "NGC 224", "Andromeda", "Mirach"}, ok({}, {105}), IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.labels.size());
    // The empty line is dropped, and the character 1 divides a line as a line end does, giving
    // three lines. The literal is split after \x01 because the digit 4 would otherwise be read as
    // part of the hexadecimal escape.
    ObjectPickDialog dialog(
        "Objects here:\r\n\r\nM 31  galaxy\x01"
        "4.4 mag",
        c.labels, chart(), view());
    std::map<int, QRect> places;
    // The positions are taken while the box is open. The function refers to this case's locals, so
    // on_ask_ is emptied again before they go out of scope.
    on_ask_ = [&](const DialogRequest&) {
      for (int id = 101; id <= 104; ++id)
        if (QWidget* b = dialog.control(id)) places[id] = b->geometry();
    };
    HelpTopic = "@ObjPickDlg";
    answers_ = {c.answer};
    asked_.clear();
    EXPECT_EQ(dialog.choose(), c.result);
    HelpTopic = nullptr;
    on_ask_ = nullptr;
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].dialog, "@ObjPickDlg");
    EXPECT_EQ(asked_[0].prompt, language_text(TEXT_IDENTIFIED_OBJECT));
    EXPECT_EQ(asked_[0].lines, (std::vector<std::string>{"Objects here:", "M 31  galaxy", "4.4 mag"}));
    // Buttons that do not exist give no entry, so the size also shows that no button was made
    // beyond the labels.
    ASSERT_EQ(places.size(), c.labels.size());
    if (c.labels.size() == 3) {
      // Two columns; the third button alone and centred on the second row.
      EXPECT_EQ(places[101].top(), places[102].top());
      EXPECT_LT(places[101].left(), places[102].left());
      EXPECT_GT(places[103].top(), places[101].bottom());
      // The middle between the outer edges of the two columns, with about one character of
      // tolerance for a button placed in whole character units.
      EXPECT_NEAR(places[103].center().x(), (places[101].left() + places[102].right()) / 2.0,
                  dialog.fontMetrics().averageCharWidth() + 1.0);
    }
    if (c.labels.size() == 1) {
      EXPECT_NEAR(places[101].center().x(), dialog.width() / 2.0, dialog.fontMetrics().averageCharWidth() + 1.0);
    }
  }
}

// The lines are drawn in the font the box was sized for: the longest one
// ends inside the box, and each line's ink stays above the buttons.  Black
// on the box's grey, by night and by day alike: the day sky's contrast
// rules belong to the chart, not to the box.
TEST_F(DisplayDialogsTest, TheObjectPickBoxHoldsItsLines) {
  ASSERT_TRUE(started());
  // At Greenwich on 19 December 2026: noon, dusk (16:48 UT, the Sun ten
  // degrees down, the sky a deep blue) and night (22:48 UT).
  for (const char* date : {"J2461394.0", "J2461394.2", "J2461394.45"}) {
    SCOPED_TRACE(date);
    execute_action(chart(), CMD_TYPED_DATE, date);
    view()->Invalidate();
    // The chart must be drawn for the new date before the box opens, otherwise the box would be
    // tested against the previous sky.
    ASSERT_TRUE(wait_for_drawing());
    ObjectPickDialog dialog("mag 0.03   spec A0\r\nVega\r\nAltitude 3.8 deg, azimuth 337.8 deg, transit 12:45",
                            {"Close"}, chart(), view());
    QImage picture;
    int buttons_top = 0;
    on_ask_ = [&](const DialogRequest&) {
      picture = dialog.grab().toImage();
      buttons_top = dialog.control(101)->geometry().top();
    };
    answers_ = {cancel()};
    dialog.choose();
    on_ask_ = nullptr;
    ASSERT_FALSE(picture.isNull());
    const int w = dialog.fontMetrics().averageCharWidth();
    // -1 means no dark pixel was found, so an empty picture fails at the assertion instead of
    // passing the upper limits below.
    int right = -1, bottom = -1, darkest = 255;
    // Stops above the buttons, whose own captions are dark too and would be taken for the last
    // line of the text.
    for (int y = 0; y < buttons_top; ++y)
      for (int x = 0; x < picture.width(); ++x) {
        const int grey = qGray(picture.pixel(x, y));
        darkest = std::min(darkest, grey);
        if (grey < 150) {  // the text, darker than the grey box
          right = std::max(right, x);
          bottom = std::max(bottom, y);
        }
      }
    ASSERT_GE(right, 0) << "no text drawn";
    EXPECT_LT(darkest, 40) << "the text is not black";
    // Two average characters must stay free at the right. A line cut off by the edge would leave
    // dark pixels right up to it.
    EXPECT_LT(right, picture.width() - 2 * w) << "the longest line is cut at the box's edge";
    EXPECT_LT(bottom, buttons_top - dialog.fontMetrics().height() / 2);
  }
}

// ---------------------------------------------------------------- the colour picker

TEST_F(DisplayDialogsTest, TheColourPickerEndsAtOnceWithTheClickedEntry) {
  ASSERT_TRUE(started());
  answers_ = {ok({}, {201})};
  // 201 - 187 = 14. The answer comes from the click on the swatch itself, since the picker has no
  // OK button.
  EXPECT_EQ(ChooseColourIndex(view()), 14);
  EXPECT_EQ(asked_.back().dialog, "@ColorDlg");
  EXPECT_EQ(field_of(asked_.back(), 187), nullptr) << "entry 0 cannot be chosen";
  EXPECT_EQ(field_of(asked_.back(), IDOK), nullptr);
  answers_ = {cancel()};
  EXPECT_EQ(ChooseColourIndex(view()), -1);
  // A swatch shows its palette colour over the button.
  answers_ = {};
  on_ask_ = [](const DialogRequest& request) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dialog = dynamic_cast<FormDialog*>(w);
      // Finds the open picker among the top-level windows by its type and by the caption the
      // request carries.
      if (!dialog || w->windowTitle().toStdString() != request.prompt) continue;
      QWidget* swatch = dialog->control(192);
      ASSERT_NE(swatch, nullptr);
      // Enlarged so that the pixel in the middle lies well inside the coloured area and not on the
      // button's border.
      swatch->resize(40, 24);
      const QImage picture = swatch->grab().toImage();
      const QColor centre = picture.pixelColor(picture.width() / 2, picture.height() / 2);
      // 192 - 187 = 5. Red is in the lowest byte of a palette entry, then green, then blue, the
      // same order as the stored background colour.
      const uint32_t entry = DISPLAY_PALETTE[5];
      EXPECT_EQ(centre.red(), int(entry & 0xFF));
      EXPECT_EQ(centre.green(), int((entry >> 8) & 0xFF));
      EXPECT_EQ(centre.blue(), int((entry >> 16) & 0xFF));
    }
  };
  // The list of answers is empty, so the picker gets an empty answer, which counts as no choice.
  EXPECT_EQ(ChooseColourIndex(view()), -1);
  on_ask_ = nullptr;
}

}  // namespace
