// The one way the commands open a dialog and read its answer.  Every modal
// question of the command routing (string entry, list pick, edit prompts)
// goes through run_dialog: with a script in place (tests) the script
// answers at once instead of a window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QDialogButtonBox;
class QWidget;

// The help topic (an '@' and a name) of the dialog now open, or null.
extern const char* HelpTopic;
// The caption of a dialog that a command opens without a caption of its
// own (the string entry, the list picker, the file dialog): the label of the
// command's menu item; empty: the program's message title.
extern std::string DialogCaption;
// DialogCaption, or the program's message title when it is empty.
std::string dialog_caption();

// The kinds of control a dialog is built from (see ui/forms/form_dialog.h).
enum class ControlKind : uint8_t {
  LABEL,   // a text
  EDIT,    // a one-line entry
  CHECK,   // a check box
  RADIO,   // a radio button; those of one group exclude each other
  BUTTON,  // a push button that runs the dialog's button handler
  LIST,    // a list of lines, one of which may be chosen
  COMBO,   // a drop-down list
  GROUP,   // a titled frame round the other controls of its group
  OK,      // ends the dialog with its entries (when they are accepted)
  CANCEL,  // ends the dialog and drops the entries
  HELP,    // shows the help topic of the dialog
};

// One control of a dialog as a question shows it and an answer sets it.
struct DialogField {
  int id = 0;
  ControlKind kind = ControlKind::LABEL;
  std::string text;                // the text it shows (an entry: the entered text)
  int value = -1;                  // check box 0, 1 or 2 (three-state: neither); radio 0 or 1; list line; -1 none
  std::vector<std::string> items;  // the lines of a list
  bool enabled = true;
};

struct DialogRequest {
  std::string dialog;                // which dialog: "@Edit<prompt>", "@ListDlgA", "@OpenClusNumDlg", ...
  std::string prompt;                // its prompt or title
  std::string text;                  // the entry it starts with
  std::vector<std::string> lines;    // the lines of a list
  int top_index = -1;                // a list's first visible line, -1 none
  std::vector<DialogField> fields;   // a dialog built from a table: its controls in table order
};

struct DialogAnswer {
  bool ok = false;     // OK (or a double-click); false: Cancel
  std::string text;    // the entered text
  int selection = -1;  // the chosen line of a list, -1 none
  bool double_clicked = false;
  int top_index = -1;  // a list's first visible line when it ended
  // A dialog built from a table: the controls the user changed (by id: an
  // entry's text, a box's or button's value, a list's line), then the push
  // buttons pressed, in order, before the dialog ended.
  std::vector<DialogField> fields;
  std::vector<int> pressed;
};

using DialogScript = std::function<DialogAnswer(const DialogRequest& request)>;
// While a script is set it answers every dialog (an empty function removes
// it).
void set_dialog_script(DialogScript script);

// Runs one dialog: the script's answer, or else show(request), the real
// window.
DialogAnswer run_dialog(const DialogRequest& request,
                         const std::function<DialogAnswer(const DialogRequest&)>& show);

// The longest text the string entry takes.
constexpr size_t ASK_STRING_MAX = 179;

// One-line text entry with language text `prompt` above it.  key 0: starts
// empty and remembers nothing; else starts with the setting "DLG_<key>"
// and stores the accepted text there.  0 accepted (out = the text); -1
// cancelled or refused (out unchanged).  A text longer than max_length is
// refused with a message.
int AskString(std::string& out, int prompt, int key, size_t max_length = ASK_STRING_MAX);

// The text telling the user that a setting could not be saved in zorva.dat.
std::string unsaved_setting_text(const char* key);
// Saves a setting (set_setting); when that fails the user is told, once in
// a run for each key, which setting was not saved and where.  False then.
bool store_setting(const char* key, const char* value);
// The same entry with a prompt text of the caller's and its own help topic;
// the entry offers what out holds.
int AskStringWithPrompt(std::string& out, const std::string& prompt, const char* topic,
                        size_t max_length = ASK_STRING_MAX);

// A language text as the dialogs show it (empty when there is none).
std::string language_text(int n);

// Labels the OK and Cancel buttons of a button box with their language
// texts; a button whose text is missing keeps its own label.
void label_ok_cancel(QDialogButtonBox* buttons);

// ---------------------------------------------------------------- dialog texts

// The ids of the ending buttons and of the help button.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDHELP = 9;

// One text of a dialog: control id (below 1: the dialog's caption) and
// language text number.  A text number with TEXT_KEEPS_MARKS added keeps its
// '&' and '^' marks; without it they are removed.  A table ends with a
// control id 0.
struct DialogText {
  int32_t control;
  int32_t text;
};
constexpr int32_t TEXT_KEEPS_MARKS = 0x4000;
// The longest text a dialog shows in one control.
constexpr int DIALOG_TEXT_LENGTH = 79;

// A language text as a dialog control shows it: at most DIALOG_TEXT_LENGTH
// characters, the marks removed unless the number carries TEXT_KEEPS_MARKS,
// every "%d" removed; empty when there is no such text.
std::string dialog_text(int32_t text);
// The control of a dialog by its id (the object name is the id in decimal),
// or null.
QWidget* dialog_control(QWidget* dialog, int id);
// Sets the caption and the control texts of a dialog from the table; a
// control the dialog does not have is passed over.
void SetDialogTexts(QWidget* dialog, const DialogText* table);
// Mask bit 1: the OK button (id 1) gets text 800; bit 2: the Cancel button
// (id 2) gets text 801.
void SetOkCancelTexts(QWidget* dialog, int mask);

// ---------------------------------------------------------------- dialog places

// When x < 0, x and y become the place that centres the dialog on its
// parent (the main window for a dialog without one); then the dialog moves
// there with its size kept.  Without a parent a dialog at x < 0 stays where
// it is.
void CentreDialogOnParent(QWidget* dialog, int& x, int& y);
// restore != 0: moves the dialog to the remembered place of DialogPlaces
// slot 0..9, or centres it on its parent when the slot holds (0, 0) (no
// place), and remembers where it went; restore 0: remembers the dialog's
// top-left corner.  Another slot number does nothing.
void PlaceDialog(QWidget* dialog, int slot, int restore);

// ---------------------------------------------------------------- help

// Asks the main frame to show the help topic of the dialog now open (F1 and
// the dialogs' Help buttons).
void RequestHelp();
