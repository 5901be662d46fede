// Orbits: Kepler's equation for every conic, the orbit record, the packed
// asteroid records, packed numbers and designations, the short comet
// designation and the selection of the comets of a year.
#include "ephix/orbits.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "platform/files/atomic_file.h"
#include "tests/support/temp_dir.h"

namespace {

using angles::PI;

// The mean anomaly of a true anomaly by the classical equations, in long
// double: Kepler's for the ellipse and the hyperbola, Barker's for the
// parabola (units q = 1, gm = 1 as solve_kepler takes them).
long double classical_mean_anomaly(long double e, long double nu) {
  if (e < 1.0L) {
    const long double E =
        2.0L * std::atan2(std::sqrt(1.0L - e) * std::sin(nu / 2.0L), std::sqrt(1.0L + e) * std::cos(nu / 2.0L));
    return E - e * std::sin(E);
  }
  if (e == 1.0L) {
    const long double D = std::tan(nu / 2.0L);
    return std::sqrt(2.0L) * (D + D * D * D / 3.0L);
  }
  const long double H = 2.0L * std::atanh(std::sqrt((e - 1.0L) / (e + 1.0L)) * std::tan(nu / 2.0L));
  return e * std::sinh(H) - H;
}

TEST(KeplerTest, SolvesEveryConicAtEveryMeanAnomaly) {
  const double eccentricities[] = {0.0, 0.99, 0.999999, 1.0, 1.5};
  const double anomalies[] = {0.0, 1e-9, -1e-6, 1e-3, 0.3, -1.0, 2.0, PI - 1e-9, 3.0, 10.0, -25.0, 400.0, 1e5};
  for (double e : eccentricities) {
    for (double M : anomalies) {
      double nu = 0.0, rq = 0.0;
      int steps = 0;
      ASSERT_EQ(ephix::solve_kepler(e, M, &nu, &rq, &steps), 0) << e << " " << M;
      EXPECT_LT(steps, 60) << e << " " << M;
      long double expected = M;
      if (e < 1.0) expected = std::remainder(static_cast<long double>(M), 2.0L * PI);
      const long double got = classical_mean_anomaly(e, nu);
      // The true anomaly is good to a few units in the last place; the
      // mean anomaly it gives then to that times dM/dnu.
      // dM/dnu of the conic (the parabola's from Barker's equation).
      const long double half = std::tan(static_cast<long double>(nu) / 2.0L);
      const long double slope = e == 1.0 ? std::sqrt(2.0L) / 2.0L * (1.0L + half * half) * (1.0L + half * half)
                                         : std::pow(std::fabs(1.0L - e * e), 1.5L) /
                                               std::pow(1.0L + e * std::cos(static_cast<long double>(nu)), 2.0L);
      const long double tolerance =
          1e-12L * (1.0L + std::fabs(static_cast<long double>(M))) + 4e-15L * std::max(slope, 1.0L / slope);
      EXPECT_NEAR(static_cast<double>(got), static_cast<double>(expected), static_cast<double>(tolerance))
          << "e " << e << " M " << M;
      // The conic's equation, in long double: near aphelion of a
      // near-parabolic orbit 1 + e cos nu is small.
      const long double conic = (1.0L + e) / (1.0L + e * std::cos(static_cast<long double>(nu)));
      EXPECT_NEAR(rq, static_cast<double>(conic), 1e-9 * rq) << e << " " << M;
    }
  }
}

TEST(KeplerTest, NearParabolicOrbitsMeetTheParabola) {
  // The same q and time from perihelion: eccentricities on either side of
  // 1 by 1e-10 lie within a few metres of the parabola.
  const double q = 0.5, dt = 40.0;
  double parabola[2], r0;
  ASSERT_EQ(ephix::kepler_position(q, 1.0, ephix::GM_SUN, dt, parabola, &r0, nullptr, nullptr), 0);
  for (double e : {1.0 - 1e-10, 1.0 + 1e-10}) {
    double xy[2], r;
    ASSERT_EQ(ephix::kepler_position(q, e, ephix::GM_SUN, dt, xy, &r, nullptr, nullptr), 0);
    EXPECT_NEAR(xy[0], parabola[0], 1e-9);
    EXPECT_NEAR(xy[1], parabola[1], 1e-9);
  }
}

TEST(KeplerTest, RefusesWhatHasNoOrbit) {
  double xy[2], r;
  EXPECT_EQ(ephix::kepler_position(0.0, 0.5, ephix::GM_SUN, 1.0, xy, &r, nullptr, nullptr), -1);
  EXPECT_EQ(ephix::kepler_position(1.0, -0.1, ephix::GM_SUN, 1.0, xy, &r, nullptr, nullptr), -1);
  EXPECT_EQ(ephix::kepler_position(1.0, 0.5, ephix::GM_SUN, NAN, xy, &r, nullptr, nullptr), -1);
  EXPECT_EQ(xy[0], 0.0);
  EXPECT_EQ(r, 0.0);
}

TEST(KeplerTest, VelocityIsTheRateOfThePosition) {
  for (double e : {0.2, 1.0, 2.5}) {
    double v[2], a[2], b[2], r;
    ASSERT_EQ(ephix::kepler_position(0.7, e, ephix::GM_SUN, 30.0, a, &r, v, nullptr), 0);
    ephix::kepler_position(0.7, e, ephix::GM_SUN, 30.0 + 1e-3, b, &r, nullptr, nullptr);
    ephix::kepler_position(0.7, e, ephix::GM_SUN, 30.0 - 1e-3, a, &r, nullptr, nullptr);
    EXPECT_NEAR(v[0], (b[0] - a[0]) / 2e-3, 1e-7 * std::fabs(v[0])) << e;
    EXPECT_NEAR(v[1], (b[1] - a[1]) / 2e-3, 1e-7 * std::fabs(v[1])) << e;
  }
}

TEST(OrbitRecordTest, CompletionGivesAxisAndMeanMotion) {
  OrbitElements o{};
  o.perihelion_distance = 0.5;
  o.eccentricity = 0.75;
  ASSERT_EQ(ephix::complete_orbit(&o, ephix::GM_SUN), 0);
  EXPECT_DOUBLE_EQ(o.semimajor_axis, 2.0);
  // 2 pi times the days per radian is the period: 2^1.5 years of k.
  EXPECT_NEAR(angles::TWO_PI * o.days_per_radian, 365.2568983 * std::pow(2.0, 1.5), 1e-4);
  EXPECT_DOUBLE_EQ(o.period, angles::TWO_PI * o.days_per_radian);
  EXPECT_DOUBLE_EQ(o.aphelion_distance, 3.5);

  o.eccentricity = 1.0;
  ASSERT_EQ(ephix::complete_orbit(&o, ephix::GM_SUN), 0);
  EXPECT_EQ(o.semimajor_axis, 0.0);
  EXPECT_EQ(o.period, 0.0);
  o.eccentricity = 2.0;
  ASSERT_EQ(ephix::complete_orbit(&o, ephix::GM_SUN), 0);
  EXPECT_DOUBLE_EQ(o.semimajor_axis, -0.5);

  o.perihelion_distance = 0.0;
  EXPECT_EQ(ephix::complete_orbit(&o, ephix::GM_SUN), -1);
  double out[3] = {1, 1, 1};
  EXPECT_EQ(ephix::orbit_position(&o, 2451545.0, out, nullptr), -1.0);
  EXPECT_EQ(out[0], 0.0);
}

TEST(OrbitRecordTest, PositionLiesInTheOrbitPlane) {
  OrbitElements o{};
  o.perihelion_jd = 2451545.0;
  o.perihelion_distance = 1.2;
  o.eccentricity = 0.3;
  o.inclination = 0.4;
  o.arg_perihelion = 1.1;
  o.ascending_node = 2.3;
  ASSERT_EQ(ephix::complete_orbit(&o, ephix::GM_SUN), 0);
  double p[3];
  // At perihelion: q along P, and P points at argument of latitude omega.
  EXPECT_DOUBLE_EQ(ephix::orbit_position(&o, o.perihelion_jd, p, nullptr), 1.2);
  const double lon = std::atan2(p[1], p[0]);
  const double u = 1.1;
  EXPECT_NEAR(std::sin(lon - 2.3), std::sin(u) * std::cos(0.4) / std::hypot(std::cos(u), std::sin(u) * std::cos(0.4)),
              1e-14);
  EXPECT_NEAR(std::asin(p[2] / 1.2), std::asin(std::sin(u) * std::sin(0.4)), 1e-14);
  // A quarter period later the position is still normal to the pole.
  const double pole[3] = {std::sin(0.4) * std::sin(2.3), -std::sin(0.4) * std::cos(2.3), std::cos(0.4)};
  ephix::orbit_position(&o, o.perihelion_jd + o.period / 4, p, nullptr);
  EXPECT_NEAR(p[0] * pole[0] + p[1] * pole[1] + p[2] * pole[2], 0.0, 1e-14);
}

TEST(PackedRecordTest, SemimajorAxisCompressionRoundTrips) {
  for (double a : {0.5, 2.7666190, 21.0, 30.0, 63.0, 100.0, 1633.39}) {
    const uint32_t p = ephix::pack_semimajor_axis(a);
    ASSERT_NE(p, 0u) << a;
    EXPECT_NEAR(ephix::unpack_semimajor_axis(p), a, 2e-8 * a * a) << a;
  }
  EXPECT_EQ(ephix::pack_semimajor_axis(0.0), 0u);
  EXPECT_EQ(ephix::pack_semimajor_axis(-3.0), 0u);
  EXPECT_EQ(ephix::unpack_semimajor_axis(0), 0.0);
  EXPECT_EQ(ephix::unpack_semimajor_axis(0xFFFFFFFFu), 0.0);  // v of 42.9: no axis
}

void put32(uint8_t* p, uint32_t v) {
  for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(v >> (8 * k));
}

TEST(PackedRecordTest, UnpacksIntoAnOrbitAtTheEpoch) {
  uint8_t rec[24];
  // M 200 degrees (taken as -160), a 2.5, e 0.2, Omega 80, omega 73.5, i 10.5.
  put32(rec, 2000000000u);
  put32(rec + 4, ephix::pack_semimajor_axis(2.5));
  put32(rec + 8, 20000000u);
  put32(rec + 12, 800000000u);
  put32(rec + 16, 735000000u);
  put32(rec + 20, 105000000u);
  OrbitElements o{};
  o.abs_magnitude = 3.3;
  o.kind = 1;
  ASSERT_EQ(ephix::unpack_asteroid_record(rec, 2459800.5, &o), 0);
  EXPECT_NEAR(o.perihelion_distance, 2.0, 1e-8);
  EXPECT_DOUBLE_EQ(o.eccentricity, 0.2);
  EXPECT_NEAR(o.ascending_node * angles::DEGREES_PER_RADIAN, 80.0, 1e-12);
  EXPECT_NEAR(o.inclination * angles::DEGREES_PER_RADIAN, 10.5, 1e-12);
  EXPECT_EQ(o.epoch, 2459800.5);
  const double n = std::sqrt(ephix::GM_SUN / (2.5 * 2.5 * 2.5));
  EXPECT_NEAR(o.perihelion_jd, 2459800.5 + 160.0 * angles::RADIANS_PER_DEGREE / n, 1e-4);
  EXPECT_EQ(o.abs_magnitude, 3.3);  // H, G and the kind are the caller's
  EXPECT_EQ(o.kind, 1);

  put32(rec + 8, 100000000u);  // e = 1
  EXPECT_EQ(ephix::unpack_asteroid_record(rec, 2459800.5, &o), -1);
  EXPECT_EQ(o.perihelion_distance, 0.0);
  put32(rec + 8, 20000000u);
  put32(rec + 4, 0u);  // no axis
  EXPECT_EQ(ephix::unpack_asteroid_record(rec, 2459800.5, &o), -1);
}

TEST(PackedDesignationTest, Numbers) {
  const struct {
    const char* packed;
    long number;
  } cases[] = {
      {"00001", 1},        {"00433", 433},    {"99999", 99999},  {"A0000", 100000},
      {"A0001", 100001},   {"Z9999", 359999}, {"a0000", 360000}, {"z9999", 619999},
      {"~0000", 620000},   {"~0001", 620001}, {"~000z", 620061}, {"~0010", 620062},
      {"~zzzz", 15396335}, {"~00-0", -1},     {"0043", -1},      {"A00B1", -1},
      {"-0001", -1},       {"", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(ephix::unpack_packed_number(c.packed), c.number) << c.packed;
}

TEST(PackedDesignationTest, ProvisionalDesignations) {
  const struct {
    const char* packed;
    const char* readable;
  } cases[] = {
      {"J95X00A", "1995 XA"},
      {"J95X01A", "1995 XA1"},
      {"K07Tf8A", "2007 TA418"},
      {"K07TA0A", "2007 TA100"},
      {"K07Tz9A", "2007 TA619"},
      {"I98A10B", "1898 AB10"},
      {"K22O15U", "2022 OU15"},
      {"J95O010", "1995 O1"},
      {"K19Y04b", "2019 Y4-B"},
      {"PLS2040", "2040 P-L"},
      {"T1S3138", "3138 T-1"},
      {"K07T-8A", ""},
      {"K07Tf8", ""},
      {"X07Tf8A", ""},
      {"J95Z00A", ""},
      {"_OA004S", ""},
      {"J95O000", ""},
  };
  for (const auto& c : cases) {
    char out[32];
    const int n = ephix::unpack_provisional_designation(c.packed, out, sizeof out);
    EXPECT_STREQ(out, c.readable) << c.packed;
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.readable))) << c.packed;
  }
  char small[6];
  ephix::unpack_provisional_designation("K07Tf8A", small, sizeof small);
  EXPECT_STREQ(small, "2007 ");
}

TEST(CometDesignationTest, ShortForms) {
  const struct {
    const char* name;
    const char* designation;  // "" when none is recognised
  } cases[] = {
      {"1P/Halley", "1P"},
      {"    2P/Encke", "2P"},
      {"73P-B/Schwassmann-Wachmann", "73P-B"},
      {"3D/Biela", "3D"},
      {"1I/'Oumuamua", "1I"},
      {"C/1995 O1 (Hale-Bopp)", "C/1995 O1"},
      {"c/1995 o1", ""},
      {"C/1995O1", "C/1995 O1"},
      {"P/1996 R2 (Lagerkvist)", "P/1996 R2"},
      {"D/1993 F2-A (Shoemaker-Levy 9)", "D/1993 F2-A"},
      {"P/2008 CL94 (Lemmon)", "P/2008 CL94"},
      {"C/-146 P1", ""},
      {"C/240 V1", "C/240 V1"},
      {"Comet (C/2020 F3)", "C/2020 F3"},
      {"CJ95O010", "C/1995 O1"},
      {"0001P", "1P"},
      {"Hale-Bopp", ""},
      {"(433) Eros", ""},
      {"C/1995 Z1", ""},
      {"P/2010 A", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    char out[32];
    const int found = ephix::normalise_comet_designation(c.name, out, sizeof out);
    EXPECT_EQ(found != 0, c.designation[0] != '\0') << c.name;
    EXPECT_STREQ(out, c.designation) << c.name;
  }
}

TEST(NowCometsTest, SelectsTheCometsBrightEnoughInTheYear) {
  testing_support::TempDir dir;
  // A bright comet at perihelion in mid-2000, a faint one at 5 AU, a line
  // without a magnitude and a Horizons line (no numbers: not selected).
  const std::string bright =
      "C/2000 A1 (Bright)                          15.00000  7 2000   0.000      0.50000000   0.9990000  "
      "40.00000    10.00000    20.00000   2000.0    5.0   4.0";
  const std::string faint =
      "P/2000 B2 (Faint)                           15.00000  7 2000   0.000      5.00000000   0.1000000  "
      "40.00000    10.00000    20.00000   2000.0   12.0   4.0";
  const std::string blank =
      "C/2000 C3 (No magnitude)                    15.00000  7 2000   0.000      5.00000000   0.1000000  "
      "40.00000    10.00000    20.00000   2000.0    0.0   0.0";
  const std::string horizons = "C/2000 D4                                 @horizons.txt";
  dir.write("cometg.dat", "5\r\n" + bright + "\r\n" + faint + "\r\n" + blank + "\r\n" + horizons + "\r\n" + bright +
                              "\r\nafter the count\r\n");
  const std::string out = dir.file("now_comt.dat");
  ASSERT_EQ(ephix::write_now_comets(dir.file("cometg.dat").c_str(), out.c_str(), 2000.5, 14.9), 0);
  const std::string text = dir.read("now_comt.dat");
  double first, last, limit;
  ASSERT_EQ(std::sscanf(text.c_str(), "%lf %lf %lf", &first, &last, &limit), 3);
  EXPECT_DOUBLE_EQ(first, 2000.0);
  EXPECT_DOUBLE_EQ(last, 2001.0);
  EXPECT_DOUBLE_EQ(limit, 14.9);
  EXPECT_NE(text.find("(Bright)"), std::string::npos);
  EXPECT_EQ(text.find("(Faint)"), std::string::npos);
  EXPECT_NE(text.find("(No magnitude)"), std::string::npos);
  EXPECT_EQ(text.find("C/2000 D4"), std::string::npos);
  EXPECT_EQ(text.find("after the count"), std::string::npos);

  // Ten years later the bright comet is far out.
  ASSERT_EQ(ephix::write_now_comets(dir.file("cometg.dat").c_str(), out.c_str(), 2010.5, 14.9), 0);
  EXPECT_EQ(dir.read("now_comt.dat").find("(Bright)"), std::string::npos);
  EXPECT_EQ(ephix::write_now_comets(dir.file("missing.dat").c_str(), out.c_str(), 2000.5, 14.9), -1);
  EXPECT_EQ(ephix::write_now_comets(dir.file("cometg.dat").c_str(), dir.file("no/such/now.dat").c_str(), 2000.5, 14.9),
            -2);
}

// A comet of a period near four years that is bright only close to the
// Sun: the year of a later perihelion passage takes it, though the year's
// first and last days find it far out; the year of its aphelion does not.
TEST(NowCometsTest, APassageWithinTheYearTakesACometFarOutAtBothEnds) {
  testing_support::TempDir dir;
  const std::string periodic =
      "P/2000 E5 (Periodic)                        15.00000  7 2000   0.000      0.50000000   0.8000000  "
      "10.00000    10.00000    20.00000   2000.0   10.0   4.0";
  dir.write("cometg.dat", "1\r\n" + periodic + "\r\n");
  const std::string out = dir.file("now_comt.dat");
  const struct {
    double year;
    bool taken;
  } cases[] = {{2000.5, true}, {2004.45, true}, {2008.4, true}, {2002.5, false}, {2006.5, false}};
  for (const auto& c : cases) {
    ASSERT_EQ(ephix::write_now_comets(dir.file("cometg.dat").c_str(), out.c_str(), c.year, 8.0), 0);
    EXPECT_EQ(dir.read("now_comt.dat").find("(Periodic)") != std::string::npos, c.taken) << c.year;
  }
}

// The selection is written through the program's one kind of temporary
// file: a dot in front, so that the sweep of a later start finds what a
// killed program left; the user's umask decides the new file's mode.
TEST(NowCometsTest, TheSelectionIsWrittenThroughTheOneTemporaryFile) {
  testing_support::TempDir dir;
  dir.write("cometg.dat", "0\r\n");
  const std::string out = dir.file("now_comt.dat");
  const mode_t mask = ::umask(077);
  ASSERT_EQ(ephix::write_now_comets(dir.file("cometg.dat").c_str(), out.c_str(), 2000.5, 14.9), 0);
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::stat(out.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the umask is honoured";
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    EXPECT_FALSE(platform::is_temporary_file_name(entry.path().filename().string())) << entry.path();
  // A write that fails half way (no room: the target is a folder) leaves
  // no temporary file either.
  dir.make_folder("taken.dat");
  dir.write("taken.dat/inside", "x");
  EXPECT_EQ(ephix::write_now_comets(dir.file("cometg.dat").c_str(), dir.file("taken.dat").c_str(), 2000.5, 14.9), -2);
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(name.find("now_comt.dat."), std::string::npos) << "a temporary file without its dot: " << name;
    EXPECT_FALSE(platform::is_temporary_file_name(name)) << name;
  }
}

}  // namespace
