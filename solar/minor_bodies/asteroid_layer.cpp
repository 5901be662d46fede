// The layer of the numbered asteroids: the zone index that lets a pass
// compute only the asteroids that can be in the chart, the drawing,
// animation, identify and list passes, and the zone index of MPCORB
// elements.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/chart/abort_poll.h"
#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/drawing/device.h"
#include "engine/drawing/fonts.h"
#include "engine/drawing/labels.h"
#include "engine/drawing/sky_background.h"
#include "engine/drawing/packed_positions.h"
#include "engine/files/data_files.h"
#include "engine/files/settings.h"
#include "engine/runtime/heap.h"
#include "engine/runtime/trace.h"
#include "engine/services/moving_bodies.h"
#include "engine/sky/projection.h"
#include "engine/sky/projection_grid.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "platform/files/atomic_file.h"
#include "platform/files/bytes.h"
#include "platform/files/paths.h"
#include "solar/minor_bodies/asteroid_elements.h"
#include "solar/minor_bodies/comet_elements.h"
#include "solar/minor_bodies/orbit_filters.h"
#include "solar/positions/body_positions.h"
#include "solar/positions/body_services.h"

int longitude_bin(double angle) {
  double a = std::fmod(angle, angles::TWO_PI);
  if (a < 0.0) a += angles::TWO_PI;
  const int bin = static_cast<int>(a * (ZONE_LONGITUDE_BINS / angles::TWO_PI));
  return bin >= ZONE_LONGITUDE_BINS ? ZONE_LONGITUDE_BINS - 1 : bin;
}

int latitude_band(double angle) {
  if (angle < 0.0) return 63 - latitude_band(-angle);
  const double deg = angle * angles::DEGREES_PER_RADIAN;
  const int d = deg > 1000.0 ? 1000 : static_cast<int>(deg);
  if (d <= 10) return 2 * d;
  if (d <= 15) return d + 11;
  if (d <= 17) return 27;
  if (d <= 20) return 28;
  if (d <= 25) return 29;
  if (d <= 30) return 30;
  return 31;
}

uint32_t make_zone_word(double west, double east, double south, double north, double brightest) {
  double byte = std::trunc(0.5 + 10.0 * brightest);
  if (!(byte >= 0.0)) byte = 0.0;
  if (byte > 255.0) byte = 255.0;
  const uint32_t w =
      ((static_cast<uint32_t>(longitude_bin(west)) << 6 | static_cast<uint32_t>(longitude_bin(east))) << 12) |
      static_cast<uint32_t>(latitude_band(south)) << 6 | static_cast<uint32_t>(latitude_band(north));
  return w | static_cast<uint32_t>(byte) << 24;
}

// ---------------------------------------------------------------- the observer of a pass

void minor_body_observer(ChartInfo* chart, double jd, MinorBodyObserver* out) {
  static const double kZero[3] = {0.0, 0.0, 0.0};
  out->body = chart->home_body >= 0 && chart->home_body < BODY_COUNT ? chart->home_body : BODY_EARTH;
  double ignored[2];
  get_planet_loc(chart, out->body, jd, ignored);
  get_observer_loc(chart, jd, out->offset);
  out->home = body_table ? body_table[out->body].position : kZero;
  out->t = jd + ephix::delta_t(jd) / epochs::SECONDS_PER_DAY;
}

bool place_minor_body(const OrbitElements* orbit, double t, const MinorBodyObserver& observer, BodyRecord* record) {
  double time = t;
  for (int pass = 0; pass < 2; ++pass) {
    if (compute_minor_body_position(orbit, time, record) != 0) return false;
    make_observer_relative(record, observer.home, observer.offset);
    if (!(record->distance > 0.0)) return false;
    time = t - record->distance * LIGHT_DAYS_PER_AU;
  }
  return true;
}

// ---------------------------------------------------------------- the field of a chart

namespace {

// Angular distance of two directions (reversed RA, dec).
double separation(const double a[2], const double b[2]) {
  const double c = std::sin(a[1]) * std::sin(b[1]) + std::cos(a[1]) * std::cos(b[1]) * std::cos(a[0] - b[0]);
  return std::acos(std::clamp(c, -1.0, 1.0));
}

}  // namespace

ZoneField asteroid_zone_field(const ChartInfo* chart) {
  ZoneField field{0, ZONE_LONGITUDE_BINS, 0, 64};
  const ProjectionInfo& p = chart->projection;
  const double centre[2] = {p.centre_ra, p.centre_dec};
  // The field's radius: the farthest of the corners and edge middles from
  // the centre, never less than the half-diagonal the scale gives.
  const double w = chart->width, h = chart->height;
  const double scale = std::fabs(p.scale);
  if (!(scale > 0.0)) return field;
  double radius = 0.5 * std::sqrt(w * w + h * h) / scale;
  const double points[8][2] = {{0, 0}, {w, 0}, {0, h}, {w, h}, {w / 2, 0}, {w / 2, h}, {0, h / 2}, {w, h / 2}};
  for (const auto& pt : points) {
    double sky[2];
    if (unproject_point(&p, sky, pt) != 0) return field;  // the sky's rim shows: everything
    radius = std::max(radius, separation(centre, sky));
  }
  // A margin for the bins' edges and the pixel rounding.
  radius += 0.01;
  if (radius >= angles::HALF_PI) return field;
  // The chart keeps the RA reversed, and the turn about the x axis keeps
  // that sign: the first value comes out as the true ecliptic longitude.
  double ecl[2];
  rotate_radec_about_x(ecl, centre, OBLIQUITY_J2000);
  const double lambda = ecl[0], beta = ecl[1];
  const double top = beta + radius, bottom = beta - radius;
  if (top >= angles::HALF_PI || bottom <= -angles::HALF_PI) {
    // A pole inside the field: all longitudes, latitudes from the nearer edge.
    field.k_top = top >= angles::HALF_PI ? 0 : latitude_band(top) ^ 31;
    field.k_bottom = bottom <= -angles::HALF_PI ? 64 : latitude_band(bottom) ^ 31;
    return field;
  }
  // Half the longitude width of a cap of that radius at latitude beta.
  const double s = std::sin(radius) / std::cos(beta);
  if (s >= 1.0) {
    field.k_top = latitude_band(top) ^ 31;
    field.k_bottom = latitude_band(bottom) ^ 31;
    return field;
  }
  const double dl = std::asin(s);
  field.lo = longitude_bin(lambda - dl);
  field.hi = longitude_bin(lambda + dl);
  if (field.lo > field.hi) field.hi += ZONE_LONGITUDE_BINS;
  field.k_top = latitude_band(top) ^ 31;
  field.k_bottom = latitude_band(bottom) ^ 31;
  return field;
}

bool zone_word_in_field(uint32_t w, const ZoneField& f) {
  if (w == 0) return false;
  int a = (w >> 18) & 63, b = (w >> 12) & 63;
  const int ks = ((w >> 6) & 63) ^ 31, kn = (w & 63) ^ 31;
  if (b == a && ks - kn > 10) b += 63;
  if (b < a) b += 64;
  if (b < f.lo) {
    a += 64;
    b += 64;
  }
  if (a > f.hi) {
    a -= 64;
    b -= 64;
  }
  return b >= f.lo && a <= f.hi && ks >= f.k_top && kn <= f.k_bottom;
}

// ---------------------------------------------------------------- name records

namespace {

struct NameReader {
  std::FILE* file = nullptr;
  long record_length = 0;
  long next = -1;  // the record that follows the last one read
};
NameReader name_reader;

}  // namespace

int read_asteroid_name_record(ChartInfo* chart, char* buf, long index) {
  if (!buf) {
    if (name_reader.file) std::fclose(name_reader.file);
    name_reader = NameReader{};
    return 0;
  }
  buf[0] = '\0';
  if (!name_reader.file) {
    name_reader.file = open_asteroid_data(chart, "astnames.dat");
    if (!name_reader.file) return -1;
    char first[80];
    if (!std::fgets(first, sizeof first, name_reader.file)) {
      read_asteroid_name_record(chart, nullptr, 0);
      return -1;
    }
    name_reader.record_length = static_cast<long>(std::strlen(first));
    name_reader.next = 1;
  }
  if (index < 0 || name_reader.record_length <= 0) return 0;
  if (index != name_reader.next && std::fseek(name_reader.file, name_reader.record_length * index, SEEK_SET) != 0)
    return 0;
  char line[80];
  if (!std::fgets(line, static_cast<int>(std::min<long>(sizeof line, name_reader.record_length + 1)),
                  name_reader.file)) {
    name_reader.next = -1;
    return 0;
  }
  name_reader.next = index + 1;
  size_t n = std::strlen(line);
  if (n > 49) n = 49;
  line[n] = '\0';
  while (n > 0 && static_cast<unsigned char>(line[n - 1]) <= ' ') line[--n] = '\0';
  std::memcpy(buf, line, n + 1);
  return 0;
}

// ---------------------------------------------------------------- the drawn list

namespace {

struct DrawnAsteroids {
  std::vector<DrawnAsteroid> entries;
};

DrawnAsteroids* drawn_list(ChartInfo* chart) { return static_cast<DrawnAsteroids*>(chart->asteroid_list); }

void free_drawn_list(ChartInfo* chart) {
  delete drawn_list(chart);
  chart->asteroid_list = nullptr;
}

}  // namespace

const DrawnAsteroid* drawn_asteroids(const ChartInfo* chart, size_t* count) {
  const auto* list = static_cast<const DrawnAsteroids*>(chart->asteroid_list);
  *count = list ? list->entries.size() : 0;
  return list && !list->entries.empty() ? list->entries.data() : nullptr;
}

// ---------------------------------------------------------------- one asteroid

namespace {

// The label text of an asteroid by label mode (see draw_asteroid_mark).
void asteroid_label(ChartInfo* chart, long index, int mode, char* out, size_t size) {
  out[0] = '\0';
  const bool numbered = index < numbered_asteroid_count;
  char record[50] = "";
  if (mode != 0 && !(mode == 1 && numbered)) read_asteroid_name_record(chart, record, index);
  const char* name = std::strlen(record) > 12 ? record + 12 : "";
  switch (mode) {
    case 0:
      if (numbered) std::snprintf(out, size, "%ld", index + 1);
      break;
    case 1:
      if (numbered) std::snprintf(out, size, "%ld", index + 1);
      else std::snprintf(out, size, "%s", name);
      break;
    case 2: std::snprintf(out, size, "%s", name); break;
    default:
      if (numbered) std::snprintf(out, size, "(%ld) %s", index + 1, name);
      else std::snprintf(out, size, "%s", name);
      break;
  }
}

}  // namespace

void draw_asteroid_mark(ChartInfo* chart, long index, int x, int y) {
  OutputDevice* dev = chart->device;
  const int colour = chart->class_display.first_colours[CLASS_ASTEROIDS];
  int mode = -1;
  int h = 4;
  if (chart->list_file) {
    mode = 3;
  } else if (dev) {
    h = (dev->char_avg_width > 0 ? dev->char_avg_width : 8) / 2;
    if (dev->ps_file) {
      std::fprintf(dev->ps_file, "%d %d asteroid\n", x, chart->height - y);
    } else {
      set_colour(dev, colour);
      move_to(dev, x - h, y - h);
      line_to(dev, x, y);
      move_to(dev, x + h, y + h);
      line_to(dev, x, y);
      move_to(dev, x + h, y - h);
      line_to(dev, x - h - 1, y + h + 1);
    }
    if (chart->class_display.mode_words[CLASS_ASTEROIDS] & 4) mode = chart->label_value_1;
  }
  if (mode < 0) return;
  char text[64];
  asteroid_label(chart, index, mode, text, sizeof text);
  if (text[0] == '\0' || static_cast<unsigned char>(text[0]) <= ' ') return;
  if (chart->list_file) {
    char record[50] = "";
    read_asteroid_name_record(chart, record, index);
    current_orbit.abs_magnitude = std::atof(record);
    current_orbit.slope = std::strlen(record) > 5 ? std::atof(record + 5) : 0.15;
    const double m = get_element_magnitude();
    if (std::trunc(0.5 + 10.0 * m) >= chart->list_mag_limit) return;
    std::fprintf(chart->list_file, "%10.5lf %9.5lf%6.1lf %s\n", CURRENT_MINOR_BODY.ra * angles::DEGREES_PER_RADIAN,
                 CURRENT_MINOR_BODY.dec * angles::DEGREES_PER_RADIAN, m + 0.05, text);
    ++chart->list_pass_count;
    return;
  }
  if (dev) place_label_colour(dev, text, x, y, colour, h, 0);
}

// ---------------------------------------------------------------- the MPCORB zone index

namespace {

constexpr double kNearEarth = 0.1;
constexpr uint8_t kUnknownMagnitudeByte = 50;

void earth_ecliptic(ChartInfo* chart, double day, double out[3]) {
  double ignored[2];
  get_planet_loc(chart, BODY_EARTH, day, ignored);
  for (int k = 0; k < 3; ++k) out[k] = body_table ? body_table[BODY_EARTH].position[k] : 0.0;
  ephix::rotate_vector_about_x(out, -OBLIQUITY_J2000);
}

}  // namespace

std::FILE* build_mpcorb_index(ChartInfo* chart, int32_t day) {
  if (std::FILE* f = platform::open_file("mpcorb.lim", "rb")) {
    uint8_t head[4];
    if (std::fread(head, 1, 4, f) == 4 && get_i32le(head) == day) {
      std::rewind(f);
      return f;
    }
    std::fclose(f);
  }
  double earth[2][3];
  earth_ecliptic(chart, day, earth[0]);
  earth_ecliptic(chart, day + 1.0, earth[1]);
  std::FILE* names = platform::open_file("astnames.dat", "rb");
  std::FILE* elements = open_ast_file(day, 0, chart->asteroid_epoch);
  std::string out;
  auto put = [&out](uint32_t v) {
    uint8_t b[4];
    put_u32le(b, v);
    out.append(reinterpret_cast<const char*>(b), 4);
  };
  put(static_cast<uint32_t>(day));
  if (elements && std::fseek(elements, 6, SEEK_SET) == 0) {
    uint8_t record[ephix::PACKED_ASTEROID_BYTES];
    std::string name;
    while (std::fread(record, 1, sizeof record, elements) == sizeof record) {
      uint32_t w = 0;
      uint8_t byte = kUnknownMagnitudeByte;
      // One line of names for each record; the rest of an overlong line is
      // not the next record.
      const bool have_name = names && read_line_capped(names, name, 79);
      const uint32_t packed_a = get_u32le(record + 4), packed_e = get_u32le(record + 8);
      OrbitElements o{};
      if (packed_a != 0 && packed_e < 98000000u &&
          ephix::unpack_asteroid_record(record, chart->asteroid_epoch + 0.5, &o) == 0) {
        double lon[2], lat[2], delta = 0.0;
        BodyRecord where{};
        for (int k = 0; k < 2; ++k) {
          double v[3];
          ephix::orbit_position(&o, day + k, v, nullptr);
          double g[3];
          for (int c = 0; c < 3; ++c) g[c] = v[c] - earth[k][c];
          delta = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
          lon[k] = std::atan2(g[1], g[0]);
          lat[k] = delta > 0.0 ? std::asin(g[2] / delta) : 0.0;
          if (k == 0) {
            where.r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            where.distance = delta;
          }
        }
        double west, east, south, north;
        if (delta < kNearEarth) {
          west = 0.0;
          east = angles::TWO_PI - 1e-9;
          south = -angles::HALF_PI;
          north = angles::HALF_PI;
        } else {
          lon[1] = angles::wrap_near(lon[1], lon[0]);
          west = std::min(lon[0], lon[1]);
          east = std::max(lon[0], lon[1]);
          south = std::min(lat[0], lat[1]);
          north = std::max(lat[0], lat[1]);
        }
        w = make_zone_word(west, east, south, north, 0.0) & 0x00FFFFFFu;
        if (have_name && delta >= kNearEarth) {
          double H = 0.0, G = 0.15;
          if (std::sscanf(name.c_str(), "%lf %lf", &H, &G) >= 1) {
            o.abs_magnitude = H;
            o.slope = G;
            o.kind = 1;
            const double m = get_minor_body_magnitude(&o, &where);
            double b = std::trunc(0.5 + 10.0 * m);
            b = std::clamp(std::isfinite(b) ? b : 255.0, 0.0, 255.0);
            byte = static_cast<uint8_t>(b);
          }
        }
        w |= static_cast<uint32_t>(byte) << 24;
      }
      put(w);
    }
  }
  if (elements) std::fclose(elements);
  if (names) std::fclose(names);
  std::string error;
  if (!platform::write_whole_file("mpcorb.lim", out, &error)) debug_log("mpcorb.lim not written: %s\n", error.c_str());
  return platform::open_file("mpcorb.lim", "rb");
}

// ---------------------------------------------------------------- the places of a moment

namespace {

// The records read and the places computed for one moment, element file and
// observer, by record index, so that a redraw at an unchanged time (a key
// press that draws the chart again, a move, a zoom, a layer turned on)
// takes them instead of reading and placing every asteroid of the field
// again.  A change of the time, the observer (its body, place, precision
// or the Earth's position it is on), the element block or its file, or
// another chart drops them all.
// What every redraw reads of an entry (the record's orbit size, the flags,
// the declination's terms and the place) comes first, in the entry's first
// few cache lines; the orbit, read for the asteroids shown, last.
struct alignas(64) PlacedAsteroid {
  long index;
  uint8_t record[ephix::PACKED_ASTEROID_BYTES];
  bool computed;  // the orbit and its place were asked for
  bool unpacked;  // the record gave an orbit
  bool placed;    // and the orbit a place
  // The cosine and sine of the place's declination, which every
  // projection of it needs.
  double cos_dec, sin_dec;
  BodyRecord place;
  OrbitElements orbit;
};

struct AsteroidPlaces {
  const ChartInfo* chart = nullptr;
  int32_t epoch = 0;
  int32_t mpcorb_epoch = 0;
  platform::FileStamp elements;
  double t = 0.0;
  double home[3] = {};
  double offset[3] = {};
  std::vector<int32_t> slot_of;  // by record index: the entry, or -1
  std::vector<PlacedAsteroid> entries;
};
AsteroidPlaces asteroid_places;

// Makes the kept places those of this moment: kept when they are, dropped
// when anything they were made for has changed.
void keep_places_for(const ChartInfo* chart, int32_t epoch, std::FILE* elements, const MinorBodyObserver& observer,
                     long count) {
  AsteroidPlaces& k = asteroid_places;
  const platform::FileStamp stamp = platform::file_stamp(elements);
  const bool same = k.chart == chart && k.epoch == epoch && k.mpcorb_epoch == chart->asteroid_epoch && stamp.present &&
                    platform::stamp_settled(stamp) && k.elements == stamp && k.t == observer.t &&
                    std::equal(observer.home, observer.home + 3, k.home) &&
                    std::equal(observer.offset, observer.offset + 3, k.offset);
  if (!same) {
    for (const PlacedAsteroid& e : k.entries)
      if (e.index >= 0 && e.index < static_cast<long>(k.slot_of.size())) k.slot_of[e.index] = -1;
    k.entries.clear();
    k.chart = chart;
    k.epoch = epoch;
    k.mpcorb_epoch = chart->asteroid_epoch;
    k.elements = stamp;
    k.t = observer.t;
    std::copy(observer.home, observer.home + 3, k.home);
    std::copy(observer.offset, observer.offset + 3, k.offset);
  }
  if (count > 0 && static_cast<long>(k.slot_of.size()) < count) k.slot_of.resize(count, -1);
}

// The kept entry of a record, or null when it has none yet.
PlacedAsteroid* kept_place(long index) {
  AsteroidPlaces& k = asteroid_places;
  if (index < 0 || index >= static_cast<long>(k.slot_of.size()) || k.slot_of[index] < 0) return nullptr;
  return &k.entries[k.slot_of[index]];
}

PlacedAsteroid* keep_place(const PlacedAsteroid& entry) {
  AsteroidPlaces& k = asteroid_places;
  if (entry.index < 0 || entry.index >= static_cast<long>(k.slot_of.size())) return nullptr;
  k.slot_of[entry.index] = static_cast<int32_t>(k.entries.size());
  k.entries.push_back(entry);
  return &k.entries.back();
}

}  // namespace

// ---------------------------------------------------------------- the pass

namespace {

// What the records of one asteroid pass share.
struct AsteroidPass {
  ChartInfo* chart;
  OutputDevice* dev;
  int mode;
  bool identify;
  int32_t epoch;
  long found_index = -1;
  DrawnAsteroids* list = nullptr;
  // Mode 1: the entry of each record drawn last, and whether it was drawn
  // anew; the last record the pass came to.
  long reached = -1;
  std::vector<long> entry_of = {};
  std::vector<bool> redrawn = {};
  ZoneField field = {};
  std::FILE* index = nullptr;
  std::FILE* elements = nullptr;
  MinorBodyObserver observer = {};
  double t = 0.0;
  FilterToken* filter = nullptr;
  int token_count = 0;
  bool early = false;
  int32_t limit = 0;
  // The index words read last, 20 records' worth.
  uint32_t words[20] = {};
  size_t have_words = 0;
  // The planets' discs that hide an asteroid behind them, as drawn before
  // the pass.
  BodyDiscs discs = {};
};

// The identify pass: the record of the remembered point under the click,
// -1 when there is none.
long identify_drawn_asteroid(ChartInfo* chart) {
  long found_index = -1;
  size_t n = 0;
  const DrawnAsteroid* e = drawn_asteroids(chart, &n);
  for (size_t k = 0; k < n; ++k) {
    if (hit_test_point(chart, e[k].x, e[k].y)) {
      found_index = e[k].index;
      chart->found.type = FOUND_ASTEROID;
      chart->found.hit_kind = 8;
      chart->found.number = e[k].index + 1;
    }
  }
  return found_index;
}

void index_drawn_entries(AsteroidPass& a) {
  const DrawnAsteroids* list = a.list;
  for (size_t k = 0; k < list->entries.size(); ++k) {
    const long index = list->entries[k].index;
    if (index < 0 || index >= asteroid_record_count) continue;
    if (static_cast<long>(a.entry_of.size()) <= index) a.entry_of.resize(index + 1, -1);
    a.entry_of[index] = static_cast<long>(k);
  }
  a.redrawn.assign(list->entries.size(), false);
}

// Whether the index puts record i in the field, bright enough.
bool index_says_visible(AsteroidPass& a, long i) {
  if (i % 20 == 0) {
    uint8_t raw[80];
    a.have_words = std::fread(raw, 4, 20, a.index);
    for (size_t k = 0; k < a.have_words; ++k) a.words[k] = get_u32le(raw + 4 * k);
  }
  uint32_t w = static_cast<size_t>(i % 20) < a.have_words ? a.words[i % 20] : 0;
  if (static_cast<int32_t>(w >> 24) > a.limit) w = 0;
  return a.observer.body == BODY_EARTH ? zone_word_in_field(w, a.field) : w != 0;
}

// The orbit from perihelion to aphelion must reach the band of the
// asteroid limits; a + a e is formed in 64 bits.
bool reaches_asteroid_limits(const ChartInfo* chart, uint32_t pa, uint32_t pe) {
  const uint64_t ae = static_cast<uint64_t>(std::trunc(static_cast<double>(pa) * pe * 1e-8));
  const uint32_t lower = chart->asteroid_limits[0], upper = chart->asteroid_limits[1];
  if (lower != 0 && pa < lower && static_cast<uint64_t>(pa) + ae < lower) return false;
  // An upper limit of 0, as mark files without limits hold it, is none
  // too: no orbit would pass it.
  return !(upper != 0 && upper != 0x7FFFFFFFu && pa > upper &&
           static_cast<int64_t>(pa) - static_cast<int64_t>(ae) > upper);
}

// A filter of the orbit's own values only, tested on the record before
// any position is computed.
bool passes_early_filter(const AsteroidPass& a, const uint8_t* record, uint32_t pa, uint32_t pe) {
  FilterVariables vars{};
  const double axis = ephix::unpack_semimajor_axis(pa), e = pe * 1e-8;
  vars.values[0] = axis;
  vars.values[1] = e;
  vars.values[2] = get_u32le(record + 20) * 1e-7;
  vars.values[3] = (1.0 - e) * axis;
  return evaluate_filter(a.filter, a.token_count, &vars) != 0;
}

// The asteroid's path from the motion-line days before to as many after.
void draw_motion_line(const AsteroidPass& a, const OrbitElements* o, const BodyRecord& place) {
  ChartInfo* chart = a.chart;
  int xs[2], ys[2];
  bool both = true;
  for (int k = 0; k < 2; ++k) {
    BodyRecord end{};
    const double at = a.t - place.distance * LIGHT_DAYS_PER_AU + (k ? 1 : -1) * chart->motion_line_days;
    if (compute_minor_body_position(o, at, &end) != 0) {
      both = false;
      break;
    }
    make_observer_relative(&end, a.observer.home, a.observer.offset);
    const double d[2] = {end.ra, end.dec};
    both = both && project_to_pixel(chart, d, &xs[k], &ys[k]) == 0;
  }
  if (both) {
    move_to(a.dev, xs[0], ys[0]);
    line_to(a.dev, xs[1], ys[1]);
  }
}

// The asteroid of record i placed at (x, y): made the current minor body
// (identify pass and list), else drawn and remembered (entry: its entry
// drawn last, mode 1).
void show_asteroid(AsteroidPass& a, long i, long entry, const OrbitElements& o, const BodyRecord& place,
                   const double radec[2], int x, int y) {
  ChartInfo* chart = a.chart;
  if (a.identify || a.mode == 2) {
    chart->found.ra = place.ra;
    chart->found.dec = place.dec;
    current_orbit = o;
    CURRENT_MINOR_BODY = place;
    set_current_asteroid(i + 1, a.epoch);
  }
  if (a.identify) return;
  draw_asteroid_mark(chart, i, x, y);
  // Remembered in its entry of the drawn list, its place packed straight
  // into it.
  DrawnAsteroid* drawn = nullptr;
  if (a.mode == 1 && entry >= 0) {
    drawn = &a.list->entries[entry];
    a.redrawn[entry] = true;
  } else if (a.mode == 0 && a.list) {
    drawn = &a.list->entries.emplace_back();
  }
  if (drawn) {
    drawn->index = static_cast<int32_t>(i);
    drawn->x = static_cast<int16_t>(std::clamp(x, -32767, 32767));
    drawn->y = static_cast<int16_t>(std::clamp(y, -32767, 32767));
    pack_ra_dec(&drawn->place, radec);
  }
  if (a.mode != 2 && chart->motion_line_days != 0.0 && a.dev) draw_motion_line(a, &o, place);
}

// Record i of the pass: tested, placed and shown; false when the element
// file or the kept places give out and the pass ends.
bool pass_asteroid(AsteroidPass& a, long i) {
  ChartInfo* chart = a.chart;
  bool visible = a.index ? index_says_visible(a, i) : true;
  if (i == 718 && numbered_asteroid_count < 12657) visible = false;
  long entry = -1;
  if (a.mode == 1) {
    // Every asteroid drawn last is erased at its old point, also one
    // that the index now leaves out; only those are drawn anew.
    entry = i < static_cast<long>(a.entry_of.size()) ? a.entry_of[i] : -1;
    if (entry < 0) visible = false;
    else draw_asteroid_mark(chart, i, a.list->entries[entry].x, a.list->entries[entry].y);
  }
  if (a.identify && i != a.found_index) visible = false;
  if (!visible) return true;
  PlacedAsteroid* kept = kept_place(i);
  if (!kept) {
    PlacedAsteroid fresh{};
    fresh.index = i;
    if (std::fseek(a.elements, 24L * i + 6, SEEK_SET) != 0 ||
        std::fread(fresh.record, 1, sizeof fresh.record, a.elements) != sizeof fresh.record)
      return false;
    kept = keep_place(fresh);
    if (!kept) return false;
  }
  const uint8_t* record = kept->record;
  const uint32_t pa = get_u32le(record + 4), pe = get_u32le(record + 8);
  if (pe > 98000000u) return true;
  if (a.mode != 2 && !reaches_asteroid_limits(chart, pa, pe)) return true;
  if (a.early && !passes_early_filter(a, record, pa, pe)) return true;
  if (!kept->computed) {
    // First time at this moment: the orbit and its place.
    kept->computed = true;
    kept->orbit.kind = 1;
    kept->unpacked = ephix::unpack_asteroid_record(record, a.epoch + 0.5, &kept->orbit) == 0;
    kept->placed = kept->unpacked && place_minor_body(&kept->orbit, a.t, a.observer, &kept->place);
    if (kept->placed) {
      kept->cos_dec = std::cos(kept->place.dec);
      kept->sin_dec = std::sin(kept->place.dec);
    }
  }
  if (!kept->unpacked || !kept->placed) return true;
  // The kept orbit and place are read where they are: most asteroids of a
  // whole-sky chart are tested and drawn without copying either.
  const BodyRecord& place = kept->place;
  const double radec[2] = {place.ra, place.dec};
  int x = 0, y = 0;
  const int projected = project_to_pixel_with_dec_terms(chart, radec, kept->cos_dec, kept->sin_dec, &x, &y);
  if (a.mode != 2 && (projected != 0 || x < 0 || y < 0 || x > chart->width || y > chart->height)) return true;
  if (a.discs.at(x, y, place.distance) >= 0) return true;
  if (a.filter && !a.early) {
    FilterVariables vars{};
    orbit_filter_variables(&kept->orbit, place.distance, radec, &vars);
    if (evaluate_filter(a.filter, a.token_count, &vars) == 0) return true;
  }
  if (chart->asteroid_epoch && a.limit < 999) {
    // The magnitude from the name record's H and G, on a copy of the orbit.
    OrbitElements o = kept->orbit;
    char name[50];
    read_asteroid_name_record(chart, name, i);
    o.abs_magnitude = std::atof(name);
    o.slope = std::strlen(name) > 5 ? std::atof(name + 5) : 0.15;
    if (std::trunc(10.0 * get_minor_body_magnitude(&o, &place)) > a.limit) return true;
    show_asteroid(a, i, entry, o, place, radec, x, y);
    return true;
  }
  show_asteroid(a, i, entry, kept->orbit, place, radec, x, y);
  return true;
}

// An asteroid erased and not drawn again is no longer on the chart; one
// the pass did not come to (stopped) still is.
void drop_erased_entries(AsteroidPass& a) {
  DrawnAsteroids* list = a.list;
  size_t kept = 0;
  for (size_t k = 0; k < list->entries.size(); ++k)
    if ((k < a.redrawn.size() && a.redrawn[k]) || list->entries[k].index > a.reached)
      list->entries[kept++] = list->entries[k];
  list->entries.resize(kept);
}

}  // namespace

int draw_asteroids(ChartInfo* chart, double jd, int mode) {
  if (mode == -1) {
    free_drawn_list(chart);
    if (asteroid_places.chart == chart) asteroid_places = AsteroidPlaces{};
    return 0;
  }
  const char* setting = get_setting("ASTFILTER");
  const std::string filter_text = setting ? setting : "";
  if (!filter_text.empty() && filter_text[0] == 'b') return 0;
  const int32_t epoch = chart->asteroid_epoch ? chart->asteroid_epoch : epoch_block(jd, 0);
  if (epoch == 0 || (!chart->asteroid_epoch && epoch_block(jd, 1) == 0)) return -1;
  AsteroidPass a = {
      .chart = chart,
      .dev = chart->device,
      .mode = mode,
      .identify = chart->identify_pass != 0 && mode != 2,
      .epoch = epoch,
  };
  OutputDevice* dev = a.dev;

  // The identify pass tests the remembered points and then computes the
  // found asteroid alone.
  if (a.identify) {
    a.found_index = identify_drawn_asteroid(chart);
    if (a.found_index < 0) return 0;
  }
  a.list = drawn_list(chart);
  if (mode == 0 && !a.identify) {
    free_drawn_list(chart);
    a.list = new DrawnAsteroids;
    a.list->entries.reserve(10);
    chart->asteroid_list = a.list;
  }
  if (mode == 1 && a.list) index_drawn_entries(a);
  if (mode == 1 && dev) {
    set_xor_mode(dev, 1);
    set_text_background(dev, 2);
  }

  a.field = asteroid_zone_field(chart);
  a.index = chart->asteroid_epoch ? build_mpcorb_index(chart, static_cast<int32_t>(jd)) : open_ast_file(jd, 1, 0);
  if (!a.index || mode == 2) a.field = ZoneField{0, ZONE_LONGITUDE_BINS, 0, 64};

  minor_body_observer(chart, jd, &a.observer);
  a.t = a.observer.t;

  a.elements = open_ast_file(epoch, 0, chart->asteroid_epoch);
  if (a.elements) keep_places_for(chart, epoch, a.elements, a.observer, asteroid_record_count);
  a.filter = !a.elements || filter_text.empty() ? nullptr : compile_filter(filter_text.c_str(), &a.token_count);
  a.early = a.filter && filter_text.find_first_of("dxy") == std::string::npos;
  if (a.elements) {
    if (a.index) std::fseek(a.index, 4, SEEK_SET);
    const long count = asteroid_record_count;
    a.limit =
        mode == 2 ? chart->list_mag_limit : sky_magnitude_limit(chart, class_magnitude_limit(chart, CLASS_ASTEROIDS));
    for (long i = 0; i < count; ++i) {
      if (i % 50 == 0 && poll_abort(chart)) break;
      a.reached = i;
      if (!pass_asteroid(a, i)) break;
    }
    std::fclose(a.elements);
  }
  if (a.index) std::fclose(a.index);
  if (mode == 1 && a.list) drop_erased_entries(a);
  if (mode == 1 && dev) {
    set_xor_mode(dev, 0);
    set_text_background(dev, 0);
  }
  if (a.filter) MEM_FREE(a.filter);
  read_asteroid_name_record(chart, nullptr, 0);
  return 0;
}
