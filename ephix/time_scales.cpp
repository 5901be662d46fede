// Delta T, the user's own delta T, sidereal time, obliquity and nutation.
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"

#include <erfa.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace ephix {
namespace {

bool user_delta_t_set = false;
double user_delta_t_seconds = 0.0;

double parabola(double year) {
  double u = (year - 1820.0) / 100.0;
  return -20.0 + 32.0 * u * u;
}

}  // namespace

// Espenak and Meeus, "Polynomial expressions for Delta T", NASA Eclipse web
// site (Five Millennium Canon of Solar Eclipses, 2006).
double delta_t_model(double y) {
  if (y < -500.0) return parabola(y);
  if (y < 500.0) {
    double u = y / 100.0;
    return 10583.6 +
           u * (-1014.41 + u * (33.78311 + u * (-5.952053 + u * (-0.1798452 + u * (0.022174192 + u * 0.0090316521)))));
  }
  if (y < 1600.0) {
    double u = (y - 1000.0) / 100.0;
    return 1574.2 +
           u * (-556.01 + u * (71.23472 + u * (0.319781 + u * (-0.8503463 + u * (-0.005050998 + u * 0.0083572073)))));
  }
  if (y < 1700.0) {
    double t = y - 1600.0;
    return 120.0 + t * (-0.9808 + t * (-0.01532 + t / 7129.0));
  }
  if (y < 1800.0) {
    double t = y - 1700.0;
    return 8.83 + t * (0.1603 + t * (-0.0059285 + t * (0.00013336 - t / 1174000.0)));
  }
  if (y < 1860.0) {
    double t = y - 1800.0;
    return 13.72 +
           t * (-0.332447 +
                t * (0.0068612 + t * (0.0041116 + t * (-0.00037436 + t * (0.0000121272 +
                                                                          t * (-0.0000001699 + t * 0.000000000875))))));
  }
  if (y < 1900.0) {
    double t = y - 1860.0;
    return 7.62 + t * (0.5737 + t * (-0.251754 + t * (0.01680668 + t * (-0.0004473624 + t / 233174.0))));
  }
  if (y < 1920.0) {
    double t = y - 1900.0;
    return -2.79 + t * (1.494119 + t * (-0.0598939 + t * (0.0061966 - t * 0.000197)));
  }
  if (y < 1941.0) {
    double t = y - 1920.0;
    return 21.20 + t * (0.84493 + t * (-0.076100 + t * 0.0020936));
  }
  if (y < 1961.0) {
    double t = y - 1950.0;
    return 29.07 + t * (0.407 + t * (-1.0 / 233.0 + t / 2547.0));
  }
  if (y < 1986.0) {
    double t = y - 1975.0;
    return 45.45 + t * (1.067 + t * (-1.0 / 260.0 - t / 718.0));
  }
  if (y < 2005.0) {
    double t = y - 2000.0;
    return 63.86 + t * (0.3345 + t * (-0.060374 + t * (0.0017275 + t * (0.000651814 + t * 0.00002373599))));
  }
  if (y < 2050.0) {
    double t = y - 2000.0;
    return 62.92 + t * (0.32217 + t * 0.005589);
  }
  if (y < 2150.0) return parabola(y) - 0.5628 * (2150.0 - y);
  return parabola(y);
}

double delta_t(double jd) {
  if (user_delta_t_set) return user_delta_t_seconds;
  return delta_t_model(epochs::jd_to_epoch(jd));
}

int set_user_delta_t(const char* text) {
  user_delta_t_set = false;
  if (text == nullptr) return 0;
  const char* p = text;
  while (*p == ' ' || *p == '\t') p++;
  if (*p == '\0' || *p == '\r' || *p == '\n') return 0;
  char* end = nullptr;
  errno = 0;
  double value = std::strtod(p, &end);
  if (end == p || errno == ERANGE || !std::isfinite(value)) return -1;
  // The text may run on past its line in the settings file: the line end
  // ends it.
  while (*end == ' ' || *end == '\t') end++;
  if (*end != '\0' && *end != '\r' && *end != '\n') return -1;
  user_delta_t_seconds = value;
  user_delta_t_set = true;
  return 0;
}

double greenwich_mean_sidereal_time(double jd) { return eraGmst82(jd, 0.0); }

double mean_obliquity(double T) { return eraObl80(2451545.0, T * 36525.0); }

double nutation(double T, double* obliquity) {
  double dpsi = 0.0, deps = 0.0;
  eraNut80(2451545.0, T * 36525.0, &dpsi, &deps);
  if (obliquity) *obliquity = deps * angles::ARCSECONDS_PER_RADIAN;
  return dpsi * angles::ARCSECONDS_PER_RADIAN;
}

}  // namespace ephix
