/*
 * Finds J2000 star positions from typed names and fetches packed SAO records. Bayer and Flamsteed
 * searches open the constellation's run of records in text\stars.gaz and scan it until one
 * matches. Durchmusterung numbers are turned into a byte offset from a table of star counts per
 * zone, so no scan is needed. A common name is only an alias: its line holds a designation, which
 * goes on to find_object. Functions that return an int close their files themselves, while
 * open_constellation_stars leaves the open file to its caller.
 */
#include "catalogues/search/star_names.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "catalogues/search/object_search.h"
#include "engine/files/data_files.h"
#include "engine/runtime/trace.h"
#include "engine/text/language_texts.h"
#include "engine/text/name_lists.h"
#include "engine/text/text_formats.h"
#include "platform/files/bytes.h"

// The place in this string gives the letter number stored in the star records: offset 3 * k holds
// letter k + 1. The blanks after two-letter names are part of the key.
const char GREEK_LETTER_ABBREVS[] = "alpbetgamdelepszetetatheiotkaplammu nu xi omipi rhosigtauupsphichipsiome";

namespace {

constexpr double kRaUnit = 9.587379924285257e-05;   // 2 pi / 65536
constexpr double kDecUnit = 4.793763109162727e-05;  // pi / 65536

// Gives -1 when the size cannot be read, which makes the range checks of both callers fail.
long file_size(std::FILE* f) {
  struct stat st {};
  return fstat(fileno(f), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// The two words of a designation, each cut to its buffer; false when there
// are not two.
bool two_words(const char* text, char* a, size_t a_size, char* b, size_t b_size) {
  // Each word is limited to 15 characters so that it fits with its terminator; the rest of a
  // longer word would be taken as the next word.
  char fa[16], fb[16];
  if (!text || std::sscanf(text, "%15s %15s", fa, fb) != 2) return false;
  std::snprintf(a, a_size, "%s", fa);
  std::snprintf(b, b_size, "%s", fb);
  return true;
}

}  // namespace

// The stored RA runs backwards: 65535 gives 0 and 0 gives just under 2 pi. A stored declination of
// 16384 gives pi / 4.
void star_record_position(const StarNameRecord& r, double out[2]) {
  out[0] = (65535 - r.ra) * kRaUnit;
  out[1] = r.dec * kDecUnit;
}

std::FILE* open_constellation_stars(int constellation, int* count) {
  if (count) *count = 0;
  if (constellation < 0 || constellation >= STARS_GAZ_CONSTELLATIONS) return nullptr;
  std::FILE* f = open_local_copy("text\\stars.gaz", "rb");
  if (!f) return nullptr;
  uint8_t starts[4];
  const long size = file_size(f);
  // The table at byte 264 holds the first record number of each constellation, and the following
  // entry serves as its end. For constellation 87 the four bytes are 438 to 441, the last of the
  // 442-byte header.
  if (std::fseek(f, 264 + 2 * constellation, SEEK_SET) != 0 || std::fread(starts, 1, 4, f) != 4) {
    std::fclose(f);
    return nullptr;
  }
  const long first = get_u16le(starts);
  const long next = get_u16le(starts + 2);
  // A failed size of -1 makes this negative, so the check below rejects the file.
  const long records = (size - STARS_GAZ_HEADER_BYTES) / STARS_GAZ_RECORD_BYTES;
  if (next < first || next > records) {
    debug_log("text\\stars.gaz: constellation %d has records %ld to %ld of %ld", constellation, first, next, records);
    std::fclose(f);
    return nullptr;
  }
  if (std::fseek(f, STARS_GAZ_HEADER_BYTES + first * STARS_GAZ_RECORD_BYTES, SEEK_SET) != 0) {
    std::fclose(f);
    return nullptr;
  }
  if (count) *count = static_cast<int>(next - first);
  return f;
}

// Byte 3 of the record is not used. The caller must stop after the count from
// open_constellation_stars, because the next constellation's records follow directly.
bool read_star_name_record(std::FILE* file, StarNameRecord* out) {
  uint8_t b[STARS_GAZ_RECORD_BYTES];
  if (std::fread(b, 1, sizeof b, file) != sizeof b) return false;
  out->bayer = b[0];
  out->superscript = b[1];
  out->flamsteed = b[2];
  out->ra = get_u16le(b + 4);
  out->dec = get_i16le(b + 6);
  return true;
}

// A first word that starts with a digit is a Flamsteed number, otherwise a Greek letter with an
// optional superscript digit. "alp2 Cap" becomes letter 1, superscript 2. Without a digit the
// superscript is 0, and only a record with superscript 0 matches.
int find_bayer_star(const char* text, double* out) {
  char a[16], b[16];
  if (!two_words(text, a, sizeof a, b, sizeof b)) return -5;
  const int c = find_constellation_abbrev(b);
  if (c < 0) return -1;
  int letter = 0, superscript = 0, flamsteed = 0;
  if (std::isdigit(static_cast<unsigned char>(a[0]))) {
    flamsteed = std::atoi(a);
  } else {
    size_t n = std::strlen(a);
    if (n > 0 && std::isdigit(static_cast<unsigned char>(a[n - 1]))) {
      superscript = a[n - 1] - '0';
      a[--n] = '\0';
    }
    // Only three characters count, so "alpha" works like "alp", and "mu" is padded to "mu " to
    // match the table.
    char key[4] = {' ', ' ', ' ', '\0'};
    for (size_t i = 0; i < 3 && i < n; ++i) key[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(a[i])));
    for (int k = 0; k < 24; ++k)
      if (std::memcmp(GREEK_LETTER_ABBREVS + 3 * k, key, 3) == 0) letter = k + 1;
    if (letter == 0) return -2;
  }
  int count = 0;
  std::FILE* f = open_constellation_stars(c, &count);
  if (!f) return -3;
  int result = -4;
  StarNameRecord r;
  for (int i = 0; i < count && read_star_name_record(f, &r); ++i) {
    // The test for a number above 0 keeps "0 Cyg" from matching the first star that has no
    // Flamsteed number.
    const bool match =
        letter ? (r.bayer == letter && r.superscript == superscript) : (flamsteed > 0 && r.flamsteed == flamsteed);
    if (match) {
      star_record_position(r, out);
      result = 0;
      break;
    }
  }
  std::fclose(f);
  return result;
}

int find_dm_star(const char* text, double* out) {
  static const char* const kPrefixes[] = {"CP", "CD", "SD", "BD"};
  // The zones of the four catalogues lie one after another in the count table, and kStart[k] - z
  // is the place of zone z. CP takes 0 to 71, CD 72 to 139, SD 140 to 162 and BD 163 to 254.
  static const int kStart[] = {-19, 49, 138, 252};
  static const int kHigh[] = {-19, -23, -2, 89};
  static const int kLow[] = {-90, -90, -24, -2};
  if (!text || std::strlen(text) < 2) return -1;
  int k = -1;
  for (int i = 0; i < 4; ++i)
    if (std::toupper(static_cast<unsigned char>(text[0])) == kPrefixes[i][0] &&
        std::toupper(static_cast<unsigned char>(text[1])) == kPrefixes[i][1])
      k = i;
  if (k < 0) return -1;
  const char* p = text + 2;
  while (*p == ' ') ++p;
  int z = 0, m = 0;
  if (std::sscanf(p, "%d %d", &z, &m) != 2) return -2;
  // The sign is taken from the text because sscanf reads "-0" as plain 0. Thus -0 becomes -1 and
  // -5 becomes -6, which is also the lower edge of the zone in degrees.
  if (*p == '-') z -= 1;  // southern zones, -0 included, are stored one lower
  if (z > kHigh[k] || z < kLow[k]) return -4;
  std::FILE* f = open_data_file("dm\\dm.dat", "rb");
  if (!f) return -5;
  uint8_t table[510];
  if (std::fread(table, 1, sizeof table, f) != sizeof table) {
    std::fclose(f);
    return -5;
  }
  const int i = kStart[k] - z;
  int result = -6;
  if (i >= 0 && i < 255) {
    // Stars are stored zone after zone, so the counts of the earlier zones give the number of
    // records to pass over.
    long before = 0;
    for (int j = 0; j < i; ++j) before += get_i16le(table + 2 * j);
    const int stars = get_i16le(table + 2 * i);
    if (m >= 1 && m <= stars) {
      uint8_t rec[4];
      // Records take 5 bytes, and the 510-byte table fills the place of 102 of them: star 1 of the
      // first zone is at 5 * 102 = 510. Only the first 4 bytes are decoded.
      const long offset = 5L * (101 + before + m);
      if (offset + 4 <= file_size(f) && std::fseek(f, offset, SEEK_SET) == 0 && std::fread(rec, 1, 4, f) == 4) {
        const uint32_t v = get_u32le(rec);
        const uint32_t w = v % 950400;
        // RA comes in groups of 11 codes for each second of time, giving tenths: w = 25 is 2
        // seconds and 3 tenths, or 23. Remainder 10 counts as 0 tenths.
        out[0] = ((w / 11) * 10 + (w % 11) % 10) * 7.272205216643039e-06;
        // Declination is in tenths of an arcminute, counted from 2 arcminutes below the zone's
        // lower edge. Zone 5 with code 320 gives 3000 + 320 - 20 = 3300, or 5.5 degrees.
        out[1] = (z * 600.0 + static_cast<double>((v / 950400) % 640) - 20) * 2.908882086657216e-05;
        result = 0;
      }
    }
  }
  std::fclose(f);
  return result;
}

// Names start at column 23 and are separated by ';' with an optional blank. The whole name must
// match, in either case. When the designation of a match is not found, later lines are still
// tried.
int find_common_name(const char* name, double* out) {
  if (!name || !*name) return -1;
  std::FILE* f = open_text_file("common2.nam");
  if (!f) return -1;
  const size_t length = std::strlen(name);
  std::string line;
  int result = -1;
  read_list_line(f, line, 99);  // the count line
  while (read_list_line(f, line, 99)) {
    size_t p = 23;
    while (p < line.size()) {
      size_t e = p;
      while (e < line.size() && line[e] != ';' && static_cast<unsigned char>(line[e]) >= ' ') ++e;
      if (e - p == length && strncasecmp(line.c_str() + p, name, length) == 0) {
        // The designation from column 1 is read as a PPM number or a typed
        // position.
        result = find_object(nullptr, 0x102F, line.c_str(), out);
        break;
      }
      if (e >= line.size() || line[e] != ';') break;
      p = e + 1;
      if (p < line.size() && line[p] == ' ') ++p;
    }
    if (result == 0) break;
  }
  std::fclose(f);
  return result;
}

// The last record read is kept, so asking for the same number again opens no file. The starting
// number 0 is outside the valid range and so cannot match.
int read_sao_record(long n, uint8_t out[36]) {
  static long kept_number = 0;
  static uint8_t kept[36];
  if (n < 1 || n > 258997) return -1;
  if (n != kept_number) {
    std::FILE* index = open_data_file("sao\\index.sao", "rb");
    if (!index) return -1;
    uint8_t r3[3];
    const bool ok = std::fseek(index, 3 * n, SEEK_SET) == 0 && std::fread(r3, 1, 3, index) == 3;
    std::fclose(index);
    if (!ok) return -1;
    std::FILE* lmp = open_data_file("sao\\sao.lmp", "rb");
    if (!lmp) return -1;
    uint8_t record[36];
    // The index turns the SAO number into a record number in sao.lmp, whose 36-byte records start
    // at byte 16106.
    const long r = static_cast<long>(get_u24le(r3));
    const bool read = std::fseek(lmp, 16106 + 36 * r, SEEK_SET) == 0 && std::fread(record, 1, 36, lmp) == 36;
    std::fclose(lmp);
    if (!read) return -1;
    // The kept copy and its number change only after a full read, so a failure leaves the earlier
    // pair valid.
    std::memcpy(kept, record, sizeof kept);
    kept_number = n;
  }
  std::memcpy(out, kept, sizeof kept);
  return 0;
}
