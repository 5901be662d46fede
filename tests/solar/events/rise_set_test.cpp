// Rise, transit and set of the found object, the Sun's twilight table and
// the parallactic angle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iterator>
#include <vector>

#include "engine/text/language_texts.h"
#include "engine/text/object_descriptions.h"
#include "engine/text/remarks.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "solar/events/rise_transit_set.h"
#include "solar/positions/body_services.h"
#include "solar/solar_system.h"
#include "tests/solar/body_table_fixture.h"
#include "tests/solar/events/high_latitude_year_events.h"

namespace {

constexpr double MINUTE = 1.0 / 1440.0;
constexpr double SECOND = 1.0 / 86400.0;
constexpr double DEG = angles::RADIANS_PER_DEGREE;

struct RiseSetCase {
  double lat, lon, jd0;
  double sun[4];   // result, rise, set, transit
  double moon[4];  // result, rise, set, transit
  double twilight[6];
};

constexpr RiseSetCase kRiseSetCases[] = {
#include "tests/solar/events/rise_set_reference.inc"
};

struct HighLatitudeSite {
  double lat, lon;
};
struct HighLatitudeCase {
  int site, kind;
  double jd0;
  int result;
  double rise, set, transit;  // seconds from jd0; 0 where the event does not happen
  double rise_rate, set_rate;  // arcseconds of altitude per second of time
  double rise_margin, set_margin;  // arcseconds
};
#include "tests/solar/events/high_latitude_rise_set.inc"
using namespace rise_set_reference;

class RiseSetTest : public solar_testing::BodyTableTest {
 protected:
  void SetUp() override {
    BodyTableTest::SetUp();
    // The Moon's events are settled on its long series, which the program
    // ships beside the short one.
    for (const char* name : {"elp82.dat", "ps_1996.dat"})
      root_.write(std::string("data/vsop/") + name,
                  testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/data/vsop/" + name));
    chart_->geocentric = 0;
    chart_->azimuth_convention = 1;
  }

  // The chart at a site and time with a body as its found object, found
  // where the chart shows it.
  void find_body(double lat, double lon, double jd0, int body) {
    chart_->site_latitude = lat * DEG;
    chart_->site_longitude = lon * DEG;
    chart_->drawn_dates = {jd0, jd0};
    double place[2];
    get_planet_loc(chart_.get(), body, jd0, place);
    chart_->found = FoundObject{};
    chart_->found.type = FOUND_BODY;
    chart_->found.number = body;
    chart_->found.ra = place[0];
    chart_->found.dec = place[1];
  }

  void find_star(double lat, double jd0, double ra_degrees, double dec_degrees) {
    chart_->site_latitude = lat * DEG;
    chart_->site_longitude = 0.0;
    chart_->drawn_dates = {jd0 - 1.0, jd0};
    chart_->found = FoundObject{};
    chart_->found.type = FOUND_TYCHO_STAR;
    chart_->found.ra = angles::TWO_PI - ra_degrees * DEG;
    chart_->found.dec = dec_degrees * DEG;
  }
};

// The signed differences (seconds) of one kind of time from its reference,
// held to a band just beyond the least and the greatest measured.  Its
// tolerance is the larger end; a bias of a tenth of that, either way, must
// take some difference out of the band, or the band is too wide to catch
// one.
class DifferenceBand {
 public:
  DifferenceBand(const char* name, double low, double high) : name_(name), low_(low), high_(high) {}
  void add(double seconds) {
    EXPECT_GE(seconds, low_) << name_;
    EXPECT_LE(seconds, high_) << name_;
    seen_.push_back(seconds);
  }
  // After every add: the extremes, and whether a bias would be caught.
  void finish() const {
    ASSERT_FALSE(seen_.empty()) << name_;
    const auto [least, greatest] = std::minmax_element(seen_.begin(), seen_.end());
    std::printf("%s: %zu differences from %+.3f to %+.3f s, band %+.3f to %+.3f s\n", name_, seen_.size(), *least,
                *greatest, low_, high_);
    const double tolerance = std::max(-low_, high_);
    for (double bias : {tolerance / 10.0, -tolerance / 10.0}) {
      const bool caught = std::any_of(seen_.begin(), seen_.end(),
                                      [&](double d) { return d + bias < low_ || d + bias > high_; });
      EXPECT_TRUE(caught) << name_ << ": a bias of " << bias << " s passes the band";
    }
  }

 private:
  const char* name_;
  double low_, high_;
  std::vector<double> seen_;
};

// Meeus, Astronomical Algorithms (2nd ed.), example 15.a: Venus seen from
// Boston (42.3333 N, 71.0833 W) on 1988 March 20: rise 12:25:26, transit
// 19:40:30 UT that day; the set that belongs to the passage before it at
// 02:54:40 UT (the program gives the set after its transit, so that one
// comes from the chart of the day before).  The book's times are whole
// seconds.
TEST_F(RiseSetTest, VenusAtBostonAsMeeusWorksIt) {
  const double day = 2447240.5;  // 1988 March 20, 0h UT
  find_body(42.3333, -71.0833, day + 19.0 / 24.0, 2);
  double times[3] = {}, horizon[2], of_date[2];
  ASSERT_EQ(rise_transit_set(chart_.get(), times, horizon, of_date), 0);
  const double rise = times[0], transit = times[2];
  find_body(42.3333, -71.0833, day - 5.0 / 24.0, 2);
  ASSERT_EQ(rise_transit_set(chart_.get(), times, horizon, of_date), 0);
  // Measured -1.133 s (the set) to +0.613 s.
  DifferenceBand band("Venus at Boston", -1.2, 0.7);
  band.add((rise - day - (12 + 25 / 60.0 + 26 / 3600.0) / 24.0) / SECOND);
  band.add((transit - day - (19 + 40 / 60.0 + 30 / 3600.0) / 24.0) / SECOND);
  band.add((times[1] - day - (2 + 54 / 60.0 + 40 / 3600.0) / 24.0) / SECOND);
  band.finish();
  // Venus is no Sun: the twilight table stays as it was.
  EXPECT_EQ(chart_->twilight[0], 0.0);
}

// Sun and Moon, and the three twilights, against python3-ephem (the table's
// tool says how it is run).  An event that does not happen must be missing
// here too: result 1 (stays up) or -1 (stays down), twilight 0.0.
TEST_F(RiseSetTest, SunMoonAndTwilightsMatchTheReferenceTable) {
  // Measured: Sun rise and set -0.152 to +0.129 s, Moon -0.532 to +0.172 s;
  // transits: Sun -0.072 to +0.042 s, Moon -0.291 to +0.001 s; twilights
  // -0.116 to +0.099 s.
  DifferenceBand events[2] = {{"Sun rise and set", -0.16, 0.14}, {"Moon rise and set", -0.55, 0.19}};
  DifferenceBand transits[2] = {{"Sun transit", -0.077, 0.047}, {"Moon transit", -0.305, 0.015}};
  DifferenceBand twilights("twilight", -0.122, 0.105);
  for (const RiseSetCase& c : kRiseSetCases) {
    for (int which = 0; which < 2; ++which) {
      const double* ref = which == 0 ? c.sun : c.moon;
      find_body(c.lat, c.lon, c.jd0, which == 0 ? BODY_SUN : BODY_MOON);
      chart_->twilight.fill(-1.0);
      double times[3] = {}, horizon[2], of_date[2];
      const int result = rise_transit_set(chart_.get(), times, horizon, of_date);
      SCOPED_TRACE(testing::Message() << (which ? "Moon" : "Sun") << " at " << c.lat << ", " << c.lon << ", JD "
                                      << c.jd0);
      // ephem's own rising and setting search gives up on a passage with
      // one event as on one that stays up; the year of high-latitude
      // events holds those one-sided passages against its altitudes.
      if (ref[0] == 1.0 && (result == RISES_ONLY || result == SETS_ONLY)) continue;
      ASSERT_EQ(result, static_cast<int>(ref[0]));
      if (result == RISES_AND_SETS) {
        events[which].add((times[0] - ref[1]) / SECOND);
        events[which].add((times[1] - ref[2]) / SECOND);
      }
      if (result != STAYS_DOWN) transits[which].add((times[2] - ref[3]) / SECOND);
      if (which == 0) {
        for (int i = 0; i < 6; ++i) {
          const double expected = c.twilight[(i % 3) * 2 + i / 3];
          if (expected == 0.0) {
            EXPECT_EQ(chart_->twilight[i], 0.0) << "twilight " << i;
          } else {
            twilights.add((chart_->twilight[i] - expected) / SECOND);
          }
        }
      }
    }
  }
  for (const DifferenceBand& b : {events[0], events[1], transits[0], transits[1], twilights}) b.finish();
}

// A year of days at 69.65 N (2026) and at 67.57 S (2025, the Moon's major
// standstill), where the Sun and the Moon graze the horizon, against the
// altitudes of python3-ephem (tools/rise-set-reference): the Sun at -0:49
// and its three twilight depths, and the Moon at -0:49 from the short lunar
// theory (its crossings settled on the lunar series).  Near a graze the event's time moves by the difference of the
// two altitudes over the altitude's rate, and the event itself may vanish:
// each event is held to the time the theories' agreement allows (at least
// 5 s for the Sun, 10 s for the Moon), and whether it happens is held
// wherever the passage misses or makes it by more than that agreement.  So
// no rise or set may appear that does not happen, and none that happens may
// be lost.  The Moon's passages that the short theory can hold only that
// loosely are held again with the precise lunar series, which agrees
// within a few arcseconds.
TEST_F(RiseSetTest, HighLatitudeYearMatchesTheReference) {
  struct Theory {
    bool precise;
    double sun_agreement, moon_agreement;  // arcseconds of altitude
  } const theories[] = {{false, 1.5, 15.0}, {true, 0.0, 12.5}};
  // The precise series' worst: 11.8" at the rise of 2026 September 28 at
  // 69.65 N, after which the Moon stays up (0.395"/s: 29.9 s).
  const auto loose_in_short_theory = [&](const HighLatitudeCase& c) {
    const double agreement = theories[0].moon_agreement, slowest = agreement / 10.0;
    return (c.rise_rate != 0.0 && std::fabs(c.rise_rate) < slowest) ||
           (c.set_rate != 0.0 && std::fabs(c.set_rate) < slowest) || std::fabs(c.rise_margin) <= agreement ||
           std::fabs(c.set_margin) <= agreement;
  };
  int held_again = 0;
  root_.write("data/vsop/elp82.dat",
              testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/data/vsop/elp82.dat"));
  // worst[site][0 Sun, 1 Moon, 2 twilight][0 all, 1 where the altitude
  // moves at 1"/s or more], seconds.
  double worst[2][3][2] = {};
  for (const Theory& theory : theories) {
    for (const HighLatitudeCase& c : kHighLatitudeCases) {
      const bool moon = c.kind == 10, twilight = c.kind != 0 && !moon;
      if (theory.precise && !(moon && loose_in_short_theory(c))) continue;
      if (theory.precise) ++held_again;
      const HighLatitudeSite& site = kHighLatitudeSites[c.site];
      find_body(site.lat, site.lon, c.jd0, moon ? BODY_MOON : BODY_SUN);
      chart_->planet_flags = theory.precise ? PLANET_HIGH_PRECISION : 0;
      chart_->twilight.fill(-1.0);
      double times[3] = {0.0, 0.0, 0.0}, horizon[2], of_date[2];
      const int result = rise_transit_set(chart_.get(), times, horizon, of_date);
      SCOPED_TRACE(testing::Message() << "site " << c.site << " kind " << c.kind << " JD " << std::fixed
                                      << std::setprecision(5) << c.jd0 << (theory.precise ? " precise" : ""));
      const double agreement = moon ? theory.moon_agreement : theory.sun_agreement;
      const double least = moon ? 10.0 : 5.0;
      const double ref[2] = {c.rise, c.set}, rate[2] = {c.rise_rate, c.set_rate};
      const double margin[2] = {c.rise_margin, c.set_margin};
      const bool decisive[2] = {std::fabs(margin[0]) > agreement, std::fabs(margin[1]) > agreement};
      // The events the program and the reference have: a rise and a set
      // come together (result 0), the twilights one by one.
      bool has[2], ref_has[2];
      double got[2];
      if (twilight) {
        const int i = c.kind / 6;
        got[0] = chart_->twilight[i - 1];
        got[1] = chart_->twilight[i + 2];
        for (int e = 0; e < 2; ++e) {
          has[e] = got[e] != 0.0;
          ref_has[e] = ref[e] != 0.0;
          if (decisive[e]) {
            EXPECT_EQ(has[e], ref_has[e]) << "twilight event " << e << ", margin " << margin[e];
          }
        }
      } else {
        // The reference's one-sided passages (result 1 with the one event's
        // time) rise and stay up, or set and stay down.
        const int expected = c.result != 1 ? c.result : c.rise != 0.0 ? RISES_ONLY : c.set != 0.0 ? SETS_ONLY : 1;
        if (decisive[0] && decisive[1]) {
          EXPECT_EQ(result, expected) << "margins " << margin[0] << " " << margin[1];
        }
        for (int e = 0; e < 2; ++e) {
          got[e] = times[e];
          has[e] = result == RISES_AND_SETS || result == (e == 0 ? RISES_ONLY : SETS_ONLY);
          ref_has[e] = ref[e] != 0.0;
          if (decisive[e] && decisive[1 - e]) {
            EXPECT_EQ(has[e], ref_has[e]) << "event " << e << ", margin " << margin[e];
          }
        }
        if (result != STAYS_DOWN && c.result >= 0) {
          const double d = std::fabs((times[2] - c.jd0) / SECOND - c.transit);
          EXPECT_LT(d, least) << "transit";
        }
      }
      for (int e = 0; e < 2; ++e) {
        if (!has[e] || !ref_has[e]) continue;
        const double d = std::fabs((got[e] - c.jd0) / SECOND - ref[e]);
        const double tolerance = std::max(least, agreement / std::fabs(rate[e]));
        EXPECT_LT(d, tolerance) << "event " << e << ", rate " << rate[e] << "\"/s";
        if (!theory.precise) {
          double* w = worst[c.site][twilight ? 2 : moon ? 1 : 0];
          w[0] = std::max(w[0], d);
          if (std::fabs(rate[e]) >= 1.0) w[1] = std::max(w[1], d);
        }
      }
    }
  }
  EXPECT_GT(held_again, 0);
  for (int s = 0; s < 2; ++s) {
    std::printf("site %d: worst differences (s), all and at 1\"/s or more: Sun %.1f %.1f, Moon %.1f %.1f, "
                "twilight %.1f %.1f\n",
                s, worst[s][0][0], worst[s][0][1], worst[s][1][0], worst[s][1][1], worst[s][2][0], worst[s][2][1]);
  }
}

// Every rise and set of the Sun and the Moon in 2026 at four sites north
// of 64 and south of 67 degrees, against python3-ephem's altitudes
// (tools/rise-set-reference/year_of_events.py), including the passages in
// which the body rises and then stays up or sets and then stays down.  The
// program is asked at every third hour of the year; the events it gives are
// gathered, each once.  None that the reference has may be missing and
// none may be given that the reference has not, except where the event's
// margin (how far the altitude must move for it to vanish, or for a near
// miss to become a rise and a set) lies within the agreement of the two
// theories' altitudes.
TEST_F(RiseSetTest, EveryRiseAndSetOfAYearAtFourHighLatitudeSites) {
  // The agreement of the altitudes (arcseconds) for the Sun and the Moon:
  // an event's time tolerance is the agreement over the altitude's rate.
  // Measured worst (time difference times rate): Sun 2.11" (0.77 s at
  // Fairbanks), Moon 3.04" (Fairbanks; the Moon's events settled on the
  // lunar series: 9.71" on the short theory).  The reference's own Moon is
  // a few arcseconds off: the slowest grazes (0.2"/s at Longyearbyen and
  // Rothera) come 6.6 to 7.1 s from it, and 0.5 to 1.9 s from Debian's
  // libswe with its DE431 files.
  constexpr double kAgreement[2] = {2.2, 3.2};
  constexpr double kStep = 3.0 / 24.0;
  const int site_count = static_cast<int>(std::size(kYearEventSites));
  struct Found {
    double seconds;
    int charts;
  };
  int one_sided_total[2] = {0, 0};
  for (int site = 0; site < site_count; ++site) {
    const YearEventSite& s = kYearEventSites[site];
    for (int body = 0; body < 2; ++body) {
      SCOPED_TRACE(testing::Message() << s.name << (body ? " Moon" : " Sun"));
      // The program's events, rises (1) and sets (0), seconds from the origin.
      std::vector<double> got[2];
      for (double jd0 = kYearOrigin - 1.0; jd0 < kYearOrigin + 366.0; jd0 += kStep) {
        find_body(s.lat, s.lon, jd0, body == 0 ? BODY_SUN : BODY_MOON);
        double times[3] = {0.0, 0.0, 0.0}, horizon[2], of_date[2];
        const int result = rise_transit_set(chart_.get(), times, horizon, of_date);
        ASSERT_TRUE(result == RISES_AND_SETS || result == STAYS_UP || result == STAYS_DOWN || result == RISES_ONLY ||
                    result == SETS_ONLY)
            << result;
        if (result == RISES_AND_SETS || result == RISES_ONLY) got[1].push_back((times[0] - kYearOrigin) / SECOND);
        if (result == RISES_AND_SETS || result == SETS_ONLY) got[0].push_back((times[1] - kYearOrigin) / SECOND);
      }
      // Each event once: the same event from several charts of one passage
      // lies within a second.
      std::vector<Found> found[2];
      double spread = 0.0;
      for (int kind = 0; kind < 2; ++kind) {
        std::sort(got[kind].begin(), got[kind].end());
        for (double t : got[kind]) {
          if (!found[kind].empty() && t - found[kind].back().seconds < 600.0) {
            spread = std::max(spread, t - found[kind].back().seconds);
            ++found[kind].back().charts;
          } else {
            found[kind].push_back({t, 1});
          }
        }
      }
      // Measured worst 0.025 s: each event is the crossing of the altitude,
      // found to 0.05 s from any first estimate.
      EXPECT_LT(spread, 0.05) << "one event given at different times by the charts of its passage";
      const double agreement = kAgreement[body];
      const auto tolerance = [&](const YearEvent& e) { return agreement / std::fabs(e.rate); };
      const auto in_year = [](double seconds) { return seconds >= 0.0 && seconds < 365.0 * 86400.0; };
      double worst = 0.0, worst_fast = 0.0, worst_altitude = 0.0;
      int matched = 0, one_sided = 0;
      // None missed.
      for (const YearEvent& e : kYearEvents) {
        if (e.site != site || e.body != body || e.kind == 2 || !in_year(e.seconds)) continue;
        double d = 1e30;
        for (const Found& f : found[e.kind]) d = std::min(d, std::fabs(f.seconds - e.seconds));
        if (d < tolerance(e)) {
          ++matched;
          worst = std::max(worst, d);
          worst_altitude = std::max(worst_altitude, d * std::fabs(e.rate));
          if (std::fabs(e.rate) >= 1.0) worst_fast = std::max(worst_fast, d);
        } else {
          EXPECT_LE(e.margin, agreement) << (e.kind ? "rise" : "set") << " missed at " << std::fixed
                                         << std::setprecision(1) << e.seconds << " s, nearest " << d
                                         << " s, rate " << e.rate << "\"/s";
        }
      }
      // None false.
      for (int kind = 0; kind < 2; ++kind) {
        for (const Found& f : found[kind]) {
          if (!in_year(f.seconds)) continue;
          bool known = false, excused = false;
          for (const YearEvent& e : kYearEvents) {
            if (e.site != site || e.body != body) continue;
            const double d = std::fabs(f.seconds - e.seconds);
            if (e.kind == kind && d < tolerance(e)) known = true;
            // A near miss or a graze that the theories may see either way.
            if ((e.kind == 2 || e.kind == kind) && std::fabs(e.margin) <= agreement && d < 7200.0) excused = true;
          }
          EXPECT_TRUE(known || excused) << (kind ? "false rise" : "false set") << " at " << std::fixed
                                        << std::setprecision(1) << f.seconds << " s";
        }
      }
      // The passages with one event (a rise, then up for more than a day, or
      // a set, then down for more than a day) are among those matched.
      for (const YearEvent& e : kYearEvents) {
        if (e.site != site || e.body != body || e.kind == 2 || !in_year(e.seconds)) continue;
        for (const YearEvent& n : kYearEvents) {
          if (&n <= &e || n.site != site || n.body != body || n.kind == 2) continue;
          if (n.seconds - e.seconds > 86400.0) ++one_sided;
          break;
        }
      }
      std::printf("%s %s: %d events matched, %d followed by more than a day without one; worst %.2f s, at "
                  "1\"/s or more %.2f s; time x rate %.2f\"; charts of one passage %.3f s apart\n",
                  s.name, body ? "Moon" : "Sun", matched, one_sided, worst, worst_fast, worst_altitude, spread);
      one_sided_total[body] += one_sided;
    }
  }
  // The Sun stays up or down for days north of 66.5 and south of -66.5
  // degrees; the Moon at all four sites.
  EXPECT_EQ(one_sided_total[0], 3);
  EXPECT_GE(one_sided_total[1], 4 * 20);
}

// A Moon that grazes the horizon: at Tromso on 2026-09-29 it sets at 12:16
// and rises at 12:56 UT, 4' below the horizon line between them, its
// altitude changing by 0.4" a second (python3-ephem's altitudes,
// tools/rise-set-reference/year_of_events.py).  Steps of the hour angle
// become small there long before the crossing: the event must be the
// crossing of the altitude, the same from a chart drawn at any hour of its
// passage.
TEST_F(RiseSetTest, AGrazingMoonRiseIsTheSameFromEveryDrawnTime) {
  for (const GrazingEvent& e : kGrazingEvents) {
    SCOPED_TRACE(testing::Message() << (e.kind ? "rise" : "set") << " at " << e.seconds << " s");
    double least = 1e30, greatest = -1e30;
    for (int hour = -12; hour <= 12; ++hour) {
      const double jd0 = kYearOrigin + e.transit * SECOND + hour / 24.0;
      find_body(e.lat, e.lon, jd0, e.body == 0 ? BODY_SUN : BODY_MOON);
      double times[3] = {0.0, 0.0, 0.0}, horizon[2], of_date[2];
      const int result = rise_transit_set(chart_.get(), times, horizon, of_date);
      ASSERT_TRUE(result == RISES_AND_SETS || result == (e.kind ? RISES_ONLY : SETS_ONLY)) << hour << " h: " << result;
      const double d = (times[e.kind ? 0 : 1] - kYearOrigin) / SECOND - e.seconds;
      least = std::min(least, d);
      greatest = std::max(greatest, d);
    }
    std::printf("grazing %s: %+.2f to %+.2f s from the reference\n", e.kind ? "rise" : "set", least, greatest);
    // Measured: the rise +1.84 s, the set -2.31 s from every drawn time,
    // the crossing settled on the lunar series (on the short theory, whose
    // altitude is 2.1" off there at 0.4"/s: the rise -5.37 s, the set +5.45
    // s).  Debian's libswe with its DE431 files gives the rise 2.86 s after
    // the reference and the set 3.34 s before it: ours lie within 1.03 s of
    // those, and the rest is the reference's own Moon.
    EXPECT_LT(greatest - least, 0.05);
    EXPECT_LT(std::max(-least, greatest), 2.4);
  }
}

// The information text of a Sun or a Moon that rises and stays up, or sets
// and stays down, shows the event it has and says that the other does not
// happen: the Sun at Tromso, which rises at 22:55:22 UT on 2026 May 17
// after half an hour below the horizon and then stays up for two months;
// the Moon at Fairbanks, up from 2026 May 16 11:16:56 to May 20 12:58:53 UT
// (python3-ephem, tools/rise-set-reference/year_of_events.py).
TEST_F(RiseSetTest, InformationTextOfAPassageWithOneEvent) {
  register_solar_system();
  root_.write("data/text/strings.dat",
              testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/data/text/strings.dat"));
  get_text_ptr(-1);
  struct Case {
    double lat, lon, jd0;
    int body;
    const char* lines[3];  // in this order in the text
    const char* absent;
  } const cases[] = {
      {69.65, 18.96, kYearOrigin + 137.0 + 10.0 / 24.0, BODY_SUN,
       {"Rises 22:55", "Transit 10:40", "Does not set that day"}, "Sets "},
      {64.84, -147.72, kYearOrigin + 139.0 + 6.0 / 24.0, BODY_MOON,
       {"Does not rise that day", "Transit", "Sets 12:58"}, "Never sets"},
      {64.84, -147.72, kYearOrigin + 136.0 + 18.0 / 24.0, BODY_MOON, {"Never sets", "Transit", ""}, "Rises "},
  };
  for (const Case& c : cases) {
    find_body(c.lat, c.lon, c.jd0, c.body);
    char info[4096] = "";
    describe_picked_object(chart_.get(), info, sizeof info);
    const std::string text = info;
    size_t at = 0;
    for (const char* line : c.lines) {
      const size_t found = text.find(line, at);
      ASSERT_NE(found, std::string::npos) << "\"" << line << "\" in\n" << text;
      at = found;
    }
    EXPECT_EQ(text.find(c.absent), std::string::npos) << text;
  }
  get_text_ptr(-1);
  INFO_TEXT_SERVICES = EMPTY_INFO_TEXT_SERVICES;
  MOVING_BODIES = EMPTY_MOVING_BODIES;
}

TEST_F(RiseSetTest, ASunThatStaysUpOrDownAndShortTwilights) {
  double times[3] = {-5.0, -5.0, -5.0}, horizon[2], of_date[2];
  // 70 N at midsummer: the Sun never sets; at midwinter it never rises and
  // the transit is the chart's time.
  find_body(70.0, 19.0, 2460483.0, BODY_SUN);
  EXPECT_EQ(rise_transit_set(chart_.get(), times, horizon, of_date), 1);
  EXPECT_EQ(times[0], -5.0);
  EXPECT_EQ(times[1], -5.0);
  EXPECT_NEAR(times[2], 2460483.0 - 19.0 / 360.0, 5 * MINUTE);
  for (double t : chart_->twilight) EXPECT_EQ(t, 0.0);
  find_body(70.0, 19.0, 2460666.0, BODY_SUN);
  EXPECT_EQ(rise_transit_set(chart_.get(), times, horizon, of_date), -1);
  EXPECT_EQ(times[2], 2460666.0);
  // There civil twilight happens around noon; the darker ones too.
  EXPECT_GT(chart_->twilight[0], 0.0);
  EXPECT_LT(chart_->twilight[0], chart_->twilight[3]);
  // 60 N at midsummer: only civil twilight.
  find_body(60.0, 25.0, 2460483.0 - 25.0 / 360.0, BODY_SUN);
  EXPECT_EQ(rise_transit_set(chart_.get(), times, horizon, of_date), 0);
  EXPECT_GT(chart_->twilight[0], 0.0);
  EXPECT_GT(chart_->twilight[3], 0.0);
  for (int i : {1, 2, 4, 5}) EXPECT_EQ(chart_->twilight[i], 0.0) << i;
  // At the poles the cosine of the rise is a division by (nearly) zero:
  // the Sun and the Moon stay up or down, and every time is a number.
  for (double lat : {90.0, -90.0}) {
    for (int body : {BODY_SUN, BODY_MOON}) {
      find_body(lat, 0.0, 2460483.0, body);
      const int result = rise_transit_set(chart_.get(), times, horizon, of_date);
      EXPECT_TRUE(result == 1 || result == -1) << lat << " " << body;
      EXPECT_TRUE(std::isfinite(times[2])) << lat << " " << body;
      for (double t : chart_->twilight) EXPECT_TRUE(std::isfinite(t));
    }
  }
}

// A Moon that is up for nearly a whole day at a high latitude (2024-2025
// is a major lunar standstill): the hour angle at the first estimate of its
// rise lies close to half a turn and may come back wrapped to the other
// side; the event must stay in its passage instead of jumping by a day.
TEST_F(RiseSetTest, HighLatitudeMoonRiseStaysInItsPassage) {
  int long_passages = 0;
  for (double lat : {62.0, 66.0, 70.0, -66.0}) {
    for (double jd0 = 2460310.0; jd0 < 2460400.0; jd0 += 0.37) {
      find_body(lat, 20.0, jd0, BODY_MOON);
      double times[3], horizon[2], of_date[2];
      if (rise_transit_set(chart_.get(), times, horizon, of_date) != 0) continue;
      SCOPED_TRACE(testing::Message() << lat << " " << jd0 << " rise " << (times[0] - jd0) * 24 << " set "
                                      << (times[1] - jd0) * 24 << " transit " << (times[2] - jd0) * 24);
      // A Moon that only grazes the horizon rises, culminates and sets
      // within a few seconds; they may come out of order by as much.
      EXPECT_LT(times[0], times[2] + MINUTE);
      EXPECT_GT(times[1], times[2] - MINUTE);
      EXPECT_LT(times[1] - times[0], 1.1);
      EXPECT_LT(std::fabs(times[2] - jd0), 0.55);
      if (times[1] - times[0] > 0.9) ++long_passages;
    }
  }
  EXPECT_GT(long_passages, 0);
}

TEST_F(RiseSetTest, StarsAreCircumpolarOrNeverRise) {
  double times[3] = {-5.0, -5.0, -5.0}, horizon[2], of_date[2];
  find_star(50.0, 2451545.0, 37.95, 89.26);  // Polaris
  EXPECT_EQ(rise_transit_set(chart_.get(), times, horizon, of_date), 1);
  EXPECT_EQ(times[0], -5.0);
  EXPECT_NEAR(times[2], 2451545.0, 0.51);
  // Stars keep the first estimate: a transit of Polaris is exactly the
  // sidereal rate's answer.
  find_star(50.0, 2451545.0, 95.99, -52.70);  // Canopus never rises at 50 N
  EXPECT_EQ(rise_transit_set(chart_.get(), times, horizon, of_date), -1);
  EXPECT_EQ(times[2], 2451545.0);
  // Sirius rises and sets; its transit lies within half a sidereal day.
  find_star(50.0, 2451545.0, 101.29, -16.72);
  EXPECT_EQ(rise_transit_set(chart_.get(), times, horizon, of_date), 0);
  EXPECT_LT(times[0], times[2]);
  EXPECT_GT(times[1], times[2]);
  EXPECT_LE(std::fabs(times[2] - 2451545.0), 0.5);
}

TEST_F(RiseSetTest, AzimuthConventionsAndRefusals) {
  find_star(50.0, 2451545.0, 101.29, -16.72);
  double times[3], south[2], north[2], of_date[2];
  chart_->azimuth_convention = 1;
  rise_transit_set(chart_.get(), times, south, of_date);
  chart_->azimuth_convention = 0;
  rise_transit_set(chart_.get(), times, north, of_date);
  EXPECT_GE(south[0], 0.0);
  EXPECT_LT(south[0], angles::TWO_PI);
  EXPECT_GE(north[0], 0.0);
  EXPECT_LT(north[0], angles::TWO_PI);
  EXPECT_NEAR(angles::wrap_two_pi(north[0] - south[0]), angles::PI, 1e-12);
  EXPECT_DOUBLE_EQ(south[1], north[1]);

  // Refused: nothing is written.
  struct Refusal {
    int home_body, geocentric, type;
  } const refusals[] = {{4, 0, FOUND_TYCHO_STAR},
                        {3, 1, FOUND_TYCHO_STAR},
                        {3, 0, FOUND_OVERLAY_ELEMENT},
                        {3, 0, FOUND_USER_OVERLAY_ELEMENT}};
  for (const Refusal& r : refusals) {
    chart_->home_body = r.home_body;
    chart_->geocentric = r.geocentric;
    chart_->found.type = r.type;
    double t[3] = {7, 7, 7}, h[2] = {7, 7}, d[2] = {7, 7};
    EXPECT_EQ(rise_transit_set(chart_.get(), t, h, d), -2);
    EXPECT_EQ(t[0] + t[1] + t[2] + h[0] + h[1] + d[0] + d[1], 49.0);
  }
  // An artificial satellite gets its place but no times.
  chart_->home_body = 3;
  chart_->geocentric = 0;
  chart_->found.type = FOUND_ARTIFICIAL_SATELLITE;
  double t[3] = {7, 7, 7}, h[2] = {7, 7}, d[2] = {7, 7};
  EXPECT_EQ(rise_transit_set(chart_.get(), t, h, d), 0);
  EXPECT_EQ(t[0] + t[1] + t[2], 21.0);
  EXPECT_NE(h[1], 7.0);
  EXPECT_NEAR(d[1], -16.72 * DEG, 0.01);
}

TEST(ParallacticAngle, MatchesTheHourAngleFormOnBothSidesOfTheMeridian) {
  struct Case {
    double lat, dec, hour_angle;  // degrees; hour angle west positive
  } const cases[] = {{50, 20, 30}, {50, 20, -30}, {-33, -60, 100}, {10, 60, 170}, {70, 75, -5}, {40, -10, 0.5}};
  for (const Case& c : cases) {
    double azimuth, altitude;
    ephix::hour_angle_to_horizon(c.hour_angle * DEG, c.dec * DEG, c.lat * DEG, &azimuth, &altitude);
    const double p[2] = {azimuth, altitude};
    const double H = c.hour_angle * DEG, phi = c.lat * DEG, d = c.dec * DEG;
    // Meeus, Astronomical Algorithms, 14.1.
    const double expected = std::atan2(std::sin(H), std::tan(phi) * std::cos(d) - std::sin(d) * std::cos(H));
    EXPECT_NEAR(parallactic_angle(p, phi, d), expected, 1e-9) << c.lat << " " << c.dec << " " << c.hour_angle;
  }
  // On the meridian north of the zenith the angle is +pi, south of it 0;
  // at the zenith 0.
  const double north[2] = {angles::PI, 60 * DEG};
  EXPECT_NEAR(parallactic_angle(north, 30 * DEG, 60 * DEG), angles::PI, 1e-12);
  const double south[2] = {0.0, 40 * DEG};
  EXPECT_EQ(parallactic_angle(south, 50 * DEG, 0.0), 0.0);
  const double zenith[2] = {1.0, angles::HALF_PI};
  EXPECT_EQ(parallactic_angle(zenith, 0.3, 0.3), 0.0);
}

TEST(RiseSetRegistration, TheDescriptionReachesIt) {
  register_solar_system();
  EXPECT_EQ(INFO_TEXT_SERVICES.rise_transit_set, &rise_transit_set);
  INFO_TEXT_SERVICES = EMPTY_INFO_TEXT_SERVICES;
  MOVING_BODIES = EMPTY_MOVING_BODIES;
}

}  // namespace

