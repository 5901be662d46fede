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

  bool asteroid;
  int label_style = 0;  // 0..2
  double days = 0.0;
  bool line_shown = false;
  bool use_mpcorb = false;

 private:
  void set_days_state();
  bool opened_ = false;  // the values are shown: a click on 319 is the user's
};

class GalaxyClusterOptionsDialog final : public FormDialog {
 public:
  explicit GalaxyClusterOptionsDialog(QWidget* parent = nullptr);
  int choice = 0;  // 1..3, 0 none
};

// The openers; IDOK or IDCANCEL, the values in and out.
int edit_asteroid_options(QWidget* parent, int& label_style, double& line_days, bool& line_shown, bool epoch_flag);
int edit_comet_options(QWidget* parent, double& line_days, bool& line_shown);
int edit_galaxy_cluster_options(QWidget* parent, int& choice);
