// A chart for drawing the planet layer: the theory files in a fresh data
// folder, a known palette, every body drawn in outline unless a test says
// otherwise, and helpers to centre the chart on a body, move bodies about,
// draw, and keep a picture in the build tree's picture folder.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/chart/chart.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/drawing/device.h"
#include "engine/drawing/palette.h"
#include "engine/files/data_files.h"
#include "engine/files/theory_buffer.h"
#include "engine/runtime/heap.h"
#include "engine/services/moving_bodies.h"
#include "engine/sky/projection.h"
#include "ephix/angles.h"
#include "platform/drawing/raster_context.h"
#include "solar/planets/planet_services.h"
#include "solar/positions/body_positions.h"
#include "solar/positions/body_services.h"
#include "tests/engine/chart_fixture.h"

// The palette of the fixture: lit and dark limb, the planet class colour.
inline constexpr platform::Colour kLit = 0xFFFFFF, kDark = 0x606060, kPlanet = 0x00FFFF;

class PlanetDrawingTest : public ChartTest {
 protected:
  void SetUp() override {
    allocate_body_table();
    ChartTest::SetUp();
    work_.write("data/vsop/vsop.bin",
                testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/data/vsop/vsop.bin"));
    std::memcpy(saved_palette_, DISPLAY_PALETTE, sizeof saved_palette_);
    DISPLAY_PALETTE[0] = 0x000000;
    DISPLAY_PALETTE[2] = 0x0000C0;
    DISPLAY_PALETTE[13] = kDark;
    DISPLAY_PALETTE[14] = kPlanet;
    DISPLAY_PALETTE[15] = kLit;
    std::memset(PLANET_MAP_OPTIONS, 15, sizeof PLANET_MAP_OPTIONS);
    handle_ = new_chart();
    chart_ = CHART_TABLE[handle_];
    ASSERT_NE(chart_, nullptr);
    set_data_dir_list(work_.file("data"));
    load_vsop(0);
    reset_galilean_cache();
    chart_->geocentric = 1;
    chart_->abort_callback = nullptr;
    chart_->layer_flags = 0;
    chart_->class_display.mode_words[CLASS_PLANETS] = 1 | 4;
    chart_->class_display.first_colours[CLASS_PLANETS] = 14;
    chart_->planet_flags = 0;
    set_observer_body(chart_, BODY_EARTH);
  }
  void TearDown() override {
    load_vsop(0);
    std::memset(PLANET_MAP_OPTIONS, 0, sizeof PLANET_MAP_OPTIONS);
    std::memcpy(DISPLAY_PALETTE, saved_palette_, sizeof saved_palette_);
    ChartTest::TearDown();
    MEM_FREE(body_table);
    body_table = nullptr;
  }

  // A chart of width x height pixels centred on the body at jd, with
  // `scale` pixels per radian; the records are computed anew.
  void centre_on(int body, double jd, double scale, int width = 240, int height = 240) {
    set_chart_pixel_size(handle_, width, height);
    double place[2];
    get_planet_loc(chart_, body, jd, place);
    chart_->jd = jd;
    chart_->projection.centre_ra = place[0];
    chart_->projection.centre_dec = place[1];
    chart_->projection.scale = scale;
    chart_->projection.rotation = 0.0;
    init_projection(&chart_->projection);
    set_observer_body(chart_, BODY_EARTH);
  }
  // As the engine's entries do, the pen state starts afresh on each new
  // context.
  void draw(platform::DrawContext* dc, double jd, int xor_mode = 0) {
    reset_pen_state();
    chart_->device->dc = dc;
    EXPECT_EQ(draw_planets(chart_, jd, xor_mode), 0);
    chart_->device->dc = nullptr;
  }
  void save(platform::RasterContext& dc, const char* name) {
    const std::filesystem::path folder = ZORVA_PICTURE_DIR;
    std::filesystem::create_directories(folder);
    const std::string picture = (folder / name).string();
    EXPECT_TRUE(dc.image()->save(QString::fromStdString(picture), "PNG")) << picture;
  }
  // The screen point of a sky place, y downward.
  std::array<double, 2> screen_of(double ra, double dec) const {
    double xy[2];
    const double place[2] = {ra, dec};
    project_point(&chart_->projection, xy, place);
    return {xy[0], chart_->height - xy[1]};
  }
  // Moves the body (its record as computed for the chart's time) to
  // `distance` AU from the observer in the direction of `towards`, turned
  // by (east, north) radians on the sky.
  void put_body(int body, int towards, double distance, double east = 0.0, double north = 0.0) {
    compute_all_bodies(chart_, chart_->jd);
    const BodyRecord& t = body_table[towards];
    const double ra = -t.ra + east / std::cos(t.dec), dec = t.dec + north;
    const double* observer = body_table[BODY_EARTH].position;
    BodyRecord& b = body_table[body];
    const double u[3] = {std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
    for (int k = 0; k < 3; ++k) b.position[k] = observer[k] + distance * u[k];
    // Kept as the precise position of the chart's time.
    b.computed_pass = 2;
  }
  // Pixels of a colour within `band` pixels of the circle of radius r
  // about (cx, cy), between the angles a0 and a1 (screen, y down).
  static int count_on_circle(platform::RasterContext& dc, double cx, double cy, double r, double a0, double a1, platform::Colour colour,
                             double band = 1.5) {
    int n = 0;
    for (int y = 0; y < dc.height(); ++y) {
      for (int x = 0; x < dc.width(); ++x) {
        const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        if (std::fabs(std::hypot(dx, dy) - r) > band) continue;
        const double a = angles::wrap_near(std::atan2(dy, dx), 0.5 * (a0 + a1));
        if (a < a0 || a > a1) continue;
        n += dc.get_pixel(x, y) == colour;
      }
    }
    return n;
  }

  int handle_ = -1;
  ChartInfo* chart_ = nullptr;
  uint32_t saved_palette_[PALETTE_SIZE];
};

