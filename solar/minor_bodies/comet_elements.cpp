/*
 * Turns the text of one element line into an orbit record and gives the brightness of a body on
 * such an orbit. The character at column 42 picks the path through parse_comet_line: '@' names a
 * Horizons table to search by date, anything else begins the numbers of the line itself. Both
 * paths store angles in radians and finish in ephix::complete_orbit with the gm of the line's
 * centre. The "Range: " window is read separately, and parsing does not test it.
 * get_element_magnitude pairs current_orbit with CURRENT_MINOR_BODY, so both must describe the
 * same body before it is called.
 */
#include "solar/minor_bodies/comet_elements.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/files/data_files.h"
#include "engine/runtime/trace.h"
#include "engine/services/moving_bodies.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "solar/positions/body_services.h"

OrbitElements current_orbit = {};

const double MASS_TABLE[MASS_TABLE_SIZE] = {
    1.0,                     // Sun
    1.66e-07,                // Mercury
    2.448e-06,               // Venus
    2.98994e-06,             // Earth
    3.23e-07,                // Mars
    0.0009545020360967271,   // Jupiter
    0.000285878,             // Saturn
    4.365792e-05,            // Uranus
    5.1776e-05,              // Neptune
    8e-09,                   // Pluto
    3.677662976629767e-08,   // Moon
    4.490975818209241e-08,   // Io
    2.4116434568397772e-08,  // Europa
    7.450605801618823e-08,   // Ganymede
    5.409481675129456e-08,   // Callisto
};

double central_body_gm(int body) {
  if (body < 0 || body >= MASS_TABLE_SIZE) return ephix::GM_SUN;
  return ephix::GM_SUN * MASS_TABLE[body];
}

// ---------------------------------------------------------------- magnitudes

namespace {

constexpr double kNoMagnitude = 99.0;

}  // namespace

double get_minor_body_magnitude(const OrbitElements* orbit, const BodyRecord* position) {
  const double H = orbit->abs_magnitude, G = orbit->slope;
  // H and G stay 0 when a line stops before them, so such a line ends here.
  if (H == 0.0 && G == 0.0) return kNoMagnitude;
  const double r = position->r, delta = position->distance;
  // log10 of a zero distance has no value: such a body is given no magnitude.
  if (!(r > 0.0) || !(delta > 0.0) || !std::isfinite(r) || !std::isfinite(delta)) return kNoMagnitude;
  // With H = 5, G = 4, distance 1 and r = 10 this gives 5 + 0 + 10 = 15.
  if (orbit->kind == 0) return H + 5.0 * std::log10(delta) + 2.5 * G * std::log10(r);

  // Without a usable distance in entry 0 both phase functions stay 1, so the body counts as fully
  // lit: H = 10, r = 2, delta = 1 gives about 11.5.
  const double R = body_table ? body_table[0].distance : 0.0;
  double phi1 = 1.0, phi2 = 1.0;
  if (R != 0.0 && std::isfinite(R)) {
    double c = cos_phase_angle(delta, r, R);
    // Rounding can push the cosine just past 1 in size, where acos would return NaN.
    if (c < -1.0) c = -1.0;
    if (c > 1.0) c = 1.0;
    const double alpha = std::acos(c);
    const double t = std::tan(alpha / 2.0);
    if (!std::isfinite(t)) return kNoMagnitude;
    phi1 = std::exp(-3.33 * std::pow(t, 0.63));
    phi2 = std::exp(-1.87 * std::pow(t, 1.22));
  }
  const double light = (1.0 - G) * phi1 + G * phi2;
  // At a phase angle of 180 degrees the tangent is huge but still finite, so the test above
  // passes; both exponentials then fall to 0 and are caught here, before the logarithm.
  if (!(light > 0.0)) return kNoMagnitude;
  return H + 5.0 * std::log10(r * delta) - 2.5 * std::log10(light);
}

double get_element_magnitude() { return get_minor_body_magnitude(&current_orbit, &CURRENT_MINOR_BODY); }

// ---------------------------------------------------------------- element lines

namespace {

// The day number of (day 0, month, year) plus the day, less half a day:
// the JD of the date's 0 h.  Julian calendar before 1583.
double date_jd(double day, int month, long year) {
  if (year < -1000000 || year > 1000000) year = year < 0 ? -1000000 : 1000000;
  // The day is added outside the call so that its fraction survives: 2000 January 1.5 is 2451544 +
  // 1.5 - 0.5 = 2451545.0.
  return static_cast<double>(ephix::date_to_day_number(0, month, year, year < 1583 ? ephix::CALENDAR_JULIAN : 0)) +
         day - 0.5;
}

// The central body after "Center: " from column 42, 0 without one.
int central_body_of(const char* line) {
  if (std::strlen(line) <= 42) return 0;
  const char* c = std::strstr(line + 42, "Center: ");
  if (!c) return 0;
  const long body = std::strtol(c + 8, nullptr, 10);
  // Returning 0 here keeps the stored body number in step with the gm that central_body_gm gives
  // for it.
  if (body < 0 || body >= MASS_TABLE_SIZE) {
    debug_log("Element line centre %ld has no mass; the Sun is used\n", body);
    return 0;
  }
  return static_cast<int>(body);
}

// A number at column `at` of a Horizons line; 0 when there is none.
double horizons_value(const char* line, size_t at) {
  if (std::strlen(line) <= at) return 0.0;
  const double v = std::strtod(line + at, nullptr);
  return std::isfinite(v) ? v : 0.0;
}

}  // namespace

int read_horizons_elements(double jd, double elements[HORIZONS_VALUES], std::FILE* fp) {
  // parse_comet_line ignores the return value and takes a zero JD as "no record", so the array
  // must be cleared before any early return.
  for (int k = 0; k < HORIZONS_VALUES; ++k) elements[k] = 0.0;
  char line[120];
  double step = 0.0;
  int centre = -1;
  bool table = false;
  while (std::fgets(line, sizeof line, fp)) {
    if (std::strncmp(line, "$$SOE", 5) == 0) {
      table = true;
      break;
    }
    // The step is given in minutes and kept in days, the unit of the JDs it is added to.
    if (std::strncmp(line, "Step-size      ", 15) == 0) step = horizons_value(line, 17) / epochs::MINUTES_PER_DAY;
    if (std::strncmp(line, "Center body name:", 17) == 0) {
      if (const char* p = std::strchr(line, '(')) centre = static_cast<int>(std::strtol(p + 1, nullptr, 10));
    }
  }
  if (centre < 0 || !table) return -1;
  double record[HORIZONS_VALUES];
  bool have = false;
  while (std::fgets(line, sizeof line, fp)) {
    if (std::strncmp(line, "$$EOE", 5) == 0) break;
    record[0] = std::strtod(line, nullptr);
    bool whole = std::isfinite(record[0]);
    // Four rows of three values follow each date, at columns 4, 30 and 56. Row 1, k = 2 lands in
    // record[6], the perihelion time.
    for (int row = 0; row < 4 && whole; ++row) {
      if (!std::fgets(line, sizeof line, fp)) {
        whole = false;
        break;
      }
      for (int k = 0; k < 3; ++k) record[1 + 3 * row + k] = horizons_value(line, 4 + 26 * k);
    }
    if (!whole) break;
    // Only a complete record is copied, so a table cut off in the middle of one still yields the
    // record before it.
    std::memcpy(elements, record, sizeof record);
    have = true;
    // With records at 100 and 110 and a step of 10, a jd of 104 stops at the first (105 > 104),
    // and 106 goes on to the second.
    if (record[0] + step / 2.0 > jd) break;
  }
  if (!have) debug_log("Horizons table without element records\n");
  return centre;
}

void b1950_to_j2000_elements(OrbitElements* o) {
  const double W = o->ascending_node + 0.09073202483985779;
  const double S1 = std::sin(0.00011378953311057351);
  const double C = 0.9999999935, S = 0.0001137895;
  // The old inclination is kept because the node formula below still needs it after o->inclination
  // is overwritten. The resulting angles are not reduced to 0..2 pi.
  const double i = o->inclination;
  const double A = S1 * std::sin(W);
  const double B = C * std::sin(i) + S * std::cos(i) * std::cos(W);
  o->arg_perihelion += std::atan2(A, B);
  o->inclination = std::atan2(std::sqrt(A * A + B * B), C * std::cos(i) - S * std::sin(i) * std::cos(W));
  o->ascending_node =
      std::atan2(std::sin(i) * std::sin(W), S * std::cos(i) + C * std::sin(i) * std::cos(W)) - 0.07854011095132257;
}

// Every path returns 0, so a caller has to judge success by the record. It is cleared first, and
// nothing from an earlier orbit remains.
int parse_comet_line(const char* line, OrbitElements* o, double jd) {
  *o = OrbitElements{};
  const size_t length = std::strlen(line);
  if (length <= 42) return 0;
  o->central_body = central_body_of(line);
  const double gm = central_body_gm(o->central_body);
  constexpr double rad = angles::RADIANS_PER_DEGREE;

  if (line[42] == '@') {
    char name[COMET_LINE_SIZE] = "";
    if (std::sscanf(line + 43, "%216s", name) != 1) return 0;
    std::FILE* fp = open_cached(name, "rb");
    if (!fp) {
      debug_log("Horizons table '%s' not found\n", name);
      return 0;
    }
    double h[HORIZONS_VALUES];
    read_horizons_elements(jd, h, fp);
    std::fclose(fp);
    if (h[0] == 0.0) return 0;
    o->perihelion_jd = h[6];
    o->perihelion_distance = h[2];
    o->eccentricity = h[1];
    o->inclination = h[3] * rad;
    o->arg_perihelion = h[5] * rad;
    o->ascending_node = h[4] * rad;
    // The epoch is the date of the chosen record, not jd. Magnitude values and kind are not set on
    // this path and keep their cleared state.
    o->epoch = h[0];
    ephix::complete_orbit(o, gm);
    return 0;
  }

  double day = 0, m = 0, q = 0, e = 0, i = 0, w = 0, node = 0, equinox = 0, H = 0, G = 0;
  int month = 0;
  long year = 0;
  // Ten numbers are expected, and H and G may be absent. A shorter line is only logged and goes on
  // with zeros for the rest.
  if (std::sscanf(line + 42, "%lf %d %ld %lf %lf %lf %lf %lf %lf %lf %lf %lf", &day, &month, &year, &m, &q, &e, &i, &w,
                  &node, &equinox, &H, &G) < 10)
    debug_log("Element line with missing numbers: %.42s\n", line);
  o->kind = 0;
  // The kind letter stands at column 152 of a line longer than that.
  if (length > 152) o->kind = line[152] == 'A' ? 1 : line[152] == 'P' ? 2 : 0;
  if (month < -100000 || month > 100000) month = 1;
  const double t0 = date_jd(day, month, year);
  // The perihelion date is provisional: the line's date is that of the mean anomaly m, and the
  // shift needs days_per_radian, which is known only after complete_orbit.
  o->perihelion_jd = o->epoch = t0;
  o->perihelion_distance = q;
  o->eccentricity = e;
  o->inclination = i * rad;
  o->arg_perihelion = w * rad;
  o->ascending_node = node * rad;
  o->abs_magnitude = H;
  o->slope = G;
  if (equinox > 1949.9 && equinox < 1950.1) b1950_to_j2000_elements(o);
  if (ephix::complete_orbit(o, gm) != 0) debug_log("Element line without an orbit: %.42s\n", line);
  // An anomaly above 180 degrees means the coming perihelion is nearer than the last. For a period
  // of 365.25 days, m = 350 becomes -10 and puts perihelion about 10.1 days after t0.
  const double mm = m > 180.0 ? m - 360.0 : m;
  o->perihelion_jd = t0 - angles::TWO_PI * o->days_per_radian * mm / 360.0;
  return 0;
}

namespace {

// One date of a "Range: " window at p: year, month and day with fraction,
// blanks allowed before each.  *open is set when '*' follows it directly.
bool range_date(const char*& p, double* jd, bool* open) {
  char* end = nullptr;
  const long year = std::strtol(p, &end, 10);
  if (end == p) return false;
  p = end;
  const long month = std::strtol(p, &end, 10);
  if (end == p) return false;
  p = end;
  const double day = std::strtod(p, &end);
  if (end == p || !std::isfinite(day)) return false;
  p = end;
  *open = *p == '*';
  // The star is stepped over so that the next call starts at the second date.
  if (*open) ++p;
  *jd = date_jd(day, month < -100000 || month > 100000 ? 1 : static_cast<int>(month), year);
  return true;
}

}  // namespace

CometLineRange comet_line_range(const char* line) {
  CometLineRange range;
  if (std::strlen(line) <= 150) return range;
  const char* r = std::strstr(line + 150, "Range: ");
  if (!r) return range;
  const char* p = r + 7;
  double date;
  bool open = false;
  if (range_date(p, &date, &open)) {
    // A start marked open must still be written as a full date, since the end is read from where
    // it stops. If the first date cannot be read, the window stays unlimited on both sides.
    if (!open) range.start = date;
    if (range_date(p, &date, &open) && !open) range.end = date;
  }
  return range;
}

// As the start is excluded and the end included, a date shared by two adjoining windows belongs
// only to the earlier one.
int comet_line_in_range(const char* line, double jd) { return comet_line_range(line).holds(jd) ? 1 : 0; }
