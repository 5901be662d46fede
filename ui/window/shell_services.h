// What the application and its main frame (ui/application.cpp,
// ui/main_frame.cpp) lend the levels below them: the main window, the one
// document, the printer of the print set-up, the colours of dialogs and the
// application's own commands.  The application fills SHELL when it is made;
// until then, and in a process without the program's application object,
// the entries answer as a run without a window does (null, nothing done).
#pragma once

#include <cstdint>

class CZorva7Doc;
class QMainWindow;
class QPrinter;

struct ShellServices {
  // The main frame; null while there is none.
  QMainWindow* (*main_frame)();
  // The one document of the run; null while there is none.
  CZorva7Doc* (*document)();
  // The printer of the print set-up, used for printing and its preview.
  QPrinter* (*printer)();
  // The colours of dialogs and message boxes, 0x00BBGGRR.
  void (*set_dialog_colours)(uint32_t background, uint32_t text);
  // The application's commands (a new document, the print set-up, the
  // end); true when id is one of them.
  bool (*application_command)(int id);
};

// The entries as they answer without an application object.
extern const ShellServices NO_SHELL_SERVICES;
extern ShellServices SHELL;
