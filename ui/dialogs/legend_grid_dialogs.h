// The display-settings dialogs of the chart's legend, its markings and grid
// spacing, the coordinate formats and the chart's orientation, with the
// openers of their commands.
#pragma once

#include <cstdint>
#include <string>

#include "ui/forms/form_dialog.h"

class QWidget;

// The legend items and layout.
class LegendDialog final : public FormDialog {
 public:
  explicit LegendDialog(int chart, QWidget* parent = nullptr);

  // The dialog's controls by id.
  enum : int {
    ITEMS_GROUP = 351,
    FIRST_ITEM_CHECK = 125,  // the CHECKS item checks follow it
    LAYOUT_GROUP = 360,
    LEFT_RADIO = 558,
    CENTRE_RADIO = 559,
    RIGHT_RADIO = 560,
    BOTTOM_RADIO = 555,
    TOP_RADIO = 556,
    VERTICAL_RADIO = 553,
    HORIZONTAL_RADIO = 554,
    SHOW_LEGEND_CHECK = 307,
    ADD_CAPTION_BUTTON = 200,
    CLEAR_CAPTIONS_BUTTON = 201,
  };

  static constexpr int CHECKS = 16;
  // The legend bit of check i (0..15): bits 0-9, then 11-16 (bit 10 has no
  // check).
  static int bit_of_check(int i);
  // Checks 5-7 stand for bits that hide an item: ticked when the bit is clear.
  static bool check_inverted(int i);

  uint32_t mask = 0;          // the legend item mask, all 32 bits
  int horizontal = 0;         // 0 vertical, 1 horizontal
  int alignment = 0;          // 0 left, 1 centre, 2 right
  int top = 0;                // 0 bottom, 1 top
  bool legend_shown = false;  // SHOW_LEGEND_CHECK

 private:
  int chart_;
};

// The markings of the chart, each opened in its own dialog.
class MeasurementsDialog final : public FormDialog {
 public:
  explicit MeasurementsDialog(QWidget* parent = nullptr);
  static constexpr int MARKINGS = 11;

  // The dialog's controls by id: the check of marking k is FIRST_MARKING_CHECK + k.
  enum : int { FIRST_MARKING_CHECK = 173 };
};

// The spacing, frame, epoch and colour of a coordinate grid.
class GridSpacingDialog final : public FormDialog {
 public:
  GridSpacingDialog(int chart, int k, QWidget* parent = nullptr);

  // The dialog's controls by id: the radio of spacing row i is
  // FIRST_RA_RADIO + i and FIRST_DEC_RADIO + i.
  enum : int {
    RA_HEADING_LABEL = 171,
    DEC_HEADING_LABEL = 172,
    FIRST_RA_RADIO = 147,
    FIRST_DEC_RADIO = 158,
    AUTOMATIC_CHECK = 146,
    EPOCH_LABEL = 170,
    EPOCH_EDIT = 169,
    EQUATORIAL_RADIO = 551,
    ECLIPTIC_RADIO = 552,
    HORIZON_RADIO = 553,
    GALACTIC_RADIO = 554,
    ON_CHECK = 173,
    COLOUR_BUTTON = 3,
    CROSSES_RADIO = 555,
    LINES_RADIO = 556,
    LABELS_RADIO = 557,
    TICKS_RADIO = 558,
  };

  static constexpr int CHOICES = 11;
  static constexpr size_t EPOCH_LENGTH = 10;

  int colour = 0;
  bool automatic = false;
  int ra_choice = 0;   // 0..10
  int dec_choice = 0;  // 0..10
  std::string epoch;   // as "J2000.0"
  int style = 0;       // the frame radio: 0 equatorial .. 3 galactic
  // How the grid is drawn when on: MARKING_STYLE_CROSSES, _LINES, _LABELS
  // (ticks and the values along the chart's border) or _TICKS.
  int drawing = 0;
  bool on = false;

  // The radio of the first way of drawing (crosses); the others follow.
  static constexpr int FIRST_DRAWING = CROSSES_RADIO;
  static constexpr int DRAWINGS = 4;

  // The labels of spacing row i from its language text: the arc step
  // (the declination column) and the time step (the RA column).
  static std::string dec_label(int i);
  static std::string ra_label(int i);

 private:
  void read_choices();
  void show_choices();

  int chart_;
  int k_;
};

// The coordinate display formats.
class FormatsDialog final : public FormDialog {
 public:
  explicit FormatsDialog(QWidget* parent = nullptr);

  // The dialog's controls by id.
  enum : int {
    RA_GROUP = 351,
    RA_DEGREES_RADIO = 551,
    RA_HOURS_RADIO = 552,
    RA_MINUTES_RADIO = 553,
    RA_SECONDS_RADIO = 554,
    DEC_GROUP = 352,
    DEC_DEGREES_RADIO = 555,
    DEC_MINUTES_RADIO = 556,
    DEC_SECONDS_RADIO = 557,
    EPOCH_GROUP = 353,
    J2000_RADIO = 558,
    B1950_RADIO = 559,
    OF_DATE_RADIO = 560,
    OTHER_EPOCH_RADIO = 561,
    EPOCH_EDIT = 570,  // the epoch entry beside the "other" epoch choice
    LEADING_ZEROS_CHECK = 501,
    LETTER_SIGN_RADIO = 562,
    PLUS_MINUS_SIGN_RADIO = 563,
    LAT_LON_STYLE_GROUP = 354,
    LAT_LON_LETTERS_RADIO = 564,
    LAT_LON_WEST_PLUS_RADIO = 565,
    LAT_LON_EAST_PLUS_RADIO = 566,
    LAT_LON_FORM_GROUP = 357,  // untitled
    LAT_LON_DEGREES_RADIO = 567,
    LAT_LON_MINUTES_RADIO = 568,
    LAT_LON_SECONDS_RADIO = 569,
    UNITS_GROUP = 355,
    METRIC_RADIO = 314,
    IMPERIAL_RADIO = 315,
    EXAMPLE_LABEL = 356,
  };

  int ra_unit = 0;     // 0..3
  int dec_unit = 0;    // 0..2
  int sign_style = 0;  // 0 letters, 1 +/-
  bool leading_zeros = false;
  int epoch_choice = 0;  // 0 J2000, 1 B1950, 2 of date, 3 the text
  std::string epoch;
  int lat_lon_style = 0;  // 0..2
  int lat_lon_form = 0;   // 0..2
  int units = 0;          // 0 metric, 1 imperial

  // The format word of the choices.
  uint32_t format_word() const;

 private:
  void read_choices();
  void show_example();
};

// The chart's inversion, rotation and which way is up.
class InversionDialog final : public FormDialog {
 public:
  explicit InversionDialog(QWidget* parent = nullptr);

  // The dialog's controls by id.
  enum : int {
    NORMAL_RADIO = 101,
    TURNED_ROUND_RADIO = 102,
    MIRROR_LEFT_RIGHT_RADIO = 103,
    MIRROR_TOP_BOTTOM_RADIO = 104,
    NORTH_UP_RADIO = 105,
    ZENITH_UP_RADIO = 106,
    ECLIPTIC_NORTH_UP_RADIO = 107,
    GALACTIC_NORTH_UP_RADIO = 108,
    ANGLE_LABEL = 120,
    ANGLE_EDIT = 119,
  };

  int inversion = 0;   // 0..3
  double angle = 0.0;  // degrees
  int zenith = 0;      // 0..3
};

// The openers of commands 144 (legend), 148 (markings), 2509 (formats) and
// 146 (orientation) on chart h: 1 when the chart wants a redraw, else 0.
int open_legend_dialog(int h, QWidget* parent);
int open_measurements_dialog(int h, QWidget* parent);
int open_formats_dialog(int h, QWidget* parent);
int open_inversion_dialog(int h, QWidget* parent);

// The dialog of marking n (0..10) of chart h: 1 when it was changed (OK),
// else 0.  The help topic is the same afterwards.
int edit_marking(int h, int n);
