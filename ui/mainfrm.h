// The main frame: the program's main window, holding the menu bar and the
// view.  When it is destroyed it writes the window-state file.
#pragma once

#include <QMainWindow>
#include <QString>

class CZorva7Doc;
class CZorva7View;

class CMainFrame final : public QMainWindow {
 public:
  explicit CMainFrame(CZorva7Doc* document);
  // Writes the window state (OnDestroy); the view goes with the frame.
  ~CMainFrame() override;
  CMainFrame(const CMainFrame&) = delete;
  CMainFrame& operator=(const CMainFrame&) = delete;

  CZorva7View* view() const { return view_; }

  // A command that reached the main window.
  bool OnCommand(int id, const QString& text);
  // The framework's routing of a command: the view's and then the
  // application's message maps.  True when one took it.
  bool route_command(int id);
  // Writes "maximum.dat" (with the window's maximised state) and frees the
  // toolbar bitmaps.
  void OnDestroy();

 protected:
  bool event(QEvent* event) override;

 private:
  CZorva7View* view_;
  bool destroyed_ = false;
};
