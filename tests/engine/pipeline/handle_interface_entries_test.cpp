// The handle interface's drawing, geometry, mark-file, marking, time-step
// and telescope entries.
#include <gtest/gtest.h>

#include <QImage>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "catalogues/sky/overlay_files.h"
#include "engine/chart/chart.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/drawing/device.h"
#include "engine/drawing/palette.h"
#include "engine/runtime/heap.h"
#include "engine/sky/projection.h"
#include "engine/sky/chart_time.h"
#include "ephix/angles.h"
#include "platform/drawing/raster_context.h"
#include "solar/minor_bodies/asteroid_elements.h"
#include "solar/positions/body_services.h"
#include "solar/satellites/artificial_satellites.h"
#include "tests/engine/layer_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using layer_testing::events;
using layer_testing::LayerChartTest;
using layer_testing::objects;

bool file_exists(const std::string& path) {
  // Read mode does not create the file, so the check leaves no trace of its own.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file) std::fclose(file);
  return file != nullptr;
}

// ---------------------------------------------------------------- bad handles

TEST_F(ChartTest, EveryEntryRefusesABadHandleAndTouchesNothing) {
  const int live = new_chart();  // a valid chart that must stay as it is
  ChartInfo before;
  // A byte copy covers the whole record, but pointers are compared as addresses: a change inside a
  // block such as the device would not show up.
  std::memcpy(&before, CHART_TABLE[live], sizeof before);
  platform::RasterContext dc(20, 10);

  // pair and words are output buffers filled with known values, which must still be there after
  // all the refused calls.
  double pair[2] = {7.0, 8.0};
  const double in_pair[2] = {0.5, 0.5};
  int32_t words[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  // The record number 1 is valid, so set_marking can only fail because of the handle; a bad record
  // number would give -2.
  const int32_t in_words[8] = {1, 'J', 0, 2, 0, 3, 0, 0};
  const int32_t rect[4] = {0, 0, 10, 10};

  // The entries differ in signature and return type. Each is wrapped to take just a handle and
  // return a double, and failure holds the value that the entry gives for a bad handle, which is 0
  // for some and -1 for others.
  struct EntryCase {
    const char* name;
    std::function<double(int)> call;
    double failure;
  };
  const EntryCase cases[] = {
      {"read_mar_file", [&](int h) { return read_mar_file(h, "x"); }, -1},
      {"write_mar_file", [&](int h) { return write_mar_file(h, "bad", "d"); }, -1},
      {"redraw_chart", [&](int h) { return redraw_chart(h, &dc); }, -1},
      {"load_chart_font", [&](int h) { return load_chart_font(h, 1); }, -1},
      {"sky_to_screen", [&](int h) { return sky_to_screen(h, pair, in_pair); }, -1},
      {"screen_to_sky", [&](int h) { return screen_to_sky(h, pair, in_pair); }, -1},
      {"set_chart_centre", [&](int h) { return set_chart_centre(h, in_pair, 1); }, -1},
      {"get_chart_centre", [&](int h) { return get_chart_centre(h, pair, 0); }, -1},
      {"draw_chart_legend", [&](int h) { return draw_chart_legend(h, &dc, rect, nullptr, -1.0); }, -1},
      {"draw_chart_text", [&](int h) { return draw_chart_text(h, &dc, "M31", 1, 1, 15, 0); }, -1},
      {"animation_step", [&](int h) { return animation_step(h, &dc); }, -1},
      {"draw_cursor_symbols", [&](int h) { return draw_cursor_symbols(h, &dc, 0); }, 0},
      {"draw_ccd_frames", [&](int h) { return draw_ccd_frames(h, &dc); }, -1},
      {"write_postscript_page", [&](int h) { return write_postscript_page(h, "bad.ps", 0); }, 0},
      {"get_marking", [&](int h) { return get_marking(h, 1, words); }, 0.0},
      {"set_marking", [&](int h) { return set_marking(h, in_words, 2000.0); }, -1},
      {"step_chart_time", [&](int h) { return step_chart_time(h); }, 0},
      {"run_scope_program", [&](int h) { return run_scope_program(h, in_pair, 1, 2, pair); }, -1},
      {"add_alignment_star", [&](int h) { return add_alignment_star(h, 1.0, 2.0); }, -1},
      {"encoders_to_sky", [&](int h) { return encoders_to_sky(h, 1.0, 2.0, pair); }, -1},
      {"write_slew_dat", [&](int h) { return write_slew_dat(h, in_pair, 0); }, -1},
  };
  // One handle below the range, one just past its end, one in range that this test has not opened,
  // and the most negative int.
  for (const int h : {-1, MAX_CHARTS, live + 1, INT32_MIN}) {
    for (const EntryCase& c : cases) EXPECT_EQ(c.call(h), c.failure) << c.name << " with handle " << h;
  }
  EXPECT_EQ(pair[0], 7.0);
  EXPECT_EQ(pair[1], 8.0);
  for (int32_t w : words) EXPECT_EQ(w, 9);
  // write_mar_file adds the extension itself, so "bad" would have become bad.mar.
  EXPECT_FALSE(file_exists("bad.mar"));
  EXPECT_FALSE(file_exists("bad.ps"));
  EXPECT_EQ(std::memcmp(&before, CHART_TABLE[live], sizeof before), 0);
}

// ---------------------------------------------------------------- mark files

TEST_F(ChartTest, MarkFilesWrittenAndReadThroughTheHandle) {
  const int h = new_chart();
  ChartInfo* chart = CHART_TABLE[h];
  chart->jd = 2451545.25;
  chart->site_latitude = 0.75;
  // The name is written without its extension but read with it, as "mine.mar".
  EXPECT_EQ(write_mar_file(h, "mine", "My chart"), 0);
  // Both values are changed before reading, so only the file can bring the first ones back. The
  // tolerance of 1e-6 day is about 0.09 seconds.
  chart->jd = 2460000.5;
  chart->site_latitude = -0.2;
  EXPECT_EQ(read_mar_file(h, "mine.mar"), 0);
  EXPECT_NEAR(chart->jd, 2451545.25, 1e-6);
  EXPECT_NEAR(chart->site_latitude, 0.75, 1e-6);
  EXPECT_EQ(read_mar_file(h, "missing.mar"), -1);
}

TEST_F(ChartTest, WriteMarkFileKeepsNameAndDescriptionInOneBuffer) {
  const int h = new_chart();
  // Name "m" and its terminator leave 150 bytes: 149 characters and the
  // terminator of the description.
  const std::string description(200, 'd');
  // Name and description share 152 bytes here: 2 for "m" and its terminator, 150 for the rest. A
  // longer name leaves less room for the description.
  EXPECT_EQ(write_mar_file(h, "m", description.c_str()), 0);
  const std::string text = testing_support::read_file(work_.path() + "/m.mar");
  // The line end right after the 149th d proves the exact cut; the next check rules out a longer
  // run anywhere in the file.
  EXPECT_NE(text.find("999 name    " + std::string(149, 'd') + "\r\n"), std::string::npos);
  EXPECT_EQ(text.find(std::string(150, 'd')), std::string::npos);

  // A name above the mark-file name limit is refused by the writer.
  const std::string long_name(120, 'n');
  // The result 1 comes from the writer and differs from the -1 for a bad handle.
  EXPECT_EQ(write_mar_file(h, long_name.c_str(), nullptr), 1);
}

// ---------------------------------------------------------------- screen and sky

class GeometryTest : public LayerChartTest {
 protected:
  // The base class provides chart_ and handle_, and the field is centred on (1.0, 0.3).
  // init_projection comes last because it works from the values set before it.
  void SetUp() override {
    LayerChartTest::SetUp();
    set_up_field(1.0, 0.3);
    init_projection(&chart_->projection);
  }
};

TEST_F(GeometryTest, ScreenPointsGoToTheSkyAndBack) {
  for (int type :
       {PROJECTION_ORTHOGRAPHIC, PROJECTION_GNOMONIC, PROJECTION_STEREOGRAPHIC, PROJECTION_AZIMUTHAL_EQUIDISTANT}) {
    chart_->projection.type = type;
    // A new type takes effect through init_projection, so it is called again in every round.
    init_projection(&chart_->projection);
    const double points[][2] = {{100, 50}, {0, 0}, {199, 99}, {13.25, 80.5}, {150, 10}};
    // The round trip only shows that the two conversions undo each other. Which way the rows run
    // is checked in the next test.
    for (const auto& point : points) {
      double radec[2], back[2];
      EXPECT_EQ(screen_to_sky(handle_, radec, point), 0) << type;
      EXPECT_EQ(sky_to_screen(handle_, back, radec), 0) << type;
      EXPECT_NEAR(back[0], point[0], 1e-6) << type;
      EXPECT_NEAR(back[1], point[1], 1e-6) << type;
    }
  }
}

TEST_F(GeometryTest, ScreenRowsCountDownFromTheTop) {
  // The centre is at the middle pixel; a point north of it stands higher,
  // so its row is smaller, as the test layer draws it.
  const double centre[2] = {1.0, 0.3}, north[2] = {1.0, 0.34};
  double screen[2];
  EXPECT_EQ(sky_to_screen(handle_, screen, centre), 0);
  EXPECT_NEAR(screen[0], 100.0, 1e-9);
  EXPECT_NEAR(screen[1], 50.0, 1e-9);
  EXPECT_EQ(sky_to_screen(handle_, screen, north), 0);
  int x = 0, y = 0;
  layer_testing::screen_pixel(chart_, north[0], north[1], &x, &y);
  // 0.04 north of the centre has to be more than 20 rows up, so the row must lie below 30.
  EXPECT_LT(screen[1], 50.0 - 20.0);
  // The cast drops the fraction, which turns a position into the pixel that contains it.
  EXPECT_EQ(static_cast<int>(screen[1]), y);
  EXPECT_EQ(static_cast<int>(screen[0]), x);
}

TEST_F(GeometryTest, TheCentreMovesInEveryFrameAndComesBackInIt) {
  // Frame 0: the sky point under a screen point.
  const double screen[2] = {150.0, 20.0};
  double want[2], got[2];
  // Read before the centre moves, since afterwards another sky point lies under (150, 20).
  screen_to_sky(handle_, want, screen);
  // With frame 0 the two calls are not mirror images: the setter takes a screen point, the getter
  // returns a sky position.
  EXPECT_EQ(set_chart_centre(handle_, screen, 0), 0);
  EXPECT_EQ(get_chart_centre(handle_, got, 0), 0);
  EXPECT_DOUBLE_EQ(got[0], want[0]);
  EXPECT_DOUBLE_EQ(got[1], want[1]);
  // The new centre is at once at the middle pixel.
  double middle[2];
  // No init_projection is called here, so set_chart_centre itself has to bring the projection up
  // to date.
  sky_to_screen(handle_, middle, want);
  EXPECT_NEAR(middle[0], 100.0, 1e-6);
  EXPECT_NEAR(middle[1], 50.0, 1e-6);

  // Horizon coordinates depend on time and place, so both are fixed before the loop.
  chart_->jd = 2451545.0;
  chart_->site_latitude = 0.8;
  for (int frame = FRAME_EQUATORIAL; frame <= FRAME_GALACTIC; ++frame) {
    const double position[2] = {2.0, -0.4};
    EXPECT_EQ(set_chart_centre(handle_, position, frame), 0) << frame;
    EXPECT_EQ(get_chart_centre(handle_, got, frame), 0) << frame;
    EXPECT_NEAR(got[0], position[0], 1e-9) << frame;
    EXPECT_NEAR(got[1], position[1], 1e-9) << frame;
    // Stored as equatorial: converting the stored centre gives the same.
    double stored[2], converted[2];
    get_chart_centre(handle_, stored, 0);
    // The getter with frame 0 gives the stored equatorial centre, and convert_frame must lead from
    // there to the position that was set.
    convert_frame(chart_, converted, stored, frame);
    EXPECT_NEAR(converted[0], position[0], 1e-9) << frame;
  }

  // Frames outside 0..4 change nothing.
  double before[2];
  get_chart_centre(handle_, before, 0);
  const double position[2] = {0.1, 0.1};
  EXPECT_EQ(set_chart_centre(handle_, position, 5), -1);
  EXPECT_EQ(set_chart_centre(handle_, position, -1), -1);
  // A known value in the buffer shows that the refused call writes nothing to it.
  got[0] = got[1] = 42.0;
  EXPECT_EQ(get_chart_centre(handle_, got, 5), -1);
  EXPECT_EQ(got[0], 42.0);
  get_chart_centre(handle_, got, 0);
  EXPECT_EQ(got[0], before[0]);
  EXPECT_EQ(got[1], before[1]);
}

// ---------------------------------------------------------------- markings

TEST_F(ChartTest, MarkingsAreNumberedWithoutRecordFour) {
  const int h = new_chart();
  ChartInfo* chart = CHART_TABLE[h];
  // Every record gets values derived from its number, so a result read from the wrong record is
  // noticed.
  for (int r = 0; r < MARKING_COUNT; ++r) {
    MarkingInfo& m = chart->markings[r];
    m.epoch = 1900.0 + r;
    m.epoch_kind = 'A' + r;
    m.frame = r % 4;
    m.style = r;
    m.auto_step = r & 1;
    m.colour = 10 + r;
  }
  // The list number k runs from 0 to 6 and skips record 4: k = 3 gives record 3, while k = 4 gives
  // record 5 with epoch 1905.
  const int want_record[] = {0, 1, 2, 3, 5, 6, 7};
  for (int k = 0; k < 7; ++k) {
    int32_t out[8] = {};
    const int r = want_record[k];
    EXPECT_EQ(get_marking(h, k, out), 1900.0 + r) << k;
    EXPECT_EQ(out[0], r) << k;
    EXPECT_EQ(out[1], 'A' + r) << k;
    EXPECT_EQ(out[2], r % 4) << k;
    EXPECT_EQ(out[3], r) << k;
    EXPECT_EQ(out[4], r & 1) << k;
    EXPECT_EQ(out[5], 10 + r) << k;
  }
  // A list number outside 0 to 6 gives epoch 0.0 and leaves the output alone.
  for (int k : {-1, 7, 100}) {
    int32_t out[8] = {5, 5, 5, 5, 5, 5, 5, 5};
    EXPECT_EQ(get_marking(h, k, out), 0.0) << k;
    EXPECT_EQ(out[0], 5) << k;
  }

  // set_marking takes the record number as it is: 4 is record 4.
  const int32_t in[8] = {4, 'D', 2, 3, 1, 12, 0, 0};
  // The two calls count differently. To write back a marking found with get_marking, use the
  // record number from out[0], not the list number k.
  EXPECT_EQ(set_marking(h, in, 2024.5), 0);
  const MarkingInfo& m = chart->markings[4];
  EXPECT_EQ(m.epoch_kind, 'D');
  EXPECT_EQ(m.frame, 2);
  EXPECT_EQ(m.style, 3);
  EXPECT_EQ(m.auto_step, 1);
  EXPECT_EQ(m.colour, 12);
  EXPECT_EQ(m.epoch, 2024.5);
  // Record 5 keeps its epoch, so the 4 was not shifted the way get_marking would shift it.
  EXPECT_EQ(chart->markings[5].epoch, 1905.0);

  // The nearest numbers outside records 0 to 7. The result -2 sets them apart from a bad handle,
  // which gives -1.
  for (int32_t bad : {-1, 8}) {
    const int32_t out_of_range[8] = {bad, 'D', 2, 3, 1, 12, 0, 0};
    ChartInfo before;
    std::memcpy(&before, chart, sizeof before);
    EXPECT_EQ(set_marking(h, out_of_range, 1.0), -2) << bad;
    EXPECT_EQ(std::memcmp(&before, chart, sizeof before), 0) << bad;
  }
}

// ---------------------------------------------------------------- time steps

TEST_F(GeometryTest, StepChartTimeFollowsWhatTheChartFollows) {
  chart_->jd = 2451545.0;
  // 0.125 has an exact binary form, so the dates below can be compared with plain equality.
  chart_->time_step = 0.125;
  chart_->site_latitude = 0.8;
  chart_->site_longitude = 0.2;

  // Following nothing: nothing moves.
  chart_->follow_object = 0;
  // The result 0 goes with a time that stands still as well: without something to follow, the step
  // is not taken.
  EXPECT_EQ(step_chart_time(handle_), 0);
  EXPECT_EQ(chart_->jd, 2451545.0);
  EXPECT_EQ(chart_->projection.centre_ra, 1.0);

  // A body (number + 1) and a satellite: the centre is the body's place at
  // the new time.
  struct {
    // follow is the body number plus 1, so 1 asks for body 0 and 6 for body 5, while 999 stands
    // for the satellite. place works out the expected centre independently of the step.
    int follow;
    std::function<void(double, double*)> place;
  } const followers[] = {
      {1, [&](double jd, double* out) { get_planet_loc(chart_, 0, jd, out); }},
      {6, [&](double jd, double* out) { get_planet_loc(chart_, 5, jd, out); }},
      {999, [&](double jd, double* out) { get_satellite_loc(chart_, jd, out); }},
  };
  for (const auto& f : followers) {
    // The centre is put back each round, so a place left over from the previous follower cannot
    // pass for the new one.
    chart_->projection.centre_ra = 1.0;
    chart_->projection.centre_dec = 0.3;
    chart_->follow_object = f.follow;
    // The date is not reset between rounds: the three steps end at 2451545.125, 2451545.25 and
    // 2451545.375.
    const double jd = chart_->jd;
    EXPECT_EQ(step_chart_time(handle_), 1) << f.follow;
    EXPECT_EQ(chart_->jd, jd + 0.125) << f.follow;
    double want[2];
    f.place(chart_->jd, want);
    EXPECT_EQ(chart_->projection.centre_ra, want[0]) << f.follow;
    EXPECT_EQ(chart_->projection.centre_dec, want[1]) << f.follow;
  }

  // The asteroid or comet of the current orbit record, when it has a place.
  chart_->follow_object = -1;
  chart_->projection.centre_ra = 1.0;
  chart_->projection.centre_dec = 0.3;
  // Starts at the old centre, so the comparison also holds if the call below finds no place and
  // leaves minor as it is.
  double minor[2] = {1.0, 0.3};
  EXPECT_EQ(step_chart_time(handle_), 1);
  compute_all_bodies(chart_, chart_->jd);
  get_asteroid_loc(chart_, -1, chart_->jd, minor);
  EXPECT_EQ(chart_->projection.centre_ra, minor[0]);
  EXPECT_EQ(chart_->projection.centre_dec, minor[1]);

  // A horizon position keeps its azimuth and altitude while the sky turns.
  chart_->follow_object = -2;
  chart_->projection.centre_ra = 1.0;
  chart_->projection.centre_dec = 0.3;
  double before[2], after[2];
  const double centre[2] = {1.0, 0.3};
  // Has to be converted before the step, because convert_frame uses the chart's current time.
  convert_frame(chart_, before, centre, FRAME_HORIZON);
  // The step of 0.125 day is three hours, in which the sky turns by about 45 degrees. The
  // equatorial centre must move along for the horizon position to stay.
  EXPECT_EQ(step_chart_time(handle_), 1);
  const double moved[2] = {chart_->projection.centre_ra, chart_->projection.centre_dec};
  convert_frame(chart_, after, moved, FRAME_HORIZON);
  EXPECT_NEAR(after[0], before[0], 1e-9);
  EXPECT_NEAR(after[1], before[1], 1e-9);

  // Following the clock: the time is now, not one step on.
  chart_->anim_flags = 2;
  chart_->follow_object = 4;
  // A date far in the past tells the two cases apart: one step on would be 2400000.625, while
  // following the clock gives the present, here within one second.
  chart_->jd = 2400000.5;
  EXPECT_EQ(step_chart_time(handle_), 1);
  EXPECT_NEAR(chart_->jd, get_current_jd(), 1.0 / 86400.0);
}

// ---------------------------------------------------------------- fonts

TEST_F(ChartTest, LoadChartFontPicksTheSizeByTheCharacterWidth) {
  const int h = new_chart();
  OutputDevice* dev = CHART_TABLE[h]->device;
  // Size -1 chooses by character width: below 12 font 0, from 12 to 23 font 2, from 24 font 3.
  // Sizes 0, 1 and 2 name fonts 0, 2 and 3 directly and ignore the width, so size 0 with width 40
  // still gives font 0.
  struct {
    int size;
    int char_width;
    int index, cell_width, cell_height;
  } const cases[] = {
      {-1, 11, 0, 8, 16}, {-1, 12, 2, 16, 32}, {-1, 23, 2, 16, 32}, {-1, 24, 3, 32, 64},
      {0, 40, 0, 8, 16},  {1, 5, 2, 16, 32},   {2, 5, 3, 32, 64},
  };
  for (const auto& c : cases) {
    dev->char_avg_width = c.char_width;
    EXPECT_EQ(load_chart_font(h, c.size), 0);
    EXPECT_EQ(dev->font_index, c.index) << c.size << " " << c.char_width;
    EXPECT_EQ(dev->cell_width, c.cell_width) << c.size << " " << c.char_width;
    EXPECT_EQ(dev->cell_height, c.cell_height) << c.size << " " << c.char_width;
  }

  // A new font replaces the old block; the same font keeps it.
  const uint32_t blocks = heap_block_count;
  // A block of the test's own takes the place of the bitmap, so its address shows whether
  // load_chart_font replaced it. The former bitmap is freed first, as the device owned it.
  auto* old_font = static_cast<uint8_t*>(MEM_ALLOC(16));
  if (dev->font_bitmap) MEM_FREE(dev->font_bitmap);
  dev->font_bitmap = old_font;
  // The last case of the loop already loaded size 2, so this call asks for the same font.
  EXPECT_EQ(load_chart_font(h, 2), 0);
  EXPECT_EQ(dev->font_bitmap, old_font);
  EXPECT_EQ(load_chart_font(h, 0), 0);
  EXPECT_NE(dev->font_bitmap, old_font);
  // The replaced block must have been freed, or the count would end above the one taken at the
  // start.
  EXPECT_LE(heap_block_count, blocks);
}

// ---------------------------------------------------------------- drawing

TEST_F(GeometryTest, RedrawChartDrawsIntoTheLentContext) {
  // One object exactly at the chart centre, which is pixel (100, 50) of the 200 by 100 field.
  objects = {{1, 1.0, 0.3, "centre"}};
  platform::RasterContext dc(200, 100, 0x123456);
  EXPECT_EQ(redraw_chart(handle_, &dc), 0);
  EXPECT_EQ(dc.get_pixel(100, 50), DISPLAY_PALETTE[15]);
  EXPECT_NE(dc.get_pixel(10, 10), DISPLAY_PALETTE[15]);
}

TEST_F(GeometryTest, WritePostScriptDrawsNoScreenAndWritesThePage) {
  objects = {{1, 1.0, 0.3, "centre"}};
  platform::RasterContext dc(200, 100, 0x123456);
  // Set on purpose, so that the test can show the page is not drawn into a context the device
  // still holds.
  chart_->device->dc = &dc;
  EXPECT_EQ(write_postscript_page(handle_, "page.ps", 1), 0);
  EXPECT_EQ(chart_->device->dc, nullptr);
  const std::string page = testing_support::read_file(work_.path() + "/page.ps");
  EXPECT_EQ(page.rfind("%!PS", 0), 0u);
  EXPECT_NE(page.find("showpage"), std::string::npos);
  // The object would cover this pixel on screen; the untouched background shows that it went only
  // to the page.
  EXPECT_EQ(dc.get_pixel(100, 50), 0x123456u);
  // The screen width is back in the chart after the page has been written.
  EXPECT_EQ(chart_->width, 200);
  // A file that cannot be created gives -1, whereas a bad handle gives 0 from this entry.
  EXPECT_EQ(write_postscript_page(handle_, "no/such/folder/page.ps", 0), -1);
}

TEST_F(GeometryTest, CcdFramesDrawnTwiceLeaveTheChartAsItWas) {
  platform::RasterContext dc(200, 100, 0x123456);
  chart_->frame_values = {0.0, 0.0, 0.5, 0.25};
  chart_->ccd_frame_flags = 2;  // the frame follows the chart centre
  chart_->element_colours[14] = 3;
  const auto palette = DISPLAY_PALETTE[3];
  // XOR with 0xCCCCCC turns the background 0x123456 into 0xDEF89A, and a second XOR turns it back.
  // A colour of 0 would change nothing, and the first check would fail.
  DISPLAY_PALETTE[3] = 0xCCCCCC;
  // copy() takes its own pixels, so later drawing cannot alter the reference picture.
  const QImage before = dc.image()->copy();
  EXPECT_EQ(draw_ccd_frames(handle_, &dc), 0);
  EXPECT_NE(*dc.image(), before) << "the frame is drawn";
  EXPECT_EQ(draw_ccd_frames(handle_, &dc), 0);
  EXPECT_EQ(*dc.image(), before) << "drawn again in XOR it is gone";
  // The palette is global, so the entry is restored for the tests that follow.
  DISPLAY_PALETTE[3] = palette;
  EXPECT_EQ(chart_->device->dc, nullptr) << "the context is the caller's again";
}

TEST_F(GeometryTest, DrawingEntriesGiveTheDeviceBackAsTheyFoundIt) {
  platform::RasterContext dc(200, 100, 0x123456);
  OutputDevice* dev = chart_->device;

  // The legend only while it is on; the clip and the text transparency
  // come back.
  chart_->display_flags = 0;
  const int32_t rect[4] = {5, 5, 60, 40};
  // With the legend switched off the entry returns -1, the same value as for a bad handle. The bit
  // 0x4000 switches it on.
  EXPECT_EQ(draw_chart_legend(handle_, &dc, rect, nullptr, -1.0), -1);
  chart_->display_flags = 0x4000;
  dev->transparent_text = 1;
  const platform::Rect clip = dc.clip_box();
  EXPECT_EQ(draw_chart_legend(handle_, &dc, rect, nullptr, -1.0), 0);
  EXPECT_EQ(dev->transparent_text, 1);
  EXPECT_EQ(dc.clip_box().left, clip.left);
  EXPECT_EQ(dc.clip_box().right, clip.right);
  EXPECT_EQ(dc.clip_box().bottom, clip.bottom);
  // The legend's constellation look-up keeps the boundary overlay cached.
  for (int i = 0; i < OVERLAY_CACHE_SIZE; ++i) free_overlay(i);

  dev->output_kind = 0;
  EXPECT_EQ(draw_chart_text(handle_, &dc, "Polaris", 10, 10, 15, 2), 0);
  // A null text is accepted and also gives 0.
  EXPECT_EQ(draw_chart_text(handle_, &dc, nullptr, 10, 10, 15, 0), 0);
  EXPECT_EQ(dev->output_kind, 0);

  // The cross-hair switch flips only when the mark is drawn, not erased.
  chart_->display_flags = 0;
  // Bit 0 goes from 0 to 1 on the first call, stays 1 on the call with 1 as last argument, and
  // returns to 0 on the third.
  EXPECT_EQ(draw_cursor_symbols(handle_, &dc, 0), 0);
  EXPECT_EQ(chart_->display_flags, 1u);
  EXPECT_EQ(draw_cursor_symbols(handle_, &dc, 1), 0);
  EXPECT_EQ(chart_->display_flags, 1u);
  EXPECT_EQ(draw_cursor_symbols(handle_, &dc, 0), 0);
  EXPECT_EQ(chart_->display_flags, 0u);

  // One animation step moves the time by the step.
  chart_->anim_flags = 1;
  chart_->jd = 2451545.0;
  chart_->time_step = 0.5;
  EXPECT_EQ(animation_step(handle_, &dc), 0);
  EXPECT_EQ(chart_->jd, 2451545.5);
  // None of them leaves the device holding the caller's context.
  EXPECT_EQ(dev->dc, nullptr);
}

}  // namespace
