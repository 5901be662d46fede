// The view's timer: the real-time clock's tick, telescope-marker polling and
// hover hints.
#include <QAction>
#include <QCursor>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolTip>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/pipeline/handle_interface.h"
#include "engine/pipeline/redraw.h"
#include "engine/files/data_files.h"
#include "engine/services/ui_services.h"
#include "engine/text/language_texts.h"
#include "engine/text/text_ids.h"
#include "platform/drawing/raster_context.h"
#include "telescope/scope_protocols.h"
#include "ui/commands/dispatcher.h"
#include "ui/dialogs/object_files.h"
#include "ui/forms/dialog_services.h"
#include "ui/menus/menu_bar.h"
#include "ui/menus/toolbar_chooser_file.h"
#include "ui/commands/view_commands.h"
#include "ui/commands/mouse.h"

namespace {

constexpr uint32_t kScopeMarker = 4;  // bit value of parameter 53: poll the telescope

// The hint files and the room of their lines.
constexpr const char* kDefaultHintFile = "text\\toolbar.dat";
constexpr int kFirstHintLine = 150;
constexpr int kOtherHintLine = 100;
constexpr int kButtonWords = TEXT_LEFT_CENTRE_RIGHT;


// The hint of command id in the hint file: the text from column 27 of its
// line, or nothing when the file does not open or has no such line.
std::optional<std::string> command_hint(int id, int limit) {
  std::string name = "text\\_toolbar.dat";
  name[5] = language_letter;
  std::FILE* file = open_data_file(name, "rb");
  if (!file) file = open_data_file(kDefaultHintFile, "rb");
  if (!file) return std::nullopt;
  std::optional<std::string> hint;
  std::string line;
  while (read_line(file, line, limit)) {
    chop_line_end(line);
    if (line.size() < 2 || std::atoi(line.c_str() + 1) != id) continue;
    // The count line is no button: its number starts at column 0.
    if (line[0] != ' ' && line[0] != '#') continue;
    hint = line.size() > TOOLBAR_TEXT_COLUMN ? line.substr(TOOLBAR_TEXT_COLUMN) : std::string();
    hint->erase(hint->find_last_not_of(' ') + 1);
    if (hint->empty()) hint.reset();
    break;
  }
  std::fclose(file);
  return hint;
}

}  // namespace

std::string hover_hint_text(int left, int right, int middle) {
  if (left == 0) return {};
  const std::optional<std::string> first = command_hint(left, kFirstHintLine);
  if (!first) return {};
  // A command of 0 is a button without one.
  if (right == 0) right = left;
  if (middle == 0) middle = left;
  if (right == left && middle == left) return *first;
  char words[3][40] = {};
  const char* buttons = guarded_get_text_ptr(kButtonWords);
  if (!buttons || std::sscanf(buttons, "%39s %39s %39s", words[0], words[1], words[2]) != 3) return *first;
  std::string text = std::string(words[0]) + "=" + *first;
  if (right != left) {
    if (const std::optional<std::string> hint = command_hint(right, kOtherHintLine))
      text += std::string("; ") + words[2] + "=" + *hint;
  }
  if (middle != left) {
    if (const std::optional<std::string> hint = command_hint(middle, kOtherHintLine))
      text += std::string("; ") + words[1] + "=" + *hint;
  }
  return text;
}

void CZorva7View::OnTimer(int /*id*/) {
  const int h = chart();
  bool restored = false;
  if (!busy_) {
    int32_t w = chart_param_int(h, PARAM_ANIM_FLAGS);
    if (w < 0) w = 0;
    if (w & (ANIMATION_ON | kScopeMarker)) {
      RestoreStartDirectory();
      restored = true;
    }
    if (w & ANIMATION_ON) UpdateRealTime();
    // A telescope whose position the user types would ask at every tick:
    // its marker moves only when the user reads it.
    if ((w & kScopeMarker) && !busy_ && chart_param_int(h, PARAM_SCOPE_TYPE) != SCOPE_USER_ENCODERS) {
      busy_ = 1;
      const unsigned long messages = message_box_count();
      fit_image_to_view();
      int r = 0;
      {
        platform::RasterContext dc(&image_);
        if (static_cast<long>(dc.facts().colour_count) > TRUE_COLOUR_DEPTH) set_chart_param_int(h, PARAM_TRUE_COLOUR, 1);
        r = update_scope_marker(h, &dc, 1);
      }
      set_chart_param_int(h, PARAM_TRUE_COLOUR, 0);
      update();
      // A telescope that did not answer has told the user so once; the
      // polling stops until the user turns it on again.
      if (message_box_count() != messages) {
        const int32_t now = chart_param_int(h, PARAM_ANIM_FLAGS);
        if (now >= 0) set_chart_param_int(h, PARAM_ANIM_FLAGS, now & ~static_cast<int32_t>(kScopeMarker));
      }
      busy_ = 0;
      if (r != 0) Invalidate();
    }
  }

  // The hover hint, whenever the mouse has moved.
  const QPoint cursor = QCursor::pos();
  if (hint_cursor_known_ && cursor == hint_cursor_) return;
  hint_cursor_ = cursor;
  hint_cursor_known_ = true;
  auto* frame = qobject_cast<QMainWindow*>(window());
  QMenuBar* bar = frame ? frame->menuBar() : nullptr;
  QAction* action = nullptr;
  int item = -1;
  if (bar) {
    action = bar->actionAt(bar->mapFromGlobal(cursor));
    if (action) item = static_cast<int>(bar->actions().indexOf(action));
  }
  if (!rect().contains(mapFromGlobal(cursor)) && !busy_) {
    // Off the chart the legend's read-out shows the chart centre again.
    fit_image_to_view();
    {
      platform::RasterContext dc(&image_);
      UpdateCursorReadout(h, &dc, nullptr, 0);
    }
    update();
  }
  if (item == hint_item_ && hovered_button_ == hint_button_) return;

  int left = 0, right = 0, middle = 0;
  if (item >= 1 && action) {
    left = right = middle = menu_item_command(action);
  } else if (hovered_button_ != 0) {
    if (LookupLegendButton(hovered_button_, &left, &right, &middle) != 0) left = right = middle = 0;
  }
  if (left != 0 && !restored) RestoreStartDirectory();
  show_hint(item, QString::fromStdString(hover_hint_text(left, right, middle)));
  hint_item_ = item;
  hint_button_ = hovered_button_;
}

void CZorva7View::show_hint(int item, const QString& text) {
  const QString shown_hint = hint_;
  hint_ = text;
  auto* frame = qobject_cast<QMainWindow*>(window());
  if (frame) {
    if (text.isEmpty()) {
      // Only the hint goes when the pointer leaves its button: a note that a
      // command left on the status line stays for its time.
      if (frame->statusBar()->currentMessage() == shown_hint) frame->statusBar()->clearMessage();
    } else {
      frame->statusBar()->showMessage(text);
    }
  }
  // The tool tip of the button under the mouse: a menu-bar item or a chart
  // button of the view.
  QWidget* owner = this;
  if (item >= 0 && frame && frame->menuBar()) owner = frame->menuBar();
  if (text.isEmpty()) {
    QToolTip::hideText();
  } else {
    QToolTip::showText(QCursor::pos(), text, owner);
  }
}

