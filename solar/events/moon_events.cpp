#include "solar/events/moon_events.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "engine/chart/chart.h"
#include "engine/files/data_files.h"
#include "engine/runtime/trace.h"
#include "engine/sky/chart_time.h"
#include "engine/text/language_texts.h"
#include "engine/text/remarks.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "platform/files/bytes.h"

namespace {

constexpr double J2000 = epochs::J2000_JD;
constexpr double DAYS_PER_YEAR = epochs::DAYS_PER_JULIAN_YEAR;
constexpr double SECONDS_PER_DAY = epochs::SECONDS_PER_DAY;
// Half a minute: date texts cut after the minutes show the nearest minute.
constexpr double HALF_MINUTE = 30.0 / SECONDS_PER_DAY;
// Date texts of the Moon's events stop after the minutes.
constexpr int MINUTES_ONLY = 0x100;

// Mean perigee of lunation 0 and the mean anomalistic month (days).
constexpr double PERIGEE_EPOCH = 2451534.6698;
constexpr double ANOMALISTIC_MONTH = 27.55454988;
// One hour in Julian centuries.
constexpr double HOUR_IN_CENTURIES = 1.1407711613050422e-06;

// Eclipse files: the first Moon eclipse record lies near the year -2500,
// with 2.427 records a year on average; the solar eclipse file has 2.3794
// lines a year.
constexpr double MOON_ECLIPSES_PER_YEAR = 2.427;
constexpr double SOLAR_ECLIPSES_PER_YEAR = 2.3794;

double year_of(double jd) { return epochs::jd_to_epoch(jd); }

void print_text(int number, const std::optional<std::string>& text) {
  if (text) remarks_printf("%s", text->c_str());
  else debug_log("Text %d is missing or has the wrong format\n", number);
}


// "^<date text>//j<jd>;gp10^": the event's time in the chart's display time
// (UT without a chart), a link that sets the chart to it and goes to the
// Moon.
std::string event_link(const ChartInfo* chart, double jd, int flags) {
  const double shown = chart ? jd_to_display_time(chart->time_zone, chart->site_longitude, jd + HALF_MINUTE)
                             : jd + HALF_MINUTE;
  char date[ephix::DATE_TEXT_SIZE] = "";
  ephix::format_date_time(date, sizeof date, shown, flags | MINUTES_ONLY);
  char link[32];
  std::snprintf(link, sizeof link, "//j%.4lf;gp10^", jd);
  return std::string("^") + date + link;
}

int calendar_flags(const ChartInfo* chart) { return chart ? chart->julian_flag : 0; }

// The Moon's distance of the centres (km) from the short theory at T.
double moon_distance(double T) {
  ephix::MoonArguments arguments;
  ephix::moon_arguments(T, &arguments);
  double distance = 0.0;
  ephix::moon_longitude(&arguments, &distance);
  return distance;
}

bool read_bytes(std::FILE* file, long offset, uint8_t* out, size_t n) {
  return std::fseek(file, offset, SEEK_SET) == 0 && std::fread(out, 1, n, file) == n;
}

long file_size(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  return std::ftell(file);
}

// Reads the date of Moon eclipse record i.
bool read_eclipse_date(std::FILE* file, long i, double* date) {
  uint8_t b[8];
  if (!read_bytes(file, i * MOON_ECLIPSE_RECORD_BYTES, b, sizeof b)) return false;
  *date = get_f64le(b);
  return true;
}

// Year, month and day of a solar eclipse line, or false when the line's
// date does not read.
bool parse_eclipse_date(const char* line, int* year, int* month, int* day) {
  if (std::sscanf(line, "%d %d %d", year, month, day) != 3) return false;
  return *month >= 1 && *month <= 12 && *day >= 1 && *day <= 31;
}

// The year of a solar eclipse line as the search counts it (year and
// month / 12), or NaN for a line that does not read.
double line_year(const char* line) {
  int year, month, day;
  if (!parse_eclipse_date(line, &year, &month, &day)) return NAN;
  return year + std::atoi(line + 5) / 12.0;
}

// One line of the solar eclipse file into line (NUL-ended, line end cut);
// false at the end of the file.
bool read_eclipse_line(std::FILE* file, char line[SOLAR_ECLIPSE_LINE_BYTES + 1]) {
  const size_t n = std::fread(line, 1, SOLAR_ECLIPSE_LINE_BYTES, file);
  if (n != static_cast<size_t>(SOLAR_ECLIPSE_LINE_BYTES)) return false;
  line[SOLAR_ECLIPSE_LINE_BYTES] = '\0';
  for (int i = 0; i < SOLAR_ECLIPSE_LINE_BYTES; ++i) {
    if (line[i] == '\r' || line[i] == '\n' || line[i] == '\0') {
      line[i] = '\0';
      break;
    }
  }
  // The description is padded to the line's length with blanks.
  for (size_t n = std::strlen(line); n > 0 && line[n - 1] == ' ';) line[--n] = '\0';
  return true;
}

// The line of phase q (new moon, first quarter, full moon, last quarter)
// with the dated links of two lunations.
std::optional<std::string> phase_line(int q, const char* first, const char* second) {
  switch (q) {
    case 0: return format_text(764, "%s %s", first, second);
    case 1: return format_text(765, "%s %s", first, second);
    case 2: return format_text(766, "%s %s", first, second);
    default: return format_text(767, "%s %s", first, second);
  }
}

// The line of contact n of a Moon eclipse in time order (first penumbral,
// first umbral, start and end of totality, last umbral, last penumbral).
std::optional<std::string> contact_line(int n, const char* link) {
  switch (n) {
    case 0: return format_text(934, "%s", link);
    case 1: return format_text(935, "%s", link);
    case 2: return format_text(936, "%s", link);
    case 3: return format_text(937, "%s", link);
    case 4: return format_text(938, "%s", link);
    default: return format_text(939, "%s", link);
  }
}

}  // namespace

double get_sun_mean_longitude(double t) {
  return (280.4664567 + 36000.76982779 * t + 0.0003032028 * t * t) * angles::RADIANS_PER_DEGREE;
}

int read_moon_phases(double jd, double out[12]) {
  const double lunation = std::floor((jd - PHASES_EPOCH) / SYNODIC_MONTH - 0.5);
  if (!(lunation >= FIRST_PHASE_LUNATION && lunation < PHASE_LUNATION_END)) return -1;
  const long k = static_cast<long>(lunation);
  const long offset = PHASE_RECORD_BYTES * k + PHASES_ORIGIN;
  std::FILE* file = open_data_file("vsop\\phases.dat", "rb");
  if (!file) return -1;
  uint8_t bytes[12 * 4];
  const bool read = read_bytes(file, offset, bytes, sizeof bytes);
  std::fclose(file);
  if (!read) return -1;
  for (int j = 0; j < 12; ++j) {
    const double mean = PHASES_EPOCH + SYNODIC_MONTH * (k + j / 4.0);
    out[j] = mean + (get_i32le(bytes + 4 * j) - ephix::delta_t(mean)) / SECONDS_PER_DAY;
  }
  return 0;
}

double list_moon_phases(ChartInfo* chart, double jd, int lunations) {
  double age = 30.0;
  const int flags = calendar_flags(chart);
  // Two lunations a round, side by side; an odd count leaves the last
  // round's second column empty.
  const int rounds = lunations > 0 ? (lunations + 1) / 2 : 0;
  for (int round = 0; round < rounds; ++round) {
    const bool second_column = 2 * round + 1 < lunations;
    double phases[12];
    if (read_moon_phases(jd, phases) != 0) return -1.0;
    if (round == 0) print_text(2121, format_text(2121, "%s", zone_text(chart).c_str()));
    for (int q = 0; q < 4; ++q) {
      const std::string first = event_link(chart, phases[q], flags);
      const std::string second = second_column ? event_link(chart, phases[q + 4], flags) : std::string();
      print_text(764 + q, phase_line(q, first.c_str(), second.c_str()));
    }
    // The age is that of the starting date; later rounds read further on.
    if (round == 0) {
      for (int n = 0; n < 3; ++n) {
        if (phases[4 * n] < jd) age = std::min(age, jd - phases[4 * n]);
      }
    }
    jd += 2.0 * SYNODIC_MONTH;
    remarks_printf("\n");
  }
  return age;
}

void list_moon_perigee_apogee(ChartInfo* chart, double jd, int count) {
  double k = std::floor(2.0 * (jd - PERIGEE_EPOCH) / ANOMALISTIC_MONTH) / 2.0 - 0.5;
  const int flags = calendar_flags(chart);
  if (count > 0) print_text(2122, format_text(2122, "%s", zone_text(chart).c_str()));
  for (int n = 0; n < count; ++n) {
    double T = (PERIGEE_EPOCH + ANOMALISTIC_MONTH * k - J2000) / epochs::DAYS_PER_JULIAN_CENTURY;
    double d0 = 0.0;
    // The vertex of the parabola through the distances an hour either
    // side, four times.
    for (int step = 0; step < 4; ++step) {
      const double before = moon_distance(T - HOUR_IN_CENTURIES);
      d0 = moon_distance(T);
      const double after = moon_distance(T + HOUR_IN_CENTURIES);
      const double a = (after + before) / 2.0 - d0;
      const double b = (after - before) / 2.0;
      if (a != 0.0) T -= HOUR_IN_CENTURIES * b / (2.0 * a);
    }
    const double jd_td = J2000 + epochs::DAYS_PER_JULIAN_CENTURY * T;
    const double jd_ut = jd_td - ephix::delta_t(jd_td) / SECONDS_PER_DAY;
    const std::string link = event_link(chart, jd_ut, flags);
    if (k - std::floor(k) <= 0.25) print_text(881, format_text(881, "%s %lf", link.c_str(), d0));
    else print_text(882, format_text(882, "%s %lf", link.c_str(), d0));
    k += 0.5;
  }
}

void list_moon_events(ChartInfo* chart) {
  const double jd = chart->drawn_dates[0];
  const double age = list_moon_phases(chart, jd, 2);
  print_text(1042, format_text(1042, "%lf", age));
  list_moon_perigee_apogee(chart, jd, 4);
  remarks_printf("\n");
  // The eclipses within nine months either side.
  list_moon_eclipses(chart, jd - 273.75, 1.5, chart->julian_flag);
}

int list_moon_eclipses(ChartInfo* chart, double jd0, double years, int flags) {
  const double Y = 2000.0 + (jd0 - J2000 - 1.0) / DAYS_PER_YEAR;
  if (!(Y >= -2450.0)) return -2;
  std::FILE* file = open_data_file("vsop\\luneclip.dat", "rb");
  if (!file) return -1;
  const long size = file_size(file);
  const long records = std::min(size < 0 ? 0L : size / MOON_ECLIPSE_RECORD_BYTES, MOON_ECLIPSE_RECORD_LIMIT);
  const auto close_with = [file](int code) {
    std::fclose(file);
    return code;
  };
  if (records == 0) return close_with(-3);

  // Step one record at a time from the estimate towards the one that lies
  // within half a year of half a year before jd0.  The steps keep one
  // direction: one that turns back means no record lies near enough (a gap
  // of over a year, or records out of order).
  const double target = Y - 0.5;
  const double estimate = std::trunc((Y + 2500.0) * MOON_ECLIPSES_PER_YEAR);
  long i = static_cast<long>(std::clamp(estimate, 0.0, static_cast<double>(records - 1)));
  int direction = 0;
  double last_year = 0.0;
  for (;;) {
    if (i >= records) return close_with(-3);
    double date = 0.0;
    if (!read_eclipse_date(file, i, &date) || !std::isfinite(date)) return close_with(-3);
    last_year = year_of(date);
    const double d = last_year - target;
    const int step = d < 0.0 ? 1 : -1;
    if (direction != 0 && step != direction && !(d >= -0.5 && d <= 0.5)) return close_with(-3);
    direction = step;
    i += step;
    if (i <= 0) {
      i = 0;
      break;
    }
    if (d >= -0.5 && d <= 0.5) break;
  }
  const double end_year = Y + years;
  if (!(last_year < end_year)) return close_with(0);

  if (std::fseek(file, i * MOON_ECLIPSE_RECORD_BYTES, SEEK_SET) != 0) return close_with(-3);
  bool heading = false;
  for (;;) {
    uint8_t b[MOON_ECLIPSE_RECORD_BYTES];
    const size_t n = std::fread(b, 1, sizeof b, file);
    if (n < 8) return close_with(0);
    if (n < sizeof b) return close_with(-4);
    const double date = get_f64le(b);
    const double date_ut = date - ephix::delta_t(date) / SECONDS_PER_DAY;
    const double year = year_of(date_ut);
    const double a = get_i16le(b + 8), bu = get_i16le(b + 10), c = get_i16le(b + 12);
    const double offsets[6] = {a, bu, c, -c, -bu, -a};
    if (date_ut > jd0 && year < end_year) {
      for (int k = 0; k < 6; ++k) {
        if (offsets[k] == 0.0) continue;
        const double contact = date_ut - offsets[k] / SECONDS_PER_DAY;
        if (!heading) {
          print_text(963, format_text(963, "%s", zone_text(chart).c_str()));
          heading = true;
        }
        const std::string link = event_link(chart, contact, flags);
        print_text(934 + k, contact_line(k, link.c_str()));
      }
    }
    remarks_printf("\n");
    if (!(year < end_year)) break;
  }
  return close_with(0);
}

int list_solar_eclipses(double jd0, double years) {
  std::FILE* file = open_data_file("vsop\\se.dat", "rb");
  if (!file) return -1;
  const auto done = [file](int code) {
    std::fclose(file);
    return code;
  };
  const long size = file_size(file);
  const long lines = size < 0 ? 0 : size / SOLAR_ECLIPSE_LINE_BYTES;
  const double Y = year_of(jd0);
  const double target = Y - 1.0;

  // Jumps by the mean number of lines a year, at most ten of them.
  char line[SOLAR_ECLIPSE_LINE_BYTES + 1];
  long i = 0;
  double last_year = -9999.0;
  if (!std::isfinite(Y) || lines == 0) return done(-1);
  for (int round = 0; round < 10 && !(std::fabs(last_year - target) <= 0.5); ++round) {
    if (i < 0 || i >= lines) return done(-1);
    if (std::fseek(file, i * SOLAR_ECLIPSE_LINE_BYTES, SEEK_SET) != 0 || !read_eclipse_line(file, line)) return done(-1);
    last_year = line_year(line);
    if (!std::isfinite(last_year)) return done(-1);
    // A jump out of the file ends the search when the next round needs a
    // line.
    const double next = static_cast<double>(i) + std::trunc((target - last_year) * SOLAR_ECLIPSES_PER_YEAR);
    i = next < 0.0 ? -1 : next >= static_cast<double>(lines) ? lines : static_cast<long>(next);
  }
  const double end_year = Y + years;
  if (!(last_year < end_year)) return done(0);

  bool heading = false;
  while (read_eclipse_line(file, line)) {
    const double year = line_year(line);
    // A line whose date does not read is passed over.
    if (!std::isfinite(year)) continue;
    if (year > Y && year < end_year) {
      int y, m, d;
      parse_eclipse_date(line, &y, &m, &d);
      const bool julian = y < 1582 || (y == 1582 && (m < 10 || (m == 10 && d < 15)));
      const long day_number = ephix::date_to_day_number(d, m, y, julian ? ephix::CALENDAR_JULIAN : 0);
      const double jd = day_number - 0.5 + std::atoi(line + 13) / 24.0 + std::atoi(line + 16) / epochs::MINUTES_PER_DAY;
      if (!heading) {
        print_text(1330, get_text(1330));
        print_text(1331, get_text(1331));
        heading = true;
      }
      char date_part[SOLAR_ECLIPSE_TEXT_COLUMN];
      std::memcpy(date_part, line, SOLAR_ECLIPSE_TEXT_COLUMN - 1);
      date_part[SOLAR_ECLIPSE_TEXT_COLUMN - 1] = '\0';
      remarks_printf("^");
      remarks_print_outside(date_part);
      remarks_printf("//j%.4lf;gp10^", jd);
      if (std::strlen(line) > static_cast<size_t>(SOLAR_ECLIPSE_TEXT_COLUMN))
        remarks_print_outside(line + SOLAR_ECLIPSE_TEXT_COLUMN);
      remarks_printf("\n");
    }
    if (!(year < end_year)) break;
  }
  return done(0);
}
