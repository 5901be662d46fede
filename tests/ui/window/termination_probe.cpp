// A program of the termination test: a window, the key-state reader and the
// termination handlers as the window program has them, and a drawing that
// polls the keys while SIGHUP comes.  It exits 0 when the event loop ended
// after the drawing, 2 when it ended inside it, 3 when it did not end; the
// alarm ends it when the loop hangs.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/system/keyboard.h"
#include "ui/view/keys.h"
#include "ui/termination.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(200, 100);
  window.show();
  install_key_state_reader();
  if (!end_on_termination_signals(&app)) return 4;
  bool drawn = false;
  bool drawn_at_quit = false;
  bool quit = false;
  QObject::connect(&app, &QCoreApplication::aboutToQuit, [&] {
    quit = true;
    drawn_at_quit = drawn;
  });
  QTimer::singleShot(0, [&] {
    ::raise(SIGHUP);
    // The drawing: its abort check reads the keys for half a second, and
    // each reading some 20 ms apart lets the waiting events through.
    for (int i = 0; i < 25 * 16; ++i) {
      platform::async_key_state(platform::KEY_SPACE);
      if (i % 16 == 15) std::this_thread::sleep_for(std::chrono::milliseconds(21));
    }
    drawn = true;
  });
  ::alarm(30);
  QApplication::exec();
  ::alarm(0);
  remove_key_state_reader();
  if (!quit) return 3;
  return drawn_at_quit ? 0 : 2;
}
