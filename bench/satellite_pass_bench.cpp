// Satellite passes: the pass search over the sample element file for 24
// hours (every set, every pass, the linked lines sorted and written), and
// the passes of one low satellite over a day, with the Earth's frame kept
// from the iteration before and with it computed afresh.  Each prints the
// cost of one satellite-day as "per_satellite_day".
//
// Medians per satellite-day, side by side in one run (three rounds) with
// the build before the site's frame came from an hourly grid:
//   BM_PassSearchSampleFile24h      1.40-1.55 ms before, 0.36-0.38 ms after
//   BM_LowSatellitePassesOneDay/0   2.28-3.41 ms before, 0.42-0.44 ms after
//   BM_LowSatellitePassesOneDay/1   2.72-2.99 ms before, 1.05-1.16 ms after
// (the sample file's deep-space sets take the deep-space terms after).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/chart/chart.h"
#include "engine/runtime/heap.h"
#include "solar/satellites/artificial_satellites.h"
#include "solar/satellites/satellite_passes.h"
#include "solar/satellites/two_line_elements.h"

namespace {

std::unique_ptr<ChartInfo> observer_chart() {
  auto chart = std::make_unique<ChartInfo>();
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

// The time of one satellite-day, from the number of satellite-days one
// iteration searches.
benchmark::Counter per_satellite_day(double satellite_days) {
  return benchmark::Counter(satellite_days,
                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

int sets_in(const std::string& path) {
  std::FILE* fp = std::fopen(path.c_str(), "rb");
  if (!fp) return 0;
  TleText text = {};
  TleElements elements;
  int count = 0;
  while (read_tle_set(fp, &text, &elements) == 0) ++count;
  std::fclose(fp);
  return count;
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
  // The search begins an hour before the chart's time.
  state.counters["per_satellite_day"] = per_satellite_day(sets_in(path) * 25.0 / 24.0);
  if (chart->satellite_magnitudes) MEM_FREE(chart->satellite_magnitudes);
}
BENCHMARK(BM_PassSearchSampleFile24h)->Unit(benchmark::kMillisecond);

// Argument 0: the same day each time; 1: two days 32 days apart in turn.
// The Earth's frames are kept for 128 moments (an hour apart for the
// site's, six hours for the satellites'), the same slots serving moments
// 32 days apart: with argument 1 every frame of the day is computed afresh,
// as for the first satellite of a search.
void BM_LowSatellitePassesOneDay(benchmark::State& state) {
  TleElements e;
  parse_tle("1 06251U 62025E   06176.82412014  .00008885  00000-0  12808-3 0  3985",
            "2 06251  58.0579  54.0425 0030035 139.1568 221.1854 15.56387291  6774", &e);
  auto chart = observer_chart();
  const bool fresh_frames = state.range(0) != 0;
  int passes = 0;
  long day = 0;
  for (auto _ : state) {
    const double from = chart->jd + (fresh_frames ? 32.0 * static_cast<double>(day++ % 2) : 0.0);
    SatellitePass pass;
    passes = 0;
    for (int kind = find_satellite_pass(chart.get(), from, from + 1.0, &e, &pass, 5.0); kind >= 0;
         kind = find_satellite_pass(chart.get(), pass.set + 1.0 / 48.0, from + 1.0, &e, &pass, 5.0))
      ++passes;
  }
  state.counters["passes"] = passes;
  state.counters["per_satellite_day"] = per_satellite_day(1.0);
}
BENCHMARK(BM_LowSatellitePassesOneDay)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
