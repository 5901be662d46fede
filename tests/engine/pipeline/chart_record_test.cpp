/*
 * Follows a chart record from creation to release: the values it starts with, the zoom widths, the
 * effect of a new pixel size, and the freeing of what it owns. new_chart returns a handle that
 * indexes CHART_TABLE, and the tests read and change the record through that table. Ownership is
 * checked with the global heap_block_count, so a reference count must be taken after new_chart,
 * which allocates blocks itself. The last test also fills the engine's global tables, which
 * shutdown_engine releases together with the chart's own blocks.
 */
#include "engine/chart/chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

#include "engine/pipeline/chart_record.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/chart/layer_tables.h"
#include "engine/text/name_lists.h"
#include "engine/runtime/heap.h"
#include "engine/services/moving_bodies.h"
#include "tests/engine/chart_fixture.h"

namespace {

// All fields are compared as double so that one table can hold integers and fractions alike. The
// integers here fit a double exactly, so plain equality is enough.
TEST_F(ChartTest, NewRecordHasTheDefaults) {
  const int h = new_chart();
  const ChartInfo& c = *CHART_TABLE[h];
  struct Case {
    const char* field;
    double actual;
    double expected;
  };
  // The device rows read through c.device, so new_chart must already have attached a device to the
  // record.
  const Case cases[] = {
      {"planet_values[0]", c.planet_values[0], 30},
      {"planet_values[1]", c.planet_values[1], 30},
      {"usno_a_values[0]", c.usno_a_values[0], 10},
      {"usno_a_values[1]", c.usno_a_values[1], 10},
      {"image_cache_size", double(c.image_cache_size), 10},
      {"anim_counts[0]", double(c.anim_counts[0]), 10},
      {"anim_counts[1]", double(c.anim_counts[1]), 10},
      {"projection.type", double(c.projection.type), 4},
      {"background_colours[0]", double(c.background_colours[0]), 0xFFFFFF},
      {"background_colours[1]", double(c.background_colours[1]), 0},
      {"background_colours[2]", double(c.background_colours[2]), 128},
      {"outline_value_3", double(c.outline_value_3), 31},
      {"outline_value_4", double(c.outline_value_4), 247},
      {"panning_step", c.panning_step, 0.5},
      {"legend_value_3", double(c.legend_value_3), 31},
      {"display_limits[0][0]", c.display_limits[0][0], 19},
      {"display_limits[0][1]", c.display_limits[0][1], 181},
      {"display_limits[1][0]", c.display_limits[1][0], 0},
      {"display_limits[1][1]", c.display_limits[1][1], 20},
      {"display_limits[2][1]", c.display_limits[2][1], 20},
      {"image_limits[0]", double(c.image_limits[0]), 1500},
      {"image_limits[1]", double(c.image_limits[1]), 10000},
      {"label_option", double(c.label_option), 7},
      {"planet_map_value", double(c.planet_map_value), 30},
      {"eclipse_cell_divisor", double(c.eclipse_cell_divisor), 50},
      {"planet_map_rgb[2]", double(c.planet_map_rgb[2]), 65535},
      {"whole_zoom_levels", double(c.whole_zoom_levels), 1},
      {"overlay_colour", double(c.overlay_colour), 15},
      {"ephem_columns", double(c.ephem_columns), 31},
      {"encoder_resolution[0]", double(c.encoder_resolution[0]), 2000},
      {"encoder_resolution[1]", double(c.encoder_resolution[1]), 2000},
      {"scope_baud", double(c.scope_baud), 9600},
      {"data_drive", double(c.data_drive), 'X'},
      {"zoom_level", c.zoom_level, 0},
      {"star_mag_limit", double(c.star_mag_limit), 0},
      {"scope_timeout", double(c.scope_timeout), 0},
      {"device colour_count", double(c.device->colour_count), 16},
      {"device cell_width", double(c.device->cell_width), 8},
      {"device cell_height", double(c.device->cell_height), 16},
      {"device symbol_glyphs", double(c.device->symbol_glyphs), 1},
      {"device transparent_text", double(c.device->transparent_text), 1},
      {"device font_index", double(c.device->font_index), 0},
  };
  // The field name is printed on failure, since the line number is the same for every row.
  for (const Case& k : cases) EXPECT_EQ(k.actual, k.expected) << k.field;

  for (const MarkingInfo& m : c.markings) EXPECT_EQ(m.pixel_step, 130.0);
  for (uint16_t bound : c.class_display.high_bounds) EXPECT_EQ(bound, 18000);
  for (uint16_t bound : c.class_display.low_bounds) EXPECT_EQ(bound, 0);
  ASSERT_NE(c.tle_file_name, nullptr);
  EXPECT_STREQ(c.tle_file_name, "bright.tle");
  EXPECT_EQ(c.abort_callback, &abort_check);
  EXPECT_EQ(c.eclipse_elements, nullptr);
  EXPECT_EQ(c.captions[0], nullptr);
  // The chart starts at the present moment.
  const double now = 2440587.5 + double(std::time(nullptr)) / 86400.0;
  // 2440587.5 is the Julian date of the Unix epoch, and 86400 seconds make a day. The tolerance is
  // one minute, which covers the time between new_chart and this reading of the clock.
  EXPECT_NEAR(c.jd, now, 60.0 / 86400.0);
}

TEST_F(ChartTest, ZoomWidthsHalveFromTheWholeCircle) {
  const int h = new_chart();
  // Each level's width is the previous one halved with the fraction
  // dropped: 360 degrees at level 0 down to 1235 mas at level 20.
  const int32_t expected[21] = {1296000000, 648000000, 324000000, 162000000, 81000000, 40500000, 20250000,
                                10125000,   5062500,   2531250,   1265625,   632812,   316406,   158203,
                                79101,      39550,     19775,     9887,      4943,     2471,     1235};
  // The widths are in milliarcseconds: 360 * 3600 * 1000 = 1296000000, which still fits in
  // int32_t. The first fraction is lost at level 11, where 1265625 / 2 = 632812.5 becomes 632812.
  // Rounding instead would give 1236 at level 20, not 1235.
  for (int i = 0; i < 21; ++i) EXPECT_EQ(CHART_TABLE[h]->zoom_widths[i], expected[i]) << "level " << i;
}

TEST_F(ChartTest, PixelSizeSetsTheProjectionRectangle) {
  const int h = new_chart();
  ChartInfo* c = CHART_TABLE[h];
  // Offsets other than zero are set first, so that the zeros expected below prove a reset by
  // set_chart_pixel_size.
  c->projection.offset_x = 17;
  c->projection.offset_y = -4;
  EXPECT_EQ(set_chart_pixel_size(c, 640, 480), 0);
  EXPECT_EQ(c->width, 640);
  EXPECT_EQ(c->height, 480);
  EXPECT_EQ(c->device->width, 640);
  EXPECT_EQ(c->device->height, 480);
  EXPECT_EQ(c->device->origin_x, 0);
  EXPECT_EQ(c->device->origin_y, 0);
  // The centre is half the size, 640 / 2 and 480 / 2, while right and top take the full width and
  // height.
  EXPECT_EQ(c->projection.centre_x, 320.0);
  EXPECT_EQ(c->projection.centre_y, 240.0);
  EXPECT_EQ(c->projection.right, 640.0);
  EXPECT_EQ(c->projection.top, 480.0);
  EXPECT_EQ(c->projection.offset_x, 0.0);
  EXPECT_EQ(c->projection.offset_y, 0.0);
}

TEST_F(ChartTest, CountListLineCountsOnePerCall) {
  const int h = new_chart();
  count_list_line(CHART_TABLE[h]);
  count_list_line(CHART_TABLE[h]);
  EXPECT_EQ(CHART_TABLE[h]->list_pass_count, 2);
}

TEST_F(ChartTest, FreeChartRecordReleasesEveryOwnedBlock) {
  const int h = new_chart();
  ChartInfo* c = CHART_TABLE[h];
  // Counted after new_chart, so the device and the elements file name are already included.
  const uint32_t blocks = heap_block_count;
  c->satellite_block = MEM_ALLOC(100);
  c->tycho_block = MEM_ALLOC(200);
  c->eclipse_elements = static_cast<BesselianElements*>(MEM_CALLOC(sizeof(BesselianElements)));
  c->captions[0] = static_cast<char*>(MEM_ALLOC(8));
  c->captions[9] = static_cast<char*>(MEM_ALLOC(8));
  // The font bitmap is reached only through the device, so it has to be released before the device
  // is.
  c->device->font_bitmap = static_cast<uint8_t*>(MEM_ALLOC(6896));
  free_chart_record(c);
  // Besides the added blocks, the device and the elements file name go.
  EXPECT_EQ(heap_block_count, blocks - 2);
  // The record itself stays readable; only the blocks it points to are gone. Clearing each pointer
  // is what lets a second call pass over them.
  EXPECT_EQ(c->device, nullptr);
  EXPECT_EQ(c->tle_file_name, nullptr);
  EXPECT_EQ(c->satellite_block, nullptr);
  EXPECT_EQ(c->captions[9], nullptr);
  free_chart_record(c);  // a second time finds nothing to free
  free_chart_record(nullptr);
  EXPECT_EQ(heap_block_count, blocks - 2);
}

TEST_F(ChartTest, ShutdownFreesTheEngineTables) {
  // These three tables are globals that belong to no chart, yet shutdown_engine frees them and
  // sets the pointers to null.
  hotkey_table = static_cast<HotkeyEntry*>(MEM_CALLOC(4 * sizeof(HotkeyEntry)));
  var_type_table = static_cast<uint8_t*>(MEM_CALLOC(220));
  body_table = static_cast<BodyRecord*>(MEM_CALLOC(96 * 8));
  const int h = new_chart();
  ChartInfo* c = CHART_TABLE[h];
  shutdown_engine(c);
  EXPECT_EQ(hotkey_table, nullptr);
  EXPECT_EQ(var_type_table, nullptr);
  EXPECT_EQ(body_table, nullptr);
  EXPECT_EQ(c->device, nullptr);
  // Shutdown does not give up the handle: free_chart still accepts it, although the device is
  // already gone.
  EXPECT_EQ(free_chart(h), 0);
}

}  // namespace
