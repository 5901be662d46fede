// Zorva7, the window program: the chart in its main window.
//
// With ZORVA_SCREENSHOT set to a file name, the program saves a screenshot
// of its main window as a PNG file there once the chart has been drawn, and
// ends (used by the tests that run it on a virtual screen).
#include <QPixmap>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/workdir.h"
#include "ui/mainfrm.h"
#include "ui/msgbox.h"
#include "ui/zorva7.h"
#include "ui/zorva7view.h"

namespace {

constexpr int kScreenshotPollMs = 100;
constexpr int kScreenshotSettleMs = 300;

void take_screenshot_when_drawn(CZorva7App& app, QString file) {
  auto* poll = new QTimer(&app);
  QObject::connect(poll, &QTimer::timeout, &app, [&app, poll, file] {
    CMainFrame* frame = app.main_frame();
    if (!frame || frame->view()->drawn_count() == 0) return;
    poll->stop();
    QTimer::singleShot(kScreenshotSettleMs, &app, [&app, file] {
      CMainFrame* shown = app.main_frame();
      if (!shown) return;
      QScreen* screen = shown->screen();
      const QPixmap shot = screen ? screen->grabWindow(shown->winId()) : shown->grab();
      if (!shot.save(file, "PNG")) std::fprintf(stderr, "Zorva7: cannot write the screenshot %s\n", qPrintable(file));
      shown->close();
    });
  });
  poll->start(kScreenshotPollMs);
}

// SIGTERM (a desktop logging out, a shutdown), SIGHUP and SIGINT end the
// program as a close of its window does: the event loop is left and the
// window state and start-up file are written.  The handler only writes a
// byte into a pipe; the event loop reads it.
int termination_pipe[2] = {-1, -1};

void on_termination_signal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(termination_pipe[1], &byte, 1);
}

void end_on_termination_signals(CZorva7App& app) {
  if (::pipe2(termination_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(termination_pipe[0], QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
    char byte = 0;
    while (::read(termination_pipe[0], &byte, 1) > 0) {}
    notifier->setEnabled(false);
    QCoreApplication::quit();
  });
  struct sigaction action {};
  action.sa_handler = on_termination_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int s : {SIGTERM, SIGHUP, SIGINT}) sigaction(s, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  CZorva7App app(argc, argv);
  std::string error;
  if (!platform::enter_working_folder(&error)) {
    // Before the working folder the language file is not known: the
    // failure is worded in English.
    std::fprintf(stderr, "Zorva7: %s\n", error.c_str());
    show_message_box(nullptr, MESSAGE_BOX_TITLE, QString::fromStdString("Zorva7 cannot start: " + error));
    return 1;
  }
  end_on_termination_signals(app);
  app.InitInstance();
  if (!app.main_frame()) return 1;
  if (const char* shot = std::getenv("ZORVA_SCREENSHOT"); shot && *shot) take_screenshot_when_drawn(app, shot);
  const int result = CZorva7App::exec();
  app.CloseDocument();
  return result;
}
