// A chart of Orion over the sample data set of the build tree: 640 x 480
// pixels, about 26 degrees across, stars to magnitude 6.0 at J2000.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "catalogues/stars/tycho_layer.h"
#include "engine/chart/chart.h"
#include "engine/drawing/palette.h"
#include "engine/files/data_files.h"
#include "engine/files/settings.h"
#include "engine/sky/projection.h"
#include "engine/text/language_texts.h"
#include "ephix/angles.h"
#include "tests/catalogues/gsc_fixture.h"
#include "tools/sample-data/sample_stars.h"

namespace sample_testing {

class SampleOrionChartTest : public gsc_testing::GscChartTest {
 protected:
  void SetUp() override {
    GscChartTest::SetUp();
    const std::string data = ZORVA_SAMPLE_DATA_DIR;
    ASSERT_TRUE(std::filesystem::exists(data + "/hipp/lg_tycho.lmp"))
        << "the sample data set is missing: build the sample_data target";
    set_data_dir_list(data);
    saved_edition_ = data_edition;
    // The edition a chart finds without asteroid data reads the sample.
    ASSERT_EQ(data_edition, sample_data::SAMPLE_DATA_EDITION);
    for (int i = 0; i < PALETTE_SIZE; ++i) display_palette[i] = 0x010101u * uint32_t(i * 16 % 256);
    set_up_field(angles::TWO_PI - 84.0 * angles::RADIANS_PER_DEGREE, 0.0, 640, 480);
    chart_->projection.scale = 1400.0;
    chart_->star_mag_limit = 60;
    chart_->jd = TYCHO_J2000_JD;
    chart_->device->star_size_count = 80;
    chart_->device->size_law = {20, 1500};
    init_projection(&chart_->projection);
  }
  void TearDown() override {
    data_edition = saved_edition_;
    get_setting(nullptr);  // the sample's settings files were read
    get_text_ptr(-1);
    GscChartTest::TearDown();
  }

  int saved_edition_ = 6;
};

}  // namespace sample_testing
