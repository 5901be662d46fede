// The fast projection grid: the cost of building the grid of one tile (per
// projection law, for a small and a large catalogue region) and of placing
// one star in it, the per-star cost of every catalogue layer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/bench_projection.h"
#include "engine/sky/projection.h"
#include "engine/sky/projection_grid.h"
#include "ephix/angles.h"

namespace {

// A chart of about 10 degrees; orthographic without a turn takes the
// builder's shortcut.
ProjectionInfo tile_chart(int type, double rotation) { return bench_projection(type, 6000.0, rotation); }

// Arguments: projection type, turned (0/1), tile side in tenths of a degree.
void BM_BuildFastprojGrid(benchmark::State& state) {
  const ProjectionInfo p = tile_chart(static_cast<int>(state.range(0)), state.range(1) ? 0.2 : 0.0);
  const double side = state.range(2) / 10.0 * angles::RADIANS_PER_DEGREE;
  const double lo[2] = {p.centre_ra - side / 2, p.centre_dec - side / 2};
  const double hi[2] = {lo[0] + side, lo[1] + side};
  for (auto _ : state) {
    benchmark::DoNotOptimize(build_fastproj_grid(lo, hi, &p));
  }
  int columns = 0, rows = 0;
  get_fastproj_grid_size(&columns, &rows);
  state.counters["nodes"] = (columns + 1) * (rows + 1);
  build_fastproj_grid(nullptr, nullptr, nullptr);
}
BENCHMARK(BM_BuildFastprojGrid)
    ->ArgNames({"type", "turned", "tenths"})
    ->Args({2, 0, 20})
    ->Args({2, 1, 20})
    ->Args({4, 0, 20})
    ->Args({2, 0, 75})
    ->Args({4, 0, 75});

void BM_ProjectFastprojPoint(benchmark::State& state) {
  const ProjectionInfo p = tile_chart(PROJECTION_STEREOGRAPHIC, 0.0);
  const double lo[2] = {p.centre_ra - 1.0 * angles::RADIANS_PER_DEGREE,
                        p.centre_dec - 1.0 * angles::RADIANS_PER_DEGREE};
  const double hi[2] = {lo[0] + 2.0 * angles::RADIANS_PER_DEGREE, lo[1] + 2.0 * angles::RADIANS_PER_DEGREE};
  build_fastproj_grid(lo, hi, &p);
  // Offsets scattered over the tile, as the stars of a region are.
  std::vector<uint16_t> offsets;
  for (uint32_t i = 0; i < 4096; i++) offsets.push_back(static_cast<uint16_t>((i * 40503u) >> 2));
  size_t i = 0;
  for (auto _ : state) {
    int32_t xy[2];
    project_fastproj_point(xy, offsets[i], offsets[(i + 1) & 4095]);
    benchmark::DoNotOptimize(xy);
    i = (i + 1) & 4095;
  }
  build_fastproj_grid(nullptr, nullptr, nullptr);
}
BENCHMARK(BM_ProjectFastprojPoint);

}  // namespace
