// The grid markings on the default chart at 1920 x 1080 (the chart of
// `make run`, bench/bench_chart.h): a whole redraw with no grid, with every
// grid on (equatorial of two epochs, ecliptic, galactic and horizon lines,
// border labels, the horizon's ground and landscape), and the landscape test
// of the position read-out.
#include <benchmark/benchmark.h>

#include "bench/bench_chart.h"
#include "engine/chart/chart.h"
#include "engine/grids/grid_markings.h"
#include "engine/grids/landscape.h"
#include "ephix/angles.h"

namespace {

// The default chart with its grid records set by the benchmark.
class DefaultChart : public bench::DefaultChart {
 public:
  void stars_only() {
    for (MarkingInfo& m : chart()->markings) m.style = MARKING_STYLE_NONE;
    chart()->horizon_flags = 0;
  }
  void all_grids() {
    const MarkingInfo base{0.0, 0.0, 2000.0, 130.0, 'J', MARKING_FRAME_EQUATORIAL, MARKING_STYLE_LINES, 1, 13};
    auto& markings = chart()->markings;
    markings[0] = base;
    markings[1] = base;
    markings[1].epoch_kind = 'B';
    markings[1].epoch = 1950.0;
    markings[2] = base;
    markings[2].frame = MARKING_FRAME_ECLIPTIC;
    markings[3] = base;
    markings[3].frame = MARKING_FRAME_GALACTIC;
    markings[5] = base;
    markings[5].frame = MARKING_FRAME_HORIZON;
    markings[7] = base;
    markings[7].style = MARKING_STYLE_LABELS;
    markings[HORIZON_MARKING] = base;
    markings[HORIZON_MARKING].frame = MARKING_FRAME_HORIZON;
    markings[HORIZON_MARKING].style = MARKING_STYLE_MAIN_CIRCLE;
    chart()->horizon_flags = HORIZON_GROUND | HORIZON_LANDSCAPE;
  }
};

void BM_redraw_default_chart(benchmark::State& state) {
  DefaultChart chart;
  const ChartInfo shipped = *chart.chart();
  chart.stars_only();
  if (state.range(0)) chart.all_grids();
  if (state.range(0) == 2) chart.chart()->horizon_flags = 0;
  if (state.range(0) == 3) {
    chart.stars_only();
    chart.chart()->horizon_flags = HORIZON_GROUND | HORIZON_LANDSCAPE;
  }
  if (state.range(0) == 4) {
    chart.chart()->markings = shipped.markings;
    chart.chart()->horizon_flags = shipped.horizon_flags;
  }
  if (state.range(0) == 5) {
    chart.stars_only();
    chart.chart()->markings[5] = shipped.markings[5];
  }
  // The first redraw fills the caches (catalogue regions, horizon files,
  // fonts) as the window's first drawing does: it is not timed.
  chart.redraw();
  for (auto _ : state) chart.redraw();
  static const char* const kLabels[] = {"stars only",
                                        "all grids",
                                        "grids without ground",
                                        "ground and landscape",
                                        "as shipped: horizon grid, ground and landscape",
                                        "the shipped horizon grid alone"};
  state.SetLabel(kLabels[state.range(0)]);
}
BENCHMARK(BM_redraw_default_chart)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void BM_is_behind_landscape(benchmark::State& state) {
  DefaultChart chart;
  double altaz[2] = {0.0, 0.02};
  for (auto _ : state) {
    benchmark::DoNotOptimize(is_behind_landscape(chart.chart(), altaz));
    altaz[0] += 0.1;
    if (altaz[0] > angles::TWO_PI) altaz[0] -= angles::TWO_PI;
  }
}
BENCHMARK(BM_is_behind_landscape);

}  // namespace
