// The shipped table of UT1 - UTC, loaded for the life of a scope: the
// independent tools' reference values turn the Earth by UT1.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ephix/ephix.h"
#include "tests/support/temp_dir.h"

class ShippedUt1Table {
 public:
  ShippedUt1Table() {
    const std::string text = testing_support::read_file(ZORVA_SOURCE_DIR "/data/vsop/ut1_utc.dat");
    EXPECT_EQ(ephix::load_ut1_table(text.data(), text.size()), 0);
  }
  ~ShippedUt1Table() { ephix::clear_ut1_table(); }
  ShippedUt1Table(const ShippedUt1Table&) = delete;
  ShippedUt1Table& operator=(const ShippedUt1Table&) = delete;
};
