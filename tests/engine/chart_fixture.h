// A test scope in which charts can be created: a fresh working folder is
// current (charts keep their list indexes and copies there), the data-folder
// list is set (as the start-up mark file would set it), the layers above the
// engine are registered (as the program's start-up registers them) and
// every chart left in the table is freed at the end.  The process-wide state
// that an earlier test may have left (the settings read from its own working
// folder, the pen last selected on its drawing context) is cleared at both
// ends, so that a test sees the same start alone and in a run of many.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "catalogues/chart_layers.h"
#include "engine/chart/chart.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/drawing/device.h"
#include "engine/files/data_files.h"
#include "engine/files/settings.h"
#include "engine/runtime/heap.h"
#include "solar/solar_system.h"
#include "telescope/scope_marker.h"
#include "tests/support/temp_dir.h"

class ChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    register_catalogue_layers();
    register_solar_system();
    register_telescope();
    here_ = std::make_unique<testing_support::ScopedCurrentDir>(work_.path());
    std::strcpy(data_dir_list, "X:\\zorva\\");
    reset_shared_state();
    start_blocks_ = heap_block_count;
    start_bytes_ = heap_byte_count;
  }
  void TearDown() override {
    set_heap_fault_injector(nullptr);
    for (int h = 0; h < MAX_CHARTS; ++h) {
      if (chart_table[h]) free_chart(h);
    }
    data_dir_list[0] = '\0';
    reset_shared_state();
    EXPECT_EQ(heap_block_count, start_blocks_) << "blocks left behind";
    EXPECT_EQ(heap_byte_count, start_bytes_) << "bytes left behind";
  }

  static void reset_shared_state() {
    get_setting(nullptr);
    reset_pen_state();
  }

  // A new chart; fails the test when there is none.
  int new_chart() {
    const int h = init_chart();
    EXPECT_GE(h, 0);
    return h;
  }

  testing_support::TempDir work_;
  std::unique_ptr<testing_support::ScopedCurrentDir> here_;
  uint32_t start_blocks_ = 0;
  uint32_t start_bytes_ = 0;
};
