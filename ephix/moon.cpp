// The Moon: the ELP/MPP02 series from its data file (ordinal 14) and the
// short theory of Meeus, Astronomical Algorithms (2nd ed., 1998), chapter 47
// (ordinals 37 to 39).
//
// "vsop\elp82.dat" is made by tools/theory-data from the ELP/MPP02 series
// of J. Chapront and G. Francou (2003) with the constants fitted to DE405,
// truncated for 1800-2200.  Little-endian, read field by field:
//   0   8 bytes  "ZELPMP01"
//   8   u16      version, 1
//   10  u16      series, 12: longitude, latitude, distance, each for the
//                powers t^0 .. t^3 (L0..L3, B0..B3, R0..R3)
//   12  u32      term count n
//   16  u32      offset of the term table, 160
//   20  u32      file size, 160 + 36 n
//   24  5 f64    the mean longitude W1, radians: coefficients of t^0 .. t^4
//   64  12 x (u32 first term, u32 count)
//   160 n terms of 36 bytes: f64 A, f64 phase, f64 rate, then f32 the
//       coefficients of t^2, t^3, t^4 of the argument (radians)
// A series of power k adds t^k sum A sin(argument(t)), t in Julian
// centuries of TD from J2000.0; longitude and latitude terms are
// arcseconds, distance terms km.  Longitude W1 + L and latitude B refer to
// the inertial mean ecliptic of date and the departure point of J2000; the
// Laskar precession polynomials P and Q carry the vector to the ecliptic
// and equinox of J2000.
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/file_cache.h"
#include "ephix/series_quads.h"
#include "ephix/series_trig.h"
#include "platform/files/bytes.h"

namespace ephix {
namespace {

constexpr char ELP_MAGIC[9] = "ZELPMP01";
constexpr int ELP_VERSION = 1;
constexpr int ELP_SERIES = 12;
constexpr int ELP_POWERS = 4;
constexpr size_t ELP_HEADER_SIZE = 160;
constexpr size_t ELP_TERM_SIZE = 36;
// Far above the whole series (35901 terms): a bigger file is not ours.
constexpr uint32_t ELP_MAX_TERMS = 100000;

struct ElpTerm {
  double amplitude;
  double phase[5];
};

struct ElpSeries {
  double w1[5] = {};
  std::vector<ElpTerm> terms;
  // The same terms in columns, the amplitude and each coefficient of the
  // argument's polynomial apart, for the four-lane sums.
  std::vector<double> amplitudes, phases[5];
  uint32_t first[ELP_SERIES] = {};
  uint32_t count[ELP_SERIES] = {};
};

// The last file read: the precise pass asks for the Moon and the Earth at
// every date.
CachedFile<ElpSeries>& elp_cache() {
  static CachedFile<ElpSeries> cache;
  return cache;
}

bool finite_all(const double* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

// Decodes a whole file; false when any field is out of its bounds.
bool decode_elp(const std::vector<uint8_t>& bytes, ElpSeries* out) {
  const uint8_t* b = bytes.data();
  if (bytes.size() < ELP_HEADER_SIZE || std::memcmp(b, ELP_MAGIC, 8) != 0) return false;
  if (get_u16le(b + 8) != ELP_VERSION || get_u16le(b + 10) != ELP_SERIES) return false;
  uint32_t n = get_u32le(b + 12);
  if (n > ELP_MAX_TERMS || get_u32le(b + 16) != ELP_HEADER_SIZE ||
      get_u32le(b + 20) != ELP_HEADER_SIZE + ELP_TERM_SIZE * n || bytes.size() != ELP_HEADER_SIZE + ELP_TERM_SIZE * n)
    return false;
  for (int i = 0; i < 5; ++i) out->w1[i] = get_f64le(b + 24 + 8 * i);
  if (!finite_all(out->w1, 5)) return false;
  uint64_t next = 0;
  for (int s = 0; s < ELP_SERIES; ++s) {
    uint32_t first = get_u32le(b + 64 + 8 * s);
    uint32_t count = get_u32le(b + 68 + 8 * s);
    // The series follow one another without gaps or overlaps.
    if (first != next || count > n - first) return false;
    out->first[s] = first;
    out->count[s] = count;
    next = static_cast<uint64_t>(first) + count;
  }
  if (next != n) return false;
  out->terms.resize(n);
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* t = b + ELP_HEADER_SIZE + ELP_TERM_SIZE * i;
    ElpTerm& term = out->terms[i];
    term.amplitude = get_f64le(t);
    term.phase[0] = get_f64le(t + 8);
    term.phase[1] = get_f64le(t + 16);
    for (int k = 0; k < 3; ++k) term.phase[2 + k] = std::bit_cast<float>(get_u32le(t + 24 + 4 * k));
    if (!std::isfinite(term.amplitude) || !finite_all(term.phase, 5)) return false;
  }
  out->amplitudes.resize(n);
  for (std::vector<double>& column : out->phases) column.resize(n);
  for (uint32_t i = 0; i < n; ++i) {
    out->amplitudes[i] = out->terms[i].amplitude;
    for (int k = 0; k < 5; ++k) out->phases[k][i] = out->terms[i].phase[k];
  }
  return true;
}

// The series of the file, from the cache when the file is unchanged; null
// when it cannot be read or is damaged.
const ElpSeries* load_elp(const char* path) {
  return elp_cache().load(path, ELP_HEADER_SIZE, ELP_HEADER_SIZE + ELP_TERM_SIZE * ELP_MAX_TERMS, decode_elp);
}

double polynomial(const double* c, int n, double t) {
  double v = 0.0;
  for (int i = n - 1; i >= 0; --i) v = v * t + c[i];
  return v;
}

// Sum of the series of one coordinate (0 = L, 1 = B, 2 = R), powers 0..3.
double sum_coordinate(const ElpSeries& s, int coordinate, double t) {
  double total = 0.0;
  double tp = 1.0;
  for (int k = 0; k < ELP_POWERS; ++k, tp *= t) {
    int index = coordinate * ELP_POWERS + k;
    const ElpTerm* terms = s.terms.data() + s.first[index];
    const uint32_t count = s.count[index];
    // Four terms at a time where the processor can, the rest a pair at a
    // time; an odd last one is paired with itself and counted once.
    const uint32_t quad_terms = series_quads::available() ? count / 4 * 4 : 0;
    const uint32_t first = s.first[index];
    const double* phases[5] = {s.phases[0].data() + first, s.phases[1].data() + first, s.phases[2].data() + first,
                               s.phases[3].data() + first, s.phases[4].data() + first};
    const double quad_sum =
        quad_terms > 0 ? series_quads::sum_sin_of_quartics(s.amplitudes.data() + first, phases, quad_terms, t) : 0.0;
    series_trig::double2 sum = {quad_sum, 0.0};
    for (uint32_t i = quad_terms; i < count; i += 2) {
      const ElpTerm& a = terms[i];
      const ElpTerm& b = terms[i + 1 < count ? i + 1 : i];
      const series_trig::double2 x = {polynomial(a.phase, 5, t), polynomial(b.phase, 5, t)};
      series_trig::double2 sine, cosine;
      series_trig::sin_cos(x, &sine, &cosine);
      sum += series_trig::double2{a.amplitude, i + 1 < count ? b.amplitude : 0.0} * sine;
    }
    total += (sum[0] + sum[1]) * tp;
  }
  return total;
}

}  // namespace

int elp82_moon(const char* file, double T, int /*unused1*/, int /*unused2*/, double out[3]) {
  out[0] = out[1] = out[2] = 0.0;
  if (!std::isfinite(T) || std::fabs(T) > 1e4) return -2;
  const ElpSeries* s = load_elp(file ? file : "vsop/elp82.dat");
  if (!s) return -1;
  double v = polynomial(s->w1, 5, T) + sum_coordinate(*s, 0, T) * angles::RADIANS_PER_ARCSECOND;
  double u = sum_coordinate(*s, 1, T) * angles::RADIANS_PER_ARCSECOND;
  double r = sum_coordinate(*s, 2, T);
  double x1 = r * std::cos(v) * std::cos(u);
  double x2 = r * std::sin(v) * std::cos(u);
  double x3 = r * std::sin(u);
  // Laskar's polynomials of the ecliptic's motion, as ELP/MPP02 uses them.
  double p = T * (0.10180391e-4 + T * (0.47020439e-6 + T * (-0.5417367e-9 + T * (-0.2507948e-11 + T * 0.463486e-14))));
  double q =
      T * (-0.113469002e-3 + T * (0.12372674e-6 + T * (0.1265417e-8 + T * (-0.1371808e-11 + T * -0.320334e-14))));
  double root = 1.0 - p * p - q * q;
  if (!(root > 0.0)) return -2;
  double ra = 2.0 * std::sqrt(root);
  double pq = 2.0 * p * q;
  double p2 = 1.0 - 2.0 * p * p;
  double q2 = 1.0 - 2.0 * q * q;
  out[0] = p2 * x1 + pq * x2 + p * ra * x3;
  out[1] = pq * x1 + q2 * x2 - q * ra * x3;
  out[2] = -p * ra * x1 + q * ra * x2 + (p2 + q2 - 1.0) * x3;
  return 0;
}

// ---------------------------------------------------------------- short theory
//
// Meeus, Astronomical Algorithms (2nd ed., 1998), chapter 47: tables 47.A
// (longitude and distance) and 47.B (latitude), typed in as published.
// Columns: multiples of D, M, M', F, then the coefficient of the sine of
// the longitude (1e-6 degree) and of the cosine of the distance (1e-3 km),
// or of the sine of the latitude (1e-6 degree).  Geometric coordinates,
// mean equinox of date; accurate to about 10" in longitude, 4" in latitude.

namespace {

struct LongitudeTerm {
  signed char d, m, mp, f;
  int sigma_l;
  int sigma_r;
};

struct LatitudeTerm {
  signed char d, m, mp, f;
  int sigma_b;
};

constexpr LongitudeTerm TABLE_47A[] = {
    {0, 0, 1, 0, 6288774, -20905355},
    {2, 0, -1, 0, 1274027, -3699111},
    {2, 0, 0, 0, 658314, -2955968},
    {0, 0, 2, 0, 213618, -569925},
    {0, 1, 0, 0, -185116, 48888},
    {0, 0, 0, 2, -114332, -3149},
    {2, 0, -2, 0, 58793, 246158},
    {2, -1, -1, 0, 57066, -152138},
    {2, 0, 1, 0, 53322, -170733},
    {2, -1, 0, 0, 45758, -204586},
    {0, 1, -1, 0, -40923, -129620},
    {1, 0, 0, 0, -34720, 108743},
    {0, 1, 1, 0, -30383, 104755},
    {2, 0, 0, -2, 15327, 10321},
    {0, 0, 1, 2, -12528, 0},
    {0, 0, 1, -2, 10980, 79661},
    {4, 0, -1, 0, 10675, -34782},
    {0, 0, 3, 0, 10034, -23210},
    {4, 0, -2, 0, 8548, -21636},
    {2, 1, -1, 0, -7888, 24208},
    {2, 1, 0, 0, -6766, 30824},
    {1, 0, -1, 0, -5163, -8379},
    {1, 1, 0, 0, 4987, -16675},
    {2, -1, 1, 0, 4036, -12831},
    {2, 0, 2, 0, 3994, -10445},
    {4, 0, 0, 0, 3861, -11650},
    {2, 0, -3, 0, 3665, 14403},
    {0, 1, -2, 0, -2689, -7003},
    {2, 0, -1, 2, -2602, 0},
    {2, -1, -2, 0, 2390, 10056},
    {1, 0, 1, 0, -2348, 6322},
    {2, -2, 0, 0, 2236, -9884},
    {0, 1, 2, 0, -2120, 5751},
    {0, 2, 0, 0, -2069, 0},
    {2, -2, -1, 0, 2048, -4950},
    {2, 0, 1, -2, -1773, 4130},
    {2, 0, 0, 2, -1595, 0},
    {4, -1, -1, 0, 1215, -3958},
    {0, 0, 2, 2, -1110, 0},
    {3, 0, -1, 0, -892, 3258},
    {2, 1, 1, 0, -810, 2616},
    {4, -1, -2, 0, 759, -1897},
    {0, 2, -1, 0, -713, -2117},
    {2, 2, -1, 0, -700, 2354},
    {2, 1, -2, 0, 691, 0},
    {2, -1, 0, -2, 596, 0},
    {4, 0, 1, 0, 549, -1423},
    {0, 0, 4, 0, 537, -1117},
    {4, -1, 0, 0, 520, -1571},
    {1, 0, -2, 0, -487, -1739},
    {2, 1, 0, -2, -399, 0},
    {0, 0, 2, -2, -381, -4421},
    {1, 1, 1, 0, 351, 0},
    {3, 0, -2, 0, -340, 0},
    {4, 0, -3, 0, 330, 0},
    {2, -1, 2, 0, 327, 0},
    {0, 2, 1, 0, -323, 1165},
    {1, 1, -1, 0, 299, 0},
    {2, 0, 3, 0, 294, 0},
    {2, 0, -1, -2, 0, 8752},
};

constexpr LatitudeTerm TABLE_47B[] = {
    {0, 0, 0, 1, 5128122}, {0, 0, 1, 1, 280602},  {0, 0, 1, -1, 277693}, {2, 0, 0, -1, 173237}, {2, 0, -1, 1, 55413},
    {2, 0, -1, -1, 46271}, {2, 0, 0, 1, 32573},   {0, 0, 2, 1, 17198},   {2, 0, 1, -1, 9266},   {0, 0, 2, -1, 8822},
    {2, -1, 0, -1, 8216},  {2, 0, -2, -1, 4324},  {2, 0, 1, 1, 4200},    {2, 1, 0, -1, -3359},  {2, -1, -1, 1, 2463},
    {2, -1, 0, 1, 2211},   {2, -1, -1, -1, 2065}, {0, 1, -1, -1, -1870}, {4, 0, -1, -1, 1828},  {0, 1, 0, 1, -1794},
    {0, 0, 0, 3, -1749},   {0, 1, -1, 1, -1565},  {1, 0, 0, 1, -1491},   {0, 1, 1, 1, -1475},   {0, 1, 1, -1, -1410},
    {0, 1, 0, -1, -1344},  {1, 0, 0, -1, -1335},  {0, 0, 3, 1, 1107},    {4, 0, 0, -1, 1021},   {4, 0, -1, 1, 833},
    {0, 0, 1, -3, 777},    {4, 0, -2, 1, 671},    {2, 0, 0, -3, 607},    {2, 0, 2, -1, 596},    {2, -1, 1, -1, 491},
    {2, 0, -2, 1, -451},   {0, 0, 3, -1, 439},    {2, 0, 2, 1, 422},     {2, 0, -3, -1, 421},   {2, 1, -1, 1, -366},
    {2, 1, 0, 1, -351},    {4, 0, 0, 1, 331},     {2, -1, 1, 1, 315},    {2, -2, 0, -1, 302},   {0, 0, 1, 3, -283},
    {2, 1, 1, -1, -229},   {1, 1, 0, -1, 223},    {1, 1, 0, 1, 223},     {0, 1, -2, -1, -220},  {2, 1, -1, -1, -220},
    {1, 0, 1, 1, -185},    {2, -1, -2, -1, 181},  {0, 1, 2, 1, -177},    {4, 0, -2, -1, 176},   {4, -1, -1, -1, 166},
    {1, 0, 1, -1, -164},   {4, 0, 1, -1, 132},    {1, 0, -1, -1, -119},  {4, -1, 0, -1, 115},   {2, -2, 0, 1, 107},
};

// The slots of MoonArguments::values, radians.
enum { ARG_L = 0, ARG_D, ARG_M, ARG_MP, ARG_F, ARG_A1, ARG_A2, ARG_A3 };

// The factor E of the terms in the Sun's mean anomaly M, once per |M|.
double eccentricity_factor(double T, int m) {
  double e = 1.0 - T * (0.002516 + 0.0000074 * T);
  int k = m < 0 ? -m : m;
  return k == 0 ? 1.0 : (k == 1 ? e : e * e);
}

double term_angle(const MoonArguments* a, int d, int m, int mp, int f) {
  return d * a->values[ARG_D] + m * a->values[ARG_M] + mp * a->values[ARG_MP] + f * a->values[ARG_F];
}

double radians_of(double degrees) { return angles::wrap_360(degrees) * angles::RADIANS_PER_DEGREE; }

// f(term, sine, cosine) for each term of a table in its order, the sines
// and cosines of their arguments two at a time (series_trig).
template <typename Term, size_t N, typename F>
void for_each_term(const MoonArguments* a, const Term (&table)[N], F&& f) {
  for (size_t i = 0; i < N; i += 2) {
    const Term& t0 = table[i];
    const Term& t1 = table[i + 1 < N ? i + 1 : i];
    const series_trig::double2 x = {term_angle(a, t0.d, t0.m, t0.mp, t0.f), term_angle(a, t1.d, t1.m, t1.mp, t1.f)};
    series_trig::double2 sine, cosine;
    series_trig::sin_cos(x, &sine, &cosine);
    f(t0, sine[0], cosine[0]);
    if (i + 1 < N) f(t1, sine[1], cosine[1]);
  }
}

// Table 47.B and the additive terms: the latitude in degrees.
double sum_latitude(const MoonArguments* a) {
  const double* v = a->values;
  double sum = 0.0;
  for_each_term(a, TABLE_47B, [&](const LatitudeTerm& t, double sine, double) {
    sum += t.sigma_b * eccentricity_factor(a->T, t.m) * sine;
  });
  sum += -2235.0 * std::sin(v[ARG_L]) + 382.0 * std::sin(v[ARG_A3]) + 175.0 * std::sin(v[ARG_A1] - v[ARG_F]) +
         175.0 * std::sin(v[ARG_A1] + v[ARG_F]) + 127.0 * std::sin(v[ARG_L] - v[ARG_MP]) -
         115.0 * std::sin(v[ARG_L] + v[ARG_MP]);
  return sum * 1e-6;
}

// Table 47.A and the additive terms: the longitude in degrees and the
// distance in km.
double sum_longitude(const MoonArguments* a, double* distance_km) {
  const double* v = a->values;
  double sum_l = 0.0, sum_r = 0.0;
  for_each_term(a, TABLE_47A, [&](const LongitudeTerm& t, double sine, double cosine) {
    const double e = eccentricity_factor(a->T, t.m);
    sum_l += t.sigma_l * e * sine;
    sum_r += t.sigma_r * e * cosine;
  });
  sum_l += 3958.0 * std::sin(v[ARG_A1]) + 1962.0 * std::sin(v[ARG_L] - v[ARG_F]) + 318.0 * std::sin(v[ARG_A2]);
  *distance_km = 385000.56 + sum_r / 1000.0;
  return angles::wrap_360(v[ARG_L] * angles::DEGREES_PER_RADIAN + sum_l * 1e-6);
}

}  // namespace

void moon_arguments(double T, MoonArguments* arguments) {
  *arguments = MoonArguments{};
  arguments->T = T;
  double T2 = T * T, T3 = T2 * T, T4 = T3 * T;
  double* v = arguments->values;
  // Mean longitude, mean elongation, the Sun's and the Moon's mean
  // anomalies and the argument of latitude (47.1 to 47.5), degrees.
  v[ARG_L] = radians_of(218.3164477 + 481267.88123421 * T - 0.0015786 * T2 + T3 / 538841.0 - T4 / 65194000.0);
  v[ARG_D] = radians_of(297.8501921 + 445267.1114034 * T - 0.0018819 * T2 + T3 / 545868.0 - T4 / 113065000.0);
  v[ARG_M] = radians_of(357.5291092 + 35999.0502909 * T - 0.0001536 * T2 + T3 / 24490000.0);
  v[ARG_MP] = radians_of(134.9633964 + 477198.8675055 * T + 0.0087414 * T2 + T3 / 69699.0 - T4 / 14712000.0);
  v[ARG_F] = radians_of(93.2720950 + 483202.0175233 * T - 0.0036539 * T2 - T3 / 3526000.0 + T4 / 863310000.0);
  // The arguments of the action of Venus (A1), of Jupiter (A2) and of the
  // Earth's flattening (A3).
  v[ARG_A1] = radians_of(119.75 + 131.849 * T);
  v[ARG_A2] = radians_of(53.09 + 479264.290 * T);
  v[ARG_A3] = radians_of(313.45 + 481266.484 * T);
  arguments->latitude = sum_latitude(arguments);
  arguments->longitude = sum_longitude(arguments, &arguments->distance_km);
}

double moon_latitude(const MoonArguments* a) { return a->latitude; }

double moon_longitude(const MoonArguments* a, double* distance_km) {
  if (distance_km) *distance_km = a->distance_km;
  return a->longitude;
}

}  // namespace ephix
