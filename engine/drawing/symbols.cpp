#include "engine/drawing/symbols.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "engine/chart/chart.h"
#include "engine/drawing/device.h"
#include "engine/drawing/palette.h"
#include "engine/files/settings.h"
#include "engine/sky/projection.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"

namespace {

constexpr int kMaxPolygonPoints = 50;

// One decimal integer as "%d" reads it: leading white space, a sign, the
// digits.  The value saturates at the int range.  Null when no number is
// there.
const char* read_int(const char* p, int* out) {
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (!std::isdigit(static_cast<unsigned char>(*p))) return nullptr;
  int64_t v = 0;
  while (std::isdigit(static_cast<unsigned char>(*p))) {
    if (v <= INT32_MAX) v = v * 10 + (*p - '0');
    ++p;
  }
  if (negative) v = -v;
  *out = int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  return p;
}

const char* read_real(const char* p, double* out) {
  char* end = nullptr;
  const double v = std::strtod(p, &end);
  if (end == p) return nullptr;
  *out = v;
  return end;
}

// Up to max numbers separated by single commas ("%d,%d,..." or
// "%lf,%lf,..."); the count read.
template <typename T>
int read_numbers(const char* p, T* out, int max, const char* (*read_one)(const char*, T*)) {
  int n = 0;
  while (n < max) {
    const char* q = read_one(p, &out[n]);
    if (!q) break;
    ++n;
    p = q;
    if (*p != ',') break;
    ++p;
  }
  return n;
}

int read_ints(const char* p, int* out, int max) { return read_numbers(p, out, max, read_int); }
int read_reals(const char* p, double* out, int max) { return read_numbers(p, out, max, read_real); }

int clamp_pixel(int64_t v) { return int(std::clamp<int64_t>(v, -(int64_t(1) << 30), int64_t(1) << 30)); }

// The colour of the device's current colour index: a palette entry, or the
// colour bits of a pen code.
uint32_t current_colour(const OutputDevice* dev) {
  const int32_t c = dev->colour_index;
  if (c >= 0) return c < PALETTE_SIZE ? DISPLAY_PALETTE[c] : 0;
  if (c == PEN_DEFAULT || c == PEN_RESTORE) return 0;
  return uint32_t(c) & 0xFFFFFFu;
}

struct SymbolFrame {
  ChartInfo* chart;
  OutputDevice* dev;
  int x0;
  int y0;
  int64_t s;  // the symbol's full size in pixels
  double size;
  double size2;

  int64_t offset(int v) const { return int64_t(v) * s / 32; }
  int px(int v) const { return clamp_pixel(x0 + offset(v)); }
  int py(int v) const { return clamp_pixel(y0 + offset(v)); }
};

// B and b: both corners, or (w, h) and (-w, -h), or (s, s) and (-s, -s).
bool read_box(const char* p, int corners[4]) {
  const int n = read_ints(p, corners, 4);
  if (n == 1) {
    corners[1] = corners[0];
    corners[2] = -corners[0];
    corners[3] = -corners[0];
  } else if (n == 2 || n == 3) {
    corners[2] = -corners[0];
    corners[3] = -corners[1];
  }
  return n > 0;
}

// The sky-aligned boxes R and r: five points projected and joined.
void draw_sky_box(const SymbolFrame& f, const char* p, bool north_aligned) {
  double v[3] = {0, 0, 0};
  if (read_reals(p, v, 3) < 3) return;
  const double w = v[1] != 0.0 ? v[1] * angles::RADIANS_PER_DEGREE : f.size;
  const double h = v[2] != 0.0 ? v[2] * angles::RADIANS_PER_DEGREE : f.size2;
  const ProjectionInfo* proj = &f.chart->projection;
  const double pixel[2] = {double(f.x0), double(f.chart->height - f.y0)};
  double centre[2];
  unproject_point(proj, centre, pixel);

  double points[5][2];
  if (north_aligned) {
    const double rho = 0.5 * std::sqrt(w * w + h * h);
    const double theta = std::atan2(w, h);
    const double angles[5] = {theta, std::numbers::pi - theta, std::numbers::pi + theta, -theta, theta};
    for (int i = 0; i < 5; ++i) sky_offset_point(points[i], centre, rho, angles[i]);
  } else {
    const double signs[5][2] = {{1, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    for (int i = 0; i < 5; ++i) {
      points[i][0] = centre[0] + signs[i][0] * w;
      points[i][1] = centre[1] + signs[i][1] * h;
    }
  }
  for (int i = 0; i < 5; ++i) {
    double xy[2];
    project_point(proj, xy, points[i]);
    const int x = clamp_to_short(xy[0]);
    const int y = clamp_to_short(f.chart->height - xy[1]);
    if (i == 0) move_to(f.dev, x, y);
    else line_to(f.dev, x, y);
  }
}

// f: the count, then each point in a ';'-separated field of its own.
// Returns where the search for the command's end goes on.
const char* draw_filled_polygon(const SymbolFrame& f, const char* p) {
  int n = 0;
  if (read_ints(p, &n, 1) < 1 || n <= 0) return p;
  n = std::min(n, kMaxPolygonPoints);
  DevicePoint points[kMaxPolygonPoints];
  int count = 0;
  while (count < n) {
    while (*p && *p != ';') ++p;
    if (!*p) break;
    ++p;
    int xy[2];
    if (read_ints(p, xy, 2) < 2) break;
    points[count++] = {f.px(xy[0]), f.py(xy[1])};
    // Step into the field just read, so that the search for the end of the
    // command finds the ';' after it.
    if (*p) ++p;
  }
  if (count > 0) draw_polygon(f.dev, -1, count, points, 0);
  return p;
}

}  // namespace

SymbolString get_symbol_text(const char* key) {
  if (!key) return nullptr;
  const char* value = get_setting(key);
  if (value && *value) return value;
  for (const SymbolSetting& s : SYMBOL_SETTINGS) {
    if (std::strcmp(s.key, key) == 0) return s.builtin;
  }
  return nullptr;
}

int draw_symbol(ChartInfo* chart, SymbolString text, int x, int y, double size, double size2) {
  OutputDevice* dev = chart->device;
  if (!dev) return 0;
  const int saved_style = dev->line_style;
  if (size2 == 0.0) size2 = size;

  const double full = std::fabs(chart->projection.scale) * size;
  int64_t s = std::isfinite(full) ? int64_t(std::clamp(full, 0.0, 1e9)) : 0;
  if (dev->ps_file) s = std::max<int64_t>(s, dev->cell_height / 3);
  s = std::max<int64_t>(s, chart->line_width_unit / 2);
  const SymbolFrame f{chart, dev, x, y, s, size, size2};

  const char* p = text ? text : "";
  while (*p) {
    const char c = *p++;
    int v[4];
    switch (c) {
      case 'B':
      case 'b':
        if (read_box(p, v)) {
          if (c == 'B') fill_rect(dev, f.px(v[0]), f.py(v[1]), f.px(v[2]), f.py(v[3]), current_colour(dev));
          else draw_box(dev, f.px(v[0]), f.py(v[1]), f.px(v[2]), f.py(v[3]));
        }
        break;
      case 'E':
      case 'e':
        if (read_ints(p, v, 3) == 3) {
          const int64_t r = std::min<int64_t>(std::llabs(f.offset(v[2])), 1 << 30);
          if (c == 'E') fill_disc(dev, f.px(v[0]), f.py(v[1]), int32_t(std::min<int64_t>(r * r, INT32_MAX)));
          else draw_circle(dev, f.px(v[0]), f.py(v[1]), int(r));
        }
        break;
      case 'R':
      case 'r': draw_sky_box(f, p, c == 'r'); break;
      case 'c':
        if (read_ints(p, v, 1) == 1) set_colour(dev, v[0]);
        break;
      case 'f': p = draw_filled_polygon(f, p); break;
      case 'l':
      case 'm':
        if (read_ints(p, v, 2) == 2) {
          if (c == 'l') line_to(dev, f.px(v[0]), f.py(v[1]));
          else move_to(dev, f.px(v[0]), f.py(v[1]));
        }
        break;
      case 's':
        if (read_ints(p, v, 1) == 1) set_line_style(dev, v[0]);
        break;
      default: break;
    }
    // On to the character after the command's ';', or the end.
    while (*p && p[-1] != ';') ++p;
  }
  set_line_style(dev, saved_style);
  return 0;
}

void sky_offset_point(double out[2], const double centre[2], double dist, double pa) {
  const double sin_dec0 = std::sin(centre[1]), cos_dec0 = std::cos(centre[1]);
  const double sin_dec1 = sin_dec0 * std::cos(dist) + cos_dec0 * std::sin(dist) * std::cos(pa);
  const double dec1 = ephix::arc_sine(sin_dec1);
  const double cos_dec1 = std::cos(dec1);
  double ra1;
  if (cos_dec0 == 0.0 || cos_dec1 == 0.0) {
    ra1 = centre[0] + pa;
  } else {
    double dra = ephix::arc_cosine((std::cos(dist) - sin_dec0 * std::sin(dec1)) / (cos_dec0 * cos_dec1));
    if (std::sin(pa) <= 0.0) dra = -dra;
    ra1 = centre[0] + dra;
  }
  out[0] = ra1;
  out[1] = dec1;
}
