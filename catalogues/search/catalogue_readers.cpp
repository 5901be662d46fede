/*
 * Fetches single records from the star, variable-star and galaxy files by catalogue number and
 * returns them as text or decoded fields, with the place, where one is given, as reversed RA and
 * declination in radians. A record is reached by arithmetic on its number, by a search in a sorted
 * file or by scanning the entries of a sky region. data_edition chooses file and column layout for
 * several catalogues. Between calls the code keeps flags for HD and PGC files found missing, and
 * two block tables that are rebuilt when the identity of their file changes.
 */
#include "catalogues/search/catalogue_readers.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "catalogues/search/record_lookups.h"
#include "catalogues/sky/gsc_regions.h"
#include "catalogues/stars/tycho_record.h"
#include "catalogues/search/compressed_text_records.h"
#include "engine/chart/chart.h"
#include "engine/files/data_files.h"
#include "ephix/angles.h"
#include "engine/text/object_descriptions.h"
#include "ephix/epochs.h"
#include "platform/files/bytes.h"
#include "platform/files/paths.h"

namespace {

// Radians per millisecond of time and per 0.01 arcsecond.
constexpr double kRadiansPerMillisecondOfTime = 7.272205216643039e-08;
constexpr double kRadiansPerCentiArcsecond = angles::RADIANS_PER_CENTIARCSECOND;

// Callers derive a record count from the size, and -1 leaves them with a count that is not above
// zero, so a failed fstat is handled like an empty file.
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
  // Regions count from 1. The table holds each region's first entry, and the next region's value
  // serves as the end: region 3 reads bytes 8 to 15, the starts of regions 3 and 4.
  if (region < 1 || region > GSC_SMALL_REGION_COUNT) return false;
  uint8_t pair[8];
  if (!read_bytes_at(f, 4L * (region - 1), pair, sizeof pair)) return false;
  *first = get_i32le(pair);
  *end = get_i32le(pair + 4);
  const long size = stream_size(f);
  // Only whole entries after the table count, which keeps a range from pointing past the end of
  // the file. An empty region, with first equal to end, is still valid.
  const long entries = size > REGION_ENTRY_TABLE_BYTES ? (size - REGION_ENTRY_TABLE_BYTES) / entry_bytes : 0;
  return *first >= 0 && *first <= *end && *end <= entries;
}

// The entry of a GSC region whose i16 at number_offset is the star number,
// into e (entry_bytes); false when the region has none.
bool find_region_entry(std::FILE* f, int region, size_t entry_bytes, size_t number_offset, int number, uint8_t* e) {
  // The entries of the region are tried in turn, so they need no order within it. A failed read
  // ends the search as not found.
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
  // A field that starts past the text is empty and one that crosses its end is shortened, so short
  // records give no characters beyond those read.
  if (from >= record_length) return std::string();
  return std::string(record + from, std::min(width, record_length - from));
}

}  // namespace

void ppm_position_at_date(double out[2], const uint8_t* record, double jd) {
  // Years from J2000, negative for earlier dates.
  const double t = epochs::jd_to_epoch(jd) - 2000.0;
  const double ra_ms = get_i32le(record);
  const double dec = get_i32le(record + 4);
  const double pm_ra = get_i16le(record + 30);
  const double pm_dec = get_i16le(record + 32);
  // RA is in milliseconds and its motion in tenths of one a year: 1000 ms with motion 50 is 1050
  // ms after 10 years. The negative factor reverses the RA. Declination and its motion stand in
  // the same ratio, hundredths and thousandths of an arcsecond.
  out[0] = angles::wrap_two_pi((ra_ms + pm_ra * 0.1 * t) * -kRadiansPerMillisecondOfTime);
  out[1] = (dec + pm_dec * 0.1 * t) * kRadiansPerCentiArcsecond;
}

int read_hip_record(long hip, char* out, double* position) {
  // Besides refusing numbers out of range, this keeps the index passed below from going negative.
  if (hip < 1 || hip > 999999) return -1;
  char record[HIP_RECORD_BUFFER] = {};
  const int length = load_compressed_record("hipp\\hip_comp.dat", record, HIP_RECORD_CHARS, static_cast<int>(hip - 1));
  if (length <= 0) return -1;
  const size_t n = std::min(static_cast<size_t>(length), HIP_RECORD_CHARS);
  // Short records are filled with blanks up to the full width, so callers can look at fixed
  // columns near the end without checking the length.
  std::memset(record + n, ' ', HIP_RECORD_CHARS - n);
  record[HIP_RECORD_CHARS] = '\0';
  // A blank record is a number the catalogue does not hold.
  if (std::string(record, n).find_first_not_of(' ') == std::string::npos) return -1;
  if (out) std::memcpy(out, record, HIP_RECORD_BUFFER);
  if (position) {
    double ra = 0.0, dec = 0.0;
    // The decimal degrees are preferred. Without a point in column 54 the place is built from
    // hours, minutes and seconds, where 6 h 30 m gives 6.5 * 15 = 97.5 degrees.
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
      // The sign has a column of its own, before the part parsed as degrees, so a place between 0
      // and -1 degree keeps it.
      if (record[29] == '-') dec = -dec;
    }
    position[0] = angles::wrap_two_pi((360.0 - ra) * angles::RADIANS_PER_DEGREE);
    position[1] = dec * angles::RADIANS_PER_DEGREE;
  }
  return 0;
}

// Returns 0 with the record in the buffer, -1 when the file is missing and -2 when the key is not
// found or there is no buffer. The search needs lines of equal length, sorted by their leading
// bytes.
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
  // One byte of the buffer is held back; as compare clears the buffer first, the text stays
  // terminated.
  const size_t take = std::min(static_cast<size_t>(length), size - 1);
  // Record i into the buffer; 0 when it starts with the key, else the sign
  // of the comparison of its first characters with the key.
  auto compare = [&](long i) -> int {
    std::memset(buffer, 0, size);
    // An unreadable record counts as lying after the key, which steers the search towards the
    // start of the file.
    if (!read_bytes_at(f, i * length, buffer, take)) return 1;
    const int c = std::memcmp(buffer, key, std::min(key_length, take));
    if (c != 0) return c < 0 ? -1 : 1;
    // A record shorter than the key sorts before it.
    return take < key_length ? -1 : 0;
  };
  int result = -2;
  // The steps below add at least 1 to the position, so record 0 would not be looked at without
  // this test.
  if (count > 0 && compare(0) == 0) {
    result = 0;
  } else {
    long position = 0;
    // position stands on a record known to sort before the key, or on 0, and moves up by falling
    // powers of two. With 10 records the steps above 9 are skipped and the first probe is record
    // 8.
    for (long step = 1L << 29; step >= 1 && result != 0; step >>= 1) {
      if (position + step >= count) continue;
      const int c = compare(position + step);
      if (c == 0) result = 0;
      else if (c < 0) position += step;
    }
  }
  // After a failed search the buffer still holds the last record probed; it is emptied so that it
  // cannot pass for a match.
  if (result != 0) buffer[0] = '\0';
  std::fclose(f);
  return result;
}

// Returns the record number, 0 when the star is not listed and -1 when the index is missing.
// show_ppm_remarks treats the last two differently.
long find_ppm_double(long ppm) {
  std::FILE* f = open_data_file("wds\\ppm2wds.idx", "rb");
  if (!f) return -1;
  const long count = stream_size(f) / 8;
  uint8_t e[8];
  long record = 0;
  // Reading a key also leaves that entry's value in record, so record is valid for a match only
  // until the next call.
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
    // Ends at the largest power of two not above the count: 10 entries start with step 8, a single
    // entry with step 1.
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
  // The lower limit keeps a negative stored value from looking like the missing-file result.
  return std::max(found, 0L);
}

// Opened through the platform layer and not as a data file, unlike the other readers here. Returns
// -1 without the file and -2 when the star is not in it.
int read_act_record(int region, int number, ActRecord* out) {
  std::FILE* f = platform::open_file("act.dat", "rb");
  if (!f) return -1;
  uint8_t e[ACT_ENTRY_BYTES];
  const bool found = find_region_entry(f, region, ACT_ENTRY_BYTES, 8, number, e);
  std::fclose(f);
  if (!found) return -2;
  const int32_t a = get_i32le(e);
  uint16_t c = get_u16le(e + 6);
  // Both motions share one integer, the declination part times 100968 plus the RA part raised by
  // 44764. For example 1054444 is 10 * 100968 + 44764, which gives a declination motion of 10 and
  // an RA motion of 0.
  out->pm_ra = a % 100968 - 44764;
  out->pm_dec = a / 100968;
  // Bit 0x4000 of the error word is the sign of the declination motion. It is cleared here so that
  // it does not end up in the error below.
  if (c & 0x4000) {
    out->pm_dec = -out->pm_dec;
    c = static_cast<uint16_t>(c & ~0x4000);
  }
  out->pm_ra_error = get_i16le(e + 4);
  out->pm_dec_error = c;
  return 0;
}

// Returns the value of the closest matching entry, or 0 when the file is missing or nothing lies
// near enough.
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
      // One star may have several entries. The limit itself is excluded, and of two entries with
      // equal separation the first is kept.
      if (get_u16le(e) == number && separation < best_separation) {
        best_separation = separation;
        best = get_i32le(e + 4);
      }
    }
  }
  std::fclose(f);
  return best;
}

int read_tycho_extension(int region, int number, TychoStar* star) {
  std::FILE* f = open_data_file("hipp\\tyc_ext.dat", "rb");
  if (!f) return -1;
  uint8_t e[TYCHO_EXTENSION_ENTRY_BYTES];
  const bool found = find_region_entry(f, region, TYCHO_EXTENSION_ENTRY_BYTES, 0, number, e);
  std::fclose(f);
  // The star's fields are written only after an entry was found, so a failure leaves what the
  // caller had.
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

// The negated angle is brought into 0 up to two pi: 6 hours become -90 degrees and then 270, in
// radians.
double reversed_ra(double hours) {
  double ra = -hours * angles::PI / 12.0;
  while (ra < 0.0) ra += angles::TWO_PI;
  return ra;
}

namespace {

// Once set, this holds for the rest of the run, and the FITS table is not opened again.
bool hd_fits_failed = false;

// Both ends are included and at most 15 characters are taken. The copy stops strtol from running
// into the next column, and a blank field gives 0.
long field(const char* record, int from, int to) {
  char buf[16] = {};
  for (int i = from, k = 0; i <= to && k < 15; ++i, ++k) buf[k] = record[i];
  return std::strtol(buf, nullptr, 10);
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
  // The same file name may hold either of two formats. The column form is tried first and the
  // compressed one when that fails.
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

// Two ranges of numbers are accepted: 272151 to 359083 are star numbers that have to be searched,
// 1000000 to 1088242 are record positions offset by 1000000. The buffer needs 62 bytes.
int read_hde_record(long n, char* out) {
  const bool direct = n >= 1000000 && n <= 1088242;
  if (!direct && (n < 272151 || n > 359083)) return -1;
  std::FILE* f = open_data_file("hd\\hde.dat", "rb");
  if (!f) return -2;
  struct stat st {};
  const long records = fstat(fileno(f), &st) == 0 ? static_cast<long>(st.st_size) / 61 : 0;
  // An empty file makes this -1, which fails both branches below.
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
    // The first guess spreads 1950 surplus records evenly over the numbers: 315617 is 43466 above
    // the start, half the range, and so starts at 43466 + 975 = 44441.
    for (int tries = 0; tries < 64; ++tries) {
      g = std::clamp(g, 0L, last);
      if (!read_hde_at(f, g, record, &number)) break;
      if (number == n) {
        result = 0;
        break;
      }
      const long next = std::clamp(g + (n - number), 0L, last);
      // No movement means the guess is held at one end of the file, so the number is not there.
      if (next == g) break;
      g = next;
    }
  }
  std::fclose(f);
  if (result == 0 && out) std::memcpy(out, record, 62);
  return result == 0 ? 0 : -1;
}

// The size of the copy depends on the number: 62 bytes above 272150, 47 up to it. A buffer for
// both needs 62.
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
      // The sign is tested as a character because the degrees may be 0, where a numeric sign would
      // be lost.
      if (record[32] == '-') d = -d;
      position[0] = reversed_ra(h);
      position[1] = d * angles::PI / 180.0;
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
    // Columns 20 to 22 hold minutes with tenths but no point: 345 means 34.5 minutes, and 345 /
    // 600 is 0.575 hours.
    const double h = field(record, 18, 19) + field(record, 20, 22) / 600.0;
    double d = field(record, 24, 25) + field(record, 26, 27) / 60.0;
    if (record[23] == '-') d = -d;
    position[0] = reversed_ra(h);
    position[1] = d * angles::PI / 180.0;
  }
  return 0;
}

// Returns the position of n in the index, which is also its record in the compressed file of
// edition 8 and later, or -1. The search needs ascending entries.
long find_pgc_index(long n) {
  std::FILE* f = open_data_file("pgc\\pgc.idx", "rb");
  if (!f) return -1;
  struct stat st {};
  const long entries = fstat(fileno(f), &st) == 0 ? std::min<long>(PGC_INDEX_ENTRIES, st.st_size / 4) : 0;
  auto entry = [&](long i, uint32_t* value) {
    uint8_t b[4];
    if (std::fseek(f, i * 4, SEEK_SET) != 0 || std::fread(b, 1, 4, f) != 4) return false;
    *value = get_u32le(b);
    return true;
  };
  // The first entry at or above n, searched over every entry, the first and
  // the last included.
  long low = 0, high = entries;
  bool ok = true;
  // A failed read clears ok and ends the loop; the result is then -1 whatever low holds.
  while (low < high && ok) {
    const long middle = low + (high - low) / 2;
    uint32_t value = 0;
    ok = entry(middle, &value);
    if (static_cast<long>(value) < n) low = middle + 1;
    else high = middle;
  }
  uint32_t value = 0;
  // The entry at low is read again, as the last one probed may have been another. low equals
  // entries when all numbers are smaller than n.
  const long result = ok && low < entries && entry(low, &value) && static_cast<long>(value) == n ? low : -1;
  std::fclose(f);
  return result;
}

namespace {

// Which of the older PGC sources are present: 2 the compressed file, 1 the
// fixed records, 0 only the 607-character compressed file.  Only lowered.
int PGC_FILE_STATE = 2;

bool data_file_exists(const char* path) {
  std::FILE* f = open_data_file(path, "rb");
  if (f) std::fclose(f);
  return f != nullptr;
}

// The ten characters are copied out so that the number ends at its field even when the next column
// follows without a blank.
double decimal_field(const char* record, size_t column) {
  char buf[11] = {};
  std::memcpy(buf, record + column, 10);
  return std::atof(buf);
}

// A compressed PGC record into out, the rest of the buffer zero: its
// length, or -1.
int load_pgc_text(const char* path, char* out, long index) {
  // The loader takes an int, so larger indexes are refused before the cast.
  if (index < 0 || index > 0x7FFFFFFF) return -1;
  std::memset(out, 0, PGC_RECORD_BUFFER_BYTES);
  const int length = load_compressed_record(path, out, PGC_RECORD_BUFFER_BYTES - 1, static_cast<int>(index));
  if (length < 0) return -1;
  std::memset(out + length, 0, PGC_RECORD_BUFFER_BYTES - static_cast<size_t>(length));
  return length;
}

}  // namespace

// out is required and must hold PGC_RECORD_BUFFER_BYTES. It may be overwritten even when the call
// fails, so its contents count only after 0.
int read_pgc_record(long n, char* out, double* position) {
  if (!out) return -1;
  double hours = 0.0, dec = 0.0;
  // From edition 8 on the record is found through the index file and its place lies ten columns
  // further right than in the older compressed file, which is addressed by n - 1.
  if (data_edition >= 8) {
    const long i = find_pgc_index(n);
    if (i < 0 || load_pgc_text("pgc\\comp_pgc.dat", out, i) < 0) return -1;
    hours = decimal_field(out, 58);
    dec = decimal_field(out, 68);
  } else {
    if (n < 1 || n > 169652) return -1;
    bool done = false;
    if (PGC_FILE_STATE == 2) {
      if (load_pgc_text("pgc\\comp_pgc.dat", out, n - 1) >= 0) {
        // A blank first character marks a number without a record; the older sources are not tried
        // for it.
        if (out[0] == ' ') return -1;
        hours = decimal_field(out, 48);
        dec = decimal_field(out, 58);
        done = true;
      } else if (!data_file_exists("pgc\\comp_pgc.dat")) {
        // A number past the file's records leaves the state alone: only a
        // missing file does not come back.
        PGC_FILE_STATE = 1;
      }
    }
    if (!done) {
      // The two remaining sources are used only up to this number, while the compressed file is
      // tried up to 169652.
      if (n > 73197) return -1;
      bool read = false;
      if (PGC_FILE_STATE != 0) {
        std::memset(out, 0, PGC_RECORD_BUFFER_BYTES);
        const int r = read_fixed_record("pgc\\tablep.dat", out, PGC_RECORD_BUFFER_BYTES, 607, n - 1, 0);
        read = r == 0;
        // Result -1 stands for a missing file. Other failures concern this number alone and leave
        // the state as it is.
        if (r == -1) PGC_FILE_STATE = 0;
      }
      if (!read && load_pgc_text("pgc\\pgc.dat", out, n - 1) >= 0) read = true;
      if (!read || out[0] == ' ') return -1;
      hours = parse_fixed_angle("224", out + 12);
      dec = parse_fixed_angle("c222", out + 20);
    }
  }
  if (position) {
    position[0] = reversed_ra(hours);
    position[1] = dec * angles::RADIANS_PER_DEGREE;
  }
  return 0;
}

// ---------------------------------------------------------------- variable stars, Michigan, Bright Stars

namespace {

// Identity of a file as the caches built from it know it.
struct FileIdentity {
  // The default size of -1 matches no real file, so a table that was not filled yet differs from
  // the first file it is compared with.
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  long long mtime_ns = 0;
  bool operator==(const FileIdentity&) const = default;
};

FileIdentity identity_of(std::FILE* f) {
  FileIdentity id;
  struct stat st {};
  if (fstat(fileno(f), &st) != 0) return id;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.size = st.st_size;
  // Nanoseconds are included so that a file rewritten within the same second, at the same size,
  // can still be told from the earlier one.
  id.mtime_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return id;
}

// Gives 0 on failure, where stream_size gives -1.
long file_length(std::FILE* f) {
  struct stat st {};
  return fstat(fileno(f), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

// Sequence numbers of the designation scheme as the GCVS file keys them.
long gcvs_file_number(int constellation, long number) {
  // The order of the steps matters. 9250 first drops to 9150, and in constellations 18, 31, 68 and
  // 85 it is raised again to 9250. In those four 9150 also becomes 9250, while elsewhere it stays.
  if (number == 9121 && constellation != 40) number = 4;
  if (number > 9200) number -= 100;
  if (number > 9100 && (constellation == 18 || constellation == 31 || constellation == 68 || constellation == 85))
    number += 100;
  return number;
}

// Record i of length bytes into out (length + 1 bytes); false when it
// cannot be read whole.
bool read_record_at(std::FILE* f, long i, long length, char* out) {
  if (std::fseek(f, i * length, SEEK_SET) != 0) return false;
  if (std::fread(out, 1, static_cast<size_t>(length), f) != static_cast<size_t>(length)) return false;
  out[length] = '\0';
  return true;
}

// Six characters are compared: two of the constellation and four of the number. Both are padded
// with zeros, so byte order equals numeric order.
int compare_key(const char* record, const char* key) {
  for (int i = 0; i < 6; ++i) {
    const unsigned char a = static_cast<unsigned char>(record[i]), b = static_cast<unsigned char>(key[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

constexpr double kDegreesToRadians = angles::RADIANS_PER_DEGREE;

void set_b1950_place(double* position, double hours, double degrees) {
  // Callers that want the record text alone pass a null position.
  if (!position) return;
  position[0] = reversed_ra(hours);
  position[1] = degrees * kDegreesToRadians;
}

// The cross-index: records of 184 characters, and the first record of
// each block of 1481 NSV numbers, found in the file itself.
constexpr long kXindexBlock = 1481;
constexpr int kXindexBlocks = 11;
// Block b runs from first[b] up to first[b + 1]; the extra last element holds the record count.
// Eleven blocks are needed because 14811 / 1481 is 10, the eleventh block counted from 0.
struct XindexTable {
  FileIdentity id;
  long first[kXindexBlocks + 1] = {};
};
XindexTable xindex_table;

// Returns -1 for a record that cannot be read; callers test for this before treating the number as
// smaller than theirs.
long xindex_number(std::FILE* f, long i, char* record) {
  if (!read_record_at(f, i, static_cast<long>(NSV_XINDEX_RECORD_BYTES), record)) return -1;
  return field(record, 0, 5);
}

// The first record whose number is n or more (count when none).
long xindex_lower_bound(std::FILE* f, long count, long n) {
  char record[NSV_XINDEX_RECORD_BYTES + 1];
  long low = 0, high = count;
  while (low < high) {
    const long middle = low + (high - low) / 2;
    const long number = xindex_number(f, middle, record);
    // An unreadable record moves the upper end down, so the loop still ends.
    if (number >= 0 && number < n) low = middle + 1;
    else high = middle;
  }
  return low;
}

// The Bright Star remarks: the offset of the first "~HR" line of each
// block of 500 numbers.
constexpr int kBscRemarkBlocks = 20;
constexpr long kBscRemarkBlock = 500;
// Twenty blocks of 500 cover the numbers up to 9999. A block's offset is where reading may start,
// not the place of one star's remark.
struct BscRemarkTable {
  FileIdentity id;
  long offset[kBscRemarkBlocks + 1] = {};
};
BscRemarkTable bsc_remark_table;

}  // namespace

// Number of columns by which the fields of a GCVS record lie further right in the current edition.
// It has to be added to the column numbers of the oldest layout.
int gcvs_field_shift() { return data_edition < 7 ? 0 : data_edition == 7 ? 3 : 4; }

// Returns 0 when found, 1 when the star is not listed or the arguments are out of range, and -1
// when the file is missing. out receives up to 190 bytes, the line with its end and terminator.
int find_gcvs_star(char* out, int constellation, long number, double* position) {
  if (constellation < 1 || constellation > 88 || number < 0 || number > 9999) return 1;
  number = gcvs_file_number(constellation, number);
  if (number < 0 || number > 9999) return 1;
  std::FILE* f = open_data_file(data_edition < 7 ? "variable\\gcvs3.dat" : "variable\\gcvs4.dat", "rb");
  if (!f) return -1;
  char record[GCVS_RECORD_BYTES] = {};
  int result = 1;
  // The record length is that of the first line, line end included.
  if (std::fgets(record, 191, f)) {
    const long length = static_cast<long>(std::strlen(record));
    // In edition 7 one character precedes the key.
    const int at = data_edition == 7 ? 1 : 0;
    // The line end proves that the first line was read whole, so its length can serve for all
    // records. The upper bound keeps record and terminator within 190 bytes.
    if (length >= 40 && length <= 189 && record[length - 1] == '\n') {
      const long count = file_length(f) / length;
      char key[8];
      std::snprintf(key, sizeof key, "%02d%04ld", constellation, number);
      long pos = 0;
      // Record 0 is tested apart because the steps start from it and probe only later ones. pos
      // then moves up while the records there sort before the key.
      bool found = read_record_at(f, 0, length, record) && compare_key(record + at, key) == 0;
      for (long step = 8388608; step >= 1 && !found; step /= 2) {
        if (pos + step >= count) continue;
        if (!read_record_at(f, pos + step, length, record)) break;
        const int c = compare_key(record + at, key);
        if (c == 0) found = true;
        else if (c < 0) pos += step;
      }
      if (found) {
        std::memcpy(out, record, static_cast<size_t>(length) + 1);
        const int shift = gcvs_field_shift();
        const double hours = parse_fixed_angle("224", record + 16 + shift);
        // A point in column 29, counted without the shift, marks the shorter form of the
        // declination, which needs a different pattern.
        const double degrees = parse_fixed_angle(record[29 + shift] == '.' ? "c24" : "c222", record + 24 + shift);
        set_b1950_place(position, hours, degrees);
        result = 0;
      }
    }
  }
  std::fclose(f);
  return result;
}

int read_nsv_position(char* out, long n, double* position) {
  if (n < 1 || n > 14811) return -1;
  const bool newest = data_edition >= 8;
  char record[NSV_RECORD_BYTES] = {};
  // The older file holds the record of the catalogue's gap: its records
  // are numbered as the object files list the stars.
  const long index = newest ? n - 1 : nsv_listed_number(n) - 1;
  // File, record length, field patterns and the column of the declination change together with the
  // edition; the RA begins at column 8 in both.
  if (read_fixed_record(newest ? "variable\\nsv4.dat" : "variable\\nsv3.dat", record, sizeof record, newest ? 90 : 97,
                        index, 0) != 0)
    return -2;
  if (out) std::memcpy(out, record, sizeof record);
  const double hours = parse_fixed_angle(newest ? "224" : "233", record + 8);
  const double degrees = parse_fixed_angle(newest ? "c222" : "c25", record + (newest ? 16 : 18));
  set_b1950_place(position, hours, degrees);
  return 0;
}

int find_nsv_cross_index(long n, char* out, size_t out_size) {
  if (out_size < NSV_XINDEX_RECORD_BYTES + 1) return -2;
  std::FILE* f = open_data_file("variable\\xindex.dat", "rb");
  if (!f) return -1;
  const long count = file_length(f) / static_cast<long>(NSV_XINDEX_RECORD_BYTES);
  const FileIdentity id = identity_of(f);
  if (!(xindex_table.id == id)) {
    xindex_table.id = id;
    // One binary search per block, done once for each state of the file. Later calls start from
    // these bounds.
    for (int b = 0; b < kXindexBlocks; ++b) xindex_table.first[b] = xindex_lower_bound(f, count, b * kXindexBlock);
    xindex_table.first[kXindexBlocks] = count;
  }
  int result = -2;
  char record[NSV_XINDEX_RECORD_BYTES + 1];
  if (count > 0 && n >= 0) {
    // The first guess interpolates inside the block; then single steps.
    const int b = static_cast<int>(std::min<long>(n / kXindexBlock, kXindexBlocks - 1));
    const long from = xindex_table.first[b], to = xindex_table.first[b + 1];
    // For n = 2000 the block is 1 and the remainder 519; if that block runs from record 1400 to
    // 2900, the guess is 1400 + 519 * 1500 / 1481 = 1925. The minimum holds numbers past the last
    // block at its end.
    long g = from + (std::min(n - b * kXindexBlock, kXindexBlock) * (to - from)) / kXindexBlock;
    g = std::clamp(g, 0L, count - 1);
    long number = xindex_number(f, g, record);
    // First back while the number is too high, then forward while it is too low. An unreadable
    // record gives -1, which stops both loops, and steps bounds them in a file that is out of
    // order.
    for (long steps = 0; number > n && g > 0 && steps < count; ++steps) number = xindex_number(f, --g, record);
    for (long steps = 0; number >= 0 && number < n && g < count - 1 && steps < count; ++steps)
      number = xindex_number(f, ++g, record);
    if (number == n) {
      std::memcpy(out, record, NSV_XINDEX_RECORD_BYTES + 1);
      result = 0;
    }
  }
  std::fclose(f);
  return result;
}

int read_michigan_words(long hd, unsigned* w0, unsigned* w1) {
  // The upper limit keeps 4 * hd within 31 bits: 4 * 0x1FFFFFFF is 0x7FFFFFFC. The words are
  // written only when the entry was read.
  if (hd < 0 || hd > 0x1FFFFFFF) return -1;
  std::FILE* f = open_data_file("hd\\mhd.idx", "rb");
  if (!f) return -1;
  uint8_t b[4];
  const bool ok = std::fseek(f, 4 * hd, SEEK_SET) == 0 && std::fread(b, 1, 4, f) == 4;
  std::fclose(f);
  if (!ok) return -1;
  *w0 = get_u16le(b);
  *w1 = get_u16le(b + 2);
  return 0;
}

// Returns the length of the text or -1. volume counts from 1 and picks the column of the tables;
// remark chooses between the two kinds of record, which differ in length.
int read_michigan_record(int volume, int remark, long record, char* out, size_t out_size) {
  static constexpr long kClassLength[4] = {107, 127, 127, 127};
  static constexpr long kRemarkLength[4] = {315, 326, 255, 375};
  static constexpr long kRemarkBase[4] = {3911040, 3882240, 3870720, 4250880};
  if (volume < 1 || volume > 4 || record < 0 || record > 0xFFFF) return -1;
  const long length = remark ? kRemarkLength[volume - 1] : kClassLength[volume - 1];
  // The caller must leave room for the terminator as well: a remark of volume 4 needs 376 bytes.
  if (out_size < static_cast<size_t>(length) + 1) return -1;
  char path[32];
  if (data_edition < 7) {
    // One FITS table per volume holds both kinds.
    std::snprintf(path, sizeof path, "hd\\mhd%d.fit", volume);
    // The remark records have a start of their own in each volume's file; the class records begin
    // at 14400 in volume 1 and at 17280 in the others.
    const long header = remark ? kRemarkBase[volume - 1] : volume == 1 ? 14400 : 17280;
    if (read_fixed_record(path, out, out_size, length, record, header) != 0) return -1;
    out[length] = '\0';
    return static_cast<int>(length);
  }
  std::snprintf(path, sizeof path, "hd\\mhd%d%c.dat", volume, remark ? 'b' : 'a');
  std::memset(out, ' ', static_cast<size_t>(length));
  const int got = load_compressed_record(path, out, static_cast<size_t>(length), static_cast<int>(record));
  if (got < 0) return -1;
  // A compressed record may be shorter than the nominal length. The text then ends at its real
  // length, so callers have to check the result before using late columns.
  out[std::min<long>(got, length)] = '\0';
  return std::min(got, static_cast<int>(length));
}

// Reads little-endian fields at fixed offsets up to byte 125. The two text fields have no
// terminator in the record and get one here.
void decode_bsc_record(BscRecord* out, const uint8_t* b) {
  out->hd = get_i32le(b + 0);
  out->sao = get_i32le(b + 4);
  out->ra = get_i32le(b + 16);
  out->dec = get_i32le(b + 20);
  out->magnitude = get_i16le(b + 28);
  out->pm_ra = get_i16le(b + 40);
  out->pm_dec = get_i16le(b + 42);
  out->parallax_code = get_i16le(b + 44);
  out->dm_number = get_u16le(b + 56);
  out->parallax_flag = static_cast<char>(b[67]);
  out->dm_zone_code = static_cast<int8_t>(b[69]);
  std::memcpy(out->variable, b + 93, 10);
  out->variable[10] = '\0';
  std::memcpy(out->text, b + 103, 23);
  out->text[23] = '\0';
}

// Returns -1 when the file is missing, and -2 for a number out of range or past its end. out is
// filled only on success.
int read_bsc_record(long hr, BscRecord* out) {
  if (hr < 1 || hr > 0xFFFFFF) return -2;
  std::FILE* f = open_data_file("bsc\\compbsc4.dat", "rb");
  if (!f) return -1;
  uint8_t b[BSC_RECORD_BYTES];
  const bool ok = std::fseek(f, (hr - 1) * static_cast<long>(BSC_RECORD_BYTES), SEEK_SET) == 0 &&
                  std::fread(b, 1, sizeof b, f) == sizeof b;
  std::fclose(f);
  if (!ok) return -2;
  decode_bsc_record(out, b);
  return 0;
}

// The three catalogues overlap in zones, so the code shifts BD by +20 and CP by -20. With southern
// zones stored as -1 - zone, 25 is BD +5, 19 is BD -0, -40 is CD -39 and -60 is CP -39.
void bsc_dm_zone(int code, const char** catalogue, char* sign, int* zone) {
  int z = 0;
  if (code > -11) {
    *catalogue = "BD";
    z = code - 20;
  } else if (code >= -58) {
    *catalogue = "CD";
    z = code;
  } else {
    *catalogue = "CP";
    z = code + 20;
  }
  *sign = z >= 0 ? '+' : '-';
  *zone = z >= 0 ? z : -1 - z;
}

// Returns an offset at or before the remarks of hr, from which the caller reads on. The position
// of file changes when the table is rebuilt, so the caller has to seek in either case.
long bsc_remarks_offset(std::FILE* file, long hr) {
  const FileIdentity id = identity_of(file);
  if (id.size < 0) return 0;
  if (!(bsc_remark_table.id == id)) {
    // Built in a local table and copied over when complete, with -1 marking blocks not reached
    // yet.
    BscRemarkTable t;
    t.id = id;
    for (long& o : t.offset) o = -1;
    std::rewind(file);
    char line[200];
    bool at_line_start = true;
    for (long offset = 0; std::fgets(line, sizeof line, file); offset = std::ftell(file)) {
      // A line longer than the buffer arrives in pieces, and "~HR" at the start of a later piece
      // must not count as a heading.
      const bool start = at_line_start;
      at_line_start = std::strchr(line, '\n') != nullptr;
      if (!start || std::strncmp(line, "~HR", 3) != 0) continue;
      const long number = std::strtol(line + 3, nullptr, 10);
      // Every block up to the number's own starts here at the latest.
      const long last = std::clamp(number / kBscRemarkBlock, -1L, static_cast<long>(kBscRemarkBlocks - 1));
      // Blocks that already have an offset keep it: 1234 fills whichever of blocks 0 to 2 are
      // still open, and a following 1620 fills block 3 alone.
      for (long b = 0; b <= last; ++b)
        if (t.offset[b] < 0) t.offset[b] = offset;
    }
    // Blocks after the last remark point to the end of the file, where a reader finds nothing.
    for (long& o : t.offset)
      if (o < 0) o = static_cast<long>(id.size);
    bsc_remark_table = t;
  }
  if (hr < 0) return 0;
  const long b = hr / kBscRemarkBlock;
  // Numbers from 10000 on lie past the table and also get the end of the file.
  return b < kBscRemarkBlocks ? bsc_remark_table.offset[b] : static_cast<long>(id.size);
}
