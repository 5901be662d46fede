// The deep-sky layer over the whole sample data set (the OpenNGC objects
// of variable.lmp) on a wide 1920 x 1080 chart (120 degrees across), against the
// Tycho/Hipparcos layer for the same field: the levels the chart driver
// reads for a magnitude limit of 8.5 (level 2) and of 6.0 (level 3).  The
// region cache is warm: the figure is decoding, projection and drawing.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "catalogues/chart_layers.h"
#include "catalogues/drawtyc.h"
#include "catalogues/drawvar.h"
#include "catalogues/region_loaders.h"
#include "engine/chart.h"
#include "engine/datafile.h"
#include "engine/interfac.h"
#include "engine/layers.h"
#include "engine/palette.h"
#include "engine/projection.h"
#include "engine/stardisk.h"
#include "ephix/angles.h"
#include "platform/raster_context.h"

namespace {

struct WideField {
  explicit WideField(int star_limit) {
    char name[] = "/tmp/deepsky_bench_XXXXXX";
    root = mkdtemp(name);
    std::filesystem::current_path(root);
    register_catalogue_layers();
    set_data_dir_list(ZORVA_SAMPLE_DATA_DIR);
    handle = InitChart();
    chart = CHART_TABLE[handle];
    SetChartSize(handle, 1920, 1080);
    chart->zoom_level = 6.0;
    chart->zoom_step = 6;
    // Virgo, Coma and Leo, 120 degrees across: most of the sample's galaxies.
    chart->projection.centre_ra = angles::TWO_PI - 180.0 * angles::RADIANS_PER_DEGREE;
    chart->projection.centre_dec = 10.0 * angles::RADIANS_PER_DEGREE;
    chart->projection.scale = 1920 / (120.0 * angles::RADIANS_PER_DEGREE);
    chart->star_mag_limit = star_limit;
    chart->abort_callback = nullptr;
    chart->device->star_size_count = 80;
    chart->device->size_law = {10, 400};
    chart->line_width_unit = 1;
    for (int c = 0; c < CLASS_COUNT; ++c) {
      chart->class_display.mode_words[c] = 1;
      chart->class_display.first_colours[c] = 14;
    }
    chart->device->dc = &dc;
    init_projection(&chart->projection);
    set_view_vectors(chart);
    const PROJECTION_INFO& p = chart->projection;
    const double low[2] = {p.ra_max, p.dec_min}, high[2] = {p.ra_min, p.dec_max};
    pack_ra_dec(&lo, low);
    pack_ra_dec(&hi, high);
  }
  ~WideField() {
    chart->device->dc = nullptr;
    FreeChart(handle);
    close_region_files();
    std::filesystem::current_path("/");
    std::filesystem::remove_all(root);
  }
  std::filesystem::path root;
  platform::RasterContext dc{1920, 1080, 0x000000};
  int handle = -1;
  CHART_INFO* chart = nullptr;
  PACKED_RA_DEC lo{}, hi{};
};

void BM_DeepSkyLayer(benchmark::State& state) {
  WideField field(60);
  if (draw_lmp_objects(field.chart, &field.lo, &field.hi, 1) != 0) {
    state.SkipWithError("the sample's variable.lmp is missing");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(draw_lmp_objects(field.chart, &field.lo, &field.hi, 1));
}
BENCHMARK(BM_DeepSkyLayer)->Unit(benchmark::kMillisecond);

void BM_TychoLayer(benchmark::State& state) {
  const int level = int(state.range(0));
  WideField field(level == 2 ? 85 : 60);
  if (draw_tycho_level(field.chart, &field.lo, &field.hi, level) != 0) {
    state.SkipWithError("the sample's Tycho files are missing");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(draw_tycho_level(field.chart, &field.lo, &field.hi, level));
}
BENCHMARK(BM_TychoLayer)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
