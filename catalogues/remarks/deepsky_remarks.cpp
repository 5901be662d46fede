// The deep-sky sections of the information text: NGC 2000 with its SAC
// record and observer notes, the galaxy catalogues (PGC with RC3, UGC, MCG,
// ESO-Uppsala), the nebula and cluster catalogues, and the small sections of
// images, survey plates, markings and planet surface features.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "catalogues/deepsky/variable_deepsky_layer.h"
#include "catalogues/remarks/remarks_writers.h"
#include "catalogues/search/catalogue_readers.h"
#include "catalogues/search/compressed_text_records.h"
#include "catalogues/search/record_lookups.h"
#include "engine/chart/chart.h"
#include "engine/files/data_files.h"
#include "engine/runtime/heap.h"
#include "engine/sky/frames.h"
#include "engine/text/help_topics.h"
#include "engine/text/language_texts.h"
#include "engine/text/object_descriptions.h"
#include "engine/text/remarks.h"
#include "engine/text/text_formats.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "platform/files/bytes.h"
#include "platform/files/paths.h"

namespace {

// These four are the precisions handed to show_position, in radians: an arcsecond for PGC
// positions, six for the found object of the deep-sky section, an arcminute for the B1950
// catalogues and a hundredth of an arcsecond for survey plates.
constexpr double kArcsecond = angles::RADIANS_PER_ARCSECOND;
constexpr double kSixArcseconds = 2.908882086657216e-05;
constexpr double kArcminute = 2.908882086657216e-04;
constexpr double kHundredthArcsecond = angles::RADIANS_PER_CENTIARCSECOND;
// ln 10 as the catalogues' decimal logarithms are undone.
constexpr double kLn10 = 2.302585;

// Character i of a text of `length` characters; a blank past its end.
char at(std::string_view text, size_t i) { return i < text.size() ? text[i] : ' '; }

// Characters from..to (inclusive) of a record, with '^' and control
// characters left out and the blanks around it cut: a field of outside text.
std::string field_text(std::string_view record, size_t from, size_t to) {
  // A record shorter than `from` gives an empty text, so callers can ask for any column without
  // checking the length first. Control characters other than NUL become blanks, which keeps the
  // words on either side of them apart.
  std::string s;
  for (size_t i = from; i <= to && i < record.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(record[i]);
    if (c == '^' || c == 0) continue;
    s += c < 32 ? ' ' : static_cast<char>(c);
  }
  trim_right(s);
  s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
  return s;
}

// The number in characters from..to of a record.
double field_number(std::string_view record, size_t from, size_t to) {
  // An empty field reads as 0.0, which looks like a real value, so the callers test a column for
  // its point or a blank before they use the number.
  return std::atof(field_text(record, from, to).c_str());
}

// An empty optional from format_text prints nothing, so a text that could not be formatted leaves
// no trace in the remarks.
void print_optional(const std::optional<std::string>& text) {
  if (text) remarks_printf("%s", text->c_str());
}

// A language text printed as it stands.
void print_plain_text(int n) {
  // texts: 357, 486, 564, 574, 575, 947, 1180, 1452
  if (const char* text = get_text_ptr(n)) remarks_printf("%s", text);
}

// The record text up to its first NUL.
std::string_view record_view(const char* record, size_t size) { return {record, strnlen(record, size)}; }

// A B1950 position precessed to the chart's epoch and printed to the
// precision.
void show_b1950_position(ChartInfo* chart, double position[2], double precision) {
  // Precession changes the caller's array in place; afterwards it holds the position of the
  // chart's epoch, no longer the B1950 one.
  ephix::precess_ra_dec(position, 1950.0, chart_epoch(chart));
  show_position(position, chart->format_flags_1, precision);
}

// A position of fixed-angle layouts at two columns: RA hours, dec degrees.
void fixed_position(std::string_view record, const char* ra_layout, size_t ra_column, const char* dec_layout,
                    size_t dec_column, double out[2]) {
  // The columns are capped at the record's length because substr throws for a start past the end;
  // a short record hands an empty text to the parser instead.
  const std::string ra(record.substr(std::min(ra_column, record.size())));
  const std::string dec(record.substr(std::min(dec_column, record.size())));
  out[0] = reversed_ra(parse_fixed_angle(ra_layout, ra.c_str()));
  out[1] = parse_fixed_angle(dec_layout, dec.c_str()) * angles::RADIANS_PER_DEGREE;
}

}  // namespace

// ---------------------------------------------------------------- wrapped text

void print_in_pieces(std::string_view text, size_t width) {
  // A width of 0 would leave p where it is and the loop would never end.
  if (width == 0) return;
  size_t p = 0;
  while (p < text.size()) {
    size_t end = text.size(), next = text.size();
    // With a width of 10, "spiral galaxy core" is searched from character 10 back to the blank at
    // 6, giving "spiral"; the next search starts at 7 and finds the blank at 13, giving "galaxy";
    // "core" is the rest. The blank at the break is dropped.
    if (text.size() - p > width) {
      // Break at the last blank that leaves at most `width` characters; a
      // piece without one is cut at the width, so nothing is lost.
      end = next = p + width;
      // The search starts one character past a full piece, so a word that fills the width exactly
      // still ends at its blank. It stops before p, so a piece holds at least one character and
      // the loop moves on.
      for (size_t i = p + width; i > p; --i) {
        if (text[i] == ' ') {
          end = i;
          next = i + 1;
          break;
        }
      }
    }
    const std::string piece(text.substr(p, end - p));
    remarks_print_outside(piece.c_str());
    remarks_printf("\n");
    p = next;
  }
}

// A blank line prints a bare line end, which keeps the gaps between paragraphs; print_in_pieces
// writes nothing for an empty text. A null pointer prints nothing at all.
void print_wrapped_line(const char* text) {
  if (!text) return;
  std::string line(text);
  trim_right(line);
  if (line.empty()) remarks_printf("\n");
  print_in_pieces(line, 75);
}

// Tells where the notes of one object end and the next begin. The catalogue prefixes count at the
// start of the line, "Double Stars" anywhere in it.
int is_notes_heading(const char* line) {
  if (!line) return 0;
  for (const char* prefix : {"NGC ", "IC ", "B ", "PK", "ABELL ", "PAL ", "UGC "})
    if (std::strncmp(line, prefix, std::strlen(prefix)) == 0) return 1;
  return std::strstr(line, "Double Stars") ? 1 : 0;
}

// ---------------------------------------------------------------- NGC 2000

void show_observer_notes(const double position[2], const char* name) {
  // The notes are found in two steps: the constellation of the position picks a file name from the
  // index, then that file is scanned for the object's name.
  if (!name) return;
  std::FILE* index = open_local_copy("ngcic\\fieldlog\\flg.dat", "rb");
  if (!index) return;
  char abbreviation[5] = "";
  constellation_abbrev(position, abbreviation);
  // Three letters and a blank make the key for the first four characters of an index line; the
  // file name follows from character 4. A match on all four also ensures that line[4] can be read.
  abbreviation[3] = ' ';
  abbreviation[4] = '\0';
  char line[90];
  std::string notes_file;
  while (read_trimmed_line(line, sizeof line, index)) {
    if (std::strncmp(line, abbreviation, 4) == 0 && line[4]) {
      notes_file = std::string("ngcic\\fieldlog\\") + (line + 4);
      break;
    }
  }
  std::fclose(index);
  if (notes_file.empty()) return;
  std::FILE* notes = open_data_file(notes_file, "rb");
  if (!notes) return;
  // The blank after the name keeps "NGC 70" from matching the line of "NGC 700".
  const std::string key = std::string(name) + ' ';
  std::string text;
  bool found = false;
  while (read_line_capped(notes, text, 2999)) {
    // The line that matches the name is printed as well, after the section's heading text. Later
    // lines are printed until another object's heading turns up or the file ends.
    if (!found) {
      if (text.compare(0, key.size(), key) != 0) continue;
      found = true;
      print_plain_text(1452);
    } else if (is_notes_heading(text.c_str())) {
      break;
    }
    print_wrapped_line(text.c_str());
  }
  std::fclose(notes);
}

namespace {

// The old SAC layout, printed field by field.
void print_old_sac_record(std::string_view r) {
  print_plain_text(947);
  print_optional(format_text(428, "%s", field_text(r, 47, 53).c_str()));
  print_optional(format_text(429, "%s", field_text(r, 55, 60).c_str()));
  const std::string magnitude = field_text(r, 62, 65);
  // The magnitude is printed when its first column is blank or '1', so " 9.5" and "12.3" appear
  // and "99.9" does not.
  if ((at(r, 62) == '1' || at(r, 62) == ' ') && !magnitude.empty())
    print_optional(format_text(336, "%s", magnitude.c_str()));
  remarks_printf("%s\n%s\n", field_text(r, 80, 129).c_str(), field_text(r, 165, 236).c_str());
  if (const std::string other = field_text(r, 18, 35); !other.empty()) remarks_printf("%s\n", other.c_str());
  if (const std::string kind = field_text(r, 131, 137); !kind.empty())
    remarks_printf("%s %s\n", get_text(383).value_or("").c_str(), kind.c_str());
  if (at(r, 68) < '9') print_optional(format_text(948, "%s", field_text(r, 68, 71).c_str()));
}

// The cross-catalogue word of NGC 2000 object n, or 0.
uint32_t cross_catalogue_word(long n) {
  // The index holds four bytes for each number, little-endian, so IC 5 (10005) sits at byte 40020.
  // A missing file, a failed seek or a short read gives 0, which the caller's switch treats as no
  // cross-reference.
  if (n < 0) return 0;
  std::FILE* f = open_data_file("ngc2000\\ngc2cats.idx", "rb");
  if (!f) return 0;
  uint8_t word[4];
  uint32_t value = 0;
  if (std::fseek(f, 4 * n, SEEK_SET) == 0 && std::fread(word, 1, sizeof word, f) == sizeof word)
    value = get_u32le(word);
  std::fclose(f);
  return value;
}

}  // namespace

// IC objects come in as 10000 plus their number: 10434 is IC 434. SECTION_NGC2000 is neither
// tested nor set here, so it has to be set before the call, as show_pgc_remarks does; otherwise a
// PGC record reached through the cross-catalogue word could lead back here and print these notes a
// second time.
void show_ngc2000_notes(ChartInfo* chart, long n) {
  const bool ic = n > 10000;
  char record[279] = "";
  if (read_ngc2000_record(n, record, sizeof record) == 0) {
    const std::string_view r = record_view(record, sizeof record);
    print_plain_text(564);
    // "05h35.4m" and "-05 27'" from the hours, minutes and dec columns.
    std::string ra = field_text(r, 13, 14) + 'h' + field_text(r, 16, 19) + 'm';
    std::string dec = std::string(r.substr(std::min<size_t>(22, r.size()), 6)) + '\'';
    print_optional(format_text(428, "%s", ra.c_str()));
    print_optional(format_text(429, "%s", copy_without_marks(dec).c_str()));
    if (at(r, 49) != ' ') remarks_printf("%s\n", field_text(r, 49, 98).c_str());
    remarks_printf("\n");
  }

  // This text, the numbered notes and the observer notes do not depend on the NGC 2000 record;
  // they are tried even when that record could not be read.
  char remark[512] = "";
  if (read_sac_ngc_text(n, remark, sizeof remark) == 0) {
    std::string text(remark);
    trim_right(text);
    print_in_pieces(text, 60);
  }

  // From here on the lookups take the catalogue's own number without the 10000, while
  // cross_catalogue_word below still needs n with it.
  const long number = ic ? n - 10000 : n;
  show_notes_by_number(ic ? "ic" : "ngc", number);
  char name[24];
  std::snprintf(name, sizeof name, ic ? "IC %ld" : "NGC %ld", number);
  const double position[2] = {chart->found.ra, chart->found.dec};
  show_observer_notes(position, name);

  char sac[SAC_RECORD_BYTES + 8] = "";
  if (find_sac_record(ic ? 1 : 0, number, 0, sac, sizeof sac) == 0) {
    const std::string_view r = record_view(sac, sizeof sac);
    // The record's length tells the two layouts apart: a text shorter than SAC_RECORD_BYTES is in
    // the old one, whose columns print_old_sac_record knows; a full one goes to its template.
    if (r.size() < SAC_RECORD_BYTES) print_old_sac_record(r);
    else show_canned_text("sac_72", sac);
  }

  // The other catalogues of the object.  The number is the index's own:
  // the found object may be another one (a galaxy that handed over here).
  const uint32_t word = cross_catalogue_word(n);
  const long other = static_cast<long>(word & 0xFFFFFF);
  // The top byte names the catalogue and the low 24 bits the number in it: 0x01000A09 is catalogue
  // 1, number 2569, and goes to show_pgc_remarks. Where a deep-sky code is passed, 3, 183 and 30
  // select the LBN, open cluster and globular cluster branches of show_deepsky_remarks.
  switch (word >> 24) {
    case 1: show_pgc_remarks(chart, other); break;
    case 2: show_deepsky_remarks(chart, 3, other); break;
    case 3: show_deepsky_remarks(chart, 183, other); break;
    case 4: show_deepsky_remarks(chart, 30, other); break;
    case 6: show_nebula_list_remarks(chart, other); break;
    default: break;
  }
}

// ---------------------------------------------------------------- PGC and RC3

namespace {

// The columns of the three PGC record layouts.
struct PgcLayout {
  // Selects the template text: 92 gives the key "pgc92".
  int template_number;
  // The logarithm starts at log_diameter and runs up to error_column; log_point is where its
  // decimal point must stand for the field to count as filled.
  size_t log_diameter, log_point, error_column;
  // The cross-identifications are id_count fields of id_width characters, one straight after the
  // other from id_column.
  size_t id_column, id_width, id_count;
};
constexpr PgcLayout kShortPgc = {92, 109, 110, 116, 409, 16, 12};
constexpr PgcLayout kMediumPgc = {96, 158, 164, 174, 649, 20, 19};
constexpr PgcLayout kLongPgc = {99, 168, 174, 184, 749, 26, 19};

// "D +/- e" of a log diameter (tenths of an arcminute) with its error, or
// an empty text when the log has no point where the layout has it.
std::string diameter_text(std::string_view r, size_t number, size_t point, size_t error_from, size_t error_point) {
  if (at(r, point) != '.') return {};
  // A logarithm of 1.5 gives 31.62 tenths of an arcminute, printed as 3.162.
  const double d = std::exp(kLn10 * field_number(r, number, error_from - 1));
  char text[96];
  std::snprintf(text, sizeof text, "%.3lf", d * 0.1);
  std::string s = text;
  if (at(r, error_point) == '.') {
    const double error = field_number(r, error_from, error_from + 5);
    // An error in the logarithm becomes one in the diameter through the derivative of 10^x, which
    // is 10^x times ln 10. For a logarithm of 1.5 with an error of 0.05 that is 0.05 * 31.62 *
    // 2.302585 * 0.1, or 0.364 arcminutes.
    std::snprintf(text, sizeof text, "%s%.3lf", PLUS_MINUS_SIGN, error * d * kLn10 * 0.1);
    s += text;
  }
  return s;
}

void print_diameter(std::string_view r, size_t number, size_t point, size_t error_from, size_t error_point) {
  const std::string d = diameter_text(r, number, point, error_from, error_point);
  if (!d.empty()) print_optional(format_text(355, "%s", d.c_str()));
}

// What the cross-identifications of a PGC record hand over.
struct PgcCrossIds {
  // Zeros here and in the fields below mean that the record names no such object; show_pgc_remarks
  // follows up just the numbers that are not zero. If several fields name the same catalogue, the
  // last one stands.
  long ngc = 0;  // IC n as 10000 + n
  long ugc = 0;
  int mcg[3] = {0, 0, 0};
  int eso[2] = {0, 0};
};

// Prints the cross-identification fields and collects their numbers.
void print_cross_ids(std::string_view r, const PgcLayout& layout, PgcCrossIds* ids) {
  int printed = 0;
  for (size_t k = 0; k < layout.id_count; ++k) {
    const size_t column = layout.id_column + k * layout.id_width;
    // A short record may end before its last field; the fields from there on do not exist.
    if (column >= r.size()) break;
    std::string f;
    for (size_t i = column; i < column + layout.id_width; ++i) {
      const char c = at(r, i);
      if (c != '^') f += static_cast<unsigned char>(c) < 32 ? ' ' : c;
    }
    // A field that is blank in its first column is unused.
    if (f.empty() || f[0] == ' ') continue;

    // The length of the catalogue word with the character after it; it stays 0 for a name that is
    // not recognised, which is then printed without emphasis.
    size_t prefix = 0;
    auto starts = [&](const char* p) { return f.compare(0, std::strlen(p), p) == 0; };
    if (starts("NGC ")) {
      prefix = 4;
      ids->ngc = std::atol(f.c_str() + 4);
      // A component letter past 'A' is not the NGC object itself.
      for (size_t i = 4; i <= 11 && i < f.size(); ++i)
        if (f[i] >= 'B' && f[i] <= 'Z') ids->ngc = 0;
    } else if (starts("IC ")) {
      prefix = 3;
      // NGC and IC share one number, so an IC name after an NGC name replaces it. The 10000 is
      // what show_ngc2000_notes takes off again.
      ids->ngc = std::atol(f.c_str() + 3) + 10000;
    } else if (starts("MK ")) {
      prefix = 3;
    } else if (starts("UGC ")) {
      prefix = 4;
      ids->ugc = std::atol(f.c_str() + 4);
    } else if (starts("MCG ")) {
      prefix = 4;
      ids->mcg[0] = ids->mcg[1] = ids->mcg[2] = 0;
      // The hyphens are separators and the first number may carry its own sign: "-02-05-050" gives
      // -2, 5 and 50.
      std::sscanf(f.c_str() + 4, "%d-%d-%d", &ids->mcg[0], &ids->mcg[1], &ids->mcg[2]);
    } else if (starts("ESO ")) {
      prefix = 4;
      ids->eso[0] = ids->eso[1] = 0;
      std::sscanf(f.c_str() + 4, "%d-%d", &ids->eso[0], &ids->eso[1]);
    } else if (starts("MESS ") || starts("CGCG ") || starts("IRAS") || starts("HICK")) {
      prefix = 5;
    }
    // PGC names are neither printed nor counted towards the rows of three.
    if (starts("PGC ")) continue;

    // The catalogue word emphasised, then the rest of the field but its
    // last character.
    std::string text;
    if (prefix > 0) text = '^' + f.substr(0, prefix - 1) + '^' + f.substr(prefix - 1, f.size() - prefix);
    else text = f.substr(0, f.size() - 1);
    for (char& c : text)
      if (c == ')') c = '?';
    // Runs of blanks shrink to one, because a single erase can leave another pair behind and the
    // search starts over until none is found.
    for (size_t at2; (at2 = text.find("  ")) != std::string::npos;) text.erase(at2, 1);
    text.resize(22, ' ');
    // An emphasised name carries two '^' marks, so its cell is two characters longer; without the
    // marks both kinds of cell are 20 wide and the columns line up.
    text.resize(prefix > 0 ? 22 : 20);
    if (printed == 0) print_plain_text(486);
    remarks_printf("%s", text.c_str());
    if (++printed % 3 == 0) remarks_printf("\n");
  }
  // Ends a row of one or two names; after a full row, which has ended itself, it leaves a blank
  // line.
  if (printed > 0) remarks_printf("\n");
}

// The RC3 record r (from 1): record r - 1 of the compressed file, or of the
// fixed files of 1200 records each.
void show_rc3_record(long r, bool compressed, char* buffer, size_t size) {
  // A record number of 0 means that the PGC record has no RC3 entry, which is also what
  // show_pgc_remarks passes when the column is missing or blank.
  if (r <= 0) return;
  if (compressed) {
    std::memset(buffer, 0, size);
    const int length = load_compressed_record("galaxies\\rc3\\comp_rc3.dat", buffer, size - 1, static_cast<int>(r - 1));
    if (length < 0) return;
    // Clearing everything behind the decoded bytes ends the text there, whatever the reader left
    // in the rest of the buffer.
    std::memset(buffer + length, 0, size - static_cast<size_t>(length));
    if (buffer[0] == 0) return;
    print_plain_text(357);
    show_canned_text("rc3_new", buffer);
    return;
  }
  char path[40];
  // Record 2500 has index 2499: 2499 / 1200 is file 02 and 2499 % 1200 is record 99 in it. The %
  // 100 just keeps the name within two digits; the next line turns away file numbers past 99,
  // which would otherwise wrap to a wrong file.
  std::snprintf(path, sizeof path, "galaxies\\rc3\\rc39b.%02ld", (r - 1) / 1200 % 100);
  if ((r - 1) / 1200 > 99) return;
  std::memset(buffer, 0, size);
  if (read_fixed_record(path, buffer, size, 432, (r - 1) % 1200, 0) != 0) return;
  const std::string_view rec = record_view(buffer, size);
  print_plain_text(357);
  print_diameter(rec, 42, 43, 47, 48);
  // Two forms of right ascension occur, told apart by column 4: "1234.5" becomes 12h34.5m, and
  // "123456.7" becomes 12h34m56.7s.
  std::string ra = field_text(rec, 0, 1) + 'h' + field_text(rec, 2, 3);
  if (at(rec, 4) == '.') ra += field_text(rec, 4, 5) + 'm';
  else ra += 'm' + field_text(rec, 4, 7) + 's';
  print_optional(format_text(428, "%s", ra.c_str()));
  show_canned_text("rc3", buffer);
}

}  // namespace

void show_pgc_remarks(ChartInfo* chart, long n) {
  if (chart->remarks_sections & SECTION_PGC) return;
  // The bit is set before anything is read, because the chain can come back: the NGC 2000 notes
  // called below may name a PGC object, and that call must return at once.
  chart->remarks_sections |= SECTION_PGC;
  auto* buffer = static_cast<char*>(MUST_CALLOC(PGC_RECORD_BUFFER_BYTES));
  if (!buffer) return;
  double position[2] = {0.0, 0.0};
  if (read_pgc_record(n, buffer, position) != 0) {
    MEM_FREE(buffer);
    return;
  }
  // The record is copied because show_rc3_record overwrites the buffer later on, while the columns
  // are still needed for the diameter, the cross-identifications and the RC3 number.
  const std::string record(buffer, strnlen(buffer, PGC_RECORD_BUFFER_BYTES));
  // The length alone picks the layout: up to 700 characters short, up to 1270 medium, above that
  // long.
  const PgcLayout& layout = record.size() <= 700 ? kShortPgc : record.size() <= 1270 ? kMediumPgc : kLongPgc;
  // Comparing addresses works because layout is a reference to one of the three constants; a copy
  // would never compare equal.
  const bool short_record = &layout == &kShortPgc;
  if (!short_record) show_position(position, chart->format_flags_1, kArcsecond);
  char key[16];
  std::snprintf(key, sizeof key, "pgc%d", layout.template_number);
  show_canned_text(key, buffer);
  // The error column is passed twice, as the start of the error and as the place of its point, so
  // an error is printed when it begins with the point, as in ".05".
  print_diameter(record, layout.log_diameter, layout.log_point, layout.error_column, layout.error_column);

  PgcCrossIds ids;
  print_cross_ids(record, layout, &ids);

  // The RC3 number: in short records of the data before edition 7 at 600;
  // later editions keep it in the longer records only, behind a short one.
  size_t rc3_column = 1269;
  // From edition 7 on a short record gets column 1049 too, which lies past its 700 characters, so
  // the number below becomes 0 and no RC3 section follows.
  if (&layout == &kMediumPgc || short_record) rc3_column = data_edition < 7 ? (short_record ? 600 : 969) : 1049;
  const long rc3 = rc3_column < record.size() ? std::atol(record.c_str() + rc3_column) : 0;
  // Short records go with the fixed RC3 files, the longer ones with the compressed file. The
  // buffer's PGC text is gone after this call.
  show_rc3_record(rc3, !short_record, buffer, PGC_RECORD_BUFFER_BYTES);
  MEM_FREE(buffer);

  // The section bit is set here, before the call, since show_ngc2000_notes does not guard itself.
  if (ids.ngc != 0 && !(chart->remarks_sections & SECTION_NGC2000)) {
    chart->remarks_sections |= SECTION_NGC2000;
    show_ngc2000_notes(chart, ids.ngc);
  }
  if (ids.ugc != 0) show_ugc_remarks(chart, ids.ugc);
  if (ids.mcg[0] || ids.mcg[1] || ids.mcg[2]) show_mcg_remarks(chart, ids.mcg[0], ids.mcg[1], ids.mcg[2]);
  if (ids.eso[0] || ids.eso[1]) {
    // The ESO lookup goes by B1950 right ascension, so a copy of the J2000 position is precessed
    // back.
    double b1950[2] = {position[0], position[1]};
    ephix::precess_ra_dec(b1950, 2000.0, 1950.0);
    // 13750.987 is 86400 / (2 pi), the seconds of time in a radian; the minus sign undoes the
    // reversed right ascension. A value of -1.0 gives 13750 seconds, or 3h49m10s, with the
    // fraction cut off.
    const long ra_seconds = static_cast<long>(b1950[0] * -13750.987083139758);
    show_eso_remarks(chart, ra_seconds, ids.eso[0], ids.eso[1]);
  }
}

void show_ugc_remarks(ChartInfo* chart, long n) {
  char buffer[UGC_RECORD_BYTES + 1] = "";
  if (find_ugc(n, 0, buffer, sizeof buffer) == 0) {
    const std::string_view r = record_view(buffer, sizeof buffer);
    show_canned_text("ugc", buffer);
    double position[2];
    fixed_position(r, "24", 10, "c22", 16, position);
    show_b1950_position(chart, position, kArcminute);
    // The two values share one text, so both must have their decimal point in place before the
    // line is printed. The other fields are judged by one column that is filled whenever they are.
    if (at(r, 77) == '.' && at(r, 73) == '.')
      print_optional(format_text(350, "%s %s", field_text(r, 69, 74).c_str(), field_text(r, 75, 79).c_str()));
    if (at(r, 68) != ' ') print_optional(format_text(351, "%s", field_text(r, 64, 68).c_str()));
    if (at(r, 52) != ' ') print_optional(format_text(352, "%s", field_text(r, 52, 58).c_str()));
    if (at(r, 51) != ' ') print_optional(format_text(353, "%s", field_text(r, 49, 51).c_str()));
    if (at(r, 46) == '.')
      print_optional(format_text(354, "%s %s", field_text(r, 38, 43).c_str(), field_text(r, 44, 48).c_str()));
  }
  // The notes go by the number alone and are shown even when the record was not found.
  show_notes_by_number("ugc", n);
}

void show_mcg_remarks(ChartInfo* chart, int zone, int field, int number) {
  constexpr size_t kBuffer = 390;
  auto* buffer = static_cast<char*>(MUST_CALLOC(kBuffer));
  if (!buffer) return;
  if (find_mcg(zone, field, number, buffer, kBuffer) == 0) {
    const std::string_view r = record_view(buffer, kBuffer);
    show_canned_text("mercg", buffer);
    double position[2];
    fixed_position(r, "222", 24, "c22", 31, position);
    show_b1950_position(chart, position, kArcminute);
    if (at(r, 14) != ' ') {
      remarks_print_outside(field_text(r, 14, 22).c_str());
      remarks_printf("\n");
    }
  }
  MEM_FREE(buffer);
}

void show_eso_remarks(ChartInfo* chart, long ra_seconds, int field, int number) {
  char buffer[ESO_RECORD_BYTES + 1] = "";
  if (find_eso_uppsala(ra_seconds, field, number, buffer, sizeof buffer) != 0) return;
  const std::string_view r = record_view(buffer, sizeof buffer);
  show_canned_text("eso/uppsala", buffer);
  double position[2];
  fixed_position(r, "222", 0, "c24", 6, position);
  show_b1950_position(chart, position, kArcminute);
  // The record holds the diameters without a point, the last digit being tenths: "123" in columns
  // 73 to 75 is printed as 12.3. A blank tenths column of the major diameter drops the whole line.
  if (at(r, 75) != ' ') {
    const std::string major = copy_without_marks(std::string{at(r, 73), at(r, 74), '.', at(r, 75)});
    const std::string minor = copy_without_marks(std::string{at(r, 77), at(r, 78), '.', at(r, 79)});
    print_optional(format_text(358, "%s %s", major.c_str(), minor.c_str()));
  }
  if (at(r, 83) != ' ') print_optional(format_text(353, "%s", field_text(r, 81, 83).c_str()));
  if (at(r, 89) != ' ') print_optional(format_text(352, "%s", field_text(r, 89, 114).c_str()));
  if (at(r, 116) != ' ') print_optional(format_text(361, "%s", field_text(r, 116, 141).c_str()));
  if (at(r, 180) == '.') print_optional(format_text(351, "%s", field_text(r, 176, 180).c_str()));
}

// ---------------------------------------------------------------- nebulae and clusters

namespace {

// Describes a catalogue of fixed-length records: `length` is the size of one record, `header` the
// header size given to read_fixed_record, and `key` the template that prints the record.
struct DeepskyFile {
  const char* path;
  long length;
  long header;
  const char* key;
};

// Reads the record of a catalogue file into buffer (size bytes, the text
// NUL-terminated); false when it cannot be read.
bool read_deepsky_record(const DeepskyFile& file, long index, char* buffer, size_t size) {
  std::memset(buffer, 0, size);
  // A negative index is refused, so a caller may pass number - 1 for a number of 0. The size must
  // exceed the record length, or no NUL from the memset is left behind the text.
  return index >= 0 && read_fixed_record(file.path, buffer, size, file.length, index, file.header) == 0;
}

void print_globular_clusters(long number) {
  std::FILE* f = open_data_file("clusters\\globular.dat", "rb");
  if (!f) return;
  const std::string size_label = get_text(383).value_or(" ");
  std::string line;
  while (read_line_capped(f, line, 149)) {
    trim_right(line);
    // An empty line reads as 0 and is ruled out, or it would match the number 0. The scan goes on
    // after a match, so several lines with the same number are all printed.
    if (std::atol(line.c_str()) != number || line.empty()) continue;
    show_canned_text("globular", line.c_str());
    remarks_print_outside(field_text(line, 11, 18).c_str());
    remarks_printf("\n");
    if (at(line, 44) == '.') print_optional(format_text(829, "%s", field_text(line, 42, 46).c_str()));
    if (at(line, 51) == '.') print_optional(format_text(830, "%s", field_text(line, 48, 53).c_str()));
    if (at(line, 70) != ' ')
      remarks_printf("%s %s'\n", size_label.empty() ? "" : size_label.c_str() + 1, field_text(line, 69, 72).c_str());
    if (at(line, 109) != ' ') print_optional(format_text(351, "%s", field_text(line, 109, 112).c_str()));
    if (at(line, 99) == '.') print_optional(format_text(831, "%s", field_text(line, 97, 100).c_str()));
  }
  std::fclose(f);
}

void print_open_cluster(long number) {
  static constexpr DeepskyFile kFiles[] = {{"clusters\\open\\openclu2.dat", 516, 0, "openclu2"},
                                           {"clusters\\open\\openclus.dat", 536, 0, "openclus"}};
  char buffer[536 + 1];
  bool read = false;
  // The files are tried in order and the first that yields the record is used; the second is a
  // fallback. The buffer fits the longer of the two records.
  for (const DeepskyFile& file : kFiles) {
    if (read_deepsky_record(file, number - 1, buffer, sizeof buffer)) {
      show_canned_text(file.key, buffer);
      read = true;
      break;
    }
  }
  if (!read) return;
  const std::string_view r = record_view(buffer, sizeof buffer);
  if (r.empty() || at(r, 78) == ' ') return;
  // The age is stored as a decimal logarithm: 8.35 stands for about 223,870,000.
  const double age = std::exp(kLn10 * field_number(r, 76, 80));
  char text[64];
  format_thousands(text, sizeof text, age);
  // Two significant digits: the later ones would claim a precision the
  // ages do not have.
  int digits = 0;
  // Digits from the third on become zeros while separators stay, so an age of about 223,870,000
  // reads as 220,000,000. The value is cut, not rounded.
  for (char* p = text; *p; ++p)
    if (*p >= '0' && *p <= '9' && ++digits > 2) *p = '0';
  print_optional(format_text(650, "%s", text));
}

// The size line of a rich cluster: aux[2] in tenths of an arcminute.
void print_cluster_size(const ChartInfo* chart) {
  const int size = chart->found.aux[2];
  char text[32];
  // 125 prints as 12.5; abs keeps a negative remainder from putting a second sign behind the
  // point.
  std::snprintf(text, sizeof text, "%d.%d", size / 10, std::abs(size % 10));
  print_optional(format_text(355, "%s", text));
}

}  // namespace

// The code picks the catalogue and the number picks the object in it. The section bit allows one
// such section in a text, so a later cross-reference to another deep-sky catalogue prints nothing.
// Codes without a branch below get the position line alone.
void show_deepsky_remarks(ChartInfo* chart, int code, long number) {
  if (chart->remarks_sections & SECTION_DEEPSKY) return;
  chart->remarks_sections |= SECTION_DEEPSKY;
  double position[2] = {chart->found.ra, chart->found.dec};
  ephix::precess_ra_dec(position, 2000.0, chart_epoch(chart));
  show_position(position, chart->format_flags_1, kSixArcseconds);

  static constexpr DeepskyFile kSharpless = {"nebulae\\hii\\hii.fit", 60, 0, "sharpless"};
  static constexpr DeepskyFile kLdn = {"nebulae\\ldn\\ldn.fit", 92, 11520, "ldn"};
  static constexpr DeepskyFile kLbn = {"nebulae\\lbn\\lbn.fit", 62, 11520, "lbn"};
  static constexpr DeepskyFile kPk = {"nebulae\\pln\\pln.fit", 52, 11520, "pk"};
  static constexpr DeepskyFile kReflection = {"nebulae\\reflect\\reflect.fit", 82, 11520, "reflect"};
  static constexpr DeepskyFile kRich = {"galaxies\\clusters\\richclus.dat", 142, 0, "richclus"};
  static constexpr DeepskyFile kZwicky = {"galaxies\\clusters\\zwicky.dat", 132, 0, "zwicky"};
  char buffer[256];
  std::string_view r;
  // r is a view into buffer and is valid just after a successful read; another read replaces the
  // text under it.
  auto read = [&](const DeepskyFile& file, long index) {
    if (!read_deepsky_record(file, index, buffer, sizeof buffer)) return false;
    r = record_view(buffer, sizeof buffer);
    return true;
  };

  if (code >= 1 && code <= 3) {
    const DeepskyFile& file = code == 1 ? kSharpless : code == 2 ? kLdn : kLbn;
    // Sharpless object 1 is record 240 of its file, at byte 14400 with records of 60 bytes, which
    // is why its index adds 239; LDN and LBN number their records from object 1.
    if (read(file, code == 1 ? number + 239 : number - 1)) show_canned_text(file.key, buffer);
  } else if (code == 4) {
    // Just the remainder by 2000 selects the record, so 5 and 2005 both read index 4; a multiple
    // of 2000 gives -1 and ends the section.
    if (!read(kPk, number % 2000 - 1)) return;
    show_canned_text(kPk.key, buffer);
    print_optional(format_text(571, "%s", field_text(r, 0, 8).c_str()));
    if (at(r, 30) == '.') print_optional(format_text(572, "%s", field_text(r, 27, 31).c_str()));
    if (at(r, 33) == '<') print_plain_text(574);
    if (at(r, 33) == '>') print_plain_text(575);
    if (at(r, 36) != ' ') print_optional(format_text(573, "%s", field_text(r, 34, 36).c_str()));
  } else if (code == 6) {
    if (!read(kReflection, number - 1)) return;
    print_optional(format_text(648, "%ld", number));
    show_canned_text(kReflection.key, buffer);
    print_optional(format_text(649, "%s %s", field_text(r, 5, 6).c_str(), field_text(r, 7, 14).c_str()));
    if (at(r, 21) != ' ') remarks_printf("^HD^ %s\n", field_text(r, 16, 21).c_str());
    if (at(r, 35) != ' ') print_optional(format_text(295, "%s", field_text(r, 35, 43).c_str()));
    if (at(r, 46) == '.') print_optional(format_text(336, "%s", field_text(r, 43, 47).c_str()));
  } else if (code == 7 || code == 9) {
    if (read(kRich, number - 1)) {
      show_canned_text(kRich.key, buffer);
      print_optional(format_text(565, "%ld", number));
      print_optional(format_text(566, "%s", field_text(r, 127, 130).c_str()));
      print_optional(format_text(567, "%s", field_text(r, 49, 51).c_str()));
      if (at(r, 116) == '.') print_optional(format_text(568, "%s", field_text(r, 115, 120).c_str()));
    }
    // The size comes from the found object and not from the catalogue, so it is printed even when
    // the record could not be read.
    print_cluster_size(chart);
  } else if (code == 8) {
    // This branch takes the number of the found object and ignores the parameter.
    const long zwicky = chart->found.number;
    if (read(kZwicky, zwicky - 1)) {
      show_canned_text(kZwicky.key, buffer);
      print_optional(format_text(569, "%ld", zwicky));
      print_optional(format_text(567, "%s", field_text(r, 30, 32).c_str()));
    }
    print_cluster_size(chart);
  } else if (code == 30) {
    print_globular_clusters(number);
  } else if ((code >= 181 && code <= 243) || code > 245) {
    print_open_cluster(number);
  }
}

void show_pk_remarks(ChartInfo* chart, const char* name) {
  if (chart->remarks_sections & SECTION_PLANETARY) return;
  chart->remarks_sections |= SECTION_PLANETARY;
  if (!name) return;
  std::FILE* f = open_data_file("nebulae\\pln\\pk2", "rb");
  if (!f) return;
  const std::string n(name);
  // Character 3 suits both catalogue names: "NGC 7027" gives 7027, as atol skips the blank, and
  // "IC 418" gives 418. The first letter, compared with column 45, then tells the two apart.
  const long name_number = n.size() > 3 ? std::atol(n.c_str() + 3) : 0;
  const long messier = n.size() > 2 && n[0] == 'M' ? std::atol(n.c_str() + 2) : 0;
  const bool pk = n.compare(0, 3, "PK ") == 0;
  std::string line;
  while (read_line_capped(f, line, 599)) {
    trim_right(line);
    // Shorter lines cannot hold the ten-character designation that is compared below and later
    // used as the key of the notes.
    if (line.size() < 10) continue;
    const long line_number = line.size() > 48 ? std::atol(line.c_str() + 48) : 0;
    const bool by_number = !n.empty() && n[0] == at(line, 45) && name_number == line_number;
    const bool by_pk = pk && n.size() >= 13 && n.compare(3, 10, line, 0, 10) == 0;
    // A Messier name such as "M 57" is turned into its NGC number through the table. A table entry
    // of 0 is excluded, because it would match a line that has no number.
    const bool by_messier = messier >= 1 && messier <= 110 && at(line, 45) == 'N' &&
                            MESSIER_NGC[messier - 1] != 0 && MESSIER_NGC[messier - 1] == line_number;
    if (!by_number && !by_pk && !by_messier) continue;
    show_canned_text("pk2", line.c_str());
    // Cutting the line to its first ten characters leaves the designation under which show_notes
    // looks up the object; the template above needed the full line.
    line.resize(10);
    show_notes("pk2", line.c_str());
    break;
  }
  std::fclose(f);
}

void show_nebula_list_remarks(ChartInfo* chart, long k) {
  if (chart->remarks_sections & SECTION_NEBULA_LIST) return;
  chart->remarks_sections |= SECTION_NEBULA_LIST;
  if (k < 1) return;
  std::FILE* f = open_data_file("nebulae\\neb.dat", "rb");
  if (!f) return;
  std::string line;
  long read = 0;
  while (read < k && read_line_capped(f, line, 299)) ++read;
  // A line past the end of the list belongs to no object.
  if (read < k) {
    std::fclose(f);
    return;
  }
  trim_right(line);
  // k is the line's place in the file, counted from 1, whereas this leading number is the
  // identifier by which the member lines refer to it.
  const long id = std::atol(line.c_str());
  show_canned_text("neb", line.c_str());
  const std::string name = field_text(line, 63, 76);

  std::rewind(f);
  int members = 0;
  std::string member;
  // A second pass over the whole file collects the lines that carry the identifier from column 4
  // on. Column 8 must be filled, which also drops lines too short to have one.
  while (read_line_capped(f, member, 299)) {
    trim_right(member);
    if (at(member, 8) == ' ' || member.size() < 5 || std::atol(member.c_str() + 4) != id) continue;
    if (members == 0) print_plain_text(1180);
    size_t from = 70;
    while (from <= 84 && at(member, from) == ' ') ++from;
    std::string text = from <= 84 ? field_text(member, from, 84) : std::string();
    // Every fifth member ends its row; the others are set to 14 characters, so the names stand in
    // columns.
    if (++members % 5 == 0) {
      text += '\n';
    } else {
      text.resize(14, ' ');
    }
    remarks_print_outside(text.c_str());
  }
  // The last row of members ends its line, so what follows starts anew.
  if (members % 5 != 0) remarks_printf("\n");
  std::fclose(f);
  show_notes("neb", name.c_str());
}

// ---------------------------------------------------------------- images, plates, markings, features

void show_image_header(ChartInfo* chart) {
  char name[sizeof chart->found.text + 1];
  // The text field may be filled to its last byte without a NUL, so the copy has one byte more to
  // end it.
  std::memcpy(name, chart->found.text, sizeof chart->found.text);
  name[sizeof chart->found.text] = '\0';
  if (!name[0]) return;
  // An image without a header to show still gets a line that says so: an
  // empty text would read as a missing help page.
  const auto say = [&name](int text) {
    // texts: 2455-2456
    if (const auto line = format_text(text, "%s", name)) {
      remarks_print_outside(line->c_str());
      remarks_printf("\n");
    }
  };
  std::FILE* f = platform::open_file(name, "rb");
  if (!f) {
    say(2456);
    return;
  }
  char head[81] = {};
  const size_t got = std::fread(head, 1, 80, f);
  std::rewind(f);
  // A FITS header is a run of 80-byte cards without line ends, hence the fixed reads. They stop
  // after the END card or at a short read, and the last byte of each card is dropped for the NUL.
  if (got >= 9 && std::strncmp(head, "SIMPLE  =", 9) == 0) {
    char card[81];
    while (std::fread(card, 1, 80, f) == 80) {
      card[79] = '\0';
      std::string text(card, strnlen(card, 79));
      trim_right(text);
      remarks_print_outside(text.c_str());
      remarks_printf("\n");
      if (std::strncmp(card, "END", 3) == 0) break;
    }
  } else if (got >= 3 && std::strncmp(head, "ST-", 3) == 0) {
    char line[81];
    while (std::fgets(line, 80, f)) {
      // The test comes before the line is trimmed and printed, and the loop is left afterwards, so
      // the closing "End" line appears in the text too.
      const bool end = std::strncmp(line, "End", 3) == 0;
      trim_right(line);
      const char* text = line;
      // A control character at the start of a line is stepped over so that it does not reach the
      // remarks.
      if (*text >= 1 && *text <= 31) ++text;
      remarks_print_outside(text);
      remarks_printf("\n");
      if (end) break;
    }
  } else {
    say(2455);
  }
  std::fclose(f);
}

void show_realsky_plate_remarks(ChartInfo* chart) {
  const FoundObject& found = chart->found;
  const double position[2] = {found.ra, found.dec};
  show_position(position, chart->format_flags_1, kHundredthArcsecond);
  const long field = found.aux[1];
  if (field < 1) return;
  // The southern catalogue serves fields up to 606 below a declination of 7.5 degrees, which is
  // 0.1309 radians; everything else is looked up in the other file.
  const bool south = found.dec < 0.1308996938995747 && field <= 606;
  std::FILE* f = open_data_file(south ? "realsky\\south.cat" : "realsky\\possi.cat", "rb");
  if (!f) return;
  const size_t length = south ? 90 : 129;
  // Each field has two plates. In the south the second record lies 80460 bytes, or 894 records of
  // 90, after the first: field 1 is at 38 and 80498. In the other file the pair is adjacent: field
  // 1 is at 99 and 228.
  const long offsets[2] = {south ? field * 90 - 52 : field * 258 - 159,
                           south ? field * 90 - 52 + 80460 : field * 258 - 159 + 129};
  for (long offset : offsets) {
    // The longer record has 129 bytes, so the zeroed buffer keeps a NUL behind either kind.
    char record[130] = {};
    if (std::fseek(f, offset, SEEK_SET) != 0 || std::fread(record, 1, length, f) != length) break;
    show_canned_text(south ? "a10_south_plate" : "a10_possi_plate", record);
  }
  std::fclose(f);
}

void show_marking_remarks(ChartInfo* chart) {
  const long n = chart->found.number;
  if (n < 0 || n > 11) return;
  char topic[24];
  std::snprintf(topic, sizeof topic, "marking_%ld", n);
  // The topic's text is picked up from temphelp.txt and copied byte for byte, which needs the
  // remarks file to be open.
  if (extract_help_topic(topic) > 0 && REMARKS_FILE) {
    if (std::FILE* help = std::fopen("temphelp.txt", "rb")) {
      char block[40];
      size_t got;
      while ((got = std::fread(block, 1, sizeof block, help)) > 0) std::fwrite(block, 1, got, REMARKS_FILE);
      std::fclose(help);
    }
  }
  if (n != 11) return;
  std::FILE* list = open_text_file("ccds.nam");
  if (!list) return;
  char line[90];
  bool found = false;
  // The first line of the list is read and passed over; the search begins with the second.
  if (read_trimmed_line(line, sizeof line, list)) {
    while (read_trimmed_line(line, sizeof line, list)) {
      // The frame's number starts at column 72, and the length test keeps atol inside the line.
      // Leaving the loop at the match keeps the right line in the buffer for the template.
      if (std::strlen(line) > 72 && std::atol(line + 72) == chart->ccd2_ints[2]) {
        found = true;
        break;
      }
    }
  }
  std::fclose(list);
  // A frame that the list does not hold has no CCD line.
  if (found) show_canned_text("ccds", line);
}

void show_planet_feature_remarks(ChartInfo* /*chart*/, const FoundObject* found) {
  if (!found) return;
  char name[sizeof found->text + 1];
  size_t length = 0;
  // The name ends at the first control character or NUL, or at the end of the field, which need
  // not hold a NUL. The unsigned cast keeps letters above 127 from counting as control characters.
  while (length < sizeof found->text && static_cast<unsigned char>(found->text[length]) >= 32) {
    name[length] = found->text[length];
    ++length;
  }
  name[length] = '\0';
  remarks_print_outside(name);
  remarks_printf("\n");

  char path[32];
  std::snprintf(path, sizeof path, "vsop\\planet%02d.fea", found->number % 100);
  if (std::FILE* f = open_data_file(path, "rb")) {
    char line[250];
    while (read_trimmed_line(line, sizeof line, f)) {
      const size_t size = std::strlen(line);
      // The name stands from column 6 and must be followed by a blank, so "Tych" does not match
      // "Tycho". The size test comes first, which makes the character after the name readable.
      if (size <= 6 + length || std::strncmp(line + 6, name, length) != 0 || line[6 + length] != ' ') continue;
      if (size > 101) print_in_pieces(std::string_view(line + 101, size - 101), 60);
      break;
    }
    std::fclose(f);
  }

  char notes[16];
  std::snprintf(notes, sizeof notes, "plane%02d", found->number % 100);
  // The "planet" notes are a second choice, tried when the "plane" notes gave nothing for this
  // name.
  if (show_notes(notes, name) > 0) return;
  std::snprintf(notes, sizeof notes, "planet%02d", found->number % 100);
  show_notes(notes, name);
}
