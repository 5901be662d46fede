// The main frame: the program's main window, holding the menu bar and the
// view.  The application has it write the window-state file at the end.
#pragma once

#include <QMainWindow>
#include <QString>

#include <memory>
#include <string>

class CZorva7Doc;
class CZorva7View;

class CMainFrame final : public QMainWindow {
 public:
  explicit CMainFrame(CZorva7Doc* document);
  // Frees the toolbar bitmaps (on_destroy); the view goes with the frame.
  ~CMainFrame() override;
  CMainFrame(const CMainFrame&) = delete;
  CMainFrame& operator=(const CMainFrame&) = delete;

  CZorva7View* view() const { return view_; }

  // A command that reached the main window (a menu pick, a toolbar button,
  // a posted command): ids of the view are handed on to it, then the
  // framework's routing runs; F1 shows the help topic of the dialog now
  // open.  True.
  bool on_command(int id, const QString& text);
  // The framework's routing of a command: the view's and then the
  // application's message maps.  True when one took it.
  bool route_command(int id);
  // Writes "maximum.dat" with the window's maximised state; false, with
  // the reason in *error, when it cannot be written (the old file stays).
  bool save_window_state(std::string* error);
  // Frees the toolbar bitmaps.
  void on_destroy();

 protected:
  bool event(QEvent* event) override;

 private:
  class NativeWindowWatch;

  CZorva7View* view_;
  bool destroyed_ = false;
  // Closes the frame as File > Exit does when its native window is
  // destroyed from outside.
  std::unique_ptr<NativeWindowWatch> native_window_watch_;
};
