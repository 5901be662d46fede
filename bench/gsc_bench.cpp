// A whole redraw of a 1920 x 1080 chart over generated GSC fields of 10^4,
// 10^5 and 10^6 stars: the region cache warm (the field's regions fit in
// it), so the figure is projection and drawing; and cold, with every region
// decoded from its zone file.  The empty field (the same regions, no stars
// in them) measures what a redraw costs beyond its stars.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "bench/bench_chart.h"
#include "datagen/gsc_writer.h"
#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/pipeline/redraw.h"
#include "engine/drawing/packed_positions.h"
#include "engine/files/data_files.h"
#include "ephix/angles.h"

namespace {

// The regions of the field (true RA 172.5..187.5, Dec -4.5..+4.5) into
// list; their number.
int field_regions(int16_t list[200]) {
  const PackedRaDec lo{17250000, -450000}, hi{18750000, 450000};
  return list_gsc_regions(&lo, &hi, list, 200, GSC_LIST_SMALL);
}

// The generated GSC data set of the field with `stars` stars in `root`.
void write_gsc_field(const std::filesystem::path& root, long stars) {
  std::strcpy(DATA_DIR_LIST, "X:\\zorva\\");
  int16_t list[200];
  const int n = field_regions(list);
  std::mt19937 random(12345);
  datagen::GscDataSet data;
  for (int i = 0; i < n; ++i) {
    int32_t box[4];
    gsc_region_bounds(box, list[i]);
    datagen::GscRegion r;
    r.region = list[i];
    const long per_region = stars / n + (i < stars % n ? 1 : 0);
    for (long s = 0; s < per_region; ++s) {
      const int32_t ra = box[0] + int32_t(random() % uint32_t(box[2] - box[0]));
      const int32_t dec = box[1] + int32_t(random() % uint32_t(box[3] - box[1]));
      r.entries.push_back(datagen::gsc_first_entry(ra, dec, uint16_t(710 + random() % 790)));
    }
    data.add_region(r);
  }
  data.add_empty_regions();
  data.write(root);
}

// The field on a chart 15 degrees across, centred on RA 180.
struct GscField : bench::BenchChart {
  explicit GscField(long stars)
      : BenchChart("gsc_bench", [stars](const std::filesystem::path& root) { write_gsc_field(root, stars); }) {
    int16_t list[200];
    regions = field_regions(list);
    ChartInfo* c = chart();
    c->zoom_level = 8.0;
    c->projection.centre_ra = angles::TWO_PI - angles::PI;
    c->projection.centre_dec = 0.0;
    c->projection.scale = 1920 / (15.0 * angles::RADIANS_PER_DEGREE);  // 15 degrees across
    c->layer_flags = LAYER_CATALOGUES | LAYER_GSC;
    c->star_mag_limit = 150;
    c->device->star_size_count = 80;
    c->device->size_law = {10, 400};
  }
  int regions = 0;
};

void BM_gsc_redraw(benchmark::State& state) {
  const long stars = long(state.range(0));
  const bool cold = state.range(1) != 0;
  GscField field(stars);
  redraw_chart(field.chart());  // loads the regions
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      free_region_cache();
      state.ResumeTiming();
    }
    redraw_chart(field.chart());
  }
  state.counters["ns_per_star"] =
      benchmark::Counter(double(stars), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["regions"] = field.regions;
  state.SetLabel(cold ? "cold cache" : "warm cache");
}
BENCHMARK(BM_gsc_redraw)->ArgsProduct({{10000, 100000, 1000000}, {0, 1}})->Unit(benchmark::kMillisecond);

// The fixed cost of a redraw: the frame cleared, the field's regions
// visited, nothing in them to draw.
void BM_gsc_redraw_empty_field(benchmark::State& state) {
  GscField field(0);
  redraw_chart(field.chart());
  for (auto _ : state) redraw_chart(field.chart());
  state.counters["regions"] = field.regions;
}
BENCHMARK(BM_gsc_redraw_empty_field)->Unit(benchmark::kMicrosecond);

}  // namespace
