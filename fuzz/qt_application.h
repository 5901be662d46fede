// The one Qt application object of a harness that needs one (QApplication
// for widgets, QCoreApplication for an event loop alone), made on the first
// call under the harness's name.  It is kept to the end of the run and never
// destroyed: what Qt caches stays reachable from it rather than going with
// its destruction at exit.
#pragma once

namespace fuzzing {

template <class Application>
void start_application(const char* name) {
  static int argc = 1;
  static char* argv[] = {const_cast<char*>(name), nullptr};
  static Application* application = new Application(argc, argv);
  (void)application;
}

}  // namespace fuzzing
