/*
 * Moves the current selection from slot 1 to slot 0, then overwrites slot 1.
 */
#include "engine/drawing/selected_objects.h"

#include <array>

#include "engine/chart/chart.h"

void set_selected_object(ChartInfo* chart, int type, int number, const double radec[2]) {
  const std::array<double, 2> before = chart->selected_positions[1];
  // Selecting the same type and number again only refreshes the position, so slot 0 keeps the
  // earlier object.
  if (type != chart->selected_kinds[1] || number != chart->selected_numbers[1]) {
    chart->selected_kinds[0] = chart->selected_kinds[1];
    chart->selected_numbers[0] = chart->selected_numbers[1];
    chart->selected_positions[0] = chart->selected_positions[1];
  }
  chart->selected_kinds[1] = type;
  chart->selected_numbers[1] = number;
  chart->selected_positions[1] = {radec[0], radec[1]};
  chart->last_pick_position = before;
  chart->last_approach_jd = 0.0;
}
