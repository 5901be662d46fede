/*
 * Turns mouse input on the chart view into zooming, picking, measuring and overlay drawing. The Qt
 * event handlers note the Shift state and pass the point on; a press records its point and button
 * bit, moves redraw a drag figure in image_, and a release takes the figure off before it acts. A
 * release over a legend item can post a command from a table loaded on first use; elsewhere the
 * left and middle buttons recentre and zoom, while the right button identifies, measures or adds
 * an overlay element. Figures and highlights are drawn with XOR, so the point and rectangle last
 * drawn must be kept until they are erased.
 */
#include "ui/commands/mouse.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/chart/chart_parameters.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/chart/layer_tables.h"
#include "engine/files/data_files.h"
#include "engine/files/settings.h"
#include "engine/runtime/heap.h"
#include "engine/text/language_texts.h"
#include "engine/text/text_ids.h"
#include "ephix/angles.h"
#include "platform/drawing/raster_context.h"
#include "ui/commands/dispatcher.h"
#include "ui/window/posted_commands.h"
#include "ui/dialogs/colour_dialogs.h"
#include "ui/dialogs/image_dialogs.h"
#include "ui/dialogs/legend_grid_dialogs.h"
#include "ui/dialogs/object_class_dialogs.h"
#include "ui/dialogs/object_pick_dialog.h"
#include "ui/forms/dialog_services.h"
#include "ui/forms/message_box.h"
#include "ui/menus/menu_files.h"
#include "ui/commands/view_commands.h"

namespace {

// Passed as an id to LookupLegendButton, this frees the table instead of searching it.
constexpr int kFreeTable = -9999;
constexpr const char* kChartButtonFile = "legend.dat";

// Single bits, because pressed_buttons_ can hold several buttons at once.
constexpr int kLeftButton = 1;
constexpr int kRightButton = 2;
constexpr int kMiddleButton = 4;
// A release this close to the press (in x and in y) is a click.
constexpr int kClickSlack = 10;
constexpr double kLowestZoom = 1.0;
constexpr double kHighestZoom = 20.0;
constexpr platform::Colour kWhite = 0xFFFFFF;

// Values of PARAM_OVERLAY_MODE that change what the right button does: line and circle need a
// drag, text needs a click.
constexpr int kOverlayLine = 7;
constexpr int kOverlayText = 8;
constexpr int kOverlayCircle = 9;

constexpr size_t kDescriptionSize = 504;
constexpr size_t kLabelTextSize = 79;
constexpr int kMaxLabels = 4;

// The pick menu's buttons.
constexpr int kPickMore = 102;
// Also the loop condition in identify(): the search goes round again as long as the choice ends up
// as this value.
constexpr int kPickNext = 103;
constexpr int kPickSettings = 104;

// Commands the right button runs.
constexpr int kCcdFrameNumber = 11;

// Language texts.
constexpr int kTextPrompt = TEXT_OVERLAY_TEXT_PROMPT;
constexpr int kObjectLabels = TEXT_OBJECT_MENU_LABELS;
constexpr int kOverlayLabels = TEXT_OVERLAY_MENU_LABELS;
constexpr int kOtherLabels = TEXT_OTHER_MENU_LABELS;

// The chart-button records of "legend.dat", loaded on first use.
ChartButton* ChartButtonTable = nullptr;
int chart_button_count = 0;
bool chart_buttons_loaded = false;

// The working folder's own chart-button file, else the one of the data
// folders: a fresh installation has buttons too.
void load_chart_buttons() {
  // Set before the file is opened, so a missing or empty file is tried once and not at every
  // lookup. Only the kFreeTable call clears it.
  chart_buttons_loaded = true;
  std::FILE* file = open_data_file(kChartButtonFile, "r");
  if (!file) return;
  const std::vector<ChartButton> buttons = read_chart_buttons(file);
  std::fclose(file);
  if (buttons.empty()) return;
  const auto bytes = static_cast<uint32_t>(buttons.size() * sizeof(ChartButton));
  // The vector ends with this function, so the records are copied to a block that the kFreeTable
  // call releases. The count is set last: if the allocation fails it stays 0 and lookups find
  // nothing.
  ChartButtonTable = static_cast<ChartButton*>(MEM_ALLOC(bytes));
  if (!ChartButtonTable) return;
  std::memcpy(ChartButtonTable, buttons.data(), bytes);
  chart_button_count = static_cast<int>(buttons.size());
}

// Any non-empty value turns this on, even "0".
bool normal_drag() {
  const char* value = get_setting("NORMAL_DRAG");
  return value && *value;
}

// Each axis is tested by itself: an offset of (10, 10) is still a click, (11, 0) is a drag.
bool is_click(const QPoint& a, const QPoint& b) {
  return std::abs(a.x() - b.x()) <= kClickSlack && std::abs(a.y() - b.y()) <= kClickSlack;
}

// A pen line on the view from (x1, y1) to (x2, y2), its end pixel left out.
void rubber_band_line(platform::DrawContext* dc, int x1, int y1, int x2, int y2) {
  dc->move_to(x1, y1);
  dc->line_to(x2, y2);
}

// An unfilled circle as a closed polygon of short lines, each leaving out
// its end pixel so that the XOR outline has no doubled pixels.
void draw_circle(platform::DrawContext* dc, int cx, int cy, double radius) {
  // One step per pixel of radius within limits: radius 5 gives 16 lines, 100 gives 100, and 1000
  // gives 720. The last step reaches the full turn and so closes the figure at its starting point.
  const int steps = std::clamp(static_cast<int>(radius), 16, 720);
  dc->move_to(cx + static_cast<int>(std::lround(radius)), cy);
  for (int k = 1; k <= steps; ++k) {
    const double a = angles::TWO_PI * k / steps;
    dc->line_to(cx + static_cast<int>(std::lround(radius * std::cos(a))),
                cy - static_cast<int>(std::lround(radius * std::sin(a))));
  }
}

// Null for any other kind; identify() then opens no editor.
const char* constellation_overlay(int kind) {
  switch (kind) {
    case 0: return "constlab";
    case 1: return "constbnd";
    case 2: return "constlin";
    default: return nullptr;
  }
}

}  // namespace

// Returns 0 when the id is found and -1 when not. Each output may be null, and none is written on
// failure or when freeing, so callers set their own defaults first.
int LookupLegendButton(int id, int* left, int* right, int* middle) {
  if (id == kFreeTable) {
    if (ChartButtonTable) MEM_FREE(ChartButtonTable);
    ChartButtonTable = nullptr;
    chart_button_count = 0;
    // With the flag cleared, the next lookup reads the file again.
    chart_buttons_loaded = false;
    return 0;
  }
  if (!chart_buttons_loaded) load_chart_buttons();
  for (int k = 0; k < chart_button_count; ++k) {
    const ChartButton& button = ChartButtonTable[k];
    if (button.id != id) continue;
    if (left) *left = button.left;
    if (right) *right = button.right;
    if (middle) *middle = button.middle;
    return 0;
  }
  return -1;
}

// Drawing the same rectangle a second time restores the pixels. The four sides run on from one
// another, each leaving out its end pixel, so that no corner is inverted twice.
void DrawDragRect(platform::DrawContext* dc, const QRect& rect) {
  const platform::Pen old_pen = dc->select_pen(platform::Pen{platform::PenStyle::Solid, 1, kWhite});
  dc->set_raster_op(platform::RasterOp::Xor);
  const int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
  dc->move_to(l, t);
  dc->line_to(r, t);
  dc->line_to(r, b);
  dc->line_to(l, b);
  dc->line_to(l, t);
  dc->set_raster_op(platform::RasterOp::Copy);
  dc->select_pen(old_pen);
}

// A null point asks for the chart centre. The static flag makes repeated null calls return at once
// until a call with a point comes in between; it is shared by all charts.
void UpdateCursorReadout(int h, platform::DrawContext* dc, const int* point, double zoom) {
  static bool showing_centre = false;
  if (!point && showing_centre) return;
  showing_centre = point == nullptr;
  if (!(static_cast<uint32_t>(chart_param_int(h, PARAM_DISPLAY_FLAGS)) & 0x4000u)) return;
  if (chart_param_int(h, PARAM_CURSOR_READOUT) == 0) return;
  double position[2] = {0.0, 0.0};
  double field = chart_param_double(h, PARAM_ZOOM_LEVEL);
  if (point) {
    const double screen[2] = {static_cast<double>(point[0]), static_cast<double>(point[1])};
    screen_to_sky(h, position, screen);
    // A zoom below 1.0, such as the 0.0 passed when no button is down, keeps the chart's own level
    // in the readout.
    if (zoom >= 1.0) field = zoom;
  } else {
    get_chart_centre(h, position, 0);
  }
  draw_chart_legend(h, dc, nullptr, position, field);
}

int PickObjectMenu(int h, const char* description) {
  const int type = chart_param_int(h, PARAM_FOUND_TYPE);
  const int hit_kind = chart_param_int(h, PARAM_FOUND_HIT_KIND);
  int labels_text = kOtherLabels;
  switch (type) {
    case FOUND_GSC_STAR:
    case FOUND_BODY:
    case FOUND_OVERLAY_ELEMENT:
    case FOUND_USER_CATALOGUE_OBJECT:
    case FOUND_IMAGE:
    case FOUND_TYCHO_STAR:
    case FOUND_SURFACE_FEATURE:
    case FOUND_MARKING: labels_text = kObjectLabels; break;
    case FOUND_USER_OVERLAY_ELEMENT: labels_text = kOverlayLabels; break;
    default: break;
  }
  // A hit kind of zero or more overrides the label set chosen by type, even for a user overlay
  // element.
  if (hit_kind >= 0) labels_text = kObjectLabels;

  // The labels are the texts between pairs of '^', each less its last
  // character (the blank or mark before the closing '^').
  const char* all = guarded_get_text_ptr(labels_text);
  // The cut comes before the splitting, so a label whose closing '^' lies beyond 79 bytes is
  // dropped.
  const std::string text = std::string(all ? all : "").substr(0, kLabelTextSize);
  std::vector<std::string> labels;
  for (size_t open = text.find('^'); open != std::string::npos && static_cast<int>(labels.size()) < kMaxLabels;) {
    const size_t close = text.find('^', open + 1);
    if (close == std::string::npos) break;
    const size_t length = close - open - 1;
    // For "^More ^" the marks are at 0 and 6, so length is 5 and four characters, "More", are
    // kept. For "^^" length is 0, and the test stops the unsigned subtraction from wrapping round.
    labels.push_back(text.substr(open + 1, length > 0 ? length - 1 : 0));
    open = text.find('^', close + 1);
  }

  HelpTopic = type == FOUND_USER_OVERLAY_ELEMENT ? "@OvlPickDlg" : "@ObjPickDlg";
  ObjectPickDialog dialog(description ? description : "", labels, h);
  return dialog.choose();
}

// Gives the value identify() stores for the followed object. Bodies are shifted by one, so body
// number 0 becomes 1 and 0 is left to mean that the picked object changes nothing.
int PickedObjectIndex(int h) {
  switch (chart_param_int(h, PARAM_FOUND_TYPE)) {
    case FOUND_BODY: return chart_param_int(h, PARAM_FOUND_NUMBER) + 1;
    case FOUND_ASTEROID:
    case FOUND_COMET: return -1;
    case FOUND_ARTIFICIAL_SATELLITE: return 999;
    default: return 0;
  }
}

// ---------------------------------------------------------------- the view's handlers

CZorva7View::CZorva7View(CZorva7Doc* document, QWidget* parent) : CChartView(document, parent) {}

// The table belongs to the file, not to one view; if another view still needs it, its next lookup
// loads it again.
CZorva7View::~CZorva7View() {
  int left = 0, right = 0, middle = 0;
  LookupLegendButton(-9999, &left, &right, &middle);
}

void CZorva7View::OnLButtonDown(const QPoint& point) { press_button(kLeftButton, point); }
void CZorva7View::OnRButtonDown(const QPoint& point) { press_button(kRightButton, point); }
void CZorva7View::OnMButtonDown(const QPoint& point) { press_button(kMiddleButton, point); }

// Both points start equal, so the first TrackDragBox call finds no earlier figure to erase.
void CZorva7View::press_button(int bit, const QPoint& point) {
  pressed_buttons_ |= bit;
  button_down_point_ = point;
  drag_point_ = point;
}

// Draws the figure for the current drag_point_, so one routine serves to erase and to draw. Within
// the click slack it draws nothing and leaves zoom as the caller had it, which TrackDragBox relies
// on.
void CZorva7View::draw_drag_figure(platform::DrawContext* dc, double& zoom) {
  const QPoint down = button_down_point_;
  if (std::abs(drag_point_.x() - down.x()) <= kClickSlack && std::abs(drag_point_.y() - down.y()) <= kClickSlack)
    return;
  const int h = chart();
  if (!(pressed_buttons_ & kRightButton)) {
    QPoint first = down;
    // The first corner handed to zoom_to_box is the point that becomes the new centre on release.
    // With NORMAL_DRAG, a drag from (100, 100) to (300, 200) gives (200, 150); without it, the
    // press point itself.
    if (normal_drag()) first = (down + drag_point_) / 2;
    const int32_t box[4] = {first.x(), first.y(), drag_point_.x(), drag_point_.y()};
    int32_t rect[4] = {0, 0, 0, 0};
    zoom = zoom_to_box(h, box, rect);
    const QRect outline = QRect(QPoint(rect[2], rect[3]), QPoint(rect[0], rect[1])).normalized();
    if ((mouse_shift_ && zoom != 0.0) || (pressed_buttons_ & kMiddleButton)) {
      const double current = chart_param_double(h, PARAM_ZOOM_LEVEL);
      // Zooming out mirrors the box's level about the current one: at level 5 a box worth 8 gives
      // 2, and one worth 12 gives -2, which is raised to 1.
      zoom = std::clamp(2.0 * current - zoom, kLowestZoom, kHighestZoom);
      rubber_band_line(dc, outline.left(), outline.top(), outline.right(), outline.bottom());
      rubber_band_line(dc, outline.right(), outline.top(), outline.left(), outline.bottom());
    }
    DrawDragRect(dc, outline);
    return;
  }
  if (chart_param_int(h, PARAM_OVERLAY_MODE) == kOverlayCircle) {
    // The press point is the centre and the pointer lies on the circle.
    const double dx = drag_point_.x() - down.x(), dy = drag_point_.y() - down.y();
    draw_circle(dc, down.x(), down.y(), std::sqrt(dx * dx + dy * dy));
  } else {
    rubber_band_line(dc, down.x(), down.y(), drag_point_.x(), drag_point_.y());
  }
}

// Draws the figure at the old point, moves drag_point_, and draws again at the new one. If the new
// point is within the click slack, the second draw leaves zoom alone, so the result is the level
// of the figure just removed.
double CZorva7View::TrackDragBox(int x, int y) {
  fit_image_to_view();
  double zoom = 0.0;
  {
    platform::RasterContext dc(&image_);
    const platform::Pen old_pen = dc.select_pen(platform::Pen{platform::PenStyle::Solid, 1, kWhite});
    dc.set_raster_op(platform::RasterOp::Xor);
    draw_drag_figure(&dc, zoom);
    drag_point_ = QPoint(x, y);
    draw_drag_figure(&dc, zoom);
    dc.set_raster_op(platform::RasterOp::Copy);
    dc.select_pen(old_pen);
  }
  update();
  return zoom;
}

void CZorva7View::OnMouseMove(const QPoint& point) {
  const double zoom = pressed_buttons_ ? TrackDragBox(point.x(), point.y()) : 0.0;
  const int h = chart();
  fit_image_to_view();
  {
    platform::RasterContext dc(&image_);
    // The old highlight comes off before the readout draws into the same image, and the new one
    // goes on after it. Otherwise the later XOR could meet changed pixels and leave marks.
    if (!highlight_rect_.isNull()) DrawDragRect(&dc, highlight_rect_);
    int32_t rect[4] = {0, 0, 0, 0};
    hovered_button_ = get_legend_item_at(h, point.x(), point.y(), rect);
    // A rectangle without width or height counts as no item, and the null QRect keeps both
    // highlight draws from running.
    highlight_rect_ =
        rect[2] > rect[0] && rect[3] > rect[1] ? QRect(QPoint(rect[0], rect[1]), QPoint(rect[2], rect[3])) : QRect();
    const int at[2] = {point.x(), point.y()};
    UpdateCursorReadout(h, &dc, at, zoom);
    if (!highlight_rect_.isNull()) DrawDragRect(&dc, highlight_rect_);
  }
  update();
  last_mouse_point_ = point;
}

void CZorva7View::OnLButtonUp(const QPoint& point) { release_zoom_button(kLeftButton, point); }
void CZorva7View::OnMButtonUp(const QPoint& point) { release_zoom_button(kMiddleButton, point); }

void CZorva7View::release_zoom_button(int bit, const QPoint& point) {
  // The first release clears all the bits, so when two buttons were down the second release ends
  // here.
  if (!pressed_buttons_) return;
  const int h = chart();
  busy_ = 1;
  // Going back to the press point removes the figure and draws no new one, yet still returns the
  // zoom of the last box. After a plain click it returns 0.0.
  double zoom = TrackDragBox(button_down_point_.x(), button_down_point_.y());
  pressed_buttons_ = 0;

  const int item = get_legend_item_at(h, point.x(), point.y(), nullptr);
  hovered_button_ = item;
  // A legend item takes the release even when it has no record in the table; the chart is then
  // neither moved nor zoomed.
  if (item != 0) {
    int left = 0, middle = 0;
    if (LookupLegendButton(item, &left, nullptr, &middle) == 0) post_command(this, bit == kLeftButton ? left : middle);
    // Every way out clears the busy flag, or the timer would stay idle.
    busy_ = 0;
    return;
  }

  const double current = chart_param_double(h, PARAM_ZOOM_LEVEL);
  QPoint centre = button_down_point_;
  // Must match the midpoint used in draw_drag_figure, or the chart would centre on a different
  // point from the box shown.
  if (normal_drag()) centre = (button_down_point_ + point) / 2;
  const double screen[2] = {static_cast<double>(centre.x()), static_cast<double>(centre.y())};
  set_chart_centre(h, screen, 0);

  // A plain left click only recentres. A Shift click, or any middle click, goes one level out, for
  // example from 5 to 4.
  if (bit == kLeftButton) {
    if (mouse_shift_ && (zoom == current || zoom == 0.0)) zoom = current - 1.0;
  } else if (zoom == current || zoom == 0.0) {
    zoom = current - 1.0;
  }
  // Zero means no change of level: a plain left click ends here, and so does a step out from level
  // 1.
  if (zoom != 0.0) set_zoom(h, zoom, 0);
  Invalidate();
  busy_ = 0;
}

void CZorva7View::OnRButtonUp(const QPoint& point) {
  const int h = chart();
  const int overlay_mode = chart_param_int(h, PARAM_OVERLAY_MODE);
  if (!pressed_buttons_) return;
  // Called only to take the figure off; the zoom is of no use to the right button.
  TrackDragBox(button_down_point_.x(), button_down_point_.y());
  pressed_buttons_ = 0;
  busy_ = 1;

  bool add_element = false;
  const int item = get_legend_item_at(h, point.x(), point.y(), nullptr);
  hovered_button_ = item;
  int right = 0;
  // Unlike the zoom buttons, an item without a record falls through and is treated as a point on
  // the chart.
  if (item != 0 && LookupLegendButton(item, nullptr, &right, nullptr) == 0) {
    post_command(this, right);
  } else {
    double sky[2] = {0.0, 0.0};
    const double at[2] = {static_cast<double>(point.x()), static_cast<double>(point.y())};
    screen_to_sky(h, sky, at);
    // A click adds text in text mode and otherwise identifies. A drag adds an element in line or
    // circle mode and otherwise measures the distance between its two ends.
    if (is_click(point, button_down_point_)) {
      if (overlay_mode == kOverlayText) {
        add_element = true;
      } else {
        identify(sky);
      }
    } else if (overlay_mode == kOverlayLine || overlay_mode == kOverlayCircle) {
      add_element = true;
    } else {
      double down[2] = {0.0, 0.0};
      const double from[2] = {static_cast<double>(button_down_point_.x()), static_cast<double>(button_down_point_.y())};
      screen_to_sky(h, down, from);
      char text[OBJECT_INFO_SIZE] = {};
      if (distance_text(h, down, sky, text, sizeof text) == 0) {
        HelpTopic = "@dist/PADlg";
        show_message_box(this, MESSAGE_BOX_TITLE, QString::fromUtf8(text));
      }
    }
  }

  if (add_element) {
    std::string text;
    // Only text mode asks for a string, and any result but 0 from AskString drops the element.
    // Lines and circles go on with an empty text.
    if (overlay_mode != kOverlayText || AskString(text, kTextPrompt, 0) == 0) {
      const int16_t points[4] = {static_cast<int16_t>(button_down_point_.x()),
                                 static_cast<int16_t>(button_down_point_.y()), static_cast<int16_t>(point.x()),
                                 static_cast<int16_t>(point.y())};
      fit_image_to_view();
      {
        platform::RasterContext dc(&image_);
        add_drawn_overlay_element(h, points, text.c_str(), &dc);
      }
      update();
    }
  }
  HelpTopic = nullptr;
  busy_ = 0;
}

// Looks up the object at a sky position, shows its menu and carries out the choice, repeating
// while the choice is kPickNext. The chart is redrawn at most once, after the loop.
void CZorva7View::identify(const double sky[2]) {
  const int h = chart();
  // The object picked now takes the place of the one found by name.
  clear_found_mark();
  bool changed = false;
  int chosen = 0;
  bool first = true;
  do {
    BeginWaitCursor();
    RestoreStartDirectory();
    char description[kDescriptionSize] = {};
    // The flag is 0 for the first search at this position and 1 for each later one.
    get_object_info_at_point(h, sky, 1, description, first ? 0 : 1, sizeof description);
    first = false;
    SetArrowCursor();
    const int type = chart_param_int(h, PARAM_FOUND_TYPE);
    const int hit_kind = chart_param_int(h, PARAM_FOUND_HIT_KIND);

    fit_image_to_view();
    {
      // The same drawing call is made before and after the menu. Each has its own block, so no
      // drawing context is open on image_ while the dialog runs.
      platform::RasterContext dc(&image_);
      draw_cursor_symbols(h, &dc, 1);
    }
    update();
    chosen = PickObjectMenu(h, description);
    {
      platform::RasterContext dc(&image_);
      draw_cursor_symbols(h, &dc, 1);
    }
    update();

    const bool overlay_element = type == FOUND_USER_OVERLAY_ELEMENT;
    if (chosen == kPickMore) {
      if (overlay_element) {
        const int colour = ChooseColourIndex(this, "@ChangeOvlColor");
        if (colour >= 0) changed = set_overlay_element_colour(h, colour) != 0;
      } else {
        ExecuteCommand(CMD_OBJECT_MORE, 0);
      }
    } else if (chosen == kPickNext && overlay_element) {
      // For a user overlay element the buttons change roles: this one passes -1 as the colour and
      // ends the loop, while kPickSettings below is turned into kPickNext.
      changed = set_overlay_element_colour(h, -1) != 0;
      chosen = 0;
    } else if (chosen == kPickSettings) {
      if (overlay_element) {
        chosen = kPickNext;
      } else if (type == FOUND_GSC_STAR || type == FOUND_TYCHO_STAR) {
        ExecuteCommand(CMD_STAR_DISPLAY, 0);
      } else if (type == FOUND_OVERLAY_ELEMENT) {
        if (const char* name = constellation_overlay(chart_param_int(h, PARAM_FOUND_KIND)))
          changed = EditOverlayList(name) == 0 || changed;
      } else if (type == FOUND_USER_CATALOGUE_OBJECT) {
        ExecuteCommand(CMD_USER_CATALOGUES, 0);
      } else if (type == FOUND_IMAGE) {
        // The call stands to the left of || so that it runs even when an earlier pass has already
        // set changed.
        changed = EditImageOptions(h) == 0 || changed;
      } else if (type == FOUND_MARKING) {
        const int number = chart_param_int(h, PARAM_FOUND_NUMBER);
        if (number == kCcdFrameNumber) {
          ExecuteCommand(CMD_CCD_FRAMES, 0);
        } else {
          // EditMarking reports a change with a non-zero result, whereas the list, image and class
          // editors beside it do so with 0.
          changed = EditMarking(h, number) != 0 || changed;
        }
      } else if (hit_kind >= 0) {
        changed = EditClassDisplay(h, hit_kind) == 0 || changed;
      }
    }

    // Points at the chart's own setting, so the assignment takes effect in place. A value of 0 is
    // left alone: picking an object can switch the target but never starts following.
    auto* follow = static_cast<int32_t*>(chart_param_ptr(h, PARAM_FOLLOW_OBJECT));
    if (follow && (*follow == -1 || *follow > 0)) {
      const int picked = PickedObjectIndex(h);
      if (picked != 0) *follow = picked;
    }
  } while (chosen == kPickNext);
  if (changed) ExecuteCommand(CMD_IDENTIFY_REDRAW, 0);
}

void CZorva7View::mousePressEvent(QMouseEvent* event) {
  // Set before the handler runs, because the drag figure and the release both read it to choose
  // zooming out.
  mouse_shift_ = (event->modifiers() & Qt::ShiftModifier) != 0;
  const QPoint point = event->position().toPoint();
  switch (event->button()) {
    case Qt::LeftButton: OnLButtonDown(point); break;
    case Qt::RightButton: OnRButtonDown(point); break;
    case Qt::MiddleButton: OnMButtonDown(point); break;
    // Other buttons go to the base class and return early, so that it decides whether the event is
    // accepted.
    default: QWidget::mousePressEvent(event); return;
  }
  event->accept();
}

void CZorva7View::mouseReleaseEvent(QMouseEvent* event) {
  mouse_shift_ = (event->modifiers() & Qt::ShiftModifier) != 0;
  const QPoint point = event->position().toPoint();
  switch (event->button()) {
    case Qt::LeftButton: OnLButtonUp(point); break;
    case Qt::RightButton: OnRButtonUp(point); break;
    case Qt::MiddleButton: OnMButtonUp(point); break;
    default: QWidget::mouseReleaseEvent(event); return;
  }
  event->accept();
}

void CZorva7View::mouseMoveEvent(QMouseEvent* event) {
  mouse_shift_ = (event->modifiers() & Qt::ShiftModifier) != 0;
  OnMouseMove(event->position().toPoint());
  event->accept();
}

void CZorva7View::OnMouseWheel(int notches, const QPoint& point) {
  // Turning the wheel during a drag is ignored; wheelEvent has by then used up those notches, so
  // they are not made up later.
  if (notches == 0 || pressed_buttons_) return;
  const int h = chart();
  const double level = chart_param_double(h, PARAM_ZOOM_LEVEL) + notches;
  const double at[2] = {static_cast<double>(point.x()), static_cast<double>(point.y())};
  // Half a level short of the top, at 19.5, one notch gives 20.5 and is held to 20. The view is
  // redrawn only if zoom_about_point returns 0.
  if (zoom_about_point(h, std::clamp(level, kLowestZoom, kHighestZoom), at) == 0) Invalidate();
}

void CZorva7View::wheelEvent(QWheelEvent* event) {
  // One notch is 120 eighths of a degree; a touchpad sends smaller turns,
  // which add up to notches.
  constexpr int kNotch = 120;
  wheel_delta_ += event->angleDelta().y();
  // Three turns of 50 make 150: one notch, with 30 carried over. Division truncates towards zero,
  // so -150 likewise gives -1 and carries -30.
  const int notches = wheel_delta_ / kNotch;
  wheel_delta_ -= notches * kNotch;
  OnMouseWheel(notches, event->position().toPoint());
  event->accept();
}

