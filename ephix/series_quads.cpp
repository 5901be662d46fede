// The four-lane sums of series_quads.h.  Every function with 256-bit
// vectors in it is built for the processor's extensions, and the vectors
// never cross a function built without them: a 256-bit vector passed to a
// function built without AVX would travel another way than its caller
// sends it (the kernel below is always inlined into its callers).
#include "ephix/series_quads.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <cmath>

#include "ephix/angles.h"
#include "ephix/series_trig.h"

namespace ephix::series_quads {

#if defined(__x86_64__)
namespace {

// cos x of four arguments, each below series_trig::kLargestReduced in size.
__attribute__((target("avx2,fma"), always_inline)) inline __m256d reduced_cos(__m256d x) {
  const double* k = series_trig::kCosTaylor;
  const __m256d shifter = _mm256_set1_pd(series_trig::kRoundingShifter);
  // x = k pi + r, cos x = (-1)^k cos r (series_trig::reduced_cos).
  const __m256d shifted = _mm256_fmadd_pd(x, _mm256_set1_pd(1.0 / angles::PI), shifter);
  const __m256d multiple = _mm256_sub_pd(shifted, shifter);
  const __m256d r = _mm256_fnmadd_pd(multiple, _mm256_set1_pd(angles::PI_LOW),
                                     _mm256_fnmadd_pd(multiple, _mm256_set1_pd(angles::PI_HIGH), x));
  const __m256d u = _mm256_mul_pd(r, r);
  const __m256d u2 = _mm256_mul_pd(u, u);
  // Estrin's scheme in u^2, as series_trig's.
  __m256d odd = _mm256_fmadd_pd(_mm256_set1_pd(k[10]), u2, _mm256_set1_pd(k[8]));
  odd = _mm256_fmadd_pd(odd, u2, _mm256_set1_pd(k[6]));
  odd = _mm256_fmadd_pd(odd, u2, _mm256_set1_pd(k[4]));
  odd = _mm256_fmadd_pd(odd, u2, _mm256_set1_pd(k[2]));
  __m256d even = _mm256_fmadd_pd(_mm256_set1_pd(k[9]), u2, _mm256_set1_pd(k[7]));
  even = _mm256_fmadd_pd(even, u2, _mm256_set1_pd(k[5]));
  even = _mm256_fmadd_pd(even, u2, _mm256_set1_pd(k[3]));
  even = _mm256_fmadd_pd(even, u2, _mm256_set1_pd(k[1]));
  const __m256d cos_r = _mm256_fmadd_pd(u, _mm256_fmadd_pd(u, odd, even), _mm256_set1_pd(k[0]));
  const __m256i odd_multiple = _mm256_slli_epi64(_mm256_castpd_si256(shifted), 63);
  return _mm256_xor_pd(cos_r, _mm256_castsi256_pd(odd_multiple));
}

// Whether all four arguments can be reduced.
__attribute__((target("avx2,fma"), always_inline)) inline bool reducible(__m256d x) {
  const __m256d inside = _mm256_cmp_pd(_mm256_andnot_pd(_mm256_set1_pd(-0.0), x),
                                       _mm256_set1_pd(series_trig::kLargestReduced), _CMP_LT_OQ);
  return _mm256_movemask_pd(inside) == 0xF;
}

// f of each of four arguments, from the library (an argument beyond the
// reduction: a date far outside the theory).
__attribute__((target("avx2,fma"), always_inline)) inline __m256d library_lanes(__m256d x, double (*f)(double)) {
  alignas(32) double lanes[4];
  _mm256_store_pd(lanes, x);
  for (double& lane : lanes) lane = f(lane);
  return _mm256_load_pd(lanes);
}

__attribute__((target("avx2,fma"), always_inline)) inline double lane_sum(__m256d sum) {
  alignas(32) double lanes[4];
  _mm256_store_pd(lanes, sum);
  return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
}

// cos x of four arguments, reduced here or (an argument beyond the
// reduction: a date far outside the theory) from the library.
__attribute__((target("avx2,fma"), always_inline)) inline __m256d any_cos(__m256d x) {
  return reducible(x) ? reduced_cos(x) : library_lanes(x, [](double v) { return std::cos(v); });
}

// sin x = cos(x - pi/2), the quarter turn taken off in two parts.
__attribute__((target("avx2,fma"), always_inline)) inline __m256d reduced_sin(__m256d x) {
  return reduced_cos(_mm256_sub_pd(_mm256_sub_pd(x, _mm256_set1_pd(angles::PI_HIGH / 2.0)),
                                   _mm256_set1_pd(angles::PI_LOW / 2.0)));
}

__attribute__((target("avx2,fma"), always_inline)) inline __m256d any_sin(__m256d x) {
  return reducible(x) ? reduced_sin(x) : library_lanes(x, [](double v) { return std::sin(v); });
}

// Four terms of A, B, C triples are twelve doubles in three vectors:
//   l0 = a0 b0 c0 a1, l1 = b1 c1 a2 b2, l2 = c2 a3 b3 c3,
// taken apart into the columns a, b and c by halves and lanes.
__attribute__((target("avx2,fma"), always_inline)) inline void load_triples(const uint8_t* terms, __m256d* a,
                                                                           __m256d* b, __m256d* c) {
  const double* t = reinterpret_cast<const double*>(terms);
  const __m256d l0 = _mm256_loadu_pd(t), l1 = _mm256_loadu_pd(t + 4), l2 = _mm256_loadu_pd(t + 8);
  const __m256d ab = _mm256_blend_pd(l0, l1, 0b1100);       // a0 b0 a2 b2
  const __m256d ca = _mm256_permute2f128_pd(l0, l2, 0x21);  // c0 a1 c2 a3
  const __m256d bc = _mm256_blend_pd(l1, l2, 0b1100);       // b1 c1 b3 c3
  *a = _mm256_blend_pd(ab, ca, 0b1010);                     // a0 a1 a2 a3
  *b = _mm256_shuffle_pd(ab, bc, 0b0101);                   // b0 b1 b2 b3
  *c = _mm256_blend_pd(ca, bc, 0b1010);                     // c0 c1 c2 c3
}

}  // namespace

bool available() {
  static const bool quads = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return quads;
}

// Each sum below runs its terms in two loops, the same sum in the same
// order: the first while every argument reduces, with no call in it, so
// that the compiler keeps the cosine's constants in registers instead of
// loading them again for every four terms; the second, from the first four
// terms with an argument beyond the reduction on, with the library's
// function for such arguments.

__attribute__((target("avx2,fma"))) double sum_cos(const double* a, const double* b, const double* c, uint32_t count,
                                                   double tau) {
  const __m256d taus = _mm256_set1_pd(tau);
  __m256d sum = _mm256_setzero_pd();
  uint32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m256d x = _mm256_fmadd_pd(_mm256_loadu_pd(c + i), taus, _mm256_loadu_pd(b + i));
    if (!reducible(x)) break;
    sum = _mm256_fmadd_pd(_mm256_loadu_pd(a + i), reduced_cos(x), sum);
  }
  for (; i + 4 <= count; i += 4) {
    const __m256d x = _mm256_fmadd_pd(_mm256_loadu_pd(c + i), taus, _mm256_loadu_pd(b + i));
    sum = _mm256_fmadd_pd(_mm256_loadu_pd(a + i), any_cos(x), sum);
  }
  return lane_sum(sum);
}

__attribute__((target("avx2,fma"))) double sum_cos_within_reduction(const double* a, const double* b, const double* c,
                                                                    uint32_t count, double tau) {
  const __m256d taus = _mm256_set1_pd(tau);
  __m256d sum = _mm256_setzero_pd();
  for (uint32_t i = 0; i + 4 <= count; i += 4) {
    const __m256d x = _mm256_fmadd_pd(_mm256_loadu_pd(c + i), taus, _mm256_loadu_pd(b + i));
    sum = _mm256_fmadd_pd(_mm256_loadu_pd(a + i), reduced_cos(x), sum);
  }
  return lane_sum(sum);
}

__attribute__((target("avx2,fma"))) double sum_cos_of_triples(const uint8_t* terms, uint32_t count, double tau) {
  const __m256d taus = _mm256_set1_pd(tau);
  __m256d sum = _mm256_setzero_pd();
  uint32_t i = 0;
  __m256d a, b, c;
  for (; i + 4 <= count; i += 4) {
    load_triples(terms + i * 24, &a, &b, &c);
    const __m256d x = _mm256_fmadd_pd(c, taus, b);
    if (!reducible(x)) break;
    sum = _mm256_fmadd_pd(a, reduced_cos(x), sum);
  }
  for (; i + 4 <= count; i += 4) {
    load_triples(terms + i * 24, &a, &b, &c);
    sum = _mm256_fmadd_pd(a, any_cos(_mm256_fmadd_pd(c, taus, b)), sum);
  }
  return lane_sum(sum);
}

__attribute__((target("avx2,fma"))) double sum_sin_of_quartics(const double* a, const double* const p[5],
                                                               uint32_t count, double t) {
  const __m256d ts = _mm256_set1_pd(t);
  // Horner's scheme, as the pairs' polynomial.
  const auto argument = [&p, ts](uint32_t i) __attribute__((target("avx2,fma"), always_inline)) {
    __m256d x = _mm256_loadu_pd(p[4] + i);
    for (int k = 3; k >= 0; --k) x = _mm256_fmadd_pd(x, ts, _mm256_loadu_pd(p[k] + i));
    return x;
  };
  __m256d sum = _mm256_setzero_pd();
  uint32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m256d x = argument(i);
    if (!reducible(x)) break;
    sum = _mm256_fmadd_pd(_mm256_loadu_pd(a + i), reduced_sin(x), sum);
  }
  for (; i + 4 <= count; i += 4) sum = _mm256_fmadd_pd(_mm256_loadu_pd(a + i), any_sin(argument(i)), sum);
  return lane_sum(sum);
}
#else
bool available() { return false; }
double sum_cos(const double*, const double*, const double*, uint32_t, double) { return 0.0; }
double sum_cos_of_triples(const uint8_t*, uint32_t, double) { return 0.0; }
double sum_cos_within_reduction(const double*, const double*, const double*, uint32_t, double) { return 0.0; }
double sum_sin_of_quartics(const double*, const double* const[5], uint32_t, double) { return 0.0; }
#endif

}  // namespace ephix::series_quads
