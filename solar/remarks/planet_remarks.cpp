// The information text of a found Sun, Moon, planet or satellite, and the
// list of the events of Jupiter's four large satellites.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "engine/chart/chart.h"
#include "engine/files/data_files.h"
#include "engine/grids/grid_markings.h"
#include "engine/services/moving_bodies.h"
#include "engine/sky/chart_time.h"
#include "engine/text/language_texts.h"
#include "engine/text/object_names.h"
#include "engine/text/remarks.h"
#include "engine/text/text_formats.h"
#include "engine/text/text_ids.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "platform/files/bytes.h"
#include "solar/events/moon_events.h"
#include "solar/events/rise_transit_set.h"
#include "solar/positions/body_positions.h"
#include "solar/positions/body_services.h"
#include "solar/remarks/body_remarks.h"

namespace {

constexpr int BODY_JUPITER = 5;
constexpr int BODY_SATURN = 6;
constexpr int BODY_IO = 11;
// Half a minute: date texts cut after the minutes show the nearest minute.
constexpr double HALF_MINUTE = 0.000347222;
// Days per degree of Jupiter's System II (1 / 870.27).
constexpr double SYSTEM_II_DAYS_PER_DEGREE = 0.0011490686798349937;
// Carrington rotations: the start of rotation 0 and the synodic period.
constexpr double CARRINGTON_EPOCH = 2398140.227;
constexpr double CARRINGTON_PERIOD = 27.2752316;
constexpr double CARRINGTON_ROTATIONS_PER_DAY = 0.036663300046918756;
// The event list: records read in the first search, records per day.
constexpr int EVENT_SEARCH_STEPS = 5;
constexpr long EVENTS_PER_DAY = 6;

// The texts of the central meridians.
int longitude_text(int n, int s) {
  if (n == BODY_SUN) return 1002;
  if (n == BODY_JUPITER) return TEXT_JUPITER_CENTRAL_MERIDIANS_FIRST - 1 + s;
  if (n == BODY_SATURN) return s == 1 ? 1000 : 1001;
  if (n == BODY_MOON) return 313;
  return 995;
}

std::string display_date(const ChartInfo* chart, double jd, double offset) {
  char text[ephix::DATE_TEXT_SIZE] = "";
  ephix::format_date_time(text, sizeof text,
                          jd_to_display_time(chart->time_zone, chart->site_longitude, jd) + offset,
                          chart->julian_flag | ephix::DATE_TEXT_MINUTES);
  return text;
}

// m v and -m v / scale.
void body_direction(const double m[3][3], const double v[3], double scale, double out[3]) {
  ephix::multiply_matrix_vector(m, v, out);
  for (int k = 0; k < 3; ++k) out[k] = -out[k] / scale;
}

void show_great_red_spot(ChartInfo* chart, double D, double L) {
  double delta = chart->grs_longitude - L;
  if (delta < 0.0) delta += 360.0;
  const double T = D + delta * SYSTEM_II_DAYS_PER_DEGREE + HALF_MINUTE;
  char link[48];
  std::snprintf(link, sizeof link, "//j%.4lf;gp5^", T);
  const std::string text = "^" + display_date(chart, T, 0.0) + link;
  remarks_print_text(1003, format_text(1003, "%s", text.c_str()));
}

void show_moon_angles(const double v[ORIENTATION_VALUE_COUNT]) {
  const double L = v[ORIENTATION_LONGITUDE], B = v[ORIENTATION_LATITUDE];
  double P = std::atan2(-L, B) * angles::DEGREES_PER_RADIAN;
  if (P < 0.0) P += 360.0;
  remarks_print_text(359, format_text(359, "%lf %d", std::sqrt(L * L + B * B), static_cast<int>(std::trunc(P + 0.5))));
  const double lambda = v[ORIENTATION_SUBSOLAR_LONGITUDE];
  remarks_print_text(883, format_text(883, "%lf %lf", lambda, v[ORIENTATION_SUBSOLAR_LATITUDE]));
  double C = 450.0 - lambda;
  while (C > 360.0) C -= 360.0;
  remarks_print_text(884, format_text(884, "%lf", C));
}

void show_carrington_rotation(ChartInfo* chart, double D) {
  const long N = carrington_rotation(D);
  const double start = carrington_rotation_start(N);
  const std::string date = display_date(chart, start, HALF_MINUTE);
  remarks_print_text(1109, format_text(1109, "%d %s %lf", static_cast<int>(N), date.c_str(), D - start));
  remarks_printf("\n");
  // The twilight lines read the times that the Sun's rise and set leave in
  // the chart; they are taken here for the drawn date, since the Sun may have
  // been found without them (by name, or before a change of the date).  No
  // times are shown where there is no rise or set to compute.
  chart->twilight.fill(0.0);
  const FoundObject kept = chart->found;
  chart->found.type = FOUND_BODY;
  chart->found.number = BODY_SUN;
  chart->found.ra = body_table[BODY_SUN].ra;
  chart->found.dec = body_table[BODY_SUN].dec;
  double times[3] = {0.0, 0.0, 0.0}, horizon[2], of_date[2];
  rise_transit_set(chart, times, horizon, of_date);
  chart->found = kept;
  // Sunrise, transit and sunset in the chart's zone, each a link to its
  // time; a day without a rise or a set (the polar day and night) leaves
  // its line out.
  const std::pair<int, double> events[] = {
      {TEXT_SUNRISE_AT, times[0]}, {TEXT_TRANSIT_AT, times[2]}, {TEXT_SUNSET_AT, times[1]}};
  for (const auto& [text, t] : events) {
    if (!(t > 0.0)) continue;
    char shown[ephix::DATE_TEXT_SIZE] = "";
    ephix::format_date_time(shown, sizeof shown, jd_to_display_time(chart->time_zone, chart->site_longitude, t) + HALF_MINUTE,
                            chart->julian_flag | ephix::DATE_TEXT_MINUTES | ephix::DATE_TEXT_TIME_ONLY);
    char jd[32];
    std::snprintf(jd, sizeof jd, "%.4lf", t);
    const std::string link = "^" + std::string(shown) + " " + zone_text(chart) + "//j" + jd + ";gp0^";
    remarks_print_text(text, format_text(text, "%s", link.c_str()));
  }
  // Once, the horizon these times are for.
  if (times[0] > 0.0 || times[1] > 0.0) {
    char height[32], dip[32], refraction[32];
    std::snprintf(height, sizeof height, "%.0f", chart->site_height);
    std::snprintf(dip, sizeof dip, "%.2f", horizon_dip(chart) * angles::DEGREES_PER_RADIAN);
    std::snprintf(refraction, sizeof refraction, "%.2f", horizon_refraction(chart) * angles::DEGREES_PER_RADIAN);
    remarks_print_text(TEXT_RISE_SET_HORIZON, format_text(TEXT_RISE_SET_HORIZON, "%s %s %s", height, dip, refraction));
  }
  INFO_TEXT_SERVICES.twilight_and_seasons(chart, 3);
}

}  // namespace

double carrington_rotation_start(long N) {
  const double M = (281.96 + 26.882476 * static_cast<double>(N)) * angles::RADIANS_PER_DEGREE;
  return CARRINGTON_EPOCH + CARRINGTON_PERIOD * static_cast<double>(N) + 0.1454 * std::sin(M) -
         0.0085 * std::sin(2.0 * M) - 0.0141 * std::cos(2.0 * M);
}

long carrington_rotation(double jd) {
  long N = static_cast<long>(std::ceil((jd - CARRINGTON_EPOCH) * CARRINGTON_ROTATIONS_PER_DAY)) + 1;
  // The periodic terms move a start by under 0.2 days: a few steps suffice.
  for (int k = 0; k < 8 && carrington_rotation_start(N) > jd; ++k) --N;
  return N;
}

int body_orientation_angles(ChartInfo* chart, int n, int s, double out[ORIENTATION_VALUE_COUNT]) {
  if (!body_table || n < 0 || n >= BODY_COUNT) return -1;
  const BodyRecord& body = body_table[n];
  const double d = body.distance;
  // An observer on the body sees no disc of it.
  if (!(d > 0.0)) return -1;
  const double D = chart->drawn_dates[0];
  const double t = D - d * LIGHT_DAYS_PER_AU;
  double m[3][3];
  if (ephix::body_orientation(n, s, t, m) != 0) return -1;
  double u[3], w[3];
  body_direction(m, body.relative, d, u);
  body_direction(m, body.position, n == BODY_SUN || body.r == 0.0 ? 1.0 : body.r, w);

  const double year = 2000.0 + (D - epochs::J2000_JD) / epochs::DAYS_PER_JULIAN_YEAR;
  double pole[2] = {-std::atan2(m[2][1], m[2][0]), ephix::arc_sine(m[2][2])};
  double place[2] = {body.ra, body.dec};
  ephix::precess_ra_dec(pole, 2000.0, year);
  ephix::precess_ra_dec(place, 2000.0, year);
  double separation = 0.0, pa = 0.0;
  angles::get_separation(place, pole, &separation, &pa);
  out[ORIENTATION_POLE_PA] = pa * angles::DEGREES_PER_RADIAN;
  out[ORIENTATION_LATITUDE] = ephix::arc_sine(u[2]) * angles::DEGREES_PER_RADIAN;
  double L = std::atan2(u[1], u[0]) * angles::DEGREES_PER_RADIAN;
  if (n == BODY_SUN || n == BODY_MOON) L = -L;
  if (n != BODY_EARTH && n != BODY_MOON && L < 0.0) L += 360.0;
  out[ORIENTATION_LONGITUDE] = L;
  out[ORIENTATION_SUBSOLAR_LONGITUDE] = -std::atan2(w[1], w[0]) * angles::DEGREES_PER_RADIAN;
  out[ORIENTATION_SUBSOLAR_LATITUDE] = ephix::arc_sine(w[2]) * angles::DEGREES_PER_RADIAN;
  return 0;
}

int show_planet_remarks(ChartInfo* chart) {
  const int n = chart->found.number;
  if (!body_table || n < 0 || n >= BODY_COUNT) return 0;
  const double D = chart->drawn_dates[0];
  const BodyRecord& body = body_table[n];

  // The rise and set of the pick box, and any look-up since the pick, may
  // have placed the body, the Sun and the observer at other moments: the
  // text is of the drawn one.
  double place[2];
  get_planet_loc(chart, n, D, place);
  // The observer's own body has no magnitude.
  const double magnitude = body.distance > 0.0 ? get_planet_magnitude(chart, -1.0, n) : 99.0;
  const char* name = get_solar_body_name(n);
  std::string heading = name ? name : "";
  if (magnitude < 98.0) {
    char value[32];
    heading += "  mag ";
    heading += format_fixed_point(value, sizeof value, static_cast<long>(std::trunc(10.0 * magnitude)), 1);
  }
  remarks_printf("%s\n", heading.c_str());
  show_body_ephemeris(chart, &body);
  if (body.distance > 0.0) show_angular_size(2.0 * BODY_RADIUS_M[n] / (body.distance * KM_PER_AU * 1000.0));

  const int systems = n == BODY_JUPITER || n == BODY_SATURN ? 3 : 1;
  for (int s = 1; s <= systems; ++s) {
    double v[ORIENTATION_VALUE_COUNT];
    if (body_orientation_angles(chart, n, s, v) != 0) continue;
    if (s == 1) {
      remarks_print_text(737, format_text(737, "%lf", v[ORIENTATION_POLE_PA]));
      if (n == BODY_MOON) remarks_print_text(312, format_text(312, "%lf", v[ORIENTATION_LATITUDE]));
      else remarks_print_text(738, format_text(738, "%lf", v[ORIENTATION_LATITUDE]));
    }
    const double L = v[ORIENTATION_LONGITUDE];
    const int text = longitude_text(n, s);
    // Saturn's System III is System II's text with "II" made "III".
    // texts: 313, 995, 1000-1002
    const bool third = n == BODY_SATURN && s == 3;
    remarks_print_text(text, format_edited_text(text, third ? "II" : "", "III", "%lf", L + 0.05));
    if (n == BODY_JUPITER && s == 2) show_great_red_spot(chart, D, L);
    if (n == BODY_MOON) show_moon_angles(v);
  }

  if (n == BODY_MOON) list_moon_events(chart);
  if (n == BODY_SUN) show_carrington_rotation(chart, D);
  if (n == BODY_JUPITER) list_jupiter_moon_events(chart, D, 7.0);
  return 0;
}

// ---------------------------------------------------------------- Jupiter's satellites

JupiterEvent decode_jupiter_event(const uint8_t record[JUPITER_EVENT_RECORD_BYTES]) {
  const int32_t minutes = get_i32le(record);
  return {epochs::J2000_JD + minutes / epochs::MINUTES_PER_DAY, static_cast<int8_t>(record[4])};
}

namespace {

bool read_event(std::FILE* file, long i, JupiterEvent* event) {
  uint8_t record[JUPITER_EVENT_RECORD_BYTES];
  if (std::fseek(file, i * JUPITER_EVENT_RECORD_BYTES, SEEK_SET) != 0 ||
      std::fread(record, 1, sizeof record, file) != sizeof record)
    return false;
  *event = decode_jupiter_event(record);
  return true;
}

long record_count(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return 0;
  const long size = std::ftell(file);
  return size > 0 ? size / JUPITER_EVENT_RECORD_BYTES : 0;
}

void print_event(const ChartInfo* chart, const JupiterEvent& event, double ut) {
  static const char* const kNumerals[4] = {"I  ", "II ", "III", "IV "};
  const int code = event.code;
  const int satellite = ((code >> 3) - 1) & 3;
  const char* kind = get_text_ptr(TEXT_JUPITER_SATELLITE_EVENTS_FIRST + (code & 3));
  const std::string kind_text = kind ? kind : "";
  const char* phase = get_text_ptr((code & 4) ? 986 : 987);
  char line[160];
  std::snprintf(line, sizeof line, "%s: %s %s: ", kNumerals[satellite], kind_text.c_str(), phase ? phase : "");
  char link[48];
  std::snprintf(link, sizeof link, "//j%.4lf;gp%d", ut + HALF_MINUTE, BODY_IO + satellite);
  const std::string date = display_date(chart, ut, HALF_MINUTE) + link;
  remarks_printf("%s ^%s^\n", line, date.c_str());
}

}  // namespace

int list_jupiter_moon_events(ChartInfo* chart, double jd, double days) {
  std::FILE* file = open_data_file("vsop\\ejevent.dat", "rb");
  if (!file) return -1;
  const long count = record_count(file);
  if (count == 0 || !std::isfinite(jd) || !std::isfinite(days)) {
    std::fclose(file);
    return 0;
  }
  // Jumps of about six events a day bring the search near the date.
  long i = 0;
  JupiterEvent event{};
  for (int step = 0; step < EVENT_SEARCH_STEPS; ++step) {
    if (!read_event(file, i, &event)) break;
    if (step == EVENT_SEARCH_STEPS - 1) break;
    const double jump = EVENTS_PER_DAY * std::trunc(std::clamp(jd - event.td, -1e8, 1e8)) - EVENTS_PER_DAY;
    i = static_cast<long>(std::clamp(static_cast<double>(i) + jump, 0.0, static_cast<double>(count - 1)));
  }
  // A search that went past the date steps back, so that no event after it
  // is skipped.
  while (i > 0 && event.td >= jd) {
    i = std::max(0L, i - EVENTS_PER_DAY);
    if (!read_event(file, i, &event)) break;
  }
  if (event.td >= jd + days) {
    std::fclose(file);
    return 0;
  }
  bool heading = false;
  // A date before the file's first event lists from that event on.
  for (long k = i == 0 && event.td >= jd ? 0 : i + 1; k < count; ++k) {
    if (!read_event(file, k, &event)) break;
    const double ut = event.td - ephix::delta_t(event.td) / epochs::SECONDS_PER_DAY;
    if (ut > jd) {
      if (!heading) {
        if (const char* text = get_text_ptr(990)) remarks_printf("%s", text);
        heading = true;
      }
      print_event(chart, event, ut);
    }
    if (!(ut < jd + days)) break;
  }
  std::fclose(file);
  return 0;
}
