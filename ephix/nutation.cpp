// The IAU 2000A nutation from its terms of at least 10 microarcseconds
// (ephix/nutation_series.inc, made by tools/nutation-series), for the
// Earth's axes of a site: a fifth of the series' terms, within 0.4 mas of
// the whole of it over 1900-2100.
#include <cmath>
#include <cstddef>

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

// Visits the terms a pair at a time: add(s, c, coefficient) takes the sine
// and cosine of the pair's arguments and coefficient(k), the pair's k-th
// coefficients.  An odd last term is paired with itself and counted once.
template <typename TERM, size_t N, size_t M, typename ADD>
void for_each_pair(const TERM (&terms)[N], const double (&args)[M], ADD add) {
  for (size_t i = 0; i < N; i += 2) {
    const TERM& a = terms[i];
    const TERM& b = terms[i + 1 < N ? i + 1 : i];
    const double w = i + 1 < N ? 1.0 : 0.0;
    double2 x = {0.0, 0.0};
    for (size_t k = 0; k < M; ++k) x += double2{a.n[k], b.n[k]} * args[k];
    double2 s, c;
    series_trig::sin_cos(x, &s, &c);
    add(s, c, [&](int k) { return double2{a.c[k], w * b.c[k]}; });
  }
}

}  // namespace

SHORT_NUTATION short_nutation(double tt) {
  const double t = (tt - epochs::J2000_JD) / epochs::DAYS_PER_JULIAN_CENTURY;
  double delaunay[5];
  for (int i = 0; i < 5; ++i) {
    const double* p = DELAUNAY_POLYNOMIALS[i];
    delaunay[i] = ((((p[4] * t + p[3]) * t + p[2]) * t + p[1]) * t + p[0]) * angles::RADIANS_PER_ARCSECOND;
  }
  double planetary[14];
  for (int i = 0; i < 14; ++i) planetary[i] = PLANETARY_ARGUMENTS[i][0] + PLANETARY_ARGUMENTS[i][1] * t;
  planetary[13] *= t;  // the general precession in longitude

  double2 psi = {0.0, 0.0}, eps = {0.0, 0.0}, complementary = {0.0, 0.0};
  for_each_pair(LUNISOLAR_TERMS, delaunay, [&](double2 s, double2 c, auto coefficient) {
    psi += (coefficient(0) + coefficient(1) * t) * s + coefficient(2) * c;
    eps += (coefficient(3) + coefficient(4) * t) * c + coefficient(5) * s;
  });
  for_each_pair(PLANETARY_TERMS, planetary, [&](double2 s, double2 c, auto coefficient) {
    psi += coefficient(0) * s + coefficient(1) * c;
    eps += coefficient(2) * s + coefficient(3) * c;
  });
  for_each_pair(COMPLEMENTARY_TERMS, delaunay, [&](double2 s, double2 c, auto coefficient) {
    complementary += coefficient(0) * s + coefficient(1) * c;
  });

  SHORT_NUTATION result;
  result.dpsi = (psi[0] + psi[1]) * kRadiansPerUnit;
  result.deps = (eps[0] + eps[1]) * kRadiansPerUnit;
  result.complementary = (complementary[0] + complementary[1]) * angles::RADIANS_PER_ARCSECOND;
  return result;
}

}  // namespace ephix
