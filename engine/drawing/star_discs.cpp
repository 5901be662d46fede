#include "engine/drawing/star_discs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/chart/chart.h"
#include "engine/drawing/device.h"
#include "engine/drawing/palette.h"
#include "engine/drawing/sky_background.h"
#include "engine/services/ui_services.h"
#include "platform/drawing/draw_context.h"

char fuzziness_setting[FUZZINESS_TEXT_SIZE] = "";

namespace {

// The smallest integer r >= 1 with r * r >= n.
int ceil_root(int64_t n) {
  if (n <= 1) return 1;
  int64_t r = int64_t(std::sqrt(double(n)));
  while (r * r < n) ++r;
  while (r > 1 && (r - 1) * (r - 1) >= n) --r;
  return int(r);
}

bool printing(const OutputDevice* dev) { return dev->output_kind == OUTPUT_PRINTER; }

// The colour a disc pixel of that index is shown in: on a day sky a light
// colour turns dark, as set_pixel_index does (index 0 erases and stays).
uint32_t shown_entry(const OutputDevice* dev, int index) {
  return index == 0 ? palette_colour(index) : colour_on_sky(dev, palette_colour(index));
}

// ---------------------------------------------------------------- disc table

struct DiscTable {
  std::array<StarDiscOffset, STAR_DISC_TABLE_SIZE> order;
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
    dc->fill_rect({x + k, y, x + end, y + 1}, palette_colour(cells[k]));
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
                  palette_colour(cells[k].colour));
    k = end;
  }
  return max_dx;
}

// The pixel-by-pixel disc: its pixels collected per row from the table and
// written as one row of colours each, or one by one past the table.
int draw_disc_pixels(OutputDevice* dev, int x, int y, const DiscColours& colours) {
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

}  // namespace

// ---------------------------------------------------------------- star discs

const StarDiscOffset* star_disc_order() { return disc_table().order.data(); }

void set_fuzziness_setting(const char* value) {
  std::snprintf(fuzziness_setting, sizeof fuzziness_setting, "%s", value ? value : "");
}

namespace {

// The star-size table's entry of a size class, clamped to the table.
uint32_t star_size_entry(const OutputDevice* dev, int size_class) {
  const int count = std::max(dev->star_size_count, 0);
  const int s = std::clamp(size_class + dev->star_size_offset, 0, count);
  return dev->star_sizes ? uint32_t(dev->star_sizes[s]) : 0u;
}

int star_size_value(const OutputDevice* dev, uint32_t entry) {
  const int v = int(entry >> 8);
  return dev->font_index != 0 ? 3 * v : v;
}

}  // namespace

int32_t star_disc_square_radius(const OutputDevice* dev, int size_class) {
  return star_size_value(dev, star_size_entry(dev, size_class)) / 9;
}

int draw_star(OutputDevice* dev, int x, int y, int size_class, int colour_code) {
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
      const uint32_t p = palette_colour(c);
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

void draw_star_ring(OutputDevice* dev, int x, int y, int32_t r2, int colour) {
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

void blend_star_pixel(OutputDevice* dev, int x, int y, int intensity, int colour) {
  // Towards the colour the star has on this sky: a dark one by day.
  const uint32_t target = colour_on_sky(dev, palette_colour(colour));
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
