// The Moon: the ELP/MPP02 series of the shipped elp82.dat and the short
// theory of Meeus' chapter 47.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kElpFile = std::string(ZORVA_SOURCE_DIR) + "/data/vsop/elp82.dat";

double centuries(double jd) { return (jd - 2451545.0) / 36525.0; }

struct Spherical {
  double lon_deg, lat_deg, r;
};

// An ecliptic J2000 vector in the mean ecliptic and equinox of date.
Spherical ecliptic_of_date(const double v[3], double T) {
  double w[3] = {v[0], v[1], v[2]};
  ephix::rotate_vector_about_x(w, ephix::mean_obliquity(0.0));
  double m[3][3];
  ephix::precession_matrix(2000.0 + 100.0 * T, 2000.0, m);
  ephix::multiply_matrix_transpose_vector(m, w, w);
  ephix::rotate_vector_about_x(w, -ephix::mean_obliquity(T));
  double r = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
  return {angles::wrap_360(std::atan2(w[1], w[0]) * angles::DEGREES_PER_RADIAN),
          std::asin(w[2] / r) * angles::DEGREES_PER_RADIAN, r};
}

Spherical short_theory(double T) {
  ephix::MoonArguments a;
  ephix::moon_arguments(T, &a);
  double r = 0.0;
  double lon = ephix::moon_longitude(&a, &r);
  return {lon, ephix::moon_latitude(&a), r};
}

double arcsec(double degrees) { return std::remainder(degrees, 360.0) * 3600.0; }

// Meeus, Astronomical Algorithms (2nd ed.), example 47.a: 1992 April 12 at
// 0h TD, lambda = 133.162655 deg, beta = -3.229126 deg (geometric, mean
// equinox of date, before nutation), distance 368409.7 km.
constexpr double kExampleJd = 2448724.5;

TEST(ShortMoonTheory, MeeusExample47a) {
  Spherical s = short_theory(centuries(kExampleJd));
  EXPECT_NEAR(s.lon_deg, 133.162655, 1e-6);
  EXPECT_NEAR(s.lat_deg, -3.229126, 1e-6);
  EXPECT_NEAR(s.r, 368409.7, 0.05);
  // The distance is only computed when asked for.
  ephix::MoonArguments a;
  ephix::moon_arguments(centuries(kExampleJd), &a);
  EXPECT_NEAR(ephix::moon_longitude(&a, nullptr), 133.162655, 1e-6);
}

TEST(ElpMoon, MeeusExample47aWithinTheShortTheorysError) {
  double v[3];
  double T = centuries(kExampleJd);
  ASSERT_EQ(ephix::elp82_moon(kElpFile.c_str(), T, 0, 0, v), 0);
  Spherical s = ecliptic_of_date(v, T);
  // The short theory is good to about 10" and a few km; here the two
  // differ by 1.2", 0.3" and 4.2 km.
  EXPECT_NEAR(arcsec(s.lon_deg - 133.162655), 0.0, 2.0);
  EXPECT_NEAR(arcsec(s.lat_deg + 3.229126), 0.0, 1.0);
  EXPECT_NEAR(s.r, 368409.7, 6.0);
}

TEST(ElpMoon, TestValuesOfTheSeriesAuthors) {
  // Geocentric Moon, ecliptic and equinox of J2000, km, as printed by the
  // program of Chapront and Francou (2003) for ELP/MPP02; the file's
  // truncation and its DE405 constants keep within 0.25 km of them.
  struct {
    double jd, x, y, z;
  } cases[] = {
      {2444239.5, 43890.2823, 381188.7274, -31633.3816},    {2446239.5, -313664.5964, 212007.2667, 33744.7512},
      {2448239.5, -273220.0604, -296859.7663, -34604.3553}, {2450239.5, 171613.1430, -318097.3375, 31293.5474},
      {2452239.5, 396530.0036, 47487.9287, -36085.3085},
  };
  for (const auto& c : cases) {
    double v[3];
    ASSERT_EQ(ephix::elp82_moon(kElpFile.c_str(), centuries(c.jd), 0, 0, v), 0);
    EXPECT_NEAR(v[0], c.x, 0.25) << c.jd;
    EXPECT_NEAR(v[1], c.y, 0.25) << c.jd;
    EXPECT_NEAR(v[2], c.z, 0.25) << c.jd;
  }
}

TEST(ElpMoon, AgreesWithTheShortTheoryOver1900To2100) {
  // Every 37.3 days over two centuries: the short theory's own error
  // bounds the difference (about 10" in longitude and 4" in latitude as
  // Meeus gives it; day by day over 1900-2100 the two differ by at most
  // 18.8", 5.4" and 12.9 km, 2.8", 1.0" and 2.9 km rms).
  double worst_lon = 0.0, worst_lat = 0.0, worst_r = 0.0;
  for (int i = 0; i < 1960; ++i) {
    double jd = 2415020.5 + 37.3 * i;
    double T = centuries(jd);
    double v[3];
    ASSERT_EQ(ephix::elp82_moon(kElpFile.c_str(), T, 0, 0, v), 0);
    Spherical e = ecliptic_of_date(v, T);
    Spherical s = short_theory(T);
    worst_lon = std::max(worst_lon, std::fabs(arcsec(e.lon_deg - s.lon_deg)));
    worst_lat = std::max(worst_lat, std::fabs(arcsec(e.lat_deg - s.lat_deg)));
    worst_r = std::max(worst_r, std::fabs(e.r - s.r));
  }
  EXPECT_LT(worst_lon, 20.0);
  EXPECT_LT(worst_lat, 6.0);
  EXPECT_LT(worst_r, 15.0);
}

TEST(ElpMoon, MissingOrDamagedFileFails) {
  testing_support::TempDir dir;
  double v[3] = {1, 1, 1};
  EXPECT_NE(ephix::elp82_moon(dir.file("elp82.dat").c_str(), 0.0, 0, 0, v), 0);
  EXPECT_EQ(v[0], 0.0);
  EXPECT_EQ(v[2], 0.0);

  std::string whole = testing_support::read_file(kElpFile);
  ASSERT_GT(whole.size(), 1000u);
  auto put_u32 = [](std::string& s, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  std::string cut = whole.substr(0, whole.size() - 36);
  std::string foreign = whole;
  foreign.replace(0, 8, "ZVSOPFL1");
  std::string count = whole;
  put_u32(count, 12, 1u << 30);
  std::string overlap = whole;  // the second series starts inside the first
  put_u32(overlap, 72, 1);
  std::string nan_term = whole;
  const uint64_t nan_bits = 0x7FF8000000000000ULL;
  for (int i = 0; i < 8; ++i) nan_term[160 + 36 * 5 + i] = static_cast<char>((nan_bits >> (8 * i)) & 0xFF);
  std::string longer = whole + std::string(36, '\0');
  struct {
    const char* name;
    const std::string& bytes;
  } damaged[] = {{"cut", cut},
                 {"foreign", foreign},
                 {"count", count},
                 {"overlap", overlap},
                 {"nan", nan_term},
                 {"longer", longer},
                 {"header", whole.substr(0, 100)}};
  for (const auto& d : damaged) {
    dir.write(d.name, d.bytes);
    v[0] = 1.0;
    EXPECT_NE(ephix::elp82_moon(dir.file(d.name).c_str(), 0.0, 0, 0, v), 0) << d.name;
    EXPECT_EQ(v[0], 0.0) << d.name;
  }
  EXPECT_NE(ephix::elp82_moon(kElpFile.c_str(), std::nan(""), 0, 0, v), 0);
}

TEST(ElpMoon, ReadsTheFileAgainWhenItChanges) {
  testing_support::TempDir dir;
  std::string whole = testing_support::read_file(kElpFile);
  dir.write("vsop/elp82.dat", whole);
  testing_support::ScopedCurrentDir here(dir.path());
  double v[3], shipped[3];
  ASSERT_EQ(ephix::elp82_moon(kElpFile.c_str(), 0.0, 0, 0, shipped), 0);
  // Null names "vsop/elp82.dat" in the current folder.
  ASSERT_EQ(ephix::elp82_moon(nullptr, 0.0, 0, 0, v), 0);
  EXPECT_EQ(v[1], shipped[1]);
  // The same name, now damaged and of another size: no longer served.
  dir.write("vsop/elp82.dat", whole.substr(0, whole.size() / 2));
  EXPECT_NE(ephix::elp82_moon(nullptr, 0.0, 0, 0, v), 0);
  dir.write("vsop/elp82.dat", whole);
  EXPECT_EQ(ephix::elp82_moon(nullptr, 0.0, 0, 0, v), 0);
}

}  // namespace
