// VSOP87D: heliocentric ecliptic coordinates of the planets, ecliptic and
// equinox of date, from the whole series in "big_vsop.bin" (ordinal 3) or
// from the truncated series of the theory buffer (ordinal 11).  The file
// layouts stand in ephix/vsop_files.h.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/vsop_files.h"
#include "platform/bytes.h"

namespace ephix {

namespace {

// Index of a series in the directory: planet 0..7, coordinate 0..2, power.
int series_index(int planet, int coordinate, int power) { return (planet * 3 + coordinate) * VSOP_POWERS + power; }

// sum of A cos(B + C tau) over count terms of 24 bytes; with limit > 0 the
// sum stops at the first term whose |A| weight is below it (the terms stand
// by decreasing |A|).
double sum_terms(const uint8_t* terms, uint32_t count, double tau, double weight, double limit) {
  double sum = 0.0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* t = terms + i * VSOP_TERM_SIZE;
    double a = get_f64le(t);
    if (limit > 0.0 && std::fabs(a) * weight < limit) break;
    sum += a * std::cos(get_f64le(t + 8) + get_f64le(t + 16) * tau);
  }
  return sum;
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

int vsop87_full(const char* file, int body, double out[3], double T) {
  out[0] = out[1] = out[2] = 0.0;
  if (body < 1 || body > VSOP_PLANETS) return -3;
  std::FILE* f = std::fopen(file ? file : "big_vsop.bin", "rb");
  if (!f) return -1;
  int result = -2;
  uint8_t header[VSOP_HEADER_SIZE];
  uint8_t directory[VSOP_SERIES * 8];
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  std::vector<uint8_t> terms;
  double values[3] = {0.0, 0.0, 0.0};
  double tau = T / 10.0;
  if (size >= static_cast<long>(sizeof header + sizeof directory) && std::fseek(f, 0, SEEK_SET) == 0 &&
      std::fread(header, sizeof header, 1, f) == 1 && std::fread(directory, sizeof directory, 1, f) == 1 &&
      std::memcmp(header, VSOP_FULL_MAGIC, 8) == 0 && get_u16le(header + 8) == VSOP_FILE_VERSION &&
      get_u16le(header + 10) == VSOP_PLANETS && get_u16le(header + 12) == VSOP_POWERS && std::isfinite(T)) {
    uint64_t count = get_u32le(header + 16);
    uint64_t offset = get_u32le(header + 24);
    bool ok =
        offset >= sizeof header + sizeof directory && offset + count * VSOP_TERM_SIZE <= static_cast<uint64_t>(size);
    for (int c = 0; ok && c < 3; ++c) {
      double power = 1.0;
      for (int alpha = 0; ok && alpha < VSOP_POWERS; ++alpha, power *= tau) {
        const uint8_t* entry = directory + series_index(body - 1, c, alpha) * 8;
        uint64_t first = get_u32le(entry);
        uint64_t n = get_u32le(entry + 4);
        if (first > count || n > count - first) {
          ok = false;
          break;
        }
        if (n == 0) continue;
        terms.resize(n * VSOP_TERM_SIZE);
        if (std::fseek(f, static_cast<long>(offset + first * VSOP_TERM_SIZE), SEEK_SET) != 0 ||
            std::fread(terms.data(), terms.size(), 1, f) != 1) {
          ok = false;
          break;
        }
        values[c] += power * sum_terms(terms.data(), static_cast<uint32_t>(n), tau, 1.0, 0.0);
      }
    }
    if (ok) {
      out[0] = angles::wrap_two_pi(values[0]);
      out[1] = values[1];
      out[2] = values[2];
      result = 0;
    }
  }
  std::fclose(f);
  return result;
}

}  // namespace ephix
