// Dialogs built from tables.  A dialog is a grid of controls, each given by
// its id, kind, row, column, the columns it spans and its group; its texts
// come from a {control id, text id} table of language texts, its help topic
// is set while it runs, and its place on the screen is remembered.  The
// dialog's own code only fills in values before it runs, checks them on OK
// and reads them afterwards.
//
// Groups: the controls of group g (not 0) lie inside the GROUP control of
// that group, when there is one, at rows and columns of their own within
// it; the radio buttons of one group number exclude each other.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/forms/dialog_services.h"

class QButtonGroup;
class QGridLayout;

struct DialogControl {
  int32_t id;  // 0 ends the table; IDOK, IDCANCEL, IDHELP for those buttons
  ControlKind kind;
  uint8_t row;
  uint8_t column;
  uint8_t span;   // columns taken; 0 counts as 1
  uint8_t group;  // 0: none
};

struct DialogForm {
  const char* topic = nullptr;               // the help topic ("@TimeDlg"), or none
  const char* caption = nullptr;             // a fixed caption; a text-table entry for the caption replaces it
  const DialogControl* controls = nullptr;   // ended by id 0
  const DialogText* texts = nullptr;         // ended by control 0; may be none
  int place_slot = -1;                       // the DialogPlaces slot of its place, -1: none
  int ok_cancel_mask = 3;                    // SetOkCancelTexts mask
};

class FormDialog : public QDialog {
 public:
  explicit FormDialog(const DialogForm& form, QWidget* parent = nullptr);

  // Keeps the dialog's place in a pair of the caller's instead of a slot:
  // x -1 centres it on its parent the first time; remember_on_close keeps
  // where the user left it, else the first place stays.
  void use_own_place(int* place, bool remember_on_close);

  // Runs the dialog (a script answers it when one is set): IDOK when it
  // ended with OK and its entries were accepted, else IDCANCEL.  The help
  // topic of the form is the current one while it runs.
  int run();
  // Shows the dialog without waiting (a panel that stays open beside the
  // chart); OK and Cancel hide it.
  void show_modeless();

  // The control of that id, or null.
  QWidget* control(int id) const;
  // Values by control id.  text: an entry's text, a list's chosen line,
  // else the text shown.  check: a check box or radio button.  selection:
  // a list's chosen line, -1 none.
  void set_text(int id, const std::string& text);
  std::string text(int id) const;
  void set_check(int id, bool on);
  bool check(int id) const;
  // A check box's state: 0 clear, 1 ticked, 2 neither (a three-state box;
  // setting 2 makes the box three-state).  Other controls give 0 or 1.
  void set_check_state(int id, int state);
  int check_state(int id) const;
  void set_items(int id, const std::vector<std::string>& items);
  void set_selection(int id, int line);
  int selection(int id) const;
  void enable(int id, bool on);
  // The text of the label that names the control: the nearest label to its
  // left in its row and group, else the label just above it; empty when it
  // has none.
  std::string label_of(int id) const;

  // Hooks of the dialog's own code: after the texts are set and before it
  // shows; on OK (false keeps the dialog open); a push button (or a
  // double-click in a list); a check box, radio button, list or drop-down
  // list whose value changed (also when the code or a script changed it).
  std::function<void(FormDialog&)> on_init;
  std::function<bool(FormDialog&)> on_ok;
  std::function<void(FormDialog&, int id)> on_button;
  std::function<void(FormDialog&, int id)> on_change;

  void accept() override;
  void reject() override;

 protected:
  // Texts, OK and Cancel texts, the init hook and the place.
  virtual void OnInitDialog();
  // What a script is asked, and how its answer sets the controls.
  virtual DialogRequest make_request() const;
  virtual void apply_answer(const DialogAnswer& answer);
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void build();
  // Widens the dialog to show its whole title.
  void fit_title();
  void press(int id);
  void changed(int id);
  void remember_place();

  const DialogForm& form_;
  QGridLayout* grid_;
  std::vector<QButtonGroup*> radio_groups_;
  int* own_place_ = nullptr;
  bool remember_own_place_ = false;
  bool ended_ = false;     // accept or reject ended the dialog
  bool accepted_ = false;  // ... with OK
};

// The string entry: a prompt (static 351), a one-line entry (107), OK and
// Cancel, under the caption of the command that asks (dialog_caption).  It
// opens centred on its parent the first time in a run and at that place
// afterwards.
class TextEntryDialog final : public FormDialog {
 public:
  explicit TextEntryDialog(QWidget* parent = nullptr);

  std::string entered;  // the entry's text, before and after the run
  std::string prompt;   // the prompt text

 protected:
  void OnInitDialog() override;
  DialogRequest make_request() const override;
  void apply_answer(const DialogAnswer& answer) override;
};
