// The view: the one window in which the chart is shown.  It keeps the chart
// in its own image; a drawing pass draws the chart into that image (or into
// an off-screen bitmap first) through the engine, and a paint only copies
// the image to the screen.  It also writes the drawn chart as a bitmap file
// and prints it on one page.
#pragma once

#include <QEvent>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <string>

#include "platform/files/paths.h"

class CZorva7Doc;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;
class QPrinter;
struct COMMAND_RUN;

namespace platform {
class DrawContext;
class RasterContext;
}  // namespace platform

// A checked-heap copy of the folder that was current when the view was
// made; null when there is none.
extern char* StartDirectory;

// Makes StartDirectory the current folder again (file dialogs may have
// changed it), so that the engine's relative file names mean the working
// folder.
void RestoreStartDirectory();
// Shows the wait cursor until SetArrowCursor.
void BeginWaitCursor();
// Ends the wait cursor.
void SetArrowCursor();
// The event that asks the view for a drawing pass.
QEvent::Type drawing_pass_event_type();

// The hover hint of a menu-bar item or chart button whose left, right and
// middle clicks run those commands (0: none; an item has one command three
// times): the hint line of the left command, and with several commands
// the button words of text 1105 before each part.  Empty when the hint
// file has no line for the left command.
std::string hover_hint_text(int left, int right, int middle);

class CZorva7View final : public QWidget {
  // The command families' handlers (ui/commands), some of which draw on the
  // view's image or take its own steps.
  friend struct FileCommandHandlers;
  friend struct PositionCommandHandlers;
  friend struct DisplayCommandHandlers;

 public:
  CZorva7View(CZorva7Doc* document, QWidget* parent = nullptr);
  ~CZorva7View() override;
  CZorva7View(const CZorva7View&) = delete;
  CZorva7View& operator=(const CZorva7View&) = delete;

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

  // The view's command entry: the commands that reach the view; then the
  // framework's own command handling.
  void OnCommand(int id, const QString& text);
  // Runs one command: the find-by-number, list-pick, ask-first and
  // flag-toggle tables, the view's own cases, else the engine; then the
  // redraw or the message of its result.  argument: the command's argument
  // (CommandArgument of the sender).  0.
  int ExecuteCommand(int n, int32_t argument);
  // Asks a catalogue number (or name, code -1) with the prompt text, finds
  // the object and centres the chart on it.  1 centred, 0 not.
  int FindObjectByNumber(int code, int prompt);

  // Mouse handlers: a press records the point and the button; a move with
  // a button held draws the XOR drag figure (and always highlights the
  // chart button under the mouse and updates the cursor readout); a
  // release acts: left recentres (a dragged box also zooms to the box),
  // middle zooms out, right identifies (a drag measures the distance or
  // draws an overlay element); a chart button runs its commands instead.
  void OnLButtonDown(const QPoint& point);
  void OnRButtonDown(const QPoint& point);
  void OnMButtonDown(const QPoint& point);
  void OnMouseMove(const QPoint& point);
  void OnLButtonUp(const QPoint& point);
  void OnMButtonUp(const QPoint& point);
  void OnRButtonUp(const QPoint& point);
  // Erases the drag figure, moves the drag point to (x, y) and draws the
  // figure again; the zoom level the dragged box asks for, or 0.
  double TrackDragBox(int x, int y);
  // The mouse wheel: one zoom level in (notches > 0, turned away from the
  // user) or out per notch, about the point under the mouse, which keeps its
  // place on the screen.
  void OnMouseWheel(int notches, const QPoint& point);

  // Key handlers: the hotkey table's commands for a typed character (the
  // first match), Alt with a character (the first match; a menu's mnemonic
  // letter, or a character without a hotkey, opens the menu of that letter),
  // a key (with Shift or Ctrl; every match) and Alt with a key (every
  // match).
  void OnChar(int character);
  void OnSysChar(int character);
  void OnKeyDown(int virtual_key, bool shift, bool control);
  void OnSysKeyDown(int virtual_key);

  // The commands that the view's message map takes (printing); the rest go
  // to the application.  True when one took it.
  bool OnCmdMsg(int id);

  // Timer 1 (every 500 ms from the first drawing): unless the view is busy
  // the chart's clock or animation step and the telescope marker; then the
  // hover hint of the menu-bar item or chart button under the mouse, shown
  // as its tool tip and in the status bar.
  void OnTimer(int id);
  // One step of the chart's clock or animation.  0.
  int UpdateRealTime();
  // The hint now shown (empty: none).
  const QString& hover_hint() const { return hint_; }
  // Go to an RA/Dec position typed in the position dialog: 1 when the
  // chart was recentred, else 0.
  int GoToRaDec();
  // The chart's date and time in the time dialog: 1 when it was set, else
  // 0.  A date that does not suit the chosen calendar is set and the user
  // is told so.
  int SetTime();
  // Builds the menu bar from the menu file, with the toolbar buttons when
  // ToolbarMode is not 0.  0.
  int RebuildMenuBar();
  // The current label of command id's menu item into out, with its leading
  // '@' (grey) and '$' (ticked) marks.  0; -1 when the command has no label
  // text (out is then empty).
  int GetCommandText(int id, std::string& out);
  // Adds or removes the telescope items of the menu bar.  0.
  int UpdateScopeMenuItems();
  // Shows text in the status bar for a while: what a command set or wrote.
  void ShowNote(const QString& text);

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
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void press_button(int bit, const QPoint& point);
  void release_zoom_button(int bit, const QPoint& point);
  // Draws the drag figure for the current drag point (on an XOR context);
  // zoom gets the level of a box.
  void draw_drag_figure(platform::DrawContext* dc, double& zoom);
  // The identify loop of a right click at sky position sky.
  void identify(const double sky[2]);

  // The families of the switch of ExecuteCommand, and its own cases.
  void ViewCase(COMMAND_RUN& run);
  void FileCommand(COMMAND_RUN& run);
  void InfoCommand(COMMAND_RUN& run);
  // The information commands' own steps: whether the information window
  // has a text to show, the almanacs, the distance of the last two objects
  // picked, and the event table the user picks into the remarks file.
  bool information_window_ready(COMMAND_RUN& run);
  void AlmanacCommand(COMMAND_RUN& run);
  void show_distance_and_angle(COMMAND_RUN& run);
  bool copy_picked_event_table();
  void PositionCommand(COMMAND_RUN& run);
  void DisplayCommand(COMMAND_RUN& run);
  // Command 2504: what the time-step panel's control `argument` asks for.
  void time_step_panel_action(int32_t argument);
  // Commands 2405 and 2502: the display options of user catalogues.
  void user_catalogue_options(COMMAND_RUN& run);
  void ScopeCommand(COMMAND_RUN& run);
  void OverlayCommand(COMMAND_RUN& run);
  // What follows the pick of line `index` (record text `line`) of list-pick
  // row k, 4 to 8: overlays and marks.
  void OverlayListFollowUp(int k, int& index, std::string& line, COMMAND_RUN& run);
  // Command 2313: loads the mark after CurrentMarkIndex in marks.nam (past
  // the last one, the first after the fixed marks).
  void NextMark(COMMAND_RUN& run);
  // Commands 2013 and 2040: the CCD-frame panel's values into the chart
  // and the shown frames drawn again (XOR) in their new place; at_mouse
  // also moves the frame to the last mouse point and shows it.
  void ApplyCcdFrame(bool at_mouse);
  void list_pick(int k, COMMAND_RUN& run);
  // The file and output commands' helpers.
  void write_bitmap_file(const std::string& name);
  void install_data_components();
  // The help window of the information and listing commands.
  void show_information(COMMAND_RUN& run);
  // Notes that the object found by name or number is now the one last
  // identified: the information window tells of it, unless a text was
  // written into the remarks file since.
  void note_found_identified();
  void toggle_flag(int row, COMMAND_RUN& run);
  // For a command whose setting does not show on the chart at once (or
  // not on the chart at all): the status-bar line that says what it now
  // is; empty for the other commands.
  std::string setting_note(int n);
  // The note of a display range step that set the planet maps' range.
  std::string display_range_note(int n) const;
  // Posts the command of the first (or every) entry with that key code; the
  // number posted.
  int post_hotkeys(int code, bool every_match);
  // True for a system key that the hotkey table takes before the window's
  // shortcuts (the menu bar's Alt + letter): F10, and Alt with a key or a
  // character that has an entry.
  bool takes_before_shortcuts(const QKeyEvent* event) const;
  // The menu bar's pull-down whose mnemonic is letter c opens; with none,
  // a beep.
  void open_menu_by_letter(int c);

  void run_drawing_pass();
  void fit_image_to_view();
  // Takes the pick mark of the object found by name or number off the
  // chart and forgets it.
  void clear_found_mark();

  CZorva7Doc* document_;
  QImage image_;
  bool draw_requested_ = false;
  int timer_id_ = 0;
  int drawn_count_ = 0;
  // Process-wide in effect (there is one view a run): cleared once.
  bool timer_start_flag_ = true;
  bool first_paint_flag_ = true;

  // Mouse state, kept for the mouse and timer handlers.
  QPoint button_down_point_;
  int pressed_buttons_ = 0;  // 1 left, 2 right, 4 middle
  QPoint drag_point_;
  QPoint last_mouse_point_;
  QRect highlight_rect_;      // XOR frame round the chart button under the mouse; empty: none
  int hovered_button_ = 0;    // legend item under the mouse; 0 none
  int busy_ = 0;              // 1 while drawing, printing or handling a click
  bool mouse_shift_ = false;  // Shift held at the last mouse event
  int wheel_delta_ = 0;       // wheel turns short of a whole notch (eighths of a degree)
  int scope_menu_bits_ = 0;   // telescope items on the menu bar
  // The object found by name or number, marked at each drawing.
  bool found_mark_ = false;
  double found_place_[2] = {0.0, 0.0};  // as the chart stores positions
  // The object found at found_place_ becomes the chart's found object (its
  // information text, its pick) at the next drawing, once the chart is
  // drawn about it.
  bool identify_found_ = false;
  // The remarks file's stamp when the object found was identified;
  // found_text_due_ until then and after.
  bool found_text_due_ = false;
  platform::FILE_STAMP remarks_stamp_at_find_;

  // Hover-hint state between ticks: the cursor (screen coordinates), the
  // menu-bar item and the chart button of the last hint, and its text.
  QPoint hint_cursor_{-1, -1};
  bool hint_cursor_known_ = false;
  int hint_item_ = -1;
  int hint_button_ = 0;
  QString hint_;
  void show_hint(int item, const QString& text);
};
