/*
 * Finds when two selected objects come closest in the sky and whether one then throws its shadow
 * on the Earth. get_approach_object_loc supplies the places; refine_close_approach and
 * find_close_approach_after turn them into a time of least separation. compute_approach_elements
 * samples the pair around that time and fits Besselian elements, which it stores on the chart.
 * find_next_approach repeats this period by period until an event qualifies. Right ascensions are
 * reversed in sign, body radii and distances are in AU, and the fitted elements use Earth radii
 * and hours from t0.
 */
#include "solar/events/close_approaches.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/chart/abort_poll.h"
#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/files/data_files.h"
#include "engine/runtime/heap.h"
#include "engine/services/moving_bodies.h"
#include "engine/sky/apparent_places.h"
#include "engine/text/remarks.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "solar/events/solar_eclipse.h"
#include "solar/minor_bodies/asteroid_elements.h"
#include "solar/minor_bodies/comet_elements.h"
#include "solar/positions/body_positions.h"
#include "solar/positions/body_services.h"
#include "solar/satellites/artificial_satellites.h"

// Set on every way out of the refinement, failed ones too, so that find_next_approach can carry on
// from the date reached even when no shadow touched the Earth.
double LAST_REFINED_APPROACH_JD = 0.0;

namespace {

constexpr double kOneSecond = 1.0 / epochs::SECONDS_PER_DAY;
constexpr double kOneMinute = 1.0 / epochs::MINUTES_PER_DAY;
constexpr double kOneHour = 1.0 / 24.0;
constexpr int kRefinementSteps = 100;

// The Moon's radius for the penumbra (1737.92 km) and for the umbra
// (1736.60 km), the Earth's equatorial radius (6378.135 km) and Earth radii
// per AU.
constexpr double kMoonPenumbraRadius = 1.1617290843378985e-05;
constexpr double kMoonUmbraRadius = 1.160846535020853e-05;
constexpr double kEarthRadiusAu = 4.2635232707524516e-05;
constexpr double kEarthRadiiPerAu = 23454.779920164812;
constexpr double kEarthFlattening = 0.0033528583568250836;

// A comet's nucleus when its brightness follows the comet law: 5 km.
constexpr double kCometRadiusAu = 3.3422935767735195e-08;
// Half a kilometre in AU: a diameter in km times this is the radius.
constexpr double kRadiusAuPerKmDiameter = 3.3422935767735194e-09;

// The synodic periods of the pairs that have one, and the mean inferior
// conjunctions of Mercury and Venus the forward search aligns to.
constexpr double kSunMoonPeriod = 29.5;
constexpr double kMoonPeriod = 27.3;
constexpr double kMercuryPeriod = 115.8774771;
constexpr double kVenusPeriod = 583.9213611;
constexpr double kMercuryConjunction = 2451612.023;
constexpr double kVenusConjunction = 2451996.706;

// "asteroid\magetal.dat": records of 74 bytes, the diameter in km from
// column 58 when column 61 holds the decimal point.
constexpr long kMagetalRecordBytes = 74;
constexpr size_t kMagetalDiameterColumn = 58;
constexpr size_t kMagetalPointColumn = 61;

bool is_body(const ChartInfo* chart, int k, int body) {
  return chart->selected_kinds[static_cast<size_t>(k)] == FOUND_BODY &&
         chart->selected_numbers[static_cast<size_t>(k)] == body;
}

bool has_satellite(const ChartInfo* chart) {
  return chart->selected_kinds[0] == FOUND_ARTIFICIAL_SATELLITE ||
         chart->selected_kinds[1] == FOUND_ARTIFICIAL_SATELLITE;
}

// Radius in AU from the absolute magnitude; an h of exactly 0 counts as unknown and gives 0. The
// power law makes the diameter 5 km at h 15.6 and 50 km at 10.6; the last factor halves it and
// converts to AU.
double radius_from_h(double h) {
  if (h == 0.0) return 0.0;
  return 5.0 * std::pow(10.0, 0.2 * (15.6 - h)) * kRadiusAuPerKmDiameter;
}

// The diameter (km) of a record of "asteroid\magetal.dat", 0 when it holds
// none.
double magetal_diameter(const char* record, size_t length) {
  if (length <= kMagetalPointColumn || record[kMagetalPointColumn] != '.') return 0.0;
  char field[32];
  // The record has no terminating zero, so its tail is copied and closed before strtod reads it:
  // 74 - 58 = 16 bytes, within field.
  const size_t n = std::min(length - kMagetalDiameterColumn, sizeof field - 1);
  std::memcpy(field, record + kMagetalDiameterColumn, n);
  field[n] = '\0';
  const double diameter = std::strtod(field, nullptr);
  return std::isfinite(diameter) && diameter > 0.0 ? diameter : 0.0;
}

// Record n starts at (n - 1) x 74, so asteroid 4 is at byte 222. A missing file, a short read or a
// record without a diameter gives 0, which makes get_approach_body_radius fall back on the
// absolute magnitude.
double asteroid_diameter(long number) {
  if (number < 1) return 0.0;
  std::FILE* file = open_data_file("asteroid\\magetal.dat", "rb");
  if (!file) return 0.0;
  char record[kMagetalRecordBytes];
  const bool read = std::fseek(file, (number - 1) * kMagetalRecordBytes, SEEK_SET) == 0 &&
                    std::fread(record, 1, sizeof record, file) == sizeof record;
  std::fclose(file);
  return read ? magetal_diameter(record, sizeof record) : 0.0;
}

// The geocentric vector (AU) of a place (reversed RA, dec) at a distance.
void place_vector(const double place[2], double distance, double out[3]) {
  ephix::unit_vector(-place[0], place[1], out);
  for (int k = 0; k < 3; ++k) out[k] *= distance;
}

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The chart's eclipse elements as they were before a search, put back
// when the search finds nothing.
struct SavedElements {
  bool held = false;
  BesselianElements elements{};

  explicit SavedElements(const ChartInfo* chart) {
    if (chart->eclipse_elements) {
      held = true;
      elements = *chart->eclipse_elements;
    }
  }
  // Puts back the absence of elements too: when none were held, a block left by the search is
  // freed.
  void restore(ChartInfo* chart) const {
    if (held) {
      if (!chart->eclipse_elements)
        chart->eclipse_elements = static_cast<BesselianElements*>(MUST_CALLOC(sizeof(BesselianElements)));
      *chart->eclipse_elements = elements;
    } else if (chart->eclipse_elements) {
      MEM_FREE(chart->eclipse_elements);
      chart->eclipse_elements = nullptr;
    }
  }
};

void free_elements(ChartInfo* chart) {
  if (!chart->eclipse_elements) return;
  MEM_FREE(chart->eclipse_elements);
  chart->eclipse_elements = nullptr;
}

// The samples of the eight elements at one time, from the geocentric
// vectors of the near and the far object.
void element_samples(const double near[3], const double far[3], double far_radius, double near_penumbra,
                     double near_umbra, double jd, double out[8]) {
  // g is the shadow axis, a unit vector from the near object towards the far one, which plays the
  // light source.
  double g[3] = {far[0] - near[0], far[1] - near[1], far[2] - near[2]};
  const double length = std::sqrt(dot(g, g));
  for (double& c : g) c /= length;
  const double z = dot(near, g);
  // The penumbra's cone has its tip between the two bodies, so the radii add; the umbra's edge
  // touches both on the same side, so they subtract.
  const double sin_f1 = (far_radius + near_penumbra) / length;
  const double sin_f2 = (far_radius - near_umbra) / length;
  const double tan_f1 = sin_f1 / std::sqrt(1.0 - sin_f1 * sin_f1);
  const double tan_f2 = sin_f2 / std::sqrt(1.0 - sin_f2 * sin_f2);
  const double d = std::asin(std::clamp(g[2], -1.0, 1.0));
  const double a = std::atan2(g[1], g[0]);
  const double cos_d = std::cos(d);
  const double north[3] = {-g[0] * g[2] / cos_d, -g[1] * g[2] / cos_d, cos_d};
  out[BESSEL_ROW_X] = (g[0] * near[1] - g[1] * near[0]) / cos_d * kEarthRadiiPerAu;
  out[BESSEL_ROW_Y] = dot(near, north) * kEarthRadiiPerAu;
  out[BESSEL_ROW_D] = d;
  out[BESSEL_ROW_MU] = angles::wrap_two_pi(ephix::greenwich_mean_sidereal_time(jd) - a);
  out[BESSEL_ROW_L1] = (near_penumbra + z * tan_f1) * kEarthRadiiPerAu;
  // Negative where the umbra's cone still reaches the plane through the Earth's centre, positive
  // beyond its tip; classify_shadow_on_earth therefore takes the absolute value.
  out[BESSEL_ROW_L2] = (z * tan_f2 - near_umbra) * kEarthRadiiPerAu;
  out[BESSEL_ROW_TAN_F1] = tan_f1;
  out[BESSEL_ROW_TAN_F2] = tan_f2;
}

}  // namespace

int get_approach_class(int type) {
  switch (type) {
    case FOUND_BODY: return APPROACH_PLANET;
    case FOUND_GSC_STAR:
    case FOUND_NGC2000_OBJECT:
    case 9999:  // an object of the NGC 2000 list by its IC number
    case FOUND_VARIABLE_STAR:
    case FOUND_GALAXY:
    case FOUND_DEEPSKY_OBJECT:
    case FOUND_USER_CATALOGUE_OBJECT:
    case FOUND_USNO_A_STAR:
    case FOUND_TYCHO_STAR: return APPROACH_FIXED;
    case FOUND_ASTEROID:
    case FOUND_COMET:
    case FOUND_ARTIFICIAL_SATELLITE: return APPROACH_MINOR;
    default: return APPROACH_UNUSABLE;
  }
}

// Returns 1 when the pair can have an approach. Two fixed objects, or two of the minor class
// (asteroid, comet, satellite), are refused; two of the planet class pass unless they are the same
// body.
int check_approach_pair(ChartInfo* chart) {
  const int a = get_approach_class(chart->selected_kinds[0]);
  const int b = get_approach_class(chart->selected_kinds[1]);
  if (a == APPROACH_UNUSABLE || b == APPROACH_UNUSABLE) return 0;
  if (a == b && a != APPROACH_PLANET) return 0;
  if (a == APPROACH_PLANET && b == APPROACH_PLANET && chart->selected_numbers[0] == chart->selected_numbers[1])
    return 0;
  return 1;
}

// 0 means that no search by period is possible: the observer is not on the Earth, the pair is
// refused, or it has no period here. The Moon is tested first, so with the Sun it gives 29.5 and
// with anything else 27.3.
double get_approach_period(ChartInfo* chart) {
  if (chart->home_body != BODY_EARTH || chart->home_object_name[0] || !check_approach_pair(chart)) return 0.0;
  const bool moon = is_body(chart, 0, BODY_MOON) || is_body(chart, 1, BODY_MOON);
  const bool sun = is_body(chart, 0, BODY_SUN) || is_body(chart, 1, BODY_SUN);
  if (moon) return sun ? kSunMoonPeriod : kMoonPeriod;
  if (!sun) return 0.0;
  if (is_body(chart, 0, 1) || is_body(chart, 1, 1)) return kMercuryPeriod;
  if (is_body(chart, 0, 2) || is_body(chart, 1, 2)) return kVenusPeriod;
  return 0.0;
}

// Returns 0 when a place was computed, -2 when it could not be, -1 for a fixed object. In that
// last case position is not touched, so callers fill it with the selected position beforehand and
// treat only -2 as a failure. distance may be null.
int get_approach_object_loc(ChartInfo* chart, double jd, int type, long number, double position[2],
                            double* distance) {
  switch (type) {
    case FOUND_BODY: {
      if (!body_table || number < 0 || number >= BODY_COUNT) return -2;
      get_planet_loc(chart, static_cast<int>(number), jd, position);
      if (distance) *distance = body_table[number].distance;
      return 0;
    }
    case FOUND_ARTIFICIAL_SATELLITE: {
      SatelliteState state{};
      if (compute_satellite_state(chart, jd, nullptr, SAT_ALL, nullptr, &state) != 0) return -2;
      position[0] = state.ra;
      position[1] = state.dec;
      if (distance) *distance = 0.0;
      return 0;
    }
    case FOUND_ASTEROID:
    case FOUND_COMET: {
      double place[2];
      if (get_asteroid_loc(chart, type == FOUND_COMET ? -1 : number, jd, place) != 0) return -2;
      // The offsets are arcseconds on the sky. Declination is corrected first, since its cosine
      // stretches the other: 10 arcseconds at declination 60 become 20 in right ascension,
      // subtracted because that axis is reversed.
      place[1] += chart->astrometry_offsets[1] * angles::RADIANS_PER_ARCSECOND;
      place[0] -= chart->astrometry_offsets[0] * angles::RADIANS_PER_ARCSECOND / std::cos(place[1]);
      position[0] = place[0];
      position[1] = place[1];
      if (distance) *distance = CURRENT_MINOR_BODY.distance;
      return 0;
    }
    default:
      if (distance) *distance = APPROACH_FIXED_DISTANCE;
      return -1;
  }
}

double get_approach_body_radius(int type, long number) {
  switch (type) {
    case FOUND_BODY: return number >= 0 && number < BODY_COUNT ? BODY_RADIUS_M[number] * AU_PER_METRE : 0.0;
    case FOUND_ASTEROID: {
      const double diameter = asteroid_diameter(number);
      if (diameter > 0.0) return diameter * kRadiusAuPerKmDiameter;
      // number plays no part in this fallback: the magnitude is that of the orbit last loaded,
      // which has to be this asteroid's.
      return radius_from_h(current_orbit.abs_magnitude);
    }
    case FOUND_COMET: return current_orbit.kind == 0 ? kCometRadiusAu : radius_from_h(current_orbit.abs_magnitude);
    default: return 0.0;
  }
}

// How far the shadow's edge passes from the Earth's centre, in AU, negative when it covers the
// centre. The line through the near body's inner edge and an edge of the far body is carried on to
// the Earth. With radii 1 and 3, distances 10 and 30 and sep 0.2, s is 2: the penumbra gives 1 +
// 10 x (1 - 3) / 20 = 0, the umbra 1 + 10 x (1 + 3) / 20 = 3.
double shadow_cone_distance(double r1, double r2, double d1, double d2, double sep, int outer) {
  const bool first_near = d1 <= d2;
  const double rn = first_near ? r1 : r2, rf = first_near ? r2 : r1;
  const double dn = first_near ? d1 : d2, df = first_near ? d2 : d1;
  const double s = sep * dn;
  return (s - rn) + dn * (s - rn + (outer ? -rf : rf)) / (df - dn);
}

// Treats the relative motion as a straight line on a flat patch of sky, jumps to its time of least
// distance and repeats until a jump is a second or less. Returns 0 then, 1 when the steps or the
// dates run out, -1 without a place or without relative motion. out is filled in each case.
int refine_close_approach(ChartInfo* chart, double jd, double out[APPROACH_RESULT_SIZE]) {
  double t = jd;
  double step = 1.0;
  int steps = 0;
  double separation = 0.0, second[2] = {0.0, 0.0}, distances[2] = {0.0, 0.0};
  int result = 0;
  while (std::fabs(step) > kOneSecond) {
    double place[2][2], rate[2][2];
    for (int k = 1; k >= 0; --k) {
      const size_t i = static_cast<size_t>(k);
      const int type = chart->selected_kinds[i];
      const long number = chart->selected_numbers[i];
      // The time over which the rate is measured: a satellite's path bends too much within a
      // minute.
      const double delta = type == FOUND_ARTIFICIAL_SATELLITE ? kOneSecond : kOneMinute;
      double p[2] = {chart->selected_positions[i][0], chart->selected_positions[i][1]};
      double q[2] = {p[0], p[1]};
      if (get_approach_object_loc(chart, t, type, number, p, &distances[i]) == -2 ||
          get_approach_object_loc(chart, t + delta, type, number, q, nullptr) == -2) {
        result = -1;
        break;
      }
      // Wrapped so that passing the zero of right ascension does not look like a full turn.
      rate[i][0] = angles::wrap_pi(q[0] - p[0]) / delta;
      rate[i][1] = (q[1] - p[1]) / delta;
      place[i][0] = p[0];
      place[i][1] = p[1];
    }
    if (result) break;
    second[0] = place[1][0];
    second[1] = place[1][1];
    const double c = std::cos(0.5 * (place[0][1] + place[1][1]));
    const double x = angles::wrap_pi(place[1][0] - place[0][0]) * c;
    const double y = place[1][1] - place[0][1];
    const double dra = rate[1][0] - rate[0][0], ddec = rate[1][1] - rate[0][1];
    if (dra == 0.0 && ddec == 0.0) {
      result = -1;
      break;
    }
    const double vx = dra * c, vy = ddec;
    separation = std::sqrt(x * x + y * y);
    // Time since the least distance, negative when it still lies ahead. With x 0.02, vx 0.01 a day
    // and vy 0, step is 2 and t goes back 2 days.
    step = (x * vx + y * vy) / (vx * vx + vy * vy);
    // A step that leaves the dates the theories hold is no approach: the
    // last date reached is kept.
    const double next = t - step;
    if (!std::isfinite(next) || next < APPROACH_EARLIEST_JD || next > APPROACH_LATEST_JD) {
      result = 1;
      break;
    }
    t = next;
    if (++steps >= kRefinementSteps && std::fabs(step) > kOneSecond) {
      result = 1;
      break;
    }
  }
  LAST_REFINED_APPROACH_JD = t;
  out[APPROACH_SEPARATION] = separation;
  out[APPROACH_TIME] = t;
  out[APPROACH_RA] = second[0];
  out[APPROACH_DEC] = second[1];
  out[APPROACH_SECOND_DISTANCE] = distances[1];
  out[APPROACH_FIRST_DISTANCE] = distances[0];
  return result;
}

namespace {

// The pair's places and distances at one time.
struct PairSample {
  double t = 0.0;
  double place[2][2] = {};
  double distance[2] = {};
  double separation = 0.0;  // radians, the true angle between the two
  double relative[3] = {};  // the second's unit vector less the first's
};

bool sample_pair(ChartInfo* chart, double t, PairSample* s) {
  s->t = t;
  double unit[2][3];
  for (size_t k = 0; k < 2; ++k) {
    double* p = s->place[k];
    p[0] = chart->selected_positions[k][0];
    p[1] = chart->selected_positions[k][1];
    if (get_approach_object_loc(chart, t, chart->selected_kinds[k], chart->selected_numbers[k], p, &s->distance[k]) == -2)
      return false;
    ephix::unit_vector(-p[0], p[1], unit[k]);
  }
  double cross[3] = {unit[0][1] * unit[1][2] - unit[0][2] * unit[1][1], unit[0][2] * unit[1][0] - unit[0][0] * unit[1][2],
                     unit[0][0] * unit[1][1] - unit[0][1] * unit[1][0]};
  // atan2 of the cross and dot products stays precise for nearly coincident directions, where an
  // arc cosine loses digits.
  s->separation = std::atan2(std::sqrt(dot(cross, cross)), dot(unit[0], unit[1]));
  for (int i = 0; i < 3; ++i) s->relative[i] = unit[1][i] - unit[0][i];
  return true;
}

void approach_result_of(const PairSample& s, double out[APPROACH_RESULT_SIZE]) {
  out[APPROACH_SEPARATION] = s.separation;
  out[APPROACH_TIME] = s.t;
  out[APPROACH_RA] = s.place[1][0];
  out[APPROACH_DEC] = s.place[1][1];
  out[APPROACH_SECOND_DISTANCE] = s.distance[1];
  out[APPROACH_FIRST_DISTANCE] = s.distance[0];
}

// The scan's steps (days): the shortest, the longest, and how far it looks.
struct ApproachScan {
  double shortest, longest, reach, margin;
};

// The steps follow the speed of the faster object. The last value, margin, is how far past the
// start an approach must lie to count as a later one.
ApproachScan scan_of(ChartInfo* chart) {
  if (has_satellite(chart)) return {kOneSecond, 30.0 * kOneSecond, 3.0, kOneSecond};
  if (is_body(chart, 0, BODY_MOON) || is_body(chart, 1, BODY_MOON)) return {0.02, 0.25, 62.0, kOneMinute};
  // Two slow planets meet again after as much as a lifetime or two.
  return {0.25, 5.0, 200.0 * epochs::DAYS_PER_JULIAN_YEAR, kOneMinute};
}

}  // namespace

// Walks forward from jd until the middle one of three samples is the lowest, then narrows that
// bracket. Returns 0 with out filled, 1 when nothing turns up within the scan's reach, -1 for an
// unusable pair or date, a missing place or an abort.
int find_close_approach_after(ChartInfo* chart, double jd, double out[APPROACH_RESULT_SIZE]) {
  if (!check_approach_pair(chart) || !std::isfinite(jd)) return -1;
  const ApproachScan scan = scan_of(chart);
  const double end = std::min(jd + scan.reach, APPROACH_LATEST_JD);
  PairSample s0, s1, s2;
  if (!sample_pair(chart, jd, &s0) || !sample_pair(chart, jd + scan.shortest, &s1)) return -1;
  // Each step is short enough that the pair's relative motion cannot take
  // the separation to nothing and back within it.
  double step = scan.shortest;
  for (int n = 0; s1.t < end; ++n) {
    if ((n & 255) == 255 && poll_abort(chart)) return -1;
    double moved[3];
    for (int i = 0; i < 3; ++i) moved[i] = s1.relative[i] - s0.relative[i];
    // step still is the time between s0 and s1 here; the next line makes it the time from s1 to
    // s2, and shifting the samples at the loop's end keeps this true.
    const double rate = std::sqrt(dot(moved, moved)) / step;
    // The pair may cover about a quarter of its separation: 0.08 radians at 0.01 a day gives 0.08
    // / 0.04 = 2 days, then held between shortest and longest.
    step = rate > 0.0 ? std::clamp(s1.separation / (4.0 * rate), scan.shortest, scan.longest) : scan.longest;
    if (!sample_pair(chart, s1.t + step, &s2)) return -1;
    // Strict on one side only, so that two equal lowest samples make one bracket, not two or none.
    if (s1.separation < s0.separation && s1.separation <= s2.separation) {
      // A least separation between s0 and s2: the golden section finds it
      // to a second (of the true angle: the refinement's flat measure of
      // RA and Dec differences is good only for small separations).
      double a = s0.t, b = s2.t;
      constexpr double kGolden = 0.6180339887498949;
      PairSample c, d;
      if (!sample_pair(chart, b - kGolden * (b - a), &c) || !sample_pair(chart, a + kGolden * (b - a), &d)) return -1;
      while (b - a > kOneSecond) {
        // The end beyond the worse inner point is dropped. Since 0.618 squared equals 1 - 0.618,
        // the inner point kept already sits where the next round needs one, and a round costs a
        // single new sample. A bracket of 10 days shrinks to a second in 29 rounds.
        if (c.separation < d.separation) {
          b = d.t;
          d = c;
          if (!sample_pair(chart, b - kGolden * (b - a), &c)) return -1;
        } else {
          a = c.t;
          c = d;
          if (!sample_pair(chart, a + kGolden * (b - a), &d)) return -1;
        }
      }
      const PairSample& least = c.separation < d.separation ? c : d;
      // A minimum at or just after jd is passed over, so calling again with the last result moves
      // on to the next approach.
      if (least.t > jd + scan.margin) {
        approach_result_of(least, out);
        LAST_REFINED_APPROACH_JD = least.t;
        return 0;
      }
    }
    s0 = s1;
    s1 = s2;
  }
  return 1;
}

// Takes samples at t = -3, -1, 1 and 3 and puts the coefficients in out, lowest power first. The
// squares 9, 1, 1, 9 give c2 = 4 and c3 = 0, hence 0, 0, 1, 0.
int fit_cubic_4(double s0, double s1, double s2, double s3, double out[4]) {
  // The cubic in u = t / 2 through u = -1.5, -0.5, 0.5, 1.5, then in t.
  const double c2 = (s0 + s3 - s1 - s2) / 4.0;
  const double c3 = (s3 - s0) / 6.0 - (s2 - s1) / 2.0;
  out[0] = (s1 + s2) / 2.0 - c2 / 4.0;
  out[1] = ((s2 - s1) - c3 / 4.0) / 2.0;
  out[2] = c2 / 4.0;
  out[3] = c3 / 8.0;
  return 0;
}

// The result adds 1 when the penumbra touches the Earth and 2 when the umbra does; 0 is a miss.
// With the axis 1.2 from the centre, q about 1, l1 0.55 and l2 -0.01, 1.2 is under 1.55 but not
// under 1.01, so the result is 1.
int classify_shadow_on_earth(const BesselianElements* e) {
  const double x0 = e->poly[BESSEL_ROW_X][0], x1 = e->poly[BESSEL_ROW_X][1];
  const double y0 = e->poly[BESSEL_ROW_Y][0], y1 = e->poly[BESSEL_ROW_Y][1];
  const double speed = x1 * x1 + y1 * y1;
  // Hours from t0 to the axis's least distance from the Earth's centre, by the linear terms only;
  // a motionless axis is judged at t0.
  const double t = speed > 0.0 ? -(x0 * x1 + y0 * y1) / speed : 0.0;
  const double x = x0 + x1 * t, y = y0 + y1 * t;
  const double d = e->poly[BESSEL_ROW_D][0] + e->poly[BESSEL_ROW_D][1] * t;
  const double r2 = x * x + y * y;
  const double m = std::sqrt(r2);
  // The Earth's radius towards the axis; a perfectly central axis meets
  // the equatorial radius.
  const double cos_d = std::cos(d);
  const double q = r2 > 0.0 ? (x * x + (1.0 - kEarthFlattening * cos_d * cos_d) * y * y) / r2 : 1.0;
  const double l1 = e->poly[BESSEL_ROW_L1][0] + e->poly[BESSEL_ROW_L1][1] * t;
  const double l2 = e->poly[BESSEL_ROW_L2][0] + e->poly[BESSEL_ROW_L2][1] * t;
  int kind = 0;
  if (m < std::fabs(l1) + q) kind |= 1;
  if (m < std::fabs(l2) + q) kind |= 2;
  return kind;
}

// Returns 0 with the fitted elements on the chart, else -1. A failure before the fit leaves the
// old elements, one after it frees them, so a caller that wants them back must keep a copy, as
// find_next_approach does.
int compute_approach_elements(ChartInfo* chart, double jd) {
  // The elements give the shadow on the Earth: an observer on another body,
  // or riding a comet or asteroid, sees the pair from elsewhere, and a pair
  // holding his own body has no approach at all.
  if (has_satellite(chart) || chart->home_body != BODY_EARTH || chart->home_object_name[0]) return -1;
  const int32_t geocentric = chart->geocentric;
  // The shadow is reckoned from the Earth's centre, so the places are taken from there; each way
  // out below has to put the flag back.
  chart->geocentric = 1;
  double approach[APPROACH_RESULT_SIZE];
  if (refine_close_approach(chart, jd, approach) != 0) {
    chart->geocentric = geocentric;
    return -1;
  }
  const double radii[2] = {get_approach_body_radius(chart->selected_kinds[0], chart->selected_numbers[0]),
                           get_approach_body_radius(chart->selected_kinds[1], chart->selected_numbers[1])};
  // The value 2 in the flag demands that the umbra reach the Earth; without it the penumbra is
  // enough.
  const int outer = !(chart->eclipse_flag & 2);
  const double reach = shadow_cone_distance(radii[0], radii[1], approach[APPROACH_FIRST_DISTANCE],
                                            approach[APPROACH_SECOND_DISTANCE], approach[APPROACH_SEPARATION], outer);
  // Written as a negated test so that a NaN is refused too.
  if (!(reach <= kEarthRadiusAu)) {
    chart->geocentric = geocentric;
    return -1;
  }
  const bool sun_moon = (is_body(chart, 0, BODY_SUN) && is_body(chart, 1, BODY_MOON)) ||
                        (is_body(chart, 0, BODY_MOON) && is_body(chart, 1, BODY_SUN));
  const double t0 = approach[APPROACH_TIME];

  // Four samples, three hours apart in all, about the closest approach.
  double places[2][4][2], distances[2][4];
  for (size_t k = 0; k < 2; ++k) {
    for (int i = 0; i < 4; ++i) {
      double* place = places[k][i];
      place[0] = chart->selected_positions[k][0];
      place[1] = chart->selected_positions[k][1];
      // The factor 2 * i - 3 gives -3, -1, 1 and 3 hours from t0, the spacing fit_cubic_4 is built
      // for.
      if (get_approach_object_loc(chart, t0 + (2 * i - 3) * kOneHour, chart->selected_kinds[k],
                                  chart->selected_numbers[k], place, &distances[k][i]) == -2) {
        chart->geocentric = geocentric;
        return -1;
      }
    }
  }
  chart->geocentric = geocentric;
  for (auto& object : places) {
    for (auto& place : object) apparent_place(chart, place, nullptr, place, t0);
  }

  double samples[8][4];
  for (int i = 0; i < 4; ++i) {
    const size_t n = distances[0][i] <= distances[1][i] ? 0 : 1;
    const size_t f = 1 - n;
    double near[3], far[3];
    place_vector(places[n][i], distances[n][i], near);
    place_vector(places[f][i], distances[f][i], far);
    const double penumbra = sun_moon ? kMoonPenumbraRadius : radii[n];
    const double umbra = sun_moon ? kMoonUmbraRadius : radii[n];
    double values[8];
    element_samples(near, far, radii[f], penumbra, umbra, t0 + (2 * i - 3) * kOneHour, values);
    for (int row = 0; row < 8; ++row) samples[row][i] = values[row];
  }
  // This angle grows by about 30 degrees between samples and wraps at a full turn: 350 followed by
  // 20 has to become 350 and 380, or the cubic would follow a false jump.
  for (int i = 1; i < 4; ++i)
    samples[BESSEL_ROW_MU][i] = angles::wrap_near(samples[BESSEL_ROW_MU][i], samples[BESSEL_ROW_MU][i - 1]);

  if (!chart->eclipse_elements)
    chart->eclipse_elements = static_cast<BesselianElements*>(MUST_CALLOC(sizeof(BesselianElements)));
  BesselianElements* elements = chart->eclipse_elements;
  for (int row = 0; row < 8; ++row)
    fit_cubic_4(samples[row][0], samples[row][1], samples[row][2], samples[row][3], elements->poly[row]);
  elements->t0 = t0;
  elements->unknown_rows = 0;
  if (classify_shadow_on_earth(elements) == 0) {
    free_elements(chart);
    return -1;
  }
  return 0;
}

// Goes from conjunction to conjunction until one throws a shadow on the Earth, lies more than an
// hour past the chart's time in the search's direction and meets the visibility flag. Returns 0
// with chart->jd moved and the new elements kept; on -1 the date and the elements are as before.
int find_next_approach(ChartInfo* chart, int backwards) {
  double period = get_approach_period(chart);
  // A satellite paired with the Moon still gets a period, so satellites are turned away
  // separately.
  if (period == 0.0 || has_satellite(chart)) return -1;
  if (backwards) period = -period;
  const double from = chart->jd;
  double t = from;
  // Mercury and Venus start from a mean inferior conjunction half a period
  // or more behind the chart's time, in either direction: a refinement
  // from half a period off could end at a superior conjunction instead.
  if (!chart->earth_map_mode) {
    if (std::fabs(period) == kMercuryPeriod) {
      // Counted in periods from the mean conjunction, a time of 0.7 goes to floor(0.2) = 0 and a
      // time of 0.3 to floor(-0.2) = -1; the first refinement starts one period later, at 1 or 0.
      t = kMercuryConjunction + period * std::floor((t - kMercuryConjunction) / period - 0.5);
    } else if (std::fabs(period) == kVenusPeriod) {
      t = kVenusConjunction + period * std::floor((t - kVenusConjunction) / period - 0.5);
    } else {
      t -= period / 2.0;
    }
  }
  const SavedElements saved(chart);
  const double direction = backwards ? -1.0 : 1.0;
  const double span = std::fabs(period);
  if (chart->abort_callback) chart->abort_callback(nullptr);
  while (t >= APPROACH_EARLIEST_JD && t <= APPROACH_LATEST_JD) {
    if (poll_abort(chart)) break;
    const int found = compute_approach_elements(chart, t + period);
    // Read whatever the outcome: a pair whose shadow missed the Earth still tells where its
    // conjunction was.
    double next = LAST_REFINED_APPROACH_JD;
    if (found == 0) {
      const BesselianElements* elements = chart->eclipse_elements;
      // The event the chart already stands at is not the next one.
      bool accepted = direction * (elements->t0 - from) > kOneHour;
      // The value 1 in the flag demands an event seen from the chart's centre. At the maximum
      // there, a negative zeta puts the place on the side of the Earth turned away, and an axis
      // distance above the cone's radius puts it outside the shadow.
      if (accepted && (chart->eclipse_flag & 1)) {
        double c[ECLIPSE_CIRCUMSTANCE_COUNT] = {};
        const double centre[2] = {chart->projection.centre_ra, chart->projection.centre_dec};
        earth_map_place(centre, c);
        solve_eclipse_contact(elements, c, elements->t0, ECLIPSE_MAXIMUM);
        const double limit =
            std::fabs((chart->eclipse_flag & 2) ? c[ECLIPSE_UMBRA_RADIUS] : c[ECLIPSE_PENUMBRA_RADIUS]);
        if (c[ECLIPSE_ZETA] < 0.0 || c[ECLIPSE_AXIS_DISTANCE] > limit) {
          accepted = false;
          free_elements(chart);
        }
      }
      if (accepted) {
        chart->jd = elements->t0;
        return 0;
      }
    }
    // A refinement that did not move on by about a period (or got lost)
    // leaves the search stepping by the period.
    const double moved = direction * (next - t);
    // For the Sun and the Moon a move of about 7.4 to 59 days is accepted. Each round thus
    // advances by more than a quarter of a period, which brings the loop to the end of the dates.
    if (!(moved > 0.25 * span && moved < 2.0 * span)) next = t + period;
    t = next;
  }
  saved.restore(chart);
  return -1;
}
