// Posted commands: a command id with the argument that goes with it (the
// text a panel or another program hands over), delivered as a Qt event to
// the main frame or the view, so that it runs from the event loop after the
// code that posted it has returned.
#pragma once

#include <QEvent>
#include <QString>

#include "engine/commands/command_table.h"

class QObject;

// Command ids below this one, and the three mark-list ids, are the view's:
// the main frame hands them on to it.  (The ids themselves are named in
// engine/commands/command_table.h.)
constexpr int ID_VIEW_COMMAND_LIMIT = 3000;
constexpr int ID_MARK_FIRST = CMD_MARK_LOAD;
constexpr int ID_MARK_LAST = CMD_MARK_DELETE;

class CommandEvent final : public QEvent {
 public:
  CommandEvent(int id, QString argument);
  static QEvent::Type type_id();
  // A copy that can be posted again (a command held back while a drawing
  // reads the keyboard).
  CommandEvent* clone() const override { return new CommandEvent(*this); }

  int id() const { return id_; }
  const QString& argument() const { return argument_; }

 private:
  int id_;
  QString argument_;
};

// Posts command id with its argument to target.
void post_command(QObject* target, int id, const QString& argument = QString());
