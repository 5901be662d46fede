// The body table and the body positions: every theory chosen by body number
// and precision, the light-time passes and the observer's place.
#include "solar/positions/body_positions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "engine/chart/chart.h"
#include "engine/pipeline/redraw.h"
#include "engine/files/data_files.h"
#include "engine/files/theory_buffer.h"
#include "engine/runtime/trace.h"
#include "engine/services/moving_bodies.h"
#include "engine/sky/apparent_places.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "ephix/file_cache.h"
#include "platform/files/paths.h"
#include "solar/positions/body_services.h"
#include "solar/positions/planet_satellite_tables.h"

// ---------------------------------------------------------------- the fixed table

const int BODY_PARENT[BODY_COUNT] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,        // Sun, Mercury .. Pluto
    3,                                   // Moon
    5, 5, 5, 5,                          // Galilean satellites
    6, 6, 6, 6, 6, 6, 6, 6,              // Saturn I-VIII
    7, 7, 7, 7, 7,                       // Uranus I-V
    4, 4,                                // Phobos, Deimos
    8,                                   // Triton
    9,                                   // Pluto's moon
    5, 5, 5, 5, 5, 5, 5, 5,              // Jupiter 506-513
    6,                                   // Saturn 609
    7, 7,                                // Uranus 716, 717
    8,                                   // Neptune 802
    7, 7, 7,                             // Uranus 718-720
    5, 5, 5, 5,                          // Jupiter 505, 514-516
    6, 6, 6, 6,                          // Saturn 615-618
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,     // Uranus 706-715, 718
    8, 8, 8, 8, 8, 8,                    // Neptune 803-808
    5,                                   // Jupiter 517
    6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6,  // Saturn 619-630
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,     // Jupiter 518-528
};

const double BODY_RADIUS_M[BODY_COUNT] = {
    695992000, 2439000, 6051000, 6378140, 3393000, 71492000, 60268000, 25559000, 24764000, 1195000,         // 0-9
    1737400,                                                                                                // 10
    1821300,   1565000, 2634000, 2403000,                                                                   // 11-14
    198600,    249400,  525000,  560000,  765000,  2575000,  170000,   718000,                              // 15-22
    580000,    595000,  800000,  775000,  240000,                                                           // 23-27
    10000,     7000,    1352600, 593000,                                                                    // 28-31
    90000,     40000,   15000,   15000,   10000,   15000,    10000,    8000,                                // 32-39
    110000,    40000,   80000,   170000,  30000,   18000,    30000,                                         // 40-46
    86200,     50000,   10000,   20000,                                                                     // 47-50
    16000,     50100,   41900,   10000,                                                                     // 51-54
    13000,     15000,   21000,   31000,   27000,   42000,    54000,    27000,    33000,    77000,   13000,  // 55-65
    208000,    96000,   74000,   79000,   40000,   29000,                                                   // 66-71
    15000,                                                                                                  // 72
    10000,     12500,   22500,   8000,    8500,    7000,     3500,     4000,     3500,     5000,    15000,
    3500,                                                                                                  // 73-84
    15000,     12000,   12000,   8000,    10000,   8000,     1400,     12000,    12000,    10000,   8000,  // 85-95
};

const double BODY_SYSTEM_EXTENT[BODY_COUNT] = {
    0,        10000,    10000,    500000,   40000,    35000000, 35000000, 35000000, 35000000, 500000,         // 0-9
    500000,                                                                                                   // 10
    3000000,  3000000,  3000000,  3000000,                                                                    // 11-14
    3000000,  3000000,  3000000,  3000000,  3000000,  3000000,  3000000,  3000000,                            // 15-22
    3000000,  3000000,  3000000,  3000000,  3000000,                                                          // 23-27
    40000,    40000,    3000000,  3000000,                                                                    // 28-31
    15000000, 15000000, 30000000, 30000000, 15000000, 30000000, 30000000, 15000000,                           // 32-39
    30000000, 30000000, 30000000, 30000000, 30000000, 30000000, 30000000,                                     // 40-46
    300000,   300000,   300000,   300000,                                                                     // 47-50
    160000,   160000,   160000,   160000,                                                                     // 51-54
    90000,    90000,    90000,    90000,    90000,    90000,    90000,    90000,    90000,    90000,  90000,  // 55-65
    125000,   125000,   125000,   125000,   125000,   125000,                                                 // 66-71
    30000000,                                                                                                 // 72
    35000000, 35000000, 35000000, 35000000, 35000000, 35000000,                                               // 73-78
    35000000, 35000000, 35000000, 35000000, 35000000, 35000000,                                               // 79-84
    35000000, 35000000, 35000000, 35000000, 35000000, 35000000,                                               // 85-90
    35000000, 35000000, 35000000, 35000000, 35000000,                                                         // 91-95
};

const double BODY_FLATTENING[9] = {0, 0, 0, 0.00335364, 0.0064763, 0.064763, 0.0979624, 0.0229273, 0.0171};

double body_flattening(int body) {
  return body >= BODY_SUN && body <= BODY_LAST_PLANET ? BODY_FLATTENING[body] : 0.0;
}

int tabulated_file_number(int body) {
  static const int kSmallOuter[7] = {609, 716, 717, 802, 718, 719, 720};
  if (body >= 32 && body <= 39) return body + 474;
  if (body >= 40 && body <= 46) return kSmallOuter[body - 40];
  if (body == 72) return 517;
  if (body >= 73 && body <= 84) return body + 546;
  if (body >= 85 && body <= 95) return body + 433;
  return 0;
}

int library_satellite_id(int body) {
  // Body 65 carries id 718 like body 44: the two take it from different
  // sources (this theory and the tabulated file).
  static const uint16_t kIds[25] = {505, 514, 515, 516, 615, 616, 617, 618, 706, 707, 708, 709, 710,
                                    711, 712, 713, 714, 715, 718, 808, 807, 805, 806, 804, 803};
  return is_satellite_by_id(body) ? kIds[body - BODY_FIRST_BY_ID] : 0;
}

bool tabulated_file_folder(int number, std::string& folder) {
  char name[24];
  std::snprintf(name, sizeof(name), "%d.b32", number);
  const std::string in_jsats = std::string("jsats\\") + name;
  auto opens = [](const std::string& path) {
    std::FILE* file = platform::open_file(path, "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
  };
  if (opens(in_jsats)) {
    folder = "jsats\\";
    return true;
  }
  if (opens(std::string("cache\\") + name)) {
    folder = "cache\\";
    return true;
  }
  if (opens(name)) {
    folder.clear();
    return true;
  }
  std::string data;
  for (int n = 0; get_data_dir(data, n) == 0; ++n) {
    for (const std::string& prefix : {data, data + "jsats\\"}) {
      std::FILE* file = platform::open_file(prefix + name, "rb");
      if (!file) continue;
      std::fseek(file, 0, SEEK_END);
      const long size = std::ftell(file);
      std::fclose(file);
      if (size >= 0 && size < CACHE_SIZE_LIMIT) {
        if (auto cache = platform::map_path("cache")) ::mkdir(cache->c_str(), 0777);
        if (copy_file(std::string("cache\\") + name, prefix + name) == 0) {
          folder = "cache\\";
          return true;
        }
      }
      folder = prefix;
      return true;
    }
  }
  return false;
}

namespace {

// ---------------------------------------------------------------- the observer a record was made for

// The records are shared by all charts; a record made for one observer is
// not valid for another at the same moment (its light time differs).
struct ObserverKey {
  const ChartInfo* chart;
  int32_t home_body;
  int32_t geocentric;
  double longitude;
  double latitude;
  double height;
  char object[sizeof(ChartInfo::home_object_name)];
  // The theories asked for: a record of the short series serves no chart
  // that asks for the full ones, and the other way round.
  bool precise;
};

ObserverKey record_keys[BODY_COUNT];

ObserverKey observer_key(const ChartInfo* chart) {
  ObserverKey key{};
  key.chart = chart;
  key.home_body = chart->home_body;
  key.geocentric = chart->geocentric != 0;
  key.longitude = chart->site_longitude;
  key.latitude = chart->site_latitude;
  key.height = chart->site_height;
  std::memcpy(key.object, chart->home_object_name, sizeof(key.object));
  key.object[sizeof(key.object) - 1] = '\0';
  key.precise = (chart->planet_flags & PLANET_HIGH_PRECISION) != 0;
  return key;
}

bool same_observer(const ObserverKey& a, const ObserverKey& b) {
  return a.chart == b.chart && a.home_body == b.home_body && a.geocentric == b.geocentric &&
         a.longitude == b.longitude && a.latitude == b.latitude && a.height == b.height && a.precise == b.precise &&
         a.object[0] == b.object[0] &&
         (a.object[0] == '\0' || std::strcmp(a.object, b.object) == 0);
}

// ---------------------------------------------------------------- the Galilean cache

struct GalileanCache {
  bool valid;
  double date;  // TD of the vectors
  double vectors[4][3];
};

GalileanCache galilean_cache{};

// ---------------------------------------------------------------- helpers

constexpr double kArcsecondsToRadians = angles::RADIANS_PER_ARCSECOND;

int observer_body(const ChartInfo* chart) {
  const int o = chart->home_body;
  return o >= 0 && o < BODY_COUNT ? o : BODY_EARTH;
}

double length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Longitude, latitude and radius of a rectangular vector (all 0 for the
// zero vector).
void set_spherical(BodyRecord* record, const double v[3]) {
  const double r = length(v);
  if (r == 0.0 || !std::isfinite(r)) {
    record->ecliptic_lon = record->ecliptic_lat = record->r = 0.0;
    return;
  }
  record->ecliptic_lon = std::atan2(v[1], v[0]);
  record->ecliptic_lat = ephix::arc_sine(v[2] / r);
  record->r = r;
}

// Where each tabulated file was found (or that it was found nowhere), for as
// long as the working folder and the data-folder list stay the same: a
// table of 96 bodies computed for each new date would otherwise search the
// folders for 39 files twice a date.
struct FolderLookup {
  bool found;
  std::string folder;
};
std::string lookup_context;
std::map<int, FolderLookup> folder_lookups;

bool known_tabulated_folder(int number, std::string& folder, bool search_again) {
  char cwd[4096];
  std::string context = ::getcwd(cwd, sizeof(cwd)) ? cwd : "";
  context += '\n';
  context += DATA_DIR_LIST;
  if (context != lookup_context) {
    folder_lookups.clear();
    lookup_context = context;
  }
  auto known = folder_lookups.find(number);
  if (known == folder_lookups.end() || search_again) {
    FolderLookup lookup;
    lookup.found = tabulated_file_folder(number, lookup.folder);
    known = folder_lookups.insert_or_assign(number, lookup).first;
  }
  folder = known->second.folder;
  return known->second.found;
}

// The satellite vector of a tabulated file (AU, equatorial J2000); the
// reader's result (2 when the file is found nowhere).
int tabulated_vector(int number, double t, double out[3]) {
  out[0] = out[1] = out[2] = 0.0;
  std::string folder;
  if (!known_tabulated_folder(number, folder, false)) return 2;
  int result = jsat_positions(number, t, 32, out, folder.c_str());
  if (result == 2) {
    // The file went away where it was found (the cache folder is emptied at
    // shutdown, a data folder may go): look once more.
    if (!known_tabulated_folder(number, folder, true)) return 2;
    result = jsat_positions(number, t, 32, out, folder.c_str());
  }
  if (result != 0 && result != 5) out[0] = out[1] = out[2] = 0.0;
  return result;
}

// The truncated planetary series: L, B, R of planet 1..8.
void truncated_planet(int body, double T, double threshold, BodyRecord* record) {
  const uint8_t* buffer = EPHIX_DATA_HANDLE;
  record->ecliptic_lon = ephix::vsop87_truncated(buffer, body, 0, T, threshold);
  record->ecliptic_lat = ephix::vsop87_truncated(buffer, body, 1, T, threshold);
  record->r = ephix::vsop87_truncated(buffer, body, 2, T, threshold);
}

// The whole planetary series with the correction to the FK5 frame; false
// when the series cannot be read.
bool full_planet(int body, double T, BodyRecord* record) {
  double lbr[3];
  // The working copy is made when the series finds no file (every planet of
  // every date asks, and the copy is there after the first).
  int status = ephix::vsop87_full(nullptr, body, lbr, T);
  if (status == -1) {
    copy_from_data_path("vsop\\big_vsop.bin");
    status = ephix::vsop87_full(nullptr, body, lbr, T);
  }
  if (status != 0) return false;
  const double L = lbr[0], B = lbr[1];
  const double l1 = L - (1.397 * T + 0.00031 * T * T) * angles::RADIANS_PER_DEGREE;
  const double dL = -0.09033 + 0.03916 * (std::cos(l1) + std::sin(l1)) * std::tan(B);
  const double dB = 0.03916 * (std::cos(l1) - std::sin(l1));
  record->ecliptic_lon = L + dL * kArcsecondsToRadians;
  record->ecliptic_lat = B + dB * kArcsecondsToRadians;
  record->r = lbr[2];
  return true;
}

}  // namespace

void reset_galilean_cache() { galilean_cache = GalileanCache{}; }

// ---------------------------------------------------------------- positions

namespace {

// The precession of the date, shared by every body of one date (and made
// anew when a delta T override changes its dynamical time).  The date's
// dynamical time is kept with it: every body of a chart asks for the same
// date ten times and more, and delta T changes only with the override.
struct DateFrame {
  bool valid = false;
  double td, T0;
  double m[3][3];
};

double dynamical_time_of(double jd) {
  static struct {
    bool valid = false;
    double jd, td;
    unsigned changes;
  } last;
  const unsigned changes = ephix::delta_t_changes();
  if (!last.valid || last.jd != jd || last.changes != changes) {
    last.td = jd + ephix::delta_t(jd) / epochs::SECONDS_PER_DAY;
    last.jd = jd;
    last.changes = changes;
    last.valid = true;
  }
  return last.td;
}

const DateFrame& date_frame_of(double jd) {
  static DateFrame date_frame;
  if (const double td = dynamical_time_of(jd); !date_frame.valid || date_frame.td != td) {
    date_frame.td = td;
    date_frame.T0 = (date_frame.td - epochs::J2000_JD) / epochs::DAYS_PER_JULIAN_CENTURY;
    ephix::precession_matrix(2000.0 + 100.0 * date_frame.T0, 2000.0, date_frame.m);
    date_frame.valid = true;
  }
  return date_frame;
}

// What a body's theory gives: the record's ecliptic longitude, latitude and
// distance (of the date's ecliptic, or of J2000's), or a satellite's
// planet-centred vector, AU, ecliptic.
struct BodySource {
  bool j2000_source = false;  // the longitude and latitude are of the ecliptic of J2000
  bool satellite_vector = false;
  double v[3] = {0.0, 0.0, 0.0};
};

// A major planet (1..8) at t: with the full theories the PS-1996 series
// (the Earth less the Moon's share of the barycentre), else the whole
// planetary series; else, or when those fail, the truncated series.
void major_planet(int body, double t, double T, double threshold, bool full, const DateFrame& f, BodyRecord* record) {
  bool done = false;
  if (full) {
    double p[3];
    if (get_ps1996_position(body, t, p) == 0) {
      bool ok = true;
      if (body == BODY_EARTH) {
        double moon[3];
        ok = get_elp82_moon(T, moon) == 0;
        for (int k = 0; k < 3 && ok; ++k) p[k] -= moon[k] * EARTH_FROM_BARYCENTRE_PER_KM;
      }
      if (ok) {
        convert_j2000_to_date(p, f.m, f.T0, record);
        done = true;
      }
    }
    if (!done) done = full_planet(body, T, record);
  }
  if (!done) truncated_planet(body, T, threshold, record);
}

// Pluto at t: the PS-1996 series with the full theories, else its own
// series (of J2000's ecliptic).
void pluto_place(double t, double T, double threshold, bool full, const DateFrame& f, BodyRecord* record,
                 BodySource* source) {
  double p[3];
  if (full && get_ps1996_position(9, t, p) == 0) {
    convert_j2000_to_date(p, f.m, f.T0, record);
    return;
  }
  double lbr[3];
  ephix::pluto_position(EPHIX_DATA_HANDLE, lbr, T, static_cast<int>(threshold));
  record->ecliptic_lon = lbr[0];
  record->ecliptic_lat = lbr[1];
  record->r = lbr[2];
  source->j2000_source = true;
}

// The Moon at t: ELP-82 with the full theories, else the short series;
// seen from the Earth less its annual aberration.
void moon_place(ChartInfo* chart, double t, double T, bool full, const DateFrame& f, BodyRecord* record) {
  double p[3];
  if (full && get_elp82_moon(T, p) == 0) {
    convert_j2000_to_date(p, f.m, f.T0, record);
  } else {
    ephix::MoonArguments arguments;
    ephix::moon_arguments(T, &arguments);
    double km = 0.0;
    record->ecliptic_lat = ephix::moon_latitude(&arguments) * angles::RADIANS_PER_DEGREE;
    record->ecliptic_lon = ephix::moon_longitude(&arguments, &km) * angles::RADIANS_PER_DEGREE;
    record->r = km;
  }
  if (observer_body(chart) == BODY_EARTH) {
    const double place[2] = {record->ecliptic_lon, record->ecliptic_lat};
    double correction[2];
    annual_aberration(t, place, correction);
    record->ecliptic_lon -= correction[0];
    record->ecliptic_lat -= correction[1];
  }
  record->r *= AU_PER_KM;
}

// Galilean satellite 11..14 at t, Jupiter-centred, from the four computed
// once a date.
void galilean_vector(int body, double t, double v[3]) {
  if (!galilean_cache.valid || galilean_cache.date != t) {
    if (ephix::galilean_satellites(t, galilean_cache.vectors, 15, 0) == 0) {
      galilean_cache.valid = true;
      galilean_cache.date = t;
    } else {
      galilean_cache.valid = false;
      for (auto& vector : galilean_cache.vectors) vector[0] = vector[1] = vector[2] = 0.0;
    }
  }
  for (int k = 0; k < 3; ++k) v[k] = galilean_cache.vectors[body - BODY_FIRST_GALILEAN][k] * AU_PER_JUPITER_RADIUS;
}

// Any body but the Sun at t, from its own theory.
BodySource body_source(ChartInfo* chart, int body, double t, double T, double threshold, bool full,
                        const DateFrame& f, BodyRecord* record) {
  BodySource source;
  double* v = source.v;
  if (is_planet(body)) {
    major_planet(body, t, T, threshold, full, f, record);
  } else if (body == BODY_PLUTO) {
    pluto_place(t, T, threshold, full, f, record, &source);
  } else if (body == BODY_MOON) {
    moon_place(chart, t, T, full, f, record);
  } else if (is_galilean_satellite(body)) {
    galilean_vector(body, t, v);
    source.satellite_vector = true;
  } else if (const int number = tabulated_file_number(body)) {
    const int result = tabulated_vector(number, t, v);
    ephix::rotate_vector_about_x(v, -OBLIQUITY_J2000);
    record->file_missing = result != 0;
    source.j2000_source = true;
    source.satellite_vector = true;
  } else if (is_satellite_by_id(body)) {
    ephix::satellite_by_id(t, library_satellite_id(body), v);
    ephix::rotate_vector_about_x(v, -OBLIQUITY_J2000);
    for (int k = 0; k < 3; ++k) v[k] *= AU_PER_KM;
    source.j2000_source = true;
    source.satellite_vector = true;
  } else if (is_saturn_series_satellite(body)) {
    ephix::saturn_satellite(t, v, body - BODY_FIRST_SATURN_SERIES, 0);
    source.satellite_vector = true;
  } else {
    ephix::satellite_by_index(body - BODY_FIRST_BY_INDEX, t, v);
    ephix::multiply_matrix_transpose_vector(f.m, v, v);
    ephix::rotate_vector_about_x(v, -ephix::mean_obliquity(f.T0));
    source.satellite_vector = true;
  }
  return source;
}

// The record's equatorial J2000 position from its ecliptic place (of J2000
// or of the date), added to its parent's.
void set_j2000_position(int body, bool j2000_source, const DateFrame& f, BodyRecord* record) {
  const int parent = BODY_PARENT[body];
  double p[3];
  ephix::unit_vector(record->ecliptic_lon, record->ecliptic_lat, p);
  for (double& c : p) c *= record->r;
  if (j2000_source) {
    ephix::rotate_vector_about_x(p, OBLIQUITY_J2000);
  } else {
    ephix::rotate_vector_about_x(p, ephix::mean_obliquity(f.T0));
    ephix::multiply_matrix_vector(f.m, p, p);
  }
  if (parent != 0) {
    for (int k = 0; k < 3; ++k) p[k] += body_table[parent].position[k];
    record->r = length(p);
    if (body_table[parent].computed_pass < record->computed_pass)
      record->computed_pass = body_table[parent].computed_pass;
  }
  for (int k = 0; k < 3; ++k) record->position[k] = p[k];
}

}  // namespace

int compute_body_position(ChartInfo* chart, int body, double jd, int pass) {
  if (!body_table || body < 0 || body >= BODY_COUNT) return 0;
  BodyRecord* record = &body_table[body];
  record->body = body;
  const ObserverKey key = observer_key(chart);
  if (record->computed_jd == jd && pass <= record->computed_pass && same_observer(record_keys[body], key)) return 0;
  record_keys[body] = key;
  record->computed_jd = jd;
  record->computed_pass = pass;
  // The theory files are looked at once for all the bodies of one date: a
  // new date, or the observer's own record made again (the records were
  // cleared, or the observer changed), starts a new round of looks.
  static uint64_t look_round = 0;
  static double look_round_jd = 0.0;
  if (jd != look_round_jd || body == observer_body(chart)) {
    ++look_round;
    look_round_jd = jd;
  }
  const ephix::FileLookRound files(look_round);

  const DateFrame& f = date_frame_of(jd);
  const int parent = BODY_PARENT[body];
  double t = f.td;
  if (pass == BODY_PASS_ROUGH && parent != 0) t -= body_table[parent].distance * LIGHT_DAYS_PER_AU;
  if (pass == BODY_PASS_PRECISE) t -= record->distance * LIGHT_DAYS_PER_AU;
  const double T = (t - epochs::J2000_JD) / epochs::DAYS_PER_JULIAN_CENTURY;
  for (int k = 0; k < 3; ++k) record->position[k] = 0.0;
  record->ra = record->dec = 0.0;
  record->file_missing = 0;

  const bool precise = (chart->planet_flags & PLANET_HIGH_PRECISION) != 0;
  const bool full = precise && pass == BODY_PASS_PRECISE;
  double threshold = pass == BODY_PASS_ROUGH ? (body == BODY_PLUTO ? 1000.0 : 1000000.0) : 0.0;
  if (precise && is_planet(body)) threshold = 0.0;

  if (body == BODY_SUN) {
    record->ecliptic_lon = record->ecliptic_lat = record->r = 0.0;
    record->computed_pass = BODY_PASS_PRECISE;
    return 0;
  }
  const BodySource source = body_source(chart, body, t, T, threshold, full, f, record);
  if (source.satellite_vector) {
    set_spherical(record, source.v);
    if (record->r < SATELLITE_ONE_PASS_AU) record->computed_pass = BODY_PASS_PRECISE;
  }
  set_j2000_position(body, source.j2000_source, f, record);
  return 0;
}

namespace {

// The direction of the last relative vector of each record of the table:
// every body of a chart's date passes the Sun's and the Earth's records
// again with the same vector, whose distance and direction are then copied
// instead of computed anew.
struct RelativePlace {
  bool valid = false;
  double relative[3], distance, ra, dec;
};
RelativePlace relative_places[BODY_COUNT];

// The distance and direction of the record's relative vector.
void set_relative_place(BodyRecord* record) {
  record->distance = length(record->relative);
  if (record->distance == 0.0 || !std::isfinite(record->distance)) {
    record->ra = record->dec = 0.0;
    return;
  }
  record->ra = angles::wrap_two_pi(-std::atan2(record->relative[1], record->relative[0]));
  record->dec = ephix::arc_sine(record->relative[2] / record->distance);
}

}  // namespace

void make_observer_relative(BodyRecord* record, const double body_position[3], const double offset[3]) {
  for (int k = 0; k < 3; ++k) record->relative[k] = record->position[k] - (body_position[k] + offset[k]);
  const bool in_table = body_table && record >= body_table && record < body_table + BODY_COUNT;
  RelativePlace* last = in_table ? &relative_places[record - body_table] : nullptr;
  if (last && last->valid && last->relative[0] == record->relative[0] && last->relative[1] == record->relative[1] &&
      last->relative[2] == record->relative[2]) {
    record->distance = last->distance;
    record->ra = last->ra;
    record->dec = last->dec;
    return;
  }
  set_relative_place(record);
  if (last) {
    last->valid = true;
    for (int k = 0; k < 3; ++k) last->relative[k] = record->relative[k];
    last->distance = record->distance;
    last->ra = record->ra;
    last->dec = record->dec;
  }
}

int get_ps1996_position(int body, double jd, double out[3]) {
  out[0] = out[1] = out[2] = 0.0;
  // A planet the series file was seen not to hold: no need to look at the
  // file for it at every date.
  if (!ephix::ps1996_may_hold("ps_1996.dat", body)) return -2;
  ephix::Ps1996Series* series = ephix::ps1996_open("ps_1996.dat", jd, body);
  // The file holds no planet but Pluto: an open that gave null for one
  // found the file all the same, and it need not be looked for again.
  if (!series && !ephix::ps1996_file_found("ps_1996.dat")) {
    copy_from_data_path("vsop\\ps_1996.dat");
    series = ephix::ps1996_open("ps_1996.dat", jd, body);
  }
  if (!series) return -2;
  const int status = ephix::ps1996_evaluate(jd, series, out, 0);
  ephix::ps1996_free(series);
  return status;
}

int convert_j2000_to_date(const double v[3], const double (*m)[3], double T, BodyRecord* record) {
  double w[3] = {v[0], v[1], v[2]};
  if (m) ephix::multiply_matrix_transpose_vector(m, w, w);
  ephix::rotate_vector_about_x(w, -ephix::mean_obliquity(T));
  set_spherical(record, w);
  return 0;
}

int get_elp82_moon(double T, double out[3]) {
  int status = ephix::elp82_moon("elp82.dat", T, 0, 0, out);
  if (status == -1) {
    copy_from_data_path("vsop\\elp82.dat");
    status = ephix::elp82_moon("elp82.dat", T, 0, 0, out);
  }
  if (status == 0) ephix::rotate_vector_about_x(out, OBLIQUITY_J2000);
  return status;
}

// ---------------------------------------------------------------- the observer and one body

namespace {

// The observer relative to the centre of the body it stands on, AU, J2000:
// a site of the chart's latitude, longitude and height on an ellipsoid of
// that equatorial radius and flattening, or the object it rides on; then
// the moving viewpoint's offset.
void observer_on_ellipsoid(ChartInfo* chart, double jd, double radius_m, double flattening, double out[3]) {
  out[0] = out[1] = out[2] = 0.0;
  // The object the observer rides on is placed at the library's root, which
  // puts that function into the moving-body table.
  MOVING_BODIES.get_observer_object_loc(chart, jd, out);
  // The site's place of the last date asked for: a chart asks for every
  // body at one date, and the frame of the observer's body is the dearest
  // part of a body's position.
  static struct {
    bool valid = false;
    double jd, latitude, longitude, height;
    int body;
    double site[3];
  } last_site;
  if (!chart->geocentric && out[0] == 0.0 && out[1] == 0.0 && out[2] == 0.0 && last_site.valid && last_site.jd == jd &&
      last_site.body == observer_body(chart) && last_site.latitude == chart->site_latitude &&
      last_site.longitude == chart->site_longitude && last_site.height == chart->site_height) {
    for (int c = 0; c < 3; ++c) out[c] = last_site.site[c];
  } else if (!chart->geocentric && out[0] == 0.0 && out[1] == 0.0 && out[2] == 0.0) {
    const int o = observer_body(chart);
    const double R = radius_m;
    const double h = chart->site_height / R;
    const double k = 1.0 - flattening;
    const double phi = chart->site_latitude;
    const double u = std::cos(phi) > 0.0 ? std::atan(k * std::tan(phi)) : phi;
    const double A = (std::cos(u) + h * std::cos(phi)) * R * AU_PER_METRE;
    const double B = (k * std::sin(u) + h * std::sin(phi)) * R * AU_PER_METRE;
    double m[3][3];
    // On the Earth the site takes the frame the satellites' positions reach
    // J2000 through (precession, nutation and the Earth's rotation), so
    // that a satellite seen from a few hundred kilometres comes out where
    // it is; the mean rotation model of other uses is hundreds of metres off.
    if (o == BODY_EARTH) ephix::earth_axes(jd, m);
    else if (ephix::body_orientation(o, 0, jd, m) != 0) ephix::identity_matrix(m);
    ephix::rotate_matrix_rows(m, 0, 1, chart->site_longitude);
    for (int c = 0; c < 3; ++c) out[c] = A * m[0][c] + B * m[2][c];
    last_site.valid = true;
    last_site.jd = jd;
    last_site.body = o;
    last_site.latitude = chart->site_latitude;
    last_site.longitude = chart->site_longitude;
    last_site.height = chart->site_height;
    for (int c = 0; c < 3; ++c) last_site.site[c] = out[c];
  }
  advance_observer_offset(chart, jd);
  for (int c = 0; c < 3; ++c) out[c] += chart->view_offset[c];
}

}  // namespace

int get_observer_loc(ChartInfo* chart, double jd, double out[3]) {
  const int o = observer_body(chart);
  observer_on_ellipsoid(chart, jd, BODY_RADIUS_M[o], body_flattening(o), out);
  return 0;
}

int get_satellite_observer_loc(ChartInfo* chart, double jd, double out[3]) {
  const int o = observer_body(chart);
  if (o == BODY_EARTH) observer_on_ellipsoid(chart, jd, WGS84_EQUATORIAL_RADIUS_M, WGS84_FLATTENING, out);
  else observer_on_ellipsoid(chart, jd, BODY_RADIUS_M[o], body_flattening(o), out);
  return 0;
}

int get_planet_loc(ChartInfo* chart, int body, double jd, double out[2]) {
  out[0] = out[1] = 0.0;
  if (body < 0 || body >= BODY_COUNT) return 0;
  // The engine makes the records with its first chart; without them there
  // is nothing to compute into.
  if (!body_table) return 0;
  const int o = observer_body(chart);
  const int po = BODY_PARENT[o];
  const int pb = BODY_PARENT[body];
  double offset[3];
  get_observer_loc(chart, jd, offset);
  if (trace_flag) debug_trace("get_planet_loc %d\n", body);
  if (!EPHIX_DATA_HANDLE) load_vsop(1);

  const int order[5] = {BODY_SUN, po, pb, o, body};
  for (int pass = BODY_PASS_ROUGH; pass <= BODY_PASS_PRECISE; ++pass) {
    for (int i = 0; i < 5; ++i) {
      if (i == 0 || order[i] != 0) compute_body_position(chart, order[i], jd, pass);
    }
    const double* home = body_table[o].position;
    for (int i = 0; i < 5; ++i) {
      if (i == 0 || order[i] != 0) make_observer_relative(&body_table[order[i]], home, offset);
    }
  }
  out[0] = body_table[body].ra;
  out[1] = body_table[body].dec;
  return 0;
}
