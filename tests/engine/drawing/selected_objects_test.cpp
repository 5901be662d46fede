#include "engine/drawing/selected_objects.h"

#include <gtest/gtest.h>

#include "engine/chart/chart.h"

namespace {

// ---------------------------------------------------------------- selection

TEST(SelectedObject, TheTwoLastObjectsAndTheLastPosition) {
  ChartInfo chart{};
  chart.last_approach_jd = 2451545.0;
  const double a[2] = {1.0, 0.1}, a2[2] = {1.1, 0.2}, b[2] = {2.0, -0.3};
  set_selected_object(&chart, 10000, 3, a);
  EXPECT_EQ(chart.selected_kinds[1], 10000);
  EXPECT_EQ(chart.selected_numbers[1], 3);
  EXPECT_EQ(chart.selected_positions[1][0], 1.0);
  EXPECT_EQ(chart.selected_kinds[0], 0);
  EXPECT_EQ(chart.last_approach_jd, 0.0);
  EXPECT_EQ(chart.last_pick_position[0], 0.0);
  // The same object again: only its position changes; the last position is
  // where it stood before.
  set_selected_object(&chart, 10000, 3, a2);
  EXPECT_EQ(chart.selected_kinds[0], 0);
  EXPECT_EQ(chart.selected_positions[1][1], 0.2);
  EXPECT_EQ(chart.last_pick_position[0], 1.0);
  EXPECT_EQ(chart.last_pick_position[1], 0.1);
  // Another object: the current one becomes the previous one.
  chart.last_approach_jd = 1.0;
  set_selected_object(&chart, 10000, 4, b);
  EXPECT_EQ(chart.selected_numbers[0], 3);
  EXPECT_EQ(chart.selected_positions[0][0], 1.1);
  EXPECT_EQ(chart.selected_numbers[1], 4);
  EXPECT_EQ(chart.selected_positions[1][1], -0.3);
  EXPECT_EQ(chart.last_pick_position[0], 1.1);
  EXPECT_EQ(chart.last_approach_jd, 0.0);
  // The same number of another type is another object.
  set_selected_object(&chart, 10013, 4, b);
  EXPECT_EQ(chart.selected_kinds[0], 10000);
  EXPECT_EQ(chart.selected_numbers[0], 4);
}

}  // namespace
