// UT1 - UTC: reading the table, interpolating it (across a leap second
// too), the shipped table against an independent tool, and the Earth's
// axes turned by UT1.
#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "tests/support/temp_dir.h"

namespace {

// Four days about the leap second at the end of 2005 December 31 (MJD
// 53735): UT1 - UTC steps up by a second at its end.
constexpr char kLeapTable[] =
    "ZORVA UT1-UTC 1\r\n"
    "# four days\r\n"
    "53734 4\r\n"
    "-6610 -6617 3377 3370\r\n";

constexpr double kMjd = 2400000.5;

class Ut1Table : public ::testing::Test {
 protected:
  void TearDown() override { ephix::clear_ut1_table(); }
  static int load(const std::string& text) { return ephix::load_ut1_table(text.data(), text.size()); }
};

TEST_F(Ut1Table, InterpolatesWithinADayAndStepsAtTheLeapSecond) {
  ASSERT_EQ(load(kLeapTable), 0);
  EXPECT_EQ(ephix::ut1_table_days(), 4u);
  struct Case {
    double mjd;
    double seconds;
  } cases[] = {
      {53700.0, 0.0},  // before the table
      {53733.99, 0.0},
      {53734.0, -0.6610},
      {53734.5, -0.66135},
      // The day of the leap second runs on from its own value: the step
      // comes at its end, not spread over it.
      {53735.5, -0.6620},
      {53735.999, -0.66230},
      {53736.0, 0.3377},
      {53736.25, 0.337525},
      {53737.0, 0.3370},  // the last day
      {60000.0, 0.3370},  // after the table its last value
  };
  for (const Case& c : cases) EXPECT_NEAR(ephix::ut1_minus_utc(kMjd + c.mjd), c.seconds, 1e-6) << c.mjd;
  EXPECT_EQ(ephix::ut1_minus_utc(std::nan("")), 0.0);
}

// A table that is not of the layout leaves none at all (UT1 = UTC), also
// when a good one was loaded before.
TEST_F(Ut1Table, ADamagedTableLeavesNone) {
  const std::string cases[] = {
      "",
      "ZORVA UT1-UTC 2\n53734 2\n0 1\n",     // another layout
      "ZORVA UT1-UTC 1\n53734 3\n0 1\n",     // fewer values than days
      "ZORVA UT1-UTC 1\n53734 2\n0 1 2\n",   // more
      "ZORVA UT1-UTC 1\n53734 2\n0 10000\n",  // a value of a second
      "ZORVA UT1-UTC 1\n53734 2\n0 -150\n",  // 15 ms in a day
      "ZORVA UT1-UTC 1\n53734 2\n-9000 9000\n",  // a step of two seconds less 0.2 s
      "ZORVA UT1-UTC 1\n53734 2\n0 1a\n",
      "ZORVA UT1-UTC 1\n53734 2\n0 --1\n",
      "ZORVA UT1-UTC 1\n53734 2\n0 1\nend\n",
      "ZORVA UT1-UTC 1\n1000 2\n0 1\n",        // a first day before 1957
      "ZORVA UT1-UTC 1\n53734 0\n\n",
      "ZORVA UT1-UTC 1\n53734 200000\n0\n",
      "ZORVA UT1-UTC 1\n53734 1\n0000000001\n",  // ten digits
      "ZORVA UT1-UTC 1\n# no numbers\n",
      "# a comment first\nZORVA UT1-UTC 1\n53734 1\n0\n",
  };
  for (const std::string& text : cases) {
    ASSERT_EQ(load(kLeapTable), 0);
    EXPECT_EQ(load(text), -1) << text;
    EXPECT_EQ(ephix::ut1_table_days(), 0u) << text;
    EXPECT_EQ(ephix::ut1_minus_utc(kMjd + 53735.0), 0.0) << text;
  }
  // Line ends of LF alone, blanks and tabs between the numbers, and a
  // table without a comment are taken.
  EXPECT_EQ(load("ZORVA UT1-UTC 1\n53734 3\n  -6610\t-6617\n\n3377   \n"), 0);
  EXPECT_EQ(ephix::ut1_table_days(), 3u);
  // No more than the largest table is read.
  std::string big = std::string(kLeapTable) + std::string(ephix::UT1_TABLE_MAX_BYTES, ' ');
  EXPECT_EQ(load(big), -1);
  EXPECT_EQ(ephix::load_ut1_table(nullptr, 10), -1);
}

// The shipped table (IERS C04 through python3-astropy) against the UT1 of
// python3-skyfield's own IERS data (finals2000A), at UTC Julian dates:
// the two series agree to a fraction of a millisecond.
TEST_F(Ut1Table, ShippedTableAgreesWithAnIndependentTool) {
  ASSERT_EQ(load(testing_support::read_file(ZORVA_SOURCE_DIR "/data/vsop/ut1_utc.dat")), 0);
  // 1972 January 1 to 2022 November 29.
  EXPECT_EQ(ephix::ut1_table_days(), 18596u);
  struct Case {
    double jd;
    double seconds;  // skyfield 1.45, load.timescale(builtin=True)
  } cases[] = {
      {2444514.0, 0.02909},  {2453912.5, 0.1963},    {2453913.25, 0.1963},  {2453736.0, -0.66115},
      {2453736.5, 0.3388},   {2457754.0, -0.40825}, {2457754.75, 0.59102}, {2459031.5, -0.24015},
  };
  for (const Case& c : cases) EXPECT_NEAR(ephix::ut1_minus_utc(c.jd), c.seconds, 0.0003) << c.jd;
  // Before 1972 nothing is known; after the table its last day serves.
  EXPECT_EQ(ephix::ut1_minus_utc(2441317.0), 0.0);
  EXPECT_NEAR(ephix::ut1_minus_utc(2461000.0), -0.0192, 1e-9);
}

// The Earth's axes turn by UT1: ERFA's celestial-to-terrestrial matrix at
// the rotation angle of UT1, with no table at that of UTC.
TEST_F(Ut1Table, EarthAxesTurnByUt1) {
  const double jd = 2453735.75;  // 2005 December 31 6 h UTC
  auto rotation_angle_error = [jd](double dut1) {
    const double tt = jd + ephix::delta_t(jd) / 86400.0;
    double rc2i[3][3], no_polar_motion[3][3], rc2t[3][3], m[3][3];
    eraC2i06a(tt, 0.0, rc2i);
    eraIr(no_polar_motion);
    eraC2tcio(rc2i, eraEra00(jd, dut1 / 86400.0), no_polar_motion, rc2t);
    ephix::earth_axes(jd, m);
    double worst = 0.0;
    for (int k = 0; k < 3; ++k) {
      worst = std::max(worst, std::fabs(m[0][k] - rc2t[0][k]));
      worst = std::max(worst, std::fabs(m[1][k] + rc2t[1][k]));
    }
    return worst;
  };
  EXPECT_LT(rotation_angle_error(0.0), 5e-9);
  ASSERT_EQ(load(kLeapTable), 0);
  const double dut1 = ephix::ut1_minus_utc(jd);
  EXPECT_NEAR(dut1, -0.66185, 1e-5);
  EXPECT_LT(rotation_angle_error(dut1), 5e-9);
  // 0.66 s of the Earth's turn is about 10": far beyond the tolerance.
  EXPECT_GT(rotation_angle_error(0.0), 30 * 5e-9);
}

}  // namespace
