// A body table and a chart seen from the centre of the Earth, over the
// truncated planetary series of the source tree's data, in a working folder
// of its own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/chart/chart.h"
#include "engine/files/data_files.h"
#include "engine/files/theory_buffer.h"
#include "engine/runtime/heap.h"
#include "engine/services/moving_bodies.h"
#include "solar/positions/body_positions.h"
#include "tests/support/temp_dir.h"

namespace solar_testing {

class BodyTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_.make_folder("work");
    root_.write("data/vsop/vsop.bin",
                testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/data/vsop/vsop.bin"));
    cwd_ = std::make_unique<testing_support::ScopedCurrentDir>(root_.file("work"));
    set_data_dir_list(root_.file("data"));
    load_vsop(0);
    allocate_body_table();
    reset_galilean_cache();
    chart_ = std::make_unique<ChartInfo>();
    chart_->home_body = BODY_EARTH;
    chart_->geocentric = 1;
  }
  void TearDown() override {
    load_vsop(0);
    MEM_FREE(body_table);
    body_table = nullptr;
    set_data_dir_list("");
    cwd_.reset();
  }

  testing_support::TempDir root_;
  std::unique_ptr<testing_support::ScopedCurrentDir> cwd_;
  std::unique_ptr<ChartInfo> chart_;
};

}  // namespace solar_testing
