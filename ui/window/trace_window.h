// The window that shows the engine's trace screen (80 x 25 character cells)
// while the trace flag is set.  It looks at the flag and the screen a few
// times a second: it appears when the flag is set, shows the screen again
// whenever it has changed, and goes away when the flag is cleared.
#pragma once

#include <QWidget>

class QTimer;

class CTraceWnd final : public QWidget {
 public:
  explicit CTraceWnd(QWidget* owner);

  // Looks at the flag and the screen now (the timer calls it).
  void refresh();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QTimer* timer_;
  unsigned shown_changes_ = 0;
  QSize cell_;
};

// Toggles the trace flag between 0 and 9.
void toggle_trace_flag();
