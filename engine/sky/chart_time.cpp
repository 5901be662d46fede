/*
 * Converts between UT Julian dates and the time scale a chart displays, and supplies the current
 * time, calendar fields, zone names and angular sizes as text. classify_time_zone decides the
 * scale for both directions of the conversion and for the zone name, so the three agree on what a
 * time_zone value means. The Earth-rotation table is loaded into the ephix library, where later
 * calls find it; a file in the working folder is tried before the shipped one.
 */
#include "engine/sky/chart_time.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/chart/chart.h"
#include "engine/files/data_files.h"
#include "engine/services/ui_services.h"
#include "engine/runtime/trace.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "platform/files/settings_source.h"
#include "platform/system/clock.h"

namespace {

constexpr double kGmstAtEpoch = 280.46061837;  // degrees at JD 2451545.0
constexpr double kGmstRate = 360.98564736629;  // degrees per day
constexpr double kUnixEpochJd = 2440587.5;     // 1970-01-01 0h UT

// The angle is not reduced to one turn. The inverse in display_time_to_jd depends on this, because
// the whole turns tell it which day is meant.
double gmst_degrees(double jd) {
  double d = jd - epochs::J2000_JD;
  return kGmstAtEpoch + kGmstRate * d + get_gmst_t_terms(d / epochs::DAYS_PER_JULIAN_CENTURY);
}

}  // namespace

namespace {

// The Earth-orientation files of the IERS a user may put in the working
// folder, tried in this order before the shipped table.
struct EopFile {
  const char* name;
  ephix::EopForm form;
};
constexpr EopFile kEopFiles[] = {
    {"finals2000A.all", ephix::EOP_FINALS},
    {"eopc04.1962-now", ephix::EOP_C04},
    {"eopc04_IAU2000.62-now", ephix::EOP_C04},
};
constexpr const char* kMessageTitle = "Zorva";

// The whole of a regular file of at most `limit` bytes into text; false
// when it is not one or does not read.
bool read_whole_file(std::FILE* file, size_t limit, std::string* text) {
  struct stat info {};
  // Checking the size before the allocation keeps an oversized file from being read at all, and
  // the regular-file test turns away directories and pipes, whose size says nothing about their
  // content.
  if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
      static_cast<unsigned long long>(info.st_size) > limit)
    return false;
  text->assign(static_cast<size_t>(info.st_size), '\0');
  // A file that yields fewer bytes than its size counts as unread; an empty one passes here and is
  // left to the table loader.
  return std::fread(text->data(), 1, text->size(), file) == text->size();
}

// The first Earth-orientation file of the working folder that is there:
// true when it was taken; a file there that cannot be taken is named to the
// user once.
bool load_working_folder_eop() {
  for (const EopFile& eop : kEopFiles) {
    std::FILE* file = std::fopen(eop.name, "rb");
    // Only a file that cannot be opened lets the search go on. The first one that opens decides
    // the result, so a bad one ends the search and later names are not tried.
    if (!file) continue;
    std::string text;
    const bool read = read_whole_file(file, ephix::EOP_TABLE_MAX_BYTES, &text);
    std::fclose(file);
    if (read && ephix::load_eop_table(text.data(), text.size(), eop.form) == 0) {
      debug_log("UT1 - UTC from %s of the working folder, to MJD %ld\n", eop.name, ephix::ut1_table_last_mjd());
      return true;
    }
    ShowMessageBox(kMessageTitle, word_file_fault({FileFault::kEarthOrientationUnread, eop.name}).c_str());
    return false;
  }
  return false;
}

}  // namespace

void load_ut1_table() {
  if (load_working_folder_eop()) return;
  std::FILE* file = open_data_file(UT1_TABLE_FILE, "rb");
  if (!file) {
    // Drops a table left by an earlier load, so that the log line below holds.
    ephix::clear_ut1_table();
    debug_log("%s is not in the data folders: the Earth turns by UTC, not UT1\n", UT1_TABLE_FILE);
    return;
  }
  // A file longer than a table may be is refused unread.
  std::string text;
  const bool read = read_whole_file(file, ephix::UT1_TABLE_MAX_BYTES, &text);
  std::fclose(file);
  if (!read || ephix::load_ut1_table(text.data(), text.size()) != 0)
    debug_log("%s is damaged: the Earth turns by UTC, not UT1\n", UT1_TABLE_FILE);
}

bool ut1_extrapolated_from(double jd, long* year, int* month, int* day) {
  const long last = ephix::ut1_table_last_mjd();
  // The last day's value serves from its 0 h on; a day later it is a guess.
  if (last < 0 || !(jd >= static_cast<double>(last) + 2400001.5)) return false;
  // The day number is the Julian date at noon of that day: 2460001 for MJD 60000.
  ephix::day_number_to_date(last + 2400001, 0, day, month, year);
  return true;
}

TimeZoneCodes classify_time_zone(double z) {
  // The negated range test sends NaN to the offset scale as well. The windows around the codes
  // absorb rounding, so 0.101 that has passed through a float is still local sidereal time.
  if (!(z > 0.0995 && z < 0.11)) return TIME_ZONE_OFFSET;
  if (z <= 0.1005) return TIME_ZONE_GREENWICH_SIDEREAL;
  if (z < 0.1015) return TIME_ZONE_LOCAL_SIDEREAL;
  if (z < 0.1025) return TIME_ZONE_DYNAMICAL;
  if (z < 0.1035) return TIME_ZONE_LOCAL_MEAN;
  return TIME_ZONE_UNIVERSAL;
}

// Both terms in nested form: T * T * (0.000387933 - T / 38710000).
double get_gmst_t_terms(double T) { return (0.000387933 - T * (1.0 / 38710000.0)) * T * T; }

double jd_to_display_time(double time_zone, double site_longitude, double jd) {
  switch (classify_time_zone(time_zone)) {
    // 2451544.5 is a midnight, so the fraction of a turn reads as time of day. At J2000 280.46 /
    // 360 is 0.779, giving 2451545.279, which displays as about 18h 42m.
    case TIME_ZONE_GREENWICH_SIDEREAL: return 2451544.5 + gmst_degrees(jd) / 360.0;
    // The longitude in radians becomes a fraction of a day: 90 degrees east adds 0.25, or 6 hours.
    case TIME_ZONE_LOCAL_SIDEREAL: return 2451544.5 + gmst_degrees(jd) / 360.0 + site_longitude / angles::TWO_PI;
    case TIME_ZONE_DYNAMICAL: return jd + ephix::delta_t(jd) / epochs::SECONDS_PER_DAY;
    case TIME_ZONE_LOCAL_MEAN: return jd + site_longitude / angles::TWO_PI;
    case TIME_ZONE_UNIVERSAL: return jd;
    case TIME_ZONE_OFFSET: break;
  }
  return jd + time_zone / 24.0;
}

std::string zone_text(std::string_view name, double time_zone) {
  const size_t first = name.find_first_not_of(' ');
  // The count runs from the first to the last character that is not a blank: " CET " has them at 1
  // and 3, so three characters are kept. A name of blanks alone falls through to the scale's own
  // name.
  if (first != std::string_view::npos) return std::string(name.substr(first, name.find_last_not_of(' ') + 1 - first));
  switch (classify_time_zone(time_zone)) {
    case TIME_ZONE_GREENWICH_SIDEREAL: return "GST";
    case TIME_ZONE_LOCAL_SIDEREAL: return "LST";
    case TIME_ZONE_DYNAMICAL: return "TD";
    case TIME_ZONE_LOCAL_MEAN: return "LMT";
    case TIME_ZONE_UNIVERSAL: return "UT";
    case TIME_ZONE_OFFSET: break;
  }
  // Written as a negation so that NaN gives the empty text too.
  if (!(std::fabs(time_zone) <= 14.0)) return std::string();
  char offset[16] = "";
  // The sign is always printed and trailing zeros are dropped: 1 gives "+1", -5.5 gives "-5.5".
  // Zero leaves plain "UT".
  if (time_zone != 0.0) std::snprintf(offset, sizeof offset, "%+g", time_zone);
  return std::string("UT") + offset;
}

std::string zone_text(const ChartInfo* chart) {
  if (!chart) return "UT";
  // The length is bounded by the array, so a name that fills it without a terminating zero is not
  // read past its end.
  return zone_text(std::string_view(chart->zone_name, strnlen(chart->zone_name, sizeof chart->zone_name)),
                   chart->time_zone);
}

double display_time_to_jd(double time_zone, double site_longitude, double t) {
  switch (classify_time_zone(time_zone)) {
    // Taking off the longitude leaves Greenwich sidereal time, which the next case then converts.
    case TIME_ZONE_LOCAL_SIDEREAL: t -= site_longitude / angles::TWO_PI; [[fallthrough]];
    case TIME_ZONE_GREENWICH_SIDEREAL: {
      // Solves the linear part of the GMST formula for the days since J2000. The small T terms are
      // then evaluated at that approximate day and subtracted as a fraction of a turn; they change
      // so slowly that no second pass is needed.
      double d = ((t - 2451544.5) * 360.0 - kGmstAtEpoch) / kGmstRate;
      return d + epochs::J2000_JD - get_gmst_t_terms(d / epochs::DAYS_PER_JULIAN_CENTURY) / 360.0;
    }
    // Delta T is looked up at the dynamical time itself instead of the unknown UT; over so short a
    // difference it hardly changes.
    case TIME_ZONE_DYNAMICAL: return t - ephix::delta_t(t) / epochs::SECONDS_PER_DAY;
    case TIME_ZONE_LOCAL_MEAN: return t - site_longitude / angles::TWO_PI;
    case TIME_ZONE_UNIVERSAL: return t;
    case TIME_ZONE_OFFSET: break;
  }
  return t - time_zone / 24.0;
}

double get_current_jd() {
  double seconds = platform::ut_now_seconds();
  std::string offset = platform::setting("TOFFSET");
  double correction = std::strtod(offset.c_str(), nullptr);
  // strtod also accepts words such as "inf" and "nan", which would spoil the clock; text that is
  // no number has already given 0.
  if (std::isfinite(correction)) seconds += correction;
  return kUnixEpochJd + seconds / epochs::SECONDS_PER_DAY;
}

double jd_to_date_time(double jd, int* year, int* month, int* day, int* hour, int* minute, int flags) {
  *year = *month = *day = *hour = *minute = 0;
  // Day number and tenths of a second; nothing for a date far outside any
  // the program shows.
  long n = 0, k = 0;
  // 864000 is the number of tenths of a second in a day. A date that cannot be split leaves all
  // five fields at the zeros set above.
  if (!ephix::split_julian_date(jd, 864000, &n, &k)) return 0.0;
  long y = 0;
  ephix::day_number_to_date(n, (flags & 1) ? ephix::CALENDAR_JULIAN : ephix::CALENDAR_GREGORIAN, day, month, &y);
  *year = static_cast<int>(y);
  *hour = static_cast<int>(k / 36000);
  *minute = static_cast<int>((k % 36000) / 600);
  // For k = 450123 the hour is 12, the remaining 18123 tenths give minute 30, and the last 123
  // give 12.3 seconds.
  return static_cast<double>(k % 600) * 0.1;
}

int format_angle_size(char* out, size_t size, double a) {
  if (out == nullptr || size == 0) return 0;
  int n;
  // The limits are strict, so exactly 1 degree is written as 60.000'. Smaller examples are 0.5 as
  // 30.000' and 0.01 as 36.000"; negative sizes take the arcsecond form.
  if (a > 1.0) n = std::snprintf(out, size, "%.3lf", a);
  else if (a > 1.0 / 60.0) n = std::snprintf(out, size, "%.3lf'", a * 60.0);
  else n = std::snprintf(out, size, "%.3lf\"", a * 3600.0);
  // snprintf returns the length it wanted, which exceeds the buffer when the text is cut, so the
  // text really written is measured.
  return n < 0 ? 0 : static_cast<int>(std::strlen(out));
}

double parse_angle_size(const char* text) {
  if (text == nullptr) return 0.0;
  char buffer[32];
  // At most 31 characters are kept; a unit mark beyond them is lost and the number then counts as
  // degrees.
  std::snprintf(buffer, sizeof buffer, "%s", text);
  size_t length = std::strlen(buffer);
  // Trailing blanks and line ends go first, because the unit is recognised only as the very last
  // character.
  while (length > 0 && (buffer[length - 1] == ' ' || buffer[length - 1] == '\t' || buffer[length - 1] == '\r' ||
                        buffer[length - 1] == '\n'))
    buffer[--length] = '\0';
  // Parsing stops at the unit mark, and text without a leading number gives 0. So 1.5' returns 90
  // and a bare 2 returns 7200.
  double value = std::strtod(buffer, nullptr);
  if (length > 0 && buffer[length - 1] == '"') return value;
  if (length > 0 && buffer[length - 1] == '\'') return value * 60.0;
  return value * 3600.0;
}
