// Satellite passes: the pass search over the sample element file for 24
// hours (every set, every pass, the linked lines sorted and written), and
// the passes of one low satellite over a day.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "engine/chart.h"
#include "engine/heap.h"
#include "solar/drawsat.h"
#include "solar/planets.h"
#include "solar/satpass.h"
#include "solar/tle.h"

namespace {

std::unique_ptr<CHART_INFO> observer_chart() {
  auto chart = std::make_unique<CHART_INFO>();
  chart->home_body = BODY_EARTH;
  chart->geocentric = 0;
  chart->site_latitude = 0.8;
  chart->site_longitude = 0.2;
  chart->jd = 2453913.0;  // 2006 June 26, near the epochs of most sample sets
  return chart;
}

// The search writes its remarks file into the current folder: a temporary one.
void enter_scratch_folder() {
  static bool done = false;
  if (done) return;
  char folder[] = "/tmp/zorva_bench_pass_XXXXXX";
  if (mkdtemp(folder) && chdir(folder) == 0) done = true;
}

void BM_PassSearchSampleFile24h(benchmark::State& state) {
  const std::string path = std::string(ZORVA_SOURCE_DIR) + "/data/bright.tle";
  enter_scratch_folder();
  auto chart = observer_chart();
  std::string name = path;
  chart->tle_file_name = name.data();
  for (auto _ : state) {
    benchmark::DoNotOptimize(search_satellite_passes(chart.get(), "*", 1.0, 0.0, 90.0, 99.0, 0));
  }
  if (chart->satellite_magnitudes) MEM_FREE(chart->satellite_magnitudes);
}
BENCHMARK(BM_PassSearchSampleFile24h)->Unit(benchmark::kMillisecond);

void BM_LowSatellitePassesOneDay(benchmark::State& state) {
  TLE_ELEMENTS e;
  parse_tle("1 06251U 62025E   06176.82412014  .00008885  00000-0  12808-3 0  3985",
            "2 06251  58.0579  54.0425 0030035 139.1568 221.1854 15.56387291  6774", &e);
  auto chart = observer_chart();
  int passes = 0;
  for (auto _ : state) {
    SATELLITE_PASS pass;
    passes = 0;
    for (int kind = find_satellite_pass(chart.get(), chart->jd, chart->jd + 1.0, &e, &pass, 5.0); kind >= 0;
         kind = find_satellite_pass(chart.get(), pass.set + 1.0 / 48.0, chart->jd + 1.0, &e, &pass, 5.0))
      ++passes;
  }
  state.counters["passes"] = passes;
}
BENCHMARK(BM_LowSatellitePassesOneDay)->Unit(benchmark::kMillisecond);

}  // namespace
