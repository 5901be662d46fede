// The list picker: one modal dialog that shows one line per record of a
// list file (or lines of the caller's) and hands back the chosen one.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

#include "ui/forms/dialog_services.h"

class QLabel;
class QListWidget;

// Lines are shown converted from the DOS code page (0: as Windows text).
extern int ListOemToAnsi;
// -1: every list opens at its first line; 0 or more: the list opens with
// this line first visible, and the first visible line is kept when it ends
// with OK or a double-click.
extern int ListTopIndex;
// Whether the last list was ended by a double-click.
extern int ListDoubleClicked;
// The list's remembered screen place; x -1: centre it on first use.
extern int ListDlgPlace[2];

// The longest line a list shows, and the longest record line read back.
constexpr size_t LIST_SHOWN_LINE = 79;
constexpr size_t LIST_RECORD_LINE = 208;

class ListPickerDialog final : public QDialog {
 public:
  explicit ListPickerDialog(QWidget* parent = nullptr);

  // Set before exec(): the lines in their order and the title.
  std::vector<std::string> lines;
  std::string title;
  int double_clicked = 0;
  int result = -1;  // the chosen line, -1 none

  void OnInitDialog();
  void OnOK();
  void OnDblclkList();
  int exec() override;

  QListWidget* list() const { return list_; }

 private:
  QListWidget* list_;
  QLabel* title_label_;
};

// Runs a list of the caller's lines under the current help topic through
// the dialog interface: the answer (ok, selection, double-click).
DialogAnswer RunListDialog(const std::string& title, const std::vector<std::string>& lines);

// Shows the list of a list file (the characters column .. column + width -
// 1 of each record) and returns the chosen record's index (0 = the first
// record after the count line) with the whole record line, without its
// line end, in out; -1 when OK ended it with no line chosen; -2 when it
// was cancelled or the file gave no list.  out is empty unless a record is
// returned.
int PickLineFromListFile(const std::string& title, const std::string& file, std::string& out, int column, int width);
