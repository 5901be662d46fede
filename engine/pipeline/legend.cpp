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

Metrics metrics_of(const CHART_INFO* chart) {
  const OUTPUT_DEVICE* dev = chart->device;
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
int symbol_row_height(const CHART_INFO* chart, int k, int ch) {
  return std::max(ch, ch / 2 + (k == 3 ? chart->line_width_unit * 3 / 2 : chart->line_width_unit));
}

int32_t effective_flags(const CHART_INFO* chart) {
  int32_t flags = chart->legend_flags;
  if (chart->earth_map_mode) flags = (flags & ~kEarthMapCleared) | kEarthMapSet;
  return flags;
}

int caption_count(const CHART_INFO* chart) {
  int n = 0;
  for (const char* caption : chart->captions)
    if (caption && *caption) ++n;
  return n;
}

// Height of the symbol-sample box: one line per drawn symbol kind.
int symbol_box_height(const CHART_INFO* chart, int ch) {
  int height = 0;
  for (int k = 0; k < 8; ++k) {
    if (!(chart->drawn_overlay_bits & (1u << k))) continue;
    height += symbol_row_height(chart, k, ch);
  }
  return height;
}

class BoxList {
 public:
  explicit BoxList(LEGEND_BOX* boxes) : boxes_(boxes) {}
  void add(int left, int top, int right, int bottom, int item) {
    if (count_ < MAX_LEGEND_BOXES) boxes_[count_++] = {left, top, right, bottom, item};
  }
  int count() const { return count_; }
  LEGEND_BOX* boxes() const { return boxes_; }

 private:
  LEGEND_BOX* boxes_;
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
void draw_legend_text(OUTPUT_DEVICE* dev, const char* text, int x, int y) {
  const uint32_t colour = dev->ps_file ? 0xFFFFFFu : dev->foreground_colour;
  draw_text(dev, text, x, y, int32_t(colour));
}

void fill_box(OUTPUT_DEVICE* dev, const LEGEND_BOX& box) {
  fill_rect(dev, box.left, box.top, box.right + 1, box.bottom + 1, dev->background_colour);
}

void draw_frame(OUTPUT_DEVICE* dev, const LEGEND_BOX& box) {
  draw_rect(dev, int(dev->foreground_index), box.left, box.top, box.right, box.bottom);
}

void draw_magnitude_scale(CHART_INFO* chart, const LEGEND_BOX& box, const Metrics& m) {
  OUTPUT_DEVICE* dev = chart->device;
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

void draw_compass(CHART_INFO* chart, const LEGEND_BOX& box, const Metrics& m) {
  OUTPUT_DEVICE* dev = chart->device;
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

void draw_symbol_samples(CHART_INFO* chart, const LEGEND_BOX& box, const Metrics& m) {
  OUTPUT_DEVICE* dev = chart->device;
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
}

void draw_line_sample(CHART_INFO* chart, const LEGEND_BOX& box, int which, const Metrics& m) {
  OUTPUT_DEVICE* dev = chart->device;
  draw_legend_text(dev, get_text_ptr(TEXT_LEGEND_LINES_FIRST + which), box.left + 4 * m.cw, box.top);
  const int word = chart->element_colours[size_t(kLineElements[which])];
  set_line_style(dev, word >> 4);
  set_colour(dev, word & 15);
  const int y = (box.top + box.bottom) / 2;
  move_to(dev, box.left + m.cw / 2, y);
  line_to(dev, box.left + m.cw / 2 + 3 * m.cw, y);
  set_line_style(dev, 0);
}

// The site line of the legend: the observer's longitude and latitude, or
// the text for a site without a longitude.
void site_line(const CHART_INFO* chart, char* line, size_t size) {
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
int column_b_chars(const CHART_INFO* chart, int32_t flags) {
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

}  // namespace

int get_legend_boxes(const CHART_INFO* chart, LEGEND_BOX* boxes) {
  if (!chart || !boxes || !(chart->display_flags & MARKING_LEGEND)) return 0;
  const Metrics m = metrics_of(chart);
  const int cw = m.cw;
  const int ch = m.ch;
  const int32_t flags = effective_flags(chart);
  // The site line is the longest text of column A: the column is widened
  // to hold it (a character a column width) where it needs more than 21.
  int a_chars = 21;
  if (flags & LEGEND_SITE) {
    char line[LEGEND_TEXT_SIZE];
    site_line(chart, line, sizeof line);
    a_chars = std::max(a_chars, int(std::strlen(line)) + 1);
  }
  const int a_width = a_chars * cw + 1;
  BoxList list(boxes);

  // Column A, upward from the bottom-left corner.
  int y = chart->height - 2;
  auto line_box = [&](int item) {
    list.add(0, y - ch, a_width, y, item);
    y -= ch;
  };
  if (flags & LEGEND_CAPTIONS) {
    const int n = caption_count(chart);
    if (n > 0) {
      list.add(0, y - n * ch, a_width, y, LEGEND_ITEM_CAPTIONS);
      y -= n * ch;
    }
  }
  if (flags & LEGEND_DATE) {
    list.add(0, y - ch, a_width, y, LEGEND_ITEM_DATE);
    if (flags & LEGEND_ZONE_NAME) {
      const int zone_chars = int(strnlen(chart->zone_name, sizeof chart->zone_name));
      list.add(a_width, y - ch, a_width + (zone_chars + 2) * cw, y, LEGEND_ITEM_ZONE);
    }
    y -= ch;
  }
  if (flags & LEGEND_HOUR_ANGLE) line_box(LEGEND_ITEM_HOUR_ANGLE);
  if (flags & LEGEND_FIELD) line_box(LEGEND_ITEM_FIELD);
  if (flags & LEGEND_ATLAS_26) line_box(LEGEND_ITEM_ATLAS_26);
  if (flags & LEGEND_ATLAS_473) line_box(LEGEND_ITEM_ATLAS_473);
  if (flags & LEGEND_ATLAS_516) line_box(LEGEND_ITEM_ATLAS_516);
  if (flags & LEGEND_HORIZON) line_box(chart->geocentric ? LEGEND_ITEM_HORIZON_GEOCENTRIC : LEGEND_ITEM_HORIZON);
  if (flags & LEGEND_ECLIPTIC) line_box(LEGEND_ITEM_ECLIPTIC);
  if (flags & LEGEND_GALACTIC) line_box(LEGEND_ITEM_GALACTIC);
  if (flags & LEGEND_POSITION) {
    const int split = 12 * cw + 1;
    list.add(0, y - 2 * ch, split, y, LEGEND_ITEM_POSITION);
    if (!chart->earth_map_mode) {
      list.add(split, y - 2 * ch, a_width, y - ch, LEGEND_ITEM_POSITION_UPPER);
      list.add(split, y - ch, a_width, y, LEGEND_ITEM_POSITION_LOWER);
    }
    y -= 2 * ch;
  }
  if (flags & LEGEND_SITE) {
    list.add(0, y - ch, 12 * cw, y, LEGEND_ITEM_SITE);
    list.add(12 * cw, y - ch, a_width, y, LEGEND_ITEM_SITE_SIDE);
    y -= ch;
  }
  const int a_top = y;
  const int a_count = list.count();

  // Column B: above column A, or beside it from the bottom.
  const bool side_by_side = (chart->legend_value_2 & kLayoutColumnsSideBySide) != 0;
  const int b_width = column_b_chars(chart, flags) * cw + 1;
  y = side_by_side ? chart->height - 2 : a_top - 1;
  bool column_b = false;
  if (!(flags & LEGEND_NO_MAG_SCALE)) {
    const int h = 5 * ch + 2;
    list.add(0, y - h, b_width, y, LEGEND_ITEM_MAG_SCALE);
    y -= h;
    column_b = true;
  }
  if (!(flags & LEGEND_NO_SAMPLES)) {
    if (chart->drawn_overlay_bits & 0xFF) {
      const int h = symbol_box_height(chart, ch);
      list.add(0, y - h, b_width, y, LEGEND_ITEM_SYMBOLS);
      y -= h;
      column_b = true;
    }
    const int lines_bottom = y;
    bool any_line = false;
    for (int i = 0; i < 3; ++i) {
      if (!(chart->drawn_overlay_bits & kLineKindBits[i])) continue;
      list.add(0, y - ch, b_width, y, kLineItems[i]);
      y -= ch;
      any_line = true;
    }
    if (any_line) {
      list.add(0, y, b_width, lines_bottom, LEGEND_ITEM_LINES);
      column_b = true;
    }
  }
  if (side_by_side && column_b) {
    for (int i = 0; i < a_count; ++i) {
      list.boxes()[i].left += b_width;
      list.boxes()[i].right += b_width;
    }
  }
  if (!(flags & LEGEND_NO_COMPASS)) {
    // Clear of the other boxes: half a column right of column B's frame and,
    // as column B, a pixel above column A, whose top line holds a text.
    const int left = column_b ? b_width + cw / 2 : 0;
    const int bottom = a_top - 1;
    list.add(left, bottom - 3 * (ch + 1), left + 6 * cw, bottom, LEGEND_ITEM_COMPASS);
  }

  // Alignment of the whole panel.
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

int get_legend_item_at(const CHART_INFO* chart, int x, int y, int32_t rect[4]) {
  LEGEND_BOX boxes[MAX_LEGEND_BOXES];
  const int n = get_legend_boxes(chart, boxes);
  for (int i = 0; i < n; ++i) {
    const LEGEND_BOX& b = boxes[i];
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
double box_scale(const CHART_INFO* chart, const int32_t box[4], double f) {
  const PROJECTION_INFO& proj = chart->projection;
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
  PROJECTION_INFO at_box = proj;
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

double zoom_to_box(const CHART_INFO* chart, const int32_t box[4], int32_t rect[4]) {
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

void format_legend_texts(CHART_INFO* chart, const double position[2], char texts[LEGEND_TEXT_COUNT][LEGEND_TEXT_SIZE],
                         double level) {
  for (int i = 0; i < LEGEND_TEXT_COUNT; ++i) texts[i][0] = 0;
  const double epoch = chart_epoch(chart);
  double pos[2] = {position[0], position[1]};
  ephix::precess_ra_dec(pos, 2000.0, epoch);
  const double scale = std::fabs(chart->projection.scale);
  const double precision = scale > 0.0 ? 1.0 / scale : 1.0;

  if (!chart->earth_map_mode) {
    format_ra(texts[0], LEGEND_TEXT_SIZE, pos[0] * angles::DEGREES_PER_RADIAN, chart->format_flags_1, precision);
    // The equinox follows the RA from its 13th character on, in place of
    // the last pad blank; an RA of more figures (a deep zoom) keeps its
    // last character and the equinox stands a blank after it.
    const size_t ra_end = std::max<size_t>(12, std::strlen(texts[0]));
    pad_to(texts[0], LEGEND_TEXT_SIZE, 13);
    const char letter = char(chart->default_epoch_kind);
    if (letter == 'D') {
      texts[0][ra_end] = 0;
    } else {
      std::snprintf(texts[0] + ra_end, LEGEND_TEXT_SIZE - ra_end, " %c%6.1f", letter ? letter : 'J', epoch);
    }
    format_angle(texts[1], LEGEND_TEXT_SIZE, pos[1] * angles::DEGREES_PER_RADIAN, chart->format_flags_1, precision);
    pad_to(texts[1], LEGEND_TEXT_SIZE, 17);
    char abbrev[3];
    constellation_abbrev(position, abbrev);
    if (!(chart->layer_flags & 0x8)) {
      double altaz[2];
      if (convert_frame(chart, altaz, position, FRAME_HORIZON) == 0 && is_behind_landscape(chart, altaz))
        abbrev[0] = '*';
    }
    texts[1][17] = abbrev[0];
    texts[1][18] = abbrev[1];
    texts[1][19] = abbrev[2];
    texts[1][20] = ' ';
    texts[1][21] = 0;

    // A position on a planet's disc: its planetographic place.
    double xy[2];
    if (project_point(&chart->projection, xy, position) == 0) {
      double surface[2];
      const int body = INFO_TEXT_SERVICES.get_planet_surface_loc(chart, xy[0], xy[1], surface);
      // Named as the body's longitude and latitude, so that the line is
      // not taken for a position on the sky.
      if (body >= 0) format_surface_place(texts[0], LEGEND_TEXT_SIZE, surface);
      char moon_chart[LEGEND_TEXT_SIZE] = {};
      if (body == BODY_MOON &&
          INFO_TEXT_SERVICES.moon_atlas_chart(surface[0], surface[1], moon_chart, sizeof moon_chart) == 0) {
        moon_chart[20] = 0;
        const std::string atlas =
            format_text(TEXT_MOON_ATLAS_CHART, "%s", moon_chart).value_or("atlas " + std::string(moon_chart));
        std::snprintf(texts[1], LEGEND_TEXT_SIZE, "%.29s ", atlas.c_str());
      }
    }
  } else {
    // The map's position holds the east longitude, as the place is shown;
    // the eclipse code takes the longitude west positive.
    format_lon_lat(texts[0], LEGEND_TEXT_SIZE, position, chart->format_flags_2, kEarthMapPrecision);
    copy_cut(texts[1], LEGEND_TEXT_SIZE, "      ");
    double place[2];
    earth_map_place(position, place);
    double record[ECLIPSE_CIRCUMSTANCE_COUNT] = {};
    const int kind = chart->eclipse_elements
                         ? INFO_TEXT_SERVICES.get_eclipse_circumstances(chart->eclipse_elements, place, record)
                         : -1;
    if (kind == 2 || kind == 4) {
      // The greatest eclipse, and how long the central (else the partial)
      // phase lasts there.
      char when[ephix::DATE_TEXT_SIZE];
      ephix::format_date_time(when, sizeof when, record[ECLIPSE_GREATEST], chart->julian_flag | 0x40);
      const double days = kind == 4 ? record[ECLIPSE_THIRD_CONTACT] - record[ECLIPSE_SECOND_CONTACT]
                                    : record[ECLIPSE_SECOND_CONTACT] - record[ECLIPSE_FIRST_CONTACT];
      const double seconds = days * epochs::SECONDS_PER_DAY;
      char duration[16] = "      ";
      if (seconds != 0.0 && std::isfinite(seconds) && std::fabs(seconds) < 1e9)
        std::snprintf(duration, sizeof duration, "%5.0lfs", seconds);
      std::snprintf(texts[1], LEGEND_TEXT_SIZE, "%.*s%s", int(LEGEND_TEXT_SIZE - 1 - std::strlen(duration)), when,
                    duration);
    }
  }

  // Text 2: the field size, or the zoom-level caption.
  const char* levels = get_setting("LEGEND_LEVELS");
  if (!chart->whole_zoom_levels && (!levels || !*levels)) {
    format_angle_size(texts[2], LEGEND_TEXT_SIZE, zoom_field_size(chart, level));
  } else {
    char caption[120];
    format_zoom_level_text(chart, caption, sizeof caption, level);
    copy_cut(texts[2], LEGEND_TEXT_SIZE, caption);
  }
  pad_to(texts[2], LEGEND_TEXT_SIZE, 29);
  texts[2][29] = 0;

  if (effective_flags(chart) & LEGEND_HORIZON) {
    if (!chart->geocentric && chart->follow_object == 0) {
      double altaz[2] = {0.0, 0.0};
      convert_frame(chart, altaz, position, FRAME_HORIZON);
      double azimuth = altaz[0];
      if (chart->azimuth_convention) azimuth = angles::wrap_two_pi(azimuth - angles::PI);
      const auto text =
          format_text(90, "%lf %lf", altaz[1] * angles::DEGREES_PER_RADIAN, azimuth * angles::DEGREES_PER_RADIAN);
      copy_cut(texts[3], LEGEND_TEXT_SIZE, text ? text->c_str() : "");
    } else {
      char label[MENU_LABEL_SIZE];
      menu_item_label(chart, label, 122);
      std::string plain;
      for (const char* c = label; *c; ++c)
        if (*c != '&') plain += *c;
      copy_cut(texts[3], LEGEND_TEXT_SIZE, plain.c_str());
    }
  }
  if (effective_flags(chart) & LEGEND_ECLIPTIC) {
    double ecl[2] = {0.0, 0.0};
    convert_frame(chart, ecl, position, FRAME_ECLIPTIC);
    const auto text =
        format_text(1008, "%lf %lf", ecl[1] * angles::DEGREES_PER_RADIAN, ecl[0] * angles::DEGREES_PER_RADIAN);
    copy_cut(texts[4], LEGEND_TEXT_SIZE, text ? text->c_str() : "");
  }
  if (effective_flags(chart) & LEGEND_GALACTIC) {
    double gal[2] = {0.0, 0.0};
    convert_frame(chart, gal, position, FRAME_GALACTIC);
    const auto text =
        format_text(1009, "%lf %lf", gal[1] * angles::DEGREES_PER_RADIAN, gal[0] * angles::DEGREES_PER_RADIAN);
    copy_cut(texts[5], LEGEND_TEXT_SIZE, text ? text->c_str() : "");
  }
}

namespace {

// The box around the symbol and line samples, grown by each sample drawn.
struct SAMPLE_FRAME {
  bool framed = false;
  LEGEND_BOX box = {0, 0, 0, 0, 0};
  void add(const LEGEND_BOX& b) {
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

// A legend drawn again at a given position (the animation draws it at
// every step): the boxes whose text has moved on are cleared; false at the
// first box that does not change, which ends the drawing.
bool clear_changed_box(OUTPUT_DEVICE* dev, const LEGEND_BOX boxes[], int n, const LEGEND_BOX& box) {
  switch (box.item) {
    // The animation draws the legend at every step: the date has moved on.
    case LEGEND_ITEM_DATE:
    case LEGEND_ITEM_HORIZON:
    case LEGEND_ITEM_HORIZON_GEOCENTRIC:
    case LEGEND_ITEM_GALACTIC:
    case LEGEND_ITEM_ECLIPTIC:
    case LEGEND_ITEM_ATLAS_26:
    case LEGEND_ITEM_ATLAS_473:
    case LEGEND_ITEM_HOUR_ANGLE:
    case LEGEND_ITEM_ATLAS_516: fill_box(dev, box); return true;
    case LEGEND_ITEM_POSITION:
      // Its texts run on over the click areas beside it.
      fill_box(dev, box);
      for (int k = 0; k < n; ++k)
        if (boxes[k].item == LEGEND_ITEM_POSITION_UPPER || boxes[k].item == LEGEND_ITEM_POSITION_LOWER)
          fill_box(dev, boxes[k]);
      return true;
    case LEGEND_ITEM_SYMBOLS:
    case LEGEND_ITEM_LINE_A:
    case LEGEND_ITEM_LINE_B:
    case LEGEND_ITEM_LINE_C:
    case LEGEND_ITEM_MAG_SCALE:
    case LEGEND_ITEM_COMPASS: return false;
    default: return true;
  }
}

// The local hour angle of the position at the chart's time and site.
void draw_hour_angle(const CHART_INFO* chart, OUTPUT_DEVICE* dev, const double position[2], const LEGEND_BOX& box) {
  double pos[2] = {position[0], position[1]};
  ephix::precess_ra_dec(pos, 2000.0, 2000.0 + (chart->jd - epochs::J2000_JD) / epochs::DAYS_PER_JULIAN_YEAR);
  const double fraction = ephix::greenwich_mean_sidereal_time(chart->jd) / angles::TWO_PI + 0.5 +
                          chart->site_longitude / angles::TWO_PI + pos[0] / angles::TWO_PI;
  char time[24];
  // A fraction of a day counted from midnight is a Julian date less a half.
  format_time_of_day(fraction - 0.5, time, sizeof time);
  const auto text = format_text(1243, "%s", time);
  draw_legend_text(dev, text ? text->c_str() : "", box.left, box.top);
}

// The page of the atlas of the box's item that shows the position.
void draw_atlas_page(OUTPUT_DEVICE* dev, const double position[2], const LEGEND_BOX& box) {
  const int item = box.item;
  char line[160];
  const double h = true_ra_hours(position[0]);
  const double d = position[1] * angles::DEGREES_PER_RADIAN;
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
  draw_legend_text(dev, line, box.left, box.top);
}

// One legend box's item.
void draw_legend_item(CHART_INFO* chart, const LEGEND_BOX& box, const double position[2],
                      const char texts[LEGEND_TEXT_COUNT][LEGEND_TEXT_SIZE], const Metrics& m, SAMPLE_FRAME& samples) {
  OUTPUT_DEVICE* dev = chart->device;
  const int item = box.item;
  char line[160];
  switch (item) {
    case LEGEND_ITEM_DATE: {
      const double t = jd_to_display_time(chart->time_zone, chart->site_longitude, chart->jd);
      char date[ephix::DATE_TEXT_SIZE];
      ephix::format_date_time(date, sizeof date, t, chart->julian_flag | 2);
      draw_legend_text(dev, date, box.left, box.top);
      break;
    }
    case LEGEND_ITEM_ZONE: {
      char zone[sizeof chart->zone_name + 1];
      std::snprintf(zone, sizeof zone, "%.*s", int(sizeof chart->zone_name), chart->zone_name);
      draw_legend_text(dev, zone, box.left + m.cw, box.top);
      break;
    }
    case LEGEND_ITEM_HOUR_ANGLE: draw_hour_angle(chart, dev, position, box); break;
    case LEGEND_ITEM_ATLAS_26:
    case LEGEND_ITEM_ATLAS_473:
    case LEGEND_ITEM_ATLAS_516: draw_atlas_page(dev, position, box); break;
    case LEGEND_ITEM_FIELD: draw_legend_text(dev, texts[2], box.left, box.top); break;
    case LEGEND_ITEM_HORIZON:
    case LEGEND_ITEM_HORIZON_GEOCENTRIC: draw_legend_text(dev, texts[3], box.left, box.top); break;
    case LEGEND_ITEM_ECLIPTIC: draw_legend_text(dev, texts[4], box.left, box.top); break;
    case LEGEND_ITEM_GALACTIC: draw_legend_text(dev, texts[5], box.left, box.top); break;
    case LEGEND_ITEM_POSITION:
      draw_legend_text(dev, texts[0], box.left, box.top);
      draw_legend_text(dev, texts[1], box.left, box.top + m.ch);
      break;
    case LEGEND_ITEM_SITE:
      site_line(chart, line, sizeof line);
      draw_legend_text(dev, line, box.left, box.top);
      break;
    case LEGEND_ITEM_CAPTIONS: {
      int y = box.top;
      for (const char* caption : chart->captions) {
        if (!caption || !*caption) continue;
        draw_legend_text(dev, caption, box.left, y);
        y += m.ch;
      }
      break;
    }
    case LEGEND_ITEM_MAG_SCALE: draw_magnitude_scale(chart, box, m); break;
    case LEGEND_ITEM_SYMBOLS:
      draw_symbol_samples(chart, box, m);
      samples.add(box);
      break;
    case LEGEND_ITEM_LINE_A:
    case LEGEND_ITEM_LINE_B:
    case LEGEND_ITEM_LINE_C:
      draw_line_sample(chart, box, item == LEGEND_ITEM_LINE_A ? 0 : item == LEGEND_ITEM_LINE_B ? 1 : 2, m);
      samples.add(box);
      break;
    case LEGEND_ITEM_COMPASS: draw_compass(chart, box, m); break;
    default: break;  // 24, 5, 62, 64: click areas only
  }
}

}  // namespace

int draw_chart_legend(CHART_INFO* chart, const double* position, double level) {
  OUTPUT_DEVICE* dev = chart ? chart->device : nullptr;
  if (!dev) return 0;
  LEGEND_BOX boxes[MAX_LEGEND_BOXES];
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

  SAMPLE_FRAME samples;
  for (int i = 0; i < n; ++i) {
    if (given && !clear_changed_box(dev, boxes, n, boxes[i])) break;
    draw_legend_item(chart, boxes[i], position, texts, m, samples);
  }
  if (samples.framed) draw_frame(dev, samples.box);
  set_text_background(dev, saved_mode | 2);
  return 0;
}
