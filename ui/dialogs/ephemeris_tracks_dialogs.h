// The ephemerides and tracks of the chart's object: the ephemeris columns
// (Lists, Ephemeris columns), the ephemeris run (Overlays, Ephemeris) and
// the object tracks (Overlays, Tracks), with the openers of their commands.
#pragma once

#include <cstdint>
#include <string>

#include "ui/forms/form_dialog.h"

class QWidget;

class EphemerisColumnsDialog final : public FormDialog {
 public:
  explicit EphemerisColumnsDialog(QWidget* parent = nullptr);

  // The dialog's controls by id: the check of column bit b (0-14, 28-30) is
  // DATE_CHECK + b.
  enum : int {
    DATE_CHECK = 501,
    RA_CHECK = 502,
    DEC_CHECK = 503,
    DISTANCE_CHECK = 504,
    MAGNITUDE_CHECK = 505,
    ELONGATION_CHECK = 506,
    PHASE_ANGLE_CHECK = 507,
    ALTITUDE_CHECK = 508,
    AZIMUTH_CHECK = 509,
    SUN_DISTANCE_CHECK = 510,
    CONSTELLATION_CHECK = 511,
    LIGHT_TIME_CHECK = 512,
    MOTION_CHECK = 513,
    POSITION_ANGLE_CHECK = 514,
    ELEMENTS_CHECK = 515,
    ONLY_AT_NIGHT_CHECK = 529,
    ONLY_ABOVE_HORIZON_CHECK = 530,
    ONLY_WHEN_SUNLIT_CHECK = 531,
    LEAVE_OUT_BELOW_LABEL = 351,
    MINIMUM_ALTITUDE_EDIT = 471,
    MINIMUM_ALTITUDE_LABEL = 352,
  };

  uint32_t mask = 0;
  double value = 0.0;  // MINIMUM_ALTITUDE_EDIT
};

class MakeEphemerisDialog final : public FormDialog {
 public:
  explicit MakeEphemerisDialog(int h, QWidget* parent = nullptr);

  // The dialog's controls by id.
  enum : int {
    STEP_LABEL = 351,
    STEP_EDIT = 471,
    COUNT_LABEL = 352,
    COUNT_EDIT = 472,
    OPTIONS_BUTTON = 325,  // opens the ephemeris columns
  };

  std::string step;
  int count = 0;
};

// The openers of commands 2135 (ephemeris columns) and 190 (ephemeris) on
// chart h: 1 when the chart changed and wants a redraw, 0 otherwise, or a
// language text to show (above 1).
int open_ephemeris_columns_dialog(int h, QWidget* parent);
int open_make_ephemeris_dialog(int h, QWidget* parent);

class TracksDialog final : public FormDialog {
 public:
  explicit TracksDialog(QWidget* parent = nullptr);

  // The dialog's controls by id.
  enum : int {
    STEP_LABEL = 351,
    STEP_EDIT = 471,
    STEPS_LABEL = 353,
    STEPS_EDIT = 473,
    INDEX_MARKS_CHECK = 501,
    INDEX_FREQUENCY_LABEL = 352,
    INDEX_FREQUENCY_EDIT = 472,
    LABELS_CHECK = 502,
    LABEL_FREQUENCY_LABEL = 354,
    LABEL_FREQUENCY_EDIT = 474,
    COLOUR_BUTTON = 187,
    ADD_TRACK_BUTTON = 324,
    CLEAR_TRACKS_BUTTON = 325,
  };

  int colour = 0;
  std::string step;
  int index_frequency = 0;
  int steps = 0;
  bool index_marks = false;
  int label_frequency = 0;
  bool labels = false;
  int ended_with = 0;  // ADD_TRACK_BUTTON, CLEAR_TRACKS_BUTTON, else 0

 private:
  void set_state();
};

// The opener of command 189 (tracks) on chart h: 1 when the chart changed
// and wants a redraw, 0 otherwise, or a language text to show (above 1).
int open_tracks_dialog(int h, QWidget* parent);
