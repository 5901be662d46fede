/*
 * Checks that a right ascension and declination in radians survive being packed into two 32-bit
 * words and unpacked again. The words count steps of 0.00001 degree: the first falls from 36000000
 * at RA 0 to 0 at a full turn, the second is signed. A table of angles goes both ways, then
 * hand-set words are only unpacked and oversized angles only packed.
 */
#include "engine/drawing/packed_positions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "engine/chart/chart.h"
#include "ephix/angles.h"

namespace {

// ---------------------------------------------------------------- packed positions

TEST(PackedPositions, RoundTripAtTheEndsOfTheRanges) {
  struct Case {
    double ra, dec;
    int32_t word0, word1;
  } cases[] = {
      {0.0, 0.0, 36000000, 0},
      {angles::TWO_PI, 0.0, 0, 0},
      {1.0, angles::HALF_PI, 36000000 - 5729577, 9000000},
      {1.0, -angles::HALF_PI, 36000000 - 5729577, -9000000},
      {0.0, -0.000001 * angles::RADIANS_PER_DEGREE, 36000000, 0},  // truncated toward zero
      {angles::TWO_PI - 123.45678 * angles::RADIANS_PER_DEGREE, 0.5 * angles::RADIANS_PER_DEGREE, 12345678, 50000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.ra << " " << c.dec);
    PackedRaDec packed;
    const double radec[2] = {c.ra, c.dec};
    pack_ra_dec(&packed, radec);
    // One step of slack covers where the fraction is dropped: 1 radian is 5729577.95 steps, so
    // truncating after the subtraction gives 30270422, not 30270423.
    EXPECT_NEAR(packed.ra, c.word0, 1);
    EXPECT_NEAR(packed.dec, c.word1, 1);
    double back[2];
    unpack_ra_dec(back, &packed);
    // One step is about 1.75e-7 radian, so 2e-7 allows for the fraction lost in packing.
    EXPECT_NEAR(back[0], c.ra, 2e-7);
    EXPECT_NEAR(back[1], c.dec, 2e-7);
  }
  // RA 0 and 360 degrees come back exactly.
  PackedRaDec zero{36000000, 9000000}, full{0, -9000000};
  double back[2];
  unpack_ra_dec(back, &zero);
  EXPECT_EQ(back[0], 0.0);
  EXPECT_NEAR(back[1], angles::HALF_PI, 1e-15);
  unpack_ra_dec(back, &full);
  EXPECT_NEAR(back[0], angles::TWO_PI, 1e-15);
  EXPECT_NEAR(back[1], -angles::HALF_PI, 1e-15);
  // Values beyond the words saturate instead of wrapping.
  const double wild[2] = {1e12, -1e12};
  PackedRaDec packed;
  pack_ra_dec(&packed, wild);
  // -1e12 radians is about -5.7e18 steps, far below the 32-bit range.
  EXPECT_EQ(packed.dec, INT32_MIN);
}

}  // namespace
