// The IAU 2000A nutation from its terms of at least 10 microarcseconds
// (ephix/nutation_series.inc, made by tools/nutation-series), for the
// Earth's axes of a site: a fifth of the series' terms, within 0.4 mas of
// the whole of it over 1900-2100.
#include <cmath>
#include <iterator>

#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "ephix/series_trig.h"

namespace ephix {
namespace {

struct LUNISOLAR_TERM {
  double n[5];  // multipliers of l, l', F, D, Omega
  double c[6];  // psi: sin, t sin, cos; eps: cos, t cos, sin (0.1 uas)
};

struct PLANETARY_TERM {
  double n[14];
  double c[4];  // psi: sin, cos; eps: sin, cos (0.1 uas)
};

struct COMPLEMENTARY_TERM {
  double n[5];
  double c[2];  // sin, cos (arcseconds)
};

#include "ephix/nutation_series.inc"

constexpr double kRadiansPerUnit = 1e-7 * angles::RADIANS_PER_ARCSECOND;  // 0.1 microarcsecond

using series_trig::double2;

// sin and cos of a pair of arguments, by the library beyond the reduced
// range.
void pair_sin_cos(double2 x, double2* s, double2* c) {
  if (series_trig::reducible(x)) {
    series_trig::sin_cos(x, s, c);
  } else {
    *s = double2{std::sin(x[0]), std::sin(x[1])};
    *c = double2{std::cos(x[0]), std::cos(x[1])};
  }
}

template <size_t N, typename TERM>
double2 argument_pair(const TERM* terms, size_t i, size_t count, const double (&args)[N]) {
  double2 x = {0.0, 0.0};
  const TERM& a = terms[i];
  const TERM& b = terms[i + 1 < count ? i + 1 : i];
  for (size_t k = 0; k < N; ++k) x += double2{a.n[k], b.n[k]} * args[k];
  return x;
}

}  // namespace

SHORT_NUTATION short_nutation(double tt) {
  const double t = (tt - epochs::J2000_JD) / 36525.0;
  double delaunay[5];
  for (int i = 0; i < 5; ++i) {
    const double* p = DELAUNAY_POLYNOMIALS[i];
    delaunay[i] = ((((p[4] * t + p[3]) * t + p[2]) * t + p[1]) * t + p[0]) * angles::RADIANS_PER_ARCSECOND;
  }
  double planetary[14];
  for (int i = 0; i < 14; ++i) planetary[i] = PLANETARY_ARGUMENTS[i][0] + PLANETARY_ARGUMENTS[i][1] * t;
  planetary[13] *= t;  // the general precession in longitude

  double2 psi = {0.0, 0.0}, eps = {0.0, 0.0};
  constexpr size_t kLunisolar = std::size(LUNISOLAR_TERMS);
  for (size_t i = 0; i < kLunisolar; i += 2) {
    double2 s, c;
    pair_sin_cos(argument_pair(LUNISOLAR_TERMS, i, kLunisolar, delaunay), &s, &c);
    // An odd last term is paired with itself and counted once.
    const double w = i + 1 < kLunisolar ? 1.0 : 0.0;
    const double* a = LUNISOLAR_TERMS[i].c;
    const double* b = LUNISOLAR_TERMS[i + 1 < kLunisolar ? i + 1 : i].c;
    psi += (double2{a[0], w * b[0]} + double2{a[1], w * b[1]} * t) * s + double2{a[2], w * b[2]} * c;
    eps += (double2{a[3], w * b[3]} + double2{a[4], w * b[4]} * t) * c + double2{a[5], w * b[5]} * s;
  }
  constexpr size_t kPlanetary = std::size(PLANETARY_TERMS);
  for (size_t i = 0; i < kPlanetary; i += 2) {
    double2 s, c;
    pair_sin_cos(argument_pair(PLANETARY_TERMS, i, kPlanetary, planetary), &s, &c);
    const double w = i + 1 < kPlanetary ? 1.0 : 0.0;
    const double* a = PLANETARY_TERMS[i].c;
    const double* b = PLANETARY_TERMS[i + 1 < kPlanetary ? i + 1 : i].c;
    psi += double2{a[0], w * b[0]} * s + double2{a[1], w * b[1]} * c;
    eps += double2{a[2], w * b[2]} * s + double2{a[3], w * b[3]} * c;
  }

  double2 complementary = {0.0, 0.0};
  constexpr size_t kComplementary = std::size(COMPLEMENTARY_TERMS);
  for (size_t i = 0; i < kComplementary; i += 2) {
    double2 s, c;
    pair_sin_cos(argument_pair(COMPLEMENTARY_TERMS, i, kComplementary, delaunay), &s, &c);
    const double w = i + 1 < kComplementary ? 1.0 : 0.0;
    const double* a = COMPLEMENTARY_TERMS[i].c;
    const double* b = COMPLEMENTARY_TERMS[i + 1 < kComplementary ? i + 1 : i].c;
    complementary += double2{a[0], w * b[0]} * s + double2{a[1], w * b[1]} * c;
  }

  SHORT_NUTATION result;
  result.dpsi = (psi[0] + psi[1]) * kRadiansPerUnit;
  result.deps = (eps[0] + eps[1]) * kRadiansPerUnit;
  result.complementary = (complementary[0] + complementary[1]) * angles::RADIANS_PER_ARCSECOND;
  return result;
}

}  // namespace ephix
