// The Kepler solver over a grid of eccentricities and mean anomalies, and
// the heliocentric positions of 10,000 asteroids for one date (each record
// unpacked and placed, as the asteroid layer does).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "datagen/minor_body_writer.h"
#include "engine/services/moving_bodies.h"
#include "ephix/ephix.h"
#include "solar/minor_bodies/asteroid_elements.h"

namespace {

// Measures two parts of placing a minor body: solving Kepler's equation, and turning packed
// asteroid records into positions. The first benchmark solves every pairing of 10 eccentricities
// and 68 mean anomalies in each iteration and also reports the solver's mean and largest step
// counts. The second packs its records once from a fixed seed, then unpacks and places each of
// them in every iteration, so the cost of unpacking is part of its figure.
void BM_KeplerGrid(benchmark::State& state) {
  // The values crowd around 1 to cover ellipses, the parabola and hyperbolas close to it.
  const double eccentricities[] = {0.0, 0.1, 0.5, 0.9, 0.99, 0.999999, 1.0, 1.000001, 1.5, 5.0};
  std::vector<double> anomalies;
  // Runs from -3.1 to 3.2, about one full turn; the next line adds one tiny and three large
  // anomalies.
  for (int k = 0; k < 64; ++k) anomalies.push_back(-3.1 + k * 0.1);
  for (double m : {1e-6, 10.0, 100.0, 1e4}) anomalies.push_back(m);
  int64_t solved = 0, steps = 0, most = 0;
  for (auto _ : state) {
    for (double e : eccentricities) {
      for (double m : anomalies) {
        double nu, rq;
        int it = 0;
        ephix::solve_kepler(e, m, &nu, &rq, &it);
        benchmark::DoNotOptimize(nu);
        steps += it;
        most = it > most ? it : most;
        ++solved;
      }
    }
  }
  state.SetItemsProcessed(solved);
  state.counters["steps"] = benchmark::Counter(static_cast<double>(steps) / static_cast<double>(solved));
  state.counters["most_steps"] = benchmark::Counter(static_cast<double>(most));
}
BENCHMARK(BM_KeplerGrid);

void BM_AsteroidPositions10000(benchmark::State& state) {
  std::mt19937 random(34);
  std::uniform_real_distribution<double> angle(0.0, 360.0), axis(1.8, 5.5), ecc(0.0, 0.4), incl(0.0, 35.0);
  std::vector<std::vector<uint8_t>> records;
  for (int k = 0; k < 10000; ++k)
    records.push_back(datagen::packed_asteroid_record(angle(random), axis(random), ecc(random), angle(random),
                                                      angle(random), incl(random)));
  // The date is 200 days after the epoch, so each body has moved along its orbit from where its
  // elements put it.
  const double epoch = 2459800.5, td = 2460000.5;
  BodyRecord place{};
  for (auto _ : state) {
    for (const auto& r : records) {
      OrbitElements o;
      ephix::unpack_asteroid_record(r.data(), epoch, &o);
      compute_minor_body_position(&o, td, &place);
      benchmark::DoNotOptimize(place.position[0]);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(records.size()));
}
BENCHMARK(BM_AsteroidPositions10000)->Unit(benchmark::kMillisecond);

}  // namespace
