// The body positions: one get_planet_loc per body class (a planet, the
// Moon, a Galilean satellite) for the rough pass alone and for both passes,
// the whole table of 96 bodies in its precise pass for one date, each with
// and without the high-precision bit, one planet position at a new date
// each time from dates spread over 1900-2100 or within one year, and the
// seven planets at each date of the same dates, as a chart asks, and the
// ten bodies of a chart stepped through time (dates in order).  The
// theory files come from the source tree's data folder; the working folder
// is a temporary one.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "engine/chart/chart.h"
#include "engine/files/data_files.h"
#include "engine/files/theory_buffer.h"
#include "engine/services/moving_bodies.h"
#include "ephix/angles.h"
#include "solar/events/rise_transit_set.h"
#include "solar/positions/body_positions.h"
#include "solar/positions/body_services.h"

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

std::unique_ptr<ChartInfo> earth_chart(int flags) {
  auto chart = std::make_unique<ChartInfo>();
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

// The planets of the side-by-side figures (Mercury, Venus, Mars ...
// Neptune), and the next date of their fixed pseudo-random sequence: over
// 1900-2100, or over the year 2026 when one_year.
const int kPlanets[7] = {1, 2, 4, 5, 6, 7, 8};

double next_date(uint32_t* seed, bool one_year) {
  *seed = *seed * 1664525u + 1013904223u;
  const double u = static_cast<double>(*seed >> 8) / 16777216.0;
  return one_year ? 2461041.5 + u * 365.0 : 2415020.5 + u * 73049.0;
}

std::string date_label(bool spread, int flags) {
  return std::string(spread ? "dates over 1900-2100" : "dates within 2026") +
         (flags & PLANET_HIGH_PRECISION ? ", high precision" : "");
}

// One planet position (Mercury, Venus, Mars ... Neptune in turn) at a new
// date each time, seen from a site on the Earth, in microseconds.  The
// dates come from a fixed pseudo-random sequence over 1900-2100 (range(0)
// = 0) or over the year 2026 (1); tools/side-by-side/planet-positions
// times another ephemeris on the same sequence.  range(1): the planet
// options word (1: high precision).
void BM_PlanetPosition(benchmark::State& state) {
  prepare_folders();
  auto chart = earth_chart(static_cast<int>(state.range(1)));
  const bool spread = state.range(0) == 0;
  uint32_t seed = 12345;
  int i = 0;
  for (auto _ : state) {
    const double jd = next_date(&seed, !spread);
    double place[2];
    get_planet_loc(chart.get(), kPlanets[i], jd, place);
    i = (i + 1) % 7;
    benchmark::DoNotOptimize(place);
  }
  state.SetLabel(date_label(spread, static_cast<int>(state.range(1))));
}
BENCHMARK(BM_PlanetPosition)
    ->ArgNames({"one_year", "flags"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// The seven planets of BM_PlanetPosition at one date, then at the next
// date of the same sequence, as a chart asks for them (every body at the
// chart's date); one iteration is a date, seven positions
// (tools/side-by-side/planet-positions divides by the counter).
void BM_PlanetsOfOneDate(benchmark::State& state) {
  prepare_folders();
  auto chart = earth_chart(static_cast<int>(state.range(1)));
  const bool spread = state.range(0) == 0;
  uint32_t seed = 12345;
  for (auto _ : state) {
    const double jd = next_date(&seed, !spread);
    for (int planet : kPlanets) {
      double place[2];
      get_planet_loc(chart.get(), planet, jd, place);
      benchmark::DoNotOptimize(place);
    }
  }
  state.counters["positions_per_iteration"] = 7;
  state.SetLabel(date_label(spread, static_cast<int>(state.range(1))));
}
BENCHMARK(BM_PlanetsOfOneDate)
    ->ArgNames({"one_year", "flags"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// A chart stepped through time: the Sun, the Moon, the planets and Pluto
// (the ten bodies of the side-by-side figures) at one date, then at the
// date a day later, from 1900 on, back to 1900 after 2100.  One iteration
// is a date, ten positions.  range(0): the planet options word.
const int kChartBodies[10] = {0, 10, 1, 2, 4, 5, 6, 7, 8, 9};
constexpr double kFirstChartDate = 2415020.5;  // 1900 January 1
constexpr double kLastChartDate = 2488069.5;   // 2100 January 1

void BM_ChartBodiesDateByDate(benchmark::State& state) {
  prepare_folders();
  auto chart = earth_chart(static_cast<int>(state.range(0)));
  double jd = kFirstChartDate;
  for (auto _ : state) {
    for (int body : kChartBodies) {
      double place[2];
      get_planet_loc(chart.get(), body, jd, place);
      benchmark::DoNotOptimize(place);
    }
    jd += 1.0;
    if (jd >= kLastChartDate) jd = kFirstChartDate;
  }
  state.counters["positions_per_iteration"] = 10;
  state.SetLabel(std::string("dates in order over 1900-2100") +
                 (state.range(0) & PLANET_HIGH_PRECISION ? ", high precision" : ""));
}
BENCHMARK(BM_ChartBodiesDateByDate)->ArgNames({"flags"})->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The Moon's rise, transit and set of each day of a year at Tromso (the
// information text's events), each day from a chart drawn at noon UT.
void BM_MoonEventsOfAYear(benchmark::State& state) {
  prepare_folders();
  auto chart = earth_chart(static_cast<int>(state.range(0)));
  chart->site_latitude = 69.65 * angles::RADIANS_PER_DEGREE;
  chart->site_longitude = 18.96 * angles::RADIANS_PER_DEGREE;
  chart->found.type = FOUND_BODY;
  chart->found.number = BODY_MOON;
  for (auto _ : state) {
    for (int day = 0; day < 365; ++day) {
      const double jd = 2461041.5 + day;
      chart->drawn_dates = {jd, jd};
      double place[2], times[3] = {0.0, 0.0, 0.0}, horizon[2], of_date[2];
      get_planet_loc(chart.get(), BODY_MOON, jd, place);
      chart->found.ra = place[0];
      chart->found.dec = place[1];
      benchmark::DoNotOptimize(rise_transit_set(chart.get(), times, horizon, of_date));
      benchmark::DoNotOptimize(times);
    }
  }
}
BENCHMARK(BM_MoonEventsOfAYear)->ArgNames({"flags"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
