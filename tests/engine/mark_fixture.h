// A chart with a small device for the tests of symbols, star discs and the
// chart marks: a test palette, a zeroed chart record whose device the
// tests attach to a raster or a recording, and the engine's file services
// (so that settings can be given).  Pictures go to the build tree's
// "pictures" folder, for a person to look at.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "engine/chart/chart.h"
#include "engine/drawing/device.h"
#include "engine/drawing/palette.h"
#include "engine/drawing/star_discs.h"
#include "engine/services/ui_services.h"
#include "engine/sky/projection.h"
#include "ephix/angles.h"
#include "platform/drawing/draw_context.h"
#include "platform/drawing/raster_context.h"
#include "tests/engine/engine_files.h"
#include "tests/support/ps_capture.h"

namespace mark_testing {

using platform::Colour;
using platform::RasterContext;

constexpr Colour WHITE = 0xFFFFFF;
constexpr Colour BLACK = 0x000000;

// The base colours of the tests, all different from white and black.
constexpr std::array<uint32_t, 16> TEST_PALETTE = {0x101010, 0x0000FF, 0x00FF00, 0xFF0000, 0x808080, 0x00FFFF,
                                                   0xFF00FF, 0xFFFF00, 0x404040, 0x000080, 0x008000, 0x800000,
                                                   0x0066CC, 0x999999, 0xCCCCCC, 0xFEFEFE};

inline const std::filesystem::path PICTURE_DIR = ZORVA_PICTURE_DIR;

inline void save_picture(RasterContext& dc, const std::string& name) {
  std::filesystem::create_directories(PICTURE_DIR);
  const std::string path = (PICTURE_DIR / (name + ".png")).string();
  EXPECT_TRUE(dc.image()->save(QString::fromStdString(path), "PNG")) << path;
}

using PixelSet = std::set<std::pair<int, int>>;

// The pixels of a raster that differ from `background`.
inline PixelSet marked(const RasterContext& dc, Colour background) {
  PixelSet out;
  for (int y = 0; y < dc.height(); ++y)
    for (int x = 0; x < dc.width(); ++x)
      if (dc.get_pixel(x, y) != background) out.insert({x, y});
  return out;
}

using testing_support::PsCapture;

class MarkTest : public EngineFilesTest {
 protected:
  void SetUp() override {
    EngineFilesTest::SetUp();
    std::copy(std::begin(DISPLAY_PALETTE), std::end(DISPLAY_PALETTE), saved_palette_.begin());
    std::fill(std::begin(DISPLAY_PALETTE), std::end(DISPLAY_PALETTE), 0u);
    std::copy(TEST_PALETTE.begin(), TEST_PALETTE.end(), DISPLAY_PALETTE);
    reset_pen_state();
    pens_at_start_ = platform::live_pen_count();
    chart_ = std::make_unique<ChartInfo>();
    dev_ = OutputDevice{};
    dev_.colour_count = 16;
    dev_.cell_width = 8;
    dev_.cell_height = 16;
    chart_->device = &dev_;
    chart_->line_width_unit = 64;  // one symbol unit is one pixel at size 0
    chart_->best_distance = 10000.0;
    chart_->lower_bound = -1.0;
    set_size(160, 160);
    set_fuzziness_setting(nullptr);
    star_style_flags = 0;
  }
  void TearDown() override {
    set_fuzziness_setting(nullptr);
    star_style_flags = 0;
    reset_pen_state();
    EXPECT_EQ(platform::live_pen_count(), pens_at_start_) << "pens left behind";
    std::copy(saved_palette_.begin(), saved_palette_.end(), DISPLAY_PALETTE);
    EngineFilesTest::TearDown();
  }

  void set_size(int width, int height) {
    chart_->width = dev_.width = width;
    chart_->height = dev_.height = height;
  }
  // The pen state is one for all contexts: a new context starts it afresh.
  void attach(platform::DrawContext* dc) {
    reset_pen_state();
    dev_.dc = dc;
  }

  // A stereographic projection of the chart, centred on (ra, dec) in
  // radians with `scale` pixels per radian.
  void use_projection(double ra, double dec, double scale, double rotation = 0.0) {
    ProjectionInfo& p = chart_->projection;
    p = ProjectionInfo{};
    p.type = PROJECTION_STEREOGRAPHIC;
    p.centre_ra = ra;
    p.centre_dec = dec;
    p.centre_x = chart_->width / 2.0;
    p.centre_y = chart_->height / 2.0;
    p.right = chart_->width;
    p.top = chart_->height;
    p.scale = scale;
    p.orientation = 1.0;
    p.rotation = rotation;
    init_projection(&p);
  }

  std::unique_ptr<ChartInfo> chart_;
  OutputDevice dev_{};
  std::array<uint32_t, PALETTE_SIZE> saved_palette_{};
  long pens_at_start_ = 0;
};

}  // namespace mark_testing
