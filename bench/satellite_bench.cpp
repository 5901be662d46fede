// Artificial satellites: one SGP4 step from an initialised state, and a
// whole element file of 10,000 satellites read, initialised and propagated
// to one time (with and without the J2000 direction from an observer).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/chart/chart.h"
#include "engine/services/moving_bodies.h"
#include "ephix/epochs.h"
#include "solar/satellites/artificial_satellites.h"
#include "solar/satellites/sgp4_propagator.h"
#include "solar/satellites/two_line_elements.h"

namespace {

// Measures satellite work at three levels: one propagation step, one initialisation, and a whole
// element file. The first two parse this pair of lines directly. element_file uses the pair as a
// template, overwrites fields at fixed columns and has with_checksum renew the last digit of each
// line. BM_ElementFile10000 then reads that file from disk in every iteration, so opening and
// parsing are part of its time.
constexpr const char* kLine1 = "1 25544U 98067A   23001.50000000  .00016717  00000-0  10270-3 0  9008";
constexpr const char* kLine2 = "2 25544  51.6416 130.2340 0005187 201.3962 253.2337 15.50072838376383";

// Sums the digits of the first 68 characters, counts each minus sign as 1, and writes the sum
// modulo 10 as the 69th. kLine1 sums to 108, which gives its final 8. The line must already have
// 69 characters.
std::string with_checksum(std::string line) {
  int sum = 0;
  for (int i = 0; i < 68; ++i) {
    if (line[i] >= '1' && line[i] <= '9') sum += line[i] - '0';
    if (line[i] == '-') sum += 1;
  }
  line[68] = static_cast<char>('0' + sum % 10);
  return line;
}

// An element file of 10,000 sets (catalogue numbers, nodes, anomalies and
// mean motions varied) in a temporary folder, once.
const std::string& element_file() {
  // Static, so that both runs of BM_ElementFile10000 read the one file written by the first call.
  static std::string path;
  if (!path.empty()) return path;
  char folder[] = "/tmp/zorva_bench_sat_XXXXXX";
  if (!mkdtemp(folder)) return path;
  path = std::string(folder) + "/many.tle";
  std::FILE* fp = std::fopen(path.c_str(), "wb");
  for (int i = 0; i < 10000; ++i) {
    // Each buffer holds its field's width and a terminator: 5, 8, 8 and 11 characters.
    char number[6], node[9], anomaly[9], motion[12];
    std::snprintf(number, sizeof number, "%05d", 10000 + i);
    // Set 100 gets 700 % 360 = 340, written as 340.1234. The largest value, 359.1234, still fills
    // exactly 8 characters.
    std::snprintf(node, sizeof node, "%8.4f", (i * 7) % 360 + 0.1234);
    std::snprintf(anomaly, sizeof anomaly, "%8.4f", (i * 13) % 360 + 0.5678);
    std::snprintf(motion, sizeof motion, "%11.8f", 12.0 + (i % 400) * 0.01);
    std::string l1 = kLine1, l2 = kLine2;
    // Every replacement is as long as the text it replaces; a different length would shift the
    // later columns.
    l1.replace(2, 5, number);
    l2.replace(2, 5, number);
    l2.replace(17, 8, node);
    l2.replace(43, 8, anomaly);
    l2.replace(52, 11, motion);
    std::fprintf(fp, "SAT %d\r\n%s\r\n%s\r\n", i, with_checksum(l1).c_str(), with_checksum(l2).c_str());
  }
  std::fclose(fp);
  return path;
}

void BM_Sgp4Step(benchmark::State& state) {
  TleElements e;
  parse_tle(kLine1, kLine2, &e);
  Sgp4State s;
  sgp4_init(&s, &e);
  double out[6];
  double t = 0.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sgp4_propagate_minutes(&s, t, out));
    t += 0.37;
    // Keeps the time within a day of the epoch: at 0.37 minutes a step, it starts again after
    // about 3,900 steps.
    if (t > epochs::MINUTES_PER_DAY) t = 0.0;
  }
}
BENCHMARK(BM_Sgp4Step);

void BM_Sgp4Init(benchmark::State& state) {
  TleElements e;
  parse_tle(kLine1, kLine2, &e);
  Sgp4State s;
  for (auto _ : state) benchmark::DoNotOptimize(sgp4_init(&s, &e));
}
BENCHMARK(BM_Sgp4Init);

// range(0): 0 propagation only (TEME); 1 the J2000 direction from a
// geocentric observer through compute_satellite_state.
void BM_ElementFile10000(benchmark::State& state) {
  // Fetched ahead of the loop, so writing the file is not timed.
  const std::string& path = element_file();
  auto chart = std::make_unique<ChartInfo>();
  chart->home_body = BODY_EARTH;
  chart->geocentric = 1;
  // 18 hours after the epoch that all the sets share, day 1.5 of 2023.
  const double jd = 2459946.75;
  for (auto _ : state) {
    std::FILE* fp = std::fopen(path.c_str(), "rb");
    TleText text{};
    TleElements e;
    Sgp4State s;
    int count = 0;
    while (read_tle_set(fp, &text, &e) == 0) {
      if (state.range(0) == 0) {
        double out[6];
        sgp4_init(&s, &e);
        // Adds 1 for a return of 0, so a set that fails to propagate leaves the count short and
        // trips the check after the loop.
        count += sgp4_propagate(&s, jd, out) == 0;
      } else {
        SatelliteState sat;
        count += compute_satellite_state(chart.get(), jd, &e,
                                         SAT_OBSERVER | SAT_INIT | SAT_PROPAGATE | SAT_TOPOCENTRIC | SAT_DIRECTION, &s,
                                         &sat) == 0;
      }
    }
    std::fclose(fp);
    if (count != 10000) state.SkipWithError("sets missing");
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ElementFile10000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
