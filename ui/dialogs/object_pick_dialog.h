// The toolbar chooser, the print margins and the object-pick box.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/forms/form_dialog.h"

class QPaintEvent;
class QWidget;

// Chooses which buttons of "toolbar.dat" the menu bar shows, and the two
// toolbar options and the length of menu titles (checks 316, 317 and edit
// 318, which the opener fills and reads).  OK rewrites "toolbar.dat" whole.
class CToolbarDlg final : public CFormDlg {
 public:
  explicit CToolbarDlg(QWidget* parent = nullptr);

  int show_buttons = 0;  // check 316
  int second_set = 0;    // check 317
  int title_length = 0;  // edit 318, 0..255

  // The list lines as shown ('*' or ' ', a blank, the button's text).
  std::vector<std::string> items() const;

 private:
  void load_list();
  void mark_selected(int how);  // 1 shown, 0 hidden, -1 inverted
  bool write_marks();
};

// The four print margins and the side labels.
class CMarginsDlg final : public CFormDlg {
 public:
  explicit CMarginsDlg(QWidget* parent = nullptr);

  double margins[4] = {};  // edits 471..474
  int labels[4] = {};      // checks 501..504
};

// A box with a text of several lines (split at runs of control
// characters) and one to four buttons, made at run time.  choose() gives
// the id of the clicked button (101 for the first label .. 104), or
// IDCANCEL on Escape.  The lines are drawn through the chart's own text
// drawing (chart h).
class CObjPickDlg final : public CFormDlg {
 public:
  CObjPickDlg(const std::string& message, const std::vector<std::string>& labels, int h, QWidget* parent = nullptr);

  int choose();
  const std::vector<std::string>& lines() const { return lines_; }

  static constexpr int FIRST_BUTTON = 101;
  static constexpr int PLACE_SLOT = 1;

 protected:
  DIALOG_REQUEST make_request() const override;
  void apply_answer(const DIALOG_ANSWER& answer) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void lay_out();
  void click(int id);

  std::vector<std::string> lines_;
  std::vector<std::string> labels_;
  int chart_;
  int result_ = IDCANCEL;
};

// The openers of commands 2308 (toolbar: 1 when the menu bar was made
// anew, else 0) and 2022 (print margins: 0, the chart is not redrawn).
int OpenToolbarDialog(QWidget* parent, const std::function<void()>& rebuild_menu_bar);
int OpenMarginsDialog(int h, QWidget* parent);
