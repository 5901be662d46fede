// The grid of buttons that picks a zoom level (Go to, Zoom level) or a body
// (Go to, Bodies, Find a planet; Time, Observer, Observer's body), with the
// opener of its commands.
#pragma once

#include <QDialog>

// The grid of buttons: twenty zoom levels (mode 0) or the solar-system
// bodies (modes 1 and 2).
class ButtonGridDialog final : public QDialog {
 public:
  ButtonGridDialog(int mode, int current, QWidget* parent = nullptr);
  // The chosen index, -1 for the Cancel button or none.
  int run();

  int mode;
  int current;
  int result = -1;
  // The cell of body button i (0..44) in the modes 1 and 2.
  static void body_cell(int i, int& column, int& row);

 private:
  void choose(int id);
};

// The opener of commands 19, 29 and 106 (the button grid) on chart h: 1 when
// the chart changed and wants a redraw, 0 otherwise, or a language text to
// show (above 1).
int open_button_grid_dialog(int h, int command, QWidget* parent);
