#include "catalogues/remarks/date_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "catalogues/remarks/calendar_texts.h"
#include "engine/files/theory_buffer.h"
#include "engine/services/moving_bodies.h"
#include "engine/chart/chart.h"
#include "engine/files/data_files.h"
#include "engine/sky/frames.h"
#include "engine/text/object_descriptions.h"
#include "engine/sky/apparent_places.h"
#include "engine/commands/menu_labels.h"
#include "engine/drawing/sky_background.h"
#include "engine/text/object_names.h"
#include "engine/text/remarks.h"
#include "engine/files/settings.h"
#include "engine/text/text_formats.h"
#include "engine/text/language_texts.h"
#include "engine/sky/chart_time.h"
#include "engine/runtime/trace.h"
#include "engine/text/text_ids.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"

namespace {

// One second of arc, the precision of the positions printed.
constexpr double kArcsecond = angles::RADIANS_PER_ARCSECOND;
constexpr double kHalfMinute = 1.0 / 2880.0;  // days
// Days per radian of the Earth's mean motion.
constexpr double kDaysPerRadianOfEarth = 58.131342964314776;
// Days per AU of light time.
constexpr double kLightDaysPerAu = 0.005780346820809248;
// The Moon table's rises and sets come from the Moon's passages, asked for
// at charts this many days apart (several to each passage, so that none is
// skipped), from this far before its first day to as far after its last.
constexpr double kMoonPassageStep = 0.25;
constexpr double kMoonPassageReach = 1.0;
// Two times of one event given by two charts of its passage lie within a
// few seconds; two events of one kind lie hours apart.
constexpr double kSameEvent = 600.0 / epochs::SECONDS_PER_DAY;
// The time shown for an event that does not happen.
constexpr const char* kNoEventTime = "--:--";
// Days per radian of Jupiter's System II rotation.
constexpr double kDaysPerRadianOfJupiter = 0.06583678572521438;
// Bounds of the searches: rounds of the season iteration, the reach of the
// eclipse table on either side of its reference time, and Red Spot rounds.
constexpr int kSeasonRounds = 50;
constexpr double kEclipseReach = 1.0;  // days
constexpr long kRedSpotRounds = 100000;
// The field rotation is left out this near the zenith, where it has no
// meaning.
constexpr double kZenithMargin = angles::RADIANS_PER_DEGREE;

void print_text(int number, const std::optional<std::string>& text) {
  if (text) remarks_printf("%s", text->c_str());
  else debug_log("Text %d is missing or has the wrong format\n", number);
}

double drawn_date(const ChartInfo* chart) {
  return chart->drawn_dates[0] != 0.0 ? chart->drawn_dates[0] : chart->jd;
}

double to_display(const ChartInfo* chart, double jd) {
  return jd_to_display_time(chart->time_zone, chart->site_longitude, jd);
}

std::string date_time_text(double t, int flags) {
  char text[ephix::DATE_TEXT_SIZE];
  ephix::format_date_time(text, sizeof text, t, flags);
  return text;
}

// hh:mm of a UT date in the chart's display time.
std::string hours_minutes(const ChartInfo* chart, double jd) {
  char text[16];
  format_time_of_day(to_display(chart, jd), text, sizeof text);
  text[5] = '\0';
  return text;
}

// The right ascension and declination of a place as the formatters write
// them, at a second of arc.
void format_place(const ChartInfo* chart, const double p[2], char* ra, char* dec, size_t size) {
  format_ra(ra, size, p[0] * angles::DEGREES_PER_RADIAN, chart->format_flags_1, kArcsecond);
  format_angle(dec, size, p[1] * angles::DEGREES_PER_RADIAN, chart->format_flags_1, kArcsecond);
}

bool on_earth_surface(const ChartInfo* chart) { return chart->home_body == BODY_EARTH && !chart->geocentric; }

// The UT date of a day number's midnight in the chart's display time.
double local_midnight(const ChartInfo* chart, double jd) {
  return display_time_to_jd(chart->time_zone, chart->site_longitude, std::floor(to_display(chart, jd) - 0.5) + 0.5);
}

// The equation of time at the drawn date from the Sun's apparent right
// ascension S (reversed).
void print_equation_of_time(double date, double s) {
  const double dt = ephix::delta_t(date);
  const double T = (date - epochs::J2000_JD) / epochs::DAYS_PER_JULIAN_CENTURY +
                   dt / (epochs::SECONDS_PER_DAY * epochs::DAYS_PER_JULIAN_CENTURY);
  const double dpsi = ephix::nutation(T, nullptr);
  const double l0 = INFO_TEXT_SERVICES.get_sun_mean_longitude(T);
  if (!std::isfinite(l0)) return;
  const double e = angles::wrap_pi(l0 - 9.980316261679174e-05 + s + dpsi * 4.448049168896526e-06);
  const long v = static_cast<long>(std::floor(e * 137509.87083139757 + 0.5));
  // Text 943 carries minutes, seconds and tenths; the sign goes before the
  // minutes.
  if (!format_text(943, "%ld %ld %ld", 0L, 0L, 0L)) {
    debug_log("Text 943 is missing or has the wrong format\n");
    return;
  }
  std::string format = get_text(943).value_or("");
  replace_all(format, "%ld:", "%c%ld:");
  if (format_signature(format) != std::optional<std::string>("illl")) return;
  const long a = v < 0 ? -v : v;
  remarks_printf(format.c_str(), v > 0 ? '+' : '-', a / 600, (a / 10) % 60, a % 10);
}

// The field rotation at the chart centre, degrees per minute of time.
void print_field_rotation(ChartInfo* chart) {
  const double centre[2] = {chart->projection.centre_ra, chart->projection.centre_dec};
  double q[2] = {0.0, 0.0};
  for (int k = 0; k < 2; ++k) {
    const double jd = chart->jd + (k == 0 ? -1.0 : 1.0) / epochs::SECONDS_PER_DAY;
    double horizon[2], of_date[2];
    ephix::equatorial_to_horizon(centre, chart->site_longitude, chart->site_latitude, jd, horizon, of_date);
    if (horizon[1] > angles::HALF_PI - kZenithMargin) return;
    q[k] = INFO_TEXT_SERVICES.hour_angle_at_altitude(horizon, chart->site_latitude, of_date[1]);
  }
  // The angle passes from +pi to -pi where the centre crosses the meridian
  // below the pole: the change is taken the short way round.
  const double change = angles::wrap_pi(q[1] - q[0]);
  print_text(1300, format_text(1300, "%lf", change * 1718.8733853924698));
}

// The Earth's heliocentric longitude of the date (TD) from the truncated
// theory, with nutation and aberration; the radius too.  False without it.
bool earth_longitude(double td, double* lambda) {
  const double T = (td - epochs::J2000_JD) / epochs::DAYS_PER_JULIAN_CENTURY;
  const double dpsi = ephix::nutation(T, nullptr);
  const double r = ephix::vsop87_truncated(EPHIX_DATA_HANDLE, BODY_EARTH, 2, T, 0);
  const double l = ephix::vsop87_truncated(EPHIX_DATA_HANDLE, BODY_EARTH, 0, T, 0);
  if (!(r > 0.0)) return false;
  *lambda = l + dpsi * kArcsecond - 9.933735363198169e-05 / r;
  return true;
}

void print_seasons(ChartInfo* chart) {
  if (load_vsop(1) != 0 || !EPHIX_DATA_HANDLE) return;
  const double date = drawn_date(chart);
  // The quarters are counted in the frame of the theory (equinox of date).
  double l0 = 0.0;
  if (!earth_longitude(date + ephix::delta_t(date) / epochs::SECONDS_PER_DAY, &l0)) return;
  l0 = angles::wrap_two_pi(l0);
  for (int j = 0; j < 4; ++j) {
    const long q = static_cast<long>(std::floor(l0 * 2.0 / angles::PI)) + j - 1;
    const double target = q * angles::HALF_PI;
    double t = date;
    double d = target - l0;
    for (int round = 0; round < kSeasonRounds; ++round) {
      t += kDaysPerRadianOfEarth * d;
      double lambda = 0.0;
      if (!earth_longitude(t, &lambda)) return;
      d = angles::wrap_pi(target - lambda);
      if (std::fabs(d) <= 1e-10) break;
    }
    const double u = t - ephix::delta_t(t) / epochs::SECONDS_PER_DAY;
    char link[96];
    std::snprintf(link, sizeof link, "^%s//j%.4lf;gp0^",
                  date_time_text(to_display(chart, u) + kHalfMinute, chart->julian_flag | 0x100).c_str(), u);
    if (j == 0) remarks_printf("\n");
    // The quarters are the Earth's heliocentric longitude: 0 (text 786) is
    // the September equinox, 1 the December solstice, 2 the March equinox,
    // 3 the June solstice.
    const int text = TEXT_EQUINOXES_AND_SOLSTICES_FIRST + static_cast<int>(((q + 16) % 4 + 4) % 4);
    print_text(text, format_text(text, "%s", link));
  }
}

// The path of the axis from the first grid time at which it meets the Earth.
bool axis_hits(const BesselianElements* e, double t, double* place) {
  return INFO_TEXT_SERVICES.get_shadow_axis_point(e, t, place) == 0;
}

}  // namespace

// ---------------------------------------------------------------- the date text

double body_line(ChartInfo* chart, int b) {
  if (b == chart->home_body) return 0.0;
  const double date = drawn_date(chart);
  double pos[2] = {0.0, 0.0};
  MOVING_BODIES.get_planet_loc(chart, b, date, pos);
  double p[2] = {pos[0], pos[1]};
  ephix::precess_ra_dec(p, 2000.0, chart_epoch(chart));
  const double m = INFO_TEXT_SERVICES.get_planet_magnitude(chart, date, b);
  char c[4] = {0, 0, 0, 0};
  constellation_abbrev(pos, c);
  char r[64], d[64];
  format_place(chart, p, r, d, sizeof r);
  const char* name = get_solar_body_name(b);
  std::string line = printf_text("^%-15s//gp%02d^ %s   %s %5.1lf %s", name ? name : "", b, r, d, m, c);

  FoundObject& f = chart->found;
  f.type = FOUND_BODY;
  f.number = b;
  f.ra = pos[0];
  f.dec = pos[1];
  if (!chart->geocentric) {
    double times[3] = {0.0, 0.0, 0.0}, horizon[2], of_date[2];
    const int result = INFO_TEXT_SERVICES.rise_transit_set(chart, times, horizon, of_date);
    // A body that rises and then stays up, or sets and then stays down,
    // shows its one event and "--:--" for the other.
    const bool has[2] = {result == RISES_AND_SETS || result == RISES_ONLY,
                         result == RISES_AND_SETS || result == SETS_ONLY};
    if (has[0] || has[1]) {
      for (int k = 0; k < 2; ++k)
        line += has[k] ? printf_text("  ^%s//j%.4lf;gp%d^", hours_minutes(chart, times[k]).c_str(), times[k], b)
                       : printf_text("  %s", kNoEventTime);
    }
  }
  if (chart->quick_info_values[0] & 1) remarks_printf("%s\n", line.c_str());
  if (b != BODY_SUN || chart->home_body != BODY_EARTH) return 0.0;

  const int geocentric = chart->geocentric;
  if (!geocentric) chart->geocentric = 1;
  MOVING_BODIES.get_planet_loc(chart, BODY_SUN, date, pos);
  double apparent[2] = {0.0, 0.0};
  apparent_place(chart, apparent, nullptr, pos, date);
  if (!geocentric) {
    chart->geocentric = 0;
    MOVING_BODIES.get_planet_loc(chart, BODY_SUN, date, pos);
  }
  return apparent[0];
}

void twilight_and_seasons(ChartInfo* chart, int flags) {
  if (flags & 1) {
    bool heading = false;
    for (int k = 0; k < 3; ++k) {
      // Far north or south a depth may be reached only in the morning or
      // only in the evening of a day: its line shows the one it has and
      // "--:--" for the other.
      const double m = chart->twilight[k], e = chart->twilight[3 + k];
      if (m == 0.0 && e == 0.0) continue;
      auto link = [&](double t) {
        if (t == 0.0) return std::string(kNoEventTime);
        return printf_text("^%s//j%.4lf;gp0^",
                           date_time_text(to_display(chart, t) + kHalfMinute, chart->julian_flag | 0x140).c_str(), t);
      };
      std::string evening = link(e);
      if (static_cast<unsigned char>(chart->zone_name[0]) < 0x80)
        evening += " " + copy_without_marks(zone_text(chart));
      if (!heading) {
        print_text(733, get_text(733));
        heading = true;
      }
      const int text = TEXT_TWILIGHTS_FIRST + k;
      print_text(text, format_text(text, "%s %s", link(m).c_str(), evening.c_str()));
    }
  }
  remarks_printf("\n");
  if (flags & 2) print_seasons(chart);
  remarks_printf("\n");
}

int date_text(ChartInfo* chart) {
  if (chart->eclipse_elements) {
    eclipse_table(chart);
    return 0;
  }
  const double date = drawn_date(chart);
  MOVING_BODIES.compute_all_bodies(chart, date);
  // The body lines pass each body through the found object; the object the
  // user found is given back at the end (with type 0), so that a later
  // information text of it is its own and not that of the last body.
  const FoundObject found = chart->found;

  // The date and time, the zone, the Julian date.
  std::string line = date_time_text(to_display(chart, date), chart->julian_flag);
  if (const std::string zone = zone_text(chart); !zone.empty()) line += " " + copy_without_marks(zone);
  line += " (" + format_text(174, "%lf", date).value_or("") + ")";
  print_text(1059, format_text(1059, "%s", line.c_str()));

  // The place.
  if (chart->geocentric) {
    remarks_printf("%s\n", copy_without_marks(get_text(1124).value_or("")).c_str());
  } else {
    for (int i = 0; i < 3; ++i) {
      char label[MENU_LABEL_SIZE] = "";
      menu_item_label(chart, label, -114 - i);
      remarks_printf("%s %s\n", get_text(TEXT_PLACE_COORDINATE_WORDS_FIRST + i).value_or("").c_str(), label);
    }
  }
  remarks_printf("!\n");

  // The bodies, then the satellites of the planets.
  const double sun_ra = body_line(chart, BODY_SUN);
  for (int b = 1; b <= BODY_MOON; ++b) body_line(chart, b);
  if (!(chart->quick_info_values[0] & 2)) {
    for (int k = 4; k <= 9; ++k) {
      bool first = true;
      for (int b = 10; b < BODY_COUNT; ++b) {
        if (INFO_TEXT_SERVICES.body_parent(b) != k || b == chart->home_body) continue;
        // The empty line only parts printed lines.
        if (first && (chart->quick_info_values[0] & 1)) remarks_printf("\n");
        first = false;
        body_line(chart, b);
      }
    }
  }
  remarks_printf("\n");

  if (on_earth_surface(chart)) {
    show_sky_brightness(chart);
    print_field_rotation(chart);
  }
  if (chart->quick_info_values[3] != 0) {
    const double age = INFO_TEXT_SERVICES.list_moon_phases(chart, date, 2 * chart->quick_info_values[3]);
    if (age >= 0.0) print_text(1042, format_text(1042, "%lf", age));
  }
  if (chart->home_body == BODY_EARTH) {
    INFO_TEXT_SERVICES.list_moon_perigee_apogee(chart, date, 4);
    remarks_printf("\n");
  }

  // Sidereal times and delta T.
  const double f = ephix::greenwich_mean_sidereal_time(date) / angles::TWO_PI + 0.5;
  char time[16];
  format_time_of_day(f, time, sizeof time);
  print_text(932, format_text(932, "%s", time));
  if (on_earth_surface(chart)) {
    format_time_of_day(f + chart->site_longitude / angles::TWO_PI, time, sizeof time);
    print_text(933, format_text(933, "%s", time));
  }
  print_text(940, format_text(940, "%lf", ephix::delta_t(date)));

  if (chart->home_body == BODY_EARTH) {
    print_equation_of_time(date, sun_ra);
    if (!chart->geocentric) twilight_and_seasons(chart, 3);
  }
  if (chart->quick_info_values[2] != 0) list_bodies_text(chart, chart->quick_info_values[2], 1);
  // The element files carry their own span of dates: only dates before the
  // modern elements are left out.
  if (date > 2440000.0 && chart->quick_info_values[1] != 0) list_bodies_text(chart, chart->quick_info_values[1], 0);
  if (chart->quick_info_values[4] != 0)
    INFO_TEXT_SERVICES.list_jupiter_moon_events(chart, date, static_cast<double>(chart->quick_info_values[4]));
  if (chart->quick_info_values[0] & 4) {
    // The calendar day is the day of the display time, as the date line.
    show_calendars(static_cast<long>(std::floor(to_display(chart, chart->jd) + 0.5)));
  }
  chart->found = found;
  chart->found.type = 0;
  return 0;
}

// ---------------------------------------------------------------- sky brightness

void show_sky_brightness(ChartInfo* chart) {
  const char* p = get_setting("PHOTOMETRY");
  ephix::SkyBrightnessBlock block{};
  double work[15] = {};
  if (fill_sky_brightness_block(chart, &block, work) != 0) return;
  ephix::sky_brightness_setup(&block);
  const double centre[2] = {chart->projection.centre_ra, chart->projection.centre_dec};
  add_sky_brightness_target(&block, work, centre);
  block.target_flag = -1;
  if (!(block.target_zenith < angles::HALF_PI)) return;
  ephix::sky_brightness_airmass(&block);
  ephix::sky_brightness_extinction(&block);
  const double v = ephix::sky_brightness_result(&block);
  if (!(v > -23.0 && v < 15.0)) return;
  print_text(1299, format_text(1299, "%lf", v));
  if (p && static_cast<unsigned char>(p[0]) > ' ' && static_cast<unsigned char>(p[0]) < 0x80) {
    print_text(1311, get_text(1311));
    static constexpr char kBands[] = "UBVRI";
    for (int i = 0; i < ephix::SKY_BANDS; ++i)
      remarks_printf("   %c:%13lg %8.2lf\n", kBands[i], block.nanolamberts[i], block.magnitudes[i]);
  }
}

// ---------------------------------------------------------------- the central-eclipse table

void eclipse_table(ChartInfo* chart) {
  const BesselianElements* e = chart->eclipse_elements;
  if (!e) return;
  const double t0 = e->t0;
  // The minutes between the eclipse map's time marks, five when none are set.
  const double step =
      chart->eclipse_mark_step != 0.0 ? chart->eclipse_mark_step * 0.0006944444444444445 : 0.003472222222222222;
  if (!(step > 0.0) || !std::isfinite(t0)) return;

  // The first grid time at which the axis meets the Earth: back from t0
  // while it hits (doubling the reach), else on from t0; a day each way at
  // most.  Where it never does (a partial eclipse) nothing is written.
  double s = step;
  while (s < kEclipseReach && axis_hits(e, t0 - s, nullptr)) s *= 2.0;
  double t = std::floor((t0 - s) / step) * step;
  const double last = t0 + kEclipseReach;
  while (t < last && !axis_hits(e, t, nullptr)) t += step;
  if (!(t < last)) return;

  print_text(1301, format_text(1301, "%s", date_time_text(t0, chart->julian_flag).c_str()));
  remarks_printf("!\n");
  print_text(1302, get_text(1302));

  double place[2];
  for (long row = 0; t < last + kEclipseReach && row < 100000 && axis_hits(e, t, place); ++row, t += step) {
    double record[ECLIPSE_CIRCUMSTANCE_COUNT] = {};
    const int r = INFO_TEXT_SERVICES.get_eclipse_circumstances(e, place, record);
    double sun[3];
    INFO_TEXT_SERVICES.get_sun_direction(t, sun, 0);
    const double h_angle = ephix::greenwich_mean_sidereal_time(t) - place[0];
    const double h = ephix::arc_sine(std::cos(place[1]) * (std::cos(h_angle) * sun[0] + std::sin(h_angle) * sun[1]) +
                                     std::sin(place[1]) * sun[2]);
    char lon[48], lat[48];
    format_lat_lon(lon, sizeof lon, -place[0] * angles::DEGREES_PER_RADIAN, chart->format_flags_2,
                   angles::RADIANS_PER_ARCSECOND * 10.0, 0);
    format_lat_lon(lat, sizeof lat, place[1] * angles::DEGREES_PER_RADIAN, chart->format_flags_2,
                   angles::RADIANS_PER_ARCSECOND * 10.0, 1);
    const double duration = (r == 4 ? record[ECLIPSE_THIRD_CONTACT] - record[ECLIPSE_SECOND_CONTACT]
                                    : record[ECLIPSE_SECOND_CONTACT] - record[ECLIPSE_FIRST_CONTACT]) *
                            epochs::SECONDS_PER_DAY;
    remarks_printf("%s %s  %s %7.1lf %5.1lf %5.1lf\n", date_time_text(t, chart->julian_flag | 0x40).c_str(), lon, lat,
                   duration, ephix::arc_sine(record[ECLIPSE_ZETA]) * angles::DEGREES_PER_RADIAN,
                   h * angles::DEGREES_PER_RADIAN);
  }

  if (!(chart->layer_flags & 0x8000)) {
    static const char* const kNames[8] = {"X", "Y", "d", "M", "L1", "L2", "f1", "f2"};
    remarks_printf("\nBesselian elements:\n");
    for (int i = 0; i < 32; ++i) {
      if (i % 4 == 0) remarks_printf("\n%-4s", kNames[i / 4]);
      const double c = e->poly[i / 4][i % 4];
      remarks_printf("%15.7lf", i >= 8 && i < 16 ? c * angles::DEGREES_PER_RADIAN : c);
    }
  }
}

// ---------------------------------------------------------------- the almanacs

namespace {

// The line of a list file without its end; false at the end of the file.
bool read_list_line(std::FILE* file, char line[80]) {
  if (!std::fgets(line, 80, file)) return false;
  trim_right(line);
  return true;
}

// The magnitude text (characters 21 to 25) and the name (from 27) of a
// list line, the name without marks.
std::string magnitude_field(const char* line) {
  const size_t n = std::strlen(line);
  return n > 21 ? std::string(line + 21, std::min<size_t>(5, n - 21)) : std::string();
}
std::string name_field(const char* line) {
  return std::strlen(line) > 27 ? copy_without_marks(line + 27) : std::string();
}

// The place of a list line precessed to the chart's epoch, false when the
// line has no place.
bool list_line_place(const ChartInfo* chart, const char* line, double p[2], double degrees[2]) {
  if (std::sscanf(line, "%lf %lf", &degrees[0], &degrees[1]) != 2) return false;
  p[0] = degrees[0] * angles::RADIANS_PER_DEGREE;
  p[1] = degrees[1] * angles::RADIANS_PER_DEGREE;
  ephix::precess_ra_dec(p, 2000.0, chart_epoch(chart));
  return true;
}

// The rises (events[1]) and sets (events[0]) of the found Moon from `from`
// to `to`, in order: those of every passage that has them, also of one in
// which the Moon rises and then stays up, or sets and then stays down.  The
// chart's drawn date is kept.
void moon_rises_and_sets(ChartInfo* chart, double from, double to, std::vector<double> events[2]) {
  const double kept = chart->drawn_dates[0];
  const auto add = [](std::vector<double>& list, double t) {
    for (double known : list)
      if (std::fabs(known - t) < kSameEvent) return;
    list.push_back(t);
  };
  for (double t = from - kMoonPassageReach; t < to + kMoonPassageReach; t += kMoonPassageStep) {
    chart->drawn_dates[0] = t;
    double times[3] = {0.0, 0.0, 0.0}, horizon[2], of_date[2];
    const int result = INFO_TEXT_SERVICES.rise_transit_set(chart, times, horizon, of_date);
    if (result == RISES_AND_SETS || result == RISES_ONLY) add(events[1], times[0]);
    if (result == RISES_AND_SETS || result == SETS_ONLY) add(events[0], times[1]);
  }
  for (int k = 0; k < 2; ++k) std::sort(events[k].begin(), events[k].end());
  chart->drawn_dates[0] = kept;
}

// The Moon table: moonrise and moonset of each day with the libration and
// the Sun's selenographic colongitude.
void moon_table(ChartInfo* chart, int days) {
  double date = drawn_date(chart);
  double day_start = local_midnight(chart, date);
  chart->drawn_dates[0] = day_start - 1.0;
  double pos[2];
  MOVING_BODIES.get_planet_loc(chart, BODY_EARTH, day_start - 1.0, pos);
  MOVING_BODIES.get_planet_loc(chart, BODY_MOON, day_start - 1.0, pos);
  FoundObject& f = chart->found;
  f.type = FOUND_BODY;
  f.number = BODY_MOON;
  f.ra = pos[0];
  f.dec = pos[1];
  print_text(1112, get_text(1112));
  print_text(1113, get_text(1113));
  std::vector<double> events[2];
  moon_rises_and_sets(chart, day_start, day_start + days, events);
  for (int k = 0; k < days; ++k) {
    remarks_printf("%s  ", date_time_text(to_display(chart, day_start + 0.5), chart->julian_flag | 0x20).c_str());
    // The first rise and the first set of the day; a day without one shows
    // "--:--" in its place.
    for (int event : {1, 0}) {
      const auto first = std::lower_bound(events[event].begin(), events[event].end(), day_start);
      if (first != events[event].end() && *first < day_start + 1.0) {
        remarks_printf("  %s", hours_minutes(chart, *first).c_str());
      } else {
        remarks_printf("  %s", kNoEventTime);
      }
    }
    MOVING_BODIES.get_planet_loc(chart, BODY_MOON, day_start, pos);
    const BodyRecord* moon = body_table ? &body_table[BODY_MOON] : nullptr;
    const BodyRecord* earth = body_table ? &body_table[BODY_EARTH] : nullptr;
    double a = 0.0, b = 0.0, colongitude = 0.0;
    double m[3][3];
    if (moon && earth &&
        ephix::body_orientation(BODY_MOON, 0, day_start - moon->distance * kLightDaysPerAu, m) == 0) {
      double v[3], w[3];
      for (int i = 0; i < 3; ++i) v[i] = -moon->position[i];
      ephix::multiply_matrix_vector(m, v, w);
      double n = vector_length(w);
      if (n > 0.0) colongitude = std::atan2(w[0] / n, -w[1] / n);
      if (colongitude < 0.0) colongitude += angles::TWO_PI;
      for (int i = 0; i < 3; ++i) v[i] = earth->position[i] - moon->position[i];
      ephix::multiply_matrix_vector(m, v, w);
      n = vector_length(w);
      if (n > 0.0) {
        for (double& x : w) x /= n;
        a = angles::DEGREES_PER_RADIAN * std::sqrt(w[1] * w[1] + w[2] * w[2]);
        b = std::atan2(w[1], w[2]) * angles::DEGREES_PER_RADIAN;
        if (b < 0.0) b += 360.0;
      }
    }
    remarks_printf("  %4.1lf %5.1lf", a, b);
    remarks_printf(" %6.2lf\n", colongitude * angles::DEGREES_PER_RADIAN + 0.004);
    day_start += 1.0;
  }
}

void red_spot_transits(ChartInfo* chart, double days) {
  double t = drawn_date(chart);
  const double end = t + days;
  print_text(1114, get_text(1114));
  for (long round = 0; t < end && round < kRedSpotRounds; ++round) {
    double pos[2];
    MOVING_BODIES.get_planet_loc(chart, 5, t, pos);
    const BodyRecord* jupiter = body_table ? &body_table[5] : nullptr;
    double m[3][3];
    if (!jupiter || ephix::body_orientation(5, 2, t - jupiter->distance * kLightDaysPerAu, m) != 0) return;
    double u[3];
    ephix::multiply_matrix_vector(m, jupiter->relative, u);
    const double lambda = std::atan2(-u[1], -u[0]);
    double d = chart->grs_longitude * angles::RADIANS_PER_DEGREE - lambda;
    // The first transit is the next one, however far the angle stood;
    // each later one is a rotation on, plus what is left of the error.
    if (round == 0) {
      d = std::fmod(d, angles::TWO_PI);
      if (d < 0.0) d += angles::TWO_PI;
    } else {
      d = angles::wrap_pi(d) + angles::TWO_PI;
    }
    if (!std::isfinite(d)) return;
    t += d * kDaysPerRadianOfJupiter;
    if (t < end)
      remarks_printf("^%s//j%.4lf;gp5^\n", date_time_text(to_display(chart, t), chart->julian_flag | 0x100).c_str(), t);
  }
}

}  // namespace

int list_bodies_text(ChartInfo* chart, int limit, int kind, bool say_none) {
  const int heading = kind == 0 ? TEXT_BRIGHT_MINOR_BODIES_HEADING : TEXT_BRIGHT_COMETS_HEADING;
  const auto head = [&] { print_text(heading, format_text(heading, "%d %d", limit / 10, limit % 10)); };
  // The almanac's list with nothing bright enough says so under its
  // heading; the date text's leaves it out.
  constexpr int kNoneInTheField = TEXT_NONE_IN_THE_FIELD;
  const auto none = [&] {
    if (!say_none) return;
    head();
    print_text(kNoneInTheField, get_text(kNoneInTheField));
  };
  const int n = MOVING_BODIES.list_comets(chart, limit, kind);
  std::FILE* file = n > 0 ? std::fopen(COMET_LIST_FILE, "rb") : nullptr;
  if (!file) {
    none();
    return n;
  }
  char line[80];
  read_list_line(file, line);
  // The heading comes with the first object: a list with asteroids counts
  // 1 even when nothing was bright enough.
  bool headed = false;
  const int width = kind == 0 ? 23 : 36;
  while (read_list_line(file, line)) {
    double p[2], degrees[2];
    if (!list_line_place(chart, line, p, degrees)) continue;
    if (!headed) head();
    headed = true;
    char c[4] = {0, 0, 0, 0};
    constellation_abbrev(p, c);
    char r[64], d[64];
    format_place(chart, p, r, d, sizeof r);
    remarks_printf("%-*s %s ^%s %s//gr%.6lf,%.6lf^  %s\n", width, name_field(line).c_str(),
                   magnitude_field(line).c_str(), r, d, 360.0 - p[0] * angles::DEGREES_PER_RADIAN,
                   p[1] * angles::DEGREES_PER_RADIAN, c);
  }
  std::fclose(file);
  if (!headed) none();
  return n;
}

int list_bodies_by_day(ChartInfo* chart, int limit, int days) {
  int total = 0;
  for (int k = 0; k < days; ++k) {
    const int n = MOVING_BODIES.list_comets(chart, limit, 0);
    int day = 0, month = 0;
    long year = 0;
    ephix::day_number_to_date(static_cast<long>(std::floor(drawn_date(chart) + 0.5)), ephix::CALENDAR_GREGORIAN,
                              &day, &month, &year);
    std::FILE* file = n > 0 ? std::fopen(COMET_LIST_FILE, "rb") : nullptr;
    if (file) {
      char line[80];
      read_list_line(file, line);
      while (read_list_line(file, line)) {
        double p[2], degrees[2];
        if (!list_line_place(chart, line, p, degrees)) continue;
        char r[64], d[64];
        format_place(chart, p, r, d, sizeof r);
        std::string name = name_field(line);
        if (name[0] == '(') name = printf_text("(%04d)", std::atoi(name.c_str() + 1));
        remarks_printf("%02ld%02d%02d %-10s %s %s  %s\n", ((year % 100) + 100) % 100, month, day, name.c_str(),
                       magnitude_field(line).c_str(), r, d);
      }
      std::fclose(file);
      total += n;
    }
    chart->drawn_dates[0] = drawn_date(chart) + 1.0;
  }
  return total;
}

void almanac_text(ChartInfo* chart) {
  remarks_printf("!");
  const FoundObject& f = chart->found;
  const double date = drawn_date(chart);
  // The Moon table and the daily list step the drawn date through their
  // days; the chart's own date comes back when the almanac is written, with
  // its bodies, so that the next text is of the date the chart shows.
  const std::array<double, 2> drawn = chart->drawn_dates;
  const int a0 = f.aux[0], a1 = f.aux[1];
  switch (f.kind) {
    case 1:
      moon_table(chart, a0);
      break;
    case 2:
      // One lunation a month asked for.
      INFO_TEXT_SERVICES.list_moon_phases(chart, date, a0);
      break;
    case 3:
      INFO_TEXT_SERVICES.list_moon_perigee_apogee(chart, date, 2 * a0);
      break;
    case 4:
      INFO_TEXT_SERVICES.list_moon_eclipses(chart, date, a0 * 0.05, chart->julian_flag);
      break;
    case 5:
      list_bodies_text(chart, a0, 1, true);
      break;
    case 6:
      if (a1 == 0) list_bodies_text(chart, a0, 0, true);
      else list_bodies_by_day(chart, a0, a1);
      break;
    case 7:
      INFO_TEXT_SERVICES.list_jupiter_moon_events(chart, date, static_cast<double>(a0));
      break;
    case 8:
      red_spot_transits(chart, static_cast<double>(a0));
      break;
    case 9:
      INFO_TEXT_SERVICES.list_solar_eclipses(date, a0 * 0.05);
      break;
    default:
      break;
  }
  if (chart->drawn_dates != drawn) {
    chart->drawn_dates = drawn;
    MOVING_BODIES.compute_all_bodies(chart, date);
  }
}

void show_date_text(ChartInfo* chart) { date_text(chart); }
void show_almanac(ChartInfo* chart) { almanac_text(chart); }
