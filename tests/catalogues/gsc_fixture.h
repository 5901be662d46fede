// Charts over GSC data written by datagen into the test's working folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "catalogues/sky/region_loaders.h"
#include "datagen/gsc_writer.h"
#include "platform/drawing/raster_context.h"
#include "tests/engine/layer_fixture.h"

namespace gsc_testing {

// The small region whose box holds the point (true RA, Dec in 1e-5 degree).
inline int region_at(int32_t ra, int32_t dec) {
  const PackedRaDec lo{ra, dec}, hi{ra + 1, dec + 1};
  int16_t n = 0;
  return list_gsc_regions(&lo, &hi, &n, 1, GSC_LIST_SMALL) == 1 ? n : 0;
}

// The region's files are closed and its cache emptied at the end of each
// test, so that nothing stays open in a folder that goes away and the heap
// counters balance.
class GscChartTest : public layer_testing::LayerChartTest {
 protected:
  void SetUp() override {
    LayerChartTest::SetUp();
    close_region_files();
    CHART_LAYERS.draw_tycho_level = DEFAULT_CHART_LAYERS.draw_tycho_level;
  }
  void TearDown() override {
    close_region_files();
    LayerChartTest::TearDown();
  }
  // Writes the data set into the working folder (as its data tree), and
  // drops the working-folder copy of the index made from an earlier one.
  void write(const datagen::GscDataSet& data) {
    close_region_files();
    const std::filesystem::path root(work_.path());
    std::filesystem::remove(root / "gscdata2.idx");
    ASSERT_TRUE(data.write(root));
  }
};

// The pixels of a raster that differ from the background: all of them
// (lit) and those above row `top` (beyond), counted as the charts of the
// plate carree are checked for what they draw past the pole.
struct LitPixels {
  int lit = 0;
  int beyond = 0;
};
inline LitPixels lit_pixels_above(const platform::RasterContext& dc, platform::Colour background, double top) {
  LitPixels count;
  for (int y = 0; y < dc.height(); ++y)
    for (int x = 0; x < dc.width(); ++x) {
      if (dc.get_pixel(x, y) == background) continue;
      ++count.lit;
      if (y < top) ++count.beyond;
    }
  return count;
}

}  // namespace gsc_testing
