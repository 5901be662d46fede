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
  bool legend_shown = false;  // check 307

 private:
  int chart_;
};

// The markings of the chart, each opened in its own dialog.
class MeasurementsDialog final : public FormDialog {
 public:
  explicit MeasurementsDialog(QWidget* parent = nullptr);
  static constexpr int MARKINGS = 11;
};

// The spacing, frame, epoch and colour of a coordinate grid.
class GridSpacingDialog final : public FormDialog {
 public:
  GridSpacingDialog(int chart, int k, QWidget* parent = nullptr);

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
  static constexpr int FIRST_DRAWING = 555;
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

  // The epoch entry beside the "other" epoch choice.
  static constexpr int EPOCH_EDIT = 570;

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
