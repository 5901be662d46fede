// The time and place dialogs: the chart's date and time, the observing
// site, the view direction, a position typed as RA and Dec or in another
// frame, and the animation panel, with the openers of their commands.
#pragma once

#include <cstdint>
#include <string>

#include "engine/commands/command_table.h"
#include "ui/forms/form_dialog.h"

class QWidget;

// The date and time, with a calendar of the month.
class DateTimeDialog final : public FormDialog {
 public:
  DateTimeDialog(int chart, QWidget* parent = nullptr);

  static constexpr int CELLS = 42;

  double jd = 0.0;    // UT
  double zone = 0.0;  // hours, or a time-scale code
  int calendar = 0;   // bit 0: Julian calendar
  std::string zone_name;

  // The working fields and the display time they stand for.
  int year = 2000, month = 1, day = 1, hour = 0, minute = 0;
  double seconds = 0.0;
  double display_time = 0.0;
  int current_cell = -1;

  // The day number that cell i (0..41) stands for.
  long cell_day_number(int i) const;

  void refresh_from_jd();
  void refresh_from_fields();

 private:
  void fields_from_display_time();
  void show();
  void set_text_if_changed(int id, const std::string& text);
  void on_press(int id);

  int chart_;
};

// The observing site.
class ObservingSiteDialog final : public FormDialog {
 public:
  ObservingSiteDialog(int chart, QWidget* parent = nullptr);

  int home_body = 3;
  bool geocentric = false;
  // The site texts: longitude, latitude, height, humidity, temperature, pressure.
  std::string longitude, latitude, height, humidity, temperature, pressure;

 private:
  void fill_site_texts();
  int chart_;
};

// Eight compass directions, the zenith and the nadir.
class ViewDirectionDialog final : public FormDialog {
 public:
  explicit ViewDirectionDialog(QWidget* parent = nullptr);
  // 0..9 (N, NE, E, SE, S, SW, W, NW, zenith, nadir); -1 until one is clicked.
  int result = -1;
};

// A position typed as RA, Dec and epoch.
class EquatorialPositionDialog final : public FormDialog {
 public:
  explicit EquatorialPositionDialog(QWidget* parent = nullptr);

  std::string ra_text, dec_text, epoch_text;
  double ra = 0.0;   // radians, the engine's stored form (360 degrees - RA)
  double dec = 0.0;  // radians
  double epoch_year = 2000.0;
  char epoch_kind = 'J';
  int input_style = 0;  // RA style x 64 + Dec style
};

// Two coordinates of the horizon (mode 0), ecliptic (1) or galactic (2)
// frame, in degrees.
class FramePositionDialog final : public FormDialog {
 public:
  FramePositionDialog(int mode, QWidget* parent = nullptr);

  double latitude_like = 0.0;   // edit 121
  double longitude_like = 0.0;  // edit 122

  // A number as the dialog shows it: at most three decimals.
  static std::string shown_value(double value);

 private:
  int mode_;
};

// The animation panel beside the chart.
class TimeStepDialog final : public FormDialog {
 public:
  TimeStepDialog(int chart, QWidget* parent = nullptr);

  static constexpr int PLACE_SLOT = 2;
  // The command it posts to the main window for its buttons, and the
  // argument of its closing.
  static constexpr int STEP_COMMAND = CMD_TIME_STEP_PANEL_APPLY;
  static constexpr int CLOSING = 0xFFFF;
  // Its controls, whose ids reach the main window as that argument: the
  // time-step button, the "Run:" and "Time step:" labels, and the five
  // picture buttons (run back, one step back, stop, one step forward, run
  // forward).
  static constexpr int STEP_BUTTON = 187, RUN_LABEL = 294, STEP_SIZE_LABEL = 295;
  static constexpr int RUN_BACK = 296, STEP_BACK = 297, STOP = 298, STEP_FORWARD = 299, RUN_FORWARD = 300;

  // Runs a command of the panel as its window does: 2001 refreshes the
  // time-step label, a control id acts for that control.
  void command(int id);
  // The chart whose time step it shows.
  void set_chart(int h) { chart_ = h; }

  void accept() override;
  void reject() override;

 protected:
  bool event(QEvent* event) override;

 private:
  void post_to_main(int command, int argument);
  void show_follow();
  int chart_;
};

// The openers of commands 2156 (site), 31 (view direction) and 2007, 2029,
// 2030 (position in the horizon, ecliptic or galactic frame) on chart h: 1
// when the chart wants a redraw, else 0.  Command 2503 opens the animation
// panel (or refreshes it when it is open already).
int open_location_dialog(int h, QWidget* parent);
int open_horizon_dialog(int h, QWidget* parent);
int open_frame_position_dialog(int h, int command, QWidget* parent);
void show_time_step_panel(int h, QWidget* parent);
// The date and time of chart h in the time dialog: 1 when it was changed.
int open_time_dialog(int h, QWidget* parent);
