/*
 * Turns two-line elements into what an observer sees of an artificial satellite: place, range,
 * shadow, phase, brightness and the point below it. compute_satellite_state does the work in
 * stages picked by flags, later stages reading fields that earlier ones filled. Without explicit
 * elements it takes them from current_orbit, where set_current_satellite packs them. Positions are
 * in Earth radii in the J2000 frame. Standard magnitudes come from a sorted table that stays with
 * the chart once loaded.
 */
#include "solar/drawsat.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/chart.h"
#include "engine/datafile.h"
#include "engine/heap.h"
#include "engine/palette.h"
#include "engine/trace.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "solar/drawcom.h"
#include "solar/planets.h"
#include "solar/sgp4.h"
#include "solar/tle.h"

namespace {

// Earth radii (6378.135 km) per AU of 149597870 km.
constexpr double EARTH_RADII_PER_AU = 149597870.0 / SGP4_KM_PER_EARTH_RADIUS;
// The equatorial over the polar radius: scales z so that the Earth's
// section across the shadow is a unit circle.
constexpr double POLAR_SCALE = 6378.14 / 6356.755;
// The flattening of the ellipsoid the height is measured from (1/298.253).
constexpr double SUBPOINT_FLATTENING = 0.0033528583568250307;
constexpr const char* SATVIX_FILE = "vsop\\satvix.bin";

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

uint32_t read_u32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// The chart's standard-magnitude table, loaded on its first need; false when
// it cannot be had (tried again next time).
bool load_satvix(CHART_INFO* chart) {
  if (chart->satellite_magnitudes) return true;
  copy_from_data_path(SATVIX_FILE);
  uint32_t size = 0;
  char* block = load_whole_file(SATVIX_FILE, &size);
  if (!block) return false;
  // A table whose count does not fit its size, or whose numbers are out of
  // order, is replaced by an empty one: it finds nothing, and says so once.
  const auto* bytes = reinterpret_cast<const unsigned char*>(block);
  // The size test comes first: the header is subtracted from size below, and an unsigned size
  // smaller than the header would wrap to a huge number.
  bool good = size >= SATVIX_HEADER_BYTES;
  const uint32_t count = good ? read_u32(bytes) : 0;
  good = good && count <= (size - SATVIX_HEADER_BYTES) / SATVIX_RECORD_BYTES;
  // Each number must be strictly below the next, so a duplicate also condemns the table; the
  // binary search of find_in_satvix depends on this order.
  for (uint32_t i = 1; good && i < count; ++i)
    good = read_u32(bytes + SATVIX_HEADER_BYTES + (i - 1) * SATVIX_RECORD_BYTES) <
           read_u32(bytes + SATVIX_HEADER_BYTES + i * SATVIX_RECORD_BYTES);
  if (!good) {
    debug_log("%s is damaged (count or order of its records); no standard magnitudes\n", SATVIX_FILE);
    MEM_FREE(block);
    // A zeroed header reads as a count of 0. Storing it on the chart makes the pointer non-null,
    // which stops further load attempts.
    block = static_cast<char*>(MUST_CALLOC(SATVIX_HEADER_BYTES));
    size = SATVIX_HEADER_BYTES;
  }
  chart->satellite_magnitudes = block;
  chart->satellite_magnitudes_size = size;
  return true;
}

}  // namespace

// *tenths is written only on a match. The count is checked by division, since count times the
// record size could overflow 32 bits.
bool find_in_satvix(const char* table, uint32_t size, uint32_t number, int* tenths) {
  if (!table || size < SATVIX_HEADER_BYTES) return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(table);
  const uint32_t count = read_u32(bytes);
  if (count > (size - SATVIX_HEADER_BYTES) / SATVIX_RECORD_BYTES) return false;
  const unsigned char* records = bytes + SATVIX_HEADER_BYTES;
  // Binary search over [0, count): the first and last records included.
  uint32_t low = 0, high = count;
  while (low < high) {
    const uint32_t mid = low + (high - low) / 2;
    // A record starts with its number in 4 little-endian bytes, then a signed byte of tenths: a
    // byte of 249 is -7, magnitude -0.7.
    const uint32_t here = read_u32(records + static_cast<size_t>(mid) * SATVIX_RECORD_BYTES);
    if (here == number) {
      *tenths = static_cast<int8_t>(records[static_cast<size_t>(mid) * SATVIX_RECORD_BYTES + 4]);
      return true;
    }
    if (here < number) low = mid + 1;
    else high = mid;
  }
  return false;
}

// The observer's geocentric vector in Earth radii, zero for jd 0. From another home body
// get_planet_loc is called for its effect on body_table; the Earth's place relative to the
// observer is then read there and its sign turned.
void get_observer_vector(CHART_INFO* chart, double jd, double out[3]) {
  out[0] = out[1] = out[2] = 0.0;
  if (jd == 0.0) return;
  if (chart->home_body == BODY_EARTH) {
    get_observer_loc(chart, jd, out);
    for (int k = 0; k < 3; ++k) out[k] *= EARTH_RADII_PER_AU;
    return;
  }
  double direction[2];
  get_planet_loc(chart, BODY_EARTH, jd, direction);
  if (!body_table) return;
  for (int k = 0; k < 3; ++k) out[k] = body_table[BODY_EARTH].relative[k] * -EARTH_RADII_PER_AU;
}

// Treats the shadow as a cylinder behind the Earth. sun must be a unit vector, so position less
// its part along sun is the offset from the axis. With sun (1, 0, 0) and position (-1.1, 0, 0.5),
// d is -1.1, the scaled offset 0.502 and its square 0.25, below 1: in shadow.
int in_earth_shadow(const double position[3], const double sun[3]) {
  const double d = dot(position, sun);
  if (d >= 0.0) return 0;
  double q[3];
  for (int k = 0; k < 3; ++k) q[k] = position[k] - d * sun[k];
  q[2] *= POLAR_SCALE;
  return dot(q, q) < 1.0 ? 1 : 0;
}

// The field names of current_orbit do not apply here: eccentricity holds the argument of perigee,
// epoch holds ndot2. The pairing must stay the exact mirror of current_satellite_elements, or a
// satellite is read back with its elements mixed up. range_km goes into slope, which the inverse
// does not read.
void set_current_satellite(const TLE_ELEMENTS* e, double range_km) {
  current_orbit.perihelion_jd = e->mean_anomaly;
  current_orbit.perihelion_distance = e->ascending_node;
  current_orbit.eccentricity = e->arg_perigee;
  current_orbit.inclination = e->eccentricity;
  current_orbit.arg_perihelion = e->inclination;
  current_orbit.ascending_node = e->mean_motion;
  current_orbit.epoch = e->ndot2;
  current_orbit.semimajor_axis = e->nddot6;
  current_orbit.days_per_radian = e->bstar;
  current_orbit.abs_magnitude = e->epoch;
  current_orbit.slope = range_km;
}

void current_satellite_elements(TLE_ELEMENTS* e) {
  e->mean_anomaly = current_orbit.perihelion_jd;
  e->ascending_node = current_orbit.perihelion_distance;
  e->arg_perigee = current_orbit.eccentricity;
  e->eccentricity = current_orbit.inclination;
  e->inclination = current_orbit.arg_perihelion;
  e->mean_motion = current_orbit.ascending_node;
  e->ndot2 = current_orbit.epoch;
  e->nddot6 = current_orbit.semimajor_axis;
  e->bstar = current_orbit.days_per_radian;
  e->epoch = current_orbit.abs_magnitude;
}

// Returns 0, or -1 when the propagation fails; the fields other than the observer are then left as
// they were. Null elements mean the current satellite. A null state means a zeroed one that lives
// for this call only, so SAT_INIT must then go with SAT_PROPAGATE.
int compute_satellite_state(CHART_INFO* chart, double jd, const TLE_ELEMENTS* elements, int flags, SGP4_STATE* state,
                            SATELLITE_STATE* out) {
  TLE_ELEMENTS current;
  if (!elements) {
    current_satellite_elements(&current);
    elements = &current;
  }
  SGP4_STATE* temporary = nullptr;
  if (!state) {
    temporary = static_cast<SGP4_STATE*>(MUST_CALLOC(sizeof(SGP4_STATE)));
    state = temporary;
  }
  int status = 0;

  if (flags & SAT_OBSERVER) get_observer_vector(chart, jd, out->observer);
  if (flags & SAT_INIT) sgp4_init(state, elements);
  if (flags & SAT_PROPAGATE) {
    double pv[6];
    if (sgp4_propagate(state, jd, pv) != SGP4_OK) {
      status = -1;
    } else {
      // The propagator's frame (true equator, mean equinox of date) into
      // the J2000 frame of the observer and the Sun.
      double m[3][3];
      ephix::teme_to_j2000_matrix(jd, m);
      ephix::multiply_matrix_vector(m, pv, out->position);
      ephix::multiply_matrix_vector(m, pv + 3, out->velocity);
    }
  }
  if (status == 0) {
    // From here on the flags build on each other: direction, phase and magnitude need the range of
    // SAT_TOPOCENTRIC, shadow and phase need SAT_SUN, magnitude needs SAT_PHASE. A flag given
    // without these works on whatever out already holds.
    if (flags & SAT_TOPOCENTRIC) {
      for (int k = 0; k < 3; ++k) out->topocentric[k] = out->position[k] - out->observer[k];
      out->range = std::sqrt(dot(out->topocentric, out->topocentric));
    }
    if (flags & SAT_HORIZON) {
      double h = 0.0;
      // The line of sight projected on the observer's own vector: positive when the satellite
      // stands above the plane square to that vector.
      for (int k = 0; k < 3; ++k) h += (out->position[k] - out->observer[k]) * out->observer[k];
      out->horizon_value = h;
    }
    if (flags & SAT_DIRECTION) {
      out->ra = -std::atan2(out->topocentric[1], out->topocentric[0]);
      const double sine = out->range > 0.0 ? out->topocentric[2] / out->range : 0.0;
      // Rounding can carry the sine just past 1, where asin gives no number, so both ends are set
      // by hand.
      out->dec = sine >= 1.0 ? angles::HALF_PI : sine <= -1.0 ? -angles::HALF_PI : std::asin(sine);
    }
    if (flags & SAT_SUN) get_sun_direction(jd, out->sun, 1);
    if (flags & SAT_SHADOW) out->shadow = in_earth_shadow(out->position, out->sun) ? 1.0 : 0.0;
    if (flags & SAT_PHASE) {
      // c is 1 when the satellite lies in the Sun's direction and shows its dark side (illuminated
      // 0), -1 when it is opposite the Sun and fully lit (1).
      const double c = out->range > 0.0 ? dot(out->topocentric, out->sun) / out->range : 1.0;
      out->illuminated = (1.0 - c) * 0.5;
    }
    // The factor is 2.5 / ln 10, so the term is 2.5 log10(d * d / lit fraction) - 15.75. At 1000
    // km and half lit the quotient is 2000000 and the term about 0.
    if (flags & SAT_MAGNITUDE) {
      const double d = out->range * SGP4_KM_PER_EARTH_RADIUS;
      // Nothing lit, or no distance: nothing to be seen.
      out->magnitude_term = (out->illuminated > 0.0 && d > 0.0)
                                ? 1.0857362486075433 * std::log(d * d / out->illuminated) - 15.75
                                : SAT_UNKNOWN_MAGNITUDE;
    }
    if (flags & SAT_SUBPOINT) {
      // The Earth turns under the true equator: back to the propagator's frame.
      double p[3];
      ephix::teme_to_j2000(jd, out->position, p, 1);
      const double r = std::sqrt(dot(p, p));
      const double alpha = std::atan2(p[1], p[0]);
      out->longitude = wrap_angle_near(alpha - ephix::greenwich_mean_sidereal_time(jd), angles::PI);
      out->latitude = r > 0.0 ? std::asin(p[2] / r) : 0.0;
      const double s = std::sin(out->latitude);
      // Height over the ellipsoid in Earth radii, its local radius being 1 at the equator and
      // about 0.99665 at a pole.
      out->height = r - (1.0 - SUBPOINT_FLATTENING * s * s);
    }
  }
  if (temporary) MEM_FREE(temporary);
  return status;
}

int get_satellite_loc(CHART_INFO* chart, double jd, double out[2]) {
  SATELLITE_STATE record = {};
  out[0] = out[1] = 0.0;
  if (compute_satellite_state(chart, jd, nullptr, SAT_ALL, nullptr, &record) != 0) return -1;
  out[0] = angles::wrap_two_pi(record.ra);
  out[1] = record.dec;
  return 0;
}

double get_standard_magnitude(CHART_INFO* chart, const TLE_TEXT* text) {
  if (text->has_name_magnitude) return text->name_magnitude;
  // atol stops at the letter after the catalogue number, so "25544U" gives 25544.
  const long number = std::atol(text->line1 + 2);
  if (number < 0 || !load_satvix(chart)) return SAT_UNKNOWN_MAGNITUDE;
  int tenths = 0;
  if (!find_in_satvix(chart->satellite_magnitudes, chart->satellite_magnitudes_size, static_cast<uint32_t>(number),
                      &tenths))
    return SAT_UNKNOWN_MAGNITUDE;
  return tenths * 0.1;
}

int set_found_satellite(CHART_INFO* chart, const TLE_TEXT* text) {
  FOUND_OBJECT& found = chart->found;
  const double magnitude = get_standard_magnitude(chart, text);
  found.aux[0] = magnitude >= 990.0 ? 9990 : static_cast<int32_t>(10.0 * magnitude + 0.5);
  found.hit_kind = FOUND_SATELLITE_HIT_KIND;
  found.type = FOUND_ARTIFICIAL_SATELLITE;
  std::memset(found.text, 0, sizeof found.text);
  // The zeroed text supplies the terminators; this copy and the fixed-length ones below add none.
  std::memcpy(found.text, text->name, strnlen(text->name, TLE_NAME_LENGTH));
  char* number = found.text + FOUND_SATELLITE_NUMBER_TEXT;
  std::memcpy(number, text->line1 + 2, 6);
  trim_right(number);
  char* designator = found.text + FOUND_SATELLITE_DESIGNATOR_TEXT;
  std::memcpy(designator, text->line1 + 9, 9);
  trim_right(designator);
  return 0;
}

int draw_satellites(CHART_INFO* /*chart*/, const char* /*element_file*/, double /*jd*/, double /*previous_jd*/) {
  // TODO: not yet built
  return -1;
}

int find_satellite_by_name(CHART_INFO* /*chart*/, const char* /*element_file*/, const char* /*name*/, double* /*out*/) {
  // TODO: not yet built
  return -1;
}

int find_satellite_pass(CHART_INFO* /*chart*/, double /*jd_from*/, double /*jd_to*/, ORBIT_ELEMENTS* /*orbit*/,
                        double /*times*/[3], double /*standard_magnitude*/) {
  // TODO: not yet built
  return -1;
}

int search_satellite_passes(CHART_INFO* /*chart*/, const char* /*pattern*/, double /*days*/, double /*limit_a*/,
                            double /*limit_b*/, double /*max_magnitude*/, int /*visible_only*/) {
  // TODO: not yet built
  return -1;
}

int list_satellite_passes(CHART_INFO* /*chart*/) {
  // TODO: not yet built
  return 0;
}

int make_position_sentence(CHART_INFO* /*chart*/, char* out, double /*seconds*/) {
  // TODO: not yet built
  if (out) out[0] = '\0';
  return -1;
}
