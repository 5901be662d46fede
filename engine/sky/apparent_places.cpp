/*
 * Turns J2000 catalogue places into places of date and supplies the sidereal time that matches
 * them. A place is precessed first, then carried from equatorial to ecliptic axes, where nutation
 * in longitude and aberration are plain additions to the angles, and finally turned back to
 * equatorial axes. Right ascension is stored reversed (2 pi minus RA), so it is converted on the
 * way in and again on the way out.
 */
#include "engine/sky/apparent_places.h"

#include <algorithm>
#include <cmath>

#include "engine/chart/chart.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"

namespace {

constexpr double kJ2000 = epochs::J2000_JD;
constexpr double kYearsPerDay = 1.0 / epochs::DAYS_PER_JULIAN_YEAR;
// The constant of aberration, 20.49552 arcseconds.
constexpr double kAberration = 9.936508497454117e-05;

// (longitude, latitude) of a unit vector.
void vector_angles(const double v[3], double out[2]) {
  out[0] = std::atan2(v[1], v[0]);
  // Rounding can leave the component a hair beyond 1, for which asin would give NaN.
  out[1] = std::asin(std::clamp(v[2], -1.0, 1.0));
}

}  // namespace

void annual_aberration(double jd, const double pos[2], double out[2]) {
  // T counts Julian years from J2000 and t thousands of them; the series below mix the two.
  const double T = (jd - kJ2000) * kYearsPerDay;
  const double t = T * 0.001;
  // The Sun's true longitude, the eccentricity of the Earth's orbit and the
  // longitude of its perihelion.
  const double sun = (6283.31966747 + 0.00206059 * std::cos(2.678235 + 6283.07585 * t) + 0.00052919 * t) * t +
                     0.00034894 * std::cos(4.6261 + 12566.1517 * t) +
                     0.03341656 * std::cos(4.6692568 + 6283.07585 * t) + 4.895063113589793;
  const double e = 0.016708617 - 4.2037e-07 * T - 1.236e-11 * T * T;
  const double perihelion = (103.434 + 0.0071953 * T + 4.6e-08 * T * T) * angles::RADIANS_PER_DEGREE;
  const double lambda = pos[0], beta = pos[1];
  // Dividing by cos(beta) turns a shift on the sky into one of longitude, so it grows without
  // limit towards the ecliptic poles. On the ecliptic, with the Sun at the same longitude, it is
  // about -20.5 arcseconds.
  const double dl = kAberration * (e * std::cos(perihelion - lambda) - std::cos(sun - lambda)) / std::cos(beta);
  const double db = -kAberration * std::sin(beta) * (std::sin(sun - lambda) - e * std::sin(perihelion - lambda));
  out[0] = dl;
  out[1] = db;
}

void apparent_place(ChartInfo* chart, double out[2], double mean[2], const double in[2], double jd) {
  const double T = (jd - kJ2000) * kYearsPerDay;
  // Working on a copy lets out or mean be the same pair as in.
  double place[2] = {in[0], in[1]};
  ephix::precess_ra_dec(place, 2000.0, 2000.0 + T);
  if (mean) {
    mean[0] = place[0];
    mean[1] = place[1];
  }
  if (chart->home_body != 3 || !out) return;

  // The nutation and obliquity functions are given Julian centuries, not years.
  const double Tc = T * 0.01;
  double obliquity_nutation = 0.0;
  const double longitude_nutation = ephix::nutation(Tc, &obliquity_nutation);
  const double eps0 = ephix::mean_obliquity(Tc);

  // The rotations work on the true RA, not on the chart's reversed one.
  double v[3];
  ephix::unit_vector(angles::TWO_PI - place[0], place[1], v);
  ephix::rotate_vector_about_x(v, -eps0);
  double ecliptic[2];
  vector_angles(v, ecliptic);
  ecliptic[0] += longitude_nutation * angles::RADIANS_PER_ARCSECOND;
  double aberration[2];
  // The corrections go to a separate pair because both are computed from the unchanged position.
  annual_aberration(jd, ecliptic, aberration);
  ecliptic[0] += aberration[0];
  ecliptic[1] += aberration[1];

  ephix::unit_vector(ecliptic[0], ecliptic[1], v);
  // The way back uses the true obliquity, mean plus nutation, whereas the way in used the mean
  // one; that difference is how nutation in obliquity enters the place.
  ephix::rotate_vector_about_x(v, eps0 + obliquity_nutation * angles::RADIANS_PER_ARCSECOND);
  double equatorial[2];
  vector_angles(v, equatorial);
  // Negating restores the reversed direction: an RA of 0.5 becomes -0.5 and then 5.783.
  out[0] = angles::wrap_two_pi(-equatorial[0]);
  out[1] = equatorial[1];
}

double apparent_sidereal_time(double jd) {
  // The added term is the equation of the equinoxes, nutation in longitude times the cosine of the
  // obliquity. A nutation of -17 arcseconds gives about -15.6 arcseconds, or roughly -1.04 seconds
  // of time.
  const double Tc = (jd - kJ2000) * kYearsPerDay * 0.01;
  return ephix::greenwich_mean_sidereal_time(jd) +
         ephix::nutation(Tc, nullptr) * angles::RADIANS_PER_ARCSECOND * std::cos(ephix::mean_obliquity(Tc));
}
