// The information-text sections of the Henry Draper catalogue with its
// extension and the Michigan spectral types, of the Bright Star Catalogue
// with its remarks file, and of the variable stars (GCVS and NSV).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "catalogues/deepsky/variable_deepsky_layer.h"
#include "catalogues/remarks/remarks_writers.h"
#include "catalogues/remarks/star_remarks_common.h"
#include "catalogues/search/catalogue_readers.h"
#include "engine/chart/chart.h"
#include "engine/files/data_files.h"
#include "engine/sky/frames.h"
#include "engine/text/language_texts.h"
#include "engine/text/object_descriptions.h"
#include "engine/text/remarks.h"
#include "engine/text/text_formats.h"
#include "engine/text/text_ids.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"

namespace {

// Builds the remarks for a star from fixed-column catalogue records and prints them section by
// section. A section function reads its record, has it padded to a known width, picks fields by
// column and prints each through a text of the chosen language. Sections lead on to one another: a
// Bright Star entry can open the variable-star, HD and SAO sections, and an NSV entry can lead
// back to the Bright Star one. The bits in chart->remarks_sections are shared by these calls and
// are set before any following section is opened, which stops such circles and prevents repeats.
constexpr double kTenthArcsecond = angles::RADIANS_PER_ARCSECOND * 0.1;
// Variable-star positions are given to 6".
constexpr double kSixArcseconds = 2.908882086657216e-05;
// Numbers above this are HD extension numbers.
constexpr long kLastHdNumber = 272150;
// The longest line of a Michigan remark.
constexpr size_t kRemarkLineChars = 50;

// An empty optional prints nothing, so callers can pass the result of format_text straight in. The
// text goes through "%s" so that a percent sign inside it is printed and not taken as a format.
void print_text(const std::optional<std::string>& text) {
  if (text) remarks_printf("%s", text->c_str());
}

// A text number with no text behind it (null pointer) prints nothing.
void print_plain(int n) {
  if (const char* text = get_text_ptr(n)) remarks_printf("%s", text);
}

// Strips blanks and control characters, NUL included, from both ends. The casts to unsigned char
// matter: where char is signed, letters above 127 would be negative, compare as less than a blank
// and be cut off.
std::string trimmed(std::string_view s) {
  size_t first = 0, last = s.size();
  while (first < last && static_cast<unsigned char>(s[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(s[last - 1]) <= ' ') --last;
  return std::string(s.substr(first, last - first));
}

// Characters from..to (inclusive) of a record that is at least that long,
// without marks.
std::string part(const std::string& record, size_t from, size_t to) {
  // A field that starts past the end is empty, and one that only ends past it is shortened, so a
  // short record yields blank fields and no exception from substr.
  if (from >= record.size()) return {};
  return copy_without_marks(std::string_view(record).substr(from, std::min(to + 1, record.size()) - from));
}

bool blank(const std::string& record, size_t from, size_t to) { return trimmed(part(record, from, to)).empty(); }

// Leading blanks are skipped and reading stops at the first character that is no digit; a blank
// field gives 0, which callers cannot tell from a written zero.
long number_in(const std::string& record, size_t from, size_t to) {
  return std::strtol(part(record, from, to).c_str(), nullptr, 10);
}

// A record as a string blanked to at least `width` characters, its line
// end left out.
std::string record_text(const char* record, size_t size, size_t width) {
  // The buffer need not end in NUL, since strnlen stops at `size`. Padding comes after the line
  // end is removed, so callers can index any column below `width` directly; columns beyond it
  // exist only if the record itself was longer.
  std::string s(record, strnlen(record, size));
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  if (s.size() < width) s.resize(width, ' ');
  return s;
}

void print_outside_line(const std::string& text) {
  remarks_print_outside(text.c_str());
  remarks_printf("\n");
}

// The Michigan remark text in lines of at most 50 characters, each broken
// after the last blank within them; a piece without a blank is cut at 50.
void print_remark_lines(std::string text) {
  while (!text.empty()) {
    size_t cut = text.size();
    size_t next = cut;
    // A rest of exactly 50 characters is printed whole. For longer text the search starts at index
    // 50, one past the line, so a blank there still allows a full line of 50. The blank at the
    // break is dropped (next = cut + 1), while a hard cut drops nothing (next = cut). Index 0 is
    // not tried, as a break there would print an empty line.
    if (text.size() > kRemarkLineChars) {
      cut = kRemarkLineChars;
      next = cut;
      for (size_t i = kRemarkLineChars; i > 0; --i) {
        if (text[i] == ' ') {
          cut = i;
          next = i + 1;
          break;
        }
      }
    }
    print_outside_line(text.substr(0, cut));
    text.erase(0, next);
  }
}

void show_michigan_types(long hd) {
  unsigned w0 = 0, w1 = 0;
  // Both words zero means there is nothing to show for this star, just as a failed read does.
  if (read_michigan_words(hd, &w0, &w1) != 0 || (w0 == 0 && w1 == 0)) return;
  // The first word packs two values: the top bits hold the volume less one, the low 14 bits the
  // number of the remark. For example 0x8005 gives 2 + 1 = volume 3 and remark 5. The second word
  // is the number of the classification record.
  const int volume = static_cast<int>(w0 >> 14) + 1;
  char buffer[400];
  if (read_michigan_record(volume, 0, w1, buffer, sizeof buffer) >= 0) {
    // The length of the classification text differs by volume: 24 characters in volume 1, 26 in
    // volume 3 and 25 in the others. The record is padded to that length first, so index 8 below
    // exists even in a short record.
    const size_t cut = volume == 1 ? 24 : volume == 3 ? 26 : 25;
    const std::string classification = record_text(buffer, sizeof buffer, cut).substr(0, cut);
    print_text(format_text(427, "%s", copy_without_marks(trimmed(classification)).c_str()));
    if (classification[8] != ' ')
      print_text(format_text(295, "%s", trimmed(part(classification, 8, cut - 1)).c_str()));
  }
  // Remark number 0 means no remark. The remark is read even if the classification could not be,
  // and it reuses the same buffer, which is possible because the classification was copied into a
  // string.
  if ((w0 & 0x3FFF) != 0 && read_michigan_record(volume, 1, w0 & 0x3FFF, buffer, sizeof buffer) >= 0) {
    std::string remark = record_text(buffer, sizeof buffer, 0);
    trim_right(remark);
    // The first seven characters of a remark record are not part of the text; a record no longer
    // than that has nothing to print.
    if (remark.size() > 7) print_remark_lines(copy_without_marks(remark.substr(7)));
  }
}

// A magnitude of the HD record: the characters from..from + 3 with the
// decimal point after the second.
std::string hd_magnitude(const std::string& r, size_t from) {
  // "0845" becomes "08.45" and " 845" becomes "8.45". Marks are still in the result, so the
  // callers remove them. The record must reach at least to `from`, or substr throws.
  return trimmed(r.substr(from, 2) + "." + r.substr(from + 2, 2));
}

// The NSV section of the catalogue number, for a cross-reference.
void show_nsv_by_catalogue_number(ChartInfo* chart, long nsv) {
  // show_nsv_remarks expects a listed number and converts it back to a catalogue number, so a
  // catalogue number has to be converted here before the call.
  if (!(chart->remarks_sections & SECTION_NSV)) show_nsv_remarks(chart, nsv_listed_number(nsv));
}

// "= NSV" and its number at `at` of the record: the catalogue number, or 0.
long nsv_cross_reference(const std::string& record, size_t at) {
  // `at` must not lie beyond the end of the record, since compare would throw. The number takes
  // the seven columns after the five of the tag: "= NSV  1234" gives 1234. An unreadable or
  // negative number becomes 0, the same as no reference.
  if (record.compare(at, 5, "= NSV") != 0) return 0;
  return std::max(0L, number_in(record, at + 5, at + 11));
}

void show_nsv_cross_identifications(ChartInfo* chart, long n) {
  char record[NSV_XINDEX_RECORD_BYTES + 1];
  if (find_nsv_cross_index(n, record, sizeof record) != 0) return;
  const std::string r = record_text(record, sizeof record, NSV_XINDEX_RECORD_BYTES);
  print_plain(759);
  // Prints columns 6 to 181 in pieces of 48, that is three entries of 16 characters to a line. The
  // pieces start at 6, 54, 102 and 150, and the last one is cut short at 181.
  for (size_t from = 6; from <= 181; from += 48) {
    const std::string line = part(r, from, std::min<size_t>(from + 47, 181));
    if (!trimmed(line).empty()) print_outside_line(trimmed(line));
  }
  // Goes through the same columns again as eleven entries, from 6 up to 166, each with a
  // three-character prefix and a number in the other 13. The whole list is printed before any of
  // the sections it leads to, so their text does not break into it.
  for (size_t from = 6; from + 16 <= 182; from += 16) {
    const std::string prefix = r.substr(from, 3);
    const long number = number_in(r, from + 3, from + 15);
    if (number <= 0) continue;
    if (prefix == "SAO") {
      if (!(chart->remarks_sections & SECTION_SAO)) show_sao_remarks(chart, number);
    } else if (prefix == "HD ") {
      // show_hd_remarks neither tests nor sets its section bit, so the caller must do both.
      // show_bsc_remarks below does this itself and is called without a test.
      if (!(chart->remarks_sections & SECTION_HD)) {
        chart->remarks_sections |= SECTION_HD;
        show_hd_remarks(chart, number);
      }
    } else if (prefix == "BS ") {
      show_bsc_remarks(chart, number);
    }
  }
}

// The fixed-column fields of the oldest edition's GCVS record (widened by
// two characters at character 28).
// A catalogue number written with a point and no decimals ("44839.",
// "2335.") without that point.
std::string without_bare_point(std::string value) {
  // A lone "." stays as it is, and so does a value with decimals such as "44839.5".
  if (value.size() > 1 && value.back() == '.' && std::isdigit(static_cast<unsigned char>(value[value.size() - 2])))
    value.pop_back();
  return value;
}

// Column numbers here count in the widened record, so the caller must have inserted the two
// characters first. The record must also reach past column 144, which is indexed directly.
void show_old_gcvs_fields(ChartInfo* chart, const std::string& r) {
  const std::string max = trimmed(part(r, 78, 84));
  if (!max.empty()) {
    const std::string limit = r[77] == ')' ? get_text(297).value_or("") : "";
    const std::string uncertain = r[93] == ':' ? get_text(298).value_or("") : "";
    print_text(format_text(296, "%s %s %s", limit.c_str(), max.c_str(), uncertain.c_str()));
  }
  std::string min_field = part(r, 87, 94);
  const bool open = min_field.find('(') != std::string::npos;
  const bool close = min_field.find(')') != std::string::npos;
  std::string value;
  // Brackets and the colon are flags around the number and are taken out before it is converted;
  // the brackets were noted above because they decide what the number means.
  for (char c : part(r, 87, 93))
    if (c != '(' && c != ')' && c != ':') value += c;
  value = trimmed(value);
  if (!value.empty()) {
    // The field holds either a minimum magnitude or an amplitude. A closing bracket means
    // amplitude; an opening one alone does so only if the value is smaller than the maximum
    // magnitude. With a maximum of 8.5, "(1.2" is an amplitude, while "(14.0" is a minimum printed
    // with the limit text. With no maximum, atof gives 0 and an opening bracket alone leaves a
    // positive value as a minimum.
    const bool amplitude = close || (open && std::atof(value.c_str()) < std::atof(max.c_str()));
    if (amplitude) {
      print_text(format_text(299, "%s", value.c_str()));
    } else {
      const std::string limit = open ? get_text(301).value_or("") : "";
      print_text(format_text(300, "%s %s", limit.c_str(), value.c_str()));
    }
  }
  if (r[102] == ':') print_plain(302);
  const char system = r[96];
  if (system == 'V') print_plain(303);
  else if (system == 'P') print_plain(304);
  else if (std::isalpha(static_cast<unsigned char>(system))) print_text(format_text(1044, "%c", system));
  // The epoch counts as present only if its decimal point stands at column 125, that is after five
  // places from column 120. The character before the field, at 119, qualifies it.
  if (r[125] == '.') {
    print_plain(307);
    if (r[119] == '(') print_plain(308);
    else if (r[119] == '<') print_plain(309);
    else if (r[119] == '>') print_plain(310);
    print_outside_line(without_bare_point(trimmed(part(r, 120, 132))));
    if (r[144] == ':') print_plain(311);
  }
  // The period in days, between the epoch and the remark.
  if (const std::string period = without_bare_point(trimmed(part(r, 133, 143))); !period.empty())
    print_text(format_text(2397, "%s", copy_without_marks(period).c_str()));
  // Column 144 onwards holds either the NSV cross-reference or the spectral type. A
  // cross-reference is left out here because show_gcvs_remarks reads it again and opens the NSV
  // section.
  if (nsv_cross_reference(r, 144) == 0) {
    std::string spectral = part(r, 144, r.size() - 1);
    // A colon in the first column is a flag and does not belong to the spectral type.
    if (!spectral.empty() && spectral[0] == ':') spectral.erase(0, 1);
    spectral = trimmed(spectral);
    if (!spectral.empty()) print_text(format_text(295, "%s", spectral.c_str()));
  }
  (void)chart;
}

// The B1950 position of a variable star at the chart's epoch.
void show_variable_position(ChartInfo* chart, const double b1950[2]) {
  // Worked on as a copy, because precess_ra_dec changes the coordinates in place and the caller's
  // are const.
  double place[2] = {b1950[0], b1950[1]};
  ephix::precess_ra_dec(place, 1950.0, chart_epoch(chart));
  show_position(place, chart->format_flags_1, kSixArcseconds);
}

}  // namespace

// ---------------------------------------------------------------- HD

void show_hd_remarks(ChartInfo* chart, long n) {
  print_plain(413);
  // Extension stars have another record layout and leave here, so they get neither Michigan types
  // nor notes.
  if (n > kLastHdNumber) {
    show_hde_remarks(chart, n);
    return;
  }
  remarks_printf("^HD^ %ld\n", n);
  char buffer[64] = {};
  double position[2];
  if (read_hd_record(buffer, n, position) == 0) {
    const std::string r = record_text(buffer, sizeof buffer, 46);
    if (!blank(r, 6, 17)) {
      remarks_printf("^%s^ ", trimmed(part(r, 6, 7)).c_str());
      print_outside_line(trimmed(part(r, 8, 17)));
    }
    // A digit from '2' to '5' at this column stands in place of the magnitudes and picks one of
    // four consecutive texts: '2' the first, '5' the fourth. Otherwise the same column is the
    // first character of the first magnitude.
    if (r[29] >= '2' && r[29] <= '5') {
      print_plain(TEXT_MAGNITUDE_KINDS_FIRST + (r[29] - '2'));
    } else {
      // Presence is judged by the second character of the field, because the first may be blank
      // for magnitudes below 10.
      if (r[30] != ' ') {
        print_text(format_text(423, "%s", copy_without_marks(hd_magnitude(r, 29)).c_str()));
        if (r[28] == '1') print_plain(424);
      }
      if (r[36] != ' ') {
        print_text(format_text(425, "%s", copy_without_marks(hd_magnitude(r, 35)).c_str()));
        if (r[28] == '1') print_plain(426);
      }
    }
    if (r[40] != ' ') print_text(format_text(295, "%s", trimmed(part(r, 40, 42)).c_str()));
  }
  // Types and notes are looked up by number alone, so they are shown even if the HD record could
  // not be read.
  show_michigan_types(n);
  show_notes_by_number("hd", n);
}

void show_hde_remarks(ChartInfo* chart, long n) {
  char buffer[64] = {};
  double position[2];
  // Without a record nothing is printed here, not even the number; the number shown below comes
  // from the record and not from `n`.
  if (read_hd_record(buffer, n, position) != 0) return;
  const std::string r = record_text(buffer, sizeof buffer, 61);
  remarks_printf("^HD^ %ld\n", number_in(r, 0, 9));
  if (!blank(r, 10, 11)) print_text(format_text(295, "%s", trimmed(part(r, 10, 11)).c_str()));
  if (!blank(r, 13, 16)) print_text(format_text(423, "%s", trimmed(part(r, 13, 16)).c_str()));
  const bool motions = r[44] == 'T';
  // Arcseconds a year: the RA motion as a great-circle rate (times cos dec).
  double motion[2] = {0.0, 0.0};
  if (motions) {
    // Whole and decimal parts stand in separate columns, three digits for the decimals. The sign
    // is read on its own because a whole part of 0 could not carry it: '-', 0 and 35 give "-0.035"
    // as text and -0.035 as a value.
    const long ra_whole = number_in(r, 47, 48), ra_part = number_in(r, 49, 51);
    const long dec_whole = number_in(r, 54, 55), dec_part = number_in(r, 56, 58);
    const char ra_sign = r[46] == '-' ? '-' : '+', dec_sign = r[53] == '-' ? '-' : '+';
    print_text(format_text(386, "%s", printf_text("%c%ld.%03ld", ra_sign, ra_whole, ra_part).c_str()));
    print_text(format_text(387, "%s", printf_text("%c%ld.%03ld", dec_sign, dec_whole, dec_part).c_str()));
    motion[0] = (ra_whole + ra_part / 1000.0) * (ra_sign == '-' ? -1.0 : 1.0);
    motion[1] = (dec_whole + dec_part / 1000.0) * (dec_sign == '-' ? -1.0 : 1.0);
  }
  show_position(position, chart->format_flags_1, kTenthArcsecond);
  if (motions) {
    // Years from J2000 to the chart's date, negative for earlier dates, which moves the star
    // backwards.
    const double years = (chart->jd - epochs::J2000_JD) / epochs::DAYS_PER_JULIAN_YEAR;
    double moved[2];
    moved[1] = position[1] + motion[1] * years / 3600.0 * angles::RADIANS_PER_DEGREE;
    // The great-circle rate in RA becomes a rate of RA at the star's
    // declination; the reversed RA runs the other way.
    const double cos_dec = std::max(std::cos(position[1]), 1e-6);
    // At declination 60 degrees the cosine is 0.5, so 0.1 arcseconds a year on the sky become 0.2
    // in RA. The floor of 1e-6 on the cosine prevents a division by zero at the poles. The result
    // is brought back into one turn.
    moved[0] = angles::wrap_two_pi(position[0] - motion[0] / cos_dec * years / 3600.0 * angles::RADIANS_PER_DEGREE);
    // Keeps the declination within a quarter turn either side of the equator when the motion is
    // carried over a long span near a pole.
    moved[1] = std::clamp(moved[1], -angles::HALF_PI, angles::HALF_PI);
    print_plain(991);
    show_position(moved, chart->format_flags_1, kTenthArcsecond);
    print_place_of_date(chart, moved);
  }
  // The catalogue position above is already for 2000, so a second one is shown only for another
  // default epoch. It starts from the catalogue position, without the proper motion.
  if (chart->default_epoch != 2000.0 && chart->default_epoch_kind != 'D') {
    print_text(format_text(431, "%c %lf", static_cast<char>(chart->default_epoch_kind), chart->default_epoch));
    double precessed[2] = {position[0], position[1]};
    ephix::precess_ra_dec(precessed, 2000.0, chart_epoch(chart));
    show_position(precessed, chart->format_flags_1, kTenthArcsecond);
  }
}

// ---------------------------------------------------------------- Bright Star Catalogue

void show_bsc_remarks_text(long hr, const char* path) {
  std::FILE* f = open_data_file(path, "rb");
  if (!f) return;
  // The offset only has to lie at or before the star's heading; the loop skips whatever comes
  // before it.
  const long offset = bsc_remarks_offset(f, hr);
  if (std::fseek(f, offset, SEEK_SET) == 0) {
    long current = -1;
    char line[200];
    bool at_line_start = true;
    // Relies on the headings standing in ascending order: the first heading with a number above
    // `hr` ends the loop, so a star without remarks does not cause the rest of the file to be
    // read. For 15, the heading "~HR 15" turns printing on and "~HR 16" stops it.
    while (current <= hr) {
      if (!std::fgets(line, sizeof line, f)) break;
      const bool start = at_line_start;
      // Lines longer than 199 characters arrive in pieces. Remembering whether the last piece
      // ended its line keeps a '~' in the middle of a long line from being taken as a heading, and
      // lets the pieces be printed without a line break between them.
      at_line_start = std::strchr(line, '\n') != nullptr;
      if (start && line[0] == '~') {
        // "~HR n" starts the remarks of n; any other '~' line ends them.
        current = std::strncmp(line, "~HR", 3) == 0 ? std::strtol(line + 3, nullptr, 10) : -1;
        continue;
      }
      if (current != hr) continue;
      std::string text(line);
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
      if (at_line_start) print_outside_line(text);
      else remarks_print_outside(text.c_str());
    }
  }
  std::fclose(f);
}

void show_bsc_remarks(ChartInfo* chart, long hr) {
  if (chart->remarks_sections & SECTION_BSC) return;
  // Set before the record is read, so a star whose record cannot be read is not tried again
  // either.
  chart->remarks_sections |= SECTION_BSC;
  BscRecord b{};
  if (read_bsc_record(hr, &b) != 0) return;
  print_plain(411);
  print_text(format_text(336, "%s", format_signed_hundredths(b.magnitude, 2).c_str()));
  // Right ascension is stored in tenths of a second of time and declination in arcseconds: 36000
  // tenths are one hour, and 36000 / 2400 = 15 degrees.
  const double degrees[2] = {b.ra / 2400.0, b.dec / 3600.0};
  print_position_and_motion(chart, degrees, b.pm_ra, b.pm_dec);
  if (b.dm_number != 0) {
    const char* catalogue = "BD";
    char sign = '+';
    int zone = 0;
    bsc_dm_zone(b.dm_zone_code, &catalogue, &sign, &zone);
    remarks_printf("^%s^ %c%d %d\n", catalogue, sign, zone, b.dm_number);
  }
  const std::string text = copy_without_marks(trimmed(b.text));
  print_text(format_text(373, "%s", text.c_str()));
  remarks_printf("^HR^ #%ld   ^SAO^ #%ld   ^HD^ #%ld\n", hr, static_cast<long>(b.sao), static_cast<long>(b.hd));
  // The parallax code is the sign and the parallax plus 1 in milliarcseconds
  // (0 is no code); the catalogue gives it in arcseconds, and its flag 'D'
  // marks a dynamical parallax.
  if (b.parallax_flag != 0 && b.parallax_code != 0) {
    // A code of 26 gives 25 and prints "+0.025"; a code of -6 gives 5 and prints "-0.005". Taking
    // the absolute value first keeps the sign out of the division and remainder.
    const int mas = std::abs(static_cast<int>(b.parallax_code)) - 1;
    const std::string value = printf_text("%c%d.%03d", b.parallax_code > 0 ? '+' : '-', mas / 1000, mas % 1000);
    print_text(b.parallax_flag == 'D' ? format_text(2395, "%s", value.c_str()) : format_text(2394, "%s", value.c_str()));
  }
  remarks_printf("\n");
  show_bsc_remarks_text(hr, "bsc\\rem.txt");

  const std::string designation = trimmed(b.variable);
  if (b.variable[0] != ' ' && !designation.empty()) {
    long sequence = 0;
    if (designation == "VAR?") {
      print_plain(374);
    } else if (designation == "VAR") {
      print_plain(375);
    } else {
      // The first word names the star within its constellation: "RR Lyr" is split into "RR" here
      // and "Lyr" below. If the first word is no variable-star name but the third character of the
      // field is blank, the leading number plus 9000 is used instead, so "47 " gives 9047.
      const std::string first = designation.substr(0, designation.find(' '));
      sequence = ephix::variable_star_number(first.c_str());
      if (sequence > 0) {
        print_text(format_text(376, "%s", copy_without_marks(designation).c_str()));
      } else if (std::strlen(b.variable) > 2 && b.variable[2] == ' ') {
        sequence = std::strtol(b.variable, nullptr, 10) + 9000;
      }
    }
    // Both 0 and -1 mean that no usable number was found, which includes the "VAR" and "VAR?"
    // cases above.
    if (sequence != 0 && sequence != -1) {
      const size_t blank_at = designation.find(' ');
      const std::string second = blank_at == std::string::npos ? "" : trimmed(designation.substr(blank_at + 1));
      const int constellation = second.size() >= 3 ? find_constellation_abbrev(second.c_str()) : -1;
      if (constellation >= 0) {
        // find_constellation_abbrev counts from 0 and show_gcvs_remarks from 1. Without a
        // recognised constellation the number is taken as an NSV catalogue number.
        if (!(chart->remarks_sections & SECTION_GCVS)) show_gcvs_remarks(chart, constellation + 1, sequence);
      } else {
        show_nsv_by_catalogue_number(chart, sequence);
      }
    }
  }
  if (b.hd != 0 && !(chart->remarks_sections & SECTION_HD)) {
    chart->remarks_sections |= SECTION_HD;
    show_hd_remarks(chart, b.hd);
  }
  if (b.sao != 0 && !(chart->remarks_sections & SECTION_SAO)) show_sao_remarks(chart, b.sao);
  show_notes_by_number("bsc", hr);
}

// ---------------------------------------------------------------- variable stars

void print_var_type_text(const char* type, size_t length) {
  // Without the file of type descriptions nothing is printed, not even the type itself.
  std::FILE* f = open_var_type_file(LANGUAGE_LETTER);
  if (!f) return;
  // `type` points into a longer record, so the length limits it. Stopping at a NUL also matters
  // for the strchr tests below, which would count a NUL as a separator.
  const std::string text(type, strnlen(type, length));
  bool heading = false;
  size_t i = 0;
  // Splits a combined type into its parts: "EA/SD:" is looked up as "EA" and then "SD". The loop
  // ends when only separators are left.
  while (i < text.size()) {
    while (i < text.size() && std::strchr("-+/: ", text[i])) ++i;
    size_t end = i;
    while (end < text.size() && !std::strchr("-+/: ", text[end])) ++end;
    if (end == i) break;
    const std::string word = text.substr(i, end - i);
    i = end;
    // Each part is searched from the beginning, so the order of the parts need not follow that of
    // the file.
    std::rewind(f);
    bool matched = false;
    char line[200];
    bool at_line_start = true;
    while (std::fgets(line, sizeof line, f)) {
      const bool start = at_line_start;
      at_line_start = std::strchr(line, '\n') != nullptr;
      // The blank required after the word keeps "E" from matching a line for "EA". Later pieces of
      // an overlong line are skipped. The search goes on after a match, so several lines for the
      // same type are all printed.
      if (!start || std::strncmp(line, word.c_str(), word.size()) != 0 || line[word.size()] != ' ') continue;
      if (!heading) print_plain(289);
      heading = matched = true;
      // The description starts at column 11; a shorter line prints as an empty description.
      std::string description = std::strlen(line) > 11 ? std::string(line + 11) : std::string();
      while (!description.empty() && (description.back() == '\n' || description.back() == '\r'))
        description.pop_back();
      remarks_printf("   ");
      print_outside_line(description);
    }
    // A part without a description is printed as it stands.
    if (!matched) {
      remarks_printf("   ");
      print_outside_line(word);
    }
  }
  std::fclose(f);
}

void show_nsv_remarks(ChartInfo* chart, long listed) {
  if (chart->remarks_sections & SECTION_NSV) return;
  chart->remarks_sections |= SECTION_NSV;
  // The listed number and the catalogue number are two different countings; the record,
  // cross-identifications and notes below all use the catalogue number.
  const long n = nsv_number_of_listed(listed);
  print_plain(416);
  print_text(format_text(760, "%ld", n));
  char buffer[NSV_RECORD_BYTES];
  double position[2];
  // If the record cannot be read, the cross-identifications and notes still follow.
  if (read_nsv_position(buffer, n, position) == 0) {
    show_variable_position(chart, position);
    // The record layout depends on the edition of the data: older ones are taken apart here by
    // column, while from 8 on the record is handed whole to a stored text after the type.
    if (data_edition < 8) {
      const std::string r = record_text(buffer, sizeof buffer, 97);
      if (!blank(r, 27, 32)) {
        print_text(format_text(290, "%s", trimmed(part(r, 27, 32)).c_str()));
        if (r[33] == ':') print_plain(291);
        else remarks_printf("\n");
      }
      if (!blank(r, 35, 40)) print_text(format_text(292, "%s", trimmed(part(r, 35, 40)).c_str()));
      if (r[42] == 'V') print_plain(293);
      else if (r[42] == 'P') print_plain(294);
      if (!blank(r, 44, 48)) print_var_type_text(r.c_str() + 44, 5);
      if (!blank(r, 50, 59)) print_text(format_text(295, "%s", trimmed(part(r, 50, 59)).c_str()));
    } else {
      const std::string r = record_text(buffer, sizeof buffer, 90);
      if (r[24] != ' ') print_var_type_text(r.c_str() + 24, 9);
      show_canned_text("nsv4_zorva8", r.c_str());
    }
  }
  show_nsv_cross_identifications(chart, n);
  REMARKS_REFERENCE_JD = chart->jd;
  show_notes_by_number("variable\\nsv", n);
}

void show_gcvs_remarks(ChartInfo* chart, int constellation, long number) {
  if (chart->remarks_sections & SECTION_GCVS) return;
  chart->remarks_sections |= SECTION_GCVS;
  char buffer[GCVS_RECORD_BYTES];
  double position[2];
  // An unknown star prints nothing, not even the heading, yet its section counts as shown.
  // `constellation` counts from 1.
  if (find_gcvs_star(buffer, constellation, number, position) != 0) return;
  print_plain(415);
  show_variable_position(chart, position);
  std::string r = record_text(buffer, sizeof buffer, GCVS_RECORD_BYTES);
  long nsv = 0;
  if (data_edition >= 7) {
    // The type field is nine characters wide in both layouts and only its position differs.
    const size_t type_at = data_edition >= 8 ? 57 : 39;
    if (!blank(r, type_at, type_at + 8)) print_var_type_text(r.c_str() + type_at, 9);
    show_canned_text(data_edition >= 8 ? "gcvs4_zorva8" : "gcvs4", r.c_str());
    // Edition 7 keeps the cross-reference where the oldest edition has it.
    nsv = nsv_cross_reference(r, data_edition >= 8 ? 39 : 144 + 3);
  } else {
    // The oldest edition's fields from character 28 on lie two further.
    r.insert(28, 2, ' ');
    // Columns 68 to 76 of the widened record are 66 to 74 of the record as read. The insertion
    // must come before this and before the two calls below, which count in widened columns too.
    if (!blank(r, 68, 76)) print_var_type_text(r.c_str() + 68, 9);
    show_old_gcvs_fields(chart, r);
    nsv = nsv_cross_reference(r, 144);
  }
  if (nsv > 0) show_nsv_by_catalogue_number(chart, nsv);

  char letters[16];
  variable_star_letters(letters, sizeof letters, static_cast<int>(number));
  char designation[32];
  // The abbreviations stand in one string, three letters each without separators, so constellation
  // 2 starts at offset 3. A number outside 1 to 88 leaves the abbreviation empty. The result, such
  // as "RR Lyr", is the key under which the notes are looked up.
  std::snprintf(designation, sizeof designation, "%s %.3s", letters,
                constellation >= 1 && constellation <= 88 ? CONSTELLATION_ABBREVS + 3 * (constellation - 1) : "");
  REMARKS_REFERENCE_JD = chart->jd;
  show_notes("variable\\gcvs", designation);
}
