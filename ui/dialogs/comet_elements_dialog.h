// The comet and asteroid element editor (Display, Comet elements): the
// records of "comets.dat" picked from a list, each edited in a dialog that
// saves or deletes it.
#pragma once

#include "ui/dialogs/object_files.h"
#include "ui/forms/form_dialog.h"

class QWidget;

class CometElementsDialog final : public FormDialog {
 public:
  explicit CometElementsDialog(QWidget* parent = nullptr);

  CometEntry entry;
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

// The element editor: the list of "comets.dat" picks a record (or a "(new
// ...)" line for a new one), whose dialog saves or deletes it.  True when
// the element file was changed.
bool EditCometElements();
