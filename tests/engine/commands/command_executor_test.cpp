// The command executor: the id map, the view commands and the time commands.
#include "engine/services/moving_bodies.h"
#include "engine/commands/command_executor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/chart/chart.h"
#include "engine/commands/command_families.h"
#include "engine/grids/grid_markings.h"
#include "engine/commands/command_table.h"
#include "engine/pipeline/redraw.h"
#include "engine/services/ui_services.h"
#include "engine/sky/projection.h"
#include "engine/sky/chart_time.h"
#include "engine/sky/zoom.h"
#include "engine/text/language_texts.h"
#include "ephix/angles.h"
#include "solar/positions/body_services.h"
#include "tests/engine/layer_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using layer_testing::events;
using layer_testing::LayerChartTest;
using layer_testing::objects;

// Seconds in a day. The chart's time_step is in days while the step table is in seconds, so the
// time tests convert with this.
constexpr double kDay = 86400.0;

// What the hand-on points were asked.
struct HandOn {
  // A tag written by the recorder that was called, so a test can tell which entry of the handler
  // table was used.
  std::string family;
  // The errata and find handlers are passed no id, so their recorders fill in 107 and 0
  // themselves.
  int id;
  int value;  // the language letter, or the find code
  std::string text;
  // Compared with null and not read through, because it may point at storage that is gone once the
  // command has returned.
  const double* out;  // find only
};
// Grows by one record for each recorder call. SetUp empties it, and a test that runs several
// commands clears it in between when it wants to count the calls of one command.
std::vector<HandOn> handed_on;
// The answer given by the recorders other than the find one. A test sets it to an unusual value to
// see that the executor passes it on unchanged.
int hand_on_result = 0;

// The text is copied into a std::string, so the record keeps it when the next run overwrites the
// shared buffer.
int record_observer(ChartInfo*, int id, char* text) {
  handed_on.push_back({"observer", id, 0, text, nullptr});
  return hand_on_result;
}
int record_display(ChartInfo*, int id, char* text) {
  handed_on.push_back({"display", id, 0, text, nullptr});
  return hand_on_result;
}
// This handler gets a number in place of a text, so the recorded text stays empty.
int record_language(ChartInfo*, int id, int letter) {
  handed_on.push_back({"language", id, letter, "", nullptr});
  return hand_on_result;
}
int record_catalogue(ChartInfo*, int id, char* text) {
  handed_on.push_back({"catalogue", id, 0, text, nullptr});
  return hand_on_result;
}
int record_errata(ChartInfo*, const char* text) {
  handed_on.push_back({"errata", 107, 0, text, nullptr});
  return hand_on_result;
}
int record_find(ChartInfo*, int32_t code, const char* text, double* out) {
  handed_on.push_back({"find", 0, code, text, out});
  return -1;  // not found: the command still redraws
}

// The ids of a list such as "2, 3, 8-10".
std::set<int> ids_of(const char* list) {
  // For the item " 8-10", atoi skips the space and stops at the dash, giving 8, and the second
  // atoi starts after the dash, giving 10, so 8, 9 and 10 are inserted. An item without a dash is
  // a range of one. Ids must not be negative here, since a leading minus would be taken for the
  // range dash.
  std::set<int> ids;
  std::stringstream in(list);
  std::string item;
  while (std::getline(in, item, ',')) {
    const int first = std::atoi(item.c_str());
    const size_t dash = item.find('-');
    const int last = dash == std::string::npos ? first : std::atoi(item.c_str() + dash + 1);
    for (int id = first; id <= last; ++id) ids.insert(id);
  }
  return ids;
}

// Runs commands through execute_action with the handler table replaced by the recorders. A command
// that belongs to another family therefore leaves a record instead of acting, while the view and
// time commands really change the chart.
class ActionTest : public LayerChartTest {
 protected:
  void SetUp() override {
    LayerChartTest::SetUp();
    handed_on.clear();
    hand_on_result = 0;
    // The recorders are matched to the table's members by position, so this list has to keep the
    // order in which the table declares them.
    ACTION_HANDLERS = {record_observer, record_display, record_language, record_catalogue, record_errata, record_find};
    // Tests rely on this start: centre at 1.0 and 0.3 radians and zoom level 10. The projection is
    // initialised last, after the centre and zoom it works from are in place.
    set_up_field(1.0, 0.3);
    set_zoom(chart_, 10.0, 0);
    init_projection(&chart_->projection);
  }
  void TearDown() override {
    // The handler table is process-wide. Without this, tests of other fixtures run later in the
    // same program would still reach the recorders.
    ACTION_HANDLERS = DEFAULT_ACTION_HANDLERS;
    LayerChartTest::TearDown();
  }

  // Copies the text into a writable buffer first, because the handlers take a plain char pointer
  // and a string literal must not be passed as one. A text longer than 79 characters is cut.
  int run(int id, const char* text = "") {
    std::snprintf(text_, sizeof text_, "%s", text);
    return execute_action(chart_, id, text_);
  }

  // Screen point of a sky position on the current projection.
  void screen_of(const double radec[2], double out[2]) {
    // Commands and tests change the projection's fields directly, so it is initialised again
    // before a point is put through it.
    init_projection(&chart_->projection);
    double xy[2];
    project_point(&chart_->projection, xy, radec);
    out[0] = xy[0];
    // The projected y counts upward from the bottom edge and screen y counts downward from the
    // top, hence the subtraction from the height.
    out[1] = chart_->height - xy[1];
  }

  char text_[80] = "";
};

// ---------------------------------------------------------------- id map

// The id map, family by family.
const char* const kViewIds =
    "107, 181, 183-185, 2006, 2016, 2017, 2018, 2025-2027, 2037, 2038, 2043, 2083-2088, 2126, 2127, 2134, "
    "2147-2154, 2180, 2183-2191, 2200-2249, 2250-2299, 2367, 2368, 2380-2399, 2600-2649";
const char* const kObserverIds = "101-103, 2139-2145, 2155, 2157-2160, 2357, 2363, 2375, 2377, 2400, 2406-2409";
const char* const kDisplayIds =
    "2, 3, 5, 8-10, 123-125, 141, 142, 147, 188, 2036, 2039, 2041, 2047, 2051, 2066, 2067-2082, 2095, 2096, 2097-2112, "
    "2113, 2114, 2117, 2118, 2128-2130, 2131, 2136, 2182, 2309, 2314, 2315, 2351, 2358, 2364, 2365";
const char* const kLanguageIds = "2021, 2028, 2033, 2034, 2091-2094";
// These ids share one command: each is handed on as 2162 with a letter that tells them apart.
const char* const kLetterIds = "2162-2178";
const char* const kCatalogueIds =
    "2008, 2019, 2023, 2035, 2046, 2048, 2049, 2050, 2052, 2053, 2054, 2057, 2090, 2119, 2120, 2146, 2161, 2307, "
    "2311, 2312, 2316, 2317, 2355, 2378, 2401-2404, 2410, 2411, 2413-2415";

// Tries every id from -5 to 3000 with an empty text and compares the outcome with the lists above.
// An id missing from the lists must do nothing, so adding a command to the executor means adding
// its id to a list here as well.
TEST_F(ActionTest, EveryIdReachesItsHandlerAndNoOtherIdDoesAnything) {
  const std::set<int> view = ids_of(kViewIds), observer = ids_of(kObserverIds), display = ids_of(kDisplayIds),
                      language = ids_of(kLanguageIds), letters = ids_of(kLetterIds), catalogue = ids_of(kCatalogueIds);
  // Differs from the 0 of an unknown id and the 1 of a body command, so a result of 4242 can only
  // have come from a recorder.
  hand_on_result = 4242;
  ChartInfo before;
  // Copied as raw bytes, since the comparisons below are made with memcmp and a plain assignment
  // need not carry over padding bytes.
  std::memcpy(&before, chart_, sizeof before);

  for (int id = -5; id <= 3000; ++id) {
    handed_on.clear();
    const int result = run(id, "");
    const std::string where = "id " + std::to_string(id);
    // Expects exactly one record, the handler's own result and a chart left byte for byte as it
    // was. A failed ASSERT inside the lambda leaves the lambda and not the test, so the loop goes
    // on to the next id.
    auto expect_one = [&](const char* family, int handed_id, int value) {
      ASSERT_EQ(handed_on.size(), 1u) << where;
      EXPECT_EQ(handed_on[0].family, family) << where;
      EXPECT_EQ(handed_on[0].id, handed_id) << where;
      EXPECT_EQ(handed_on[0].value, value) << where;
      EXPECT_EQ(result, 4242) << where;
      EXPECT_EQ(std::memcmp(&before, chart_, sizeof before), 0) << where;
    };
    if (observer.count(id)) {
      expect_one("observer", id, 0);
    } else if (display.count(id)) {
      expect_one("display", id, 0);
    } else if (catalogue.count(id)) {
      expect_one("catalogue", id, 0);
    } else if (language.count(id)) {
      expect_one("language", id, 0);
    } else if (letters.count(id)) {
      // The letter is the id minus 2056 as a character code: 2162 gives 106, which is 'j', and
      // 2178 gives 122, which is 'z'.
      expect_one("language", 2162, id - 2056);
    } else if (view.count(id)) {
      // This module's own commands: only the body centring searches.
      const bool body = (id >= 2200 && id <= 2249) || (id >= 2600 && id <= 2649);
      ASSERT_EQ(handed_on.size(), body ? 1u : 0u) << where;
      if (body) {
        EXPECT_EQ(handed_on[0].family, "find") << where;
        // The find recorder answers -1 for not found, yet the command's own result is still 1.
        EXPECT_EQ(result, 1) << where;
      }
    } else {
      EXPECT_EQ(result, 0) << where;
      EXPECT_TRUE(handed_on.empty()) << where;
      EXPECT_EQ(std::memcmp(&before, chart_, sizeof before), 0) << where;
    }
    // View commands change the zoom, the centre or the time. Putting the bytes back gives the next
    // id the same start; otherwise the memcmp checks of later ids would fail on changes made by
    // earlier ones.
    std::memcpy(chart_, &before, sizeof before);
  }
}

TEST_F(ActionTest, HandedOnCommandsGetTheTextAndGiveTheirResultBack) {
  // Covers zero, one, a negative number and a larger one, so a handler's result may not be reduced
  // to a yes or no on its way back.
  for (int result : {0, 1, -1, 825}) {
    handed_on.clear();
    hand_on_result = result;
    EXPECT_EQ(run(2019, "M 31"), result);
    ASSERT_EQ(handed_on.size(), 1u);
    EXPECT_EQ(handed_on[0].text, "M 31");
  }
  // 107 with a text beginning with 'm' is the errata line.
  handed_on.clear();
  hand_on_result = 1;
  EXPECT_EQ(run(107, "mwrong position"), 1);
  ASSERT_EQ(handed_on.size(), 1u);
  EXPECT_EQ(handed_on[0].family, "errata");
  // The leading 'm' selects the errata handler but is not stripped: the handler gets the whole
  // text.
  EXPECT_EQ(handed_on[0].text, "mwrong position");
}

TEST_F(ActionTest, OnTheEarthMapFasterAndSlowerStepThroughEclipses) {
  // In this mode 184 and 185 go to the observer family as 2142 and 2143 and must leave the time
  // step alone. Both runs give 0 because that is what hand_on_result holds after SetUp.
  chart_->earth_map_mode = 1;
  chart_->time_step = 1.0;
  EXPECT_EQ(run(184), 0);
  EXPECT_EQ(run(185), 0);
  ASSERT_EQ(handed_on.size(), 2u);
  EXPECT_EQ(handed_on[0].family, "observer");
  EXPECT_EQ(handed_on[0].id, 2142);
  EXPECT_EQ(handed_on[1].id, 2143);
  EXPECT_EQ(chart_->time_step, 1.0);
}

TEST_F(ActionTest, BodyCommandsSearchTheBodyByNumber) {
  // Bodies 0 to 49 come from 2200 onward and bodies 50 to 99 from 2600 onward. So 2210 searches
  // "10", and 2649 searches 2649 - 2600 + 50 = "99". The number is handed over as text, with the
  // same find code for both ranges.
  const struct {
    int id;
    const char* body;
  } cases[] = {{2200, "0"}, {2210, "10"}, {2249, "49"}, {2600, "50"}, {2649, "99"}};
  for (const auto& c : cases) {
    handed_on.clear();
    EXPECT_EQ(run(c.id), 1) << c.id;
    ASSERT_EQ(handed_on.size(), 1u) << c.id;
    EXPECT_EQ(handed_on[0].value, 0x102E) << c.id;
    EXPECT_EQ(handed_on[0].text, c.body) << c.id;
    EXPECT_EQ(handed_on[0].out, nullptr) << c.id;  // the search moves the centre itself
  }
}

// ---------------------------------------------------------------- zoom

TEST_F(ActionTest, ZoomingInAndOutKeepsTheCentre) {
  // Positions in radians. The star lies a little off the centre in both coordinates, so a change
  // of scale shows up in x and in y.
  const double centre[2] = {1.0, 0.3}, star[2] = {1.02, 0.31};
  double at_centre[2], star_before[2];
  screen_of(centre, at_centre);
  screen_of(star, star_before);
  const double scale_before = chart_->projection.scale;

  EXPECT_EQ(run(2025), 1);
  EXPECT_EQ(chart_->zoom_level, 11.0);
  EXPECT_EQ(chart_->projection.centre_ra, 1.0);
  EXPECT_EQ(chart_->projection.centre_dec, 0.3);
  double centre_after[2], star_after[2];
  screen_of(centre, centre_after);
  screen_of(star, star_after);
  EXPECT_NEAR(centre_after[0], at_centre[0], 1e-9);
  EXPECT_NEAR(centre_after[1], at_centre[1], 1e-9);
  // The star moves away from the centre by the ratio of the scales.
  const double ratio = chart_->projection.scale / scale_before;
  // One level up from level 10 makes the scale nearly twice as large or more. A ratio of 2 would
  // take a star 8 pixels from the centre to 16 pixels from it.
  EXPECT_GT(ratio, 1.9);
  EXPECT_NEAR(star_after[0] - at_centre[0], ratio * (star_before[0] - at_centre[0]), 1e-6);
  EXPECT_NEAR(star_after[1] - at_centre[1], ratio * (star_before[1] - at_centre[1]), 1e-6);

  EXPECT_EQ(run(2026), 1);
  EXPECT_EQ(chart_->zoom_level, 10.0);
  // Going back a level must bring the star back to its first place, so a zoom in followed by a
  // zoom out leaves no drift.
  screen_of(star, star_after);
  EXPECT_NEAR(star_after[0], star_before[0], 1e-6);
  EXPECT_NEAR(star_after[1], star_before[1], 1e-6);
  EXPECT_EQ(chart_->projection.centre_ra, 1.0);
  EXPECT_EQ(chart_->projection.centre_dec, 0.3);
}

TEST_F(ActionTest, ZoomCommandsReportWhetherTheLevelChanged) {
  // Levels stay within 1 and 20, and a command that leaves the level as it was gives 0. From level
  // 5, 2276 leads to 6 and 2275 changes nothing, while 2299 stops at 20. The rows from 2380 on fit
  // a level of id minus 2379: 2384 gives 5, so at level 5 it reports no change.
  const struct {
    double level;
    int id;
    int result;
    double after;
  } cases[] = {
      {20.0, 2025, 0, 20.0}, {1.0, 2026, 0, 1.0},   {3.0, 2250, 1, 1.0}, {1.0, 2250, 0, 1.0},
      {5.0, 2276, 1, 6.0},   {5.0, 2299, 1, 20.0},  {5.0, 2380, 1, 1.0}, {5.0, 2384, 0, 5.0},
      {5.0, 2399, 1, 20.0},  {20.0, 2399, 0, 20.0}, {5.0, 2275, 0, 5.0},
  };
  for (const auto& c : cases) {
    // Sets the level afresh, so the rows do not depend on one another or on their order.
    set_zoom(chart_, c.level, 0);
    EXPECT_EQ(run(c.id), c.result) << c.id << " at " << c.level;
    EXPECT_EQ(chart_->zoom_level, c.after) << c.id << " at " << c.level;
  }
  // The flags are compared with their own starting values, so the test does not depend on the
  // defaults. Both commands flip a flag, but 2027 returns 1 and 2180 returns 0.
  const int whole = chart_->whole_zoom_levels, fixed = chart_->fixed_mag_limits;
  EXPECT_EQ(run(2027), 1);
  EXPECT_EQ(chart_->whole_zoom_levels, whole ^ 1);
  EXPECT_EQ(run(2180), 0);
  EXPECT_EQ(chart_->fixed_mag_limits, fixed ^ 1);
}

TEST_F(ActionTest, TheWidthOfTheCurrentLevelCanBeTyped) {
  EXPECT_EQ(run(107, "30'"), 1);  // 30 arcminutes
  // Widths are kept in thousandths of an arcsecond and indexed by zoom level: 30 arcminutes are 30
  // * 60 * 1000 = 1800000, and 2 degrees are 2 * 3600 * 1000 = 7200000.
  EXPECT_EQ(chart_->zoom_widths[10], 1800000);
  // The projection must already have the scale of the new width, without a separate zoom command.
  EXPECT_DOUBLE_EQ(chart_->projection.scale, scale_at_zoom(chart_, 10.0));
  EXPECT_EQ(run(107, "2"), 1);  // degrees
  EXPECT_EQ(chart_->zoom_widths[10], 7200000);
  EXPECT_EQ(run(107, "1.5\""), 1);  // arcseconds
  EXPECT_EQ(chart_->zoom_widths[10], 1500);
  EXPECT_EQ(run(107, "0"), 0);
  EXPECT_EQ(run(107, ""), 0);
  // Neither a zero nor an empty text may replace the width typed before.
  EXPECT_EQ(chart_->zoom_widths[10], 1500);
}

// ---------------------------------------------------------------- pan and centre

TEST_F(ActionTest, PanningPutsTheGridPointInTheMiddle) {
  // The panning step is a fraction of the chart's size: 0.5 reaches the edges and 0.25 goes half
  // as far.
  for (double f : {0.5, 0.25}) {
    for (int k = 0; k < 9; ++k) {
      // Each pan moves the centre, so the field is set up again before the next one.
      set_up_field(1.0, 0.3);
      chart_->panning_step = f;
      init_projection(&chart_->projection);
      // The nine commands count from the bottom left, row by row, to the top right. With k = 2 and
      // a step of 0.25, column 2 gives x = 199 * 0.75 = 149.25 and row 0 gives y = 99 * 0.25 =
      // 24.75.
      const int column = k % 3, row = k / 3;
      // Pixel with y upward from the bottom edge.
      const double x = column == 1 ? 100.0 : 199.0 * (0.5 + (column - 1) * f);
      const double y = row == 1 ? 50.0 : 99.0 * (0.5 + (row - 1) * f);
      const double pixel[2] = {x, y};
      double star[2];
      // Takes the sky position under the target pixel before the pan. Afterwards the same position
      // has to appear in the middle of the chart, at 100, 50.
      unproject_point(&chart_->projection, star, pixel);

      EXPECT_EQ(run(2183 + k), 1) << k;
      double now[2];
      screen_of(star, now);
      EXPECT_NEAR(now[0], 100.0, 1e-6) << "pan " << k << " step " << f;
      EXPECT_NEAR(now[1], 50.0, 1e-6) << "pan " << k << " step " << f;
    }
  }
  // The middle of the grid keeps the centre exactly.
  set_up_field(1.0, 0.3);
  EXPECT_EQ(run(2187), 1);
  // Compared for exact equality: the middle command may not send the centre through the projection
  // and back, which could leave rounding errors.
  EXPECT_EQ(chart_->projection.centre_ra, 1.0);
  EXPECT_EQ(chart_->projection.centre_dec, 0.3);
}

TEST_F(ActionTest, APanRightMovesAStarOfTheLayerLeftByThePanStep) {
  // Follows a pan all the way to drawing: an object of the test layer is drawn, the chart is
  // panned, and the object is drawn again at its new place.
  chart_->panning_step = 0.5;
  // A star under the right edge's middle pixel (199, 50 up from the bottom).
  const double pixel[2] = {199.0, 50.0};
  double star[2];
  unproject_point(&chart_->projection, star, pixel);
  objects = {{7, star[0], star[1], "edge"}};

  redraw_chart(chart_);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_NEAR(events[0].x, 199, 1);
  EXPECT_EQ(events[0].y, 50);

  // Drawing adds to the events, so the first redraw's event has to go before the second one is
  // counted.
  events.clear();
  // 2188 is 2183 + 5, that is column 2 and row 1: a move to the right with no change in height.
  EXPECT_EQ(run(2188), 1);
  redraw_chart(chart_);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_NEAR(events[0].x, 100, 1);  // 99 pixels to the left
  EXPECT_NEAR(events[0].y, 50, 1);
}

TEST_F(ActionTest, CentreOppositeTheSunAndOnTheZenith) {
  // A fixed time makes the Sun's position the same in each run.
  chart_->jd = 2451545.0;
  double sun[2];
  get_planet_loc(chart_, 0, chart_->jd, sun);
  EXPECT_EQ(run(2017), 1);
  // The right ascension is expected as the plain sum with pi, not brought back below a full turn.
  EXPECT_DOUBLE_EQ(chart_->projection.centre_ra, sun[0] + angles::PI);
  EXPECT_DOUBLE_EQ(chart_->projection.centre_dec, -sun[1]);

  chart_->site_latitude = 0.7;
  chart_->site_longitude = 0.3;
  EXPECT_EQ(run(2134), 1);
  EXPECT_EQ(chart_->zoom_level, 1.0);
  const double centre[2] = {chart_->projection.centre_ra, chart_->projection.centre_dec};
  double horizon[2];
  // Checks the centre by turning it into horizon coordinates, where the zenith has an altitude of
  // a quarter turn. The azimuth is left unchecked because it has no meaning at the zenith.
  convert_frame(chart_, horizon, centre, FRAME_HORIZON);
  EXPECT_NEAR(horizon[1], angles::HALF_PI, 1e-9);
}

// ---------------------------------------------------------------- projection and orientation

TEST_F(ActionTest, ProjectionAndOrientationCommands) {
  for (int id = 2083; id <= 2088; ++id) {
    EXPECT_EQ(run(id), 1);
    // The types run from 1 for 2083 to 6 for 2088, whereas the zenith modes below start at 0.
    EXPECT_EQ(chart_->projection.type, id - 2082);
  }
  for (int id = 2151; id <= 2154; ++id) {
    EXPECT_EQ(run(id), 1);
    EXPECT_EQ(chart_->zenith_mode, id - 2151);
  }
  chart_->zenith_mode = 0;
  EXPECT_EQ(run(2018), 1);
  EXPECT_EQ(chart_->zenith_mode, 1);

  // Inversion re-derives the scale, which takes its sign.
  EXPECT_EQ(run(2148), 1);
  // The value is the id minus 2147, so 2148 gives 1, 2150 gives 3 and 2147 gives 0, which turns
  // the scale positive again.
  EXPECT_EQ(chart_->inversion, 1);
  EXPECT_LT(chart_->projection.scale, 0.0);
  EXPECT_EQ(run(2150), 1);
  EXPECT_EQ(chart_->inversion, 3);
  EXPECT_EQ(run(2147), 1);
  EXPECT_EQ(chart_->inversion, 0);
  EXPECT_GT(chart_->projection.scale, 0.0);

  EXPECT_EQ(run(2038, "30"), 1);
  // Typed in degrees but stored in radians.
  EXPECT_DOUBLE_EQ(chart_->inversion_angle, 30.0 * angles::RADIANS_PER_DEGREE);
  EXPECT_EQ(run(2043, "1.5"), 0);
  // The factor is stored although the command returns 0, so this result does not mean that nothing
  // changed.
  EXPECT_EQ(chart_->rescale, 1.5);
}

TEST_F(ActionTest, SpinningTurnsByFiveDegreesAndLandsOnZero) {
  const double five = 5.0 * angles::RADIANS_PER_DEGREE;
  chart_->inversion_angle = five;
  EXPECT_EQ(run(2368), 1);
  // Exact equality: five degrees less five degrees must give a true zero and not a tiny remainder.
  EXPECT_EQ(chart_->inversion_angle, 0.0);
  EXPECT_EQ(run(2367), 1);
  EXPECT_DOUBLE_EQ(chart_->inversion_angle, five);
  // Five more degrees make 183, past the half turn, so the angle continues at 183 - 360 = -177.
  chart_->inversion_angle = 178.0 * angles::RADIANS_PER_DEGREE;
  EXPECT_EQ(run(2367), 1);
  EXPECT_NEAR(chart_->inversion_angle, -177.0 * angles::RADIANS_PER_DEGREE, 1e-12);
}

TEST_F(ActionTest, TheMovingViewpointAlongTheViewDirection) {
  auto expect_vector = [](const std::array<double, 3>& got, std::array<double, 3> want, const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << what << " " << i;
  };
  // The distance is laid along the view direction with the first and third components negated: 5
  // times {0.6, 0.8, 0} becomes {-3, 4, 0}. A bare number replaces the offset, while a plus sign
  // adds to it, so "+1" brings the distance to 6.
  chart_->view_vectors[0] = {0.6, 0.8, 0.0};
  EXPECT_EQ(run(2126, "5"), 1);
  expect_vector(chart_->view_offset, {-3.0, 4.0, 0.0}, "set");
  EXPECT_EQ(run(2126, "+1"), 1);
  expect_vector(chart_->view_offset, {-3.6, 4.8, 0.0}, "added");

  // The prefix 'v' selects the velocity, and 'va' the acceleration. "v+3" adds 3 * {-0.6, 0.8, 0}
  // to the ones already there, and the offset must not move with it.
  chart_->view_velocity = {1.0, 1.0, 1.0};
  EXPECT_EQ(run(2126, "v+3"), 1);
  expect_vector(chart_->view_velocity, {1.0 - 1.8, 1.0 + 2.4, 1.0}, "velocity");
  expect_vector(chart_->view_offset, {-3.6, 4.8, 0.0}, "offset kept");
  EXPECT_EQ(run(2126, "va2"), 1);
  expect_vector(chart_->view_acceleration, {-1.2, 1.6, 0.0}, "acceleration");
  EXPECT_EQ(run(2126, "p2451545.5"), 1);
  EXPECT_EQ(chart_->view_time_origin, 2451545.5);

  // 2127 turns the offset onto the view direction at its distance (6).
  chart_->view_vectors[0] = {0.0, 0.0, 1.0};
  EXPECT_EQ(run(2127), 1);
  EXPECT_NEAR(chart_->view_offset[0], 0.0, 1e-12);
  EXPECT_NEAR(chart_->view_offset[1], 0.0, 1e-12);
  EXPECT_NEAR(chart_->view_offset[2], -6.0, 1e-12);

  // An empty text clears the offset, the velocity and the acceleration together.
  EXPECT_EQ(run(2126, ""), 1);
  const std::array<double, 3> zero{};
  EXPECT_EQ(chart_->view_offset, zero);
  EXPECT_EQ(chart_->view_velocity, zero);
  EXPECT_EQ(chart_->view_acceleration, zero);
}

// ---------------------------------------------------------------- time

TEST_F(ActionTest, TimeCommandsSetTheChartTime) {
  // Julian days begin at noon, so a fraction of .5 is midnight UT. From .2 the command goes
  // forward to that midnight, which is nearer than the one before it.
  chart_->jd = 2451545.2;
  EXPECT_EQ(run(2016), 1);
  EXPECT_EQ(chart_->jd, 2451545.5);
  EXPECT_EQ(run(2006), 1);
  // Allows one second, since the clock is read once by the command and again by the test.
  EXPECT_NEAR(chart_->jd, get_current_jd(), 1.0 / kDay);

  chart_->time_zone = 0.0;
  EXPECT_EQ(run(2037, "J2451600.25"), 1);
  EXPECT_NEAR(chart_->jd, 2451600.25, 1e-9);
  // Read in the display scale: an hour ahead of UT.
  chart_->time_zone = 1.0;
  EXPECT_EQ(run(2037, "J2451600.25"), 1);
  EXPECT_NEAR(chart_->jd, 2451600.25 - 1.0 / 24.0, 1e-9);
  EXPECT_EQ(run(2037, ""), 0);
}

TEST_F(ActionTest, TypedTimeStepsWithUnits) {
  // Units may follow with or without a space and in upper case. Without a unit, or with an unknown
  // one such as 'x', the number counts as days, and a year is 365.25 days.
  const struct {
    const char* text;
    double days;
    int result;
  } cases[] = {
      {"2 h", 2.0 / 24.0, 0}, {"90 m", 90.0 / 1440.0, 0}, {"30s", 30.0 / kDay, 0}, {"1 Y", 365.25, 0},
      {"3", 3.0, 0},          {"-2 d", -2.0, 0},          {"4 x", 4.0, 0},
  };
  for (const auto& c : cases) {
    // No row expects 9 days, so a command that left the step alone would be noticed.
    chart_->time_step = 9.0;
    EXPECT_EQ(run(181, c.text), c.result) << c.text;
    EXPECT_DOUBLE_EQ(chart_->time_step, c.days) << c.text;
  }
  chart_->time_step = 9.0;
  EXPECT_EQ(run(181, "0"), 0);
  // A typed zero is refused and the old step stays.
  EXPECT_EQ(chart_->time_step, 9.0);
  EXPECT_EQ(run(183), 0);
  EXPECT_EQ(chart_->time_step, -9.0);
}

TEST_F(ActionTest, FasterAndSlowerStepThroughTheTable) {
  // Sets the step from seconds, runs the command and gives the new step back in seconds, so the
  // rows can be compared with the table directly.
  auto step = [&](double seconds, int id) {
    chart_->time_step = seconds / kDay;
    EXPECT_EQ(run(id), 0);
    return chart_->time_step * kDay;
  };
  const double year = 365.25 * kDay;
  // Below 1.1 seconds the step moves by powers of two: 0.3 counts as 0.25, so faster gives 0.5 and
  // slower gives 0.125. Within the table, 10 seconds counts as the entry 5, so its neighbours 15
  // and 2 are the answers.
  const struct {
    double seconds, faster, slower;
  } cases[] = {
      {3 * kDay, 5 * kDay, 1 * kDay},  // between table entries
      {10, 15, 2},                     // equally near 5 and 15: the earlier is taken
      {1, 2, 0.5},                     // below 1.1 s: powers of two
      {0.3, 0.5, 0.125},
      {1.1, 2, 1},                        // the first entry: none below it
      {20 * year, 40 * year, 8 * year},   // the last but one
      {40 * year, 80 * year, 20 * year},  // above 20 years: doubling and halving
      {-3 * kDay, -5 * kDay, -1 * kDay},  // the sign stays
      {-0.3, -0.5, -0.125},
      {0, 1, 0},  // no step yet: faster starts at the first entry
  };
  for (const auto& c : cases) {
    // The tolerance scales with the expected value, because the steps range from fractions of a
    // second to decades. For an expected 0 it is 0 too, so slowing down from no step must give
    // exactly 0.
    EXPECT_NEAR(step(c.seconds, 184), c.faster, 1e-6 * std::fabs(c.faster)) << c.seconds;
    EXPECT_NEAR(step(c.seconds, 185), c.slower, 1e-6 * std::fabs(c.slower)) << c.seconds;
  }

  // Up through every entry from 1 s, and down through every entry from the
  // top to 1 s and then below.
  double s = 1.0;
  // Starts at entry 1 because entry 0 is the one second that s already holds. Going one entry at a
  // time shows that no entry is skipped or reached twice.
  for (size_t i = 1; i < STEP_TABLE.size(); ++i) {
    s = step(s, 184);
    EXPECT_NEAR(s, STEP_TABLE[i], 1e-6 * STEP_TABLE[i]) << i;
  }
  EXPECT_NEAR(step(s, 184), 2.0 * STEP_TABLE.back(), 1.0);
  s = STEP_TABLE[STEP_TABLE.size() - 2];
  // The decrement in the condition happens before the body, so i runs from the entry below s down
  // to 0 and the unsigned index does not wrap inside the loop.
  for (size_t i = STEP_TABLE.size() - 2; i-- > 0;) {
    s = step(s, 185);
    EXPECT_NEAR(s, STEP_TABLE[i], 1e-6 * STEP_TABLE[i]) << i;
  }
  EXPECT_DOUBLE_EQ(step(s, 185), 0.5);
}

// ---------------------------------------------------------------- bad texts

TEST_F(ActionTest, ATextThatDoesNotReadGivesATextNumberAndChangesNothing) {
  // Each command has its own text number: 1531 for the width, 1532 for the time step and 1533 for
  // the time. Some rows are numbers that cannot be used: "1e308 y" overflows a double once
  // multiplied by 365.25, and "nan" and "inf" are read by the usual number functions but must be
  // refused.
  const struct {
    int id;
    const char* text;
    int result;
  } cases[] = {
      {107, "abc", 1531}, {107, "wide", 1531}, {107, "1e9", 1531}, {107, "nan'", 1531},
      {181, "abc", 1532}, {181, "h 2", 1532},  {181, "nan", 1532}, {181, "1e308 y", 1532},
      {181, "inf", 1532}, {2037, "xyz", 1533}, {2037, "?", 1533},
  };
  for (const auto& c : cases) {
    ChartInfo before;
    std::memcpy(&before, chart_, sizeof before);
    EXPECT_EQ(run(c.id, c.text), c.result) << c.id << " " << c.text;
    // A refused text must leave the chart the same down to the last byte, not just the field that
    // the command sets.
    EXPECT_EQ(std::memcmp(&before, chart_, sizeof before), 0) << c.id << " " << c.text;
  }
  // Numbers the rules take as read: no number is 0.
  EXPECT_EQ(run(2038, "left"), 1);
  EXPECT_EQ(chart_->inversion_angle, 0.0);
}

}  // namespace

// ---------------------------------------------------------------- display family

namespace display_family {

// Calls run_display_command directly, without the executor and its handler table, so the results
// seen here are the display family's own.
class DisplayCommandTest : public layer_testing::LayerChartTest {
 protected:
  int run(int id, const char* text = "") {
    std::snprintf(text_, sizeof text_, "%s", text);
    return run_display_command(chart_, id, text_);
  }
  char text_[80] = "";
};

TEST_F(DisplayCommandTest, FainterAndBrighterMoveEveryLimitButFixedClassesByHalfAMagnitude) {
  // Limits are kept in tenths of a magnitude: 55 is 5.5, and half a magnitude is 5 units.
  chart_->star_mag_limit = 55;
  chart_->class_display.mode_words[0] = 1;
  chart_->class_display.mag_limits[0] = 100;
  chart_->class_display.mode_words[1] = 2;  // a class with its own fixed limit
  chart_->class_display.mag_limits[1] = 80;
  EXPECT_EQ(run(CMD_MAG_LIMITS_DOWN), 1);
  EXPECT_EQ(chart_->star_mag_limit, 50);
  EXPECT_EQ(chart_->class_display.mag_limits[0], 95);
  EXPECT_EQ(chart_->class_display.mag_limits[1], 80);
  EXPECT_EQ(run(CMD_MAG_LIMITS_UP), 1);
  EXPECT_EQ(run(CMD_MAG_LIMITS_UP), 1);
  EXPECT_EQ(chart_->star_mag_limit, 60);
  // On the Earth map they step the place-name level within 0..8.
  chart_->earth_map_mode = 1;
  // At the top of its range the level stays at 8 and the command gives 0. The star limit, still 60
  // at the end, shows that the sky's limits are untouched in this mode.
  chart_->label_option = 8;
  EXPECT_EQ(run(CMD_MAG_LIMITS_UP), 0);
  EXPECT_EQ(chart_->label_option, 8);
  EXPECT_EQ(run(CMD_MAG_LIMITS_DOWN), 1);
  EXPECT_EQ(chart_->label_option, 7);
  EXPECT_EQ(chart_->star_mag_limit, 60);
}

TEST_F(DisplayCommandTest, FlagsAndValues) {
  // The field is read through a function that returns a double, so flags, whole numbers and
  // fractions fit in one table.
  struct Case {
    int id;
    const char* text;
    int result;
    std::function<double(const ChartInfo*)> field;
    double before, after;
  };
  // Magnitudes are stored in rounded tenths, so 6.25 becomes 63. An empty text or a zero longitude
  // keeps the old value and gives 0. Layer command number 4 flips bit 4, which takes 0x10 to 0.
  const Case cases[] = {
      {CMD_CHART_BORDER_FLAG, "", 1, [](const ChartInfo* c) { return c->display_flags & 4; }, 0, 4},
      {CMD_CROSS_HAIR, "", 0, [](const ChartInfo* c) { return c->display_flags & 1; }, 0, 1},
      // Without the GSC data installed the objects are switched on all the
      // same, and the message says that there is nothing to show.
      {CMD_GSC_NON_STELLAR, "", 3015, [](const ChartInfo* c) { return c->mark2_flags & 1; }, 0, 1},
      {CMD_NEBULA_OUTLINES, "", 1, [](const ChartInfo* c) { return c->outline_value_1; }, 1, 0},
      {CMD_FREEZE_ZOOM_STEP, "", 0, [](const ChartInfo* c) { return c->view_value; }, 0, 1},
      {CMD_CURSOR_READOUT, "", 0, [](const ChartInfo* c) { return c->cursor_readout; }, 1, 0},
      {CMD_MAG_LABELS_TO, "6.25", 1, [](const ChartInfo* c) { return c->mag_text; }, 0, 63},
      {CMD_MAG_LABELS_TO, "", 0, [](const ChartInfo* c) { return c->mag_text; }, 40, 40},
      {CMD_MOTION_LINE_DAYS, "2.5", 1, [](const ChartInfo* c) { return c->motion_line_days; }, 0, 2.5},
      {CMD_GRS_LONGITUDE, "45", 1, [](const ChartInfo* c) { return c->grs_longitude; }, 10, 45},
      {CMD_GRS_LONGITUDE, "0", 0, [](const ChartInfo* c) { return c->grs_longitude; }, 10, 10},
      {CMD_PLANET_MAP_CONTRAST_LOW, "", 1, [](const ChartInfo* c) { return c->planet_contrast_value; }, 2, 3},
      {CMD_PLANET_MAP_CONTRAST_HIGH, "", 1, [](const ChartInfo* c) { return c->planet_contrast_value; }, 3, 2},
      {CMD_LAYER_FIRST + 4, "", 1, [](const ChartInfo* c) { return c->layer_flags; }, 0x10, 0},
      {CMD_SCOPE_TIMEOUT, "7", 0, [](const ChartInfo* c) { return c->scope_timeout; }, 0, 7},
  };
  // The planet-map items act on the one planet whose map is shown.
  const MovingBodyTable bodies = MOVING_BODIES;
  MOVING_BODIES.find_planet_on_chart = [](ChartInfo*) { return 5; };
  MOVING_BODIES.planet_map_shown = [](int) { return 1; };
  for (const Case& c : cases) {
    // Put the field's starting value in place through the same setter the
    // case reads back.
    chart_->display_flags = chart_->mark2_flags = 0;
    chart_->outline_value_1 = chart_->view_value = chart_->cursor_readout = 0;
    chart_->mag_text = 0;
    chart_->motion_line_days = 0;
    chart_->scope_timeout = 0;
    chart_->layer_flags = 0x10;
    chart_->grs_longitude = 10;
    if (c.id == CMD_NEBULA_OUTLINES) chart_->outline_value_1 = 1;
    if (c.id == CMD_CURSOR_READOUT) chart_->cursor_readout = 1;
    if (c.id == CMD_MAG_LABELS_TO && !*c.text) chart_->mag_text = 40;
    // The two contrast commands go opposite ways between 2 and 3, so the high one has to start
    // from 3.
    chart_->planet_contrast_value = c.id == CMD_PLANET_MAP_CONTRAST_HIGH ? 3 : 2;
    // Checks the starting value first: if the field already held the expected result, a command
    // that did nothing would pass.
    ASSERT_DOUBLE_EQ(c.field(chart_), c.before) << c.id;
    EXPECT_EQ(run(c.id, c.text), c.result) << c.id << " " << c.text;
    EXPECT_NEAR(c.field(chart_), c.after, 1e-12) << c.id << " " << c.text;
  }
  MOVING_BODIES = bodies;
}

TEST_F(DisplayCommandTest, TheThreeStateCycleAndTheGridMarkings) {
  chart_->display_flags = chart_->zoomed_in_flags = 0;
  // Pairs of the same bit in the two flag words. From both off, the command goes to both on, then
  // the first word alone, then the second alone, then both again, so a fourth press gives the
  // first state and not the off state.
  std::vector<std::pair<uint32_t, uint32_t>> states;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(run(CMD_DISPLAY_OPTION_FIRST + 2), 1);
    states.push_back({chart_->display_flags & 4, chart_->zoomed_in_flags & 4});
  }
  EXPECT_EQ(states, (std::vector<std::pair<uint32_t, uint32_t>>{{4, 4}, {4, 0}, {0, 4}, {4, 4}}));

  // Grid command n works on record 5 + n and gives it frame n + 1. It switches between style 5 and
  // style 0, which is off.
  MarkingInfo& six = chart_->markings[6];
  six.style = 0;
  six.frame = 0;
  six.auto_step = 0;
  EXPECT_EQ(run(CMD_GRID_MARKING_FIRST + 1), 1);
  EXPECT_EQ(six.frame, 2);
  EXPECT_EQ(six.style, 5);
  EXPECT_EQ(six.auto_step, 1);
  EXPECT_EQ(run(CMD_GRID_MARKING_FIRST + 1), 1);
  EXPECT_EQ(six.style, 0);

  // A record that holds a grid of another style becomes its frame's main
  // circle (5 minus a style of 2 would be border labels of the ecliptic).
  MarkingInfo& five = chart_->markings[5];
  five.style = 2;
  five.frame = 2;
  EXPECT_EQ(run(CMD_GRID_MARKING_FIRST), 1);
  EXPECT_EQ(five.frame, 1);
  EXPECT_EQ(five.style, 5);
  EXPECT_EQ(run(CMD_GRID_MARKING_FIRST), 1);
  EXPECT_EQ(five.style, 0);

  // The ground filled up to the horizon stands for its circle: the message
  // says so (the record changes all the same).
  chart_->horizon_flags = HORIZON_GROUND;
  // With the ground drawn and the observer on the Earth's surface, the command gives a message
  // number in place of 1, but the style still changes to 5.
  chart_->geocentric = 0;
  EXPECT_EQ(run(CMD_GRID_MARKING_FIRST + 1), 3019);
  EXPECT_EQ(six.style, 5);
  chart_->geocentric = 1;
  EXPECT_EQ(run(CMD_GRID_MARKING_FIRST + 1), 1) << "no ground for a geocentric observer";
}

// A layer switched on whose data is not installed would show nothing: the
// message says so.  Switched off, or with its data, it is drawn again.
TEST_F(DisplayCommandTest, ALayerWithoutItsDataSaysSo) {
  struct Case {
    int id;
    int installed;
    bool on_before;
    int result;
  } cases[] = {
      {CMD_LAYER_FIRST + 5, 0, false, 3015}, {CMD_LAYER_FIRST + 5, 1, false, 1}, {CMD_LAYER_FIRST + 5, 0, true, 1},
      {CMD_GSC_NON_STELLAR, 0, false, 3015}, {CMD_GSC_NON_STELLAR, 1, false, 1},  {CMD_NEBULA_OUTLINES, 0, false, 3015},
      {CMD_NEBULA_OUTLINES, 1, false, 1},    {CMD_NEBULA_OUTLINES, 0, true, 1},   {CMD_LAYER_FIRST + 6, 0, false, 1},
  };
  // Static, because the service is a plain function pointer and a lambda with captures could not
  // be stored in it.
  static int installed = 0;
  static int asked = -1;
  const CatalogueServiceTable saved = CATALOGUE_SERVICES;
  CATALOGUE_SERVICES.layer_data_installed = [](int layer) {
    asked = layer;
    return installed;
  };
  for (const Case& c : cases) {
    installed = c.installed;
    asked = -1;
    // Sets both the layer flag and the outline value, so one field of the row serves whichever
    // command it names. The last row's layer gives 1 without data, so not every layer has this
    // check.
    chart_->layer_flags = c.on_before ? LAYER_GSC : 0;
    chart_->mark2_flags = 0;
    chart_->outline_value_1 = c.on_before ? 1 : 0;
    EXPECT_EQ(run(c.id), c.result) << c.id << " installed " << c.installed << " on " << c.on_before;
    if (c.result == 3015) {
      // The message must come from asking about the right data: the outlines have their own, while
      // the other two commands share the GSC data.
      EXPECT_EQ(asked, c.id == CMD_NEBULA_OUTLINES ? LAYER_DATA_NEBULA_OUTLINES : LAYER_DATA_GSC) << c.id;
    }
  }
  CATALOGUE_SERVICES = saved;
}

// A mark is listed by its description: without one nothing is written.
TEST_F(DisplayCommandTest, AMarkWithoutADescriptionIsNotSaved) {
  // A missing list reads as an empty string, so the comparison works whether or not the file
  // existed before.
  const auto list = [this] {
    return std::filesystem::exists(work_.file("marks.nam")) ? testing_support::read_file(work_.file("marks.nam"))
                                                            : std::string();
  };
  const std::string before = list();
  EXPECT_EQ(run(CMD_SAVE_MARK_FILE, ""), 0);
  EXPECT_EQ(list(), before);
  // Neither a mark file nor the temporary file may remain, so the description has to be checked
  // before anything is written.
  EXPECT_FALSE(std::filesystem::exists(work_.file("________.mar")));
  EXPECT_FALSE(std::filesystem::exists(work_.file("savemark.tmp")));
}

// The planet maps' black and white levels and the density of the surface
// features' names take the typed values; no value changes nothing.
TEST_F(DisplayCommandTest, PlanetMapLevelsAndFeatureDensityAreTyped) {
  // Both levels start at 0, so the 40 and the 255 can only come from the typed texts.
  chart_->planet_contrast = {0, 0};
  chart_->planet_contrast_value = 10.0;
  EXPECT_EQ(run(CMD_PLANET_CONTRAST_LOW, "40"), 1);
  EXPECT_EQ(run(CMD_PLANET_CONTRAST_HIGH, "300"), 1);
  EXPECT_EQ(chart_->planet_contrast[0], 40);
  EXPECT_EQ(chart_->planet_contrast[1], 255) << "a level is at most 255";
  EXPECT_EQ(run(CMD_PLANET_CONTRAST_VALUE, "25"), 1);
  EXPECT_EQ(chart_->planet_contrast_value, 25.0);
  EXPECT_EQ(run(CMD_PLANET_CONTRAST_LOW, ""), 0);
  EXPECT_EQ(run(CMD_PLANET_CONTRAST_VALUE, "0"), 0);
  EXPECT_EQ(chart_->planet_contrast[0], 40);
  EXPECT_EQ(chart_->planet_contrast_value, 25.0);
}

TEST_F(DisplayCommandTest, ColourModesRebuildThePalette) {
  // A reference to the device's mode word, whose bits combine: 1 for printing colours, 2 for night
  // vision, 4 for mode 3 and 8 for the palette file's greys.
  int32_t& mode = chart_->device->colour_mode;
  mode = 0;
  EXPECT_EQ(run(CMD_NIGHT_VISION), 1);
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(run(CMD_COLOUR_MODE_3), 1);
  // Night vision was on, so adding the bit would have given 6; the result is 4 alone.
  EXPECT_EQ(mode, 4) << "mode 3 clears the other bits";
  EXPECT_EQ(run(CMD_COLOUR_MODE_3), 1);
  EXPECT_EQ(mode, 0);
  chart_->class_display.first_colours[3] = 5;
  chart_->class_display.second_colours[3] = 9;
  EXPECT_EQ(run(CMD_COLOUR_PRINTING), 1);
  EXPECT_EQ(mode, 1);
  // Turning the printing colours on swaps each class's first and second colours, here 5 and 9.
  EXPECT_EQ(chart_->class_display.first_colours[3], 9);
  EXPECT_EQ(chart_->class_display.second_colours[3], 5);
  // Black on white with the sky coloured by the Sun would draw black stars
  // on the black night: it ends the sky colouring; leaving it keeps the rest.
  mode = 4 | 8;
  EXPECT_EQ(run(CMD_COLOUR_PRINTING), 1);
  // From 12, bit 4 is dropped and bit 1 added, giving 9. Leaving the printing colours gives 8: the
  // dropped bit does not come back.
  EXPECT_EQ(mode, 1 | 8);
  EXPECT_EQ(run(CMD_COLOUR_PRINTING), 1);
  EXPECT_EQ(mode, 8);

  // The greys of the palette file need the file: without it nothing
  // changes and the message says so; switching them off needs no file.
  mode = 0;
  EXPECT_EQ(run(CMD_COLOUR_MODE_2), 3112);
  EXPECT_EQ(mode, 0);
  // An empty file is enough, because the command asks for its presence and not for usable
  // contents.
  work_.write("palette.dat", "");
  EXPECT_EQ(run(CMD_COLOUR_MODE_2), 1);
  EXPECT_EQ(mode, 8);
  std::filesystem::remove(work_.file("palette.dat"));
  EXPECT_EQ(run(CMD_COLOUR_MODE_2), 1);
  EXPECT_EQ(mode, 0);
}

// Filled by the function below, which has no object to write to because the message box is
// registered as a plain function.
std::vector<std::string> shown_messages;
void record_shown(const char*, const char* text) { shown_messages.emplace_back(text); }

// A file with an element set becomes the chart's element file; one without
// (another kind of file, a folder) is refused with a message and the chart
// keeps its file.
TEST_F(DisplayCommandTest, AnElementFileWithASetBecomesTheChartsOne) {
  testing_support::TempDir folder;
  const std::string shipped = testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/data/bright.tle");
  size_t third = 0;
  // Each turn moves just past the next line end, so the text up to this offset is one name line
  // and its two element lines. The shipped file must have at least three lines, because a failed
  // find plus 1 is 0 and would start over.
  for (int n = 0; n < 3; ++n) third = shipped.find('\n', third) + 1;
  folder.write("mine.tle", shipped.substr(0, third));
  const std::string path = folder.file("mine.tle");
  // The path has to fit into 79 characters, since run cuts a longer text.
  EXPECT_EQ(run(CMD_SATELLITE_ELEMENTS, path.c_str()), 1);
  ASSERT_NE(chart_->tle_file_name, nullptr);
  EXPECT_EQ(std::string(chart_->tle_file_name), path);
  // A file that does not exist gives a message number, unlike the files below, which are there but
  // hold no element set.
  EXPECT_EQ(run(CMD_SATELLITE_ELEMENTS, folder.file("missing.tle").c_str()), 1040);
  EXPECT_EQ(std::string(chart_->tle_file_name), path);

  std::string bytes;
  // Gives the same bytes in each run. The factor is odd, so any 256 bytes in a row contain each
  // value once, zero bytes and line ends included; the first is 13 and the second 7932 % 256 =
  // 252.
  for (int i = 0; i < 5000; ++i) bytes += static_cast<char>((i * 7919 + 13) % 256);
  folder.write("random.tle", bytes);
  // A name and the first element line alone: 70 characters cover its 69 columns and a line end, so
  // the second line of the set is missing.
  folder.write("names.tle", "SAT\r\n" + shipped.substr(shipped.find('\n') + 1, 70) + "\r\n");
  folder.make_folder("folder.tle");
  register_message_box(record_shown);
  for (const char* name : {"random.tle", "names.tle", "folder.tle"}) {
    SCOPED_TRACE(name);
    shown_messages.clear();
    // The result is 0 because the refusal has already been shown in the message box, so the caller
    // gets no message number.
    EXPECT_EQ(run(CMD_SATELLITE_ELEMENTS, folder.file(name).c_str()), 0);
    EXPECT_EQ(std::string(chart_->tle_file_name), path) << "the chart keeps its file";
    ASSERT_EQ(shown_messages.size(), 1u);
    // It names the file refused and the one kept.
    EXPECT_EQ(shown_messages[0].find(folder.file(name)), 0u) << shown_messages[0];
    // The search starts after the refused name, so it finds the kept path as a second mention
    // further on.
    EXPECT_NE(shown_messages[0].find(path, folder.file(name).size()), std::string::npos) << shown_messages[0];
  }
  // The message box outlives the test, so it is unregistered before other tests can add to this
  // list.
  register_message_box(nullptr);
}

}  // namespace display_family
