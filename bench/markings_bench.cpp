// The grid markings on the default chart at 1920 x 1080: a whole redraw
// with the stars only, with every grid on (equatorial of two epochs,
// ecliptic, galactic and horizon lines, border labels, the horizon's ground
// and landscape), and the landscape test of the position read-out.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "catalogues/chart_layers.h"
#include "engine/chart.h"
#include "engine/interfac.h"
#include "engine/landscape.h"
#include "engine/markfile.h"
#include "engine/markings.h"
#include "engine/redraw.h"
#include "ephix/angles.h"
#include "platform/raster_context.h"
#include "platform/workdir.h"
#include "solar/solar_system.h"

namespace {

namespace fs = std::filesystem;

// The default chart of the program's data tree, drawn on a raster; the
// working folder is a scratch folder for the life of the benchmark.
class DefaultChart {
 public:
  // Sets the chart up in a fixed order: the layers are registered before InitChart, and the size,
  // date and raster are set after the startup chart is read, so that these values are the ones in
  // force when drawing begins.
  DefaultChart() : dc_(1920, 1080, 0) {
    register_catalogue_layers();
    register_solar_system();
    // The process id keeps the scratch folders of two runs at the same time apart.
    folder_ = fs::temp_directory_path() / ("zorva-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    fs::current_path(folder_);
    handle_ = InitChart();
    chart_ = CHART_TABLE[handle_];
    read_mar_file(chart_, (platform::default_data_folder() + "/startup").c_str());
    SetChartSize(handle_, 1920, 1080);
    // A fixed date gives every run the same sky to draw; a Julian date ending in .5 is a midnight.
    chart_->jd = 2461000.5;
    chart_->abort_callback = nullptr;
    chart_->device->dc = &dc_;
  }
  // Takes the raster out of the device before FreeChart, since dc_ is a member of this object and
  // not the chart's to release.
  ~DefaultChart() {
    chart_->device->dc = nullptr;
    FreeChart(handle_);
    // The overload with an error code does not throw when the folder can't be removed; an
    // exception leaving a destructor would end the program.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  void stars_only() {
    for (MARKING_INFO& m : chart_->markings) m.style = MARKING_STYLE_NONE;
    chart_->horizon_flags = 0;
  }
  // Fills slots 0, 1, 2, 3, 5, 7 and HORIZON_MARKING and leaves the others as they are, so call
  // stars_only first to have nothing else drawn.
  void all_grids() {
    const MARKING_INFO base{0.0, 0.0, 2000.0, 130.0, 'J', MARKING_FRAME_EQUATORIAL, MARKING_STYLE_LINES, 1, 13};
    chart_->markings[0] = base;
    chart_->markings[1] = base;
    // Slot 1 differs from slot 0 in its epoch alone, which gives a second equatorial grid, B1950
    // beside J2000.
    chart_->markings[1].epoch_kind = 'B';
    chart_->markings[1].epoch = 1950.0;
    chart_->markings[2] = base;
    chart_->markings[2].frame = MARKING_FRAME_ECLIPTIC;
    chart_->markings[3] = base;
    chart_->markings[3].frame = MARKING_FRAME_GALACTIC;
    chart_->markings[5] = base;
    chart_->markings[5].frame = MARKING_FRAME_HORIZON;
    chart_->markings[7] = base;
    chart_->markings[7].style = MARKING_STYLE_LABELS;
    chart_->markings[HORIZON_MARKING] = base;
    chart_->markings[HORIZON_MARKING].frame = MARKING_FRAME_HORIZON;
    chart_->markings[HORIZON_MARKING].style = MARKING_STYLE_MAIN_CIRCLE;
    chart_->horizon_flags = HORIZON_GROUND | HORIZON_LANDSCAPE;
  }
  CHART_INFO* chart() { return chart_; }

 private:
  platform::RasterContext dc_;
  fs::path folder_;
  int handle_ = -1;
  CHART_INFO* chart_ = nullptr;
};

// The argument selects one of six settings, each built from stars_only, all_grids and the chart's
// shipped values. Only the redraw is timed; making the chart and choosing its markings come before
// the loop.
void BM_redraw_default_chart(benchmark::State& state) {
  DefaultChart chart;
  // Copied before stars_only overwrites the styles and flags, as cases 4 and 5 put the shipped
  // values back from here.
  const CHART_INFO shipped = *chart.chart();
  chart.stars_only();
  // True for every argument from 1 to 5; cases 3 to 5 then undo the grids they don't want.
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
    // Clears what all_grids has just set, so that slot 5 is the only marking left with a style.
    chart.stars_only();
    chart.chart()->markings[5] = shipped.markings[5];
  }
  for (auto _ : state) redraw_chart(chart.chart());
  static const char* const kLabels[] = {"stars only",
                                        "all grids",
                                        "grids without ground",
                                        "ground and landscape",
                                        "as shipped: horizon grid, ground and landscape",
                                        "the shipped horizon grid alone"};
  // The argument is the index into kLabels, so widening the DenseRange needs a new label as well.
  state.SetLabel(kLabels[state.range(0)]);
}
BENCHMARK(BM_redraw_default_chart)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void BM_is_behind_landscape(benchmark::State& state) {
  DefaultChart chart;
  double altaz[2] = {0.0, 0.02};
  for (auto _ : state) {
    benchmark::DoNotOptimize(is_behind_landscape(chart.chart(), altaz));
    altaz[0] += 0.1;
    // The first wrap comes after 63 steps: 6.3 becomes about 0.017 and not 0, so the next turn
    // tests slightly different directions.
    if (altaz[0] > angles::TWO_PI) altaz[0] -= angles::TWO_PI;
  }
}
BENCHMARK(BM_is_behind_landscape);

}  // namespace
