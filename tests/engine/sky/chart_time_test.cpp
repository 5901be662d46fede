#include "engine/sky/chart_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/files/data_files.h"
#include "engine/services/ui_services.h"
#include "engine/text/language_texts.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "platform/files/settings_source.h"
#include "platform/system/clock.h"
#include "tests/support/temp_dir.h"

namespace {

// Installs a settings reader with one TOFFSET value for a test.
class ScopedClockOffset {
 public:
  explicit ScopedClockOffset(std::string value) {
    platform::set_setting_reader(
        [value](const char* key) { return std::string(key) == "TOFFSET" ? value : std::string(); });
  }
  ~ScopedClockOffset() { platform::set_setting_reader(nullptr); }
};

TEST(TimeZoneCodes, RangesOfTheCodes) {
  struct {
    double z;
    TimeZoneCodes code;
  } cases[] = {
      {0.0, TIME_ZONE_OFFSET},
      {0.0995, TIME_ZONE_OFFSET},
      {0.0996, TIME_ZONE_GREENWICH_SIDEREAL},
      {TIME_ZONE_VALUE_GREENWICH_SIDEREAL, TIME_ZONE_GREENWICH_SIDEREAL},
      {0.1005, TIME_ZONE_GREENWICH_SIDEREAL},
      {0.10051, TIME_ZONE_LOCAL_SIDEREAL},
      {TIME_ZONE_VALUE_LOCAL_SIDEREAL, TIME_ZONE_LOCAL_SIDEREAL},
      {0.1015, TIME_ZONE_DYNAMICAL},
      {TIME_ZONE_VALUE_DYNAMICAL, TIME_ZONE_DYNAMICAL},
      {0.1025, TIME_ZONE_LOCAL_MEAN},
      {TIME_ZONE_VALUE_LOCAL_MEAN, TIME_ZONE_LOCAL_MEAN},
      {0.1035, TIME_ZONE_UNIVERSAL},
      {TIME_ZONE_VALUE_UNIVERSAL, TIME_ZONE_UNIVERSAL},
      {0.1099, TIME_ZONE_UNIVERSAL},
      {0.11, TIME_ZONE_OFFSET},
      {-0.1, TIME_ZONE_OFFSET},
      {5.5, TIME_ZONE_OFFSET},
  };
  for (const auto& c : cases) EXPECT_EQ(classify_time_zone(c.z), c.code) << c.z;
}

// The zone that times are said to be in: the zone's own name, else its
// display scale's; no offset for a zone beyond what a clock can be set to.
TEST(DisplayTime, ZoneTexts) {
  const struct {
    const char* name;
    double zone;
    const char* text;
  } cases[] = {
      {"", 0.0, "UT"},         {"", 1.0, "UT+1"},       {"", -5.5, "UT-5.5"},  {"", 5.75, "UT+5.75"},
      {"  ", -14.0, "UT-14"},  {"", 14.5, ""},          {"CET ", 1.0, "CET"},   {" EST", -5.0, "EST"},
      {"", TIME_ZONE_VALUE_UNIVERSAL, "UT"},            {"", TIME_ZONE_VALUE_DYNAMICAL, "TD"},
      {"", TIME_ZONE_VALUE_LOCAL_MEAN, "LMT"},          {"", TIME_ZONE_VALUE_GREENWICH_SIDEREAL, "GST"},
      {"", TIME_ZONE_VALUE_LOCAL_SIDEREAL, "LST"},      {"Zone", TIME_ZONE_VALUE_DYNAMICAL, "Zone"},
  };
  for (const auto& c : cases) EXPECT_EQ(zone_text(c.name, c.zone), c.text) << "'" << c.name << "' " << c.zone;
  EXPECT_EQ(zone_text(static_cast<const ChartInfo*>(nullptr)), "UT");
}

TEST(DisplayTime, ZoneOffsets) {
  EXPECT_DOUBLE_EQ(jd_to_display_time(0.0, 0.0, 2451545.0), 2451545.0);
  EXPECT_DOUBLE_EQ(jd_to_display_time(1.5, 0.0, 2451545.0), 2451545.0625);
  EXPECT_DOUBLE_EQ(jd_to_display_time(0.0995, 0.0, 2451545.0), 2451545.0 + 0.0995 / 24);
  EXPECT_DOUBLE_EQ(display_time_to_jd(-5.0, 0.0, 2451545.0), 2451545.0 + 5.0 / 24);
  EXPECT_DOUBLE_EQ(jd_to_display_time(0.104, 1.0, 2451545.3), 2451545.3);
  EXPECT_DOUBLE_EQ(display_time_to_jd(0.104, 1.0, 2451545.3), 2451545.3);
}

TEST(DisplayTime, SiderealScales) {
  // At JD 2451545.0 GMST is 280.46061837 deg.
  EXPECT_NEAR(jd_to_display_time(0.100, 0.0, 2451545.0), 2451544.5 + 280.46061837 / 360, 1e-9);
  // Meeus, Astronomical Algorithms 12.b: 1987 Apr 10 19h21m UT,
  // GMST 128.7378734 deg; whole turns are kept in the day count.
  double t = jd_to_display_time(0.100, 0.0, 2446896.30625);
  double turns = (t - 2451544.5);
  EXPECT_NEAR((turns - std::floor(turns)) * 360.0, 128.7378734, 1e-6);
  EXPECT_NEAR(turns, (280.46061837 + (2446896.30625 - 2451545.0) * 360.98564736629) / 360, 1e-6);
  // Local sidereal time adds the east longitude.
  EXPECT_NEAR(jd_to_display_time(0.101, angles::HALF_PI, 2451545.0), 2451544.5 + 280.46061837 / 360 + 0.25, 1e-9);
}

TEST(DisplayTime, DynamicalAndLocalMeanTime) {
  double delta_t = ephix::delta_t(2451545.0);
  EXPECT_NEAR(delta_t, 63.86, 0.05);
  EXPECT_DOUBLE_EQ(jd_to_display_time(0.102, 0.0, 2451545.0), 2451545.0 + delta_t / 86400);
  EXPECT_DOUBLE_EQ(jd_to_display_time(0.103, -angles::HALF_PI, 2451545.0), 2451545.0 - 0.25);
}

TEST(DisplayTime, EveryScaleRoundTrips) {
  const double zones[] = {0.0, 2.0, -7.5, 0.100, 0.101, 0.102, 0.103, 0.104};
  const double jds[] = {2299160.5, 2451545.0, 2460000.8, 2488069.5};
  for (double z : zones) {
    for (double jd : jds) {
      double t = jd_to_display_time(z, 0.3, jd);
      // Within 10 ms: the sidereal inverse divides the small T terms by 360.
      EXPECT_NEAR(display_time_to_jd(z, 0.3, t), jd, 1e-7) << z << " " << jd;
    }
  }
}

TEST(DisplayTime, GmstTermsOfTheCentury) {
  EXPECT_DOUBLE_EQ(get_gmst_t_terms(0.0), 0.0);
  EXPECT_NEAR(get_gmst_t_terms(1.0), 0.000387933 - 1.0 / 38710000, 1e-15);
  EXPECT_NEAR(get_gmst_t_terms(-2.0), (0.000387933 + 2.0 / 38710000) * 4, 1e-15);
}

TEST(CurrentTime, SystemClockPlusOffsetInSeconds) {
  double before = 2440587.5 + platform::ut_now_seconds() / 86400;
  double now = 0.0;
  {
    ScopedClockOffset offset("");
    now = get_current_jd();
  }
  double after = 2440587.5 + platform::ut_now_seconds() / 86400;
  EXPECT_GE(now, before);
  EXPECT_LE(now, after);

  ScopedClockOffset offset("-3600");
  EXPECT_NEAR(get_current_jd(), 2440587.5 + platform::ut_now_seconds() / 86400 - 1.0 / 24, 1.0 / 86400);
}

TEST(CurrentTime, OffsetThatIsNotANumberCountsAsZero) {
  ScopedClockOffset offset("later");
  EXPECT_NEAR(get_current_jd(), 2440587.5 + platform::ut_now_seconds() / 86400, 1.0 / 86400);
}

struct DateTimeCase {
  double jd;
  int flags;
  int year, month, day, hour, minute;
  double seconds;
};

TEST(DateTime, SplitsAndRoundsToTenths) {
  const double day_start = 2451544.5;  // 2000 Jan 1 0h UT
  const DateTimeCase cases[] = {
      {2451545.0, 0, 2000, 1, 1, 12, 0, 0.0},
      // Rounds to 0.1 s and carries into the next day.
      {2451545.49999999, 0, 2000, 1, 2, 0, 0, 0.0},
      {day_start + (86399.96) / 86400, 0, 2000, 1, 2, 0, 0, 0.0},
      {day_start + (86399.94) / 86400, 0, 2000, 1, 1, 23, 59, 59.9},
      {day_start + (3600 * 13 + 60 * 7 + 8.26) / 86400, 0, 2000, 1, 1, 13, 7, 8.3},
      // The Gregorian reform day, and the same day number in the Julian
      // calendar (Meeus, Astronomical Algorithms, chapter 7).
      {2299160.5, 0, 1582, 10, 15, 0, 0, 0.0},
      {2299160.5, 1, 1582, 10, 5, 0, 0, 0.0},
      {2299159.5, 1, 1582, 10, 4, 0, 0, 0.0},
      // Meeus 7.b: 333 Jan 27.5 in the Julian calendar.
      {1842713.0, 1, 333, 1, 27, 12, 0, 0.0},
      // Meeus 7.a: 1957 Oct 4.81 = 19h26m24s.
      {2436116.31, 0, 1957, 10, 4, 19, 26, 24.0},
  };
  for (const DateTimeCase& c : cases) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double seconds = jd_to_date_time(c.jd, &year, &month, &day, &hour, &minute, c.flags);
    EXPECT_EQ(year, c.year) << c.jd;
    EXPECT_EQ(month, c.month) << c.jd;
    EXPECT_EQ(day, c.day) << c.jd;
    EXPECT_EQ(hour, c.hour) << c.jd;
    EXPECT_EQ(minute, c.minute) << c.jd;
    EXPECT_NEAR(seconds, c.seconds, 1e-9) << c.jd;
  }
}

TEST(DateTime, DatesBeyondAnyCalendarGiveZeros) {
  int year = 1, month = 1, day = 1, hour = 1, minute = 1;
  EXPECT_EQ(jd_to_date_time(NAN, &year, &month, &day, &hour, &minute, 0), 0.0);
  EXPECT_EQ(year, 0);
  EXPECT_EQ(day, 0);
  EXPECT_EQ(jd_to_date_time(-1e300, &year, &month, &day, &hour, &minute, 0), 0.0);
}

TEST(AngleSize, FormatsByMagnitude) {
  struct {
    double degrees;
    const char* text;
  } cases[] = {
      {2.5, "2.500"}, {0.5, "30.000'"}, {1.0, "60.000'"}, {0.01, "36.000\""}, {1.0 / 60.0, "60.000\""},
  };
  for (const auto& c : cases) {
    char text[32];
    int n = format_angle_size(text, sizeof text, c.degrees);
    EXPECT_STREQ(text, c.text);
    EXPECT_EQ(n, static_cast<int>(std::string(c.text).size()));
  }
}

TEST(AngleSize, ParsesDegreesMinutesAndSeconds) {
  EXPECT_DOUBLE_EQ(parse_angle_size("1.5'"), 90.0);
  EXPECT_DOUBLE_EQ(parse_angle_size("2"), 7200.0);
  EXPECT_DOUBLE_EQ(parse_angle_size("12.5\""), 12.5);
  EXPECT_DOUBLE_EQ(parse_angle_size("1.5' "), 90.0);
  EXPECT_DOUBLE_EQ(parse_angle_size(""), 0.0);
  EXPECT_DOUBLE_EQ(parse_angle_size(nullptr), 0.0);
  // Only the first 31 characters count: the unit mark beyond them is lost.
  EXPECT_DOUBLE_EQ(parse_angle_size("3                                  '"), 3 * 3600.0);
}

// The table of UT1 - UTC comes from the data folders at start-up; one that
// is missing or damaged leaves UT1 = UTC and a line in the debug log that
// names the file.
TEST(Ut1TableFile, LoadedFromTheDataFoldersOrLeftOut) {
  testing_support::TempDir work;
  work.make_folder("work");
  testing_support::ScopedCurrentDir here(work.file("work"));
  platform::set_setting_reader(
      [](const char* key) { return std::string(key) == "DEBUG_FILENAME" ? std::string("debug.log") : std::string(); });
  set_data_dir_list(work.file("data") + "/");
  const std::string good = "ZORVA UT1-UTC 1\r\n53734 2\r\n-6610 -6617\r\n";
  struct Case {
    bool present;
    std::string contents;
    size_t days;
    bool logged;
  } cases[] = {
      {true, good, 2, false},
      {false, "", 0, true},
      {true, "ZORVA UT1-UTC 1\r\n53734 3\r\n-6610 -6617\r\n", 0, true},
      // Longer than any table may be, though its start is one.
      {true, good + std::string(ephix::UT1_TABLE_MAX_BYTES, ' '), 0, true},
  };
  for (const Case& c : cases) {
    std::remove("debug.log");
    std::remove(work.file("data/vsop/ut1_utc.dat").c_str());
    if (c.present) work.write("data/vsop/ut1_utc.dat", c.contents);
    load_ut1_table();
    EXPECT_EQ(ephix::ut1_table_days(), c.days) << c.contents.substr(0, 40);
    const std::string log = testing_support::read_file(work.file("work/debug.log"));
    EXPECT_EQ(log.find("vsop\\ut1_utc.dat") != std::string::npos, c.logged) << log;
  }
  ephix::clear_ut1_table();
  set_data_dir_list("");
  platform::set_setting_reader(nullptr);
}

// Lines of the IERS series (published values of 2016 and 1962).  In
// finals2000A the UT1 - UTC of each day stands in columns 59 to 68 with its
// flag in 58; the last line has no UT1 - UTC and ends the values.
constexpr const char* kFinals =
    "16 2 1 57419.00 I -0.003225 0.000031  0.299494 0.000025  I 0.0262864 0.0000042  1.3154 0.0035\n"
    "16 2 2 57420.00 I -0.004706 0.000030  0.301252 0.000024  I 0.0249911 0.0000057  1.2412 0.0034\n"
    "16 2 3 57421.00 P -0.005690 0.000031  0.302711 0.000025  P 0.0238039 0.0000054\n"
    "16 2 4 57422.00 P -0.005690 0.000031  0.302711 0.000025\n";
// The 14 C04 series (year, month, day, MJD, x, y, UT1 - UTC, ...) after its
// head of text, and the 20 series (with the hour and the MJD in decimals).
constexpr const char* kC04 =
    "               EARTH ORIENTATION PARAMETER (EOP) PRODUCT CENTER\n"
    "      Date      MJD      x          y        UT1-UTC       LOD\n\n"
    "1962   1   1  37665  -0.012700   0.213000   0.0326338   0.0017230   0.000000   0.000000\n"
    "1962   1   2  37666  -0.015900   0.214100   0.0320547   0.0016690   0.000000   0.000000\r\n";
constexpr const char* kC04Hours =
    "# YR  MM  DD  HH       MJD        x(\")        y(\")  UT1-UTC(s)       dX(\")      dY(\")\n"
    "1962   1   1   0  37665.00   -0.012700    0.213000   0.0326338    0.000000    0.000000\n"
    "1962   1   2   0  37666.00   -0.015900    0.214100   0.0320547    0.000000    0.000000\n";

// The IERS series in their own forms: each day's value, the table's last
// day, and what is refused (a gap between days, a jump beyond a leap
// second, a damaged number).
TEST(Ut1Table, ReadsTheIersSeries) {
  struct Case {
    const char* what;
    std::string text;
    ephix::EopForm form;
    long last_mjd;  // -1: refused
    double mjd, seconds;
  };
  const std::string finals = kFinals;
  auto changed = [](std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
  };
  const Case cases[] = {
      {"finals2000A", finals, ephix::EOP_FINALS, 57421, 57420.0, 0.0249911},
      {"finals2000A, predicted day", finals, ephix::EOP_FINALS, 57421, 57421.0, 0.0238039},
      {"C04 14", kC04, ephix::EOP_C04, 37666, 37666.0, 0.0320547},
      {"C04 20", kC04Hours, ephix::EOP_C04, 37666, 37665.0, 0.0326338},
      {"finals, a day left out", changed(finals, finals.substr(94, 94), ""), ephix::EOP_FINALS, -1, 0, 0},
      {"finals, a jump of 0.1 s", changed(finals, "0.0249911", "0.1249911"), ephix::EOP_FINALS, -1, 0, 0},
      {"finals, a letter in a value", changed(finals, "0.0262864", "0.02x2864"), ephix::EOP_FINALS, -1, 0, 0},
      {"C04 read as finals", kC04, ephix::EOP_FINALS, -1, 0, 0},
      {"C04, text among the values", std::string(kC04) + "end\n", ephix::EOP_C04, -1, 0, 0},
      {"C04, a month 13", changed(kC04Hours, "1962   1   2", "1962  13   2"), ephix::EOP_C04, -1, 0, 0},
  };
  for (const Case& c : cases) {
    const int result = ephix::load_eop_table(c.text.data(), c.text.size(), c.form);
    EXPECT_EQ(result, c.last_mjd < 0 ? -1 : 0) << c.what;
    EXPECT_EQ(ephix::ut1_table_last_mjd(), c.last_mjd) << c.what;
    if (c.last_mjd >= 0) EXPECT_NEAR(ephix::ut1_minus_utc(c.mjd + 2400000.5), c.seconds, 0.00006) << c.what;
    else EXPECT_EQ(ephix::ut1_table_days(), 0u) << c.what;
  }
  ephix::clear_ut1_table();
}

// Consecutive days of the C04 series as published, across the steps of
// UTC: a tenth of a second in 1963, the 0.107758 s into 1972 and the first
// leap second (mid-1972).  Each loads whole; the value runs on within the
// day before a step and takes the step at its end.
TEST(Ut1Table, TheC04SeriesTakesTheStepsOfUtcBefore1972AndTheLeapSeconds) {
  constexpr const char* kHead = "      Date      MJD      x          y        UT1-UTC       LOD\n";
  const struct {
    const char* what;
    std::string days;
    long last_mjd;
    double mjd, seconds;
  } cases[] = {
      {"1963, a tenth of a second",
       "1963  10  30  38332  -0.065118  -0.020118  -0.1244928   0.0019750   0.000000   0.000000\n"
       "1963  10  31  38333  -0.069117  -0.019317  -0.1264278   0.0019410   0.000000   0.000000\n"
       "1963  11   1  38334  -0.073017  -0.018517  -0.0283989   0.0019660   0.000000   0.000000\n"
       "1963  11   2  38335  -0.076817  -0.017717  -0.0302639   0.0018460   0.000000   0.000000\n",
       38335, 38333.5, -0.1274134},
      {"into 1972",
       "1971  12  30  41315   0.037399   0.020299  -0.1535161  -0.0000160   0.000000   0.000000\n"
       "1971  12  31  41316   0.033899   0.019499  -0.1533590  -0.0001140   0.000000   0.000000\n"
       "1972   1   1  41317   0.030400   0.018700  -0.0454859   0.0026600   0.000000   0.000000\n"
       "1972   1   2  41318   0.026900   0.017900  -0.0481008   0.0026020   0.000000   0.000000\n",
       41318, 41317.0, -0.0454859},
      {"the leap second of 1972 June 30",
       "1972   6  29  41497  -0.060151   0.369549  -0.6324066   0.0027170   0.000000   0.000000\n"
       "1972   6  30  41498  -0.057151   0.371249  -0.6349935   0.0026410   0.000000   0.000000\n"
       "1972   7   1  41499  -0.054050   0.372950   0.3621956   0.0030040   0.000000   0.000000\n"
       "1972   7   2  41500  -0.051050   0.374550   0.3592006   0.0029880   0.000000   0.000000\n",
       41500, 41498.5, -0.6364},
  };
  for (const auto& c : cases) {
    const std::string text = kHead + c.days;
    ASSERT_EQ(ephix::load_eop_table(text.data(), text.size(), ephix::EOP_C04), 0) << c.what;
    EXPECT_EQ(ephix::ut1_table_days(), 4u) << c.what;
    EXPECT_EQ(ephix::ut1_table_last_mjd(), c.last_mjd) << c.what;
    EXPECT_NEAR(ephix::ut1_minus_utc(c.mjd + 2400000.5), c.seconds, 0.0001) << c.what;
  }
  // A tenth of a second after 1972, or two tenths before, is no step UTC took.
  const std::string late = std::string(kHead) +
                           "1972   1   2  41318   0.026900   0.017900  -0.0481008   0.0026020   0.000000   0.000000\n"
                           "1972   1   3  41319   0.023400   0.017100   0.0492183   0.0026490   0.000000   0.000000\n";
  EXPECT_EQ(ephix::load_eop_table(late.data(), late.size(), ephix::EOP_C04), -1);
  const std::string twice = std::string(kHead) +
                            "1963  10  31  38333  -0.069117  -0.019317  -0.1264278   0.0019410   0.000000   0.000000\n"
                            "1963  11   1  38334  -0.073017  -0.018517   0.0716011   0.0019660   0.000000   0.000000\n";
  EXPECT_EQ(ephix::load_eop_table(twice.data(), twice.size(), ephix::EOP_C04), -1);
  ephix::clear_ut1_table();
}

// The whole series as a system package ships it, from 1962 on, when one is
// installed: every day is taken.
TEST(Ut1Table, AnInstalledC04SeriesIsReadWhole) {
  const char* path = "/usr/lib/python3/dist-packages/astropy/utils/iers/data/eopc04_IAU2000.62-now";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no installed C04 series";
  const std::string text = testing_support::read_file(path);
  ASSERT_EQ(ephix::load_eop_table(text.data(), text.size(), ephix::EOP_C04), 0);
  long first_day = 0, days = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size());
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.size() > 20 && std::isdigit(static_cast<unsigned char>(line[0]))) {
      if (days++ == 0) first_day = std::atol(line.c_str() + 14);
    }
  }
  EXPECT_EQ(first_day, 37665) << "1962 January 1";
  EXPECT_EQ(ephix::ut1_table_days(), static_cast<size_t>(days));
  EXPECT_EQ(ephix::ut1_table_last_mjd(), first_day + days - 1);
  ephix::clear_ut1_table();
}

// The rapid-service series as the IERS publishes it, taken as the
// working folder's finals2000A.all: two real files that a system package
// ships as test data, each with measured (I) and predicted (P) days and the
// short prediction-only lines at its end.  Every day is taken, with the
// value astropy's reader of the form reads (the table's unit is 0.1 ms).
struct FinalsDay {
  const char* file;
  long mjd;
  double ut1_utc;
  char flag;
};
const FinalsDay kFinalsReference[] = {
#include "tests/engine/sky/finals2000A_reference.inc"
};

TEST(Ut1Table, AnInstalledFinalsSeriesIsReadWhole) {
  const std::string folder = "/usr/lib/python3/dist-packages/astropy/utils/iers/tests/data/";
  for (const char* name : {"finals2000A-2016-02-30-test", "finals2000A-2016-04-30-test"}) {
    SCOPED_TRACE(name);
    if (!std::filesystem::exists(folder + name)) GTEST_SKIP() << "no installed finals2000A test file";
    testing_support::TempDir work;
    work.write("finals2000A.all", testing_support::read_file(folder + name));
    testing_support::ScopedCurrentDir here(work.path());
    set_data_dir_list(work.file("data") + "/");
    load_ut1_table();
    size_t days = 0;
    long first = 0, last = 0;
    for (const FinalsDay& day : kFinalsReference) {
      if (std::string(day.file) != name) continue;
      if (days++ == 0) first = day.mjd;
      last = day.mjd;
      EXPECT_NEAR(ephix::ut1_minus_utc(day.mjd + 2400000.5), day.ut1_utc, 0.00005) << day.mjd << " " << day.flag;
    }
    ASSERT_GT(days, 150u);
    EXPECT_EQ(last - first + 1, static_cast<long>(days)) << "the reference's days follow one another";
    EXPECT_EQ(ephix::ut1_table_days(), days);
    EXPECT_EQ(ephix::ut1_table_last_mjd(), last);
    ephix::clear_ut1_table();
    set_data_dir_list("");
  }
}

std::vector<std::string> ut1_messages;
void record_message(const char*, const char* text) { ut1_messages.push_back(text); }

// A newer Earth-orientation file in the working folder takes the place of
// the shipped table; one that does not read is named to the user once and
// the shipped table serves.  Past the table's last day the satellites'
// information text says that UT1 - UTC is extrapolated from that day.
TEST(Ut1TableFile, WorkingFolderSeriesTakesThePlaceOfTheShippedTable) {
  testing_support::TempDir work;
  work.make_folder("work");
  testing_support::ScopedCurrentDir here(work.file("work"));
  set_data_dir_list(work.file("data") + "/");
  register_message_box(record_message);
  work.write("data/vsop/ut1_utc.dat", "ZORVA UT1-UTC 1\r\n53734 2\r\n-6610 -6617\r\n");
  work.write("data/text/strings.dat", testing_support::read_file(ZORVA_SOURCE_DIR "/data/text/strings.dat"));
  get_text_ptr(-1);
  struct Case {
    const char* file;
    std::string contents;
    long last_mjd;
    size_t messages;
  } cases[] = {
      {"finals2000A.all", kFinals, 57421, 0},
      {"eopc04.1962-now", kC04Hours, 37666, 0},
      {"eopc04_IAU2000.62-now", kC04, 37666, 0},
      {"finals2000A.all", std::string(kFinals).replace(std::string(kFinals).find("0.0262864"), 3, "0.x"), 53735, 1},
      {nullptr, "", 53735, 0},
  };
  for (const Case& c : cases) {
    ut1_messages.clear();
    if (c.file) work.write(std::string("work/") + c.file, c.contents);
    load_ut1_table();
    EXPECT_EQ(ephix::ut1_table_last_mjd(), c.last_mjd) << (c.file ? c.file : "none");
    ASSERT_EQ(ut1_messages.size(), c.messages) << (c.file ? c.file : "none");
    if (c.messages) {
      EXPECT_NE(ut1_messages[0].find(c.file), std::string::npos) << ut1_messages[0];
    }
    if (c.file) std::remove(c.file);
  }
  // The shipped table's last day is 2005 December 31 (MJD 53735): from its
  // next day on the value is a guess.
  long year = 0;
  int month = 0, day = 0;
  EXPECT_FALSE(ut1_extrapolated_from(53735.0 + 2400001.5 - 0.001, &year, &month, &day));
  ASSERT_TRUE(ut1_extrapolated_from(53735.0 + 2400001.5, &year, &month, &day));
  EXPECT_EQ(year, 2005);
  EXPECT_EQ(month, 12);
  EXPECT_EQ(day, 31);
  ephix::clear_ut1_table();
  EXPECT_FALSE(ut1_extrapolated_from(2461000.5, &year, &month, &day));
  register_message_box(nullptr);
  set_data_dir_list("");
  get_text_ptr(-1);
}

}  // namespace
