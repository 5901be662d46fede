// The solar-system option dialogs opened the way the program opens them and
// answered by a script, with the chart's state afterwards; the element
// file written by the element editor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/chart/chart_parameters.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/chart/layer_tables.h"
#include "engine/commands/menu_labels.h"
#include "engine/text/object_names.h"
#include "engine/text/remarks.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/scripted_dialogs.h"
#include "ui/dialogs/button_grid_dialog.h"
#include "ui/dialogs/comet_elements_dialog.h"
#include "ui/dialogs/ephemeris_tracks_dialogs.h"
#include "ui/dialogs/object_class_dialogs.h"
#include "ui/dialogs/planet_options_dialog.h"
#include "ui/dialogs/satellite_pass_dialog.h"
#include "ui/help/help_window.h"

namespace {

using namespace dialog_testing;

// What the dialogs asked of the engine: its commands, and the ephemeris
// runs as id -1 with their two numbers.
std::vector<ChartCall>& calls = chart_calls;
// The fake run returns this for a real run; the call with both numbers 0 returns 0 whatever is
// stored here.
int ephemeris_result = 0;
int pass_result = 0;
std::string pass_pattern;
double pass_values[4] = {};
// Starts at -1, which no check expects, so a search that was never made cannot pass for one with
// the flag at 0.
int pass_sunlit = -1;
int help_windows = 0;

// The information text that a run writes.
void write_remarks(const char* text) {
  // The name has no folder, so the text lands in whatever folder is current. Binary mode keeps the
  // \r\n of the callers as it stands instead of letting a text mode widen the line end. A file
  // that cannot be opened is skipped without a message.
  if (std::FILE* f = std::fopen("remarks.txt", "wb")) {
    std::fputs(text, f);
    std::fclose(f);
  }
}

// Puts fakes in the two service tables so that the dialogs run without the real ephemeris or pass
// search. The fakes note their arguments in the variables above and leave a remarks.txt as a real
// run would, and the tests then compare those notes with what the script typed. The tables are
// global, so they are copied before the change and put back afterwards.
class SolarDialogsTest : public ScriptedDialogTest {
 protected:
  void SetUp() override {
    ScriptedDialogTest::SetUp();
    calls.clear();
    ephemeris_result = 0;
    pass_result = 0;
    // The copies are taken after the base set-up and before the first fake goes in, so TearDown
    // brings back exactly what the base class left.
    saved_labels_ = MENU_LABEL_SERVICES;
    saved_info_ = INFO_TEXT_SERVICES;
    // The lambda captures nothing and reaches its results through variables at file scope. A run
    // is noted as "as_text steps", so a text ephemeris of 7 steps reads "1 7" and a track of 12
    // steps reads "0 12".
    MENU_LABEL_SERVICES.make_ephemeris = [](ChartInfo*, int as_text, int steps) {
      calls.push_back({-1, std::to_string(as_text) + " " + std::to_string(steps)});
      if (as_text) write_remarks("Ephemeris\r\n");
      return as_text == 0 && steps == 0 ? 0 : ephemeris_result;
    };
    INFO_TEXT_SERVICES.search_satellite_passes = [](ChartInfo*, const char* pattern, double days, double altitude,
                                                    double sun, double magnitude, int sunlit) {
      pass_pattern = pattern;
      pass_values[0] = days;
      pass_values[1] = altitude;
      pass_values[2] = sun;
      pass_values[3] = magnitude;
      pass_sunlit = sunlit;
      write_remarks("Passes\r\n");
      return pass_result;
    };
    help_windows = 0;
    // Only the number of windows matters here, so the window itself is ignored. TearDown sets an
    // empty hook again, or later tests would go on counting.
    set_help_window_hook([](HelpWindow&) { ++help_windows; });
    record_chart_actions();
  }
  void TearDown() override {
    MENU_LABEL_SERVICES = saved_labels_;
    INFO_TEXT_SERVICES = saved_info_;
    set_help_window_hook({});
    ScriptedDialogTest::TearDown();
  }
  // Looks for one exact match anywhere in the list, so neither order nor repetition is tested; a
  // test that needs the number of calls has to count them itself.
  static bool called(int id, const std::string& text) {
    for (const ChartCall& c : calls)
      if (c.id == id && c.text == text) return true;
    return false;
  }

  MenuLabelServiceTable saved_labels_;
  InfoTextServiceTable saved_info_;
};

// ---------------------------------------------------------------- the openings

TEST_F(SolarDialogsTest, EachDialogOpenedByItsOpenerWritesTheChartOnlyOnOK) {
  ASSERT_TRUE(started());
  const int h = chart();
  // This points into the chart's own storage: the loop below resets word 9 through it and the
  // checks read it again after a dialog has written there.
  auto* modes = static_cast<int32_t*>(chart_param_ptr(h, PARAM_CLASS_MODE_WORDS));
  auto* colours = static_cast<int32_t*>(chart_param_ptr(h, PARAM_ELEMENT_COLOURS));
  ASSERT_TRUE(modes && colours);
  // The class dialog's Options button of each kind.
  auto options = [&](int kind) {
    // Running the class dialog takes two answers from the script. The first presses button 187,
    // which opens the options dialog of the given kind, and the second answers that inner dialog.
    ObjectClassDialog dialog(view());
    dialog.enable_flags = ObjectClassDialog::ENABLE_OPTIONS;
    dialog.options_kind = kind;
    return dialog.run();
  };
  // One row of the table: how the dialog is opened, what the script answers, and what the chart
  // must hold afterwards. A null message means that no message at all may appear.
  struct Case {
    const char* name;
    std::function<int()> open;
    std::vector<DialogAnswer> answers;
    std::function<void()> check;
    const char* message;  // a message that must have been shown
  };
  // Every row starts from the values set at the top of the loop below, so a row that expects
  // nothing stored checks for those numbers: 1 for the label, 4.0 days, columns 0x7, counts 10 and
  // 20. A row whose OK is refused needs a further cancel, because the dialog stays open and asks
  // again.
  const std::vector<Case> cases = {
      {"asteroid options, OK with changed values",
       [&] { return options(1); },
       {ok({}, {187}), ok({value(553, 1), value(502, 1), entry(471, "12.5")})},
       [&] {
         // Ticking 553 stores 2 in place of the starting 1, and the days are taken because check
         // 502 is ticked in the same answer.
         EXPECT_EQ(chart_param_int(h, PARAM_LABEL_VALUE_1), 2);
         EXPECT_DOUBLE_EQ(chart_param_double(h, PARAM_MOTION_LINE_DAYS), 12.5);
       },
       nullptr},
      {"asteroid options, the line check cleared stores no days",
       [&] { return options(1); },
       {ok({}, {187}), ok({value(502, 0), entry(471, "9")})},
       [&] { EXPECT_DOUBLE_EQ(chart_param_double(h, PARAM_MOTION_LINE_DAYS), 0.0); },
       nullptr},
      {"asteroid options, Cancel",
       [&] { return options(1); },
       {ok({}, {187}), cancel({value(551, 1), entry(471, "3")})},
       [&] {
         // The script did change 551 and the days before cancelling, so the starting values prove
         // that the edits were dropped.
         EXPECT_EQ(chart_param_int(h, PARAM_LABEL_VALUE_1), 1);
         EXPECT_DOUBLE_EQ(chart_param_double(h, PARAM_MOTION_LINE_DAYS), 4.0);
       },
       nullptr},
      {"asteroid options, days that are no number keep it open",
       [&] { return options(1); },
       {ok({}, {187}), ok({entry(471, "many")}), cancel()},
       [&] { EXPECT_DOUBLE_EQ(chart_param_double(h, PARAM_MOTION_LINE_DAYS), 4.0); },
       "takes a number from -1000000 to 1000000; \"many\" is not one."},
      {"comet options change only the days",
       [&] { return options(4); },
       {ok({}, {187}), ok({entry(471, "3")})},
       [&] {
         // The comet kind shares the days with the asteroid kind but must leave the label value at
         // its starting 1.
         EXPECT_EQ(chart_param_int(h, PARAM_LABEL_VALUE_1), 1);
         EXPECT_DOUBLE_EQ(chart_param_double(h, PARAM_MOTION_LINE_DAYS), 3.0);
       },
       nullptr},
      {"galaxy clusters, OK with the second catalogue",
       [&] { return options(3); },
       {ok({}, {187}), ok({value(552, 1)})},
       [&] { EXPECT_EQ((modes[9] >> 3) & 3, 2); },
       nullptr},
      {"ephemeris columns",
       [&] { return OpenEphemColumnsDialog(h, view()); },
       {ok({value(501, 0), value(515, 1), value(530, 1), entry(471, "0.255")})},
       [&] {
         // Check 500 + n stands for bit n - 1. From 0x7, clearing 501 drops bit 0 and leaves 0x6,
         // 515 sets bit 14 and 530 sets bit 29, giving 0x20004006. The cast keeps both sides of
         // the comparison unsigned.
         EXPECT_EQ(static_cast<uint32_t>(chart_param_int(h, PARAM_EPHEM_COLUMNS)),
                   (0x6u & ~1u) | (1u << 14) | (1u << 29));
         // The entry is stored in hundredths and rounded: 0.255 becomes 26, where cutting off
         // would give 25.
         EXPECT_EQ(chart_param_int(h, PARAM_EPHEM_VALUE_2), 26);
       },
       nullptr},
      {"ephemeris columns, Cancel",
       [&] { return OpenEphemColumnsDialog(h, view()); },
       {cancel({value(501, 0)})},
       [&] { EXPECT_EQ(chart_param_int(h, PARAM_EPHEM_COLUMNS), 0x7); },
       nullptr},
      {"ephemeris run",
       [&] { return OpenMakeEphemDialog(h, view()); },
       {ok({entry(471, "2 h"), entry(472, "7")})},
       [&] {
         EXPECT_EQ(chart_param_int(h, PARAM_ANIM_COUNT_1), 7);
         // The step goes to the chart as command 181 with the text as typed, while the number of
         // steps is stored directly and handed to the run.
         EXPECT_TRUE(called(181, "2 h"));
         EXPECT_TRUE(called(-1, "1 7"));
         EXPECT_EQ(help_windows, 1);
       },
       nullptr},
      {"ephemeris run, a count that is no integer keeps it open",
       [&] { return OpenMakeEphemDialog(h, view()); },
       {ok({entry(472, "7.5")}), cancel()},
       [&] {
         // The stored count stays at its starting 10. The next check looks for a run of 7 steps,
         // which is what 7.5 would give if it were cut to an integer.
         EXPECT_EQ(chart_param_int(h, PARAM_ANIM_COUNT_1), 10);
         EXPECT_FALSE(called(-1, "1 7"));
       },
       "Number of steps takes a whole number from 1 to 100000; \"7.5\" is not one."},
      {"tracks: a frequency with its check cleared is stored negated",
       [&] { return OpenTracksDialog(h, view()); },
       {ok({entry(472, "5"), value(501, 0), entry(473, "30"), value(502, 1), entry(474, "4")})},
       [&] {
         // Both signs turn round in this row: 3 becomes -5 because 501 is cleared, and -2 becomes
         // 4 because 502 is ticked. The number survives under the minus sign, so a switched-off
         // track keeps its frequency.
         EXPECT_EQ(chart_param_int(h, PARAM_TRACK_FREQUENCY_1), -5);
         EXPECT_EQ(chart_param_int(h, PARAM_TRACK_FREQUENCY_2), 4);
         EXPECT_EQ(chart_param_int(h, PARAM_ANIM_COUNT_2), 30);
         // OK stores the values but adds no track.
         EXPECT_FALSE(called(-1, "0 30"));
       },
       nullptr},
      {"tracks: Add stores and appends the track",
       [&] { return OpenTracksDialog(h, view()); },
       {ok({entry(473, "12")}, {324})},
       [&] {
         EXPECT_EQ(chart_param_int(h, PARAM_ANIM_COUNT_2), 12);
         // The leading 0 marks a track instead of a text run; button 324 is what sets it off,
         // since a plain OK in the row above makes no such call.
         EXPECT_TRUE(called(-1, "0 12"));
       },
       nullptr},
      {"satellite passes with the defaults",
       [&] { return OpenSatPassDialog(h, view()); },
       {ok({entry(328, "2"), value(501, 0)})},
       [&] {
         // With check 501 cleared the search gets the pattern "*" and no name. Only the 2 days
         // were typed; the altitude, Sun, magnitude and sunlit values are what the dialog offers
         // unasked.
         EXPECT_EQ(pass_pattern, "*");
         EXPECT_DOUBLE_EQ(pass_values[0], 2.0);
         EXPECT_DOUBLE_EQ(pass_values[1], 0.0);
         EXPECT_DOUBLE_EQ(pass_values[2], -6.0);
         EXPECT_DOUBLE_EQ(pass_values[3], 6.0);
         EXPECT_EQ(pass_sunlit, 0);
         EXPECT_EQ(help_windows, 1);
         // Titled by what it searches, with "Only at night" a box of its own,
         // ticked for the Sun-altitude limit.
         EXPECT_EQ(asked_.at(0).prompt, "Satellite passes");
         // This has to be an ASSERT, because the next line dereferences the field and a missing
         // one would crash the test.
         ASSERT_NE(field_of(asked_.at(0), 355), nullptr);
         EXPECT_EQ(field_of(asked_.at(0), 355)->value, 1);
       },
       nullptr},
      {"satellite passes at any time of day",
       [&] { return OpenSatPassDialog(h, view()); },
       {ok({value(355, 0)})},
       [&] { EXPECT_DOUBLE_EQ(pass_values[2], 90.0) << "a pass counts at any altitude of the Sun"; },
       nullptr},
      {"satellite passes, a Sun altitude out of range keeps it open",
       [&] { return OpenSatPassDialog(h, view()); },
       {ok({entry(331, "-100")}), cancel()},
       [&] { EXPECT_TRUE(pass_pattern.empty()); },
       "Sun altitude below (degrees) takes a number from -90 to 90; \"-100\" is not one."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The starting values differ from what the rows store on OK, so a dialog that wrote nothing
    // cannot pass by chance, and no row depends on the one before it.
    set_chart_param_int(h, PARAM_LABEL_VALUE_1, 1);
    set_chart_param_double(h, PARAM_MOTION_LINE_DAYS, 4.0);
    // 0x18 is bits 3 and 4, the two-bit galaxy-cluster setting. Clearing only these leaves the
    // other bits of the word alone; choosing the second catalogue then stores 2 << 3 = 0x10.
    modes[9] &= ~0x18;
    set_chart_param_int(h, PARAM_EPHEM_COLUMNS, 0x7);
    set_chart_param_int(h, PARAM_EPHEM_VALUE_2, 150);
    set_chart_param_int(h, PARAM_ANIM_COUNT_1, 10);
    set_chart_param_int(h, PARAM_ANIM_COUNT_2, 20);
    set_chart_param_int(h, PARAM_TRACK_FREQUENCY_1, 3);
    set_chart_param_int(h, PARAM_TRACK_FREQUENCY_2, -2);
    // The step is kept in days, so this is one hour.
    set_chart_param_double(h, PARAM_TIME_STEP, 1.0 / 24.0);
    calls.clear();
    pass_pattern.clear();
    help_windows = 0;
    // The answers must be in place before the dialog opens, because running it uses them up.
    script(c.answers);
    c.open();
    // An answer left over means that fewer dialogs opened than the row foresaw, for example when a
    // refused OK closed the dialog after all.
    EXPECT_TRUE(answers_.empty()) << "answers left";
    if (c.message) {
      EXPECT_TRUE(said(c.message)) << c.message;
    } else {
      // The text after << is evaluated only when the check fails, and then the list has at least
      // one message, so front() is never called on an empty list.
      EXPECT_TRUE(messages_.empty()) << messages_.front().text.toStdString();
    }
    c.check();
  }
}

TEST_F(SolarDialogsTest, TheDialogsShowWhatTheChartHolds) {
  ASSERT_TRUE(started());
  const int h = chart();
  auto* modes = static_cast<int32_t*>(chart_param_ptr(h, PARAM_CLASS_MODE_WORDS));
  ASSERT_NE(modes, nullptr);

  // Galaxy-cluster setting 0 ticks no radio; setting 3 ticks the third.
  for (int setting : {0, 3}) {
    // Setting 3 gives 3 << 3 = 0x18, both bits on. The mask removes the old setting first, or the
    // value of one pass would mix with that of the next.
    modes[9] = (modes[9] & ~0x18) | (setting << 3);
    ObjectClassDialog dialog(view());
    dialog.enable_flags = ObjectClassDialog::ENABLE_OPTIONS;
    dialog.options_kind = 3;
    script({ok({}, {187}), cancel()});
    dialog.run();
    // asked_[0] is the class dialog and asked_[1] the options dialog it opened. The size is tested
    // with an ASSERT because the next line indexes the second one.
    ASSERT_EQ(asked_.size(), 2u);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(field_of(asked_[1], 550 + k)->value, k == setting ? 1 : 0) << setting;
  }

  // The asteroid options: the days entry follows its check.
  set_chart_param_double(h, PARAM_MOTION_LINE_DAYS, 0.0);
  {
    ObjectClassDialog dialog(view());
    dialog.enable_flags = ObjectClassDialog::ENABLE_OPTIONS;
    dialog.options_kind = 1;
    script({ok({}, {187}), cancel()});
    dialog.run();
    ASSERT_EQ(asked_.size(), 2u);
    // Zero days is how the chart says that there is no motion line, hence the cleared check and
    // the disabled entry.
    EXPECT_EQ(field_of(asked_[1], 502)->value, 0);
    EXPECT_FALSE(field_of(asked_[1], 471)->enabled);
    EXPECT_EQ(field_of(asked_[1], 353)->text, "days");
  }

  // Tracks: -5 is shown as 5 with the check clear; without tracks.uov the
  // clear button is off.
  set_chart_param_int(h, PARAM_TRACK_FREQUENCY_1, -5);
  script({cancel()});
  OpenTracksDialog(h, view());
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(field_of(asked_[0], 472)->text, "5");
  EXPECT_EQ(field_of(asked_[0], 501)->value, 0);
  // The entry is disabled but keeps its number, the other half of storing the negative frequency.
  EXPECT_FALSE(field_of(asked_[0], 472)->enabled);
  EXPECT_FALSE(field_of(asked_[0], 325)->enabled);

  // The time step of one hour is shown as its span.
  set_chart_param_double(h, PARAM_TIME_STEP, 1.0 / 24.0);
  script({cancel()});
  OpenMakeEphemDialog(h, view());
  ASSERT_EQ(asked_.size(), 1u);
  // Only the digit is looked for, so the wording of the unit may change without breaking this
  // test; the whole text is printed on failure.
  EXPECT_NE(field_of(asked_[0], 471)->text.find('1'), std::string::npos) << field_of(asked_[0], 471)->text;

  // A found artificial satellite gives the names.
  set_chart_param_int(h, PARAM_FOUND_TYPE, FOUND_ARTIFICIAL_SATELLITE);
  // Writes straight into the chart's text buffer, which must hold the 11 characters and the
  // closing zero.
  std::strcpy(static_cast<char*>(chart_param_ptr(h, PARAM_FOUND_TEXT)), "ISS (ZARYA)");
  script({cancel()});
  OpenSatPassDialog(h, view());
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(field_of(asked_[0], 329)->text, "ISS (ZARYA)");
  EXPECT_EQ(field_of(asked_[0], 501)->value, 1);
}

TEST_F(SolarDialogsTest, TheMpcOrbitCheckNeedsTheFileAndActsAtOnce) {
  ASSERT_TRUE(started());
  const int h = chart();
  // Each call runs the class dialog and its options once. The answers come by value so that they
  // can be moved into the script.
  auto open_options = [&](std::vector<DialogAnswer> answers) {
    ObjectClassDialog dialog(view());
    dialog.enable_flags = ObjectClassDialog::ENABLE_OPTIONS;
    dialog.options_kind = 1;
    script(std::move(answers));
    dialog.run();
  };
  // Without an orbit file the check is off and a click does nothing.
  open_options({ok({}, {187}), ok({value(319, 1)})});
  ASSERT_EQ(asked_.size(), 2u);
  EXPECT_FALSE(field_of(asked_[1], 319)->enabled);
  // The second answer ended with OK, so the command would have been noted if the click on the
  // disabled check had counted.
  EXPECT_FALSE(called(2182, ""));
  // With one, the check shows parameter 111 and a click runs command 2182
  // while the dialog is open, even when it is then cancelled.
  work_.write("mpcorb.dat", "header\n---------\n");
  set_chart_param_int(h, PARAM_ASTEROID_EPOCH, 1);
  // The parameter is 1, so the check opens ticked and the script clears it, which is a real
  // change. The cancel that follows must not take the command back.
  open_options({ok({}, {187}), cancel({value(319, 0)})});
  ASSERT_EQ(asked_.size(), 2u);
  EXPECT_TRUE(field_of(asked_[1], 319)->enabled);
  EXPECT_EQ(field_of(asked_[1], 319)->value, 1);
  // Once: showing the stored state at opening is no click.
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const ChartCall& c) { return c.id == 2182; }), 1);
}

TEST_F(SolarDialogsTest, RunsThatFindNothingSayWhy) {
  ASSERT_TRUE(started());
  const int h = chart();
  // No object: the ephemeris and tracks openers stop before their dialog.
  MENU_LABEL_SERVICES.make_ephemeris = [](ChartInfo*, int, int) { return -2; };
  script({});
  // The results here are the numbers of the texts that explain the failure. With -2 from the
  // engine both openers give 25, and the empty asked_ shows that no dialog came up.
  EXPECT_EQ(OpenMakeEphemDialog(h, view()), 25);
  EXPECT_EQ(OpenTracksDialog(h, view()), 25);
  EXPECT_TRUE(asked_.empty());
  // A failed run and a search without passes name their texts.
  MENU_LABEL_SERVICES.make_ephemeris = [](ChartInfo*, int as_text, int) { return as_text ? -1 : 0; };
  // Fails only when text is asked for. The call with 0 still succeeds, so the dialog opens and the
  // failure comes from the run itself.
  script({ok()});
  EXPECT_EQ(OpenMakeEphemDialog(h, view()), 216);
  pass_result = 1;
  script({ok()});
  EXPECT_EQ(OpenSatPassDialog(h, view()), 1402);
}

TEST_F(SolarDialogsTest, TheButtonGridPicksAZoomLevelOrABody) {
  ASSERT_TRUE(started());
  const int h = chart();
  // Starts at level 3 so that the change to 5 below can be seen.
  set_zoom(h, 3, 0);
  // Mode 0: the button of the current level has the focus; 2004 is level 5.
  script({ok({}, {2004})});
  // The second argument chooses the grid: 19 gives the zoom levels and 29 the bodies. The result
  // is 1 when a button was taken and 0 when the grid was left without a choice.
  EXPECT_EQ(OpenButtonGridDialog(h, 19, view()), 1);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].dialog, "@SelLevelDlg");
  EXPECT_EQ(asked_[0].fields.size(), 21u);
  // The cancel button reads in full, whatever padding the text has.
  EXPECT_EQ(field_of(asked_[0], 1999)->text, guarded_get_text_ptr(801));
  EXPECT_DOUBLE_EQ(chart_param_double(h, PARAM_ZOOM_LEVEL), 5.0);
  // The cancel button (1999) leaves the zoom as it is.
  script({ok({}, {1999})});
  EXPECT_EQ(OpenButtonGridDialog(h, 19, view()), 0);
  EXPECT_DOUBLE_EQ(chart_param_double(h, PARAM_ZOOM_LEVEL), 5.0);

  // Mode 1: 45 buttons, names cut before " ("; button 3 finds body 3.
  struct Find {
    int code;
    std::string text;
  };
  // The lambdas below capture nothing and can use these lists only because they are static. A
  // static list also outlives the test, so it is emptied first in case the test runs again.
  static std::vector<Find> finds;
  finds.clear();
  DISPATCH.get_object_position = [](int, int code, const char* text, double position[2]) {
    finds.push_back({code, text});
    // A position that is easy to recognise, so that the centring below can be traced back to this
    // lookup.
    position[0] = -1.0;
    position[1] = 0.5;
    return 0;
  };
  static double centred[2];
  DISPATCH.set_chart_centre = [](int, const double position[2], int frame) {
    centred[0] = position[0];
    // The second slot takes the frame and not the second coordinate, so the later check for 1.0 is
    // about the frame, and the 0.5 is not checked.
    centred[1] = frame;
    return 0;
  };
  script({ok({}, {2003})});
  EXPECT_EQ(OpenButtonGridDialog(h, 29, view()), 1);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].dialog, "@FindPlDlg");
  EXPECT_EQ(asked_[0].fields.size(), 45u);
  for (const DialogField& f : asked_[0].fields) EXPECT_EQ(f.text.find(" ("), std::string::npos) << f.text;
  ASSERT_EQ(finds.size(), 1u);
  // Button 2003 is 2000 plus the body number: the number travels as the text "3", and the code
  // 4142 is the kind of lookup.
  EXPECT_EQ(finds[0].code, 4142);
  EXPECT_EQ(finds[0].text, "3");
  EXPECT_DOUBLE_EQ(centred[0], -1.0);
  EXPECT_DOUBLE_EQ(centred[1], 1.0);
  // The layout: the widest column and the lowest row give the size.
  int c = 0, r = 0;
  // 44 is the last of the 45 buttons, counted from 0.
  ButtonGridDialog::body_cell(44, c, r);
  EXPECT_EQ(c, 37);
  EXPECT_EQ(r, 34);
  ButtonGridDialog grid(1, -1, view());
  const int w = grid.fontMetrics().averageCharWidth();
  // The width is 37 + 2 + 8 = 47 average characters of the dialog's own font, so it follows the
  // font instead of a fixed number of pixels.
  EXPECT_EQ(grid.width(), (37 + 2 + 8) * w);
  picture(&grid, "FindPlDlg");
  ButtonGridDialog levels(0, 2, view());
  picture(&levels, "SelLevelDlg");
}

// ---------------------------------------------------------------- planet maps

TEST_F(SolarDialogsTest, PlanetMapScrollBarsCarryContrastAndBrightness) {
  ASSERT_TRUE(started());
  // One dialog object serves all three runs, so each run opens with the limits the one before it
  // left: the cancel keeps 40 and 200, the OK replaces them.
  PlanetMapOptionsDialog dialog(view());
  dialog.body = 5;
  dialog.usable_maps = 1;
  dialog.lo = 40;
  dialog.hi = 200;
  script({cancel()});
  dialog.run();
  ASSERT_EQ(asked_.size(), 1u);
  // 317 = 256 - (hi - lo), 318 = 256 - (lo + hi) / 2.
  EXPECT_EQ(dialog.scroll_position(317), 96);
  EXPECT_EQ(dialog.scroll_position(318), 136);
  EXPECT_TRUE(field_of(asked_[0], 553)->enabled);
  EXPECT_FALSE(field_of(asked_[0], 554)->enabled);
  EXPECT_EQ(field_of(asked_[0], 553)->text, "Map &1");
  EXPECT_EQ(asked_[0].prompt, get_solar_body_name(5));
  // Moves while it is open are clamped to 0..256.
  on_ask_ = [&](const DialogRequest&) {
    dialog.OnHScroll(317, PlanetMapOptionsDialog::PAGE_RIGHT);
    dialog.OnHScroll(317, PlanetMapOptionsDialog::LINE_LEFT);
    // From 96, a page right and a line left together come to 31 further.
    EXPECT_EQ(dialog.scroll_position(317), 127);
    dialog.OnHScroll(318, PlanetMapOptionsDialog::FAR_RIGHT);
    dialog.OnHScroll(318, PlanetMapOptionsDialog::LINE_RIGHT);
    EXPECT_EQ(dialog.scroll_position(318), 256);
  };
  // OK: c = 256 - 127 = 129, b = 0, lo = b - c / 2, hi = b + c / 2.
  script({ok()});
  ASSERT_EQ(dialog.run(), IDOK);
  // Without this the next run would move the bars and repeat the checks. The hook also holds a
  // reference to the local dialog and must not outlive it.
  on_ask_ = {};
  // 129 / 2 is 64 in integer division, so the limits are 0 - 64 and 0 + 64. Their distance is 128,
  // one less than the 129 of the bar, and the lower limit may be negative.
  EXPECT_EQ(dialog.lo, -64);
  EXPECT_EQ(dialog.hi, 64);
  // The longitude of body 5 is 0..360.
  script({ok({entry(473, "400")}), cancel()});
  EXPECT_EQ(dialog.run(), IDCANCEL);
  EXPECT_TRUE(said("Great Red Spot longitude takes a number from 0 to 360; \"400\" is not one."));
  picture(&dialog, "PlanetMapDlg");
}

// ---------------------------------------------------------------- the element editor

// An element file with the count and the lines given.
void write_elements(const testing_support::TempDir& dir, const std::vector<std::string>& lines) {
  // The first line is the number of records, so record i, counted from 0, stands on line i + 1 of
  // the file.
  std::string text = std::to_string(lines.size()) + "\r\n";
  for (const std::string& l : lines) text += l + "\r\n";
  dir.write("comets.dat", text);
}
// Drops the \r of each line so that the checks can compare plain text. The line end after the last
// record adds no empty entry.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

// A complete and valid asteroid; the tests change single fields of it. Its 2.5 is the semi-major
// axis, which the record turns into a perihelion distance.
CometEntry asteroid_entry() {
  CometEntry e;
  e.asteroid = true;
  e.name = "(99999) Testa";
  e.date = "27.0 Oct 2026";
  e.m = 120.5;
  e.q = 2.5;
  e.e = 0.2;
  e.i = 10.0;
  e.peri = 30.0;
  e.node = 80.0;
  e.h = 12.3;
  e.g = 0.15;
  return e;
}

TEST(CometRecordTest, TheRecordHasItsColumnsAndQFromA) {
  // The month words are language texts, whose working copy lands in the
  // current folder.
  testing_support::TempDir dir;
  // Declared after the folder and so destroyed before it: the current folder is left before the
  // temporary one is removed.
  testing_support::ScopedCurrentDir here(dir.path());
  const std::string line = format_comet_record(asteroid_entry(), "");
  // Column 152 holds the letter of the kind, so a shorter line must stop the test before it is
  // indexed.
  ASSERT_GT(line.size(), 152u);
  EXPECT_EQ(line[152], 'A');
  EXPECT_EQ(line.substr(0, 13), "(99999) Testa");
  double day, m, q, e;
  int month;
  long year;
  // The name takes columns 0 to 41 and the numbers begin at 42. All six have to be read before any
  // is compared, since the variables start without a value.
  ASSERT_EQ(std::sscanf(line.c_str() + 42, "%lf %d %ld %lf %lf %lf", &day, &month, &year, &m, &q, &e), 6);
  EXPECT_EQ(month, 10);
  EXPECT_EQ(year, 2026);
  // q = (1 - e) a.
  EXPECT_DOUBLE_EQ(q, 2.0);
  // A comet keeps q as typed and has no letter.
  CometEntry comet = asteroid_entry();
  comet.asteroid = false;
  const std::string c = format_comet_record(comet, "");
  EXPECT_EQ(c[152], ' ');
  // The sum is the offset 72: the name's 42 columns, the day 9, the month 2 and the year 4, each
  // with a blank after it, then a field of 12. The number is right-aligned in 11 columns with
  // seven decimals.
  EXPECT_EQ(c.substr(42 + 9 + 1 + 2 + 1 + 4 + 1 + 12, 11), "  2.5000000");
}

TEST(CometRecordTest, MonthWordsMatchInTheirFirstThreeLetters) {
  // The month words are language texts, whose working copy lands in the
  // current folder.
  testing_support::TempDir dir;
  testing_support::ScopedCurrentDir here(dir.path());
  // Three letters decide, in either case, so "Dec." passes with its full stop. "Ma" is too short,
  // "Mai" differs in its third letter, and a date without a year is refused.
  struct Case {
    const char* date;
    int month;  // -1: refused
  } cases[] = {
      {"1.5 January 2027", 1}, {"1.5 jan 2027", 1}, {"3 DECEMBER 1999", 12}, {"3 Dec. 1999", 12},
      {"3 Ma 2000", -1},       {"3 Mai 2000", -1},  {"3 Foo 2000", -1},      {"3 March", -1},
  };
  for (const Case& c : cases) {
    double day;
    int month = 0;
    long year;
    const bool ok = parse_comet_date(c.date, day, month, year);
    // The month is looked at only after success, so a refusal counts as -1 whatever was left in
    // the variable.
    EXPECT_EQ(ok ? month : -1, c.month) << c.date;
  }
}

TEST(CometRecordTest, WritingAppendsReplacesAndKeepsTheOldRecordsExtras) {
  testing_support::TempDir dir;
  testing_support::ScopedCurrentDir here(dir.path());
  CometEntry comet = asteroid_entry();
  comet.asteroid = false;
  comet.name = "C/2026 A1 (Test)";
  std::string periodic = format_comet_record(comet, "");
  // The formatter leaves this column blank for a comet, so the P can come back in the checks only
  // by being carried over from the old record.
  periodic[152] = 'P';
  periodic += " Range: 2020 1 1 2030 1 1";
  // The 9 characters of the name and 32 blanks fill columns 0 to 40, so the reference with its
  // leading blank starts at 41, where the checks look for it.
  const std::string table = std::string("1P/Halley") + std::string(32, ' ') + " @halley.txt";
  struct Case {
    const char* name;
    // Counts from 0. Both -1 and the number of records mean append; a smaller index replaces that
    // record.
    int index;
    bool asteroid;
    std::function<void(const std::vector<std::string>&)> check;
  };
  const std::vector<Case> cases = {
      {"a new record is appended and the count raised", -1, true,
       [](const std::vector<std::string>& l) {
         // The count line and four records: the three written below and the new one.
         ASSERT_EQ(l.size(), 5u);
         EXPECT_EQ(l[0], "4");
         EXPECT_EQ(l[1].substr(0, 3), "one");
         EXPECT_EQ(l[4].substr(0, 13), "(99999) Testa");
       }},
      {"the index of the count appends too", 3, true,
       [](const std::vector<std::string>& l) {
         ASSERT_EQ(l.size(), 5u);
         EXPECT_EQ(l[0], "4");
         EXPECT_EQ(l[3].substr(41), " @halley.txt");
         EXPECT_EQ(l[4].substr(0, 13), "(99999) Testa");
       }},
      {"an old record is replaced", 0, true,
       [](const std::vector<std::string>& l) {
         ASSERT_EQ(l.size(), 4u);
         EXPECT_EQ(l[0], "3");
         EXPECT_EQ(l[1].substr(0, 13), "(99999) Testa");
         EXPECT_EQ(l[3].substr(41), " @halley.txt");
       }},
      {"a periodic comet keeps its P and its window", 1, false,
       [](const std::vector<std::string>& l) {
         ASSERT_EQ(l.size(), 4u);
         EXPECT_EQ(l[2][152], 'P');
         EXPECT_NE(l[2].find(" Range: 2020 1 1 2030 1 1"), std::string::npos);
         EXPECT_EQ(l[2].substr(0, 13), "(99999) Testa");
       }},
      {"a table record keeps its reference", 2, false,
       [](const std::vector<std::string>& l) {
         ASSERT_EQ(l.size(), 4u);
         // Only the name part is replaced here; the rest of the line must still be the reference
         // and not a set of elements.
         EXPECT_EQ(l[3].substr(0, 13), "(99999) Testa");
         EXPECT_EQ(l[3].substr(41), " @halley.txt");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case changes the file, so it is written afresh. The now_comt.dat beside it is a dummy
    // that a successful write must remove.
    write_elements(dir, {"one", periodic, table});
    dir.write("now_comt.dat", "x");
    CometEntry e = asteroid_entry();
    e.asteroid = c.asteroid;
    ASSERT_EQ(write_comet_record(e, c.index), 0);
    c.check(lines_of(testing_support::read_file(dir.file("comets.dat"))));
    EXPECT_FALSE(std::filesystem::exists(dir.file("now_comt.dat")));
  }
  // A bad month writes nothing; no file gives -1; delete lowers the count.
  write_elements(dir, {"one", "two"});
  CometEntry bad = asteroid_entry();
  bad.date = "1 Foo 2026";
  EXPECT_EQ(write_comet_record(bad, -1), -1);
  // Compared byte for byte, so the count, the records and the \r\n line ends must all be
  // untouched.
  EXPECT_EQ(testing_support::read_file(dir.file("comets.dat")), "2\r\none\r\ntwo\r\n");
  EXPECT_EQ(delete_comet_record(0), 0);
  EXPECT_EQ(testing_support::read_file(dir.file("comets.dat")), "1\r\ntwo\r\n");
  // One record is left, so the only valid index is 0. Unlike writing, deleting does not accept the
  // index of the count.
  EXPECT_EQ(delete_comet_record(1), -1);
  std::filesystem::remove(dir.file("comets.dat"));
  EXPECT_EQ(write_comet_record(asteroid_entry(), -1), -1);
  EXPECT_FALSE(std::filesystem::exists(dir.file("comets.dat")));
}

TEST_F(SolarDialogsTest, TheElementEditorRefusesABadMonthAndDeletesAfterAsking) {
  ASSERT_TRUE(started());
  // Labels and help come from the program's own help file.
  {
    CometElementsDialog dialog(view());
    dialog.entry = asteroid_entry();
    dialog.entry.date = "27.0 Foo 2026";
    // The first OK is refused for the month "Foo" and the dialog asks again; the second answer
    // types the date that passes.
    script({ok(), ok({entry(472, "27.0 Oct 2026")})});
    ASSERT_EQ(dialog.run(), IDOK);
    EXPECT_EQ(asked_.size(), 2u);
    EXPECT_TRUE(said("Please enter the date as day, month name and year"));
    EXPECT_EQ(dialog.entry.date, "27.0 Oct 2026");
    // The first request shows the dialog as it opened, before the correction.
    const DialogRequest& shown = asked_[0];
    EXPECT_EQ(field_of(shown, 352)->text, "Epoch date (day month year)");
    EXPECT_EQ(field_of(shown, 354)->text, "Semi-major axis a (AU)");
    EXPECT_TRUE(field_of(shown, 473)->enabled);
    // No record was given to this dialog, so there is nothing to delete and the button is off.
    EXPECT_FALSE(field_of(shown, 3)->enabled);
    EXPECT_EQ(field_of(shown, 3)->text, "Delete element ");
    EXPECT_NE(field_of(shown, 361)->text.find("name of the comet"), std::string::npos);
    // The date of an asteroid is its epoch (section 2), its 474 holds a (6).
    EXPECT_EQ(dialog.help_section_of(472), 2);
    EXPECT_EQ(dialog.help_section_of(474), 6);
    dialog.show_help(6);
    EXPECT_NE(dialog.text(361).find("semi-major axis"), std::string::npos);
    picture(&dialog, "AddCometDlg");
  }
  {
    CometElementsDialog dialog(view());
    dialog.entry = asteroid_entry();
    dialog.entry.asteroid = false;
    script({cancel()});
    dialog.run();
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(field_of(asked_[0], 352)->text, "Perihelion date (day month year)");
    EXPECT_EQ(field_of(asked_[0], 354)->text, "Perihelion distance q (AU)");
    // Field 473 belongs to asteroids only, and the labels and help sections of the shared fields
    // change with the kind as well.
    EXPECT_FALSE(field_of(asked_[0], 473)->enabled);
    EXPECT_EQ(dialog.help_section_of(472), 3);
    EXPECT_EQ(dialog.help_section_of(474), 5);
    // Out of range: an inclination of 200.
    script({ok({entry(476, "200")}), cancel()});
    EXPECT_EQ(dialog.run(), IDCANCEL);
    EXPECT_TRUE(said("Inclination i (degrees) takes a number from 0 to 180; \"200\" is not one."));
  }
  // Delete: No keeps the file, Yes drops the record and ends with code 3.
  write_elements(work_, {"first", "second", "third"});
  // No comes first because both passes use the same file: it must still hold three records when
  // Yes removes the second.
  for (bool yes : {false, true}) {
    CometElementsDialog dialog(view());
    dialog.entry = asteroid_entry();
    dialog.record = 1;
    // The button press raises the question, which takes its answer from the second list. After No
    // the dialog is still open and the cancel closes it.
    script({cancel({}, {3})}, {yes});
    dialog.run();
    ASSERT_EQ(questions_.size(), 1u);
    EXPECT_EQ(questions_[0], "Delete second?");
    // Zero means that the dialog ended without deleting, so a caller can tell a removed record
    // from a plain cancel.
    EXPECT_EQ(dialog.ended_with, yes ? CometElementsDialog::DELETED : 0);
    EXPECT_EQ(read_work("comets.dat"), yes ? "2\r\nfirst\r\nthird\r\n" : "3\r\nfirst\r\nsecond\r\nthird\r\n");
  }
}

}  // namespace
