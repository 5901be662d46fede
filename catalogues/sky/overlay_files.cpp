#include "catalogues/sky/overlay_files.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "catalogues/sky/sky_tiles.h"
#include "engine/chart/chart.h"
#include "engine/files/data_files.h"
#include "engine/drawing/device.h"
#include "engine/sky/projection.h"
#include "engine/sky/projection_grid.h"
#include "engine/drawing/labels.h"
#include "engine/chart/layer_tables.h"
#include "engine/drawing/palette.h"
#include "engine/runtime/heap.h"
#include "engine/text/text_formats.h"
#include "engine/runtime/trace.h"
#include "ephix/angles.h"
#include "ephix/epochs.h"
#include "platform/files/bytes.h"

OVERLAY_CACHE_ENTRY overlay_cache[OVERLAY_CACHE_SIZE] = {};

namespace {

constexpr const char* BOUNDARY_OVERLAY = "constbnd";
constexpr const char* LINE_OVERLAY = "constlin";
constexpr const char* LABEL_OVERLAY = "constlab";
constexpr double RA_UNITS_PER_RADIAN = OVERLAY_RA_UNITS / angles::TWO_PI;
// Declinations (arc-minutes) of the polar caps that no boundary crosses.
constexpr int NORTH_CAP_DEC = 5161;   // +86 01'
constexpr int SOUTH_CAP_DEC = -4800;  // -80 00'
constexpr int URSA_MINOR = 83;
constexpr int OCTANS = 57;
constexpr int NO_CONSTELLATION = -41;

bool cache_registered = false;
// The data of the overlay being drawn, which the memory release must not
// free under the drawing pass.
const uint8_t* pinned_overlay_data = nullptr;

bool drop_one_overlay() { return load_overlay(nullptr) == 1; }

bool entry_used(const OVERLAY_CACHE_ENTRY& e) { return e.name || e.data; }

// Reads "text\<name>.ove" whole into the entry; a missing or unreadable
// file leaves the name with size 0.
void read_overlay(OVERLAY_CACHE_ENTRY& e, const char* name) {
  const size_t length = std::strlen(name);
  e.name = static_cast<char*>(MUST_CALLOC(static_cast<uint32_t>(length + 1)));
  std::memcpy(e.name, name, length);
  std::FILE* file = open_data_file(std::string("text\\") + name + ".ove", "rb");
  if (!file) return;
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  if (size > 0 && size <= static_cast<long>(UINT32_MAX - 1) && std::fseek(file, 0, SEEK_SET) == 0) {
    e.data = static_cast<uint8_t*>(MUST_FMALLOC(static_cast<uint32_t>(size)));
    if (e.data) e.size = static_cast<uint32_t>(std::fread(e.data, 1, static_cast<size_t>(size), file));
    else debug_log("Overlay %s: no memory for its %ld bytes", name, size);
  }
  std::fclose(file);
  if (trace_flag) debug_trace("Overlay read in\n");
}

// One point of the boundary overlay.
struct BoundaryPoint {
  int ra, dec;
  uint16_t sides;
};

BoundaryPoint boundary_point(const uint8_t* p) {
  return {get_i16le(p), get_i16le(p + 2), get_u16le(p + 2 * (OVERLAY_WIDE_POINT_WORDS - 1))};
}

// The constellation east of the nearest boundary crossing west of (r, d),
// the ray toward smaller RA; -1 when the ray crosses nothing.
//
// A segment counts when it crosses the declination just above d (the lower
// end is in, the upper end out).  Two segments that meet at a corner on the
// ray cross it at the same x; just above d the one that runs further east
// per arc-minute north is the nearer, and gives the answer whatever the
// order of the records.
int cast_ray(const uint8_t* data, uint32_t size, int r, int d) {
  constexpr uint32_t point_bytes = 2 * OVERLAY_WIDE_POINT_WORDS;
  long best = 0;
  double best_slope = 0.0;
  int answer = -1;
  uint32_t pos = 0;
  while (pos + 4 <= size) {
    const int n = get_i16le(data + pos);
    pos += 4;
    if (n < 0 || size - pos < static_cast<uint32_t>(n) * point_bytes) break;
    const uint8_t* points = data + pos;
    pos += static_cast<uint32_t>(n) * point_bytes;
    if (n == 1) {
      if (size - pos < 2) break;
      const int label = get_i16le(data + pos);
      pos += 2;
      if (label < 0 || size - pos < static_cast<uint32_t>(label)) break;
      pos += static_cast<uint32_t>(label);
      continue;
    }
    for (int i = 1; i < n; ++i) {
      const BoundaryPoint p1 = boundary_point(points + (i - 1) * point_bytes);
      const BoundaryPoint p2 = boundary_point(points + i * point_bytes);
      const bool down = p1.dec > d && d >= p2.dec;
      if (!down && !(p1.dec <= d && d < p2.dec)) continue;
      if (p1.ra >= r && p2.ra >= r) continue;
      const long x = static_cast<long>(d - p1.dec) * (p2.ra - p1.ra) / (p2.dec - p1.dec) + p1.ra;
      if (x <= 0 || x >= r || x < best) continue;
      const double slope = static_cast<double>(p2.ra - p1.ra) / (p2.dec - p1.dec);
      if (x > best || (answer >= 0 && slope > best_slope)) {
        best = x;
        best_slope = slope;
        answer = down ? p2.sides >> 8 : p2.sides & 0xFF;
      }
    }
  }
  return answer;
}

}  // namespace

void free_overlay(int entry) {
  if (entry < 0 || entry >= OVERLAY_CACHE_SIZE) return;
  OVERLAY_CACHE_ENTRY& e = overlay_cache[entry];
  if (trace_flag) debug_trace("Freeing %s...", e.name ? e.name : "");
  if (e.name) MEM_FREE(e.name);
  if (e.data) MEM_FREE(e.data);
  e = OVERLAY_CACHE_ENTRY{};
  if (trace_flag) debug_trace("Freed\n");
}

int load_overlay(const char* name) {
  if (!name) {
    for (int i = OVERLAY_CACHE_SIZE - 1; i >= 0; --i) {
      // The overlay being drawn stays.
      if (overlay_cache[i].data && overlay_cache[i].data == pinned_overlay_data) continue;
      if (entry_used(overlay_cache[i])) {
        free_overlay(i);
        return 1;
      }
    }
    return 0;
  }
  if (!cache_registered) {
    register_overlay_cache(drop_one_overlay);
    cache_registered = true;
  }
  int i = 0;
  while (i < OVERLAY_CACHE_SIZE && !(overlay_cache[i].name && std::strcmp(overlay_cache[i].name, name) == 0)) ++i;
  const bool hit = i < OVERLAY_CACHE_SIZE;
  if (!hit) i = OVERLAY_CACHE_SIZE - 1;
  const OVERLAY_CACHE_ENTRY moved = overlay_cache[i];
  std::memmove(overlay_cache + 1, overlay_cache, sizeof(OVERLAY_CACHE_ENTRY) * static_cast<size_t>(i));
  overlay_cache[0] = moved;
  if (!hit) {
    free_overlay(0);
    read_overlay(overlay_cache[0], name);
  }
  if (trace_flag) debug_trace("Returning %s successfully\n", name);
  return 0;
}

namespace {

// Point kinds of the drawing pass.
constexpr int KIND_PLAIN = 0;
constexpr int KIND_BOUNDARY = 1;
constexpr int KIND_LINES = 2;
constexpr int KIND_LABELS = 3;

// Time from J2000.0 to the unit of the line overlay's motion vectors.
constexpr double MOTION_UNITS_PER_DAY = 0.00043493196136663013;
constexpr int32_t LIMIT_16 = 32767;
// Pixel offsets are kept to this, far beyond any device.
constexpr int64_t PIXEL_LIMIT = 1 << 20;

int point_kind(const char* name) {
  if (std::strcmp(name, BOUNDARY_OVERLAY) == 0) return KIND_BOUNDARY;
  if (std::strcmp(name, LINE_OVERLAY) == 0) return KIND_LINES;
  if (std::strcmp(name, LABEL_OVERLAY) == 0) return KIND_LABELS;
  return KIND_PLAIN;
}

int clamp_pixel(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -PIXEL_LIMIT, PIXEL_LIMIT)); }
int clamp_16(int v) { return std::clamp(v, -LIMIT_16, LIMIT_16); }

// The colour and style value of a record's colour code.
int record_colour(CHART_INFO* chart, int code) {
  static constexpr uint32_t kDrawnBits[3] = {0x2000, 0x4000, 0x8000};
  if (code >= 1 && code <= 3) {
    chart->drawn_overlay_bits |= kDrawnBits[code - 1];
    return chart->element_colours[static_cast<size_t>(code + 3)];
  }
  if (code == 7) return chart->element_colours[13];
  return code > 255 ? code - 256 : code;
}

// The segment of the identify pass nearest to the click so far.
struct NearestSegment {
  bool kept = false;
  int dist2 = 0;
  int x = 0, y = 0;
  uint16_t sides = 0;
  int kind = 0;
};

}  // namespace

void project_overlay_azeq(const int16_t v[3], int scale, int* x, int* y) {
  const double across = v[1], up = v[2];
  const double r = std::sqrt(across * across + up * up);
  if (r == 0.0) {
    *x = *y = 0;
    return;
  }
  const double a = std::atan2(r, static_cast<double>(v[0])) / r * scale;
  *x = clamp_pixel(static_cast<int64_t>(std::trunc(across * a)));
  *y = clamp_pixel(-static_cast<int64_t>(std::trunc(up * a)));
}

int draw_overlay(CHART_INFO* chart, const char* name) {
  if (!name || !*name) return -1;
  load_overlay(name);
  const OVERLAY_CACHE_ENTRY& e = overlay_cache[0];
  if (e.size == 0 || !e.data) return -1;
  const uint8_t* data = e.data;
  const uint32_t size = e.size;
  pinned_overlay_data = data;
  if (trace_flag) debug_trace("Drawing %s,  a %u-byte ovl\n", name, size);

  OUTPUT_DEVICE* dev = chart->device;
  const PROJECTION_INFO& proj = chart->projection;
  const bool identify = chart->identify_pass != 0;
  const int64_t S = static_cast<int64_t>(std::trunc(proj.scale + 0.5));
  const double abs_scale = std::fabs(proj.scale);
  auto limit = [&](int side) {
    if (!(abs_scale > 0.0)) return LIMIT_16;
    const double v = std::fabs(std::trunc(side * 8192.0 / abs_scale));
    return v > LIMIT_16 ? LIMIT_16 : static_cast<int32_t>(v);
  };
  const int32_t X = limit(chart->width), Y = limit(chart->height);
  const int kind = point_kind(name);
  const uint32_t point_bytes = 2u * (kind == KIND_BOUNDARY || kind == KIND_LINES ? OVERLAY_WIDE_POINT_WORDS
                                                                                   : OVERLAY_POINT_WORDS);
  int64_t f = 0;
  if (kind == KIND_LINES) {
    const double t = std::trunc((chart->jd - epochs::J2000_JD) * MOTION_UNITS_PER_DAY);
    f = static_cast<int16_t>(std::isfinite(t) ? static_cast<int64_t>(std::clamp(t, -1e9, 1e9)) : 0) / 4;
  }
  const int click_x = chart->found.click_x;
  const int click_y = chart->height - chart->found.click_y;
  const int half_w = chart->width / 2, half_h = chart->height / 2;
  // The fixed-point laws below are the azimuthal ones; the plate carree
  // places its points itself.
  const bool plate_carree = proj.type == PROJECTION_PLATE_CARREE;
  const double seam_jump = angles::PI * abs_scale;

  NearestSegment nearest;
  int drawn = 0;
  bool colour_logged = false;
  uint32_t pos = 0;
  for (int record = 0; pos + 4 <= size; ++record) {
    if (poll_abort(chart)) break;
    const int n = get_i16le(data + pos);
    const int code = get_i16le(data + pos + 2);
    pos += 4;
    const int value = record_colour(chart, code);
    if (code == 2 && !colour_logged) {
      colour_logged = true;
      debug_log("Color: %d (%06lx)\n", value & 15, static_cast<unsigned long>(DISPLAY_PALETTE[value & 15]));
    }
    set_colour(dev, value & 15);
    set_line_style(dev, value >> 4);
    if (n < 0) break;
    int px = 0, py = 0, pcode = 0;
    bool prev_front = false;
    bool truncated = false;
    for (int i = 0; i < n; ++i) {
      if (size - pos < point_bytes) {
        truncated = true;
        break;
      }
      const uint8_t* p = data + pos;
      pos += point_bytes;
      int16_t in[3], r[3];
      if (kind == KIND_LINES) {
        for (int c = 0; c < 3; ++c) {
          const int64_t a = get_i16le(p + 2 * c);
          const int64_t b = get_i16le(p + 6 + 2 * c);
          in[c] = static_cast<int16_t>(clamp_16(static_cast<int>(a - a / 2 + (b * f) / 2000)));
        }
        rotate_fixed_vector(chart->orientation_vectors.data(), r, in);
        for (int16_t& c : r) c = static_cast<int16_t>(clamp_16(2 * c));
      } else {
        for (int c = 0; c < 3; ++c) in[c] = get_i16le(p + 4 + 2 * c);
        rotate_fixed_vector(chart->orientation_vectors.data(), r, in);
      }
      const int depth = r[0], across = r[1], up = r[2];
      int outcode = (across > -X ? 1 : 0) | (up > -Y ? 2 : 0) | (across < X ? 4 : 0) | (up < Y ? 8 : 0);
      const char* label = nullptr;
      if (n == 1) {
        if (size - pos < 2) {
          truncated = true;
          break;
        }
        const int length = get_i16le(data + pos);
        pos += 2;
        if (length <= 0 || size - pos < static_cast<uint32_t>(length) || data[pos + length - 1] != '\0') {
          truncated = true;
          break;
        }
        label = reinterpret_cast<const char*>(data + pos);
        pos += static_cast<uint32_t>(length);
      }
      bool front = depth > 0;
      int x = 0, y = 0;
      if (plate_carree) {
        // The whole sphere lies on the map: the point is placed by the
        // chart's own law, and its pixel clipped to the chart.
        double radec[2];
        packed_vector_to_radec(&radec[0], &radec[1], in);
        front = project_to_pixel(chart, radec, &x, &y) == 0;
        outcode = (x >= 0 ? 1 : 0) | (y <= chart->height ? 2 : 0) | (x <= chart->width ? 4 : 0) | (y >= 0 ? 8 : 0);
        // A line across the map's seam (half a turn from the centre) would
        // run across the whole map: it is broken there.
        if (i > 0 && std::abs(x - px) > seam_jump) prev_front = false;
      } else if (front) {
        switch (proj.type) {
          case PROJECTION_ORTHOGRAPHIC:
            x = clamp_pixel((S * across) >> 14);
            y = clamp_pixel(-((S * up) >> 14));
            break;
          case PROJECTION_AZIMUTHAL_EQUIDISTANT:
            project_overlay_azeq(r, static_cast<int>(std::clamp<int64_t>(S, INT32_MIN, INT32_MAX)), &x, &y);
            break;
          default: {
            const int64_t d = proj.type == PROJECTION_GNOMONIC ? std::max(depth, 1000) : depth / 2 + 8192;
            x = clamp_pixel(S * across / d);
            y = clamp_pixel(-(S * up / d));
          }
        }
        x += half_w;
        y += half_h;
      }
      if (label && outcode == 15 && front) {
        if (identify) {
          if (hit_test_point(chart, x, y)) {
            chart->found.number = record;
            chart->found.kind = 0;
            chart->found.type = FOUND_OVERLAY_ELEMENT;
            copy_list_text(chart->found.text, sizeof chart->found.text, label);
          }
        } else if (dev) {
          const int align = dev->text_align;
          dev->text_align = 0x11;
          place_label_colour(dev, label, x, y, value & 15, 0, 0);
          dev->text_align = align;
          drawn = 1;
        }
      }
      if (i > 0 && prev_front && front && (pcode | outcode) == 15) {
        if (!identify) {
          draw_line(dev, -1, px, py, x, y);
          drawn = 1;
        } else if (kind == KIND_BOUNDARY || kind == KIND_LINES) {
          int fx = 0, fy = 0;
          const int d2 = point_segment_dist2(click_x, click_y, std::clamp(px, -LIMIT_16, LIMIT_16),
                                             std::clamp(py, -LIMIT_16, LIMIT_16), std::clamp(x, -LIMIT_16, LIMIT_16),
                                             std::clamp(y, -LIMIT_16, LIMIT_16), &fx, &fy);
          if (!nearest.kept || d2 < nearest.dist2) {
            nearest = {true, d2, fx, fy, kind == KIND_BOUNDARY ? get_u16le(p + 10) : uint16_t(0), kind};
          }
        }
      }
      px = x;
      py = y;
      pcode = outcode;
      prev_front = front;
    }
    if (truncated) break;
  }
  set_line_style(dev, 0);
  hit_test_epsilon += HIT_TEST_EPSILON_STEP;

  if (identify && nearest.kept) {
    const double d = line_hit_score(nearest.dist2) + hit_test_epsilon;
    if (d > chart->lower_bound && d < chart->best_distance) {
      chart->best_distance = d;
      FOUND_OBJECT& found = chart->found;
      found.found_x = static_cast<int16_t>(nearest.x);
      found.found_y = static_cast<int16_t>(chart->height - nearest.y);
      found.type = FOUND_OVERLAY_ELEMENT;
      found.hit_kind = -1;
      found.kind = nearest.kind;
      found.text[0] = '\0';
      const int low = nearest.sides & 0xFF, high = nearest.sides >> 8;
      if (nearest.kind == KIND_BOUNDARY && low < CONSTELLATION_COUNT && high < CONSTELLATION_COUNT) {
        std::snprintf(found.text, sizeof found.text, "%.3s\n%.3s\n", CONSTELLATION_ABBREVS + 3 * low,
                      CONSTELLATION_ABBREVS + 3 * high);
      }
    }
  }
  pinned_overlay_data = nullptr;
  return drawn;
}

int constellation_of_position(double ra, double dec) {
  load_overlay(BOUNDARY_OVERLAY);
  const OVERLAY_CACHE_ENTRY& e = overlay_cache[0];
  if (e.size == 0) return -1;
  if (!std::isfinite(ra) || !std::isfinite(dec)) return NO_CONSTELLATION;
  const int d = static_cast<int>(std::trunc(std::fmax(-5400.0, std::fmin(5400.0, dec * angles::ARCMINUTES_PER_RADIAN))));
  int r = static_cast<int>(std::fmod(std::trunc(ra * RA_UNITS_PER_RADIAN), OVERLAY_RA_UNITS));
  if (r < 0) r += OVERLAY_RA_UNITS;
  int answer = cast_ray(e.data, e.size, r, d);
  // Crossings across 0 h.
  if (answer < 0) answer = cast_ray(e.data, e.size, r + OVERLAY_RA_UNITS, d);
  if (answer >= CONSTELLATION_COUNT) {
    debug_log("Overlay %s: constellation %d of a boundary is not one of the %d", BOUNDARY_OVERLAY, answer,
              CONSTELLATION_COUNT);
    return NO_CONSTELLATION;
  }
  if (answer >= 0) return answer;
  if (d >= NORTH_CAP_DEC) return URSA_MINOR;
  if (d < SOUTH_CAP_DEC) return OCTANS;
  return NO_CONSTELLATION;
}
