/*
 * Edits the settings of an ephemeris or a track, and starts the calculation of either. Each opener
 * copies chart parameters into the public fields of a dialog, runs it, and writes the fields back
 * after an accepted end. Inside a dialog, on_init moves fields to controls and on_ok moves checked
 * entries back, so a refused entry leaves the fields as they were. The time step travels as text
 * and is set through the time step command, which has to run before make_ephemeris because that
 * call is given no step.
 */
#include "ui/dialogs/ephemeris_tracks_dialogs.h"

#include <QPushButton>

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/chart/chart_parameters.h"
#include "engine/commands/command_table.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/text/text_ids.h"
#include "ephix/epochs.h"
#include "engine/chart/layer_tables.h"
#include "engine/text/text_formats.h"
#include "platform/files/atomic_file.h"
#include "platform/files/codepage.h"
#include "platform/files/paths.h"
#include "ui/window/dispatch_services.h"
#include "ui/dialogs/colour_dialogs.h"
#include "ui/dialogs/dialog_helpers.h"
#include "ui/forms/checked_number.h"
#include "ui/forms/message_box.h"
#include "ui/help/help_window.h"
#include "ui/view/chart_view.h"

namespace {

using K = ControlKind;
constexpr DialogControl END = {0, K::LABEL, 0, 0, 0, 0};

// The most lines of an ephemeris, and the most steps of a track.
constexpr int kMostTableLines = 100000;

}  // namespace

// ---------------------------------------------------------------- ephemeris columns

namespace {

// Ties a bit of the column mask to its check and its label text. The text numbers do not run in
// step with the bits, so they are listed one by one.
struct ColumnCheck {
  int bit;
  int control;
  int text;
};
// texts: 1218-1231, 1327, 1236-1238
constexpr ColumnCheck COLUMN_CHECKS[] = {
    {0, 501, 1218},  {1, 502, 1219},  {2, 503, 1220},  {3, 504, 1221},  {4, 505, 1222},  {5, 506, 1223},
    {6, 507, 1224},  {7, 508, 1225},  {8, 509, 1226},  {9, 510, 1227},  {10, 511, 1228}, {11, 512, 1229},
    {12, 513, 1230}, {13, 514, 1231}, {14, 515, 1327}, {28, 529, 1236}, {29, 530, 1237}, {30, 531, 1238},
};

constexpr DialogControl EPHEM_COLUMNS_CONTROLS[] = {
    {501, K::CHECK, 0, 0, 1, 0}, {502, K::CHECK, 1, 0, 1, 0},        {503, K::CHECK, 2, 0, 1, 0},
    {504, K::CHECK, 3, 0, 1, 0}, {505, K::CHECK, 4, 0, 1, 0},        {506, K::CHECK, 5, 0, 1, 0},
    {507, K::CHECK, 6, 0, 1, 0}, {508, K::CHECK, 7, 0, 1, 0},        {509, K::CHECK, 8, 0, 1, 0},
    {510, K::CHECK, 0, 1, 1, 0}, {511, K::CHECK, 1, 1, 1, 0},        {512, K::CHECK, 2, 1, 1, 0},
    {513, K::CHECK, 3, 1, 1, 0}, {514, K::CHECK, 4, 1, 1, 0},        {515, K::CHECK, 5, 1, 1, 0},
    {529, K::CHECK, 6, 1, 1, 0}, {530, K::CHECK, 7, 1, 1, 0},        {531, K::CHECK, 8, 1, 1, 0},
    {351, K::LABEL, 9, 0, 1, 0}, {471, K::EDIT, 9, 1, 1, 0},         {352, K::LABEL, 10, 0, 2, 0},
    {IDOK, K::OK, 11, 0, 1, 0},  {IDCANCEL, K::CANCEL, 11, 1, 1, 0}, END,
};
constexpr DialogText EPHEM_COLUMNS_TEXTS[] = {{-1, TEXT_EPHEMERIS_COLUMNS_TITLE}, {0, 0}};

const DialogForm EPHEM_COLUMNS_FORM = {.controls = EPHEM_COLUMNS_CONTROLS, .texts = EPHEM_COLUMNS_TEXTS};

}  // namespace

EphemerisColumnsDialog::EphemerisColumnsDialog(QWidget* parent) : FormDialog(EPHEM_COLUMNS_FORM, parent) {
  on_init = [this](FormDialog&) {
    for (const ColumnCheck& c : COLUMN_CHECKS) {
      set_text(c.control, language_text(c.text));
      // Bit c.bit of the mask is the state of the check: a mask of 5 ticks controls 501 and 503.
      set_check(c.control, (mask >> c.bit) & 1);
    }
    set_text(351, unmarked_text(TEXT_LEAVE_OUT_BELOW_ALTITUDE_LABEL));
    set_text(352, unmarked_text(TEXT_MINIMUM_ALTITUDE_LABEL));
    set_text(471, double_text(value));
  };
  on_ok = [this](FormDialog&) {
    double v = 0.0;
    // The altitude is read before the mask is built, so a refused number returns with both value
    // and mask untouched.
    if (!read_number_entry(*this, 471, -2e7, 2e7, v)) return false;
    value = v;
    uint32_t m = 0;
    for (const ColumnCheck& c : COLUMN_CHECKS) {
      // A check the form does not have is reported by its bit number and skipped; its bit stays
      // clear in the new mask because m starts at 0.
      if (!control(c.control)) {
        char t[32];
        std::snprintf(t, sizeof t, "Flag %d\n", c.bit);
        tell(this, t);
        continue;
      }
      if (check(c.control)) m |= 1u << c.bit;
    }
    mask = m;
    return true;
  };
}

// Returns 1 after OK, even when nothing was altered, and 0 otherwise with the chart untouched.
int OpenEphemColumnsDialog(int h, QWidget* parent) {
  EphemerisColumnsDialog dialog(parent);
  dialog.mask = static_cast<uint32_t>(chart_param_int(h, PARAM_EPHEM_COLUMNS));
  dialog.value = chart_param_int(h, PARAM_EPHEM_VALUE_2) * 0.01;
  if (dialog.run() != IDOK) return 0;
  set_chart_param_int(h, PARAM_EPHEM_COLUMNS, static_cast<int32_t>(dialog.mask));
  // The chart keeps hundredths. Adding 0.5 before floor rounds to the nearest, for negative values
  // too: 5.25 becomes 525 and -0.5 becomes -50. The entry's limit of 2e7 gives 2e9 at most, which
  // still fits in 32 bits.
  set_chart_param_int(h, PARAM_EPHEM_VALUE_2, static_cast<int32_t>(std::floor(100.0 * dialog.value + 0.5)));
  return 1;
}

// ---------------------------------------------------------------- ephemeris run

namespace {

constexpr int kStepCommand = CMD_TIME_STEP;
constexpr int kNoObject = 25, kEphemerisFailed = 216;

constexpr DialogControl MAKE_EPHEM_CONTROLS[] = {
    {351, K::LABEL, 0, 0, 1, 0},       {471, K::EDIT, 0, 1, 1, 0},
    {352, K::LABEL, 1, 0, 1, 0},       {472, K::EDIT, 1, 1, 1, 0},
    {325, K::BUTTON, 2, 0, 2, 0},      {IDOK, K::OK, 3, 0, 1, 0},
    {IDCANCEL, K::CANCEL, 3, 1, 1, 0}, END,
};
// texts: 1384, 217, 1365, 211
constexpr DialogText MAKE_EPHEM_TEXTS[] = {
    {351, 1384}, {352, 217}, {325, 1365 + TEXT_KEEPS_MARKS}, {-1, 211}, {0, 0},
};

const DialogForm MAKE_EPHEM_FORM = {.controls = MAKE_EPHEM_CONTROLS, .texts = MAKE_EPHEM_TEXTS};

// The chart holds the step in days and the formatter takes seconds. Leading blanks are erased; if
// the text is empty or all blanks, find_first_not_of gives npos and the erase leaves an empty
// text.
std::string time_step_text(int h) {
  char buf[64] = "";
  format_time_span(buf, sizeof buf, chart_param_double(h, PARAM_TIME_STEP) * epochs::SECONDS_PER_DAY);
  std::string t = buf;
  t.erase(0, t.find_first_not_of(' '));
  return t;
}

// The ephemeris or the pass list in the help window.
void show_object_text(int h) {
  int changed = 0;
  ShowHelp("!OBJ1", h, &changed);
}

}  // namespace

MakeEphemerisDialog::MakeEphemerisDialog(int h, QWidget* parent) : FormDialog(MAKE_EPHEM_FORM, parent) {
  on_init = [this](FormDialog&) {
    set_text(471, step);
    set_text(472, std::to_string(count));
  };
  on_button = [this, h](FormDialog&, int id) {
    // The columns dialog saves to the chart on its own OK, so cancelling this dialog afterwards
    // does not undo that change.
    if (id == 325) OpenEphemColumnsDialog(h, this);
  };
  on_ok = [this](FormDialog&) {
    int n = 0;
    // The count has to be a whole number from 1 to 100000. The step is taken as typed, without a
    // check here; the time step command gets that text later.
    if (!read_whole_entry(*this, 472, 1, kMostTableLines, n)) return false;
    count = n;
    step = text(471);
    return true;
  };
}

int OpenMakeEphemDialog(int h, QWidget* parent) {
  // A first call with a count of 0 asks whether the chart can make an ephemeris at all; -2 ends
  // the opener with a text number before a dialog appears.
  if (DISPATCH.make_ephemeris(h, 0, 0) == -2) return kNoObject;
  MakeEphemerisDialog dialog(h, parent);
  dialog.step = time_step_text(h);
  dialog.count = chart_param_int(h, PARAM_ANIM_COUNT_1);
  if (dialog.run() != IDOK) return 0;
  set_chart_param_int(h, PARAM_ANIM_COUNT_1, dialog.count);
  // The run below is passed the count but not the step, so the step has to be set on the chart
  // first.
  DISPATCH.execute_action(h, kStepCommand, dialog.step.c_str());
  BeginWaitCursor();
  const int r = DISPATCH.make_ephemeris(h, 1, dialog.count);
  // The cursor is restored before the result is tested, so a failed run does not leave the wait
  // cursor on.
  SetArrowCursor();
  if (r != 0) return kEphemerisFailed;
  show_object_text(h);
  return 0;
}

// ---------------------------------------------------------------- tracks

namespace {

// These ids serve twice: as the buttons of the form and as the values of ended_with that tell the
// opener how the dialog ended.
constexpr int kAddTrack = 324, kClearTracks = 325;
constexpr int kTrackColour = 13;

constexpr DialogControl TRACKS_CONTROLS[] = {
    {351, K::LABEL, 0, 0, 1, 0},       {471, K::EDIT, 0, 1, 1, 0},
    {353, K::LABEL, 1, 0, 1, 0},       {473, K::EDIT, 1, 1, 1, 0},
    {501, K::CHECK, 2, 0, 2, 0},       {352, K::LABEL, 3, 0, 1, 0},
    {472, K::EDIT, 3, 1, 1, 0},        {502, K::CHECK, 4, 0, 2, 0},
    {354, K::LABEL, 5, 0, 1, 0},       {474, K::EDIT, 5, 1, 1, 0},
    {187, K::BUTTON, 6, 0, 1, 0},      {324, K::BUTTON, 7, 0, 1, 0},
    {325, K::BUTTON, 7, 1, 1, 0},      {IDOK, K::OK, 8, 0, 1, 0},
    {IDCANCEL, K::CANCEL, 8, 1, 1, 0}, END,
};
// texts: 1384, 94, 217, 1449, 1385, 1450, 210, 209
constexpr DialogText TRACKS_TEXTS[] = {
    {351, 1384},
    {352, 94},
    {353, 217},
    {354, 1449},
    {501, 1385 + TEXT_KEEPS_MARKS},
    {502, 1450 + TEXT_KEEPS_MARKS},
    {324, 210 + TEXT_KEEPS_MARKS},
    {325, 209 + TEXT_KEEPS_MARKS},
    {-1, 210},
    {0, 0},
};

const DialogForm TRACKS_FORM = {.controls = TRACKS_CONTROLS, .texts = TRACKS_TEXTS};

}  // namespace

TracksDialog::TracksDialog(QWidget* parent) : FormDialog(TRACKS_FORM, parent) {
  if (auto* add = qobject_cast<QPushButton*>(control(kAddTrack))) add->setDefault(true);
  on_init = [this](FormDialog&) {
    set_text(471, step);
    set_text(472, std::to_string(index_frequency));
    set_text(473, std::to_string(steps));
    set_text(474, std::to_string(label_frequency));
    set_check(501, index_marks);
    set_check(502, labels);
    PaintSwatchIndex(control(187), SWATCH_FROM_PALETTE, colour);
    set_state();
  };
  on_change = [this](FormDialog&, int id) {
    if (id == 501 || id == 502) set_state();
  };
  on_button = [this](FormDialog&, int id) {
    if (id == 187) {
      const int chosen = ChooseColourIndex(this);
      // A negative result means no colour was picked; the old one stays and the swatch is not
      // repainted.
      if (chosen >= 0) {
        colour = chosen;
        PaintSwatchIndex(control(187), SWATCH_FROM_PALETTE, colour);
      }
    } else if (id == kAddTrack || id == kClearTracks) {
      // Both buttons end the dialog as an OK would, with ended_with noting which one it was. If
      // the dialog is not accepted, the note is cleared, so that a later plain OK is not taken for
      // an Add or a Clear.
      ended_with = id;
      accept();
      if (result() != QDialog::Accepted) ended_with = 0;
    }
  };
  on_ok = [this](FormDialog&) {
    // The three numbers go into locals first, and the tests stop at the first one refused; no
    // field changes unless all three pass.
    int a = 0, b = 0, c = 0;
    // The two frequencies may be 0 (every step); a track has a step at least.
    if (!read_whole_entry(*this, 472, 0, kMostTableLines, a) || !read_whole_entry(*this, 473, 1, kMostTableLines, b) ||
        !read_whole_entry(*this, 474, 0, kMostTableLines, c)) {
      ended_with = 0;
      return false;
    }
    step = text(471);
    index_frequency = a;
    steps = b;
    label_frequency = c;
    index_marks = check(501);
    labels = check(502);
    return true;
  };
}

// A frequency can be edited while its check is ticked, and Clear is offered while the overlay file
// exists. Runs at the start and again when either check changes.
void TracksDialog::set_state() {
  enable(472, check(501));
  enable(474, check(502));
  enable(kClearTracks, platform::path_exists(TRACK_OVERLAY_FILE));
}

int OpenTracksDialog(int h, QWidget* parent) {
  if (DISPATCH.make_ephemeris(h, 0, 0) == -2) return kNoObject;
  // This points into the chart's own colour table: the write after the dialog changes the chart
  // directly, and there is nothing to free here.
  auto* colours = static_cast<int32_t*>(chart_param_ptr(h, PARAM_ELEMENT_COLOURS));
  if (!colours) return 0;
  TracksDialog dialog(parent);
  dialog.colour = colours[kTrackColour];
  dialog.step = time_step_text(h);
  const int32_t index = chart_param_int(h, PARAM_TRACK_FREQUENCY_1);
  const int32_t labels = chart_param_int(h, PARAM_TRACK_FREQUENCY_2);
  // One parameter holds both frequency and check: the size is the frequency and a positive sign
  // means ticked. So 5 shows as 5 ticked and -5 as 5 unticked, which keeps the number while the
  // marks are off. The labels work the same way.
  dialog.index_frequency = index < 0 ? -index : index;
  dialog.index_marks = index > 0;
  dialog.steps = chart_param_int(h, PARAM_ANIM_COUNT_2);
  dialog.label_frequency = labels < 0 ? -labels : labels;
  dialog.labels = labels > 0;
  const int r = dialog.run();
  // Clear deletes the overlay file and returns before anything is stored, so other edits made in
  // the dialog are dropped.
  if (dialog.ended_with == kClearTracks) {
    platform::remove_file(TRACK_OVERLAY_FILE);
    return 1;
  }
  if (r != IDOK) return 0;
  colours[kTrackColour] = dialog.colour;
  set_chart_param_int(h, PARAM_TRACK_FREQUENCY_1,
                      dialog.index_marks ? dialog.index_frequency : -dialog.index_frequency);
  set_chart_param_int(h, PARAM_TRACK_FREQUENCY_2, dialog.labels ? dialog.label_frequency : -dialog.label_frequency);
  set_chart_param_int(h, PARAM_ANIM_COUNT_2, dialog.steps);
  DISPATCH.execute_action(h, kStepCommand, dialog.step.c_str());
  // A plain OK has stored the settings by now and stops there; Add goes on to calculate. The
  // second argument is 0 for a track, where the ephemeris run passes 1.
  if (dialog.ended_with == kAddTrack) {
    BeginWaitCursor();
    const int made = DISPATCH.make_ephemeris(h, 0, dialog.steps);
    SetArrowCursor();
    if (made != 0) return kEphemerisFailed;
  }
  return 1;
}
