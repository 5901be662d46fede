// Writes the Moon's three event files: "phases.dat" (the times of the four
// principal phases of every lunation), "luneclip.dat" (the Moon eclipses)
// and "se.dat" (the solar eclipses), in the layouts of solar/events/moon_events.h.
//
//   make_event_files <theory folder> <output folder>
//
// The theory folder holds "big_vsop.bin" and "elp82.dat" (data/vsop).
//
// Candidates and the times outside 1000-3000 come from J. Meeus,
// Astronomical Algorithms (2nd ed., 1998): chapter 49 (the phases, with
// their periodic and planetary terms) and chapter 54 (eclipses: gamma, u,
// magnitudes and semi-durations).  From 1000 to 3000 every time is refined
// with the library's ELP/MPP02 Moon and the whole VSOP87D Earth:
//   phases:        the apparent geocentric longitudes of date of the Moon
//                  and the Sun differ by 0, 90, 180, 270 degrees;
//   Moon eclipses: greatest eclipse is the least distance of the Moon's
//                  centre from the shadow axis; the contacts are found on
//                  the Earth's shadow enlarged by 1.02 (umbra radius
//                  1.02 (0.99834 pi_moon + pi_sun - s_sun), penumbra with
//                  + s_sun), the Moon's radius 0.2725076 Earth radii;
//   Sun eclipses:  greatest eclipse is the least distance of the shadow
//                  axis from the Earth's centre (gamma, in Earth radii);
//                  the shadow cones of the Moon (0.272281 Earth radii) and
//                  the Sun (696,000 km) give the type and magnitude.
// Solar eclipse lines are written in UT with the library's delta T.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "platform/files/bytes.h"
#include "solar/events/moon_events.h"

namespace {

constexpr double EARTH_RADIUS_KM = 6378.137;
constexpr double SUN_RADIUS_KM = 696000.0;
constexpr double MOON_K_PENUMBRA = 0.2725076;
constexpr double MOON_K_UMBRA = 0.272281;
constexpr double KM_PER_AU = 149597870.7;
constexpr double LIGHT_KM_PER_DAY = 299792.458 * epochs::SECONDS_PER_DAY;
constexpr double OBLIQUITY_J2000 = 0.4090928042223289;
constexpr double SHADOW_ENLARGEMENT = 1.02;
constexpr double EARTH_FLATTENING_FACTOR = 0.99834;
// The years refined with the full theories.
constexpr double REFINED_FROM = 1000.0;
constexpr double REFINED_TO = 3000.0;

std::string vsop_file, elp_file;

double deg(double d) { return d * angles::RADIANS_PER_DEGREE; }
double year_of(double jd) { return epochs::jd_to_epoch(jd); }
bool refined_year(double jd) { return year_of(jd) >= REFINED_FROM && year_of(jd) < REFINED_TO; }

// ---------------------------------------------------------------- Meeus

struct MeeusArgs {
  double T, E, M, Mp, F, Om, jde0;
};

MeeusArgs meeus_args(double k) {
  MeeusArgs a;
  const double T = k / 1236.85;
  a.T = T;
  a.jde0 = 2451550.09766 + 29.530588861 * k + 0.00015437 * T * T - 0.000000150 * T * T * T +
           0.00000000073 * T * T * T * T;
  a.E = 1.0 - 0.002516 * T - 0.0000074 * T * T;
  a.M = deg(2.5534 + 29.10535670 * k - 0.0000014 * T * T - 0.00000011 * T * T * T);
  a.Mp = deg(201.5643 + 385.81693528 * k + 0.0107582 * T * T + 0.00001238 * T * T * T - 0.000000058 * T * T * T * T);
  a.F = deg(160.7108 + 390.67050284 * k - 0.0016118 * T * T - 0.00000227 * T * T * T + 0.000000011 * T * T * T * T);
  a.Om = deg(124.7746 - 1.56375588 * k + 0.0020672 * T * T + 0.00000215 * T * T * T);
  return a;
}

// Chapter 49: the JDE of phase q (0 new, 1 first quarter, 2 full, 3 last
// quarter) of lunation k.
double meeus_phase(long k_whole, int q) {
  const double k = k_whole + q / 4.0;
  const MeeusArgs a = meeus_args(k);
  const double E = a.E, M = a.M, Mp = a.Mp, F = a.F, Om = a.Om;
  double c = 0.0;
  if (q == 0 || q == 2) {
    const bool nm = q == 0;
    c = (nm ? -0.40720 : -0.40614) * std::sin(Mp) + (nm ? 0.17241 : 0.17302) * E * std::sin(M) +
        (nm ? 0.01608 : 0.01614) * std::sin(2 * Mp) + (nm ? 0.01039 : 0.01043) * std::sin(2 * F) +
        (nm ? 0.00739 : 0.00734) * E * std::sin(Mp - M) - (nm ? 0.00514 : 0.00515) * E * std::sin(Mp + M) +
        (nm ? 0.00208 : 0.00209) * E * E * std::sin(2 * M) - 0.00111 * std::sin(Mp - 2 * F) -
        0.00057 * std::sin(Mp + 2 * F) + 0.00056 * E * std::sin(2 * Mp + M) - 0.00042 * std::sin(3 * Mp) +
        0.00042 * E * std::sin(M + 2 * F) + 0.00038 * E * std::sin(M - 2 * F) - 0.00024 * E * std::sin(2 * Mp - M) -
        0.00017 * std::sin(Om) - 0.00007 * std::sin(Mp + 2 * M) + 0.00004 * std::sin(2 * Mp - 2 * F) +
        0.00004 * std::sin(3 * M) + 0.00003 * std::sin(Mp + M - 2 * F) + 0.00003 * std::sin(2 * Mp + 2 * F) -
        0.00003 * std::sin(Mp + M + 2 * F) + 0.00003 * std::sin(Mp - M + 2 * F) -
        0.00002 * std::sin(Mp - M - 2 * F) - 0.00002 * std::sin(3 * Mp + M) + 0.00002 * std::sin(4 * Mp);
  } else {
    c = -0.62801 * std::sin(Mp) + 0.17172 * E * std::sin(M) - 0.01183 * E * std::sin(Mp + M) +
        0.00862 * std::sin(2 * Mp) + 0.00804 * std::sin(2 * F) + 0.00454 * E * std::sin(Mp - M) +
        0.00204 * E * E * std::sin(2 * M) - 0.00180 * std::sin(Mp - 2 * F) - 0.00070 * std::sin(Mp + 2 * F) -
        0.00040 * std::sin(3 * Mp) - 0.00034 * E * std::sin(2 * Mp - M) + 0.00032 * E * std::sin(M + 2 * F) +
        0.00032 * E * std::sin(M - 2 * F) - 0.00028 * E * E * std::sin(Mp + 2 * M) +
        0.00027 * E * std::sin(2 * Mp + M) - 0.00017 * std::sin(Om) - 0.00005 * std::sin(Mp - M - 2 * F) +
        0.00004 * std::sin(2 * Mp + 2 * F) - 0.00004 * std::sin(Mp + M + 2 * F) + 0.00004 * std::sin(Mp - 2 * M) +
        0.00003 * std::sin(Mp + M - 2 * F) + 0.00003 * std::sin(3 * M) + 0.00002 * std::sin(2 * Mp - 2 * F) +
        0.00002 * std::sin(Mp - M + 2 * F) - 0.00002 * std::sin(3 * Mp + M);
    const double W = 0.00306 - 0.00038 * E * std::cos(M) + 0.00026 * std::cos(Mp) - 0.00002 * std::cos(Mp - M) +
                     0.00002 * std::cos(Mp + M) + 0.00002 * std::cos(2 * F);
    c += q == 1 ? W : -W;
  }
  const double T = a.T;
  static const double kA[14][2] = {{0.000325, 0}, {0.000165, 0}, {0.000164, 0}, {0.000126, 0}, {0.000110, 0},
                                   {0.000062, 0}, {0.000060, 0}, {0.000056, 0}, {0.000047, 0}, {0.000042, 0},
                                   {0.000040, 0}, {0.000037, 0}, {0.000035, 0}, {0.000023, 0}};
  const double A[14] = {299.77 + 0.107408 * k - 0.009173 * T * T,
                        251.88 + 0.016321 * k,
                        251.83 + 26.651886 * k,
                        349.42 + 36.412478 * k,
                        84.66 + 18.206239 * k,
                        141.74 + 53.303771 * k,
                        207.14 + 2.453732 * k,
                        154.84 + 7.306860 * k,
                        34.52 + 27.261239 * k,
                        207.19 + 0.121824 * k,
                        291.34 + 1.844379 * k,
                        161.72 + 24.198154 * k,
                        239.56 + 25.513099 * k,
                        331.55 + 3.592518 * k};
  for (int i = 0; i < 14; ++i) c += kA[i][0] * std::sin(deg(std::fmod(A[i], 360.0)));
  return a.jde0 + c;
}

// Chapter 54: an eclipse candidate at new moon (solar) or full moon.
struct MeeusEclipse {
  bool possible = false;
  double jde = 0, gamma = 0, u = 0;
  double Mp = 0;
};

MeeusEclipse meeus_eclipse(long k_whole, bool solar) {
  MeeusEclipse r;
  const double k = k_whole + (solar ? 0.0 : 0.5);
  const MeeusArgs a = meeus_args(k);
  if (std::fabs(std::sin(a.F)) > 0.36) return r;
  const double E = a.E, M = a.M, Mp = a.Mp, Om = a.Om;
  const double F1 = a.F - deg(0.02665) * std::sin(Om);
  const double A1 = deg(299.77 + 0.107408 * k - 0.009173 * a.T * a.T);
  double c = solar ? -0.4075 * std::sin(Mp) + 0.1721 * E * std::sin(M)
                   : -0.4065 * std::sin(Mp) + 0.1727 * E * std::sin(M);
  c += 0.0161 * std::sin(2 * Mp) - 0.0097 * std::sin(2 * F1) + 0.0073 * E * std::sin(Mp - M) -
       0.0050 * E * std::sin(Mp + M) - 0.0023 * std::sin(Mp - 2 * F1) + 0.0021 * E * std::sin(2 * M) +
       0.0012 * std::sin(Mp + 2 * F1) + 0.0006 * E * std::sin(2 * Mp + M) - 0.0004 * std::sin(3 * Mp) -
       0.0003 * E * std::sin(M + 2 * F1) + 0.0003 * std::sin(A1) - 0.0002 * E * std::sin(M - 2 * F1) -
       0.0002 * E * std::sin(2 * Mp - M) - 0.0002 * std::sin(Om);
  const double P = 0.2070 * E * std::sin(M) + 0.0024 * E * std::sin(2 * M) - 0.0392 * std::sin(Mp) +
                   0.0116 * std::sin(2 * Mp) - 0.0073 * E * std::sin(Mp + M) + 0.0067 * E * std::sin(Mp - M) +
                   0.0118 * std::sin(2 * F1);
  const double Q = 5.2207 - 0.0048 * E * std::cos(M) + 0.0020 * E * std::cos(2 * M) - 0.3299 * std::cos(Mp) -
                   0.0060 * E * std::cos(Mp + M) + 0.0041 * E * std::cos(Mp - M);
  const double W = std::fabs(std::cos(F1));
  r.gamma = (P * std::cos(F1) + Q * std::sin(F1)) * (1.0 - 0.0048 * W);
  r.u = 0.0059 + 0.0046 * E * std::cos(M) - 0.0182 * std::cos(Mp) + 0.0004 * std::cos(2 * Mp) -
        0.0005 * std::cos(M + Mp);
  r.jde = a.jde0 + c;
  r.Mp = Mp;
  r.possible = true;
  return r;
}

// ---------------------------------------------------------------- the full theories

struct Vec {
  double x = 0, y = 0, z = 0;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double norm(Vec a) { return std::sqrt(dot(a, a)); }

// The precession matrix of a TD date (date -> J2000 through 46).
void date_matrix(double td, double m[3][3]) { ephix::precession_matrix(epochs::jd_to_epoch(td), 2000.0, m); }

Vec to_j2000(double td, const double of_date_ecliptic[3]) {
  double v[3] = {of_date_ecliptic[0], of_date_ecliptic[1], of_date_ecliptic[2]};
  ephix::rotate_vector_about_x(v, ephix::mean_obliquity((td - epochs::J2000_JD) / epochs::DAYS_PER_JULIAN_CENTURY));
  double m[3][3];
  date_matrix(td, m);
  ephix::multiply_matrix_vector(m, v, v);
  return {v[0], v[1], v[2]};
}

// The geocentric Moon (km, equatorial J2000) at TD td, seen with its light
// time.
Vec moon_at(double td) {
  double e[3];
  double t = td;
  Vec v;
  for (int pass = 0; pass < 2; ++pass) {
    if (ephix::elp_mpp02_moon(elp_file.c_str(), (t - epochs::J2000_JD) / epochs::DAYS_PER_JULIAN_CENTURY, 0, 0, e) != 0) {
      std::fprintf(stderr, "make_event_files: the lunar series %s does not read\n", elp_file.c_str());
      std::exit(1);
    }
    double q[3] = {e[0], e[1], e[2]};
    ephix::rotate_vector_about_x(q, OBLIQUITY_J2000);
    v = {q[0], q[1], q[2]};
    t = td - norm(v) / LIGHT_KM_PER_DAY;
  }
  return v;
}

// The apparent geocentric longitude, latitude (ecliptic and equinox of
// date, no nutation) and distance (km) of the Sun at TD td.
void sun_of_date(double td, double* lon, double* lat, double* km) {
  const double T = (td - epochs::J2000_JD) / epochs::DAYS_PER_JULIAN_CENTURY;
  double lbr[3];
  if (ephix::vsop87_full(vsop_file.c_str(), 3, lbr, T) != 0) {
    std::fprintf(stderr, "make_event_files: the planetary series %s does not read\n", vsop_file.c_str());
    std::exit(1);
  }
  double l = lbr[0] + angles::PI;
  double b = -lbr[1];
  // To the FK5 frame, then the annual aberration.
  const double lp = l - deg(1.397 * T + 0.00031 * T * T);
  l += -0.09033 * angles::RADIANS_PER_ARCSECOND;
  b += 0.03916 * (std::cos(lp) - std::sin(lp)) * angles::RADIANS_PER_ARCSECOND;
  l -= 20.4898 / lbr[2] * angles::RADIANS_PER_ARCSECOND;
  *lon = l;
  *lat = b;
  *km = lbr[2] * KM_PER_AU;
}

Vec sun_at(double td) {
  double l, b, r;
  sun_of_date(td, &l, &b, &r);
  double v[3];
  ephix::unit_vector(l, b, v);
  for (double& c : v) c *= r;
  return to_j2000(td, v);
}

// The Moon's apparent longitude of date less the Sun's.
double elongation(double td) {
  const Vec m = moon_at(td);
  double v[3] = {m.x, m.y, m.z};
  double mat[3][3];
  date_matrix(td, mat);
  ephix::multiply_matrix_transpose_vector(mat, v, v);
  ephix::rotate_vector_about_x(v, -ephix::mean_obliquity((td - epochs::J2000_JD) / epochs::DAYS_PER_JULIAN_CENTURY));
  double l, b, r;
  sun_of_date(td, &l, &b, &r);
  return std::atan2(v[1], v[0]) - l;
}

// The refined TD of phase q near the estimate.
double refine_phase(double estimate, int q) {
  const auto error = [q](double t) { return angles::wrap_pi(elongation(t) - q * angles::HALF_PI); };
  // Secant steps from the estimate and a point a quarter of an hour on.
  double t0 = estimate, t1 = estimate + 0.01;
  double e0 = error(t0), e1 = error(t1);
  for (int i = 0; i < 8 && std::fabs(t1 - t0) > 1e-7; ++i) {
    const double t2 = t1 - e1 * (t1 - t0) / (e1 - e0);
    t0 = t1;
    e0 = e1;
    t1 = t2;
    e1 = error(t1);
  }
  return t1;
}

// A vector's components on two axes perpendicular to the direction s.
struct Plane {
  Vec a, b;
};
Plane plane_across(Vec s) {
  const Vec z{0, 0, 1};
  Vec a = z - dot(z, s) * s;
  a = (1.0 / norm(a)) * a;
  const Vec b{s.y * a.z - s.z * a.y, s.z * a.x - s.x * a.z, s.x * a.y - s.y * a.x};
  return {a, b};
}

// The time at which the point f(t) (two components, nearly straight
// motion) comes nearest the origin, from the estimate.
template <typename F>
double nearest_time(double t, F f) {
  for (int i = 0; i < 4; ++i) {
    const double h = 1e-3;
    double x0, y0, x1, y1;
    f(t, &x0, &y0);
    f(t + h, &x1, &y1);
    const double vx = (x1 - x0) / h, vy = (y1 - y0) / h;
    const double dt = -(x0 * vx + y0 * vy) / (vx * vx + vy * vy);
    t += dt;
    if (std::fabs(dt) < 1e-7) break;
  }
  return t;
}

// ---------------------------------------------------------------- Moon eclipses

struct MoonEclipse {
  double jde = 0;
  int halves[3] = {0, 0, 0};  // penumbral, umbral, total
};

// The Moon's angular distance from the shadow axis at td, with the shadow
// radii and the Moon's semidiameter there (radians).
struct ShadowPlace {
  double sigma, umbra, penumbra, moon;
  double x, y;  // the Moon's place across the axis (radians)
};

ShadowPlace shadow_place(double td, const Plane* plane) {
  const Vec m = moon_at(td);
  const Vec s = sun_at(td);
  const Vec axis = (-1.0 / norm(s)) * s;
  const double along = dot(m, axis);
  const Vec across = m - along * axis;
  ShadowPlace p;
  const Plane pl = plane ? *plane : plane_across(axis);
  p.x = dot(across, pl.a) / along;
  p.y = dot(across, pl.b) / along;
  p.sigma = std::atan2(norm(across), along);
  const double pi_moon = std::asin(EARTH_RADIUS_KM / norm(m));
  const double pi_sun = std::asin(EARTH_RADIUS_KM / norm(s));
  const double s_sun = std::asin(SUN_RADIUS_KM / norm(s));
  p.umbra = SHADOW_ENLARGEMENT * (EARTH_FLATTENING_FACTOR * pi_moon + pi_sun - s_sun);
  p.penumbra = SHADOW_ENLARGEMENT * (EARTH_FLATTENING_FACTOR * pi_moon + pi_sun + s_sun);
  p.moon = std::asin(MOON_K_PENUMBRA * EARTH_RADIUS_KM / norm(m));
  return p;
}

// The time near the estimate at which the Moon's distance from the axis is
// radius (which picks the radius out of a shadow place).
template <typename R>
double contact_time(double t, R radius) {
  for (int i = 0; i < 3; ++i) {
    const double h = 1e-3;
    const ShadowPlace a = shadow_place(t, nullptr), b = shadow_place(t + h, nullptr);
    const double g = a.sigma - radius(a), gb = b.sigma - radius(b);
    if (gb == g) break;
    t -= g * h / (gb - g);
  }
  return t;
}

int half_seconds(double days) {
  return static_cast<int>(std::lround(std::min(days * epochs::SECONDS_PER_DAY, 32767.0)));
}

bool refined_moon_eclipse(double estimate, MoonEclipse* out) {
  const Vec s = sun_at(estimate);
  const Plane plane = plane_across((-1.0 / norm(s)) * s);
  const double tg = nearest_time(estimate, [&plane](double t, double* x, double* y) {
    const ShadowPlace p = shadow_place(t, &plane);
    *x = p.x;
    *y = p.y;
  });
  const ShadowPlace g = shadow_place(tg, nullptr);
  if (!(g.sigma < g.penumbra + g.moon)) return false;
  // The Moon's speed across the shadow, radians a day.
  const ShadowPlace g1 = shadow_place(tg + 0.01, &plane), g0 = shadow_place(tg, &plane);
  const double speed = std::hypot(g1.x - g0.x, g1.y - g0.y) / 0.01;
  out->jde = tg;
  const auto half = [&](auto radius) {
    const double r = radius(g);
    if (!(g.sigma < r)) return 0;
    const double d = std::sqrt(r * r - g.sigma * g.sigma) / speed;
    const double before = contact_time(tg - d, radius), after = contact_time(tg + d, radius);
    return half_seconds((after - before) / 2.0);
  };
  out->halves[0] = half([](const ShadowPlace& p) { return p.penumbra + p.moon; });
  out->halves[1] = half([](const ShadowPlace& p) { return p.umbra + p.moon; });
  out->halves[2] = half([](const ShadowPlace& p) { return p.umbra - p.moon; });
  return out->halves[0] > 0;
}

bool meeus_moon_eclipse(const MeeusEclipse& c, MoonEclipse* out) {
  const double g = std::fabs(c.gamma), u = c.u;
  const double penumbral = (1.5573 + u - g) / 0.5450;
  if (!(penumbral > 0.0)) return false;
  const double p = 1.0128 - u, t = 0.4678 - u, h = 1.5573 + u;
  const double n = 0.5458 + 0.0400 * std::cos(c.Mp);  // degrees an hour
  const auto half = [g, n](double r) {
    return r > g ? half_seconds(60.0 / n * std::sqrt(r * r - g * g) / epochs::MINUTES_PER_DAY) : 0;
  };
  out->jde = c.jde;
  out->halves[0] = half(h);
  out->halves[1] = half(p);
  out->halves[2] = half(t);
  return out->halves[0] > 0;
}

// ---------------------------------------------------------------- Sun eclipses

struct SunEclipse {
  double jde = 0, gamma = 0, magnitude = 0;
  const char* type = "";
};

// Type and magnitude from gamma, the penumbra radius L1 and u (the umbra
// radius, positive for an antumbra) in the fundamental plane, Earth radii,
// with the tangents of the cones' half-angles.
void classify(SunEclipse* e, double L1, double u, double tan_f1, double tan_f2) {
  const double g = std::fabs(e->gamma);
  // The axis meets the Earth (central), or only the umbra or antumbra
  // reaches it near a pole (non-central).
  const bool central = g < 0.9972;
  if (central || g < 0.9972 + std::fabs(u)) {
    const double s = central ? std::sqrt(1.0 - g * g) : 0.0;
    const double l1 = L1 - tan_f1 * s, l2 = u - tan_f2 * s;
    if (u < 0.0) e->type = "Total";
    else if (l2 < 0.0 && central) e->type = "Hybrid";
    else e->type = "Annular";
    e->magnitude = (l1 - l2) / (l1 + l2);
  } else {
    e->type = "Partial";
    e->magnitude = (0.9972 + L1 - g) / (L1 + u);
  }
}

bool meeus_sun_eclipse(const MeeusEclipse& c, SunEclipse* out) {
  const double u = c.u;
  if (std::fabs(c.gamma) > 1.5433 + u) return false;
  out->jde = c.jde;
  out->gamma = c.gamma;
  classify(out, 0.5461 + u, u, 0.00467, 0.00464);
  return true;
}

bool refined_sun_eclipse(double estimate, SunEclipse* out) {
  const auto axis_at = [](double t, Vec* m, Vec* u) {
    *m = moon_at(t);
    const Vec s = sun_at(t);
    const Vec d = *m - s;
    *u = (1.0 / norm(d)) * d;
  };
  Vec m0, u0;
  axis_at(estimate, &m0, &u0);
  const Plane plane = plane_across(u0);
  const auto across = [&](double t, double* x, double* y) {
    Vec m, u;
    axis_at(t, &m, &u);
    const Vec q = m - dot(m, u) * u;
    *x = dot(q, plane.a) / EARTH_RADIUS_KM;
    *y = dot(q, plane.b) / EARTH_RADIUS_KM;
  };
  const double tg = nearest_time(estimate, across);
  Vec m, u;
  axis_at(tg, &m, &u);
  const Vec s = sun_at(tg);
  const Vec q = m - dot(m, u) * u;
  const double gamma = norm(q) / EARTH_RADIUS_KM * (q.z < 0.0 ? -1.0 : 1.0);
  const double D = norm(m - s);
  const double z = -dot(m, u);  // from the Moon to the fundamental plane
  const double r_pen = MOON_K_PENUMBRA * EARTH_RADIUS_KM, r_umb = MOON_K_UMBRA * EARTH_RADIUS_KM;
  const double tan_f1 = std::tan(std::asin((SUN_RADIUS_KM + r_pen) / D));
  const double tan_f2 = std::tan(std::asin((SUN_RADIUS_KM - r_umb) / D));
  const double L1 = (r_pen + z * tan_f1) / EARTH_RADIUS_KM;
  const double uu = -(r_umb - z * tan_f2) / EARTH_RADIUS_KM;
  if (std::fabs(gamma) > 0.9972 + L1) return false;
  out->jde = tg;
  out->gamma = gamma;
  classify(out, L1, uu, tan_f1, tan_f2);
  return true;
}

// ---------------------------------------------------------------- files

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string temp = path + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fclose(f) != 0 || !ok) return false;
  return std::rename(temp.c_str(), path.c_str()) == 0;
}

void append_i32(std::vector<uint8_t>& v, int32_t x) {
  uint8_t b[4];
  put_le(b, static_cast<uint32_t>(x), 4);
  for (const uint8_t byte : b) v.push_back(byte);
}

// The se.dat line of an eclipse: its UT date (Julian calendar before the
// reform of 1582-10-15) and the description.
std::string eclipse_line(const SunEclipse& e) {
  const double ut = e.jde - ephix::delta_t(e.jde) / epochs::SECONDS_PER_DAY;
  // To the nearest minute.
  const double minutes = std::round((ut + 0.5) * epochs::MINUTES_PER_DAY);
  const long day_number = static_cast<long>(std::floor(minutes / epochs::MINUTES_PER_DAY));
  const int minute_of_day = static_cast<int>(minutes - day_number * epochs::MINUTES_PER_DAY);
  const int calendar = day_number < 2299161 ? ephix::CALENDAR_JULIAN : ephix::CALENDAR_GREGORIAN;
  int day, month;
  long year;
  ephix::day_number_to_date(day_number, calendar, &day, &month, &year);
  char line[128];
  std::snprintf(line, sizeof line, "%5ld%3d%3d  %02d:%02d   %-8s%8.4f%8.4f", year, month, day, minute_of_day / 60,
                minute_of_day % 60, e.type, e.gamma, e.magnitude);
  std::string s(line);
  s.resize(SOLAR_ECLIPSE_LINE_BYTES - 2, ' ');
  return s + "\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_event_files <theory folder> <output folder>\n");
    return 2;
  }
  const std::string in = argv[1], out = argv[2];
  vsop_file = in + "/big_vsop.bin";
  elp_file = in + "/elp82.dat";
  ephix::set_user_delta_t(nullptr);

  // Lunations from the first one read to two after the last.
  const long first = FIRST_PHASE_LUNATION, last = PHASE_LUNATION_END + 1;
  std::vector<uint8_t> phases;
  for (const char c : {'Z', 'P', 'H', '1'}) phases.push_back(static_cast<uint8_t>(c));
  double worst_meeus = 0.0;
  for (long k = first; k <= last; ++k) {
    for (int q = 0; q < 4; ++q) {
      double t = meeus_phase(k, q);
      if (refined_year(t)) {
        const double r = refine_phase(t, q);
        worst_meeus = std::max(worst_meeus, std::fabs(r - t));
        t = r;
      }
      const double mean = PHASES_EPOCH + SYNODIC_MONTH * (k + q / 4.0);
      append_i32(phases, static_cast<int32_t>(std::lround((t - mean) * epochs::SECONDS_PER_DAY)));
    }
  }
  std::fprintf(stderr, "phases: %ld lunations, refinement moved Meeus' times by up to %.1f s\n", last - first + 1,
               worst_meeus * epochs::SECONDS_PER_DAY);

  std::vector<uint8_t> moon;
  std::string sun;
  long moon_count = 0, sun_count = 0;
  double worst_moon = 0.0, worst_sun = 0.0;
  // The eclipses run on past the phases until the Moon eclipse file holds
  // the most records its readers search (about the year 13500); the solar
  // eclipses cover the same years.
  for (long k = first; moon_count < MOON_ECLIPSE_RECORD_LIMIT; ++k) {
    const MeeusEclipse sc = meeus_eclipse(k, true);
    if (sc.possible) {
      SunEclipse e;
      const bool found = refined_year(sc.jde) ? refined_sun_eclipse(sc.jde, &e) : meeus_sun_eclipse(sc, &e);
      if (found) {
        if (refined_year(sc.jde)) worst_sun = std::max(worst_sun, std::fabs(e.jde - sc.jde));
        sun += eclipse_line(e);
        ++sun_count;
      }
    }
    const MeeusEclipse mc = meeus_eclipse(k, false);
    if (mc.possible) {
      MoonEclipse e;
      const bool found = refined_year(mc.jde) ? refined_moon_eclipse(mc.jde, &e) : meeus_moon_eclipse(mc, &e);
      if (found && moon_count < MOON_ECLIPSE_RECORD_LIMIT) {
        if (refined_year(mc.jde)) worst_moon = std::max(worst_moon, std::fabs(e.jde - mc.jde));
        uint8_t b[MOON_ECLIPSE_RECORD_BYTES];
        put_le(b, std::bit_cast<uint64_t>(e.jde), 8);
        for (int i = 0; i < 3; ++i) put_le(b + 8 + 2 * i, static_cast<uint16_t>(e.halves[i]), 2);
        for (const uint8_t byte : b) moon.push_back(byte);
        ++moon_count;
      }
    }
  }
  std::fprintf(stderr, "moon eclipses: %ld (refinement moved greatest eclipse by up to %.1f s)\n", moon_count,
               worst_moon * epochs::SECONDS_PER_DAY);
  std::fprintf(stderr, "sun eclipses: %ld (refinement moved greatest eclipse by up to %.1f s)\n", sun_count,
               worst_sun * epochs::SECONDS_PER_DAY);
  if (!write_file(out + "/phases.dat", phases) || !write_file(out + "/luneclip.dat", moon) ||
      !write_file(out + "/se.dat", std::vector<uint8_t>(sun.begin(), sun.end()))) {
    std::fprintf(stderr, "make_event_files: cannot write into %s\n", out.c_str());
    return 1;
  }
  return 0;
}
