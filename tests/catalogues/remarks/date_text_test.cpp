// The date information text, the sky brightness, the central-eclipse table,
// the almanacs and the calendar block, against recording solar-system
// services (and the program's own theories where the numbers matter).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "catalogues/remarks/calendar_texts.h"
#include "catalogues/remarks/date_text.h"
#include "engine/drawing/sky_background.h"
#include "catalogues/remarks/remarks_writers.h"
#include "engine/services/moving_bodies.h"
#include "engine/chart/chart.h"
#include "engine/files/data_files.h"
#include "engine/sky/frames.h"
#include "engine/text/remarks.h"
#include "engine/files/settings.h"
#include "engine/text/language_texts.h"
#include "ephix/epochs.h"
#include "solar/events/rise_transit_set.h"
#include "solar/solar_system.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "tests/solar/events/high_latitude_year_events.h"
#include "tests/support/temp_dir.h"

namespace {

// What the recording services saw and what they answer.
struct Recording {
  std::vector<std::string> calls;
  int rise_result = -2;
  double rise_times[3] = {0, 0, 0};
  double sun_mean_longitude = 0.0;
  double moon_age = 3.5;
  int list_count = 0;
  std::string list_file;
  // The shadow axis meets the Earth from axis_from to axis_to.
  double axis_from = 0.0, axis_to = -1.0;
};
Recording rec;

std::string number(double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", x);
  return text;
}

void install_recording_services() {
  MOVING_BODIES.compute_all_bodies = [](ChartInfo*, double jd) {
    rec.calls.push_back("compute " + number(jd));
    return 0;
  };
  MOVING_BODIES.get_planet_loc = [](ChartInfo*, int body, double, double out[2]) {
    out[0] = 0.1 * body;
    out[1] = 0.01 * body;
    return 0;
  };
  MOVING_BODIES.list_comets = [](ChartInfo*, int limit, int kind) {
    rec.calls.push_back("list_comets " + std::to_string(limit) + " " + std::to_string(kind));
    if (rec.list_count > 0) {
      std::FILE* f = std::fopen(COMET_LIST_FILE, "wb");
      std::fputs(rec.list_file.c_str(), f);
      std::fclose(f);
    }
    return rec.list_count;
  };
  INFO_TEXT_SERVICES.rise_transit_set = [](ChartInfo* chart, double times[3], double*, double*) {
    rec.calls.push_back("rise " + std::to_string(chart->found.number));
    for (int k = 0; k < 3; ++k) times[k] = rec.rise_times[k];
    return rec.rise_result;
  };
  INFO_TEXT_SERVICES.get_planet_magnitude = [](ChartInfo*, double, int) { return 1.25; };
  INFO_TEXT_SERVICES.list_moon_phases = [](ChartInfo*, double, int rounds) {
    rec.calls.push_back("phases " + std::to_string(rounds));
    return rec.moon_age;
  };
  INFO_TEXT_SERVICES.list_moon_perigee_apogee = [](ChartInfo*, double, int count) {
    rec.calls.push_back("perigees " + std::to_string(count));
  };
  INFO_TEXT_SERVICES.list_moon_eclipses = [](ChartInfo*, double, double years, int) {
    rec.calls.push_back("moon eclipses " + number(years));
    return 0;
  };
  INFO_TEXT_SERVICES.list_solar_eclipses = [](double, double years) {
    rec.calls.push_back("solar eclipses " + number(years));
    return 0;
  };
  INFO_TEXT_SERVICES.list_jupiter_moon_events = [](ChartInfo*, double, double days) {
    rec.calls.push_back("jupiter " + number(days));
    return 0;
  };
  INFO_TEXT_SERVICES.get_sun_mean_longitude = [](double) { return rec.sun_mean_longitude; };
  INFO_TEXT_SERVICES.body_parent = [](int body) { return body == 11 || body == 12 ? 5 : -1; };
  INFO_TEXT_SERVICES.get_shadow_axis_point = [](const BesselianElements*, double jd, double* out) {
    if (jd < rec.axis_from || jd > rec.axis_to) return -1;
    if (out) {
      out[0] = 0.5;
      out[1] = 0.25;
    }
    return 0;
  };
  INFO_TEXT_SERVICES.get_eclipse_circumstances = [](const BesselianElements*, const double*, double* out) {
    out[ECLIPSE_ZETA] = 0.5;
    out[ECLIPSE_FIRST_CONTACT] = 0.0;
    out[ECLIPSE_SECOND_CONTACT] = 100.0 / 86400;
    out[ECLIPSE_THIRD_CONTACT] = 160.0 / 86400;
    return 4;
  };
  INFO_TEXT_SERVICES.get_sun_direction = [](double, double out[3], int) {
    out[0] = 1.0;
    out[1] = out[2] = 0.0;
  };
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool contains(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& l : lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

class DateTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    here_ = std::make_unique<testing_support::ScopedCurrentDir>(work_.path());
    set_data_dir_list(std::string("@;") + ZORVA_SOURCE_DIR + "/data/;" + ZORVA_BUILD_DATA_DIR + "/");
    std::memset(&chart_, 0, sizeof chart_);
    chart_.home_body = 3;
    chart_.jd = 2451545.0;
    chart_.drawn_dates[0] = 2451545.0;
    chart_.default_epoch = 2000.0;
    chart_.default_epoch_kind = 'J';
    chart_.format_flags_1 = 2 << 6 | 2;
    chart_.quick_info_values[0] = 1;
    chart_.time_zone = 0.104;  // UT
    saved_services_ = INFO_TEXT_SERVICES;
    saved_bodies_ = MOVING_BODIES;
    register_catalogue_remarks();
    install_recording_services();
    rec = Recording();
    allocate_body_table();
  }
  void TearDown() override {
    INFO_TEXT_SERVICES = saved_services_;
    MOVING_BODIES = saved_bodies_;
    DATA_DIR_LIST[0] = '\0';
    get_text_ptr(-1);
  }
  template <typename F>
  std::vector<std::string> remarks(F writer) {
    REMARKS_FILE = std::fopen("remarks.txt", "wb");
    writer();
    std::fclose(REMARKS_FILE);
    REMARKS_FILE = nullptr;
    return lines_of(testing_support::read_file("remarks.txt"));
  }
  std::string text(int n) {
    std::string t = get_text(n).value_or("");
    while (!t.empty() && t.back() == '\n') t.pop_back();
    return t;
  }

  testing_support::TempDir work_;
  std::unique_ptr<testing_support::ScopedCurrentDir> here_;
  ChartInfo chart_;
  InfoTextServiceTable saved_services_{};
  MovingBodyTable saved_bodies_{};
};

// ---------------------------------------------------------------- calendars

TEST(CalendarText, LooksUpItemsByLetterWithEitherLineEnd) {
  const std::string crlf =
      "0 2 ef\r\n-- e\r\nSun\r\nMon\r\n-- f\r\nDim\r\nLun\r\n"
      "5 7 e\r\n-- e\r\nA\r\nB\r\nC\r\nD\r\nE\r\nF\r\nG\r\n";
  std::string lf = crlf;
  for (size_t p; (p = lf.find('\r')) != std::string::npos;) lf.erase(p, 1);
  const struct {
    int letter, section, index;
    int result;
    const char* word;
  } cases[] = {
      {'e', 0, 1, 0, "Mon"},  {'f', 0, 0, 0, "Dim"}, {'f', 0, 1, 0, "Lun"},
      {'d', 0, 1, 0, "Mon"},  // a letter the section does not list: its first block
      {'f', 5, 6, 0, "G"},    {'e', 5, 7, -1, ""},  // index n is past the items
      {'e', 5, -1, -1, ""},   {'e', 3, 0, -1, ""},  // no such section
  };
  for (const std::string& data : {crlf, lf}) {
    for (const auto& c : cases) {
      char out[32] = "x";
      EXPECT_EQ(calendar_text(data.c_str(), c.letter, c.section, c.index, out, sizeof out), c.result)
          << c.section << " " << c.index;
      EXPECT_STREQ(out, c.word) << c.section << " " << c.index;
    }
  }
}

TEST(CalendarText, NeverReadsPastTheEndOfAShortText) {
  const char* texts[] = {"", "0 2 e\r\n-- e\r\nSun", "0 2 e\r\n-- e\r\n", "0 2", "0 x e\r\n", "0 99999 e\r\n-- e\r\n",
                         "1 3 e\r\n-- e\r\nA\r\n"};
  for (const char* data : texts) {
    // An exact-size copy, so that the sanitiser sees a read past its end.
    const size_t n = std::strlen(data) + 1;
    std::unique_ptr<char[]> copy(new char[n]);
    std::memcpy(copy.get(), data, n);
    char out[8] = "x";
    EXPECT_EQ(calendar_text(copy.get(), 'e', 0, 1, out, sizeof out), -1) << data;
    EXPECT_STREQ(out, "");
  }
  char out[4];
  EXPECT_EQ(calendar_text("0 1 e\r\n-- e\r\nSaturday\r\n", 'e', 0, 0, out, sizeof out), 0);
  EXPECT_STREQ(out, "Sat");  // cut to the buffer
}

TEST_F(DateTextTest, CalendarsOfTheFirstDayOf2000) {
  const auto lines = remarks([] { show_calendars(2451545); });
  const std::vector<std::string> expected = {
      "",
      "Calendars",
      "   Saturday, 1 January 2000 (Gregorian)",
      "   19 December 1999 (Julian)",
      "   Hebrew: 23 Tevet 5760 AM",
      "   Islamic (civil): 24 Ramadan 1420 AH",
      "   French Republican: 11 Nivose 208",
      "   Persian: 11 Dey 1378",
      "   Chinese: 25 11 4636 Ji Mao (Rabbit)",  // year 16 of cycle 78
  };
  EXPECT_EQ(lines, expected);
}

TEST_F(DateTextTest, ChineseLeapMonthAndComplementaryDays) {
  // 2020 May 23 began the leap month after month 4; June 21 began month 5.
  auto lines = remarks([] { show_calendars(ephix::date_to_day_number(23, 5, 2020, 0)); });
  EXPECT_EQ(lines.back(), "   Chinese: 1 4 4657 (leap month) Geng Zi (Rat)");
  lines = remarks([] { show_calendars(ephix::date_to_day_number(21, 6, 2020, 0)); });
  EXPECT_EQ(lines.back(), "   Chinese: 1 5 4657 Geng Zi (Rat)");
  // 1793 September 21 was the fifth complementary day of the Republic's year 1.
  lines = remarks([] { show_calendars(ephix::date_to_day_number(21, 9, 1793, 0)); });
  EXPECT_TRUE(contains(lines, "   French Republican: Day of Rewards 1")) << lines[6];
  // The table answers from 1900 January 1, the first day of the last month
  // of the year of the Pig, on.
  lines = remarks([] { show_calendars(ephix::date_to_day_number(1, 1, 1900, 0)); });
  EXPECT_EQ(lines.back(), "   Chinese: 1 12 4536 Ji Hai (Pig)");
  // Outside the Chinese table there is no Chinese line.
  lines = remarks([] { show_calendars(ephix::date_to_day_number(21, 9, 1793, 0)); });
  EXPECT_FALSE(contains(lines, "Chinese"));
}

TEST_F(DateTextTest, WithoutTheWordsFileNothingIsWritten) {
  set_data_dir_list("@");
  EXPECT_TRUE(remarks([] { show_calendars(2451545); }).empty());
}

// ---------------------------------------------------------------- the date text

TEST_F(DateTextTest, EclipseElementsGiveOnlyTheTable) {
  BesselianElements e{};
  e.t0 = 2451545.0;
  chart_.eclipse_elements = &e;
  chart_.found.type = 10013;
  rec.axis_from = e.t0 - 0.01;
  rec.axis_to = e.t0 + 0.01;
  const auto lines = remarks([&] { date_text(&chart_); });
  EXPECT_EQ(chart_.found.type, 10013);
  EXPECT_TRUE(rec.calls.empty());  // no bodies computed
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind(text(1301).substr(0, 10), 0), 0u) << lines[0];
}

TEST_F(DateTextTest, AnObserverOnTheEarthGetsEveryBlock) {
  chart_.quick_info_values = {1 | 4, 50, 60, 2, 3, 0};
  chart_.drawn_dates[0] = 2461000.5;  // 2025 December: after the old bound of the comet list
  rec.rise_result = 0;
  rec.rise_times[0] = 2461000.25;
  rec.rise_times[1] = 2461000.75;
  const auto lines = remarks([&] { date_text(&chart_); });
  EXPECT_EQ(chart_.found.type, 0);
  EXPECT_EQ(rec.calls[0], "compute 2461000.500000");
  EXPECT_TRUE(contains(lines, text(1292)));
  EXPECT_TRUE(contains(lines, "!"));
  // The Sun's line: name, link, magnitude and the rise and set links.
  EXPECT_TRUE(contains(lines, "//gp00^"));
  EXPECT_TRUE(contains(lines, "  ^18:00//j2461000.2500;gp0^  ^06:00//j2461000.7500;gp0^"));
  // Jupiter's satellites 11 and 12 follow an empty line.
  EXPECT_TRUE(contains(lines, "//gp11^"));
  EXPECT_TRUE(contains(lines, "//gp12^"));
  const std::vector<std::string> expected_calls = {"phases 4", "perigees 4", "list_comets 60 1", "list_comets 50 0",
                                                   "jupiter 3.000000"};
  std::vector<std::string> calls;
  for (const std::string& c : rec.calls)
    if (c.rfind("compute", 0) != 0 && c.rfind("rise", 0) != 0) calls.push_back(c);
  EXPECT_EQ(calls, expected_calls);
  EXPECT_TRUE(contains(lines, "Age of the Moon 3.5 days"));
  EXPECT_TRUE(contains(lines, text(932).substr(0, 20)));
  EXPECT_TRUE(contains(lines, text(933).substr(0, 20)));
  EXPECT_TRUE(contains(lines, "Calendars"));
}

// A body that rises and then stays up, or sets and then stays down, shows
// the event it has and "--:--" for the other; one that stays up or down
// shows neither.
TEST_F(DateTextTest, ABodysLineShowsTheOneEventOfAOneSidedPassage) {
  chart_.quick_info_values = {1, 0, 0, 0, 0, 0};
  chart_.drawn_dates[0] = 2461000.5;
  struct Case {
    int result;
    const char* times;  // the times after the Sun's line; "" for none at all
  } const cases[] = {
      {RISES_ONLY, "  ^18:00//j2461000.2500;gp0^  --:--"},
      {SETS_ONLY, "  --:--  ^06:00//j2461000.7500;gp0^"},
      {STAYS_UP, ""},
      {STAYS_DOWN, ""},
  };
  for (const Case& c : cases) {
    rec = Recording{};
    rec.rise_result = c.result;
    rec.rise_times[0] = 2461000.25;
    rec.rise_times[1] = 2461000.75;
    const auto lines = remarks([&] { date_text(&chart_); });
    std::string sun;
    for (const std::string& l : lines)
      if (l.find("//gp00^ ") != std::string::npos) sun = l;
    ASSERT_FALSE(sun.empty()) << c.result;
    if (c.times[0]) {
      EXPECT_NE(sun.find(c.times), std::string::npos) << c.result << ": " << sun;
    } else {
      EXPECT_EQ(sun.find("//j"), std::string::npos) << c.result << ": " << sun;
      EXPECT_EQ(sun.find("--:--"), std::string::npos) << c.result << ": " << sun;
    }
  }
}

TEST_F(DateTextTest, AGeocentricChartHasOneLineOfPlaceAndNoLocalBlocks) {
  chart_.geocentric = 1;
  rec.rise_result = 0;
  const auto lines = remarks([&] { date_text(&chart_); });
  EXPECT_TRUE(contains(lines, "Geocentric"));
  EXPECT_FALSE(contains(lines, text(1292)));
  EXPECT_FALSE(contains(lines, text(933).substr(0, 20)));
  EXPECT_TRUE(contains(lines, text(932).substr(0, 20)));
  EXPECT_FALSE(contains(lines, "//j"));  // no rise, set, twilight or season links
  for (const std::string& c : rec.calls) EXPECT_NE(c.rfind("rise", 0), 0u) << c;
}

TEST_F(DateTextTest, AnotherBodysObserverGetsSiderealTimeAndDeltaTOnly) {
  chart_.home_body = 4;
  const auto lines = remarks([&] { date_text(&chart_); });
  EXPECT_TRUE(contains(lines, text(932).substr(0, 20)));
  EXPECT_TRUE(contains(lines, "Delta T"));
  EXPECT_FALSE(contains(lines, "Equation of time"));
  EXPECT_FALSE(contains(lines, "perigees"));
  for (const std::string& c : rec.calls) EXPECT_NE(c, "perigees 4");
  EXPECT_FALSE(contains(lines, "//gp04^"));  // the observer's own body has no line
}

TEST_F(DateTextTest, WithoutTheBodyFlagNoBodyLineIsPrinted) {
  chart_.quick_info_values[0] = 0;
  chart_.drawn_dates[0] = 2459800.0;  // the comet list: this bound is gone
  chart_.quick_info_values[1] = 40;
  const auto lines = remarks([&] { date_text(&chart_); });
  EXPECT_FALSE(contains(lines, "//gp"));
  EXPECT_EQ(chart_.found.type, 0);
  int rises = 0;
  for (const std::string& c : rec.calls) rises += c.rfind("rise", 0) == 0;
  EXPECT_EQ(rises, 12);  // still computed for every body but the observer's (the twilight table)
  EXPECT_EQ(rec.calls.back(), "list_comets 40 0");
  // Before the modern elements (the bound is exclusive) there is no list.
  chart_.drawn_dates[0] = 2440000.0;
  rec.calls.clear();
  remarks([&] { date_text(&chart_); });
  for (const std::string& c : rec.calls) EXPECT_NE(c.rfind("list_comets", 0), 0u) << c;
}

// The field rotation at a centre that crosses the meridian below the pole
// changes little, though its parallactic angle passes from +pi to -pi there;
// near the zenith it is left out.
// The body lines pass each body through the found object; the object the
// user found comes back with type 0, so that once its type is set again
// (the window program does that after the date's page) it is still the
// star that was found and not the last body of the list.
TEST_F(DateTextTest, TheFoundObjectComesBackWithTypeZero) {
  rec.rise_result = 0;
  chart_.found.type = FOUND_TYCHO_STAR;
  chart_.found.number = 4321;
  chart_.found.ra = 1.25;
  chart_.found.dec = 0.5;
  chart_.found.aux[0] = 100;
  remarks([&] { date_text(&chart_); });
  EXPECT_EQ(chart_.found.type, 0);
  EXPECT_EQ(chart_.found.number, 4321);
  EXPECT_EQ(chart_.found.ra, 1.25);
  EXPECT_EQ(chart_.found.dec, 0.5);
  EXPECT_EQ(chart_.found.aux[0], 100);
}

TEST_F(DateTextTest, FieldRotationAcrossTheLowerMeridianAndNearTheZenith) {
  INFO_TEXT_SERVICES.hour_angle_at_altitude = parallactic_angle;
  chart_.quick_info_values[0] = 0;
  chart_.site_latitude = 50.0 * angles::RADIANS_PER_DEGREE;
  auto rotation_line = [&](double altitude_degrees) {
    // The meridian to the north: azimuth 0 from the north.
    const double horizon[2] = {0.0, altitude_degrees * angles::RADIANS_PER_DEGREE};
    double centre[2];
    ephix::horizon_to_equatorial(horizon, chart_.site_longitude, chart_.site_latitude, chart_.jd, centre);
    chart_.projection.centre_ra = centre[0];
    chart_.projection.centre_dec = centre[1];
    for (const std::string& l : remarks([&] { date_text(&chart_); }))
      if (l.rfind("Field rotation", 0) == 0) return l;
    return std::string();
  };
  const std::string below_pole = rotation_line(40.0);  // dec 80, twelve hours from the meridian
  ASSERT_FALSE(below_pole.empty());
  const double value = std::atof(below_pole.c_str() + below_pole.find_first_of("-0123456789"));
  EXPECT_LT(std::fabs(value), 0.5) << below_pole;
  EXPECT_EQ(rotation_line(89.5), "");
  EXPECT_NE(rotation_line(88.5), "");
}

// The calendar day is the day of the display time: 14:24 UT on 2000
// January 1 is already January 2 ten hours east.
TEST_F(DateTextTest, CalendarDayFollowsTheDisplayTime) {
  chart_.quick_info_values[0] = 4;
  chart_.time_zone = 10.0;
  chart_.jd = chart_.drawn_dates[0] = 2451545.1;
  const auto lines = remarks([&] { date_text(&chart_); });
  EXPECT_TRUE(contains(lines, "   Sunday, 2 January 2000 (Gregorian)"));
  EXPECT_TRUE(contains(lines, " 2 Jan 2000 00:24:00.00"));  // the date line
}

// The equation of time: with the Sun's mean longitude made to match its
// right ascension the sign and the parts follow the value.
TEST_F(DateTextTest, EquationOfTimeSignsAndParts) {
  // body_line gives S = the Sun's apparent (reversed) RA; the recording
  // place makes it 0 before aberration.  Find the mean longitude that gives
  // a zero equation, then 150.5 seconds.
  chart_.quick_info_values[0] = 0;
  auto equation_line = [&](double l0) {
    rec.sun_mean_longitude = l0;
    for (const std::string& l : remarks([&] { date_text(&chart_); }))
      if (l.rfind("Equation of time", 0) == 0) return l;
    return std::string();
  };
  const std::string first = equation_line(0.0);
  ASSERT_FALSE(first.empty());
  // The printed value tells the offset of the line at 0.
  int sign = first[17] == '+' ? 1 : -1;
  long minutes = 0, seconds = 0, tenths = 0;
  ASSERT_EQ(std::sscanf(first.c_str() + 18, "%ld:%ld.%ld", &minutes, &seconds, &tenths), 3) << first;
  const double offset = sign * (minutes * 600 + seconds * 10 + tenths) / 137509.87083139757;
  EXPECT_EQ(equation_line(-offset), "Equation of time -0:00.0");
  EXPECT_EQ(equation_line(-offset + 1505 / 137509.87083139757), "Equation of time +2:30.5");
  EXPECT_EQ(equation_line(-offset - 1505 / 137509.87083139757), "Equation of time -2:30.5");
}

// The seasons of 2026 from the program's own theory: March 20 14:46, June 21
// 08:25, September 23 00:05 and December 21 20:50 UT (the published times,
// which python3-ephem gives within a minute), within two minutes.
TEST_F(DateTextTest, SeasonsOf2026) {
  chart_.drawn_dates[0] = ephix::date_to_day_number(15, 7, 2026, 0);
  const auto lines = remarks([&] { twilight_and_seasons(&chart_, 2); });
  const double expected[4] = {
      ephix::date_to_day_number(20, 3, 2026, 0) - 0.5 + (14 * 60 + 46) / 1440.0,
      ephix::date_to_day_number(21, 6, 2026, 0) - 0.5 + (8 * 60 + 25) / 1440.0,
      ephix::date_to_day_number(23, 9, 2026, 0) - 0.5 + (0 * 60 + 5) / 1440.0,
      ephix::date_to_day_number(21, 12, 2026, 0) - 0.5 + (20 * 60 + 50) / 1440.0,
  };
  const char* names[4] = {"March equinox", "June solstice", "September equinox", "December solstice"};
  int found = 0;
  for (const std::string& l : lines) {
    const size_t j = l.find("//j");
    if (j == std::string::npos) continue;
    ASSERT_LT(found, 4);
    EXPECT_EQ(l.rfind(names[found], 0), 0u) << l;
    EXPECT_NEAR(std::atof(l.c_str() + j + 3), expected[found], 2.0 / 1440) << l;
    ++found;
  }
  EXPECT_EQ(found, 4);
}

// At 69.65 N on 2026 September 17 the Sun's centre reaches 18 degrees
// down in the evening (22:37 UT) but not in the morning before it
// (python3-ephem, tools/rise-set-reference/make_table.py): a depth that
// happens on one side of the day only has its line, with "--:--" for the
// other side.  A depth reached on neither side has none.
TEST_F(DateTextTest, TwilightLinesShowWhicheverTimeExists) {
  const double evening_astronomical = 2461299.94733 + 42747.7 / epochs::SECONDS_PER_DAY;
  chart_.twilight = {2461299.6, 2461299.65, 0.0, 2461300.2, 2461300.25, evening_astronomical};
  std::strcpy(chart_.zone_name, "UT");
  const auto lines = remarks([&] { twilight_and_seasons(&chart_, 1); });
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], text(733));
  EXPECT_EQ(lines[1].rfind("Civil", 0), 0u);
  EXPECT_EQ(lines[2].rfind("Nautical", 0), 0u);
  EXPECT_EQ(lines[3].rfind("Astronomical", 0), 0u);
  EXPECT_NE(lines[3].find("--:--    ^22:37//j2461300.4421;gp0^ UT"), std::string::npos) << lines[3];
  // Only a morning: the evening is the one left out.
  chart_.twilight = {2451545.2, 0.0, 0.0, 0.0, 0.0, 0.0};
  const auto morning = remarks([&] { twilight_and_seasons(&chart_, 1); });
  ASSERT_EQ(morning.size(), 4u);
  EXPECT_NE(morning[1].find("^16:48//j2451545.2000;gp0^    --:-- UT"), std::string::npos) << morning[1];
  // Neither: no heading and no line.
  chart_.twilight = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  EXPECT_EQ(remarks([&] { twilight_and_seasons(&chart_, 1); }).size(), 2u);
}

// ---------------------------------------------------------------- sky brightness

TEST_F(DateTextTest, SkyBrightnessOfADarkZenith) {
  // The Sun and the Moon far below the horizon of a site at the equator;
  // the chart centre at the zenith.
  chart_.site_latitude = 0.0;
  chart_.site_height = 1000.0;
  chart_.humidity = 150.0;  // taken as 99 (the model has no value at 100)
  chart_.jd = 2455648.0;   // 2011 March
  double m[3][3];
  horizon_matrix(3, &chart_, chart_.jd, m);
  double up[3] = {0, 0, 1}, zenith[3];
  ephix::multiply_matrix_vector(m, up, zenith);
  for (int b : {0, 10}) {
    for (int i = 0; i < 3; ++i) body_table[b].relative[i] = -zenith[i] * 2.0;
    body_table[b].distance = 2.0;
  }
  chart_.projection.centre_ra = angles::wrap_two_pi(-std::atan2(zenith[1], zenith[0]));
  chart_.projection.centre_dec = std::asin(zenith[2]);
  ephix::SkyBrightnessBlock block{};
  double work[15];
  // 2000 January 1, 12h UT: the year 2000.0 and the month 1.
  const double jd = chart_.jd;
  chart_.jd = 2451545.0;
  ASSERT_EQ(fill_sky_brightness_block(&chart_, &block, work), 0);
  EXPECT_EQ(block.year, 2000.0);
  EXPECT_EQ(block.month, 1.0);
  chart_.jd = jd;
  ASSERT_EQ(fill_sky_brightness_block(&chart_, &block, work), 0);
  EXPECT_NEAR(block.sun_zenith, angles::PI, 1e-9);
  EXPECT_EQ(block.humidity, 99.0);
  EXPECT_EQ(block.month, 3.0);
  chart_.humidity = 40.0;
  ASSERT_EQ(fill_sky_brightness_block(&chart_, &block, work), 0);
  add_sky_brightness_target(&block, work, std::array<double, 2>{chart_.projection.centre_ra,
                                                                chart_.projection.centre_dec}.data());
  EXPECT_NEAR(block.target_zenith, 0.0, 1e-6);
  EXPECT_NEAR(block.target_sun, angles::PI, 1e-6);

  set_setting("PHOTOMETRY", "");
  auto lines = remarks([&] { show_sky_brightness(&chart_); });
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("Naked-eye limiting magnitude", 0), 0u);
  set_setting("PHOTOMETRY", "1");
  lines = remarks([&] { show_sky_brightness(&chart_); });
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[2].substr(0, 5), "   U:");
  const double v_band = std::atof(lines[4].c_str() + 19);
  EXPECT_GT(v_band, 21.0);
  EXPECT_LT(v_band, 22.0);
  set_setting("PHOTOMETRY", " 1");
  EXPECT_EQ(remarks([&] { show_sky_brightness(&chart_); }).size(), 1u);
  set_setting("PHOTOMETRY", "");

  // A centre below the horizon prints nothing; so does a geocentric chart.
  chart_.projection.centre_dec = -chart_.projection.centre_dec;
  chart_.projection.centre_ra = angles::wrap_two_pi(chart_.projection.centre_ra + angles::PI);
  EXPECT_TRUE(remarks([&] { show_sky_brightness(&chart_); }).empty());
  chart_.geocentric = 1;
  EXPECT_EQ(fill_sky_brightness_block(&chart_, &block, work), -1);
}

// ---------------------------------------------------------------- the central-eclipse table

TEST_F(DateTextTest, EclipseRowsRunOverTheGridTimesOfTheAxis) {
  BesselianElements e{};
  e.t0 = 2451545.0;
  e.poly[2][0] = angles::PI / 180.0;  // d = 1 degree, shown in degrees
  chart_.eclipse_elements = &e;
  chart_.eclipse_mark_step = 1.0;  // a minute
  rec.axis_from = e.t0 - 10.5 / 1440;
  rec.axis_to = e.t0 + 3.5 / 1440;
  auto lines = remarks([&] { eclipse_table(&chart_); });
  std::vector<std::string> rows;
  for (const std::string& l : lines)
    if (l.size() > 8 && l[2] == ':' && l[5] == ':') rows.push_back(l);
  ASSERT_EQ(rows.size(), 14u);  // minutes -10 .. +3
  EXPECT_EQ(rows.front().substr(0, 8), "11:50:00");
  EXPECT_EQ(rows.back().substr(0, 8), "12:03:00");
  EXPECT_NE(rows.front().find("   60.0  30.0"), std::string::npos) << rows.front();
  EXPECT_TRUE(contains(lines, "Besselian elements:"));
  EXPECT_TRUE(contains(lines, "d         1.0000000"));

  // A central phase that starts after t0 is still listed, and 0x8000 leaves
  // the elements out.
  rec.axis_from = e.t0 + 2.5 / 1440;
  rec.axis_to = e.t0 + 4.5 / 1440;
  chart_.layer_flags = 0x8000;
  lines = remarks([&] { eclipse_table(&chart_); });
  rows.clear();
  for (const std::string& l : lines)
    if (l.size() > 8 && l[2] == ':' && l[5] == ':') rows.push_back(l);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows.front().substr(0, 8), "12:03:00");
  EXPECT_FALSE(contains(lines, "Besselian elements:"));

  // An axis that never meets the Earth (a partial eclipse) writes nothing
  // at all: no heading, no column heads, no elements.
  chart_.layer_flags = 0;
  rec.axis_to = rec.axis_from - 1.0;
  remarks([&] { eclipse_table(&chart_); });
  EXPECT_EQ(testing_support::read_file("remarks.txt"), "");
}

// ---------------------------------------------------------------- almanacs

TEST_F(DateTextTest, AlmanacKindsCallTheirServices) {
  const struct {
    int kind, aux0, aux1;
    const char* call;
  } cases[] = {
      // Three months asked for: three lunations.
      {2, 3, 0, "phases 3"},
      {2, 1, 0, "phases 1"},
      {3, 4, 0, "perigees 8"},
      {4, 20, 0, "moon eclipses 1.000000"},
      {5, 125, 0, "list_comets 125 1"},
      {6, 125, 0, "list_comets 125 0"},
      {7, 5, 0, "jupiter 5.000000"},
      {9, 40, 0, "solar eclipses 2.000000"},
  };
  for (const auto& c : cases) {
    rec.calls.clear();
    chart_.found.kind = c.kind;
    chart_.found.aux[0] = c.aux0;
    chart_.found.aux[1] = c.aux1;
    remarks([&] { almanac_text(&chart_); });
    ASSERT_EQ(rec.calls.size(), 1u) << c.kind;
    EXPECT_EQ(rec.calls[0], c.call);
  }
  for (int kind : {0, 10}) {
    chart_.found.kind = kind;
    EXPECT_EQ(testing_support::read_file("remarks.txt"), "!") << kind;
    remarks([&] { almanac_text(&chart_); });
    EXPECT_EQ(testing_support::read_file("remarks.txt"), "!") << kind;
  }
  chart_.found.kind = 8;
  chart_.found.aux[0] = 0;
  remarks([&] { almanac_text(&chart_); });
  EXPECT_EQ(testing_support::read_file("remarks.txt"), "!" + get_text(1114).value_or(""));
}

TEST_F(DateTextTest, CometListsAndTheDailyList) {
  rec.list_count = 2;
  rec.list_file =
      "header\n"
      " 180.00000  10.00000  12.3 C/2020 F3 (NEOWISE)\n"
      " 350.00000 -20.00000   9.1 (433) Eros\n";
  auto lines = remarks([&] { list_bodies_text(&chart_, 125, 0); });
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Comets and asteroids in the field brighter than magnitude 12.5:");
  const std::string name = "C/2020 F3 (NEOWISE)";
  EXPECT_EQ(lines[1].substr(0, 31), name + std::string(23 - name.size(), ' ') + "  12.3 ^");
  EXPECT_NE(lines[1].find("//gr180.000000,10.000000^  "), std::string::npos) << lines[1];
  lines = remarks([&] { list_bodies_text(&chart_, 125, 1); });
  EXPECT_EQ(lines[1].substr(0, 44), name + std::string(36 - name.size(), ' ') + "  12.3 ^");

  chart_.drawn_dates[0] = 2451545.0;
  lines = remarks([&] { EXPECT_EQ(list_bodies_by_day(&chart_, 100, 2), 4); });
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1].substr(0, 24), "000101 (0433)       9.1 ");
  EXPECT_EQ(lines[3].substr(0, 6), "000102");
  EXPECT_EQ(chart_.drawn_dates[0], 2451547.0);

  // Nothing listed: no heading either, and the daily list still moves on.
  // A list with asteroids counts 1 whatever it holds, so an empty file
  // says there is nothing too.
  rec.list_file = "header\n";
  rec.list_count = 1;
  EXPECT_TRUE(remarks([&] { EXPECT_EQ(list_bodies_text(&chart_, 60, 0), 1); }).empty());
  rec.list_count = 0;
  EXPECT_TRUE(remarks([&] { EXPECT_EQ(list_bodies_text(&chart_, 125, 0), 0); }).empty());
  EXPECT_TRUE(remarks([&] { list_bodies_by_day(&chart_, 100, 3); }).empty());
  // The almanac's list says there is none under its heading.
  for (const int count : {0, 1}) {
    rec.list_count = count;
    lines = remarks([&] { list_bodies_text(&chart_, 125, 1, true); });
    ASSERT_EQ(lines.size(), 2u) << count;
    EXPECT_EQ(lines[0], "Comets in the field brighter than magnitude 12.5:");
    EXPECT_EQ(lines[1], "None in the field of the chart at its date.");
  }
  EXPECT_EQ(chart_.drawn_dates[0], 2451550.0);
}

TEST_F(DateTextTest, MoonTableShowsDashesForDaysWithoutTheEvent) {
  // The recording services give no rise: every day shows "--:--".
  chart_.found.kind = 1;
  chart_.found.aux[0] = 2;
  const auto lines = remarks([&] { almanac_text(&chart_); });
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "!" + text(1112));
  EXPECT_EQ(lines[2].substr(0, 27), " 1 Jan 2000    --:--  --:--");
  EXPECT_EQ(lines[3].substr(0, 11), " 2 Jan 2000");
  EXPECT_EQ(chart_.found.number, BODY_MOON);
}

// The almanacs that step through days give the chart its drawn date back,
// with its bodies: the next text is again of the date the chart shows.
TEST_F(DateTextTest, SteppingAlmanacsLeaveTheDrawnDate) {
  rec.list_count = 2;
  rec.list_file = "header\n 350.00000 -20.00000   9.1 (433) Eros\n";
  const struct {
    int kind, aux0, aux1;
  } cases[] = {{1, 3, 0}, {6, 100, 2}};
  for (const auto& c : cases) {
    chart_.drawn_dates = {2451545.3, 2451545.3};
    chart_.found.kind = c.kind;
    chart_.found.aux[0] = c.aux0;
    chart_.found.aux[1] = c.aux1;
    rec.calls.clear();
    remarks([&] { almanac_text(&chart_); });
    EXPECT_EQ(chart_.drawn_dates[0], 2451545.3) << c.kind;
    EXPECT_EQ(chart_.drawn_dates[1], 2451545.3) << c.kind;
    ASSERT_FALSE(rec.calls.empty()) << c.kind;
    EXPECT_EQ(rec.calls.back(), "compute 2451545.300000") << c.kind;
  }
}

// The Moon table with the program's own Moon at 50 N, 8 E from 2024 March
// 20: moonrise 12:23 UT that day and moonset 04:36 UT on March 21
// (python3-ephem, as tools/rise-set-reference tabulates them), within two
// minutes.
TEST_F(DateTextTest, MoonTableWithTheProgramsOwnMoon) {
  INFO_TEXT_SERVICES = saved_services_;
  MOVING_BODIES = saved_bodies_;
  register_solar_system();
  chart_.site_latitude = 50.0 * angles::RADIANS_PER_DEGREE;
  chart_.site_longitude = 8.0 * angles::RADIANS_PER_DEGREE;
  chart_.drawn_dates = {2460389.977778, 2460389.977778};
  chart_.found.kind = 1;
  chart_.found.aux[0] = 3;
  const auto lines = remarks([&] { almanac_text(&chart_); });
  ASSERT_EQ(lines.size(), 5u);
  auto minutes = [](const std::string& hhmm) { return std::stoi(hhmm.substr(0, 2)) * 60 + std::stoi(hhmm.substr(3, 2)); };
  EXPECT_EQ(lines[2].substr(0, 11), "20 Mar 2024");
  EXPECT_NEAR(minutes(lines[2].substr(15, 5)), 12 * 60 + 23, 2) << lines[2];
  EXPECT_NEAR(minutes(lines[3].substr(22, 5)), 4 * 60 + 36, 2) << lines[3];
  // The headings fit the window's fixed-font width, and each column's
  // title stands over its values.
  EXPECT_LE(lines[0].size(), 76u) << lines[0];
  const struct {
    const char* title;
    size_t first, last;  // the columns of the values
  } columns[] = {{"Rise", 15, 19}, {"Set", 22, 26}, {"Libr.", 27, 32}, {"Dir.", 33, 38}, {"Colong", 39, 45}};
  for (const auto& c : columns) {
    const size_t at = lines[1].find(c.title);
    ASSERT_NE(at, std::string::npos) << c.title;
    EXPECT_GE(at, c.first) << c.title;
    EXPECT_LE(at + std::strlen(c.title) - 1, c.last) << c.title;
  }
  // The libration stays within its bounds; the colongitude is an angle.
  for (int k = 2; k < 5; ++k) {
    double a = 0, b = 0, c = 0;
    ASSERT_EQ(std::sscanf(lines[k].c_str() + 27, "%lf %lf %lf", &a, &b, &c), 3) << lines[k];
    EXPECT_LT(a, 10.0);
    EXPECT_GE(b, 0.0);
    EXPECT_LT(b, 360.0);
    EXPECT_GE(c, 0.0);
    EXPECT_LT(c, 360.1);
  }
}

// The Moon table at 64.84 N, 147.72 W from 2026 May 6 for a month (UT
// days), against python3-ephem (tools/rise-set-reference/year_of_events.py):
// each day shows its first rise and first set, cut to the minute, and
// "--:--" where the day has none; also the days on which the Moon rises
// and then stays up (May 16) or sets after staying up for days (May 20).
TEST_F(DateTextTest, MoonTableAtAHighLatitudeMatchesTheReference) {
  using namespace rise_set_reference;
  INFO_TEXT_SERVICES = saved_services_;
  MOVING_BODIES = saved_bodies_;
  register_solar_system();
  constexpr int kFairbanks = 2, kDays = 30, kFirstDay = 125;  // 2026 May 6
  chart_.site_latitude = kYearEventSites[kFairbanks].lat * angles::RADIANS_PER_DEGREE;
  chart_.site_longitude = kYearEventSites[kFairbanks].lon * angles::RADIANS_PER_DEGREE;
  chart_.drawn_dates = {kYearOrigin + kFirstDay + 0.5, kYearOrigin + kFirstDay + 0.5};
  chart_.found.kind = 1;
  chart_.found.aux[0] = kDays;
  const auto lines = remarks([&] { almanac_text(&chart_); });
  ASSERT_EQ(lines.size(), 2u + kDays);
  int one_sided = 0;
  for (int day = 0; day < kDays; ++day) {
    const std::string& line = lines[2 + day];
    const double start = (kFirstDay + day) * 86400.0;
    for (int kind : {1, 0}) {
      const std::string shown = line.substr(kind == 1 ? 15 : 22, 5);
      const YearEvent* first = nullptr;
      for (const YearEvent& e : kYearEvents) {
        if (e.site == kFairbanks && e.body == 1 && e.kind == kind && e.seconds >= start && e.seconds < start + 86400.0) {
          first = &e;
          break;
        }
      }
      SCOPED_TRACE(testing::Message() << line << (kind ? " rise" : " set"));
      if (!first) {
        EXPECT_EQ(shown, "--:--");
        continue;
      }
      ASSERT_NE(shown, "--:--");
      // The program's time lies within 2 s of the reference (at these rates
      // of the altitude): the minute shown is that of the reference, or
      // one beside it where the reference lies within 2 s of the change.
      const double minute = std::stoi(shown.substr(0, 2)) * 60 + std::stoi(shown.substr(3, 2));
      const double in_day = first->seconds - start;
      EXPECT_GE(in_day, minute * 60.0 - 2.0);
      EXPECT_LT(in_day, minute * 60.0 + 62.0);
      for (const YearEvent& n : kYearEvents) {
        if (&n <= first || n.site != kFairbanks || n.body != 1 || n.kind == 2) continue;
        if (n.seconds - first->seconds > 86400.0) ++one_sided;
        break;
      }
    }
  }
  EXPECT_EQ(one_sided, 2);  // the rise of May 16 and the set of May 30, each followed by days without one
}

// Each Red Spot transit printed is a moment at which the spot's longitude
// (System II) faces the observer, one rotation after the one before; the
// first is the next one after the drawn date.
TEST_F(DateTextTest, RedSpotTransitsFaceTheObserver) {
  INFO_TEXT_SERVICES = saved_services_;
  MOVING_BODIES = saved_bodies_;
  register_solar_system();
  chart_.geocentric = 1;
  chart_.drawn_dates = {2460389.5, 2460389.5};
  chart_.found.kind = 8;
  chart_.found.aux[0] = 2;
  for (double grs : {40.0, 350.0, 400.0}) {  // 400: a longitude beyond a turn
    chart_.grs_longitude = grs;
    const auto lines = remarks([&] { almanac_text(&chart_); });
    std::vector<double> times;
    for (const std::string& l : lines) {
      const size_t j = l.find("//j");
      if (j != std::string::npos) times.push_back(std::atof(l.c_str() + j + 3));
    }
    ASSERT_GE(times.size(), 4u) << grs;
    EXPECT_GT(times[0], 2460389.5);
    EXPECT_LT(times[0], 2460389.5 + 0.414);
    for (size_t k = 0; k < times.size(); ++k) {
      if (k > 0) {
        EXPECT_NEAR(times[k] - times[k - 1], 0.41354, 0.002) << grs;
      }
      EXPECT_LT(times[k], 2460391.5);
      double pos[2], m[3][3], u[3];
      MOVING_BODIES.get_planet_loc(&chart_, 5, times[k], pos);
      ASSERT_EQ(ephix::body_orientation(5, 2, times[k] - body_table[5].distance * 0.005780346820809248, m), 0);
      ephix::multiply_matrix_vector(m, body_table[5].relative, u);
      const double facing = std::atan2(-u[1], -u[0]);
      EXPECT_NEAR(std::remainder(grs * angles::RADIANS_PER_DEGREE - facing, angles::TWO_PI), 0.0,
                  0.2 * angles::RADIANS_PER_DEGREE)
          << grs << " " << times[k];
    }
  }
}

}  // namespace
