#include "engine/drawing/star_discs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

#include "engine/chart/chart.h"
#include "engine/chart/layer_driver.h"
#include "engine/drawing/device.h"
#include "engine/drawing/palette.h"
#include "engine/drawing/sky_background.h"
#include "engine/drawing/symbols.h"
#include "engine/files/settings.h"
#include "engine/services/ui_services.h"
#include "engine/sky/projection.h"
#include "engine/sky/projection_grid.h"
#include "ephix/angles.h"
#include "platform/drawing/draw_context.h"

char fuzziness_setting[FUZZINESS_TEXT_SIZE] = "";

namespace {

constexpr double kPackFactor = angles::DEGREES_PER_RADIAN * 1e5;
constexpr double kUnpackFactor = angles::PI / 180e5;

// Numbers of the chart border and the CCD frame among the markings
// (found type FOUND_MARKING).
constexpr int32_t kFoundNumberBorder = 10;
constexpr int32_t kFoundNumberCcd = 11;

constexpr int32_t kCcdFollowsCentre = 2;

int32_t truncate_word(double v) {
  if (!(v > -2147483648.0)) return v != v ? 0 : INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return int32_t(v);
}

// The smallest integer r >= 1 with r * r >= n.
int ceil_root(int64_t n) {
  if (n <= 1) return 1;
  int64_t r = int64_t(std::sqrt(double(n)));
  while (r * r < n) ++r;
  while (r > 1 && (r - 1) * (r - 1) >= n) --r;
  return int(r);
}

bool printing(const OUTPUT_DEVICE* dev) { return dev->output_kind == OUTPUT_PRINTER; }

uint32_t palette_entry(int index) { return index >= 0 && index < PALETTE_SIZE ? DISPLAY_PALETTE[index] : 0; }

// The colour a disc pixel of that index is shown in: on a day sky a light
// colour turns dark, as set_pixel_index does (index 0 erases and stays).
uint32_t shown_entry(const OUTPUT_DEVICE* dev, int index) {
  return index == 0 ? palette_entry(index) : colour_on_sky(dev, palette_entry(index));
}

// ---------------------------------------------------------------- disc table

struct DiscTable {
  std::array<STAR_DISC_OFFSET, STAR_DISC_TABLE_SIZE> order;
  std::array<int8_t, STAR_DISC_TABLE_SIZE> max_dx;  // largest x offset of entries 0..i
  std::array<int8_t, STAR_DISC_TABLE_SIZE> reach;   // largest |dx| or |dy| of entries 0..i
};

const DiscTable& disc_table() {
  static const DiscTable table = [] {
    DiscTable t{};
    int x = 0, y = 0, max_dx = 0, reach = 0;
    for (int i = 0; i < STAR_DISC_TABLE_SIZE; ++i) {
      if (i > 0) integer_circle_point(&x, &y);
      t.order[size_t(i)] = {int8_t(x), int8_t(y)};
      max_dx = std::max(max_dx, x);
      reach = std::max({reach, std::abs(x), std::abs(y)});
      t.max_dx[size_t(i)] = int8_t(max_dx);
      t.reach[size_t(i)] = int8_t(reach);
    }
    return t;
  }();
  return table;
}

// Room for the discs that the table covers.
constexpr int kMaxReach = 40;
constexpr int kCellSide = 2 * kMaxReach + 1;

// The palette indexes of a disc drawn pixel by pixel, pixel after pixel
// in disc order (counters instead of divisions: this runs for every pixel
// of most stars).
struct DiscColours {
  int hi;
  int lo;
  int period;
  int area;        // A: pixels of the disc proper
  int last;        // A': the last pixel
  int rim_step;    // q of the fading rim, 0 without one
  int last_shift;  // (v mod 3) - 2
  bool variable;
  int ring_start;  // variable stars: pixels before it are black
};

class DiscColourWalk {
 public:
  explicit DiscColourWalk(const DiscColours& c) : c_(c) {}
  // The colour of pixel i, for i = 0, 1, 2, ... in turn.
  int next() {
    int colour;
    if (c_.variable) {
      colour = i_ < c_.ring_start ? 0 : c_.lo;
    } else {
      colour = phase_ >= c_.hi ? 12 : 15;
      if (++phase_ == c_.period) phase_ = 0;
      if (c_.rim_step > 0 && i_ >= c_.area) {
        if (i_ == c_.area || ++rim_count_ == c_.rim_step) {
          ++rim_drop_;
          rim_count_ = 0;
        }
        if (colour == 15) colour -= rim_drop_;
      }
      if (i_ == c_.last) colour += c_.last_shift;
    }
    ++i_;
    return colour;
  }

 private:
  const DiscColours& c_;
  int i_ = 0;
  int phase_ = 0;      // i mod period
  int rim_drop_ = 0;   // shades below white in the rim
  int rim_count_ = 0;  // pixels since the last drop
};

// One row of a disc on paper: each run of one colour becomes a filled
// rectangle, so that a printed page holds a few shapes a star instead of a
// picture per row (or per pixel).
void fill_row_runs(platform::DrawContext* dc, int x, int y, const uint8_t* cells, int n) {
  for (int k = 0; k < n;) {
    int end = k + 1;
    while (end < n && cells[end] == cells[k]) ++end;
    dc->fill_rect({x + k, y, x + end, y + 1}, palette_entry(cells[k]));
    k = end;
  }
}

// A disc larger than the table on paper: its lattice points gathered into
// rows and written as runs.
int fill_large_disc(platform::DrawContext* dc, int x, int y, const DiscColours& colours) {
  struct Cell {
    int dy, dx;
    uint8_t colour;
  };
  std::vector<Cell> cells;
  cells.reserve(size_t(colours.last) + 1);
  int px = 0, py = 0, max_dx = 0;
  DiscColourWalk walk(colours);
  for (int i = 0; i <= colours.last; ++i) {
    if (i > 0) integer_circle_point(&px, &py);
    max_dx = std::max(max_dx, px);
    cells.push_back({py, px, uint8_t(walk.next())});
  }
  std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.dy != b.dy ? a.dy < b.dy : a.dx < b.dx; });
  for (size_t k = 0; k < cells.size();) {
    size_t end = k + 1;
    while (end < cells.size() && cells[end].dy == cells[k].dy && cells[end].dx == cells[end - 1].dx + 1 &&
           cells[end].colour == cells[k].colour)
      ++end;
    dc->fill_rect({x + cells[k].dx, y + cells[k].dy, x + cells[end - 1].dx + 1, y + cells[k].dy + 1},
                  palette_entry(cells[k].colour));
    k = end;
  }
  return max_dx;
}

// The pixel-by-pixel disc: its pixels collected per row from the table and
// written as one row of colours each, or one by one past the table.
int draw_disc_pixels(OUTPUT_DEVICE* dev, int x, int y, const DiscColours& colours) {
  platform::DrawContext* dc = dev->ps_file ? nullptr : dev->dc;
  const DiscTable& t = disc_table();
  const int last = colours.last;
  if (last < STAR_DISC_TABLE_SIZE && t.reach[size_t(last)] <= kMaxReach) {
    if (!dc) return t.max_dx[size_t(last)];
    const int reach = t.reach[size_t(last)];
    const int side = 2 * reach + 1;
    uint8_t cells[kCellSide * kCellSide];
    // Set element by element: a block fill here stalls the loads below.
    struct RowSpan {
      int lo, hi;
    } rows[kCellSide];
    for (int r = 0; r < side; ++r) rows[r] = {kCellSide, -1};
    DiscColourWalk walk(colours);
    for (int i = 0; i <= last; ++i) {
      const int cx = t.order[size_t(i)].dx + reach;
      const int cy = t.order[size_t(i)].dy + reach;
      cells[cy * kCellSide + cx] = uint8_t(walk.next());
      rows[cy].lo = std::min(rows[cy].lo, cx);
      rows[cy].hi = std::max(rows[cy].hi, cx);
    }
    // Each row of a disc is one unbroken run of pixels.
    uint8_t bgr[kCellSide * 3];
    for (int r = 0; r < side; ++r) {
      if (rows[r].lo > rows[r].hi) continue;
      const int n = rows[r].hi - rows[r].lo + 1;
      const uint8_t* cell = cells + r * kCellSide + rows[r].lo;
      if (printing(dev)) {
        fill_row_runs(dc, x + rows[r].lo - reach, y + r - reach, cell, n);
        continue;
      }
      for (int k = 0; k < n; ++k) {
        const uint32_t c = shown_entry(dev, cell[k]);
        bgr[3 * k] = uint8_t(c >> 16);
        bgr[3 * k + 1] = uint8_t(c >> 8);
        bgr[3 * k + 2] = uint8_t(c);
      }
      dc->blit_bgr24(x + rows[r].lo - reach, y + r - reach, n, 1, bgr, n * 3, platform::BlitMode::Copy);
    }
    return t.max_dx[size_t(last)];
  }
  // A disc larger than the table: the lattice walk goes on point by point.
  if (dc && printing(dev)) return fill_large_disc(dc, x, y, colours);
  int px = 0, py = 0, max_dx = 0;
  DiscColourWalk walk(colours);
  for (int i = 0; i <= last; ++i) {
    if (i > 0) integer_circle_point(&px, &py);
    max_dx = std::max(max_dx, px);
    const int colour = walk.next();
    if (dc) set_pixel_index(dev, x + px, y + py, colour);
  }
  return max_dx;
}

// ---------------------------------------------------------------- CCD frames

struct GUIDER_CHIP_DEFINITION {
  double a, b;  // chip centre offset, in frame widths and heights
  double w, h;  // chip size relative to the frame
  int columns, rows;
};

// The largest offset and size of a guider chip, in frame sizes: a chip
// further off, larger, or not a number at all (a damaged setting) is none.
constexpr double kGuiderChipLimit = 1000.0;

bool parse_guider_chip(const char* text, GUIDER_CHIP_DEFINITION* chip) {
  if (!text || std::sscanf(text, "%lf,%lf,%lf,%lf,%d,%d", &chip->a, &chip->b, &chip->w, &chip->h, &chip->columns,
                           &chip->rows) != 6)
    return false;
  for (double v : {chip->a, chip->b, chip->w, chip->h}) {
    if (!(std::fabs(v) <= kGuiderChipLimit)) return false;
  }
  return true;
}

// The guider chip of the chart's camera: the GUIDER_CHIP setting, else the
// built-in chip of the camera code.
bool guider_chip_of(const CHART_INFO* chart, GUIDER_CHIP_DEFINITION* chip) {
  const char* text = get_setting("GUIDER_CHIP");
  if (!text || !*text) {
    switch (chart->ccd2_ints[2]) {
      case 701:
      case 702: text = "0,1.3038,.3823,.5746,192,165"; break;
      case 801:
      case 802: text = "0,.9006,.1912,.2873,192,165"; break;
      case 901: text = "0,.9082,.2581,.2581,192,165"; break;
      default: return false;
    }
  }
  return parse_guider_chip(text, chip);
}

struct FRAME_OUTLINE {
  double corners[5][2];  // P0..P3, closed back to P0; y downward
  int columns;
  int rows;
};

// One clipped segment; false when it lies wholly outside.
bool clipped(const double a[2], const double b[2], double width, double height, double seg[4]) {
  seg[0] = a[0];
  seg[1] = a[1];
  seg[2] = b[0];
  seg[3] = b[1];
  return clip_segment(seg, width, height) == 0;
}

void draw_clipped_line(OUTPUT_DEVICE* dev, const double a[2], const double b[2]) {
  double seg[4];
  if (!clipped(a, b, dev->width, dev->height, seg)) return;
  move_to(dev, int(std::trunc(seg[0])), int(std::trunc(seg[1])));
  line_to(dev, int(std::trunc(seg[2])), int(std::trunc(seg[3])));
}

// A pixel grid is drawn only while its lines stand a screen pixel apart
// (a denser one would only fill the frame) and are no more than this many
// each way: a frame far larger than the chart needs no more.
constexpr int kMaxGridLines = 16384;

bool grid_lines_apart(int count, const double from[2], const double to[2]) {
  return count <= kMaxGridLines && count <= std::hypot(to[0] - from[0], to[1] - from[1]);
}

void draw_frame(OUTPUT_DEVICE* dev, const FRAME_OUTLINE& frame, int colour, bool grid) {
  const auto& p = frame.corners;
  if (grid && frame.columns > 1 && frame.rows > 1 && grid_lines_apart(frame.columns, p[0], p[3]) &&
      grid_lines_apart(frame.rows, p[1], p[0])) {
    select_pen(dev, make_pen_code(blend_colour(palette_entry(colour), dev->background_colour, 128), 0, 1));
    for (int i = 1; i < frame.columns; ++i) {
      const double t = double(i) / frame.columns;
      const double a[2] = {p[0][0] + t * (p[3][0] - p[0][0]), p[0][1] + t * (p[3][1] - p[0][1])};
      const double b[2] = {p[1][0] + t * (p[2][0] - p[1][0]), p[1][1] + t * (p[2][1] - p[1][1])};
      draw_clipped_line(dev, a, b);
    }
    for (int j = 1; j < frame.rows; ++j) {
      const double t = double(j) / frame.rows;
      const double a[2] = {p[1][0] + t * (p[0][0] - p[1][0]), p[1][1] + t * (p[0][1] - p[1][1])};
      const double b[2] = {p[2][0] + t * (p[3][0] - p[2][0]), p[2][1] + t * (p[3][1] - p[2][1])};
      draw_clipped_line(dev, a, b);
    }
  }
  set_colour(dev, colour);
  for (int k = 0; k < 4; ++k) draw_clipped_line(dev, p[k], p[k + 1]);
}

}  // namespace

// ---------------------------------------------------------------- packed positions

void pack_ra_dec(PACKED_RA_DEC* out, const double radec[2]) {
  out->ra = int32_t(int64_t(PACKED_FULL_CIRCLE) - truncate_word(radec[0] * kPackFactor));
  out->dec = truncate_word(radec[1] * kPackFactor);
}

void pack_field_bounds(const PROJECTION_INFO* proj, PACKED_RA_DEC* lo, PACKED_RA_DEC* hi) {
  const double low_corner[2] = {proj->ra_max, proj->dec_min};
  const double high_corner[2] = {proj->ra_min, proj->dec_max};
  pack_ra_dec(lo, low_corner);
  pack_ra_dec(hi, high_corner);
}

void unpack_ra_dec(double out[2], const PACKED_RA_DEC* packed) {
  out[0] = double(int64_t(PACKED_FULL_CIRCLE) - packed->ra) * kUnpackFactor;
  out[1] = double(packed->dec) * kUnpackFactor;
}

// ---------------------------------------------------------------- star discs

const STAR_DISC_OFFSET* star_disc_order() { return disc_table().order.data(); }

void set_fuzziness_setting(const char* value) {
  std::snprintf(fuzziness_setting, sizeof fuzziness_setting, "%s", value ? value : "");
}

namespace {

// The star-size table's entry of a size class, clamped to the table.
uint32_t star_size_entry(const OUTPUT_DEVICE* dev, int size_class) {
  const int count = std::max(dev->star_size_count, 0);
  const int s = std::clamp(size_class + dev->star_size_offset, 0, count);
  return dev->star_sizes ? uint32_t(dev->star_sizes[s]) : 0u;
}

int star_size_value(const OUTPUT_DEVICE* dev, uint32_t entry) {
  const int v = int(entry >> 8);
  return dev->font_index != 0 ? 3 * v : v;
}

}  // namespace

int32_t star_disc_square_radius(const OUTPUT_DEVICE* dev, int size_class) {
  return star_size_value(dev, star_size_entry(dev, size_class)) / 9;
}

int draw_star(OUTPUT_DEVICE* dev, int x, int y, int size_class, int colour_code) {
  // 1. The disc's size from the star-size table.
  const uint32_t e = star_size_entry(dev, size_class);
  const int v = star_size_value(dev, e);
  int area = v / 3;

  // 2. The dither ratio of the colour code.
  int hi = colour_code >> 4;
  int lo = colour_code & 15;
  int period = hi + lo;
  if (period == 3 && (hi == 1 || hi == 2)) {
    hi = 2 * hi + 1;
    period = 8;
    lo = 8 - hi;
  }

  // 3. PostScript: a procedure of the prologue draws it.
  if (dev->ps_file) {
    const int r = ceil_root(int64_t(8) * area);
    std::fprintf(dev->ps_file, "%d %d %d %s\n", x, dev->height - y, r, hi == 14 ? "vstar" : "ostar");
    return r + 1;
  }

  // 4. A fixed palette colour, if any.
  int c = -1;
  if (dev->spectral_colours) {
    c = colour_code + 16;
  } else if (hi == 15 && lo > 0) {
    c = lo == 2 ? 2 : 3;
  }

  // 5. A star fainter than one pixel, blended into it.
  if (dev->true_colour && !printing(dev) && hi != 14 && e < 768) {
    if (c < 0) c = lo > 0 ? 12 : 15;
    blend_star_pixel(dev, x, y, int(e / 3), c);
    return 1;
  }

  // 6. No dither on a two-colour device.
  if (dev->colour_count == 2 && hi > 0 && hi < 6 && lo > 0 && lo < 6) {
    hi = 1;
    lo = 0;
  }

  // 7. Large stars of one colour are solid discs unless their rims fade.
  const bool fuzzy = fuzziness_setting[0] != '\0';
  if (!fuzzy && (hi == 0 || lo == 0) && area > 50 && hi < 14 && !dev->spectral_colours) c = hi > 0 ? 15 : 12;

  // 8. The white-disc style.
  if (star_style_flags == 2 || (star_style_flags != 0 && printing(dev))) {
    area = std::max(area, 3);
    c = 15;
  }

  // 9. The outline ring.
  if (dev->outline_mode) {
    int ring = 0;
    if ((dev->colour_mode & 1) && c >= 0) {
      const uint32_t p = palette_entry(c);
      if ((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF) > 384) ring = 15;
    }
    draw_star_ring(dev, x, y, area / 3, ring);
  }

  // 10. A disc in one palette colour.
  if (c >= 0) {
    if (area < 3) {
      set_pixel_index(dev, x, y, c);
      return 0;
    }
    set_colour(dev, c);
    return fill_disc(dev, x, y, area / 3);
  }

  // 11. Pixel by pixel in the disc order, dithered, with a fading rim or as
  // a variable star's ring.
  if (period <= 0) {  // code 0 has no ratio: a white disc
    hi = 1;
    period = 1;
  }
  DiscColours colours{hi, lo, period, area, area, 0, v % 3 - 2, hi == 14, 0};
  if (fuzzy && lo == 0) {
    colours.rim_step = ceil_root(int64_t(3) * v);
    colours.last = area + 2 * colours.rim_step;
  }
  if (colours.variable) colours.ring_start = area - 3 * ceil_root(area);
  return draw_disc_pixels(dev, x, y, colours);
}

void draw_star_ring(OUTPUT_DEVICE* dev, int x, int y, int32_t r2, int colour) {
  if (!dev || dev->ps_file || !dev->dc) return;
  const int q = r2 >= 1 ? int(std::ceil(std::sqrt(double(r2)))) : 0;
  const bool thick = dev->font_index == 2;
  int64_t err = int64_t(q) * q - r2;
  int b = q + 1;
  auto plot = [&](int dx, int dy, int ox, int oy) {
    set_pixel_index(dev, x + dx, y + dy, colour);
    if (thick) set_pixel_index(dev, x + dx + ox, y + dy + oy, colour);
  };
  for (int a = 0; a <= b; ++a) {
    for (int sx : {1, -1}) {
      for (int sy : {1, -1}) {
        plot(sx * b, sy * a, sx, 0);
        if (a != b) plot(sx * a, sy * b, 0, sy);
      }
    }
    err += 2 * a + 1;
    while (err > 0 && b >= 1) {
      --b;
      err -= 2 * b + 1;
    }
  }
}

void blend_star_pixel(OUTPUT_DEVICE* dev, int x, int y, int intensity, int colour) {
  // Towards the colour the star has on this sky: a dark one by day.
  const uint32_t target = colour_on_sky(dev, palette_entry(colour));
  const uint32_t bg = dev->background_colour;
  uint32_t mixed = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int t = int((target >> shift) & 0xFF);
    const int g = int((bg >> shift) & 0xFF);
    const int channel = g + ((t - g) * intensity >> 8);
    mixed |= uint32_t(channel & 0xFF) << shift;
  }
  set_pixel_rgb(dev, x, y, mixed);
  if (dev->outline_mode) {
    set_pixel_rgb(dev, x, y - 1, bg);
    set_pixel_rgb(dev, x, y + 1, bg);
    set_pixel_rgb(dev, x - 1, y, bg);
    set_pixel_rgb(dev, x + 1, y, bg);
  }
}

// ---------------------------------------------------------------- marks

namespace {

// The full size of a cursor mark in pixels.
constexpr double kMarkPixels = 32.0;

// The symbol of a setting (the cross mark when it is empty), drawn in XOR
// in the cursor colour, unless printing.
void draw_mark_symbol(CHART_INFO* chart, const char* setting, int x, int y) {
  OUTPUT_DEVICE* dev = chart->device;
  const char* text = get_setting(setting);
  if (!text || !*text) text = CROSS_MARK_SYMBOL;
  int colour = chart->element_colours[ELEMENT_CURSOR];
  const bool xor_drawing = !printing(dev);
  if (xor_drawing) {
    set_xor_mode(dev, 1);
    if (dev->colour_mode & 1) colour = 0;
    // XOR with black changes nothing: a cursor colour of black (the
    // shipped chart's) marks in the foreground colour instead.
    if (palette_entry(colour) == 0) colour = dev->foreground_index;
  }
  set_colour(dev, colour);
  // A mark's units are pixels (its built-in cross reaches 32 from the
  // centre): its size is 32 pixels at the least, also where the chart's
  // line width, from which fixed-size symbols take theirs, is 0.
  const double scale = std::fabs(chart->projection.scale);
  const double size = scale > 0.0 && std::isfinite(scale) ? (kMarkPixels + 0.5) / scale : 0.0;
  draw_symbol(chart, text, x, y, size, size);
  if (xor_drawing) set_xor_mode(dev, 0);
}

}  // namespace

void draw_pick_mark(CHART_INFO* chart, int x, int y) {
  if (chart->device) draw_mark_symbol(chart, "PICK_SYMBOL", x, y);
}

void draw_cursor_symbol(CHART_INFO* chart, int x, int y) {
  OUTPUT_DEVICE* dev = chart->device;
  if (!dev) return;

  const char* setting = y == -2 ? "PICK_SYMBOL" : "XHAIR_SYMBOL";
  if (x == -1 && y == -1) {
    x = chart->width / 2;
    y = chart->height / 2;
  } else if (x == -1 && y == -2) {
    x = chart->found.found_x;
    y = chart->height - chart->found.found_y;
  }
  draw_mark_symbol(chart, setting, x, y);
}

int clip_segment(double seg[4], double width, double height) {
  // Against x >= 0, x <= width, y >= 0, y <= height in turn; an end beyond
  // the edge moves to where the segment crosses it.
  for (int edge = 0; edge < 4; ++edge) {
    const int axis = edge / 2;  // 0: x, 1: y
    const double limit = edge % 2 == 0 ? 0.0 : (axis == 0 ? width : height);
    const bool low = edge % 2 == 0;
    double* p1 = seg;
    double* p2 = seg + 2;
    const bool out1 = low ? p1[axis] < limit : p1[axis] > limit;
    const bool out2 = low ? p2[axis] < limit : p2[axis] > limit;
    if (out1 && out2) return -1;
    if (!out1 && !out2) continue;
    double* outer = out1 ? p1 : p2;
    const double* inner = out1 ? p2 : p1;
    const double t = (limit - inner[axis]) / (outer[axis] - inner[axis]);
    outer[1 - axis] = inner[1 - axis] + t * (outer[1 - axis] - inner[1 - axis]);
    outer[axis] = limit;
  }
  return 0;
}

void draw_ccd_frames(CHART_INFO* chart) {
  OUTPUT_DEVICE* dev = chart->device;
  const PROJECTION_INFO& proj = chart->projection;
  // 1. Half sizes in pixels and the centre.
  double hw = chart->frame_values[2] * proj.scale * std::numbers::pi / 360.0;
  double hh = chart->frame_values[3] * proj.scale * std::numbers::pi / 360.0;
  if (chart->ccd_frame_flags & kCcdFollowsCentre) {
    chart->frame_values[0] = proj.centre_ra;
    chart->frame_values[1] = proj.centre_dec;
  }
  const double centre_radec[2] = {chart->frame_values[0], chart->frame_values[1]};
  double xy[2];
  if (project_point(&proj, xy, centre_radec) != 0) return;
  double cx = xy[0];
  double cy = chart->height - xy[1];

  // 2. The frame's turn on the chart.
  double phi = proj.rotation - chart->frame_value_5;
  if (chart->inversion & 2) phi = -phi;
  const double C = std::cos(phi), S = std::sin(phi);

  // 3, 4. The CCD itself, then its guider chip.
  FRAME_OUTLINE frames[2];
  int frame_count = 0;
  GUIDER_CHIP_DEFINITION chip{};
  const bool has_chip = guider_chip_of(chart, &chip);
  for (int k = 0; k < (has_chip ? 2 : 1); ++k) {
    int columns = chart->ccd2_ints[0], rows = chart->ccd2_ints[1];
    if (k == 1) {
      cx += 2 * chip.a * hw * C + 2 * chip.b * hh * S;
      cy += 2 * chip.a * hw * S - 2 * chip.b * hh * C;
      hw *= chip.w;
      hh *= chip.h;
      columns = chip.columns;
      rows = chip.rows;
    }
    // 5. Corners, used only when the frame may overlap the chart.
    FRAME_OUTLINE f{};
    const double d0x = C * hw - S * hh, d0y = C * hh + S * hw;
    const double d1x = C * hw + S * hh, d1y = S * hw - C * hh;
    const double corners[4][2] = {
        {cx + d0x, cy + d0y}, {cx + d1x, cy + d1y}, {cx - d0x, cy - d0y}, {cx - d1x, cy - d1y}};
    for (int i = 0; i < 5; ++i) {
      f.corners[i][0] = corners[i % 4][0];
      f.corners[i][1] = corners[i % 4][1];
    }
    f.columns = columns;
    f.rows = rows;
    if (polygon_outcode(chart, 4, &f.corners[0][0]) == 15) frames[frame_count++] = f;
  }

  if (!chart->identify_pass) {
    // 6. Drawing pass.
    if (!dev || frame_count == 0) return;
    const bool xor_drawing = !printing(dev);
    int colour = chart->element_colours[ELEMENT_CCD];
    if (xor_drawing) {
      set_xor_mode(dev, 1);
      if (dev->colour_mode & 1) colour = 0;
    }
    for (int k = 0; k < frame_count; ++k)
      draw_frame(dev, frames[k], colour, (chart->mark2_flags & MARK2_CCD_GRID) != 0);
    if (xor_drawing) set_xor_mode(dev, 0);
    return;
  }

  // 7. Identify pass: the side nearest to the click.
  const int px = chart->found.click_x;
  const int py = chart->height - chart->found.click_y;
  int best = -1, best_x = 0, best_y = 0;
  for (int k = 0; k < frame_count; ++k) {
    for (int i = 0; i < 4; ++i) {
      double seg[4];
      if (!clipped(frames[k].corners[i], frames[k].corners[i + 1], chart->width, chart->height, seg)) continue;
      int fx, fy;
      const int d2 = point_segment_dist2(px, py, int(std::trunc(seg[0])), int(std::trunc(seg[1])),
                                         int(std::trunc(seg[2])), int(std::trunc(seg[3])), &fx, &fy);
      if (best < 0 || d2 < best) {
        best = d2;
        best_x = fx;
        best_y = fy;
      }
    }
  }
  if (best < 0) return;
  // A click right on a side (distance 0) is a hit like any other.
  const double d = line_hit_score(double(best));
  if (d < chart->best_distance && d > chart->lower_bound) {
    chart->best_distance = d;
    chart->found.number = kFoundNumberCcd;
    chart->found.type = FOUND_MARKING;
    chart->found.hit_kind = -1;
    chart->found.found_x = int16_t(std::clamp(best_x, -32767, 32767));
    chart->found.found_y = int16_t(std::clamp(chart->height - best_y, -32767, 32767));
  }
}

void draw_centre_marks(CHART_INFO* chart) {
  OUTPUT_DEVICE* dev = chart->device;
  const bool identify = chart->identify_pass != 0;
  const int cx = chart->width / 2, cy = chart->height / 2;

  // 1. The chart border.
  if (chart->display_flags & MARKING_BORDER) {
    if (identify) {
      const FOUND_OBJECT& f = chart->found;
      const double d =
          std::min({int(f.click_x), int(f.click_y), chart->width - f.click_x, chart->height - f.click_y}) + LINE_HIT_RANK;
      if (d < chart->best_distance && d > chart->lower_bound) {
        chart->best_distance = d;
        chart->found.number = kFoundNumberBorder;
        chart->found.found_x = -1;
        chart->found.found_y = -1;
        chart->found.type = FOUND_MARKING;
        chart->found.hit_kind = -1;
      }
    } else if (dev) {
      draw_rect(dev, chart->element_colours[ELEMENT_BORDER], 0, 0, chart->width - 1, chart->height - 1);
    }
  }

  // 2. Finder rings at the centre.
  if ((chart->mark2_flags & MARK2_FINDER) && !identify) draw_finder_rings(chart, cx, cy, 1);

  // 3. Eyepiece circles: the stereographic radius of each field's edge,
  // half the field's diameter away from the centre.
  if (!identify && dev) {
    const int count = std::clamp(chart->aperture_count, 0, int(chart->aperture_list.size()));
    for (int i = 0; i < count; ++i) {
      const double diameter = chart->aperture_list[size_t(i)];
      if (diameter == 0.0) continue;
      if (chart->abort_callback && chart->abort_callback(chart) != 0) continue;
      const double half = diameter * std::numbers::pi / 360.0;
      const double r = 2.0 * std::sin(half) / (std::cos(half) + 1.0) * std::fabs(chart->projection.scale);
      if (!(r < 32767.0)) continue;
      set_colour(dev, chart->element_colours[ELEMENT_EYEPIECE]);
      draw_circle(dev, cx, cy, int(r));
    }
  }

  // 4. CCD frames.
  if ((chart->mark2_flags & MARK2_CCD) && !chart->earth_map_mode) draw_ccd_frames(chart);

  // 5. The cross-hair at the centre.
  if ((chart->display_flags & MARKING_CROSS_HAIR) && !identify) draw_cursor_symbol(chart, -1, -1);
}

// ---------------------------------------------------------------- selection

void set_selected_object(CHART_INFO* chart, int type, int number, const double radec[2]) {
  const std::array<double, 2> before = chart->selected_positions[1];
  if (type != chart->selected_kinds[1] || number != chart->selected_numbers[1]) {
    chart->selected_kinds[0] = chart->selected_kinds[1];
    chart->selected_numbers[0] = chart->selected_numbers[1];
    chart->selected_positions[0] = chart->selected_positions[1];
  }
  chart->selected_kinds[1] = type;
  chart->selected_numbers[1] = number;
  chart->selected_positions[1] = {radec[0], radec[1]};
  chart->last_pick_position = before;
  chart->last_approach_jd = 0.0;
}

void integer_circle_point(int* x, int* y) {
  if (*x == 0 && *y == 0) {
    *x = 1;
    *y = 0;
    return;
  }
  // The quarter turn, and the mirror image of the canonical point (b, a)
  // once the turns of the first half of a group are done.
  int64_t a = *y;
  int64_t b = -int64_t(*x);
  if (a > 0 && b > 0) {
    const int64_t t = a;
    a = b;
    b = t;
  }
  if (a <= 0 || b < 0 || b > a) {
    *x = int(a);
    *y = int(b);
    return;
  }
  // Back at the canonical point (a, b), 0 <= b <= a: first another point at
  // the same distance with a larger a.
  const int64_t r = a * a + b * b;
  int64_t next_a = a + 1;
  int64_t next_b = b;
  for (; next_a * next_a <= r; ++next_a) {
    while (next_b > 0 && next_a * next_a + next_b * next_b > r) --next_b;
    if (next_a * next_a + next_b * next_b == r) {
      *x = int(next_a);
      *y = int(next_b);
      return;
    }
  }
  // Else the nearest point beyond this distance with b <= a; next_a is the
  // first value whose square exceeds r.
  int64_t a2 = next_a / 2;
  if ((a2 - 1) * (a2 - 1) > r) {
    *x = 0;
    *y = 0;
    return;
  }
  int64_t b2 = next_a;  // a2^2 + b2^2 > r holds for it
  int64_t best = 10000000;
  int64_t best_a = 0, best_b = 0;
  bool kept = false;
  for (;; ++a2) {
    while (b2 > 0 && a2 * a2 + (b2 - 1) * (b2 - 1) > r) --b2;
    const int64_t norm = a2 * a2 + b2 * b2;
    if (b2 <= a2 && norm < best) {
      best = norm;
      best_a = a2;
      best_b = b2;
      kept = true;
    }
    if (a2 * a2 > r) break;
  }
  *x = kept ? int(best_a) : 0;
  *y = kept ? int(best_b) : 0;
}

int polygon_outcode(const CHART_INFO* chart, int n, const double* points) {
  int code = 0;
  for (int i = 0; i < n && code != 15; ++i) {
    const double x = points[2 * i];
    const double y = points[2 * i + 1];
    if (x > 0.0) code |= 1;
    if (y > 0.0) code |= 2;
    if (x < chart->width) code |= 4;
    if (y < chart->height) code |= 8;
  }
  return code;
}
