/*
 * Fetches single records from catalogue files by number, designation or key pair, and decodes or
 * formats a few field types. A lookup typically opens its data file, takes the record count from
 * the file size, starts at a computed index or closes in by halving steps, then compares records
 * and copies the match to the caller's buffer. The searches depend on the order of the files, so a
 * re-sorted file would give misses rather than errors. Files are opened and closed within each
 * lookup; what lasts between calls is the revised NGC/IC index, which is written to disk and
 * rebuilt when older than its text. Failure codes differ from one function to the next.
 */
#include "catalogues/search/record_lookups.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "catalogues/search/compressed_text_records.h"
#include "engine/chart/chart.h"
#include "engine/files/data_files.h"
#include "engine/runtime/trace.h"
#include "platform/files/atomic_file.h"
#include "platform/files/bytes.h"
#include "platform/files/paths.h"

namespace {

constexpr size_t kFirstLineLimit = 1000;

// On failure the -1 becomes 0 when divided by a record size, so a search then sees an empty file.
// The same division drops an incomplete last record.
long file_size(std::FILE* f) {
  struct stat st {};
  if (fstat(fileno(f), &st) != 0) return -1;
  return static_cast<long>(st.st_size);
}

// Reads `n` bytes at `offset`; false on a failed seek or a short read.
bool read_at(std::FILE* f, long offset, void* out, size_t n) {
  if (offset < 0 || std::fseek(f, offset, SEEK_SET) != 0) return false;
  return std::fread(out, 1, n, f) == n;
}

// The integer at the start of a fixed field (not NUL-terminated).
long field_long(const char* p, size_t width) {
  // The copy stops strtol at the field's edge; in the record itself it would run on into digits of
  // the next column. A blank field gives 0.
  char buf[32];
  width = std::min(width, sizeof buf - 1);
  std::memcpy(buf, p, width);
  buf[width] = '\0';
  return std::strtol(buf, nullptr, 10);
}

// out_size counts the terminating NUL, so a longer text is cut to out_size - 1 characters.
void copy_out(char* out, size_t out_size, const char* in, size_t n) {
  if (out_size == 0) return;
  n = std::min(n, out_size - 1);
  std::memcpy(out, in, n);
  out[n] = '\0';
}

}  // namespace

// Returns 0, -2 for a negative argument or a failed seek, and -3 for a missing argument, a record
// that does not fit or a short read. A length of 0 means that the file's first line sets the
// record length. The record starts at header + index * length: length 80, index 3 and header 160
// give byte 400.
int read_fixed_record_f(std::FILE* file, char* out, size_t out_size, long length, long index, long header) {
  if (!file || !out || out_size == 0) return -3;
  if (length == 0) {
    // The first line gives the record length, its line end included.
    const size_t limit = std::min(kFirstLineLimit, out_size);
    // The buffer out serves as scratch space here, so its old content is lost even when the call
    // fails later.
    if (std::fseek(file, 0, SEEK_SET) != 0) return -2;
    if (!std::fgets(out, static_cast<int>(limit), file)) return -3;
    length = static_cast<long>(std::strlen(out));
    // Without a line end the line was cut by the limit or by the end of the file, and its length
    // would not be a true record length.
    if (length == 0 || out[length - 1] != '\n') {
      debug_log("Fixed records: first line longer than %zu characters", limit - 1);
      return -3;
    }
  }
  if (length < 0 || index < 0 || header < 0) return -2;
  if (static_cast<size_t>(length) > out_size) {
    debug_log("Fixed records: record of %ld bytes for a buffer of %zu", length, out_size);
    return -3;
  }
  if (std::fseek(file, header + index * length, SEEK_SET) != 0) return -2;
  if (std::fread(out, 1, static_cast<size_t>(length), file) != static_cast<size_t>(length)) return -3;
  // A record that fills the buffer exactly gets no NUL, so the caller needs at least one spare
  // byte to treat it as a string.
  if (static_cast<size_t>(length) < out_size) out[length] = '\0';
  return 0;
}

// Adds -1 for a file that cannot be opened to the codes of read_fixed_record_f.
int read_fixed_record(const char* path, char* out, size_t out_size, long length, long index, long header) {
  std::FILE* f = open_data_file(path, "rb");
  if (!f) return -1;
  const int result = read_fixed_record_f(f, out, out_size, length, index, header);
  std::fclose(f);
  return result;
}

// The layout is an optional 'c' for a sign character, then one digit per field giving its width;
// each field counts a sixtieth of the one before. With "c222", "-123045" gives -(12 + 30/60 +
// 45/3600) = -12.5125. Text that ends early leaves the remaining fields at zero.
double parse_fixed_angle(const char* layout, const char* text) {
  if (!layout || !text) return 0.0;
  double sign = 1.0;
  const char* p = text;
  const size_t text_length = std::strlen(text);
  const char* end = text + text_length;
  if (*layout == 'c') {
    ++layout;
    if (p < end) {
      // Any other character, such as 'N', '+' or a blank, is consumed as a positive sign.
      if (*p == 'S' || *p == 's' || *p == '-') sign = -1.0;
      ++p;
    }
  }
  double value = 0.0;
  double factor = 1.0;
  for (; *layout >= '0' && *layout <= '9'; ++layout) {
    const size_t width = static_cast<size_t>(*layout - '0');
    if (p >= end) break;
    char field[16];
    const size_t n = std::min({width, static_cast<size_t>(end - p), sizeof field - 1});
    std::memcpy(field, p, n);
    field[n] = '\0';
    value += std::atof(field) * factor;
    factor /= 60.0;
    p += n;
  }
  // The sign is applied to the whole sum, so that "-0030" with "c22" gives -0.5 although its first
  // field is zero.
  return sign * value;
}

// Finds the entry in the index file, whose position is also the record number in the compressed
// data file. Returns 0, or -1 for every kind of failure.
int find_mcg(int zone, int field, int number, char* out, size_t out_size) {
  if (zone < -5 || zone > 15 || !out) return -1;
  std::FILE* f = open_data_file("galaxies\\mercg\\comp_mcg.idx", "rb");
  if (!f) return -1;
  // The key has 11 characters, the last a blank, as in "+05-12-003 ". Comparing the blank too
  // keeps an entry with something directly after the number from matching.
  char key[16];
  std::snprintf(key, sizeof key, "%c%02d-%02d-%03d ", zone < 0 ? '-' : '+', std::abs(zone) % 100, std::abs(field) % 100,
                std::abs(number) % 1000);
  constexpr long kEntry = 13;
  const long entries = file_size(f) / kEntry;
  // Zones from 0 up take entries 0 to 25034 and negative zones those from 25035 on. Within each
  // part the search expects zones in descending order.
  const long start = zone >= 0 ? 0 : 25035;
  const long end = std::min(zone >= 0 ? 25035L : 31917L, entries);
  long base = start;
  for (long step = 16384; step >= 1; step /= 2) {
    if (base + step >= end) continue;
    char entry[9];
    if (!read_at(f, (base + step) * kEntry, entry, sizeof entry)) break;
    // base moves only onto entries of a higher zone, so it never passes the first entry of the
    // wanted one.
    if (field_long(entry, 3) > zone) base += step;
  }
  // The entries of the zone follow base in the order of the file.
  long found = -1;
  for (long i = base; i < end && found < 0; ++i) {
    char entry[kEntry];
    if (!read_at(f, i * kEntry, entry, sizeof entry)) break;
    if (std::memcmp(entry, key, 11) == 0) found = i;
    else if (field_long(entry, 3) < zone) break;
  }
  std::fclose(f);
  if (found < 0) return -1;
  std::vector<char> record(MCG_RECORD_BYTES + 1, ' ');
  if (load_compressed_record("galaxies\\mercg\\comp_mcg.dat", record.data(), MCG_RECORD_BYTES,
                             static_cast<int>(found)) < 0)
    return -1;
  copy_out(out, out_size, record.data(), MCG_RECORD_BYTES);
  return 0;
}

// The right ascension only locates a stretch of 100 records; field and number decide the match. A
// position that is slightly off therefore still finds the galaxy.
int find_eso_uppsala(long ra_seconds, int field, int number, char* out, size_t out_size) {
  if (!out) return -1;
  std::FILE* f = open_data_file("galaxies\\esoupp\\esoupp.dat", "rb");
  if (!f) return -1;
  constexpr long kCount = 18422;
  const long records = std::min(kCount, file_size(f) / static_cast<long>(ESO_RECORD_BYTES));
  long t = ra_seconds % 86400;
  if (t < 0) t += 86400;
  // The records carry the time as the digits hhmmss, so the seconds are converted to match: 45296
  // s is 12h 34m 56s and gives 123456.
  const long key = (t / 3600) * 10000 + (t / 60 % 60) * 100 + t % 60;
  long base = 0;
  // The halving stops at 8 because the scan below covers the rest, with 50 records of margin
  // before base.
  for (long step = 16384; step >= 8; step /= 2) {
    if (base + step >= records) continue;
    char head[6];
    if (!read_at(f, (base + step) * static_cast<long>(ESO_RECORD_BYTES), head, sizeof head)) break;
    if (field_long(head, 6) < key) base += step;
  }
  // Near the end of the file the window is moved back to keep 100 records; a file with fewer is
  // scanned from its start.
  const long first = std::min(std::max(base - 50, 0L), std::max(records - 100, 0L));
  int result = -1;
  char record[ESO_RECORD_BYTES];
  for (long i = first; i < std::min(first + 100, records) && result != 0; ++i) {
    if (!read_at(f, i * static_cast<long>(ESO_RECORD_BYTES), record, sizeof record)) break;
    if (field_long(record + 14, 7) == field && field_long(record + 21, 7) == number) {
      copy_out(out, out_size, record, sizeof record);
      result = 0;
    }
  }
  std::fclose(f);
  return result;
}

int find_ugc(long n, int a_flag, char* out, size_t out_size) {
  if (n < 1 || n > 12921 || !out) return -1;
  std::FILE* f = open_data_file("galaxies\\ugc\\ugc.dat", "rb");
  if (!f) return -1;
  const long records = file_size(f) / static_cast<long>(UGC_RECORD_BYTES);
  int result = -1;
  char record[UGC_RECORD_BYTES];
  // Record n - 1 is the earliest place for number n if no number is left out; extra 'A' entries
  // push later ones further on, so the scan goes forward until the number exceeds n.
  for (long i = n - 1; i < records; ++i) {
    if (!read_at(f, i * static_cast<long>(UGC_RECORD_BYTES), record, sizeof record)) break;
    const long number = field_long(record + 4, 5);
    if (number > n) break;
    if (number == n && record[9] == (a_flag ? 'A' : ' ')) {
      copy_out(out, out_size, record, sizeof record);
      result = 0;
      break;
    }
  }
  std::fclose(f);
  return result;
}

// Searches count rows from row first, which must be sorted by key1 and then key2. Both file
// layouts give the same output text: the two keys, a third value and the PGC number, each at least
// six characters wide.
int find_pgc_id(long key1, long key2, char* out, size_t out_size, long first, long count) {
  if (!out || out_size < 26 || first < 0 || count <= 0) return -1;
  const bool packed = data_edition >= 7;
  std::FILE* f = open_data_file(packed ? "pgc\\idrom.bin" : "pgc\\idrom.dat", "rb");
  if (!f) return -1;
  const long row_bytes = packed ? 7 : 25;
  const long rows = file_size(f) / row_bytes;
  const long end = std::min(first + count, rows);
  int result = -1;
  // base starts one row before the range so that the first row can be probed as well; it stays on
  // a row whose keys are below the wanted pair.
  long base = first - 1;
  for (long step = 65536; step >= 1 && result != 0; step /= 2) {
    const long p = base + step;
    if (p >= end) continue;
    char row[32];
    long k1 = 0, k2 = 0, third = 0, pgc = 0;
    if (packed) {
      uint8_t b[7];
      if (!read_at(f, p * row_bytes, b, sizeof b)) break;
      k1 = get_i16le(b);
      k2 = get_i16le(b + 2);
      pgc = get_u16le(b + 4);
      third = static_cast<int8_t>(b[6]);
      // The third value lies in -40..87, which leaves the top bit of its byte free to carry bit 16
      // of the PGC number. A byte 0x8A reads as -118, out of range, so it becomes 10 and 65536 is
      // added to the number.
      if (third > 87 || third < -40) {
        third = static_cast<int8_t>(b[6] ^ 0x80);
        pgc += 65536;
      }
    } else {
      if (!read_at(f, p * row_bytes, row, 25)) break;
      row[25] = '\0';
      k1 = field_long(row, 6);
      k2 = field_long(row + 6, 6);
      third = field_long(row + 12, 6);
      pgc = field_long(row + 18, 7);
    }
    if (k1 == key1 && k2 == key2) {
      std::snprintf(out, out_size, "%6ld%6ld%6ld%6ld", k1, k2, third, pgc);
      result = 0;
    } else if (k1 < key1 || (k1 == key1 && k2 < key2)) {
      base = p;
    }
  }
  std::fclose(f);
  return result;
}

// Rounds to a whole number and puts a comma wherever a multiple of three digits remains: 1234567
// has seven digits, so commas come after the first and the fourth, giving 1,234,567.
int format_thousands(char* out, size_t out_size, double value) {
  if (!out || out_size == 0) return 0;
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.0lf", value);
  const size_t n = std::strlen(digits);
  std::string text;
  if (n <= 2) {
    text = digits;
  } else {
    // A leading minus sign stays in front of the first group.
    const size_t sign = digits[0] == '-' ? 1 : 0;
    const size_t count = n - sign;
    text.assign(digits, sign);
    for (size_t i = 0; i < count; ++i) {
      if (i > 0 && (count - i) % 3 == 0) text += ',';
      text += digits[sign + i];
    }
  }
  copy_out(out, out_size, text.data(), text.size());
  return 0;
}

namespace {

// Two bytes of number, one of suffix letter (0 for none) and four of text offset, little-endian.
constexpr size_t kIndexEntry = 7;

// Writes the index of a revised NGC/IC text: for every line whose column 6
// is '1' or blank, its number, suffix letter and offset.
bool build_rngc_index(std::FILE* text, const char* index_name) {
  std::string error;
  const bool ok = platform::rewrite_file(
      index_name,
      [&](std::FILE* out) {
        if (std::fseek(text, 0, SEEK_SET) != 0) return false;
        std::string line;
        long offset = 0;
        for (;;) {
          // The offset is taken before the read, so that it points to the start of the line.
          offset = std::ftell(text);
          bool too_long = false;
          if (!read_line_capped(text, line, RNGC_LINE_BYTES, &too_long)) break;
          if (offset < 0 || offset > 0xFFFFFFFFL) return false;
          const char flag = line.size() > 6 ? line[6] : ' ';
          if (flag != '1' && flag != ' ') continue;
          const long number = std::strtol(line.c_str(), nullptr, 10);
          // Lines without a leading number are skipped here, as are numbers too large for the
          // entry's two bytes.
          if (number <= 0 || number > 65535) continue;
          const char letter = line.size() > 4 ? line[4] : ' ';
          uint8_t entry[kIndexEntry];
          put_le(entry, static_cast<uint64_t>(number), 2);
          entry[2] = letter == ' ' ? 0 : static_cast<uint8_t>(letter);
          put_le(entry + 3, static_cast<uint64_t>(offset), 4);
          if (std::fwrite(entry, 1, sizeof entry, out) != sizeof entry) return false;
        }
        return true;
      },
      &error);
  if (!ok) debug_log("Cannot write %s: %s", index_name, error.c_str());
  return ok;
}

// A time that cannot be read counts as 0, which makes an index look older than its text and be
// rebuilt.
time_t modified_time(std::FILE* f) {
  struct stat st {};
  return fstat(fileno(f), &st) == 0 ? st.st_mtime : 0;
}

}  // namespace

// Numbers up to 7840 are NGC; higher ones are IC numbers with 7840 added, so 7841 is IC 1. Returns
// 0, -1 when the text is missing, and -2 for a bad argument, an unusable index or an unlisted
// object.
int find_rngc(long n, int suffix, char* out, size_t out_size) {
  if (!out || out_size == 0 || n < 1) return -2;
  const bool ngc = n <= 7840;
  std::FILE* text = nullptr;
  const char* index_name = ngc ? "revngc.idx" : "revic.idx";
  if (ngc) {
    text = open_data_file("ngcic\\revngc.txt", "rb");
    if (!text) text = open_data_file("ngcic\\revngc2.txt", "rb");
  } else {
    text = open_data_file("ngcic\\revic.txt", "rb");
  }
  if (!text) return -1;
  const long number = ngc ? n : n - 7840;
  std::FILE* index = platform::open_file(index_name, "rb");
  // An index older than its text is made again.
  if (index && modified_time(index) < modified_time(text)) {
    std::fclose(index);
    index = nullptr;
  }
  if (!index) {
    if (build_rngc_index(text, index_name)) index = platform::open_file(index_name, "rb");
  }
  if (!index) {
    std::fclose(text);
    return -2;
  }
  // A blank and 0 both mean no suffix, matching the 0 that build_rngc_index stores for a blank; a
  // letter is looked up in upper case.
  const int key_suffix = (suffix == ' ' || suffix == 0) ? 0 : std::toupper(suffix & 0xFF);
  const long text_size = file_size(text);
  const long entries = file_size(index) / static_cast<long>(kIndexEntry);
  int result = -2;
  for (long i = 0; i < entries && result != 0; ++i) {
    uint8_t entry[kIndexEntry];
    if (std::fread(entry, 1, sizeof entry, index) != sizeof entry) break;
    if (get_u16le(entry) != number || entry[2] != key_suffix) continue;
    const long offset = static_cast<long>(get_u32le(entry + 3));
    // An offset beyond the text means the index does not belong to it, so the search ends without
    // a result.
    if (offset >= text_size || std::fseek(text, offset, SEEK_SET) != 0) break;
    std::string line;
    if (!read_line_capped(text, line, RNGC_LINE_BYTES)) break;
    copy_out(out, out_size, line.data(), line.size());
    result = 0;
  }
  std::fclose(index);
  std::fclose(text);
  return result;
}

// IC numbers come in as 10001 to 15386 and fill records 0 to 5385; NGC numbers follow, so NGC 1 is
// record 5386 and NGC 7840 is record 13225.
long ngc2000_record_index(long n) {
  if (n >= 10001 && n <= 15386) return n - 10001;
  if (n >= 1 && n <= 7840) return n + 5385;
  return -1;
}

int read_ngc2000_record(long n, char* out, size_t out_size) {
  const long record = ngc2000_record_index(n);
  if (record < 0) return -1;
  return read_fixed_record("ngc2000\\ngc2000.dat", out, out_size, static_cast<long>(NGC2000_RECORD_BYTES), record, 0);
}

int read_sac_ngc_text(long n, char* out, size_t out_size) {
  // Byte offsets of every 500th line, so that at most 500 lines are read per lookup. NGC 1 is
  // record 5386: block 10 starts at 350399 and the text is the 387th line from there. An edit that
  // changes line lengths in the text makes these offsets wrong.
  static constexpr long kBlockOffsets[] = {0,      33617,  68251,  102112, 138270, 174870, 212907, 244325, 279864,
                                           314705, 350399, 387567, 426268, 465245, 505144, 542830, 581379, 620482,
                                           660270, 699495, 737214, 774725, 812972, 853321, 891787, 930786, 969417};
  const long record = ngc2000_record_index(n);
  if (record < 0 || !out || out_size == 0) return -1;
  const size_t block = static_cast<size_t>(record / 500);
  if (block >= sizeof kBlockOffsets / sizeof kBlockOffsets[0]) return -1;
  std::FILE* f = open_data_file("sac\\ngc_rem.txt", "rb");
  if (!f) return -1;
  int result = -1;
  if (std::fseek(f, kBlockOffsets[block], SEEK_SET) == 0) {
    std::string line;
    long lines = record % 500 + 1;
    while (lines > 0 && read_line_capped(f, line, 200)) --lines;
    if (lines == 0) {
      copy_out(out, out_size, line.data(), line.size());
      result = 0;
    }
  }
  std::fclose(f);
  return result;
}

// Unpacks the bit fields of one record; p must have at least 36 readable bytes. Always returns 0.
int decode_sao_record(SaoRecord* out, const uint8_t* p) {
  out->ra = get_i32le(p);
  out->dec = get_i32le(p + 4);
  // The upper 18 bits hold a signed value, so the shift is done on a signed word to keep the sign.
  out->pm_ra = get_i32le(p + 8) >> 14;
  out->pm_dec = get_i32le(p + 12) >> 14;
  const uint32_t w24 = get_u32le(p + 24);
  out->magnitude = static_cast<uint16_t>((w24 >> 8) & 0x7FF);
  out->hr = static_cast<uint16_t>((w24 >> 19) & 0x1FFF);
  out->flags = get_u32le(p + 32) >> 8;
  // The HR field has 13 bits and ends at 8191; the top flag bit supplies the next one, so a stored
  // 100 with the flag set means 8292.
  if (out->flags & 0x800000) out->hr = static_cast<uint16_t>(out->hr + 8192);
  out->dm_number = get_u16le(p + 29);
  out->dm_zone = static_cast<int8_t>(p[31]);
  out->spectrum[0] = static_cast<char>(p[24]);
  out->spectrum[1] = static_cast<char>(p[28]);
  out->spectrum[2] = static_cast<char>(p[32]);
  return 0;
}

// Returns the record index, not 0, when found. Each record scanned is read straight into out, so
// after a -1 it may hold a different star.
long find_ppm(uint8_t* out, long n) {
  if (n < 1 || n > 800000 || !out) return -1;
  // The estimate must not lie past the wanted record, since the scan only goes forward. One number
  // is skipped after 181721, and numbers from 700000 up are placed by their own offset: 700001
  // starts at record 379182.
  long i = n - 1 > 181720 ? n - 2 : n - 1;
  i = std::min(i, 378900L);
  if (n >= 700000) i = n - 320819;
  std::FILE* f = open_data_file("ppm\\ppm.dat", "rb");
  if (!f) return -1;
  const long records = file_size(f) / static_cast<long>(PPM_RECORD_BYTES);
  long result = -1;
  for (; i < records; ++i) {
    if (!read_at(f, i * static_cast<long>(PPM_RECORD_BYTES), out, PPM_RECORD_BYTES)) break;
    const int32_t number = get_i32le(out + 16);
    if (number >= n) {
      if (number == n) result = i;
      break;
    }
  }
  std::fclose(f);
  return result;
}

// Returns 0 when found and -2 when neither file opens. Otherwise 1 means the key sorts after the
// last record compared and -1 before it; -1 also covers a number out of range or a failed first
// read.
int find_sac_record(int is_ic, long n, int suffix, char* out, size_t out_size) {
  long start = 0;
  if (is_ic) {
    if (n < 10 || n > 5338) return -1;
    start = (n - 10) * 246 / 5328 + 560;
  } else {
    if (n < 1 || n > 7840) return -1;
    // A straight line between the ends of the NGC part: 1 gives record 922 and 7840 gives record
    // 9084. The estimate may miss on either side, because the loop below can step both ways.
    start = (n - 1) * 8162 / 7839 + 922;
  }
  long length = 238;
  std::FILE* f = open_data_file("sac\\sac_60.dat", "rb");
  if (!f) {
    f = open_data_file("sac\\sac_72.dat", "rb");
    length = 251;
  }
  if (!f) return -2;
  const long records = file_size(f) / length;
  char key[8];
  // The number is padded with blanks to four places, and a blank sorts before the digits, so
  // comparing bytes gives numeric order with the plain number ahead of its suffixed forms.
  std::snprintf(key, sizeof key, "%4ld%c", n % 10000, suffix ? static_cast<char>(suffix) : ' ');
  const size_t column = is_ic ? 3 : 4;
  std::vector<char> record(static_cast<size_t>(length));
  int result = -1;
  int first_direction = 0;
  // Steps from the estimate towards the key until the comparison turns.
  for (long i = start, steps = 0; i >= 0 && i < records && steps <= records; ++steps) {
    if (!read_at(f, i * length, record.data(), record.size())) break;
    const int c = std::memcmp(key, record.data() + column, 5);
    if (c == 0) {
      copy_out(out, out_size, record.data(), record.size());
      result = 0;
      break;
    }
    const int direction = c < 0 ? -1 : 1;
    if (first_direction == 0) first_direction = direction;
    result = direction;
    // A change of direction means the key falls between two neighbouring records, so it is not
    // listed.
    if (direction != first_direction) break;
    i += direction;
  }
  std::fclose(f);
  return result;
}
