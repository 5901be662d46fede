#include "engine/drawing/device.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <utility>
#include <vector>

#include "engine/chart/chart.h"
#include "engine/drawing/fonts.h"
#include "engine/drawing/palette.h"
#include "engine/drawing/sky_background.h"
#include "engine/files/data_files.h"
#include "engine/services/window_colours.h"

namespace {

using platform::DrawContext;

// ---------------------------------------------------------------- pen state

struct PenCacheEntry {
  int style;
  int width;
  uint32_t colorref;
  platform::Pen* pen;
};

constexpr int kPenCacheSize = 5;
std::array<PenCacheEntry, kPenCacheSize> pen_cache{};
int32_t last_pen_code = -1;
// A code no caller passes: the next select_pen always selects.
constexpr int32_t kPenUnknown = -3;
platform::Pen kept_pen;  // the pen that select_pen(-2) replaced
bool have_kept_pen = false;

// ---------------------------------------------------------------- helpers

inline DrawContext* context_of(const OutputDevice* dev) { return dev && !dev->ps_file ? dev->dc : nullptr; }

inline std::FILE* ps_of(const OutputDevice* dev) { return dev ? dev->ps_file : nullptr; }

// The colour of the device's current colour index.  The index holds a pen
// code while a layer draws in a colour of its own: its colour bits then.
uint32_t index_colour(const OutputDevice* dev) {
  int32_t c = dev->colour_index;
  if (c >= 0) return palette_colour(c);
  if (c == PEN_DEFAULT || c == PEN_RESTORE) return 0;
  return uint32_t(c) & 0xFFFFFFu;
}

platform::PenStyle style_of_kind(int kind) {
  switch (kind) {
    case 1: return platform::PenStyle::Dash;
    case 2: return platform::PenStyle::Dot;
    default: return platform::PenStyle::Solid;
  }
}

// Writes a string for a PostScript string literal, escaping the characters
// that would end or change it.
void write_ps_string(std::FILE* fp, const unsigned char* text, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = text[i];
    if (c == '\\' || c == '(' || c == ')') std::fputc('\\', fp);
    std::fputc(c, fp);
  }
}

// ---------------------------------------------------------------- ellipses

// 256 sin(k pi / 32), k = 0..32.
const std::array<int, 33>& sine_table() {
  static const std::array<int, 33> table = [] {
    std::array<int, 33> t{};
    for (int k = 0; k <= 32; ++k) t[size_t(k)] = int(std::floor(0.5 + 256.0 * std::sin(k * std::numbers::pi / 32.0)));
    return t;
  }();
  return table;
}

}  // namespace

int clamp_to_short(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 32767.0) return 32767;
  if (value < -32767.0) return -32767;
  return static_cast<int>(value);
}

// ---------------------------------------------------------------- lines

void move_to(OutputDevice* dev, int x, int y) {
  if (std::FILE* ps = ps_of(dev)) {
    std::fprintf(ps, "%d %d moveto\n", x, dev->height - y);
  } else if (DrawContext* dc = context_of(dev)) {
    dc->move_to(x, y);
  }
}

void line_to(OutputDevice* dev, int x, int y) {
  if (std::FILE* ps = ps_of(dev)) {
    std::fprintf(ps, "%d %d lineto\n", x, dev->height - y);
    return;
  }
  DrawContext* dc = context_of(dev);
  if (!dc) return;
  if (dev->line_style == 0) {
    dc->line_to(x, y);
    return;
  }
  // A styled line: a pen of its own for this one line.
  platform::Pen* pen = platform::create_pen(dev->line_style == 1 ? platform::PenStyle::Dash : platform::PenStyle::Dot,
                                            1, index_colour(dev));
  platform::Pen old = dc->select_pen(*pen);
  dc->line_to(x, y);
  dc->select_pen(old);
  platform::delete_pen(pen);
}

void draw_line(OutputDevice* dev, int colour, int x0, int y0, int x1, int y1) {
  if (colour >= 0) set_colour(dev, colour);
  move_to(dev, x0, y0);
  line_to(dev, x1, y1);
}

void draw_box(OutputDevice* dev, int x1, int y1, int x2, int y2) {
  move_to(dev, x1, y1);
  line_to(dev, x2, y1);
  line_to(dev, x2, y2);
  line_to(dev, x1, y2);
  line_to(dev, x1, y1);
}

void draw_rect(OutputDevice* dev, int colour, int x1, int y1, int x2, int y2) {
  if (colour >= 0) set_colour(dev, colour);
  move_to(dev, x1, y1);
  line_to(dev, x1, y2);
  line_to(dev, x2, y2);
  line_to(dev, x2, y1);
  line_to(dev, x1, y1);
}

// ---------------------------------------------------------------- pixels

void set_pixel_rgb(OutputDevice* dev, int x, int y, uint32_t colorref) {
  if (DrawContext* dc = context_of(dev)) dc->set_pixel(x, y, colorref);
}

void set_pixel_index(OutputDevice* dev, int x, int y, int index) {
  // Star discs are set pixel by pixel: on a day sky their white turns dark,
  // as the pens and texts do (index 0, the erasing colour, stays).
  if (DrawContext* dc = context_of(dev))
    dc->set_pixel(x, y, index == 0 ? palette_colour(index) : colour_on_sky(dev, palette_colour(index)));
}

void draw_index_row(OutputDevice* dev, int x, int y, int n, uint8_t* indexes) {
  DrawContext* dc = context_of(dev);
  if (!dc || !indexes || n <= 0) return;
  if (dev->colour_count > 2) {
    // One row blit of the palette colours: the same pixels as setting them
    // one by one, in one call.
    thread_local std::vector<uint8_t> row;
    row.resize(size_t(n) * 3);
    for (int i = 0; i < n; ++i) {
      uint32_t c = palette_colour(indexes[i]);
      row[size_t(i) * 3] = uint8_t(c >> 16);
      row[size_t(i) * 3 + 1] = uint8_t(c >> 8);
      row[size_t(i) * 3 + 2] = uint8_t(c);
    }
    dc->blit_bgr24(x, y, n, 1, row.data(), n * 3, platform::BlitMode::Copy);
    return;
  }
  // Pack in place: byte k is written only after bytes 8k..8k+7 were read.
  uint8_t bits = 0;
  for (int i = 0; i < n; ++i) {
    bits = uint8_t(bits << 1) | (indexes[i] == 0 ? 1 : 0);
    if ((i & 7) == 7) {
      indexes[i >> 3] = bits;
      bits = 0;
    }
  }
  if (n & 7) indexes[n >> 3] = uint8_t(bits << (8 - (n & 7)));
  const int packed = (n + 7) / 8;
  const int stride = (packed + 1) & ~1;  // rows of an even number of bytes
  thread_local std::vector<uint8_t> bitmap;
  bitmap.assign(size_t(stride), 0);
  std::copy(indexes, indexes + packed, bitmap.begin());
  dc->blit_mono(x, y, n, 1, bitmap.data(), stride,
                (dev->text_mode & 1) ? platform::BlitMode::Invert : platform::BlitMode::Copy);
}

// ---------------------------------------------------------------- fills

void fill_rect(OutputDevice* dev, int x1, int y1, int x2, int y2, uint32_t colorref) {
  if (std::FILE* ps = ps_of(dev)) {
    set_colour(dev, 0);
    std::fprintf(ps, "%d %d moveto\n", x1, dev->height - y1);
    std::fprintf(ps, "%d %d lineto\n", x2, dev->height - y1);
    std::fprintf(ps, "%d %d lineto\n", x2, dev->height - y2);
    std::fprintf(ps, "%d %d lineto\n", x1, dev->height - y2);
    std::fputs("closepath fill\n", ps);
    set_colour(dev, 1);
    return;
  }
  DrawContext* dc = context_of(dev);
  if (!dc) return;
  if (dev->colour_mode & 2) colorref &= 0xFF;
  // White and black need no brush on a true-colour context: every colour
  // is the same solid fill.
  dc->fill_rect({std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)}, colorref);
}

void draw_polygon(OutputDevice* dev, int32_t colorref, int n, const DevicePoint* points, int outline) {
  if (!dev || !points || n <= 0) return;
  std::FILE* ps = ps_of(dev);
  DrawContext* dc = context_of(dev);
  if (!ps && !dc) return;
  int min_x = points[0].x, max_x = points[0].x, min_y = points[0].y, max_y = points[0].y;
  for (int i = 1; i < n; ++i) {
    min_x = std::min(min_x, points[i].x);
    max_x = std::max(max_x, points[i].x);
    min_y = std::min(min_y, points[i].y);
    max_y = std::max(max_y, points[i].y);
  }
  if (max_x < 0 || min_x > dev->width || max_y < 0 || min_y > dev->height) return;

  if (ps) {
    uint32_t r = (colorref == -1 ? index_colour(dev) : uint32_t(colorref)) & 0xFF;
    std::fprintf(ps, "stroke %.2lf setgray\n", 1.0 - r * (1.0 / 255.0));
    std::fprintf(ps, "%d %d moveto\n", points[0].x, dev->height - points[0].y);
    for (int i = 1; i < n; ++i) std::fprintf(ps, "%d %d lineto\n", points[i].x, dev->height - points[i].y);
    std::fputs(outline ? "closepath stroke\n" : "closepath fill\n", ps);
    dev->colour_index = 0;
    // The grey above was set behind the pen state's back: make set_colour
    // write its pen again even when its code is the last one.
    last_pen_code = kPenUnknown;
    set_colour(dev, 1);
    return;
  }

  uint32_t colour = colorref == -1 ? index_colour(dev) : uint32_t(colorref) & 0xFFFFFFu;
  if (dev->colour_count == 2) {
    uint32_t r = colour & 0xFF;
    colour = r | (r << 8) | (r << 16);
  } else if ((dev->colour_mode & 2) && colorref >= 0) {
    colour &= 0xFF;
  }
  if (outline) {
    platform::Brush old_brush = dc->select_brush({false, 0});
    platform::Pen old_pen = dc->select_pen({platform::PenStyle::Solid, 1, colour});
    dc->move_to(points[0].x, points[0].y);
    for (int i = 1; i < n; ++i) dc->line_to(points[i].x, points[i].y);
    dc->select_pen(old_pen);
    dc->select_brush(old_brush);
  } else {
    platform::Pen old_pen = dc->select_pen({platform::PenStyle::Null, 1, 0});
    platform::Brush old_brush = dc->select_brush({true, colour});
    dc->polygon(points, n);
    dc->select_brush(old_brush);
    dc->select_pen(old_pen);
  }
}

// ---------------------------------------------------------------- curves

void draw_circle(OutputDevice* dev, int x, int y, int r) {
  if (std::FILE* ps = ps_of(dev)) {
    std::fprintf(ps, "%d %d %d circle\n", x, dev->height - y, r);
    return;
  }
  if (!context_of(dev)) return;
  if (dev->line_style == 0) {
    draw_ellipse(dev, x, y, r, 0, 256);
    draw_ellipse(dev, x, y, r, 0, -256);
    return;
  }
  // A dashed circle: n/2 dashes between n points around it.
  if (r < 1 || (r >= 600 && dev->font_index == 0)) return;
  const int n = 2 * ((4 * r) / 3);
  for (int k = 0; k < n; ++k) {
    double theta = k * 2.0 * std::numbers::pi / n;
    int px = x - int(std::trunc(r * std::sin(theta)));
    int py = y - int(std::trunc(r * std::cos(theta)));
    if (k % 2 == 0) move_to(dev, px, py);
    else line_to(dev, px, py);
  }
}

void draw_ellipse_arcs(OutputDevice* dev, int x, int y, int a, int b, int ratio, int chords) {
  if (chords < 1) return;
  const double delta = std::numbers::pi / chords;
  const double cd = std::cos(delta), sd = std::sin(delta);
  const double q = ratio / 256.0;
  double c = 1.0, s = 0.0;
  for (int k = 0; k <= chords; ++k) {
    int px = x + int(std::trunc(c * a + s * b * q));
    int py = y + int(std::trunc(c * b - s * a * q));
    if (k == 0) move_to(dev, px, py);
    else line_to(dev, px, py);
    double c2 = c * cd - s * sd;
    s = s * cd + c * sd;
    c = c2;
  }
}

void draw_ellipse(OutputDevice* dev, int x, int y, int a, int b, int ratio) {
  if (!ps_of(dev) && !context_of(dev)) return;
  const int64_t size = std::llabs(int64_t(a)) + std::llabs(int64_t(b));
  int s = 0;
  while (s < 15 && size > (int64_t(4) << s)) ++s;
  if (s >= 5) {
    draw_ellipse_arcs(dev, x, y, a, b, ratio, 1 << s);
    return;
  }
  const std::array<int, 33>& table = sine_table();
  const int step = 16 >> s;
  int last_x = 0, last_y = 0;
  for (int k = 0; k <= 32; k += step) {
    const int64_t cosine = k <= 16 ? table[size_t(16 - k)] : -table[size_t(k - 16)];
    const int64_t sine = int64_t(table[size_t(k)]) * ratio;
    const int px = x + int((cosine * a * 256 + b * sine) >> 16);
    const int py = y + int((cosine * b * 256 - a * sine) >> 16);
    if (k == 0) {
      move_to(dev, px, py);
    } else if (px != last_x || py != last_y) {
      line_to(dev, px, py);
    }
    last_x = px;
    last_y = py;
  }
}

int fill_disc(OutputDevice* dev, int x, int y, int32_t r2) {
  if (r2 > 256000000) return -1;
  int r = r2 > 1 ? int(std::sqrt(double(r2))) : 1;
  while (int64_t(r) * r < r2) ++r;
  while (r > 1 && int64_t(r - 1) * (r - 1) >= r2) --r;
  std::FILE* ps = ps_of(dev);
  DrawContext* dc = context_of(dev);
  if (!ps && !dc) return r;
  // Only the rows that meet the device are walked: a disc of a landscape
  // seen at a deep zoom can be 16000 pixels across far outside the chart.
  // The device's rows and columns: the clip of a context, the page of a
  // PostScript device (when it has one).
  int64_t left = INT32_MIN, top = INT32_MIN, right = INT32_MAX, bottom = INT32_MAX;
  if (dc) {
    const platform::Rect clip = dc->clip_box();
    left = clip.left;
    top = clip.top;
    right = clip.right;
    bottom = clip.bottom;
  } else if (dev->width > 0 && dev->height > 0) {
    left = top = 0;
    right = dev->width;
    bottom = dev->height;
  }
  // A row of pixels x0 .. x1 - 1 at row v, when any of them is on the device.
  auto row = [&](int64_t v, int64_t x0, int64_t x1) {
    if (v < top || v >= bottom || x1 <= left || x0 >= right) return;
    move_to(dev, int(x0), int(v));
    line_to(dev, int(x1), int(v));
  };
  const int64_t cx = x, cy = y;
  row(cy, cx + 1 - r, cx + r);
  // Row dy above and below the middle has the half width w, the largest
  // with w^2 + dy^2 <= r2 (at most r - 1): rows 1 .. r, the last of width
  // 0.  Only the dy whose rows can lie on the device are visited: the upper
  // row y - dy from y - bottom + 1 to y - top, the lower row y + dy from
  // top - y to bottom - 1 - y; either range starts at 1 when the other is
  // not empty.
  if (r < 2 || cx + r < left || cx - r >= right) return r;
  int64_t first = INT64_MAX, last = 0;
  for (const auto& [lo, hi] : {std::pair{cy - bottom + 1, cy - top}, std::pair{top - cy, bottom - 1 - cy}}) {
    const int64_t a = std::max<int64_t>(lo, 1), b = std::min<int64_t>(hi, r);
    if (a > b) continue;
    first = std::min(first, a);
    last = std::max(last, b);
  }
  for (int64_t dy = first; dy <= last; ++dy) {
    const int64_t rest = int64_t(r2) - dy * dy;
    int64_t w = rest > 0 ? int64_t(std::sqrt(double(rest))) : 0;
    while (w > 0 && w * w > rest) --w;
    while ((w + 1) * (w + 1) <= rest) ++w;
    w = std::min<int64_t>(w, r - 1);
    row(cy - dy, cx - w, cx + w + 1);
    row(cy + dy, cx - w, cx + w + 1);
  }
  return r;
}

// ---------------------------------------------------------------- pens

void set_line_style(OutputDevice* dev, int style) {
  if (dev) dev->line_style = style;
}

void set_colour(OutputDevice* dev, int colour) {
  if (!dev) return;
  if (colour >= 0) {
    int32_t kind = 0;
    if (dev->colour_count == 2) {
      if (colour == 2) kind = PEN_KIND_DASHED;
      if (colour == 7) kind = PEN_KIND_DOTTED;
    }
    // Index 0 is the colour that erases; every other keeps a readable
    // contrast against the sky (a light one by day).
    uint32_t rgb = palette_colour(colour);
    if (colour != 0) rgb = colour_on_sky(dev, rgb);
    select_pen(dev, int32_t(rgb) | kind);
  } else {
    select_pen(dev, colour);
  }
  dev->colour_index = colour;
}

void select_pen(OutputDevice* dev, int32_t code) {
  if (code == last_pen_code) return;
  if (ps_of(dev)) {
    ps_set_pen(dev, code);
  } else if (DrawContext* dc = context_of(dev)) {
    if (code == PEN_DEFAULT) {
      get_cached_pen(-1, 0, 0);
      kept_pen = dc->select_pen(*get_cached_pen(0, 1, 0));
      have_kept_pen = true;
    } else if (code == PEN_RESTORE) {
      if (have_kept_pen) dc->select_pen(kept_pen);
      have_kept_pen = false;
      get_cached_pen(-1, 0, 0);
    } else {
      const int kind = (code >> 24) & 0xF;
      const int width = ((code >> 28) & 7) + 1;
      dc->select_pen(*get_cached_pen(kind, width, uint32_t(code) & 0xFFFFFFu));
    }
  } else {
    return;
  }
  last_pen_code = code;
}

platform::Pen* get_cached_pen(int style, int width, uint32_t colorref) {
  if (style == -1) {
    for (PenCacheEntry& e : pen_cache) {
      platform::delete_pen(e.pen);
      e = {};
    }
    return nullptr;
  }
  for (int i = 0; i < kPenCacheSize; ++i) {
    PenCacheEntry e = pen_cache[size_t(i)];
    if (e.pen && e.style == style && e.width == width && e.colorref == colorref) {
      for (int j = i; j > 0; --j) pen_cache[size_t(j)] = pen_cache[size_t(j - 1)];
      pen_cache[0] = e;
      return e.pen;
    }
  }
  platform::delete_pen(pen_cache[kPenCacheSize - 1].pen);
  for (int j = kPenCacheSize - 1; j > 0; --j) pen_cache[size_t(j)] = pen_cache[size_t(j - 1)];
  pen_cache[0] = {style, width, colorref, platform::create_pen(style_of_kind(style), width, colorref)};
  return pen_cache[0].pen;
}

void set_xor_mode(OutputDevice* dev, int on) {
  DrawContext* dc = context_of(dev);
  if (!dc) return;
  dc->set_raster_op(on ? platform::RasterOp::Xor : platform::RasterOp::Copy);
  dev->xor_mode = on ? 1 : 0;
}

void reset_pen_state() {
  get_cached_pen(-1, 0, 0);
  last_pen_code = -1;
  have_kept_pen = false;
  kept_pen = {};
}

// ---------------------------------------------------------------- PostScript

void ps_set_pen(OutputDevice* dev, int32_t code) {
  std::FILE* ps = ps_of(dev);
  if (!ps || code < 0) return;
  std::fprintf(ps, "stroke %d setgray\n", (code & 0xFFFFFF) == 0 ? 1 : 0);
  switch ((code >> 24) & 0xF) {
    case 1: std::fputs("conbound\n", ps); break;
    case 2: std::fputs("planettrail\n", ps); break;
    default: std::fputs("solidline\n", ps); break;
  }
}

void ps_show_text(OutputDevice* dev, const char* text, int x, int y, int32_t colour) {
  std::FILE* ps = ps_of(dev);
  if (!ps || !text || !*text) return;
  ps_set_pen(dev, colour);
  // The text's colour is now the pen state of the page.
  if (colour >= 0) last_pen_code = colour;
  std::fprintf(ps, "%d %d moveto\n", x, dev->height - (3 * dev->cell_height) / 4 - y);
  static const char greek[] = "abgdezhqiklmnxoprstufcyw";
  static const char superscripts[] = "o  hms";
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    const unsigned char c = *p;
    // A UTF-8 letter (language texts and typed texts are held as UTF-8): the
    // page's text font has the ISO Latin-1 letters; other characters are
    // left out.
    char32_t letter = 0;
    if (const int n = utf8_length(p, &letter)) {
      if (letter <= 0xFF) std::fprintf(ps, "(\\%03o) show\n", unsigned(letter));
      p += n;
      continue;
    }
    if (c >= 128) {
      if (c >= 224 && c <= 247) {
        std::fprintf(ps, "(%c) grshow\n", greek[c - 224]);
      } else if (c >= 214 && c <= 223) {
        std::fprintf(ps, "(%d) supershow\n", c - 214);
      } else if (c >= 248) {
        if (c <= 253) std::fprintf(ps, "(%c) supershow\n", superscripts[c - 248]);
        else std::fputs("(\\000) supershow\n", ps);  // an empty glyph, written as an escape
      } else if (c <= 150) {
        if (dev->symbol_glyphs == 0)
          std::fprintf(ps, "%d %d translate planet%d %d %d translate\n", x, dev->height - y, c - 128, -x,
                       y - dev->height);
        else std::fprintf(ps, "(\\%03o) show\n", unsigned(map_ps_char(c)) & 0xFFu);
      }
      ++p;
      continue;
    }
    if (c < 32) {
      ++p;
      continue;
    }
    size_t n = 0;
    while (n < 99 && p[n] >= 32 && p[n] < 128) ++n;
    std::fputc('(', ps);
    write_ps_string(ps, p, n);
    std::fputs(") show\n", ps);
    p += n;
  }
}

void ps_show_rotated(OutputDevice* dev, const char* text, int x, int y, int32_t colour, int angle) {
  std::FILE* ps = ps_of(dev);
  if (!ps || !text || !*text) return;
  const int a = ((angle % 3600) + 3600) % 3600;
  std::fprintf(ps, "gsave %d %d translate %d.%d rotate\n", x, dev->height - y, a / 10, a % 10);
  ps_show_text(dev, text, 0, dev->height, colour);
  std::fputs("grestore\n", ps);
}

void begin_ps_page(OutputDevice* dev, std::FILE* fp, const PsPage& page, PsSavedState* saved) {
  if (!dev || !fp) return;
  std::fputs("%!PS-Adobe-2.0\n", fp);
  std::fprintf(fp, "/xclip %d def\n/yclip %d def\n", page.width, page.height);
  std::fprintf(fp, "/xoff %d def\n/yoff %d def\n", page.x_offset, page.y_offset);
  if (std::FILE* header = open_local_copy("text\\header.ps", "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, header)) > 0) std::fwrite(buf, 1, n, fp);
    std::fclose(header);
  }
  dev->ps_file = fp;
  last_pen_code = kPenUnknown;  // the page starts with the prologue's pen
  std::fputs(page.landscape ? "landscape\n" : "portrait\n", fp);
  if (saved) saved->font_index = dev->font_index;
  dev->font_index = 1;
  dev->output_kind = OUTPUT_PRINTER;
}

void end_ps_page(OutputDevice* dev, const PsSavedState& saved) {
  if (!dev || !dev->ps_file) return;
  std::fputs("stroke\nshowpage\n", dev->ps_file);
  dev->ps_file = nullptr;
  dev->font_index = saved.font_index;
  dev->output_kind = OUTPUT_SCREEN;
}
