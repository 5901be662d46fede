/*
 * Follows a small body under the pull of the Sun and eight planets and gives its osculating
 * elements, those of the two-body orbit matching its state, at chosen dates. make_planet_table
 * comes first: it samples the planets' heliocentric places in the ecliptic of J2000, and each
 * force evaluation interpolates in that table. integrate_orbit turns the start elements into
 * position and velocity, carries them by Runge-Kutta steps and converts the state back to elements
 * at each date. A time outside the table's usable range travels up as false through the step and
 * the carry, leaving default elements for dates not reached.
 */
#include "tools/sample-data/orbit_integration.h"

#include <algorithm>
#include <cmath>

#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "ephix/vsop_files.h"
#include "solar/minor_bodies/comet_elements.h"
#include "solar/positions/body_positions.h"

namespace sample_data {
namespace {

constexpr double kGm = ephix::GM_SUN;
constexpr int kPlanets = 8;

// gm of planet 1..8 (AU^3/day^2); the Earth's with the Moon's, as the
// series gives the barycentre of the two.
double planet_gm(int body) {
  const double mass = MASS_TABLE[body] + (body == 3 ? MASS_TABLE[10] : 0.0);
  return kGm * mass;
}

// Places of the planets at t by four-point Lagrange interpolation in the table.
bool planet_places(const PlanetTable& table, double t, double out[24]) {
  const double x = (t - table.first) / table.step;
  // k is the first of the four rows, so that t falls between the middle two. With first = 100,
  // step = 1 and t = 105.25, x is 5.25, k is 4 and u is 0.25, using the rows for 104 to 107.
  const long k = static_cast<long>(std::floor(x)) - 1;
  // One row is needed before t's interval and one after it, so a table must reach beyond the dates
  // it serves.
  if (k < 0 || k + 3 >= static_cast<long>(table.places.size())) return false;
  const double u = x - (k + 1);  // 0..1 between points 1 and 2
  // The weights sum to 1 and reproduce the rows exactly; halfway, at u = 0.5, they are -1/16,
  // 9/16, 9/16 and -1/16.
  const double w[4] = {-u * (u - 1) * (u - 2) / 6.0, (u + 1) * (u - 1) * (u - 2) / 2.0, -(u + 1) * u * (u - 2) / 2.0,
                       (u + 1) * u * (u - 1) / 6.0};
  for (int c = 0; c < 24; ++c) {
    double s = 0.0;
    for (int j = 0; j < 4; ++j) s += w[j] * table.places[k + j][c];
    out[c] = s;
  }
  return true;
}

// Heliocentric position in AU and velocity in AU per day, in the same axes as the planet table.
struct State {
  double r[3], v[3];
};

// The origin is the Sun, which the planets also accelerate, hence the second term for each planet.
// The body's own mass is left out. Returns false when the table does not cover t.
bool acceleration(const PlanetTable& table, double t, const double r[3], double a[3]) {
  double p[24];
  if (!planet_places(table, t, p)) return false;
  const double r2 = r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
  const double r3 = r2 * std::sqrt(r2);
  for (int c = 0; c < 3; ++c) a[c] = -kGm * r[c] / r3;
  for (int b = 0; b < kPlanets; ++b) {
    const double* q = p + 3 * b;
    const double d[3] = {q[0] - r[0], q[1] - r[1], q[2] - r[2]};
    const double d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const double d3 = d2 * std::sqrt(d2);
    const double q2 = q[0] * q[0] + q[1] * q[1] + q[2] * q[2];
    const double q3 = q2 * std::sqrt(q2);
    const double gm = planet_gm(b + 1);
    // The planet's pull on the asteroid less its pull on the Sun.
    for (int c = 0; c < 3; ++c) a[c] += gm * (d[c] / d3 - q[c] / q3);
  }
  return true;
}

// One classical Runge-Kutta step of h days.
bool rk4_step(const PlanetTable& table, double t, double h, State* s) {
  double k1v[3], k2v[3], k3v[3], k4v[3], k1r[3], k2r[3], k3r[3], k4r[3], r[3];
  if (!acceleration(table, t, s->r, k1v)) return false;
  for (int c = 0; c < 3; ++c) {
    k1r[c] = s->v[c];
    r[c] = s->r[c] + 0.5 * h * k1r[c];
  }
  if (!acceleration(table, t + 0.5 * h, r, k2v)) return false;
  for (int c = 0; c < 3; ++c) {
    k2r[c] = s->v[c] + 0.5 * h * k1v[c];
    r[c] = s->r[c] + 0.5 * h * k2r[c];
  }
  if (!acceleration(table, t + 0.5 * h, r, k3v)) return false;
  for (int c = 0; c < 3; ++c) {
    k3r[c] = s->v[c] + 0.5 * h * k2v[c];
    r[c] = s->r[c] + h * k3r[c];
  }
  if (!acceleration(table, t + h, r, k4v)) return false;
  for (int c = 0; c < 3; ++c) {
    k4r[c] = s->v[c] + h * k3v[c];
    // The state changes only after all four evaluations have succeeded, so a step that runs off
    // the table leaves it as it was.
    s->r[c] += h / 6.0 * (k1r[c] + 2 * k2r[c] + 2 * k3r[c] + k4r[c]);
    s->v[c] += h / 6.0 * (k1v[c] + 2 * k2v[c] + 2 * k3v[c] + k4v[c]);
  }
  return std::isfinite(s->r[0]) && std::isfinite(s->v[0]);
}

// Carries the state from t0 to t1 in equal steps of at most `step` days.
bool carry(const PlanetTable& table, double t0, double t1, double step, State* s) {
  const double span = t1 - t0;
  if (span == 0.0) return true;
  // Rounding up keeps each step within the limit and lands exactly on t1: 10 days at a limit of 4
  // gives 3 steps of 3.33 days. h takes the sign of the span, so the same loop runs backwards in
  // time.
  const long n = std::max(1L, static_cast<long>(std::ceil(std::fabs(span) / step)));
  const double h = span / n;
  for (long k = 0; k < n; ++k)
    if (!rk4_step(table, t0 + k * h, h, s)) return false;
  return true;
}

bool start_state(const OrbitElements& o, double epoch, State* s) {
  return ephix::orbit_position(&o, epoch, s->r, s->v) >= 0.0;
}

}  // namespace

bool make_planet_table(const std::vector<uint8_t>& vsop, double first, double last, double step, PlanetTable* out) {
  if (vsop.size() != ephix::VSOP_BUFFER_SIZE) return false;
  std::vector<uint8_t> buffer = vsop;
  buffer[ephix::VSOP_LOADED_MARK] = 0xFF;
  out->first = first;
  out->step = step;
  out->places.clear();
  // The half step of slack keeps rounding in the repeated addition from dropping the last row.
  for (double t = first; t <= last + 0.5 * step; t += step) {
    std::array<double, 24> row{};
    const double T = (t - epochs::J2000_JD) / epochs::DAYS_PER_JULIAN_CENTURY;
    double m[3][3];
    ephix::precession_matrix(2000.0 + 100.0 * T, 2000.0, m);
    for (int b = 1; b <= kPlanets; ++b) {
      const double L = ephix::vsop87_truncated(buffer.data(), b, 0, T, 0.0);
      const double B = ephix::vsop87_truncated(buffer.data(), b, 1, T, 0.0);
      const double R = ephix::vsop87_truncated(buffer.data(), b, 2, T, 0.0);
      // The negated test also catches NaN. The rows made so far stay in the table, so it must not
      // be used after a false return.
      if (!(R > 0.0)) return false;
      double p[3];
      ephix::unit_vector(L, B, p);
      for (double& c : p) c *= R;
      // Ecliptic of date to the equator of date, to J2000, to the ecliptic of J2000.
      ephix::rotate_vector_about_x(p, ephix::mean_obliquity(T));
      ephix::multiply_matrix_vector(m, p, p);
      ephix::rotate_vector_about_x(p, -OBLIQUITY_J2000);
      for (int c = 0; c < 3; ++c) row[3 * (b - 1) + c] = p[c];
    }
    out->places.push_back(row);
  }
  return true;
}

// Only bound orbits are converted; other states give default elements.
OrbitElements elements_of_state(const double r[3], const double v[3], double t) {
  OrbitElements o{};
  const double h[3] = {r[1] * v[2] - r[2] * v[1], r[2] * v[0] - r[0] * v[2], r[0] * v[1] - r[1] * v[0]};
  const double hl = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
  const double rl = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
  const double v2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  const double vxh[3] = {v[1] * h[2] - v[2] * h[1], v[2] * h[0] - v[0] * h[2], v[0] * h[1] - v[1] * h[0]};
  double ev[3];
  // This vector points to perihelion and its length is the eccentricity.
  for (int c = 0; c < 3; ++c) ev[c] = vxh[c] / kGm - r[c] / rl;
  const double e = std::sqrt(ev[0] * ev[0] + ev[1] * ev[1] + ev[2] * ev[2]);
  // From the energy of the orbit: at 1 AU with v2 equal to kGm it gives a = 1. An escape orbit
  // gives a negative value, refused below.
  const double a = 1.0 / (2.0 / rl - v2 / kGm);
  if (!(hl > 0.0) || !(e < 1.0) || !(a > 0.0)) return o;
  const double inc = std::acos(std::clamp(h[2] / hl, -1.0, 1.0));
  const double node = std::atan2(h[0], -h[1]);
  // The perihelion's argument from the node, in the orbit's plane.
  const double cn = std::cos(node), sn = std::sin(node);
  const double ex = ev[0] * cn + ev[1] * sn;
  const double ey = (-ev[0] * sn + ev[1] * cn) * std::cos(inc) + ev[2] * std::sin(inc);
  const double peri = std::atan2(ey, ex);
  double nu = std::acos(std::clamp((ev[0] * r[0] + ev[1] * r[1] + ev[2] * r[2]) / (e * rl), -1.0, 1.0));
  // acos gives only 0 to 180 degrees; a body moving towards the Sun has not yet reached
  // perihelion, so its anomaly is negative.
  if (r[0] * v[0] + r[1] * v[1] + r[2] * v[2] < 0.0) nu = -nu;
  // For e = 0.5 and nu = 90 degrees, E is 60 degrees and M is 0.614 radians.
  const double E = 2.0 * std::atan(std::sqrt((1.0 - e) / (1.0 + e)) * std::tan(nu / 2.0));
  const double M = E - e * std::sin(E);
  const double n = std::sqrt(kGm / (a * a * a));
  o.perihelion_distance = a * (1.0 - e);
  o.eccentricity = e;
  o.inclination = inc;
  o.arg_perihelion = peri;
  o.ascending_node = node;
  // M lies within half a turn of zero, so this is the perihelion passage nearest t, and a negative
  // M puts it after t.
  o.perihelion_jd = t - M / n;
  o.epoch = t;
  if (ephix::complete_orbit(&o, kGm) != 0) return OrbitElements{};
  return o;
}

std::vector<OrbitElements> integrate_orbit(const PlanetTable& planets, const OrbitElements& start, double epoch,
                                           const std::vector<double>& dates, double step) {
  std::vector<OrbitElements> out(dates.size());
  std::vector<size_t> order(dates.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  // Sorting indices instead of dates lets the results keep the caller's order.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return dates[a] < dates[b]; });
  State s0;
  if (!start_state(start, epoch, &s0)) return out;
  // Forward from the epoch through the later dates, then back through the earlier ones.
  for (int sense : {1, -1}) {
    State s = s0;
    double t = epoch;
    bool ok = true;
    const size_t n = order.size();
    for (size_t j = 0; j < n && ok; ++j) {
      const size_t k = sense > 0 ? order[j] : order[n - 1 - j];
      // Each pass skips the dates on the other side of the epoch; a date equal to the epoch
      // belongs to the forward pass alone.
      if ((dates[k] - epoch) * sense < 0.0 || (sense < 0 && dates[k] == epoch)) continue;
      // The carry goes on from the previous date, not from the epoch. A failure ends this
      // direction only, as the other pass restarts from s0.
      ok = carry(planets, t, dates[k], step, &s);
      t = dates[k];
      if (ok) out[k] = elements_of_state(s.r, s.v, t);
    }
  }
  return out;
}

// Gives the place at a single date, carried straight from the epoch; out is left untouched on
// failure.
bool integrated_position(const PlanetTable& planets, const OrbitElements& start, double epoch, double t, double step,
                         double out[3]) {
  State s;
  if (!start_state(start, epoch, &s) || !carry(planets, epoch, t, step, &s)) return false;
  for (int c = 0; c < 3; ++c) out[c] = s.r[c];
  return true;
}

}  // namespace sample_data
