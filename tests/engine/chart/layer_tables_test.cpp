/*
 * Checks that copy_list_text leaves out carets, fits 11 characters and the terminator into 12
 * bytes and turns null into an empty string.
 */
#include "engine/chart/layer_tables.h"

#include <gtest/gtest.h>

namespace {

TEST(ListText, CaretsOfOutsideTextAreLeftOut) {
  char out[12];
  EXPECT_STREQ(copy_list_text(out, sizeof out, "^evil//gr1,2^ name"), "evil//gr1,2");
  EXPECT_STREQ(copy_list_text(out, sizeof out, "^^^"), "");
  EXPECT_STREQ(copy_list_text(out, sizeof out, nullptr), "");
}

}  // namespace
