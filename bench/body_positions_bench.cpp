// The body positions: one get_planet_loc per body class (a planet, the
// Moon, a Galilean satellite) for the rough pass alone and for both passes,
// and the whole table of 96 bodies in its precise pass for one date, each
// with and without the high-precision bit.  The theory files come from the
// source tree's data folder; the working folder is a temporary one.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/chart.h"
#include "engine/datafile.h"
#include "engine/palette.h"
#include "solar/body_positions.h"
#include "solar/planets.h"

namespace {

// A temporary working folder and the source tree's data folder, once.
void prepare_folders() {
  static bool done = false;
  if (done) return;
  done = true;
  char folder[] = "/tmp/zorva_bench_XXXXXX";
  if (mkdtemp(folder) && chdir(folder) == 0) set_data_dir_list(std::string(ZORVA_SOURCE_DIR) + "/data");
  allocate_body_table();
  load_vsop(1);
}

std::unique_ptr<CHART_INFO> earth_chart(int flags) {
  auto chart = std::make_unique<CHART_INFO>();
  chart->home_body = BODY_EARTH;
  chart->site_latitude = 0.8;
  chart->site_longitude = 0.2;
  chart->planet_flags = flags;
  return chart;
}

// state.range(0): the body; range(1): the planet options word.
void BM_PlanetLocBothPasses(benchmark::State& state) {
  prepare_folders();
  auto chart = earth_chart(static_cast<int>(state.range(1)));
  const int body = static_cast<int>(state.range(0));
  double jd = 2461000.5;
  for (auto _ : state) {
    double place[2];
    jd += 0.001;  // a new date each time: nothing comes from the records
    get_planet_loc(chart.get(), body, jd, place);
    benchmark::DoNotOptimize(place);
  }
}
BENCHMARK(BM_PlanetLocBothPasses)->ArgNames({"body", "flags"})->ArgsProduct({{5, 10, 11}, {0, 1}});

void BM_RoughPass(benchmark::State& state) {
  prepare_folders();
  auto chart = earth_chart(static_cast<int>(state.range(1)));
  const int body = static_cast<int>(state.range(0));
  const int parent = BODY_PARENT[body];
  double jd = 2461000.5;
  for (auto _ : state) {
    jd += 0.001;
    double offset[3];
    get_observer_loc(chart.get(), jd, offset);
    for (int b : {BODY_SUN, parent, BODY_EARTH, body}) compute_body_position(chart.get(), b, jd, 1);
    make_observer_relative(&body_table[body], body_table[BODY_EARTH].position, offset);
    benchmark::DoNotOptimize(body_table[body].ra);
  }
}
BENCHMARK(BM_RoughPass)->ArgNames({"body", "flags"})->ArgsProduct({{5, 10, 11}, {0, 1}});

// Every body in number order, both passes (parents come before their
// satellites), as a redraw with all of them in view does it.
void BM_WholeTablePrecise(benchmark::State& state) {
  prepare_folders();
  auto chart = earth_chart(static_cast<int>(state.range(0)));
  double jd = 2461000.5;
  for (auto _ : state) {
    jd += 0.001;
    double offset[3];
    get_observer_loc(chart.get(), jd, offset);
    for (int pass = 1; pass <= 2; ++pass) {
      compute_body_position(chart.get(), BODY_EARTH, jd, pass);
      for (int b = 0; b < BODY_COUNT; ++b) {
        compute_body_position(chart.get(), b, jd, pass);
        make_observer_relative(&body_table[b], body_table[BODY_EARTH].position, offset);
      }
    }
    benchmark::DoNotOptimize(body_table[95].ra);
  }
}
BENCHMARK(BM_WholeTablePrecise)->ArgNames({"flags"})->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
