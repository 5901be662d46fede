// The legend, markings, grid spacing, formats and orientation dialogs,
// opened by their commands and answered by a script; the chart's
// parameters afterwards.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "engine/chart/marking_records.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/text/text_formats.h"
#include "tests/ui/scripted_dialogs.h"
#include "ui/dialogs/legend_grid_dialogs.h"

namespace {

using namespace dialog_testing;
using Asked = std::vector<DialogRequest>;
using Messages = std::vector<shell_testing::Message>;

// Runs the program's display dialogs without a user: a command opens a dialog, scripted answers
// fill and close it, and the chart's parameters, marking records and picture show what was stored.
// The first test walks a table of openings over one shared chart, the second follows the markings
// dialog into the dialogs nested under it, and the third compares drawn pictures and starts the
// program again. Answers are used up in the order in which the dialogs ask, so a nested dialog's
// answer stands after its parent's, and the recorded questions keep the same order.
constexpr int32_t kLegendShown = 0x4000;

// Holds one marking's record as the engine hands it out. The tests below rely on these places:
// word 1 is the epoch's letter, 2 the frame, 3 the way of drawing with 0 for off, 4 the Auto mark,
// 5 the colour, 6 and 7 the two spacings. set_marking gets no marking number beside the words, so
// a record is read, changed in a few words and put back whole.
struct Marking {
  int32_t words[8] = {};
  double epoch = 0.0;
};
Marking marking(int h, int k) {
  Marking m;
  m.epoch = get_marking(h, k, m.words);
  return m;
}
// Only an answer of exactly 1 counts as on. The call also wants a place for the colour, which is
// dropped here.
bool marking_on(int h, int k) {
  int32_t* colour = nullptr;
  return get_marking_state(h, k, &colour) == 1;
}

class DisplayDialogs2Test : public ScriptedDialogTest {};

// One opening of a dialog: the chart set up, the script, and what must hold
// afterwards (for the dialog's first question and for the chart).
struct Opening {
  const char* name;
  int command;
  std::function<void(int h)> prepare;
  // Gives one answer for each question the opening leads to, in the order asked. A dialog that
  // refuses its input and asks again, or that opens another, needs a second answer.
  std::function<std::vector<DialogAnswer>(int h)> answers;
  // Sees each dialog as it stood when it asked, so the fields show what prepare set and not what
  // the answer changed. The chart is read after the dialog has ended.
  std::function<void(int h, const Asked& asked, const Messages& messages)> check;
};

TEST_F(DisplayDialogs2Test, EachDialogOpenedByItsCommand) {
  ASSERT_TRUE(started());
  const std::vector<Opening> openings = {
      {"legend: OK with changed items and layout", 144,
       [](int h) {
         // Bit 5 set (its item hidden), bits 6 and 7 clear, bit 10 set, bit
         // 16 (check 140) set, and a bit above the checks.
         set_chart_param_int(h, PARAM_LEGEND_FLAGS, 0x20 | 0x400 | 0x10000 | 0x400000);
         set_chart_param_int(h, PARAM_LEGEND_VALUE_2, 0);
         // The legend starts hidden, so the flag found set afterwards must come from the dialog.
         set_chart_param_int(h, PARAM_DISPLAY_FLAGS, chart_param_int(h, PARAM_DISPLAY_FLAGS) & ~kLegendShown);
       },
       [](int) {
         // Ticking 130 has to clear bit 5, since that bit hides its item, while 125 and 140 follow
         // bits 0 and 16 directly. The start value 0x410420 thus loses 0x20 and 0x10000 and gains
         // 0x1, which leaves 0x400401.
         return std::vector<DialogAnswer>{ok({value(125, 1), value(130, 1), value(140, 0), value(560, 1),
                                               value(556, 1), value(554, 1), value(307, 1)})};
       },
       [](int h, const Asked& asked, const Messages&) {
         const DialogRequest& shown = asked.at(0);
         EXPECT_EQ(shown.dialog, "@LegendDlg");
         EXPECT_EQ(field_of(shown, 130)->value, 0) << "bit 5 set shows a clear box";
         EXPECT_EQ(field_of(shown, 131)->value, 1) << "bit 6 clear shows a ticked box";
         EXPECT_EQ(field_of(shown, 132)->value, 1);
         EXPECT_EQ(field_of(shown, 135)->value, 0) << "check 135 is bit 11, not bit 10";
         EXPECT_EQ(field_of(shown, 140)->value, 1) << "check 140 is bit 16";
         EXPECT_EQ(field_of(shown, 558)->value, 1);
         EXPECT_EQ(field_of(shown, 558)->text, "Left");
         EXPECT_EQ(field_of(shown, 554)->text, "Horizontal");
         EXPECT_EQ(field_of(shown, 125)->text, "&Date and time") << "the last four characters cut";
         // The three atlas-page items name their atlases (bits 8, 9 and 15).
         EXPECT_EQ(field_of(shown, 133)->text, "2&6-chart atlas");
         EXPECT_EQ(field_of(shown, 134)->text, "&473-chart atlas");
         EXPECT_EQ(field_of(shown, 139)->text, "516-chart atlas ") << "\"page\" is cut, the legend shows it";
         EXPECT_EQ(chart_param_int(h, PARAM_LEGEND_FLAGS), 0x1 | 0x400 | 0x400000)
             << "bit 0 set, bit 5 cleared, bit 16 cleared; bit 10 and the bits above kept";
         // Three radio groups share this one number. The start value 0 showed 558 ticked, and 560,
         // two further on, gives the 2; with 1 from each of the other two groups the sum is (4 +
         // 2) * 2 + 1 = 13.
         EXPECT_EQ(chart_param_int(h, PARAM_LEGEND_VALUE_2), ((1 * 4 + 2) * 2) + 1);
         EXPECT_TRUE(chart_param_int(h, PARAM_DISPLAY_FLAGS) & kLegendShown);
       }},
      {"legend: OK untouched keeps all 32 bits", 144,
       [](int h) {
         // -1 sets bits that have no box in the dialog as well. OK must therefore change single
         // bits in the old word; a word rebuilt from the boxes alone would lose the rest.
         set_chart_param_int(h, PARAM_LEGEND_FLAGS, -1);
         // 13 is the packed value worked out in the opening before, so radio 556 has to show
         // ticked again.
         set_chart_param_int(h, PARAM_LEGEND_VALUE_2, 13);
       },
       [](int) { return std::vector<DialogAnswer>{ok()}; },
       [](int h, const Asked& asked, const Messages&) {
         for (int id : {130, 131, 132}) EXPECT_EQ(field_of(asked.at(0), id)->value, 0) << id;
         EXPECT_EQ(field_of(asked.at(0), 556)->value, 1);
         EXPECT_EQ(chart_param_int(h, PARAM_LEGEND_FLAGS), -1);
         EXPECT_EQ(chart_param_int(h, PARAM_LEGEND_VALUE_2), 13);
       }},
      {"legend: captions added and cleared, then Cancel", 144,
       [](int h) {
         // A null text empties the caption list, so the first clear in the dialog finds nothing.
         // The check makes the same call again and expects 679, the answer for a list that is
         // already empty.
         add_chart_caption(h, nullptr);
         set_chart_param_int(h, PARAM_LEGEND_FLAGS, 0);
       },
       [](int) {
         // The legend dialog presses clear, add and clear before it cancels. The first clear gives
         // the message, the add asks for a text and takes the second answer, and the last clear
         // removes that caption without a word. The tick on 125 must be lost with Cancel.
         return std::vector<DialogAnswer>{cancel({value(125, 1)}, {201, 200, 201}), typed("M 31 tonight")};
       },
       [](int h, const Asked& asked, const Messages& messages) {
         ASSERT_EQ(messages.size(), 1u) << "only the first clear found no captions";
         // Titled by the item whose dialog asks.
         EXPECT_EQ(messages[0].title.toStdString(), "Legend");
         EXPECT_EQ(messages[0].text.toStdString(), "There are no captions to clear.");
         EXPECT_EQ(asked.size(), 2u);
         EXPECT_EQ(asked.at(1).prompt, "Caption text:");
         EXPECT_EQ(add_chart_caption(h, nullptr), 679) << "the added caption was cleared again";
         EXPECT_EQ(chart_param_int(h, PARAM_LEGEND_FLAGS), 0) << "Cancel";
       }},
      {"formats: OK with other units and a typed epoch", 2509,
       [](int h) {
         // 0x100 is set beside the three format choices to see it go: OK stores just the bits of
         // the new choices.
         set_chart_param_int(h, PARAM_FORMAT_FLAGS_1, (2 << RA_STYLE_SHIFT) | ANGLE_SECONDS | ANGLE_SIGNED | 0x100);
         // Three choices packed as 16, 4 and 1: here one of each, 21 in all, which ticks 315, 565
         // and 568. The answer picks 314, 566 and 569, and these give 0 * 16 + 2 * 4 + 2 = 10.
         set_chart_param_int(h, PARAM_FORMAT_FLAGS_2, 16 + 4 + 1);
         // A small letter is accepted from the chart and from the user: 'j' with 2000.0 shows as
         // "J2000.0", and the typed "b1900" is stored as 'B' with 1900.0.
         set_chart_param_int(h, PARAM_DEFAULT_EPOCH_KIND, 'j');
         set_chart_param_double(h, PARAM_DEFAULT_EPOCH, 2000.0);
       },
       [](int) {
         return std::vector<DialogAnswer>{
             ok({value(552, 1), value(555, 1), value(562, 1), value(501, 1), value(561, 1),
                 entry(FormatsDialog::EPOCH_EDIT, "b1900"), value(566, 1), value(569, 1), value(314, 1)})};
       },
       [](int h, const Asked& asked, const Messages&) {
         const DialogRequest& shown = asked.at(0);
         EXPECT_EQ(shown.dialog, "@AltAzDlg");
         EXPECT_EQ(field_of(shown, 554)->value, 1) << "h m s";
         EXPECT_EQ(field_of(shown, 557)->value, 1) << "d m s";
         EXPECT_EQ(field_of(shown, 563)->value, 1) << "+/-";
         EXPECT_EQ(field_of(shown, 558)->value, 1) << "J2000.0";
         EXPECT_EQ(field_of(shown, FormatsDialog::EPOCH_EDIT)->text, "J2000.0");
         EXPECT_EQ(field_of(shown, 565)->value, 1);
         EXPECT_EQ(field_of(shown, 568)->value, 1);
         EXPECT_EQ(field_of(shown, 315)->value, 1) << "imperial";
         EXPECT_EQ(field_of(shown, 551)->text, "&degrees") << "a slice of text 1174";
         EXPECT_EQ(field_of(shown, 353)->text, "Epoch");
         char ra[64], dec[64];
         // The example line must match the formats the chart had on opening, not those picked in
         // the answer, because the question was recorded before the answer. The engine's own
         // formatters make the expected text, so the check does not depend on their exact layout.
         const int word = (2 << RA_STYLE_SHIFT) | ANGLE_SECONDS | ANGLE_SIGNED;
         format_ra(ra, sizeof ra, -123.69679166666664, word, 1.0 / 36000.0);
         format_angle(dec, sizeof dec, 2.953575, word, 1.0 / 36000.0);
         EXPECT_EQ(field_of(shown, 356)->text, std::string("Example:  ") + ra + "  " + dec);
         EXPECT_EQ(chart_param_int(h, PARAM_FORMAT_FLAGS_1), RA_DECIMAL_HOURS | ANGLE_LEADING_ZEROS)
             << "the other bits cleared";
         EXPECT_EQ(chart_param_int(h, PARAM_FORMAT_FLAGS_2), 0 * 16 + 2 * 4 + 2);
         EXPECT_EQ(chart_param_int(h, PARAM_DEFAULT_EPOCH_KIND), 'B');
         EXPECT_EQ(chart_param_double(h, PARAM_DEFAULT_EPOCH), 1900.0);
       }},
      {"formats: digits only keep the epoch letter", 2509,
       [](int h) {
         set_chart_param_int(h, PARAM_DEFAULT_EPOCH_KIND, 'B');
         set_chart_param_double(h, PARAM_DEFAULT_EPOCH, 1950.0);
       },
       [](int) {
         // "1975.5" brings no letter, so the stored 'B' has to stay while the year moves from
         // 1950.0 to 1975.5.
         return std::vector<DialogAnswer>{ok({value(561, 1), entry(FormatsDialog::EPOCH_EDIT, "1975.5")})};
       },
       [](int h, const Asked& asked, const Messages&) {
         EXPECT_EQ(field_of(asked.at(0), 559)->value, 1) << "B1950.0";
         EXPECT_EQ(chart_param_int(h, PARAM_DEFAULT_EPOCH_KIND), 'B');
         EXPECT_EQ(chart_param_double(h, PARAM_DEFAULT_EPOCH), 1975.5);
       }},
      {"formats: Cancel; the epoch of date shows no text", 2509,
       [](int h) {
         set_chart_param_int(h, PARAM_FORMAT_FLAGS_1, 0x1234);
         set_chart_param_int(h, PARAM_DEFAULT_EPOCH_KIND, 'd');
         // The epoch field is empty for this kind, and the empty text must not wipe the stored
         // year.
         set_chart_param_double(h, PARAM_DEFAULT_EPOCH, 1234.0);
       },
       [](int) { return std::vector<DialogAnswer>{cancel({value(551, 1)})}; },
       [](int h, const Asked& asked, const Messages&) {
         EXPECT_EQ(field_of(asked.at(0), 560)->value, 1);
         EXPECT_EQ(field_of(asked.at(0), FormatsDialog::EPOCH_EDIT)->text, "");
         EXPECT_EQ(chart_param_int(h, PARAM_FORMAT_FLAGS_1), 0x1234);
         EXPECT_EQ(chart_param_int(h, PARAM_DEFAULT_EPOCH_KIND), 'D') << "upper-cased when the dialog opened";
         EXPECT_EQ(chart_param_double(h, PARAM_DEFAULT_EPOCH), 1234.0);
       }},
      {"orientation: OK with a new angle", 146,
       [](int h) {
         // Inversion n ticks radio 101 + n and zenith mode m ticks radio 105 + m: 1 and 2 show as
         // 102 and 107, and the answer's 104 and 105 come back as 3 and 0.
         set_chart_param_int(h, PARAM_INVERSION, 1);
         set_chart_param_int(h, PARAM_ZENITH_MODE, 2);
         // The chart keeps radians and the dialog shows degrees: 0.5 appears as about 28.648, and
         // the typed "-90" is stored as minus half of pi.
         set_chart_param_double(h, PARAM_INVERSION_ANGLE, 0.5);
       },
       [](int) {
         return std::vector<DialogAnswer>{ok({value(104, 1), value(105, 1), entry(119, "-90")})};
       },
       [](int h, const Asked& asked, const Messages&) {
         const DialogRequest& shown = asked.at(0);
         EXPECT_EQ(shown.dialog, "@InvDlg");
         EXPECT_EQ(field_of(shown, 102)->value, 1);
         EXPECT_EQ(field_of(shown, 107)->value, 1);
         EXPECT_NEAR(std::atof(field_of(shown, 119)->text.c_str()), 0.5 * 180.0 / std::numbers::pi, 1e-9);
         EXPECT_EQ(field_of(shown, 120)->text, "Rotate") << "text 91 up to its first blank";
         // Inversion 1 is a negative scale (the chart turned round), 2 the RA
         // direction mirrored (left to right), 3 both (top to bottom).
         EXPECT_EQ(field_of(shown, 102)->text, "Turned round");
         EXPECT_EQ(field_of(shown, 103)->text, "Mirror left to right");
         EXPECT_EQ(field_of(shown, 104)->text, "Mirror top to bottom");
         EXPECT_EQ(chart_param_int(h, PARAM_INVERSION), 3);
         EXPECT_EQ(chart_param_int(h, PARAM_ZENITH_MODE), 0);
         EXPECT_DOUBLE_EQ(chart_param_double(h, PARAM_INVERSION_ANGLE), -std::numbers::pi / 2.0);
       }},
      {"orientation: an angle that is no number is refused", 146,
       [](int h) { set_chart_param_double(h, PARAM_INVERSION_ANGLE, 0.25); },
       [](int) {
         // The refused text uses up the first answer and the dialog asks again, so a Cancel must
         // follow to end it.
         return std::vector<DialogAnswer>{ok({entry(119, "ten")}), cancel()};
       },
       [](int h, const Asked& asked, const Messages& messages) {
         EXPECT_EQ(asked.size(), 2u) << "the dialog stays open";
         ASSERT_EQ(messages.size(), 1u);
         EXPECT_EQ(messages[0].text.toStdString(), "Rotate takes a number from -360 to 360; \"ten\" is not one.");
         EXPECT_EQ(chart_param_double(h, PARAM_INVERSION_ANGLE), 0.25);
       }},
  };
  // One chart serves the whole table, and an opening starts from whatever the one before left. So
  // prepare has to set each parameter that its check compares.
  const int h = chart();
  for (const Opening& o : openings) {
    SCOPED_TRACE(o.name);
    o.prepare(h);
    EXPECT_EQ(run(o.command, o.answers(h)), 0u) << "every answer used";
    o.check(h, asked_, messages_);
  }
}

// The markings dialog opens a dialog per marking; each stores its changes
// when it ends, whatever the markings dialog does afterwards.
TEST_F(DisplayDialogs2Test, MarkingsAndGridSpacing) {
  ASSERT_TRUE(started());
  const int h = chart();
  // The answers below flip a marking's box, since the change is what leads to its own dialog. The
  // state on a new chart is therefore read first and not assumed.
  const bool grid0 = marking_on(h, 0);
  const bool grid2 = marking_on(h, 2);
  const Marking before = marking(h, 0);

  // Grid 1 (k 0): on with other spacings, frame, epoch and colour; then the
  // markings dialog is cancelled, which keeps the change.
  ASSERT_EQ(run(148, {cancel({value(173, grid0 ? 0 : 1)}),
                      ok({value(173, 1), value(150, 1), value(160, 1), value(553, 1), entry(169, "B1950.0")}, {3}),
                      ok({}, {190})}),
            0u);
  // The order is the markings dialog, the spacing dialog, then the colour dialog opened by the
  // spacing dialog's button 3. The Cancel scripted first takes effect last, when both inner
  // dialogs have ended.
  ASSERT_GE(asked_.size(), 3u);
  EXPECT_EQ(asked_[0].dialog, "@MeasurementsDlg");
  EXPECT_EQ(field_of(asked_[0], 173)->value, grid0 ? 1 : 0);
  EXPECT_EQ(field_of(asked_[0], 173)->text, "Grid 1");
  EXPECT_EQ(field_of(asked_[0], 183)->text, "Chart border");
  const DialogRequest& spacing = asked_[1];
  EXPECT_EQ(spacing.dialog, "@SpacingDlg");
  EXPECT_EQ(spacing.prompt, "Grid 1");
  EXPECT_EQ(field_of(spacing, 173)->text, "Grid 1 on");
  // A record without a kind letter shows as Julian.
  const int kind = before.words[1] > ' ' ? before.words[1] : 'J';
  // Builds the text the field should show from the record read before the dialog: letter 'J' and
  // 2000 give "J2000.0", with one decimal.
  char epoch[32];
  std::snprintf(epoch, sizeof epoch, "%c%.1lf", static_cast<char>(kind), before.epoch);
  EXPECT_EQ(field_of(spacing, 169)->text, epoch);
  EXPECT_GE(field_of(spacing, 169)->text.size(), 4u);
  // The spacing radios count up from 147 and 158, so the answer's 150 is stored as 150 - 147 = 3
  // in word 6 and its 160 as 160 - 158 = 2 in word 7.
  EXPECT_EQ(field_of(spacing, 147 + before.words[6])->value, 1);
  EXPECT_EQ(field_of(spacing, 158)->text, "1'") << "the arc step of text 46";
  EXPECT_EQ(field_of(spacing, 147)->text, "5 s") << "the time step of text 46";
  EXPECT_EQ(field_of(spacing, 163)->text, "1d");
  EXPECT_EQ(asked_[2].dialog, "@ColorDlg");
  const Marking after = marking(h, 0);
  EXPECT_EQ(after.words[3], 1) << "grid 1 shown stores 1";
  EXPECT_EQ(after.words[2], 2) << "the frame radio";
  EXPECT_EQ(after.words[6], 3);
  EXPECT_EQ(after.words[7], 2);
  EXPECT_EQ(after.words[5], 3) << "the picked colour";
  EXPECT_EQ(after.words[4], 0) << "choosing a spacing clears Auto";
  EXPECT_EQ(after.words[1], 'B');
  EXPECT_DOUBLE_EQ(after.epoch, 1950.0);

  // Grid 3 (k 2) on stores 3; Auto takes the engine's spacing for the field.
  // The grid starts with its spacing chosen by hand (a new chart's grids
  // follow the zoom), so that checking Auto changes it.
  Marking manual = marking(h, 2);
  manual.words[4] = 0;
  manual.words[6] = 0;
  manual.words[7] = 0;
  ASSERT_EQ(set_marking(h, manual.words, manual.epoch), 0);
  ASSERT_EQ(run(148, {ok({value(175, grid2 ? 0 : 1)}), ok({value(173, 1), value(146, 1)})}), 0u);
  // Starts at -1 and not 0, because the grid's spacings were just set to 0: a call that filled
  // nothing in would otherwise match an unchanged record.
  int32_t automatic[2] = {-1, -1};
  auto_grid_spacing(h, 2, automatic);
  const Marking grid3 = marking(h, 2);
  EXPECT_EQ(grid3.words[3], 3);
  EXPECT_EQ(grid3.words[4], 1);
  EXPECT_EQ(grid3.words[6], automatic[0]);
  EXPECT_EQ(grid3.words[7], automatic[1]);

  // Turning grid 1 off stores 0; an epoch text longer than ten characters
  // is refused first.
  ASSERT_EQ(run(148, {ok({value(173, 0)}), ok({value(173, 0), entry(169, "J2000.00000")}),
                      ok({value(173, 0), entry(169, "J2000.0")})}),
            0u);
  // "J2000.00000" has 11 characters, one too many. The grid's dialog asks again and takes the
  // third answer, and only then is the grid turned off.
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text.toStdString(), "Please enter no more than 10 characters.");
  EXPECT_EQ(marking(h, 0).words[3], 0);
  EXPECT_FALSE(marking_on(h, 0));

  // Eyepiece circles (k 8): a size typed in arcminutes; Cancel of the
  // inner dialog changes nothing.
  set_chart_param_double(h, PARAM_APERTURE_LIST, 0.0);
  ASSERT_EQ(run(148, {ok({value(181, 1)}), ok({value(552, 1), entry(471, "30'")})}), 0u);
  EXPECT_EQ(asked_.at(1).prompt, "Eyepiece circles");
  // The chart keeps the size in degrees, so 30 arcminutes become 30 / 60 = 0.5. The next opening
  // shows the same size as "30.000'".
  EXPECT_DOUBLE_EQ(chart_param_double(h, PARAM_APERTURE_LIST), 0.5);
  ASSERT_EQ(run(148, {ok({value(181, 0)}), cancel({value(551, 1)})}), 0u);
  EXPECT_DOUBLE_EQ(chart_param_double(h, PARAM_APERTURE_LIST), 0.5);
  EXPECT_EQ(field_of(asked_.at(1), 471)->text, "30.000'");

  // The cross-hair (k 9): its bit follows the mode.
  const int32_t flags = chart_param_int(h, PARAM_DISPLAY_FLAGS);
  // Bit 0 is the cross-hair. The script picks 551 for off or 552 for on, whichever differs from
  // the present state, so the flags must change in that bit and no other.
  const bool cross = flags & 1;
  ASSERT_EQ(run(148, {ok({value(182, cross ? 0 : 1)}), ok({value(cross ? 551 : 552, 1)})}), 0u);
  EXPECT_EQ(chart_param_int(h, PARAM_DISPLAY_FLAGS), flags ^ 1);
}


// Lit pixels that differ between two pictures of the chart in a band of
// 24 pixels along each edge (bottom, right, top, left).
std::array<long, 4> border_differences(const QImage& a, const QImage& b) {
  std::array<long, 4> n{};
  constexpr int kBand = 24;
  // The size is taken from the first picture alone, so both must be equally large.
  const int w = a.width(), h = a.height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (a.pixel(x, y) == b.pixel(x, y)) continue;
      // The tests run in the order bottom, right, top, left, and a corner pixel counts once, for
      // the first edge that fits. In a picture of 800 by 600, the pixel at (790, 590) counts for
      // the bottom and not the right. Pixels further inside count for no edge.
      if (y >= h - kBand) ++n[0];
      else if (x >= w - kBand) ++n[1];
      else if (y < kBand) ++n[2];
      else if (x < kBand) ++n[3];
    }
  return n;
}

// The way a grid is drawn is chosen in its dialog: labels along the border
// write the grid's values inside every edge of the chart, where ticks alone
// leave them empty, and the choice is kept for the next start.
TEST_F(DisplayDialogs2Test, GridLabelsChosenInTheDialogShowAlongTheBorderAndComeBack) {
  // Both starts use the same command line, so that their pictures can be compared pixel by pixel.
  const std::string command_line = "-a2134, -t2026-12-24 22:00";
  ASSERT_TRUE(start(command_line));
  ASSERT_TRUE(wait_for_drawing());
  hide_overlays();
  const int h = chart();
  // The other markings and the legend off and a field of 45 degrees round
  // the zenith, all sky: only grid 1 stands along the border.
  for (int k = 0; k < 7; ++k) {
    Marking m = marking(h, k);
    // Word 3 alone turns a marking off; its colour, spacings and epoch stay as they were.
    m.words[3] = 0;
    ASSERT_EQ(set_marking(h, m.words, m.epoch), 0);
  }
  set_zoom(h, 3, 0);
  set_chart_param_int(h, PARAM_DISPLAY_FLAGS, chart_param_int(h, PARAM_DISPLAY_FLAGS) & ~kLegendShown);

  constexpr int kLabels = GridSpacingDialog::FIRST_DRAWING + 2, kTicks = GridSpacingDialog::FIRST_DRAWING + 3;
  ASSERT_EQ(run(148, {ok({value(173, 1)}), ok({value(173, 1), value(kTicks, 1)})}), 0u);
  const DialogField* crosses = field_of(asked_.at(1), GridSpacingDialog::FIRST_DRAWING);
  const DialogField* offered = field_of(asked_.at(1), kLabels);
  ASSERT_TRUE(crosses && offered) << "the grid dialog offers the ways of drawing";
  EXPECT_EQ(crosses->value, 1) << "grid 1 offers crosses";
  EXPECT_EQ(offered->text, "Labels along the chart border");
  ASSERT_TRUE(wait_for_drawing());
  EXPECT_EQ(marking(h, 0).words[3], MARKING_STYLE_TICKS);
  // A deep copy, since the view draws its next picture later and this one is needed until the end
  // of the test.
  const QImage ticks = view()->image().copy();

  // Clearing the box in the markings dialog only leads to the grid's dialog. There 173 is ticked,
  // and this inner answer decides: the grid stays on and changes from ticks to labels.
  ASSERT_EQ(run(148, {ok({value(173, 0)}), ok({value(173, 1), value(kLabels, 1)})}), 0u);
  ASSERT_NE(field_of(asked_.at(1), kTicks), nullptr);
  EXPECT_EQ(field_of(asked_.at(1), kTicks)->value, 1) << "a grid that is on offers its own way";
  ASSERT_TRUE(wait_for_drawing());
  EXPECT_EQ(marking(h, 0).words[3], MARKING_STYLE_LABELS);
  const QImage labels = view()->image().copy();
  // Both pictures show the same chart and differ in the grid's way of drawing, so the pixels
  // counted along an edge come from labels and ticks. Each edge must pass the limit on its own, or
  // labels missing on one side could go unnoticed.
  const std::array<long, 4> shown = border_differences(labels, ticks);
  for (int edge = 0; edge < 4; ++edge) EXPECT_GT(shown[edge], 120) << "edge " << edge;

  // Saved in the start-up file and drawn again by the next start.
  shell_testing::app()->CloseDocument();
  EXPECT_NE(read_work("startup.mar").find("25 marking  0  1 3 0 "), std::string::npos) << read_work("startup.mar");
  ASSERT_TRUE(start(command_line));
  ASSERT_TRUE(wait_for_drawing());
  EXPECT_EQ(marking(chart(), 0).words[3], MARKING_STYLE_LABELS);
  // Compared with the ticks of the first session: had the grid come back as ticks, the borders
  // would hardly differ.
  const std::array<long, 4> again = border_differences(view()->image(), ticks);
  for (int edge = 0; edge < 4; ++edge) EXPECT_GT(again[edge], 120) << "edge " << edge << " after a new start";
}

}  // namespace
