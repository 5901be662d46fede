/*
 * Reads five star tables of one folder into a single StellariumStarTables. The folder reader
 * clears the result, then passes each file through read_lines, which strips line ends, skips blank
 * and comment lines and hands the rest to a parser. The parse functions split a line, check its
 * fields with the shared helpers and fill a local record, copied to *out only once the whole line
 * has passed, so a refused line leaves the caller's record untouched. Refused lines are added up
 * in bad_lines, except those of name.fab.
 */
#include "tools/sample-data/stellarium.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "engine/text/text_formats.h"

namespace sample_data {
namespace {

// Gives one field more than there are tabs, so an empty column keeps its place: two tabs in a row
// yield an empty field between them, and a tab at the end yields a last empty one. The parsers'
// exact field counts depend on this.
std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t from = 0;
  for (;;) {
    const size_t tab = line.find('\t', from);
    fields.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
    if (tab == std::string::npos) break;
    from = tab + 1;
  }
  return fields;
}

std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

std::string without_line_end(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
  return s;
}

// A whole number in 1..limit, the field blank-trimmed; an empty field is 0.
bool number_field(const std::string& text, unsigned long limit, uint32_t* out) {
  const std::string t = trimmed(text);
  if (t.empty()) {
    *out = 0;
    return true;
  }
  char* end = nullptr;
  errno = 0;
  const unsigned long v = std::strtoul(t.c_str(), &end, 10);
  // strtoul alone would accept a sign and wrap a negative number round, so signs are refused here;
  // errno catches overflow and *end catches trailing text, as in "12a". A written 0 is refused
  // too, so on success a 0 in *out means an empty field.
  if (errno || *end || v == 0 || v > limit || t[0] == '-' || t[0] == '+') return false;
  *out = uint32_t(v);
  return true;
}

// An empty field is refused here, unlike in number_field, and *out may already be overwritten when
// the result is false.
bool real_field(const std::string& text, double* out) {
  const std::string t = trimmed(text);
  if (t.empty()) return false;
  char* end = nullptr;
  *out = std::strtod(t.c_str(), &end);
  // The finite test turns away "inf" and "nan", so the range checks in parse_double_line never
  // have to compare a NaN.
  return *end == '\0' && std::isfinite(*out);
}

// The HIP number that starts a line; the catalogue ends at 120416.
constexpr unsigned long kLastHip = 120416;
constexpr unsigned long kLastSao = 258997;
constexpr unsigned long kLastHd = 359083;
constexpr unsigned long kLastHr = 9110;

// The test against 0 makes the number compulsory, since number_field accepts an empty field.
bool hip_field(const std::string& text, uint32_t* out) { return number_field(text, kLastHip, out) && *out != 0; }

// Calls parse on every line of a file but blank and '#' lines, counting the
// lines it refuses; a file that does not open is named in *missing.
template <typename Parse>
void read_lines(const std::string& path, std::vector<std::string>* missing, int* bad, Parse parse) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    missing->push_back(path);
    return;
  }
  for (std::string line; std::getline(in, line);) {
    line = without_line_end(line);
    if (trimmed(line).empty() || trimmed(line)[0] == '#') continue;
    if (!parse(line)) ++*bad;
  }
}

// The records of a file of one record a line.
template <typename T>
void read_records(const std::string& path, bool (*parse)(const std::string&, T*), std::vector<T>* into,
                  std::vector<std::string>* missing, int* bad) {
  read_lines(path, missing, bad, [&](const std::string& line) {
    T record;
    if (!parse(line, &record)) return false;
    into->push_back(record);
    return true;
  });
}

}  // namespace

int greek_letter_of(const std::string& text, size_t* bytes) {
  if (text.size() < 2) return 0;
  const unsigned char a = static_cast<unsigned char>(text[0]), b = static_cast<unsigned char>(text[1]);
  // U+03B1 .. U+03C9 are CE B1 .. CE BF and CF 80 .. CF 89; U+03C2 (final
  // sigma, CF 82) is not a letter of the sequence.
  int code = 0;
  // Alpha (CE B1) gives 1 and omicron (CE BF) 15; pi (CF 80) carries on with 16. Past the final
  // sigma one is taken off to close the gap: sigma (CF 83) is 3 + 16 - 1 = 18 and omega (CF 89) is
  // 9 + 16 - 1 = 24.
  if (a == 0xCE && b >= 0xB1 && b <= 0xBF) code = b - 0xB1 + 1;
  else if (a == 0xCF && b >= 0x80 && b <= 0x89 && b != 0x82) code = b - 0x80 + 16 - (b > 0x82 ? 1 : 0);
  if (code && bytes) *bytes = 2;
  return code;
}

bool parse_cross_id_line(const std::string& raw, StellariumCrossId* out) {
  const std::vector<std::string> f = split_tabs(without_line_end(raw));
  if (f.size() != 5) return false;
  StellariumCrossId c;
  const std::string component = trimmed(f[1]);
  if (component.size() > 1 || !hip_field(f[0], &c.hip) || !number_field(f[2], kLastSao, &c.sao) ||
      !number_field(f[3], kLastHd, &c.hd) || !number_field(f[4], kLastHr, &c.hr))
    return false;
  // An empty component field keeps the record's default blank.
  if (component.size() == 1) {
    if (component[0] < 'A' || component[0] > 'Z') return false;
    c.component = component[0];
  }
  *out = c;
  return true;
}

bool parse_variable_line(const std::string& raw, StellariumVariable* out) {
  const std::vector<std::string> f = split_tabs(without_line_end(raw));
  if (f.size() != 12) return false;
  StellariumVariable v;
  if (!hip_field(f[0], &v.hip)) return false;
  v.designation = trimmed(f[1]);
  v.type = trimmed(f[2]);
  v.max = trimmed(f[3]);
  const std::string flag = trimmed(f[4]);
  // The flag must be exactly one digit; the type, magnitude and period texts around it are kept
  // unchecked and may be empty.
  if (flag.size() != 1 || flag[0] < '0' || flag[0] > '2') return false;
  v.min_flag = flag[0] - '0';
  v.min = trimmed(f[5]);
  v.min2 = trimmed(f[6]);
  v.system = trimmed(f[7]);
  v.epoch = trimmed(f[8]);
  v.period = trimmed(f[9]);
  v.duration = trimmed(f[10]);
  v.spectral = trimmed(f[11]);
  // The designation is the star's letters (or number) and a constellation.
  const size_t blank = v.designation.rfind(' ');
  // In "V335 Sgr" the last blank is at 4 and 8 - 4 - 1 = 3 characters follow it, the length
  // required before the abbreviation is looked up.
  if (blank == std::string::npos || blank == 0 || v.designation.size() - blank - 1 != 3) return false;
  if (find_constellation_abbrev(v.designation.c_str() + blank + 1) < 0) return false;
  *out = v;
  return true;
}

bool parse_double_line(const std::string& raw, StellariumDouble* out) {
  const std::vector<std::string> f = split_tabs(without_line_end(raw));
  if (f.size() != 5) return false;
  StellariumDouble d;
  double year, angle;
  if (!hip_field(f[0], &d.hip) || !real_field(f[2], &year) || !real_field(f[3], &angle) ||
      !real_field(f[4], &d.separation))
    return false;
  d.designation = trimmed(f[1]);
  // hhmmm+ddmm
  if (d.designation.size() != 10 || (d.designation[5] != '+' && d.designation[5] != '-')) return false;
  for (size_t i = 0; i < 10; ++i)
    if (i != 5 && (d.designation[i] < '0' || d.designation[i] > '9')) return false;
  // A value of -1 is not known.
  if ((year != -1 && (year < 1500 || year > 2100)) || (angle != -1 && (angle < 0 || angle > 360)) ||
      (d.separation != -1 && (d.separation < 0 || d.separation >= 10000)))
    return false;
  // After the range test the only negative year left is -1, which is stored as 0.
  d.year = year < 0 ? 0 : int(year);
  // Rounding can reach a full circle, which the remainder brings back: 359.6 becomes 360, then 0.
  // An unknown angle stays -1.
  d.position_angle = angle < 0 ? -1 : int(std::lround(angle)) % 360;
  *out = d;
  return true;
}

bool parse_designation_line(const std::string& raw, StellariumDesignation* out) {
  const std::string line = without_line_end(raw);
  const size_t bar = line.find('|');
  if (bar == std::string::npos) return false;
  StellariumDesignation d;
  if (!hip_field(line.substr(0, bar), &d.hip)) return false;
  const std::string name = trimmed(line.substr(bar + 1));
  const size_t underscore = name.find('_');
  // Three characters must follow the underscore: "58_Ori" has it at 2 and is 6 long, just 2 + 4.
  if (underscore == std::string::npos || name.size() < underscore + 4) return false;
  const std::string star = name.substr(0, underscore);
  const std::string constellation = name.substr(underscore + 1, 3);
  // What may follow the constellation: a component ("_A").
  if (name.size() > underscore + 4 && name[underscore + 4] != '_') return false;
  const int c = find_constellation_abbrev(constellation.c_str());
  if (c < 0) return false;
  // The index found starts at 0, the record's constellation numbers at 1.
  d.constellation = c + 1;
  size_t at = 0;
  d.bayer = greek_letter_of(star, &at);
  if (d.bayer) {
    if (at < star.size()) {
      // For "β1_Cyg" the letter takes 2 bytes and star[2] is the superscript; anything but a
      // single digit 1 to 9 there refuses the line.
      if (star.size() != at + 1 || star[at] < '1' || star[at] > '9') return false;
      d.superscript = star[at] - '0';
    }
  } else {
    uint32_t number = 0;
    // Latin-letter names such as "g_UMa" end here, as they are not numbers. Nothing before the
    // underscore would pass number_field as 0, hence the second test.
    if (!number_field(star, 255, &number) || number == 0) return false;
    d.flamsteed = int(number);
  }
  *out = d;
  return true;
}

bool read_stellarium_star_tables(const std::string& folder, StellariumStarTables* out) {
  *out = StellariumStarTables();
  int* bad = &out->bad_lines;
  std::vector<std::string>* missing = &out->missing;
  read_records(folder + "/cross-id.dat", parse_cross_id_line, &out->cross_ids, missing, bad);
  read_lines(folder + "/hip_pm.dat", missing, bad, [out](const std::string& l) {
    const std::vector<std::string> f = split_tabs(l);
    uint32_t hip = 0;
    double a, b;
    if (f.size() != 3 || !hip_field(f[0], &hip) || !real_field(f[1], &a) || !real_field(f[2], &b)) return false;
    // A later line with the same HIP number replaces the earlier one, whereas the vectors keep a
    // record for each accepted line.
    out->motions[hip] = {a, b};
    return true;
  });
  read_records(folder + "/gcvs_hip_part.dat", parse_variable_line, &out->variables, missing, bad);
  read_records(folder + "/wds_hip_part.dat", parse_double_line, &out->doubles, missing, bad);
  // Latin-letter designations are not read: they are not counted as bad.
  int other = 0;
  read_records(folder + "/name.fab", parse_designation_line, &out->designations, missing, &other);
  // Five files are tried, so five missing names mean that none opened; a file that opens but
  // yields no record still counts as present.
  return out->missing.size() < 5;
}

}  // namespace sample_data
