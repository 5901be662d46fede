// The place of the object the observer rides on: a comet, an asteroid or an
// artificial satellite, found by its name in the chart and computed from its
// own orbit record.  It reaches into every kind of minor body, so it stands
// above the folders of those kinds.
#include "solar/observer_object.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/chart/chart.h"
#include "engine/runtime/heap.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "solar/minor_bodies/asteroid_elements.h"
#include "solar/minor_bodies/comet_elements.h"
#include "solar/positions/body_positions.h"
#include "solar/positions/body_services.h"
#include "solar/satellites/artificial_satellites.h"
#include "solar/satellites/two_line_elements.h"

namespace {

// The object the observer rides on: its own orbit record, kept apart from
// the current orbit record that the searches and the asteroid positions
// use, the window of dates in which it is reused, and the last result.
// No date yet: no date equals it.
constexpr double kNoObserverJd = std::numeric_limits<double>::quiet_NaN();
constexpr double kSatelliteWindow = 9e10;
// Earth radii of 6378.135 km in AU.
constexpr double kAuPerEarthRadius = 4.2635199284588744e-5;

struct ObserverObjectCache {
  double jd = kNoObserverJd;
  double result[3] = {0.0, 0.0, 0.0};
  int status = 0;
  OrbitElements* orbit = nullptr;
  double window[2] = {0.0, 0.0};
};
ObserverObjectCache observer_cache;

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

int get_observer_object_loc(ChartInfo* chart, double jd, double* out) {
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
    const OrbitElements saved = current_orbit;
    const BodyRecord saved_body = CURRENT_MINOR_BODY;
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
      observer_cache.orbit = static_cast<OrbitElements*>(MUST_FMALLOC(sizeof(OrbitElements)));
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
      TleElements elements;
      const OrbitElements saved = current_orbit;
      current_orbit = *observer_cache.orbit;
      current_satellite_elements(&elements);
      current_orbit = saved;
      SatelliteState state{};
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
