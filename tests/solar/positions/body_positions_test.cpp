// Body positions: the theories by body and precision, the light time, the
// observer's place, the record cache and the fallbacks when theory files
// are missing or damaged.
#include "engine/files/theory_buffer.h"
#include "engine/services/moving_bodies.h"
#include "solar/positions/body_positions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "datagen/planet_satellite_table_writer.h"
#include "engine/chart/chart.h"
#include "engine/files/data_files.h"
#include "engine/runtime/heap.h"
#include "engine/sky/apparent_places.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "ephix/satellite_theories.h"
#include "platform/files/paths.h"
#include "solar/positions/body_services.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr double kArcsecond = angles::RADIANS_PER_ARCSECOND;
constexpr double kArcminute = angles::RADIANS_PER_ARCMINUTE;

struct ReferenceCase {
  double jd;
  int body;
  double ra_deg;
  double dec_deg;
  double distance;
};

const ReferenceCase kReference[] = {
#include "tests/solar/positions/reference_positions.inc"
};

// The UT date whose dynamical time is jde.
double ut_of(double jde) {
  double jd = jde;
  for (int i = 0; i < 3; ++i) jd = jde - ephix::delta_t(jd) / epochs::SECONDS_PER_DAY;
  return jd;
}

double separation(double ra1, double dec1, double ra2, double dec2) {
  double a[3], b[3];
  ephix::unit_vector(ra1, dec1, a);
  ephix::unit_vector(ra2, dec2, b);
  const double cross[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  return std::atan2(std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]),
                    a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
}

// The true RA of a (reversed RA, dec) pair.
double true_ra(const double place[2]) { return angles::wrap_two_pi(-place[0]); }

double norm(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

class BodyPositionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_.make_folder("work");
    root_.make_folder("data/vsop");
    for (const char* name : {"vsop.bin", "big_vsop.bin"}) {
      root_.write(std::string("data/vsop/") + name,
                  testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/data/vsop/" + name));
    }
    cwd_ = std::make_unique<testing_support::ScopedCurrentDir>(root_.file("work"));
    set_data_dir_list(root_.file("data"));
    load_vsop(0);
    allocate_body_table();
    reset_galilean_cache();
    chart_ = new_chart();
  }
  void TearDown() override {
    load_vsop(0);
    MEM_FREE(body_table);
    body_table = nullptr;
    reset_galilean_cache();
    set_data_dir_list("");
    cwd_.reset();
  }

  // The lunar series and the PS-1996 series join the data folder.
  void install_series() {
    for (const char* name : {"elp82.dat", "ps_1996.dat"}) {
      root_.write(std::string("data/vsop/") + name,
                  testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/data/vsop/" + name));
    }
  }

  static std::unique_ptr<ChartInfo> new_chart() {
    auto chart = std::make_unique<ChartInfo>();
    chart->home_body = BODY_EARTH;
    chart->geocentric = 1;
    return chart;
  }
  static void clear_records() { std::memset(body_table, 0, BODY_COUNT * sizeof(BodyRecord)); }
  void remove_work_file(const char* name) const { std::remove(root_.file(std::string("work/") + name).c_str()); }

  // Pass 1 alone of the body, its parent and the Sun, seen from the chart's
  // observer: the rough place.
  void rough_place(ChartInfo* chart, int body, double jd, double out[2]) {
    clear_records();
    load_vsop(1);
    double offset[3];
    get_observer_loc(chart, jd, offset);
    const int o = chart->home_body;
    const int order[4] = {BODY_SUN, BODY_PARENT[body], o, body};
    for (int b : order) compute_body_position(chart, b, jd, 1);
    for (int b : order) make_observer_relative(&body_table[b], body_table[o].position, offset);
    out[0] = body_table[body].ra;
    out[1] = body_table[body].dec;
  }

  // The ecliptic-of-date longitude, latitude (degrees) and length of a
  // J2000 equatorial vector at the dynamical time td.
  static void ecliptic_of_date(const double v[3], double td, double out[3]) {
    const double T = (td - epochs::J2000_JD) / 36525.0;
    double m[3][3];
    ephix::precession_matrix(2000.0 + 100.0 * T, 2000.0, m);
    double w[3];
    ephix::multiply_matrix_transpose_vector(m, v, w);
    ephix::rotate_vector_about_x(w, -ephix::mean_obliquity(T));
    out[2] = norm(w);
    out[0] = angles::wrap_360(std::atan2(w[1], w[0]) * angles::DEGREES_PER_RADIAN);
    out[1] = std::asin(w[2] / out[2]) * angles::DEGREES_PER_RADIAN;
  }

  testing_support::TempDir root_;
  std::unique_ptr<testing_support::ScopedCurrentDir> cwd_;
  std::unique_ptr<ChartInfo> chart_;
};

// ---------------------------------------------------------------- against an independent ephemeris

// The precise pass from the Earth's centre, with and without the
// high-precision bit (the whole planetary series, or the truncated one with
// every term), against the astrometric places of
// tests/solar/positions/reference_positions.inc (python3-ephem, whose own
// planets hold about 1").  Its Pluto and the Pluto series of the theory buffer (which gives Meeus'
// example 37.a to 1e-5 degree) drift apart smoothly, from 0.2" in the 1960s
// to 2" in 1900 and 20" in 2095.
TEST_F(BodyPositionsTest, PlanetsSunAndPlutoAgreeWithTheReferenceEphemeris) {
  double worst[2] = {0.0, 0.0};
  for (int flags : {PLANET_HIGH_PRECISION, 0}) {
    chart_->planet_flags = flags;
    for (const ReferenceCase& c : kReference) {
      if (c.body == BODY_MOON) continue;
      clear_records();
      double place[2];
      get_planet_loc(chart_.get(), c.body, c.jd, place);
      const double off = separation(true_ra(place), place[1], c.ra_deg * angles::RADIANS_PER_DEGREE,
                                    c.dec_deg * angles::RADIANS_PER_DEGREE);
      EXPECT_LT(off, (c.body == 9 ? 25.0 : 2.5) * kArcsecond)
          << "body " << c.body << " jd " << c.jd << " flags " << flags;
      // The reference's distance is that of the moment itself, ours that of
      // the place one light time earlier: they differ by up to the range
      // rate (below 0.03 AU a day) times the light time.
      EXPECT_NEAR(body_table[c.body].distance, c.distance, 0.04 * c.distance * LIGHT_DAYS_PER_AU + 1e-6)
          << c.body << " " << c.jd;
      if (c.body != 9) worst[flags] = std::max(worst[flags], off);
    }
  }
  std::printf("worst difference from the reference: %.2f\" (whole series), %.2f\" (truncated series)\n",
              worst[1] / kArcsecond, worst[0] / kArcsecond);
}

// The Moon's place as get_planet_loc gives it for an observer on the Earth
// leaves out the annual aberration that the chart adds to every place
// later; the comparisons with geometric places put it back.  (ra, dec) are
// true J2000 values.
void moon_with_aberration(const double relative[3], double td, double* ra, double* dec) {
  const double T = (td - epochs::J2000_JD) / 36525.0;
  double m[3][3];
  ephix::precession_matrix(2000.0 + 100.0 * T, 2000.0, m);
  double w[3];
  ephix::multiply_matrix_transpose_vector(m, relative, w);
  ephix::rotate_vector_about_x(w, -ephix::mean_obliquity(T));
  const double place[2] = {std::atan2(w[1], w[0]), std::asin(w[2] / norm(w))};
  double correction[2];
  annual_aberration(td, place, correction);
  ephix::unit_vector(place[0] + correction[0], place[1] + correction[1], w);
  ephix::rotate_vector_about_x(w, ephix::mean_obliquity(T));
  ephix::multiply_matrix_vector(m, w, w);
  *ra = angles::wrap_two_pi(std::atan2(w[1], w[0]));
  *dec = std::asin(w[2]);
}

// The reference ephemeris' own Moon is good to about 15" (it differs from
// the short theory and from the lunar series alike by that much), so the
// direction is held to 20"; its distances agree to a few km.
TEST_F(BodyPositionsTest, MoonAgreesWithTheReferenceEphemeris) {
  install_series();
  chart_->planet_flags = PLANET_HIGH_PRECISION;
  for (const ReferenceCase& c : kReference) {
    if (c.body != BODY_MOON) continue;
    clear_records();
    double place[2];
    get_planet_loc(chart_.get(), c.body, c.jd, place);
    double ra, dec;
    moon_with_aberration(body_table[BODY_MOON].relative, c.jd + ephix::delta_t(c.jd) / epochs::SECONDS_PER_DAY, &ra,
                         &dec);
    const double off =
        separation(ra, dec, c.ra_deg * angles::RADIANS_PER_DEGREE, c.dec_deg * angles::RADIANS_PER_DEGREE);
    EXPECT_LT(off, 20.0 * kArcsecond) << c.jd;
    EXPECT_NEAR(body_table[c.body].distance * KM_PER_AU, c.distance * KM_PER_AU, 5.0) << c.jd;
  }
}

// A chart that switches the high-precision bit at the date it shows gets
// its Moon from the theory the bit asks for, not the record of the other
// one kept for that date (the two are arcseconds apart).
TEST_F(BodyPositionsTest, SwitchingTheHighPrecisionBitAtTheSameDateChangesTheMoon) {
  install_series();
  const double jd = 2461313.0;
  double fresh[2][2];
  for (int flags : {0, PLANET_HIGH_PRECISION}) {
    clear_records();
    chart_->planet_flags = flags;
    get_planet_loc(chart_.get(), BODY_MOON, jd, fresh[flags]);
  }
  ASSERT_GT(separation(true_ra(fresh[0]), fresh[0][1], true_ra(fresh[1]), fresh[1][1]), 0.5 * kArcsecond);
  for (int flags : {0, PLANET_HIGH_PRECISION, 0}) {
    chart_->planet_flags = flags;
    double place[2];
    get_planet_loc(chart_.get(), BODY_MOON, jd, place);
    EXPECT_EQ(place[0], fresh[flags][0]) << "flags " << flags;
    EXPECT_EQ(place[1], fresh[flags][1]) << "flags " << flags;
  }
}

// The rough pass stays near the precise one for every body of the
// reference table: within an arcminute, with the high-precision bit (the
// whole truncated series, no light time) and without it (the terms below 2"
// left out).
TEST_F(BodyPositionsTest, RoughPassStaysNearThePreciseOne) {
  double worst[2] = {0.0, 0.0};
  for (int flags : {PLANET_HIGH_PRECISION, 0}) {
    chart_->planet_flags = flags;
    for (const ReferenceCase& c : kReference) {
      double rough[2], precise[2];
      rough_place(chart_.get(), c.body, c.jd, rough);
      clear_records();
      get_planet_loc(chart_.get(), c.body, c.jd, precise);
      const double off = separation(true_ra(rough), rough[1], true_ra(precise), precise[1]);
      EXPECT_LT(off, 1.0 * kArcminute) << "body " << c.body << " jd " << c.jd << " flags " << flags;
      worst[flags] = std::max(worst[flags], off);
    }
  }
  std::printf("worst rough against precise: %.1f\" (high precision), %.1f\" (without)\n", worst[1] / kArcsecond,
              worst[0] / kArcsecond);
}

// ---------------------------------------------------------------- worked examples

// Meeus, Astronomical Algorithms (2nd ed.), example 25.b: the Sun on 1992
// October 13.0 TD from the whole VSOP87 series, geometric, FK5, ecliptic of
// date: longitude 199 deg 54' 26.18", latitude +0.72", R = 0.99760853 AU.
TEST_F(BodyPositionsTest, SunOfMeeusExample25b) {
  chart_->planet_flags = PLANET_HIGH_PRECISION;
  const double jde = 2448908.5;
  double place[2];
  get_planet_loc(chart_.get(), BODY_SUN, ut_of(jde), place);
  const double* rel = body_table[BODY_SUN].relative;
  double lbr[3];
  ecliptic_of_date(rel, jde, lbr);
  EXPECT_NEAR(lbr[0], 199.0 + 54.0 / 60.0 + 26.18 / 3600.0, 0.01 / 3600.0);
  EXPECT_NEAR(lbr[1] * 3600.0, 0.72, 0.01);
  EXPECT_NEAR(lbr[2], 0.99760853, 1e-8);
}

// Meeus, example 33.a: Venus on 1992 December 20.0 TD, after the light time
// (0.0052606 d from the geometric distance 0.910845 AU): distance 0.910947
// AU, geometric longitude 313.08102 deg and latitude -2.08474 deg in the
// ecliptic of date, before aberration and nutation.  The example sums
// Meeus' abridged tables, which hold the whole series to about 1".
TEST_F(BodyPositionsTest, VenusOfMeeusExample33a) {
  chart_->planet_flags = PLANET_HIGH_PRECISION;
  const double jde = 2448976.5;
  double place[2];
  get_planet_loc(chart_.get(), 2, ut_of(jde), place);
  double lbr[3];
  ecliptic_of_date(body_table[2].relative, jde, lbr);
  EXPECT_NEAR(lbr[0], 313.08102, 1.0 / 3600.0);
  EXPECT_NEAR(lbr[1], -2.08474, 1.0 / 3600.0);
  EXPECT_NEAR(body_table[2].distance, 0.910947, 1e-6);
}

// Meeus, example 47.a: the Moon on 1992 April 12.0 TD: geocentric
// longitude 133.162655 deg, latitude -3.229126 deg (ecliptic of date,
// without nutation) and distance 368409.7 km.  The lunar series and the
// short theory agree with it to about 10".
TEST_F(BodyPositionsTest, MoonOfMeeusExample47a) {
  install_series();
  const double jde = 2448724.5;
  const double jd = ut_of(jde);
  load_vsop(1);
  for (int flags : {PLANET_HIGH_PRECISION, 0}) {
    chart_->planet_flags = flags;
    clear_records();
    // The example's figures are of the moment itself: no light time.
    for (int pass = 1; pass <= 2; ++pass) compute_body_position(chart_.get(), BODY_EARTH, jd, pass);
    compute_body_position(chart_.get(), BODY_MOON, jd, 2);
    double geocentric[3];
    for (int k = 0; k < 3; ++k) geocentric[k] = body_table[BODY_MOON].position[k] - body_table[BODY_EARTH].position[k];
    double ra, dec;
    moon_with_aberration(geocentric, jde, &ra, &dec);
    double direction[3];
    ephix::unit_vector(ra, dec, direction);
    for (double& c : direction) c *= norm(geocentric);
    double lbr[3];
    ecliptic_of_date(direction, jde, lbr);
    EXPECT_NEAR(lbr[0], 133.162655, flags ? 10.0 / 3600.0 : 1e-5) << flags;
    EXPECT_NEAR(lbr[1], -3.229126, flags ? 10.0 / 3600.0 : 1e-5) << flags;
    EXPECT_NEAR(lbr[2] * KM_PER_AU, 368409.7, flags ? 20.0 : 0.5) << flags;
  }
}

// Meeus, example 37.a: Pluto on 1992 October 13.0 TD, heliocentric
// L = 232.74071 deg, B = +14.58782 deg (ecliptic J2000), R = 29.711111 AU.
// The figures are those of the moment itself, so the precise pass is asked
// with no light time (distance 0), as the observer's own body is.
void expect_pluto_of_example_37a(ChartInfo* chart, double tolerance_deg, double tolerance_au) {
  const double jde = 2448908.5;
  load_vsop(1);
  body_table[9].distance = 0.0;
  compute_body_position(chart, 9, ut_of(jde), 2);
  double p[3] = {body_table[9].position[0], body_table[9].position[1], body_table[9].position[2]};
  ephix::rotate_vector_about_x(p, -OBLIQUITY_J2000);
  const double r = norm(p);
  EXPECT_NEAR(angles::wrap_360(std::atan2(p[1], p[0]) * angles::DEGREES_PER_RADIAN), 232.74071, tolerance_deg);
  EXPECT_NEAR(std::asin(p[2] / r) * angles::DEGREES_PER_RADIAN, 14.58782, tolerance_deg);
  EXPECT_NEAR(r, 29.711111, tolerance_au);
}

TEST_F(BodyPositionsTest, PlutoOfMeeusExample37aThroughTheSeries) {
  expect_pluto_of_example_37a(chart_.get(), 2e-5, 2e-6);
}

// Through the PS-1996 path of the high-precision bit.
// The example's figures come from the Pluto series; the PS-1996 fit
// follows another theory, which differs from it by about 2" and 0.0003 AU
// here.
TEST_F(BodyPositionsTest, PlutoOfMeeusExample37aThroughPs1996) {
  install_series();
  chart_->planet_flags = PLANET_HIGH_PRECISION;
  double p[3];
  ASSERT_EQ(get_ps1996_position(9, 2448908.5, p), 0);
  expect_pluto_of_example_37a(chart_.get(), 8e-4, 4e-4);
}

// Meeus, example 44.b: the Galilean satellites at JDE 2448972.50068, seen
// from the Earth and projected on the sky as the example does (X towards
// the west along Jupiter's equator, Y towards its north, in radii of
// 71,398 km): Io X = -3.4502, Y = +0.2137.  Here the projection is taken in
// the plane of the sky: the apparent distance from Jupiter, which needs no
// pole, and the side.
TEST_F(BodyPositionsTest, IoOfMeeusExample44b) {
  chart_->planet_flags = PLANET_HIGH_PRECISION;
  const double jde = 2448972.50068;
  double io[2], jupiter[2];
  get_planet_loc(chart_.get(), 11, ut_of(jde), io);
  get_planet_loc(chart_.get(), 5, ut_of(jde), jupiter);
  const double jupiter_radius = 71398.0 * AU_PER_KM;
  // The apparent separation in Jupiter radii at Jupiter's distance.
  const double sep = separation(true_ra(io), io[1], true_ra(jupiter), jupiter[1]);
  const double radii = sep * body_table[5].distance / jupiter_radius;
  EXPECT_NEAR(radii, std::hypot(3.4502, 0.2137), 0.005);
  // Io stands east of Jupiter (X < 0 is east in the example).
  EXPECT_GT(true_ra(io), true_ra(jupiter));
}

// Meeus, example 46.a: Saturn's satellites at JDE 2451439.50074, projected
// on the sky in the theory's Saturn radii: Mimas X = +3.102, Y = -0.204 (X
// positive towards the west).  The check takes the apparent distance from
// Saturn, which needs no pole, and the side.
TEST_F(BodyPositionsTest, MimasOfMeeusExample46a) {
  chart_->planet_flags = PLANET_HIGH_PRECISION;
  const double jde = 2451439.50074;
  double mimas[2], saturn[2];
  get_planet_loc(chart_.get(), 15, ut_of(jde), mimas);
  get_planet_loc(chart_.get(), 6, ut_of(jde), saturn);
  const double saturn_radius = ephix::SATURN_THEORY_RADIUS_KM * AU_PER_KM;
  const double sep = separation(true_ra(mimas), mimas[1], true_ra(saturn), saturn[1]);
  EXPECT_NEAR(sep * body_table[6].distance / saturn_radius, std::hypot(3.102, 0.204), 0.005);
  EXPECT_LT(true_ra(mimas), true_ra(saturn));  // west of Saturn
}

// ---------------------------------------------------------------- light time

// The precise pass puts the body where it was one light time earlier, the
// light time being that of the rough pass's distance; the observer's body
// stays at the moment itself.
TEST_F(BodyPositionsTest, PrecisePassTakesTheBodyOneLightTimeOfThePass1DistanceEarlier) {
  const double jd = 2460000.5;
  double rough[2];
  rough_place(chart_.get(), 5, jd, rough);
  const double d1 = body_table[5].distance;
  ASSERT_GT(d1, 3.0);
  clear_records();
  double place[2];
  get_planet_loc(chart_.get(), 5, jd, place);
  EXPECT_EQ(body_table[5].computed_pass, 2);

  ASSERT_EQ(load_vsop(1), 0);
  const double td = jd + ephix::delta_t(jd) / epochs::SECONDS_PER_DAY;
  auto longitude_at = [](double t) {
    return ephix::vsop87_truncated(EPHIX_DATA_HANDLE, 5, 0, (t - epochs::J2000_JD) / 36525.0, 0.0);
  };
  const double retarded = longitude_at(td - d1 * LIGHT_DAYS_PER_AU);
  EXPECT_NEAR(body_table[5].ecliptic_lon, retarded, 1e-12);
  EXPECT_GT(std::fabs(longitude_at(td) - retarded), 1e-5);  // the light time matters here
  EXPECT_NEAR(body_table[5].r,
              ephix::vsop87_truncated(EPHIX_DATA_HANDLE, 5, 2, (td - d1 * LIGHT_DAYS_PER_AU - 2451545.0) / 36525.0, 0),
              1e-12);
  // The distance seen is that of the retarded place from the Earth now.
  double seen[3];
  for (int k = 0; k < 3; ++k) seen[k] = body_table[5].position[k] - body_table[BODY_EARTH].position[k];
  EXPECT_NEAR(norm(seen), body_table[5].distance, 1e-12);
  EXPECT_NEAR(true_ra(place), angles::wrap_two_pi(std::atan2(seen[1], seen[0])), 1e-12);
  EXPECT_NEAR(place[1], std::asin(seen[2] / norm(seen)), 1e-12);
}

// ---------------------------------------------------------------- the observer

// A surface observer stands A from the axis and B from the equator plane of
// the flattened Earth; the Earth's centre is seen from there at one such
// distance.  At the pole the reduced latitude is the latitude itself.
TEST_F(BodyPositionsTest, SurfaceObserverStandsOnTheFlattenedEarth) {
  struct Case {
    double latitude_deg;
    double height_m;
    double distance_m;
  };
  const double f = 0.00335364;
  const Case cases[] = {
      {0.0, 0.0, 6378140.0},
      {0.0, 1000.0, 6379140.0},
      {90.0, 0.0, 6378140.0 * (1.0 - f)},
      {-90.0, 500.0, 6378140.0 * (1.0 - f) + 500.0},
      {45.0, 0.0, 6367490.0},  // the radius of the ellipse at 45 deg geodetic latitude
  };
  chart_->geocentric = 0;
  const double jd = 2451545.0;
  for (const Case& c : cases) {
    chart_->site_latitude = c.latitude_deg * angles::RADIANS_PER_DEGREE;
    chart_->site_height = c.height_m;
    chart_->site_longitude = 0.3;
    clear_records();
    double offset[3];
    get_observer_loc(chart_.get(), jd, offset);
    EXPECT_NEAR(norm(offset) / AU_PER_METRE, c.distance_m, 1.0) << c.latitude_deg;
    double place[2];
    get_planet_loc(chart_.get(), BODY_EARTH, jd, place);
    EXPECT_NEAR(body_table[BODY_EARTH].distance / AU_PER_METRE, c.distance_m, 1.0) << c.latitude_deg;
    // The centre lies below the observer: its declination is minus the
    // site's own above the J2000 equator.
    EXPECT_NEAR(place[1], -std::atan2(offset[2], std::hypot(offset[0], offset[1])), 1e-9) << c.latitude_deg;
    // Above the Earth's true equator of date (nutation tilts it by some
    // arcseconds from J2000's) the site stands at its geocentric latitude.
    double axes[3][3];
    ephix::earth_axes(jd, axes);
    const double up = (offset[0] * axes[2][0] + offset[1] * axes[2][1] + offset[2] * axes[2][2]) / norm(offset);
    const double geocentric_lat = std::asin(std::clamp(up, -1.0, 1.0));
    if (std::fabs(c.latitude_deg) < 90.0 && c.height_m == 0.0) {
      // At the geodetic latitude phi the geocentric one is
      // atan((1 - f)^2 tan phi) for a point on the surface.
      const double phi = c.latitude_deg * angles::RADIANS_PER_DEGREE;
      EXPECT_NEAR(geocentric_lat, std::atan((1 - f) * (1 - f) * std::tan(phi)), 1e-9) << c.latitude_deg;
    }
  }
}

// The observer's longitude turns him east with the Earth's sidereal time:
// at Greenwich sidereal time theta, an observer on the equator at
// longitude lambda stands at right ascension theta + lambda (of date).
TEST_F(BodyPositionsTest, SurfaceObserverStandsAtTheLocalSiderealTime) {
  chart_->geocentric = 0;
  const double jd = 2451545.0;
  const double theta = ephix::greenwich_mean_sidereal_time(jd);
  for (double lambda : {0.0, 1.0, -2.5}) {
    chart_->site_longitude = lambda;
    double offset[3];
    get_observer_loc(chart_.get(), jd, offset);
    EXPECT_NEAR(std::remainder(std::atan2(offset[1], offset[0]) - (theta + lambda), angles::TWO_PI), 0.0, 1e-5)
        << lambda;
  }
}

// With the geocentric flag the observer stands at the Earth's centre: no
// surface offset, the Earth's distance is 0; a moving viewpoint still adds
// its offset.
TEST_F(BodyPositionsTest, GeocentricFlagPutsTheObserverAtTheCentre) {
  chart_->site_latitude = 0.7;
  chart_->site_height = 300.0;
  double offset[3];
  get_observer_loc(chart_.get(), 2455000.5, offset);
  EXPECT_EQ(norm(offset), 0.0);
  double place[2];
  get_planet_loc(chart_.get(), BODY_EARTH, 2455000.5, place);
  EXPECT_EQ(body_table[BODY_EARTH].distance, 0.0);
  EXPECT_EQ(place[0], 0.0);
  EXPECT_EQ(place[1], 0.0);

  chart_->view_offset = {1e-3, -2e-3, 0.5e-3};
  chart_->view_stamp = 2455000.5;
  get_observer_loc(chart_.get(), 2455000.5, offset);
  EXPECT_EQ(offset[0], 1e-3);
  EXPECT_EQ(offset[1], -2e-3);
  EXPECT_EQ(offset[2], 0.5e-3);

  chart_->geocentric = 0;
  chart_->view_offset = {0.0, 0.0, 0.0};
  get_observer_loc(chart_.get(), 2455000.5, offset);
  EXPECT_NEAR(norm(offset) / AU_PER_METRE, 6370000.0, 10000.0);
}

// The Sun from the surface and from the centre differs by the solar
// parallax at most (8.8"), and by nearly all of it with the Sun on the
// horizon.
TEST_F(BodyPositionsTest, SunParallaxFromTheSurface) {
  const double jd = 2455000.5;
  double centre[2];
  get_planet_loc(chart_.get(), BODY_SUN, jd, centre);
  double largest = 0.0;
  chart_->geocentric = 0;
  for (double lambda = 0.0; lambda < angles::TWO_PI; lambda += 0.25) {
    chart_->site_longitude = lambda;
    double surface[2];
    get_planet_loc(chart_.get(), BODY_SUN, jd, surface);
    const double off = separation(true_ra(surface), surface[1], true_ra(centre), centre[1]);
    EXPECT_LT(off, 8.95 * kArcsecond) << lambda;
    largest = std::max(largest, off);
  }
  EXPECT_GT(largest, 8.5 * kArcsecond);
}

// The Moon from the surface and from the centre: the horizontal parallax
// reaches about 57'.
TEST_F(BodyPositionsTest, MoonParallaxFromTheSurface) {
  const double jd = 2460000.5;
  double centre[2];
  get_planet_loc(chart_.get(), BODY_MOON, jd, centre);
  const double distance = body_table[BODY_MOON].distance;
  ASSERT_GT(distance, 0.002);
  double largest = 0.0;
  chart_->geocentric = 0;
  for (double lambda = 0.0; lambda < angles::TWO_PI; lambda += 0.1) {
    chart_->site_longitude = lambda;
    double surface[2];
    get_planet_loc(chart_.get(), BODY_MOON, jd, surface);
    largest = std::max(largest, separation(true_ra(surface), surface[1], true_ra(centre), centre[1]));
  }
  const double horizontal_parallax = std::asin(6378140.0 * AU_PER_METRE / distance);
  EXPECT_NEAR(largest, horizontal_parallax, 0.5 * kArcminute);
  EXPECT_GT(largest, 53.0 * kArcminute);
  EXPECT_LT(largest, 62.0 * kArcminute);
}

// ---------------------------------------------------------------- the record cache

// A record that holds the date, the observer and the pass is not computed
// again; a lower pass keeps the precise values; a new date recomputes.
TEST_F(BodyPositionsTest, RecordsAreReusedForTheSameDateObserverAndPass) {
  const double jd = 2458000.5;
  double place[2];
  get_planet_loc(chart_.get(), 4, jd, place);
  BodyRecord precise = body_table[4];
  body_table[4].ecliptic_lon = 123.0;  // a marker: kept while nothing is recomputed
  compute_body_position(chart_.get(), 4, jd, 2);
  compute_body_position(chart_.get(), 4, jd, 1);
  EXPECT_EQ(body_table[4].ecliptic_lon, 123.0);
  EXPECT_EQ(body_table[4].computed_pass, 2);
  EXPECT_EQ(body_table[4].position[0], precise.position[0]);
  compute_body_position(chart_.get(), 4, jd + 1.0, 1);
  EXPECT_NE(body_table[4].ecliptic_lon, 123.0);
  EXPECT_EQ(body_table[4].computed_pass, 1);
  EXPECT_EQ(body_table[4].computed_jd, jd + 1.0);
}

// Two charts at one moment with different observers each get their own
// light times: the second chart's places equal those it gets alone, and the
// first chart's places come back when it asks again.
TEST_F(BodyPositionsTest, TwoObserversAtOneMomentGetTheirOwnLightTimes) {
  const double jd = 2459000.5;
  auto from_mars = new_chart();
  from_mars->home_body = 4;
  from_mars->geocentric = 1;

  double alone_earth[2], alone_mars[2];
  get_planet_loc(chart_.get(), 5, jd, alone_earth);
  const BodyRecord earth_view = body_table[5];
  clear_records();
  get_planet_loc(from_mars.get(), 5, jd, alone_mars);
  const BodyRecord mars_view = body_table[5];
  ASSERT_GT(std::fabs(earth_view.distance - mars_view.distance), 0.1);  // the light times differ

  clear_records();
  double first[2], second[2], again[2];
  get_planet_loc(chart_.get(), 5, jd, first);
  get_planet_loc(from_mars.get(), 5, jd, second);
  EXPECT_EQ(body_table[5].ecliptic_lon, mars_view.ecliptic_lon);
  EXPECT_EQ(body_table[5].distance, mars_view.distance);
  EXPECT_EQ(second[0], alone_mars[0]);
  EXPECT_EQ(second[1], alone_mars[1]);
  get_planet_loc(chart_.get(), 5, jd, again);
  // The Earth's record holds its precise pass now, so the rough distance
  // differs by a hair from the first time.
  EXPECT_NEAR(body_table[5].ecliptic_lon, earth_view.ecliptic_lon, 1e-8);
  EXPECT_NEAR(body_table[5].distance, earth_view.distance, 1e-9);
  EXPECT_NEAR(again[0], alone_earth[0], 1e-8);
  EXPECT_NEAR(again[1], alone_earth[1], 1e-8);

  // One chart whose observer moves from the Earth's centre to its surface
  // at the same moment is an observer of its own as well.
  chart_->geocentric = 0;
  chart_->site_latitude = 0.5;
  double surface[2];
  get_planet_loc(chart_.get(), 5, jd, surface);
  EXPECT_NE(body_table[5].distance, earth_view.distance);
}

// ---------------------------------------------------------------- fallbacks

// With the high-precision bit the planets want the PS-1996 series first;
// missing or damaged it gives way to the whole VSOP87 series, and that
// missing too to the truncated series with every term.  The Moon's lunar
// series, missing or damaged, gives way to the short theory, and Pluto's
// PS-1996 series to the Pluto series.
TEST_F(BodyPositionsTest, MissingOrDamagedSeriesFallBack) {
  const double jd = 2457000.5;
  auto place_of = [&](int body, int flags, BodyRecord* record) {
    chart_->planet_flags = flags;
    clear_records();
    double place[2];
    get_planet_loc(chart_.get(), body, jd, place);
    *record = body_table[body];
  };
  for (int damaged = 0; damaged <= 1; ++damaged) {
    if (damaged) {
      root_.write("data/vsop/ps_1996.dat", std::string(1000, '\x5a'));
      root_.write("data/vsop/elp82.dat", "not a series\r\n");
    }
    BodyRecord full{}, truncated{}, precise_moon{}, short_moon{}, precise_pluto{}, series_pluto{};
    place_of(6, PLANET_HIGH_PRECISION, &full);
    place_of(6, 0, &truncated);
    // The whole series with the FK5 correction differs a little from the
    // truncated one.
    EXPECT_GT(std::fabs(full.ecliptic_lon - truncated.ecliptic_lon), 1e-9) << damaged;
    EXPECT_LT(std::fabs(full.ecliptic_lon - truncated.ecliptic_lon), 2.0 * kArcsecond) << damaged;
    double direct[3];
    ASSERT_EQ(ephix::vsop87_full(
                  root_.file("data/vsop/big_vsop.bin").c_str(), 6, direct,
                  (jd + ephix::delta_t(jd) / 86400.0 - full.distance * LIGHT_DAYS_PER_AU - 2451545.0) / 36525.0),
              0);
    EXPECT_NEAR(full.r, direct[2], 1e-9) << damaged;

    place_of(BODY_MOON, PLANET_HIGH_PRECISION, &precise_moon);
    place_of(BODY_MOON, 0, &short_moon);
    // (The Earth's own theory differs with the bit, and with it the light
    // times by a hair.)
    EXPECT_NEAR(precise_moon.ecliptic_lon, short_moon.ecliptic_lon, 1e-8) << damaged;
    EXPECT_NEAR(precise_moon.ecliptic_lat, short_moon.ecliptic_lat, 1e-8) << damaged;

    place_of(9, PLANET_HIGH_PRECISION, &precise_pluto);
    place_of(9, 0, &series_pluto);
    EXPECT_NEAR(precise_pluto.ecliptic_lon, series_pluto.ecliptic_lon, 1e-8) << damaged;
    EXPECT_NEAR(precise_pluto.r, series_pluto.r, 1e-8) << damaged;
  }

  // Without the whole series the truncated one serves the precise pass.
  remove_work_file("big_vsop.bin");
  std::remove(root_.file("data/vsop/big_vsop.bin").c_str());
  BodyRecord without{}, truncated{};
  place_of(6, PLANET_HIGH_PRECISION, &without);
  place_of(6, 0, &truncated);
  EXPECT_NEAR(without.ecliptic_lon, truncated.ecliptic_lon, 1e-8);
  EXPECT_NEAR(without.r, truncated.r, 1e-8);
}

// The whole series is looked at once for all the bodies of a date: a file
// damaged after one date gives way to the truncated series at the next
// date, even for a body asked for without its observer.
TEST_F(BodyPositionsTest, DamagedSeriesIsSeenAtTheNextDate) {
  const double jd = 2457000.5;
  chart_->planet_flags = PLANET_HIGH_PRECISION;
  double place[2];
  get_planet_loc(chart_.get(), 6, jd, place);
  const double distance = body_table[6].distance;
  const std::string whole = testing_support::read_file(root_.file("work/big_vsop.bin"));
  ASSERT_GT(whole.size(), 100000u);
  root_.write("work/big_vsop.bin", whole.substr(0, whole.size() / 2));

  compute_body_position(chart_.get(), 6, jd + 1.0, BODY_PASS_PRECISE);
  const double td = jd + 1.0 + ephix::delta_t(jd + 1.0) / epochs::SECONDS_PER_DAY;
  const double T = (td - distance * LIGHT_DAYS_PER_AU - epochs::J2000_JD) / epochs::DAYS_PER_JULIAN_CENTURY;
  ASSERT_EQ(load_vsop(1), 0);
  EXPECT_EQ(body_table[6].r, ephix::vsop87_truncated(EPHIX_DATA_HANDLE, 6, 2, T, 0.0));
  double full[3];
  root_.write("intact_big_vsop.bin", whole);
  ASSERT_EQ(ephix::vsop87_full(root_.file("intact_big_vsop.bin").c_str(), 6, full, T), 0);
  EXPECT_GT(std::fabs(body_table[6].r - full[2]), 1e-9);
}

// Without the theory buffer the planets come out at the Sun, and nothing
// fails.
TEST_F(BodyPositionsTest, MissingTheoryBufferGivesNoPlanetPosition) {
  std::remove(root_.file("data/vsop/vsop.bin").c_str());
  double place[2] = {1.0, 1.0};
  get_planet_loc(chart_.get(), 7, 2451545.0, place);
  EXPECT_EQ(body_table[7].r, 0.0);
  EXPECT_TRUE(std::isfinite(place[0]) && std::isfinite(place[1]));
}

// Dates that are not finite or far outside every theory, body numbers
// outside the table and an observer's body outside it give finite places
// (or none) and nothing worse.
TEST_F(BodyPositionsTest, BadDatesAndNumbersGiveFinitePlaces) {
  chart_->geocentric = 0;
  chart_->planet_flags = PLANET_HIGH_PRECISION;
  const double dates[] = {std::nan(""), INFINITY, -1e300, 1e300, 0.0};
  for (double jd : dates) {
    for (int body : {0, 3, 5, 9, 10, 12, 20, 25, 32, 50}) {
      double place[2] = {7.0, 7.0};
      get_planet_loc(chart_.get(), body, jd, place);
      EXPECT_TRUE(std::isfinite(place[0]) && std::isfinite(place[1])) << body << " " << jd;
    }
  }
  for (int body : {-1, 96, 1000}) {
    double place[2] = {7.0, 7.0};
    get_planet_loc(chart_.get(), body, 2451545.0, place);
    EXPECT_EQ(place[0], 0.0);
    EXPECT_EQ(place[1], 0.0);
  }
  chart_->home_body = 200;  // taken as the Earth
  double from_bad[2], from_earth[2];
  get_planet_loc(chart_.get(), 5, 2451545.0, from_bad);
  chart_->home_body = BODY_EARTH;
  clear_records();
  get_planet_loc(chart_.get(), 5, 2451545.0, from_earth);
  EXPECT_NEAR(from_bad[0], from_earth[0], 1e-9);
}

// ---------------------------------------------------------------- satellites

// A satellite whose tabulated file is missing sits at its planet's centre
// and says so; such a satellite needs no second pass.
TEST_F(BodyPositionsTest, SatelliteWithoutItsFileSitsAtItsPlanet) {
  const double jd = 2459500.5;
  for (int body : {32, 44, 72, 95}) {
    clear_records();
    double place[2];
    get_planet_loc(chart_.get(), body, jd, place);
    const int parent = BODY_PARENT[body];
    EXPECT_EQ(body_table[body].file_missing, 1) << body;
    EXPECT_NEAR(body_table[body].r, body_table[parent].r, 1e-12) << body;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(body_table[body].position[k], body_table[parent].position[k]) << body;
    EXPECT_EQ(body_table[body].computed_pass, 2) << body;

    // Pass 1 alone is complete once the planet's precise pass is.
    body_table[body].computed_jd = 0.0;
    compute_body_position(chart_.get(), body, jd, 1);
    EXPECT_EQ(body_table[body].computed_pass, 2) << body;
  }
}

// The tabulated file is read from where it was found: the working folder's
// jsats folder, the cache folder, or a data folder (through a cached copy
// when it is small, else in place).
TEST_F(BodyPositionsTest, TabulatedFileFolderIsWhereTheFileOpens) {
  std::string folder;
  EXPECT_FALSE(tabulated_file_folder(506, folder));

  root_.write("data/jsats/506.b32", std::string(200, 'a'));
  ASSERT_TRUE(tabulated_file_folder(506, folder));
  EXPECT_EQ(folder, "cache\\");
  EXPECT_EQ(testing_support::read_file(root_.file("work/cache/506.b32")), std::string(200, 'a'));

  // A file too large for the cache is read in its data folder.
  root_.write("data/jsats/507.b32", std::string(CACHE_SIZE_LIMIT, 'b'));
  ASSERT_TRUE(tabulated_file_folder(507, folder));
  EXPECT_EQ(folder, root_.file("data") + "\\jsats\\");
  std::FILE* file = platform::open_file(folder + "507.b32", "rb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);

  root_.write("work/jsats/508.b32", "x");
  root_.write("data/jsats/508.b32", "y");
  ASSERT_TRUE(tabulated_file_folder(508, folder));
  EXPECT_EQ(folder, "jsats\\");
}

// The place a tabulated file was found is remembered; when the file is gone
// from there (the cache folder emptied) it is looked for again.
TEST_F(BodyPositionsTest, TabulatedFileIsLookedForAgainWhenItsCopyIsGone) {
  root_.write("data/jsats/506.b32", std::string(300, 'c'));
  double place[2];
  get_planet_loc(chart_.get(), 32, 2459000.5, place);
  const std::string copy = root_.file("work/cache/506.b32");
  ASSERT_EQ(testing_support::read_file(copy).size(), 300u);
  std::remove(copy.c_str());
  get_planet_loc(chart_.get(), 32, 2459001.5, place);
  EXPECT_EQ(testing_support::read_file(copy).size(), 300u);
}

// A satellite with a table is placed from it where the table reaches, and
// flagged (with the clamped value) outside it; a damaged table leaves it at
// its planet's centre, flagged.
TEST_F(BodyPositionsTest, TabulatedSatelliteIsPlacedWhereItsTableReaches) {
  const int body = 44;  // satellite 718 of Uranus, the one the theory by id also knows
  datagen::SatelliteTable table;
  table.number = 718;
  datagen::plan_satellite_table(&table, 2458849.5, 2462502.5, 5.0, 8);  // 2020 to 2030
  ASSERT_TRUE(datagen::tabulate_satellite(&table, [](double td, double out[3]) {
    if (ephix::satellite_by_id(td, 718, out) != 0) return false;
    for (int c = 0; c < 3; ++c) out[c] /= KM_PER_AU;
    return true;
  }));
  const std::vector<uint8_t> bytes = datagen::encode_satellite_table(table);
  root_.write("work/jsats/718.b32", std::string(bytes.begin(), bytes.end()));

  auto planetocentric = [](double v[3]) {
    for (int k = 0; k < 3; ++k) v[k] = body_table[body].position[k] - body_table[7].position[k];
  };
  const double jd = 2460676.5;
  double place[2];
  get_planet_loc(chart_.get(), body, jd, place);
  EXPECT_EQ(body_table[body].file_missing, 0);
  double got[3], want[3];
  planetocentric(got);
  const double td = jd + ephix::delta_t(jd) / epochs::SECONDS_PER_DAY;
  ASSERT_EQ(ephix::satellite_by_id(td - body_table[body].distance * LIGHT_DAYS_PER_AU, 718, want), 0);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k] * KM_PER_AU, want[k], 100.0) << k;

  // Beyond the table: the value of its last window, flagged.
  clear_records();
  get_planet_loc(chart_.get(), body, 2470000.5, place);
  EXPECT_EQ(body_table[body].file_missing, 1);
  planetocentric(got);
  EXPECT_GT(norm(got) * KM_PER_AU, 8.0e6);

  // A table whose step is 0 is refused: at the planet's centre, flagged.
  datagen::SatelliteTable damaged = table;
  damaged.step = 0.0;
  const std::vector<uint8_t> bad = datagen::encode_satellite_table(damaged);
  root_.write("work/jsats/718.b32", std::string(bad.begin(), bad.end()));
  clear_records();
  get_planet_loc(chart_.get(), body, jd, place);
  EXPECT_EQ(body_table[body].file_missing, 1);
  planetocentric(got);
  EXPECT_EQ(norm(got), 0.0);
}

// Bodies 44 and 65 both carry satellite id 718: the tabulated file for the
// one, the library's theory for the other.
TEST(BodyTable, NumbersOfTheSatelliteSources) {
  EXPECT_EQ(tabulated_file_number(44), 718);
  EXPECT_EQ(library_satellite_id(44), 0);
  EXPECT_EQ(library_satellite_id(65), 718);
  EXPECT_EQ(tabulated_file_number(65), 0);
  const int files[][2] = {{32, 506}, {39, 513}, {40, 609}, {43, 802}, {46, 720}, {72, 517},
                          {73, 619}, {84, 630}, {85, 518}, {95, 528}, {31, 0},   {47, 0}};
  for (const auto& f : files) EXPECT_EQ(tabulated_file_number(f[0]), f[1]) << f[0];
  const int ids[][2] = {{47, 505}, {50, 516}, {51, 615}, {55, 706}, {64, 715}, {66, 808}, {71, 803}, {46, 0}, {72, 0}};
  for (const auto& i : ids) EXPECT_EQ(library_satellite_id(i[0]), i[1]) << i[0];
  // Every parent has a smaller number than its satellites.
  for (int b = 0; b < BODY_COUNT; ++b) EXPECT_LT(BODY_PARENT[b], std::max(b, 1)) << b;
}

}  // namespace
