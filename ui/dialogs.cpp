/*
 * Asks the user for one line of text in a modal window and hands it back with a status code. Both
 * public entry calls fill a request and pass it to ask, which publishes the help topic, obtains
 * the answer through run_dialog and checks its length. A script, when set, replaces the window at
 * that single point, so the length check and the storing of settings still apply to scripted
 * answers. The script and the help topic are state shared by all dialogs.
 */
#include "ui/dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <utility>

#include "engine/interfac.h"
#include "engine/settings.h"
#include "ui/msgbox.h"

const char* HelpTopic = nullptr;

namespace {

DIALOG_SCRIPT dialog_script;

// Shown when a typed text does not fit its field.
constexpr int kTextTooLong = 1470;  // texts: 1470

// The string-entry dialog: a prompt, a one-line field, OK and Cancel.
DIALOG_ANSWER show_edit_dialog(const DIALOG_REQUEST& request) {
  // The stack dialog owns its child widgets, so the field can still be read after exec returns and
  // is freed on leaving.
  QDialog dialog;
  dialog.setWindowTitle(MESSAGE_BOX_TITLE);
  auto* layout = new QVBoxLayout(&dialog);
  auto* prompt = new QLabel(QString::fromStdString(request.prompt), &dialog);
  prompt->setWordWrap(true);
  auto* field = new QLineEdit(QString::fromStdString(request.text), &dialog);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  label_ok_cancel(buttons);
  layout->addWidget(prompt);
  layout->addWidget(field);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  DIALOG_ANSWER answer;
  answer.ok = dialog.exec() == QDialog::Accepted;
  answer.text = field->text().toStdString();
  return answer;
}

int ask(std::string& out, const DIALOG_REQUEST& request, size_t max_length) {
  const char* saved_topic = HelpTopic;
  // This pointer borrows the request's string, so the former topic must be put back before the
  // request goes away; this also serves nested dialogs.
  HelpTopic = request.dialog.c_str();
  const DIALOG_ANSWER answer = run_dialog(request, show_edit_dialog);
  HelpTopic = saved_topic;
  if (!answer.ok) return -1;
  // The limit counts UTF-8 bytes, not characters: with 179, ninety two-byte letters make 180 and
  // are refused.
  if (answer.text.size() > max_length) {
    // Cutting it would run the command on a text the user did not type.
    show_message_box(nullptr, MESSAGE_BOX_TITLE, QString::fromStdString(language_text(kTextTooLong)));
    return -1;
  }
  out = answer.text;
  return 0;
}

}  // namespace

void set_dialog_script(DIALOG_SCRIPT script) { dialog_script = std::move(script); }

DIALOG_ANSWER run_dialog(const DIALOG_REQUEST& request,
                         const std::function<DIALOG_ANSWER(const DIALOG_REQUEST&)>& show) {
  if (dialog_script) return dialog_script(request);
  return show(request);
}

std::string language_text(int n) {
  // A null pointer must not reach the std::string constructor, so a missing text becomes an empty
  // one.
  const char* text = GetText(n);
  return text ? std::string(text) : std::string();
}

void label_ok_cancel(QDialogButtonBox* buttons) {
  const std::string ok = language_text(800), cancel = language_text(801);  // texts: 800, 801
  if (!ok.empty()) buttons->button(QDialogButtonBox::Ok)->setText(QString::fromStdString(ok));
  if (!cancel.empty()) buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromStdString(cancel));
}

int AskString(std::string& out, int prompt, int key, size_t max_length) {
  DIALOG_REQUEST request;
  request.dialog = "@Edit" + std::to_string(prompt);
  request.prompt = language_text(prompt);
  std::string setting;
  if (key != 0) {
    setting = "DLG_" + std::to_string(key);
    if (const char* value = get_setting(setting.c_str())) request.text = value;
  }
  if (ask(out, request, max_length) != 0) return -1;
  // Reached only after acceptance, so a cancelled or overlong entry keeps the earlier setting; key
  // 12 writes DLG_12.
  if (key != 0) set_setting(setting.c_str(), out.c_str());
  return 0;
}

int AskStringWithPrompt(std::string& out, const std::string& prompt, const char* topic, size_t max_length) {
  DIALOG_REQUEST request;
  request.dialog = topic ? topic : "";
  request.prompt = prompt;
  return ask(out, request, max_length);
}
