// The menu bar, the toolbar buttons on it and the states of its items, all
// built from data files; the main frame's command entry.
//
// The menu file is "text\" + MenuFileName (ui/window/window_state.h), its labels are
// language texts; the toolbar buttons of "text\toolbar.dat" are appended to
// the menu bar when ToolbarMode is not 0, with their pictures from the
// bitmap packs "text\bitmaps.lmp" (ToolbarMode 1) and "text\bitmap2.lmp"
// (ToolbarMode 2) or from files.  Each time a pull-down opens, its items
// get their current labels, grey and check marks from the chart engine.
// The view (ui/commands) builds the bar with these when it rebuilds its menu
// bar.
#pragma once

#include <cstdint>
#include <cstdio>

#include <QString>

#include <string>

class CChartView;
class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class QPixmap;

// Builds the pull-downs of the menu file into the menu bar.  0; -3 when the
// menu file cannot be opened (the bar then stays empty).
int BuildMenuBar(QMenuBar* menu);
// Appends the toolbar buttons that fit the chart's mode.  0.
int AppendToolbarItems(QMenuBar* menu);
// Makes bar the menu bar of frame (the old one goes) and connects its items,
// which post their commands to the frame, and its pull-downs, which take
// their labels from view's chart as they open.
void install_menu_bar(QMainWindow* frame, const CChartView* view, QMenuBar* bar);
// A pull-down is about to open: its items get their current labels and
// their grey and check marks from view's chart (none without a view).
void OnInitMenuPopup(const CChartView* view, QMenu* menu);

// The toolbar bitmap of that name (kept in a cache), or null; with no name
// frees the whole cache and gives null.  A name starting with '$' is a .bmp
// file in the text folder, one starting with '!' a bitmap of the set that
// ToolbarMode chooses.  A picture that cannot be had is not tried again.
QPixmap* LoadToolbarBitmap(const char* name);
// Reads a BMP file (size 0: the whole file, else size bytes from the
// current position) into bitmap.  In night vision (bit value 2 of chart
// 0's colour mode) the picture shows in reds only.  1 loaded, 0 not.
int LoadDibBitmap(std::FILE* file, QPixmap* bitmap, long size);

// The command id of a menu item or toolbar button; 0 for none.
int menu_item_command(const QAction* action);
// Appends an item of command id with that label to the main frame's menu
// bar; a pick posts the command to the frame.  The new item.
QAction* append_bar_command(QMainWindow* frame, QMenuBar* bar, int id, const QString& label);

// True when the second set of toolbar pictures can be had: the folder
// "toolbar2" of the working folder, or its bitmap pack on the data folders.
bool second_toolbar_set_installed();

// The label of command id's item on the main frame's menu bar as a title,
// without its mnemonic marks, key name and trailing dots; the program's
// message title when no item carries the command.
QString command_title(int id);

// A command and the language text of its menu label.
struct CommandTextPair {
  uint16_t command;  // 0 ends the table
  uint16_t text;
};
constexpr int COMMAND_TEXT_PAIR_COUNT = 60;
extern const CommandTextPair COMMAND_TEXT_PAIRS[COMMAND_TEXT_PAIR_COUNT + 1];

// The language text of the menu label of command id, whose state the menus
// show (the flag-toggle table, the layer and projection items, then the
// pairs above, the last match winning); -1 when it has none.
int command_label_text(int id);
// The current label of command id's menu item for chart h into out, with
// its leading '@' (grey) and '$' (ticked) marks.  0; -1 when the command
// has no label text (out is then empty).
int GetCommandText(int h, int id, std::string& out);
