// Sums of the terms of the trigonometric series four at a time, for a
// processor with 256-bit vectors and fused multiply-add (series_trig's
// cosine, its steps fused): the planetary series (A cos(B + C tau)) and the
// lunar series (A sin x, x a polynomial of the time).  Elsewhere the
// callers sum the terms a pair at a time (series_trig) and these are not
// called.
#pragma once

#include <cstdint>

namespace ephix::series_quads {

// Whether the processor can run the sums below.
bool available();

// The sum of a[i] cos(b[i] + c[i] tau) over the first count / 4 x 4 terms.
double sum_cos(const double* a, const double* b, const double* c, uint32_t count, double tau);

// The same sum for terms whose every argument b[i] + c[i] tau the caller
// knows to lie within series_trig::kLargestReduced: no argument is looked
// at, which the sum above does for every four terms.
double sum_cos_within_reduction(const double* a, const double* b, const double* c, uint32_t count, double tau);

// The same sum over terms stored as triples A, B, C of little-endian
// doubles, 24 bytes a term (the truncated series of the theory buffer), read
// as they lie instead of copied into columns first.
double sum_cos_of_triples(const uint8_t* terms, uint32_t count, double tau);

// The sum of a[i] sin(p[0][i] + p[1][i] t + ... + p[4][i] t^4) over the
// first count / 4 x 4 terms.
double sum_sin_of_quartics(const double* a, const double* const p[5], uint32_t count, double t);

}  // namespace ephix::series_quads
