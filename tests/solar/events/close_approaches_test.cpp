// Close approaches of a selected pair: the pair and its period, the
// refinement, the eclipse elements against published ones, and the stepper
// from event to event.
#include "solar/events/close_approaches.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

#include "engine/text/remarks.h"
#include "ephix/angles.h"
#include "solar/events/solar_eclipse.h"
#include "solar/minor_bodies/comet_elements.h"
#include "tests/solar/events/eclipse_fixture.h"

namespace {

using solar_testing::EclipseTest;

constexpr double kSecond = 1.0 / 86400.0;
constexpr double kDegree = angles::RADIANS_PER_DEGREE;

// ---------------------------------------------------------------- the pair

TEST(ApproachPair, ClassesUsablePairsAndPeriods) {
  struct Case {
    int kinds[2];
    int numbers[2];
    int home;
    int usable;
    double period;
  };
  const Case cases[] = {
      {{FOUND_BODY, FOUND_BODY}, {BODY_SUN, BODY_MOON}, BODY_EARTH, 1, 29.5},
      {{FOUND_BODY, FOUND_BODY}, {BODY_MOON, BODY_SUN}, BODY_EARTH, 1, 29.5},
      {{FOUND_TYCHO_STAR, FOUND_BODY}, {5, BODY_MOON}, BODY_EARTH, 1, 27.3},
      {{FOUND_BODY, FOUND_BODY}, {BODY_SUN, 1}, BODY_EARTH, 1, 115.8774771},
      {{FOUND_BODY, FOUND_BODY}, {2, BODY_SUN}, BODY_EARTH, 1, 583.9213611},
      // Two planets: refined, but no stepping.
      {{FOUND_BODY, FOUND_BODY}, {5, 6}, BODY_EARTH, 1, 0.0},
      {{FOUND_ASTEROID, FOUND_BODY}, {4, BODY_SUN}, BODY_EARTH, 1, 0.0},
      // Seen from Mars nothing is stepped.
      {{FOUND_BODY, FOUND_BODY}, {BODY_SUN, BODY_MOON}, 4, 1, 0.0},
      // The same planet twice, two fixed objects, two minor objects and an
      // object that is no object.
      {{FOUND_BODY, FOUND_BODY}, {5, 5}, BODY_EARTH, 0, 0.0},
      {{FOUND_TYCHO_STAR, FOUND_GSC_STAR}, {5, 5}, BODY_EARTH, 0, 0.0},
      {{FOUND_TYCHO_STAR, FOUND_TYCHO_STAR}, {5, 5}, BODY_EARTH, 0, 0.0},
      {{FOUND_ASTEROID, FOUND_COMET}, {4, -1}, BODY_EARTH, 0, 0.0},
      {{FOUND_ARTIFICIAL_SATELLITE, FOUND_BODY}, {0, BODY_MOON}, BODY_EARTH, 1, 27.3},
      {{FOUND_OVERLAY_ELEMENT, FOUND_BODY}, {0, BODY_MOON}, BODY_EARTH, 0, 0.0},
  };
  for (const Case& c : cases) {
    ChartInfo chart{};
    chart.home_body = c.home;
    chart.selected_kinds = {c.kinds[0], c.kinds[1]};
    chart.selected_numbers = {c.numbers[0], c.numbers[1]};
    EXPECT_EQ(check_approach_pair(&chart), c.usable) << c.kinds[0] << " " << c.kinds[1];
    EXPECT_EQ(get_approach_period(&chart), c.period) << c.kinds[0] << " " << c.numbers[1];
  }
  EXPECT_EQ(get_approach_class(FOUND_ARTIFICIAL_SATELLITE), APPROACH_MINOR);
  EXPECT_EQ(get_approach_class(9999), APPROACH_FIXED);
  EXPECT_EQ(get_approach_class(FOUND_ECLIPSE_MAP_POINT), APPROACH_UNUSABLE);
}

TEST(ApproachPair, AFixedObjectKeepsItsPlaceAtTheFixedDistance) {
  ChartInfo chart{};
  double place[2] = {1.25, 0.5};
  double distance = 0.0;
  EXPECT_EQ(get_approach_object_loc(&chart, 2451545.0, FOUND_TYCHO_STAR, 7, place, &distance), -1);
  EXPECT_EQ(place[0], 1.25);
  EXPECT_EQ(place[1], 0.5);
  EXPECT_EQ(distance, APPROACH_FIXED_DISTANCE);
}

TEST(ApproachShadow, TheConeReachesTheEarthOnlyNearTheLine) {
  // The Moon (1737.4 km at 384400 km) before the Sun (696000 km at 1 AU):
  // the penumbra is 3530 km wide at the Earth, so it touches the Earth
  // (6378 km) while the Moon is less than about 9900 km off the line.
  const double km = 1.0 / 149597870.0;
  const double moon = 1737.4 * km, sun = 696000.0 * km, dm = 384400.0 * km, ds = 1.0;
  const double earth = 6378.135 * km;
  for (const double first_is_moon : {1.0, 0.0}) {
    auto cone = [&](double offset_km, int outer) {
      const double sep = offset_km / 384400.0;
      return first_is_moon ? shadow_cone_distance(moon, sun, dm, ds, sep, outer)
                           : shadow_cone_distance(sun, moon, ds, dm, sep, outer);
    };
    EXPECT_LT(cone(0.0, 1), 0.0);
    EXPECT_LT(cone(9000.0, 1), earth);
    EXPECT_GT(cone(11000.0, 1), earth);
    // The umbra's inner cone is narrower: it misses from a smaller offset.
    EXPECT_LT(cone(5000.0, 0), earth);
    EXPECT_GT(cone(7000.0, 0), earth);
  }
}

TEST(ApproachCubic, FourSamplesThreeHoursApartGiveTheirCubic) {
  auto f = [](double t) { return 0.25 - 0.5 * t + 0.03 * t * t - 0.002 * t * t * t; };
  double c[4];
  EXPECT_EQ(fit_cubic_4(f(-3.0), f(-1.0), f(1.0), f(3.0), c), 0);
  EXPECT_NEAR(c[0], 0.25, 1e-14);
  EXPECT_NEAR(c[1], -0.5, 1e-14);
  EXPECT_NEAR(c[2], 0.03, 1e-14);
  EXPECT_NEAR(c[3], -0.002, 1e-14);
}

TEST(ApproachShadow, APerfectlyCentralAxisTouchesTheEarth) {
  BesselianElements e{};
  // The axis through the Earth's centre at t0, moving east.
  e.poly[BESSEL_ROW_X][1] = 0.5;
  e.poly[BESSEL_ROW_L1][0] = 0.54;
  e.poly[BESSEL_ROW_L2][0] = -0.01;
  EXPECT_EQ(classify_shadow_on_earth(&e), 3);
  // Far off the Earth: neither cone touches it.
  e.poly[BESSEL_ROW_Y][0] = 1.6;
  EXPECT_EQ(classify_shadow_on_earth(&e), 0);
  // Past the umbra's reach, inside the penumbra's.
  e.poly[BESSEL_ROW_Y][0] = 1.3;
  EXPECT_EQ(classify_shadow_on_earth(&e), 1);
}

TEST_F(EclipseTest, BodyRadiiFromTheTableTheDiameterFileAndTheMagnitude) {
  // Record 1 of "asteroid\magetal.dat" holds Ceres' 939.4 km; record 2 no
  // diameter, so its H of the current orbit record gives the size.
  std::string records(3 * 74, ' ');
  records.replace(58, 6, "939.40");
  records.replace(74 + 58, 6, "  n/a ");
  root_.write("data/asteroid/magetal.dat", records);
  const OrbitElements kept = current_orbit;
  current_orbit.abs_magnitude = 15.6;
  current_orbit.kind = 1;
  const double km = 1.0 / 149597870.0;
  struct Case {
    int type;
    long number;
    double radius_km;
  };
  const Case cases[] = {
      {FOUND_BODY, BODY_MOON, 1737.4},
      {FOUND_BODY, BODY_SUN, 695992.0},
      {FOUND_ASTEROID, 1, 469.7},
      // H 15.6: a diameter of 5 km.
      {FOUND_ASTEROID, 2, 2.5},
      {FOUND_ASTEROID, 9, 2.5},
      {FOUND_COMET, -1, 2.5},
      {FOUND_TYCHO_STAR, 3, 0.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(get_approach_body_radius(c.type, c.number) / km, c.radius_km, 1e-6 * c.radius_km + 1e-9)
        << c.type << " " << c.number;
  // A comet whose brightness follows the comet law: a 5 km nucleus.
  current_orbit.kind = 0;
  EXPECT_NEAR(get_approach_body_radius(FOUND_COMET, -1) / km, 5.0, 1e-6);
  current_orbit = kept;
}

// ---------------------------------------------------------------- refinement

TEST_F(EclipseTest, TheSameBodyTwiceDoesNotMoveAndTheDateIsKept) {
  select(FOUND_BODY, 5, FOUND_BODY, 5);
  double r[APPROACH_RESULT_SIZE];
  const double jd = ut(2024, 1, 1);
  EXPECT_EQ(refine_close_approach(chart_.get(), jd, r), -1);
  EXPECT_EQ(LAST_REFINED_APPROACH_JD, jd);
}

TEST_F(EclipseTest, JupiterAndSaturnMeetAtTheGreatConjunctionOf2020) {
  // 2020 December 21, 18 h UT: 6.1' apart (Meeus, Mathematical Astronomy
  // Morsels V; the conjunction in right ascension fell at 13:30 UT).
  select(FOUND_BODY, 5, FOUND_BODY, 6);
  chart_->geocentric = 1;
  double r[APPROACH_RESULT_SIZE];
  ASSERT_EQ(refine_close_approach(chart_.get(), ut(2020, 12, 10), r), 0);
  EXPECT_NEAR(r[APPROACH_TIME], ut(2020, 12, 21, 18), 0.3);
  EXPECT_NEAR(r[APPROACH_SEPARATION] / angles::RADIANS_PER_ARCMINUTE, 6.1, 0.2);
  EXPECT_EQ(LAST_REFINED_APPROACH_JD, r[APPROACH_TIME]);
  EXPECT_NEAR(r[APPROACH_FIRST_DISTANCE], 5.9, 0.1);
  EXPECT_NEAR(r[APPROACH_SECOND_DISTANCE], 10.9, 0.1);
  // Two planets with no Sun or Moon make no eclipse stepping.
  EXPECT_EQ(find_next_approach(chart_.get(), 0), -1);
}

// The search forward from the chart's time: the first least separation
// after it, against an independent ephemeris, never one behind it, and
// from there the one after.
TEST_F(EclipseTest, TheSearchGoesForwardToTheNextLeastSeparation) {
  struct Case {
    int first, second;
    double start, least, arcminutes, flat_days;
  };
  static const Case kCases[] = {
#include "tests/solar/events/approach_reference.inc"
  };
  chart_->geocentric = 1;
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.first) + " with " + std::to_string(c.second));
    select(FOUND_BODY, c.first, FOUND_BODY, c.second);
    double r[APPROACH_RESULT_SIZE];
    ASSERT_EQ(find_close_approach_after(chart_.get(), c.start, r), 0);
    // The separation agrees to 0.25 arcminute (worst measured 0.21', Jupiter
    // and Saturn 116 degrees apart); the time to 1.5 minutes (worst 0.86,
    // Mars and Jupiter) or, for a flat least, within the days the
    // separation stays within 0.02' of it (Jupiter and Saturn: 64 minutes off).
    EXPECT_NEAR(r[APPROACH_TIME], c.least, std::max(1.5 / 1440.0, c.flat_days));
    EXPECT_NEAR(r[APPROACH_SEPARATION] / angles::RADIANS_PER_ARCMINUTE, c.arcminutes, 0.25);
    // Standing at the event, the search goes on to a later one.
    double next[APPROACH_RESULT_SIZE];
    ASSERT_EQ(find_close_approach_after(chart_.get(), r[APPROACH_TIME], next), 0);
    EXPECT_GT(next[APPROACH_TIME], r[APPROACH_TIME] + 0.5);
  }
  // Two bodies that do not move against each other meet nowhere.
  select(FOUND_BODY, 5, FOUND_BODY, 5);
  double r[APPROACH_RESULT_SIZE];
  EXPECT_EQ(find_close_approach_after(chart_.get(), ut(2026, 12, 25), r), -1);
}

// ---------------------------------------------------------------- elements

// Published elements of the total eclipse of 2024 April 8 (F. Espenak,
// NASA eclipse web site, polynomial Besselian elements): t0 = 18:00 TD,
// t in hours.
double published_2024(int row, double t) {
  static const double kRows[8][3] = {
      {-0.318244, 0.5117116, 0.0000326}, {0.219764, 0.2709589, -0.0000595}, {7.58620, 0.014844, -0.000002},
      {89.59122, 15.004084, 0.0},       {0.535814, 0.0000618, -0.0000128}, {-0.010272, 0.0000615, -0.0000127},
      {0.0046683, 0.0, 0.0},            {0.0046450, 0.0, 0.0}};
  static const double kCubic[8] = {-0.0000085, -0.0000047, 0, 0, 0, 0, 0, 0};
  return kRows[row][0] + t * (kRows[row][1] + t * (kRows[row][2] + t * kCubic[row]));
}

TEST_F(EclipseTest, TheElementsOf2024AprilEightAreThePublishedOnes) {
  select_sun_and_moon();
  chart_->jd = ut(2024, 4, 1);
  ASSERT_EQ(compute_approach_elements(chart_.get(), ut(2024, 4, 8, 12)), 0);
  const BesselianElements* e = chart_->eclipse_elements;
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(chart_->geocentric, 0) << "the observer's place is put back";
  EXPECT_EQ(e->unknown_rows, 0);
  const double td0 = ut(2024, 4, 8, 18);
  // The published elements are in dynamical time; ours in UT from t0: the
  // same instants are compared.
  for (double t = -2.0; t <= 2.0; t += 1.0) {
    double v[EVALUATED_ELEMENT_COUNT];
    eval_besselian_elements(v, e, ut_of_td(td0 + t / 24.0));
    EXPECT_NEAR(v[BESSEL_X], published_2024(0, t), 5e-4) << t;
    EXPECT_NEAR(v[BESSEL_Y], published_2024(1, t), 5e-4) << t;
    EXPECT_NEAR(v[BESSEL_D] / kDegree, published_2024(2, t), 1e-4) << t;
    // The published hour angle is reckoned in dynamical time: less the
    // Earth's turn during delta T it is ours.
    const double ephemeris_turn = 0.00417807 * ephix::delta_t(td0);
    EXPECT_NEAR(v[BESSEL_MU] / kDegree, published_2024(3, t) - ephemeris_turn, 3e-3) << t;
    EXPECT_NEAR(v[BESSEL_TAN_F1], published_2024(6, t), 1e-6) << t;
    EXPECT_NEAR(v[BESSEL_TAN_F2], published_2024(7, t), 1e-6) << t;
  }
  // The cone radii: the published ones take the Moon's radius as 0.272488
  // (penumbra) and 0.272281 (umbra) Earth radii, ours as 1737.92 and
  // 1736.60 km, so the parts that come of the geometry (z tan f) are
  // compared, and the radii within what the two radii make.
  const double penumbral_k = 1.1617290843378985e-05 * 23454.779920164812;
  const double umbral_k = 1.160846535020853e-05 * 23454.779920164812;
  double v[EVALUATED_ELEMENT_COUNT];
  eval_besselian_elements(v, e, ut_of_td(td0));
  EXPECT_NEAR(v[BESSEL_L1] - penumbral_k, published_2024(4, 0.0) - 0.272488, 1e-5);
  EXPECT_NEAR(v[BESSEL_L2] + umbral_k, published_2024(5, 0.0) + 0.272281, 1e-5);
  EXPECT_NEAR(v[BESSEL_L1], published_2024(4, 0.0), 2e-5);
  EXPECT_NEAR(v[BESSEL_L2], published_2024(5, 0.0), 2e-5);
  EXPECT_EQ(classify_shadow_on_earth(e), 3);
}

TEST_F(EclipseTest, TheHourAngleStaysContinuousAcrossAFullTurn) {
  // The annular eclipse of 2021 June 10, greatest at 10:41:54 UT (NASA):
  // the axis crosses Greenwich's meridian within the elements' span.
  select_sun_and_moon();
  ASSERT_EQ(compute_approach_elements(chart_.get(), ut(2021, 6, 10, 10)), 0);
  const BesselianElements* e = chart_->eclipse_elements;
  EXPECT_NEAR(e->t0, ut(2021, 6, 10, 10, 41, 54), 30 * kSecond);
  double before[EVALUATED_ELEMENT_COUNT], after[EVALUATED_ELEMENT_COUNT];
  eval_besselian_elements(before, e, e->t0 - 3.0 / 24.0);
  eval_besselian_elements(after, e, e->t0 + 3.0 / 24.0);
  EXPECT_NEAR((after[BESSEL_MU] - before[BESSEL_MU]) / kDegree, 90.0, 0.1);
  EXPECT_LT(before[BESSEL_MU], angles::TWO_PI);
  EXPECT_GT(after[BESSEL_MU], angles::TWO_PI);
  // Annular: the umbral cone ends before the fundamental plane.
  EXPECT_GT(e->poly[BESSEL_ROW_L2][0], 0.0);
}

TEST_F(EclipseTest, GreatestEclipseIsThePublishedOne) {
  // Greatest eclipse (NASA): 2017 August 21 18:26:40 TD, 2024 April 8
  // 18:18:29 TD; in UT with our delta T.
  const double cases[] = {ut(2017, 8, 21, 18, 26, 40), ut(2024, 4, 8, 18, 18, 29)};
  for (const double td : cases) {
    select_sun_and_moon();
    ASSERT_EQ(compute_approach_elements(chart_.get(), td - 1.0), 0);
    EXPECT_NEAR(chart_->eclipse_elements->t0, ut_of_td(td), 30 * kSecond);
  }
}

TEST_F(EclipseTest, ACentralOnlySearchRefusesAPartialEclipse) {
  // 2022 October 25: a partial eclipse only.
  select_sun_and_moon();
  ASSERT_EQ(compute_approach_elements(chart_.get(), ut(2022, 10, 25, 11)), 0);
  EXPECT_EQ(classify_shadow_on_earth(chart_->eclipse_elements), 1);
  free_elements();
  chart_->eclipse_flag = 2;
  EXPECT_EQ(compute_approach_elements(chart_.get(), ut(2022, 10, 25, 11)), -1);
  EXPECT_EQ(chart_->eclipse_elements, nullptr);
  // A new Moon without an eclipse gives none either.
  chart_->eclipse_flag = 0;
  EXPECT_EQ(compute_approach_elements(chart_.get(), ut(2024, 5, 8, 3)), -1);
}

// ---------------------------------------------------------------- the stepper

TEST_F(EclipseTest, TheSearchFindsTheEclipseForwardsAndBackwards) {
  select_sun_and_moon();
  const double greatest = ut_of_td(ut(2024, 4, 8, 18, 18, 29));
  chart_->jd = ut(2024, 3, 25);
  ASSERT_EQ(find_next_approach(chart_.get(), 0), 0);
  EXPECT_NEAR(chart_->jd, greatest, 30 * kSecond);
  chart_->jd = ut(2024, 4, 20);
  ASSERT_EQ(find_next_approach(chart_.get(), 1), 0);
  EXPECT_NEAR(chart_->jd, greatest, 30 * kSecond);
  // Standing at the eclipse, "next" is the next one: the annular eclipse of
  // 2024 October 2, greatest at 18:45 UT; "previous" the one of 2023
  // October 14, greatest at 18:00 UT.
  ASSERT_EQ(find_next_approach(chart_.get(), 0), 0);
  EXPECT_NEAR(chart_->jd, ut(2024, 10, 2, 18, 45), 300 * kSecond);
  chart_->jd = greatest;
  ASSERT_EQ(find_next_approach(chart_.get(), 1), 0);
  EXPECT_NEAR(chart_->jd, ut(2023, 10, 14, 18, 0), 300 * kSecond);
}

TEST_F(EclipseTest, TheCentralOnlySearchSkipsThePartialEclipseOf2022October) {
  select_sun_and_moon();
  chart_->jd = ut(2022, 10, 1);
  ASSERT_EQ(find_next_approach(chart_.get(), 0), 0);
  EXPECT_NEAR(chart_->jd, ut(2022, 10, 25, 11), 0.05);
  chart_->jd = ut(2022, 10, 1);
  chart_->eclipse_flag = 2;
  ASSERT_EQ(find_next_approach(chart_.get(), 0), 0);
  // The hybrid eclipse of 2023 April 20, greatest at 04:16 UT.
  EXPECT_NEAR(chart_->jd, ut(2023, 4, 20, 4, 16), 300 * kSecond);
}

TEST_F(EclipseTest, TheSunWithMercuryOrVenusStepsToTheTransits) {
  // Greatest transit (NASA): Mercury 2016 May 9 14:57 UT and 2019 November
  // 11 15:20 UT; Venus 2004 June 8 08:20 UT and 2012 June 6 01:29 UT.  The
  // conjunctions between them pass the Sun's disc, and the search steps
  // back as it stepped forward (never to a superior conjunction).
  struct Case {
    int planet;
    double start, first, second;
  };
  const Case cases[] = {
      {1, ut(2016, 1, 1), ut(2016, 5, 9, 14, 57), ut(2019, 11, 11, 15, 20)},
      {2, ut(2004, 1, 1), ut(2004, 6, 8, 8, 20), ut(2012, 6, 6, 1, 29)},
  };
  for (const Case& c : cases) {
    select(FOUND_BODY, BODY_SUN, FOUND_BODY, c.planet);
    chart_->jd = c.start;
    ASSERT_EQ(find_next_approach(chart_.get(), 0), 0) << c.planet;
    EXPECT_NEAR(chart_->jd, c.first, 300 * kSecond) << c.planet;
    ASSERT_EQ(find_next_approach(chart_.get(), 0), 0) << c.planet;
    EXPECT_NEAR(chart_->jd, c.second, 300 * kSecond) << c.planet;
    ASSERT_EQ(find_next_approach(chart_.get(), 1), 0) << c.planet;
    EXPECT_NEAR(chart_->jd, c.first, 300 * kSecond) << c.planet;
  }
}

TEST_F(EclipseTest, APlaceThatSeesNothingRejectsTheEvent) {
  // Only events seen at the chart centre: the 2024 eclipse is not seen from
  // Australia (30 S 135 E: east longitude, as the map holds it), so the
  // search goes on to a later one.
  select_sun_and_moon();
  chart_->projection.centre_ra = 135.0 * kDegree;
  chart_->projection.centre_dec = -30.0 * kDegree;
  chart_->eclipse_flag = 1;
  chart_->jd = ut(2024, 3, 25);
  ASSERT_EQ(find_next_approach(chart_.get(), 0), 0);
  EXPECT_GT(chart_->jd, ut(2024, 4, 10));
  // At the central line in Mexico it is taken.
  chart_->projection.centre_ra = -104.1 * kDegree;
  chart_->projection.centre_dec = 25.3 * kDegree;
  chart_->jd = ut(2024, 3, 25);
  ASSERT_EQ(find_next_approach(chart_.get(), 0), 0);
  EXPECT_NEAR(chart_->jd, ut(2024, 4, 8, 18, 17), 0.01);
}

TEST_F(EclipseTest, APairThatNeverMeetsEndsAtTheSpanOfTheTheories) {
  // The Moon never comes near a star 60 degrees north.
  select(FOUND_TYCHO_STAR, 1, FOUND_BODY, BODY_MOON);
  chart_->selected_positions[0] = {-1.0, 60.0 * kDegree};
  BesselianElements kept{};
  kept.t0 = 2451545.0;
  chart_->eclipse_elements = static_cast<BesselianElements*>(MUST_CALLOC(sizeof(BesselianElements)));
  *chart_->eclipse_elements = kept;
  const auto start = std::chrono::steady_clock::now();
  for (const int backwards : {0, 1}) {
    chart_->jd = backwards ? APPROACH_EARLIEST_JD + 3 * 365.25 : APPROACH_LATEST_JD - 3 * 365.25;
    const double jd = chart_->jd;
    EXPECT_EQ(find_next_approach(chart_.get(), backwards), -1);
    EXPECT_EQ(chart_->jd, jd);
    // The elements the chart held are kept.
    ASSERT_NE(chart_->eclipse_elements, nullptr);
    EXPECT_EQ(chart_->eclipse_elements->t0, kept.t0);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

int stop_at_once(ChartInfo* chart) { return chart ? 1 : 0; }

TEST_F(EclipseTest, AnAbortedSearchChangesNothing) {
  select_sun_and_moon();
  chart_->abort_callback = stop_at_once;
  chart_->jd = ut(2024, 3, 25);
  EXPECT_EQ(find_next_approach(chart_.get(), 0), -1);
  EXPECT_EQ(chart_->jd, ut(2024, 3, 25));
  EXPECT_EQ(chart_->eclipse_elements, nullptr);
}

}  // namespace
