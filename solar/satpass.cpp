#include "solar/satpass.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/chart.h"
#include "engine/datafile.h"
#include "engine/markings.h"
#include "engine/remarks.h"
#include "engine/texts.h"
#include "engine/time_scales.h"
#include "engine/trace.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "solar/drawcom.h"
#include "solar/drawsat.h"
#include "solar/planets.h"
#include "solar/sgp4.h"
#include "solar/tle.h"

namespace {

constexpr double MINUTE = 1.0 / 1440.0;
constexpr double SECOND = 1.0 / 86400.0;
constexpr double COARSE_STEP = 10.0 * MINUTE;
constexpr double NEAR_MISS_SKIP = 1.0 / 24.0;
// The most evaluations one refinement phase makes.
constexpr int PHASE_BUDGET = 100;
// The most golden-section steps of the search for the highest point.
constexpr int CULMINATION_STEPS = 40;
// The most coarse samples one search takes: about nineteen years of ten-minute
// steps, more than any element set can be propagated over.
constexpr long COARSE_LIMIT = 1000000;
// The longest pass search the user can ask for, days.
constexpr double MAX_SEARCH_DAYS = 3660.0;
constexpr double LIST_DAYS = 5.0;
constexpr double LIST_LEAD = 1.0 / 24.0;
constexpr double NEXT_PASS_GAP = 1.0 / 48.0;
constexpr double UNKNOWN_MAGNITUDE = 999.0;
constexpr int HORIZON_FLAGS = SAT_OBSERVER | SAT_PROPAGATE | SAT_HORIZON;
constexpr const char* NO_TIME = "--:--:--";

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The horizon value at jd; a refused propagation counts as below.
double horizon_at(CHART_INFO* chart, double jd, const TLE_ELEMENTS* elements, SGP4_STATE* state,
                  SATELLITE_STATE* record) {
  if (compute_satellite_state(chart, jd, elements, HORIZON_FLAGS, state, record) != 0) return -1.0;
  return record->horizon_value;
}

// The sine of the altitude above the geocentric horizon of the record.
double altitude_of(const SATELLITE_STATE& record) {
  double topocentric[3];
  for (int k = 0; k < 3; ++k) topocentric[k] = record.position[k] - record.observer[k];
  const double d = std::sqrt(dot(topocentric, topocentric)) * std::sqrt(dot(record.observer, record.observer));
  return d > 0.0 ? record.horizon_value / d : -1.0;
}

double altitude_sine(CHART_INFO* chart, double jd, const TLE_ELEMENTS* elements, SGP4_STATE* state,
                     SATELLITE_STATE* record) {
  if (compute_satellite_state(chart, jd, elements, HORIZON_FLAGS, state, record) != 0) return -2.0;
  return altitude_of(*record);
}

// Azimuth (north through east, 0..2 pi) of the record's satellite seen from
// the chart's observer at jd.
double azimuth_of(CHART_INFO* chart, const SATELLITE_STATE& record, double jd) {
  double topocentric[3], horizon[3], m[3][3];
  for (int k = 0; k < 3; ++k) topocentric[k] = record.position[k] - record.observer[k];
  horizon_matrix(chart->home_body, chart, jd, m);
  // m carries horizon vectors (north, west, zenith) into J2000: its
  // transpose the other way.
  ephix::multiply_matrix_transpose_vector(m, topocentric, horizon);
  return angles::wrap_two_pi(-std::atan2(horizon[1], horizon[0]));
}

int whole_degrees(double radians) { return static_cast<int>(0.5 + radians * angles::DEGREES_PER_RADIAN); }

// The date text of a moment in the chart's display time.
void pass_date_text(CHART_INFO* chart, double jd, char* out, size_t size) {
  std::memset(out, ' ', size - 1);
  out[size - 1] = '\0';
  char date[ephix::DATE_TEXT_SIZE] = "";
  ephix::format_date_time(date, sizeof date, jd_to_display_time(chart->time_zone, chart->site_longitude, jd),
                          chart->julian_flag & 1);
  std::memcpy(out, date, std::min(std::strlen(date), size - 1));
}

// Writes text into the line at column `at`, at most width characters.
void put_field(char* line, int at, int width, const char* text) {
  const size_t n = std::min(std::strlen(text), static_cast<size_t>(width));
  std::memcpy(line + at, text, n);
}

void put_time(char* line, int at, CHART_INFO* chart, double jd) {
  char date[ephix::DATE_TEXT_SIZE];
  pass_date_text(chart, jd, date, sizeof date);
  std::memcpy(line + at, date + 12, 8);
}

}  // namespace

int find_satellite_pass(CHART_INFO* chart, double jd_from, double jd_to, const TLE_ELEMENTS* elements,
                        SATELLITE_PASS* out, double standard_magnitude) {
  if (chart->home_body != BODY_EARTH) return -1;
  SGP4_STATE state;
  sgp4_init(&state, elements);
  SATELLITE_STATE record = {};

  // Coarse search: ten-minute samples until one is above the horizon; a
  // maximum between three samples below it is checked at its vertex.
  double t = jd_from;
  if (!(t < jd_to)) return -1;
  double samples[3];
  int kept = 0;
  long evaluations = 0;
  for (;;) {
    bool check = false;
    if (kept == 3 && samples[1] > samples[0] && samples[1] > samples[2]) {
      const double x = (samples[0] - samples[2]) / (2.0 * (samples[0] - 2.0 * samples[1] + samples[2]));
      t = t - COARSE_STEP + x * COARSE_STEP;
      check = true;
    } else {
      if (kept == 3) {
        samples[0] = samples[1];
        samples[1] = samples[2];
        kept = 2;
      }
      if (kept > 0) t += COARSE_STEP;
    }
    const double h = horizon_at(chart, t, elements, &state, &record);
    if (h > 0.0) break;
    if (check) {
      t += NEAR_MISS_SKIP;
      kept = 0;
    } else {
      samples[kept++] = h;
    }
    if (!(t < jd_to) || ++evaluations >= COARSE_LIMIT) return -1;
  }
  const double t0 = t;

  // Refinement from t0: the rise backwards, the set forwards, then the
  // shadow change by bisection when one was met.
  const bool known = standard_magnitude < 990.0;
  const int q = SAT_SUN | SAT_SHADOW | (known ? SAT_TOPOCENTRIC | SAT_PHASE | SAT_MAGNITUDE : 0);
  compute_satellite_state(chart, t0, elements, q, &state, &record);
  double best = known && record.shadow == 0.0 ? record.magnitude_term + standard_magnitude : UNKNOWN_MAGNITUDE;
  int kind = record.shadow > 0.0 ? PASS_IN_SHADOW : PASS_SUNLIT;
  // The step grows with the satellite's height where it was found, so that a
  // high orbit is followed in about as many steps as a low one.
  const double height_km = (std::sqrt(dot(record.position, record.position)) - 1.0) * SGP4_KM_PER_EARTH_RADIUS;
  const double step0 = std::max(height_km, 0.0) * 0.001 * MINUTE;
  double ends[2] = {t0, t0};  // the sunlit and the shadowed end of a shadow change
  double phase_time[3] = {t0, t0, t0};
  double azimuth[2] = {0.0, 0.0};

  for (int phase = 0; phase < 3; ++phase) {
    t = t0;
    int budget = PHASE_BUDGET;
    double step = phase == 0 ? -step0 : step0;
    if (phase == 2 && kind < PASS_ENTERS_SHADOW) step = 0.0;
    while (std::fabs(step) > SECOND) {
      if (phase == 2) {
        step = (ends[1] - ends[0]) / 2.0;
        t = ends[0];
      }
      if (budget-- <= 0) {
        step = 0.0;
        if (kind >= 0) debug_log("Satellite pass refinement ran out of steps near JD %.5f\n", t0);
        kind = -1;
      }
      const double next = t + step;
      const double h = horizon_at(chart, next, elements, &state, &record);
      if (kind >= 0 && h > 0.0) {
        compute_satellite_state(chart, next, elements, q, &state, &record);
        const int c = record.shadow > 0.0 ? 1 : 0;
        if (c != kind && kind < PASS_ENTERS_SHADOW) {
          ends[c] = next;
          ends[1 - c] = t;
          kind = ends[1] > ends[0] ? PASS_ENTERS_SHADOW : PASS_LEAVES_SHADOW;
        }
        t = next;
        if (kind >= PASS_ENTERS_SHADOW && t > std::min(ends[0], ends[1]) && t < std::max(ends[0], ends[1])) ends[c] = t;
        if (known && c == 0) best = std::min(best, record.magnitude_term + standard_magnitude);
      }
      if (std::fabs(step) > 0.7 * step0 || h < 0.0 || phase == 2) step /= 2.0;
    }
    phase_time[phase] = t;
    // The last coarse sample may lie after the end time: a pass found
    // there that rose after it is not a pass of the window.
    if (phase == 0 && !(t < jd_to)) return -1;
    if (phase < 2) azimuth[phase] = azimuth_of(chart, record, t);
  }

  out->rise = phase_time[0];
  out->set = phase_time[1];
  out->shadow_change = phase_time[2];
  out->culmination = 0.0;
  out->magnitude = best;
  out->rise_azimuth = azimuth[0];
  out->set_azimuth = azimuth[1];
  out->culmination_altitude = 0.0;
  out->sun_altitude = 0.0;
  if (kind >= 0 && out->set > out->rise) {
    // The highest point between rise and set, by golden sections of the
    // pass (the moment of least range, where the range rate changes sign,
    // can lie many seconds from it: the observer moves too).
    const double ratio = 0.6180339887498949;
    double lo = out->rise, hi = out->set;
    double a = hi - ratio * (hi - lo), b = lo + ratio * (hi - lo);
    double fa = altitude_sine(chart, a, elements, &state, &record);
    double fb = altitude_sine(chart, b, elements, &state, &record);
    for (int i = 0; i < CULMINATION_STEPS && hi - lo > 0.1 * SECOND; ++i) {
      if (fa < fb) {
        lo = a;
        a = b;
        fa = fb;
        b = lo + ratio * (hi - lo);
        fb = altitude_sine(chart, b, elements, &state, &record);
      } else {
        hi = b;
        b = a;
        fb = fa;
        a = hi - ratio * (hi - lo);
        fa = altitude_sine(chart, a, elements, &state, &record);
      }
    }
    const double tc = (lo + hi) / 2.0;
    if (compute_satellite_state(chart, tc, elements, HORIZON_FLAGS | SAT_SUN, &state, &record) == 0) {
      out->culmination = tc;
      const double r = std::sqrt(dot(record.observer, record.observer));
      if (r > 0.0) {
        out->culmination_altitude = std::asin(std::clamp(altitude_of(record), -1.0, 1.0));
        out->sun_altitude = std::asin(std::clamp(dot(record.sun, record.observer) / r, -1.0, 1.0));
      }
    }
  }
  return kind;
}

// ---------------------------------------------------------------- pass lines

void format_pass_line(char* line, CHART_INFO* chart, const char* name, const SATELLITE_PASS* pass, int kind) {
  std::memset(line, 0, 80);
  char date[ephix::DATE_TEXT_SIZE];
  pass_date_text(chart, pass->rise, date, sizeof date);
  std::memcpy(line, date, 6);
  char plain[TLE_NAME_LENGTH + 1];
  satellite_plain_name(name, plain, sizeof plain);
  put_field(line, 7, TLE_NAME_LENGTH, plain);
  char field[32];
  if (pass->magnitude > -9.0 && pass->magnitude < 20.0) {
    std::snprintf(field, sizeof field, "%4.1lf", pass->magnitude);
    put_field(line, 21, 4, field);
  } else {
    put_field(line, 21, 4, "    ");
  }
  std::snprintf(field, sizeof field, "%2d", whole_degrees(pass->culmination_altitude));
  put_field(line, 27, 2, field);
  std::memcpy(line + 30, date + 12, 8);
  put_time(line, 57, chart, pass->set);
  if (kind == PASS_ENTERS_SHADOW) {
    put_time(line, 48, chart, pass->shadow_change);
    put_field(line, 39, 8, NO_TIME);
  } else if (kind == PASS_LEAVES_SHADOW) {
    put_time(line, 39, chart, pass->shadow_change);
    put_field(line, 48, 8, NO_TIME);
  } else {
    const char* text = get_text_ptr(kind == PASS_SUNLIT ? 1396 : 1397);
    if (text) put_field(line, 39, 17, text);
  }
  std::snprintf(field, sizeof field, "%3d", whole_degrees(pass->sun_altitude));
  put_field(line, 66, 3, field);
  std::snprintf(field, sizeof field, " %3d", whole_degrees(pass->rise_azimuth));
  put_field(line, 71, 4, field);
  std::snprintf(field, sizeof field, " %3d", whole_degrees(pass->set_azimuth));
  put_field(line, 75, 4, field);
  for (int i = 0; i < 79; ++i)
    if (line[i] == '\0') line[i] = ' ';
  line[79] = '\0';
}

void insert_time_link(char* field, int width, const char* name, double jd) {
  char plain[TLE_NAME_LENGTH + 1];
  satellite_plain_name(name, plain, sizeof plain);
  char tail[64];
  const int length = std::snprintf(tail, sizeof tail, "//j%.5lf;gs%s^", jd, plain);
  const size_t tail_length = std::min(static_cast<size_t>(std::max(length, 0)), sizeof tail - 1);
  char* rest = field + width;
  std::memmove(rest + tail_length + 1, rest, std::strlen(rest) + 1);
  std::memcpy(rest + 1, tail, tail_length);
  std::memmove(field + 1, field, static_cast<size_t>(width));
  field[0] = '^';
}

void add_pass_links(char* line, const char* name, const SATELLITE_PASS* pass, int kind) {
  // Right to left, so that the columns still to be linked stay in place.
  insert_time_link(line + 57, 8, name, pass->set);
  if (kind == PASS_ENTERS_SHADOW) insert_time_link(line + 48, 8, name, pass->shadow_change);
  if (kind == PASS_LEAVES_SHADOW) insert_time_link(line + 39, 8, name, pass->shadow_change);
  insert_time_link(line + 30, 8, name, pass->rise);
  insert_time_link(line + 27, 2, name, (pass->rise + pass->set) / 2.0);
}

// ---------------------------------------------------------------- lists

namespace {

void linked_pass_line(char* line, CHART_INFO* chart, const char* name, const SATELLITE_PASS* pass, int kind) {
  format_pass_line(line, chart, name, pass, kind);
  add_pass_links(line, name, pass, kind);
}

void print_format(int number, const std::optional<std::string>& text) {
  if (text) remarks_printf("%s", text->c_str());
  else debug_log("Text %d is missing or has the wrong format\n", number);
}

}  // namespace

int list_satellite_passes(CHART_INFO* chart) {
  char name[TLE_NAME_LENGTH + 1];
  satellite_plain_name(chart->found.text, name, sizeof name);
  const double start = chart->jd - LIST_LEAD;
  const double end = chart->jd + LIST_DAYS;
  remarks_print_outside(name);
  remarks_printf("\n");

  TLE_ELEMENTS elements;
  current_satellite_elements(&elements);
  SGP4_STATE state;
  sgp4_init(&state, &elements);
  const double e = elements.eccentricity;
  char epoch_text[ephix::DATE_TEXT_SIZE] = "";
  ephix::format_date_time(epoch_text, sizeof epoch_text, elements.epoch, 0);
  print_format(319, format_text(319, "%lf", e));
  print_format(320, format_text(320, "%lf", elements.inclination * angles::DEGREES_PER_RADIAN));
  print_format(1192,
               format_text(1192, "%lf", elements.mean_motion > 0.0 ? angles::TWO_PI / elements.mean_motion : 0.0));
  print_format(324, format_text(324, "%lf %s", elements.epoch, epoch_text));
  print_format(1194, format_text(1194, "%lf", ((1.0 - e) * state.aodp - 1.0) * SGP4_KM_PER_EARTH_RADIUS));
  print_format(1193, format_text(1193, "%lf", ((1.0 + e) * state.aodp - 1.0) * SGP4_KM_PER_EARTH_RADIUS));

  const double standard = chart->found.aux[0] * 0.1;
  SATELLITE_PASS pass;
  int written = 0;
  char line[PASS_LINE_SIZE];
  // Each pass moves the search on by at least half an hour, and it ends at
  // the end of the five days.
  for (int kind = find_satellite_pass(chart, start, end, &elements, &pass, standard); kind >= 0;
       kind = find_satellite_pass(chart, pass.set + NEXT_PASS_GAP, end, &elements, &pass, standard)) {
    if (!(pass.set > chart->jd)) continue;
    if (written++ == 0) {
      remarks_printf("%s", get_text_ptr(1394) ? get_text_ptr(1394) : "");
      remarks_printf("!\n%s\n", get_text_ptr(1395) ? get_text_ptr(1395) : "");
    }
    linked_pass_line(line, chart, name, &pass, kind);
    remarks_printf("%s\n", line);
  }
  if (written > 0) remarks_printf("\n!\n");
  else remarks_printf("%s\n", get_text_ptr(1915) ? get_text_ptr(1915) : "");
  show_notes("satell", name);
  return 0;
}

int search_satellite_passes(CHART_INFO* chart, const char* pattern, double days, double min_altitude,
                            double max_sun_altitude, double max_magnitude, int sunlit_only) {
  if (chart->home_body != BODY_EARTH || chart->geocentric) return -1;
  std::FILE* fp = open_element_file(chart->tle_file_name);
  if (!fp) return -1;
  if (!pattern) pattern = "*";
  if (!(days > 0.0)) days = 0.0;
  days = std::min(days, MAX_SEARCH_DAYS);
  const double from = chart->jd - LIST_LEAD;
  const double to = chart->jd + days;

  std::vector<std::pair<double, std::string>> kept;
  TLE_TEXT text = {};
  TLE_ELEMENTS elements;
  char line[PASS_LINE_SIZE];
  while (read_tle_set(fp, &text, &elements) == 0) {
    char name[TLE_NAME_LENGTH + 1];
    satellite_plain_name(text.name, name, sizeof name);
    if (wildcard_match(name, pattern) != 0) continue;
    const double standard = get_standard_magnitude(chart, &text);
    SATELLITE_PASS pass;
    for (int kind = find_satellite_pass(chart, from, to, &elements, &pass, standard); kind >= 0;
         kind = find_satellite_pass(chart, pass.set + NEXT_PASS_GAP, to, &elements, &pass, standard)) {
      if (sunlit_only && kind == PASS_IN_SHADOW) continue;
      if (!(pass.sun_altitude * angles::DEGREES_PER_RADIAN < max_sun_altitude)) continue;
      if (standard < 990.0 && !(pass.magnitude < max_magnitude)) continue;
      if (!(pass.culmination_altitude * angles::DEGREES_PER_RADIAN >= min_altitude)) continue;
      if (pass.set < chart->jd) continue;
      linked_pass_line(line, chart, name, &pass, kind);
      kept.emplace_back(pass.rise, line);
    }
  }
  std::fclose(fp);
  if (kept.empty()) return 1;
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  std::FILE* out = std::fopen("remarks.txt", "wb");
  if (!out) {
    debug_log("remarks.txt cannot be written\n");
    return -1;
  }
  const char* heading = get_text_ptr(1394);
  std::fprintf(out, "%s", heading ? heading : "");
  const char* titles = get_text_ptr(1395);
  std::fprintf(out, "!\n%s\n", titles ? titles : "");
  for (const auto& entry : kept) std::fprintf(out, "%s\n", entry.second.c_str());
  std::fclose(out);
  // The remarks file no longer holds the text of the last object.
  LAST_REMARKS_OBJECT.found.type = -1;
  return 0;
}
