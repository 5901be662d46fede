/*
 * Turns termination signals into an orderly exit from the Qt event loop. The signal handler writes
 * to a pipe, a socket notifier wakes on it in normal program context, and a posted event finally
 * calls quit. The pipe and its notifier must exist before the handlers are installed, since the
 * handler writes to the pipe at once.
 */
#include "ui/termination.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "platform/system/startup.h"
#include "ui/forms/message_box.h"
#include "ui/view/keys.h"

namespace {

int termination_pipe[2] = {-1, -1};

void on_termination_signal(int) {
  platform::note_termination_request();
  const char byte = 1;
  // The pipe does not block, so a full one cannot hang the handler; the lost byte does not matter,
  // as unread bytes already wake the notifier.
  [[maybe_unused]] const ssize_t written = ::write(termination_pipe[1], &byte, 1);
}

// Leaves the event loop when its event comes.
class EndOfProgram final : public QObject {
 public:
  explicit EndOfProgram(QObject* owner) : QObject(owner) {}

 protected:
  bool event(QEvent* event) override {
    if (event->type() != outside_drawing_event_type()) return QObject::event(event);
    QCoreApplication::quit();
    return true;
  }
};

}  // namespace

bool end_on_termination_signals(QObject* owner) {
  if (::pipe2(termination_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  auto* notifier = new QSocketNotifier(termination_pipe[0], QSocketNotifier::Read, owner);
  auto* end = new EndOfProgram(owner);
  QObject::connect(notifier, &QSocketNotifier::activated, owner, [end] {
    char byte = 0;
    // Empties the pipe, so several signals may share one wake-up; O_NONBLOCK makes the last read
    // fail instead of waiting.
    while (::read(termination_pipe[0], &byte, 1) > 0) {}
    close_boxes_for_the_end();
    QCoreApplication::postEvent(end, new QEvent(outside_drawing_event_type()));
  });
  struct sigaction action {};
  action.sa_handler = on_termination_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int s : {SIGTERM, SIGHUP, SIGINT}) sigaction(s, &action, nullptr);
  return true;
}
