#include "engine/pipeline/layer_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/files/data_files.h"
#include "engine/runtime/heap.h"
#include "engine/services/moving_bodies.h"
#include "ephix/angles.h"
#include "tests/engine/layer_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using layer_testing::events;
using layer_testing::LayerChartTest;
using layer_testing::objects;

// ---------------------------------------------------------------- the fixed order

// Every layer of the table records its call; the star layers answer as a
// case asks.
std::vector<std::string> calls;
// In these cases 0 stands for a layer that drew and a negative answer for one without data, which
// sends the driver to its next choice.
int gsc_result = -1;
int tycho_result = -1;
int lmp_result = 0;

int rec_nebula(ChartInfo*) {
  calls.push_back("nebula outlines");
  return 0;
}
int rec_tiles(ChartInfo*, const PackedRaDec*, const PackedRaDec*) {
  calls.push_back("image tiles");
  return 0;
}
// The suffix makes use_range visible in the log. The expected image entries lack it, so the driver
// has to pass 0 there.
int rec_image_list(ChartInfo*, const char* name, int use_range) {
  calls.push_back(std::string("image list ") + name + (use_range ? " ranged" : ""));
  return 0;
}
int rec_eclipse(ChartInfo*) {
  calls.push_back("eclipse map");
  return 0;
}
int rec_markings(ChartInfo*, const PackedRaDec*, const PackedRaDec*) {
  calls.push_back("markings");
  return 0;
}
void rec_label_flags(ChartInfo*) { calls.push_back("label flags"); }
int rec_tdf(ChartInfo*, const char* pattern) {
  calls.push_back(std::string("user catalogues ") + pattern);
  return 0;
}
// The band count goes into the log text, so a wrong count fails like a wrong order.
int rec_geo(ChartInfo*, const PackedRaDec*, const PackedRaDec*, int bands) {
  calls.push_back("earth map " + std::to_string(bands));
  return 0;
}
int rec_parallax(ChartInfo*) {
  calls.push_back("parallax");
  return 0;
}
int rec_gsc(ChartInfo*, const PackedRaDec*, const PackedRaDec*) {
  calls.push_back("gsc");
  return gsc_result;
}
int rec_tycho(ChartInfo*, const PackedRaDec*, const PackedRaDec*, int level) {
  calls.push_back("tycho " + std::to_string(level));
  return tycho_result;
}
int rec_usno(ChartInfo*) {
  calls.push_back("usno");
  return 0;
}
// The log shows 1 for the large object set and 0 for the small one that serves as its fallback.
int rec_lmp(ChartInfo*, const PackedRaDec*, const PackedRaDec*, int large) {
  calls.push_back("objects " + std::to_string(large));
  return lmp_result;
}
int rec_rngc(ChartInfo*) {
  calls.push_back("ngc 2000");
  return 0;
}
// Answers 1 where most recorders answer 0; draw_listed_overlays is still expected to return 0.
int rec_overlay(ChartInfo*, const char* name) {
  calls.push_back(std::string("overlay ") + name);
  return 1;
}

// The entries are matched by position. Several share one signature, so two of them swapped would
// still compile and simply log under the wrong name.
const ChartLayerTable RECORDING_LAYERS = {
    rec_nebula,   rec_tiles, rec_image_list, rec_eclipse, rec_markings, rec_label_flags, rec_tdf,     rec_geo,
    rec_parallax, rec_gsc,   rec_tycho,      rec_usno,    rec_lmp,      rec_rngc,        rec_overlay,
};

class LayerOrderTest : public LayerChartTest {
 protected:
  // The recorders go in after the base SetUp, so that they are what the table holds when the test
  // starts.
  void SetUp() override {
    LayerChartTest::SetUp();
    CHART_LAYERS = RECORDING_LAYERS;
    calls.clear();
    gsc_result = -1;
    tycho_result = -1;
    lmp_result = 0;
    set_up_field(1.0, 0.2);
  }
};

struct OrderCase {
  const char* what;
  uint32_t layer_flags;
  // In tenths of a magnitude: 85 means 8.5.
  int mag_limit;
  int gsc, tycho, lmp;
  double zoom_level;
  int zoom_step;  // set from the zoom level by the redraw; given here
  std::vector<std::string> want;
};

TEST_F(LayerOrderTest, LayersComeInTheirFixedOrderAsTheChartAsks) {
  const std::vector<OrderCase> cases = {
      {"only the images without the catalogue flag",
       LAYER_IMAGES,
       60,
       -1,
       -1,
       0,
       10.0,
       10,
       {"image tiles", "image list realsky.dat", "image list images.dat"}},
      {"faint limit: GSC draws the stars, USNO-A follows",
       LAYER_CATALOGUES | LAYER_GSC,
       110,
       0,
       -1,
       0,
       10.0,
       10,
       {"markings", "label flags", "user catalogues *.tdf", "parallax", "gsc", "usno", "objects 1"}},
      {"GSC missing: the Tycho levels from 0, never 1",
       LAYER_CATALOGUES | LAYER_GSC,
       110,
       -1,
       -1,
       0,
       10.0,
       10,
       {"markings", "label flags", "user catalogues *.tdf", "parallax", "gsc", "tycho 0", "tycho 2", "tycho 3",
        "tycho 4", "usno", "objects 1"}},
      {"GSC layer off: no GSC at a faint limit",
       LAYER_CATALOGUES,
       110,
       0,
       0,
       0,
       10.0,
       10,
       {"markings", "label flags", "user catalogues *.tdf", "parallax", "tycho 0", "usno", "objects 1"}},
      {"limit 8.5 starts at level 2",
       LAYER_CATALOGUES,
       85,
       0,
       -1,
       0,
       10.0,
       10,
       {"markings", "label flags", "user catalogues *.tdf", "parallax", "tycho 2", "tycho 3", "tycho 4", "objects 1"}},
      {"limit 8.6 starts at level 0 and stops at the first level drawn",
       LAYER_CATALOGUES,
       86,
       0,
       0,
       0,
       10.0,
       10,
       {"markings", "label flags", "user catalogues *.tdf", "parallax", "tycho 0", "objects 1"}},
      {"limit 4.0 starts at level 4",
       LAYER_CATALOGUES,
       40,
       0,
       -1,
       0,
       10.0,
       10,
       {"markings", "label flags", "user catalogues *.tdf", "parallax", "tycho 4", "objects 1"}},
      {"limit 7.0 starts at level 3",
       LAYER_CATALOGUES,
       70,
       0,
       0,
       0,
       10.0,
       10,
       {"markings", "label flags", "user catalogues *.tdf", "parallax", "tycho 3", "objects 1"}},
      {"object tiles missing: the small set, then NGC 2000 (class shown)",
       LAYER_CATALOGUES,
       40,
       0,
       0,
       -3,
       10.0,
       10,
       {"markings", "label flags", "user catalogues *.tdf", "parallax", "tycho 4", "objects 1", "objects 0",
        "ngc 2000"}},
      {"at zoom step 5 the small set is asked at once",
       LAYER_CATALOGUES,
       40,
       0,
       0,
       -3,
       5.0,
       5,
       {"markings", "label flags", "user catalogues *.tdf", "parallax", "tycho 4", "objects 0", "ngc 2000"}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.what);
    calls.clear();
    chart_->layer_flags = c.layer_flags;
    chart_->star_mag_limit = c.mag_limit;
    gsc_result = c.gsc;
    tycho_result = c.tycho;
    lmp_result = c.lmp;
    chart_->zoom_level = c.zoom_level;
    chart_->zoom_step = c.zoom_step;
    // Set for every case, so whether NGC 2000 appears depends on the answer of the object layer
    // alone.
    chart_->class_display.mode_words[CLASS_NGC] = 1;
    EXPECT_EQ(draw_chart_layers(chart_), 0);
    // The whole log is compared, so an extra or repeated call fails as surely as a missing one.
    EXPECT_EQ(calls, c.want);
  }
}

TEST_F(LayerOrderTest, NgcTwoThousandOnlyWithItsClassesShown) {
  chart_->zoom_step = 10;
  lmp_result = -1;
  chart_->class_display.mode_words[CLASS_MESSIER] = 4;  // labels only: not shown
  chart_->class_display.mode_words[CLASS_NGC] = 0;
  draw_chart_layers(chart_);
  // The object layer has failed, yet the log ends with it: with neither class shown, no fallback
  // follows.
  EXPECT_EQ(calls.back(), "objects 1");
  calls.clear();
  // Mode 2 counts as shown, and one shown class is enough, as the NGC mode is still 0.
  chart_->class_display.mode_words[CLASS_MESSIER] = 2;
  draw_chart_layers(chart_);
  EXPECT_EQ(calls.back(), "ngc 2000");
}

TEST_F(LayerOrderTest, NebulaOutlinesComeFirstInADrawingPass) {
  chart_->outline_value_1 = 1;
  draw_chart_layers(chart_);
  // Calling front() on an empty vector is undefined, so the test has to stop here if nothing was
  // logged.
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), "nebula outlines");
  calls.clear();
  // An identify pass looks for objects instead of drawing, and the outlines are left out although
  // their value is still set.
  chart_->identify_pass = 1;
  draw_chart_layers(chart_);
  EXPECT_NE(calls.front(), "nebula outlines");
}

TEST_F(LayerOrderTest, ImagesOnlyWithinTheirFieldRange) {
  chart_->layer_flags = LAYER_IMAGES | LAYER_CATALOGUES;
  chart_->display_limits[1] = {30.0, 180.0};  // the chart shows well under a degree
  draw_chart_layers(chart_);
  // Image layers would come before the markings, so markings at the front show that none was
  // drawn.
  EXPECT_EQ(calls.front(), "markings");
}

TEST_F(LayerOrderTest, TheEarthMapTakesThePlaceOfTheSkyLayers) {
  chart_->earth_map_mode = 1;
  // Both limits of the middle band belong to it: 3.9 still gives 5, while 4.0 and 5.0 give 10, and
  // 5.1 already gives 36.
  const std::vector<std::pair<double, std::string>> bands = {
      {3.9, "earth map 5"}, {4.0, "earth map 10"}, {5.0, "earth map 10"}, {5.1, "earth map 36"}};
  for (const auto& [level, want] : bands) {
    calls.clear();
    chart_->zoom_level = level;
    draw_chart_layers(chart_);
    // The first three catalogue steps still run; from the parallax step on, the earth map replaces
    // them.
    EXPECT_EQ(calls, (std::vector<std::string>{"markings", "label flags", "user catalogues *.tdf", want}));
  }
}

TEST_F(LayerOrderTest, TheEclipseMapIsDrawnInEarthMapModeAndKeepsTheChartFromAborting) {
  chart_->earth_map_mode = 1;
  chart_->layer_flags = 0;
  // The map is drawn only for a chart that has these elements, so they are allocated here,
  // zero-filled.
  chart_->eclipse_elements = static_cast<BesselianElements*>(MEM_CALLOC(sizeof(BesselianElements)));
  draw_chart_layers(chart_);
  EXPECT_EQ(calls, std::vector<std::string>{"eclipse map"});
  EXPECT_EQ(chart_->no_abort, 1);
  // The user catalogues clear the flag again when the catalogue layers run.
  chart_->layer_flags = LAYER_CATALOGUES;
  // no_abort is still 1 from the first call, so the 0 below can only have been set during this
  // one.
  draw_chart_layers(chart_);
  EXPECT_EQ(chart_->no_abort, 0);
}

TEST_F(LayerOrderTest, AnAbortStopsTheRemainingLayers) {
  // Asks to stop at every poll. The first three steps run even so; the faint limit and the GSC
  // flag would otherwise bring parallax, stars and objects after them.
  chart_->abort_callback = [](ChartInfo*) { return 1; };
  chart_->layer_flags = LAYER_CATALOGUES | LAYER_GSC;
  chart_->star_mag_limit = 120;
  draw_chart_layers(chart_);
  EXPECT_EQ(calls, (std::vector<std::string>{"markings", "label flags", "user catalogues *.tdf"}));
}

TEST_F(LayerOrderTest, TheFieldBoxHoldsThePackedBounds) {
  PackedRaDec lo{}, hi{};
  // The layer table holds plain function pointers, so the lambda cannot capture. Static pointers
  // carry the results out, and they are set by assignment because a static initialiser would run
  // only once.
  static PackedRaDec* lo_seen;
  static PackedRaDec* hi_seen;
  lo_seen = &lo;
  hi_seen = &hi;
  CHART_LAYERS.draw_markings = [](ChartInfo*, const PackedRaDec* l, const PackedRaDec* h) {
    *lo_seen = *l;
    *hi_seen = *h;
    return 0;
  };
  draw_chart_layers(chart_);
  const ProjectionInfo& p = chart_->projection;
  // 1e-5 degree units, RA as 36000000 - RA
  EXPECT_EQ(lo.ra, 36000000 - static_cast<int32_t>(std::trunc(p.ra_max * 180.0 / angles::PI * 1e5)));
  // Subtracting from 36000000 reverses the direction, so the smallest RA gives the high packed
  // bound and the largest RA the low one.
  EXPECT_EQ(hi.ra, 36000000 - static_cast<int32_t>(std::trunc(p.ra_min * 180.0 / angles::PI * 1e5)));
  EXPECT_EQ(lo.dec, static_cast<int32_t>(std::trunc(p.dec_min * 180.0 / angles::PI * 1e5)));
  EXPECT_EQ(hi.dec, static_cast<int32_t>(std::trunc(p.dec_max * 180.0 / angles::PI * 1e5)));
  EXPECT_LT(lo.ra, hi.ra);
  EXPECT_LT(lo.dec, hi.dec);
  // (1, 0.2) lies in the box
  EXPECT_LT(lo.ra, 36000000 - 5729577);
  // One radian is 57.29577951 degrees, or 5729577.95 units. The whole numbers on either side of
  // that are used, so the check holds whichever way the point itself would be rounded.
  EXPECT_GT(hi.ra, 36000000 - 5729578);
}

// ---------------------------------------------------------------- identify pass

class IdentifyTest : public LayerChartTest {
 protected:
  // All four objects share the RA of the centre, so only their distance north or south decides
  // which is nearest.
  void SetUp() override {
    LayerChartTest::SetUp();
    set_up_field(1.0, 0.0);
    // Around the centre (100, 50), in whole pixels from it: 25 north, 12
    // south, and two at 18 (north and south).
    objects = {{1, 1.0, 0.04, "north"},
               {2, 1.0, -0.02, "south"},
               {3, 1.0, 0.0292, "near north"},
               {4, 1.0, -0.0308, "near south"}};
    chart_->identify_pass = 1;
  }
  // Takes y counted from the top and stores it counted from the bottom, which is how the chart
  // keeps its click position.
  void click(int x, int y_from_top) {
    chart_->found.click_x = static_cast<int16_t>(x);
    chart_->found.click_y = static_cast<int16_t>(chart_->height - y_from_top);
  }
};

TEST_F(IdentifyTest, TheNearestObjectIsFoundThenTheNextFartherOnes) {
  click(100, 50);
  chart_->lower_bound = 0.0;  // a fresh click
  // A large leftover value that the pass must not rely on; it has to start from its own.
  hit_test_epsilon = 5.0;     // left over from an earlier pass
  draw_chart_layers(chart_);
  EXPECT_EQ(chart_->found.number, 2);
  EXPECT_EQ(chart_->found.type, FOUND_TYCHO_STAR);
  EXPECT_STREQ(chart_->found.text, "south");
  EXPECT_EQ(chart_->found.hit_kind, -1);
  // A fresh click's bound of 0 has become -1, which leaves room for an object at distance 0. With
  // 0 kept as the bound, a click right on an object could miss it.
  EXPECT_DOUBLE_EQ(chart_->lower_bound, -1.0);
  EXPECT_LT(chart_->best_distance, 13.0);

  // "Next object": the lower bound is the distance just found.  Objects 3
  // and 4 lie at the same pixel distance; the one tested first wins, and
  // asking again gives the other.
  std::vector<int> order;
  for (int step = 0; step < 4; ++step) {
    // Moves the bound out to the last find, so the next pass looks past it: from 12 pixels to the
    // pair at 18, then to 25, then to nothing.
    chart_->lower_bound = chart_->best_distance;
    draw_chart_layers(chart_);
    order.push_back(chart_->found.number);
  }
  EXPECT_EQ(order, (std::vector<int>{3, 4, 1, 1}));  // nothing farther: the last find stays
  // 10000 is what a pass without a hit leaves as its distance, while the found record keeps the
  // previous object.
  EXPECT_DOUBLE_EQ(chart_->best_distance, 10000.0);
}

TEST_F(IdentifyTest, AClickOnAnObjectIsAccepted) {
  int x = 0, y = 0;
  // The pixel is needed before any drawing pass has run, so the projection has to be prepared by
  // hand first.
  init_projection(&chart_->projection);
  layer_testing::screen_pixel(chart_, 1.0, 0.04, &x, &y);
  click(x, y);
  chart_->lower_bound = 0.0;
  draw_chart_layers(chart_);
  EXPECT_EQ(chart_->found.number, 1);
  EXPECT_LT(chart_->best_distance, 0.001);
  EXPECT_EQ(chart_->found.found_x, x);
  // Like the click, the position found is stored with y counted from the bottom.
  EXPECT_EQ(chart_->found.found_y, chart_->height - y);
}

// ---------------------------------------------------------------- RA 0

class Ra0Test : public LayerChartTest {
 protected:
  void SetUp() override {
    LayerChartTest::SetUp();
    // A field of about +-0.17 rad around RA 0.005: objects on both sides of
    // RA 0 (stored RA 6.25 is just below 2 pi).
    set_up_field(0.005, 0.0);
    // Seen from RA 0, 6.25 lies at about -0.033 and 6.2 at about -0.083. Both are inside the
    // field, which reaches down to about -0.165, but their stored values are far from its centre.
    objects = {{1, 6.25, 0.01, "below 2 pi"},
               {2, 0.03, -0.01, "above 0"},
               {3, 0.005, 0.0, "centre"},
               {4, 6.2, 0.0, "farther below 2 pi"}};
  }
};

TEST_F(Ra0Test, AFieldAcrossRa0DrawsObjectsOnBothSidesOnceEach) {
  draw_chart_layers(chart_);
  // Sorted because the order of the passes is not the point here. An object drawn twice would
  // still show, as its id would appear twice.
  std::vector<int> seen = ids_seen();
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
  // Objects 1 and 4 must come from the second pass and the others from the first.
  for (const layer_testing::LayerEvent& e : events) EXPECT_EQ(e.wrap_pass, e.id == 1 || e.id == 4) << e.id;
  // Drawn on both sides of the centre column.
  int left = 0, right = 0;
  // Column 100 itself counts as right, so the left side can be filled only by objects from below 2
  // pi.
  for (const layer_testing::LayerEvent& e : events) (e.x < 100 ? left : right) += 1;
  EXPECT_GT(left, 0);
  EXPECT_GT(right, 0);
  // The pass is over: centre, bounds and flags are the first pass's.
  EXPECT_DOUBLE_EQ(chart_->projection.centre_ra, 0.005);
  // The lower bound is back to its first-pass form, about 0.005 - 0.17, and is left negative
  // instead of being moved up by 2 pi.
  EXPECT_LT(chart_->projection.ra_min, 0.0);
  EXPECT_EQ(chart_->wrap_pass, 0);
}

TEST_F(Ra0Test, AFieldAcrossTwoPiGetsItsSecondPassFromBelow) {
  // The mirror case: the centre is 0.003 below 2 pi, so now the objects with small RA need the
  // second pass, and object 5 at 0.1 is still within reach.
  chart_->projection.centre_ra = 6.28;
  objects.push_back({5, 0.1, 0.0, "above 0, right of the centre"});
  draw_chart_layers(chart_);
  std::vector<int> seen = ids_seen();
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
  for (const layer_testing::LayerEvent& e : events)
    EXPECT_EQ(e.wrap_pass, e.id == 2 || e.id == 3 || e.id == 5) << e.id;
  EXPECT_DOUBLE_EQ(chart_->projection.centre_ra, 6.28);
}

TEST_F(Ra0Test, AHitOfTheSecondPassIsKept) {
  chart_->identify_pass = 1;
  int x = 0, y = 0;
  init_projection(&chart_->projection);
  layer_testing::screen_pixel(chart_, 6.25, 0.01, &x, &y);
  chart_->found.click_x = static_cast<int16_t>(x);
  chart_->found.click_y = static_cast<int16_t>(chart_->height - y);
  chart_->lower_bound = 0.0;
  draw_chart_layers(chart_);
  // Object 1 is met only in the second pass, so its find and distance must outlive the return to
  // the first pass's projection.
  EXPECT_EQ(chart_->found.number, 1);
  // The RA reported is the stored one, not one shifted by 2 pi for the second pass.
  EXPECT_DOUBLE_EQ(chart_->found.ra, 6.25);
  EXPECT_LT(chart_->best_distance, 0.001);
}

TEST_F(Ra0Test, TheSecondPassKeepsItsCountsAndTheBlocksItsLayersReplace) {
  // A list pass counts the objects of both passes.
  std::FILE* list = std::tmpfile();
  ASSERT_NE(list, nullptr);
  chart_->list_file = list;
  chart_->identify_pass = 1;
  chart_->list_pass_count = 0;
  draw_chart_layers(chart_);
  // Two objects come from each pass. Putting back the count saved before the second pass would
  // give 2.
  EXPECT_EQ(chart_->list_pass_count, 4);
  // Taken out of the chart before the file is closed, so the chart never holds a closed stream.
  chart_->list_file = nullptr;
  std::fclose(list);

  // A layer that replaces a block the chart owns during the second pass:
  // the chart keeps the new block, not the freed one.
  static void* replaced;
  // Static so that the lambda can reach it without a capture, and cleared here so that an earlier
  // run cannot satisfy the check below.
  replaced = nullptr;
  chart_->identify_pass = 0;
  CHART_LAYERS.draw_usno_catalogues = [](ChartInfo* chart) {
    // Replaces the block in the second pass alone. Restoring the whole record from a copy made
    // before that pass would bring back the freed address.
    if (chart->wrap_pass) {
      MEM_FREE(chart->tycho_block);
      chart->tycho_block = replaced = MEM_ALLOC(32);
    }
    return 0;
  };
  // At this limit the USNO layer is called, and with it the replacement above.
  chart_->star_mag_limit = 110;
  chart_->tycho_block = MEM_ALLOC(16);
  draw_chart_layers(chart_);
  ASSERT_NE(replaced, nullptr);
  EXPECT_EQ(chart_->tycho_block, replaced);
  EXPECT_EQ(check_heap_block(chart_->tycho_block), HEAP_BLOCK_OK);
}

// ---------------------------------------------------------------- overlays

class OverlayListTest : public LayerOrderTest {
 protected:
  // A record of overlays.nam: name, shown mark, display name, largest and
  // smallest field in their columns, line end.
  static std::string record(const char* name, bool shown, const char* largest, const char* smallest) {
    // The columns add up to 52: name 12, a space, the mark, a space, display name 30, then 3, a
    // space and 3 for the fields. Resizing holds every record to that length before its line end.
    char line[80];
    std::snprintf(line, sizeof line, "%-12s %c %-30s%3s %3s", name, shown ? '*' : ' ', name, largest, smallest);
    std::string out = line;
    out.resize(52, ' ');
    return out + "\r\n";
  }
  // The first line has the same length as a record and starts with the count in four digits, so 6
  // becomes 0006. The padding relies on the count having no more than four.
  void write_list(int count, const std::vector<std::string>& records) {
    std::string text = std::to_string(count);
    text.insert(0, 4 - text.size(), '0');
    text.resize(52, ' ');
    text += "\r\n";
    for (const std::string& r : records) text += r;
    work_.write("overlays.nam", text);
  }
};

TEST_F(OverlayListTest, ShownOverlaysAtTheirFieldsAndTheSelectedOneAtAnyField) {
  // Seven records stand behind a count of 6, so the last one must be ignored although it is marked
  // as shown and fits any field.
  write_list(6, {record("conline", true, "180", "0.0"), record("conbound", false, "180", "0.0"),
                 record("hidden", false, "  2", "1.0"), record("milky", true, " 20", "1.0"),
                 record("bright", true, "  5", "0.0"), record("tracks.uov", false, "  2", "1.0"),
                 record("beyond", true, "180", "0.0")});
  // Level 5.2 uses entry 5 of the widths. That entry is in units of 3600000 to the degree, so the
  // 36000000 below is 10 degrees, inside milky's 1 to 20 but beyond bright's 5.
  chart_->zoom_level = 5.2;
  chart_->zoom_widths[5] = 36000000;  // 10 degrees
  chart_->overlay_selected = 2;       // below 3: no selection
  EXPECT_EQ(draw_listed_overlays(chart_, "overlays.nam"), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"overlay conline", "overlay milky"}));

  calls.clear();
  // The selection counts records from zero, so 5 is tracks.uov. It is not marked as shown and ends
  // at 2 degrees, yet being selected overrides both.
  chart_->overlay_selected = 5;
  draw_listed_overlays(chart_, "overlays.nam");
  EXPECT_EQ(calls, (std::vector<std::string>{"overlay conline", "overlay milky", "overlay tracks.uov"}));

  // A smaller field: "bright" (up to 5 degrees) comes in, "milky" (from 1) stays.
  calls.clear();
  chart_->zoom_widths[5] = 14400000;  // 4 degrees
  chart_->overlay_selected = 0;
  draw_listed_overlays(chart_, "overlays.nam");
  EXPECT_EQ(calls, (std::vector<std::string>{"overlay conline", "overlay milky", "overlay bright"}));
}

TEST_F(OverlayListTest, AMissingListOrALevelOutOfRangeDrawsSafely) {
  std::remove("overlays.nam");  // the fresh list that the new chart wrote
  EXPECT_EQ(draw_listed_overlays(chart_, "overlays.nam"), 0);
  EXPECT_TRUE(calls.empty());
  write_list(1, {record("conline", true, "180", "0.0")});
  chart_->zoom_level = 99.0;  // from a damaged mark file
  // Level 99 has to be held to the last entry, 20, instead of reading past the table. Filling that
  // entry lets conline be drawn.
  chart_->zoom_widths[20] = 36000000;
  draw_listed_overlays(chart_, "overlays.nam");
  EXPECT_EQ(calls, std::vector<std::string>{"overlay conline"});
}

// A working folder where the list cannot be had (none could be made in a
// full folder at the first start, or a folder stands in its place): the
// data folder's list, with its built-in overlays, is drawn.
TEST_F(OverlayListTest, AListThatTheWorkingFolderCannotHoldIsReadFromTheDataFolder) {
  namespace fs = std::filesystem;
  write_list(1, {record("conline", true, "180", "0.0")});
  chart_->zoom_widths[10] = 36000000;
  chart_->zoom_level = 10.0;
  testing_support::TempDir data;
  fs::rename(work_.file("overlays.nam"), data.file("overlays.nam"));
  // A copy of the text, since the global buffer is about to be overwritten and must be restored
  // afterwards.
  const std::string before = DATA_DIR_LIST;
  set_data_dir_list(data.path());
  // The empty case has to come first, because the folder made in the second round stays until the
  // end of the test.
  for (const bool folder : {false, true}) {
    SCOPED_TRACE(folder ? "a folder in its place" : "none");
    // Remembered checks outlast a call; dropped here, they cannot let one round answer for the
    // other.
    forget_checked_working_copies();
    if (folder) fs::create_directory(work_.file("overlays.nam"));
    calls.clear();
    EXPECT_EQ(draw_listed_overlays(chart_, "overlays.nam"), 0);
    EXPECT_EQ(calls, std::vector<std::string>{"overlay conline"});
  }
  set_data_dir_list(before);
  forget_checked_working_copies();
  fs::remove(work_.file("overlays.nam"));
}

TEST_F(OverlayListTest, TheDriverDrawsTheListOutsideTheWrapPassOnly) {
  write_list(1, {record("conline", true, "180", "0.0")});
  chart_->zoom_widths[10] = 36000000;
  chart_->zoom_step = 10;
  chart_->projection.centre_ra = 0.001;  // across RA 0: a second pass runs
  draw_chart_layers(chart_);
  // The objects are logged once for each pass, which proves that the second pass ran; the overlay
  // must not be repeated in it.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "overlay conline"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "objects 1"), 2);
}

// ---------------------------------------------------------------- view vectors

double dot(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

TEST_F(LayerChartTest, ViewVectorsPointToTheCentreItsEastAndItsNorth) {
  chart_->projection.centre_ra = 0.3;
  chart_->projection.centre_dec = 0.4;
  set_view_vectors(chart_);
  // Plain auto makes a copy, so u, e and n keep the unturned vectors for comparison after the
  // chart's own are recomputed below.
  const auto [u, e, n] = chart_->view_vectors;
  EXPECT_NEAR(u[0], std::cos(0.4) * std::cos(0.3), 1e-15);
  EXPECT_NEAR(u[2], std::sin(0.4), 1e-15);
  EXPECT_NEAR(dot(u, e), 0.0, 1e-15);
  EXPECT_NEAR(dot(u, n), 0.0, 1e-15);
  EXPECT_NEAR(dot(e, n), 0.0, 1e-15);
  EXPECT_NEAR(dot(n, n), 1.0, 1e-15);
  EXPECT_NEAR(e[2], 0.0, 1e-15);            // on the equator
  EXPECT_NEAR(n[2], std::cos(0.4), 1e-15);  // towards the pole
  // Nine numbers lie in a row, three to a vector: k = 5 is the third component of the second
  // vector. Each is scaled by 32767 and cut towards zero, so 0.5 would give 16383.
  for (int k = 0; k < 9; ++k)
    EXPECT_EQ(chart_->orientation_vectors[k],
              static_cast<int16_t>(std::trunc(chart_->view_vectors[k / 3][k % 3] * 32767.0)));

  // Turned by 30 degrees, then mirrored.
  chart_->projection.rotation = angles::PI / 6.0;
  set_view_vectors(chart_);
  // Turning by 30 degrees moves the second vector from east towards north, with parts 0.866 and
  // 0.5, while the third gets -0.5 along the old east.
  EXPECT_NEAR(dot(chart_->view_vectors[1], e), std::cos(angles::PI / 6.0), 1e-15);
  EXPECT_NEAR(dot(chart_->view_vectors[1], n), std::sin(angles::PI / 6.0), 1e-15);
  EXPECT_NEAR(dot(chart_->view_vectors[2], e), -std::sin(angles::PI / 6.0), 1e-15);
  chart_->inversion = 2;
  // The turn is taken back first, so that only the mirroring separates the result from the saved
  // vectors; it reverses the east vector.
  chart_->projection.rotation = 0.0;
  set_view_vectors(chart_);
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(chart_->view_vectors[1][i], -e[i]);
}

}  // namespace
