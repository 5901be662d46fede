// The star catalogue sections of the information text: PPM, GSC with its
// plates, SAO with the Durchmusterung number, the double-star catalogues and
// the Hipparcos catalogue with its annexes.  Each writer prints its
// catalogue's fields and calls the writers of the catalogues its record
// cross-identifies, each only while that section is not yet written, so
// that one star yields every section once.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "catalogues/remarks/remarks_writers.h"
#include "catalogues/remarks/star_remarks_common.h"
#include "catalogues/search/catalogue_readers.h"
#include "catalogues/search/compressed_text_records.h"
#include "catalogues/search/record_lookups.h"
#include "catalogues/search/star_names.h"
#include "catalogues/sky/region_loaders.h"
#include "catalogues/stars/gsc_layer.h"
#include "engine/chart/chart.h"
#include "engine/drawing/packed_positions.h"
#include "engine/files/data_files.h"
#include "engine/sky/frames.h"
#include "engine/text/language_texts.h"
#include "engine/text/remarks.h"
#include "engine/text/text_formats.h"
#include "engine/text/text_ids.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "platform/files/bytes.h"

namespace {

// Precision of the catalogue positions printed: 0.1 arcsecond.
constexpr double kTenthArcsecond = angles::RADIANS_PER_ARCSECOND * 0.1;
// GSC positions are whole units of 1e-5 degree.
constexpr double kGscPrecision = 1e-5 * angles::RADIANS_PER_DEGREE;
// SAO record units: 2^-28 radian for places, 2^-31 radian a year for motions.
constexpr double kSaoPlaceUnit = 1.0 / 268435456.0;
// The two SAO units differ by a factor of 8, so a place and a motion taken from the same record
// must not share one scale.
constexpr double kSaoMotionUnit = 1.0 / 2147483648.0;
constexpr double kMilliarcsecondsPerRadian = angles::ARCSECONDS_PER_RADIAN * 1000.0;
// The plate table: 115-byte records from this offset.
constexpr long kPlateTableStart = 28800;
constexpr size_t kPlateRecordBytes = 115;
// Entries of one GSC star read at most (one per plate it was measured on).
constexpr int kMaxGscEntries = 64;
// Double-star records: the 2001 record is cut here and the discoverer's
// name follows; the 1996 records are 86 bytes.
constexpr size_t kWds2001Cut = 102;
// The cut at 102 leaves 98 bytes for the name. A line of double.nam is read to at most 83
// characters, so a name has at most 79; with " (", ")", the line end and the terminator that makes
// 84, which fits.
constexpr size_t kWds2001Buffer = 200;
constexpr size_t kWds96RecordBytes = 86;
// Lines of "double.nam" are at most 79 characters.
constexpr int kDoubleNameLine = 82;
// The SAO star whose record lacks its HR number.
constexpr long kSaoWithoutHr = 252838;
constexpr long kHrOfSao252838 = 5459;

// A short read counts as failure, so a caller that gets true has all n bytes.
bool read_at(std::FILE* f, long offset, void* out, size_t n) {
  return offset >= 0 && std::fseek(f, offset, SEEK_SET) == 0 && std::fread(out, 1, n, f) == n;
}

// The text goes in as an argument and not as the format, so a percent sign in it is printed as it
// stands. A missing text prints nothing.
void print_text(const std::optional<std::string>& text) {
  if (text) remarks_printf("%s", text->c_str());
}

void print_plain_text(const char* text) {
  if (text) remarks_printf("%s", text);
}

// The i32 entry n of an index file of one i32 per number (n at offset 4 n);
// false when the file or the entry is missing.
bool read_number_index(const char* path, long n, int32_t* out) {
  // Numbers count from 0 here: entry 3 is read from bytes 12 to 15. When the read fails *out keeps
  // its old value, so callers may look at it only after true.
  if (n < 0) return false;
  std::FILE* f = open_data_file(path, "rb");
  if (!f) return false;
  uint8_t b[4];
  const bool ok = read_at(f, 4 * n, b, sizeof b);
  std::fclose(f);
  if (ok) *out = get_i32le(b);
  return ok;
}

// The text of characters from..from+width-1 with every '^' blanked (outside
// text that gets marks of our own around it).
std::string outside_field(const char* record, size_t from, size_t width) {
  // The string is built with an explicit width, so zero bytes in the record do not shorten it.
  // They become blanks below, and callers can rely on the result having exactly width characters
  // when they index into it.
  std::string s(record + from, width);
  for (char& c : s) {
    if (c == '^' || c == '\0' || c == '\r' || c == '\n') c = ' ';
  }
  return s;
}

std::string trim_right(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\n' || s.back() == '\t')) s.pop_back();
  return s;
}

// The J2000 place (reversed RA, dec) precessed to the chart's epoch.
void precess_to_chart_epoch(const ChartInfo* chart, double position[2]) {
  // Works in place on radians. At epoch 2000 the position is left exactly as it was.
  const double epoch = chart_epoch(chart);
  if (epoch != 2000.0) ephix::precess_ra_dec(position, 2000.0, epoch);
}

// ---------------------------------------------------------------- PPM

void print_ppm_dm(long ppm, const uint8_t* r) {
  // A number of 0 means the star has no Durchmusterung entry. The printed number is the remainder
  // by 13000, so a stored 27345 prints as 1345.
  const unsigned dm = get_u16le(r + 20);
  if (dm == 0) return;
  static const char* const kCatalogues[] = {"DM", "BD", "CD", "CP"};
  // Southern zones are stored as -1 - zone, which keeps zone -0 apart from +0: a byte of -1 prints
  // as -00 and -24 prints as -23. The same coding is undone for the AGK, CP and SAO zones.
  const int zone = static_cast<int8_t>(r[42]);
  const char* catalogue = kCatalogues[r[41] & 3];
  // Above this PPM number the catalogue bits of the record are ignored and the zone decides. The
  // test is on the stored byte: -24, printed -23, gives CD, while -23, printed -22, still gives
  // BD.
  if (ppm > 181731) catalogue = zone < -23 ? "CD" : "BD";
  char number[16];
  // The remainder is at most 12999, so it fills no more than the five columns and index 5 is sure
  // to be the blank that the supplement letter replaces below.
  std::snprintf(number, sizeof number, "%5u \n", dm % 13000);
  // Byte 41 holds two values, the catalogue in its low 2 bits and the supplement above them. A
  // byte of 13 gives catalogue 1, "BD", and supplement 3, the letter 'c'. Supplements 0 and 26
  // leave the blank.
  const int supplement = r[41] >> 2;
  char letter = ' ';
  if (supplement >= 1 && supplement <= 25) letter = static_cast<char>('a' + supplement - 1);
  else if (supplement >= 27) letter = static_cast<char>('A' + supplement - 27);
  number[5] = letter;
  remarks_printf("^%s^ %c%02d %s", catalogue, zone >= 0 ? '+' : '-', zone >= 0 ? zone : -1 - zone, number);
}

// One pair of fields serves two catalogues, told apart by the stored zone: above -10 it is an AGK
// star, otherwise a CP star. An AGK number carries its letter in the ten-thousands, so 20345
// prints as 0345b; a CP number is printed whole.
void print_ppm_agk_or_cp(const uint8_t* r) {
  const unsigned number = get_u16le(r + 22);
  if (number == 0) return;
  const int zone = static_cast<int8_t>(r[49]);
  if (zone > -10) {
    static const char kLetters[] = " abcde";
    const unsigned k = number / 10000;
    const char letter = k < sizeof kLetters - 1 ? kLetters[k] : ' ';
    remarks_printf("^AGK^ %c%02d %04u%c\n", zone >= 0 ? '+' : '-', zone >= 0 ? zone : -1 - zone, number % 10000,
                   letter);
  } else {
    remarks_printf("^CP^ -%2d %5u\n", -1 - zone, number);
  }
}

// Bits 0 to 4 choose the letters P, D, H, F and R by position. Bits 6 and 7 then replace the first
// letter, with bit 7 applied last so that it wins, and bit 0 picks between the two letters of
// each. Flags 0x41 thus turn P into C, which prints three texts instead of one.
void print_ppm_flags(uint8_t flags) {
  char c[6] = "     ";
  for (int i = 0; i < 5; ++i) {
    if (flags & (1 << i)) c[i] = "PDHFR"[i];
  }
  if (flags & 0x40) c[0] = (flags & 1) ? 'C' : 'O';
  if (flags & 0x80) c[0] = (flags & 1) ? 'N' : 'Q';
  for (int i = 0; i < 5; ++i) {
    switch (c[i]) {
      case 'P':
      case 'Q': print_plain_text(get_text_ptr(433)); break;
      case 'C':
        print_plain_text(get_text_ptr(434));
        print_plain_text(get_text_ptr(435));
        print_plain_text(get_text_ptr(436));
        break;
      case 'D': print_plain_text(get_text_ptr(437)); break;
      case 'H': print_plain_text(get_text_ptr(438)); break;
      case 'F': print_plain_text(get_text_ptr(439)); break;
      case 'O':
      case 'R':
        print_plain_text(get_text_ptr(441));
        print_plain_text(get_text_ptr(442));
        break;
      default: break;
    }
  }
}

// ---------------------------------------------------------------- GSC plates

// The plate table's line for a plate identifier: true when found.
bool print_plate(std::FILE* table, const char plate[4]) {
  // The same open table serves all entries of a star, so each lookup has to go back to the first
  // record. The scan is linear and ends at the first match or at a record that is not whole.
  if (std::fseek(table, kPlateTableStart, SEEK_SET) != 0) return false;
  char r[kPlateRecordBytes];
  while (std::fread(r, 1, sizeof r, table) == sizeof r) {
    if (std::memcmp(r + 9, plate, 4) != 0) continue;
    std::string when = outside_field(r, 27, 16);
    // The index is written as record column minus field start: column 40 is character 13 of a
    // field that begins at column 27.
    when[40 - 27] = ':';
    const std::string exposure = outside_field(r, 46, 3);
    const std::string text = outside_field(r, 16, 10);
    std::string label = outside_field(r, 52, 8);
    // The label's emphasis ends at its first blank among characters 57 and
    // 58, else at character 59.
    size_t close = 59 - 52;
    if (label[57 - 52] == ' ') close = 57 - 52;
    else if (label[58 - 52] == ' ') close = 58 - 52;
    // The format below opens the mark before the label, and outside_field has blanked carets
    // within it, so this one caret closes the pair. It overwrites character 5, 6 or 7 of the 8,
    // and what follows it prints without emphasis.
    label[close] = '^';
    remarks_printf("%s ^UT^    %s min   %s   ^%s\n\n", when.c_str(), exposure.c_str(), text.c_str(), label.c_str());
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- double stars

// Calls back with the name of each line of "double.nam" that starts with
// the 3-character discoverer code (the text from character 4, trailing
// blanks cut).
template <typename F>
void for_each_discoverer(const char* code, F&& f) {
  // Without the names file the callback does not run, and callers print their section without a
  // name.
  std::FILE* names = open_data_file("double.nam", "rb");
  if (!names) return;
  char line[kDoubleNameLine + 2];
  while (std::fgets(line, sizeof line, names)) {
    const size_t n = std::strlen(line);
    // The rest of a line longer than the buffer is not a line of its own.
    if (n > 0 && line[n - 1] != '\n') {
      for (int c; (c = std::getc(names)) != EOF && c != '\n';) {
      }
    }
    // The length test keeps line + 4 inside the text read: a line of exactly 4 characters gives an
    // empty name, a shorter one is passed over.
    if (n < 4 || std::memcmp(line, code, 3) != 0) continue;
    // Several lines may carry the same code, and the callback runs for each in file order. The
    // 2001 writer keeps the last name, the 1996 writer prints them all.
    f(trim_right(std::string(line + 4)));
  }
  std::fclose(names);
}

// ---------------------------------------------------------------- Hipparcos

double hip_field(const char* record, size_t from, size_t width) {
  // The field is copied out first because strtod would otherwise read on into the next column. A
  // blank field gives 0.0.
  return std::strtod(std::string(record + from, width).c_str(), nullptr);
}

// Ties a flag character to its annex file and line length. show_hipparcos_annex builds the file
// name from kind and flag, so 'G' leads to "hip_dm_G".
struct HipAnnex {
  char flag;
  const char* kind;  // "dm" double and multiple systems, "va" variability
  size_t record_length;
};
constexpr HipAnnex kHipAnnexes[] = {{'G', "dm", 195}, {'O', "dm", 337}, {'V', "dm", 144},
                                    {'X', "dm", 22},  {'1', "va", 142}, {'2', "va", 142}};

}  // namespace

// ---------------------------------------------------------------- the writers

void show_ppm_remarks(ChartInfo* chart, long n) {
  // The bit is set before any cross-reference is followed. Without that the chain from PPM to GSC
  // and back to PPM would not end. It stays set even when the number is not found.
  if (chart->remarks_sections & SECTION_PPM) return;
  chart->remarks_sections |= SECTION_PPM;
  uint8_t r[PPM_RECORD_BYTES];
  if (find_ppm(r, n) < 0) return;

  print_plain_text(get_text_ptr(414));
  remarks_printf("^PPM^ %ld\n", n);
  // The magnitude byte holds tenths with 20 added, so that bright stars below zero fit: 85 prints
  // as 6.5 and 10 as -1.0.
  print_text(format_text(336, "%s", format_signed_hundredths(static_cast<long>(r[38]) - 20, 1).c_str()));

  char text[64];
  // RA is stored in milliseconds of time: 3723004 splits into 1 h, 2 m, 3 s and 4 ms and prints as
  // 01h 02m  3.004s.
  const long ra = get_i32le(r);
  std::snprintf(text, sizeof text, "%02ldh %02ldm %2ld.%03lds", ra / 3600000, ra / 60000 % 60, ra / 1000 % 60,
                ra % 1000);
  print_text(format_text(428, "%s", text));
  // Declination is in hundredths of an arcsecond. The sign is taken from the whole value and the
  // parts from its absolute value, since the degrees of a place just south of the equator are 0:
  // -183050 gives -00 30' 30.50".
  const long dec = get_i32le(r + 4), a = std::labs(dec);
  std::snprintf(text, sizeof text, "%c%02ld %02ld' %2ld.%02ld\"", dec < 0 ? '-' : '+', a / 360000, a / 6000 % 60,
                a / 100 % 60, a % 100);
  print_text(format_text(429, "%s", text));

  // Motions: 0.0001 s of time and 0.001" a year.
  const int pm_ra = get_i16le(r + 30), pm_dec = get_i16le(r + 32);
  // The sign is printed by itself because the whole part of a small motion is 0 and would lose it:
  // -25 gives -0.0025.
  std::snprintf(text, sizeof text, "%c%d.%04d", pm_ra < 0 ? '-' : ' ', std::abs(pm_ra) / 10000, std::abs(pm_ra) % 10000);
  print_text(format_text(430, "%s", text));
  std::snprintf(text, sizeof text, "%c%d.%03d", pm_dec < 0 ? '-' : '+', std::abs(pm_dec) / 1000, std::abs(pm_dec) % 1000);
  print_text(format_text(387, "%s", text));

  // With no motion in either coordinate the place at the date would repeat the catalogue place, so
  // the whole block is left out.
  if (pm_ra != 0 || pm_dec != 0) {
    double at_date[2];
    ppm_position_at_date(at_date, r, chart->jd);
    print_plain_text(get_text_ptr(991));
    show_position(at_date, chart->format_flags_1, kTenthArcsecond);
    print_place_of_date(chart, at_date);
    // The errors grow from the epochs of the catalogue's RA and dec.
    const double years_since_1900 = epochs::jd_to_epoch(chart->jd) - 1900.0;
    // The epochs are hundredths of a year after 1900, so 3150 means 1931.5. At date 2000.0 a
    // motion error of 30 contributes 30 * 68.5 * 0.01 = 20.55; combined in quadrature with a
    // position error of 10 this gives 22.85, printed as 228.5.
    const double e_ra = r[47] * (years_since_1900 - get_u16le(r + 34) * 0.01) * 0.01;
    const double e_dec = r[48] * (years_since_1900 - get_u16le(r + 36) * 0.01) * 0.01;
    print_text(format_text(1171, "%lf %lf", std::sqrt(e_ra * e_ra + r[45] * r[45]) * 10.0,
                           std::sqrt(e_dec * e_dec + r[46] * r[46]) * 10.0));
  }

  if (chart_epoch(chart) != 2000.0 && chart->default_epoch_kind != 'D') {
    print_text(format_text(431, "%c %lf", static_cast<int>(chart->default_epoch_kind), chart->default_epoch));
    double position[2];
    // Asking for the date J2000 makes the motion term zero, so this yields the stored place in
    // radians. Only precession then moves it to the chart's epoch.
    ppm_position_at_date(position, r, epochs::J2000_JD);
    precess_to_chart_epoch(chart, position);
    show_position(position, chart->format_flags_1, kTenthArcsecond);
  }

  if (r[39] != ' ' && r[39] != '\0') {
    const std::string spectral = trim_right(std::string(reinterpret_cast<const char*>(r + 39), 2));
    print_text(format_text(295, "%s", copy_without_marks(spectral).c_str()));
  }
  print_ppm_dm(n, r);
  print_ppm_agk_or_cp(r);
  print_ppm_flags(r[44]);

  // Cross-references.
  const long hd = get_i32le(r + 12);
  // The HD writer leaves its bit to its callers, so it is set here first. The PPM, GSC and SAO
  // writers set their own and must be called with it still clear, or they return at once.
  if (hd != 0 && !(chart->remarks_sections & SECTION_HD)) {
    chart->remarks_sections |= SECTION_HD;
    show_hd_remarks(chart, hd);
  }
  // The value at offset 28 must lie below gsc_ppm_value, the same limit that show_gsc_remarks
  // hands to find_gsc_cross_reference for the opposite direction.
  if (!(chart->remarks_sections & SECTION_GSC) && get_u16le(r + 28) < chart->gsc_ppm_value)
    show_gsc_remarks(chart, get_u16le(r + 24), get_u16le(r + 26));
  if (!(chart->remarks_sections & SECTION_DOUBLE)) {
    const long record = find_ppm_double(n);
    // A result of -1 means the index file is missing, and the bit stays clear so that the SAO
    // writer can still try its own index. A result of 0 is a definite no: the bit is set although
    // nothing is printed.
    if (record >= 0) chart->remarks_sections |= SECTION_DOUBLE;
    if (record > 0) show_wds2001_remarks(record);
  }
  // This has to follow the double-star step, because show_sao_remarks prints the 1996 double-star
  // record if it finds that bit clear.
  const long sao = get_i32le(r + 8);
  if (sao != 0 && !(chart->remarks_sections & SECTION_SAO)) show_sao_remarks(chart, sao);
  show_notes_by_number("ppm", n);
}

void show_gsc_remarks(ChartInfo* chart, int region, long number) {
  if (chart->remarks_sections & SECTION_GSC) return;
  chart->remarks_sections |= SECTION_GSC;
  // The bit is already set at this point, so a record with number 0 simply yields no section.
  if (number < 1 || number > 65535) return;
  std::vector<GscEntry> entries(kMaxGscEntries);
  const int count = find_gsc_entries(chart, region, static_cast<uint32_t>(number), entries.data(), kMaxGscEntries);
  if (count <= 0) return;

  // The plate table is optional. Without it the measurements are still listed, with no plate lines
  // and no not-found text.
  std::FILE* plates = open_data_file("tables\\plates.tbl", "rb");
  print_plain_text(get_text_ptr(412));
  print_text(format_text(762, "%d %ld", region, number));
  print_plain_text(get_text_ptr(363));
  print_plain_text(get_text_ptr(364));
  for (int i = 0; i < count; ++i) {
    const GscEntry& e = entries[static_cast<size_t>(i)];
    const PackedRaDec packed{e.ra, e.dec};
    double position[2];
    unpack_ra_dec(position, &packed);
    precess_to_chart_epoch(chart, position);
    char ra[48], dec[48];
    format_ra(ra, sizeof ra, position[0] * angles::DEGREES_PER_RADIAN, chart->format_flags_1, kGscPrecision);
    format_angle(dec, sizeof dec, position[1] * angles::DEGREES_PER_RADIAN, chart->format_flags_1, kGscPrecision);
    // Band codes 0 to 5 have names in consecutive texts; a higher code is shown as its number.
    const std::string band =
        e.band <= 5 ? get_text(TEXT_PHOTOMETRIC_BANDS_FIRST + e.band).value_or("") : std::to_string(e.band);
    // The stored values are integers split by division: a position error of 3 prints as 0.3, a
    // magnitude of 1234 as 12.34 and a magnitude error of 40 as 0.40.
    remarks_printf("%-14s%-15s%3d.%1d\"    %2d.%02d%s%1d.%02d  %-8s\n", ra, dec, e.position_error / 10,
                   e.position_error % 10, e.magnitude / 100, e.magnitude % 100, PLUS_MINUS_SIGN, e.mag_error / 100,
                   e.mag_error % 100, copy_without_marks(band).c_str());
    // This plate name has a text of its own and is not looked up in the table.
    if (std::memcmp(e.plate_name, "+056", 4) == 0) {
      print_plain_text(get_text_ptr(371));
    } else if (plates && !print_plate(plates, e.plate_name)) {
      print_plain_text(get_text_ptr(372));
    }
  }
  if (plates) std::fclose(plates);

  if (!(chart->remarks_sections & SECTION_PPM)) {
    const long ppm = find_gsc_cross_reference("ppm\\gsc2ppm.idx", region, number, chart->gsc_ppm_value);
    if (ppm != 0) show_ppm_remarks(chart, ppm);
  }
  if (!(chart->remarks_sections & SECTION_HD)) {
    const long hd = find_gsc_cross_reference("hd\\gsc2hde.idx", region, number, chart->gsc_ppm_value);
    if (hd != 0) {
      chart->remarks_sections |= SECTION_HD;
      // read_hde_record takes numbers from 1000000 to 1088242 as record positions in "hd\hde.dat"
      // and not as HD numbers. The offset moves the index's value into that range: 500 becomes
      // 1000500, record 500.
      show_hd_remarks(chart, hd + 1000000);
    }
  }
  show_notes_by_number("gsc", region * 1000L + number);
}

void print_position_and_motion(ChartInfo* chart, const double position[2], double pm1, double pm2) {
  // The argument is true RA in degrees, while precession and show_position work on reversed RA in
  // radians: RA 90 becomes 270 degrees, and RA 0 wraps from 360 back to 0.
  double place[2] = {angles::wrap_two_pi((360.0 - position[0]) * angles::RADIANS_PER_DEGREE),
                     position[1] * angles::RADIANS_PER_DEGREE};
  precess_to_chart_epoch(chart, place);
  show_position(place, chart->format_flags_1, kTenthArcsecond);
  char text[48];
  // The sign is that of the whole milliarcseconds shown: a motion below one
  // is no motion, not a negative nothing.
  const long t1 = static_cast<long>(pm1), t2 = static_cast<long>(pm2);
  const long m1 = std::labs(t1), m2 = std::labs(t2);
  std::snprintf(text, sizeof text, "%c%ld.%03ld", t1 < 0 ? '-' : '+', m1 / 1000, m1 % 1000);
  print_text(format_text(386, "%s", text));
  std::snprintf(text, sizeof text, "%c%ld.%03ld", t2 < 0 ? '-' : '+', m2 / 1000, m2 % 1000);
  print_text(format_text(387, "%s", text));
  // The total comes from the full values and not from the truncated ones shown above it: motions
  // of 0.8 and 0.8 both print as 0.000, yet their total of 1.13 prints as 0.001.
  const long total = static_cast<long>(std::sqrt(pm1 * pm1 + pm2 * pm2));
  std::snprintf(text, sizeof text, "%ld.%03ld", total / 1000, total % 1000);
  print_text(format_text(388, "%s", text));
}

void show_sao_remarks(ChartInfo* chart, long n) {
  if (chart->remarks_sections & SECTION_SAO) return;
  chart->remarks_sections |= SECTION_SAO;
  print_plain_text(get_text_ptr(417));
  remarks_printf("^SAO^ %ld\n", n);

  long hr = 0;
  uint8_t packed[SAO_PACKED_BYTES];
  // An unreadable record skips only the fields taken from it. The cross-references below are
  // looked up by the SAO number itself and still run, with hr left at 0.
  if (read_sao_record(n, packed) == 0) {
    SaoRecord s;
    decode_sao_record(&s, packed);
    // The magnitude is in hundredths with 200 added: 650 prints as 4.50.
    print_text(format_text(336, "%s", format_signed_hundredths(static_cast<long>(s.magnitude) - 200).c_str()));
    if (s.spectrum[0] != ' ' && s.spectrum[0] != '\0') {
      const std::string spectral = trim_right(std::string(s.spectrum, 3));
      print_text(format_text(295, "%s", copy_without_marks(spectral).c_str()));
    }
    hr = n == kSaoWithoutHr ? kHrOfSao252838 : s.hr;
    if (s.dm_number != 0)
      remarks_printf("^DM^ %c%d %d\n", s.dm_zone >= 0 ? '+' : '-', s.dm_zone >= 0 ? s.dm_zone : -1 - s.dm_zone,
                     static_cast<int>(s.dm_number));
    const double position[2] = {s.ra * kSaoPlaceUnit * angles::DEGREES_PER_RADIAN,
                                s.dec * kSaoPlaceUnit * angles::DEGREES_PER_RADIAN};
    // The record's RA motion is an angle about the pole, and the cosine turns it into one on the
    // sky. One unit is about 0.096 milliarcseconds, so 1000 units are 96 at the equator and 48 at
    // declination 60.
    const double pm_ra = s.pm_ra * kSaoMotionUnit * kMilliarcsecondsPerRadian * std::cos(s.dec * kSaoPlaceUnit);
    const double pm_dec = s.pm_dec * kSaoMotionUnit * kMilliarcsecondsPerRadian;
    print_position_and_motion(chart, position, pm_ra, pm_dec);
  }

  int32_t entry = 0;
  // As in the PPM writer, an index that could be read settles the question and sets the bit even
  // when its entry is 0.
  if (!(chart->remarks_sections & SECTION_DOUBLE) && read_number_index("ppm\\sao2wds.idx", n, &entry)) {
    chart->remarks_sections |= SECTION_DOUBLE;
    if (entry > 0) show_wds96_remarks(entry);
  }
  // The PPM bit is tested but not set here, since show_ppm_remarks sets it and would otherwise
  // return without printing.
  if (!(chart->remarks_sections & SECTION_PPM) && read_number_index("ppm\\saoindex", n, &entry) && entry > 0)
    show_ppm_remarks(chart, entry);
  if (hr > 0) show_bsc_remarks(chart, hr);
  show_notes_by_number("sao", n);
}

void show_wds2001_remarks(long r) {
  if (r < 1) return;
  char record[kWds2001Buffer] = {};
  const int length = load_compressed_record("wds\\wds2001.dat", record, kWds2001Cut, static_cast<int>(r - 1));
  if (length <= 0) return;
  // Cut at the name's place (blank-padded up to it), the name written there
  // only within the buffer.
  for (size_t i = static_cast<size_t>(std::min<int>(length, kWds2001Cut)); i < kWds2001Cut; ++i) record[i] = ' ';
  // This ends the text for a code that has no name in "double.nam"; a name found below overwrites
  // the terminator.
  record[kWds2001Cut] = '\0';
  const char code[4] = {record[11], record[12], record[13], '\0'};
  for_each_discoverer(code, [&](const std::string& name) {
    // Each match writes to the same place, so the last matching line stays.
    std::snprintf(record + kWds2001Cut, sizeof record - kWds2001Cut, " (%s)\n", name.c_str());
  });
  show_canned_text("wds2001", record);
}

void show_wds96_remarks(long r) {
  if (r < 1) return;
  // One byte more than a record, zeroed, so the text stays terminated when all 86 bytes are
  // filled.
  char record[kWds96RecordBytes + 1] = {};
  if (read_fixed_record("wds\\wdscat.dat", record, sizeof record, kWds96RecordBytes, r - 1, 0) != 0) return;
  print_plain_text(get_text_ptr(444));
  // A pair the catalogue gives no discoverer for has no discoverer line.
  if (const std::string discoverer = copy_without_marks(trim_right(std::string(record + 10, 7)));
      discoverer.find_first_not_of(' ') != std::string::npos)
    print_text(format_text(446, "%s", discoverer.c_str()));
  const char code[4] = {record[10], record[11], record[12], '\0'};
  for_each_discoverer(code, [&](const std::string& name) {
    remarks_printf("(");
    remarks_print_outside(name.c_str());
    remarks_printf(")\n");
  });
  show_canned_text("wds96", record);
}

int show_hipparcos_annex(long hip, char flag) {
  const HipAnnex* annex = nullptr;
  for (const HipAnnex& a : kHipAnnexes) {
    if (a.flag == flag) annex = &a;
  }
  // Any character without an annex, a blank included, ends here. show_hipparcos_remarks relies on
  // this when it passes flag columns straight from the record.
  if (!annex) return -1;
  const std::string path = std::string("hipp\\hip_") + annex->kind + "_" + flag;
  // search_sorted_text_file fills at most size - 1 bytes, so the two extra leave room for one byte
  // past the nominal length and for the terminator.
  std::vector<char> buffer(annex->record_length + 2, '\0');
  char key[16];
  // The number is right-aligned in six columns, 677 becoming three blanks and "677", so that
  // comparing bytes orders the keys by their numeric value.
  std::snprintf(key, sizeof key, "%6ld", hip);
  if (search_sorted_text_file(path.c_str(), buffer.data(), buffer.size(), key) == 0)
    show_canned_text((std::string("hip_extension_") + flag).c_str(), buffer.data());
  return 0;
}

void show_hipparcos_remarks(ChartInfo* chart, long hip) {
  char record[HIP_RECORD_BUFFER];
  double place[2];
  if (read_hip_record(hip, record, place) != 0) return;
  show_canned_text("hipp", record);
  // The catalogue place in the same form as the places at the date below
  // and in the other sections, not as the record's blank-separated fields.
  if (const char* text = get_text_ptr(2396)) remarks_printf("%s", text);
  show_position(place, chart->format_flags_1, kMicroDegree);
  remarks_printf("\n");
  // Angles in milliarcseconds, motions a year.
  const double parallax = hip_field(record, 79, 7), parallax_error = hip_field(record, 119, 6);
  const double v = hip_field(record, 41, 5);
  // A parallax no larger than its error gives no usable distance: 5.0 with error 0.7 is printed,
  // -0.3 with error 0.8 is not. Two blank fields read as 0 and 0 and also fail the test.
  if (parallax_error < parallax) {
    print_plain_text(get_text_ptr(1142));
    print_parallax_quantities(parallax * 0.001, parallax_error * 0.001, v, 0.0);
    remarks_printf("\n");
  }
  const double motion[2] = {hip_field(record, 87, 8) * 0.001, hip_field(record, 96, 8) * 0.001};
  // A point in column 54 shows that the decimal-degree fields are filled. read_hip_record falls
  // back to hours and degrees without it, but this block reads the decimal fields directly and
  // needs them.
  if ((motion[0] != 0.0 || motion[1] != 0.0) && record[54] == '.') {
    const double position[2] = {angles::wrap_two_pi((360.0 - hip_field(record, 51, 12)) * angles::RADIANS_PER_DEGREE),
                                hip_field(record, 64, 12) * angles::RADIANS_PER_DEGREE};
    const double errors[2] = {hip_field(record, 105, 6), hip_field(record, 112, 6)};
    const double motion_errors[2] = {hip_field(record, 126, 6), hip_field(record, 133, 6)};
    double out[2];
    position_at_date(out, chart, position, motion, errors, motion_errors, 1991.25, epochs::jd_to_epoch(chart->jd),
                     parallax * 0.001);
  }
  // Columns 323 and 346 each hold one annex flag; the result is ignored because a star without an
  // annex is normal.
  show_hipparcos_annex(hip, record[323]);
  show_hipparcos_annex(hip, record[346]);
}
