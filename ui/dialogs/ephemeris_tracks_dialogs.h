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
  uint32_t mask = 0;
  double value = 0.0;  // edit 471
};

class MakeEphemerisDialog final : public FormDialog {
 public:
  explicit MakeEphemerisDialog(int h, QWidget* parent = nullptr);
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
  int colour = 0;
  std::string step;
  int index_frequency = 0;
  int steps = 0;
  bool index_marks = false;
  int label_frequency = 0;
  bool labels = false;
  int ended_with = 0;  // 324 add, 325 clear, else 0

 private:
  void set_state();
};

// The opener of command 189 (tracks) on chart h: 1 when the chart changed
// and wants a redraw, 0 otherwise, or a language text to show (above 1).
int open_tracks_dialog(int h, QWidget* parent);
