// What the Options button of an object class's dialog opens: the asteroid,
// comet and galaxy-cluster options.
#pragma once

#include "ui/forms/form_dialog.h"

class QWidget;

// The asteroid or comet options (the comet dialog has no labels radios and
// no MPC orbit file check).
class MinorBodyOptionsDialog final : public FormDialog {
 public:
  MinorBodyOptionsDialog(bool asteroid, QWidget* parent = nullptr);

  // The dialog's controls by id.  Label style k is the radio button
  // BY_NUMBER_RADIO + k.
  enum : int {
    BY_NUMBER_RADIO = 551,
    BY_NAME_RADIO = 552,
    BY_NUMBER_AND_NAME_RADIO = 553,
    MOTION_LINES_CHECK = 502,
    DAYS_LABEL = 353,
    DAYS_EDIT = 471,
    MPCORB_DATA_CHECK = 319,
    MAGNITUDE_LABEL = 351,
    MPCORB_FILE_BUTTON = 320,
    EDIT_ELEMENTS_BUTTON = 321,
  };

  bool asteroid;
  int label_style = 0;  // 0..2
  double days = 0.0;
  bool line_shown = false;
  bool use_mpcorb = false;

 private:
  void set_days_state();
  bool opened_ = false;  // the values are shown: a click on MPCORB_DATA_CHECK is the user's
};

class GalaxyClusterOptionsDialog final : public FormDialog {
 public:
  explicit GalaxyClusterOptionsDialog(QWidget* parent = nullptr);
  // The dialog's controls by id: choice k (1..3) is the radio button
  // ABELL_RADIO + k - 1.
  enum : int {
    ABELL_RADIO = 551,
    ABELL_AND_SOUTHERN_RADIO = 552,
    ALL_CATALOGUES_RADIO = 553,
  };
  int choice = 0;  // 1..3, 0 none
};

// The openers; IDOK or IDCANCEL, the values in and out.
int edit_asteroid_options(QWidget* parent, int& label_style, double& line_days, bool& line_shown, bool epoch_flag);
int edit_comet_options(QWidget* parent, double& line_days, bool& line_shown);
int edit_galaxy_cluster_options(QWidget* parent, int& choice);
