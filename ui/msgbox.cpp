/*
 * Shows messages and OK/Cancel questions, or answers for them when no box may open. An installed
 * hook comes first, even while the program ends; after that program_ending decides, and only then
 * does a modal box run. Once close_boxes_for_the_end has set that flag, nothing here clears it.
 */
#include "ui/msgbox.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

#include <cstdio>

namespace {
MESSAGE_BOX_HOOK message_hook;
OK_CANCEL_HOOK ok_cancel_hook;
bool program_ending = false;
}  // namespace

void close_boxes_for_the_end() {
  // Set before the dialogs are rejected, so that code resuming after its box finds the end already
  // marked.
  program_ending = true;
  // Each closed dialog's own loop returns to its caller, which opens no
  // more.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) dialog->reject();
  }
}

bool ending() { return program_ending; }

void set_message_box_hook(MESSAGE_BOX_HOOK hook) { message_hook = std::move(hook); }

void show_message_box(QWidget* owner, const QString& title, const QString& text) {
  if (message_hook) {
    message_hook(title, text);
    return;
  }
  if (program_ending) {
    std::fprintf(stderr, "Zorva7: %s\n", text.toLocal8Bit().constData());
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, owner);
  box.exec();
}

void set_ok_cancel_hook(OK_CANCEL_HOOK hook) { ok_cancel_hook = std::move(hook); }

bool ask_ok_cancel(QWidget* owner, const QString& title, const QString& text) {
  if (ok_cancel_hook) return ok_cancel_hook(title, text);
  // Counts as Cancel, so a question nobody can answer is not taken as agreed.
  if (program_ending) return false;
  QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Ok | QMessageBox::Cancel, owner);
  box.setDefaultButton(QMessageBox::Ok);
  return box.exec() == QMessageBox::Ok;
}
