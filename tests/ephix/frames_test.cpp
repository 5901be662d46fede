#include <erfa.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ephix/angles.h"
#include "ephix/ephix.h"

namespace {

constexpr double kEpsilonJ2000 = 84381.448 * angles::RADIANS_PER_ARCSECOND;

double hms(double h, double m, double s) { return (h + m / 60.0 + s / 3600.0) * 15.0 * angles::RADIANS_PER_DEGREE; }
double dms(double d, double m, double s) { return (d + m / 60.0 + s / 3600.0) * angles::RADIANS_PER_DEGREE; }
double reversed(double ra) { return angles::TWO_PI - ra; }

void expect_vector_near(const double a[3], const double b[3], double tolerance) {
  for (int i = 0; i < 3; i++) EXPECT_NEAR(a[i], b[i], tolerance) << "component " << i;
}

TEST(Vectors, ArcFunctionsClampTheirArgument) {
  EXPECT_DOUBLE_EQ(ephix::arc_cosine(1.0000001), 0.0);
  EXPECT_DOUBLE_EQ(ephix::arc_cosine(-1.5), angles::PI);
  EXPECT_DOUBLE_EQ(ephix::arc_sine(1.2), angles::HALF_PI);
  EXPECT_DOUBLE_EQ(ephix::arc_sine(-7.0), -angles::HALF_PI);
  EXPECT_DOUBLE_EQ(ephix::arc_cosine(0.5), std::acos(0.5));
}

TEST(Vectors, UnitVectorAndTranspose) {
  double v[3];
  ephix::unit_vector(angles::HALF_PI, 0.0, v);
  const double y[3] = {0, 1, 0};
  expect_vector_near(v, y, 1e-15);
  double m[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  EXPECT_EQ(ephix::transpose_matrix(m), 0);
  EXPECT_EQ(m[0][1], 4);
  EXPECT_EQ(m[2][0], 3);
  EXPECT_EQ(m[1][1], 5);
  ephix::identity_matrix(m);
  EXPECT_EQ(m[0][0] + m[1][1] + m[2][2], 3);
  EXPECT_EQ(m[0][1] + m[1][2] + m[2][0], 0);
}

TEST(Vectors, RotationAboutXCarriesEclipticToEquator) {
  // The ecliptic point of longitude 90 deg lies at RA 6h and dec +obliquity.
  double v[3] = {0, 1, 0};
  ephix::rotate_vector_about_x(v, kEpsilonJ2000);
  const double expected[3] = {0, std::cos(kEpsilonJ2000), std::sin(kEpsilonJ2000)};
  expect_vector_near(v, expected, 1e-15);
  ephix::rotate_vector_about_x(v, -kEpsilonJ2000);
  const double back[3] = {0, 1, 0};
  expect_vector_near(v, back, 1e-15);
}

// IAU 1976 precession matrix from J2000.0 to 2025.5 (JD 2460858.375), from
// python3-erfa: erfa.pmat76(2460858.375, 0).
const double kPrecession2025[3][3] = {
    {0.9999806701772186, -0.005702642555903491, -0.0024777287584205267},
    {0.0057026425551362555, 0.9999837397767883, -7.065178663385367e-06},
    {0.0024777287601863676, -7.06455936311993e-06, 0.9999969304004303},
};

TEST(Precession, MatrixFromEpochToEpochAgainstErfa) {
  double m[3][3];
  ephix::precession_matrix(2000.0, 2025.5, m);
  for (int i = 0; i < 3; i++) expect_vector_near(m[i], kPrecession2025[i], 1e-13);

  // 46 carries the first epoch to the second, 21 back again.
  double v[3] = {0.6, -0.48, 0.64}, w[3], u[3];
  ephix::multiply_matrix_vector(m, v, w);
  double expected[3];
  for (int i = 0; i < 3; i++)
    expected[i] = kPrecession2025[i][0] * v[0] + kPrecession2025[i][1] * v[1] + kPrecession2025[i][2] * v[2];
  expect_vector_near(w, expected, 1e-13);
  ephix::multiply_matrix_transpose_vector(m, w, u);
  expect_vector_near(u, v, 1e-14);

  // Built with the epochs the other way round, the matrix is the inverse.
  double back[3][3];
  ephix::precession_matrix(2025.5, 2000.0, back);
  ephix::multiply_matrix_vector(back, w, u);
  expect_vector_near(u, v, 1e-12);
}

TEST(Precession, MeeusExample21bThetaPersei) {
  // Meeus 21.b: theta Persei, J2000.0 2h44m11.986s +49 13' 42.48", proper
  // motion +0.03425 s and -0.0895" a year, to 2028 Nov 13.19 TD
  // (JD 2462088.69): 2h46m11.331s +49 20' 54.54".
  double years = (2462088.69 - 2451545.0) / 365.25;
  double pos[2] = {reversed(hms(2, 44, 11.986 + 0.03425 * years)), dms(49, 13, 42.48 - 0.0895 * years)};
  ephix::precess_ra_dec(pos, 2000.0, 2000.0 + years);
  EXPECT_NEAR(reversed(pos[0]), hms(2, 46, 11.331), 0.01 * 15 * angles::RADIANS_PER_ARCSECOND);
  EXPECT_NEAR(pos[1], dms(49, 20, 54.54), 0.05 * angles::RADIANS_PER_ARCSECOND);
  // python3-erfa, the IAU 1976 angles of erfa.prec76 from JD 2451545.0 to
  // 2462088.69: 0.725135654852666, 0.8612934937310366 rad.
  EXPECT_NEAR(reversed(pos[0]), 0.725135654852666, 1e-12);
  EXPECT_NEAR(pos[1], 0.8612934937310366, 1e-12);
}

TEST(Precession, BetweenTwoEpochsNeitherOfThemJ2000) {
  // Vega (279.23473479 deg, +38.78368896 deg) from J1950.0 to J2030.0.
  // python3-erfa, the IAU 1976 angles of erfa.prec76 between the two
  // epochs: (4.885285850855237, 0.6781955790352773) rad; python3-astropy
  // (FK5, IAU 2006 precession) agrees within 0.15".
  double pos[2] = {reversed(279.23473479 * angles::RADIANS_PER_DEGREE), 38.78368896 * angles::RADIANS_PER_DEGREE};
  ephix::precess_ra_dec(pos, 1950.0, 2030.0);
  EXPECT_NEAR(reversed(pos[0]), 4.885285850855237, 1e-12);
  EXPECT_NEAR(pos[1], 0.6781955790352773, 1e-12);
  EXPECT_NEAR(reversed(pos[0]), 4.885285162415341, 0.15 * angles::RADIANS_PER_ARCSECOND);
  EXPECT_NEAR(pos[1], 0.6781955985009686, 0.15 * angles::RADIANS_PER_ARCSECOND);
  EXPECT_GE(pos[0], 0.0);
  EXPECT_LT(pos[0], angles::TWO_PI);
}

TEST(Precession, RotateRaDecUsesTheMatrixOrItsInverse) {
  double m[3][3];
  ephix::precession_matrix(2000.0, 2025.5, m);
  double in[2] = {1.0, 0.3}, out[2], back[2];
  ephix::rotate_ra_dec(in, m, 0, out);
  double pos[2] = {reversed(1.0), 0.3};
  ephix::precess_ra_dec(pos, 2000.0, 2025.5);
  EXPECT_NEAR(out[0], reversed(pos[0]), 1e-13);
  EXPECT_NEAR(out[1], pos[1], 1e-13);
  ephix::rotate_ra_dec(out, m, 1, back);
  EXPECT_NEAR(back[0], 1.0, 1e-13);
  EXPECT_NEAR(back[1], 0.3, 1e-13);
}

TEST(MatrixRows, EclipticOfDateBuiltFromPrecessionAndObliquity) {
  // The J2000 -> ecliptic-of-date matrix as the grid code builds it: the
  // precession matrix from 2000.0 to the date, rows 1 and 2 turned by minus
  // the obliquity.  Reference: python3-erfa,
  // erfa.rx(erfa.obl80(2460858.375, 0), erfa.pmat76(2460858.375, 0)).
  const double expected[3][3] = {
      {0.9999806701772186, -0.005702642555903491, -0.0024777287584205267},
      {0.006217655856655431, 0.9174873537996643, 0.3977163516544646},
      {5.250609873148557e-06, -0.3977240695325958, 0.9175050760005974},
  };
  double m[3][3];
  ephix::precession_matrix(2000.0, 2025.5, m);
  ephix::rotate_matrix_rows(m, 1, 2, -ephix::mean_obliquity(0.255));
  for (int i = 0; i < 3; i++) expect_vector_near(m[i], expected[i], 1e-12);
}

TEST(Galactic, PoleAndRoundTrip) {
  // The north galactic pole at 12h51m26.27s +27 07' 41.7" (J2000; the
  // Hipparcos definition; python3-astropy: 192.85947789 deg, +27.12825241).
  double ra = 0, dec = 0;
  ephix::galactic_to_equatorial(angles::HALF_PI, 0.0, &ra, &dec);
  EXPECT_NEAR(ra, 192.85947789477606 * angles::RADIANS_PER_DEGREE, 2e-7);
  EXPECT_NEAR(dec, 27.128252414968028 * angles::RADIANS_PER_DEGREE, 2e-7);
  double b = 0, l = 0;
  ephix::equatorial_to_galactic(ra, dec, &b, &l);
  EXPECT_NEAR(b, angles::HALF_PI, 1e-12);

  // Vega: python3-astropy ICRS (279.23473479, +38.78368896) deg gives
  // l = 1.1771933065895142, b = 0.335753391143161 rad.
  ephix::equatorial_to_galactic(279.23473479 * angles::RADIANS_PER_DEGREE, 38.78368896 * angles::RADIANS_PER_DEGREE, &b,
                                &l);
  EXPECT_NEAR(l, 1.1771933065895142, 2e-7);
  EXPECT_NEAR(b, 0.335753391143161, 2e-7);
  ephix::galactic_to_equatorial(b, l, &ra, &dec);
  EXPECT_NEAR(ra, 279.23473479 * angles::RADIANS_PER_DEGREE, 1e-12);
  EXPECT_NEAR(dec, 38.78368896 * angles::RADIANS_PER_DEGREE, 1e-12);
}

TEST(Galactic, MatrixAgreesWithTheConversions) {
  double m[3][3];
  ephix::galactic_matrix(m);
  double in[2] = {279.23473479 * angles::RADIANS_PER_DEGREE, 38.78368896 * angles::RADIANS_PER_DEGREE}, out[2];
  ephix::rotate_ra_dec(in, m, 0, out);
  double b = 0, l = 0;
  ephix::equatorial_to_galactic(in[0], in[1], &b, &l);
  EXPECT_NEAR(out[0], l, 1e-12);
  EXPECT_NEAR(out[1], b, 1e-12);
  ephix::rotate_ra_dec(out, m, 1, out);
  EXPECT_NEAR(out[0], in[0], 1e-12);
  EXPECT_NEAR(out[1], in[1], 1e-12);
}

TEST(Horizon, MeeusExample13b) {
  // Meeus 13.b: Venus 1987 Apr 10 19h21m UT from Washington (38 55' 17" N,
  // 77 03' 56" W): hour angle 64.352133 deg, dec -6 43' 11.61" give azimuth
  // 68.0337 deg (from the south) and altitude 15.1249 deg.
  double azimuth = 0, altitude = 0;
  ephix::hour_angle_to_horizon(64.352133 * angles::RADIANS_PER_DEGREE, -dms(6, 43, 11.61), dms(38, 55, 17), &azimuth,
                               &altitude);
  EXPECT_NEAR(azimuth / angles::RADIANS_PER_DEGREE, 68.0337, 0.0001);
  EXPECT_NEAR(altitude / angles::RADIANS_PER_DEGREE, 15.1249, 0.0001);
}

TEST(Horizon, StarFromASiteAndItsWayBack) {
  // Vega (J2000 279.23473479, +38.78368896 deg) from 10 deg E, 50 deg N at
  // JD 2460000.8 UT.  Reference: python3-erfa, IAU 1976 precession to the
  // date (erfa.prec76), erfa.gmst82, and Meeus 13.5 and 13.6 with tangents:
  // azimuth -0.43596080933290005, altitude 1.3593076185617503, place of date
  // (4.876958451468495, 0.6772678306697253), meridian angle 0.11399613099563233.
  const double pos[2] = {reversed(279.23473479 * angles::RADIANS_PER_DEGREE), 38.78368896 * angles::RADIANS_PER_DEGREE};
  double horizon[2], of_date[2];
  double meridian = ephix::equatorial_to_horizon(pos, 10 * angles::RADIANS_PER_DEGREE, 50 * angles::RADIANS_PER_DEGREE,
                                                 2460000.8, horizon, of_date);
  EXPECT_NEAR(horizon[0], -0.43596080933290005, 1e-11);
  EXPECT_NEAR(horizon[1], 1.3593076185617503, 1e-11);
  EXPECT_NEAR(of_date[0], reversed(4.876958451468495), 1e-11);
  EXPECT_NEAR(of_date[1], 0.6772678306697253, 1e-11);
  EXPECT_NEAR(meridian, 0.11399613099563233, 1e-11);

  // The meridian angle shrinks with time and is 0 at transit.
  double later = ephix::equatorial_to_horizon(pos, 10 * angles::RADIANS_PER_DEGREE, 50 * angles::RADIANS_PER_DEGREE,
                                              2460000.81, horizon, nullptr);
  EXPECT_LT(later, meridian);
  double transit = 2460000.8 + meridian / (angles::TWO_PI * 1.00273790935);
  EXPECT_NEAR(ephix::equatorial_to_horizon(pos, 10 * angles::RADIANS_PER_DEGREE, 50 * angles::RADIANS_PER_DEGREE,
                                           transit, horizon, nullptr),
              0.0, 1e-6);
  EXPECT_NEAR(horizon[0], 0.0, 1e-5);  // Vega culminates south of the zenith at 50 deg N

  // 26 takes the azimuth from the north, as its callers hand it over.
  ephix::equatorial_to_horizon(pos, 10 * angles::RADIANS_PER_DEGREE, 50 * angles::RADIANS_PER_DEGREE, 2460000.8,
                               horizon, nullptr);
  double from_north[2] = {horizon[0] + angles::PI, horizon[1]}, back[2];
  ephix::horizon_to_equatorial(from_north, 10 * angles::RADIANS_PER_DEGREE, 50 * angles::RADIANS_PER_DEGREE, 2460000.8,
                               back);
  EXPECT_NEAR(back[0], pos[0], 1e-10);
  EXPECT_NEAR(back[1], pos[1], 1e-10);
}

TEST(Refraction, SaemundssonValues) {
  // Saemundsson's formula, Meeus, Astronomical Algorithms 16.4,
  // R = 1.02' / tan(h + 10.3 / (h + 5.11)) for a true altitude h in degrees:
  // 28.98' at the horizon, 0.99' at 45 deg, 0 at the zenith (with Meeus'
  // correction of +0.0019279').
  EXPECT_NEAR(ephix::standard_refraction(0.0) / angles::RADIANS_PER_DEGREE * 60, 28.98, 0.05);
  EXPECT_NEAR(ephix::standard_refraction(angles::HALF_PI) / angles::RADIANS_PER_ARCSECOND, 0.0, 0.01);
  EXPECT_NEAR(ephix::standard_refraction(45 * angles::RADIANS_PER_DEGREE) / angles::RADIANS_PER_DEGREE * 60, 1.0, 0.02);
  // Below the formula's turning point the value stays put.
  EXPECT_DOUBLE_EQ(ephix::standard_refraction(-10 * angles::RADIANS_PER_DEGREE),
                   ephix::standard_refraction(-1.9 * angles::RADIANS_PER_DEGREE));
  // Pressure and temperature scale it.
  double r = ephix::standard_refraction(5 * angles::RADIANS_PER_DEGREE);
  EXPECT_NEAR(ephix::refraction(5 * angles::RADIANS_PER_DEGREE, 1010.0, 283.0, 0.5), r, 1e-15);
  EXPECT_NEAR(ephix::refraction(5 * angles::RADIANS_PER_DEGREE, 505.0, 283.0, 0.5), r / 2, 1e-15);
  EXPECT_NEAR(ephix::refraction(5 * angles::RADIANS_PER_DEGREE, 1010.0, 303.0, 0.5), r * 283.0 / 303.0, 1e-15);
  EXPECT_EQ(ephix::refraction(5 * angles::RADIANS_PER_DEGREE, 0.0, 293.0, 0.0), 0.0);
}

// ERFA's celestial-to-terrestrial matrix at UT jd and TT tt by the
// CIO-based route, without polar motion nor the TIO locator that goes with
// it.  Its rows are the Greenwich meridian, 90 degrees east and the pole.
void erfa_earth_axes(double jd, double tt, double rc2t[3][3]) {
  double rc2i[3][3], no_polar_motion[3][3];
  eraC2i06a(tt, 0.0, rc2i);
  eraIr(no_polar_motion);
  eraC2tcio(rc2i, eraEra00(jd, 0.0), no_polar_motion, rc2t);
}

// The Earth's axes against ERFA's celestial-to-terrestrial matrix (the
// CIO-based route without polar motion), at moments on and between the moments
// where the frame is computed exactly, over decades: within 0.001" (5e-9);
// and after the user's delta T changes, which moves the dynamical time the
// frame is taken at (a day here: some 0.1").
TEST(EarthAxes, AgreeWithTheCelestialToTerrestrialMatrixOfErfa) {
  auto expect_axes = [](double jd, double tt) {
    double rc2t[3][3], m[3][3];
    erfa_earth_axes(jd, tt, rc2t);
    ephix::earth_axes(jd, m);
    // Rows: the Greenwich meridian, 90 degrees west (ERFA's y is east), the pole.
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(m[0][k], rc2t[0][k], 5e-9) << jd;
      EXPECT_NEAR(m[1][k], -rc2t[1][k], 5e-9) << jd;
      EXPECT_NEAR(m[2][k], rc2t[2][k], 5e-9) << jd;
    }
  };
  for (double start : {2444514.5, 2451545.0, 2461042.25, 2469807.5}) {
    // Steps of 43 minutes over two days: every part of the six-hour grid is met.
    for (int i = 0; i < 67; ++i) {
      const double jd = start + i * 0.0301;
      expect_axes(jd, jd + ephix::delta_t(jd) / 86400.0);
    }
  }
  // About TT JD 7082114.65 (the year 14678) the equation of the origins
  // jumps from -pi to +pi: interpolating across the jump must not turn the
  // Earth round.
  const double edge = 7082114.65 - ephix::delta_t(7082114.65) / 86400.0;
  for (int i = 0; i < 67; ++i) {
    const double jd = edge - 1.0 + i * 0.0301;
    expect_axes(jd, jd + ephix::delta_t(jd) / 86400.0);
  }
  // The frames of this moment are kept from the first call; a new delta T
  // must not find them.
  const double jd = 2461042.2731;
  expect_axes(jd, jd + ephix::delta_t(jd) / 86400.0);
  ASSERT_EQ(ephix::set_user_delta_t("86400"), 0);
  expect_axes(jd, jd + 1.0);
  ASSERT_EQ(ephix::set_user_delta_t(nullptr), 0);
  expect_axes(jd, jd + ephix::delta_t(jd) / 86400.0);
}

// The Earth's axes of a site over 1500-2500 against ERFA's
// celestial-to-terrestrial matrix without polar motion: within 0.0002";
// beyond those years the whole series serves (1000 and 3000 agree as
// closely as the exact frame does).
TEST(EarthAxes, SiteFrameOverFiveCenturiesEachSide) {
  auto worst_at = [](double start) {
    double worst = 0.0;
    for (int i = 0; i < 60; ++i) {
      const double jd = start + i * 6.1037;
      const double tt = jd + ephix::delta_t(jd) / 86400.0;
      double rc2t[3][3], m[3][3];
      erfa_earth_axes(jd, tt, rc2t);
      ephix::earth_axes(jd, m);
      for (int k = 0; k < 3; ++k) {
        worst = std::max(
            {worst, std::fabs(m[0][k] - rc2t[0][k]), std::fabs(m[1][k] + rc2t[1][k]), std::fabs(m[2][k] - rc2t[2][k])});
      }
    }
    return worst;
  };
  for (int year = 1500; year <= 2500; year += 125) {
    const double start = 2451545.0 + (year - 2000) * 365.25;
    EXPECT_LT(worst_at(start), 1e-9) << year;
  }
  for (int year : {1000, 3000}) {
    const double start = 2451545.0 + (year - 2000) * 365.25;
    EXPECT_LT(worst_at(start), 5e-9) << year;
  }
}

// The Earth's axes from the six-hour grid of the precession and nutation
// against those computed at the moment itself, every 7 minutes over ten
// days of 2026 and of 2100: the grid moves a site on the Earth's surface by
// under a millimetre, a satellite's direction by far less than 0.1".
TEST(EarthAxes, GridFrameAgreesWithTheMomentsOwn) {
  double worst = 0.0;
  for (double start : {2461041.5, 2488069.5})
    for (int i = 0; i < 2057; ++i) {
      const double jd = start + i * 0.0048611;
      double grid[3][3], moment[3][3];
      ephix::earth_axes(jd, grid);
      ephix::earth_axes_at_moment(jd, moment);
      for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) worst = std::max(worst, std::fabs(grid[r][k] - moment[r][k]));
    }
  std::printf("grid frame: worst %.3g (%.3g arcsec)\n", worst, worst * 206264.806);
  // Measured worst 3.7e-11 (0.000008").
  EXPECT_LT(worst, 5e-11);
}

}  // namespace
