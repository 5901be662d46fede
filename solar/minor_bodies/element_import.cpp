// The import of published orbital elements into the element file.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "engine/files/data_files.h"
#include "ephix/ephix.h"
#include "ephix/orbits.h"
#include "platform/files/atomic_file.h"
#include "platform/files/paths.h"
#include "solar/minor_bodies/asteroid_elements.h"
#include "solar/minor_bodies/comet_elements.h"

namespace {

// Columns of an element line as the import writes it.
constexpr size_t kNameWidth = 42;
// Column numbers in this code count from 0. The kind column holds 'A' for a record from an
// asteroid layout and stays blank for a one-line comet; a reference follows directly behind it.
constexpr size_t kKindColumn = 152;
constexpr size_t kReferenceColumn = 153;
// An element line holds at most this many characters.
constexpr size_t kLineMax = COMET_LINE_SIZE - 1;
// Longer input lines than this are not element data of any format.
constexpr size_t kInputLineLimit = 4096;
// The magnitude columns (H from 141, G to 150).
constexpr size_t kMagnitudeFirst = 140, kMagnitudeEnd = 151;

bool read_input_line(std::FILE* fp, std::string& line) {
  if (!read_line_capped(fp, line, kInputLineLimit)) return false;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return true;
}

// Columns past the end read as '\0', so a test for a visible character or a blank fails there
// without a length check of its own.
char at(const std::string& s, size_t column) { return column < s.size() ? s[column] : '\0'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// The test on from is needed because substr throws when the start lies beyond the end. A field cut
// off by the end of the line comes back shorter than width.
std::string field(const std::string& s, size_t from, size_t width) {
  return from < s.size() ? s.substr(from, width) : std::string();
}
// A missing or blank field gives 0.0, which the caller cannot tell from a written zero.
double number(const std::string& s, size_t from, size_t width) { return std::atof(field(s, from, width).c_str()); }

std::string trimmed(std::string text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  text.erase(0, first);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// A record of blanks of the import's width.
std::string blank_record() { return std::string(kKindColumn + 1, ' '); }

// Writes text into the record at column (the record grows as needed).
void put(std::string& record, size_t column, const std::string& text) {
  // Text is laid over what stands at the column and nothing behind it moves, so fields can be
  // written in any order. The gap up to a column past the end is filled with blanks.
  if (record.size() < column + text.size()) record.resize(column + text.size(), ' ');
  record.replace(column, text.size(), text);
}
void put_number(std::string& record, size_t column, const char* format, double value) {
  char text[40];
  std::snprintf(text, sizeof text, format, value);
  put(record, column, text);
}

// The name field: outside text without '^' (it must never make a link),
// cut or padded to the field's width.
void put_name(std::string& record, std::string name) {
  // The '^' goes before trimming, so that blanks it was hiding are trimmed too: "^ Name" becomes
  // "Name". Padding to the full width lets the name overwrite all 42 columns.
  name.erase(std::remove(name.begin(), name.end(), '^'), name.end());
  name = trimmed(name);
  if (name.size() > kNameWidth) name.resize(kNameWidth);
  name.resize(kNameWidth, ' ');
  put(record, 0, name);
}

// Fills columns 43 to 58: the day with its point at 45, the month at 52 and the year at 55. Day
// 5.5, month 3, year 2021 gives " 5.50000  3 2021".
void put_date(std::string& record, double day, int month, long year) {
  char text[40];
  std::snprintf(text, sizeof text, "%8.5lf %2d %4ld", day, month, year);
  put(record, 43, text);
}

// The epoch of a packed five-character date as day, month and year.
bool unpack_epoch(const std::string& packed, double* day, int* month, long* year) {
  // A day number of 0 means the text could not be unpacked. The outputs are meaningful only when
  // the result is true; day is not touched before that.
  const int32_t n = unpack_mpc_epoch(packed.c_str());
  if (n == 0) return false;
  int d = 0;
  if (ephix::day_number_to_date(n + 1, 0, &d, month, year) != 0) return false;
  *day = d;
  return true;
}

// Angles go in the order inclination, perihelion, node, which is not the order of the input
// layouts, so callers must match arguments by meaning. The widths in the formats are minimums:
// "%9.5lf" at 60 ends at column 68 for values up to 999.99999.
void put_elements(std::string& record, double m, double q, double e, double incl, double peri, double node) {
  put_number(record, 60, "%9.5lf", m);
  put_number(record, 72, "%11.7lf", q);
  put_number(record, 86, "%9.7lf", e);
  put_number(record, 96, "%9.5lf", incl);
  put_number(record, 108, "%9.5lf", peri);
  put_number(record, 120, "%9.5lf", node);
  put(record, 132, "2000.0");
}

// ---------------------------------------------------------------- the formats

// An element line whose year stands one column to the right.
bool shifted_element_line(const std::string& l) {
  // The length test comes first and makes the fixed indices below valid. In an unshifted line the
  // year ends at column 58 and 59 is blank, so the test on column 59 turns it away.
  return l.size() > 136 && l[136] == '.' && l[0] != '<' && l[42] == ' ' && l[45] == '.' && l[56] >= '1' &&
         l[59] >= '0' && l[60] == ' ';
}

// The older short one-line asteroid layout.
bool short_asteroid_line(const std::string& l) {
  // More than 80 characters means that the last field read later, the semimajor axis in columns 65
  // to 80, is complete.
  return l.size() > 80 && l[10] == '.' && l[15] == '.' && is_digit(l[11]) && is_digit(l[16]) && l[7] == ' ' &&
         l[12] == ' ' && l[18] == ' ' && l[24] == ' ';
}

// The MPCORB layout.
bool mpcorb_layout_line(const std::string& l) {
  return l.size() >= 103 && at(l, MPCORB_M_COLUMN + 3) == '.' && at(l, MPCORB_E_COLUMN + 1) == '.' &&
         at(l, MPCORB_A_COLUMN + 3) == '.' && l[7] == ' ' && l[19] == ' ' && l[25] == ' ';
}

// The one-line comet layout: number and orbit type, packed designation,
// perihelion date at 14, q at 30, e 41, peri 51, node 61, i 71, epoch 81,
// H 91, K 96, the name from 102.
bool comet_layout_line(const std::string& l) {
  // strchr also finds the terminating '\0' of its list, so a NUL in column 4 has to be excluded
  // separately. The minimum of 103 characters leaves at least one column for the name at 102.
  return l.size() >= 103 && std::strchr("CPDXIA", l[4]) && l[4] != '\0' && l[24] == '.' && l[32] == '.' &&
         l[42] == '.' && l[54] == '.' && l[64] == '.' && l[74] == '.' && is_digit(l[14]) && is_digit(l[17]);
}

void from_short_asteroid_line(std::string& line) {
  const std::string in = line;
  std::string r = blank_record();
  put_name(r, unpack_designation(field(in, 0, 7).c_str()));
  // The packed epoch: century letter, two digits of year, month and day.
  auto packed_value = [](char c) { return is_digit(c) ? c - '0' : c >= 'A' && c <= 'V' ? c - 'A' + 10 : -1; };
  // Digits stand for themselves and 'A' to 'V' for 10 to 31; other characters give -1 and leave
  // the field blank. The epoch K10AV is thus year 2010, month 10, day 31.
  const int day = packed_value(in[23]), month = packed_value(in[22]);
  // Two-digit values start at column 43, single digits go into 44, so the units digit stays next
  // to the point at 45. The month below is aligned the same way on column 53.
  if (day >= 10) put_number(r, 43, "%2.0lf", day);
  else if (day >= 0) r[44] = static_cast<char>('0' + day);
  r[45] = '.';
  if (month >= 10) put_number(r, 52, "%2.0lf", month);
  else if (month >= 0) r[53] = static_cast<char>('0' + month);
  // Century letters from 'K' on give "20", "21" and so forth; anything before 'K' is taken as
  // "19".
  put(r, 55, in[19] >= 'K' ? "2" + std::string(1, static_cast<char>('0' + (in[19] - 'K'))) : std::string("19"));
  put(r, 57, field(in, 20, 2));
  put(r, 60, field(in, 25, 7));
  const double e = number(in, 57, 7), a = number(in, 65, 16);
  // The layout gives the semimajor axis, but the record holds the perihelion distance q = (1 - e)
  // * a. With e = 0.1 and a = 2.5 this is 2.25.
  put_number(r, 72, "%9.5lf", (1.0 - e) * a);
  put(r, 86, field(in, 57, 7));
  put(r, 96, field(in, 49, 7));
  put(r, 108, field(in, 33, 7));
  put(r, 120, field(in, 41, 7));
  put(r, 132, "2000.");
  put(r, 141, field(in, 8, 4));
  put(r, 147, field(in, 14, 4));
  r[kKindColumn] = 'A';
  // Fields copied from the input may contain NULs. They become blanks because the line is later
  // compared as a C string and would end at the first one.
  for (char& c : r)
    if (c == '\0') c = ' ';
  line = r;
}

void from_mpcorb_line(std::string& line) {
  const std::string in = line;
  std::string r = blank_record();
  std::string name = trimmed(field(in, 166, 28));
  // A line that ends before the name column, or is blank there, is named by its packed designation
  // instead.
  if (name.empty()) name = unpack_designation(field(in, 0, 7).c_str());
  put_name(r, name);
  double day = 0.0;
  int month = 0;
  long year = 0;
  // If the epoch cannot be unpacked, the date columns stay blank and the rest of the record is
  // still written.
  if (unpack_epoch(field(in, MPCORB_EPOCH_COLUMN, 5), &day, &month, &year)) put_date(r, day, month, year);
  const double e = number(in, MPCORB_E_COLUMN, 9), a = number(in, MPCORB_A_COLUMN, 11);
  put_elements(r, number(in, MPCORB_M_COLUMN, 9), (1.0 - e) * a, e, number(in, MPCORB_INCL_COLUMN, 9),
               number(in, MPCORB_PERI_COLUMN, 9), number(in, MPCORB_NODE_COLUMN, 9));
  put_number(r, 140, "%5.2lf", number(in, MPCORB_H_COLUMN, 5));
  put_number(r, 146, "%5.2lf", number(in, 14, 5));
  r[kKindColumn] = 'A';
  line = r;
}

void from_comet_line(std::string& line) {
  const std::string in = line;
  std::string r = blank_record();
  std::string name = trimmed(field(in, 102, 56));
  if (name.empty()) {
    char designation[64];
    // When the designation is not accepted either, the name stays empty and the record gets a
    // blank name field.
    if (ephix::normalise_comet_designation(trimmed(field(in, 0, 12)).c_str(), designation, sizeof designation))
      name = designation;
  }
  put_name(r, name);
  put_date(r, number(in, 22, 7), std::atoi(field(in, 19, 2).c_str()), std::atol(field(in, 14, 4).c_str()));
  // The date written is that of perihelion, where the mean anomaly is 0, hence the fixed 0.0. The
  // input has perihelion, node, inclination in that order, so the fields are picked out of
  // sequence here.
  put_elements(r, 0.0, number(in, 30, 9), number(in, 41, 8), number(in, 71, 8), number(in, 51, 8),
               number(in, 61, 8));
  // The magnitude law H + 5 log delta + K log r: the program's n is K / 2.5.
  const std::string h = trimmed(field(in, 91, 4)), k = trimmed(field(in, 96, 4));
  // Both values are required. Otherwise the magnitude columns stay blank, which tells the merge to
  // keep those of the line being replaced. A K of 10.0 is written as 4.00.
  if (!h.empty() && !k.empty()) {
    put_number(r, 140, "%5.1lf", std::atof(h.c_str()));
    put_number(r, 146, "%5.2lf", std::atof(k.c_str()) / 2.5);
  }
  line = r;
}

// The month of a name by its first three letters, 0 for none.
int month_of(const char* name) {
  static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  // Shorter names are refused before three characters are compared. Anything after the third is
  // ignored, so "Sept" and "Mar." are found.
  if (std::strlen(name) < 3) return 0;
  for (int m = 0; m < 12; ++m)
    if (std::tolower(static_cast<unsigned char>(name[0])) == std::tolower(static_cast<unsigned char>(kMonths[3 * m])) &&
        std::tolower(static_cast<unsigned char>(name[1])) ==
            std::tolower(static_cast<unsigned char>(kMonths[3 * m + 1])) &&
        std::tolower(static_cast<unsigned char>(name[2])) ==
            std::tolower(static_cast<unsigned char>(kMonths[3 * m + 2])))
      return m + 1;
  return 0;
}

// An "Orbital elements:" block from its name line on.
void from_element_block(std::string& line, std::FILE* fp) {
  std::string r = blank_record();
  std::string name;
  if (read_input_line(fp, name)) {
    if (name.size() > 159) name.resize(159);
  }
  put_name(r, name);
  put(r, 132, "2000.0");
  // The default mean anomaly, with its point at column 63 like a written one. It stands for blocks
  // that give a perihelion date and no M line.
  put(r, 62, "0.");
  double a = 0.0, e = 0.0;
  bool have_a = false;
  std::string perihelion_date;
  std::string reference;
  // Reads at most ten lines after the name. Lines taken here are gone from the stream, so the
  // caller goes on behind the block.
  for (int k = 0; k < 10; ++k) {
    std::string l;
    if (!read_input_line(fp, l)) break;
    if (l.size() > 79) l.resize(79);
    // With at least 33 characters, the compare calls below start inside the line; compare throws
    // if its start lies beyond the end.
    if (l.size() <= 32) continue;
    const char* date_text = nullptr;
    bool perihelion = false;
    if (l.rfind("Epoch ", 0) == 0) date_text = l.c_str() + 6;
    else if (l.rfind("   Perihelion ", 0) == 0) {
      date_text = l.c_str() + 14;
      perihelion = true;
    } else if (l.rfind("T ", 0) == 0) date_text = l.c_str() + 2;
    if (date_text) {
      int year = 0;
      char month_name[32] = {};
      double day = 0.0;
      // The width 31 leaves room for the terminator in month_name. "2012 Mar. 15.5" gives 2012,
      // "Mar." and 15.5; a line that does not give all three leaves the date as it was.
      if (std::sscanf(date_text, "%d%31s%lf", &year, month_name, &day) == 3) {
        const int month = month_of(month_name);
        if (month) {
          put_date(r, day, month, year);
          r[59] = ' ';
          // Epoch and perihelion dates share the same columns, so the later line wins for the
          // moment. The perihelion date is saved here to be put back once the block shows which of
          // the two belongs to its elements.
          if (perihelion) perihelion_date = r.substr(43, 16);
        }
      }
      continue;
    }
    // An M line belongs with the epoch, so the date already written stays. Without M, the saved
    // perihelion date replaces it and goes with the default anomaly of 0.
    if (l.compare(22, 12, "   (2000.0) ") == 0) {
      if (l.rfind("M ", 0) == 0) put(r, 60, field(l, 2, 9));
      else if (!perihelion_date.empty()) put(r, 43, perihelion_date);
      if (l.rfind("q ", 0) == 0) put(r, 72, field(l, 2, 11));
    } else if (l.compare(17, 9, "  Peri.  ") == 0 || l.compare(15, 10, " Arg.lat. ") == 0) {
      put(r, 108, field(l, 26, 9));
      if (l.rfind("n ", 0) == 0) {
        const double n = std::atof(l.c_str() + 3);
        if (n > 0.0) {
          // Kepler's third law: the constant is the mean daily motion in degrees at a = 1 AU. If n
          // is an eighth of it, about 0.1232, then a = 8^(2/3) = 4.
          a = std::pow(0.9856076686014251 / n, 2.0 / 3.0);
          have_a = true;
        }
      }
    } else if (l.compare(17, 9, "  Node   ") == 0) {
      put(r, 120, field(l, 26, 9));
    } else if (l.compare(17, 9, "  Incl.  ") == 0) {
      put(r, 96, field(l, 26, 9));
      put(r, 86, field(l, 4, 9));
      e = std::atof(l.c_str() + 4);
    } else if (l[0] == 'P' && at(l, 19) == 'H' && at(l, 38) == 'G') {
      put(r, 141, field(l, 23, 4));
      put(r, 147, field(l, 42, 4));
      // The line with H and G marks an asteroid and ends the block.
      r[kKindColumn] = 'A';
      break;
    } else if (l.rfind("Reference: ", 0) == 0) {
      // Starts at column 10, the blank after the colon, so a blank stays between the kind column
      // and the reference text.
      reference = field(l, 10, std::string::npos);
    }
  }
  if (have_a) {
    // Done after the loop because n and e come from different lines. The result takes precedence
    // over a q read directly; with a = 4 and e = 0.25 it is 3.
    put_number(r, 72, "%11.7f", (1.0 - e) * a);
    r[83] = ' ';
  }
  if (!reference.empty()) {
    // The reference is outside text: no '^', and cut to what the line holds.
    reference.erase(std::remove(reference.begin(), reference.end(), '^'), reference.end());
    if (reference.size() > kLineMax - kReferenceColumn) reference.resize(kLineMax - kReferenceColumn);
    put(r, kReferenceColumn, reference);
  }
  while (!r.empty() && r.back() == ' ') r.pop_back();
  // Trailing blanks are gone by now, but the equinox written at 132 keeps the record at least 138
  // characters long, so the name field is complete.
  line = r;
}

// The name of a line with a leading "P/" left out, for sorting.
const char* sort_key(const std::string& line) {
  // The pointer leads into the line itself and is valid only while that line is unchanged.
  // "P/Halley" sorts as "Halley".
  return line.compare(0, 2, "P/") == 0 ? line.c_str() + 2 : line.c_str();
}

std::string designation_of(const std::string& line) {
  char out[64];
  const std::string name = field(line, 0, kNameWidth);
  return ephix::normalise_comet_designation(name.c_str(), out, sizeof out) ? std::string(out) : std::string();
}

// A range running past the end of either string counts as different, so callers may try positions
// near the end of a short line.
bool equal_ignoring_case(const std::string& a, size_t from_a, const std::string& b, size_t from_b, size_t n) {
  if (from_a + n > a.size() || from_b + n > b.size()) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[from_a + i])) != std::tolower(static_cast<unsigned char>(b[from_b + i])))
      return false;
  return true;
}

// The column to is excluded. Columns beyond the end of the line count as blank, so a short record
// has no magnitudes.
bool blank_columns(const std::string& line, size_t from, size_t to) {
  for (size_t c = from; c < to && c < line.size(); ++c)
    if (line[c] != ' ') return false;
  return true;
}

}  // namespace

std::string unpack_designation(const char* packed) {
  char text[8] = {};
  // Copies up to seven characters into a zeroed buffer of eight, so the text is terminated and the
  // tests on columns 4 and 5 are valid for shorter input as well.
  for (int i = 0; i < 7 && packed[i]; ++i) text[i] = packed[i];
  // A packed number in the first five columns, blank behind it.
  if (is_digit(text[4]) && (text[5] == ' ' || text[5] == '\0')) {
    char number[6];
    std::memcpy(number, text, 5);
    number[5] = '\0';
    const long n = ephix::unpack_packed_number(number);
    // A packed number that unpacks to 433 gives "(433)". One that cannot be unpacked gives an
    // empty string and is not tried as a provisional designation.
    return n > 0 ? "(" + std::to_string(n) + ")" : std::string();
  }
  char out[32];
  if (ephix::unpack_provisional_designation(text, out, sizeof out) > 0) return out;
  return std::string();
}

// The first layout that fits wins and line is rewritten as an element record, with 1 as the
// result. With 0 the line is unchanged. A block needs fp, from which its further lines are read;
// without it the heading is not recognised.
int read_element_record(std::string& line, std::FILE* fp) {
  if (shifted_element_line(line)) {
    // Columns 56 to 60, the year and the blank behind it, move one to the left: " 2012 " from
    // column 55 on becomes "2012  ". The length is unchanged, so later columns keep their places.
    line.replace(55, 5, line.substr(56, 5));
  } else if (short_asteroid_line(line)) {
    from_short_asteroid_line(line);
  } else if (mpcorb_layout_line(line)) {
    from_mpcorb_line(line);
  } else if (comet_layout_line(line)) {
    from_comet_line(line);
  } else if (line == "Orbital elements:" && fp) {
    from_element_block(line, fp);
  } else {
    return 0;
  }
  // Names from outside never make a link.
  for (size_t c = 0; c < kNameWidth && c < line.size(); ++c)
    if (line[c] == '^') line[c] = ' ';
  if (line.size() > kLineMax) line.resize(kLineMax);
  return 1;
}

void mark_periodic_name(std::string& record) {
  if (record.compare(0, 2, "P/") == 0) return;
  // "(nnnP)" within the first 41 characters.
  const size_t end = std::min<size_t>(record.size(), 41);
  for (size_t i = 0; i < end; ++i) {
    if (record[i] != '(') continue;
    size_t k = i + 1;
    while (k < end && is_digit(record[k])) ++k;
    // At least one digit is required between the bracket and the 'P', so "(P)" does not count. The
    // closing bracket may stand just behind the searched range.
    if (k > i + 1 && k + 1 < end + 1 && at(record, k) == 'P' && at(record, k + 1) == ')') {
      // The head is saved before "P/" overwrites its start. Its 40 characters then fill columns 2
      // to 41, so the name loses what stood in its last two columns and the elements behind it do
      // not move.
      const std::string head = field(record, 0, 40);
      if (record.size() < kNameWidth) record.resize(kNameWidth, ' ');
      record.replace(0, 2, "P/");
      record.replace(2, head.size(), head);
      return;
    }
  }
}

// Returns the index of the matching line or -1. A count above the number of lines is cut to it.
int find_element_line(const std::string& record, const std::vector<std::string>& lines, int count) {
  count = std::min<int>(count, static_cast<int>(lines.size()));
  // A designation decides alone: the same one, or no match at all.
  const std::string designation = designation_of(record);
  if (!designation.empty()) {
    for (int i = 0; i < count; ++i)
      if (designation_of(lines[static_cast<size_t>(i)]) == designation) return i;
    return -1;
  }
  // Without a designation, names are compared without regard to case. The last bracketed part,
  // taken with its brackets, may also match anywhere in the name field: "(1)" finds "(1) Ceres"
  // but not "(11) Name".
  const std::string head = field(record, 0, kNameWidth);
  const size_t open = head.rfind('('), close = head.rfind(')');
  for (int i = 0; i < count; ++i) {
    const std::string& line = lines[static_cast<size_t>(i)];
    if (equal_ignoring_case(field(line, 0, kNameWidth), 0, head, 0, std::min(head.size(), kNameWidth)) &&
        field(line, 0, kNameWidth).size() == head.size())
      return i;
    if (open != std::string::npos && close != std::string::npos && open < close) {
      const size_t n = close - open + 1;
      for (size_t k = 0; k + n <= kNameWidth; ++k)
        if (equal_ignoring_case(line, k, head, open, n)) return i;
    }
  }
  return -1;
}

// Returns 0 when the file was written, -1 if the target cannot be read, -2 if the source cannot be
// opened, -3 if writing fails, and MERGE_NO_RECORD if the source held no element record. The
// target is held in memory and written only after the whole source has been read.
int merge_orbital_elements(const char* target, const char* source) {
  const std::time_t now = std::time(nullptr);
  std::FILE* in = platform::open_file(target ? target : "", "rb");
  if (!in) return -1;
  std::string text;
  const bool read = read_rest_of_file(in, text);
  std::fclose(in);
  if (!read) return -1;
  std::FILE* src = platform::open_file(source ? source : "", "rb");
  if (!src) return -2;

  // The file's lines: the count, the counted element lines, then the rest.
  const bool crlf = text.find("\r\n") != std::string::npos;
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string l = text.substr(start, end - start);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
    start = end + 1;
  }
  const long stated = lines.empty() ? 0 : std::strtol(lines[0].c_str(), nullptr, 10);
  if (!lines.empty()) lines.erase(lines.begin());
  // The stated count is limited to the lines present: 10 stated with 7 lines gives 7, and a
  // negative or unreadable count gives 0. Lines behind the counted ones are carried over without
  // being searched or sorted.
  int count = static_cast<int>(std::clamp<long>(stated, 0, static_cast<long>(lines.size())));
  std::vector<std::string> elements(lines.begin(), lines.begin() + count);
  std::vector<std::string> further(lines.begin() + count, lines.end());
  while (!further.empty() && further.back().empty()) further.pop_back();

  int added = 0, replaced = 0;
  std::string line;
  while (read_input_line(src, line)) {
    if (!read_element_record(line, src)) continue;
    // Must come before the search, because the "P/" changes the name columns that are compared
    // with the stored lines.
    mark_periodic_name(line);
    // Records added earlier in this run are searched too, so a second record of the same body in
    // the source replaces the first and does not add a line.
    const int i = find_element_line(line, elements, count);
    if (i >= 0) {
      std::string& old = elements[static_cast<size_t>(i)];
      // A record without magnitude parameters keeps those of the line.
      if (blank_columns(line, kMagnitudeFirst, kMagnitudeEnd) && !blank_columns(old, kMagnitudeFirst, kMagnitudeEnd)) {
        // A block's record can end at column 137, before the magnitude columns, and replace throws
        // if its start lies beyond the end.
        if (line.size() < kMagnitudeEnd) line.resize(kMagnitudeEnd, ' ');
        line.replace(kMagnitudeFirst, kMagnitudeEnd - kMagnitudeFirst, field(old, kMagnitudeFirst, kMagnitudeEnd - kMagnitudeFirst));
        // The kind goes along with the magnitudes it was stored with, unless the new record has a
        // kind of its own or ends before that column.
        if (old.size() > kKindColumn && line.size() > kKindColumn && line[kKindColumn] == ' ') line[kKindColumn] = old[kKindColumn];
        while (!line.empty() && line.back() == ' ') line.pop_back();
      }
      old = line;
      ++replaced;
    } else {
      elements.push_back(line);
      ++count;
      ++added;
    }
  }
  std::fclose(src);
  // A source without one element record is no publication of elements: the
  // file is left as it is, without a log line of nothing done.
  if (added == 0 && replaced == 0) return MERGE_NO_RECORD;

  // strcmp orders by byte value, so capitals come before small letters. Lines with equal keys keep
  // their order.
  std::stable_sort(elements.begin(), elements.end(),
                   [](const std::string& a, const std::string& b) { return std::strcmp(sort_key(a), sort_key(b)) < 0; });
  // One CRLF anywhere in the old file makes all lines of the new one end that way, so mixed
  // endings become uniform.
  const char* eol = crlf ? "\r\n" : "\n";
  char when[64];
  const char* stamp = std::ctime(&now);
  // ctime may return null for a time it cannot represent, hence the substitute. Its text ends in a
  // newline, which is stripped from the log line below so that the file's own line ending can
  // follow.
  std::snprintf(when, sizeof when, "%s", stamp ? stamp : "\n");
  std::string log = "Added " + std::to_string(added) + ", replaced " + std::to_string(replaced) + " from " +
                    std::string(source) + ": " + when;
  while (!log.empty() && (log.back() == '\n' || log.back() == '\r')) log.pop_back();

  // The count was raised with each added record, so it matches the element lines that follow. The
  // log line goes last, behind the uncounted lines, and is carried over with them in the next
  // merge.
  std::string out = std::to_string(count) + eol;
  for (const std::string& l : elements) out += l + eol;
  for (const std::string& l : further) out += l + eol;
  out += log + eol;
  return platform::write_whole_file(target, out) ? 0 : -3;
}
