// Posted commands: a command id with the argument that goes with it (the
// text a panel or another program hands over), delivered as a Qt event to
// the main frame or the view, so that it runs from the event loop after the
// code that posted it has returned.
#pragma once

#include <QEvent>
#include <QString>

class QObject;

// The framework's command ids that the shell itself takes.
constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_PRINT_SETUP = 57606;
constexpr int ID_FILE_PRINT = 57607;
constexpr int ID_FILE_PRINT_PREVIEW = 57609;
constexpr int ID_APP_EXIT = 57665;
// F1 and the dialogs' Help buttons ask the main frame for the help topic.
constexpr int ID_HELP = 57670;
// Command ids below this one, and the three mark-list ids, are the view's:
// the main frame hands them on to it.
constexpr int ID_VIEW_COMMAND_LIMIT = 3000;
constexpr int ID_MARK_FIRST = 32769;
constexpr int ID_MARK_LAST = 32771;
// Another program finished work for the chart: redraw it.
constexpr int ID_REDRAW_REQUEST = 2999;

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
