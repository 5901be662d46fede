// The one way the commands open a dialog and read its answer.  Every modal
// question of the command routing (string entry, list pick, edit prompts)
// goes through run_dialog: with a script in place (tests) the script
// answers at once instead of a window.
#pragma once

#include <functional>
#include <string>

class QDialogButtonBox;
#include <vector>

class QWidget;

// The help topic (an '@' and a name) of the dialog now open, or null.
extern const char* HelpTopic;

struct DIALOG_REQUEST {
  std::string dialog;              // which dialog: "@Edit<prompt>", "@ListDlgA", "@OpenClusNumDlg", ...
  std::string prompt;              // its prompt or title
  std::string text;                // the entry it starts with
  std::vector<std::string> lines;  // the lines of a list
  int top_index = -1;              // a list's first visible line, -1 none
};

struct DIALOG_ANSWER {
  bool ok = false;     // OK (or a double-click); false: Cancel
  std::string text;    // the entered text
  int selection = -1;  // the chosen line of a list, -1 none
  bool double_clicked = false;
  int top_index = -1;  // a list's first visible line when it ended
};

using DIALOG_SCRIPT = std::function<DIALOG_ANSWER(const DIALOG_REQUEST& request)>;
// While a script is set it answers every dialog (an empty function removes
// it).
void set_dialog_script(DIALOG_SCRIPT script);

// Runs one dialog: the script's answer, or else show(request), the real
// window.
DIALOG_ANSWER run_dialog(const DIALOG_REQUEST& request,
                         const std::function<DIALOG_ANSWER(const DIALOG_REQUEST&)>& show);

// The longest text the string entry takes.
constexpr size_t ASK_STRING_MAX = 179;

// One-line text entry with language text `prompt` above it.  key 0: starts
// empty and remembers nothing; else starts with the setting "DLG_<key>"
// and stores the accepted text there.  0 accepted (out = the text); -1
// cancelled or refused (out unchanged).  A text longer than max_length is
// refused with a message.
int AskString(std::string& out, int prompt, int key, size_t max_length = ASK_STRING_MAX);
// The same entry with a prompt text of the caller's and its own help topic.
int AskStringWithPrompt(std::string& out, const std::string& prompt, const char* topic,
                        size_t max_length = ASK_STRING_MAX);

// A language text as the dialogs show it (empty when there is none).
std::string language_text(int n);

// Labels the OK and Cancel buttons of a button box with their language
// texts; a button whose text is missing keeps its own label.
void label_ok_cancel(QDialogButtonBox* buttons);
