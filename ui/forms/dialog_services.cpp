/*
 * Holds what the dialogs share: who answers them, their texts, their place on the screen and the
 * settings that remember entered text. run_dialog hands a question to the script when one is set
 * and to the window otherwise. ask_string and ask_string_with_prompt both go through ask, which
 * runs a TextEntryDialog while help_topic names the question. The topic, the command's caption and
 * the script outlive a single dialog, so ask puts the old topic back when its dialog ends.
 */
#include "ui/forms/dialog_services.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <utility>

#include "engine/pipeline/handle_interface.h"
#include "engine/files/settings.h"
#include "engine/text/language_texts.h"
#include "engine/text/text_ids.h"
#include "ui/window/posted_commands.h"
#include "ui/forms/form_dialog.h"
#include "ui/forms/message_box.h"
#include "ui/window/shell_services.h"
#include "ui/window/window_state.h"

const char* help_topic = nullptr;
std::string command_dialog_caption;

std::string dialog_caption() { return command_dialog_caption.empty() ? std::string(MESSAGE_BOX_TITLE) : command_dialog_caption; }

namespace {

DialogScript dialog_script;

// Shown when a typed text does not fit its field.
// The OK and Cancel buttons' texts.

// The string entry under a help topic: 0 with out = the entered text, -1
// cancelled or too long.
int ask(std::string& out, const std::string& topic, const std::string& prompt, const std::string& start,
        size_t max_length) {
  const char* saved_topic = help_topic;
  // Only the pointer is kept, so the topic string has to live until the old value is back.
  help_topic = topic.c_str();
  TextEntryDialog dialog;
  dialog.prompt = prompt;
  dialog.entered = start;
  const int result = dialog.run();
  help_topic = saved_topic;
  if (result != IDOK) return -1;
  // The length counts UTF-8 bytes, not characters; with a limit of 179, 179 bytes pass and 180 are
  // refused.
  if (dialog.entered.size() > max_length) {
    // Cutting it would run the command on a text the user did not type.
    show_message_box(nullptr, MESSAGE_BOX_TITLE, QString::fromStdString(language_text(TEXT_FIELD_TEXT_TOO_LONG)));
    return -1;
  }
  out = dialog.entered;
  return 0;
}

// The window a dialog is centred on: its parent's window, else the main
// window; null when there is none.
QWidget* centring_parent(QWidget* dialog) {
  if (QWidget* parent = dialog->parentWidget()) return parent->window();
  QWidget* frame = shell_services.main_frame();
  return frame != dialog ? frame : nullptr;
}

int16_t place_value(int v) {
  // Clamped before the cast, so 40000 becomes 32767 instead of wrapping to a negative place.
  return static_cast<int16_t>(std::clamp(v, static_cast<int>(INT16_MIN), static_cast<int>(INT16_MAX)));
}

}  // namespace

void set_dialog_script(DialogScript script) { dialog_script = std::move(script); }

DialogAnswer run_dialog(const DialogRequest& request,
                         const std::function<DialogAnswer(const DialogRequest&)>& show) {
  // The script replaces the window: show is not called at all, which FormDialog::run uses to tell
  // the two apart.
  if (dialog_script) return dialog_script(request);
  return show(request);
}

std::string language_text(int n) {
  const char* text = guarded_get_text_ptr(n);
  return text ? std::string(text) : std::string();
}

void label_ok_cancel(QDialogButtonBox* buttons) {
  const std::string ok = dialog_text(TEXT_OK), cancel = dialog_text(TEXT_CANCEL);
  if (!ok.empty()) buttons->button(QDialogButtonBox::Ok)->setText(QString::fromStdString(ok));
  if (!cancel.empty()) buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromStdString(cancel));
}

std::string dialog_text(int32_t text) {
  // The low 14 bits are the text number: 0x4320 is text 800 with its marks kept.
  const int number = text & (TEXT_KEEPS_MARKS - 1);
  // The cut counts UTF-16 units and comes before the marks are removed, so marks use up part of
  // the allowed length.
  QString shown = QString::fromStdString(language_text(number)).left(DIALOG_TEXT_LENGTH);
  std::string result = shown.toStdString();
  if (!(text & TEXT_KEEPS_MARKS)) strip_marks(result);
  replace_all(result, "%d", "");
  return result;
}

QWidget* dialog_control(QWidget* dialog, int id) {
  // The search goes down through all levels, so it also finds controls inside a group box.
  return dialog ? dialog->findChild<QWidget*>(QString::number(id)) : nullptr;
}

void set_dialog_texts(QWidget* dialog, const DialogText* table) {
  if (!dialog || !table) return;
  for (const DialogText* entry = table; entry->control != 0; ++entry) {
    const QString text = QString::fromStdString(dialog_text(entry->text));
    if (entry->control < 1) {
      dialog->setWindowTitle(text);
      continue;
    }
    QWidget* control = dialog_control(dialog, entry->control);
    if (auto* label = qobject_cast<QLabel*>(control)) label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control)) button->setText(text);
    else if (auto* box = qobject_cast<QGroupBox*>(control)) box->setTitle(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->setText(text);
  }
}

void set_ok_cancel_texts(QWidget* dialog, int mask) {
  const std::pair<int, int> buttons[] = {{IDOK, TEXT_OK}, {IDCANCEL, TEXT_CANCEL}};
  for (const auto& [id, text] : buttons) {
    // The ids 1 and 2 serve as the mask bits too, so mask 3 sets both buttons.
    if (!(mask & id)) continue;
    if (auto* button = qobject_cast<QAbstractButton*>(dialog_control(dialog, id))) {
      button->setText(QString::fromStdString(dialog_text(text)));
    }
  }
}

void centre_dialog_on_parent(QWidget* dialog, int& x, int& y) {
  if (!dialog) return;
  if (x < 0) {
    QWidget* parent = centring_parent(dialog);
    if (!parent) return;
    // A dialog neither shown nor sized yet has no real size to centre by until it is fitted to its
    // contents.
    if (!dialog->isVisible() && !dialog->testAttribute(Qt::WA_Resized)) dialog->adjustSize();
    const QRect p = parent->frameGeometry();
    const QRect d = dialog->frameGeometry();
    // A parent at 100 that is 800 wide and a dialog 300 wide give (100 + 900 - 300) / 2 = 350.
    x = (p.left() + (p.left() + p.width()) - d.width()) / 2;
    y = (p.top() + (p.top() + p.height()) - d.height()) / 2;
  }
  dialog->move(x, y);
}

void place_dialog(QWidget* dialog, int slot, int restore) {
  if (!dialog || slot < 0 || slot >= DIALOG_PLACE_COUNT) return;
  DialogPlace& place = dialog_places[static_cast<size_t>(slot)];
  if (!restore) {
    place = {place_value(dialog->pos().x()), place_value(dialog->pos().y())};
    return;
  }
  // (0, 0) stands for no remembered place.
  int x = place.x == 0 && place.y == 0 ? -1 : place.x;
  int y = place.y;
  centre_dialog_on_parent(dialog, x, y);
  // x and y now hold the place taken; an x still below zero is not remembered.
  if (x >= 0) place = {place_value(x), place_value(y)};
}

void request_help() {
  if (QMainWindow* frame = shell_services.main_frame()) post_command(frame, ID_HELP);
}

int ask_string(std::string& out, int prompt, int key, size_t max_length) {
  std::string start;
  std::string setting;
  if (key != 0) {
    setting = "DLG_" + std::to_string(key);
    if (const char* value = get_setting(setting.c_str())) start = value;
  }
  if (ask(out, "@Edit" + std::to_string(prompt), language_text(prompt), start, max_length) != 0) return -1;
  // Reached only for an accepted text, so a cancel keeps the old setting. A failed save is
  // reported by store_setting and still counts as an answer here.
  if (key != 0) store_setting(setting.c_str(), out.c_str());
  return 0;
}

std::string unsaved_setting_text(const char* key) {
  return format_text(TEXT_SETTING_NOT_SAVED, "%s", key).value_or(std::string(key) + ": not saved in zorva.dat");
}

bool store_setting(const char* key, const char* value) {
  if (set_setting(key, value) == 0) return true;
  static std::set<std::string> told;
  // insert reports true only for a key not yet in the set, so later failures of the same key
  // return false without a message.
  if (told.insert(key).second)
    show_message_box(nullptr, MESSAGE_BOX_TITLE, QString::fromStdString(unsaved_setting_text(key)));
  return false;
}

int ask_string_with_prompt(std::string& out, const std::string& prompt, const char* topic, size_t max_length) {
  const std::string offered = out;
  return ask(out, topic ? topic : "", prompt, offered, max_length);
}
