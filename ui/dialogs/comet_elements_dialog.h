// The solar-system option dialogs: the comet and asteroid element editor
// with its element-file writer, the asteroid, comet and galaxy-cluster
// options of the class dialog, the planet surface-map options, the
// ephemeris columns and run, object tracks, the satellite-pass search and
// the grid of buttons that picks a zoom level or a body.
#pragma once

#include <cstdint>
#include <string>

#include "ui/dialogs/object_files.h"
#include "ui/forms/form_dialog.h"

class CZorva7View;
class QWidget;

// ---------------------------------------------------------------- shared pieces


// ---------------------------------------------------------------- element file

class CAddCometDlg final : public CFormDlg {
 public:
  explicit CAddCometDlg(QWidget* parent = nullptr);

  COMET_ENTRY entry;
  int record = -1;     // the record edited, -1 for a new one
  int help_field = 1;  // the help section shown
  // The dialog ends with this code after a confirmed Delete.
  static constexpr int DELETED = 3;
  int ended_with = 0;  // DELETED after a Delete, else 0

  // Shows help section k in the help frame.
  void show_help(int k);
  // The help section the focus on edit id brings up.
  int help_section_of(int id) const;

 private:
  void load_labels();
};

// The asteroid or comet options (the comet dialog has no labels radios and
// no MPC orbit file check).
class CMinorBodyOptsDlg final : public CFormDlg {
 public:
  CMinorBodyOptsDlg(bool asteroid, QWidget* parent = nullptr);

  bool asteroid;
  int label_style = 0;  // 0..2
  double days = 0.0;
  bool line_shown = false;
  bool use_mpcorb = false;

 private:
  void set_days_state();
  bool opened_ = false;  // the values are shown: a click on 319 is the user's
};

class CGalClusterOptsDlg final : public CFormDlg {
 public:
  explicit CGalClusterOptsDlg(QWidget* parent = nullptr);
  int choice = 0;  // 1..3, 0 none
};

class CPlanetMapDlg final : public CFormDlg {
 public:
  explicit CPlanetMapDlg(QWidget* parent = nullptr);

  int body = 0;
  int usable_maps = 0;
  int lo = 0, hi = 0;
  uint32_t colours[3] = {};
  int checks[5] = {};      // 501..505
  double numbers[2] = {};  // 471, 472
  int radio = 0;           // 0..4 of 551..555
  double value_473 = 0.0;
  double value_334 = 0.0;

  // A scroll bar's position (317 contrast, 318 brightness) and its moves.
  int scroll_position(int id) const;
  enum SCROLL_CODE { LINE_LEFT, LINE_RIGHT, PAGE_LEFT, PAGE_RIGHT, THUMB, FAR_LEFT, FAR_RIGHT };
  void OnHScroll(int id, SCROLL_CODE code, int thumb = 0);

 private:
  int positions_[2] = {};
};

class CEphemColumnsDlg final : public CFormDlg {
 public:
  explicit CEphemColumnsDlg(QWidget* parent = nullptr);
  uint32_t mask = 0;
  double value = 0.0;  // edit 471
};

class CMakeEphemDlg final : public CFormDlg {
 public:
  explicit CMakeEphemDlg(int h, QWidget* parent = nullptr);
  std::string step;
  int count = 0;
};

class CTracksDlg final : public CFormDlg {
 public:
  explicit CTracksDlg(QWidget* parent = nullptr);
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

class CSatPassDlg final : public CFormDlg {
 public:
  explicit CSatPassDlg(QWidget* parent = nullptr);
  bool sunlit = true;
  double altitude = 0.0;
  double magnitude = 6.0;
  double days = 5.0;
  std::string names = "*";
  double sun_altitude = -6.0;
};

// The grid of buttons: twenty zoom levels (mode 0) or the solar-system
// bodies (modes 1 and 2).
class CButtonGridDlg final : public QDialog {
 public:
  CButtonGridDlg(int mode, int current, QWidget* parent = nullptr);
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

// ---------------------------------------------------------------- what opens them

// The openers of what the class dialog's Options button opens.  IDOK or
// IDCANCEL; the values in and out.
int EditAsteroidOptions(QWidget* parent, int& label_style, double& line_days, bool& line_shown, bool epoch_flag);
int EditCometOptions(QWidget* parent, double& line_days, bool& line_shown);
int EditGalaxyClusterOptions(QWidget* parent, int& choice);

// The openers of commands 2135 (ephemeris columns), 190 (ephemeris), 189
// (tracks), 2359 (satellite passes), 19, 29 and 106 (the button grid) on
// chart h: 1 when the chart changed and wants a redraw, 0 otherwise, or a
// language text to show (above 1).
int OpenEphemColumnsDialog(int h, QWidget* parent);
int OpenMakeEphemDialog(int h, QWidget* parent);
int OpenTracksDialog(int h, QWidget* parent);
int OpenSatPassDialog(int h, QWidget* parent);
int OpenButtonGridDialog(int h, int command, QWidget* parent);
