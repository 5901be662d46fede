// VSOP87D: heliocentric ecliptic coordinates of the planets, ecliptic and
// equinox of date, from the whole series in "big_vsop.bin" (ordinal 3) or
// from the truncated series of the theory buffer (ordinal 11).  The file
// layouts stand in ephix/vsop_files.h.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/file_cache.h"
#include "ephix/series_trig.h"
#include "ephix/vsop_files.h"
#include "platform/files/bytes.h"

// Four-lane vectors pass only between the inline functions of the sums
// (see series_trig.h); the compiler's note on their calling convention
// without AVX, given at the end of the file, says nothing here.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace ephix {

namespace {

// Index of a series in the directory: planet 0..7, coordinate 0..2, power.
int series_index(int planet, int coordinate, int power) { return (planet * 3 + coordinate) * VSOP_POWERS + power; }

// The terms of count terms of 24 bytes that sum_terms takes: with
// limit > 0 those before the first whose |A| weight is below it (the terms
// stand by decreasing |A|).
uint32_t terms_above(const uint8_t* terms, uint32_t count, double weight, double limit) {
  if (limit > 0.0) {
    for (uint32_t i = 0; i < count; ++i) {
      if (std::fabs(get_f64le(terms + i * VSOP_TERM_SIZE)) * weight < limit) return i;
    }
  }
  return count;
}

// The sum of A cos(B + C tau), the terms taken as many at a time as V has
// lanes; a short last group is filled with terms of no amplitude.  The
// lanes' sums are added pairwise at the end.
// The lanes of V from the terms at t, a term's 24 bytes apart, the item
// `at` bytes into each: the vector made whole from its lanes at once (lanes
// stored one by one and read back as a vector wait for each other).
template <typename V>
__attribute__((always_inline)) inline V term_lanes(const uint8_t* t, size_t at) {
  if constexpr (sizeof(V) == 2 * sizeof(double)) {
    return V{get_f64le(t + at), get_f64le(t + VSOP_TERM_SIZE + at)};
  } else {
    return V{get_f64le(t + at), get_f64le(t + VSOP_TERM_SIZE + at), get_f64le(t + 2 * VSOP_TERM_SIZE + at),
             get_f64le(t + 3 * VSOP_TERM_SIZE + at)};
  }
}

// The sum of A cos(B + C tau), the terms taken as many at a time as V has
// lanes; a short last group is filled with terms of no amplitude.  The
// lanes' sums are added pairwise at the end.
template <typename V>
__attribute__((always_inline)) inline double sum_lanes(const uint8_t* terms, uint32_t count, double tau) {
  constexpr uint32_t kLanes = sizeof(V) / sizeof(double);
  V sum = {};
  uint32_t i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    const uint8_t* t = terms + i * VSOP_TERM_SIZE;
    sum += term_lanes<V>(t, 0) * series_trig::cos(term_lanes<V>(t, 8) + term_lanes<V>(t, 16) * tau);
  }
  if (i < count) {
    // The last terms, copied beside terms of no amplitude.
    uint8_t last[kLanes * VSOP_TERM_SIZE] = {};
    std::memcpy(last, terms + i * VSOP_TERM_SIZE, (count - i) * VSOP_TERM_SIZE);
    sum += term_lanes<V>(last, 0) * series_trig::cos(term_lanes<V>(last, 8) + term_lanes<V>(last, 16) * tau);
  }
  if constexpr (kLanes == 2) return sum[0] + sum[1];
  else return (sum[0] + sum[1]) + (sum[2] + sum[3]);
}

double sum_two_lanes(const uint8_t* terms, uint32_t count, double tau) {
  return sum_lanes<series_trig::double2>(terms, count, tau);
}

// The same four terms at a time, for a processor with 256-bit vectors (no
// fused multiply-add: each term comes out as in the two-lane sum).
__attribute__((target("avx2"))) double sum_four_lanes(const uint8_t* terms, uint32_t count, double tau) {
  return sum_lanes<series_trig::double4>(terms, count, tau);
}

bool has_four_lanes() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}

// sum of A cos(B + C tau) over count terms of 24 bytes; with limit > 0 the
// sum stops at the first term whose |A| weight is below it.  The whole
// series of a planet has thousands of terms, summed four at a time where
// the processor can.
double sum_terms(const uint8_t* terms, uint32_t count, double tau, double weight, double limit) {
  count = terms_above(terms, count, weight, limit);
  return has_four_lanes() ? sum_four_lanes(terms, count, tau) : sum_two_lanes(terms, count, tau);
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

namespace {

// The whole series of a file: the directory and the term table.
struct FullSeries {
  uint32_t first[VSOP_SERIES] = {};
  uint32_t count[VSOP_SERIES] = {};
  std::vector<uint8_t> terms;
};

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
  out->terms.assign(bytes.begin() + static_cast<long>(offset),
                    bytes.begin() + static_cast<long>(offset + count * VSOP_TERM_SIZE));
  return true;
}

// The last file read: the precise pass of every planet sums the whole series.
CachedFile<FullSeries>& full_cache() {
  static CachedFile<FullSeries> cache;
  return cache;
}

}  // namespace

int vsop87_full(const char* file, int body, double out[3], double T) {
  out[0] = out[1] = out[2] = 0.0;
  if (body < 1 || body > VSOP_PLANETS) return -3;
  const char* path = file ? file : "big_vsop.bin";
  const FullSeries* series = full_cache().load(path, 0, kLargestFullFile, decode_full);
  // A file that is not there (-1) is told apart from one that is there but
  // cannot be used (-2) only when the cache has nothing: every planet of
  // every date comes here.
  if (!series) return ::access(path, R_OK) != 0 ? -1 : -2;
  if (!std::isfinite(T)) return -2;
  double values[3] = {0.0, 0.0, 0.0};
  const double tau = T / 10.0;
  for (int c = 0; c < 3; ++c) {
    double power = 1.0;
    for (int alpha = 0; alpha < VSOP_POWERS; ++alpha, power *= tau) {
      const int s = series_index(body - 1, c, alpha);
      if (series->count[s] == 0) continue;
      values[c] += power * sum_terms(series->terms.data() + static_cast<size_t>(series->first[s]) * VSOP_TERM_SIZE,
                                     series->count[s], tau, 1.0, 0.0);
    }
  }
  out[0] = angles::wrap_two_pi(values[0]);
  out[1] = values[1];
  out[2] = values[2];
  return 0;
}

}  // namespace ephix
