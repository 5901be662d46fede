#include "ui/forms/message_box.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <optional>
#include <string>

#include "engine/text/language_texts.h"
#include "engine/text/text_ids.h"
#include "platform/files/atomic_file.h"
#include "platform/files/paths.h"
#include "ui/forms/dialog_services.h"

namespace {
MessageBoxHook message_hook;
OkCancelHook ok_cancel_hook;
bool program_ending = false;

// The program's title on a box shown while a command runs becomes the
// title of that command's item, so that the box says what it answers.
QString own_title(const QString& title) {
  if (title == QLatin1String(MESSAGE_BOX_TITLE) && !DialogCaption.empty()) return QString::fromStdString(DialogCaption);
  return title;
}

// The messages of an end that could show none, as text: at most this much
// is kept.
constexpr qint64 kUntoldLimit = 64 * 1024;

// The kept messages, or nothing when there are none (or the name is not a
// plain file).
std::optional<QByteArray> read_untold_messages() {
  const QFileInfo info(QString::fromLatin1(UNTOLD_MESSAGES_FILE));
  if (!info.exists() || !info.isFile()) return std::nullopt;
  QFile file(info.filePath());
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.read(kUntoldLimit);
}

// A message that no box can show at the end goes to the working folder's
// note for the next start too, after those kept before it.
void keep_for_next_start(const QString& text) {
  QByteArray kept = read_untold_messages().value_or(QByteArray());
  if (!kept.isEmpty()) kept += "\n\n";
  kept += text.toUtf8();
  std::string error;
  if (!platform::write_whole_file(UNTOLD_MESSAGES_FILE, std::string_view(kept.constData(), size_t(kept.size())),
                                  &error))
    std::fprintf(stderr, "Zorva7: the message is not kept for the next start either: %s\n", error.c_str());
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

void set_message_box_hook(MessageBoxHook hook) { message_hook = std::move(hook); }

void show_message_box(QWidget* owner, const QString& given_title, const QString& text) {
  const QString title = own_title(given_title);
  if (message_hook) {
    message_hook(title, text);
    return;
  }
  if (program_ending) {
    std::fprintf(stderr, "Zorva7: %s\n", text.toLocal8Bit().constData());
    keep_for_next_start(text);
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, owner);
  widen_for_title(box);
  box.exec();
}

void set_ok_cancel_hook(OkCancelHook hook) { ok_cancel_hook = std::move(hook); }

bool ask_ok_cancel(QWidget* owner, const QString& given_title, const QString& text) {
  const QString title = own_title(given_title);
  if (ok_cancel_hook) return ok_cancel_hook(title, text);
  if (program_ending) return false;
  QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Ok | QMessageBox::Cancel, owner);
  box.setDefaultButton(QMessageBox::Ok);
  widen_for_title(box);
  return box.exec() == QMessageBox::Ok;
}

void show_messages_of_last_end() {
  const std::optional<QByteArray> kept = read_untold_messages();
  if (!kept) return;
  // Shown once: the note goes before its box opens.
  platform::remove_file(UNTOLD_MESSAGES_FILE);
  if (kept->trimmed().isEmpty()) return;
  const QString lead = QString::fromStdString(get_text(TEXT_UNTOLD_AT_LAST_END).value_or(
      "When the program last ended it could not show this message; here it is now:"));
  show_message_box(nullptr, MESSAGE_BOX_TITLE, lead + QStringLiteral("\n\n") + QString::fromUtf8(*kept));
}
