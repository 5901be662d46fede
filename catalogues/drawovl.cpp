#include "catalogues/drawovl.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/datafile.h"
#include "engine/heap.h"
#include "engine/textfmt.h"
#include "engine/trace.h"
#include "ephix/angles.h"
#include "platform/bytes.h"

OVERLAY_CACHE_ENTRY overlay_cache[OVERLAY_CACHE_SIZE] = {};

namespace {

constexpr const char* BOUNDARY_OVERLAY = "constbnd";
constexpr double ARCMINUTES_PER_RADIAN = 1.0 / angles::RADIANS_PER_ARCMINUTE;
constexpr double RA_UNITS_PER_RADIAN = OVERLAY_RA_UNITS / angles::TWO_PI;
// Declinations (arc-minutes) of the polar caps that no boundary crosses.
constexpr int NORTH_CAP_DEC = 5161;   // +86 01'
constexpr int SOUTH_CAP_DEC = -4800;  // -80 00'
constexpr int URSA_MINOR = 83;
constexpr int OCTANS = 57;
constexpr int NO_CONSTELLATION = -41;

bool cache_registered = false;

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

int draw_overlay(CHART_INFO* /*chart*/, const char* /*name*/) {
  // TODO: not yet built
  return -1;
}

int constellation_of_position(double ra, double dec) {
  load_overlay(BOUNDARY_OVERLAY);
  const OVERLAY_CACHE_ENTRY& e = overlay_cache[0];
  if (e.size == 0) return -1;
  if (!std::isfinite(ra) || !std::isfinite(dec)) return NO_CONSTELLATION;
  const int d = static_cast<int>(std::trunc(std::fmax(-5400.0, std::fmin(5400.0, dec * ARCMINUTES_PER_RADIAN))));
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
