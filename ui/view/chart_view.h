// The chart view's widget: the one window in which the chart is shown.  It
// keeps the chart in its own image; a drawing pass draws the chart into that
// image (or into an off-screen bitmap first) through the engine, and a paint
// only copies the image to the screen.  It also writes the drawn chart as a
// bitmap file and prints it on one page.  The view's command, key, mouse and
// timer handlers are CZorva7View's (ui/commands/view_commands.h), which
// derives from this widget and overrides its handlers below.
#pragma once

#include <QEvent>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

class CZorva7Doc;
class QKeyEvent;
class QPrinter;

namespace platform {
class RasterContext;
}  // namespace platform

// A checked-heap copy of the folder that was current when the view was
// made; null when there is none.
extern char* start_directory;

// Makes start_directory the current folder again (file dialogs may have
// changed it), so that the engine's relative file names mean the working
// folder.
void RestoreStartDirectory();
// Shows the wait cursor until SetArrowCursor.
void BeginWaitCursor();
// Ends the wait cursor.
void SetArrowCursor();
// The event that asks the view for a drawing pass.
QEvent::Type drawing_pass_event_type();

// A drawing context of more colours than this draws the chart in true
// colour (the chart's parameter PARAM_TRUE_COLOUR, set for the drawing).
constexpr int TRUE_COLOUR_DEPTH = 256;

class CChartView : public QWidget {
 public:
  CChartView(CZorva7Doc* document, QWidget* parent = nullptr);
  ~CChartView() override;
  CChartView(const CChartView&) = delete;
  CChartView& operator=(const CChartView&) = delete;

  CZorva7Doc* GetDocument() const { return document_; }
  int chart() const;

  // Asks for a drawing pass: the next pass from the event loop draws the
  // chart again.  Several requests before it make one pass.
  void Invalidate();

  // The paint entry of a drawing pass: the first one only rebuilds the menu
  // bar; the later ones draw the chart.
  void OnDraw(platform::RasterContext* dc);
  // Draws the chart at width x height (both 0: the view's size) on dc (a
  // context on the view's image), or with a file name into an off-screen
  // bitmap that becomes that bitmap file.  0; -1 when the bitmap file could
  // not be written.
  int DrawChart(platform::RasterContext* dc, int width, int height, const char* file);

  // Printing: the page count is 1 and the print dialog runs (false when the
  // user cancels it); the chart is printed on one page of the printer.
  bool OnPreparePrinting(QPrinter* printer);
  void OnBeginPrinting() {}
  void OnPrint(QPrinter* printer);
  void OnEndPrinting() {}
  // The framework's print and print-preview commands.
  void OnFilePrint();
  void OnFilePrintPreview();

  // The commands that the view's message map takes (printing); the rest go
  // to the application.  True when one took it.
  bool OnCmdMsg(int id);

  // Shows text in the status bar of the view's main window for a while:
  // what a command set or wrote.
  void ShowNote(const QString& text);

  // The handlers of the view, which CZorva7View (ui/commands) overrides.
  // Without them the view runs only the framework's commands (OnCmdMsg),
  // takes no key before the window's shortcuts, does nothing on its timer
  // and leaves the menu bar as it is.
  //
  // The view's command entry: a command posted to the view.
  virtual void OnCommand(int id, const QString& text);
  // True for a key that the view takes before the window's shortcuts.
  virtual bool takes_before_shortcuts(const QKeyEvent* event) const;
  // Timer 1, every 500 ms from the first drawing.
  virtual void OnTimer(int id);
  // Builds the menu bar of the view's main window.  0.
  virtual int RebuildMenuBar();
  // Brings the telescope items of the menu bar up to date after a drawing.
  // 0.
  virtual int UpdateScopeMenuItems();
  // The object found by name or number has just been identified at a
  // drawing.
  virtual void note_found_identified();

  // The view's image as last drawn.
  const QImage& image() const { return image_; }
  bool busy() const { return busy_ != 0; }
  // True while a drawing pass has been asked for and not yet run.
  bool redraw_pending() const { return draw_requested_; }
  // Drawings of the chart completed so far.
  int drawn_count() const { return drawn_count_; }
  // True while the view's timer 1 runs.
  bool timer_running() const { return timer_id_ != 0; }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

  void fit_image_to_view();
  // Takes the pick mark of the object found by name or number off the
  // chart and forgets it.
  void clear_found_mark();

  CZorva7Doc* document_;
  QImage image_;

  // The drawing's state, which the mouse handlers share.
  QRect highlight_rect_;  // XOR frame round the chart button under the mouse; empty: none
  int busy_ = 0;          // 1 while drawing, printing or handling a click
  // The object found by name or number, marked at each drawing.
  bool found_mark_ = false;
  double found_place_[2] = {0.0, 0.0};  // as the chart stores positions
  // The object found at found_place_ becomes the chart's found object (its
  // information text, its pick) at the next drawing, once the chart is
  // drawn about it.
  bool identify_found_ = false;

 private:
  void run_drawing_pass();

  bool draw_requested_ = false;
  int timer_id_ = 0;
  int drawn_count_ = 0;
  // Process-wide in effect (there is one view a run): cleared once.
  bool timer_start_flag_ = true;
  bool first_paint_flag_ = true;
};
