#include "catalogues/sky/overlay_files.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "catalogues/sky/sky_tiles.h"
#include "engine/chart/abort_poll.h"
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

OverlayCacheEntry overlay_cache[OVERLAY_CACHE_SIZE] = {};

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

bool entry_used(const OverlayCacheEntry& e) { return e.name || e.data; }

// Reads "text\<name>.ove" whole into the entry; a missing or unreadable
// file leaves the name with size 0.
void read_overlay(OverlayCacheEntry& e, const char* name) {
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
  OverlayCacheEntry& e = overlay_cache[entry];
  if (trace_flag) debug_trace("Freeing %s...", e.name ? e.name : "");
  if (e.name) MEM_FREE(e.name);
  if (e.data) MEM_FREE(e.data);
  e = OverlayCacheEntry{};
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
  const OverlayCacheEntry moved = overlay_cache[i];
  std::memmove(overlay_cache + 1, overlay_cache, sizeof(OverlayCacheEntry) * static_cast<size_t>(i));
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
int record_colour(ChartInfo* chart, int code) {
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

namespace {

// What the records of one overlay file share while they are drawn, or
// searched for the element under the click.
struct OverlayDraw {
  ChartInfo* chart;
  OutputDevice* dev;
  const ProjectionInfo& proj;
  bool identify;
  int64_t S;  // the scale, rounded
  double abs_scale;
  // The reach of the chart's half width and half height in the rotated
  // fixed-point units.
  int32_t X, Y;
  int kind;
  uint32_t point_bytes;
  int64_t f;  // the proper-motion factor of a line overlay
  int click_x, click_y;
  int half_w, half_h;
  // The fixed-point laws below are the azimuthal ones; the plate carree
  // places its points itself.
  bool plate_carree;
  double seam_jump;
  const uint8_t* data;
  uint32_t size;
  uint32_t pos = 0;
  NearestSegment nearest = {};
  int drawn = 0;
};

// The fixed-point reach of side pixels at the scale.
int32_t fixed_reach(double abs_scale, int side) {
  if (!(abs_scale > 0.0)) return LIMIT_16;
  const double v = std::fabs(std::trunc(side * 8192.0 / abs_scale));
  return v > LIMIT_16 ? LIMIT_16 : static_cast<int32_t>(v);
}

// The point p as a unit vector (in, a line overlay's moved by its proper
// motion) and rotated into the chart's frame (r).
void rotated_point(const OverlayDraw& o, const uint8_t* p, int16_t in[3], int16_t r[3]) {
  if (o.kind == KIND_LINES) {
    for (int c = 0; c < 3; ++c) {
      const int64_t a = get_i16le(p + 2 * c);
      const int64_t b = get_i16le(p + 6 + 2 * c);
      in[c] = static_cast<int16_t>(clamp_16(static_cast<int>(a - a / 2 + (b * o.f) / 2000)));
    }
    rotate_fixed_vector(o.chart->orientation_vectors.data(), r, in);
    for (int c = 0; c < 3; ++c) r[c] = static_cast<int16_t>(clamp_16(2 * r[c]));
  } else {
    for (int c = 0; c < 3; ++c) in[c] = get_i16le(p + 4 + 2 * c);
    rotate_fixed_vector(o.chart->orientation_vectors.data(), r, in);
  }
}

// The label after a record's one point: false when the file ends inside it
// or it is not a NUL-ended text.
bool read_point_label(OverlayDraw& o, const char** label) {
  if (o.size - o.pos < 2) return false;
  const int length = get_i16le(o.data + o.pos);
  o.pos += 2;
  if (length <= 0 || o.size - o.pos < static_cast<uint32_t>(length) || o.data[o.pos + length - 1] != '\0') return false;
  *label = reinterpret_cast<const char*>(o.data + o.pos);
  o.pos += static_cast<uint32_t>(length);
  return true;
}

// The pixel of the point (in, r as rotated_point gives them) and which of
// the chart's sides it lies within (*outcode, 15 for all): true when it is
// on the chart's side of the sphere.
bool overlay_pixel(const OverlayDraw& o, const int16_t in[3], const int16_t r[3], int* x, int* y, int* outcode) {
  ChartInfo* chart = o.chart;
  const int depth = r[0], across = r[1], up = r[2];
  *outcode = (across > -o.X ? 1 : 0) | (up > -o.Y ? 2 : 0) | (across < o.X ? 4 : 0) | (up < o.Y ? 8 : 0);
  if (o.plate_carree) {
    // The whole sphere lies on the map: the point is placed by the
    // chart's own law, and its pixel clipped to the chart.
    double radec[2];
    packed_vector_to_radec(&radec[0], &radec[1], in);
    const bool front = project_to_pixel(chart, radec, x, y) == 0;
    *outcode = (*x >= 0 ? 1 : 0) | (*y <= chart->height ? 2 : 0) | (*x <= chart->width ? 4 : 0) | (*y >= 0 ? 8 : 0);
    return front;
  }
  if (depth <= 0) return false;
  const int64_t S = o.S;
  switch (o.proj.type) {
    case PROJECTION_ORTHOGRAPHIC:
      *x = clamp_pixel((S * across) >> 14);
      *y = clamp_pixel(-((S * up) >> 14));
      break;
    case PROJECTION_AZIMUTHAL_EQUIDISTANT:
      project_overlay_azeq(r, static_cast<int>(std::clamp<int64_t>(S, INT32_MIN, INT32_MAX)), x, y);
      break;
    default: {
      const int64_t d = o.proj.type == PROJECTION_GNOMONIC ? std::max(depth, 1000) : depth / 2 + 8192;
      *x = clamp_pixel(S * across / d);
      *y = clamp_pixel(-(S * up / d));
    }
  }
  *x += o.half_w;
  *y += o.half_h;
  return true;
}

// A record's label at (x, y): found under the click, or placed.
void overlay_label(OverlayDraw& o, int record, const char* label, int x, int y, int value) {
  ChartInfo* chart = o.chart;
  OutputDevice* dev = o.dev;
  if (o.identify) {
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
    o.drawn = 1;
  }
}

// The segment from (px, py) to (x, y) ending at point p: drawn, or in the
// identify pass of boundaries and lines kept when it is the nearest yet.
void overlay_segment(OverlayDraw& o, const uint8_t* p, int px, int py, int x, int y) {
  if (!o.identify) {
    draw_line(o.dev, -1, px, py, x, y);
    o.drawn = 1;
  } else if (o.kind == KIND_BOUNDARY || o.kind == KIND_LINES) {
    int fx = 0, fy = 0;
    const int d2 = point_segment_dist2(o.click_x, o.click_y, std::clamp(px, -LIMIT_16, LIMIT_16),
                                       std::clamp(py, -LIMIT_16, LIMIT_16), std::clamp(x, -LIMIT_16, LIMIT_16),
                                       std::clamp(y, -LIMIT_16, LIMIT_16), &fx, &fy);
    if (!o.nearest.kept || d2 < o.nearest.dist2) {
      o.nearest = {true, d2, fx, fy, o.kind == KIND_BOUNDARY ? get_u16le(p + 10) : uint16_t(0), o.kind};
    }
  }
}

// The n points of a record (a single point with its label); false when the
// file ends inside it.
bool draw_overlay_record(OverlayDraw& o, int record, int n, int value) {
  int px = 0, py = 0, pcode = 0;
  bool prev_front = false;
  for (int i = 0; i < n; ++i) {
    if (o.size - o.pos < o.point_bytes) return false;
    const uint8_t* p = o.data + o.pos;
    o.pos += o.point_bytes;
    int16_t in[3], r[3];
    rotated_point(o, p, in, r);
    const char* label = nullptr;
    if (n == 1 && !read_point_label(o, &label)) return false;
    int x = 0, y = 0, outcode = 0;
    const bool front = overlay_pixel(o, in, r, &x, &y, &outcode);
    // A line across the map's seam (half a turn from the centre) would
    // run across the whole map: it is broken there.
    if (o.plate_carree && i > 0 && std::abs(x - px) > o.seam_jump) prev_front = false;
    if (label && outcode == 15 && front) overlay_label(o, record, label, x, y, value);
    if (i > 0 && prev_front && front && (pcode | outcode) == 15) overlay_segment(o, p, px, py, x, y);
    px = x;
    py = y;
    pcode = outcode;
    prev_front = front;
  }
  return true;
}

// The identify pass: the nearest segment found, when it beats what the
// chart found so far (a boundary names the constellations on its sides).
void found_nearest_segment(ChartInfo* chart, const NearestSegment& nearest) {
  const double d = line_hit_score(nearest.dist2) + hit_test_epsilon;
  if (!(d > chart->lower_bound && d < chart->best_distance)) return;
  chart->best_distance = d;
  FoundObject& found = chart->found;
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

}  // namespace

int draw_overlay(ChartInfo* chart, const char* name) {
  if (!name || !*name) return -1;
  load_overlay(name);
  const OverlayCacheEntry& e = overlay_cache[0];
  if (e.size == 0 || !e.data) return -1;
  const uint8_t* data = e.data;
  const uint32_t size = e.size;
  pinned_overlay_data = data;
  if (trace_flag) debug_trace("Drawing %s,  a %u-byte ovl\n", name, size);

  OutputDevice* dev = chart->device;
  const ProjectionInfo& proj = chart->projection;
  const double abs_scale = std::fabs(proj.scale);
  const int kind = point_kind(name);
  int64_t f = 0;
  if (kind == KIND_LINES) {
    const double t = std::trunc((chart->jd - epochs::J2000_JD) * MOTION_UNITS_PER_DAY);
    f = static_cast<int16_t>(std::isfinite(t) ? static_cast<int64_t>(std::clamp(t, -1e9, 1e9)) : 0) / 4;
  }
  OverlayDraw o = {
      .chart = chart,
      .dev = dev,
      .proj = proj,
      .identify = chart->identify_pass != 0,
      .S = static_cast<int64_t>(std::trunc(proj.scale + 0.5)),
      .abs_scale = abs_scale,
      .X = fixed_reach(abs_scale, chart->width),
      .Y = fixed_reach(abs_scale, chart->height),
      .kind = kind,
      .point_bytes =
          2u * (kind == KIND_BOUNDARY || kind == KIND_LINES ? OVERLAY_WIDE_POINT_WORDS : OVERLAY_POINT_WORDS),
      .f = f,
      .click_x = chart->found.click_x,
      .click_y = chart->height - chart->found.click_y,
      .half_w = chart->width / 2,
      .half_h = chart->height / 2,
      .plate_carree = proj.type == PROJECTION_PLATE_CARREE,
      .seam_jump = angles::PI * abs_scale,
      .data = data,
      .size = size,
  };

  bool colour_logged = false;
  for (int record = 0; o.pos + 4 <= size; ++record) {
    if (poll_abort(chart)) break;
    const int n = get_i16le(data + o.pos);
    const int code = get_i16le(data + o.pos + 2);
    o.pos += 4;
    const int value = record_colour(chart, code);
    if (code == 2 && !colour_logged) {
      colour_logged = true;
      debug_log("Color: %d (%06lx)\n", value & 15, static_cast<unsigned long>(DISPLAY_PALETTE[value & 15]));
    }
    set_colour(dev, value & 15);
    set_line_style(dev, value >> 4);
    if (n < 0) break;
    if (!draw_overlay_record(o, record, n, value)) break;
  }
  set_line_style(dev, 0);
  hit_test_epsilon += HIT_TEST_EPSILON_STEP;

  if (o.identify && o.nearest.kept) found_nearest_segment(chart, o.nearest);
  pinned_overlay_data = nullptr;
  return o.drawn;
}

int constellation_of_position(double ra, double dec) {
  load_overlay(BOUNDARY_OVERLAY);
  const OverlayCacheEntry& e = overlay_cache[0];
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
