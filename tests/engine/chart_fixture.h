// A test scope in which charts can be created: a fresh working folder is
// current (charts keep their list indexes and copies there), the data-folder
// list is set (as the start-up mark file would set it), the layers above the
// engine are registered (as the program's start-up registers them) and
// every chart left in the table is freed at the end.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "catalogues/chart_layers.h"
#include "engine/chart.h"
#include "engine/datafile.h"
#include "engine/heap.h"
#include "engine/interfac.h"
#include "solar/solar_system.h"
#include "telescope/scope.h"
#include "tests/support/temp_dir.h"

class ChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    register_catalogue_layers();
    register_solar_system();
    register_telescope();
    here_ = std::make_unique<testing_support::ScopedCurrentDir>(work_.path());
    std::strcpy(DATA_DIR_LIST, "X:\\zorva\\");
    start_blocks_ = heap_block_count;
    start_bytes_ = heap_byte_count;
  }
  void TearDown() override {
    set_heap_fault_injector(nullptr);
    for (int h = 0; h < MAX_CHARTS; ++h) {
      if (CHART_TABLE[h]) FreeChart(h);
    }
    DATA_DIR_LIST[0] = '\0';
    EXPECT_EQ(heap_block_count, start_blocks_) << "blocks left behind";
    EXPECT_EQ(heap_byte_count, start_bytes_) << "bytes left behind";
  }

  // A new chart; fails the test when there is none.
  int new_chart() {
    const int h = InitChart();
    EXPECT_GE(h, 0);
    return h;
  }

  testing_support::TempDir work_;
  std::unique_ptr<testing_support::ScopedCurrentDir> here_;
  uint32_t start_blocks_ = 0;
  uint32_t start_bytes_ = 0;
};
