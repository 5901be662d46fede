// The chart view with its handlers: the widget of ui/view/chart_view.h and
// what runs when a command, a key, the mouse or the view's timer reaches it.
// The main frame makes its view as a CZorva7View; the handlers of the
// widget (OnCommand, takes_before_shortcuts, OnTimer, RebuildMenuBar,
// UpdateScopeMenuItems, note_found_identified) are overridden here, and
// Qt's key, mouse and wheel events come here.  Each group below lies in the
// file of ui/commands/ that its comment names.
#pragma once

#include <QPoint>
#include <QString>

#include <cstdint>
#include <string>

#include "platform/files/paths.h"
#include "ui/view/chart_view.h"

class CZorva7Doc;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;
struct CommandRun;

namespace platform {
class DrawContext;
}  // namespace platform

// The hover hint of a menu-bar item or chart button whose left, right and
// middle clicks run those commands (0: none; an item has one command three
// times): the hint line of the left command, and with several commands
// the button words of text 1105 before each part.  Empty when the hint
// file has no line for the left command.  (view_timer.cpp)
std::string hover_hint_text(int left, int right, int middle);

class CZorva7View final : public CChartView {
  // The command families' handlers, some of which draw on the view's image
  // or take its own steps.
  friend struct FileCommandHandlers;
  friend struct PositionCommandHandlers;
  friend struct DisplayCommandHandlers;

 public:
  CZorva7View(CZorva7Doc* document, QWidget* parent = nullptr);
  // Frees the chart-button table (mouse.cpp).
  ~CZorva7View() override;

  // ---- dispatcher.cpp

  // The view's command entry: the commands that reach the view; then the
  // framework's own command handling.
  void OnCommand(int id, const QString& text) override;
  // Runs one command: the find-by-number, list-pick, ask-first and
  // flag-toggle tables, the view's own cases, else the engine; then the
  // redraw or the message of its result.  argument: the command's argument
  // (CommandArgument of the sender).  0.
  int ExecuteCommand(int n, int32_t argument);

  // Key handlers: the hotkey table's commands for a typed character (the
  // first match), Alt with a character (the first match; a menu's mnemonic
  // letter, or a character without a hotkey, opens the menu of that letter),
  // a key (with Shift or Ctrl; every match) and Alt with a key (every
  // match).
  void OnChar(int character);
  void OnSysChar(int character);
  void OnKeyDown(int virtual_key, bool shift, bool control);
  void OnSysKeyDown(int virtual_key);
  // True for a system key that the hotkey table takes before the window's
  // shortcuts (the menu bar's Alt + letter): F10, and Alt with a key or a
  // character that has an entry.
  bool takes_before_shortcuts(const QKeyEvent* event) const override;

  // ---- mouse.cpp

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

  // ---- view_timer.cpp

  // Timer 1 (every 500 ms from the first drawing): unless the view is busy
  // the chart's clock or animation step and the telescope marker; then the
  // hover hint of the menu-bar item or chart button under the mouse, shown
  // as its tool tip and in the status bar.
  void OnTimer(int id) override;
  // One step of the chart's clock or animation.  0.
  int UpdateRealTime();
  // The hint now shown (empty: none).
  const QString& hover_hint() const { return hint_; }
  // Builds the menu bar from the menu file, with the toolbar buttons when
  // ToolbarMode is not 0.  0.
  int RebuildMenuBar() override;
  // Adds or removes the telescope items of the menu bar.  0.
  int UpdateScopeMenuItems() override;

  // ---- position_commands.cpp

  // Go to an RA/Dec position typed in the position dialog: 1 when the
  // chart was recentred, else 0.
  int GoToRaDec();
  // The chart's date and time in the time dialog: 1 when it was set, else
  // 0.  A date that does not suit the chosen calendar is set and the user
  // is told so.
  int SetTime();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  // ---- dispatcher.cpp

  // The families of the switch of ExecuteCommand, and its own cases.
  void ViewCase(CommandRun& run);
  void list_pick(int k, CommandRun& run);
  void toggle_flag(int row, CommandRun& run);
  // For a command whose setting does not show on the chart at once (or
  // not on the chart at all): the status-bar line that says what it now
  // is; empty for the other commands.
  std::string setting_note(int n);
  // The note of a display range step that set the planet maps' range.
  std::string display_range_note(int n) const;
  // Posts the command of the first (or every) entry with that key code; the
  // number posted.
  int post_hotkeys(int code, bool every_match);
  // The menu bar's pull-down whose mnemonic is letter c opens; with none,
  // a beep.
  void open_menu_by_letter(int c);

  // ---- file_commands.cpp

  void FileCommand(CommandRun& run);
  // The file and output commands' helpers.
  void write_bitmap_file(const std::string& name);
  void install_data_components();

  // ---- info_commands.cpp

  void InfoCommand(CommandRun& run);
  // The information commands' own steps: whether the information window
  // has a text to show, the almanacs, the distance of the last two objects
  // picked, and the event table the user picks into the remarks file.
  bool information_window_ready(CommandRun& run);
  void AlmanacCommand(CommandRun& run);
  void show_distance_and_angle(CommandRun& run);
  bool copy_picked_event_table();
  // The help window of the information and listing commands.
  void show_information(CommandRun& run);
  // Notes that the object found by name or number is now the one last
  // identified: the information window tells of it, unless a text was
  // written into the remarks file since.
  void note_found_identified() override;

  // ---- position_commands.cpp

  void PositionCommand(CommandRun& run);
  // Command 2504: what the time-step panel's control `argument` asks for.
  void time_step_panel_action(int32_t argument);

  // ---- display_commands.cpp

  void DisplayCommand(CommandRun& run);
  // Commands 2405 and 2502: the display options of user catalogues.
  void user_catalogue_options(CommandRun& run);

  // ---- scope_commands.cpp

  void ScopeCommand(CommandRun& run);

  // ---- overlay_commands.cpp

  void OverlayCommand(CommandRun& run);
  // What follows the pick of line `index` (record text `line`) of list-pick
  // row k, 4 to 8: overlays and marks.
  void OverlayListFollowUp(int k, int& index, std::string& line, CommandRun& run);
  // Command 2313: loads the mark after CurrentMarkIndex in marks.nam (past
  // the last one, the first after the fixed marks).
  void NextMark(CommandRun& run);
  // Commands 2013 and 2040: the CCD-frame panel's values into the chart
  // and the shown frames drawn again (XOR) in their new place; at_mouse
  // also moves the frame to the last mouse point and shows it.
  void ApplyCcdFrame(bool at_mouse);

  // ---- mouse.cpp

  void press_button(int bit, const QPoint& point);
  void release_zoom_button(int bit, const QPoint& point);
  // Draws the drag figure for the current drag point (on an XOR context);
  // zoom gets the level of a box.
  void draw_drag_figure(platform::DrawContext* dc, double& zoom);
  // The identify loop of a right click at sky position sky.
  void identify(const double sky[2]);

  // ---- view_timer.cpp

  void show_hint(int item, const QString& text);

  // Mouse state, kept for the mouse and timer handlers.
  QPoint button_down_point_;
  int pressed_buttons_ = 0;  // 1 left, 2 right, 4 middle
  QPoint drag_point_;
  QPoint last_mouse_point_;
  int hovered_button_ = 0;    // legend item under the mouse; 0 none
  bool mouse_shift_ = false;  // Shift held at the last mouse event
  int wheel_delta_ = 0;       // wheel turns short of a whole notch (eighths of a degree)
  int scope_menu_bits_ = 0;   // telescope items on the menu bar
  // The remarks file's stamp when the object found was identified;
  // found_text_due_ until then and after.
  bool found_text_due_ = false;
  platform::FileStamp remarks_stamp_at_find_;

  // Hover-hint state between ticks: the cursor (screen coordinates), the
  // menu-bar item and the chart button of the last hint, and its text.
  QPoint hint_cursor_{-1, -1};
  bool hint_cursor_known_ = false;
  int hint_item_ = -1;
  int hint_button_ = 0;
  QString hint_;
};
