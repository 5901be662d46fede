// The ephemeris of the found object as a table and as a track, its column
// helpers, the horizon position lines and the tracking sentence.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "datagen/minor_body_writer.h"
#include "engine/chart/chart.h"
#include "engine/commands/command_strings.h"
#include "engine/files/data_files.h"
#include "engine/files/theory_buffer.h"
#include "engine/runtime/heap.h"
#include "engine/chart/layer_tables.h"
#include "engine/files/settings.h"
#include "engine/services/moving_bodies.h"
#include "engine/text/object_names.h"
#include "engine/text/text_formats.h"
#include "engine/text/language_texts.h"
#include "engine/sky/chart_time.h"
#include "engine/services/ui_services.h"
#include "platform/files/paths.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "solar/positions/body_positions.h"
#include "solar/minor_bodies/comet_elements.h"
#include "solar/satellites/artificial_satellites.h"
#include "solar/remarks/ephemeris.h"
#include "solar/satellites/two_line_elements.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr double kDeg = angles::RADIANS_PER_DEGREE;

// The UT date whose dynamical time is td.
double ut_of(double td) {
  double jd = td;
  for (int i = 0; i < 3; ++i) jd = td - ephix::delta_t(jd) / 86400.0;
  return jd;
}

uint32_t bits(std::initializer_list<int> list) {
  uint32_t mask = 0;
  for (int b : list) mask |= 1u << b;
  return mask;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The time of a data line's link ("...;tj<jd>^").
double link_time(const std::string& line) {
  const size_t at = line.rfind(";tj");
  return at == std::string::npos ? 0.0 : std::atof(line.c_str() + at + 3);
}

class EphemerisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_.make_folder("work");
    for (const char* name : {"vsop/big_vsop.bin", "vsop/vsop.bin", "vsop/elp82.dat", "text/strings.dat"})
      root_.write(std::string("data/") + name,
                  testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/data/" + name));
    root_.write("work/zorva.dat", "EPHEM_PREC=\n");
    cwd_ = std::make_unique<testing_support::ScopedCurrentDir>(root_.file("work"));
    set_data_dir_list(root_.file("data"));
    load_vsop(0);
    allocate_body_table();
    chart_ = std::make_unique<ChartInfo>();
    ChartInfo& c = *chart_;
    c.home_body = BODY_EARTH;
    c.geocentric = 1;
    c.planet_flags = PLANET_HIGH_PRECISION;
    c.default_epoch = 2000.0;
    c.default_epoch_kind = 'J';
    c.time_step = 1.0;
    // Hours, minutes and seconds; degrees, minutes and seconds with a sign.
    c.format_flags_1 = (2 << RA_STYLE_SHIFT) | ANGLE_SECONDS | ANGLE_SIGNED;
    c.element_colours[ELEMENT_TRACK] = 5;
    c.track_frequency = {3, 7};
    current_orbit = OrbitElements{};
  }
  void TearDown() override {
    CATALOGUE_SERVICES = EMPTY_CATALOGUE_SERVICES;
    register_message_box(nullptr);
    get_setting(nullptr);
    get_text_ptr(-1);
    load_vsop(0);
    MEM_FREE(body_table);
    body_table = nullptr;
    set_data_dir_list("");
    cwd_.reset();
    current_orbit = OrbitElements{};
  }

  // Comet Encke of J. Meeus, Astronomical Algorithms (2nd ed.), example
  // 33.a: T = 1990 Oct 28.54502 TD, q = 0.3308858 (a = 2.2091404,
  // e = 0.8502196), i = 11.94524, omega = 186.23352, Omega = 334.75006
  // (J2000), as the current orbit and the found object.
  void find_encke() {
    datagen::CometEntry encke;
    encke.name = "2P/Encke";
    encke.day = 28.54502;
    encke.month = 10;
    encke.year = 1990;
    encke.q = 2.2091404 * (1 - 0.8502196);
    encke.e = 0.8502196;
    encke.incl = 11.94524;
    encke.peri = 186.23352;
    encke.node = 334.75006;
    encke.h = 9.8;
    encke.slope = 2.0;
    const std::string line = datagen::comet_line(encke);
    ASSERT_FALSE(line.empty());
    ASSERT_EQ(parse_comet_line(line.c_str(), &current_orbit, 2448170.5), 0);
    chart_->found.type = FOUND_COMET;
    chart_->found.number = 0;
    std::snprintf(chart_->found.text, sizeof chart_->found.text, "2P/^Encke");
  }
  void find_body(int body) {
    chart_->found.type = FOUND_BODY;
    chart_->found.number = body;
    std::snprintf(chart_->found.text, sizeof chart_->found.text, "%s", get_solar_body_name(body));
  }
  std::vector<std::string> remarks() const { return lines_of(root_.read("work/remarks.txt")); }

  testing_support::TempDir root_;
  std::unique_ptr<testing_support::ScopedCurrentDir> cwd_;
  std::unique_ptr<ChartInfo> chart_;
};

// Hours (or degrees), minutes and seconds of an angle text such as
// "10h34m14.15s" or "+19 09' 30.5\"", as one number of seconds.
double sexagesimal_seconds(const std::string& text) {
  double a = 0, b = 0, c = 0;
  std::string digits = text;
  for (char& ch : digits)
    if (!(std::isdigit(static_cast<unsigned char>(ch)) || ch == '.')) ch = ' ';
  std::istringstream(digits) >> a >> b >> c;
  return a * 3600 + b * 60 + c;
}

TEST_F(EphemerisTest, EnckeAsInMeeusExample33a) {
  find_encke();
  chart_->jd = ut_of(2448170.5);  // 1990 Oct 6.0 TD
  chart_->ephem_columns = bits({EPHEM_DATE, EPHEM_RA_DEC, EPHEM_SUN_DISTANCE, EPHEM_DISTANCE});
  // Angles to a tenth of an arcsecond.
  root_.write("work/zorva.dat", "EPHEM_PREC=10\n");
  ASSERT_EQ(make_ephemeris(chart_.get(), 1, 1), 0);
  const auto lines = remarks();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "!");
  // The name is outside text: its '^' goes.
  EXPECT_EQ(lines[1], "2P/Encke");
  const std::string& line = lines[4];
  ASSERT_EQ(line.compare(0, 22, "^ 5 Oct 1990 23:59:02 "), 0) << line;
  // alpha = 10h 34m 14.2s, delta = +19 deg 09' 31", Delta = 0.82428 AU.
  const size_t ra_at = line.find("10h");
  const size_t dec_at = line.find('+');
  ASSERT_NE(ra_at, std::string::npos);
  ASSERT_NE(dec_at, std::string::npos);
  EXPECT_NEAR(sexagesimal_seconds(line.substr(ra_at, dec_at - ra_at)), 10 * 3600 + 34 * 60 + 14.2, 0.05);
  EXPECT_NEAR(sexagesimal_seconds(line.substr(dec_at, 14)), 19 * 3600 + 9 * 60 + 31.0, 0.5);
  EXPECT_NE(line.find("  0.653  0.824//gr"), std::string::npos) << line;
  EXPECT_NEAR(link_time(line), chart_->jd, 1e-5);
  EXPECT_NEAR(link_time(lines[5]), chart_->jd + 1.0, 1e-5);
  // The link centres the chart on the J2000 place and sets its time.
  const size_t gr = line.find("//gr");
  const std::string link = line.substr(gr + 2, line.size() - gr - 3);
  chart_->jd = 0.0;
  EXPECT_EQ(run_command_string(chart_.get(), link.c_str()), 0) << link;
  EXPECT_NEAR(angles::wrap_two_pi(-chart_->projection.centre_ra) * angles::HOURS_PER_RADIAN * 3600,
              10 * 3600 + 34 * 60 + 14.2, 0.1);
  EXPECT_NEAR(chart_->projection.centre_dec / angles::RADIANS_PER_ARCSECOND, 19 * 3600 + 9 * 60 + 31.0, 1.0);
  EXPECT_NEAR(chart_->jd, ut_of(2448170.5), 1e-5);
}

TEST_F(EphemerisTest, APrecisionSettingThatIsNoNumberIsIgnored) {
  find_encke();
  chart_->jd = ut_of(2448170.5);
  chart_->ephem_columns = bits({EPHEM_RA_DEC});
  std::vector<std::string> ra_texts;
  for (const char* setting : {"", "EPHEM_PREC=0\n", "EPHEM_PREC=-3\n", "EPHEM_PREC=abc\n", "EPHEM_PREC=10\n"}) {
    root_.write("work/zorva.dat", setting);
    get_setting(nullptr);
    ASSERT_EQ(make_ephemeris(chart_.get(), 1, 1), 0) << setting;
    ra_texts.push_back(remarks().at(4).substr(0, 16));
  }
  for (int k = 1; k < 4; ++k) EXPECT_EQ(ra_texts[k], ra_texts[0]) << k;
  EXPECT_NE(ra_texts[4], ra_texts[0]);
}

TEST_F(EphemerisTest, NegativeStepsGoBackInTime) {
  find_encke();
  chart_->jd = 2448170.5;  // 0 h UT: the date alone is shown
  chart_->ephem_columns = bits({EPHEM_DATE});
  ASSERT_EQ(make_ephemeris(chart_.get(), 1, -10), 0);
  const auto lines = remarks();
  ASSERT_EQ(lines.size(), 4u + 11u);
  for (int i = 0; i < 11; ++i) EXPECT_NEAR(link_time(lines[4 + i]), 2448170.5 - i, 1e-6) << i;
  EXPECT_EQ(lines[4].substr(0, 13), "^ 6 Oct 1990 ");
  EXPECT_EQ(lines[14].substr(0, 13), "^26 Sep 1990 ");
}

TEST_F(EphemerisTest, StepsOfASecondKeepTheSecondsOfTheTime) {
  find_encke();
  chart_->ephem_columns = bits({EPHEM_DATE});
  // Longer steps drop the zero units of each time (at 0 h all of them).
  const struct {
    double step;
    const char *first, *second;
  } cases[] = {{1.0 / 86400, "^ 6 Oct 1990 00:00:00.00", "^ 6 Oct 1990 00:00:01.00"},
               {2.0 / 86400, "^ 6 Oct 1990 ", "^ 6 Oct 1990 00:00:02 "},
               {1.0 / 1440, "^ 6 Oct 1990 ", "^ 6 Oct 1990 00:01 "},
               {1.0 / 24, "^ 6 Oct 1990 ", "^ 6 Oct 1990 01 "}};
  for (const auto& c : cases) {
    chart_->jd = 2448170.5;
    chart_->time_step = c.step;
    ASSERT_EQ(make_ephemeris(chart_.get(), 1, 2), 0);
    const auto lines = remarks();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[4].substr(0, std::strlen(c.first)), c.first) << c.step;
    EXPECT_EQ(lines[5].substr(0, std::strlen(c.second)), c.second) << c.step;
  }
}

TEST_F(EphemerisTest, StepCountsAndObjectKinds) {
  find_encke();
  EXPECT_EQ(make_ephemeris(chart_.get(), 1, 0), -1);
  EXPECT_EQ(make_ephemeris(chart_.get(), 1, 8000), -1);
  EXPECT_EQ(make_ephemeris(chart_.get(), 1, -8000), -1);
  for (int32_t type : {FOUND_GALAXY, FOUND_GSC_STAR, FOUND_USER_OVERLAY_ELEMENT}) {
    chart_->found.type = type;
    EXPECT_EQ(make_ephemeris(chart_.get(), 1, 0), -2) << type;
    EXPECT_EQ(make_ephemeris(chart_.get(), 1, 5), -2) << type;
  }
  EXPECT_FALSE(testing_support::read_file(root_.file("work/remarks.txt")).size());
  // A star of the Tycho/Hipparcos layer gets horizon positions, unless the
  // layer flags treat such stars as moving.
  chart_->found.type = FOUND_TYCHO_STAR;
  chart_->found.ra = angles::wrap_two_pi(-101.287155 * kDeg);
  chart_->found.dec = -16.716116 * kDeg;
  chart_->jd = 2461100.5;
  chart_->time_step = 1.0 / 24;
  EXPECT_EQ(make_ephemeris(chart_.get(), 1, 0), -1);
  ASSERT_EQ(make_ephemeris(chart_.get(), 1, 3), 0);
  const auto lines = remarks();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1].substr(0, 23), " 1 Mar 2026 01:00:00.00");
  chart_->layer_flags |= 2;
  EXPECT_EQ(make_ephemeris(chart_.get(), 1, 3), -2);
}

TEST_F(EphemerisTest, TheMoonFromTheEarthShowsItsDistanceInKilometres) {
  find_body(BODY_MOON);
  chart_->jd = 2461101.0;
  chart_->ephem_columns = bits({EPHEM_DISTANCE});
  ASSERT_EQ(make_ephemeris(chart_.get(), 1, 1), 0);
  const auto lines = remarks();
  ASSERT_EQ(lines.size(), 6u);
  const double km = std::atof(lines[4].c_str() + 1);
  EXPECT_GT(km, 356000.0);
  EXPECT_LT(km, 407000.0);
  EXPECT_EQ(lines[4].find('.'), lines[4].find("//gr") + 7) << lines[4];
}

TEST_F(EphemerisTest, TheMoonsElongationAndPhase) {
  find_body(BODY_MOON);
  chart_->ephem_columns = bits({EPHEM_ELONGATION, EPHEM_PHASE_ANGLE, EPHEM_ILLUMINATED});
  // First quarter 2026 March 25 19:18 UT, and the full Moon of the total
  // eclipse of 2026 March 3 11:38 UT (published phases).
  const struct {
    double jd, elongation, phase, lit, tolerance;
  } cases[] = {{2461124.5 + 19.3 / 24, 90.0, 90.0, 50.0, 5.5}, {2461102.5 + 11.633 / 24, 179.6, 0.4, 100.0, 0.6}};
  for (const auto& c : cases) {
    chart_->jd = c.jd;
    ASSERT_EQ(make_ephemeris(chart_.get(), 1, 1), 0);
    const auto lines = remarks();
    ASSERT_EQ(lines.size(), 6u);
    double elongation = 0, phase = 0, lit = 0;
    std::istringstream(lines[4].substr(1)) >> elongation >> phase >> lit;
    EXPECT_NEAR(elongation, c.elongation, c.tolerance) << lines[4];
    EXPECT_NEAR(phase, c.phase, c.tolerance) << lines[4];
    EXPECT_NEAR(lit, c.lit, c.tolerance) << lines[4];
    EXPECT_NEAR(elongation + phase, 180.0, 0.2) << lines[4];
  }
}

TEST_F(EphemerisTest, TheSunHasNoElongationOrPhase) {
  find_body(BODY_SUN);
  chart_->jd = 2461101.0;
  chart_->ephem_columns = bits({EPHEM_SUN_DISTANCE, EPHEM_DISTANCE, EPHEM_ELONGATION, EPHEM_PHASE_ANGLE,
                                EPHEM_ILLUMINATED});
  ASSERT_EQ(make_ephemeris(chart_.get(), 1, 1), 0);
  const auto lines = remarks();
  ASSERT_EQ(lines.size(), 6u);
  const std::string data = lines[4].substr(1, lines[4].find("//") - 1);
  // r is 0 and Delta about 0.99 AU; the three angle columns are blank.
  EXPECT_EQ(data.find("nan"), std::string::npos) << data;
  EXPECT_NE(data.find("0.000"), std::string::npos) << data;
  EXPECT_NE(data.find("0.99"), std::string::npos) << data;
  EXPECT_EQ(data.find_last_not_of(' '), data.find("0.99") + 4) << data;
}

TEST_F(EphemerisTest, OnlyTheLinesAboveTheHorizon) {
  find_body(BODY_SUN);
  chart_->geocentric = 0;
  chart_->site_longitude = 11.0 * kDeg;
  chart_->site_latitude = 48.0 * kDeg;
  chart_->jd = 2461100.5;  // 2026 Mar 1.0 UT: the Sun rises about 6 h UT, sets about 17 h
  chart_->time_step = 1.0 / 24;
  chart_->ephem_columns = bits({EPHEM_ALT_AZ, EPHEM_ONLY_ABOVE});
  ASSERT_EQ(make_ephemeris(chart_.get(), 1, 24), 0);
  const auto lines = remarks();
  ASSERT_GT(lines.size(), 4u);
  std::vector<int> hours;
  for (size_t k = 4; k < lines.size(); ++k) {
    EXPECT_GT(std::atof(lines[k].c_str() + 1), 0.0) << lines[k];
    hours.push_back(static_cast<int>(std::lround((link_time(lines[k]) - 2461100.5) * 24)));
  }
  EXPECT_EQ(hours, (std::vector<int>{7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
}

TEST_F(EphemerisTest, ASatelliteLineInKilometresAndDegreesASecond) {
  TleElements e;
  ASSERT_EQ(parse_tle("1 25544U 98067A   23001.50000000  .00016717  00000-0  10270-3 0  9008",
                      "2 25544  51.6416 130.2340 0005187 201.3962 253.2337 15.50072838376383", &e),
            0);
  set_current_satellite(&e, 0.0, 999.0);
  chart_->found.type = FOUND_ARTIFICIAL_SATELLITE;
  chart_->found.aux[0] = 9990;  // no standard magnitude
  std::snprintf(chart_->found.text, sizeof chart_->found.text, "ISS (ZARYA)");
  chart_->geocentric = 0;
  chart_->site_longitude = 11.0 * kDeg;
  chart_->site_latitude = 48.0 * kDeg;
  chart_->jd = 2459946.0;  // the epoch of the elements
  chart_->time_step = 60.0 / 86400;
  chart_->ephem_columns = bits({EPHEM_SUN_DISTANCE, EPHEM_DISTANCE, EPHEM_MAGNITUDE, EPHEM_SHADOW, EPHEM_SUBPOINT,
                                EPHEM_RATE});
  ASSERT_EQ(make_ephemeris(chart_.get(), 1, 2), 0);
  const auto lines = remarks();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[1], "ISS (ZARYA)");
  for (size_t k = 4; k < lines.size(); ++k) {
    std::istringstream in(lines[k].substr(1, lines[k].find("//") - 1));
    std::string height, range, magnitude, shadow;
    double lon = 0, lat = 0, rate = 0;
    in >> height >> range >> magnitude >> shadow >> lon >> lat >> rate;
    // Heights and ranges below 99999 km keep one decimal.
    EXPECT_EQ(height.size() - height.find('.'), 2u) << lines[k];
    EXPECT_NEAR(std::atof(height.c_str()), 415.0, 15.0) << lines[k];
    EXPECT_EQ(range.size() - range.find('.'), 2u) << lines[k];
    EXPECT_EQ(magnitude, "????") << lines[k];
    EXPECT_TRUE(shadow == "S" || shadow == "I") << lines[k];
    EXPECT_GE(lon, 0.0);
    EXPECT_LT(lon, 360.0);
    EXPECT_LE(std::fabs(lat), 52.0);
    // 7.66 km/s across a range of 500 to 12000 km.
    const double expected_rate = 7.66 / std::atof(range.c_str()) * angles::DEGREES_PER_RADIAN;
    EXPECT_GT(rate, 0.2 * expected_rate) << lines[k];
    EXPECT_LT(rate, 1.1 * expected_rate) << lines[k];
  }
}

// ---------------------------------------------------------------- tracks

struct RecordedTrack {
  std::string file;
  int colour = 0;
  std::vector<double> points;
  OverlayTicks ticks = {};
  int calls = 0;
};
RecordedTrack recorded;

int record_polyline(const char* file, int colour, int count, const double* points, const OverlayTicks* ticks) {
  ++recorded.calls;
  recorded.file = file;
  recorded.colour = colour;
  recorded.points.assign(points, points + 2 * count);
  recorded.ticks = *ticks;
  return 0;
}

std::vector<std::string> messages;
void record_message(const char* /*title*/, const char* text) { messages.emplace_back(text); }

TEST_F(EphemerisTest, ATrackAcrossRaZeroGoesToTheOverlay) {
  recorded = RecordedTrack{};
  CATALOGUE_SERVICES.append_overlay_polyline = record_polyline;
  find_body(BODY_SUN);
  chart_->jd = 2460384.5;  // 2024 Mar 15.0 UT; the equinox is Mar 20.13
  ASSERT_EQ(make_ephemeris(chart_.get(), 0, 10), 0);
  ASSERT_EQ(recorded.calls, 1);
  EXPECT_EQ(recorded.file, "tracks.uov");
  EXPECT_EQ(recorded.colour, 5 | 0x100);
  EXPECT_EQ(recorded.ticks.values[0], 3);
  EXPECT_EQ(recorded.ticks.values[1], 7);
  EXPECT_EQ(recorded.ticks.first_jd, 2460384.5);
  EXPECT_EQ(recorded.ticks.step, 1.0);
  ASSERT_EQ(recorded.points.size(), 22u);
  for (int i = 0; i < 11; ++i) {
    // The true right ascension, hours in -12..12.
    const double hours = angles::wrap_pi(-recorded.points[2 * i]) * angles::HOURS_PER_RADIAN;
    // The Sun crosses RA 0 of J2000 about Mar 20.47, at 3.65 minutes of
    // RA and 0.395 degrees of declination a day.
    EXPECT_NEAR(hours, (i - 5.47) * 0.0608, 0.005) << i;
    EXPECT_EQ(hours < 0.0, i <= 5) << i;
    EXPECT_NEAR(recorded.points[2 * i + 1], (i - 5.47) * 0.395 * kDeg, 0.02 * kDeg) << i;
  }
  // Nothing was written as text.
  EXPECT_EQ(testing_support::read_file(root_.file("work/remarks.txt")), "");
}

TEST_F(EphemerisTest, ATrackThatCannotBeWrittenIsReported) {
  messages.clear();
  register_message_box(record_message);
  find_body(BODY_SUN);
  chart_->jd = 2460384.5;
  EXPECT_EQ(make_ephemeris(chart_.get(), 0, 2), -1);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("tracks.uov"), std::string::npos) << messages[0];
}

// ---------------------------------------------------------------- column helpers

TEST(EphemerisColumnsTest, TimeTextsLoseTheirZeroUnits) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"15 Oct 1582 09:05:07.25", "15 Oct 1582 09:05:07"}, {"15 Oct 1582 09:05:00.00", "15 Oct 1582 09:05"},
      {"15 Oct 1582 09:00:00.00", "15 Oct 1582 09"},       {"15 Oct 1582 00:00:00.00", "15 Oct 1582"},
      {"15 Oct 1582 10:00:00.00", "15 Oct 1582 10"},       {"15 Oct 1582 00:00:01.00", "15 Oct 1582 00:00:01"},
      {" 1 Jan 2000 00:30:00.00", " 1 Jan 2000 00:30"},    {"short", "short"},
  };
  for (const auto& c : cases) {
    char text[32];
    std::snprintf(text, sizeof text, "%s", c.in);
    trim_zero_time(text);
    EXPECT_STREQ(text, c.out) << c.in;
  }
}

TEST(EphemerisColumnsTest, SelectedColumnsMoveToTheFront) {
  std::string line;
  for (int bit = 0; bit < EPHEM_COLUMN_COUNT; ++bit) line += std::string(EPHEMERIS_COLUMN_WIDTHS[bit], 'a' + bit);
  ASSERT_EQ(line.size(), static_cast<size_t>(EPHEMERIS_LINE_CHARS));
  std::string work = line;
  select_columns(work.data(), bits({EPHEM_DISTANCE, EPHEM_SHADOW, EPHEM_CONSTELLATION}));
  EXPECT_STREQ(work.c_str(), "ddddddddjjoooo");
  // A short line counts as padded with blanks.
  std::string short_line = "0123456789" + std::string(EPHEMERIS_LINE_CHARS, '\0');
  select_columns(short_line.data(), bits({EPHEM_DATE, EPHEM_MAGNITUDE}));
  EXPECT_STREQ(short_line.c_str(), ("0123456789" + std::string(13 + 5, ' ')).c_str());
}

TEST(EphemerisColumnsTest, BlankColumnsShrinkToTwoBlanks) {
  testing_support::TempDir dir;
  dir.write("in.txt", "Name   with   blanks\nab      c    d\nxy      z//gr1^\n");
  ASSERT_EQ(trim_blank_columns(dir.file("out.txt").c_str(), dir.file("in.txt").c_str()), 0);
  // Columns 2-7 are blank below the first line; 9-12 hold the link.
  EXPECT_EQ(dir.read("out.txt"), "!\nName   with   blanks\nab  c    d\n^xy  z//gr1^\n");
  EXPECT_FALSE(platform::path_exists(dir.file("in.txt")));
  EXPECT_EQ(trim_blank_columns(dir.file("out2.txt").c_str(), dir.file("in.txt").c_str()), -1);
}

// ---------------------------------------------------------------- position lines and the sentence

class PositionSentenceTest : public EphemerisTest {
 protected:
  void SetUp() override {
    EphemerisTest::SetUp();
    chart_->geocentric = 0;
    chart_->site_longitude = 11.0 * kDeg;
    chart_->site_latitude = 48.0 * kDeg;
    chart_->pressure = 0.0;  // no refraction: the geometric place
    chart_->temperature = 10.0;
    chart_->found.type = FOUND_TYCHO_STAR;
  }
  void find_star(double ra_deg, double dec_deg) {
    chart_->found.ra = angles::wrap_two_pi(-ra_deg * kDeg);
    chart_->found.dec = dec_deg * kDeg;
  }
  // The sentence at the UT date jd, plus a tenth of a centisecond that the
  // count cuts away.  The sentence takes its offset from the clock it reads
  // itself: a call that the machine's load stretches past 8 ms (which could
  // carry the count into the next centisecond) is made again, after a pause
  // that lets the load pass, up to 200 times.
  std::string sentence_at(double jd) {
    char out[POSITION_SENTENCE_SIZE + 8];
    for (int attempt = 0; attempt < 200; ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(attempt < 20 ? 1 : 10));
      std::memset(out, '#', sizeof out);
      const double before = get_current_jd();
      const double seconds = (jd - before) * 86400.0 + 0.001;
      EXPECT_EQ(make_position_sentence(chart_.get(), out, seconds), 0);
      if ((get_current_jd() - before) * 86400.0 < 0.008) break;
    }
    EXPECT_EQ(out[POSITION_SENTENCE_SIZE - 1], '\0');
    EXPECT_EQ(out[POSITION_SENTENCE_SIZE], '#');
    return out;
  }
};

TEST_F(PositionSentenceTest, TheSentenceOfAStarAgainstErfa) {
  // Reference: python3-erfa 2.0.0.1, atco13 for the ICRS place at 2026 Mar
  // 1 20:00 UTC (UT1 = UTC, no polar motion), longitude 11 E, latitude
  // 48 N, no refraction:
  //   RA 101.287155, Dec -16.716116: azimuth 189.550647, altitude 24.749313
  //   RA 291.0, Dec +41.5:           azimuth 359.571026, altitude -0.452371
  const double jd = 2461101.3333333333;
  const struct {
    double ra, dec, azimuth, altitude;
  } cases[] = {{101.287155, -16.716116, 189.550647, 24.749313}, {291.0, 41.5, 359.571026, -0.452371}};
  for (const auto& c : cases) {
    find_star(c.ra, c.dec);
    const std::string s = sentence_at(jd);
    ASSERT_EQ(s.size(), 29u) << s;
    // 59.5 + 1/3 days after 2026 January 1.0: 516 960 000 centiseconds.
    EXPECT_EQ(s.substr(0, 11), "D 516960000") << s;
    const double azimuth = std::atof(s.substr(11, 3).c_str()) + std::atof(s.substr(14, 4).c_str()) * 1e-4;
    const double altitude = (s[18] == '-' ? -1 : 1) *
                            (std::atof(s.substr(19, 2).c_str()) + std::atof(s.substr(21, 4).c_str()) * 1e-4);
    // The sentence cuts its decimals (up to 1e-4) and the theories differ
    // by under an arcsecond.
    EXPECT_NEAR(azimuth, c.azimuth - 0.5e-4, 4e-4) << s;
    EXPECT_NEAR(altitude, c.altitude - std::copysign(0.5e-4, c.altitude), 4e-4) << s;
    unsigned checksum = 0;
    for (int k = 0; k < 25; ++k) checksum ^= static_cast<unsigned char>(s[k]);
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", checksum);
    EXPECT_EQ(s.substr(25), std::string(hex) + "\r\n") << s;
  }
}

TEST_F(PositionSentenceTest, AHandWorkedSentence) {
  find_star(291.0, 41.5);
  const std::string s = sentence_at(2461101.3333333333);
  // 'D', the count; azimuth 359.57090 (from the south 179.57090 + 180);
  // the sign of altitude -0.45235 and its degrees " 0"; the XOR of these 25
  // characters is 0x50.
  EXPECT_EQ(s, "D 5169600003595709- 0452350\r\n");
}

TEST_F(PositionSentenceTest, NoSentenceBefore1998) {
  find_star(0.0, 0.0);
  char out[POSITION_SENTENCE_SIZE];
  EXPECT_EQ(make_position_sentence(chart_.get(), out, (2450814.4 - get_current_jd()) * 86400.0), -1);
  EXPECT_STREQ(out, "");
  // Early in January the count has blanks in front.
  EXPECT_EQ(sentence_at(2461041.5 + 1.0 / 1440).substr(0, 11), "D      6000");
}

TEST_F(PositionSentenceTest, ThePositionLineWithRefraction) {
  find_star(101.287155, -16.716116);
  chart_->pressure = 1.010;
  char line[POSITION_LINE_SIZE];
  ASSERT_EQ(format_position_line(chart_.get(), line, sizeof line, 2461101.3333333333), 0);
  EXPECT_EQ(std::string(line).substr(0, 24), " 1 Mar 2026 20:00:00.00 ");
  const double altitude = std::atof(line + 34);
  const double refraction = std::atof(line + 50);
  EXPECT_EQ(std::string(line).substr(43, 7), "   Ref ");
  // Saemundsson's refraction (Meeus, Astronomical Algorithms, 16.4) at
  // 24.75 degrees, 1010 mbar and 10 C: 1.02' / tan(25.094 degrees) = 2.178'.
  EXPECT_NEAR(refraction * 60, 2.178, 0.005);
  EXPECT_NEAR(altitude - refraction, 24.749313, 4e-4);
  chart_->layer_flags |= 0x8000;
  format_position_line(chart_.get(), line, sizeof line, 2461101.3333333333);
  EXPECT_EQ(std::strlen(line), 43u) << line;
}

}  // namespace
