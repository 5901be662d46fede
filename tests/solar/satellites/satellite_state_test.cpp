// Satellite quantities: the frame rotation, directions against an
// independent tool, the Earth's shadow, phase and magnitude, the Sun
// direction, the sub-satellite point and the standard-magnitude table.
#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "datagen/satellite_magnitude_writer.h"
#include "engine/chart/chart.h"
#include "engine/drawing/palette.h"
#include "engine/files/data_files.h"
#include "engine/pipeline/chart_record.h"
#include "engine/runtime/heap.h"
#include "engine/services/ui_services.h"
#include "engine/pipeline/handle_interface.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "solar/minor_bodies/comet_elements.h"
#include "solar/positions/body_services.h"
#include "solar/satellites/artificial_satellites.h"
#include "solar/satellites/sgp4_propagator.h"
#include "solar/satellites/two_line_elements.h"
#include "tests/engine/chart_fixture.h"
#include "tests/solar/satellites/ut1_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

struct DirectionCase {
  const char* line1;
  const char* line2;
  double jd;
  double site_km[3];
  double satellite_km[3];
  double ra, dec;
  double latitude_deg, longitude_deg, height_m;
};
#include "tests/solar/satellites/satellite_directions.inc"

constexpr double kKm = SGP4_KM_PER_EARTH_RADIUS;
constexpr double kArcsecond = angles::PI / 648000.0;

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double norm(const double a[3]) { return std::sqrt(dot(a, a)); }

std::unique_ptr<ChartInfo> earth_chart() {
  auto chart = std::make_unique<ChartInfo>();
  chart->home_body = BODY_EARTH;
  chart->geocentric = 1;
  return chart;
}

TEST(TemeToJ2000, MatchesTheCioBasedRouteOfErfa) {
  // GCRS -> TEME by the other road: the celestial-to-intermediate matrix,
  // the Earth rotation angle, and back by the mean sidereal time.
  // Moments where the frame is computed exactly, and moments between them
  // where it is interpolated (within 0.001").
  for (double jd : {2444514.5, 2451545.0, 2459946.25, 2466154.5, 2451545.0123, 2459946.3917, 2461042.62777}) {
    const double tolerance = std::fmod(jd, 0.25) == 0.0 ? 5e-10 : 5e-9;
    const double tt = jd + ephix::delta_t(jd) / 86400.0;
    double c2i[3][3], gcrs_to_teme[3][3];
    eraC2i06a(tt, 0.0, c2i);
    eraCr(c2i, gcrs_to_teme);
    eraRz(eraEra00(jd, 0.0) - eraGmst06(jd, 0.0, tt, 0.0), gcrs_to_teme);
    double m[3][3];
    ephix::teme_to_j2000_matrix(jd, m);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[i][j], gcrs_to_teme[j][i], tolerance) << jd << " " << i << j;
    // The rotation is not small: precession and nutation move it by a
    // part of a degree over the decades.
    if (jd > 2459000.0) {
      EXPECT_GT(std::acos(m[0][0]), 0.003);
    }
    double v[3] = {0.3, -0.5, 0.8}, w[3], back[3];
    ephix::teme_to_j2000(jd, v, w, 0);
    ephix::teme_to_j2000(jd, w, back, 1);
    // Interpolated between two rotations, the matrix is one to some 1e-15.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], v[k], 1e-14);
  }
}

// The satellite's J2000 position and its direction from the site against
// the independent tool; the site's vector is taken from the table, so the
// chain tested is propagation, frame rotation and direction.
TEST(SatelliteDirection, AgreesWithAnIndependentTool) {
  auto chart = earth_chart();
  double worst_direction = 0.0, worst_position = 0.0;
  for (const DirectionCase& c : kDirectionCases) {
    TleElements e;
    ASSERT_EQ(parse_tle(c.line1, c.line2, &e), 0) << c.line1;
    SatelliteState out{};
    ASSERT_EQ(compute_satellite_state(chart.get(), c.jd, &e, SAT_INIT | SAT_PROPAGATE, nullptr, &out), 0);
    double dp[3];
    for (int k = 0; k < 3; ++k) dp[k] = out.position[k] * kKm - c.satellite_km[k];
    worst_position = std::max(worst_position, norm(dp) * 1000.0);
    for (int k = 0; k < 3; ++k) out.observer[k] = c.site_km[k] / kKm;
    compute_satellite_state(chart.get(), c.jd, &e, SAT_TOPOCENTRIC | SAT_DIRECTION, nullptr, &out);
    double ours[3], theirs[3];
    ephix::unit_vector(-out.ra, out.dec, ours);
    ephix::unit_vector(c.ra, c.dec, theirs);
    double cross[3] = {ours[1] * theirs[2] - ours[2] * theirs[1], ours[2] * theirs[0] - ours[0] * theirs[2],
                       ours[0] * theirs[1] - ours[1] * theirs[0]};
    const double angle = std::atan2(norm(cross), dot(ours, theirs));
    // Measured worst 1.01": a low set of strong drag two days from its
    // epoch, 2 m from the tool's position at 150 km.
    EXPECT_LT(angle, 1.1 * kArcsecond) << c.line1 << " at " << c.jd;
    // Minus the right ascension, wrapped into 0..2 pi.
    EXPECT_GE(out.ra, 0.0);
    EXPECT_LT(out.ra, angles::TWO_PI);
    worst_direction = std::max(worst_direction, angle);
  }
  std::printf("directions: worst %.3f arcsec, geocentric position worst %.2f m\n", worst_direction / kArcsecond,
              worst_position);
  EXPECT_LT(worst_position, 5.0);
}

// The worst distance (m) of the chart's site from the table's, and the
// worst angle (radians) between the directions, over the cases up to the
// UTC Julian date `until` (of the site at that latitude only, when given).
std::pair<double, double> worst_from_the_charts_site(double until = 1e9, double latitude_deg = 999.0) {
  auto chart = earth_chart();
  chart->geocentric = 0;
  double worst_site = 0.0, worst_direction = 0.0;
  for (const DirectionCase& c : kDirectionCases) {
    if (c.jd > until) continue;
    if (latitude_deg != 999.0 && c.latitude_deg != latitude_deg) continue;
    TleElements e;
    EXPECT_EQ(parse_tle(c.line1, c.line2, &e), 0);
    chart->site_latitude = c.latitude_deg * angles::PI / 180.0;
    chart->site_longitude = c.longitude_deg * angles::PI / 180.0;
    chart->site_height = c.height_m;
    SatelliteState out{};
    EXPECT_EQ(compute_satellite_state(chart.get(), c.jd, &e, SAT_ALL, nullptr, &out), 0);
    double ds[3];
    for (int k = 0; k < 3; ++k) ds[k] = out.observer[k] * kKm - c.site_km[k];
    worst_site = std::max(worst_site, norm(ds) * 1000.0);
    double ours[3], theirs[3];
    ephix::unit_vector(-out.ra, out.dec, ours);
    ephix::unit_vector(c.ra, c.dec, theirs);
    double cross[3] = {ours[1] * theirs[2] - ours[2] * theirs[1], ours[2] * theirs[0] - ours[0] * theirs[2],
                       ours[0] * theirs[1] - ours[1] * theirs[0]};
    worst_direction = std::max(worst_direction, std::atan2(norm(cross), dot(ours, theirs)));
  }
  return {worst_site, worst_direction};
}

// The last day of the shipped table of UT1 - UTC (2022 November 29).
constexpr double kUt1TableEnd = 2459912.5;

// The whole chain from the chart's site: the observer's place on the
// WGS-84 ellipsoid, turned into J2000 with the satellites' own frame
// (precession, nutation, the Earth's rotation by UT1).  The table's low
// satellites pass over their sites at a few hundred kilometres, where a
// site a hundred metres off turns the direction by up to a minute of arc.
// The table's dates are UTC and its Earth turns by the IERS UT1 of the
// independent tool, from a source other than the shipped table's.
TEST(SatelliteDirection, FromTheChartsSite) {
  double worst_site = 0.0, worst_direction = 0.0, site_in_table = 0.0, direction_in_table = 0.0;
  {
    ShippedUt1Table ut1;
    std::tie(worst_site, worst_direction) = worst_from_the_charts_site();
    std::tie(site_in_table, direction_in_table) = worst_from_the_charts_site(kUt1TableEnd);
  }
  std::printf("from the chart's site: site worst %.2f m, direction worst %.2f arcsec (%.2f m, %.2f arcsec "
              "within the table)\n",
              worst_site, worst_direction / kArcsecond, site_in_table, direction_in_table / kArcsecond);
  // Measured worst within the table: 0.05 m, 1.01" (the direction error is
  // the propagation's, see above).
  EXPECT_LT(site_in_table, 0.1);
  EXPECT_LT(direction_in_table, 1.1 * kArcsecond);
  // After the table its last value serves: the tool's Earth has turned on
  // by some milliseconds by 2023 January (measured 5.5 m, 3.4").
  EXPECT_LT(worst_site, 6.0);
  EXPECT_LT(worst_direction, 4.0 * kArcsecond);
  // Without the table the Earth turns by UTC: its sites lie tens of metres
  // from the tool's (UT1 - UTC times the surface's speed).
  std::tie(worst_site, worst_direction) = worst_from_the_charts_site();
  EXPECT_GT(worst_site, 50.0);
  EXPECT_GT(worst_direction, 20.0 * kArcsecond);
}

// Greenwich and four sites at high latitudes, with low and deep-space
// satellites, within the table of UT1 - UTC.  On the program's own figure
// of the Earth (a = 6378140 m, f = 0.00335364) the sites would lie 3 to 5 m
// off, 8" at 100 km.
TEST(SatelliteDirection, FromFiveSitesOnTheWgs84Ellipsoid) {
  ShippedUt1Table ut1;
  struct Site {
    const char* name;
    double latitude_deg;
  };
  // Measured worst site, direction: Greenwich 0.013 m, 0.29"; Tromso
  // 0.007 m, 0.06"; Longyearbyen 0.005 m, 0.07"; Fairbanks 0.009 m, 1.01"
  // (28350, the strong-drag set of the first test); Rothera 0.010 m, 0.21".
  const Site sites[] = {
      {"Greenwich", 51.4779}, {"Tromso", 69.65}, {"Longyearbyen", 78.22}, {"Fairbanks", 64.84}, {"Rothera", -67.57}};
  for (const Site& site : sites) {
    int cases = 0;
    for (const DirectionCase& c : kDirectionCases) cases += c.latitude_deg == site.latitude_deg && c.jd <= kUt1TableEnd;
    const auto [worst_site, worst_direction] = worst_from_the_charts_site(kUt1TableEnd, site.latitude_deg);
    std::printf("%s: %d cases, site worst %.3f m, direction worst %.3f arcsec\n", site.name, cases, worst_site,
                worst_direction / kArcsecond);
    EXPECT_GE(cases, 4) << site.name;
    EXPECT_LT(worst_site, 0.1) << site.name;
    EXPECT_LT(worst_direction, 1.1 * kArcsecond) << site.name;
  }
}

TEST(EarthShadow, CylinderAndPolarScaling) {
  const double sun[3] = {1.0, 0.0, 0.0};
  struct Case {
    double position[3];
    int shadow;
  };
  const Case cases[] = {
      {{-1.5, 0.0, 0.0}, 1},  {{-1.5, 1.1, 0.0}, 0}, {{-1.5, 0.999, 0.0}, 1}, {{-1.5, 0.0, 0.999}, 0},
      {{-1.5, 0.0, 0.99}, 1}, {{1.5, 0.0, 0.0}, 0},  {{0.0, 1.2, 0.0}, 0},    {{-30.0, 0.5, 0.5}, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(in_earth_shadow(c.position, sun), c.shadow)
        << c.position[0] << " " << c.position[1] << " " << c.position[2];
}

// A circular equatorial orbit of radius r with the Sun in the equator
// enters the shadow where its offset from the shadow axis falls to one
// Earth radius: at asin(1 / r) before the anti-solar point.
TEST(EarthShadow, EntryAndExitOfALowOrbit) {
  const double r = 1.0 + 400.0 / kKm;
  const double sun[3] = {0.0, 1.0, 0.0};
  const double half_width = std::asin(1.0 / r);
  // The angle from the anti-solar direction, stepped round the orbit.
  double entry = 0.0, exit = 0.0;
  int previous = 0;
  for (int i = 0; i <= 360000; ++i) {
    const double u = -angles::PI + i * (angles::TWO_PI / 360000.0);
    const double p[3] = {r * std::sin(u), -r * std::cos(u), 0.0};
    const int shadow = in_earth_shadow(p, sun);
    if (shadow && !previous) entry = u;
    if (!shadow && previous) exit = u;
    previous = shadow;
  }
  EXPECT_NEAR(entry, -half_width, 2e-5);
  EXPECT_NEAR(exit, half_width, 2e-5);
  EXPECT_NEAR(half_width * 180.0 / angles::PI, 70.22, 0.01);  // 400 km: about 140 degrees of the orbit are dark
}

// A propagated orbit enters the shadow where the hand geometry says: its
// offset from the Sun's axis behind the Earth is one (scaled) Earth radius.
TEST(EarthShadow, PropagatedOrbitCrossesTheShadowBoundary) {
  auto chart = earth_chart();
  TleElements e;
  ASSERT_EQ(parse_tle(kDirectionCases[0].line1, kDirectionCases[0].line2, &e), 0);
  Sgp4State state;
  sgp4_init(&state, &e);
  SatelliteState out{};
  int previous = -1, crossings = 0;
  for (double t = 0.0; t < 95.0; t += 0.01) {
    const double jd = e.epoch + t / 1440.0;
    ASSERT_EQ(compute_satellite_state(chart.get(), jd, &e, SAT_PROPAGATE | SAT_SUN | SAT_SHADOW, &state, &out), 0);
    const int shadow = out.shadow == 1.0;
    if (previous >= 0 && shadow != previous) {
      ++crossings;
      const double d = dot(out.position, out.sun);
      EXPECT_LT(d, 0.0);
      double q[3];
      for (int k = 0; k < 3; ++k) q[k] = out.position[k] - d * out.sun[k];
      q[2] *= 6378.14 / 6356.755;
      // 0.01 minutes is about 4.6 km of orbit, 0.004 Earth radii at most across the boundary.
      EXPECT_NEAR(norm(q), 1.0, 0.004) << t;
    }
    previous = shadow;
  }
  EXPECT_EQ(crossings, 2);
}

TEST(SatellitePhase, MagnitudeTermAndANightSideSatellite) {
  auto chart = earth_chart();
  SatelliteState s{};
  // 1000 km away, half lit.
  s.range = 1000.0 / kKm;
  s.illuminated = 0.5;
  compute_satellite_state(chart.get(), 2459946.0, nullptr, SAT_MAGNITUDE, nullptr, &s);
  EXPECT_NEAR(s.magnitude_term, 0.0026, 5e-4);
  // The Sun straight behind the satellite seen from the observer: nothing lit.
  s = {};
  s.position[0] = 2.0;
  s.sun[0] = 1.0;
  compute_satellite_state(chart.get(), 2459946.0, nullptr, SAT_TOPOCENTRIC | SAT_PHASE | SAT_MAGNITUDE, nullptr, &s);
  EXPECT_EQ(s.illuminated, 0.0);
  EXPECT_EQ(s.magnitude_term, SAT_UNKNOWN_MAGNITUDE);
  // The Sun behind the observer: fully lit.
  s.sun[0] = -1.0;
  compute_satellite_state(chart.get(), 2459946.0, nullptr, SAT_PHASE | SAT_MAGNITUDE, nullptr, &s);
  EXPECT_EQ(s.illuminated, 1.0);
  EXPECT_LT(s.magnitude_term, 10.0);
}

TEST(SatelliteDirection, ZenithSatelliteAndHorizonValue) {
  auto chart = earth_chart();
  SatelliteState s{};
  const double latitude = 0.7;
  const double observer[3] = {std::cos(latitude) * std::cos(1.0), std::cos(latitude) * std::sin(1.0),
                              std::sin(latitude)};
  for (int k = 0; k < 3; ++k) {
    s.observer[k] = observer[k];
    s.position[k] = 1.1 * observer[k];
  }
  compute_satellite_state(chart.get(), 2459946.0, nullptr, SAT_TOPOCENTRIC | SAT_HORIZON | SAT_DIRECTION, nullptr, &s);
  EXPECT_NEAR(s.dec, latitude, 1e-12);
  EXPECT_NEAR(s.ra, angles::TWO_PI - 1.0, 1e-12);
  EXPECT_NEAR(s.horizon_value, s.range * norm(observer), 1e-12);
  EXPECT_NEAR(s.range, 0.1, 1e-12);
}

TEST(SunDirection, LongitudeAtJ2000AndTheSunsPlace) {
  for (int j2000 : {0, 1}) {
    double v[3];
    get_sun_direction(2451545.0, v, j2000);
    EXPECT_NEAR(norm(v), 1.0, 1e-9);  // the rotation's nine-digit coefficients
    // Back to the ecliptic: longitude 280.38 degrees.
    const double y = 0.917482062 * v[1] + 0.397777156 * v[2];
    const double longitude = angles::wrap_two_pi(std::atan2(y, v[0])) * 180.0 / angles::PI;
    EXPECT_NEAR(longitude, 280.38, 0.01) << j2000;
    // The Sun's apparent place at 2000 January 1.5: RA 18h 45m, Dec -23.0 degrees.
    EXPECT_NEAR(angles::wrap_two_pi(std::atan2(v[1], v[0])) * 12.0 / angles::PI, 18.75, 0.01);
    EXPECT_NEAR(std::asin(v[2]) * 180.0 / angles::PI, -23.03, 0.02);
  }
  // Fifty years on the two equinoxes are apart by the precession.
  double of_date[3], j2000[3];
  get_sun_direction(2451545.0 + 18262.5, of_date, 0);
  get_sun_direction(2451545.0 + 18262.5, j2000, 1);
  EXPECT_NEAR(std::acos(dot(of_date, j2000)) * 180.0 / angles::PI, 50.0 * 50.29 / 3600.0, 0.01);
}

TEST(SunDirection, ObserverDotSunIsTheSineOfTheSunsAltitude) {
  auto chart = earth_chart();
  chart->geocentric = 0;
  chart->site_latitude = 0.0;
  chart->site_longitude = 0.0;
  SatelliteState s{};
  // 2000 March 20, near the equinox: noon and midnight at Greenwich on the equator.
  compute_satellite_state(chart.get(), 2451623.0, nullptr, SAT_OBSERVER | SAT_SUN, nullptr, &s);
  EXPECT_NEAR(norm(s.observer), 1.0, 0.01);
  EXPECT_GT(dot(s.observer, s.sun), 0.95);
  compute_satellite_state(chart.get(), 2451623.5, nullptr, 0x21, nullptr, &s);
  EXPECT_LT(dot(s.observer, s.sun), -0.95);
  double zero[3];
  get_observer_vector(chart.get(), 0.0, zero);
  EXPECT_EQ(norm(zero), 0.0);
}

TEST(Subpoint, LongitudeLatitudeAndHeight) {
  auto chart = earth_chart();
  const double jd = 2459946.25;
  // A point above Greenwich at 30 degrees north, 500 km up, made in the
  // element sets' frame and turned into J2000.
  const double gmst = ephix::greenwich_mean_sidereal_time(jd);
  const double lat = 30.0 * angles::PI / 180.0;
  const double r = 1.0 + 500.0 / kKm;
  const double teme[3] = {r * std::cos(lat) * std::cos(gmst + 0.5), r * std::cos(lat) * std::sin(gmst + 0.5),
                          r * std::sin(lat)};
  SatelliteState s{};
  ephix::teme_to_j2000(jd, teme, s.position, 0);
  compute_satellite_state(chart.get(), jd, nullptr, SAT_SUBPOINT, nullptr, &s);
  EXPECT_NEAR(s.longitude, 0.5, 1e-9);
  EXPECT_NEAR(s.latitude, lat, 1e-9);
  EXPECT_NEAR(s.height, r - (1.0 - 0.0033528583568250307 * 0.25), 1e-12);
  // West longitudes come out near two pi.
  const double west[3] = {r * std::cos(gmst - 0.5), r * std::sin(gmst - 0.5), 0.0};
  ephix::teme_to_j2000(jd, west, s.position, 0);
  compute_satellite_state(chart.get(), jd, nullptr, SAT_SUBPOINT, nullptr, &s);
  EXPECT_NEAR(s.longitude, angles::TWO_PI - 0.5, 1e-9);
}

TEST(CurrentOrbit, SatelliteOfTheCurrentOrbitRecord) {
  auto chart = earth_chart();
  TleElements e;
  ASSERT_EQ(parse_tle(kDirectionCases[0].line1, kDirectionCases[0].line2, &e), 0);
  set_current_satellite(&e, 1234.0, 3.5);
  TleElements back;
  current_satellite_elements(&back);
  EXPECT_EQ(std::memcmp(&back, &e, sizeof e), 0);
  EXPECT_EQ(current_orbit.slope, 1234.0);
  EXPECT_EQ(current_satellite_standard_magnitude(), 3.5);
  double place[2];
  ASSERT_EQ(get_satellite_loc(chart.get(), kDirectionCases[0].jd, place), 0);
  SatelliteState s{};
  compute_satellite_state(chart.get(), kDirectionCases[0].jd, &e, SAT_ALL, nullptr, &s);
  EXPECT_NEAR(place[0], angles::wrap_two_pi(s.ra), 1e-12);
  EXPECT_NEAR(place[1], s.dec, 1e-12);
  // Ten years and more after the epoch: refused.
  EXPECT_EQ(get_satellite_loc(chart.get(), e.epoch + 4000.0, place), -1);
  current_orbit = {};
}

class StandardMagnitudeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_.make_folder("work");
    root_.make_folder("data/vsop");
    cwd_ = std::make_unique<testing_support::ScopedCurrentDir>(root_.file("work"));
    set_data_dir_list(root_.file("data"));
    chart_ = earth_chart();
  }
  void TearDown() override {
    free_chart_record(chart_.get());
    set_data_dir_list("");
    cwd_.reset();
  }
  void install(const std::string& bytes) {
    root_.write("data/vsop/satvix.bin", bytes);
    std::remove(root_.file("work/satvix.bin").c_str());
  }
  double magnitude_of(const std::string& number, const std::string& name = "SAT") {
    TleText text{};
    std::snprintf(text.name, sizeof text.name, "%s", name.c_str());
    std::snprintf(text.line1, sizeof text.line1, "1 %-5sU 98067A   23001.50000000", number.c_str());
    if (name.size() >= 34 && name[33] == '.') {
      text.has_name_magnitude = 1;
      text.name_magnitude = std::atof(name.c_str() + 31);
    }
    return get_standard_magnitude(chart_.get(), &text);
  }
  testing_support::TempDir root_;
  std::unique_ptr<testing_support::ScopedCurrentDir> cwd_;
  std::unique_ptr<ChartInfo> chart_;
};

TEST_F(StandardMagnitudeTest, FullBinarySearchOverLargeTables) {
  std::vector<SatvixEntry> entries;
  for (uint32_t i = 0; i < 9000; ++i) entries.push_back({5 + 11 * i, static_cast<int>(i % 200) - 100});
  install(satvix_bytes(entries));
  struct Case {
    std::string number;
    double magnitude;
  };
  const Case cases[] = {
      {"00005", -10.0},  // the first record
      {"00016", -9.9},
      {std::to_string(5 + 11 * 8191), (8191 % 200 - 100) * 0.1},
      {std::to_string(5 + 11 * 8192), (8192 % 200 - 100) * 0.1},  // index 8192 and up
      {std::to_string(5 + 11 * 8999), (8999 % 200 - 100) * 0.1},  // the last record
      {"40000", SAT_UNKNOWN_MAGNITUDE},                           // 40000 - 5 is not a multiple of 11
      {std::to_string(5 + 11 * 3635), (3635 % 200 - 100) * 0.1},  // 39990, above 32767
      {"00004", SAT_UNKNOWN_MAGNITUDE},
      {"99999", SAT_UNKNOWN_MAGNITUDE},
  };
  for (const Case& c : cases) EXPECT_NEAR(magnitude_of(c.number), c.magnitude, 1e-9) << c.number;
}

TEST_F(StandardMagnitudeTest, NameColumnServesWithoutTheTable) {
  install(satvix_bytes({{25544, -18}}));
  const std::string with_magnitude = "ISS (ZARYA)" + std::string(20, ' ') + "-1.3";
  EXPECT_NEAR(magnitude_of("25544", with_magnitude), -1.3, 1e-12);
  EXPECT_NEAR(magnitude_of("25544", "ISS (ZARYA)"), -1.8, 1e-12);
}

TEST_F(StandardMagnitudeTest, MissingOrDamagedTablesAreUnknown) {
  EXPECT_EQ(magnitude_of("25544"), SAT_UNKNOWN_MAGNITUDE);  // no file yet
  install(satvix_bytes({{25544, -18}}));
  EXPECT_NEAR(magnitude_of("25544"), -1.8, 1e-12);  // loaded at the next call
  free_chart_record(chart_.get());

  std::string bytes = satvix_bytes({{100, 10}, {200, 20}, {300, 30}});
  bytes[0] = 4;  // four records claimed, three there
  install(bytes);
  EXPECT_EQ(magnitude_of("100"), SAT_UNKNOWN_MAGNITUDE);
  free_chart_record(chart_.get());

  bytes = satvix_bytes({{100, 10}, {200, 20}, {300, 30}});
  bytes[4 + 5] = 50;  // 200 becomes 50: out of order
  install(bytes);
  EXPECT_EQ(magnitude_of("300"), SAT_UNKNOWN_MAGNITUDE);
  free_chart_record(chart_.get());

  install(std::string("\x01\x00", 2));  // shorter than its header
  EXPECT_EQ(magnitude_of("100"), SAT_UNKNOWN_MAGNITUDE);
}

TEST_F(StandardMagnitudeTest, FoundObjectOfASatellite) {
  install(satvix_bytes({{25544, -18}}));
  TleText text{};
  std::strcpy(text.name, "ISS (ZARYA)");
  std::strcpy(text.line1, "1 25544U 98067A   23001.50000000  .00016717  00000-0  10270-3 0  9008");
  EXPECT_EQ(set_found_satellite(chart_.get(), &text), 0);
  const FoundObject& f = chart_->found;
  EXPECT_EQ(f.type, FOUND_ARTIFICIAL_SATELLITE);
  EXPECT_EQ(f.hit_kind, 14);
  EXPECT_EQ(f.aux[0], -17);  // int(-18 + 0.5), truncated towards zero
  EXPECT_STREQ(f.text, "ISS (ZARYA)");
  EXPECT_STREQ(f.text + FOUND_SATELLITE_NUMBER_TEXT, "25544U");
  EXPECT_STREQ(f.text + FOUND_SATELLITE_DESIGNATOR_TEXT, "98067A");
  std::strcpy(text.line1, "1 99998U 98067A   23001.50000000  .00016717  00000-0  10270-3 0  9008");
  set_found_satellite(chart_.get(), &text);
  EXPECT_EQ(chart_->found.aux[0], 9990);
}

TEST(ShippedStandardMagnitudes, FileIsWhatTheWriterMakesOfTheTable) {
  std::vector<SatvixEntry> entries;
  std::string error;
  ASSERT_TRUE(parse_satvix_table(testing_support::read_file(ZORVA_SOURCE_DIR "/tools/satvix/bright_satellites.txt"),
                                 entries, error))
      << error;
  const std::string shipped = testing_support::read_file(ZORVA_SOURCE_DIR "/data/vsop/satvix.bin");
  EXPECT_EQ(shipped, satvix_bytes(entries));
  int tenths = 0;
  ASSERT_TRUE(find_in_satvix(shipped.data(), static_cast<uint32_t>(shipped.size()), 25544, &tenths));
  EXPECT_EQ(tenths, -18);
  ASSERT_TRUE(find_in_satvix(shipped.data(), static_cast<uint32_t>(shipped.size()), 48274, &tenths));
  EXPECT_EQ(tenths, -5);
}

TEST(ShippedStandardMagnitudes, TableTextErrors) {
  std::vector<SatvixEntry> entries;
  std::string error;
  EXPECT_TRUE(parse_satvix_table("# comment\n\n 25544 -1.8 # ISS\n", entries, error));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].tenths, -18);
  for (const char* bad : {"25544\n", "ISS -1.8\n", "25544 99\n", "-5 1.0\n"}) {
    entries.clear();
    EXPECT_FALSE(parse_satvix_table(bad, entries, error)) << bad;
  }
}

// The chart's element file replaced by something that holds no set (random
// bytes) draws no satellites, and the user is told once which file and why,
// however often the chart is drawn.
std::vector<std::string> satellite_messages;
void record_satellite_message(const char*, const char* text) { satellite_messages.emplace_back(text); }

// The messages of two drawings of chart h from the element file (the
// chart is freed).
std::vector<std::string> messages_of_two_drawings(int h, const char* file) {
  ChartInfo* chart = CHART_TABLE[h];
  forget_checked_working_copies();
  register_message_box(record_satellite_message);
  satellite_messages.clear();
  EXPECT_EQ(draw_satellites(chart, file, epochs::J2000_JD, epochs::J2000_JD), 0);
  EXPECT_EQ(draw_satellites(chart, file, epochs::J2000_JD + 0.1, epochs::J2000_JD), 0);
  register_message_box(nullptr);
  free_chart(h);
  return satellite_messages;
}

TEST_F(ChartTest, AnElementFileWithoutASetIsSaidOnce) {
  std::string junk;
  for (int i = 0; i < 4000; ++i) junk += static_cast<char>((i * 7919 + 13) % 256);
  work_.write("junk.tle", junk);
  const std::vector<std::string> said = messages_of_two_drawings(new_chart(), "junk.tle");
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].find("The file junk.tle is not read: "), 0u) << said[0];
}

// One damaged set among good ones: the good ones draw, and the user is
// told once how many sets were left out and which was the first.
TEST_F(ChartTest, DamagedSetsOfAGoodElementFileAreSaidOnce) {
  const std::string good =
      "TEST 00005\r\n1 00005U 58002B   00179.78495062  .00000023  00000-0  28098-4 0  4753\r\n"
      "2 00005  34.2682 348.7242 1859667 331.7664  19.3264 10.82419157413667\r\n";
  // Line 2's last digit (its checksum) changed.
  const std::string damaged =
      "TEST 04632\r\n1 04632U 70093B   04031.91070959 -.00000084  00000-0  10000-3 0  9955\r\n"
      "2 04632  11.4628 273.1101 1450506 207.6000 143.9350  1.20231981 44146\r\n";
  work_.write("mixed.tle", good + damaged + good);
  const std::vector<std::string> said = messages_of_two_drawings(new_chart(), "mixed.tle");
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].find("Element sets of mixed.tle that could not be read and are not shown: 1 "), 0u) << said[0];
  EXPECT_NE(said[0].find("1 04632U"), std::string::npos) << said[0];
}

}  // namespace
