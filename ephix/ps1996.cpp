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
#include "ephix/file_cache.h"
#include "platform/files/bytes.h"

namespace ephix {

struct Ps1996Series {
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

// What a file holds, read once while its name, size and change time stay
// the same: the bodies' entries, each checked, and the piece bytes.
struct PsEntry {
  int body = 0;
  bool sound = false;  // a damaged entry serves nothing
  int coefficients = 0;
  uint64_t pieces = 0;
  double start = 0.0;
  double length = 0.0;
  uint64_t offset = 0;
};

struct PsFile {
  std::vector<PsEntry> entries;
  std::vector<uint8_t> bytes;
};

bool decode_ps(const std::vector<uint8_t>& bytes, PsFile* out) {
  const uint64_t size = bytes.size();
  const uint8_t* header = bytes.data();
  if (size < PS_HEADER_SIZE || std::memcmp(header, PS_MAGIC, 8) != 0 || get_u16le(header + 8) != PS_VERSION ||
      get_u32le(header + 12) != size)
    return false;
  const uint32_t k = get_u16le(header + 10);
  const uint64_t entries_end = PS_HEADER_SIZE + PS_ENTRY_SIZE * static_cast<uint64_t>(k);
  if (k > 9 || entries_end > size) return false;
  for (uint32_t i = 0; i < k; ++i) {
    const uint8_t* e = header + PS_HEADER_SIZE + PS_ENTRY_SIZE * i;
    PsEntry entry;
    entry.body = get_u16le(e);
    entry.coefficients = get_u16le(e + 2);
    entry.pieces = get_u32le(e + 4);
    entry.start = get_f64le(e + 8);
    entry.length = get_f64le(e + 16);
    entry.offset = get_u32le(e + 24);
    const uint64_t piece_bytes = entry.pieces * 3 * static_cast<uint64_t>(entry.coefficients) * 8;
    entry.sound = entry.coefficients >= 1 && entry.coefficients <= PS_MAX_COEFFICIENTS && entry.pieces != 0 &&
                  std::isfinite(entry.start) && entry.length > 0.0 &&
                  std::isfinite(entry.start + entry.length * static_cast<double>(entry.pieces)) &&
                  entry.offset >= entries_end && entry.offset <= size && piece_bytes <= size - entry.offset;
    out->entries.push_back(entry);
  }
  out->bytes = bytes;
  return true;
}

// The last file read: the precise pass opens a series at every date.
CachedFile<PsFile>& ps_cache() {
  static CachedFile<PsFile> cache;
  return cache;
}

}  // namespace

Ps1996Series* ps1996_open(const char* file, double jd, int body) {
  if (body < 1 || body > 9 || !std::isfinite(jd)) return nullptr;
  const PsFile* f = ps_cache().load(file ? file : "vsop/ps_1996.dat", PS_HEADER_SIZE, PS_MAX_FILE_SIZE, decode_ps);
  if (!f) return nullptr;
  for (const PsEntry& entry : f->entries) {
    if (entry.body != body) continue;
    if (!entry.sound) return nullptr;
    const double end = entry.start + entry.length * static_cast<double>(entry.pieces);
    if (jd < entry.start || jd > end) return nullptr;
    // Only the piece that covers the date is taken: the callers open a
    // series for one evaluation.
    uint64_t piece = static_cast<uint64_t>((jd - entry.start) / entry.length);
    if (piece >= entry.pieces) piece = entry.pieces - 1;  // the last piece's end
    const uint64_t piece_bytes = 3 * static_cast<uint64_t>(entry.coefficients) * 8;
    const uint8_t* raw = f->bytes.data() + entry.offset + piece * piece_bytes;
    auto* series = new (std::nothrow) Ps1996Series;
    if (!series) return nullptr;
    series->body = body;
    series->coefficients = entry.coefficients;
    series->pieces = 1;
    series->start = entry.start + entry.length * static_cast<double>(piece);
    series->length = entry.length;
    series->values.resize(piece_bytes / 8);
    for (size_t j = 0; j < series->values.size(); ++j) {
      series->values[j] = get_f64le(raw + 8 * j);
      if (!std::isfinite(series->values[j])) {
        delete series;
        return nullptr;
      }
    }
    return series;
  }
  return nullptr;
}

bool ps1996_file_found(const char* file) { return ps_cache().found(file ? file : "vsop/ps_1996.dat"); }

bool ps1996_may_hold(const char* file, int body) {
  const PsFile* f = ps_cache().last(file ? file : "vsop/ps_1996.dat");
  if (!f) return true;
  for (const PsEntry& entry : f->entries)
    if (entry.body == body) return true;
  return false;
}

int ps1996_evaluate(double jd, const Ps1996Series* series, double out[3], int /*flags*/) {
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

void ps1996_free(Ps1996Series* series) { delete series; }

}  // namespace ephix
