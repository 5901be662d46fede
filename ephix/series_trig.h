// Sine and cosine for the terms of the trigonometric series (the planetary
// theory, the nutation): a series of hundreds of terms takes one cosine or
// one sine and cosine per term, which the general functions of the C
// library made the largest cost of a body's position.  These work on two
// arguments at once (a vector of the compiler's, two lanes of the
// processor's vector registers) and have no branch, so that the terms of a
// series are summed a pair at a time.
//
// The argument is reduced by the nearest multiple of pi (or pi/2) in two
// parts, exact for |x| < kLargestReduced, and the result comes from the
// Taylor polynomials on the reduced interval, whose first omitted terms
// stay below 5e-17: within a few units in the last place of the library's
// results.  An argument at or beyond kLargestReduced, an infinity or NaN (a
// date far outside the theories) goes to the library functions.
#pragma once

#include <cmath>
#include <cstdint>

#include "ephix/angles.h"

namespace ephix::series_trig {

using double2 = double __attribute__((vector_size(16)));

// Beyond this the two-part reduction is no longer exact.
inline constexpr double kLargestReduced = 1.0e6;

// 1.5 x 2^52: a double below 2^51 in size added to it is rounded to the
// nearest integer, which the sum's low bits then hold.
inline constexpr double kRoundingShifter = 6755399441055744.0;

// The Taylor coefficients of cos r, (-1)^n / (2n)! for n = 0..10.
inline constexpr double kCosTaylor[11] = {1.0,
                                          -0.5,
                                          1.0 / 24.0,  // not the unit: 1 / 4!
                                          -1.0 / 720.0,
                                          1.0 / 40320.0,
                                          -1.0 / 3628800.0,
                                          1.0 / 479001600.0,
                                          -1.0 / 87178291200.0,
                                          1.0 / 20922789888000.0,
                                          -1.0 / 6402373705728000.0,
                                          1.0 / 2432902008176640000.0};

// The steps below serve two lanes (double2) and, inlined into a function
// built for 256-bit vectors, four (the nutation): each lane takes the same
// operations either way.  V is the vector of doubles, IntsOf<V> the vector
// of 64-bit integers of its size.  The four-lane forms are always inlined
// and never passed between functions, so the compiler's note that a
// 256-bit vector travels another way without AVX does not apply to them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
template <typename V>
using IntsOf = decltype(V{} < V{});
// The integers of two lanes, as the compiler's comparison of two double2
// gives them (their element type differs between compilers).
using int2 = IntsOf<double2>;

// A cast between vectors of one size takes the bits as they are.  (The
// library's bit_cast of a 256-bit vector in a function built for it is
// taken by the undefined-behaviour checker for a load through null.)
template <typename V>
[[gnu::always_inline]] inline IntsOf<V> bits_of(V x) {
  return (IntsOf<V>)x;
}
template <typename V>
[[gnu::always_inline]] inline V doubles_of(IntsOf<V> bits) {
  return (V)bits;
}

// True when both lanes can be reduced here.
inline bool reducible(double2 x) { return std::fabs(x[0]) < kLargestReduced && std::fabs(x[1]) < kLargestReduced; }

// x less the nearest multiple k of a step (pi or pi/2, given by its
// inverse and as a part of 33 significant bits, whose products with k up
// to 2^20 are exact, and the rest); the low bits of k in *low.
template <typename V>
[[gnu::always_inline]] inline V reduce(V x, double inverse, double step_hi, double step_lo, IntsOf<V>* low) {
  // k rounded to the nearest integer (|k| < 2^51) by the sum with
  // 1.5 x 2^52, whose low bits then hold the integer.
  const V shifter = V{} + kRoundingShifter;
  const V shifted = x * inverse + shifter;
  *low = bits_of(shifted);
  const V k = shifted - shifter;
  return (x - k * step_hi) - k * step_lo;
}

// The sign of x turned where the lane's bit 0 of `odd` is set.
template <typename V>
[[gnu::always_inline]] inline V negate_where(V x, IntsOf<V> odd) {
  return doubles_of<V>(bits_of(x) ^ ((odd & 1) << 63));
}

// cos x for |x| < kLargestReduced.  x = k pi + r with |r| <= pi/2,
// cos x = (-1)^k cos r, cos r from its Taylor polynomial up to r^20.
inline double2 reduced_cos(double2 x) {
  int2 low;
  const double2 r = reduce(x, 1.0 / angles::PI, angles::PI_HIGH, angles::PI_LOW, &low);
  const double2 u = r * r;
  // Estrin's scheme in u^2: the two halves of the polynomial are summed in
  // parallel.
  const double2 u2 = u * u;
  const double* k = kCosTaylor;
  const double2 odd = (((k[10] * u2 + k[8]) * u2 + k[6]) * u2 + k[4]) * u2 + k[2];
  const double2 even = (((k[9] * u2 + k[7]) * u2 + k[5]) * u2 + k[3]) * u2 + k[1];
  const double2 c = k[0] + u * (even + u * odd);
  return negate_where(c, low);
}

// sin x and cos x for |x| < kLargestReduced.  x = k pi/2 + r with
// |r| <= pi/4; the quadrant k mod 4 picks the two polynomials (sin r up to
// r^15, cos r up to r^16) and signs them.
template <typename V>
[[gnu::always_inline]] inline void reduced_sin_cos(V x, V* s, V* c) {
  IntsOf<V> low;
  const V r = reduce(x, 2.0 / angles::PI, angles::PI_HIGH / 2.0, angles::PI_LOW / 2.0, &low);
  const V u = r * r;
  const V u2 = u * u;
  const V sin_even = ((-1.0 / 1307674368000.0 * u2 - 1.0 / 39916800.0) * u2 - 1.0 / 5040.0) * u2 - 1.0 / 6.0;
  const V sin_odd = (1.0 / 6227020800.0 * u2 + 1.0 / 362880.0) * u2 + 1.0 / 120.0;
  const V sr = r + r * u * (sin_even + u * sin_odd);
  const double* k = kCosTaylor;
  const V cos_even = ((k[7] * u2 + k[5]) * u2 + k[3]) * u2 + k[1];
  const V cos_odd = ((k[8] * u2 + k[6]) * u2 + k[4]) * u2 + k[2];
  const V cr = k[0] + u * (cos_even + u * cos_odd);
  // Quadrants 1 and 3 swap the two; sin is negative in quadrants 2 and 3,
  // cos in 1 and 2.
  const IntsOf<V> swap = -(low & 1);  // all bits set where odd
  const V sv = doubles_of<V>((bits_of(sr) & ~swap) | (bits_of(cr) & swap));
  const V cv = doubles_of<V>((bits_of(cr) & ~swap) | (bits_of(sr) & swap));
  *s = negate_where(sv, low >> 1);
  *c = negate_where(cv, (low + 1) >> 1);
}

#pragma GCC diagnostic pop

// cos x, and sin x and cos x, of any two arguments: the library's
// functions for a pair that cannot be reduced here.
inline double2 cos(double2 x) { return reducible(x) ? reduced_cos(x) : double2{std::cos(x[0]), std::cos(x[1])}; }

inline void sin_cos(double2 x, double2* s, double2* c) {
  if (reducible(x)) {
    reduced_sin_cos(x, s, c);
  } else {
    *s = double2{std::sin(x[0]), std::sin(x[1])};
    *c = double2{std::cos(x[0]), std::cos(x[1])};
  }
}

}  // namespace ephix::series_trig
