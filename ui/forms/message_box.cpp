#include "ui/forms/message_box.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include <cstdio>

#include "ui/forms/dialog_services.h"

namespace {
MESSAGE_BOX_HOOK message_hook;
OK_CANCEL_HOOK ok_cancel_hook;
bool program_ending = false;

// The program's title on a box shown while a command runs becomes the
// title of that command's item, so that the box says what it answers.
QString own_title(const QString& title) {
  if (title == QLatin1String(MESSAGE_BOX_TITLE) && !DialogCaption.empty()) return QString::fromStdString(DialogCaption);
  return title;
}

// Room beside a title for the title bar's buttons.
constexpr int kTitleBarButtons = 160;

// A box is at least as wide as its title, so that the title bar shows it
// whole rather than cut to its first and last letters.
void widen_for_title(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  const int width = QFontMetrics(box.font()).horizontalAdvance(box.windowTitle()) + kTitleBarButtons;
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
                grid->columnCount());
}
}  // namespace

void close_boxes_for_the_end() {
  program_ending = true;
  // Each closed dialog's own loop returns to its caller, which opens no
  // more.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) dialog->reject();
  }
}

bool ending() { return program_ending; }

void set_message_box_hook(MESSAGE_BOX_HOOK hook) { message_hook = std::move(hook); }

void show_message_box(QWidget* owner, const QString& given_title, const QString& text) {
  const QString title = own_title(given_title);
  if (message_hook) {
    message_hook(title, text);
    return;
  }
  if (program_ending) {
    std::fprintf(stderr, "Zorva7: %s\n", text.toLocal8Bit().constData());
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, owner);
  widen_for_title(box);
  box.exec();
}

void set_ok_cancel_hook(OK_CANCEL_HOOK hook) { ok_cancel_hook = std::move(hook); }

bool ask_ok_cancel(QWidget* owner, const QString& given_title, const QString& text) {
  const QString title = own_title(given_title);
  if (ok_cancel_hook) return ok_cancel_hook(title, text);
  if (program_ending) return false;
  QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Ok | QMessageBox::Cancel, owner);
  box.setDefaultButton(QMessageBox::Ok);
  widen_for_title(box);
  return box.exec() == QMessageBox::Ok;
}
