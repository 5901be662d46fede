// The satellite-pass search (Lists, Satellite passes) with the opener of
// its command.
#pragma once

#include <string>

#include "ui/forms/form_dialog.h"

class QWidget;

class SatellitePassDialog final : public FormDialog {
 public:
  explicit SatellitePassDialog(QWidget* parent = nullptr);

  // The dialog's controls by id: the five entries, each with the label
  // before it, and the two checks.
  enum : int {
    NAMES_LABEL = 351,
    NAMES_EDIT = 329,
    DAYS_LABEL = 352,
    DAYS_EDIT = 328,
    ALTITUDE_LABEL = 353,
    ALTITUDE_EDIT = 330,
    SUN_ALTITUDE_LABEL = 354,
    SUN_ALTITUDE_EDIT = 331,
    MAGNITUDE_LABEL = 356,
    MAGNITUDE_EDIT = 332,
    ONLY_AT_NIGHT_CHECK = 355,
    ONLY_SUNLIT_CHECK = 501,
  };

  bool sunlit = true;
  double altitude = 0.0;
  double magnitude = 6.0;
  double days = 5.0;
  std::string names = "*";
  double sun_altitude = -6.0;
};

// The opener of command 2359 (satellite passes) on chart h: 1 when the chart
// changed and wants a redraw, 0 otherwise, or a language text to show
// (above 1).
int open_satellite_pass_dialog(int h, QWidget* parent);
