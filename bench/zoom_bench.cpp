// zorva_zoom_bench: the chart of `make run` (bench/bench_chart.h) zoomed in
// level by level from level 1 (180 degrees) to level 20, once with the
// zenith in the centre and once with the south point of the horizon, at
// 1920 x 1080 into the raster context the window draws into.  Each level is
// drawn once untimed and then `count` times; the series prints the median
// redraw of each level and, for each centre, its dearest level against the
// 180-degree chart, in a few plain lines.
//
//   zorva_zoom_bench [-n COUNT] [-t DATE]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_chart.h"
#include "engine/sky/projection.h"
#include "engine/sky/zoom.h"
#include "ephix/angles.h"

namespace {

constexpr int kDeepestLevel = 20;

// The series for a centre given in horizon coordinates (azimuth from the
// north through the east, altitude; radians): the median of each level.
std::vector<double> zoom_series(const std::string& date, const double altaz[2], int count) {
  bench::DefaultChart chart(date.c_str());
  ChartInfo* c = chart.chart();
  double radec[2];
  if (convert_frame(c, radec, altaz, -FRAME_HORIZON) == 0) {
    c->projection.centre_ra = radec[0];
    c->projection.centre_dec = radec[1];
  }
  std::vector<double> series;
  for (int level = 1; level <= kDeepestLevel; ++level) {
    set_zoom(c, level, 0);
    series.push_back(bench::time_redraws(chart, count).median);
  }
  return series;
}

void usage() { std::fprintf(stderr, "usage: zorva_zoom_bench [-n COUNT] [-t DATE]\n"); }

}  // namespace

int main(int argc, char** argv) {
  int count = 15;
  std::string date = bench::NIGHT_DATE;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc || (option != "-n" && option != "-t")) {
      usage();
      return 2;
    }
    const char* value = argv[++i];
    if (option == "-n") count = std::atoi(value);
    else date = value;
  }
  if (count < 1) {
    usage();
    return 2;
  }
  const double zenith[2] = {0.0, angles::HALF_PI};
  const double south[2] = {angles::PI, 0.0};
  std::vector<double> at_zenith, at_horizon;
  try {
    at_zenith = zoom_series(date, zenith, count);
    at_horizon = zoom_series(date, south, count);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zorva_zoom_bench: %s\n", e.what());
    return 1;
  }
  std::printf("chart of make run zoomed in, %d x %d, median of %d redraws a level (ms)\n", bench::CHART_WIDTH,
              bench::CHART_HEIGHT, count);
  std::printf("  level  field (deg)   zenith  horizon\n");
  for (int level = 1; level <= kDeepestLevel; ++level) {
    const double field = 360.0 / static_cast<double>(1 << level);
    std::printf("  %5d  %11.6f  %7.2f  %7.2f\n", level, field, at_zenith[level - 1], at_horizon[level - 1]);
  }
  for (const auto& [name, series] : {std::pair{"zenith", &at_zenith}, std::pair{"horizon", &at_horizon}}) {
    const auto dearest = std::max_element(series->begin() + 1, series->end());
    std::printf("  %-8s dearest level %d: %.2f ms, %.2f times the 180-degree chart (%.2f ms)\n", name,
                static_cast<int>(dearest - series->begin()) + 1, *dearest, *dearest / series->front(), series->front());
  }
  return 0;
}
