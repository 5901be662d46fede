// The information texts of the solar-system bodies: orientation angles
// against published examples, the element and position blocks, the
// asteroid data files, and the list of Jupiter's satellite events.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "catalogues/chart_layers.h"
#include "datagen/asteroid_info_writer.h"
#include "datagen/minor_body_writer.h"
#include "engine/chart/chart.h"
#include "engine/files/data_files.h"
#include "engine/files/theory_buffer.h"
#include "engine/runtime/heap.h"
#include "engine/services/moving_bodies.h"
#include "engine/text/language_texts.h"
#include "engine/text/remarks.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/orbits.h"
#include "solar/events/rise_transit_set.h"
#include "solar/minor_bodies/asteroid_elements.h"
#include "solar/minor_bodies/comet_elements.h"
#include "solar/positions/body_positions.h"
#include "solar/positions/body_services.h"
#include "solar/solar_system.h"
#include "solar/remarks/body_remarks.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr double DEG = angles::RADIANS_PER_DEGREE;
constexpr double MINUTE = 1.0 / 1440.0;

std::string source(const std::string& path) { return testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + path); }

// A working folder, a data folder with the program's texts and the truncated
// planetary series, the body table, the layers registered and the remarks
// file open.
class BodyRemarksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_.make_folder("work");
    root_.write("data/vsop/vsop.bin", source("/data/vsop/vsop.bin"));
    root_.write("data/text/strings.dat", source("/data/text/strings.dat"));
    root_.write("data/text/ecanned.dat", source("/data/text/ecanned.dat"));
    cwd_ = std::make_unique<testing_support::ScopedCurrentDir>(root_.file("work"));
    set_data_dir_list(root_.file("data"));
    get_text_ptr(-1);
    ephix::set_user_delta_t(nullptr);
    load_vsop(0);
    allocate_body_table();
    reset_galilean_cache();
    register_catalogue_layers();
    register_solar_system();
    chart_ = std::make_unique<ChartInfo>();
    chart_->home_body = BODY_EARTH;
    chart_->geocentric = 1;
    chart_->default_epoch_kind = 'J';
    chart_->default_epoch = 2000.0;
    std::snprintf(chart_->zone_name, sizeof chart_->zone_name, "UT");
    current_orbit = OrbitElements{};
    reset_asteroid_file_cache();
    asteroid_record_count = 0;
    numbered_asteroid_count = 0;
    open_remarks();
  }
  void TearDown() override {
    if (REMARKS_FILE) std::fclose(REMARKS_FILE);
    REMARKS_FILE = nullptr;
    load_vsop(0);
    MEM_FREE(body_table);
    body_table = nullptr;
    numbered_asteroid_count = 0;
    set_data_dir_list("");
    get_text_ptr(-1);
    cwd_.reset();
  }
  void open_remarks() {
    if (REMARKS_FILE) std::fclose(REMARKS_FILE);
    REMARKS_FILE = std::fopen(root_.file("work/remarks.txt").c_str(), "wb");
  }
  // The lines written since the remarks file was opened.
  std::vector<std::string> lines() {
    std::fflush(REMARKS_FILE);
    const std::string text = root_.read("work/remarks.txt");
    open_remarks();
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
      const size_t end = text.find('\n', at);
      out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
      if (end == std::string::npos) break;
      at = end + 1;
    }
    return out;
  }
  // The chart's bodies at the UT date jd, drawn then.
  void draw_at(double jd) {
    chart_->jd = jd;
    chart_->drawn_dates = {jd, jd};
    double place[2];
    for (int body : {BODY_SUN, BODY_EARTH, BODY_MOON, 5, 6}) get_planet_loc(chart_.get(), body, jd, place);
  }
  void find_body(int body) {
    chart_->found = FoundObject{};
    chart_->found.type = FOUND_BODY;
    chart_->found.number = body;
  }
  std::vector<double> orientation(int body, int system) {
    double v[ORIENTATION_VALUE_COUNT] = {};
    EXPECT_EQ(body_orientation_angles(chart_.get(), body, system, v), 0);
    return std::vector<double>(v, v + ORIENTATION_VALUE_COUNT);
  }

  testing_support::TempDir root_;
  std::unique_ptr<testing_support::ScopedCurrentDir> cwd_;
  std::unique_ptr<ChartInfo> chart_;
};

// Expects each line to match its pattern, in order, and no more lines.
void expect_lines(const std::vector<std::string>& got, const std::vector<std::string>& patterns) {
  for (size_t i = 0; i < std::max(got.size(), patterns.size()); ++i) {
    const std::string line = i < got.size() ? got[i] : "<none>";
    const std::string pattern = i < patterns.size() ? patterns[i] : "<no more lines>";
    EXPECT_TRUE(std::regex_match(line, std::regex(pattern))) << "line " << i << ": \"" << line << "\" against " << pattern;
  }
}

double wrap180(double a) { return std::remainder(a, 360.0); }

// ---------------------------------------------------------------- orientation

// J. Meeus, Astronomical Algorithms (2nd ed.), example 29.a: the Sun on
// 1992 October 13.0 TD: P = 26.27, B0 = +5.99, L0 = 238.63 degrees; L0
// falls by about 13.2 degrees a day (the Sun's synodic rotation).
TEST_F(BodyRemarksTest, SunsOrientationAsMeeusExample29a) {
  const double jd = 2448908.5 - ephix::delta_t(2448908.5) / 86400.0;
  draw_at(jd);
  const auto v = orientation(BODY_SUN, 1);
  EXPECT_NEAR(v[ORIENTATION_POLE_PA], 26.27, 0.02);
  EXPECT_NEAR(v[ORIENTATION_LATITUDE], 5.99, 0.02);
  EXPECT_NEAR(v[ORIENTATION_LONGITUDE], 238.63, 0.02);
  draw_at(jd + 1.0);
  const auto next = orientation(BODY_SUN, 1);
  EXPECT_NEAR(wrap180(next[ORIENTATION_LONGITUDE] - v[ORIENTATION_LONGITUDE]), -13.2, 0.05);
  EXPECT_GE(next[ORIENTATION_LONGITUDE], 0.0);
  EXPECT_LT(next[ORIENTATION_LONGITUDE], 360.0);
}

// Meeus, example 53.a: the Moon on 1992 April 12.0 TD: total libration in
// longitude -1.23, in latitude +4.20 degrees; the axis at 15.08 degrees.
TEST_F(BodyRemarksTest, MoonsLibrationAsMeeusExample53a) {
  draw_at(2448724.5 - ephix::delta_t(2448724.5) / 86400.0);
  const auto v = orientation(BODY_MOON, 1);
  EXPECT_NEAR(v[ORIENTATION_LONGITUDE], -1.23, 0.05);
  EXPECT_NEAR(v[ORIENTATION_LATITUDE], 4.20, 0.05);
  EXPECT_NEAR(v[ORIENTATION_POLE_PA], 15.08, 0.05);
}

// Meeus, example 43.a: Jupiter on 1992 December 16.0 UT: DE = -2.48, DS =
// -2.20, System I 268.06 and System II 72.74 degrees.  Meeus' meridians are
// those of the middle of the lit disc: the meridian facing the Earth moved
// towards the Sun by his correction for phase, sin^2(i/2) radians for the
// phase angle i (0.43 degrees here).  The text gives the meridian facing the
// Earth, so the correction is added here from the body's own geometry.
// System II turns 870.27 degrees a day, the view's change aside.
TEST_F(BodyRemarksTest, JupitersCentralMeridiansAsMeeusExample43a) {
  draw_at(2448972.5);
  const auto one = orientation(5, 1), two = orientation(5, 2);
  EXPECT_NEAR(one[ORIENTATION_LATITUDE], -2.48, 0.01);
  EXPECT_NEAR(one[ORIENTATION_SUBSOLAR_LATITUDE], -2.20, 0.01);

  const BodyRecord& jupiter = body_table[5];
  double R2 = 0.0;
  for (int k = 0; k < 3; ++k) R2 += (jupiter.position[k] - jupiter.relative[k]) * (jupiter.position[k] - jupiter.relative[k]);
  const double r = jupiter.r, d = jupiter.distance;
  const double cos_i = (r * r + d * d - R2) / (2.0 * r * d);
  const double C = (1.0 - cos_i) / 2.0 / DEG;
  EXPECT_NEAR(C, 0.43, 0.01);
  // The subsolar longitude counts the other way round.
  const double towards_sun = wrap180(-one[ORIENTATION_SUBSOLAR_LONGITUDE] - one[ORIENTATION_LONGITUDE]) > 0 ? C : -C;
  EXPECT_NEAR(wrap180(one[ORIENTATION_LONGITUDE] + towards_sun - 268.06), 0.0, 0.1);
  EXPECT_NEAR(wrap180(two[ORIENTATION_LONGITUDE] + towards_sun - 72.74), 0.0, 0.1);
  draw_at(2448973.5);
  const auto later = orientation(5, 2);
  EXPECT_NEAR(wrap180(later[ORIENTATION_LONGITUDE] - two[ORIENTATION_LONGITUDE]) + 720.0, 870.27, 0.1);
}

// Carrington rotation 1957 began 27.2156 days before JD 2451545.0.
TEST(CarringtonRotationTest, RotationOfJ2000) {
  EXPECT_EQ(carrington_rotation(2451545.0), 1957);
  EXPECT_NEAR(2451545.0 - carrington_rotation_start(1957), 27.2156, 0.0001);
  // A rotation counts from its own start.
  const double start = carrington_rotation_start(1958);
  EXPECT_EQ(carrington_rotation(start + 1e-6), 1958);
  EXPECT_EQ(carrington_rotation(start - 1e-6), 1957);
}

// The H, G law with G = 0.15 (Bowell et al., 1989): 1.00 magnitude fainter
// at 20 degrees phase than at opposition, 2.15 at 60.
TEST_F(BodyRemarksTest, HgPhaseLaw) {
  OrbitElements o{};
  o.kind = 1;
  o.abs_magnitude = 10.0;
  o.slope = 0.15;
  for (const auto& [phase, dimming] : {std::pair{20.0, 1.00}, std::pair{60.0, 2.15}}) {
    // Observer and Sun 1 AU from the body: the Sun is 2 sin(phase / 2) away.
    BodyRecord at{};
    at.r = 1.0;
    at.distance = 1.0;
    body_table[BODY_SUN].distance = 2.0 * std::sin(phase / 2.0 * DEG);
    EXPECT_NEAR(get_minor_body_magnitude(&o, &at) - 10.0, dimming, 0.005) << phase;
  }
}

// ---------------------------------------------------------------- small blocks

TEST_F(BodyRemarksTest, AngularSizeInSecondsMinutesOrDegrees) {
  const struct {
    double arcseconds;
    const char* line;
  } cases[] = {
      {59.9, "59.90\" apparent size"},
      {60.0, "1.000' apparent size"},
      {3599.0, "59.983' apparent size"},
      {3600.0, "1.000 degrees apparent size"},
  };
  for (const auto& c : cases) {
    show_angular_size(c.arcseconds * angles::RADIANS_PER_ARCSECOND);
    EXPECT_EQ(lines(), std::vector<std::string>{c.line}) << c.arcseconds;
  }
}

OrbitElements asteroid_orbit(double period_days) {
  OrbitElements o{};
  o.kind = 1;
  o.eccentricity = 0.1;
  o.semimajor_axis = std::cbrt(std::pow(period_days / angles::TWO_PI, 2) * ephix::GM_SUN);
  o.perihelion_distance = o.semimajor_axis * 0.9;
  o.inclination = 10.0 * DEG;
  o.arg_perihelion = 20.0 * DEG;
  o.ascending_node = 30.0 * DEG;
  o.perihelion_jd = 2460000.5;
  o.epoch = 2460000.5 + period_days / 4.0;
  o.days_per_radian = period_days / angles::TWO_PI;
  return o;
}

TEST_F(BodyRemarksTest, ElementLinesOfAnAsteroid) {
  const OrbitElements o = asteroid_orbit(1000.0);
  show_orbit_elements(chart_.get(), &o);
  expect_lines(lines(), {
                            R"(Period           2\.738 years = 1000\.0 days)",
                            R"(Perihelion dist\.  [0-9]\.[0-9]{2} AU)",
                            R"(Aphelion dist\.   [0-9]\.[0-9]{2} AU)",
                            R"(Angles refer to the ecliptic and equinox J2000\.0)",
                            R"(Semi-major axis  [0-9]\.[0-9]{5} AU)",
                            R"(Eccentricity     0\.1000000)",
                            R"(Inclination      10\.0000 degrees)",
                            R"(Arg\. perihelion  20\.0000 degrees)",
                            R"(Ascending node   30\.0000 degrees)",
                            // A quarter period after perihelion.
                            R"(Mean anomaly     90\.0000 degrees)",
                            R"(Epoch            JD 2460250\.50000 =  2 Nov 2023 00:00)",
                        });
}

TEST_F(BodyRemarksTest, PeriodRatioToJupiter) {
  const struct {
    double days;
    int text;  // 0 none
  } cases[] = {{4332.0, 333}, {4800.0, 0}, {3898.0, 0}, {3899.0, 333}, {2900.0, 334}, {2599.2, 0}, {65000.0, 949}};
  for (const auto& c : cases) {
    const OrbitElements o = asteroid_orbit(c.days);
    show_orbit_elements(chart_.get(), &o);
    const auto got = lines();
    int found = 0;
    for (int t : {333, 334, 949}) {
      std::string want = *get_text(t);
      want.pop_back();  // the line end
      for (const auto& line : got) found += line == want ? t : 0;
    }
    EXPECT_EQ(found, c.text) << c.days;
  }
}

TEST_F(BodyRemarksTest, OpenCometOrbitHasNoPeriodLinesAndSevenDecimals) {
  OrbitElements o{};
  o.kind = 0;
  o.eccentricity = 1.0;
  o.perihelion_distance = 0.5862941;
  o.perihelion_jd = 2460400.25;
  o.epoch = 2460000.5;
  o.days_per_radian = 80.0;
  show_orbit_elements(chart_.get(), &o);
  expect_lines(lines(), {
                            R"(Perihelion dist\.  0\.5862941 AU)",
                            R"(Angles refer to the ecliptic and equinox J2000\.0)",
                            R"(Eccentricity     1\.0000000)",
                            R"(Inclination      0\.0000 degrees)",
                            R"(Arg\. perihelion  0\.0000 degrees)",
                            R"(Ascending node   0\.0000 degrees)",
                            // A comet's date carries the seconds.
                            R"(Perihelion time  JD 2460400\.25000 = 30 Mar 2024 18:00:00\.00)",
                        });
}

// ---------------------------------------------------------------- a comet

class CometRemarksTest : public BodyRemarksTest {
 protected:
  // A comet at perihelion on the drawn date 1.1 AU from the Sun, in the
  // ecliptic, 10 degrees ahead of the Earth's heliocentric longitude.
  void make_comet(double jd) {
    draw_at(jd);
    const double* earth = body_table[BODY_EARTH].position;
    const double eps = ephix::mean_obliquity(0.0);
    const double y = earth[1] * std::cos(eps) + earth[2] * std::sin(eps);
    const double lon = std::atan2(y, earth[0]);
    OrbitElements& o = current_orbit;
    o = OrbitElements{};
    o.kind = 0;
    o.perihelion_distance = 1.1;
    o.eccentricity = 0.7;
    o.arg_perihelion = lon + 10.0 * DEG;
    o.perihelion_jd = jd + ephix::delta_t(jd) / 86400.0;
    o.epoch = o.perihelion_jd;
    o.abs_magnitude = 8.0;
    o.slope = 4.0;
    ASSERT_EQ(ephix::complete_orbit(&o, ephix::GM_SUN), 0);
    chart_->found = FoundObject{};
    chart_->found.type = FOUND_COMET;
    chart_->found.number = -1;
    std::snprintf(chart_->found.text, sizeof chart_->found.text, "C/2024 Z9 (Test)");
    double place[2];
    ASSERT_EQ(get_asteroid_loc(chart_.get(), -1, jd, place), 0);
  }
};

TEST_F(CometRemarksTest, ElementsPositionMotionAndApproach) {
  const double jd = 2460400.5;
  make_comet(jd);
  ASSERT_LT(CURRENT_MINOR_BODY.distance, 1.0);
  show_asteroid_remarks(chart_.get());
  const auto got = lines();
  std::vector<std::string> want = {
      R"(Period           .*)",
      R"(Perihelion dist\.  1\.1000000 AU)",
      R"(Aphelion dist\.   .*)",
      R"(Angles refer to .*)",
      R"(Semi-major axis  3\.66667 AU)",
      R"(Eccentricity     0\.7000000)",
      R"(Inclination .*)",
      R"(Arg\. perihelion .*)",
      R"(Ascending node .*)",
      R"(Perihelion time  JD 2460400\.5[0-9]{4} = 31 Mar 2024 00:0[01]:[0-9.]+)",
      // The position block: J2000 place, place of date, distance,
      // heliocentric place, phase and elongation.
      R"(.*RA.*)",
      R"(Mean place.*)",
      R"(Apparent place.*)",
      R"(Distance         0\.[0-9]{6} AU = [0-9]{1,3}(,[0-9]{3})+ km)",
      R"(Heliocentric     longitude [0-9.]+, latitude -?0\.000[0-9] degrees)",
      R"(Sun distance     1\.1000[0-9]{2} AU)",
      R"(Illuminated      [0-9.]+%  \^Phase angle\^: [0-9.]+ degrees)",
      R"(Elongation       [0-9.]+ degrees (east|west) of the Sun \((evening|morning) sky\))",
      R"(Motion           [0-9.]+[\"'] per hour towards position angle [0-9.]+ degrees)",
  };
  // The approach search: at most seven progress lines, then the time and
  // the least distance.
  size_t progress = 0;
  size_t at = want.size();
  ASSERT_GT(got.size(), at);
  const std::regex step(R"([ 0-9]{2} [A-Z][a-z]{2} 2024 [0-9:.]+, [0-9]\.[0-9]{6})");
  while (at + progress < got.size() && std::regex_match(got[at + progress], step)) ++progress;
  EXPECT_LE(progress, 7u);
  for (size_t i = 0; i < progress; ++i) want.push_back(R"(.*, [0-9]\.[0-9]{6})");
  want.push_back(R"(Closest approach [ 0-9]{2} [A-Z][a-z]{2} 2024 [0-9]{2}:[0-9]{2} UT)");
  want.push_back(R"(Least distance   0\.[0-9]{6} AU = [0-9,]+ km)");
  // Nothing from the asteroid files follows.
  expect_lines(got, want);
}

TEST_F(CometRemarksTest, NoApproachWhenTheLayerFlagSaysSo) {
  make_comet(2460400.5);
  chart_->layer_flags = 1;
  show_asteroid_remarks(chart_.get());
  const auto got = lines();
  ASSERT_FALSE(got.empty());
  EXPECT_TRUE(got.back().rfind("Motion ", 0) == 0) << got.back();
}

TEST_F(CometRemarksTest, TheApproachFindsTheLeastDistance) {
  make_comet(2460400.5);
  show_asteroid_remarks(chart_.get());
  const auto got = lines();
  ASSERT_GE(got.size(), 3u);
  const double least = std::atof(got.back().substr(17).c_str());
  // Sampling the distance a day apart around the found time finds nothing
  // nearer.
  double best = 1e9;
  for (double t = 2460400.5 - 60.0; t < 2460400.5 + 60.0; t += 0.25) {
    double place[2];
    ASSERT_EQ(get_asteroid_loc(chart_.get(), -1, t, place), 0);
    best = std::min(best, CURRENT_MINOR_BODY.distance);
  }
  EXPECT_NEAR(least, best, 2e-4);
}

}  // namespace

// ---------------------------------------------------------------- an asteroid and its files

namespace {

// The record with text at a 1-based column.
void put(std::string& record, size_t column, const std::string& text) { record.replace(column - 1, text.size(), text); }

class AsteroidRemarksTest : public BodyRemarksTest {
 protected:
  static constexpr double kJd = 2459830.0;
  void SetUp() override {
    BodyRemarksTest::SetUp();
    const auto x = datagen::ceres_2022();
    const auto file = datagen::asteroid_element_file(
        2459800, {datagen::packed_asteroid_record(x.m, x.a, x.e, x.node, x.peri, x.incl)});
    root_.make_folder("data/asteroid/asteroid/2459");
    root_.write("data/asteroid/asteroid/2459/2459800.ast", std::string(file.begin(), file.end()));
    numbered_asteroid_count = 2;
    draw_at(kJd);
    chart_->found = FoundObject{};
    chart_->found.type = FOUND_ASTEROID;
    chart_->found.number = 1;
    std::snprintf(chart_->found.text, sizeof chart_->found.text, "Ceres");
    double place[2];
    ASSERT_EQ(get_asteroid_loc(chart_.get(), 1, kJd, place), 0);
    current_orbit.abs_magnitude = 3.33;
  }
  // The astorb record after its adjustment: 264 characters, the six code
  // fields at 65 + 4a (from 0).
  static std::string astorb_record() {
    std::string r(264, ' ');
    put(r, 1, "     1 Ceres");
    put(r, 27, "E. Bowell");
    put(r, 43, " 3.34  0.12 0.72 848.4");
    put(r, 66, "   0   0   4   0   5   0");
    put(r, 91, "82389 7078");
    put(r, 102, "20221205");
    put(r, 178, "20221101");
    return r;
  }
  void write_astorb_line(const std::string& line) { root_.write("data/asteroid/astorb", line); }
  void write_files() {
    std::string discovery(150, ' ');
    put(discovery, 1, "     1 Ceres");
    put(discovery, 27, "1801 01 01 Palermo");
    put(discovery, 64, "G. Piazzi");
    discovery[129] = '!';
    put(discovery, 131, "with a ^mark^");
    root_.write("data/asteroid/discover", discovery + "\r\n" + std::string(150, ' ') + "\r\n");
    root_.write("data/asteroid/diamalb.dat", datagen::diameter_record(1, "Ceres", 0.09, 0.005, 939.4, 5.0) +
                                                 datagen::diameter_record(2, "Pallas", 0.155, 0, 0, 0));
    root_.write("data/asteroid/lightcur.txt", datagen::light_curve_line(2, "Pallas", 7.8132, "0.03-0.16", '3') + "\r\n" +
                                                  datagen::light_curve_line(1, "Ceres", 9.07417, "0.04-0.06", '3') +
                                                  "\r\n");
    // The plain file's line of 266 characters and its line end: the lead
    // character and the one then at 166 are dropped.
    const std::string r = astorb_record();
    write_astorb_line("X" + r.substr(0, 166) + "Y" + r.substr(166) + "\n");
    root_.write("data/asteroid/ast_rem.dat",
                "2 5  Remark two-five^\n2 2  Remark two-two\n4 5  Remark four-five\n4 4  Remark four-four\n"
                "99 1  out of the record\n-1 1  no such field\n");
    root_.write("work/mpcorb.dat", datagen::mpcorb_header() + datagen::mpcorb_line(datagen::ceres_2022()) + "\n");
  }
};

TEST_F(AsteroidRemarksTest, CeresWithEveryFile) {
  write_files();
  show_asteroid_remarks(chart_.get());
  expect_lines(lines(), {
                            R"(Period           4\.6[0-9]{2} years = 16[0-9]{2}\.[0-9] days)",
                            R"(Perihelion dist\.  2\.55 AU)",
                            R"(Aphelion dist\.   2\.98 AU)",
                            R"(Angles refer to .*)",
                            R"(Semi-major axis  2\.76[0-9]{3} AU)",
                            R"(Eccentricity     0\.078[0-9]{4})",
                            R"(Inclination      10\.58[0-9]{2} degrees)",
                            R"(Arg\. perihelion  73\.[0-9]{4} degrees)",
                            R"(Ascending node   80\.[0-9]{4} degrees)",
                            R"(Mean anomaly     [0-9.]+ degrees)",
                            R"(Epoch            JD 2459800\.50000 =  9 Aug 2022 00:00)",
                            R"(.*RA.*)",
                            R"(Mean place.*)",
                            R"(Apparent place.*)",
                            R"(Distance         3\.[0-9]{6} AU = [0-9]{3},[0-9]{3},[0-9]{3} km)",
                            R"(Heliocentric     longitude .*)",
                            R"(Sun distance     2\.[0-9]{6} AU)",
                            R"(Illuminated .*)",
                            R"(Elongation .*)",
                            R"(Motion           [0-9.]+[\"'] per hour towards position angle [0-9.]+ degrees)",
                            // The second discovery layout, the record's '^' left out.
                            R"(\^Discovery\^)",
                            R"(Discovered       1801 01 01, Palermo)",
                            R"(Discoverer\(s\)    G\. Piazzi with a mark)",
                            "Diameter         939.4\xC2\xB1 5.0 km",
                            R"(0\.[0-9]{2}\" apparent size)",
                            "Albedo           .090\xC2\xB1.005",
                            R"(Rotation period   9\.0742 hours)",
                            R"(Light-curve quality 3: period secure)",
                            R"(Amplitude 0\.04-0\.06)",
                            R"(\^Lowell orbit record\^)",
                            R"(Orbit computer   E\. Bowell)",
                            R"(H                3\.34, G 0\.12)",
                            R"(B-V colour       0\.72)",
                            R"(IRAS diameter    848\.4 km)",
                            R"(Observed arc     82389 days, 7078 observations)",
                            R"(Osculation epoch 20221205)",
                            R"(Orbit computed   20221101)",
                            // Field 2 holds 4, which shares a bit with 5; field 4 holds 5.
                            R"(Remark two-five)",
                            R"(Remark four-five)",
                            R"(\^MPCORB\^ orbit)",
                            R"(Designation      00001)",
                            R"(H                3\.33, G 0\.12)",
                            R"(Epoch \(packed\)   K2289)",
                            R"(Mean anomaly     [0-9.]+ degrees)",
                            R"(Mean motion      0\.21[0-9]+ degrees a day)",
                            R"(Uncertainty U    0)",
                            R"(Reference        MPO000000)",
                            R"(Orbit computer   MPCORB)",
                            R"(Last observed    20221130)",
                        });
}

// The text of a picked asteroid is of the drawn moment: the rise, transit
// and set of the pick box, worked out before it, place the asteroid at
// other moments on the way, and the text's position, distances and
// elongation stay those of the moment drawn.
TEST_F(AsteroidRemarksTest, TheTextIsOfTheDrawnMomentAfterTheRiseAndSetOfThePick) {
  chart_->site_latitude = 51.5 * angles::RADIANS_PER_DEGREE;
  double place[2];
  ASSERT_EQ(get_asteroid_loc(chart_.get(), 1, kJd, place), 0);
  chart_->found.ra = place[0];
  chart_->found.dec = place[1];
  show_asteroid_remarks(chart_.get());
  const std::vector<std::string> alone = lines();
  double times[3] = {}, horizon[2] = {}, of_date[2] = {};
  rise_transit_set(chart_.get(), times, horizon, of_date);
  show_asteroid_remarks(chart_.get());
  EXPECT_EQ(lines(), alone);
}

TEST_F(AsteroidRemarksTest, WithoutFilesTheDiameterIsEstimated) {
  const struct {
    double h;
    const char* line;
  } cases[] = {{15.6, "Estimated diameter (albedo 0.04) 5.0 ^km^"}, {20.6, "Estimated diameter (albedo 0.04) 500 ^meter^s"}};
  for (const auto& c : cases) {
    current_orbit.abs_magnitude = c.h;
    show_asteroid_remarks(chart_.get());
    const auto got = lines();
    ASSERT_FALSE(got.empty());
    // The motion line, then the estimate, and nothing from the missing files.
    EXPECT_EQ(got.back(), c.line);
    EXPECT_TRUE(got[got.size() - 2].rfind("Motion ", 0) == 0) << got[got.size() - 2];
  }
}

// The work buffer is given back on every way out: the early one of an
// object without a record number and the full text.
TEST_F(AsteroidRemarksTest, TheWorkBufferIsFreed) {
  write_files();
  // The first text loads the language table, which stays.
  show_asteroid_remarks(chart_.get());
  lines();
  for (long n : {-1L, 1L}) {
    chart_->found.number = n;
    const uint32_t before = heap_block_count;
    show_asteroid_remarks(chart_.get());
    EXPECT_EQ(heap_block_count, before) << n;
    lines();
  }
}

// The older light-curve file serves up to asteroid 3553, and only while the
// newer one is missing: its number leads the line and its data start at 20.
TEST_F(AsteroidRemarksTest, TheOlderLightCurveFile) {
  const auto older_line = [](const char* number, const char* data) {
    std::string line(60, ' ');
    put(line, 1, number);
    put(line, 21, data);
    return line + "\r\n";
  };
  root_.write("data/asteroid/lightcrv.dat", "Light curves\r\n" + older_line("   1 Ceres", "9.07417  0.04-0.06  2") +
                                                older_line("4000 Far away", "5.5      0.1-0.2"));
  const struct {
    long n;
    std::vector<std::string> lines;
  } cases[] = {
      {1, {"Rotation period  9.07417 hours", "Light-curve quality 2: period known to about 20 percent",
           "Amplitude 0.04-0.06"}},
      {4000, {}},
  };
  for (const auto& c : cases) {
    chart_->found.number = c.n;
    show_asteroid_remarks(chart_.get());
    std::vector<std::string> got;
    for (const auto& line : lines())
      if (line.rfind("Rotation", 0) == 0 || line.rfind("Light-curve", 0) == 0 || line.rfind("Amplitude", 0) == 0)
        got.push_back(line);
    EXPECT_EQ(got, c.lines) << c.n;
  }
}

TEST_F(AsteroidRemarksTest, AstorbRecordsOfEachLength) {
  const std::string r = astorb_record();
  const struct {
    std::string line;
    std::string kept;
  } cases[] = {
      // 266 characters and the line end: the first and then the 166th go.
      {"X" + r.substr(0, 166) + "Y" + r.substr(166) + "\n", r + "\n"},
      // 265: only the character at 166.
      {r.substr(0, 166) + "Y" + r.substr(166) + "\n", r + "\n"},
      // 264: as it stands.
      {r + "\n", r + "\n"},
  };
  char buffer[ASTEROID_WORK_BUFFER_BYTES];
  for (const auto& c : cases) {
    write_astorb_line(c.line + c.line);
    EXPECT_EQ(show_astorb_record(chart_.get(), buffer, 2), 0) << c.line.size();
    EXPECT_EQ(std::string(buffer), c.kept) << c.line.size();
    lines();
  }
  EXPECT_EQ(show_astorb_record(chart_.get(), buffer, 3), -2);  // past the file
  chart_->asteroid_epoch = 2459800;
  EXPECT_EQ(show_astorb_record(chart_.get(), buffer, 9001), -1);
}

}  // namespace

// ---------------------------------------------------------------- the Sun, the Moon and the planets

namespace {

TEST_F(BodyRemarksTest, SunText) {
  draw_at(2448908.5 - ephix::delta_t(2448908.5) / 86400.0);
  find_body(BODY_SUN);
  show_planet_remarks(chart_.get());
  expect_lines(lines(), {
                            R"(Sun  mag -26\.[78])",
                            R"(.*RA.*)",
                            R"(Mean place.*)",
                            R"(Apparent place.*)",
                            // No heliocentric place, phase or elongation.
                            R"(Distance         0\.99[0-9]{4} AU = 14[0-9],[0-9]{3},[0-9]{3} km)",
                            R"(3[12]\.[0-9]{3}' apparent size)",
                            R"(Position angle of the axis 26\.2[678] degrees)",
                            R"(Latitude of the disc centre 5\.99 degrees)",
                            R"(Carrington longitude of the disc centre 238\.6[78] degrees)",
                            R"(Carrington rotation 1861 began [ 0-9]{2} [A-Z][a-z]{2} 1992 [0-9:]{5}, [0-9]+\.[0-9]{2} days ago)",
                            // The twilight and the seasons of the date text
                            // follow (the year's quarters: 1992 June 21
                            // 03:14, September 22 18:43, December 21 14:43,
                            // 1993 March 20 14:41 UT).
                            R"()",
                            R"()",
                            R"(June solstice +\^21 Jun 1992 03:1[45]//j.*)",
                            R"(September equinox +\^22 Sep 1992 18:4[34]//j.*)",
                            R"(December solstice +\^21 Dec 1992 14:4[34]//j.*)",
                            R"(March equinox +\^20 Mar 1993 14:4[12]//j.*)",
                            R"()",
                        });
}

// The twilight lines are those of the drawn date, whatever an earlier
// rise and set left in the chart (the Sun found by name, or a date changed
// since).  Greenwich, 2026 December 19; python3-ephem 4.1 gives the Sun's
// centre at -6, -12 and -18 degrees at 07:21:39, 06:38:29 and 05:57:42 and
// at 16:32:28, 17:15:37 and 17:56:24 UT.
TEST_F(BodyRemarksTest, SunTextTwilightIsOfTheDrawnDate) {
  chart_->geocentric = 0;
  chart_->site_longitude = 0.0;
  chart_->site_latitude = 51.4778 * angles::RADIANS_PER_DEGREE;
  chart_->twilight = {2451545.0, 2451545.1, 2451545.2, 2451545.6, 2451545.7, 2451545.8};
  draw_at(2461394.45);
  find_body(BODY_SUN);
  show_planet_remarks(chart_.get());
  std::vector<std::string> twilight;
  for (const auto& line : lines())
    if (line.find(" (-") != std::string::npos) twilight.push_back(line);
  ASSERT_EQ(twilight.size(), 3u);
  const char* const patterns[3] = {
      R"(Civil \(-6\) +\^07:2[12]//j2461393\.80[0-9]{2};gp0\^ +\^16:3[23]//j2461394\.18[0-9]{2};gp0\^.*)",
      R"(Nautical \(-12\) +\^06:3[89]//j2461393\.77[0-9]{2};gp0\^ +\^17:1[56]//j2461394\.21[0-9]{2};gp0\^.*)",
      R"(Astronomical \(-18\) +\^05:5[78]//j2461393\.74[0-9]{2};gp0\^ +\^17:5[67]//j2461394\.24[0-9]{2};gp0\^.*)",
  };
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::regex_match(twilight[k], std::regex(patterns[k]))) << twilight[k];
  // The found object is left as it was.
  EXPECT_EQ(chart_->found.type, FOUND_BODY);
  EXPECT_EQ(chart_->found.ra, 0.0);
}

TEST_F(BodyRemarksTest, MoonText) {
  draw_at(2448724.5 - ephix::delta_t(2448724.5) / 86400.0);
  find_body(BODY_MOON);
  show_planet_remarks(chart_.get());
  auto got = lines();
  ASSERT_GT(got.size(), 15u);
  got.resize(15);  // the Moon's events follow
  expect_lines(got, {
                        R"(Moon  mag -?[0-9]+\.[0-9])",
                        R"(.*RA.*)",
                        R"(Mean place.*)",
                        R"(Apparent place.*)",
                        R"(Distance         0\.00[0-9]{4} AU = 3[0-9]{2},[0-9]{3} km)",
                        R"(Heliocentric     longitude .*)",
                        R"(Sun distance     1\.00[0-9]{4} AU)",
                        R"(Illuminated .*)",
                        R"(Elongation .*)",
                        R"(3[0-9]\.[0-9]{3}' apparent size)",
                        R"(Position angle of the axis 15\.0[0-9] degrees)",
                        R"(Libration in latitude  4\.1[0-9] degrees)",
                        // -1.23 + 0.05, shown to a tenth.
                        R"(Libration in longitude -1\.2 degrees)",
                        R"(Libration        4\.3[0-9] degrees towards position angle 16)",
                        R"(Subsolar point   longitude [0-9.-]+, latitude [0-9.-]+ degrees)",
                    });
}

TEST_F(BodyRemarksTest, JupiterTextWithTheRedSpotTransit) {
  const double D = 2448972.5;
  draw_at(D);
  find_body(5);
  chart_->grs_longitude = orientation(5, 2)[ORIENTATION_LONGITUDE];
  show_planet_remarks(chart_.get());
  const auto got = lines();
  ASSERT_GE(got.size(), 16u);
  // The heading, the position block, the size, the axis, and the three
  // systems with the transit of the Red Spot after the second.
  const std::vector<std::string> tail(got.begin() + 9, got.begin() + 16);
  char transit[64];
  std::snprintf(transit, sizeof transit, "//j%.4lf;gp5\\^", D + 0.000347222);
  expect_lines(tail, {
                         R"(3[0-9]\.[0-9]{2}\" apparent size)",
                         R"(Position angle of the axis 24\.8[0-9] degrees)",
                         R"(Latitude of the disc centre -2\.48 degrees)",
                         R"(Central meridian, System I   267\.[67] degrees)",
                         R"(Central meridian, System II  72\.[23] degrees)",
                         std::string(R"(Great Red Spot on the central meridian \^16 Dec 1992 00:00)") + transit,
                         R"(Central meridian, System III 349\.[67] degrees)",
                     });
  EXPECT_TRUE(std::regex_match(got[0], std::regex(R"(Jupiter  mag -(1\.9|2\.0))"))) << got[0];
}

// The observer on the body itself: no size, phase, elongation or
// orientation, which would divide by the distance 0.
TEST_F(BodyRemarksTest, TheObserversOwnBodyHasNoDisc) {
  draw_at(2460400.5);
  find_body(BODY_EARTH);
  ASSERT_EQ(body_table[BODY_EARTH].distance, 0.0);
  show_planet_remarks(chart_.get());
  const auto got = lines();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0], "Earth");
  for (const auto& line : got) {
    EXPECT_EQ(line.find("nan"), std::string::npos) << line;
    EXPECT_EQ(line.find("inf"), std::string::npos) << line;
    EXPECT_EQ(line.find("Central meridian"), std::string::npos) << line;
  }
}

TEST_F(BodyRemarksTest, SaturnsThirdSystemTakesTheSecondsTextWithIII) {
  draw_at(2460400.5);
  find_body(6);
  show_planet_remarks(chart_.get());
  std::vector<std::string> meridians;
  for (const auto& line : lines())
    if (line.rfind("Central meridian", 0) == 0) meridians.push_back(line.substr(0, 29));
  EXPECT_EQ(meridians, (std::vector<std::string>{"Central meridian, System I   ", "Central meridian, System II  ",
                                                  "Central meridian, System III "}));
}

// ---------------------------------------------------------------- Jupiter's satellite events

class JupiterEventsTest : public BodyRemarksTest {
 protected:
  static constexpr double kJd = 2460000.5;
  void SetUp() override {
    BodyRemarksTest::SetUp();
    ephix::set_user_delta_t("0");  // UT = TD
  }
  void TearDown() override {
    ephix::set_user_delta_t(nullptr);
    BodyRemarksTest::TearDown();
  }
  // Events one a day of satellite 1..4 in turn at the offsets (days) from kJd.
  void write_events(const std::vector<double>& offsets, const std::string& tail = "") {
    std::string bytes;
    int k = 0;
    for (double offset : offsets) {
      const auto r = datagen::jupiter_event_record(kJd + offset, k % 4 + 1, k % 4, k % 2 == 0);
      bytes.append(r.begin(), r.end());
      ++k;
    }
    root_.write("data/vsop/ejevent.dat", bytes + tail);
  }
  // The link dates of the listed events.
  std::vector<double> listed(const std::vector<std::string>& got) {
    std::vector<double> out;
    const std::regex link(R"(//j([0-9.]+);gp1[1-4]\^)");
    for (const auto& line : got) {
      std::smatch m;
      if (std::regex_search(line, m, link)) out.push_back(std::atof(m[1].str().c_str()) - 0.000347222 - kJd);
    }
    return out;
  }
};

TEST_F(JupiterEventsTest, EventsAfterTheDateUpToTheFirstThatReachesTheEnd) {
  write_events({-0.1, 0.0, 0.2, 0.5, 1.0, 1.2}, "\x01\x02");  // a cut last record is left out
  EXPECT_EQ(list_jupiter_moon_events(chart_.get(), kJd, 1.0), 0);
  const auto got = lines();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], "Events of Jupiter's satellites (chart time):");
  // The third record: satellite III, transit (kind 2), begins.
  // The line text ends in a blank before the date's own.
  EXPECT_EQ(got[1], "III: Transit begins:  ^25 Feb 2023 04:48//j2460000.7003;gp13^");
  const auto dates = listed(got);
  ASSERT_EQ(dates.size(), 3u);
  EXPECT_NEAR(dates[0], 0.2, MINUTE);
  EXPECT_NEAR(dates[1], 0.5, MINUTE);
  EXPECT_NEAR(dates[2], 1.0, MINUTE);
  EXPECT_EQ(got[2].substr(0, 25), "IV : Shadow transit ends:");
  EXPECT_EQ(got[3].substr(0, 21), "I  : Eclipse begins: ");
}

TEST_F(JupiterEventsTest, ASearchThatOvershootsStepsBack) {
  // One event a day: the search's jumps of six records a day take it far
  // past the date before it comes back.
  std::vector<double> offsets;
  for (int day = -10; day < 60; ++day) offsets.push_back(day + 0.5);
  write_events(offsets);
  EXPECT_EQ(list_jupiter_moon_events(chart_.get(), kJd, 3.0), 0);
  const auto dates = listed(lines());
  ASSERT_EQ(dates.size(), 4u);
  for (size_t i = 0; i < dates.size(); ++i) EXPECT_NEAR(dates[i], i + 0.5, MINUTE);
}

TEST_F(JupiterEventsTest, NothingListedPrintsNoHeading) {
  write_events({-3.0, -2.0, 5.0});
  const struct {
    double jd, days;
  } cases[] = {{kJd + 10.0, 7.0}, {kJd - 20.0, 7.0}};
  for (const auto& c : cases) {
    EXPECT_EQ(list_jupiter_moon_events(chart_.get(), c.jd, c.days), 0);
    EXPECT_EQ(lines(), std::vector<std::string>{}) << c.jd - kJd;
  }
  std::remove(root_.file("data/vsop/ejevent.dat").c_str());
  EXPECT_EQ(list_jupiter_moon_events(chart_.get(), kJd, 7.0), -1);
}

// The shipped file: events of 2024 come a few a day, each satellite's
// beginnings and ends in turn.
TEST_F(JupiterEventsTest, ShippedFileListsAWeek) {
  ephix::set_user_delta_t(nullptr);
  root_.write("data/vsop/ejevent.dat", source("/data/vsop/ejevent.dat"));
  EXPECT_EQ(list_jupiter_moon_events(chart_.get(), 2460400.5, 7.0), 0);
  const auto got = lines();
  ASSERT_GT(got.size(), 20u);
  EXPECT_LT(got.size(), 60u);
  for (size_t i = 1; i < got.size(); ++i)
    EXPECT_TRUE(std::regex_match(got[i], std::regex(R"((I  |II |III|IV ): [A-Z][a-z ]+ (begins|ends):  \^.*\^)"))) << got[i];
}

// The shipped file's shadow transits, against those found from
// python3-ephem 4.1's satellite places and Sun for 2026 December 19 to 24
// (UT, the shadow's axis meeting Jupiter's flattened globe): each comes with
// its beginning and end, a transit's length apart (Ganymede's slow contacts
// lie furthest apart, 3 minutes).
TEST_F(JupiterEventsTest, ShippedFileHasTheShadowTransits) {
  ephix::set_user_delta_t(nullptr);
  root_.write("data/vsop/ejevent.dat", source("/data/vsop/ejevent.dat"));
  EXPECT_EQ(list_jupiter_moon_events(chart_.get(), 2461394.45, 5.0), 0);
  std::vector<std::pair<std::string, double>> shadows;
  const std::regex link(R"(^(I  |II |III|IV ): Shadow transit (begins|ends):  \^.*//j([0-9.]+);gp1[1-4]\^)");
  for (const auto& line : lines()) {
    std::smatch m;
    if (std::regex_search(line, m, link))
      shadows.emplace_back(m[1].str() + " " + m[2].str(), std::atof(m[3].str().c_str()) - 0.000347222);
  }
  const std::vector<std::pair<std::string, double>> expected = {
      {"I   begins", 2461395.2417}, {"I   ends", 2461395.3368},   // 20 Dec 17:48 - 20:05
      {"II  begins", 2461396.9771}, {"I   begins", 2461397.0111},  // 22 Dec 11:27, 12:16
      {"II  ends", 2461397.0979},   {"I   ends", 2461397.1063},    // 22 Dec 14:21, 14:33
      {"III begins", 2461398.7167}, {"I   begins", 2461398.7806},  // 24 Dec 05:12, 06:44
      {"III ends", 2461398.8688},   {"I   ends", 2461398.8757},    // 24 Dec 08:51, 09:01
  };
  ASSERT_EQ(shadows.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(shadows[i].first, expected[i].first) << i;
    EXPECT_NEAR(shadows[i].second, expected[i].second, 4 * MINUTE) << shadows[i].first;
  }
}

}  // namespace

// ---------------------------------------------------------------- against python3-ephem

namespace {

struct InfoTextCase {
  const char* name;
  const char* element_line;
  double jd;             // UT
  double ra, dec;        // astrometric, J2000, degrees
  double distance, sun;  // AU
  double elongation;     // degrees
  double magnitude;
  double rise, transit, set;  // JD, UT; 0 none
  double altitude, azimuth;   // degrees, azimuth from the north
  double approach_jd, approach;  // the closest approach (JD, UT; AU), 0 none
};

// The JD (UT) of a closest-approach line, "Closest approach 19 Oct 2026 00:43 UT".
double approach_date(const std::vector<std::string>& lines) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (const std::string& l : lines) {
    int day = 0, year = 0, hour = 0, minute = 0;
    char month[4] = "";
    if (std::sscanf(l.c_str(), "Closest approach %d %3s %d %d:%d", &day, month, &year, &hour, &minute) != 5) continue;
    for (int m = 0; m < 12; ++m)
      if (std::string(month) == kMonths[m])
        return double(ephix::date_to_day_number(day, m + 1, year, 0)) - 0.5 + (hour + minute / 60.0) / 24.0;
  }
  return 0.0;
}

const InfoTextCase kInfoTextCases[] = {
#include "tests/solar/remarks/info_text_reference.inc"
};

// The number after `label` in the first line that starts with it.
double number_after(const std::vector<std::string>& lines, const std::string& label) {
  for (const std::string& l : lines) {
    const size_t at = l.find(label);
    if (at == std::string::npos) continue;
    const char* p = l.c_str() + at + label.size();
    while (*p == ' ' || *p == 'N' || *p == 'S') ++p;
    const double v = std::strtod(p, nullptr);
    return l.find(" S", at + label.size()) == at + label.size() && label == "Dec" ? -v : v;
  }
  ADD_FAILURE() << "no line with " << label;
  return NAN;
}

}  // namespace

// What the information text and the pick box of an asteroid and a comet
// say at Greenwich on the evening of 24 December 2026, against the same
// elements carried by python3-ephem (tools/info-text-reference): position,
// distances, elongation, magnitude, altitude and azimuth, rise, transit
// and set. Measured worst agreement: position 0.52", distances 1.7e-6 AU
// (the text's six decimals), elongation 0.004 degrees, magnitude 0.016,
// altitude and azimuth 0.0066 degrees (the pick box's are of the J2000
// place without aberration, shown to 0.1 degree), rise, transit and set
// 0.12 seconds, the least distance 3e-7 AU and its time 0.036 day (52
// minutes on a minimum that flat; the search stops at steps of 0.01 day).
TEST_F(AsteroidRemarksTest, TheTextAndThePickAgreeWithAnIndependentEphemeris) {
  // The fixture's Ceres is the table's (the mean motion, last digit
  // rounded apart, is not an input of the place).
  const auto without_motion = [](std::string line) { return line.replace(80, 11, 11, ' '); };
  EXPECT_EQ(without_motion(datagen::mpcorb_line(datagen::ceres_2022())), without_motion(kInfoTextCases[0].element_line));
  // The fixture's orbit, unpacked from its element file, held as the
  // picked object's own (the file's epoch block does not reach 2026).
  const OrbitElements ceres = current_orbit;
  root_.write("work/comets.dat", "1\n" + std::string(kInfoTextCases[1].element_line) + "\n");
  for (const InfoTextCase& c : kInfoTextCases) {
    SCOPED_TRACE(c.name);
    const bool comet = std::string(c.name) != "Ceres";
    draw_at(c.jd);
    chart_->geocentric = 0;
    chart_->site_height = 0.0;
    chart_->site_longitude = -5.0 / 3600.0 * angles::RADIANS_PER_DEGREE;
    chart_->site_latitude = (51.0 + 28.0 / 60.0 + 40.0 / 3600.0) * angles::RADIANS_PER_DEGREE;
    chart_->found = FoundObject{};
    chart_->found.type = comet ? FOUND_COMET : FOUND_ASTEROID;
    chart_->found.number = -1;
    std::snprintf(chart_->found.text, sizeof chart_->found.text, "%s", c.name);
    double place[2];
    if (comet) {
      ASSERT_EQ(find_comet(chart_.get(), c.name, c.jd, place), 0);
    } else {
      current_orbit = ceres;
      current_orbit.abs_magnitude = 3.33;
      current_orbit.slope = 0.12;
      ASSERT_EQ(get_asteroid_loc(chart_.get(), -1, c.jd, place), 0);
    }
    chart_->found.ra = place[0];
    chart_->found.dec = place[1];
    // The pick box: altitude, azimuth, rise, transit and set.
    double times[3] = {}, horizon[2] = {}, of_date[2] = {};
    const int events = rise_transit_set(chart_.get(), times, horizon, of_date);
    const double second = 1.0 / 86400.0;
    if (c.rise != 0.0) {
      EXPECT_EQ(events, RISES_AND_SETS);
      EXPECT_NEAR(times[0], c.rise, 0.25 * second);
      EXPECT_NEAR(times[1], c.set, 0.25 * second);
    }
    EXPECT_NEAR(times[2], c.transit, 0.25 * second);
    EXPECT_NEAR(horizon[1] * angles::DEGREES_PER_RADIAN, c.altitude, 0.008);
    EXPECT_NEAR(horizon[0] * angles::DEGREES_PER_RADIAN, c.azimuth, 0.008);
    EXPECT_NEAR(get_minor_body_magnitude(&current_orbit, &CURRENT_MINOR_BODY), c.magnitude, 0.02);

    open_remarks();
    show_asteroid_remarks(chart_.get());
    const std::vector<std::string> text = lines();
    const double ra = number_after(text, "RA"), dec = number_after(text, "Dec");
    EXPECT_NEAR((ra - c.ra) * std::cos(c.dec * angles::RADIANS_PER_DEGREE) * 3600.0, 0.0, 0.6);
    EXPECT_NEAR((dec - c.dec) * 3600.0, 0.0, 0.6);
    EXPECT_NEAR(number_after(text, "Distance"), c.distance, 3e-6);
    EXPECT_NEAR(number_after(text, "Sun distance"), c.sun, 3e-6);
    EXPECT_NEAR(number_after(text, "Elongation"), c.elongation, 0.006);
    // The closest approach of the comet, 66 days before: the straight-path
    // steps alone wandered to 26 Feb 2027 at 1.78 AU.
    if (c.approach_jd != 0.0) {
      EXPECT_NEAR(number_after(text, "Least distance"), c.approach, 2e-6);
      EXPECT_NEAR(approach_date(text), c.approach_jd, 0.05);
    }
  }
}

namespace {

// Expects the same lines, each number equal within 2e-7 (the last
// decimal of a place of date may round apart: the precession of a moment
// met before and of one worked out afresh differ in their last bits).
void expect_same_text(const std::vector<std::string>& got, const std::vector<std::string>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  const std::regex number(R"([0-9]+\.[0-9]+)");
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(std::regex_replace(got[i], number, "#"), std::regex_replace(expected[i], number, "#")) << got[i];
    std::sregex_iterator a(got[i].begin(), got[i].end(), number), b(expected[i].begin(), expected[i].end(), number);
    for (const std::sregex_iterator end; a != end && b != end; ++a, ++b)
      EXPECT_NEAR(std::stod(a->str()), std::stod(b->str()), 2e-7) << got[i] << " against " << expected[i];
  }
}

// The text of a picked Sun, Moon or planet is of the drawn moment: the
// rise, transit and set of the pick box, worked out before it, place the
// body (and the Sun and the Earth) at other moments on the way, and the
// text's position, distances, elongation and orientation stay those of the
// moment drawn.  Greenwich, the evening of 24 December 2026.
TEST_F(BodyRemarksTest, TheTextIsOfTheDrawnMomentAfterTheRiseAndSetOfThePick) {
  const double jd = 2461399.416667;
  chart_->geocentric = 0;
  chart_->site_longitude = 0.0;
  chart_->site_latitude = 51.4778 * angles::RADIANS_PER_DEGREE;
  for (int body : {BODY_SUN, BODY_MOON, 4, 5}) {
    SCOPED_TRACE(body);
    draw_at(jd);
    find_body(body);
    double place[2];
    get_planet_loc(chart_.get(), body, jd, place);
    chart_->found.ra = place[0];
    chart_->found.dec = place[1];
    show_planet_remarks(chart_.get());
    const std::vector<std::string> alone = lines();
    double times[3] = {}, horizon[2] = {}, of_date[2] = {};
    rise_transit_set(chart_.get(), times, horizon, of_date);
    show_planet_remarks(chart_.get());
    expect_same_text(lines(), alone);
  }
}

}  // namespace
