/*
 * Lets the user choose which buttons of the toolbar list are shown, and sets two toolbar options
 * and the menu title length. The opener copies the global settings into the dialog's fields, runs
 * it, and on OK copies the fields back and has the menu bar rebuilt. While the dialog is open, the
 * marks live only in the text of the list lines; they are read back from there and written to the
 * file on OK.
 */
#include "ui/dialogs/toolbar_dialog.h"

#include <QListWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/files/data_files.h"
#include "engine/runtime/trace.h"
#include "engine/text/language_texts.h"
#include "engine/text/name_lists.h"
#include "platform/files/atomic_file.h"
#include "platform/files/paths.h"
#include "ui/forms/checked_number.h"
#include "ui/forms/message_box.h"
#include "ui/menus/menu_bar.h"
#include "ui/menus/toolbar_chooser_file.h"
#include "ui/window/window_state.h"

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// ---------------------------------------------------------------- toolbar

constexpr const char* kToolbarFile = "toolbar.dat";
// These ids repeat the enum in ToolbarDialog and must stay equal to it and to the rows of the
// control table.
constexpr int kList = 109, kOn = 3, kOff = 4, kShowButtons = 316, kSecondSet = 317, kTitleLength = 318;
// Stands in the edit field for a stored title length of 0.
constexpr int kNoTitleCut = 99;

constexpr DialogControl TOOLBAR_CONTROLS[] = {
    {351, ControlKind::LABEL, 0, 0, 3, 0},       {109, ControlKind::LIST, 1, 0, 3, 0},
    {3, ControlKind::BUTTON, 2, 0, 1, 0},        {4, ControlKind::BUTTON, 2, 1, 1, 0},
    {316, ControlKind::CHECK, 3, 0, 3, 0},       {317, ControlKind::CHECK, 4, 0, 3, 0},
    {318, ControlKind::EDIT, 5, 0, 1, 0},        {IDOK, ControlKind::OK, 6, 0, 1, 0},
    {IDCANCEL, ControlKind::CANCEL, 6, 2, 1, 0}, {0, ControlKind::LABEL, 0, 0, 0, 0},
};
// texts: 1332-1335, 1363, 1366
constexpr DialogText TOOLBAR_TEXTS[] = {
    {-1, 1332}, {3, 1333}, {4, 1334}, {316, 1335}, {317, 1363}, {351, 1366}, {0, 0},
};

DialogForm toolbar_form() {
  DialogForm form;
  form.controls = TOOLBAR_CONTROLS;
  return form;
}
const DialogForm TOOLBAR_FORM = toolbar_form();

// Gives null when the control is missing or is no list widget, so callers test the result before
// using it.
QListWidget* list_of(const FormDialog& dialog) { return qobject_cast<QListWidget*>(dialog.control(kList)); }

}  // namespace

ToolbarDialog::ToolbarDialog(QWidget* parent) : FormDialog(TOOLBAR_FORM, parent) {
  // The fields are read when this runs, not at construction, so the opener can still set them
  // after building the dialog.
  on_init = [this](FormDialog&) {
    if (QListWidget* list = list_of(*this)) list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    load_list();
    set_check(kShowButtons, show_buttons != 0);
    set_check(kSecondSet, second_set != 0);
    set_text(kTitleLength, std::to_string(title_length));
  };
  // The two buttons set the mark of the selected lines, while an event of the list itself inverts
  // it.
  on_button = [this](FormDialog&, int id) {
    if (id == kOn) mark_selected(1);
    if (id == kOff) mark_selected(0);
    if (id == kList) mark_selected(-1);
  };
  on_ok = [this](FormDialog&) {
    // The number is checked before anything is written, so a refused entry leaves both the file
    // and the fields as they were.
    const std::optional<double> value = checked_entry(*this, kTitleLength, 0, 255, true);
    if (!value) return false;
    if (!write_marks()) return false;
    title_length = static_cast<int>(*value);
    show_buttons = check(kShowButtons) ? 1 : 0;
    second_set = check(kSecondSet) ? 1 : 0;
    return true;
  };
}

void ToolbarDialog::load_list() {
  // The language's own button texts, when it has them, over the buttons of
  // "toolbar.dat" (copied into the working folder first when it is not
  // there).
  std::FILE* file = open_local_copy("text\\toolbar.dat", "rb");
  // The file is opened only for the local copy this makes; the list is read further down.
  if (file) std::fclose(file);
  const std::string variant = std::string("text\\") + static_cast<char>(LANGUAGE_LETTER) + "toolbar.dat";
  bool merged = false;
  if (std::FILE* language = open_local_copy(variant, "rb")) {
    std::fclose(language);
    const std::string local(bare_name(variant));
    // Only a merge that returns 0 counts; otherwise the list comes from the plain file.
    merged = merge_record_file(kToolbarFile, local.c_str()) == 0;
  }
  file = platform::open_file(merged ? MERGE_RESULT_FILE : kToolbarFile, "rb");
  if (!file) {
    debug_log("the toolbar chooser finds no %s\n", kToolbarFile);
    return;
  }
  const std::vector<std::string> items = read_toolbar_list(file);
  std::fclose(file);
  std::vector<std::string> shown(items.begin(), items.end());
  set_items(kList, shown);
  SetDialogTexts(this, TOOLBAR_TEXTS);
}

std::vector<std::string> ToolbarDialog::items() const {
  std::vector<std::string> out;
  if (QListWidget* list = list_of(*this)) {
    for (int k = 0; k < list->count(); ++k) out.push_back(list->item(k)->text().toStdString());
  }
  return out;
}

void ToolbarDialog::mark_selected(int how) {
  QListWidget* list = list_of(*this);
  if (!list) return;
  for (int k = 0; k < list->count(); ++k) {
    QListWidgetItem* item = list->item(k);
    // Each selected line is inverted by its own mark, so a mixed selection stays mixed with the
    // marks swapped.
    if (!item->isSelected()) continue;
    const std::string line = item->text().toStdString();
    const bool shown = how < 0 ? !toolbar_item_shown(line) : how == 1;
    item->setText(qt(mark_toolbar_item(line, shown)));
    item->setSelected(false);
  }
}

bool ToolbarDialog::write_marks() {
  std::vector<bool> shown;
  // The marks carry no names, only positions, so the list must keep its order: the third line
  // gives the third mark.
  for (const std::string& item : items()) shown.push_back(toolbar_item_shown(item));
  std::FILE* in = platform::open_file(kToolbarFile, "rb");
  if (!in) {
    debug_log("the toolbar chooser cannot read %s\n", kToolbarFile);
    return true;
  }
  // The new list replaces the old one in one step: a failure keeps the old.
  platform::AtomicFile out(kToolbarFile);
  const bool copied = out.ok() && write_toolbar_marks(in, out.file(), shown);
  // The old file is read while the new one is written, and must be closed before the commit
  // replaces it.
  std::fclose(in);
  if (!copied || !out.commit()) {
    debug_log("%s could not be written: %s\n", kToolbarFile, out.error().c_str());
    out.discard();
  }
  // A failed write is only logged, so OK still goes on to take over the options.
  return true;
}

int OpenToolbarDialog(QWidget* parent, const std::function<void()>& rebuild_menu_bar) {
  ToolbarDialog dialog(parent);
  dialog.show_buttons = ToolbarMode != 0;
  dialog.second_set = ToolbarMode == 2;
  dialog.title_length = MenuTitleLength == 0 ? kNoTitleCut : MenuTitleLength;
  const int second_before = dialog.second_set;
  if (dialog.run() != IDOK) return 0;
  if (dialog.second_set != second_before) LoadToolbarBitmap(nullptr);
  // The second set counts only while buttons are shown: with show_buttons 0 and second_set 1 the
  // mode is 0, and the next opening shows both boxes clear.
  ToolbarMode = dialog.show_buttons ? (dialog.second_set ? 2 : 1) : 0;
  MenuTitleLength = static_cast<uint8_t>(dialog.title_length);
  // Comes last, so that the rebuilding sees the new mode and title length.
  if (rebuild_menu_bar) rebuild_menu_bar();
  return 1;
}
