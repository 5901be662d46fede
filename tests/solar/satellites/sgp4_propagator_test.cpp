// The SGP4 propagator against the verification set and sets of our own
// propagated by an independent implementation, its refusals and time bounds.
#include "solar/satellites/sgp4_propagator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "solar/satellites/two_line_elements.h"

namespace {

struct VerificationCase {
  const char* line1;
  const char* line2;
  const double (*rows)[7];
  int count;
};
#include "tests/solar/satellites/sgp4_verification.inc"

struct OwnCase {
  const char* label;
  const char* line1;
  const char* line2;
  double epoch;
  const double (*rows)[7];
  int count;
};
#include "tests/solar/satellites/sgp4_own_cases.inc"

struct DeepSpaceCase {
  const char* line1;
  const char* line2;
  const double (*rows)[8];
  int count;
};
#include "tests/solar/satellites/sgp4_deep_space.inc"

constexpr double kKm = SGP4_KM_PER_EARTH_RADIUS;
constexpr double kKmPerSecond = SGP4_KM_PER_EARTH_RADIUS / 60.0;

// The distances (m, mm/s) of a propagation (Earth radii and Earth radii a
// minute) from a row's position (km) and velocity (km/s) in columns 1 to 6.
std::pair<double, double> difference_from_row(const double out[6], const double* row) {
  double dp = 0.0, dv = 0.0;
  for (int k = 0; k < 3; ++k) {
    dp += std::pow(out[k] * kKm - row[1 + k], 2);
    dv += std::pow(out[3 + k] * kKmPerSecond - row[4 + k], 2);
  }
  return {std::sqrt(dp) * 1000.0, std::sqrt(dv) * 1.0e6};
}

struct Worst {
  double position_m = 0.0;
  double velocity_mm_s = 0.0;
};

// Compares the propagation at every row, in km and km/s; returns the worst
// differences.
// Rows at or after refused_from minutes are expected to be refused.
Worst compare_rows(const char* what, const char* line1, const char* line2, const double (*rows)[7], int count,
                   double refused_from = 1e30, double later_tolerance_m = 1.0) {
  TleElements e;
  Worst worst;
  EXPECT_EQ(parse_tle(line1, line2, &e), 0) << what;
  Sgp4State state;
  EXPECT_EQ(sgp4_init(&state, &e), 0) << what;
  EXPECT_EQ(state.deep_space, 0) << what;
  for (int i = 0; i < count; ++i) {
    const double* row = rows[i];
    double out[6];
    const int result = sgp4_propagate(&state, e.epoch + row[0] / 1440.0, out);
    if (row[0] >= refused_from) {
      EXPECT_EQ(result, SGP4_BAD_ORBIT) << what << " at " << row[0];
      continue;
    }
    EXPECT_EQ(result, 0) << what << " at " << row[0];
    const auto [dp, dv] = difference_from_row(out, row);
    EXPECT_LT(dp, std::fabs(row[0]) <= 1440.0 ? 1.0 : later_tolerance_m)
        << what << " at " << row[0] << " minutes: " << dp << " m";
    worst.position_m = std::max(worst.position_m, dp);
    worst.velocity_mm_s = std::max(worst.velocity_mm_s, dv);
  }
  return worst;
}

// The near-Earth cases of the verification set: 00005, 06251, 22312, 28057,
// 28350, 28872, 29141, 29238 and 88888.  Two of them decay: the set of 28872
// has its mean perigee below the surface at its epoch (the reference
// propagates it on until the satellite's actual radius falls below one), and
// that of 29141 sinks below it after 400 minutes; both are refused from
// then on.
double refused_from(const char* line1) {
  const std::string number(line1 + 2, 5);
  if (number == "28872") return 0.0;
  if (number == "29141") return 420.0;
  return 1e30;
}

TEST(Sgp4, VerificationCasesWithinOneMetre) {
  Worst all;
  int rows = 0;
  for (const VerificationCase& c : kVerificationCases) {
    Worst w = compare_rows(c.line1, c.line1, c.line2, c.rows, c.count, refused_from(c.line1));
    all.position_m = std::max(all.position_m, w.position_m);
    all.velocity_mm_s = std::max(all.velocity_mm_s, w.velocity_mm_s);
    rows += c.count;
    EXPECT_LT(w.velocity_mm_s, 1.0) << c.line1;
  }
  EXPECT_EQ(std::size(kVerificationCases), 9u);
  std::printf("verification: %d rows, worst %.4f m, %.4f mm/s\n", rows, all.position_m, all.velocity_mm_s);
}

// Within a day of the epoch to 1 m.  Later, for the lowest perigees, the
// strong drag magnifies the last digits of the two programs' constants
// (their square root of GM differs in the tenth digit): 10 m, 10 mm/s.
TEST(Sgp4, OwnCasesAgreeWithAnIndependentPropagator) {
  for (const OwnCase& c : kOwnCases) {
    Worst w = compare_rows(c.label, c.line1, c.line2, c.rows, c.count, 1e30, 10.0);
    EXPECT_LT(w.velocity_mm_s, 10.0) << c.label;
    TleElements e;
    ASSERT_EQ(parse_tle(c.line1, c.line2, &e), 0);
    EXPECT_NEAR(e.epoch, c.epoch, 1e-8) << c.label;
  }
}

TleElements own_elements(const char* label) {
  for (const OwnCase& c : kOwnCases)
    if (std::string(c.label) == label) {
      TleElements e;
      EXPECT_EQ(parse_tle(c.line1, c.line2, &e), 0);
      return e;
    }
  ADD_FAILURE() << label;
  return {};
}

TEST(Sgp4, PerigeeBandsChooseTheDragModel) {
  struct Case {
    const char* label;
    double isimp;
  };
  const Case cases[] = {
      {"perigee 400 km", 0.0}, {"perigee 190 km", 1.0}, {"perigee 130 km", 1.0}, {"perigee 90 km", 1.0}};
  for (const Case& c : cases) {
    TleElements e = own_elements(c.label);
    Sgp4State s;
    ASSERT_EQ(sgp4_init(&s, &e), 0);
    EXPECT_EQ(s.isimp, c.isimp) << c.label;
    if (c.isimp == 1.0) EXPECT_EQ(s.d2, 0.0) << c.label;
    else EXPECT_NE(s.d2, 0.0) << c.label;
  }
}

TEST(Sgp4, CircularOrbitGivesFiniteResults) {
  for (double eccentricity : {0.0, 1e-7, 5e-5}) {
    TleElements e = own_elements("circular");
    e.eccentricity = eccentricity;
    Sgp4State s;
    ASSERT_EQ(sgp4_init(&s, &e), 0);
    EXPECT_EQ(s.xmcof, 0.0);
    EXPECT_EQ(s.omgcof, 0.0);
    for (double t : {0.0, 100.0, 5000.0}) {
      double out[6];
      ASSERT_EQ(sgp4_propagate_minutes(&s, t, out), 0) << eccentricity << " " << t;
      const double r = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]) * kKm;
      EXPECT_NEAR(r, 6378.135 + 400.0, 60.0) << eccentricity << " " << t;
    }
  }
}

// The deep-space sets of the verification set (those of the sample file)
// over their test spans, against the independent propagator, which
// refuses some moments of two of them (a mean motion that makes the
// eccentricity leave 0..1).  Measured worst: 0.0008 m, 0.0001 mm/s.
TEST(Sgp4, DeepSpaceCasesWithinOneMetre) {
  double worst_m = 0.0, worst_mm_s = 0.0;
  int rows = 0;
  for (const DeepSpaceCase& c : kDeepSpaceCases) {
    TleElements e;
    ASSERT_EQ(parse_tle(c.line1, c.line2, &e), 0) << c.line1;
    Sgp4State state;
    ASSERT_EQ(sgp4_init(&state, &e), 0) << c.line1;
    EXPECT_EQ(state.deep_space, 1) << c.line1;
    for (int i = 0; i < c.count; ++i) {
      const double* row = c.rows[i];
      double out[6];
      const int result = sgp4_propagate_minutes(&state, row[0], out);
      if (row[7] != 0.0) {
        EXPECT_NE(result, 0) << c.line1 << " at " << row[0];
        continue;
      }
      ASSERT_EQ(result, 0) << c.line1 << " at " << row[0];
      const auto [dp, dv] = difference_from_row(out, row);
      EXPECT_LT(dp, 1.0) << c.line1 << " at " << row[0] << " minutes: " << dp << " m";
      EXPECT_LT(dv, 1.0) << c.line1 << " at " << row[0] << " minutes: " << dv << " mm/s";
      worst_m = std::max(worst_m, dp);
      worst_mm_s = std::max(worst_mm_s, dv);
      ++rows;
    }
  }
  std::printf("deep space: %d rows, worst %.4f m, %.4f mm/s\n", rows, worst_m, worst_mm_s);
}

// The resonance integration goes on from where the last propagation of
// the state stopped: moments in any order give what a fresh state gives.
TEST(Sgp4, ResonanceIntegrationDoesNotDependOnTheOrderOfMoments) {
  for (const DeepSpaceCase& c : kDeepSpaceCases) {
    TleElements e;
    ASSERT_EQ(parse_tle(c.line1, c.line2, &e), 0);
    Sgp4State kept;
    ASSERT_EQ(sgp4_init(&kept, &e), 0);
    if (kept.deep.resonance == 0) continue;
    for (double t : {4000.0, 1500.0, -3000.0, 9000.0, 719.0, 721.0, -100.0, 20000.0, 0.0}) {
      Sgp4State fresh;
      sgp4_init(&fresh, &e);
      double a[6], b[6];
      const int ra = sgp4_propagate_minutes(&kept, t, a);
      const int rb = sgp4_propagate_minutes(&fresh, t, b);
      ASSERT_EQ(ra, rb) << c.line1 << " at " << t;
      for (int k = 0; k < 6; ++k) EXPECT_EQ(a[k], b[k]) << c.line1 << " at " << t;
    }
  }
}

TEST(Sgp4, HighEccentricityAndGeostationarySetsTakeTheDeepSpaceTerms) {
  TleElements e = own_elements("polar");
  e.eccentricity = 0.7;
  e.mean_motion = 2.0 * 2.0 * 3.141592653589793 / 1440.0;  // 12-hour orbit
  Sgp4State s;
  ASSERT_EQ(sgp4_init(&s, &e), 0);
  EXPECT_EQ(s.deep_space, 1);
  EXPECT_EQ(s.deep.resonance, 2);
  const double a = std::pow(0.0743669161 / e.mean_motion, 2.0 / 3.0);
  for (double t = 0.0; t < 720.0; t += 30.0) {
    double out[6];
    ASSERT_EQ(sgp4_propagate_minutes(&s, t, out), 0) << t;
    const double r = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    EXPECT_GT(r, a * 0.3 * 0.99);
    EXPECT_LT(r, a * 1.7 * 1.01);
  }
  e.eccentricity = 0.0002;
  e.inclination = 0.0001;
  e.mean_motion = 1.0027 * 2.0 * 3.141592653589793 / 1440.0;
  ASSERT_EQ(sgp4_init(&s, &e), 0);
  EXPECT_EQ(s.deep.resonance, 1);
  double out[6];
  ASSERT_EQ(sgp4_propagate_minutes(&s, 720.0, out), 0);
  EXPECT_NEAR(std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]) * kKm, 42164.0, 30.0);
}

TEST(Sgp4, RefusesSetsThatCannotBePropagated) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    double TleElements::*field;
    double value;
  };
  const Case cases[] = {
      {"mean motion 0", &TleElements::mean_motion, 0.0},
      {"negative mean motion", &TleElements::mean_motion, -0.06},
      {"NaN mean motion", &TleElements::mean_motion, nan},
      {"NaN eccentricity", &TleElements::eccentricity, nan},
      {"eccentricity 1", &TleElements::eccentricity, 1.0},
      {"NaN drag term", &TleElements::bstar, nan},
      {"infinite inclination", &TleElements::inclination, std::numeric_limits<double>::infinity()},
      {"NaN epoch", &TleElements::epoch, nan},
  };
  for (const Case& c : cases) {
    TleElements e = own_elements("circular");
    e.*c.field = c.value;
    Sgp4State s;
    EXPECT_EQ(sgp4_init(&s, &e), SGP4_BAD_ORBIT) << c.what;
    double out[6] = {1, 1, 1, 1, 1, 1};
    EXPECT_EQ(sgp4_propagate(&s, 2460400.0, out), SGP4_BAD_ORBIT) << c.what;
    for (double v : out) EXPECT_EQ(v, 0.0) << c.what;
  }
}

TEST(Sgp4, DecayedOrbitIsRefused) {
  // Perigee below the surface from the start.
  TleElements e = own_elements("perigee 90 km");
  e.eccentricity = 0.2;
  Sgp4State s;
  sgp4_init(&s, &e);
  double out[6];
  EXPECT_EQ(sgp4_propagate_minutes(&s, 0.0, out), SGP4_BAD_ORBIT);
  // A decaying orbit is propagated until the drag brings its mean perigee
  // down to the surface, and refused from then on.
  e = own_elements("decaying");
  ASSERT_EQ(sgp4_init(&s, &e), 0);
  EXPECT_EQ(sgp4_propagate_minutes(&s, 0.0, out), 0);
  double first_refusal = -1.0;
  for (double t = 0.0; t < 20000.0 && first_refusal < 0.0; t += 10.0)
    if (sgp4_propagate_minutes(&s, t, out) != 0) first_refusal = t;
  EXPECT_GT(first_refusal, 0.0);
  EXPECT_EQ(sgp4_propagate_minutes(&s, first_refusal + 1000.0, out), SGP4_BAD_ORBIT);
}

// Set 16925 of the sample element file dips below the Earth's surface at a
// perigee some 38 days after its epoch: refused as decayed from the minute
// python3-sgp4 reports it decayed (tools/sgp4-reference/decay_times.py),
// placed the minute before.
TEST(Sgp4, DecayedWhereTheReferenceModelFindsItDecayed) {
  TleElements e;
  ASSERT_EQ(parse_tle("1 16925U 86065D   06151.67415771  .02550794 -30915-6  18784-3 0  4486",
                      "2 16925  62.0906 295.0239 5596327 245.1593  47.9690  4.88511875148616", &e),
            0);
  Sgp4State s;
  ASSERT_EQ(sgp4_init(&s, &e), 0);
  struct Case {
    double minutes;
    int error;  // of the reference: 6 decayed
  } cases[] = {
      {54377.0, 0},
      {54378.0, 6},
  };
  for (const Case& c : cases) {
    double out[6];
    EXPECT_EQ(sgp4_propagate_minutes(&s, c.minutes, out), c.error == 6 ? SGP4_DECAYED : SGP4_OK) << c.minutes;
  }
}

TEST(Sgp4, TimeBoundsAreInclusive) {
  TleElements e = own_elements("circular");
  e.epoch = 2459946.0;
  e.bstar = 0.0;
  e.ndot2 = 0.0;
  Sgp4State s;
  ASSERT_EQ(sgp4_init(&s, &e), 0);
  double out[6];
  const double step = 1.0 / 1440.0;
  struct Case {
    double jd;
    int result;
  };
  const Case cases[] = {
      {e.epoch + 3652.5, 0},
      {e.epoch - 3652.5, 0},
      {e.epoch + 3652.5 + step, SGP4_TIME_OUT_OF_RANGE},
      {e.epoch - 3652.5 - step, SGP4_TIME_OUT_OF_RANGE},
      {e.epoch + 3652.5 - step, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(sgp4_propagate(&s, c.jd, out), c.result) << c.jd - e.epoch;

  // Nothing before 1957 November 4.0.
  e.epoch = 2436146.5 + 10.0;
  ASSERT_EQ(sgp4_init(&s, &e), 0);
  EXPECT_EQ(sgp4_propagate(&s, 2436146.5, out), 0);
  EXPECT_EQ(sgp4_propagate(&s, 2436146.5 - step, out), SGP4_TIME_OUT_OF_RANGE);
  EXPECT_EQ(out[0], 0.0);
}

}  // namespace
