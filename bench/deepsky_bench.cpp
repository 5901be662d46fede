// The deep-sky layer over the whole sample data set (the OpenNGC objects
// of variable.lmp) on a wide 1920 x 1080 chart (120 degrees across), against the
// Tycho/Hipparcos layer for the same field: the levels the chart driver
// reads for a magnitude limit of 8.5 (level 2) and of 6.0 (level 3).  The
// region cache is warm: the figure is decoding, projection and drawing.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/bench_chart.h"
#include "catalogues/deepsky/variable_deepsky_layer.h"
#include "catalogues/stars/tycho_layer.h"
#include "engine/chart/chart.h"
#include "engine/pipeline/layer_driver.h"
#include "engine/drawing/palette.h"
#include "engine/drawing/packed_positions.h"
#include "engine/files/data_files.h"
#include "engine/sky/projection.h"
#include "ephix/angles.h"

namespace {

struct WideField : bench::BenchChart {
  explicit WideField(int star_limit)
      : BenchChart("deepsky_bench", [](const std::filesystem::path&) { set_data_dir_list(ZORVA_SAMPLE_DATA_DIR); }) {
    ChartInfo* c = chart();
    c->zoom_level = 6.0;
    c->zoom_step = 6;
    // Virgo, Coma and Leo, 120 degrees across: most of the sample's galaxies.
    c->projection.centre_ra = angles::TWO_PI - 180.0 * angles::RADIANS_PER_DEGREE;
    c->projection.centre_dec = 10.0 * angles::RADIANS_PER_DEGREE;
    c->projection.scale = 1920 / (120.0 * angles::RADIANS_PER_DEGREE);
    c->star_mag_limit = star_limit;
    c->device->star_size_count = 80;
    c->device->size_law = {10, 400};
    c->line_width_unit = 1;
    for (int k = 0; k < CLASS_COUNT; ++k) {
      c->class_display.mode_words[k] = 1;
      c->class_display.first_colours[k] = 14;
    }
    init_projection(&c->projection);
    set_view_vectors(c);
    const ProjectionInfo& p = c->projection;
    const double low[2] = {p.ra_max, p.dec_min}, high[2] = {p.ra_min, p.dec_max};
    pack_ra_dec(&lo, low);
    pack_ra_dec(&hi, high);
  }
  PackedRaDec lo{}, hi{};
};

void BM_DeepSkyLayer(benchmark::State& state) {
  WideField field(60);
  if (draw_lmp_objects(field.chart(), &field.lo, &field.hi, 1) != 0) {
    state.SkipWithError("the sample's variable.lmp is missing");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(draw_lmp_objects(field.chart(), &field.lo, &field.hi, 1));
}
BENCHMARK(BM_DeepSkyLayer)->Unit(benchmark::kMillisecond);

void BM_TychoLayer(benchmark::State& state) {
  const int level = int(state.range(0));
  WideField field(level == 2 ? 85 : 60);
  if (draw_tycho_level(field.chart(), &field.lo, &field.hi, level) != 0) {
    state.SkipWithError("the sample's Tycho files are missing");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(draw_tycho_level(field.chart(), &field.lo, &field.hi, level));
}
BENCHMARK(BM_TychoLayer)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
