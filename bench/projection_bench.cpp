// The forward projection runs for every grid node and every object off the
// fast grid: its cost per point for each law, with and without the frame
// matrix of a grid, and the inverse for comparison.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/bench_projection.h"
#include "engine/sky/projection.h"
#include "ephix/ephix.h"

namespace {

// A 1920 x 1080 chart of about 60 degrees, turned a little.
ProjectionInfo wide_projection(int type, double linear_scale = 0.0) {
  return bench_projection(type, 1800.0, 0.1, linear_scale);
}

// Sky points scattered over and around the field.
std::vector<double> bench_points() {
  std::vector<double> points;
  for (int i = 0; i < 1024; i++) {
    points.push_back(3.5 + 1.0 * ((i * 37) % 1024) / 1024.0);
    points.push_back(0.0 + 1.0 * ((i * 91) % 1024) / 1024.0);
  }
  return points;
}

void project_points(benchmark::State& state, const ProjectionInfo& p) {
  std::vector<double> points = bench_points();
  const size_t n = points.size() / 2;
  size_t i = 0;
  for (auto _ : state) {
    double xy[2];
    benchmark::DoNotOptimize(project_point(&p, xy, &points[2 * i]));
    benchmark::DoNotOptimize(xy);
    i = (i + 1) % n;
  }
}

void BM_ProjectPoint(benchmark::State& state) {
  const int type = static_cast<int>(state.range(0));
  project_points(state, type == 0 ? wide_projection(4, 0.003) : wide_projection(type));
}
// 0 stands for the linear Earth map.
BENCHMARK(BM_ProjectPoint)->ArgName("type")->Arg(2)->Arg(3)->Arg(4)->Arg(5)->Arg(1)->Arg(0);

void BM_ProjectPointInFrame(benchmark::State& state) {
  double m[3][3];
  ephix::galactic_matrix(m);
  ephix::transpose_matrix(m);
  ProjectionInfo p = wide_projection(PROJECTION_STEREOGRAPHIC);
  p.frame_matrix = &m[0][0];
  init_projection(&p);
  project_points(state, p);
}
BENCHMARK(BM_ProjectPointInFrame);

void BM_UnprojectPoint(benchmark::State& state) {
  ProjectionInfo p = wide_projection(static_cast<int>(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    const double xy[2] = {static_cast<double>((i * 37) % 1920), static_cast<double>((i * 91) % 1080)};
    double sky[2];
    benchmark::DoNotOptimize(unproject_point(&p, sky, xy));
    benchmark::DoNotOptimize(sky);
    i++;
  }
}
BENCHMARK(BM_UnprojectPoint)->ArgName("type")->Arg(2)->Arg(4);

void BM_InitProjection(benchmark::State& state) {
  ProjectionInfo p = wide_projection(PROJECTION_STEREOGRAPHIC);
  for (auto _ : state) {
    benchmark::DoNotOptimize(init_projection(&p));
  }
}
BENCHMARK(BM_InitProjection);

}  // namespace
