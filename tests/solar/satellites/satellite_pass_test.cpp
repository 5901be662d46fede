// Passes of artificial satellites: rise, culmination, set and shadow changes
// against an independent tool, orbits that never or always stay up, the pass
// lines with their links, the pass list of one satellite and the pass search
// over an element file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/chart/chart.h"
#include "engine/runtime/heap.h"
#include "engine/text/remarks.h"
#include "ephix/angles.h"
#include "solar/minor_bodies/comet_elements.h"
#include "solar/satellites/artificial_satellites.h"
#include "solar/satellites/satellite_passes.h"
#include "solar/satellites/sgp4_propagator.h"
#include "solar/satellites/two_line_elements.h"
#include "tests/solar/satellites/ut1_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

struct PassCase {
  const char* name;
  const char* line1;
  const char* line2;
  double latitude_deg;
  double longitude_deg;
  double rise, culmination, set;
  double culmination_altitude_deg;
  double shadow[2];
  int entering[2];
};
#include "tests/solar/satellites/pass_reference.inc"

struct DayPassCase {
  double latitude_deg, longitude_deg, height_m;
  const char* name;
  const char* line1;
  const char* line2;
  double from, to;  // the day searched
  double rise, set, culmination, culmination_altitude_deg;
  int rises_before, sets_after;  // the rise before the day, the set after it
};
#include "tests/solar/satellites/pass_day_reference.inc"

constexpr double kSecond = 1.0 / 86400.0;
constexpr double kMinute = 1.0 / 1440.0;

// The signed differences (s) of one quantity from the reference: every one
// within the tolerance, which stands just above the worst measured, and
// tight enough that a bias of a tenth of the former tolerance of 2 s on
// every value (either way) would fail it.
struct Agreement {
  std::vector<double> differences;
  double worst() const {
    double w = 0.0;
    for (double d : differences) w = std::max(w, std::fabs(d));
    return w;
  }
  void expect_within(const char* what, double tolerance_s, double bias_s) const {
    ASSERT_FALSE(differences.empty()) << what;
    EXPECT_LT(worst(), tolerance_s) << what;
    for (double bias : {bias_s, -bias_s}) {
      double biased = 0.0;
      for (double d : differences) biased = std::max(biased, std::fabs(d + bias));
      EXPECT_GE(biased, tolerance_s) << what << ": a bias of " << bias << " s would pass";
    }
  }
};

std::unique_ptr<ChartInfo> site_chart(double latitude_deg, double longitude_deg) {
  auto chart = std::make_unique<ChartInfo>();
  chart->home_body = BODY_EARTH;
  chart->geocentric = 0;
  chart->site_latitude = latitude_deg * angles::RADIANS_PER_DEGREE;
  chart->site_longitude = longitude_deg * angles::RADIANS_PER_DEGREE;
  chart->site_height = 0.0;
  return chart;
}

// A line with its checksum in column 68.
std::string with_checksum(std::string line) {
  line.resize(68, ' ');
  int sum = 0;
  for (char c : line) sum += c >= '0' && c <= '9' ? c - '0' : c == '-' ? 1 : 0;
  return line + char('0' + sum % 10);
}

// An element set of a circular orbit with the given inclination (degrees)
// and mean motion (revolutions per day), epoch 2006 day 176.5.
std::pair<std::string, std::string> circular_set(double inclination, double revolutions) {
  char l1[80], l2[80];
  std::snprintf(l1, sizeof l1, "1 90001U 06001A   06176.50000000  .00000000  00000-0  00000-0 0  001");
  std::snprintf(l2, sizeof l2, "2 90001 %8.4f  10.0000 0000001   0.0000   0.0000 %11.8f    1", inclination,
                revolutions);
  return {with_checksum(l1), with_checksum(l2)};
}

TleElements elements_of(const std::string& l1, const std::string& l2) {
  TleElements e{};
  EXPECT_EQ(parse_tle(l1.c_str(), l2.c_str(), &e), 0) << l1 << "\n" << l2;
  return e;
}

// Rise, culmination and set within 2 seconds and shadow entries within 5 of
// the independent tool's, for every pass of its table.
TEST(SatellitePass, AgreesWithTheIndependentPassFinder) {
  ShippedUt1Table ut1;
  Agreement rise, set, culmination, shadow;
  int entries = 0, exits = 0;
  for (const PassCase& c : kPassCases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.latitude_deg) + " " + std::to_string(c.longitude_deg) +
                 " rise " + std::to_string(c.rise));
    auto chart = site_chart(c.latitude_deg, c.longitude_deg);
    const TleElements e = elements_of(c.line1, c.line2);
    SatellitePass pass{};
    const int kind = find_satellite_pass(chart.get(), c.rise - 20 * kMinute, c.rise + 60 * kMinute, &e, &pass, 999.0);
    ASSERT_GE(kind, 0);
    EXPECT_EQ(pass.magnitude, 999.0);
    // Off the equator the tool's horizon is the ellipsoid's, not the
    // geocentric one: there only the shadow changes are compared.
    if (c.latitude_deg == 0.0) {
      rise.differences.push_back((pass.rise - c.rise) / kSecond);
      set.differences.push_back((pass.set - c.set) / kSecond);
      culmination.differences.push_back((pass.culmination - c.culmination) / kSecond);
      EXPECT_NEAR(pass.culmination_altitude * angles::DEGREES_PER_RADIAN, c.culmination_altitude_deg, 0.2);
    }
    if (c.shadow[0] != 0.0) {
      (c.entering[0] ? entries : exits)++;
      EXPECT_EQ(kind, c.entering[0] ? PASS_ENTERS_SHADOW : PASS_LEAVES_SHADOW);
      shadow.differences.push_back((pass.shadow_change - c.shadow[0]) / kSecond);
    } else {
      EXPECT_LE(kind, PASS_IN_SHADOW);
    }
  }
  EXPECT_GT(entries, 0);
  EXPECT_GT(exits, 0);
  std::printf("passes: rise worst %.3f s, culmination %.3f s, set %.3f s, shadow change %.3f s\n", rise.worst(),
              culmination.worst(), set.worst(), shadow.worst());
  // Measured worst: rise 0.02 s, set 0.02 s, culmination 0.19 s, shadow
  // change 0.66 s (whose reference takes a Sun 0.01 degrees off).
  rise.expect_within("rise", 0.05, 0.2);
  set.expect_within("set", 0.05, 0.2);
  culmination.expect_within("culmination", 0.25, 0.2);
  shadow.expect_within("shadow change", 0.8, 0.5);
}

// The passes the pass list and the pass search meet: from the start of the
// window, and then from half an hour after each set, as they call it.
std::vector<SatellitePass> passes_of_window(ChartInfo* chart, const TleElements& e, double from, double to) {
  std::vector<SatellitePass> out;
  SatellitePass pass{};
  for (int kind = find_satellite_pass(chart, from, to, &e, &pass, 999.0); kind >= 0 && out.size() < 100;
       kind = find_satellite_pass(chart, pass.set + 30 * kMinute, to, &e, &pass, 999.0))
    out.push_back(pass);
  return out;
}

// Every pass of every set of the sample element file during the day after
// its epoch, over sites near 51 N, 34 S and the equator, as the independent
// tool finds them above the same geocentric horizon plane: high eccentric
// orbits up for many hours, passes already up when the day begins or still
// up when it ends (a drifting geostationary satellite is up for weeks), and
// grazing passes of seconds.  Each is found with its rise and set within 2
// seconds; the finder finds no pass the tool does not.
TEST(SatellitePass, FindsEveryPassOfTheSampleFileOverADay) {
  ShippedUt1Table ut1;
  struct Found {
    std::vector<SatellitePass> passes;
    std::vector<bool> matched;
  };
  std::map<std::string, Found> found;  // by site and set
  int missed = 0, long_ones = 0, in_progress = 0;
  Agreement rises, sets;
  double worst_altitude = 0.0;
  for (const DayPassCase& c : kDayPassCases) {
    const std::string key = std::to_string(c.latitude_deg) + " " + c.line1;
    SCOPED_TRACE(std::string(c.name) + " from " + std::to_string(c.latitude_deg) + ", rise " + std::to_string(c.rise));
    const TleElements e = elements_of(c.line1, c.line2);
    auto chart = site_chart(c.latitude_deg, c.longitude_deg);
    chart->site_height = c.height_m;
    if (!found.count(key)) {
      found[key].passes = passes_of_window(chart.get(), e, c.from, c.to);
      found[key].matched.assign(found[key].passes.size(), false);
    }
    Found& f = found[key];
    if (c.set - c.rise > 4.0 / 24.0) ++long_ones;
    if (c.rises_before) ++in_progress;
    bool hit = false;
    for (size_t i = 0; i < f.passes.size() && !hit; ++i) {
      const SatellitePass& p = f.passes[i];
      if (std::fabs(p.rise - c.rise) > 2 * kSecond || std::fabs(p.set - c.set) > 2 * kSecond) continue;
      hit = true;
      f.matched[i] = true;
      rises.differences.push_back((p.rise - c.rise) / kSecond);
      sets.differences.push_back((p.set - c.set) / kSecond);
      worst_altitude = std::max(
          worst_altitude, std::fabs(p.culmination_altitude * angles::DEGREES_PER_RADIAN - c.culmination_altitude_deg));
    }
    if (!hit) {
      ++missed;
      ADD_FAILURE() << "not found";
    }
  }
  int extra = 0;
  for (const auto& [key, f] : found)
    for (size_t i = 0; i < f.passes.size(); ++i)
      if (!f.matched[i]) {
        ++extra;
        ADD_FAILURE() << "a pass the tool does not have: " << key << " rise " << f.passes[i].rise << " set "
                      << f.passes[i].set;
      }
  std::printf("day passes: %zu of the tool's, %d missed, %d more; %d of over four hours, %d up at the start; "
              "rise worst %.3f s, set %.3f s, highest point %.3f deg\n",
              std::size(kDayPassCases) - missed, missed, extra, long_ones, in_progress, rises.worst(), sets.worst(),
              worst_altitude);
  // Measured worst: rise 0.03 s, set 0.03 s (a pass is matched to the
  // tool's within 2 s, then held to these).
  rises.expect_within("rise", 0.05, 0.2);
  sets.expect_within("set", 0.05, 0.2);
  EXPECT_GT(long_ones, 10);
  EXPECT_GT(in_progress, 5);
  // Measured worst 0.001 degrees.
  EXPECT_LT(worst_altitude, 0.005);
}

// At sites and over windows of its own, every pass that a search of the
// horizon every 20 seconds finds rising in the window, for every set of the
// sample file that stays in orbit: none is missed and none is made up.
TEST(SatellitePass, FindsEveryPassAFineSearchFinds) {
  std::vector<TleElements> sets;
  std::FILE* fp = std::fopen(ZORVA_SOURCE_DIR "/data/bright.tle", "rb");
  ASSERT_NE(fp, nullptr);
  TleText text = {};
  TleElements e;
  while (read_tle_set(fp, &text, &e) == 0) {
    // Left out: the three sets whose orbits decay within days.
    const int number = std::atoi(text.line1 + 2);
    if (number != 22312 && number != 28872 && number != 29141) sets.push_back(e);
  }
  std::fclose(fp);
  constexpr double kStep = 20 * kSecond;
  int fine = 0, missed = 0, made_up = 0;
  for (const auto& [latitude, longitude, offset] : {std::tuple{68.0, -150.0, 0.37}, std::tuple{-52.0, 70.0, 1.81}}) {
    auto chart = site_chart(latitude, longitude);
    for (const TleElements& set : sets) {
      const double from = set.epoch + offset, to = from + 1.0;
      // The fine search: the rises in the window (to a step) and the sets.
      std::vector<double> rises;
      SatelliteState s{};
      Sgp4State state;
      sgp4_init(&state, &set);
      auto up = [&](double t) {
        return compute_satellite_state(chart.get(), t, &set, SAT_OBSERVER | SAT_PROPAGATE | SAT_HORIZON, &state, &s) ==
                   0 &&
               s.horizon_value > 0.0;
      };
      bool was_up = up(from);
      for (double t = from + kStep; t < to; t += kStep) {
        const bool is_up = up(t);
        if (is_up && !was_up) rises.push_back(t);
        was_up = is_up;
      }
      const std::vector<SatellitePass> found = passes_of_window(chart.get(), set, from, to);
      for (double rise : rises) {
        ++fine;
        const bool hit = std::any_of(found.begin(), found.end(), [&](const SatellitePass& p) {
          return p.rise > rise - kStep - kSecond && p.rise < rise + kSecond;
        });
        if (!hit) {
          ++missed;
          ADD_FAILURE() << "missed the pass rising before " << rise << " from " << latitude;
        }
      }
      for (const SatellitePass& p : found) {
        if (!(p.rise > from + kStep && p.rise < to - kStep)) continue;
        const bool seen = std::any_of(rises.begin(), rises.end(), [&](double rise) {
          return p.rise > rise - kStep - kSecond && p.rise < rise + kSecond;
        });
        if (!seen) {
          ++made_up;
          ADD_FAILURE() << "a pass the fine search does not have: rise " << p.rise << " from " << latitude;
        }
      }
    }
  }
  std::printf("fine search: %d passes, %d missed, %d made up\n", fine, missed, made_up);
  EXPECT_GT(fine, 100);
}

// Started in the middle of a pass, the search finds it at once and its rise
// lies before the start; the next search from after its set finds the next.
TEST(SatellitePass, StartedInsideAPassFindsItsRiseBeforeTheStart) {
  const PassCase& c = kPassCases[0];
  auto chart = site_chart(c.latitude_deg, c.longitude_deg);
  const TleElements e = elements_of(c.line1, c.line2);
  SatellitePass pass{};
  ASSERT_GE(find_satellite_pass(chart.get(), c.culmination, c.culmination + 1.0, &e, &pass, 999.0), 0);
  EXPECT_NEAR(pass.rise, c.rise, 0.05 * kSecond);  // measured 0.02 s
  SatellitePass next{};
  ASSERT_GE(find_satellite_pass(chart.get(), pass.set + 30 * kMinute, pass.set + 1.0, &e, &next, 999.0), 0);
  EXPECT_GT(next.rise, pass.set + 30 * kMinute);
  // An empty window, and an observer off the Earth, find nothing.
  EXPECT_EQ(find_satellite_pass(chart.get(), c.rise, c.rise, &e, &pass, 999.0), -1);
  chart->home_body = 4;
  EXPECT_EQ(find_satellite_pass(chart.get(), c.rise - 0.1, c.rise + 0.1, &e, &pass, 999.0), -1);
}

// The last ten-minute sample may fall after the end time.  A pass found
// there counts only when it rose before the end: one that rises after it
// gives -1, while the same pass with the end just after its rise is found.
TEST(SatellitePass, APassThatRisesAfterTheEndTimeIsNotFound) {
  const char* l1_29238 = "1 29238U 06022G   06177.28732010  .00766286  10823-4  13334-2 0   101";
  const char* l2_29238 = "2 29238  51.5595 213.7903 0202579  95.2503 267.9010 15.73823839  1061";
  const char* l1_06251 = "1 06251U 62025E   06176.82412014  .00008885  00000-0  12808-3 0  3985";
  const char* l2_06251 = "2 06251  58.0579  54.0425 0030035 139.1568 221.1854 15.56387291  6774";
  struct Case {
    const char *line1, *line2;
    double latitude, longitude;
  } cases[] = {
      {l1_29238, l2_29238, -34.0, 151.0},
      {l1_29238, l2_29238, 51.0, 0.0},
      {l1_06251, l2_06251, -34.0, -58.0},
      {l1_06251, l2_06251, 51.0, 14.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line1).substr(2, 5) + " from " + std::to_string(c.latitude));
    auto chart = site_chart(c.latitude, c.longitude);
    const TleElements e = elements_of(c.line1, c.line2);
    SatellitePass pass{};
    ASSERT_GE(find_satellite_pass(chart.get(), e.epoch, e.epoch + 1.0, &e, &pass, 999.0), 0);
    // Samples at 29, 19 and 9 minutes before the rise (climbing, no
    // vertex check) and then one a minute after it, past the end.
    const double from = pass.rise + kMinute - 30 * kMinute;
    SatellitePass late{};
    EXPECT_EQ(find_satellite_pass(chart.get(), from, pass.rise - 30 * kSecond, &e, &late, 999.0), -1);
    ASSERT_GE(find_satellite_pass(chart.get(), from, pass.rise + 30 * kSecond, &e, &late, 999.0), 0);
    // Both within the crossing search's tolerance of 0.1 s.
    EXPECT_NEAR(late.rise, pass.rise, 0.1 * kSecond);
    EXPECT_NEAR(late.set, pass.set, 0.1 * kSecond);
  }
}

// A known standard magnitude gives the brightest sunlit magnitude of the
// pass; an unknown one gives 999 whatever the pass.
TEST(SatellitePass, MagnitudeOnlyWhenTheStandardMagnitudeIsKnown) {
  for (const PassCase& c : kPassCases) {
    if (c.shadow[0] == 0.0) continue;
    auto chart = site_chart(c.latitude_deg, c.longitude_deg);
    const TleElements e = elements_of(c.line1, c.line2);
    SatellitePass pass{};
    ASSERT_GE(find_satellite_pass(chart.get(), c.rise - 20 * kMinute, c.rise + 1.0, &e, &pass, 4.0), 0);
    EXPECT_GT(pass.magnitude, -5.0);
    EXPECT_LT(pass.magnitude, 15.0);
    ASSERT_GE(find_satellite_pass(chart.get(), c.rise - 20 * kMinute, c.rise + 1.0, &e, &pass, 999.0), 0);
    EXPECT_EQ(pass.magnitude, 999.0);
    break;
  }
}

// A low equatorial orbit never comes above the horizon of a site at
// latitude 70; a geostationary-like orbit stays up over its sub-point and
// down on the far side.  Each search ends with -1, and soon.
TEST(SatellitePass, OrbitsThatNeverRiseOrNeverSetGiveNoPass) {
  const auto low = circular_set(0.0, 15.5);
  const auto geo = circular_set(0.0, 1.00273791);
  const TleElements low_e = elements_of(low.first, low.second);
  const TleElements geo_e = elements_of(geo.first, geo.second);
  const double from = low_e.epoch;

  // Where the geostationary one stands over the equator.
  auto probe = site_chart(0.0, 0.0);
  SatelliteState s{};
  ASSERT_EQ(compute_satellite_state(probe.get(), from, &geo_e, SAT_ALL, nullptr, &s), 0);
  const double under = s.longitude * angles::DEGREES_PER_RADIAN;

  struct Case {
    const char* what;
    const TleElements* e;
    double latitude, longitude;
  } cases[] = {
      {"low orbit from latitude 70", &low_e, 70.0, 20.0},
      {"geostationary over the site", &geo_e, 0.0, under},
      {"geostationary on the far side", &geo_e, 0.0, under + 180.0},
  };
  for (const Case& c : cases) {
    auto chart = site_chart(c.latitude, c.longitude);
    SatellitePass pass{};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(find_satellite_pass(chart.get(), from, from + 3.0, c.e, &pass, 999.0), -1) << c.what;
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0) << c.what;
  }
  // The one over the site really is up, the far one down.
  auto over = site_chart(0.0, under);
  ASSERT_EQ(compute_satellite_state(over.get(), from, &geo_e, SAT_ALL, nullptr, &s), 0);
  EXPECT_GT(s.horizon_value, 0.0);
}

// A high, eccentric orbit stays up for hours near its apogee: the pass is
// followed to its end, however long it lasts.
TEST(SatellitePass, AHighOrbitIsFollowedThroughItsLongPass) {
  const std::string l1 = "1 08195U 75081A   06176.33215444  .00000099  00000-0  11873-3 0   813";
  const std::string l2 = "2 08195  64.1586 279.0717 6877146 264.7651  20.2257  2.00491383225656";
  const TleElements e = elements_of(l1, l2);
  auto chart = site_chart(55.0, 40.0);
  SatellitePass pass{};
  int kind = -1;
  double from = e.epoch;
  for (int i = 0; i < 10 && kind < 0; ++i, from += 0.25)
    kind = find_satellite_pass(chart.get(), from, from + 0.25, &e, &pass, 999.0);
  ASSERT_GE(kind, 0);
  EXPECT_GT(pass.set - pass.rise, 4.0 / 24.0);
  // Just inside either end the satellite is up, just outside it is down.
  SatelliteState s{};
  for (double t : {pass.rise + 5 * kSecond, pass.set - 5 * kSecond}) {
    ASSERT_EQ(compute_satellite_state(chart.get(), t, &e, SAT_ALL, nullptr, &s), 0);
    EXPECT_GT(s.horizon_value, 0.0);
  }
  for (double t : {pass.rise - 5 * kSecond, pass.set + 5 * kSecond}) {
    ASSERT_EQ(compute_satellite_state(chart.get(), t, &e, SAT_ALL, nullptr, &s), 0);
    EXPECT_LT(s.horizon_value, 0.0);
  }
}

// ---------------------------------------------------------------- pass lines

SatellitePass sample_pass() {
  SatellitePass p{};
  p.rise = 2453914.34345903;  // 27 Jun 2006 20:14:34 UT
  p.set = p.rise + 600 * kSecond;
  p.shadow_change = p.rise + 100 * kSecond;
  p.magnitude = 3.46;
  p.culmination_altitude = 37.6 * angles::RADIANS_PER_DEGREE;
  p.sun_altitude = -7.7 * angles::RADIANS_PER_DEGREE;
  p.rise_azimuth = 300.2 * angles::RADIANS_PER_DEGREE;
  p.set_azimuth = 12.0 * angles::RADIANS_PER_DEGREE;
  return p;
}

TEST(PassLine, ColumnsOfEachKind) {
  testing_support::TempDir work;
  testing_support::ScopedCurrentDir here(work.path());
  ChartInfo chart{};
  chart.time_zone = 0.0;
  const SatellitePass p = sample_pass();
  struct Case {
    int kind;
    const char* columns_39_to_56;
  } cases[] = {
      {PASS_ENTERS_SHADOW, "--:--:-- 20:16:14 "},
      {PASS_LEAVES_SHADOW, "20:16:14 --:--:-- "},
  };
  for (const Case& c : cases) {
    char line[80];
    format_pass_line(line, &chart, "DELTA 1 DEB", &p, c.kind);
    const std::string s(line);
    ASSERT_EQ(s.size(), 79u);
    EXPECT_EQ(s.substr(0, 39), "27 Jun DELTA 1 DEB    3.5  38 20:14:34 ");
    EXPECT_EQ(s.substr(39, 18), std::string(c.columns_39_to_56).substr(0, 18)) << c.kind;
    // Whole degrees are rounded by int(0.5 + degrees): -7.7 gives -7.
    EXPECT_EQ(s.substr(57), "20:24:34  -7   300  12");
  }
  // Unknown brightness: blanks; a 15-character name loses its last letter.
  SatellitePass dim = p;
  dim.magnitude = 999.0;
  char line[80];
  format_pass_line(line, &chart, "ABCDEFGHIJKLMNO", &dim, PASS_SUNLIT);
  EXPECT_EQ(std::string(line).substr(7, 20), "ABCDEFGHIJKLMN      ");
}

TEST(PassLine, LinksCarryTheTimeAndTheNameWithoutMarkUp) {
  testing_support::TempDir work;
  testing_support::ScopedCurrentDir here(work.path());
  ChartInfo chart{};
  const SatellitePass p = sample_pass();
  char line[PASS_LINE_SIZE];
  format_pass_line(line, &chart, "NO^D;Q", &p, PASS_ENTERS_SHADOW);
  add_pass_links(line, "NO^D;Q", &p, PASS_ENTERS_SHADOW);
  const std::string s(line);
  // Four links (the shadow change has one), each "^field//jJD;gsNAME^", the name without '^' and ';'.
  EXPECT_EQ(std::count(s.begin(), s.end(), '^'), 8) << s;
  EXPECT_EQ(s.find(";Q"), std::string::npos) << s;
  char expected[128];
  std::snprintf(expected, sizeof expected, "^20:14:34//j%.5lf;gsNODQ^", p.rise);
  EXPECT_NE(s.find(expected), std::string::npos) << s;
  std::snprintf(expected, sizeof expected, "^38//j%.5lf;gsNODQ^ ^20:14:34", (p.rise + p.set) / 2);
  EXPECT_NE(s.find(expected), std::string::npos) << s;
  std::snprintf(expected, sizeof expected, "^20:16:14//j%.5lf;gsNODQ^ ^20:24:34//j%.5lf;gsNODQ^", p.shadow_change,
                p.set);
  EXPECT_NE(s.find(expected), std::string::npos) << s;
  EXPECT_LT(s.size(), PASS_LINE_SIZE);
  // With a longest name it still fits.
  format_pass_line(line, &chart, "ABCDEFGHIJKLMNO", &p, PASS_LEAVES_SHADOW);
  add_pass_links(line, "ABCDEFGHIJKLMNO", &p, PASS_LEAVES_SHADOW);
  EXPECT_LT(std::strlen(line), 300u);
}

// ---------------------------------------------------------------- lists

class PassListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    here_ = std::make_unique<testing_support::ScopedCurrentDir>(work_.path());
    chart_ = site_chart(kPassCases[0].latitude_deg, kPassCases[0].longitude_deg);
    chart_->jd = kPassCases[0].rise - 0.25;
  }
  void TearDown() override {
    if (chart_->satellite_magnitudes) MEM_FREE(chart_->satellite_magnitudes);
  }
  void write_elements(const std::vector<std::string>& lines) {
    std::ofstream f("sats.tle", std::ios::binary);
    for (const std::string& l : lines) f << l << "\r\n";
    file_name_ = "sats.tle";
    chart_->tle_file_name = file_name_.data();
  }
  static std::string read(const char* name) {
    std::ifstream f(name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  testing_support::TempDir work_;
  std::unique_ptr<testing_support::ScopedCurrentDir> here_;
  std::unique_ptr<ChartInfo> chart_;
  std::string file_name_;
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream s(text);
  for (std::string l; std::getline(s, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  return out;
}

// The rise date of a linked pass line: the number of its second link.
double rise_of(const std::string& line) {
  const size_t first = line.find("//j");
  const size_t second = line.find("//j", first + 1);
  return second == std::string::npos ? 0.0 : std::atof(line.c_str() + second + 3);
}

TEST_F(PassListTest, OneSatelliteListsItsPassesBetweenModeLines) {
  const PassCase& c = kPassCases[0];
  write_elements({"DEL^TA 1 DEB", c.line1, c.line2});
  double where[2];
  ASSERT_EQ(find_satellite_by_name(chart_.get(), "sats.tle", "DELTA 1 DEB", where), 0);
  EXPECT_EQ(chart_->found.type, FOUND_ARTIFICIAL_SATELLITE);
  REMARKS_FILE = std::fopen("remarks.txt", "wb");
  ASSERT_NE(REMARKS_FILE, nullptr);
  EXPECT_EQ(list_satellite_passes(chart_.get()), 0);
  std::fclose(REMARKS_FILE);
  REMARKS_FILE = nullptr;
  const std::vector<std::string> lines = lines_of(read("remarks.txt"));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "DELTA 1 DEB");
  // The table stands between two lines of "!"; every line in it has four
  // links (four with a shadow change) naming the satellite without the '^' of the file.
  int bangs = 0, passes = 0;
  double last = 0.0;
  for (const std::string& l : lines) {
    if (l == "!") {
      ++bangs;
      continue;
    }
    if (l.find("//j") == std::string::npos) continue;
    ++passes;
    EXPECT_EQ(bangs, 1) << l;
    const size_t expected_links = l.find("--:--:--") == std::string::npos ? 3 : 4;
    size_t links = 0;
    for (size_t at = l.find(";gsDELTA 1 DEB^"); at != std::string::npos; at = l.find(";gsDELTA 1 DEB^", at + 1))
      ++links;
    EXPECT_EQ(links, expected_links) << l;
    EXPECT_GT(rise_of(l), last);
    last = rise_of(l);
  }
  EXPECT_EQ(bangs, 2);
  // About 15 revolutions a day for five days, seen from the equator at
  // 58 degrees inclination: a pass or more on most of them.
  EXPECT_GT(passes, 10);
  EXPECT_LT(passes, 80);
}

// The times of the links of a pass line: the middle of the pass, the rise,
// the shadow change when it has one, and the set.
std::vector<double> link_times(const std::string& line) {
  std::vector<double> out;
  for (size_t at = line.find("//j"); at != std::string::npos; at = line.find("//j", at + 1))
    out.push_back(std::atof(line.c_str() + at + 3));
  return out;
}

// A chart's time before, inside and after a known pass: the pass list of
// the satellite and the pass search over the element file list first the
// pass still to come or in progress (its rise before the chart's time when
// the satellite is up), never one that has set.  Every shadow change
// listed lies inside its own pass.
TEST_F(PassListTest, ThePassInProgressIsListedFirst) {
  const PassCase& c = kPassCases[0];
  write_elements({"DELTA 1 DEB", c.line1, c.line2});
  const double kLinkDigits = 1e-5;  // the links carry five decimals of the day
  const struct {
    const char* when;
    double jd;
    double first_rise;  // the first pass listed; 0: any that rises after the set
  } cases[] = {
      {"before", c.rise - 10 * kMinute, c.rise},
      {"inside", c.culmination, c.rise},
      {"after", c.set + 10 * kMinute, 0.0},
  };
  for (const auto& k : cases) {
    for (int search = 0; search < 2; ++search) {
      SCOPED_TRACE(testing::Message() << k.when << (search ? ", the pass search" : ", the pass list"));
      chart_->jd = k.jd;
      if (search) {
        ASSERT_EQ(search_satellite_passes(chart_.get(), "*", 5.0, 0.0, 90.0, 99.0, 0), 0);
      } else {
        double where[2];
        ASSERT_EQ(find_satellite_by_name(chart_.get(), "sats.tle", "DELTA 1 DEB", where), 0);
        REMARKS_FILE = std::fopen("remarks.txt", "wb");
        ASSERT_NE(REMARKS_FILE, nullptr);
        EXPECT_EQ(list_satellite_passes(chart_.get()), 0);
        std::fclose(REMARKS_FILE);
        REMARKS_FILE = nullptr;
      }
      std::vector<std::vector<double>> passes;
      for (const std::string& l : lines_of(read("remarks.txt")))
        if (l.find("//j") != std::string::npos) passes.push_back(link_times(l));
      ASSERT_GT(passes.size(), 2u);
      const double first_rise = passes[0][1];
      if (k.first_rise != 0.0) {
        EXPECT_NEAR(first_rise, k.first_rise, kLinkDigits);
      } else {
        EXPECT_GT(first_rise, c.set);
      }
      // The first pass has not set by the chart's time.
      EXPECT_GT(passes[0].back(), k.jd);
      int shadow_changes = 0;
      for (const std::vector<double>& p : passes) {
        ASSERT_GE(p.size(), 3u);
        if (p.size() == 4) {
          ++shadow_changes;
          EXPECT_GE(p[2], p[1] - kLinkDigits) << "a shadow change before its rise";
          EXPECT_LE(p[2], p[3] + kLinkDigits) << "a shadow change after its set";
        }
      }
      EXPECT_GT(shadow_changes, 0);
    }
  }
}

TEST_F(PassListTest, TheSearchSortsPassesOfAllSatellitesByRise) {
  const PassCase& a = kPassCases[0];
  const PassCase* b = nullptr;
  for (const PassCase& c : kPassCases)
    if (std::strcmp(c.name, a.name) != 0) b = &c;
  ASSERT_NE(b, nullptr);
  write_elements({"DEL^TA 1 DEB", a.line1, a.line2, b->name, b->line1, b->line2, "OTHER", a.line1, a.line2});
  chart_->jd = a.rise - 0.1;
  ASSERT_EQ(search_satellite_passes(chart_.get(), "*", 2.0, 0.0, 90.0, 99.0, 0), 0);
  const std::vector<std::string> lines = lines_of(read("remarks.txt"));
  double last = 0.0;
  int seen_a = 0, seen_b = 0, seen_other = 0;
  for (const std::string& l : lines) {
    if (l.find("//j") == std::string::npos) continue;
    EXPECT_GE(rise_of(l), last) << l;
    last = rise_of(l);
    seen_a += l.find(";gsDELTA 1 DEB^") != std::string::npos;
    seen_b += l.find(std::string(";gs") + b->name + "^") != std::string::npos;
    seen_other += l.find(";gsOTHER^") != std::string::npos;
  }
  EXPECT_GT(seen_a, 3);
  EXPECT_GT(seen_b, 3);
  EXPECT_EQ(seen_other, seen_a);

  // The name pattern picks satellites; a high minimum altitude keeps fewer
  // passes, but not fewer satellites' later passes.
  ASSERT_EQ(search_satellite_passes(chart_.get(), "oth*", 2.0, 30.0, 90.0, 99.0, 0), 0);
  int high = 0;
  for (const std::string& l : lines_of(read("remarks.txt"))) {
    if (l.find("//j") == std::string::npos) continue;
    ++high;
    EXPECT_NE(l.find(";gsOTHER^"), std::string::npos) << l;
    EXPECT_GE(std::atoi(l.c_str() + 28), 30) << l;
  }
  EXPECT_GT(high, 0);
  EXPECT_LT(high, seen_other);
}

// Elements years from the searched days predict nothing one could watch:
// their sets are left out, and the list says which.
TEST_F(PassListTest, ElementSetsFarFromTheDateAreLeftOutWithAWord) {
  const PassCase& a = kPassCases[0];
  write_elements({"OLD SET", a.line1, a.line2});
  for (const double years : {-6.0, 3.0}) {
    SCOPED_TRACE(years);
    chart_->jd = a.rise + 365.25 * years;
    ASSERT_EQ(search_satellite_passes(chart_.get(), "*", 2.0, 0.0, 90.0, 99.0, 0), 0);
    const std::string text = read("remarks.txt");
    EXPECT_EQ(text.find("//j"), std::string::npos) << "no pass of the old set:\n" << text;
    EXPECT_NE(text.find("1 element set was left out, its elements more than 30 days from the searched dates: OLD SET"),
              std::string::npos)
        << text;
  }
  // Two sets are counted in the plural.
  write_elements({"OLD SET", a.line1, a.line2, "OLDER SET", a.line1, a.line2});
  ASSERT_EQ(search_satellite_passes(chart_.get(), "*", 2.0, 0.0, 90.0, 99.0, 0), 0);
  EXPECT_NE(read("remarks.txt").find("2 element sets were left out, their elements more than 30 days from the searched "
                                     "dates: OLD SET, OLDER SET"),
            std::string::npos)
      << read("remarks.txt");
  // Within a few days of its epoch the set gives its passes.
  chart_->jd = a.rise - 0.1;
  ASSERT_EQ(search_satellite_passes(chart_.get(), "*", 2.0, 0.0, 90.0, 99.0, 0), 0);
  EXPECT_NE(read("remarks.txt").find("//j"), std::string::npos);
  EXPECT_EQ(read("remarks.txt").find("left out"), std::string::npos);
}

TEST_F(PassListTest, TheSearchReportsWhenNothingMeetsTheTests) {
  const PassCase& a = kPassCases[0];
  write_elements({"DELTA 1 DEB", a.line1, a.line2});
  chart_->jd = a.rise - 0.1;
  // The Sun below -90 degrees: never, whether or not only sunlit passes are
  // asked for.
  EXPECT_EQ(search_satellite_passes(chart_.get(), "*", 1.0, 0.0, -90.0, 99.0, 0), 1);
  EXPECT_EQ(search_satellite_passes(chart_.get(), "*", 1.0, 0.0, -90.0, 99.0, 1), 1);
  EXPECT_EQ(search_satellite_passes(chart_.get(), "NONE*", 1.0, 0.0, 90.0, 99.0, 0), 1);
  EXPECT_FALSE(std::ifstream("remarks.txt").good());
  // A geocentric chart, and an element file that is not there.
  chart_->geocentric = 1;
  EXPECT_EQ(search_satellite_passes(chart_.get(), "*", 1.0, 0.0, 90.0, 99.0, 0), -1);
  chart_->geocentric = 0;
  file_name_ = "missing.tle";
  chart_->tle_file_name = file_name_.data();
  EXPECT_EQ(search_satellite_passes(chart_.get(), "*", 1.0, 0.0, 90.0, 99.0, 0), -1);
}

}  // namespace
