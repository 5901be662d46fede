// Discs lit over their surface maps: the map files and their row blocks,
// the screen and body frames of a disc, and the renderer that turns every
// pixel of a disc into a lit point of the body's surface.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "engine/chart/abort_poll.h"
#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/drawing/device.h"
#include "engine/files/data_files.h"
#include "engine/files/theory_buffer.h"
#include "engine/runtime/heap.h"
#include "engine/services/moving_bodies.h"
#include "engine/text/language_texts.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "platform/files/paths.h"
#include "solar/planets/body_drawing.h"
#include "solar/planets/planet_services.h"
#include "solar/positions/body_positions.h"

namespace {

constexpr int kJupiter = 5, kSaturn = 6, kTitan = 20;
constexpr int kFullLight = 0xFFF;
// The light value that marks a Moon pixel in the Earth's umbra.
constexpr int kRedEclipse = 0xFFE;
// The illumination cosine down to which a body with an atmosphere is still
// lit (its twilight band).
constexpr double kTwilight = -0.1365;
// Squared radii (Saturn radii) of the ring shadow on the globe: the whole
// ring system, and the Cassini division between the B and the A ring.
constexpr double kRingShadowInner2 = 2.227203785193674;
constexpr double kRingShadowOuter2 = SATURN_RING_OUTER * SATURN_RING_OUTER;
constexpr double kARingInner2 = 3.9010427302667487;
constexpr double kBRingOuter2 = 3.7240247899829853;
// The language texts of the bodies' default colours, eleven bodies a text;
// the last eight bodies have a text of their own.
constexpr int kDefaultColourText = 1026;
constexpr int kDefaultColourLastText = 2201;
constexpr int kDefaultColourLastFirstBody = 88;
constexpr int kDefaultColourFallback = 44;

uint16_t read_u16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

bool is_oblate(int body) { return body == kJupiter || body == kSaturn; }

// The body's default disc colour (red, green, blue 0..252): three two-digit
// levels 00..63 and a separator for each body.
void default_colour(int body, uint8_t rgb[3]) {
  // texts: 1026-1033, 2201
  int levels[3] = {kDefaultColourFallback, kDefaultColourFallback, kDefaultColourFallback};
  const bool last = body >= kDefaultColourLastFirstBody;
  const std::optional<std::string> text =
      get_text(last ? kDefaultColourLastText : kDefaultColourText + body / 11);
  const size_t at = 7 * static_cast<size_t>(last ? body - kDefaultColourLastFirstBody : body % 11);
  if (text && text->size() >= at + 6) {
    for (int i = 0; i < 3; ++i) {
      const char hi = (*text)[at + 2 * i], lo = (*text)[at + 2 * i + 1];
      if (hi >= '0' && hi <= '9' && lo >= '0' && lo <= '9') levels[i] = std::min((hi - '0') * 10 + (lo - '0'), 63);
    }
  }
  for (int i = 0; i < 3; ++i) rgb[i] = static_cast<uint8_t>(4 * levels[i]);
}

// The pixel (row, column) of the map, its block loaded when missing; null
// when it cannot be read.
const uint8_t* map_pixel(PlanetMap* map, int row, int column) {
  row = std::clamp(row, 0, map->height);
  if (!map->rows[row] && load_map_rows(map, row) != 0) return nullptr;
  const uint8_t* line = map->rows[row];
  if (!line) return nullptr;
  return line + std::clamp(column, 0, map->width - 1);
}

}  // namespace

void planet_map_name(int body, int variant, char name[24]) {
  // Variants 1..6 follow the letter t ('u' .. 'z'); later ones take digits
  // and letters that every file system keeps.
  static const char kLetters[] = "tuvwxyz0123456a";
  const int v = std::clamp(variant, 0, 14);
  std::snprintf(name, 24, "vsop\\plane%c%02d.qwe", kLetters[v], std::clamp(body, 0, BODY_COUNT - 1));
}

std::FILE* open_planet_map(int body) {
  if (body < 0 || body >= BODY_COUNT) return nullptr;
  char name[24];
  planet_map_name(body, PLANET_MAP_OPTIONS[body] & PLANET_MAP_VARIANT_MASK, name);
  // The bare name in the working folder first.
  if (std::FILE* file = platform::open_file(name + 5, "rb")) return file;
  return open_cached(name, "rb");
}

int load_planet_map(PlanetMap* map, int body, int wanted, int colour) {
  std::memset(map, 0, sizeof *map);
  std::FILE* file = open_planet_map(body);
  if (!file) return -1;
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  unsigned char head[2 + 4 * PLANET_MAP_MAX_LEVELS];
  const auto refuse = [&] {
    std::fclose(file);
    std::memset(map, 0, sizeof *map);
    return -1;
  };
  if (size < 2 || std::fseek(file, 0, SEEK_SET) != 0 || std::fread(head, 1, 2, file) != 2) return refuse();
  const int levels = read_u16(head);
  if (levels < 1 || levels > PLANET_MAP_MAX_LEVELS) return refuse();
  if (std::fread(head + 2, 1, 4 * static_cast<size_t>(levels), file) != 4 * static_cast<size_t>(levels)) return refuse();
  // Every level must be a usable size and all of them must lie in the file.
  long long total = 2 + 4LL * levels + PLANET_MAP_PALETTE_BYTES;
  for (int i = 0; i < levels; ++i) {
    const int w = read_u16(head + 2 + 4 * i), h = read_u16(head + 4 + 4 * i);
    if (w < 2 || w > PLANET_MAP_MAX_WIDTH || h < 2) return refuse();
    total += static_cast<long long>(w) * h;
  }
  if (total > size) return refuse();
  long offset = 2 + 4L * levels + PLANET_MAP_PALETTE_BYTES;
  int chosen = levels - 1;
  for (int i = 0; i < levels - 1; ++i) {
    if (read_u16(head + 4 + 4 * i) >= wanted) {
      chosen = i;
      break;
    }
    offset += static_cast<long>(read_u16(head + 2 + 4 * i)) * read_u16(head + 4 + 4 * i);
  }
  map->width = read_u16(head + 2 + 4 * chosen);
  map->height = read_u16(head + 4 + 4 * chosen) & ~1;
  // The row table holds pointers (their own size), the palette follows it.
  const size_t table = (static_cast<size_t>(map->height) + 1) * sizeof(uint8_t*);
  auto* block = static_cast<uint8_t*>(MUST_CALLOC(static_cast<uint32_t>(table + PLANET_MAP_PALETTE_BYTES)));
  if (!block) return refuse();
  map->rows = reinterpret_cast<uint8_t**>(block);
  map->palette = block + table;
  if (std::fread(map->palette, 1, PLANET_MAP_PALETTE_BYTES, file) != PLANET_MAP_PALETTE_BYTES) {
    MEM_FREE(block);
    return refuse();
  }
  for (int i = 0; i < PLANET_MAP_PALETTE_BYTES; ++i)
    map->palette[i] = static_cast<uint8_t>(std::min(map->palette[i], uint8_t{63}) * 4);
  map->colour = colour;
  map->rows_per_block = std::max(PLANET_MAP_BLOCK_BYTES / map->width, 1);
  const int variant = PLANET_MAP_OPTIONS[body] & PLANET_MAP_VARIANT_MASK;
  map->swap_halves = body >= 12 && body <= 14 && variant == 0;
  map->level_offset = offset;
  map->file_size = size;
  map->file = file;
  return 0;
}

int load_map_rows(PlanetMap* map, int row) {
  if (!map->rows || !map->file || map->height < 2) return -1;
  // The south pole itself is served by the last row's block.
  row = std::clamp(row, 0, map->height - 1);
  const int first = row / map->rows_per_block * map->rows_per_block;
  const int last = std::min(first + map->rows_per_block, map->height);
  if (map->rows[first]) return 0;
  const size_t bytes = static_cast<size_t>(last - first) * map->width;
  const long at = map->level_offset + static_cast<long>(first) * map->width;
  if (at < 0 || at + static_cast<long>(bytes) > map->file_size) return -1;
  auto* block = static_cast<uint8_t*>(MUST_FMALLOC(static_cast<uint32_t>(bytes + map->width + 1)));
  if (!block) return -1;
  if (std::fseek(map->file, at, SEEK_SET) != 0 || std::fread(block, 1, bytes, map->file) != bytes) {
    MEM_FREE(block);
    return -1;
  }
  const int half = map->width / 2;
  for (int r = first; r < last; ++r) {
    uint8_t* line = block + static_cast<size_t>(r - first) * map->width;
    map->rows[r] = line;
    if (map->swap_halves) swap_bytes(line, line + half, half);
    if (!map->colour) {
      for (int c = 0; c < map->width; ++c) line[c] = map->palette[3 * line[c] + 1];
    }
  }
  map->rows[map->height] = map->rows[map->height - 1];
  return 0;
}

void free_planet_map(PlanetMap* map) {
  if (!map->rows) return;
  // Blocks start at the multiples of the rows per block.
  for (int r = 0; r < map->height; r += map->rows_per_block) {
    if (map->rows[r]) MEM_FREE(map->rows[r]);
  }
  MEM_FREE(map->rows);
  map->rows = nullptr;
  map->palette = nullptr;
}

void swap_bytes(uint8_t* a, uint8_t* b, int n) {
  for (int i = 0; i < n; ++i) std::swap(a[i], b[i]);
}

void mat3_mul(double out[3][3], const double a[3][3], const double b[3][3]) {
  double m[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  std::memcpy(out, m, sizeof m);
}

void get_chart_rotation(const ChartInfo* chart, double out[3][3]) {
  // The view vectors are written in the reversed-RA frame (y negated):
  // their true forms are the chart's west (screen right), north and centre.
  const auto& R = chart->view_vectors;
  const double m[3][3] = {
      {R[1][0], -R[2][0], -R[0][0]},
      {-R[1][1], R[2][1], R[0][1]},
      {R[1][2], -R[2][2], -R[0][2]},
  };
  std::memcpy(out, m, sizeof m);
}

double feature_to_sky(double radec[2], double* sun_cosine, const double O[3][3], double lat, double lon, int body) {
  const BodyRecord& rec = body_table[body];
  const double R = BODY_RADIUS_M[body] * AU_PER_METRE;
  double v[3] = {R * std::cos(lat) * std::cos(lon), R * std::cos(lat) * std::sin(lon), R * std::sin(lat)};
  v[2] *= 1.0 - body_flattening(body);
  double w[3];
  ephix::multiply_matrix_transpose_vector(O, v, w);
  const double P[3] = {rec.relative[0] + w[0], rec.relative[1] + w[1], rec.relative[2] + w[2]};
  const double p = std::sqrt(P[0] * P[0] + P[1] * P[1] + P[2] * P[2]);
  radec[0] = angles::wrap_two_pi(-std::atan2(P[1], P[0]));
  radec[1] = p > 0.0 ? ephix::arc_sine(P[2] / p) : 0.0;
  const double* H = rec.position;
  const double hw = H[0] * w[0] + H[1] * w[1] + H[2] * w[2];
  // The Sun itself (at the origin) keeps H . w, which is 0.
  if (sun_cosine) *sun_cosine = rec.r > 0.0 && R > 0.0 ? -hw / (rec.r * R) : hw;
  const double bw = rec.relative[0] * w[0] + rec.relative[1] * w[1] + rec.relative[2] * w[2];
  return rec.distance > 0.0 && R > 0.0 ? -bw / (rec.distance * R) : 0.0;
}

namespace {

// What every pixel of one textured disc needs: the body, its frames, its
// map and the bodies that shade or hide it.
struct BodyTexture {
  ChartInfo* chart;
  OutputDevice* dev;
  BodyRecord* table;
  const BodyRecord& rec;
  int body;
  bool sun;
  double twilight;
  bool colour;
  int night;
  double inv;
  bool oriented = false;
  double O[3][3] = {};
  // Bodies whose shadow may fall on this one, and nearer bodies in front.
  int casters[BODY_COUNT] = {};
  int caster_count = 0;
  int occluders[BODY_COUNT] = {};
  int occluder_count = 0;
  double own_radius_au = 0.0;
  PlanetMap map = {};
  bool have_map = false, magnify = false, sample_map = false;
  double C[3][3] = {}, D[3] = {}, s[3] = {}, Q[3][3] = {};
  double ring_sun_sine = 0.0, flattening = 0.0;
  // The squeeze of an oblate disc along its pole's projection.
  double wx = 0.0, wy = 0.0;
  uint8_t fixed_rgb[3] = {};
};

void find_casters_and_occluders(BodyTexture& t) {
  const int body = t.body;
  BodyRecord* table = t.table;
  t.own_radius_au = BODY_RADIUS_M[body] * AU_PER_METRE;
  const int parent = BODY_PARENT[body];
  for (int j = 1; j < BODY_COUNT; ++j) {
    if (j == body || table[j].file_missing) continue;
    if (!t.sun) {
      const bool related =
          BODY_PARENT[j] == body || j == parent || (parent != BODY_SUN && BODY_PARENT[j] == parent);
      if (related && shadow_test(t.rec.position, &table[j], BODY_RADIUS_M[j] * AU_PER_METRE, t.own_radius_au) != 0)
        t.casters[t.caster_count++] = j;
    }
    if (table[j].in_view && occultation_state(table, j, body) != 0) t.occluders[t.occluder_count++] = j;
  }
}

// The chart's planet contrast, low and high, stretched over the map's palette.
void stretch_map_contrast(const ChartInfo* chart, PlanetMap& map, int body) {
  const int low = chart->planet_contrast[0], high = chart->planet_contrast[1];
  if (body == BODY_MOON) {
    // A grey map becomes a linear ramp of its own indexes first.
    for (int i = 0; i < 256; ++i) {
      uint8_t* e = map.palette + 3 * i;
      if (e[0] == e[1] && e[1] == e[2]) e[0] = e[1] = e[2] = static_cast<uint8_t>(i);
    }
  }
  for (int i = 0; i < PLANET_MAP_PALETTE_BYTES; ++i) {
    const int v = map.palette[i];
    map.palette[i] = static_cast<uint8_t>(v >= high ? 255 : v <= low ? 0 : (255 * v - 255 * low) / (high - low));
  }
}

// The screen and body frames of the disc, the direction of the Sun on the
// screen and the squeeze of an oblate disc.
void set_disc_frames(BodyTexture& t, const int32_t* g) {
  const BodyRecord& rec = t.rec;
  get_chart_rotation(t.chart, t.C);
  for (int i = 0; i < 3; ++i) t.D[i] = rec.position[i];
  if (!t.sun && rec.r > 0.0)
    for (double& d : t.D) d /= rec.r;
  ephix::multiply_matrix_transpose_vector(t.C, t.D, t.s);
  mat3_mul(t.Q, t.O, t.C);
  t.ring_sun_sine = t.body == kSaturn && g ? g[8] / 16384.0 : 0.0;
  t.flattening = body_flattening(t.body);
  if (is_oblate(t.body)) {
    // Along the pole's projection on the screen, of length sqrt(A): the
    // disc is squeezed by 1 / (1 + A) along it.
    const double A = t.flattening * (1.0 - t.Q[2][2] * t.Q[2][2]);
    const double p = std::hypot(t.Q[2][0], t.Q[2][1]);
    if (p > 0.0 && A > 0.0) {
      t.wx = std::sqrt(A) * t.Q[2][0] / p;
      t.wy = std::sqrt(A) * t.Q[2][1] / p;
    }
  }
}

// The sunlight of the point (z towards the viewer, z0 on the unsqueezed
// disc) whose illumination cosine is c; *lit false on the night side.
int sunlight(const BodyTexture& t, double c, double z, double z0, bool* lit) {
  *lit = true;
  if (c < t.twilight && z > 0.2) return kFullLight;
  if (c > 0.0 && !t.sun) {
    *lit = false;
    return t.night;
  }
  int light = c < t.twilight || t.sun ? kFullLight : static_cast<int>(std::trunc(-30000.0 * c));
  if (z0 < 0.2) light = static_cast<int>(std::trunc(light * 5.0 * z));
  return std::max(light, t.night);
}

// Halves the light where the ray from the point P (body frame B) towards
// the Sun crosses Saturn's rings.
int ring_shadow(const BodyTexture& t, const double P[3], const double B[3], int light) {
  const double k = B[2] / t.ring_sun_sine;
  if (k > 0.0) {
    double e2 = 0.0;
    for (int i = 0; i < 3; ++i) e2 += (P[i] - k * t.D[i]) * (P[i] - k * t.D[i]);
    if (e2 > kRingShadowInner2 && e2 < kRingShadowOuter2 && (e2 > kARingInner2 || e2 < kBRingOuter2)) light /= 2;
  }
  return light;
}

// The map's colour at the point of the body frame B into rgb (a
// magnified map interpolated), or its grey level into *grey.
void sample_map(BodyTexture& t, const double B[3], uint8_t rgb[3], int* grey) {
  PlanetMap& map = t.map;
  const double lon = std::atan2(-B[1], B[0]) + angles::PI;
  const double u = lon * (map.width - 1) / angles::TWO_PI;
  const double v = -(map.height / 2) * B[2];
  const double fv = std::floor(v);
  const int row = static_cast<int>(fv) + map.height / 2;
  const int col = std::clamp(static_cast<int>(std::trunc(u)), 0, map.width - 1);
  const uint8_t* p00 = map_pixel(&map, row, col);
  if (!p00) return;
  if (!t.colour) {
    *grey = *p00;
  } else if (t.magnify) {
    // The next row's block may not be loaded yet; the column wraps.
    const int col1 = col + 1 < map.width ? col + 1 : 0;
    const int row1 = std::min(row + 1, map.height);
    const uint8_t* p01 = map_pixel(&map, row, col1);
    const uint8_t* p10 = map_pixel(&map, row1, col);
    const uint8_t* p11 = map_pixel(&map, row1, col1);
    if (!p10 || !p11) p10 = p11 = nullptr;
    const double fx = u - col, fy = v - fv;
    for (int k = 0; k < 3; ++k) {
      const double c00 = map.palette[3 * *p00 + k], c01 = map.palette[3 * (p01 ? *p01 : *p00) + k];
      const double c10 = p10 ? map.palette[3 * *p10 + k] : c00, c11 = p11 ? map.palette[3 * *p11 + k] : c01;
      const double top = c00 + (c01 - c00) * fx, bottom = c10 + (c11 - c10) * fx;
      rgb[k] = static_cast<uint8_t>(std::clamp(static_cast<int>(top + (bottom - top) * fy), 0, 255));
    }
  } else {
    for (int k = 0; k < 3; ++k) rgb[k] = map.palette[3 * *p00 + k];
  }
}

// The light left at the surface point (screen direction P, V and B as in
// texture_pixel) by the shadows of the casters; *red where the Moon lies in
// the Earth's umbra.
int cast_shadows(const BodyTexture& t, const double V[3], const double P[3], double B[3], bool have_b, int light,
                 bool* red) {
  const BodyRecord& rec = t.rec;
  double R = t.own_radius_au;
  if (is_oblate(t.body)) {
    if (!have_b) ephix::multiply_matrix_vector(t.Q, V, B);
    R *= 1.0 - t.flattening * B[2] * B[2];
  }
  const double S[3] = {rec.position[0] + R * P[0], rec.position[1] + R * P[1], rec.position[2] + R * P[2]};
  for (int i = 0; i < t.caster_count && light > 0; ++i) {
    const int j = t.casters[i];
    double rc = BODY_RADIUS_M[j] * AU_PER_METRE;
    if (j == BODY_EARTH) rc *= 1.02;
    int shade = shadow_test(S, &t.table[j], rc, -1.0);
    if (t.body == BODY_MOON && t.colour && shade <= 0) {
      *red = true;
      light = kRedEclipse;
    }
    shade = std::max(shade, 8);
    if (shade < 64) light = static_cast<int16_t>((shade * light) >> 6);
  }
  return light;
}

// No light where a nearer body's disc covers the pixel.
int hidden_by_occluders(const BodyTexture& t, int x, int y, int light) {
  for (int i = 0; i < t.occluder_count && light != 0; ++i) {
    const BodyRecord& o = t.table[t.occluders[i]];
    const double r = o.disc_radius * (t.occluders[i] < 9 ? 1.0 - body_flattening(t.occluders[i]) : 1.0);
    const double dx = x - o.disc_x, dy = y - o.disc_y;
    if (dx * dx + dy * dy < r * r) light = 0;
  }
  return light;
}

// The pixel's bytes: the colour scaled by the light (reddened in an
// eclipse), or the grey level of the light.
void put_lit_pixel(uint8_t* out, bool colour, int light, const uint8_t rgb[3], bool red) {
  if (!colour) {
    out[0] = static_cast<uint8_t>(std::clamp(light / 16, 0, 255));
  } else if (light == kFullLight) {
    std::memcpy(out, rgb, 3);
  } else if (light <= 0) {
    out[0] = out[1] = out[2] = 0;
  } else {
    const int scale = light / 16;
    for (int k = 0; k < 3; ++k) out[k] = static_cast<uint8_t>((rgb[k] * scale) >> 8);
    if (red) {
      out[1] = static_cast<uint8_t>(out[1] / 4);
      out[2] = 0;
    }
  }
}

// Lights the pixel (x, y), at (nx, ny) on the unit disc, into out; false,
// with nothing written, when it lies off the squeezed disc.
bool texture_pixel(BodyTexture& t, int x, int y, double nx, double ny, uint8_t* out) {
  double X = nx, Y = ny;
  if (t.wx != 0.0 || t.wy != 0.0) {
    const double d = nx * t.wx + ny * t.wy;
    X += d * t.wx;
    Y += d * t.wy;
  }
  const double z2 = 1.0 - X * X - Y * Y;
  if (z2 <= 0.0) return false;
  const double z = std::sqrt(z2);
  const double z0 = std::sqrt(std::fmax(0.0, 1.0 - nx * nx - ny * ny));
  const double c = t.sun ? 0.0 : X * t.s[0] + Y * t.s[1] + z * t.s[2];
  bool lit = true, red = false;
  int light = sunlight(t, c, z, z0, &lit);
  const double V[3] = {X, Y, z};
  double P[3];
  ephix::multiply_matrix_vector(t.C, V, P);
  double B[3] = {0.0, 0.0, 0.0};
  bool have_b = false;
  if (t.oriented && (t.have_map || t.body == kSaturn)) {
    ephix::multiply_matrix_vector(t.Q, V, B);
    have_b = true;
    if (t.body == kSaturn && lit && t.ring_sun_sine != 0.0) light = ring_shadow(t, P, B, light);
  }
  uint8_t rgb[3] = {t.fixed_rgb[0], t.fixed_rgb[1], t.fixed_rgb[2]};
  int grey = -1;
  if (t.sample_map) sample_map(t, B, rgb, &grey);
  if (grey >= 0) light = light == kFullLight ? grey * 16 : grey * light / 256;
  if (t.caster_count > 0 && light != 0 && lit) light = cast_shadows(t, V, P, B, have_b, light, &red);
  light = hidden_by_occluders(t, x, y, light);
  put_lit_pixel(out, t.colour, light, rgb, red);
  return true;
}

// Draws the disc's row y (buffer takes its bytes).
void draw_texture_row(BodyTexture& t, int y, int cx, int rr, uint8_t* buffer) {
  const BodyRecord& rec = t.rec;
  const double ny = (y - rec.disc_y) * t.inv;
  int start = std::max(cx - rr, 0);
  const int end = std::min(cx + rr, t.chart->width);
  while (start < end) {
    const double nx = (start - rec.disc_x) * t.inv;
    if (1.0 - ny * ny - nx * nx > 0.0) break;
    ++start;
  }
  int count = 0;
  const int bytes = t.colour ? 3 : 1;
  for (int x = start; x < end; ++x) {
    const double nx = (x - rec.disc_x) * t.inv;
    if (!texture_pixel(t, x, y, nx, ny, buffer + static_cast<size_t>(bytes) * (x - start))) {
      if (count == 0) start = x + 1;
      continue;
    }
    count = x - start + 1;
  }
  if (count > 0) {
    if (t.colour) draw_pixel_row(t.dev, start, y, count, buffer);
    else draw_grey_row(t.dev, start, y, count, buffer);
  }
}

}  // namespace

void draw_body_texture(ChartInfo* chart, BodyRecord* table, int body, const int32_t* g) {
  OutputDevice* dev = chart->device;
  const BodyRecord& rec = table[body];
  const double radius = std::fmin(rec.disc_radius, 1.0e6);
  if (!(radius > 0.0)) return;
  const int cx = static_cast<int>(std::trunc(rec.disc_x)), cy = static_cast<int>(std::trunc(rec.disc_y));
  const int rr = static_cast<int>(std::trunc(radius));
  BodyTexture t = {
      .chart = chart,
      .dev = dev,
      .table = table,
      .rec = rec,
      .body = body,
      .sun = body == BODY_SUN,
      .twilight = (body >= 2 && body <= 8) || body == kTitan ? kTwilight : 0.0,
      .colour = dev->colour_count > 2,
      .night = chart->planet_map_value > 0 ? std::min(chart->planet_map_value, 100) * 40 : 1024,
      .inv = 1.0 / radius,
  };

  t.oriented = ephix::body_orientation(body, 2, rec.computed_jd - rec.distance * LIGHT_DAYS_PER_AU, t.O) == 0;
  if (!t.oriented) ephix::identity_matrix(t.O);
  if (body == kJupiter)
    ephix::rotate_matrix_rows(t.O, 0, 1, (91.0 - chart->grs_longitude) * angles::RADIANS_PER_DEGREE);
  find_casters_and_occluders(t);

  const int row_width = std::max(chart->width, dev->width);
  auto* buffer = static_cast<uint8_t*>(MUST_FMALLOC(static_cast<uint32_t>(3 * std::max(row_width, 0) + 10)));
  if (!buffer) return;

  t.have_map = load_planet_map(&t.map, body, 2 * rr, t.colour) == 0;
  if (t.have_map && (chart->planet_contrast[0] != 0 || chart->planet_contrast[1] != 0))
    stretch_map_contrast(chart, t.map, body);
  t.magnify = t.have_map && t.map.height < 2 * rr;
  t.sample_map = t.have_map && t.oriented;
  set_disc_frames(t, g);
  if (chart->inversion & 1) t.inv = -t.inv;
  default_colour(body, t.fixed_rgb);

  bool aborted = false;
  for (int y = cy - rr; y <= cy + rr && y < chart->height; ++y) {
    if (y < 0) continue;
    draw_texture_row(t, y, cx, rr, buffer);
    if (y % 4 == 0 && poll_abort(chart) != 0) {
      aborted = true;
      break;
    }
  }

  if (!aborted && body == kSaturn && g) {
    if (RingProfile* profile = load_ring_profile()) {
      draw_textured_rings(dev, &rec, g, buffer, profile);
      MEM_FREE(profile);
    } else {
      draw_ring_outlines(dev, &rec, g);
    }
  }
  std::FILE* file = t.map.file;
  if (t.have_map) free_planet_map(&t.map);
  MEM_FREE(buffer);
  set_colour(dev, 15);
  if (!EPHIX_DATA_HANDLE) load_vsop(1);
  if (file) std::fclose(file);
}
