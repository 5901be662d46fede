// The planetary series: the whole and the truncated VSOP87D series of the
// shipped data files, and Pluto.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ephix/angles.h"
#include "ephix/epochs.h"
#include "ephix/ephix.h"
#include "ephix/file_cache.h"
#include "ephix/series_quads.h"
#include "ephix/vsop_files.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kFullFile = std::string(ZORVA_SOURCE_DIR) + "/data/vsop/big_vsop.bin";
const std::string kTruncatedFile = std::string(ZORVA_SOURCE_DIR) + "/data/vsop/vsop.bin";

std::vector<uint8_t> truncated_buffer() {
  std::string bytes = testing_support::read_file(kTruncatedFile);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

double centuries(double jd) { return (jd - 2451545.0) / 36525.0; }

double longitude_difference(double a, double b) { return std::remainder(a - b, angles::TWO_PI); }

void truncated_position(const std::vector<uint8_t>& buffer, int body, double T, double threshold, double out[3]) {
  for (int c = 0; c < 3; ++c) out[c] = ephix::vsop87_truncated(buffer.data(), body, c, T, threshold);
}

TEST(Vsop, TruncatedFileHasTheSizeTheEngineReads) { EXPECT_EQ(truncated_buffer().size(), ephix::VSOP_BUFFER_SIZE); }

// Meeus, Astronomical Algorithms (2nd ed.), example 32.a: Venus on 1992
// December 20 at 0h TD, L = 26.11428 deg, B = -2.62070 deg, R = 0.724603 AU
// (from his abridged VSOP87 tables, good to about 1").
TEST(Vsop, VenusOfMeeusExampleFromBothSeries) {
  double T = centuries(2448976.5);
  double full[3];
  ASSERT_EQ(ephix::vsop87_full(kFullFile.c_str(), 2, full, T), 0);
  double cut[3];
  std::vector<uint8_t> buffer = truncated_buffer();
  truncated_position(buffer, 2, T, 0.0, cut);
  for (const double* lbr : {full, cut}) {
    EXPECT_NEAR(lbr[0] / angles::RADIANS_PER_DEGREE, 26.11428, 0.0003);
    EXPECT_NEAR(lbr[1] / angles::RADIANS_PER_DEGREE, -2.62070, 0.0002);
    EXPECT_NEAR(lbr[2], 0.724603, 3e-6);
  }
}

// Heliocentric L, B (degrees, ecliptic of date) and R (AU) from ERFA's
// plan94 (Simon et al. 1994), turned into the ecliptic of date with
// erfa.ecm06, computed with python3-erfa 2.0.0.1.  Planet 3 there is the
// Earth-Moon barycentre.  plan94 is good to a few arcseconds for the inner
// planets and to about a minute of arc for the outer ones, so this checks
// the series' frame and scale, not their last digits.
struct Plan94Case {
  double jd;
  int body;
  double l, b, r;
};

constexpr Plan94Case kPlan94[] = {
    {2415020.5, 1, 201.3793259, 3.0565569, 0.42073719},   {2415020.5, 2, 343.1336659, -3.3900565, 0.72743385},
    {2415020.5, 3, 100.1544017, 0.0000103, 0.98323821},   {2415020.5, 4, 286.4460884, -1.5634972, 1.42136641},
    {2415020.5, 5, 234.5350316, 0.9240422, 5.38466335},   {2415020.5, 6, 266.5167815, 1.1038426, 10.06728178},
    {2415020.5, 7, 248.6632838, 0.0649433, 18.99080905},  {2415020.5, 8, 85.6975929, -1.2579777, 29.87200315},
    {2433282.5, 1, 16.4792323, -3.6477083, 0.33654348},   {2433282.5, 2, 81.7781613, 0.3285743, 0.72009589},
    {2433282.5, 3, 100.0107495, 0.0000104, 0.98327117},   {2433282.5, 4, 146.3570923, 1.8355228, 1.66379807},
    {2433282.5, 5, 311.4745050, -0.6828859, 5.07416754},  {2433282.5, 6, 163.7802048, 1.9238870, 9.35301543},
    {2433282.5, 7, 93.0389983, 0.2553653, 18.94546306},   {2433282.5, 8, 195.4208087, 1.5976446, 30.29608639},
    {2451545.0, 1, 253.7831146, -3.0227408, 0.46647008},  {2451545.0, 2, 182.6030510, 3.2647036, 0.72021256},
    {2451545.0, 3, 100.3795790, 0.0000107, 0.98330502},   {2451545.0, 4, 359.4490301, -1.4194422, 1.39119640},
    {2451545.0, 5, 36.2876608, -1.1731628, 4.96541200},   {2451545.0, 6, 45.7321907, -2.3067633, 9.18291708},
    {2451545.0, 7, 316.4173918, -0.6853012, 19.92472106}, {2451545.0, 8, 303.9289178, 0.2419618, 30.12049721},
    {2460000.5, 1, 283.3116404, -5.7273330, 0.45504882},  {2460000.5, 2, 48.3910860, -1.6212326, 0.72272291},
    {2460000.5, 3, 156.1140624, 0.0000094, 0.98969966},   {2460000.5, 4, 114.2880605, 1.6702410, 1.62271169},
    {2460000.5, 5, 17.5618757, -1.2926766, 4.95109419},   {2460000.5, 6, 328.0022766, -1.3967023, 9.82184385},
    {2460000.5, 7, 48.1166989, -0.3391607, 19.65990533},  {2460000.5, 8, 355.0103762, -1.2051956, 29.91179073},
    {2469807.5, 1, 124.5332132, 6.7881654, 0.32468305},   {2469807.5, 2, 281.9395870, -1.4259812, 0.72755586},
    {2469807.5, 3, 100.7477109, 0.0000109, 0.98335813},   {2469807.5, 4, 198.7716106, 0.9575407, 1.62355894},
    {2469807.5, 5, 117.8394696, 0.3773642, 5.24106649},   {2469807.5, 6, 299.2156548, -0.2217355, 9.98519126},
    {2469807.5, 7, 167.8118065, 0.7721214, 18.28584534},  {2469807.5, 8, 54.9843205, -1.7224733, 29.81701575},
    {2488069.5, 1, 305.2033661, -6.7913481, 0.43212669},  {2488069.5, 2, 19.7321792, -2.8758957, 0.72521075},
    {2488069.5, 3, 100.6096184, 0.0000111, 0.98337170},   {2488069.5, 4, 67.5755717, 0.5483869, 1.50942963},
    {2488069.5, 5, 191.0012251, 1.2977329, 5.45141516},   {2488069.5, 6, 199.9890194, 2.4772963, 9.66640828},
    {2488069.5, 7, 20.5300865, -0.6261879, 19.97157488},  {2488069.5, 8, 165.5750220, 0.9510932, 30.20902480},
};

// Allowed differences from plan94 by planet: L cos B and B in arcseconds, R
// in AU (the Earth against the barycentre, up to 6.5" and 4.7e-5 AU apart).
constexpr double kPlan94Tolerance[9][3] = {
    {0, 0, 0},      {3, 3, 1e-5},   {3, 3, 1e-5},    {10, 3, 6e-5}, {12, 3, 6e-5},
    {45, 10, 6e-4}, {60, 20, 2e-3}, {100, 10, 4e-3}, {20, 5, 3e-3},
};

TEST(Vsop, BothSeriesAgreeWithPlan94) {
  std::vector<uint8_t> buffer = truncated_buffer();
  for (const Plan94Case& c : kPlan94) {
    double T = centuries(c.jd);
    double full[3];
    ASSERT_EQ(ephix::vsop87_full(kFullFile.c_str(), c.body, full, T), 0);
    double cut[3];
    truncated_position(buffer, c.body, T, 0.0, cut);
    const double* tolerance = kPlan94Tolerance[c.body];
    for (const double* lbr : {full, cut}) {
      SCOPED_TRACE(testing::Message() << "JD " << c.jd << " body " << c.body << (lbr == full ? " full" : " cut"));
      EXPECT_GE(lbr[0], 0.0);
      EXPECT_LT(lbr[0], angles::TWO_PI);
      EXPECT_NEAR(longitude_difference(lbr[0], c.l * angles::RADIANS_PER_DEGREE) * std::cos(lbr[1]) /
                      angles::RADIANS_PER_ARCSECOND,
                  0.0, tolerance[0]);
      EXPECT_NEAR((lbr[1] - c.b * angles::RADIANS_PER_DEGREE) / angles::RADIANS_PER_ARCSECOND, 0.0, tolerance[1]);
      EXPECT_NEAR(lbr[2], c.r, tolerance[2]);
    }
  }
}

// The whole series summed here term by term with the C library's cosine, from
// the file's documented layout, in long double: the series' own sum (several
// terms at a time, its own cosine) must give the same to rounding, for every
// planet, coordinate and power, whose term counts leave short last groups of
// every length.  The year 5000 takes arguments beyond the cosine's own
// reduction, which go to the library's.  Rounding is that of the sum, a few
// units of the value's last place (a longitude before it is wrapped runs to
// hundreds of radians), and that of each argument B + C tau, a unit of its
// last place, times the term's size.  Measured worst: 0.74 of it.
TEST(Vsop, WholeSeriesIsTheSumOfEveryTerm) {
  const std::string bytes = testing_support::read_file(kFullFile);
  auto f64 = [&](size_t at) {
    double v;
    std::memcpy(&v, bytes.data() + at, 8);
    return v;
  };
  auto u32 = [&](size_t at) {
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  const size_t terms = u32(24);
  const double unit = std::numeric_limits<double>::epsilon();
  double worst = 0.0;
  for (const double jd : {2415020.5, epochs::J2000_JD, 2461234.56, 2488069.5, 2268923.5, 3547295.5, 13408045.5}) {
    const double T = centuries(jd), tau = T / 10.0;
    for (int body = 1; body <= 8; ++body) {
      double full[3];
      ASSERT_EQ(ephix::vsop87_full(kFullFile.c_str(), body, full, T), 0);
      for (int c = 0; c < 3; ++c) {
        long double value = 0.0L, power = 1.0L;
        double argument_rounding = 0.0;
        for (int alpha = 0; alpha < ephix::VSOP_POWERS; ++alpha, power *= tau) {
          const size_t entry = ephix::VSOP_HEADER_SIZE + (((body - 1) * 3 + c) * ephix::VSOP_POWERS + alpha) * 8;
          long double sum = 0.0L;
          for (uint32_t i = 0; i < u32(entry + 4); ++i) {
            const size_t t = terms + (u32(entry) + i) * ephix::VSOP_TERM_SIZE;
            const long double x = f64(t + 8) + static_cast<long double>(f64(t + 16)) * tau;
            sum += f64(t) * std::cos(x);
            argument_rounding +=
                std::fabs(static_cast<double>(power) * f64(t)) * unit * std::fabs(static_cast<double>(x));
          }
          value += power * sum;
        }
        const double expected =
            c == 0 ? std::fmod(static_cast<double>(value), angles::TWO_PI) : static_cast<double>(value);
        const double difference = c == 0 ? longitude_difference(full[c], expected) : full[c] - expected;
        const double tolerance = 3e-15 * std::max(1.0, std::fabs(static_cast<double>(value))) + argument_rounding;
        worst = std::max(worst, std::fabs(difference) / tolerance);
        EXPECT_NEAR(difference, 0.0, tolerance) << "JD " << jd << " body " << body << " coordinate " << c;
      }
    }
  }
  RecordProperty("worst_share_of_the_tolerance", std::to_string(worst));
}

// The truncation's promise: over 1900-2100 it adds less than 1" to the inner
// planets' longitude and latitude and less than 3" to the outer ones'.
TEST(Vsop, TruncationStaysWithinItsErrorBudget) {
  std::vector<uint8_t> buffer = truncated_buffer();
  for (int body = 1; body <= 8; ++body) {
    double angle_limit = (body <= 4 ? 1.0 : 3.0) * angles::RADIANS_PER_ARCSECOND;
    double radius_limit = body <= 4 ? 1e-6 : 1e-4;
    double worst = 0.0;
    for (double T = -1.0; T <= 1.0001; T += 0.0173) {  // 1900..2100, every 1.73 years
      double full[3], cut[3];
      ASSERT_EQ(ephix::vsop87_full(kFullFile.c_str(), body, full, T), 0);
      truncated_position(buffer, body, T, 0.0, cut);
      double dl = std::fabs(longitude_difference(full[0], cut[0])) * std::cos(full[1]);
      worst = std::max(worst, dl);
      EXPECT_LT(dl, angle_limit) << "body " << body << " T " << T;
      EXPECT_LT(std::fabs(full[1] - cut[1]), angle_limit) << "body " << body << " T " << T;
      EXPECT_LT(std::fabs(full[2] - cut[2]), radius_limit) << "body " << body << " T " << T;
    }
    // Truncated is not the whole series: a wholly untruncated copy would
    // hide a broken threshold.
    EXPECT_GT(worst, 0.0) << "body " << body;
  }
}

// The rough pass's threshold (1e6 units of 1e-11: terms below 1e-5 go)
// stays within an arcminute, and a threshold between keeps more.
// The four-lane sum over terms as they lie in the truncated buffer (A, B, C
// a term), and the sum that does not look at the arguments, are the sum over
// the same terms in columns to the last bit: for
// the real terms, a count that leaves a remainder, and a date so far away
// that the arguments go to the library's cosine.
TEST(Vsop, SumOfTermsAsTheyLieIsTheSumOfColumns) {
  if (!ephix::series_quads::available()) GTEST_SKIP() << "no four-lane sums on this processor";
  const std::vector<uint8_t> buffer = truncated_buffer();
  uint32_t offset = 0, count = 0;
  std::memcpy(&offset, buffer.data() + 20, 4);
  std::memcpy(&count, buffer.data() + 24, 4);
  ASSERT_GT(count, 300u);
  const uint8_t* terms = buffer.data() + offset;
  std::vector<double> a(count), b(count), c(count);
  for (uint32_t i = 0; i < count; ++i) {
    std::memcpy(&a[i], terms + i * ephix::VSOP_TERM_SIZE, 8);
    std::memcpy(&b[i], terms + i * ephix::VSOP_TERM_SIZE + 8, 8);
    std::memcpy(&c[i], terms + i * ephix::VSOP_TERM_SIZE + 16, 8);
  }
  for (const double tau : {0.0, -0.1, 0.0123456, 0.1, 3.0e6}) {
    for (const uint32_t n : {4u, 64u, 203u, count}) {
      const double columns = ephix::series_quads::sum_cos(a.data(), b.data(), c.data(), n, tau);
      const double triples = ephix::series_quads::sum_cos_of_triples(terms, n, tau);
      EXPECT_EQ(std::memcmp(&columns, &triples, sizeof columns), 0)
          << "tau " << tau << " terms " << n << ": " << columns << " and " << triples;
      if (tau > 1.0) continue;  // beyond the reduction for the fastest terms
      const double unlooked = ephix::series_quads::sum_cos_within_reduction(a.data(), b.data(), c.data(), n, tau);
      EXPECT_EQ(std::memcmp(&columns, &unlooked, sizeof columns), 0)
          << "tau " << tau << " terms " << n << ": " << columns << " and " << unlooked;
    }
  }
}

TEST(Vsop, ThresholdLeavesOutSmallTerms) {
  std::vector<uint8_t> buffer = truncated_buffer();
  double T = centuries(2460000.5);
  for (int body = 1; body <= 8; ++body) {
    double all[3], rough[3], middle[3];
    truncated_position(buffer, body, T, 0.0, all);
    truncated_position(buffer, body, T, 1e6, rough);
    truncated_position(buffer, body, T, 1e3, middle);
    double rough_error = std::fabs(longitude_difference(all[0], rough[0]));
    double middle_error = std::fabs(longitude_difference(all[0], middle[0]));
    EXPECT_GT(rough_error, 0.0) << "body " << body;
    EXPECT_LT(rough_error, 60 * angles::RADIANS_PER_ARCSECOND) << "body " << body;
    EXPECT_LT(middle_error, rough_error) << "body " << body;
    EXPECT_LT(std::fabs(all[2] - rough[2]), 2e-3) << "body " << body;
  }
  // Negative or not-a-number thresholds take every term.
  double a = ephix::vsop87_truncated(buffer.data(), 3, 0, T, 0.0);
  EXPECT_EQ(ephix::vsop87_truncated(buffer.data(), 3, 0, T, -5.0), a);
  EXPECT_EQ(ephix::vsop87_truncated(buffer.data(), 3, 0, T, std::nan("")), a);
}

TEST(Vsop, LoadedMarkChangesNothing) {
  std::vector<uint8_t> buffer = truncated_buffer();
  double T = centuries(2440000.5);
  double before = ephix::vsop87_truncated(buffer.data(), 8, 2, T, 0.0);
  buffer[ephix::VSOP_LOADED_MARK] = 0xFF;
  EXPECT_EQ(ephix::vsop87_truncated(buffer.data(), 8, 2, T, 0.0), before);
  double pluto[3];
  EXPECT_EQ(ephix::pluto_position(buffer.data(), pluto, T, 0), 0);
}

TEST(Vsop, BadArgumentsAndDamagedBuffersGiveZero) {
  std::vector<uint8_t> buffer = truncated_buffer();
  double T = 0.1;
  EXPECT_EQ(ephix::vsop87_truncated(nullptr, 3, 0, T, 0.0), 0.0);
  EXPECT_EQ(ephix::vsop87_truncated(buffer.data(), 0, 0, T, 0.0), 0.0);
  EXPECT_EQ(ephix::vsop87_truncated(buffer.data(), 9, 0, T, 0.0), 0.0);
  EXPECT_EQ(ephix::vsop87_truncated(buffer.data(), 3, 3, T, 0.0), 0.0);
  EXPECT_EQ(ephix::vsop87_truncated(buffer.data(), 3, 0, std::nan(""), 0.0), 0.0);
  EXPECT_NE(ephix::vsop87_truncated(buffer.data(), 3, 2, T, 0.0), 0.0);

  std::vector<uint8_t> wrong_magic = buffer;
  wrong_magic[0] = 'X';
  EXPECT_EQ(ephix::vsop87_truncated(wrong_magic.data(), 3, 2, T, 0.0), 0.0);

  // A directory entry of Earth's R0 series that runs past the term table.
  std::vector<uint8_t> bad_entry = buffer;
  size_t entry = ephix::VSOP_HEADER_SIZE + ((2 * 3 + 2) * ephix::VSOP_POWERS + 0) * 4;
  bad_entry[entry + 2] = 0xFF;
  bad_entry[entry + 3] = 0xFF;
  EXPECT_EQ(ephix::vsop87_truncated(bad_entry.data(), 3, 2, T, 0.0), 0.0);

  // A term count that reaches past the loaded mark.
  std::vector<uint8_t> bad_count = buffer;
  bad_count[24] = bad_count[25] = 0xFF;
  EXPECT_EQ(ephix::vsop87_truncated(bad_count.data(), 3, 2, T, 0.0), 0.0);
}

TEST(Vsop, FullSeriesFailures) {
  double out[3] = {1, 1, 1};
  EXPECT_EQ(ephix::vsop87_full(kFullFile.c_str(), 0, out, 0.0), -3);
  EXPECT_EQ(ephix::vsop87_full(kFullFile.c_str(), 9, out, 0.0), -3);
  EXPECT_EQ(out[0], 0.0);

  testing_support::TempDir dir;
  EXPECT_EQ(ephix::vsop87_full(dir.file("big_vsop.bin").c_str(), 3, out, 0.0), -1);

  // Cut short inside the term table, and with a foreign header.
  std::string whole = testing_support::read_file(kFullFile);
  ASSERT_GT(whole.size(), 100000u);
  dir.write("short.bin", whole.substr(0, whole.size() / 2));
  EXPECT_EQ(ephix::vsop87_full(dir.file("short.bin").c_str(), 8, out, 0.0), -2);
  EXPECT_EQ(out[2], 0.0);
  std::string foreign = whole;
  foreign.replace(0, 8, "ZVSOPTR1");
  dir.write("foreign.bin", foreign);
  EXPECT_EQ(ephix::vsop87_full(dir.file("foreign.bin").c_str(), 3, out, 0.0), -2);
  dir.write("tiny.bin", "ZVSOPFL1");
  EXPECT_EQ(ephix::vsop87_full(dir.file("tiny.bin").c_str(), 3, out, 0.0), -2);

  // Null names the file in the current folder.
  dir.write("big_vsop.bin", whole);
  testing_support::ScopedCurrentDir here(dir.path());
  EXPECT_EQ(ephix::vsop87_full(nullptr, 3, out, 0.0), 0);
  EXPECT_NEAR(out[2], 0.98332, 1e-5);  // the Earth at J2000.0
}

// A series whose arguments B + C tau lie beyond the cosine's own reduction
// takes the library's cosine even when the whole file holds nothing else:
// the bound of each series is looked at, not the file's usual dates.  A file
// of one series, the Earth's distance (power 0), of four terms of C 1e17
// (each argument a multiple of pi too large for the reduction).
TEST(Vsop, FullSeriesBeyondTheReductionTakesTheLibraryCosine) {
  if (!ephix::series_quads::available()) GTEST_SKIP() << "no four-lane sums on this processor";
  const size_t directory = ephix::VSOP_HEADER_SIZE;
  const size_t terms = directory + ephix::VSOP_SERIES * 8;
  std::string file(terms + 4 * ephix::VSOP_TERM_SIZE, '\0');
  auto put = [&file](size_t at, const void* value, size_t size) { std::memcpy(&file[at], value, size); };
  const uint16_t version = ephix::VSOP_FILE_VERSION, planets = ephix::VSOP_PLANETS, powers = ephix::VSOP_POWERS;
  const uint32_t count = 4, offset = static_cast<uint32_t>(terms), first = 0;
  put(0, ephix::VSOP_FULL_MAGIC, 8);
  put(8, &version, 2);
  put(10, &planets, 2);
  put(12, &powers, 2);
  put(16, &count, 4);
  put(24, &offset, 4);
  const size_t earth_distance = directory + ((2 * 3 + 2) * ephix::VSOP_POWERS + 0) * 8;
  put(earth_distance, &first, 4);
  put(earth_distance + 4, &count, 4);
  const double b[4] = {0.5, 1.0, 1.5, 2.0}, c[4] = {1e17, 2e17, 3e17, 4e17};
  for (int i = 0; i < 4; ++i) {
    const double a = 1.0;
    put(terms + i * ephix::VSOP_TERM_SIZE, &a, 8);
    put(terms + i * ephix::VSOP_TERM_SIZE + 8, &b[i], 8);
    put(terms + i * ephix::VSOP_TERM_SIZE + 16, &c[i], 8);
  }
  testing_support::TempDir dir;
  dir.write("beyond.bin", file);
  const double tau = 1.0;
  double out[3];
  ASSERT_EQ(ephix::vsop87_full(dir.file("beyond.bin").c_str(), 3, out, tau * 10.0), 0);
  double cosines[4];
  for (int i = 0; i < 4; ++i) cosines[i] = std::cos(std::fma(c[i], tau, b[i]));
  EXPECT_NEAR(out[2], (cosines[0] + cosines[1]) + (cosines[2] + cosines[3]), 1e-15);
}

// Within one round of looks a sound file is read once and not looked at
// again; the next round, or no round, sees the file as it now is, and a
// missing file is looked for every time (so that a copy made in the round
// is found).
TEST(Vsop, FileLookRoundLooksOnceARound) {
  testing_support::TempDir dir;
  const std::string path = dir.file("big_vsop.bin");
  const std::string whole = testing_support::read_file(kFullFile);
  double out[3];
  {
    const ephix::FileLookRound round(0x5eed0001);
    EXPECT_EQ(ephix::vsop87_full(path.c_str(), 3, out, 0.0), -1);
    dir.write("big_vsop.bin", whole);
    EXPECT_EQ(ephix::vsop87_full(path.c_str(), 3, out, 0.0), 0);
    dir.write("big_vsop.bin", whole.substr(0, whole.size() / 2));
    EXPECT_EQ(ephix::vsop87_full(path.c_str(), 3, out, 0.0), 0);  // not looked at again
  }
  {
    const ephix::FileLookRound round(0x5eed0002);
    EXPECT_EQ(ephix::vsop87_full(path.c_str(), 3, out, 0.0), -2);
  }
  dir.write("big_vsop.bin", whole);
  {
    const ephix::FileLookRound round(0x5eed0002);
    EXPECT_EQ(ephix::vsop87_full(path.c_str(), 3, out, 0.0), 0);  // a refused file is looked at again
    dir.write("big_vsop.bin", whole.substr(0, whole.size() / 2));
  }
  EXPECT_EQ(ephix::vsop87_full(path.c_str(), 3, out, 0.0), -2);  // outside a round: every time
  dir.write("big_vsop.bin", whole);
  {
    const ephix::FileLookRound round(0x5eed0003);
    EXPECT_EQ(ephix::vsop87_full(path.c_str(), 3, out, 0.0), 0);
  }
  {
    const ephix::FileLookRound round(0x5eed0004);
    std::remove(path.c_str());
    EXPECT_EQ(ephix::vsop87_full(path.c_str(), 3, out, 0.0), -1);
    EXPECT_EQ(ephix::vsop87_full(path.c_str(), 3, out, 0.0), -1);
  }
}

// Meeus, Astronomical Algorithms (2nd ed.), example 37.a: Pluto on 1992
// October 13.0 TD, l = 232.74071 deg, b = 14.58782 deg, R = 29.711111 AU.
TEST(Pluto, MeeusExample) {
  std::vector<uint8_t> buffer = truncated_buffer();
  double out[3];
  double T = centuries(2448908.5);
  ASSERT_EQ(ephix::pluto_position(buffer.data(), out, T, 0), 0);
  EXPECT_NEAR(out[0] / angles::RADIANS_PER_DEGREE, 232.74071, 2e-5);
  EXPECT_NEAR(out[1] / angles::RADIANS_PER_DEGREE, 14.58782, 2e-5);
  EXPECT_NEAR(out[2], 29.711111, 2e-6);

  // The rough pass's threshold of 1000 (0.001 deg) stays close.
  double rough[3];
  ASSERT_EQ(ephix::pluto_position(buffer.data(), rough, T, 1000), 0);
  EXPECT_GT(std::fabs(rough[0] - out[0]), 0.0);
  EXPECT_LT(std::fabs(rough[0] - out[0]) / angles::RADIANS_PER_DEGREE, 0.01);
  EXPECT_LT(std::fabs(rough[1] - out[1]) / angles::RADIANS_PER_DEGREE, 0.01);
  EXPECT_LT(std::fabs(rough[2] - out[2]), 0.005);
}

TEST(Pluto, DamagedBufferFails) {
  std::vector<uint8_t> buffer = truncated_buffer();
  double out[3] = {1, 1, 1};
  EXPECT_EQ(ephix::pluto_position(nullptr, out, 0.0, 0), -1);
  EXPECT_EQ(out[0], 0.0);
  std::vector<uint8_t> bad = buffer;
  bad[14] = 200;  // more terms than the table may hold
  EXPECT_EQ(ephix::pluto_position(bad.data(), out, 0.0, 0), -1);
  bad = buffer;
  bad[18] = 0xFF;  // table offset far beyond the buffer
  EXPECT_EQ(ephix::pluto_position(bad.data(), out, 0.0, 0), -1);
}

}  // namespace

// The four-lane sums against term-by-term sums in long double: arguments
// of every size the series meet, with a quartet that holds an argument
// beyond the reduction (summed by the library's functions).
TEST(SeriesQuads, FourLaneSumsAgreeWithTermByTermSums) {
  if (!ephix::series_quads::available()) GTEST_SKIP() << "no 256-bit vectors with fused multiply-add";
  constexpr uint32_t n = 64;
  std::vector<double> a(n), b(n), c(n), p[5];
  for (auto& column : p) column.resize(n);
  uint32_t seed = 99;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / 16777216.0 - 0.5;
  };
  for (uint32_t i = 0; i < n; ++i) {
    a[i] = next() * 1e3;
    b[i] = next() * 12.0;
    c[i] = next() * std::pow(10.0, 1 + i % 5);  // rates up to 1e5 radians a millennium
    for (int k = 0; k < 5; ++k) p[k][i] = next() * std::pow(10.0, 4 - 2 * k);
  }
  c[61] = 3e6;  // beyond the reduction at tau 0.5
  const double* columns[5] = {p[0].data(), p[1].data(), p[2].data(), p[3].data(), p[4].data()};
  for (const double t : {-2.0, 0.0, 0.5, 1.7}) {
    long double cosines = 0.0L, sines = 0.0L;
    for (uint32_t i = 0; i < n; ++i) {
      cosines += a[i] * std::cos(static_cast<long double>(b[i]) + static_cast<long double>(c[i]) * t);
      long double x = 0.0L;
      for (int k = 4; k >= 0; --k) x = x * t + p[k][i];
      sines += a[i] * std::sin(x);
    }
    // The arguments are rounded to doubles (up to 5e6 radians here).
    // Measured worst 1.02e-9 (the cosines at t 1.7), 4.9e-10 (the sines) of
    // sums of 64 terms of up to 500.
    const double tolerance = 2e-9;
    EXPECT_NEAR(ephix::series_quads::sum_cos(a.data(), b.data(), c.data(), n, t), static_cast<double>(cosines),
                tolerance)
        << t;
    EXPECT_NEAR(ephix::series_quads::sum_sin_of_quartics(a.data(), columns, n, t), static_cast<double>(sines),
                tolerance)
        << t;
  }
}
