#include "ui/msgbox.h"

#include <QMessageBox>

namespace {
MESSAGE_BOX_HOOK message_hook;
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
