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

struct ColumnCheck {
  int bit;
  int control;
  int text;
};
using C = EphemerisColumnsDialog;
constexpr ColumnCheck COLUMN_CHECKS[] = {
    {0, C::DATE_CHECK, TEXT_EPHEMERIS_DATE_COLUMN},
    {1, C::RA_CHECK, TEXT_EPHEMERIS_RA_COLUMN},
    {2, C::DEC_CHECK, TEXT_EPHEMERIS_DEC_COLUMN},
    {3, C::DISTANCE_CHECK, TEXT_EPHEMERIS_DISTANCE_COLUMN},
    {4, C::MAGNITUDE_CHECK, TEXT_EPHEMERIS_MAGNITUDE_COLUMN},
    {5, C::ELONGATION_CHECK, TEXT_EPHEMERIS_ELONGATION_COLUMN},
    {6, C::PHASE_ANGLE_CHECK, TEXT_EPHEMERIS_PHASE_ANGLE_COLUMN},
    {7, C::ALTITUDE_CHECK, TEXT_EPHEMERIS_ALTITUDE_COLUMN},
    {8, C::AZIMUTH_CHECK, TEXT_EPHEMERIS_AZIMUTH_COLUMN},
    {9, C::SUN_DISTANCE_CHECK, TEXT_EPHEMERIS_SUN_DISTANCE_COLUMN},
    {10, C::CONSTELLATION_CHECK, TEXT_EPHEMERIS_CONSTELLATION_COLUMN},
    {11, C::LIGHT_TIME_CHECK, TEXT_EPHEMERIS_LIGHT_TIME_COLUMN},
    {12, C::MOTION_CHECK, TEXT_EPHEMERIS_MOTION_COLUMN},
    {13, C::POSITION_ANGLE_CHECK, TEXT_EPHEMERIS_POSITION_ANGLE_COLUMN},
    {14, C::ELEMENTS_CHECK, TEXT_EPHEMERIS_ELEMENTS_COLUMN},
    {28, C::ONLY_AT_NIGHT_CHECK, TEXT_ONLY_AT_NIGHT},
    {29, C::ONLY_ABOVE_HORIZON_CHECK, TEXT_ONLY_ABOVE_THE_HORIZON},
    {30, C::ONLY_WHEN_SUNLIT_CHECK, TEXT_ONLY_WHEN_SUNLIT},
};

constexpr DialogControl EPHEM_COLUMNS_CONTROLS[] = {
    {C::DATE_CHECK, K::CHECK, 0, 0, 1, 0},
    {C::RA_CHECK, K::CHECK, 1, 0, 1, 0},
    {C::DEC_CHECK, K::CHECK, 2, 0, 1, 0},
    {C::DISTANCE_CHECK, K::CHECK, 3, 0, 1, 0},
    {C::MAGNITUDE_CHECK, K::CHECK, 4, 0, 1, 0},
    {C::ELONGATION_CHECK, K::CHECK, 5, 0, 1, 0},
    {C::PHASE_ANGLE_CHECK, K::CHECK, 6, 0, 1, 0},
    {C::ALTITUDE_CHECK, K::CHECK, 7, 0, 1, 0},
    {C::AZIMUTH_CHECK, K::CHECK, 8, 0, 1, 0},
    {C::SUN_DISTANCE_CHECK, K::CHECK, 0, 1, 1, 0},
    {C::CONSTELLATION_CHECK, K::CHECK, 1, 1, 1, 0},
    {C::LIGHT_TIME_CHECK, K::CHECK, 2, 1, 1, 0},
    {C::MOTION_CHECK, K::CHECK, 3, 1, 1, 0},
    {C::POSITION_ANGLE_CHECK, K::CHECK, 4, 1, 1, 0},
    {C::ELEMENTS_CHECK, K::CHECK, 5, 1, 1, 0},
    {C::ONLY_AT_NIGHT_CHECK, K::CHECK, 6, 1, 1, 0},
    {C::ONLY_ABOVE_HORIZON_CHECK, K::CHECK, 7, 1, 1, 0},
    {C::ONLY_WHEN_SUNLIT_CHECK, K::CHECK, 8, 1, 1, 0},
    {C::LEAVE_OUT_BELOW_LABEL, K::LABEL, 9, 0, 1, 0},
    {C::MINIMUM_ALTITUDE_EDIT, K::EDIT, 9, 1, 1, 0},
    {C::MINIMUM_ALTITUDE_LABEL, K::LABEL, 10, 0, 2, 0},
    {IDOK, K::OK, 11, 0, 1, 0},
    {IDCANCEL, K::CANCEL, 11, 1, 1, 0},
    END,
};
constexpr DialogText EPHEM_COLUMNS_TEXTS[] = {{-1, TEXT_EPHEMERIS_COLUMNS_TITLE}, {0, 0}};

const DialogForm EPHEM_COLUMNS_FORM = {.controls = EPHEM_COLUMNS_CONTROLS, .texts = EPHEM_COLUMNS_TEXTS};

}  // namespace

EphemerisColumnsDialog::EphemerisColumnsDialog(QWidget* parent) : FormDialog(EPHEM_COLUMNS_FORM, parent) {
  on_init = [this](FormDialog&) {
    for (const ColumnCheck& c : COLUMN_CHECKS) {
      set_text(c.control, language_text(c.text));
      set_check(c.control, (mask >> c.bit) & 1);
    }
    set_text(LEAVE_OUT_BELOW_LABEL, unmarked_text(TEXT_LEAVE_OUT_BELOW_ALTITUDE_LABEL));
    set_text(MINIMUM_ALTITUDE_LABEL, unmarked_text(TEXT_MINIMUM_ALTITUDE_LABEL));
    set_text(MINIMUM_ALTITUDE_EDIT, double_text(value));
  };
  on_ok = [this](FormDialog&) {
    double v = 0.0;
    if (!read_number_entry(*this, MINIMUM_ALTITUDE_EDIT, -2e7, 2e7, v)) return false;
    value = v;
    uint32_t m = 0;
    for (const ColumnCheck& c : COLUMN_CHECKS) {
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

int open_ephemeris_columns_dialog(int h, QWidget* parent) {
  EphemerisColumnsDialog dialog(parent);
  dialog.mask = static_cast<uint32_t>(chart_param_int(h, PARAM_EPHEM_COLUMNS));
  dialog.value = chart_param_int(h, PARAM_EPHEM_DARK_DEPRESSION) * 0.01;
  if (dialog.run() != IDOK) return 0;
  set_chart_param_int(h, PARAM_EPHEM_COLUMNS, static_cast<int32_t>(dialog.mask));
  set_chart_param_int(h, PARAM_EPHEM_DARK_DEPRESSION, static_cast<int32_t>(std::floor(100.0 * dialog.value + 0.5)));
  return 1;
}

// ---------------------------------------------------------------- ephemeris run

namespace {

constexpr int kStepCommand = CMD_TIME_STEP;
using E = MakeEphemerisDialog;

constexpr DialogControl MAKE_EPHEM_CONTROLS[] = {
    {E::STEP_LABEL, K::LABEL, 0, 0, 1, 0},      {E::STEP_EDIT, K::EDIT, 0, 1, 1, 0},
    {E::COUNT_LABEL, K::LABEL, 1, 0, 1, 0},     {E::COUNT_EDIT, K::EDIT, 1, 1, 1, 0},
    {E::OPTIONS_BUTTON, K::BUTTON, 2, 0, 2, 0}, {IDOK, K::OK, 3, 0, 1, 0},
    {IDCANCEL, K::CANCEL, 3, 1, 1, 0},          END,
};
constexpr DialogText MAKE_EPHEM_TEXTS[] = {
    {E::STEP_LABEL, TEXT_TIME_STEP_FIELD_LABEL},
    {E::COUNT_LABEL, TEXT_NUMBER_OF_STEPS_LABEL},
    {E::OPTIONS_BUTTON, TEXT_OPTIONS_BUTTON + TEXT_KEEPS_MARKS},
    {-1, TEXT_EPHEMERIS_LABEL},
    {0, 0},
};

const DialogForm MAKE_EPHEM_FORM = {.controls = MAKE_EPHEM_CONTROLS, .texts = MAKE_EPHEM_TEXTS};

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
  show_help_topic("!OBJ1", h, &changed);
}

}  // namespace

MakeEphemerisDialog::MakeEphemerisDialog(int h, QWidget* parent) : FormDialog(MAKE_EPHEM_FORM, parent) {
  on_init = [this](FormDialog&) {
    set_text(STEP_EDIT, step);
    set_text(COUNT_EDIT, std::to_string(count));
  };
  on_button = [this, h](FormDialog&, int id) {
    if (id == OPTIONS_BUTTON) open_ephemeris_columns_dialog(h, this);
  };
  on_ok = [this](FormDialog&) {
    int n = 0;
    if (!read_whole_entry(*this, COUNT_EDIT, 1, kMostTableLines, n)) return false;
    count = n;
    step = text(STEP_EDIT);
    return true;
  };
}

int open_make_ephemeris_dialog(int h, QWidget* parent) {
  if (dispatch_services.make_ephemeris(h, 0, 0) == -2) return TEXT_IDENTIFY_A_BODY_FIRST;
  MakeEphemerisDialog dialog(h, parent);
  dialog.step = time_step_text(h);
  dialog.count = chart_param_int(h, PARAM_ANIM_COUNT_1);
  if (dialog.run() != IDOK) return 0;
  set_chart_param_int(h, PARAM_ANIM_COUNT_1, dialog.count);
  dispatch_services.execute_action(h, kStepCommand, dialog.step.c_str());
  begin_wait_cursor();
  const int r = dispatch_services.make_ephemeris(h, 1, dialog.count);
  set_arrow_cursor();
  if (r != 0) return TEXT_EPHEMERIS_FAILED;
  show_object_text(h);
  return 0;
}

// ---------------------------------------------------------------- tracks

namespace {

using T = TracksDialog;
constexpr int kTrackColour = 13;

constexpr DialogControl TRACKS_CONTROLS[] = {
    {T::STEP_LABEL, K::LABEL, 0, 0, 1, 0},
    {T::STEP_EDIT, K::EDIT, 0, 1, 1, 0},
    {T::STEPS_LABEL, K::LABEL, 1, 0, 1, 0},
    {T::STEPS_EDIT, K::EDIT, 1, 1, 1, 0},
    {T::INDEX_MARKS_CHECK, K::CHECK, 2, 0, 2, 0},
    {T::INDEX_FREQUENCY_LABEL, K::LABEL, 3, 0, 1, 0},
    {T::INDEX_FREQUENCY_EDIT, K::EDIT, 3, 1, 1, 0},
    {T::LABELS_CHECK, K::CHECK, 4, 0, 2, 0},
    {T::LABEL_FREQUENCY_LABEL, K::LABEL, 5, 0, 1, 0},
    {T::LABEL_FREQUENCY_EDIT, K::EDIT, 5, 1, 1, 0},
    {T::COLOUR_BUTTON, K::BUTTON, 6, 0, 1, 0},
    {T::ADD_TRACK_BUTTON, K::BUTTON, 7, 0, 1, 0},
    {T::CLEAR_TRACKS_BUTTON, K::BUTTON, 7, 1, 1, 0},
    {IDOK, K::OK, 8, 0, 1, 0},
    {IDCANCEL, K::CANCEL, 8, 1, 1, 0},
    END,
};
constexpr DialogText TRACKS_TEXTS[] = {
    {T::STEP_LABEL, TEXT_TIME_STEP_FIELD_LABEL},
    {T::INDEX_FREQUENCY_LABEL, TEXT_OBJECT_TRACK_EVERY_STEPS},
    {T::STEPS_LABEL, TEXT_NUMBER_OF_STEPS_LABEL},
    {T::LABEL_FREQUENCY_LABEL, TEXT_LABELS_EVERY_STEPS_LABEL},
    {T::INDEX_MARKS_CHECK, TEXT_SHOW_INDEX_MARKS + TEXT_KEEPS_MARKS},
    {T::LABELS_CHECK, TEXT_SHOW_LABELS + TEXT_KEEPS_MARKS},
    {T::ADD_TRACK_BUTTON, TEXT_TRACKS_LABEL + TEXT_KEEPS_MARKS},
    {T::CLEAR_TRACKS_BUTTON, TEXT_TRACKS_DELETE_LABEL + TEXT_KEEPS_MARKS},
    {-1, TEXT_TRACKS_LABEL},
    {0, 0},
};

const DialogForm TRACKS_FORM = {.controls = TRACKS_CONTROLS, .texts = TRACKS_TEXTS};

}  // namespace

TracksDialog::TracksDialog(QWidget* parent) : FormDialog(TRACKS_FORM, parent) {
  if (auto* add = qobject_cast<QPushButton*>(control(ADD_TRACK_BUTTON))) add->setDefault(true);
  on_init = [this](FormDialog&) {
    set_text(STEP_EDIT, step);
    set_text(INDEX_FREQUENCY_EDIT, std::to_string(index_frequency));
    set_text(STEPS_EDIT, std::to_string(steps));
    set_text(LABEL_FREQUENCY_EDIT, std::to_string(label_frequency));
    set_check(INDEX_MARKS_CHECK, index_marks);
    set_check(LABELS_CHECK, labels);
    paint_swatch_index(control(COLOUR_BUTTON), SWATCH_FROM_PALETTE, colour);
    set_state();
  };
  on_change = [this](FormDialog&, int id) {
    if (id == INDEX_MARKS_CHECK || id == LABELS_CHECK) set_state();
  };
  on_button = [this](FormDialog&, int id) {
    if (id == COLOUR_BUTTON) {
      const int chosen = choose_colour_index(this);
      if (chosen >= 0) {
        colour = chosen;
        paint_swatch_index(control(COLOUR_BUTTON), SWATCH_FROM_PALETTE, colour);
      }
    } else if (id == ADD_TRACK_BUTTON || id == CLEAR_TRACKS_BUTTON) {
      ended_with = id;
      accept();
      if (result() != QDialog::Accepted) ended_with = 0;
    }
  };
  on_ok = [this](FormDialog&) {
    int a = 0, b = 0, c = 0;
    // The two frequencies may be 0 (every step); a track has a step at least.
    if (!read_whole_entry(*this, INDEX_FREQUENCY_EDIT, 0, kMostTableLines, a) ||
        !read_whole_entry(*this, STEPS_EDIT, 1, kMostTableLines, b) ||
        !read_whole_entry(*this, LABEL_FREQUENCY_EDIT, 0, kMostTableLines, c)) {
      ended_with = 0;
      return false;
    }
    step = text(STEP_EDIT);
    index_frequency = a;
    steps = b;
    label_frequency = c;
    index_marks = check(INDEX_MARKS_CHECK);
    labels = check(LABELS_CHECK);
    return true;
  };
}

void TracksDialog::set_state() {
  enable(INDEX_FREQUENCY_EDIT, check(INDEX_MARKS_CHECK));
  enable(LABEL_FREQUENCY_EDIT, check(LABELS_CHECK));
  enable(CLEAR_TRACKS_BUTTON, platform::path_exists(TRACK_OVERLAY_FILE));
}

int open_tracks_dialog(int h, QWidget* parent) {
  if (dispatch_services.make_ephemeris(h, 0, 0) == -2) return TEXT_IDENTIFY_A_BODY_FIRST;
  auto* colours = static_cast<int32_t*>(chart_param_ptr(h, PARAM_ELEMENT_COLOURS));
  if (!colours) return 0;
  TracksDialog dialog(parent);
  dialog.colour = colours[kTrackColour];
  dialog.step = time_step_text(h);
  const int32_t index = chart_param_int(h, PARAM_TRACK_FREQUENCY_1);
  const int32_t labels = chart_param_int(h, PARAM_TRACK_FREQUENCY_2);
  dialog.index_frequency = index < 0 ? -index : index;
  dialog.index_marks = index > 0;
  dialog.steps = chart_param_int(h, PARAM_ANIM_COUNT_2);
  dialog.label_frequency = labels < 0 ? -labels : labels;
  dialog.labels = labels > 0;
  const int r = dialog.run();
  if (dialog.ended_with == TracksDialog::CLEAR_TRACKS_BUTTON) {
    platform::remove_file(TRACK_OVERLAY_FILE);
    return 1;
  }
  if (r != IDOK) return 0;
  colours[kTrackColour] = dialog.colour;
  set_chart_param_int(h, PARAM_TRACK_FREQUENCY_1,
                      dialog.index_marks ? dialog.index_frequency : -dialog.index_frequency);
  set_chart_param_int(h, PARAM_TRACK_FREQUENCY_2, dialog.labels ? dialog.label_frequency : -dialog.label_frequency);
  set_chart_param_int(h, PARAM_ANIM_COUNT_2, dialog.steps);
  dispatch_services.execute_action(h, kStepCommand, dialog.step.c_str());
  if (dialog.ended_with == TracksDialog::ADD_TRACK_BUTTON) {
    begin_wait_cursor();
    const int made = dispatch_services.make_ephemeris(h, 0, dialog.steps);
    set_arrow_cursor();
    if (made != 0) return TEXT_EPHEMERIS_FAILED;
  }
  return 1;
}
