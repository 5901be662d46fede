// The display settings of object classes: the dialog of one class (also of
// an overlay, a user catalogue or a marking) and the data levels of every
// class at once (Display, Full data), with their openers.
#pragma once

#include <cstdint>
#include <string>

#include "ui/forms/form_dialog.h"

class QWidget;

// The display settings of one object class, overlay, user catalogue or
// marking; the opener fills the fields and applies them after IDOK.
class ObjectClassDialog final : public FormDialog {
 public:
  explicit ObjectClassDialog(QWidget* parent = nullptr);

  enum : int {
    ENABLE_LABELS = 1,
    ENABLE_SHOW_AT = 2,
    ENABLE_FIXED_AUTO = 4,
    ENABLE_OPTIONS = 8,
    ENABLE_COLOUR = 16,
    MAGNITUDE_ALWAYS = 32,
  };
  int enable_flags = 0;
  int colour = 0;        // palette index of the colour button
  std::string caption;   // the window caption
  int mode = 0;          // Off, On, Fixed, Auto
  int options_kind = 0;  // 1 asteroids, 2 planets, 3 galaxy clusters, 4 comets, 5 element file
  int labels = 0;
  double show_low = 0.0;
  double show_high = 0.0;
  std::string magnitude;

  // The dialog's place for the run is dialog_places slot 4.
  static constexpr int PLACE_SLOT = 4;

 private:
  void set_magnitude_state();
  void run_options();
};

// The data level of every object class at once.
class FullDataDialog final : public FormDialog {
 public:
  static constexpr int CLASSES = 15;
  // Copies of the three tables; the opener writes them back after IDOK.
  FullDataDialog(const int32_t* mode_words, const int32_t* magnitudes, const int32_t* colours,
                 QWidget* parent = nullptr);

  int32_t mode_words[CLASSES] = {};
  int32_t magnitudes[CLASSES] = {};
  int32_t colours[CLASSES] = {};
  int asteroid_labels = 0;  // 0..2
  int check_306 = 0;
  int check_307 = 0;

 private:
  void on_ok_read();
};

// The opener of command 2020 (data levels) on chart h with parent as the
// dialog's parent: 1 when the chart changed and wants a redraw, 0 when the
// dialog was cancelled.
int OpenFullDataDialog(int h, QWidget* parent);

// The display settings of one object class c (0..14): 0 accepted, -1
// cancelled, -2 for a class outside 0..14.
int EditClassDisplay(int h, int c);
// The display settings of the overlay of that name in "overlays.nam": 0
// accepted, -1 otherwise (also when the list has no such overlay).
int EditOverlayList(const std::string& name);
