/*
 * Wraps a command id and its text in a queued Qt event.
 */
#include "ui/window/posted_commands.h"

#include <QCoreApplication>

CommandEvent::CommandEvent(int id, QString argument) : QEvent(type_id()), id_(id), argument_(std::move(argument)) {}

QEvent::Type CommandEvent::type_id() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

void post_command(QObject* target, int id, const QString& argument) {
  // Qt owns the event once posted and deletes it after delivery.
  QCoreApplication::postEvent(target, new CommandEvent(id, argument));
}
