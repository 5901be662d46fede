// A test scope with one chart and the telescope services registered: a
// fresh working folder is current, its "zorva.dat" holds the settings, and
// every chart is freed at the end.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/chart/chart.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/files/data_files.h"
#include "engine/files/settings.h"
#include "telescope/scope_marker.h"
#include "tests/support/temp_dir.h"

class TelescopeChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    register_telescope();
    here_ = std::make_unique<testing_support::ScopedCurrentDir>(work_.path());
    std::strcpy(DATA_DIR_LIST, "X:\\zorva\\");
    write_settings("");
    ASSERT_EQ(init_chart(), 0);
    chart_ = CHART_TABLE[0];
  }
  void TearDown() override {
    for (int h = 0; h < MAX_CHARTS; ++h) {
      if (CHART_TABLE[h]) free_chart(h);
    }
    get_setting(nullptr);
    DATA_DIR_LIST[0] = '\0';
  }
  // The settings file's lines, read at once.
  void write_settings(const std::string& lines) {
    work_.write("zorva.dat", lines);
    get_setting(nullptr);
  }

  testing_support::TempDir work_;
  std::unique_ptr<testing_support::ScopedCurrentDir> here_;
  ChartInfo* chart_ = nullptr;
};
