// The PS-1996 series of the shipped ps_1996.dat: Pluto's Chebyshev pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kPsFile = std::string(ZORVA_SOURCE_DIR) + "/data/vsop/ps_1996.dat";
const std::string kTruncatedFile = std::string(ZORVA_SOURCE_DIR) + "/data/vsop/vsop.bin";

// The fitted position at a TD date; false when the series does not serve it.
bool fitted(const std::string& file, double jd, int body, double out[3]) {
  ephix::Ps1996Series* s = ephix::ps1996_open(file.c_str(), jd, body);
  if (!s) return false;
  int status = ephix::ps1996_evaluate(jd, s, out, 0);
  ephix::ps1996_free(s);
  return status == 0;
}

TEST(Ps1996, FitAgainstItsSource) {
  // astronomy-engine 2.1.19, HelioVector(Pluto) at these TD dates (AU,
  // equatorial J2000), printed by tools/theory-data/pluto_vectors.js.  The
  // fit keeps within 6e-6 AU of it.
  struct {
    double jd, x, y, z;
  } cases[] = {
      {2342000.5, -25.521605575995853, 22.182806682237800, 14.606568555910631},
      {2392972.5, 43.021645735132992, 20.000497021505318, -6.7213300158597473},
      {2415020.5, 10.296588611277832, 44.529350324167794, 10.789296290682410},
      {2448908.5, -17.407573382162031, -23.973037218587177, -2.2374972427415365},
      {2451545.0, -9.8753695807740005, -27.978926224736998, -5.7537118247040002},
      {2461041.5, 19.228187714945438, -26.256627085511820, -13.985863637739175},
      {2524000.5, -26.701408747004088, 19.887491668539091, 14.253158604103778},
      {2561100.5, 38.427445699037378, -8.6426013085166478, -14.278917897116814},
  };
  for (const auto& c : cases) {
    double v[3];
    ASSERT_TRUE(fitted(kPsFile, c.jd, 9, v)) << c.jd;
    EXPECT_NEAR(v[0], c.x, 6e-6) << c.jd;
    EXPECT_NEAR(v[1], c.y, 6e-6) << c.jd;
    EXPECT_NEAR(v[2], c.z, 6e-6) << c.jd;
  }
}

TEST(Ps1996, AgreesWithMeeusPlutoSeries) {
  std::string bytes = testing_support::read_file(kTruncatedFile);
  std::vector<uint8_t> buffer(bytes.begin(), bytes.end());
  auto compare = [&](double jd, double* angle, double* dr) {
    double T = (jd - 2451545.0) / 36525.0;
    double lbr[3], series[3], v[3];
    EXPECT_EQ(ephix::pluto_position(buffer.data(), lbr, T, 0), 0);
    ephix::unit_vector(lbr[0], lbr[1], series);
    EXPECT_TRUE(fitted(kPsFile, jd, 9, v));
    ephix::rotate_vector_about_x(v, -ephix::mean_obliquity(0.0));  // into the ecliptic of J2000
    double r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    double dot = (v[0] * series[0] + v[1] * series[1] + v[2] * series[2]) / r;
    *angle = std::acos(std::min(1.0, dot)) * angles::ARCSECONDS_PER_RADIAN;
    *dr = r - lbr[2];
  };
  // Meeus 37.a (1992 October 13.0 TD): the series gives l = 232.74071,
  // b = 14.58782, R = 29.711111; the fit stands 1.9" and 0.0003 AU off.
  double angle = 0.0, dr = 0.0;
  compare(2448908.5, &angle, &dr);
  EXPECT_LT(angle, 2.5);
  EXPECT_NEAR(dr, 0.0, 5e-4);
  // Over the series' years the two theories differ by up to 12" in direction
  // and 0.003 AU in distance (Meeus' series drifts towards its ends).
  for (double jd = 2415020.5; jd < 2488069.5; jd += 365.25 * 3.7) {
    compare(jd, &angle, &dr);
    EXPECT_LT(angle, 12.0) << jd;
    EXPECT_NEAR(dr, 0.0, 3e-3) << jd;
  }
}

TEST(Ps1996, ServesPlutoInsideItsYearsOnly) {
  double v[3] = {1, 1, 1};
  // 1700.0 to 2302: dates outside, the planets and unknown bodies fail.
  EXPECT_TRUE(fitted(kPsFile, 2341972.5, 9, v));
  EXPECT_TRUE(fitted(kPsFile, 2561972.5, 9, v));  // the last piece's end
  for (double jd : {2341972.4, 2561972.6, 2200000.5, 2700000.5, std::nan("")})
    EXPECT_EQ(ephix::ps1996_open(kPsFile.c_str(), jd, 9), nullptr) << jd;
  for (int body : {0, 1, 3, 5, 8, 10, -1})
    EXPECT_EQ(ephix::ps1996_open(kPsFile.c_str(), 2451545.0, body), nullptr) << body;
  // An opened series holds the piece of its date (JD 2449972.5 to
  // 2451972.5) and refuses a date outside it.
  ephix::Ps1996Series* s = ephix::ps1996_open(kPsFile.c_str(), 2451545.0, 9);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(ephix::ps1996_evaluate(2451545.0 - 1500.0, s, v, 0), 0);
  EXPECT_NE(ephix::ps1996_evaluate(2451545.0 + 500.0, s, v, 0), 0);
  EXPECT_NE(ephix::ps1996_evaluate(2300000.5, s, v, 0), 0);
  EXPECT_EQ(v[0], 0.0);
  EXPECT_NE(ephix::ps1996_evaluate(std::nan(""), s, v, 0), 0);
  ephix::ps1996_free(s);
  EXPECT_NE(ephix::ps1996_evaluate(2451545.0, nullptr, v, 0), 0);
  ephix::ps1996_free(nullptr);
}

TEST(Ps1996, MissingOrDamagedFileFails) {
  testing_support::TempDir dir;
  EXPECT_EQ(ephix::ps1996_open(dir.file("ps_1996.dat").c_str(), 2451545.0, 9), nullptr);

  std::string whole = testing_support::read_file(kPsFile);
  ASSERT_GT(whole.size(), 1000u);
  auto put = [](std::string s, size_t at, uint64_t value, int n) {
    for (int i = 0; i < n; ++i) s[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return s;
  };
  const uint64_t nan_bits = 0x7FF8000000000000ULL;
  struct {
    const char* name;
    std::string bytes;
  } damaged[] = {
      {"cut", whole.substr(0, whole.size() - 8)},
      {"foreign", put(whole, 0, 0x3030303030303030ULL, 8)},
      {"size", put(whole, 12, whole.size() + 8, 4)},
      {"coefficients", put(whole, 18, 40, 2)},
      {"pieces", put(whole, 20, 1000000, 4)},
      {"length", put(whole, 32, 0, 8)},
      {"offset", put(whole, 40, whole.size() - 8, 4)},
      {"offset beyond the end", put(whole, 40, 0x4000030, 4)},
      // In the piece of J2000.0, the 55th of 288 bytes each.
      {"nan", put(whole, 48 + 54 * 288 + 8 * 5, nan_bits, 8)},
      {"header", whole.substr(0, 20)},
  };
  for (const auto& d : damaged) {
    dir.write(d.name, d.bytes);
    EXPECT_EQ(ephix::ps1996_open(dir.file(d.name).c_str(), 2451545.0, 9), nullptr) << d.name;
  }
  // Null names "vsop/ps_1996.dat" in the current folder.
  dir.write("vsop/ps_1996.dat", whole);
  testing_support::ScopedCurrentDir here(dir.path());
  ephix::Ps1996Series* s = ephix::ps1996_open(nullptr, 2451545.0, 9);
  EXPECT_NE(s, nullptr);
  ephix::ps1996_free(s);
}

}  // namespace
