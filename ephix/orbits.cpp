#include "ephix/orbits.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "platform/files/atomic_file.h"

namespace ephix {
namespace {

bool finite_all(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// Stumpff functions c0..c3 of x: the series for |x| <= 0.1, quartered
// arguments brought back by the doubling formulas beyond.
void stumpff(double x, double c[4]) {
  int n = 0;
  while (std::fabs(x) > 0.1 && n < 2000) {
    x *= 0.25;
    ++n;
  }
  double c2 = (1 - x * (1 - x * (1 - x * (1 - x * (1 - x * (1 - x / 182) / 132) / 90) / 56) / 30) / 12) / 2;
  double c3 = (1 - x * (1 - x * (1 - x * (1 - x * (1 - x * (1 - x / 210) / 156) / 110) / 72) / 42) / 20) / 6;
  double c1 = 1 - x * c3;
  double c0 = 1 - x * c2;
  for (; n > 0; --n) {
    c3 = (c2 + c0 * c3) * 0.25;
    c2 = c1 * c1 * 0.5;
    c1 = c0 * c1;
    c0 = 2 * c0 * c0 - 1;
  }
  c[0] = c0;
  c[1] = c1;
  c[2] = c2;
  c[3] = c3;
}

// The real root s of q s + gm s^3 / 6 = d (Barker's equation in the
// universal variable), without cancellation.
double parabolic_root(double q, double gm, double d) {
  const double p = 6.0 * q / gm;  // s^3 + p s - 6 d / gm = 0
  const double k = 2.0 * std::sqrt(p / 3.0);
  const double arg = 3.0 * (6.0 * d / gm) / (p * k);
  return k * std::sinh(std::asinh(arg) / 3.0);
}

uint32_t u32le(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// 0-9, A-Z, a-z as 0..61; -1 otherwise.
int base62(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 36;
  return -1;
}

// The century of a packed year letter: 'I' 18, 'J' 19, 'K' 20; -1 otherwise.
int packed_century(char c) { return c >= 'A' && c <= 'L' ? c - 'A' + 10 : -1; }

void put(char* out, size_t size, const std::string& text) {
  if (!out || size == 0) return;
  const size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// ---------------------------------------------------------------- Kepler's equation

int kepler_position(double q, double e, double gm, double dt, double xy[2], double* r, double velocity[2],
                    int* iterations) {
  xy[0] = xy[1] = 0.0;
  *r = 0.0;
  if (velocity) velocity[0] = velocity[1] = 0.0;
  if (iterations) *iterations = 0;
  if (!finite_all({q, e, gm, dt}) || q <= 0.0 || e < 0.0 || gm <= 0.0) return -1;

  const double alpha = gm * (1.0 - e) / q;  // gm / a
  double d = dt;
  double s_limit = HUGE_VAL;
  if (alpha > 0.0) {
    // Within half a period of the perihelion, where s = (E - 0) / sqrt(alpha).
    const double a = q / (1.0 - e);
    const double period = angles::TWO_PI * std::sqrt(a * a * a / gm);
    if (std::fabs(d) > 0.5 * period) d -= period * std::nearbyint(d / period);
    s_limit = angles::PI / std::sqrt(alpha);
  }
  const bool negative = d < 0.0;
  d = std::fabs(d);

  // dt(s) is odd and increasing (dt/ds = r >= q), so s lies in [0, d / q].
  double lo = 0.0;
  double hi = d / q < s_limit ? d / q : s_limit;
  // Starting values: the conic's own (from the elliptic or hyperbolic mean
  // anomaly) and, near e = 1, the parabola's; the one nearer the root wins.
  double s;
  if (alpha > 0.0) {
    const double n = std::sqrt(alpha * alpha * alpha / gm);
    const double m = n * d;  // mean anomaly 0..pi
    s = (m + e * std::sin(m)) / std::sqrt(alpha);
  } else if (alpha < 0.0) {
    const double n = std::sqrt(-alpha * -alpha * -alpha / gm);
    s = std::asinh(n * d / e) / std::sqrt(-alpha);
  } else {
    s = parabolic_root(q, gm, d);
  }
  if (alpha != 0.0 && std::fabs(1.0 - e) < 0.05) {
    const double p = parabolic_root(q, gm, d);
    double c[4];
    auto residual = [&](double v) {
      stumpff(alpha * v * v, c);
      return std::fabs(q * v * c[1] + gm * v * v * v * c[3] - d);
    };
    const double rs = s > lo && s < hi ? residual(s) : HUGE_VAL;
    const double rp = p > lo && p < hi ? residual(p) : HUGE_VAL;
    if (rp < rs || !std::isfinite(rs)) s = p;
  }
  if (!(s > lo && s < hi)) s = 0.5 * (lo + hi);

  double c[4];
  int step = 0;
  bool converged = d == 0.0;
  if (d == 0.0) s = 0.0;
  for (; !converged && step < 200; ++step) {
    stumpff(alpha * s * s, c);
    const double f = q * s * c[1] + gm * s * s * s * c[3] - d;
    const double fp = q * c[0] + gm * s * s * c[2];
    if (f == 0.0) {
      converged = true;
      break;
    }
    if (f > 0.0) hi = s;
    else lo = s;
    const double newton = f / fp;
    double next = s - newton;
    // A Newton step below the last unit of s ends the search, even where
    // rounding puts it on the bracket's edge.
    if (std::fabs(newton) <= 4e-16 * s) converged = true;
    else if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    if (hi - lo <= 4e-16 * hi) converged = true;
    s = next;
  }
  if (iterations) *iterations = step;
  if (!converged) return -2;
  if (negative) s = -s;

  stumpff(alpha * s * s, c);
  const double g1 = s * c[1];
  const double g2 = s * s * c[2];
  *r = q * c[0] + gm * g2;
  xy[0] = q - gm * g2;
  xy[1] = g1 * std::sqrt(gm * q * (1.0 + e));
  if (velocity) {
    velocity[0] = -gm * g1 / *r;
    velocity[1] = (1.0 - gm * g2 / *r) * std::sqrt(gm * (1.0 + e) / q);
  }
  return 0;
}

int solve_kepler(double e, double mean_anomaly, double* true_anomaly, double* r_over_q, int* iterations) {
  *true_anomaly = 0.0;
  *r_over_q = 0.0;
  if (!std::isfinite(e) || !std::isfinite(mean_anomaly) || e < 0.0) return -1;
  // Units with q = 1 and gm = 1: n = |1 - e|^1.5 (1 for the parabola).
  const double n = e == 1.0 ? 1.0 : std::pow(std::fabs(1.0 - e), 1.5);
  double xy[2], r;
  const int status = kepler_position(1.0, e, 1.0, mean_anomaly / n, xy, &r, nullptr, iterations);
  if (status != 0) return status;
  *true_anomaly = std::atan2(xy[1], xy[0]);
  *r_over_q = r;
  return 0;
}

// ---------------------------------------------------------------- orbit records

int complete_orbit(OrbitElements* o, double gm) {
  std::memset(o->p_vector, 0, reinterpret_cast<char*>(&o->abs_magnitude) - reinterpret_cast<char*>(o->p_vector));
  const double q = o->perihelion_distance, e = o->eccentricity;
  if (!finite_all({q, e, gm, o->inclination, o->arg_perihelion, o->ascending_node}) || q <= 0.0 || e < 0.0 || gm <= 0.0)
    return -1;
  const double cw = std::cos(o->arg_perihelion), sw = std::sin(o->arg_perihelion);
  const double cn = std::cos(o->ascending_node), sn = std::sin(o->ascending_node);
  const double ci = std::cos(o->inclination), si = std::sin(o->inclination);
  o->p_vector[0] = cw * cn - sw * sn * ci;
  o->p_vector[1] = cw * sn + sw * cn * ci;
  o->p_vector[2] = sw * si;
  o->q_vector[0] = -sw * cn - cw * sn * ci;
  o->q_vector[1] = -sw * sn + cw * cn * ci;
  o->q_vector[2] = cw * si;
  o->gm = gm;
  o->semi_latus_rectum = q * (1.0 + e);
  if (e == 1.0) {
    o->semimajor_axis = 0.0;
    o->mean_motion = std::sqrt(gm / (q * q * q));
  } else {
    const double a = q / (1.0 - e);
    o->semimajor_axis = a;
    o->mean_motion = std::sqrt(gm / std::fabs(a * a * a));
    if (e < 1.0) {
      o->period = angles::TWO_PI / o->mean_motion;
      o->aphelion_distance = a * (1.0 + e);
    }
  }
  o->days_per_radian = 1.0 / o->mean_motion;
  return 0;
}

double orbit_position(const OrbitElements* o, double t, double out[3], double velocity[3]) {
  out[0] = out[1] = out[2] = 0.0;
  if (velocity) velocity[0] = velocity[1] = velocity[2] = 0.0;
  if (!(o->gm > 0.0)) return -1.0;
  double xy[2], r, v[2];
  if (kepler_position(o->perihelion_distance, o->eccentricity, o->gm, t - o->perihelion_jd, xy, &r,
                      velocity ? v : nullptr, nullptr) != 0)
    return -1.0;
  for (int k = 0; k < 3; ++k) {
    out[k] = xy[0] * o->p_vector[k] + xy[1] * o->q_vector[k];
    if (velocity) velocity[k] = v[0] * o->p_vector[k] + v[1] * o->q_vector[k];
  }
  return r;
}

// ---------------------------------------------------------------- packed asteroid records

uint32_t pack_semimajor_axis(double a) {
  if (!(a > 0.0) || !std::isfinite(a)) return 0;
  double v;
  if (a <= 21.0) v = a;
  else if (a <= 63.0) v = 21.0 + (a - 21.0) / 4.0;
  else v = 31.5 + 10.5 * (1.0 - 63.0 / a);
  if (!(v < 42.9)) return 0;
  return static_cast<uint32_t>(v * 1e8);
}

double unpack_semimajor_axis(uint32_t p) {
  const double v = p * 1e-8;
  if (p > 3150000000u) {
    const double d = 4.0 - v * (2.0 / 21.0);
    return d > 0.0 ? 63.0 / d : 0.0;
  }
  if (p <= 2100000000u) return v;
  return 4.0 * v - 63.0;
}

int unpack_asteroid_record(const uint8_t record[PACKED_ASTEROID_BYTES], double epoch, OrbitElements* o) {
  uint32_t f[6];
  for (int k = 0; k < 6; ++k) f[k] = u32le(record + 4 * k);
  std::memset(o, 0, offsetof(OrbitElements, abs_magnitude));
  o->central_body = 0;
  const double a = unpack_semimajor_axis(f[1]);
  const double e = f[2] * 1e-8;
  if (!(a > 0.0) || e >= 1.0 || !std::isfinite(epoch)) return -1;
  double m = f[0] * 1e-7;
  if (m > 180.0) m -= 360.0;
  o->perihelion_distance = a * (1.0 - e);
  o->eccentricity = e;
  o->ascending_node = f[3] * 1e-7 * angles::RADIANS_PER_DEGREE;
  o->arg_perihelion = f[4] * 1e-7 * angles::RADIANS_PER_DEGREE;
  o->inclination = f[5] * 1e-7 * angles::RADIANS_PER_DEGREE;
  o->epoch = epoch;
  if (complete_orbit(o, GM_SUN) != 0) {
    std::memset(o, 0, offsetof(OrbitElements, abs_magnitude));
    return -1;
  }
  o->perihelion_jd = epoch - m * angles::RADIANS_PER_DEGREE * o->days_per_radian;
  return 0;
}

// ---------------------------------------------------------------- packed numbers and designations

long unpack_packed_number(const char* p) {
  if (!p) return -1;
  for (int k = 0; k < 5; ++k)
    if (p[k] == '\0') return -1;
  if (p[0] == '~') {
    long value = 0;
    for (int k = 1; k < 5; ++k) {
      const int d = base62(p[k]);
      if (d < 0) return -1;
      value = value * 62 + d;
    }
    return 620000 + value;
  }
  const int lead = base62(p[0]);
  if (lead < 0) return -1;
  long value = lead;
  for (int k = 1; k < 5; ++k) {
    if (!is_digit(p[k])) return -1;
    value = value * 10 + (p[k] - '0');
  }
  return value;
}

int unpack_provisional_designation(const char* p, char* out, size_t size) {
  put(out, size, "");
  if (!p) return 0;
  for (int k = 0; k < 7; ++k)
    if (p[k] == '\0') return 0;
  char buf[32];
  // Survey designations: "PLS2040", "T1S3138" .. "T3S...".
  if (p[2] == 'S' && is_digit(p[3]) && is_digit(p[4]) && is_digit(p[5]) && is_digit(p[6])) {
    const char* survey = nullptr;
    if (p[0] == 'P' && p[1] == 'L') survey = "P-L";
    else if (p[0] == 'T' && p[1] >= '1' && p[1] <= '3') survey = p[1] == '1' ? "T-1" : p[1] == '2' ? "T-2" : "T-3";
    if (!survey) return 0;
    std::snprintf(buf, sizeof buf, "%.4s %s", p + 3, survey);
    put(out, size, buf);
    return static_cast<int>(std::strlen(buf) < size ? std::strlen(buf) : size ? size - 1 : 0);
  }
  const int century = packed_century(p[0]);
  if (century < 0 || !is_digit(p[1]) || !is_digit(p[2]) || !is_upper(p[3]) || p[3] == 'Z') return 0;
  const int tens = base62(p[4]);
  if (tens < 0 || !is_digit(p[5])) return 0;
  const int cycle = tens * 10 + (p[5] - '0');
  std::string text = std::to_string(century) + p[1] + p[2] + ' ' + p[3];
  if (is_upper(p[6]) && p[3] != 'I' && p[6] != 'I') {
    // Asteroid: second letter, then the cycle count.
    text += p[6];
    if (cycle) text += std::to_string(cycle);
  } else if (p[6] == '0' || (p[6] >= 'a' && p[6] <= 'z')) {
    // Comet: the number within the half-month, and a fragment letter.
    if (cycle == 0) return 0;
    text += std::to_string(cycle);
    if (p[6] != '0') {
      text += '-';
      text += static_cast<char>(p[6] - 'a' + 'A');
    }
  } else {
    return 0;
  }
  put(out, size, text);
  return static_cast<int>(text.size() < size ? text.size() : size ? size - 1 : 0);
}

int normalise_comet_designation(const char* name, char* out, size_t size) {
  put(out, size, "");
  if (!name) return 0;
  const std::string s(name, strnlen(name, 200));
  auto done = [&](const std::string& text) {
    put(out, size, text);
    return 1;
  };
  for (size_t at = 0; at < s.size(); ++at) {
    if (at > 0 && s[at - 1] != ' ' && s[at - 1] != '(') continue;
    const char* t = s.c_str() + at;
    // Packed comet "CJ95O010" (eight characters ending a word).
    if (std::strchr("PCDXAI", t[0]) && std::strlen(t) >= 8 && (t[8] == '\0' || t[8] == ' ' || t[8] == ')')) {
      char readable[32];
      if (unpack_provisional_designation(t + 1, readable, sizeof readable) > 0 && t[7] != 0 &&
          (t[7] == '0' || (t[7] >= 'a' && t[7] <= 'z')))
        return done(std::string(1, t[0]) + "/" + readable);
    }
    // Numbered periodic comet "1P/...", "73P-B/...", packed "0001P".
    size_t k = 0;
    while (is_digit(t[k])) ++k;
    if (k > 0 && k <= 6 &&
        (std::toupper(static_cast<unsigned char>(t[k])) == 'P' ||
         std::toupper(static_cast<unsigned char>(t[k])) == 'D' ||
         std::toupper(static_cast<unsigned char>(t[k])) == 'I')) {
      const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(t[k])));
      const char after = t[k + 1];
      const long number = std::strtol(std::string(t, k).c_str(), nullptr, 10);
      std::string text = std::to_string(number) + kind;
      size_t m = k + 1;
      if (after == '-' && is_upper(t[m + 1])) {
        text += '-';
        m += 1;
        while (is_upper(t[m])) text += t[m++];
      }
      if (number > 0 && (t[m] == '/' || t[m] == '\0' || t[m] == ' ' || t[m] == ')')) return done(text);
    }
    // Provisional "C/1995 O1", "P/2008 CL94", "D/1993 F2-A", blanks optional.
    const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
    if (std::strchr("PCDXAI", kind) && t[1] == '/') {
      size_t m = 2;
      while (t[m] == ' ') ++m;
      size_t y = m;
      while (is_digit(t[m])) ++m;
      if (m - y < 3 || m - y > 4) continue;
      const std::string year(t + y, m - y);
      while (t[m] == ' ') ++m;
      if (!is_upper(t[m]) || t[m] == 'Z') continue;
      std::string letters(1, t[m++]);
      if (is_upper(t[m])) letters += t[m++];
      std::string digits;
      while (is_digit(t[m]) && digits.size() < 4) digits += t[m++];
      if (is_digit(t[m])) continue;
      if (letters.size() == 1 && digits.empty()) continue;
      std::string text = std::string(1, kind) + "/" + year + " " + letters + digits;
      if (t[m] == '-' && is_upper(t[m + 1])) {
        text += '-';
        ++m;
        while (is_upper(t[m])) text += t[m++];
      }
      if (t[m] == '\0' || t[m] == ' ' || t[m] == ')' || t[m] == '\r' || t[m] == '\n') return done(text);
    }
  }
  return 0;
}

// ---------------------------------------------------------------- the comets of a year

namespace {

// The nearest a body of the orbit comes to the Sun between the days t1 and
// t2: q when a perihelion passage falls within them (or within 5 days of
// them), else the nearer of the two ends, since between passages the
// distance rises to the aphelion and falls again but never dips.  False
// when the place of an end cannot be had.
bool nearest_to_sun(const OrbitElements& o, double t1, double t2, double* r_min) {
  const double q = o.perihelion_distance, e = o.eccentricity;
  double xy[2], r1 = 0.0, r2 = 0.0;
  if (kepler_position(q, e, GM_SUN, t1 - o.perihelion_jd, xy, &r1, nullptr, nullptr) != 0 ||
      kepler_position(q, e, GM_SUN, t2 - o.perihelion_jd, xy, &r2, nullptr, nullptr) != 0)
    return false;
  constexpr double kMargin = 5.0;
  bool passage = t1 - kMargin <= o.perihelion_jd && o.perihelion_jd <= t2 + kMargin;
  if (!passage && e < 1.0 && o.days_per_radian > 0.0) {
    const double period = angles::TWO_PI * o.days_per_radian;
    const double next = o.perihelion_jd + std::ceil((t1 - kMargin - o.perihelion_jd) / period) * period;
    passage = !(next > t2 + kMargin);
  }
  *r_min = passage ? std::min({q, r1, r2}) : std::min(r1, r2);
  return std::isfinite(*r_min) && *r_min > 0.0;
}

// A magnitude no sample of the year can be brighter than, for a body that
// stays r_min or more from the Sun (its distance from the Earth taken as
// |r - 1|, at least 0.05): the least of each term of the law.  -infinity
// when the law has no such floor (a negative slope).
double faintest_bound(double h, double slope, bool asteroid_law, double r_min) {
  const double delta = r_min < 1.0 ? 0.05 : std::max(r_min - 1.0, 0.05);
  if (asteroid_law) return h + 5.0 * std::log10(r_min) + 5.0 * std::log10(delta);
  if (slope < 0.0) return -HUGE_VAL;
  return h + 5.0 * std::log10(delta) + 2.5 * slope * std::log10(r_min);
}

// A number of the plain form of element files, [blanks][sign]digits[.digits]
// ended by a blank or the end of the text, with at most 15 digits: the
// digits as a whole number (exact in a double) divided by a power of ten
// (exact up to 10^22) is one correctly rounded operation, so *out is what
// strtod gives.  False, with nothing read, for any other form.
bool plain_decimal(const char* text, double* out, const char** after) {
  static const double kPowers[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  int64_t digits = 0;
  int count = 0, decimals = 0;
  bool point = false;
  for (;; ++p) {
    if (*p >= '0' && *p <= '9') {
      if (++count > 15) return false;
      digits = digits * 10 + (*p - '0');
      decimals += point;
    } else if (*p == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (count == 0 || !(*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\0')) return false;
  const double value = static_cast<double>(digits) / kPowers[decimals];
  *out = negative ? -value : value;
  *after = p;
  return true;
}

// The twelve numbers after an element line's name (day, month, year, M, q,
// e, i, omega, Omega, equinox, H, n), each after blanks, as the scanf
// pattern "%lf %d %ld %lf ..." reads them, without its cost for every line
// of a file of thousands.  False when one is missing.
bool read_element_numbers(const char* p, double* day, int* month, long* year, double* m, double* q, double* e,
                          double* i, double* w, double* node, double* equinox, double* h, double* slope) {
  char* end = nullptr;
  auto real = [&](double* out) {
    if (plain_decimal(p, out, &p)) return true;
    *out = std::strtod(p, &end);
    if (end == p) return false;
    p = end;
    return true;
  };
  auto whole = [&](long* out) {
    *out = std::strtol(p, &end, 10);
    if (end == p) return false;
    p = end;
    return true;
  };
  long mon = 0;
  if (!real(day) || !whole(&mon) || !whole(year)) return false;
  *month = static_cast<int>(std::clamp<long>(mon, INT_MIN, INT_MAX));
  for (double* out : {m, q, e, i, w, node, equinox, h, slope})
    if (!real(out)) return false;
  return true;
}

}  // namespace

int select_now_comets(const char* cometg_path, double year, double limit, std::string* selection) {
  std::FILE* in = cometg_path ? std::fopen(cometg_path, "rb") : nullptr;
  if (!in) return -1;
  const double first = year - 0.5, last = year + 0.5;
  const int head = std::snprintf(nullptr, 0, "%lf %lf %lf\n", first, last, limit);
  selection->assign(static_cast<size_t>(std::max(head, 0)) + 1, '\0');
  std::snprintf(selection->data(), selection->size(), "%lf %lf %lf\n", first, last, limit);
  selection->pop_back();
  char line[400];
  long count = 0;
  if (std::fgets(line, sizeof line, in)) count = std::strtol(line, nullptr, 10);
  const double t_first = epochs::epoch_to_jd(first);
  for (long n = 0; n < count && std::fgets(line, sizeof line, in); ++n) {
    const size_t length = std::strlen(line);
    if (length < 43 || line[42] == '@') continue;
    double day = 0, m = 0, q = 0, e = 0, i = 0, w = 0, node = 0, equinox = 0, h = 0, slope = 0;
    int month = 0;
    long y = 0;
    if (!read_element_numbers(line + 42, &day, &month, &y, &m, &q, &e, &i, &w, &node, &equinox, &h, &slope)) continue;
    bool take = h == 0.0 && slope == 0.0;
    if (!take) {
      OrbitElements o{};
      o.perihelion_distance = q;
      o.eccentricity = e;
      if (y < -100000 || y > 100000 || complete_orbit(&o, GM_SUN) != 0) continue;
      const double t0 = static_cast<double>(date_to_day_number(0, month, y, y < 1583 ? 1 : 0)) + day - 0.5;
      const double mm = m > 180.0 ? m - 360.0 : m;
      o.perihelion_jd = t0 - mm * angles::RADIANS_PER_DEGREE * o.days_per_radian;
      const bool asteroid_law = length > 152 && line[152] == 'A';
      // Most comets of the file stay too far from the Sun all the year to
      // reach the limit: the nearest they come shows it without the steps.
      // The bound is never above a step's magnitude, so only comets that no
      // step would take are left out (a small margin covers the rounding).
      // The perihelion distance bounds it without a place; the nearest
      // place of the year, where that is not enough.
      constexpr double kBoundMargin = 1e-6;
      if (faintest_bound(h, slope, asteroid_law, q) > limit + kBoundMargin) continue;
      double r_min = 0.0;
      if (nearest_to_sun(o, t_first, t_first + 5.0 * 73, &r_min) &&
          faintest_bound(h, slope, asteroid_law, r_min) > limit + kBoundMargin)
        continue;
      for (int step = 0; step <= 73 && !take; ++step) {
        double xy[2], r;
        if (kepler_position(q, e, GM_SUN, t_first + 5.0 * step - o.perihelion_jd, xy, &r, nullptr, nullptr) != 0) break;
        const double delta = std::fabs(r - 1.0) > 0.05 ? std::fabs(r - 1.0) : 0.05;
        const double mag =
            asteroid_law ? h + 5.0 * std::log10(r * delta) : h + 5.0 * std::log10(delta) + 2.5 * slope * std::log10(r);
        take = mag <= limit;
      }
    }
    if (!take) continue;
    selection->append(line, length);
    if (line[length - 1] != '\n') selection->push_back('\n');
  }
  std::fclose(in);
  return 0;
}

int write_now_comets(const char* cometg_path, const char* output_path, double year, double limit) {
  std::string selection;
  if (select_now_comets(cometg_path, year, limit, &selection) != 0) return -1;
  // The new selection goes in whole or not at all, through the program's
  // one kind of temporary file (which the sweep of a later start removes
  // when this one is killed half way); it is made again from the element
  // file when it is missing, so the rename does not wait for the disk.
  return platform::write_whole_file(output_path ? output_path : "now_comt.dat", selection, nullptr,
                                    platform::AtomicFile::Sync::kRenameOnly)
             ? 0
             : -2;
}

}  // namespace ephix
