#include "solar/positions/body_services.h"

#include <cmath>
#include <limits>

#include <cstdlib>
#include <cstring>

#include "engine/chart/chart.h"
#include "engine/runtime/heap.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "solar/minor_bodies/asteroid_elements.h"
#include "solar/minor_bodies/comet_elements.h"
#include "solar/positions/body_positions.h"
#include "solar/satellites/artificial_satellites.h"
#include "solar/satellites/two_line_elements.h"

BODY_RECORD CURRENT_MINOR_BODY = {};

namespace {

// The object the observer rides on: its own orbit record, kept apart from
// the current orbit record that the searches and the asteroid positions
// use, the window of dates in which it is reused, and the last result.
// No date yet: no date equals it.
constexpr double kNoObserverJd = std::numeric_limits<double>::quiet_NaN();
constexpr double kSatelliteWindow = 9e10;
// Earth radii of 6378.135 km in AU.
constexpr double kAuPerEarthRadius = 4.2635199284588744e-5;

struct OBSERVER_OBJECT_CACHE {
  double jd = kNoObserverJd;
  double result[3] = {0.0, 0.0, 0.0};
  int status = 0;
  ORBIT_ELEMENTS* orbit = nullptr;
  double window[2] = {0.0, 0.0};
};
OBSERVER_OBJECT_CACHE observer_cache;

void forget_observer_orbit() {
  if (observer_cache.orbit) MEM_FREE(observer_cache.orbit);
  observer_cache.orbit = nullptr;
}

// The asteroid number of a found name "(N) name" or of a plain number.
long asteroid_number_of(const char* name) {
  while (*name == ' ') ++name;
  if (*name == '(') ++name;
  char* end = nullptr;
  const long n = std::strtol(name, &end, 10);
  return end != name ? n : 0;
}

}  // namespace

int get_observer_object_loc(CHART_INFO* chart, double jd, double* out) {
  if (!chart) {
    forget_observer_orbit();
    observer_cache.jd = kNoObserverJd;
    return 0;
  }
  out[0] = out[1] = out[2] = 0.0;
  const char kind = chart->home_object_name[0];
  if (kind != 'a' && kind != 'c' && kind != 's') return 0;
  if (jd == observer_cache.jd) {
    for (int k = 0; k < 3; ++k) out[k] = observer_cache.result[k];
    return observer_cache.status;
  }
  if (observer_cache.orbit && !(observer_cache.window[0] <= jd && jd <= observer_cache.window[1]))
    forget_observer_orbit();
  int status = 0;
  if (!observer_cache.orbit) {
    // The loaders fill the current orbit record; what it held before is
    // given back, so that riding on an object changes no other object.
    const ORBIT_ELEMENTS saved = current_orbit;
    const BODY_RECORD saved_body = CURRENT_MINOR_BODY;
    char name[sizeof chart->home_object_name];
    std::memcpy(name, chart->home_object_name + 1, sizeof name - 1);
    name[sizeof name - 1] = '\0';
    double window = 1.0;
    if (kind == 's') {
      status = find_satellite_by_name(chart, chart->tle_file_name, name, nullptr);
      window = kSatelliteWindow;
    } else {
      status = find_comet(chart, name, jd, nullptr);
      if (status != 0 && kind == 'a') {
        const long number = asteroid_number_of(name);
        status =
            number >= 1 && number <= asteroid_record_count ? get_asteroid_loc(chart, number, chart->jd, nullptr) : 1;
      }
    }
    if (status == 0) {
      observer_cache.orbit = static_cast<ORBIT_ELEMENTS*>(MUST_FMALLOC(sizeof(ORBIT_ELEMENTS)));
      if (observer_cache.orbit) {
        *observer_cache.orbit = current_orbit;
        observer_cache.window[0] = kind == 's' ? -window : jd - window;
        observer_cache.window[1] = kind == 's' ? window : jd + window;
      } else {
        status = 1;
      }
    }
    current_orbit = saved;
    CURRENT_MINOR_BODY = saved_body;
  }
  if (status == 0 && observer_cache.orbit) {
    if (kind == 's') {
      TLE_ELEMENTS elements;
      const ORBIT_ELEMENTS saved = current_orbit;
      current_orbit = *observer_cache.orbit;
      current_satellite_elements(&elements);
      current_orbit = saved;
      SATELLITE_STATE state{};
      if (compute_satellite_state(chart, jd, &elements, SAT_INIT | SAT_PROPAGATE, nullptr, &state) == 0) {
        for (int k = 0; k < 3; ++k) out[k] = state.position[k] * kAuPerEarthRadius;
      } else {
        status = 1;
      }
    } else {
      const double t = jd + ephix::delta_t(jd) / epochs::SECONDS_PER_DAY;
      double v[3];
      if (ephix::orbit_position(observer_cache.orbit, t, v, nullptr) >= 0.0) {
        ephix::rotate_vector_about_x(v, OBLIQUITY_J2000);
        // The observer stands at the position of its body plus this offset:
        // an orbit about a planet other than the observer's body is placed
        // from the planet's position, so that the offset is heliocentric.
        if (observer_cache.orbit->central_body != chart->home_body)
          add_central_body_vector(v, observer_cache.orbit->central_body);
        for (int k = 0; k < 3; ++k) out[k] = v[k];
      } else {
        status = 1;
      }
    }
  }
  if (status != 0) {
    out[0] = out[1] = out[2] = 0.0;
    forget_observer_orbit();
  }
  for (int k = 0; k < 3; ++k) observer_cache.result[k] = out[k];
  observer_cache.jd = jd;
  observer_cache.status = status;
  return status;
}

void get_sun_direction(double jd, double out[3], int j2000) {
  // Julian millennia from J2000; the date is used as given (no delta T).
  const double t = (jd - epochs::J2000_JD) * 2.737850787132101e-06;
  // The Earth's heliocentric longitude from the leading terms of its
  // series, turned by pi; the rate of date includes the general precession.
  const double rate = j2000 ? 6283.07584999 : 6283.31966747;
  const double longitude = 1.75347046 + rate * t + 0.03341656 * std::cos(4.6692568 + 6283.07585 * t) +
                           0.00034894 * std::cos(4.6261 + 12566.1517 * t) + angles::PI;
  double v[3];
  ephix::unit_vector(longitude, 0.0, v);
  // From the ecliptic to the equator by the obliquity 23.4392911 degrees.
  out[0] = v[0];
  out[1] = 0.917482062 * v[1] - 0.397777156 * v[2];
  out[2] = 0.397777156 * v[1] + 0.917482062 * v[2];
}

void rotate_radec_about_x(double out[2], const double in[2], double angle) {
  double v[3];
  ephix::unit_vector(in[0], in[1], v);
  ephix::rotate_vector_about_x(v, angle);
  vector_to_radec(out, v);
}

void vector_to_radec(double out[2], const double vector[3]) {
  out[0] = vector[0] == 0.0 && vector[1] == 0.0 ? 0.0 : -std::atan2(vector[1], vector[0]);
  out[1] = ephix::arc_sine(vector[2]);
}
