// Two-body orbits of comets, asteroids and probes: the orbit record, its
// completion, the position at a date for every kind of conic, the packed
// asteroid records of the element files, the Minor Planet Center's packed
// numbers and designations, the short form of a comet's designation and the
// selection of the comets of a year.
//
// Ordinal  Function
//   12     orbit_position
//   22     complete_orbit
//   25     normalise_comet_designation
//   31     write_now_comets
//   56     unpack_asteroid_record
//
// Kepler's equation is solved in the universal variable s (dt/ds = r) with
// the Stumpff functions c0..c3, so that one solver serves the ellipse, the
// parabola and the hyperbola, and near-parabolic orbits lose no precision
// to the cancellation of E - e sin E: at perihelion, r = q c0(x) + gm s^2
// c2(x), t - T = q s c1(x) + gm s^3 c3(x), x = alpha s^2, alpha = gm (1 -
// e) / q.  Newton steps are kept inside a bracket of the root (bisection
// when a step leaves it); an ellipse's time is first brought within half a
// period of the perihelion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The orbit record shared by the solar-system code and this library, 184
// bytes.  Angles are radians in the ecliptic and equinox of J2000,
// distances AU, times Julian dates of dynamical time.
struct OrbitElements {
  double perihelion_jd;        // T
  double perihelion_distance;  // q
  double eccentricity;         // e
  double inclination;          // i
  double arg_perihelion;       // omega
  double ascending_node;       // Omega
  double epoch;                // of the elements
  // Derived block, filled by complete_orbit (22) or unpack_asteroid_record (56).
  double p_vector[3];        // unit vector towards the perihelion
  double q_vector[3];        // unit vector 90 degrees on in the sense of motion
  double gm;                 // of the central body, AU^3/day^2
  double mean_motion;        // radians a day: sqrt(gm / |a|^3); a parabola sqrt(gm / q^3)
  double semi_latus_rectum;  // q (1 + e)
  double period;             // days; 0 for an open orbit
  double semimajor_axis;     // a; negative for a hyperbola, 0 for a parabola
  double days_per_radian;    // 1 / mean_motion
  double aphelion_distance;  // a (1 + e); 0 for an open orbit
  double abs_magnitude;      // H
  double slope;              // G, or the comet activity n
  int32_t kind;              // 0 comet magnitude law, 1 asteroid H,G law, 2 space probe
  int32_t central_body;      // body number 0..14 the orbit refers to (0 the Sun)
};
static_assert(sizeof(OrbitElements) == 184, "the orbit record is 184 bytes");

namespace ephix {

// k^2: the Sun's gm in AU^3/day^2 (Gaussian gravitational constant squared).
inline constexpr double GM_SUN = 0.00029591220828559115;

// ---------------------------------------------------------------- Kepler's equation

// The place on a conic of perihelion distance q and eccentricity e about a
// body of gm, dt days after the perihelion: xy = the coordinates in the
// orbit's plane (x towards the perihelion), *r the distance, velocity (AU a
// day, may be null) the velocity in the plane.  0; -1 for q <= 0, e < 0,
// gm <= 0 or anything not finite (outputs zero); -2 when the solver did not
// converge.  *iterations (may be null) counts the solver's steps.
int kepler_position(double q, double e, double gm, double dt, double xy[2], double* r, double velocity[2],
                    int* iterations);

// The true anomaly and r/q of the orbit of eccentricity e at the mean
// anomaly M: M = n (t - T) with n = sqrt(gm / |a|^3), for the parabola
// (e = 1) n = sqrt(gm / q^3).  0, or as kepler_position.
int solve_kepler(double e, double mean_anomaly, double* true_anomaly, double* r_over_q, int* iterations);

// ---------------------------------------------------------------- orbit records

// 22: fills the derived block from q, e, i, omega, Omega and gm.  0; -1
// (derived block zero) when q <= 0, e < 0, gm <= 0 or a value is not
// finite.
int complete_orbit(OrbitElements* orbit, double gm);

// 12: out = the position at the TD date t relative to the central body,
// rectangular, ecliptic and equinox of J2000, AU; velocity (AU a day, may be
// null) likewise.  Returns the distance, or -1.0 (out zero) for a record that
// was not completed or cannot be placed.
double orbit_position(const OrbitElements* orbit, double t, double out[3], double velocity[3]);

// ---------------------------------------------------------------- packed asteroid records

// The 24-byte record of the asteroid element files: six unsigned 32-bit
// little-endian integers, M (1e-7 degree, at the file's epoch), the
// compressed semi-major axis (1e-8), e (1e-8), Omega, omega, i (1e-7
// degree).
inline constexpr size_t PACKED_ASTEROID_BYTES = 24;

// The compressed semi-major axis v (v = a to 21 AU, 21 + (a - 21) / 4 to
// 63 AU, 31.5 + 10.5 (1 - 63 / a) beyond, so below 42 for every a), stored
// as trunc(v 1e8); 0 when a is not positive and finite.
uint32_t pack_semimajor_axis(double a);
// Its inverse; 0 for the stored value 0.  Values that no a packs to (v of
// 42 and above) give 0 as well.
double unpack_semimajor_axis(uint32_t packed);

// 56: the record unpacked into orbit for the elements' epoch (a JD of TD):
// T = epoch - M / n (M taken in -180..180 degrees), q = a (1 - e), the
// derived block for the Sun.  H, G and the kind stay as they were; the
// central body becomes the Sun.  0; -1 (the elements and the derived block
// cleared) for a record no orbit has: a of 0 or an eccentricity of 1 or
// more.
int unpack_asteroid_record(const uint8_t record[PACKED_ASTEROID_BYTES], double epoch, OrbitElements* orbit);

// ---------------------------------------------------------------- packed numbers and designations

// The number of a packed five-character asteroid number: "00433" 433,
// "A0001" 100001 (a letter A-Z, a-z counts 10..61 ten-thousands), "~0000"
// 620000 ('~' and four base-62 digits 0-9, A-Z, a-z above 620000).  -1 when
// the text is no packed number.
long unpack_packed_number(const char* packed);

// The readable form of a packed seven-character provisional designation of
// an asteroid ("J95X00A" "1995 XA", "K07Tf8A" "2007 TA418"; the cycle count
// in columns 4-5 runs to 619, a letter in column 4 counting tens from 10)
// or of a comet ("J95O010" "1995 O1", a fragment letter in column 6 "-A"),
// and of the survey designations ("PLS2040" "2040 P-L", "T1S3138" "3138
// T-1").  The length written, 0 (out empty) when the text is none of these;
// out of size 16 or more holds every result.
int unpack_provisional_designation(const char* packed, char* out, size_t size);

// 25: the short designation of a comet, probe or minor body in a name
// ("1P/Halley" "1P", "C/1995 O1 (Hale-Bopp)" "C/1995 O1", "73P-B/Schwassmann-
// Wachmann" "73P-B", "P/2008 CL94 (Lemmon)" "P/2008 CL94", the packed forms
// "CJ95O010" "C/1995 O1" and "0001P" "1P"), prefix letters in capitals and
// one blank between year and letters.  Non-zero when the name holds one
// (out then holds it, cut to size - 1), 0 (out empty) when it does not.
int normalise_comet_designation(const char* name, char* out, size_t size);

// ---------------------------------------------------------------- the comets of a year

// 31: writes the selection file (output_path, replaced whole) of the comets
// of the element file cometg_path that can be brighter than limit at some
// time of the year about `year` (a decimal year): the header "%lf %lf %lf"
// (year - 0.5, year + 0.5, limit), then the chosen lines as they stand.  The
// element file is a count line and element lines (name in columns 0-41, then
// day, month, year, M, q, e, i, omega, Omega, equinox, H, n); a comet counts
// when H + 5 log10 max(|r - 1|, 0.05) + 2.5 n log10 r, the brightest it can
// appear at the distance r from the Sun it has at some 5-day step of the
// year, reaches the limit, and a line without a magnitude (H and n 0) is
// taken.  0; -1 when the element file does not open, -2 when the output
// cannot be written.
int write_now_comets(const char* cometg_path, const char* output_path, double year, double limit);

// The same selection as write_now_comets writes, header and lines, into
// *selection instead of a file, for a caller that joins it with more lines
// before writing anything.  0; -1 when the element file does not open.
int select_now_comets(const char* cometg_path, double year, double limit, std::string* selection);

}  // namespace ephix
