#include "catalogues/catalogue_readers.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "catalogues/lookups.h"
#include "catalogues/regions.h"
#include "catalogues/tycho_record.h"
#include "catalogues/textrec.h"
#include "engine/datafile.h"
#include "ephix/angles.h"
#include "ephix/epochs.h"
#include "platform/bytes.h"

namespace {

// Radians per millisecond of time and per 0.01 arcsecond.
constexpr double kRadiansPerMillisecondOfTime = 7.272205216643039e-08;
constexpr double kRadiansPerCentiArcsecond = 4.84813681109536e-08;

long stream_size(std::FILE* f) {
  struct stat st {};
  if (fstat(fileno(f), &st) != 0) return -1;
  return static_cast<long>(st.st_size);
}

bool read_bytes_at(std::FILE* f, long offset, void* out, size_t n) {
  if (offset < 0 || std::fseek(f, offset, SEEK_SET) != 0) return false;
  return std::fread(out, 1, n, f) == n;
}

// The first and the end entry of a GSC region from the table of a region
// entry file; false for a region outside the table or a damaged table.
bool region_entry_range(std::FILE* f, int region, long entry_bytes, long* first, long* end) {
  if (region < 1 || region > GSC_SMALL_REGION_COUNT) return false;
  uint8_t pair[8];
  if (!read_bytes_at(f, 4L * (region - 1), pair, sizeof pair)) return false;
  *first = get_i32le(pair);
  *end = get_i32le(pair + 4);
  const long size = stream_size(f);
  const long entries = size > REGION_ENTRY_TABLE_BYTES ? (size - REGION_ENTRY_TABLE_BYTES) / entry_bytes : 0;
  return *first >= 0 && *first <= *end && *end <= entries;
}

// The entry of a GSC region whose i16 at number_offset is the star number,
// into e (entry_bytes); false when the region has none.
bool find_region_entry(std::FILE* f, int region, size_t entry_bytes, size_t number_offset, int number, uint8_t* e) {
  long first = 0, end = 0;
  if (!region_entry_range(f, region, static_cast<long>(entry_bytes), &first, &end)) return false;
  for (long i = first; i < end; ++i) {
    if (!read_bytes_at(f, REGION_ENTRY_TABLE_BYTES + static_cast<long>(entry_bytes) * i, e, entry_bytes)) return false;
    if (get_i16le(e + number_offset) == number) return true;
  }
  return false;
}

// The text of a fixed field of a record (characters from..from+width-1).
std::string record_field(const char* record, size_t record_length, size_t from, size_t width) {
  if (from >= record_length) return std::string();
  return std::string(record + from, std::min(width, record_length - from));
}

}  // namespace

void ppm_position_at_date(double out[2], const uint8_t* record, double jd) {
  const double t = epochs::jd_to_epoch(jd) - 2000.0;
  const double ra_ms = get_i32le(record);
  const double dec = get_i32le(record + 4);
  const double pm_ra = get_i16le(record + 30);
  const double pm_dec = get_i16le(record + 32);
  out[0] = angles::wrap_two_pi((ra_ms + pm_ra * 0.1 * t) * -kRadiansPerMillisecondOfTime);
  out[1] = (dec + pm_dec * 0.1 * t) * kRadiansPerCentiArcsecond;
}

int read_hip_record(long hip, char* out, double* position) {
  if (hip < 1 || hip > 999999) return -1;
  char record[HIP_RECORD_BUFFER] = {};
  const int length = load_compressed_record("hipp\\hip_comp.dat", record, HIP_RECORD_CHARS, static_cast<int>(hip - 1));
  if (length <= 0) return -1;
  const size_t n = std::min(static_cast<size_t>(length), HIP_RECORD_CHARS);
  std::memset(record + n, ' ', HIP_RECORD_CHARS - n);
  record[HIP_RECORD_CHARS] = '\0';
  // A blank record is a number the catalogue does not hold.
  if (std::string(record, n).find_first_not_of(' ') == std::string::npos) return -1;
  if (out) std::memcpy(out, record, HIP_RECORD_BUFFER);
  if (position) {
    double ra = 0.0, dec = 0.0;
    if (record[54] == '.') {
      ra = std::strtod(record_field(record, n, 51, 12).c_str(), nullptr);
      dec = std::strtod(record_field(record, n, 64, 12).c_str(), nullptr);
    } else {
      double h = 0, m = 0, sec = 0;
      std::sscanf(record_field(record, n, 17, 11).c_str(), "%lf %lf %lf", &h, &m, &sec);
      ra = (h + m / 60.0 + sec / 3600.0) * 15.0;
      double d = 0, dm = 0, ds = 0;
      std::sscanf(record_field(record, n, 30, 10).c_str(), "%lf %lf %lf", &d, &dm, &ds);
      dec = d + dm / 60.0 + ds / 3600.0;
      if (record[29] == '-') dec = -dec;
    }
    position[0] = angles::wrap_two_pi((360.0 - ra) * angles::RADIANS_PER_DEGREE);
    position[1] = dec * angles::RADIANS_PER_DEGREE;
  }
  return 0;
}

int search_sorted_text_file(const char* path, char* buffer, size_t size, const char* key) {
  if (!buffer || size == 0) return -2;
  buffer[0] = '\0';
  std::FILE* f = open_data_file(path, "rb");
  if (!f) return -1;
  const size_t key_length = std::strlen(key);
  // The record length is the first line's, its line end included.
  long length = 0;
  for (int c; (c = std::getc(f)) != EOF;) {
    ++length;
    if (c == '\n' || length > 65536) break;
  }
  const long file_bytes = stream_size(f);
  const long count = length > 0 ? file_bytes / length : 0;
  const size_t take = std::min(static_cast<size_t>(length), size - 1);
  // Record i into the buffer; 0 when it starts with the key, else the sign
  // of the comparison of its first characters with the key.
  auto compare = [&](long i) -> int {
    std::memset(buffer, 0, size);
    if (!read_bytes_at(f, i * length, buffer, take)) return 1;
    const int c = std::memcmp(buffer, key, std::min(key_length, take));
    if (c != 0) return c < 0 ? -1 : 1;
    // A record shorter than the key sorts before it.
    return take < key_length ? -1 : 0;
  };
  int result = -2;
  if (count > 0 && compare(0) == 0) {
    result = 0;
  } else {
    long position = 0;
    for (long step = 1L << 29; step >= 1 && result != 0; step >>= 1) {
      if (position + step >= count) continue;
      const int c = compare(position + step);
      if (c == 0) result = 0;
      else if (c < 0) position += step;
    }
  }
  if (result != 0) buffer[0] = '\0';
  std::fclose(f);
  return result;
}

long find_ppm_double(long ppm) {
  std::FILE* f = open_data_file("wds\\ppm2wds.idx", "rb");
  if (!f) return -1;
  const long count = stream_size(f) / 8;
  uint8_t e[8];
  long record = 0;
  auto key_at = [&](long i) -> long {
    if (!read_bytes_at(f, 8 * i, e, sizeof e)) return -1;
    record = get_i32le(e + 4);
    return get_i32le(e);
  };
  long found = 0;
  // The first and the last entry, then halving steps from the largest power
  // of two not above the count, so that every entry can be reached.
  if (count > 0 && key_at(0) == ppm) found = record;
  else if (count > 0 && key_at(count - 1) == ppm) found = record;
  else if (count > 0) {
    long step = 1;
    while (step <= count / 2) step *= 2;
    for (long position = 0; step >= 1 && found == 0; step /= 2) {
      if (position + step >= count) continue;
      const long key = key_at(position + step);
      if (key == ppm) found = record;
      else if (key >= 0 && key < ppm) position += step;
    }
  }
  std::fclose(f);
  return std::max(found, 0L);
}

int read_act_record(int region, int number, ACT_RECORD* out) {
  std::FILE* f = std::fopen("act.dat", "rb");
  if (!f) return -1;
  uint8_t e[ACT_ENTRY_BYTES];
  const bool found = find_region_entry(f, region, ACT_ENTRY_BYTES, 8, number, e);
  std::fclose(f);
  if (!found) return -2;
  const int32_t a = get_i32le(e);
  uint16_t c = get_u16le(e + 6);
  out->pm_ra = a % 100968 - 44764;
  out->pm_dec = a / 100968;
  if (c & 0x4000) {
    out->pm_dec = -out->pm_dec;
    c = static_cast<uint16_t>(c & ~0x4000);
  }
  out->pm_ra_error = get_i16le(e + 4);
  out->pm_dec_error = c;
  return 0;
}

long find_gsc_cross_reference(const char* path, int region, long number, int limit) {
  std::FILE* f = open_data_file(path, "rb");
  if (!f) return 0;
  long first = 0, end = 0, best = 0;
  if (region_entry_range(f, region, GSC_CROSS_ENTRY_BYTES, &first, &end)) {
    int best_separation = limit;
    uint8_t e[GSC_CROSS_ENTRY_BYTES];
    for (long i = first; i < end; ++i) {
      if (!read_bytes_at(f, REGION_ENTRY_TABLE_BYTES + static_cast<long>(GSC_CROSS_ENTRY_BYTES) * i, e, sizeof e))
        break;
      const int separation = get_u16le(e + 2);
      if (get_u16le(e) == number && separation < best_separation) {
        best_separation = separation;
        best = get_i32le(e + 4);
      }
    }
  }
  std::fclose(f);
  return best;
}

int read_tycho_extension(int region, int number, TYCHO_STAR* star) {
  std::FILE* f = open_data_file("hipp\\tyc_ext.dat", "rb");
  if (!f) return -1;
  uint8_t e[TYCHO_EXTENSION_ENTRY_BYTES];
  const bool found = find_region_entry(f, region, TYCHO_EXTENSION_ENTRY_BYTES, 0, number, e);
  std::fclose(f);
  if (!found) return -1;
  star->parallax = get_i16le(e + 2);
  star->parallax_error = get_i16le(e + 4);
  star->pm_ra_error = e[6];
  star->pm_dec_error = e[7];
  star->ra_error = e[8];
  star->dec_error = e[9];
  star->bt = get_i16le(e + 10);
  star->vt = get_i16le(e + 12);
  star->bt_error = e[14];
  star->vt_error = e[15];
  return 0;
}

namespace {

constexpr double kPi = 3.14159265358979323846;
bool hd_fits_failed = false;

long field(const char* record, int from, int to) {
  char buf[16] = {};
  for (int i = from, k = 0; i <= to && k < 15; ++i, ++k) buf[k] = record[i];
  return std::strtol(buf, nullptr, 10);
}

double reversed_ra(double hours) {
  double ra = -hours * kPi / 12.0;
  while (ra < 0.0) ra += 2.0 * kPi;
  return ra;
}

// The HD record of n (1..272150): the FITS table, else the column-record or
// compressed form of "hd\hd_small.dat".
bool read_hd_text(long n, char record[47]) {
  std::memset(record, 0, 47);
  if (!hd_fits_failed) {
    // Only a missing table is given up on; a number past its end is simply
    // not in it.
    const int r = read_fixed_record("hd\\hd.fit", record, 47, 46, n - 1, 14400);
    if (r == 0) return true;
    if (r == -1) hd_fits_failed = true;
  }
  if (read_column_record("hd\\hd_small.dat", record, 46, static_cast<int>(n - 1)) == 0) return true;
  char text[64] = {};
  if (load_compressed_record("hd\\hd_small.dat", text, 46, static_cast<int>(n - 1)) > 0) {
    std::memcpy(record, text, 46);
    return true;
  }
  return false;
}

// Record i of "hd\hde.dat" (61 bytes) and its number.
bool read_hde_at(std::FILE* f, long i, char record[62], long* number) {
  std::memset(record, 0, 62);
  if (std::fseek(f, i * 61, SEEK_SET) != 0 || std::fread(record, 1, 61, f) != 61) return false;
  *number = field(record, 0, 9);
  return true;
}

}  // namespace

int read_hde_record(long n, char* out) {
  const bool direct = n >= 1000000 && n <= 1088242;
  if (!direct && (n < 272151 || n > 359083)) return -1;
  std::FILE* f = open_data_file("hd\\hde.dat", "rb");
  if (!f) return -2;
  struct stat st {};
  const long records = fstat(fileno(f), &st) == 0 ? static_cast<long>(st.st_size) / 61 : 0;
  const long last = std::min(88882L, records - 1);
  char record[62];
  long number = 0;
  int result = -1;
  if (direct) {
    if (n - 1000000 <= last && read_hde_at(f, n - 1000000, record, &number)) result = 0;
  } else if (last >= 0) {
    // Interpolation: each guess moves by the difference of the numbers, a
    // bounded number of times, so that a damaged file cannot loop.
    long g = (n - 272151) + (n - 272151) * 1950 / 86932;
    for (int tries = 0; tries < 64; ++tries) {
      g = std::clamp(g, 0L, last);
      if (!read_hde_at(f, g, record, &number)) break;
      if (number == n) {
        result = 0;
        break;
      }
      const long next = std::clamp(g + (n - number), 0L, last);
      if (next == g) break;
      g = next;
    }
  }
  std::fclose(f);
  if (result == 0 && out) std::memcpy(out, record, 62);
  return result == 0 ? 0 : -1;
}

int read_hd_record(char* out, long n, double* position) {
  if (n > 272150) {
    char record[62];
    if (read_hde_record(n, record) != 0) return -1;
    if (out) std::memcpy(out, record, 62);
    if (position) {
      const double h = field(record, 20, 21) + field(record, 23, 24) / 60.0 +
                       (field(record, 26, 27) + field(record, 29, 30) / 100.0) / 3600.0;
      double d = field(record, 33, 34) + field(record, 36, 37) / 60.0 +
                 (field(record, 39, 40) + field(record, 42, 42) / 10.0) / 3600.0;
      if (record[32] == '-') d = -d;
      position[0] = reversed_ra(h);
      position[1] = d * kPi / 180.0;
    }
    return 0;
  }
  if (n < 1) return -1;
  char record[47];
  if (!read_hd_text(n, record)) return -1;
  // A blank record is a number the catalogue file does not hold.
  if (record[18] == ' ' && record[19] == ' ') return -1;
  if (out) std::memcpy(out, record, 47);
  if (position) {
    const double h = field(record, 18, 19) + field(record, 20, 22) / 600.0;
    double d = field(record, 24, 25) + field(record, 26, 27) / 60.0;
    if (record[23] == '-') d = -d;
    position[0] = reversed_ra(h);
    position[1] = d * kPi / 180.0;
  }
  return 0;
}

int find_gcvs_star(char* /*out*/, int /*constellation*/, long /*number*/, double* /*position*/) {
  // TODO: not yet built
  return -1;
}

int read_nsv_position(char* /*out*/, long /*n*/, double* /*position*/) {
  // TODO: not yet built
  return -2;
}

int read_pgc_record(long /*n*/, char* /*out*/, double* /*position*/) {
  // TODO: not yet built
  return -1;
}
