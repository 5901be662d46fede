// VSOP87D: heliocentric ecliptic coordinates of the planets, ecliptic and
// equinox of date, from the whole series in "big_vsop.bin" (ordinal 3) or
// from the truncated series of the theory buffer (ordinal 11).  The file
// layouts stand in ephix/vsop_files.h.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/file_cache.h"
#include "ephix/series_quads.h"
#include "ephix/series_trig.h"
#include "ephix/vsop_files.h"
#include "platform/files/bytes.h"

namespace ephix {

namespace {

// Index of a series in the directory: planet 0..7, coordinate 0..2, power.
int series_index(int planet, int coordinate, int power) { return (planet * 3 + coordinate) * VSOP_POWERS + power; }

// One term of a series, A cos(B + C tau).
struct Term {
  double a, b, c;
};

// The sum of A cos(B + C tau) over the terms begin..count-1 of a series, a
// pair at a time; term(i) gives the i-th term's A, B and C.  The even and
// the odd terms are summed apart and added at the end; an odd last term is
// paired with a term of no amplitude.
template <typename TermAt>
double sum_pairs(TermAt term, uint32_t begin, uint32_t count, double tau) {
  using series_trig::double2;
  double2 sum = {0.0, 0.0};
  for (uint32_t i = begin; i < count; i += 2) {
    const Term t0 = term(i);
    const Term t1 = i + 1 < count ? term(i + 1) : Term{0.0, t0.b, t0.c};
    const double2 x = double2{t0.b, t1.b} + double2{t0.c, t1.c} * tau;
    sum += double2{t0.a, t1.a} * series_trig::cos(x);
  }
  return sum[0] + sum[1];
}

// The header of the truncated buffer is whole and its term table ends before
// the loaded mark.
bool truncated_header_ok(const uint8_t* b, uint32_t* term_offset, uint32_t* term_count) {
  if (std::memcmp(b, VSOP_TRUNCATED_MAGIC, 8) != 0) return false;
  if (get_u16le(b + 8) != VSOP_FILE_VERSION || get_u16le(b + 10) != VSOP_PLANETS || get_u16le(b + 12) != VSOP_POWERS ||
      get_u32le(b + 28) != VSOP_BUFFER_SIZE)
    return false;
  uint32_t offset = get_u32le(b + 20);
  uint32_t count = get_u32le(b + 24);
  if (offset < VSOP_HEADER_SIZE + VSOP_SERIES * 4 || offset > VSOP_LOADED_MARK) return false;
  if (count > (VSOP_LOADED_MARK - offset) / VSOP_TERM_SIZE) return false;
  *term_offset = offset;
  *term_count = count;
  return true;
}

}  // namespace

namespace {

// The whole series of a file: the directory and the term table, each of
// A, B and C in an array of its own, so that the terms of a series are
// loaded several at a time.
struct FullSeries {
  uint32_t first[VSOP_SERIES] = {};
  uint32_t count[VSOP_SERIES] = {};
  // The largest |B| and |C| of each series (infinite when one is not
  // finite): they bound its arguments at a time.
  double largest_b[VSOP_SERIES] = {};
  double largest_c[VSOP_SERIES] = {};
  std::vector<double> a, b, c;
};

// The largest |v[i]| of count values, infinite when one is not finite.
double largest_size(const double* v, uint32_t count) {
  double largest = 0.0;
  for (uint32_t i = 0; i < count; ++i) {
    if (!std::isfinite(v[i])) return HUGE_VAL;
    largest = std::max(largest, std::fabs(v[i]));
  }
  return largest;
}

// Whether every argument B + C tau of series s lies well within the
// cosine's reduction (half its limit: the bound itself is rounded).
bool within_reduction(const FullSeries& series, int s, double tau) {
  return series.largest_b[s] + series.largest_c[s] * std::fabs(tau) < 0.5 * series_trig::kLargestReduced;
}

// sum of A cos(B + C tau) over count terms of 24 bytes; with limit > 0 the
// sum stops at the first term whose |A| weight is below it (the terms stand
// by decreasing |A|).  Where the processor can, the terms are summed four at
// a time (series_quads) as they lie, a few dozen to a partial sum, the last
// few a pair at a time.
double sum_terms(const uint8_t* terms, uint32_t count, double tau, double weight, double limit) {
  if (limit > 0.0) {
    for (uint32_t i = 0; i < count; ++i) {
      if (std::fabs(get_f64le(terms + i * VSOP_TERM_SIZE)) * weight < limit) {
        count = i;
        break;
      }
    }
  }
  const auto term = [terms](uint32_t i) {
    const uint8_t* t = terms + i * VSOP_TERM_SIZE;
    return Term{get_f64le(t), get_f64le(t + 8), get_f64le(t + 16)};
  };
  const uint32_t quad_terms = series_quads::available() ? count / 4 * 4 : 0;
  // 64 terms to a partial sum, the partial sums added in order: the grouping
  // sets the last bits of the sum, which every position depends on.
  constexpr uint32_t kPartialTerms = 64;
  double quad_sum = 0.0;
  for (uint32_t start = 0; start < quad_terms; start += kPartialTerms) {
    const uint32_t n = std::min(kPartialTerms, quad_terms - start);
    quad_sum += series_quads::sum_cos_of_triples(terms + start * VSOP_TERM_SIZE, n, tau);
  }
  return quad_sum + sum_pairs(term, quad_terms, count, tau);
}

// Larger than any whole series; a bigger file is not one.
constexpr size_t kLargestFullFile = 64u << 20;

bool decode_full(const std::vector<uint8_t>& bytes, FullSeries* out) {
  const uint8_t* header = bytes.data();
  const size_t directory_size = VSOP_SERIES * 8;
  if (bytes.size() < VSOP_HEADER_SIZE + directory_size) return false;
  if (std::memcmp(header, VSOP_FULL_MAGIC, 8) != 0 || get_u16le(header + 8) != VSOP_FILE_VERSION ||
      get_u16le(header + 10) != VSOP_PLANETS || get_u16le(header + 12) != VSOP_POWERS)
    return false;
  const uint64_t count = get_u32le(header + 16);
  const uint64_t offset = get_u32le(header + 24);
  if (offset < VSOP_HEADER_SIZE + directory_size || offset + count * VSOP_TERM_SIZE > bytes.size()) return false;
  for (int s = 0; s < VSOP_SERIES; ++s) {
    const uint8_t* entry = header + VSOP_HEADER_SIZE + s * 8;
    const uint64_t first = get_u32le(entry);
    const uint64_t n = get_u32le(entry + 4);
    if (first > count || n > count - first) return false;
    out->first[s] = static_cast<uint32_t>(first);
    out->count[s] = static_cast<uint32_t>(n);
  }
  for (std::vector<double>* column : {&out->a, &out->b, &out->c}) column->resize(count);
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* t = header + offset + i * VSOP_TERM_SIZE;
    out->a[i] = get_f64le(t);
    out->b[i] = get_f64le(t + 8);
    out->c[i] = get_f64le(t + 16);
  }
  for (int s = 0; s < VSOP_SERIES; ++s) {
    out->largest_b[s] = largest_size(out->b.data() + out->first[s], out->count[s]);
    out->largest_c[s] = largest_size(out->c.data() + out->first[s], out->count[s]);
  }
  return true;
}

// The last file read: the precise pass of every planet sums the whole series.
CachedFile<FullSeries>& full_cache() {
  static CachedFile<FullSeries> cache;
  return cache;
}

}  // namespace

double vsop87_truncated(const uint8_t* buffer, int body, int coordinate, double T, double threshold) {
  if (!buffer || body < 1 || body > VSOP_PLANETS || coordinate < 0 || coordinate > 2 || !std::isfinite(T)) return 0.0;
  uint32_t term_offset = 0, term_count = 0;
  if (!truncated_header_ok(buffer, &term_offset, &term_count)) return 0.0;
  double limit = std::isfinite(threshold) && threshold > 0.0 ? threshold * VSOP_THRESHOLD_UNIT : 0.0;
  double tau = T / 10.0;
  double value = 0.0;
  double power = 1.0;
  for (int alpha = 0; alpha < VSOP_POWERS; ++alpha, power *= tau) {
    const uint8_t* entry = buffer + VSOP_HEADER_SIZE + series_index(body - 1, coordinate, alpha) * 4;
    uint32_t first = get_u16le(entry);
    uint32_t count = get_u16le(entry + 2);
    if (first > term_count || count > term_count - first) return 0.0;  // damaged directory
    double weight = std::fabs(power);
    if (limit > 0.0 && weight == 0.0) continue;
    value += power * sum_terms(buffer + term_offset + first * VSOP_TERM_SIZE, count, tau, weight, limit);
  }
  return coordinate == 0 ? angles::wrap_two_pi(value) : value;
}

int vsop87_full(const char* file, int body, double out[3], double T) {
  out[0] = out[1] = out[2] = 0.0;
  if (body < 1 || body > VSOP_PLANETS) return -3;
  const char* path = file ? file : "big_vsop.bin";
  const FullSeries* series = full_cache().load(path, 0, kLargestFullFile, decode_full);
  // A file that is not there (-1) is told apart from one that cannot be
  // used (-2) only when the cache has nothing: every planet of every date
  // comes here.
  if (!series) return ::access(path, R_OK) != 0 ? -1 : -2;
  if (!std::isfinite(T)) return -2;
  const bool quads = series_quads::available();
  double values[3] = {0.0, 0.0, 0.0};
  const double tau = T / 10.0;
  for (int coordinate = 0; coordinate < 3; ++coordinate) {
    double power = 1.0;
    for (int alpha = 0; alpha < VSOP_POWERS; ++alpha, power *= tau) {
      const int s = series_index(body - 1, coordinate, alpha);
      const uint32_t count = series->count[s];
      if (count == 0) continue;
      const double* a = series->a.data() + series->first[s];
      const double* b = series->b.data() + series->first[s];
      const double* c = series->c.data() + series->first[s];
      // Four terms at a time where the processor can, the last few (all of
      // them elsewhere) a pair at a time.
      const uint32_t quad_terms = quads ? count / 4 * 4 : 0;
      // The arguments are looked at only when their bound does not keep
      // them within the reduction (dates thousands of years away).
      double quad_sum = 0.0;
      if (quad_terms > 0)
        quad_sum = within_reduction(*series, s, tau) ? series_quads::sum_cos_within_reduction(a, b, c, quad_terms, tau)
                                                     : series_quads::sum_cos(a, b, c, quad_terms, tau);
      const auto term = [a, b, c](uint32_t i) { return Term{a[i], b[i], c[i]}; };
      values[coordinate] += power * (quad_sum + sum_pairs(term, quad_terms, count, tau));
    }
  }
  out[0] = angles::wrap_two_pi(values[0]);
  out[1] = values[1];
  out[2] = values[2];
  return 0;
}

}  // namespace ephix
