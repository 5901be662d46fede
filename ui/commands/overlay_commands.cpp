// The overlay, mark and CCD-frame commands of the view: the steps that
// follow a pick from the overlay and mark lists, the overlay field sizes,
// display settings and colour, the overlay editor's actions, the next mark,
// saving the chart as a mark, and the CCD-frame panel.
#include "ui/commands/overlay_commands.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "catalogues/user/overlay_mark_lists.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/chart/chart_parameters.h"
#include "engine/commands/command_table.h"
#include "engine/files/data_files.h"
#include "engine/runtime/trace.h"
#include "engine/text/language_texts.h"
#include "engine/text/text_ids.h"
#include "platform/drawing/raster_context.h"
#include "platform/files/paths.h"
#include "ui/commands/dispatcher.h"
#include "ui/dialogs/colour_dialogs.h"
#include "ui/dialogs/image_dialogs.h"
#include "ui/dialogs/object_class_dialogs.h"
#include "ui/dialogs/overlay_dialogs.h"
#include "ui/forms/dialog_services.h"
#include "ui/forms/list_picker.h"
#include "ui/forms/message_box.h"
#include "ui/commands/view_commands.h"

int CurrentMarkIndex = 1;

namespace {

// The rows of the list-pick table that end here.
enum : int { kOverlayPick = 4, kOverlayShown = 5, kOverlayDelete = 6, kMarkLoad = 7, kMarkDelete = 8 };

constexpr int kNewOverlayPrompt = TEXT_NEW_OVERLAY_PROMPT;
constexpr int kBuiltInOverlay = TEXT_BUILT_IN_OVERLAY;
constexpr int kDeleteQuestion = TEXT_DELETE_QUESTION;
constexpr int kOverlayListTitle = TEXT_OVERLAY_LIST_TITLE;

// The fixed marks at the head of marks.nam; the pick list of marks starts
// after them.
constexpr int kFixedMarks = 2;
constexpr int kNoSavedMarks = TEXT_NO_SAVED_MARKS;
constexpr int kFrameHasNoSize = TEXT_FRAME_HAS_NO_SIZE;
// The overlays.nam column of the shown mark.
constexpr int kShownColumn = 13;
// An overlay entry's name, a mark entry's file name.
constexpr size_t kNameColumn = 15, kNameEnd = 45, kMarkFileWidth = 13;
constexpr size_t kMarkLineLimit = 179;
constexpr int kOverlayListColumn = 13, kOverlayListWidth = 30;
// The element colours of the built-in overlays 0..3.
constexpr int kBuiltInColours[BUILT_IN_OVERLAYS] = {4, 5, 6, 13};
constexpr int32_t kFramesShownBit = 0x10, kFrameAtPointBit = 0x1;
constexpr int kFrameOnCheck = 233, kFramesShownCheck = 308;

std::string trimmed(std::string s) {
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.pop_back();
  return s;
}

// The overlay's name of an overlays.nam record: columns 15 to 44.
std::string entry_name(const std::string& line) {
  if (line.size() <= kNameColumn) return {};
  return trimmed(line.substr(kNameColumn, kNameEnd - kNameColumn));
}

// The mark file name of the marks.nam entry `entry` when the file's count
// line and its lines reach it; empty otherwise.  A count past the range of
// an int reaches as far as the lines do (cut to an int it could turn
// negative).  A name holding a NUL is a damaged entry that names no file:
// cut there, it would name another.
std::string mark_file_of(const std::vector<std::string>& lines, int entry) {
  const long count = lines.empty() ? 0 : std::strtol(lines[0].c_str(), nullptr, 10);
  if (entry < 0 || entry >= count || static_cast<size_t>(entry) + 1 >= lines.size()) return {};
  std::string name = trimmed(lines[static_cast<size_t>(entry) + 1].substr(0, kMarkFileWidth));
  if (name.find('\0') != std::string::npos) return {};
  return name;
}

}  // namespace

void CZorva7View::OverlayListFollowUp(int k, int& index, std::string& line, CommandRun& run) {
  const int h = chart();
  const int i = index;
  // None of these rows looks an object up.
  index = -1;
  switch (k) {
    case kOverlayPick: {
      std::string name;
      if (i == 0) {
        // A new overlay: the engine makes its file and list entry and
        // selects it, when it can.  Nothing stays selected when it cannot,
        // so that the editor's Delete has no overlay to take.
        if (AskString(name, kNewOverlayPrompt, 0) != 0) return;
        set_chart_param_int(h, PARAM_OVERLAY_SELECTED, 0);
        const int r = DISPATCH.execute_action(h, CMD_OVERLAY_NEW, name.substr(0, 79).c_str());
        if (r > 1) {
          run.message = r;
          return;
        }
        if (chart_param_int(h, PARAM_OVERLAY_SELECTED) < BUILT_IN_OVERLAYS)
          debug_log("the overlay %s was not made\n", name.c_str());
      } else {
        const int selected = i + BUILT_IN_OVERLAYS - 1;
        if (chart_param_int(h, PARAM_OVERLAY_SELECTED) == selected) return;
        set_chart_param_int(h, PARAM_OVERLAY_SELECTED, selected);
        name = entry_name(line);
      }
      OpenOverlayEditor(h, name, this);
      set_chart_param_int(h, PARAM_OVERLAY_MODE, 0);
      run.redraw = 1;
      break;
    }
    case kOverlayShown:
      edit_overlay_list_field(nullptr, i, kShownColumn);
      run.redraw = 1;
      break;
    case kOverlayDelete:
    case kMarkDelete: {
      const bool marks = k == kMarkDelete;
      const int entry = marks ? i + kFixedMarks : i;
      const std::string name = entry_name(line);
      if (!marks && entry < BUILT_IN_OVERLAYS) {
        show_message_box(this, MESSAGE_BOX_TITLE, QString::fromStdString(text_with_name(kBuiltInOverlay, name)));
        return;
      }
      if (!ask_ok_cancel(this, MESSAGE_BOX_TITLE, QString::fromStdString(text_with_name(kDeleteQuestion, name))))
        return;
      if (remove_list_entry(marks ? MARK_LIST_FILE : OVERLAY_LIST_FILE, entry) != 0) {
        debug_log("entry %d of %s was not removed\n", entry, marks ? MARK_LIST_FILE : OVERLAY_LIST_FILE);
        return;
      }
      if (marks) return;
      const int selected = chart_param_int(h, PARAM_OVERLAY_SELECTED);
      if (selected == entry) set_chart_param_int(h, PARAM_OVERLAY_SELECTED, 0);
      else if (selected > entry) set_chart_param_int(h, PARAM_OVERLAY_SELECTED, selected - 1);
      run.redraw = 1;
      break;
    }
    case kMarkLoad: {
      const std::string file = trimmed(line.substr(0, kMarkFileWidth));
      // A mark that does not load leaves the chart as it was.
      DISPATCH.read_mar_file(h, file.c_str());
      CurrentMarkIndex = i;
      run.redraw = 1;
      break;
    }
    default: break;
  }
}

void CZorva7View::OverlayCommand(CommandRun& run) {
  const int h = chart();
  switch (run.n) {
    case CMD_OVERLAY_LARGEST_FIELD:
    case CMD_OVERLAY_SMALLEST_FIELD: {
      if (run.text.empty()) break;
      std::vector<char> text(run.text.begin(), run.text.end());
      text.push_back('\0');
      edit_overlay_list_field(
          text.data(), chart_param_int(h, PARAM_OVERLAY_SELECTED),
          run.n == CMD_OVERLAY_LARGEST_FIELD ? OVERLAY_LARGEST_FIELD_COLUMN : OVERLAY_SMALLEST_FIELD_COLUMN);
      run.redraw = 1;
      break;
    }
    case CMD_OVERLAY_EDITOR: {
      // The list opens again, where it was, until it is cancelled.
      ListTopIndex = 0;
      for (;;) {
        std::string line;
        if (PickLineFromListFile(language_text(kOverlayListTitle), OVERLAY_LIST_FILE, line, kOverlayListColumn,
                                 kOverlayListWidth) < 0)
          break;
        if (EditOverlayList(line) == 0) run.redraw = 1;
      }
      ListTopIndex = -1;
      break;
    }
    case CMD_OVERLAY_COLOUR: {
      const int colour = ChooseColourIndex(this, "@SelectOvlColorDlg");
      if (colour < 0) break;
      const int selected = chart_param_int(h, PARAM_OVERLAY_SELECTED);
      if (selected >= 0 && selected < BUILT_IN_OVERLAYS) {
        if (auto* colours = static_cast<int32_t*>(chart_param_ptr(h, PARAM_ELEMENT_COLOURS))) {
          colours[kBuiltInColours[selected]] = colour;
          run.redraw = 1;
        }
      } else {
        set_chart_param_int(h, PARAM_OVERLAY_COLOUR, colour);
      }
      break;
    }
    case CMD_OVERLAY_EDITOR_APPLY:
      if (OverlayEditorPanel && run.argument >= 0 && run.argument <= 2)
        run.redraw = OverlayEditorCommand(h, run.argument, this);
      break;
    case CMD_OVERLAY_LIST: NextMark(run); break;
    case CMD_SAVE_AS_MARK:
    case CMD_SAVE_MARK_FILE: {
      // Both save the chart as a mark listed under the typed description.
      if (run.text.empty()) break;
      const std::string description = run.text.substr(0, ENGINE_TEXT_LIMIT);
      run.message = DISPATCH.execute_action(h, CMD_SAVE_MARK_FILE, description.c_str());
      if (run.message == 0) run.note = format_text(3029, "%s", description.c_str()).value_or(description);
      break;
    }
    case CMD_CCD_FRAMES: ToggleCcdFramePanel(h, this); break;
    case CMD_CCD_FRAME_PANEL: ApplyCcdFrame(false); break;
    case CMD_CCD_FRAME_OPTIONS: {
      // A frame of no size (no camera or field chosen in the panel) would
      // be placed and drawn as nothing.
      const auto* frame = static_cast<const double*>(chart_param_ptr(h, PARAM_FRAME_VALUE_1));
      if (!CcdFramePanel && (!frame || frame[2] == 0.0 || frame[3] == 0.0)) {
        run.message = kFrameHasNoSize;
        break;
      }
      ApplyCcdFrame(true);
      break;
    }
    default: debug_log("command %d: not an overlay command\n", run.n); break;
  }
}

void CZorva7View::NextMark(CommandRun& run) {
  std::FILE* file = platform::open_file(MARK_LIST_FILE, "rb");
  if (!file) return;
  // The count line and the entries; a damaged or short list is walked
  // only as far as both reach.
  std::vector<std::string> lines;
  std::string line;
  while (read_line_capped(file, line, kMarkLineLimit)) lines.push_back(line);
  std::fclose(file);
  ++CurrentMarkIndex;
  std::string name = mark_file_of(lines, CurrentMarkIndex);
  if (name.empty()) {
    // Past the last mark: once round to the first mark after the fixed ones.
    CurrentMarkIndex = kFixedMarks;
    name = mark_file_of(lines, CurrentMarkIndex);
  }
  if (name.empty()) {
    // Only the fixed marks: nothing has been saved to go on to.
    run.message = kNoSavedMarks;
    return;
  }
  DISPATCH.read_mar_file(chart(), name.c_str());
  run.redraw = 1;
}

void CZorva7View::ApplyCcdFrame(bool at_mouse) {
  const int h = chart();
  fit_image_to_view();
  {
    platform::RasterContext dc(&image_);
    // The frames are drawn in XOR: drawn again, the shown ones vanish.
    if (chart_param_int(h, PARAM_MARK2_FLAGS) & kFramesShownBit) DISPATCH.draw_ccd_frames(h, &dc);
    auto* panel = dynamic_cast<CcdFrameDialog*>(CcdFramePanel);
    if (panel) panel->copy_to_chart(h);
    if (at_mouse) {
      set_chart_param_int(h, PARAM_CCD_FRAME_FLAGS, chart_param_int(h, PARAM_CCD_FRAME_FLAGS) & ~kFrameAtPointBit);
      set_chart_param_int(h, PARAM_MARK2_FLAGS, chart_param_int(h, PARAM_MARK2_FLAGS) | kFramesShownBit);
      if (panel) {
        panel->frame_on = false;
        panel->frames_shown = true;
        panel->set_check(kFrameOnCheck, false);
        panel->set_check(kFramesShownCheck, true);
      }
      const double screen[2] = {static_cast<double>(last_mouse_point_.x()), static_cast<double>(last_mouse_point_.y())};
      double sky[2] = {0.0, 0.0};
      DISPATCH.screen_to_sky(h, sky, screen);
      if (auto* place = static_cast<double*>(chart_param_ptr(h, PARAM_FRAME_VALUE_1))) {
        place[0] = sky[0];
        place[1] = sky[1];
      }
    }
    if (chart_param_int(h, PARAM_MARK2_FLAGS) & kFramesShownBit) DISPATCH.draw_ccd_frames(h, &dc);
  }
  update();
}
