// The PS-1996 series (ordinals 36, 32 and 64): Chebyshev pieces of a
// body's heliocentric rectangular position, AU, mean equator and equinox of
// J2000, in TD.  "vsop\ps_1996.dat" is made by tools/theory-data (its
// source and fitted error stand in data/README).  Little-endian, read field
// by field:
//   0   8 bytes  "ZPS96CH1"
//   8   u16      version, 1
//   10  u16      body count k, 1..9
//   12  u32      file size
//   16  k entries of 32 bytes:
//         u16 body (1..9), u16 coefficients per coordinate c (1..32),
//         u32 piece count p, f64 TD JD of the first piece's start,
//         f64 piece length in days, u32 offset of the body's pieces, u32 0
//   pieces: p x 3 x c f64, for each piece the coefficients of x, y and z.
// A piece of start s and length h gives at jd, with u = 2 (jd - s) / h - 1,
// sum c_j T_j(u) for each coordinate.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "ephix/ephix.h"
#include "platform/bytes.h"

namespace ephix {

struct PS1996_SERIES {
  int body = 0;
  int coefficients = 0;
  uint32_t pieces = 0;
  double start = 0.0;
  double length = 0.0;
  std::vector<double> values;  // pieces x 3 x coefficients
};

namespace {

constexpr char PS_MAGIC[9] = "ZPS96CH1";
constexpr int PS_VERSION = 1;
constexpr size_t PS_HEADER_SIZE = 16;
constexpr size_t PS_ENTRY_SIZE = 32;
constexpr int PS_MAX_COEFFICIENTS = 32;
// A file of more is not ours: the whole span of nine bodies fits in far less.
constexpr long PS_MAX_FILE_SIZE = 64L * 1024 * 1024;

bool read_at(std::FILE* f, long offset, void* out, size_t size) {
  return std::fseek(f, offset, SEEK_SET) == 0 && std::fread(out, 1, size, f) == size;
}

}  // namespace

PS1996_SERIES* ps1996_open(const char* file, double jd, int body) {
  if (body < 1 || body > 9 || !std::isfinite(jd)) return nullptr;
  std::FILE* f = std::fopen(file ? file : "vsop/ps_1996.dat", "rb");
  if (!f) return nullptr;
  PS1996_SERIES* result = nullptr;
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  uint8_t header[PS_HEADER_SIZE];
  if (size >= static_cast<long>(PS_HEADER_SIZE) && size <= PS_MAX_FILE_SIZE && read_at(f, 0, header, sizeof header) &&
      std::memcmp(header, PS_MAGIC, 8) == 0 && get_u16le(header + 8) == PS_VERSION &&
      get_u32le(header + 12) == static_cast<uint32_t>(size)) {
    uint32_t k = get_u16le(header + 10);
    uint64_t entries_end = PS_HEADER_SIZE + PS_ENTRY_SIZE * static_cast<uint64_t>(k);
    for (uint32_t i = 0; k <= 9 && entries_end <= static_cast<uint64_t>(size) && i < k; ++i) {
      uint8_t e[PS_ENTRY_SIZE];
      if (!read_at(f, static_cast<long>(PS_HEADER_SIZE + PS_ENTRY_SIZE * i), e, sizeof e)) break;
      if (get_u16le(e) != body) continue;
      int c = get_u16le(e + 2);
      uint64_t p = get_u32le(e + 4);
      double start = get_f64le(e + 8);
      double length = get_f64le(e + 16);
      uint64_t offset = get_u32le(e + 24);
      uint64_t bytes = p * 3 * static_cast<uint64_t>(c) * 8;
      if (c < 1 || c > PS_MAX_COEFFICIENTS || p == 0 || !std::isfinite(start) || !(length > 0.0) ||
          !std::isfinite(start + length * static_cast<double>(p)) || offset < entries_end ||
          bytes > static_cast<uint64_t>(size) - offset)
        break;  // a damaged entry: the body is not served
      double end = start + length * static_cast<double>(p);
      if (jd < start || jd > end) break;
      // Only the piece that covers the date is read: the callers open a
      // series for one evaluation.
      uint64_t piece = static_cast<uint64_t>((jd - start) / length);
      if (piece >= p) piece = p - 1;  // the last piece's end
      uint64_t piece_bytes = 3 * static_cast<uint64_t>(c) * 8;
      std::vector<uint8_t> raw(piece_bytes);
      if (!read_at(f, static_cast<long>(offset + piece * piece_bytes), raw.data(), raw.size())) break;
      auto* series = new (std::nothrow) PS1996_SERIES;
      if (!series) break;
      series->body = body;
      series->coefficients = c;
      series->pieces = 1;
      series->start = start + length * static_cast<double>(piece);
      series->length = length;
      series->values.resize(raw.size() / 8);
      bool finite = true;
      for (size_t j = 0; j < series->values.size(); ++j) {
        series->values[j] = get_f64le(raw.data() + 8 * j);
        finite = finite && std::isfinite(series->values[j]);
      }
      if (!finite) {
        delete series;
        break;
      }
      result = series;
      break;
    }
  }
  std::fclose(f);
  return result;
}

int ps1996_evaluate(double jd, const PS1996_SERIES* series, double out[3], int /*flags*/) {
  out[0] = out[1] = out[2] = 0.0;
  if (!series || !std::isfinite(jd)) return -1;
  double offset = (jd - series->start) / series->length;
  if (!(offset >= 0.0) || offset > static_cast<double>(series->pieces)) return 1;
  uint32_t piece = static_cast<uint32_t>(offset);
  if (piece >= series->pieces) piece = series->pieces - 1;  // the last piece's end
  double u = 2.0 * (offset - piece) - 1.0;
  int c = series->coefficients;
  const double* block = series->values.data() + static_cast<size_t>(piece) * 3 * c;
  for (int axis = 0; axis < 3; ++axis) {
    const double* a = block + axis * c;
    // Clenshaw's recurrence.
    double b1 = 0.0, b2 = 0.0;
    for (int j = c - 1; j >= 1; --j) {
      double b0 = 2.0 * u * b1 - b2 + a[j];
      b2 = b1;
      b1 = b0;
    }
    out[axis] = u * b1 - b2 + a[0];
  }
  return 0;
}

void ps1996_free(PS1996_SERIES* series) { delete series; }

}  // namespace ephix
