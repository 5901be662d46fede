#include "ui/msgbox.h"

#include <QMessageBox>

namespace {
MESSAGE_BOX_HOOK message_hook;
OK_CANCEL_HOOK ok_cancel_hook;
}

void set_message_box_hook(MESSAGE_BOX_HOOK hook) { message_hook = std::move(hook); }

void show_message_box(QWidget* owner, const QString& title, const QString& text) {
  if (message_hook) {
    message_hook(title, text);
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, owner);
  box.exec();
}

void set_ok_cancel_hook(OK_CANCEL_HOOK hook) { ok_cancel_hook = std::move(hook); }

bool ask_ok_cancel(QWidget* owner, const QString& title, const QString& text) {
  if (ok_cancel_hook) return ok_cancel_hook(title, text);
  QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Ok | QMessageBox::Cancel, owner);
  box.setDefaultButton(QMessageBox::Ok);
  return box.exec() == QMessageBox::Ok;
}
