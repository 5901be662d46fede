#include "engine/pipeline/legend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/commands/menu_labels.h"
#include "engine/drawing/device.h"
#include "engine/drawing/fonts.h"
#include "engine/drawing/star_discs.h"
#include "engine/files/settings.h"
#include "engine/grids/landscape.h"
#include "engine/services/moving_bodies.h"
#include "engine/sky/frames.h"
#include "engine/sky/projection.h"
#include "engine/sky/chart_time.h"
#include "engine/sky/zoom.h"
#include "engine/text/language_texts.h"
#include "engine/text/object_descriptions.h"
#include "engine/text/remarks.h"
#include "engine/text/text_formats.h"
#include "engine/text/text_ids.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"

namespace {

// The legend flags that Earth-map mode clears and sets.
constexpr int32_t kEarthMapCleared = LEGEND_SITE | 0xFF00;
constexpr int32_t kEarthMapSet = LEGEND_NO_SAMPLES | LEGEND_NO_MAG_SCALE | LEGEND_NO_COMPASS;

// The legend layout word.
constexpr int32_t kLayoutColumnsSideBySide = 1;
constexpr int32_t kLayoutCentred = 2;
constexpr int32_t kLayoutRight = 4;
constexpr int32_t kLayoutTop = 8;

// Drawn-overlay bits of line kinds, in the order of their sample boxes.
constexpr uint32_t kLineKindBits[3] = {0x4000, 0x2000, 0x1000};
constexpr int32_t kLineItems[3] = {LEGEND_ITEM_LINE_A, LEGEND_ITEM_LINE_B, LEGEND_ITEM_LINE_C};
// Element colour words of the line samples.
constexpr int kLineElements[3] = {5, 4, 13};

// Highest latitude at which the site still has a longitude.
constexpr double kPoleLatitude = 1.5739379194484864;
constexpr double kSitePrecision = 5.817764173314432e-05;     // 12"
// The faintest stars of the deepest star catalogue the chart reads (USNO-A,
// to about magnitude 21), tenths of a magnitude.
constexpr int kFaintestCatalogueStar = 210;
constexpr double kEarthMapPrecision = angles::RADIANS_PER_ARCSECOND;  // 1"

struct Metrics {
  int cw;
  int ch;
};

Metrics metrics_of(const ChartInfo* chart) {
  const OutputDevice* dev = chart->device;
  Metrics m{8, 16};
  if (dev && dev->cell_width > 0) m.cw = dev->cell_width;
  if (dev && dev->cell_height > 0) m.ch = dev->cell_height;
  // Text in the real font: rows as high as its lines and columns as wide
  // as its figures (a quarter wider than its average letter), so that the
  // texts fit their boxes.
  if (dev && dev->real_font && dev->char_text_height > 0) {
    m.ch = std::max(m.ch, dev->char_text_height + 1);
    m.cw = std::max(m.cw, (dev->char_avg_width * 5 + 3) / 4);
  }
  return m;
}

// The height of a row of the symbol samples: the symbol (half a line and
// the line width, more for the fourth kind) and never less than its text.
int symbol_row_height(const ChartInfo* chart, int k, int ch) {
  return std::max(ch, ch / 2 + (k == 3 ? chart->line_width_unit * 3 / 2 : chart->line_width_unit));
}

int32_t effective_flags(const ChartInfo* chart) {
  int32_t flags = chart->legend_flags;
  if (chart->earth_map_mode) flags = (flags & ~kEarthMapCleared) | kEarthMapSet;
  return flags;
}

int caption_count(const ChartInfo* chart) {
  int n = 0;
  for (const char* caption : chart->captions)
    if (caption && *caption) ++n;
  return n;
}

// Height of the symbol-sample box: one line per drawn symbol kind.
int symbol_box_height(const ChartInfo* chart, int ch) {
  int height = 0;
  for (int k = 0; k < 8; ++k) {
    if (!(chart->drawn_overlay_bits & (1u << k))) continue;
    height += symbol_row_height(chart, k, ch);
  }
  return height;
}

class BoxList {
 public:
  explicit BoxList(LegendBox* boxes) : boxes_(boxes) {}
  void add(int left, int top, int right, int bottom, int item) {
    if (count_ < MAX_LEGEND_BOXES) boxes_[count_++] = {left, top, right, bottom, item};
  }
  int count() const { return count_; }
  LegendBox* boxes() const { return boxes_; }

 private:
  LegendBox* boxes_;
  int count_ = 0;
};

// Writes at most size - 1 characters of a text, padded with blanks to width.
void pad_to(char* buf, size_t size, size_t width) {
  size_t n = std::strlen(buf);
  while (n < width && n + 1 < size) buf[n++] = ' ';
  buf[std::min(n, size - 1)] = 0;
}

void copy_cut(char* out, size_t size, const char* text) {
  const size_t n = text ? strnlen(text, size - 1) : 0;
  if (n) std::memcpy(out, text, n);
  out[n] = 0;
}

// The reversed RA of a chart position as hours of true RA, in 0..24.
double true_ra_hours(double stored_ra) {
  const double h = 24.0 - stored_ra * angles::HOURS_PER_RADIAN;
  const double wrapped = std::fmod(h, 24.0);
  return wrapped < 0.0 ? wrapped + 24.0 : (wrapped >= 24.0 ? 0.0 : wrapped);
}

// On paper the contrasting text colour is black, but a PostScript page
// writes black as white paper (it stands for the screen's black sky) and
// every other colour as black ink: the legend's texts take white there.
void draw_legend_text(OutputDevice* dev, const char* text, int x, int y) {
  const uint32_t colour = dev->ps_file ? 0xFFFFFFu : dev->foreground_colour;
  draw_text(dev, text, x, y, int32_t(colour));
}

void fill_box(OutputDevice* dev, const LegendBox& box) {
  fill_rect(dev, box.left, box.top, box.right + 1, box.bottom + 1, dev->background_colour);
}

void draw_frame(OutputDevice* dev, const LegendBox& box) {
  draw_rect(dev, int(dev->foreground_index), box.left, box.top, box.right, box.bottom);
}

// The box around the symbol and line samples, grown by each sample drawn.
struct SampleFrame {
  bool framed = false;
  LegendBox box = {0, 0, 0, 0, 0};
  void add(const LegendBox& b) {
    if (!framed) {
      box = b;
      framed = true;
    } else {
      box.left = std::min(box.left, b.left);
      box.top = std::min(box.top, b.top);
      box.right = std::max(box.right, b.right);
      box.bottom = std::max(box.bottom, b.bottom);
    }
  }
};

// The legend's texts (format_legend_texts), by the lines that show them.
constexpr int kRaText = 0;   // the position's first line, of a sky chart its RA
constexpr int kDecText = 1;  // the position's second line
constexpr int kFieldText = 2;
constexpr int kHorizonText = 3;
constexpr int kEclipticText = 4;
constexpr int kGalacticText = 5;

// What the items of one legend are drawn with.
struct LegendDrawing {
  ChartInfo* chart;
  OutputDevice* dev;
  const double* position;
  const char (*texts)[LEGEND_TEXT_SIZE];
  Metrics m;
  SampleFrame samples;
};

void draw_magnitude_scale(LegendDrawing& drawing, const LegendBox& box) {
  ChartInfo* chart = drawing.chart;
  const Metrics& m = drawing.m;
  OutputDevice* dev = chart->device;
  const int limit = chart->star_mag_limit;
  // The scale runs no fainter than the faintest stars of any catalogue the
  // chart reads (a deep zoom sets a limit far beyond them); the samples
  // keep their sizes at the chart's limit.
  const int shown_limit = std::min(limit, kFaintestCatalogueStar);
  const int m0 = (shown_limit - shown_limit % 10) - 40;
  const int half = 13 * m.cw / 2;
  for (int row = 0; row < 4; ++row) {
    const int mag = m0 - 10 * row;
    int y = box.bottom - 1 - (row + 1) * m.ch;
    if (row == 3) y -= m.ch / 2;
    char text[16];
    std::snprintf(text, sizeof text, "%2d", mag / 10);
    draw_legend_text(dev, text, box.left + 1, y);
    draw_star(dev, box.left + 4 * m.cw, y + m.ch / 2, limit - mag, STAR_WHITE);
    std::snprintf(text, sizeof text, "%2d", mag / 10 + 4);
    draw_legend_text(dev, text, box.left + half, y);
    draw_star(dev, box.left + half + 4 * m.cw, y + m.ch / 2, limit - mag - 40, STAR_WHITE);
  }
  draw_frame(dev, box);
}

void draw_compass(LegendDrawing& drawing, const LegendBox& box) {
  ChartInfo* chart = drawing.chart;
  const Metrics& m = drawing.m;
  OutputDevice* dev = chart->device;
  const int cx = (box.left + box.right) / 2;
  const int cy = (box.top + box.bottom) / 2;
  const double turn = chart->projection.rotation;
  // As the chart turns: the first inversion bit (a negative scale) turns it
  // round, the second (the RA direction mirrored) mirrors it left to right.
  const double sy = (chart->inversion & 1) ? -1.0 : 1.0;
  const double sx = (chart->inversion & 2) ? -sy : sy;
  // North arm upward, east arm to the left, both turned with the chart.
  const int nx = int(m.cw * std::sin(turn) * sx);
  const int ny = -int(m.ch * std::cos(turn) / 2 * sy);
  const int ex = -int(m.cw * std::cos(turn) * sx);
  const int ey = -int(m.ch * std::sin(turn) / 2 * sy);
  set_colour(dev, int(dev->foreground_index));
  move_to(dev, cx, cy);
  line_to(dev, cx + nx, cy + ny);
  move_to(dev, cx, cy);
  line_to(dev, cx + ex, cy + ey);
  const char north[2] = {HEMISPHERE_LETTERS[0] ? HEMISPHERE_LETTERS[0] : 'N', 0};
  const char east[2] = {HEMISPHERE_LETTERS[0] && HEMISPHERE_LETTERS[1] ? HEMISPHERE_LETTERS[1] : 'E', 0};
  draw_legend_text(dev, north, cx + 2 * nx - m.cw / 2, cy + 2 * ny - m.ch / 2);
  draw_legend_text(dev, east, cx + 2 * ex - m.cw / 2, cy + 2 * ey - m.ch / 2);
  draw_frame(dev, box);
}

// The text of symbol sample k (texts 871-876, 1097, 1165).
int symbol_sample_text(int k) { return k == 6 ? 1097 : k == 7 ? 1165 : 871 + k; }

// The samples of the drawn symbol kinds, one a row, inside the samples' frame.
void draw_symbol_samples(LegendDrawing& drawing, const LegendBox& box) {
  ChartInfo* chart = drawing.chart;
  const Metrics& m = drawing.m;
  OutputDevice* dev = chart->device;
  int y = box.top;
  for (int k = 0; k < 8; ++k) {
    if (!(chart->drawn_overlay_bits & (1u << k))) continue;
    const int text = symbol_sample_text(k);
    const int type = k == 6 ? -1 : k == 7 ? -3 : 2 * k - 76;
    const int line = symbol_row_height(chart, k, m.ch);
    CATALOGUE_SERVICES.draw_deepsky_symbol(chart, type, box.left + m.cw + m.cw / 2, y + line / 2,
                                           std::max(2, std::min(m.ch / 4, m.cw / 2 + 1)));
    draw_legend_text(dev, get_text_ptr(text), box.left + 3 * m.cw, y);
    y += line;
  }
  drawing.samples.add(box);
}

// The sample of the box's line kind, inside the samples' frame.
void draw_line_sample(LegendDrawing& drawing, const LegendBox& box) {
  ChartInfo* chart = drawing.chart;
  const Metrics& m = drawing.m;
  OutputDevice* dev = chart->device;
  const int which = int(std::find(std::begin(kLineItems), std::end(kLineItems), box.item) - std::begin(kLineItems));
  draw_legend_text(dev, get_text_ptr(TEXT_LEGEND_LINES_FIRST + which), box.left + 4 * m.cw, box.top);
  const int word = chart->element_colours[size_t(kLineElements[which])];
  set_line_style(dev, word >> 4);
  set_colour(dev, word & 15);
  const int y = (box.top + box.bottom) / 2;
  move_to(dev, box.left + m.cw / 2, y);
  line_to(dev, box.left + m.cw / 2 + 3 * m.cw, y);
  set_line_style(dev, 0);
  drawing.samples.add(box);
}

// The site line of the legend: the observer's longitude and latitude, or
// the text for a site without a longitude.
void site_line(const ChartInfo* chart, char* line, size_t size) {
  if (chart->site_latitude < kPoleLatitude && !chart->geocentric) {
    const double site[2] = {chart->site_longitude, chart->site_latitude};
    format_lon_lat(line, size, site, chart->format_flags_2, kSitePrecision);
  } else {
    // The menu item's label, without its key mark.
    const char* geocentric = get_text_ptr(1124);
    copy_cut(line, size, copy_without_marks(geocentric ? geocentric : "").c_str());
  }
}

// The characters of language text n (0 when there is none).
int text_chars(int n) {
  const char* text = get_text_ptr(n);
  return text ? int(strnlen(text, LEGEND_TEXT_SIZE)) : 0;
}

// Column B's width in characters: 13, or what its longest sample text
// needs past its symbol (3 columns) or its line (4 columns), and one to
// spare.
int column_b_chars(const ChartInfo* chart, int32_t flags) {
  int chars = 13;
  if (flags & LEGEND_NO_SAMPLES) return chars;
  for (int k = 0; k < 8; ++k)
    if (chart->drawn_overlay_bits & (1u << k))
      chars = std::max(chars, 3 + text_chars(symbol_sample_text(k)) + 1);
  for (int i = 0; i < 3; ++i)
    if (chart->drawn_overlay_bits & kLineKindBits[i])
      chars = std::max(chars, 4 + text_chars(878 + i) + 1);
  return chars;
}

// The legend panel while its boxes are placed.  Column A stacks upward
// from the bottom-left corner; column B stands above it, or beside it from
// the bottom (the layout word's first bit); the compass stands clear of
// both.  The boxes of column A come first in the list.
class PanelLayout {
 public:
  PanelLayout(const ChartInfo* chart, LegendBox* boxes)
      : chart(chart), flags(effective_flags(chart)), m(metrics_of(chart)), list(boxes), a_y(chart->height - 2) {
    // The site line is the longest text of column A: the column is widened
    // to hold it (a character a column width) where it needs more than 21.
    int a_chars = 21;
    if (flags & LEGEND_SITE) {
      char line[LEGEND_TEXT_SIZE];
      site_line(chart, line, sizeof line);
      a_chars = std::max(a_chars, int(std::strlen(line)) + 1);
    }
    a_width = a_chars * m.cw + 1;
    b_width = column_b_chars(chart, flags) * m.cw + 1;
  }

  // A box of column A.
  void add_a(int left, int top, int right, int bottom, int32_t item) {
    list.add(left, top, right, bottom, item);
    a_count = list.count();
  }
  // The bottom of column B's next box: it starts once column A is done.
  int& column_b_y() {
    if (!b_started) {
      b_y = beside() ? chart->height - 2 : a_y - 1;
      b_started = true;
    }
    return b_y;
  }
  // A box of column B, the full width of the column.
  void add_b(int height, int32_t item) {
    int& y = column_b_y();
    list.add(0, y - height, b_width, y, item);
    y -= height;
    column_b = true;
  }

  // Column A moved beside column B, when that stands beside it, and the
  // whole panel aligned as the layout word asks; the number of boxes.
  int arrange() {
    LegendBox* boxes = list.boxes();
    if (beside() && column_b) {
      for (int i = 0; i < a_count; ++i) {
        boxes[i].left += b_width;
        boxes[i].right += b_width;
      }
    }
    const int n = list.count();
    if (n == 0) return 0;
    int right = 0;
    int top = chart->height;
    for (int i = 0; i < n; ++i) {
      right = std::max(right, int(boxes[i].right));
      top = std::min(top, int(boxes[i].top));
    }
    int dx = 0;
    int dy = 0;
    if (chart->legend_value_2 & kLayoutCentred) dx = (chart->width - 1 - right) / 2;
    if (chart->legend_value_2 & kLayoutRight) dx = chart->width - 1 - right;
    if (chart->legend_value_2 & kLayoutTop) dy = 1 - top;
    for (int i = 0; i < n; ++i) {
      boxes[i].left += dx;
      boxes[i].right += dx;
      boxes[i].top += dy;
      boxes[i].bottom += dy;
    }
    return n;
  }

  const ChartInfo* const chart;
  const int32_t flags;
  const Metrics m;
  BoxList list;
  int a_width = 0;
  int b_width = 0;
  int a_y;                // the bottom of column A's next box
  int a_count = 0;        // the boxes of column A
  bool column_b = false;  // column B holds a box

 private:
  bool beside() const { return (chart->legend_value_2 & kLayoutColumnsSideBySide) != 0; }
  bool b_started = false;
  int b_y = 0;
};

// The placers of the legend's items, one a row of kLegendBoxes.

void place_captions(PanelLayout& p, int32_t item) {
  const int n = caption_count(p.chart);
  if (n == 0) return;
  p.add_a(0, p.a_y - n * p.m.ch, p.a_width, p.a_y, item);
  p.a_y -= n * p.m.ch;
}

// The date, and the zone's name to the right of it.
void place_date(PanelLayout& p, int32_t item) {
  p.add_a(0, p.a_y - p.m.ch, p.a_width, p.a_y, item);
  if (p.flags & LEGEND_ZONE_NAME) {
    const int zone_chars = int(strnlen(p.chart->zone_name, sizeof p.chart->zone_name));
    p.add_a(p.a_width, p.a_y - p.m.ch, p.a_width + (zone_chars + 2) * p.m.cw, p.a_y, LEGEND_ITEM_ZONE);
  }
  p.a_y -= p.m.ch;
}

// A box one text line high, the width of column A.
void place_text_line(PanelLayout& p, int32_t item) {
  p.add_a(0, p.a_y - p.m.ch, p.a_width, p.a_y, item);
  p.a_y -= p.m.ch;
}

// The horizon line has an item of its own for a geocentric chart.
void place_horizon(PanelLayout& p, int32_t item) {
  place_text_line(p, p.chart->geocentric ? LEGEND_ITEM_HORIZON_GEOCENTRIC : item);
}

// The two lines of the position, and on a sky chart the click areas of
// its upper and lower line to the right of it.
void place_position(PanelLayout& p, int32_t item) {
  const int ch = p.m.ch;
  const int split = 12 * p.m.cw + 1;
  p.add_a(0, p.a_y - 2 * ch, split, p.a_y, item);
  if (!p.chart->earth_map_mode) {
    p.add_a(split, p.a_y - 2 * ch, p.a_width, p.a_y - ch, LEGEND_ITEM_POSITION_UPPER);
    p.add_a(split, p.a_y - ch, p.a_width, p.a_y, LEGEND_ITEM_POSITION_LOWER);
  }
  p.a_y -= 2 * ch;
}

// The site, and the click area to the right of it.
void place_site(PanelLayout& p, int32_t item) {
  const int side = 12 * p.m.cw;
  p.add_a(0, p.a_y - p.m.ch, side, p.a_y, item);
  p.add_a(side, p.a_y - p.m.ch, p.a_width, p.a_y, LEGEND_ITEM_SITE_SIDE);
  p.a_y -= p.m.ch;
}

void place_magnitude_scale(PanelLayout& p, int32_t item) { p.add_b(5 * p.m.ch + 2, item); }

void place_symbol_samples(PanelLayout& p, int32_t item) {
  if (p.chart->drawn_overlay_bits & 0xFF) p.add_b(symbol_box_height(p.chart, p.m.ch), item);
}

// A box for each drawn line kind, and the box of their frame around them.
void place_line_samples(PanelLayout& p, int32_t item) {
  int& y = p.column_b_y();
  const int lines_bottom = y;
  bool any_line = false;
  for (int i = 0; i < 3; ++i) {
    if (!(p.chart->drawn_overlay_bits & kLineKindBits[i])) continue;
    p.list.add(0, y - p.m.ch, p.b_width, y, kLineItems[i]);
    y -= p.m.ch;
    any_line = true;
  }
  if (any_line) {
    p.list.add(0, y, p.b_width, lines_bottom, item);
    p.column_b = true;
  }
}

// Clear of the other boxes: half a column right of column B's frame and,
// as column B, a pixel above column A, whose top line holds a text.
void place_compass(PanelLayout& p, int32_t item) {
  const int left = p.column_b ? p.b_width + p.m.cw / 2 : 0;
  const int bottom = p.a_y - 1;
  p.list.add(left, bottom - 3 * (p.m.ch + 1), left + 6 * p.m.cw, bottom, item);
}

// The legend's items in the order their boxes are placed: column A, then
// column B, then the compass.  An item is placed when its legend flag
// shown_by is set (or it has none) and its flag hidden_by is not.
struct BoxRow {
  int32_t item;
  int32_t shown_by;
  int32_t hidden_by;
  void (*place)(PanelLayout& panel, int32_t item);
};

constexpr BoxRow kLegendBoxes[] = {
    {LEGEND_ITEM_CAPTIONS, LEGEND_CAPTIONS, 0, place_captions},
    {LEGEND_ITEM_DATE, LEGEND_DATE, 0, place_date},
    {LEGEND_ITEM_HOUR_ANGLE, LEGEND_HOUR_ANGLE, 0, place_text_line},
    {LEGEND_ITEM_FIELD, LEGEND_FIELD, 0, place_text_line},
    {LEGEND_ITEM_ATLAS_26, LEGEND_ATLAS_26, 0, place_text_line},
    {LEGEND_ITEM_ATLAS_473, LEGEND_ATLAS_473, 0, place_text_line},
    {LEGEND_ITEM_ATLAS_516, LEGEND_ATLAS_516, 0, place_text_line},
    {LEGEND_ITEM_HORIZON, LEGEND_HORIZON, 0, place_horizon},
    {LEGEND_ITEM_ECLIPTIC, LEGEND_ECLIPTIC, 0, place_text_line},
    {LEGEND_ITEM_GALACTIC, LEGEND_GALACTIC, 0, place_text_line},
    {LEGEND_ITEM_POSITION, LEGEND_POSITION, 0, place_position},
    {LEGEND_ITEM_SITE, LEGEND_SITE, 0, place_site},
    {LEGEND_ITEM_MAG_SCALE, 0, LEGEND_NO_MAG_SCALE, place_magnitude_scale},
    {LEGEND_ITEM_SYMBOLS, 0, LEGEND_NO_SAMPLES, place_symbol_samples},
    {LEGEND_ITEM_LINES, 0, LEGEND_NO_SAMPLES, place_line_samples},
    {LEGEND_ITEM_COMPASS, 0, LEGEND_NO_COMPASS, place_compass},
};

// Whether a row's legend flags show its item.
bool shown_by_flags(int32_t flags, int32_t shown_by, int32_t hidden_by) {
  return (shown_by == 0 || (flags & shown_by)) && !(flags & hidden_by);
}

}  // namespace

int get_legend_boxes(const ChartInfo* chart, LegendBox* boxes) {
  if (!chart || !boxes || !(chart->display_flags & MARKING_LEGEND)) return 0;
  PanelLayout panel(chart, boxes);
  for (const BoxRow& row : kLegendBoxes) {
    if (shown_by_flags(panel.flags, row.shown_by, row.hidden_by)) row.place(panel, row.item);
  }
  return panel.arrange();
}

int get_legend_item_at(const ChartInfo* chart, int x, int y, int32_t rect[4]) {
  LegendBox boxes[MAX_LEGEND_BOXES];
  const int n = get_legend_boxes(chart, boxes);
  for (int i = 0; i < n; ++i) {
    const LegendBox& b = boxes[i];
    if (x < b.left || x > b.right || y < b.top || y > b.bottom) continue;
    if (rect) {
      rect[0] = b.left + 1;
      rect[1] = b.top + 1;
      rect[2] = b.right - 1;
      rect[3] = b.bottom - 1;
    }
    return b.item;
  }
  if (rect) rect[0] = rect[1] = rect[2] = rect[3] = 0;
  return 0;
}

namespace {

// The chart's scale (pixels per unit of the projection plane) at a box of
// the screen given by its centre and a corner (box[0..1], box[2..3], y
// downward), for the box's side that decides the zoom (f, the larger share
// of the view's width or height): that side's pixels over the length the
// projection gives it when it is centred on the box.  Away from the
// chart's centre the projection stretches the sky, so that a box there
// holds less of it than its pixels say, and a zoom by the centre's scale
// would show more than the box.  The chart's scale when the box has no size
// or a point is off the sky.
double box_scale(const ChartInfo* chart, const int32_t box[4], double f) {
  const ProjectionInfo& proj = chart->projection;
  const double scale = proj.scale;
  if (proj.linear_scale != 0.0 || !(f > 0.0)) return scale;
  const double dx = std::fabs(double(box[2]) - box[0]), dy = std::fabs(double(box[3]) - box[1]);
  // The side that fills the view: the half width or the half height.
  const bool across = dx / chart->width >= dy / chart->height;
  const double pixels = across ? dx : dy;
  const double centre_xy[2] = {double(box[0]), chart->height - double(box[1])};
  const double edge_xy[2] = {across ? double(box[2]) : double(box[0]),
                             chart->height - (across ? double(box[1]) : double(box[3]))};
  double centre[2], edge[2];
  if (unproject_point(&proj, centre, centre_xy) != 0 || unproject_point(&proj, edge, edge_xy) != 0) return scale;
  ProjectionInfo at_box = proj;
  at_box.centre_ra = centre[0];
  at_box.centre_dec = centre[1];
  at_box.scale = scale < 0.0 ? -1.0 : 1.0;
  init_projection(&at_box);
  double xy[2];
  if (project_point(&at_box, xy, edge) != 0) return scale;
  const double unit = std::hypot(xy[0] - at_box.centre_x, xy[1] - at_box.centre_y);
  if (!(unit > 0.0) || !std::isfinite(unit)) return scale;
  return std::copysign(pixels / unit, scale);
}

}  // namespace

double zoom_to_box(const ChartInfo* chart, const int32_t box[4], int32_t rect[4]) {
  const double width = chart->width;
  const double height = chart->height;
  const double f = width > 0 && height > 0 ? std::max(std::fabs(double(box[2]) - box[0]) / width,
                                                      std::fabs(double(box[3]) - box[1]) / height)
                                           : 0.0;
  // A click without a drag has no size to zoom to.
  if (!(f > 0.0)) {
    rect[0] = 0;
    rect[1] = 0;
    rect[2] = chart->width;
    rect[3] = chart->height;
    return chart->zoom_level;
  }
  const double scale = box_scale(chart, box, f);
  double level = zoom_from_scale(chart, scale / (2.0 * f));
  double k = 2.0 * f;
  if (chart->whole_zoom_levels) {
    level = std::floor(level + 0.5);
    const double at_level = std::fabs(scale_at_zoom(chart, level));
    if (at_level > 0.0) k = scale / at_level;
  }
  const double a = std::trunc(width * k / 2.0);
  const double b = std::trunc(height * k / 2.0);
  auto clamp = [](double v) { return int32_t(std::clamp(v, -2.0e9, 2.0e9)); };
  rect[0] = clamp(box[0] + a);
  rect[1] = clamp(box[1] + b);
  rect[2] = clamp(box[0] - a);
  rect[3] = clamp(box[1] - b);
  return level;
}

void format_surface_place(char* buf, size_t size, const double lonlat[2]) {
  // Hundredths of a degree, within the 0.2 degree the place is good to.
  char lon[16];
  char lat[16];
  std::snprintf(lon, sizeof lon, "%.2f", angles::wrap_pi(lonlat[0]) * angles::DEGREES_PER_RADIAN);
  std::snprintf(lat, sizeof lat, "%.2f", lonlat[1] * angles::DEGREES_PER_RADIAN);
  const std::string text = format_text(TEXT_SURFACE_PLACE, "%s %s", lon, lat)
                               .value_or("lon " + std::string(lon) + ", lat " + lat + " deg");
  std::snprintf(buf, size, "%s", text.c_str());
}

void format_lon_lat(char* buf, size_t size, const double lonlat[2], int flags, double precision) {
  char lon[40];
  char lat[40];
  format_lat_lon(lon, sizeof lon, angles::wrap_pi(lonlat[0]) * angles::DEGREES_PER_RADIAN, flags, precision, 0);
  format_lat_lon(lat, sizeof lat, lonlat[1] * angles::DEGREES_PER_RADIAN, flags, precision, 1);
  std::snprintf(buf, size, "%s %s", lon, lat);
}

namespace {

using LegendTexts = char (*)[LEGEND_TEXT_SIZE];

// The RA line of a sky position (pos, precessed to the chart's epoch): the
// RA with the equinox.
void format_ra_line(const ChartInfo* chart, const double pos[2], double epoch, double precision, char* text) {
  format_ra(text, LEGEND_TEXT_SIZE, pos[0] * angles::DEGREES_PER_RADIAN, chart->format_flags_1, precision);
  // The equinox follows the RA from its 13th character on, in place of
  // the last pad blank; an RA of more figures (a deep zoom) keeps its
  // last character and the equinox stands a blank after it.
  const size_t ra_end = std::max<size_t>(12, std::strlen(text));
  pad_to(text, LEGEND_TEXT_SIZE, 13);
  const char letter = char(chart->default_epoch_kind);
  if (letter == 'D') {
    text[ra_end] = 0;
  } else {
    std::snprintf(text + ra_end, LEGEND_TEXT_SIZE - ra_end, " %c%6.1f", letter ? letter : 'J', epoch);
  }
}

// The declination line of a sky position: the declination (of pos, as the
// RA line) and the constellation of the position, marked '*' when the
// position lies behind the landscape.
void format_dec_line(ChartInfo* chart, const double position[2], const double pos[2], double precision, char* text) {
  format_angle(text, LEGEND_TEXT_SIZE, pos[1] * angles::DEGREES_PER_RADIAN, chart->format_flags_1, precision);
  pad_to(text, LEGEND_TEXT_SIZE, 17);
  char abbrev[3];
  constellation_abbrev(position, abbrev);
  if (!(chart->layer_flags & 0x8)) {
    double altaz[2];
    if (convert_frame(chart, altaz, position, FRAME_HORIZON) == 0 && is_behind_landscape(chart, altaz))
      abbrev[0] = '*';
  }
  text[17] = abbrev[0];
  text[18] = abbrev[1];
  text[19] = abbrev[2];
  text[20] = ' ';
  text[21] = 0;
}

// A position on a planet's disc: its planetographic place in place of the
// RA line, and on the Moon the atlas chart in place of the declination
// line.
void format_surface_lines(ChartInfo* chart, const double position[2], LegendTexts texts) {
  double xy[2];
  if (project_point(&chart->projection, xy, position) != 0) return;
  double surface[2];
  const int body = INFO_TEXT_SERVICES.get_planet_surface_loc(chart, xy[0], xy[1], surface);
  // Named as the body's longitude and latitude, so that the line is
  // not taken for a position on the sky.
  if (body >= 0) format_surface_place(texts[kRaText], LEGEND_TEXT_SIZE, surface);
  char moon_chart[LEGEND_TEXT_SIZE] = {};
  if (body == BODY_MOON &&
      INFO_TEXT_SERVICES.moon_atlas_chart(surface[0], surface[1], moon_chart, sizeof moon_chart) == 0) {
    moon_chart[20] = 0;
    const std::string atlas =
        format_text(TEXT_MOON_ATLAS_CHART, "%s", moon_chart).value_or("atlas " + std::string(moon_chart));
    std::snprintf(texts[kDecText], LEGEND_TEXT_SIZE, "%.29s ", atlas.c_str());
  }
}

// The two position lines of a sky chart.
void format_sky_position(ChartInfo* chart, const double position[2], LegendTexts texts) {
  const double epoch = chart_epoch(chart);
  double pos[2] = {position[0], position[1]};
  ephix::precess_ra_dec(pos, 2000.0, epoch);
  const double scale = std::fabs(chart->projection.scale);
  const double precision = scale > 0.0 ? 1.0 / scale : 1.0;
  format_ra_line(chart, pos, epoch, precision, texts[kRaText]);
  format_dec_line(chart, position, pos, precision, texts[kDecText]);
  format_surface_lines(chart, position, texts);
}

// The eclipse of the chart's elements at a place of the Earth map: the
// greatest eclipse, and how long the central (else the partial) phase
// lasts there; blanks where the eclipse is neither.
void format_eclipse_line(ChartInfo* chart, const double position[2], char* text) {
  copy_cut(text, LEGEND_TEXT_SIZE, "      ");
  double place[2];
  earth_map_place(position, place);
  double record[ECLIPSE_CIRCUMSTANCE_COUNT] = {};
  const int kind =
      chart->eclipse_elements ? INFO_TEXT_SERVICES.get_eclipse_circumstances(chart->eclipse_elements, place, record) : -1;
  if (kind != 2 && kind != 4) return;
  char when[ephix::DATE_TEXT_SIZE];
  ephix::format_date_time(when, sizeof when, record[ECLIPSE_GREATEST], chart->julian_flag | 0x40);
  const double days = kind == 4 ? record[ECLIPSE_THIRD_CONTACT] - record[ECLIPSE_SECOND_CONTACT]
                                : record[ECLIPSE_SECOND_CONTACT] - record[ECLIPSE_FIRST_CONTACT];
  const double seconds = days * epochs::SECONDS_PER_DAY;
  char duration[16] = "      ";
  if (seconds != 0.0 && std::isfinite(seconds) && std::fabs(seconds) < 1e9)
    std::snprintf(duration, sizeof duration, "%5.0lfs", seconds);
  std::snprintf(text, LEGEND_TEXT_SIZE, "%.*s%s", int(LEGEND_TEXT_SIZE - 1 - std::strlen(duration)), when, duration);
}

// The formatters of the legend's texts, one a row of kLegendTexts.

// The position's two lines.  The Earth map's position holds
// the east longitude, as the place is shown; the eclipse code takes the
// longitude west positive.
void format_position(ChartInfo* chart, const double position[2], double /*level*/, LegendTexts texts) {
  if (!chart->earth_map_mode) {
    format_sky_position(chart, position, texts);
    return;
  }
  format_lon_lat(texts[kRaText], LEGEND_TEXT_SIZE, position, chart->format_flags_2, kEarthMapPrecision);
  format_eclipse_line(chart, position, texts[kDecText]);
}

// The field line: the field size, or the zoom-level caption.
void format_field(ChartInfo* chart, const double /*position*/[2], double level, LegendTexts texts) {
  char* text = texts[kFieldText];
  const char* levels = get_setting("LEGEND_LEVELS");
  if (!chart->whole_zoom_levels && (!levels || !*levels)) {
    format_angle_size(text, LEGEND_TEXT_SIZE, zoom_field_size(chart, level));
  } else {
    char caption[120];
    format_zoom_level_text(chart, caption, sizeof caption, level);
    copy_cut(text, LEGEND_TEXT_SIZE, caption);
  }
  pad_to(text, LEGEND_TEXT_SIZE, 29);
  text[29] = 0;
}

// The horizon line: the altitude and azimuth, or where the chart stands
// without a horizon (the label of the menu item that says so, without its
// key mark).
void format_horizon(ChartInfo* chart, const double position[2], double /*level*/, LegendTexts texts) {
  char* text = texts[kHorizonText];
  if (!chart->geocentric && chart->follow_object == 0) {
    double altaz[2] = {0.0, 0.0};
    convert_frame(chart, altaz, position, FRAME_HORIZON);
    double azimuth = altaz[0];
    if (chart->azimuth_convention) azimuth = angles::wrap_two_pi(azimuth - angles::PI);
    const auto line =
        format_text(90, "%lf %lf", altaz[1] * angles::DEGREES_PER_RADIAN, azimuth * angles::DEGREES_PER_RADIAN);
    copy_cut(text, LEGEND_TEXT_SIZE, line ? line->c_str() : "");
  } else {
    char label[MENU_LABEL_SIZE];
    menu_item_label(chart, label, 122);
    std::string plain;
    for (const char* c = label; *c; ++c)
      if (*c != '&') plain += *c;
    copy_cut(text, LEGEND_TEXT_SIZE, plain.c_str());
  }
}

// The latitude and longitude of the position in a frame, by a language
// text that takes the two.
void format_frame_place(ChartInfo* chart, const double position[2], int frame, int format, char* text) {
  double place[2] = {0.0, 0.0};
  convert_frame(chart, place, position, frame);
  const auto line =
      format_text(format, "%lf %lf", place[1] * angles::DEGREES_PER_RADIAN, place[0] * angles::DEGREES_PER_RADIAN);
  copy_cut(text, LEGEND_TEXT_SIZE, line ? line->c_str() : "");
}

// The ecliptic latitude and longitude.
void format_ecliptic(ChartInfo* chart, const double position[2], double /*level*/, LegendTexts texts) {
  format_frame_place(chart, position, FRAME_ECLIPTIC, 1008, texts[kEclipticText]);
}

// The galactic latitude and longitude.
void format_galactic(ChartInfo* chart, const double position[2], double /*level*/, LegendTexts texts) {
  format_frame_place(chart, position, FRAME_GALACTIC, 1009, texts[kGalacticText]);
}

// The legend's texts, each by the item whose box shows it; a text is
// formatted when its legend flag shown_by is set, or it has none.
struct TextRow {
  int32_t item;
  int32_t shown_by;
  void (*format)(ChartInfo* chart, const double position[2], double level, LegendTexts texts);
};

constexpr TextRow kLegendTexts[] = {
    {LEGEND_ITEM_POSITION, 0, format_position},
    {LEGEND_ITEM_FIELD, 0, format_field},
    {LEGEND_ITEM_HORIZON, LEGEND_HORIZON, format_horizon},
    {LEGEND_ITEM_ECLIPTIC, LEGEND_ECLIPTIC, format_ecliptic},
    {LEGEND_ITEM_GALACTIC, LEGEND_GALACTIC, format_galactic},
};

}  // namespace

void format_legend_texts(ChartInfo* chart, const double position[2], char texts[LEGEND_TEXT_COUNT][LEGEND_TEXT_SIZE],
                         double level) {
  for (int i = 0; i < LEGEND_TEXT_COUNT; ++i) texts[i][0] = 0;
  const int32_t flags = effective_flags(chart);
  for (const TextRow& row : kLegendTexts) {
    if (shown_by_flags(flags, row.shown_by, 0)) row.format(chart, position, level, texts);
  }
}

namespace {

// The drawers of the legend's items, one a row of kLegendDrawing.

void draw_date(LegendDrawing& drawing, const LegendBox& box) {
  const ChartInfo* chart = drawing.chart;
  const double t = jd_to_display_time(chart->time_zone, chart->site_longitude, chart->jd);
  char date[ephix::DATE_TEXT_SIZE];
  ephix::format_date_time(date, sizeof date, t, chart->julian_flag | 2);
  draw_legend_text(drawing.dev, date, box.left, box.top);
}

void draw_zone(LegendDrawing& drawing, const LegendBox& box) {
  const ChartInfo* chart = drawing.chart;
  char zone[sizeof chart->zone_name + 1];
  std::snprintf(zone, sizeof zone, "%.*s", int(sizeof chart->zone_name), chart->zone_name);
  draw_legend_text(drawing.dev, zone, box.left + drawing.m.cw, box.top);
}

// The local hour angle of the position at the chart's time and site.
void draw_hour_angle(LegendDrawing& drawing, const LegendBox& box) {
  const ChartInfo* chart = drawing.chart;
  double pos[2] = {drawing.position[0], drawing.position[1]};
  ephix::precess_ra_dec(pos, 2000.0, 2000.0 + (chart->jd - epochs::J2000_JD) / epochs::DAYS_PER_JULIAN_YEAR);
  const double fraction = ephix::greenwich_mean_sidereal_time(chart->jd) / angles::TWO_PI + 0.5 +
                          chart->site_longitude / angles::TWO_PI + pos[0] / angles::TWO_PI;
  char time[24];
  // A fraction of a day counted from midnight is a Julian date less a half.
  format_time_of_day(fraction - 0.5, time, sizeof time);
  const auto text = format_text(1243, "%s", time);
  draw_legend_text(drawing.dev, text ? text->c_str() : "", box.left, box.top);
}

// The page of the atlas of the box's item that shows the position.
void draw_atlas_page(LegendDrawing& drawing, const LegendBox& box) {
  const int item = box.item;
  char line[160];
  const double h = true_ra_hours(drawing.position[0]);
  const double d = drawing.position[1] * angles::DEGREES_PER_RADIAN;
  line[0] = 0;
  if (item == LEGEND_ITEM_ATLAS_516) {
    const int page = INFO_TEXT_SERVICES.atlas_page_516(h, d);
    if (page > 0) std::snprintf(line, sizeof line, "%s %d", get_text_ptr(1446), page);
  } else {
    int pages[2] = {0, 0};
    if (INFO_TEXT_SERVICES.atlas_pages_26_473(h, d, pages) == 0) {
      const auto text =
          item == LEGEND_ITEM_ATLAS_26 ? format_text(868, "%d", pages[0]) : format_text(869, "%d", pages[1]);
      copy_cut(line, sizeof line, text ? text->c_str() : "");
    }
  }
  draw_legend_text(drawing.dev, line, box.left, box.top);
}

void draw_field(LegendDrawing& drawing, const LegendBox& box) {
  draw_legend_text(drawing.dev, drawing.texts[kFieldText], box.left, box.top);
}

void draw_horizon(LegendDrawing& drawing, const LegendBox& box) {
  draw_legend_text(drawing.dev, drawing.texts[kHorizonText], box.left, box.top);
}

void draw_ecliptic(LegendDrawing& drawing, const LegendBox& box) {
  draw_legend_text(drawing.dev, drawing.texts[kEclipticText], box.left, box.top);
}

void draw_galactic(LegendDrawing& drawing, const LegendBox& box) {
  draw_legend_text(drawing.dev, drawing.texts[kGalacticText], box.left, box.top);
}

void draw_position(LegendDrawing& drawing, const LegendBox& box) {
  draw_legend_text(drawing.dev, drawing.texts[kRaText], box.left, box.top);
  draw_legend_text(drawing.dev, drawing.texts[kDecText], box.left, box.top + drawing.m.ch);
}

void draw_site(LegendDrawing& drawing, const LegendBox& box) {
  char line[160];
  site_line(drawing.chart, line, sizeof line);
  draw_legend_text(drawing.dev, line, box.left, box.top);
}

void draw_captions(LegendDrawing& drawing, const LegendBox& box) {
  int y = box.top;
  for (const char* caption : drawing.chart->captions) {
    if (!caption || !*caption) continue;
    draw_legend_text(drawing.dev, caption, box.left, y);
    y += drawing.m.ch;
  }
}

// How an item's box is drawn again when the legend is drawn at a given
// position (the animation draws it at every step).
enum class Again : uint8_t {
  OVER,                      // drawn over itself: its text stays
  CLEARED,                   // cleared first: its text has moved on (the date at every step)
  CLEARED_WITH_CLICK_AREAS,  // the same, and the click areas beside it, which its texts run on over
  NOT,                       // it does not change, and neither does any box after it: the drawing ends
};

// Each item: its drawer (none for a click area only) and how it is drawn
// again.
struct DrawRow {
  int32_t item;
  void (*draw)(LegendDrawing& drawing, const LegendBox& box);
  Again again;
};

constexpr DrawRow kLegendDrawing[] = {
    {LEGEND_ITEM_CAPTIONS, draw_captions, Again::OVER},
    {LEGEND_ITEM_DATE, draw_date, Again::CLEARED},
    {LEGEND_ITEM_ZONE, draw_zone, Again::OVER},
    {LEGEND_ITEM_HOUR_ANGLE, draw_hour_angle, Again::CLEARED},
    {LEGEND_ITEM_FIELD, draw_field, Again::OVER},
    {LEGEND_ITEM_ATLAS_26, draw_atlas_page, Again::CLEARED},
    {LEGEND_ITEM_ATLAS_473, draw_atlas_page, Again::CLEARED},
    {LEGEND_ITEM_ATLAS_516, draw_atlas_page, Again::CLEARED},
    {LEGEND_ITEM_HORIZON, draw_horizon, Again::CLEARED},
    {LEGEND_ITEM_HORIZON_GEOCENTRIC, draw_horizon, Again::CLEARED},
    {LEGEND_ITEM_ECLIPTIC, draw_ecliptic, Again::CLEARED},
    {LEGEND_ITEM_GALACTIC, draw_galactic, Again::CLEARED},
    {LEGEND_ITEM_POSITION, draw_position, Again::CLEARED_WITH_CLICK_AREAS},
    {LEGEND_ITEM_POSITION_UPPER, nullptr, Again::OVER},
    {LEGEND_ITEM_POSITION_LOWER, nullptr, Again::OVER},
    {LEGEND_ITEM_SITE, draw_site, Again::OVER},
    {LEGEND_ITEM_SITE_SIDE, nullptr, Again::OVER},
    {LEGEND_ITEM_MAG_SCALE, draw_magnitude_scale, Again::NOT},
    {LEGEND_ITEM_SYMBOLS, draw_symbol_samples, Again::NOT},
    {LEGEND_ITEM_LINE_A, draw_line_sample, Again::NOT},
    {LEGEND_ITEM_LINE_B, draw_line_sample, Again::NOT},
    {LEGEND_ITEM_LINE_C, draw_line_sample, Again::NOT},
    {LEGEND_ITEM_LINES, nullptr, Again::OVER},
    {LEGEND_ITEM_COMPASS, draw_compass, Again::NOT},
};

const DrawRow* drawing_of(int32_t item) {
  for (const DrawRow& row : kLegendDrawing) {
    if (row.item == item) return &row;
  }
  return nullptr;
}

// A box of a legend drawn again, cleared as its row says; false for a box
// that ends the drawing.
bool clear_changed_box(OutputDevice* dev, const LegendBox boxes[], int n, const LegendBox& box, Again again) {
  if (again == Again::NOT) return false;
  if (again == Again::OVER) return true;
  fill_box(dev, box);
  if (again == Again::CLEARED_WITH_CLICK_AREAS) {
    for (int k = 0; k < n; ++k)
      if (boxes[k].item == LEGEND_ITEM_POSITION_UPPER || boxes[k].item == LEGEND_ITEM_POSITION_LOWER)
        fill_box(dev, boxes[k]);
  }
  return true;
}

}  // namespace

int draw_chart_legend(ChartInfo* chart, const double* position, double level) {
  OutputDevice* dev = chart ? chart->device : nullptr;
  if (!dev) return 0;
  LegendBox boxes[MAX_LEGEND_BOXES];
  const int n = get_legend_boxes(chart, boxes);
  if (n == 0) return 0;
  const Metrics m = metrics_of(chart);
  if (level < 0.0) level = chart->zoom_level;
  double centre[2];
  const bool given = position != nullptr;
  if (!given) {
    for (int i = 0; i < n; ++i) fill_box(dev, boxes[i]);
    centre[0] = chart->projection.centre_ra;
    centre[1] = chart->projection.centre_dec;
    position = centre;
    level = chart->zoom_level;
  }
  char texts[LEGEND_TEXT_COUNT][LEGEND_TEXT_SIZE];
  format_legend_texts(chart, position, texts, level);
  const int saved_mode = dev->text_mode;
  set_text_background(dev, saved_mode & ~2);

  LegendDrawing drawing{chart, dev, position, texts, m, {}};
  for (int i = 0; i < n; ++i) {
    const DrawRow* row = drawing_of(boxes[i].item);
    if (!row) continue;
    if (given && !clear_changed_box(dev, boxes, n, boxes[i], row->again)) break;
    if (row->draw) row->draw(drawing, boxes[i]);
  }
  if (drawing.samples.framed) draw_frame(dev, drawing.samples.box);
  set_text_background(dev, saved_mode | 2);
  return 0;
}
