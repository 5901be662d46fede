// The asteroids of the sample data set carried from their elements' epoch
// to the days of the epoch blocks by a numerical integration of their
// heliocentric motion under the Sun and the eight planets (the planets'
// places from the truncated VSOP87 series of "vsop\vsop.bin", the masses of
// the program's mass table; the Earth stands for the Earth and the Moon).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ephix/orbits.h"

namespace sample_data {

// Heliocentric ecliptic J2000 places (AU) of the eight planets on a grid of
// TD dates first, first + step, ...
struct PlanetTable {
  double first = 0.0, step = 1.0;
  std::vector<std::array<double, 24>> places;
};

// The table for first..last from the theory buffer (the bytes of
// "vsop\vsop.bin"); false when the buffer does not give the planets.
bool make_planet_table(const std::vector<uint8_t>& vsop, double first, double last, double step, PlanetTable* out);

// The osculating orbit at each of the TD dates (any order) of an orbit
// given at its epoch; a date outside the table, or an orbit the
// integration cannot carry (a close approach that drives it open), gives a
// record whose gm is 0.  step: days of one integration step (a whole
// multiple of twice the table's step).
std::vector<OrbitElements> integrate_orbit(const PlanetTable& planets, const OrbitElements& start, double epoch,
                                           const std::vector<double>& dates, double step);

// The heliocentric ecliptic J2000 position at the TD date t by the
// integration from the start orbit (for checking the method); false outside
// the table.
bool integrated_position(const PlanetTable& planets, const OrbitElements& start, double epoch, double t, double step,
                         double out[3]);

// The osculating record of a heliocentric state (AU, AU/day) at the TD date.
OrbitElements elements_of_state(const double r[3], const double v[3], double t);

}  // namespace sample_data
