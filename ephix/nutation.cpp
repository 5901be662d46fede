// The IAU 2000A nutation from its terms of at least 10 microarcseconds
// (ephix/nutation_series.inc, made by tools/nutation-series), for the
// Earth's axes of a site: a fifth of the series' terms, within 0.4 mas of
// the whole of it over 1900-2100.
#include <cmath>
#include <cstddef>

#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "ephix/series_quads.h"
#include "ephix/series_trig.h"

// The four-lane steps of series_trig are instantiated at the end of this
// file, always inlined into the function built for 256-bit vectors; the
// compiler's note on how such a vector would travel between functions built
// without AVX does not apply (see series_trig.h).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace ephix {
namespace {

struct LunisolarTerm {
  double n[5];  // multipliers of l, l', F, D, Omega
  double c[6];  // psi: sin, t sin, cos; eps: cos, t cos, sin (0.1 uas)
};

struct PlanetaryTerm {
  double n[14];
  double c[4];  // psi: sin, cos; eps: sin, cos (0.1 uas)
};

struct ComplementaryTerm {
  double n[5];
  double c[2];  // sin, cos (arcseconds)
};

#include "ephix/nutation_series.inc"

constexpr double kRadiansPerUnit = 1e-7 * angles::RADIANS_PER_ARCSECOND;  // 0.1 microarcsecond

using series_trig::double2;

// The argument of a pair of terms: the multipliers times the arguments.
template <typename Term, size_t M>
[[gnu::always_inline]] inline double2 pair_argument(const Term& a, const Term& b, const double (&args)[M]) {
  double2 x = {0.0, 0.0};
  for (size_t k = 0; k < M; ++k) x += double2{a.n[k], b.n[k]} * args[k];
  return x;
}

// Visits the terms a pair at a time: add(s, c, coefficient) takes the sine
// and cosine of the pair's arguments and coefficient(k), the pair's k-th
// coefficients.  An odd last term is paired with itself and counted once.
// With kQuads (inlined into a function built for 256-bit vectors) the sines
// and cosines of two pairs are taken at once, lane by lane the same.
template <bool kQuads, typename Term, size_t N, size_t M, typename Add>
[[gnu::always_inline]] inline void for_each_pair(const Term (&terms)[N], const double (&args)[M], Add add) {
  size_t i = 0;
  if constexpr (kQuads) {
    using double4 = double __attribute__((vector_size(32)));
    for (; i + 4 <= N; i += 4) {
      const double2 x0 = pair_argument(terms[i], terms[i + 1], args);
      const double2 x1 = pair_argument(terms[i + 2], terms[i + 3], args);
      double2 s0, c0, s1, c1;
      if (series_trig::reducible(x0) && series_trig::reducible(x1)) {
        double4 s, c;
        series_trig::reduced_sin_cos(__builtin_shufflevector(x0, x1, 0, 1, 2, 3), &s, &c);
        s0 = __builtin_shufflevector(s, s, 0, 1);
        c0 = __builtin_shufflevector(c, c, 0, 1);
        s1 = __builtin_shufflevector(s, s, 2, 3);
        c1 = __builtin_shufflevector(c, c, 2, 3);
      } else {
        series_trig::sin_cos(x0, &s0, &c0);
        series_trig::sin_cos(x1, &s1, &c1);
      }
      const Term* t = &terms[i];
      add(s0, c0, [t](int k) { return double2{t[0].c[k], t[1].c[k]}; });
      add(s1, c1, [t](int k) { return double2{t[2].c[k], t[3].c[k]}; });
    }
  }
  for (; i < N; i += 2) {
    const Term& a = terms[i];
    const Term& b = terms[i + 1 < N ? i + 1 : i];
    const double w = i + 1 < N ? 1.0 : 0.0;
    double2 s, c;
    series_trig::sin_cos(pair_argument(a, b, args), &s, &c);
    add(s, c, [&](int k) { return double2{a.c[k], w * b.c[k]}; });
  }
}

template <bool kQuads>
[[gnu::always_inline]] inline ShortNutation nutation_sums(double tt) {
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
  for_each_pair<kQuads>(LUNISOLAR_TERMS, delaunay, [&](double2 s, double2 c, auto coefficient) {
    psi += (coefficient(0) + coefficient(1) * t) * s + coefficient(2) * c;
    eps += (coefficient(3) + coefficient(4) * t) * c + coefficient(5) * s;
  });
  for_each_pair<kQuads>(PLANETARY_TERMS, planetary, [&](double2 s, double2 c, auto coefficient) {
    psi += coefficient(0) * s + coefficient(1) * c;
    eps += coefficient(2) * s + coefficient(3) * c;
  });
  for_each_pair<kQuads>(COMPLEMENTARY_TERMS, delaunay, [&](double2 s, double2 c, auto coefficient) {
    complementary += coefficient(0) * s + coefficient(1) * c;
  });

  ShortNutation result;
  result.dpsi = (psi[0] + psi[1]) * kRadiansPerUnit;
  result.deps = (eps[0] + eps[1]) * kRadiansPerUnit;
  result.complementary = (complementary[0] + complementary[1]) * angles::RADIANS_PER_ARCSECOND;
  return result;
}

// The same sums with the sines and cosines four at a time.
__attribute__((target("avx2"))) ShortNutation nutation_sums_by_quads(double tt) { return nutation_sums<true>(tt); }

}  // namespace

ShortNutation short_nutation(double tt) {
  return series_quads::available() ? nutation_sums_by_quads(tt) : nutation_sums<false>(tt);
}

}  // namespace ephix
