/*
 * Turns a catalogue code and a typed number or name into a position on the sky. find_object splits
 * the text into a leading number and a suffix, lets run_rule pick the rule for the code, precesses
 * the result to 2000 from the epoch the rule reports, and only then stores it and selects the
 * object. find_object_by_name tries solar bodies, catalogue prefixes, names, constellations,
 * satellites, double stars and typed positions in that order, mostly through find_object. Right
 * ascensions are reversed here, that is 2 pi minus the usual value, in radians.
 */
#include "catalogues/search/object_search.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "catalogues/search/catalogue_readers.h"
#include "catalogues/stars/gsc_layer.h"
#include "catalogues/stars/tycho_layer.h"
#include "catalogues/stars/variable_designations.h"
#include "catalogues/search/record_lookups.h"
#include "catalogues/sky/region_loaders.h"
#include "catalogues/search/star_names.h"
#include "engine/services/moving_bodies.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/chart/chart.h"
#include "engine/files/data_files.h"
#include "engine/text/name_lists.h"
#include "engine/drawing/selected_objects.h"
#include "engine/text/object_names.h"
#include "engine/text/text_formats.h"
#include "engine/text/language_texts.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "platform/files/bytes.h"
#include "platform/files/paths.h"

namespace {

// The reversed RA of hours, wrapped into 0..2 pi.
double reversed_ra_hours(double hours) {
  // 6 hours gives -pi/2 and, wrapped, 3 pi/2. fmod keeps the sign of its argument, so a negative
  // remainder needs one more turn added.
  double ra = std::fmod(-hours * angles::PI / 12.0, angles::TWO_PI);
  if (ra < 0.0) ra += angles::TWO_PI;
  return ra;
}

double wrap_ra(double ra) {
  ra = std::fmod(ra, angles::TWO_PI);
  return ra < 0.0 ? ra + angles::TWO_PI : ra;
}

// The text from column `column` of a record of `size` characters ("" past
// its end).
const char* at(const char* record, size_t size, size_t column) {
  // Both bounds matter: a record may end at a NUL before its nominal size, and a column beyond
  // that must not be read. The record has to be NUL-terminated.
  return column < size && column < std::strlen(record) ? record + column : "";
}

// RA by a layout at a column and dec by a layout at a column of a record.
void record_position(const char* record, size_t size, const char* ra_layout, size_t ra_column, const char* dec_layout,
                     size_t dec_column, double out[2]) {
  out[0] = reversed_ra_hours(parse_fixed_angle(ra_layout, at(record, size, ra_column)));
  out[1] = parse_fixed_angle(dec_layout, at(record, size, dec_column)) * angles::RADIANS_PER_DEGREE;
}

bool no_suffix(const char* suffix) { return *suffix == '\0'; }

// Reads lines of a text file (at most limit characters kept, line end
// removed) until match returns true; false at the end.
template <typename F>
bool find_line(std::FILE* f, size_t limit, std::string& line, F match) {
  // The line that matched stays in the caller's string, which is where the rules then read the
  // position from.
  while (read_list_line(f, line, limit))
    if (match(line)) return true;
  return false;
}

// A search by code: what the rules need and give.
struct Search {
  // May be null. Rules that need a date then use J2000, and the GSC lookup is skipped.
  ChartInfo* chart;
  const char* text;    // after the leading blanks
  long n;              // the leading integer
  const char* suffix;  // what follows its digits
  // A working pair owned by find_object, which copies it to the target after success. A rule may
  // therefore write here and still fail.
  double* out;
  // The equinox of the position in out. A rule whose catalogue uses another one must set it, or
  // the result stays unprecessed.
  double epoch = 2000.0;
  int type = 10012;
};

// Object n is on line n after one heading line. The place starts at column 6 as tenths of a second
// of time and arcseconds: 200730 is 200730 / 36000 = 5.5758 hours, 79200 is 22 degrees.
int find_messier(Search& s) {
  if (s.n < 1 || s.n > 110 || !no_suffix(s.suffix)) return -1;
  std::FILE* f = open_text_file("messier.nam");
  if (!f) return -1;
  std::string line;
  int result = -1;
  read_list_line(f, line, 200);
  for (long i = 1; i <= s.n && read_list_line(f, line, 200); ++i) {
    if (i != s.n) continue;
    long ra = 0, dec = 0;
    if (line.size() > 6 && std::sscanf(line.c_str() + 6, "%ld %ld", &ra, &dec) == 2) {
      s.out[0] = reversed_ra_hours(ra / 36000.0);
      s.out[1] = dec / 3600.0 * angles::RADIANS_PER_DEGREE;
      result = 0;
    }
  }
  std::fclose(f);
  return result;
}

int find_bright_star(Search& s) {
  // The suffix must be empty, so text such as "12 Tau" is not taken for star 12.
  if (s.n < 1 || s.n > 9110 || !no_suffix(s.suffix)) return -1;
  char record[127];
  if (read_fixed_record("bsc\\compbsc4.dat", record, sizeof record, 126, s.n - 1, 0) != 0) return -1;
  const int32_t ra = get_i32le(reinterpret_cast<const uint8_t*>(record) + 16);
  const int32_t dec = get_i32le(reinterpret_cast<const uint8_t*>(record) + 20);
  // A zero in either field is treated as an entry without a position.
  if (ra == 0 || dec == 0) return -1;
  s.out[0] = reversed_ra_hours(ra / 36000.0);
  s.out[1] = dec / 3600.0 * angles::RADIANS_PER_DEGREE;
  return 0;
}

// Both lists number the IC objects behind the NGC ones, but with different offsets: IC 342 is
// entry 8182 of the revised list and record 10342 of the NGC 2000 file. Only the first character
// of the suffix is looked at.
int find_ngc_ic(Search& s, bool ic) {
  if (s.n < 1) return -1;
  const int letter = std::isalpha(static_cast<unsigned char>(*s.suffix)) ? *s.suffix : 0;
  // The revised list confirms the object and its letter; the place comes
  // from the NGC 2000 record, which every numbered object has.
  char line[RNGC_LINE_BYTES + 1];
  const int revised = find_rngc(s.n + (ic ? 7840 : 0), letter, line, sizeof line);
  // A result of -2 refuses the object just when a letter was typed; a plain number goes on to the
  // NGC 2000 record whatever the revised list said.
  if (revised == -2 && letter) return -1;
  char record[NGC2000_RECORD_BYTES + 1];
  if (read_ngc2000_record(s.n + (ic ? 10000 : 0), record, sizeof record) != 0) return -1;
  double h = 0, m = 0, d = 0, dm = 0;
  if (std::sscanf(record + 13, "%lf %lf", &h, &m) != 2 || std::sscanf(record + 23, "%lf %lf", &d, &dm) != 2) return -1;
  s.out[0] = reversed_ra_hours(h + m / 60.0);
  // The sign is taken from its own column and the degrees are read after it, so a place such as -0
  // 30 keeps its minus sign.
  s.out[1] = (d + dm / 60.0) * (record[22] == '-' ? -1.0 : 1.0) * angles::RADIANS_PER_DEGREE;
  return 0;
}

// Asks for a comet first, by the key and then by the text as typed, and for an asteroid last. A
// numbered asteroid's key is its number in brackets, such as "(433)"; other text is tried with its
// blanks removed.
int find_minor_body(Search& s) {
  ChartInfo* chart = s.chart;
  const double jd = chart ? chart->jd : epochs::J2000_JD;
  const long i = parse_asteroid_id(chart, s.text);
  char key[64];
  if (i > 0 && i <= numbered_asteroid_count) std::snprintf(key, sizeof key, "(%ld)", i);
  else remove_blanks(key, sizeof key, s.text);
  if (MOVING_BODIES.find_comet(chart, key, jd, s.out) == 0) return 0;
  if (MOVING_BODIES.find_comet(chart, s.text, jd, s.out) == 0) return 0;
  if (i > 0 && i <= asteroid_record_count && MOVING_BODIES.get_asteroid_loc(chart, i, jd, s.out) == 0) {
    s.type = 10004;
    // find_object passes s.n to the selection, so it must be the asteroid's record number and not
    // the digits that happened to lead the text.
    s.n = i;
    if (chart) {
      chart->found.type = 10004;
      chart->found.hit_kind = 8;
      chart->found.number = static_cast<int32_t>(i);
      // The names file gives the found object its text, "(number) name";
      // without it a numbered asteroid has its number alone.
      chart->found.text[0] = '\0';
      if (i <= numbered_asteroid_count) std::snprintf(chart->found.text, sizeof chart->found.text, "(%ld)", i);
      char line[64] = {};
      MOVING_BODIES.get_asteroid_name(chart, i, line);
    }
    return 0;
  }
  return -1;
}

// Looks in the GCVS first and then among the Hipparcos variable names. A designation that cannot
// be parsed returns the parser's own code, one that is in neither catalogue returns -4.
int find_variable(Search& s) {
  int constellation = 0, number = 0;
  const int r = parse_variable_designation(s.text, &constellation, &number);
  if (r != 0) return r;
  char record[512];
  // The parsed constellation counts from 0, the catalogue lookup from 1.
  if (find_gcvs_star(record, constellation + 1, number, s.out) == 0) {
    s.epoch = 1950.0;
    return 0;
  }
  const long hip = find_hipparcos_variable_name(s.text);
  // Here the epoch stays at 2000, unlike the 1950 of the GCVS branch. The test for hip > 0 covers
  // both "not listed" (0) and "file not opened" (-1).
  if (hip > 0 && read_hip_record(hip, record, s.out) == 0) return 0;
  return -4;
}

int find_supernova(Search& s) {
  std::FILE* f = open_data_file("text\\supernov.txt", "rb");
  if (!f) return -1;
  // Six characters are compared, so the added blanks make "1987A" match a line with "1987A " and
  // not one with "1987ab". Text shorter than four characters leaves the key below six and finds
  // nothing.
  const std::string key = std::string(s.text) + "  ";
  std::string line;
  int result = -1;
  if (key.size() >= 6 && find_line(f, 200, line, [&](const std::string& l) {
        return l.size() >= 6 && strncasecmp(l.c_str(), key.c_str(), 6) == 0;
      })) {
    // A line with something in column 88 has a second position there, which is preferred; other
    // lines use the one at columns 37 and 45.
    if (line.size() > 88 && line[88] != ' ') record_position(line.c_str(), line.size(), "236", 87, "c235", 99, s.out);
    else record_position(line.c_str(), line.size(), "25", 37, "c23", 45, s.out);
    result = 0;
  }
  std::fclose(f);
  return result;
}

// Accepts two forms of galactic designation and a plain name. "64+5.1" becomes key_a " 64+05 1",
// compared at column 59; "64.7+5.0" becomes key_b "064.7+05.0", compared at the start of the line.
// An input that fits neither form leaves both keys empty.
int find_planetary_nebula(Search& s) {
  char key_a[16] = {}, key_b[16] = {};
  int a1 = 0, a2 = 0, a3 = 0;
  char sign = 0;
  if (std::sscanf(s.text, "%d%c%d.%d", &a1, &sign, &a2, &a3) == 4 && (sign == '+' || sign == '-'))
    std::snprintf(key_a, sizeof key_a, "%3d%c%02d %d", a1 % 1000, sign, a2 % 100, a3 % 10);
  int b1 = 0, b2 = 0, b3 = 0, b4 = 0;
  if (std::sscanf(s.text, "%d.%d%c%d.%d", &b1, &b2, &sign, &b3, &b4) == 5 && (sign == '+' || sign == '-'))
    std::snprintf(key_b, sizeof key_b, "%03d.%d%c%02d.%d", b1 % 1000, b2 % 10, sign, b3 % 100, b4 % 10);
  std::FILE* f = open_data_file("nebulae\\pln\\pk2", "rb");
  if (!f) return -1;
  const size_t typed = std::strlen(s.text);
  std::string line;
  int result = -1;
  if (find_line(f, 350, line, [&](const std::string& l) {
        if (key_b[0] && l.size() >= 10 && l.compare(0, 10, key_b) == 0) return true;
        if (key_a[0] && l.size() >= 67 && l.compare(59, 8, key_a) == 0) return true;
        // A name has to be followed by a blank, or typing the beginning of a longer name would
        // match. The size test comes first so that the character after the name exists.
        return typed > 0 && l.size() > 45 + typed && strncasecmp(l.c_str() + 45, s.text, typed) == 0 &&
               l[45 + typed] == ' ';
      })) {
    record_position(line.c_str(), line.size(), "236", 12, "c235", 23, s.out);
    s.epoch = 1950.0;
    result = 0;
  }
  std::fclose(f);
  return result;
}

// The file mixes text with data, so a line counts as data by its shape: a leading blank, digits in
// columns 3 and 9, a blank in column 10 and a sign in column 14. Only then is its leading number
// compared.
int find_barnard(Search& s) {
  if (s.n <= 0) return -1;
  std::FILE* f = open_data_file("text\\barnard.doc", "rb");
  if (!f) return -1;
  std::string line;
  int result = -1;
  if (find_line(f, 93, line, [&](const std::string& l) {
        return l.size() > 14 && l[0] == ' ' && std::isdigit(static_cast<unsigned char>(l[3])) &&
               std::isdigit(static_cast<unsigned char>(l[9])) && l[10] == ' ' && (l[14] == '+' || l[14] == '-') &&
               std::strtol(l.c_str(), nullptr, 10) == s.n;
      })) {
    record_position(line.c_str(), line.size(), "233", 5, "c230", 14, s.out);
    s.epoch = 1875.0;
    result = 0;
  }
  std::fclose(f);
  return result;
}

// A fixed record of a catalogue file with its two layouts.
int find_fixed(Search& s, const char* path, long length, long index, long header, const char* ra_layout,
               size_t ra_column, const char* dec_layout, size_t dec_column, double epoch) {
  char record[200];
  if (read_fixed_record(path, record, sizeof record, length, index, header) != 0) return -1;
  // The layouts are read as text, so the record is ended at its length, or at the last byte of the
  // buffer if the length were larger.
  record[std::min<size_t>(static_cast<size_t>(length), sizeof record - 1)] = '\0';
  record_position(record, static_cast<size_t>(length), ra_layout, ra_column, dec_layout, dec_column, s.out);
  s.epoch = epoch;
  return 0;
}

// Takes galactic longitude and latitude either from the text, as in "g166.1,-23.6" with a small g,
// or from columns 24 and 29 of the numbered record, and converts them. The conversion wants the
// latitude first.
int find_reflection_nebula(Search& s) {
  double l = 0, b = 0;
  if (s.text[0] == 'g') {
    if (std::sscanf(s.text + 1, "%lf,%lf", &l, &b) != 2) return -1;
  } else {
    if (s.n < 1 || s.n > 158) return -1;
    char record[83];
    if (read_fixed_record("nebulae\\reflect\\reflect.fit", record, sizeof record, 82, s.n - 1, 11520) != 0) return -1;
    l = std::atof(at(record, 82, 24));
    b = std::atof(at(record, 82, 29));
  }
  double ra = 0, dec = 0;
  ephix::galactic_to_equatorial(b * angles::RADIANS_PER_DEGREE, l * angles::RADIANS_PER_DEGREE, &ra, &dec);
  // The conversion gives an ordinary right ascension, so it is negated here.
  s.out[0] = wrap_ra(-ra);
  s.out[1] = dec;
  return 0;
}

// Code 0x102D is taken as a 1950 position; the other codes are 1950 only when the character at
// index 23 is '5', and 2000 otherwise. Text shorter than nine characters is parsed too but then
// refused.
int find_typed_position(Search& s, int32_t code) {
  const char* t = s.text;
  const size_t length = std::strlen(t);
  if (code == 0x102D) {
    record_position(t, length, "233", 0, "c25", 9, s.out);
    s.epoch = 1950.0;
  } else {
    record_position(t, length, "233", 0, "c233", 12, s.out);
    if (length > 23 && t[23] == '5') s.epoch = 1950.0;
  }
  return length >= 9 ? 0 : -1;
}

// Reads a 1950 position with its yearly motion in arcseconds at column 18 and the direction in
// degrees at column 25, and moves it to the chart's date. At least 26 characters are needed for
// the direction to exist.
int find_moving_list_line(Search& s) {
  const size_t length = std::strlen(s.text);
  if (length < 26) return -1;
  record_position(s.text, length, "233", 0, "c25", 9, s.out);
  const double jd = s.chart ? s.chart->jd : epochs::J2000_JD;
  const double mu = std::atof(s.text + 18) / angles::ARCSECONDS_PER_RADIAN;
  const double theta = std::atof(s.text + 25) * angles::RADIANS_PER_DEGREE;
  // The motion runs from 1950: 50 years to J2000 plus the Julian years from there to the date. At
  // J2000, 2 arcseconds a year add up to 100.
  const double d = mu * (50.0 + (jd - epochs::J2000_JD) / epochs::DAYS_PER_JULIAN_YEAR);
  // Motion towards the east lowers a reversed right ascension, hence the minus. Dividing by the
  // cosine turns the distance on the sky into an angle of right ascension, and has to use the
  // declination before the next line changes it.
  s.out[0] -= std::sin(theta) * d / std::cos(s.out[1]);
  s.out[1] += std::cos(theta) * d;
  s.out[0] = wrap_ra(s.out[0]);
  s.epoch = 1950.0;
  return 0;
}

// Fills the chart's found object itself, besides the position. Body numbers start at 0, and text
// without a leading number also reads as 0.
int find_solar_body(Search& s) {
  if (s.n < 0 || s.n >= BODY_COUNT) return -1;
  ChartInfo* chart = s.chart;
  const double jd = chart ? chart->jd : epochs::J2000_JD;
  if (MOVING_BODIES.get_planet_loc(chart, static_cast<int>(s.n), jd, s.out) != 0) return -1;
  s.type = 10000;
  if (chart) {
    chart->found.type = 10000;
    chart->found.hit_kind = 4;
    chart->found.ra = s.out[0];
    chart->found.dec = s.out[1];
    chart->found.number = static_cast<int32_t>(s.n);
    const char* name = get_solar_body_name(static_cast<int>(s.n));
    copy_list_text(chart->found.text, sizeof chart->found.text, name ? name : "");
  }
  return 0;
}

int find_sao_star(Search& s) {
  if (s.n < 1 || s.n > 258997 || !no_suffix(s.suffix)) return -1;
  uint8_t packed[SAO_PACKED_BYTES];
  if (read_sao_record(s.n, packed) != 0) return -1;
  SaoRecord sao{};
  decode_sao_record(&sao, packed);
  // The stored angles are radians times 2 to the 28th: 268435456 is 1 radian.
  s.out[0] = wrap_ra(-sao.ra * std::ldexp(1.0, -28));
  s.out[1] = sao.dec * std::ldexp(1.0, -28);
  return 0;
}

// A PPM star at the chart's date; for code 0x102F one not in the file is a
// typed position in seconds of time and arcseconds.
int find_ppm_star(Search& s, int32_t code) {
  uint8_t ppm[PPM_RECORD_BYTES];
  // Code 0x102F allows a suffix because its text may carry a position behind the number. With "0
  // 43200 36000" the number 0 is no star, so the place becomes 12 hours and 10 degrees.
  if ((code == 0x1002 && !no_suffix(s.suffix)) || s.n < 1 || find_ppm(ppm, s.n) < 0) {
    if (code != 0x102F) return -1;
    // Not in the file: a typed position in seconds of time and arcseconds.
    long number = 0;
    double ra = 0, dec = 0;
    if (std::sscanf(s.text, "%ld%lf%lf", &number, &ra, &dec) != 3) return -1;
    s.out[0] = reversed_ra_hours(ra / 3600.0);
    s.out[1] = dec / angles::ARCSECONDS_PER_RADIAN;
    return 0;
  }
  ppm_position_at_date(s.out, ppm, s.chart ? s.chart->jd : epochs::J2000_JD);
  return 0;
}

// A Tycho star "region number component", else (with a chart) the GSC
// entry of region and number.
int find_tycho_or_gsc_star(Search& s) {
  int region = 0, number = 0, component = 0;
  // Two numbers are enough; the component then stays 0.
  if (std::sscanf(s.text, "%d %d %d", &region, &number, &component) < 2) return -1;
  if (region < 1 || region > 9537 || number <= 0) return -1;
  TychoStar star{};
  if (find_tycho_star(region, number, component, &star) == 0) {
    if (s.chart) {
      // With a chart the star's place is worked out for that chart; without one the catalogue
      // place is used as it stands.
      tycho_star_position(s.chart, star, s.out);
    } else {
      s.out[0] = reversed_ra_hours(star.ra * 1e-7 / 15.0);
      // The declination is stored in units of 1e-7 degree counted from the south pole, so
      // 900000000 is the equator. The GSC entries below use 1e-5 degree and need no such shift.
      s.out[1] = (star.dec * 1e-7 - 90.0) * angles::RADIANS_PER_DEGREE;
    }
    return 0;
  }
  if (!s.chart) return -1;
  GscEntry entry{};
  if (find_gsc_entries(s.chart, region, static_cast<uint32_t>(number), &entry, 1) <= 0) return -1;
  s.out[0] = reversed_ra_hours(entry.ra * 1e-5 / 15.0);
  s.out[1] = entry.dec * 1e-5 * angles::RADIANS_PER_DEGREE;
  return 0;
}

// A supernova: a year 1601..2019 and one capital letter, or two small
// letters.
int find_supernova_designation(Search& s) {
  const char* t = s.text;
  const size_t length = std::strlen(t);
  if (s.n < 1601 || s.n > 2019 || length < 5) return -1;
  // The letter's case decides here, although find_supernova compares without it: "1987A" passes
  // and "1987a" does not.
  const bool capital = length == 5 && std::isupper(static_cast<unsigned char>(t[4]));
  const bool smalls =
      length == 6 && std::islower(static_cast<unsigned char>(t[4])) && std::islower(static_cast<unsigned char>(t[5]));
  if (!capital && !smalls) return -1;
  return find_supernova(s);
}

// A UGC galaxy, its number with an "A" for the second of a pair.
int find_ugc_galaxy(Search& s, char* record, size_t size) {
  if (s.n < 1 || s.n > 12921) return -1;
  const bool a = *s.suffix == 'A' || *s.suffix == 'a';
  // Only "A" or "a" directly behind the number is accepted, and nothing may follow it.
  if (!no_suffix(s.suffix) && !(a && s.suffix[1] == '\0')) return -1;
  if (find_ugc(s.n, a, record, size) != 0) return -1;
  record_position(record, UGC_RECORD_BYTES, "24", 10, "c22", 16, s.out);
  s.epoch = 1950.0;
  return 0;
}

// A rich cluster of galaxies; "S" numbers follow the main list's.
int find_rich_cluster(Search& s) {
  long n = s.n;
  // "S1" becomes 4077, and the limit of 5250 makes S1174 the highest such number. strtol skips
  // blanks, so "S 1" works too.
  if (s.text[0] == 'S' || s.text[0] == 's') n = std::strtol(s.text + 1, nullptr, 10) + 4076;
  if (n < 1 || n > 5250) return -1;
  return find_fixed(s, "galaxies\\clusters\\richclus.dat", 142, n - 1, 0, "25", 72, "c23", 80, 2000.0);
}

// An Abell planetary nebula, by its line of the name list.
int find_abell_nebula(Search& s) {
  if (s.n < 1 || s.n > 86) return -1;
  std::FILE* f = open_data_file("text\\abell.nam", "rb");
  if (!f) return -1;
  std::string line;
  int result = -1;
  // The heading line is read and dropped, so that line i of the loop is nebula i.
  read_list_line(f, line, 160);
  for (long i = 1; i <= s.n && read_list_line(f, line, 160); ++i) {
    if (i == s.n && line.size() > 81) {
      record_position(line.c_str(), line.size(), "25", 72, "c23", 81, s.out);
      result = 0;
    }
  }
  std::fclose(f);
  return result;
}

// A position typed in degrees: RA and dec after four characters (0x1030),
// or a reversed RA and dec (0x1031).
int find_degrees_position(Search& s, int32_t code) {
  double ra = 0, dec = 0;
  const char* t = s.text;
  // The four skipped characters hold the number in a line of the constellation list, which
  // find_object_by_name passes in whole.
  if (code == 0x1030) t = std::strlen(t) > 4 ? t + 4 : "";
  if (std::sscanf(t, "%lf %lf", &ra, &dec) != 2) return -1;
  // Code 0x1031 brings a right ascension that is reversed already, so it is neither negated nor
  // wrapped.
  s.out[0] = code == 0x1030 ? wrap_ra(-ra * angles::RADIANS_PER_DEGREE) : ra * angles::RADIANS_PER_DEGREE;
  s.out[1] = dec * angles::RADIANS_PER_DEGREE;
  return 0;
}

// Returns 0 with s.out and, where needed, s.epoch set, or a negative value: -2 for an unknown
// code, otherwise what the rule gives. A new rule must deliver a reversed right ascension and name
// its epoch if that is not 2000.
int run_rule(Search& s, int32_t code) {
  // Room for the longest record a rule reads (a PGC record).
  char record[PGC_RECORD_BUFFER_BYTES];
  switch (code) {
    case 0x1000: return find_bright_star(s);
    case 0x1001: return find_sao_star(s);
    case 0x1002:
    case 0x102F: return find_ppm_star(s, code);
    case 0x1003:
      if (s.n <= 0 || !no_suffix(s.suffix)) return -1;
      if (read_hd_record(nullptr, s.n, s.out) != 0) return -1;
      // The star's number decides the equinox: 272150 is still 1900, 272151 is 2000.
      s.epoch = s.n < 272151 ? 1900.0 : 2000.0;
      return 0;
    case 0x1004: return find_messier(s);
    case 0x1005: return find_ngc_ic(s, false);
    case 0x1006: return find_ngc_ic(s, true);
    case 0x1007: return find_minor_body(s);
    case 0x1008: return find_tycho_or_gsc_star(s);
    case 0x1009:
      if (read_nsv_position(record, s.n, s.out) != 0) return -1;
      s.epoch = 1950.0;
      return 0;
    case 0x100A: return find_variable(s);
    case 0x100B: return find_supernova_designation(s);
    case 0x100C: return find_ugc_galaxy(s, record, sizeof record);
    case 0x100D:
    case 0x100E:
    case 0x100F:
    case 0x1010:
    case 0x1011:
    case 0x1012: {
      // The six codes map to kinds 0 to 5, which index the slice table of
      // pgc_number_from_designation. Their order must stay the same in both places.
      const long pgc = pgc_number_from_designation(code - 0x100D, s.text);
      if (pgc <= 0) return -1;
      return read_pgc_record(pgc, record, s.out) == 0 ? 0 : -1;
    }
    case 0x1022:
      if (s.n <= 0 || !no_suffix(s.suffix)) return -1;
      return read_pgc_record(s.n, record, s.out) == 0 ? 0 : -1;
    case 0x1023: return find_rich_cluster(s);
    case 0x1024:
      if (s.n < 1 || s.n > 9134 || !no_suffix(s.suffix)) return -1;
      return find_fixed(s, "galaxies\\clusters\\zwicky.dat", 132, s.n - 1, 0, "25", 7, "c23", 16, 1950.0);
    case 0x1025:
      if (s.n < 1 || s.n > 313 || !no_suffix(s.suffix)) return -1;
      // The records before the first nebula are skipped through the index rather than the header
      // argument: number 1 is record 240, which is 14400 bytes in.
      return find_fixed(s, "nebulae\\hii\\hii.fit", 60, s.n + 239, 0, "222", 34, "c222", 41, 1950.0);
    case 0x1026:
      if (s.n < 1 || s.n > 1125 || !no_suffix(s.suffix)) return -1;
      return find_fixed(s, "nebulae\\lbn\\lbn.fit", 62, s.n - 1, 11520, "23", 14, "c23", 21, 1950.0);
    case 0x1027: return find_planetary_nebula(s);
    case 0x1028: return find_reflection_nebula(s);
    case 0x1029: return find_barnard(s);
    case 0x102A: return find_abell_nebula(s);
    case 0x102B:
    case 0x102C:
    case 0x102D: return find_typed_position(s, code);
    case 0x102E: return find_solar_body(s);
    case 0x1030:
    case 0x1031: return find_degrees_position(s, code);
    case 0x1032:
      if (find_double_star(s.text, s.out) != 0) return -1;
      s.epoch = 1900.0;
      return 0;
    case 0x1033:
      if (find_cluster_alias(s.text, s.out) != 0) return -1;
      s.epoch = 1950.0;
      return 0;
    case 0x1034:
      if (find_bayer_star(s.text, s.out) == 0) return 0;
      return find_common_name(s.text, s.out) == 0 ? 0 : -1;
    case 0x1035:
      if (find_dm_star(s.text, s.out) != 0) return -1;
      // This lookup's right ascension is turned round here, unlike those of the neighbouring
      // cases.
      s.out[0] = wrap_ra(-s.out[0]);
      s.epoch = (s.text[0] == 'c' || s.text[0] == 'C') ? 1875.0 : 1855.0;
      return 0;
    case 0x1036:
      if (s.n <= 0 || !no_suffix(s.suffix)) return -1;
      return read_hip_record(s.n, record, s.out) == 0 ? 0 : -1;
    case 0x1037: return find_moving_list_line(s);
    default: return -2;
  }
}

}  // namespace

// Without out, the chart's centre is the target and moves to the object. On failure neither out
// nor the centre is changed, which lets find_object_by_name try one code after another with the
// same arguments. With a chart, a found object is also selected, whether out was given or not.
int find_object(ChartInfo* chart, int32_t code, const char* text, double* out) {
  if (!text) return -1;
  double centre[2] = {0.0, 0.0};
  double pair[2] = {0.0, 0.0};
  if (!out && chart) {
    centre[0] = chart->projection.centre_ra;
    centre[1] = chart->projection.centre_dec;
  }
  double* target = out ? out : centre;
  pair[0] = target[0];
  pair[1] = target[1];
  Search s{chart, text, 0, "", pair};
  while (*s.text == ' ') ++s.text;
  if (code == 0x1004 && (*s.text == 'M' || *s.text == 'm')) {
    ++s.text;
    while (*s.text == ' ') ++s.text;
  }
  char* end = nullptr;
  // Text without a leading number gives n = 0 and a suffix that is the whole text. Most rules by
  // number refuse 0; the rules by name read s.text instead.
  s.n = std::strtol(s.text, &end, 10);
  s.suffix = end;
  const int result = run_rule(s, code);
  if (result != 0) return result;
  // The comparison is exact because the epochs are assigned as literals. Solar-system positions
  // keep 2000 and pass unchanged.
  if (s.epoch != 2000.0) ephix::precess_ra_dec(pair, s.epoch, 2000.0);
  target[0] = pair[0];
  target[1] = pair[1];
  if (chart) {
    if (!out) {
      chart->projection.centre_ra = pair[0];
      chart->projection.centre_dec = pair[1];
    }
    const int type = code == 0x1007 ? 10004 : code == 0x102E ? 10000 : 10012;
    set_selected_object(chart, type, static_cast<int>(s.n), pair);
  }
  return 0;
}

namespace {

// A catalogue prefix with the code its number goes to.
struct Prefix {
  const char* text;
  int32_t code;
};
// The first match wins, yet "M" may stand before "MCG" and "MARK": in "MCG+5-23-46" a 'C' follows
// the M, so prefix_matches turns the shorter prefix down.
constexpr Prefix kPrefixes[] = {
    {"M", 0x1004},   {"IC", 0x1006},   {"HR", 0x1000},   {"HD", 0x1003},   {"PPM", 0x1002},  {"SAO", 0x1001},
    {"GSC", 0x1008}, {"NGC", 0x1005},  {"PGC", 0x1022},  {"HIP", 0x1036},  {"CGCG", 0x100F}, {"NSV", 0x1009},
    {"MCG", 0x100D}, {"MARK", 0x1010}, {"HICK", 0x1011}, {"LEDA", 0x1022}, {"PK", 0x1027},
};

// A prefix counts only when a blank, a digit or a sign follows it, so that
// names such as Markab or Hippodamia are not read as catalogues.
bool prefix_matches(const char* text, const char* prefix) {
  const size_t n = std::strlen(prefix);
  if (strncasecmp(text, prefix, n) != 0) return false;
  // Equal first n characters mean that the text has at least n of them, so this index is at most
  // its terminating NUL.
  const unsigned char next = static_cast<unsigned char>(text[n]);
  return next == ' ' || std::isdigit(next) || next == '+' || next == '-';
}

// A common name of "text\objects.nam" turned into its designation.
bool common_designation(const char* text, std::string& out) {
  const size_t n = std::strlen(text);
  if (n == 0) return false;
  std::FILE* f = open_local_copy("text\\objects.nam", "rb");
  if (!f) return false;
  std::string line;
  bool found = false;
  while (!found && read_list_line(f, line, 200)) {
    // The compare respects case, and the blank behind the name keeps "Veil" from matching
    // "Veiled". What follows the blanks is the designation.
    if (line.size() > n && line.compare(0, n, text) == 0 && line[n] == ' ') {
      size_t p = n;
      while (p < line.size() && line[p] == ' ') ++p;
      out = line.substr(p);
      while (!out.empty() && (out.back() == ' ' || out.back() == '\r')) out.pop_back();
      found = !out.empty();
    }
  }
  std::fclose(f);
  return found;
}

// Stores a found place in target and, when the caller gave no output pair,
// centres the chart on it.  0.
int found_at(ChartInfo* chart, const double* out, double* target, const double pair[2]) {
  // Unlike find_object this does not select an object; it stores the place and moves the centre.
  const double ra = pair[0], dec = pair[1];
  target[0] = ra;
  target[1] = dec;
  if (!out && chart) {
    chart->projection.centre_ra = ra;
    chart->projection.centre_dec = dec;
  }
  return 0;
}

// The line of "text\constell.nam" whose constellation the text names: its Latin
// name, its abbreviation, its genitive or its English name, in any case.
// The line's fields: the number, the centre's RA and Dec in degrees, then
// the names from column 22.
bool constellation_line(const std::string& typed, std::string& found) {
  std::FILE* f = open_data_file("text\\constell.nam", "rb");
  if (!f) return false;
  constexpr size_t kNameColumns[] = {22, 43, 48, 70};
  std::string line;
  bool matched = false;
  while (!matched && read_list_line(f, line, 200)) {
    for (size_t k = 0; k < std::size(kNameColumns) && !matched; ++k) {
      // Columns ascend, so a line too short for one name has none of the later ones either. The
      // last name runs to the end of the line, the others to the start of the next field.
      if (line.size() <= kNameColumns[k]) break;
      const size_t end = k + 1 < std::size(kNameColumns) ? kNameColumns[k + 1] : line.size();
      std::string name = line.substr(kNameColumns[k], end - kNameColumns[k]);
      while (!name.empty() && (name.back() == ' ' || name.back() == '\r')) name.pop_back();
      matched = !name.empty() && strcasecmp(name.c_str(), typed.c_str()) == 0;
    }
  }
  std::fclose(f);
  if (matched) found = line;
  return matched;
}

}  // namespace

// Works from the most definite reading of the text to the loosest and returns at the first
// success. If nothing fits, the result is the last failure noted, where a satellite that is named
// but cannot be shown takes precedence over the earlier ones. Empty text gives -2.
int find_object_by_name(ChartInfo* chart, const char* text, double* out) {
  if (!text) return -2;
  std::string typed = text;
  // Blanks around the text are not part of the name.
  while (!typed.empty() && typed.front() == ' ') typed.erase(0, 1);
  while (!typed.empty() && (typed.back() == ' ' || typed.back() == '\r' || typed.back() == '\n')) typed.pop_back();
  if (typed.empty()) return -2;
  std::string name;
  // The designation replaces the typed text for all later steps, so a common name listed as "M 42"
  // goes on to the prefix table.
  if (common_designation(typed.c_str(), name)) typed = name;
  const char* t = typed.c_str();
  int result = -2;

  for (int body = 0; body < BODY_COUNT; ++body) {
    const char* body_name = get_solar_body_name(body);
    // A missing name ends the list of bodies.
    if (!body_name) break;
    if (strcasecmp(body_name, t) != 0) continue;
    char number[8];
    std::snprintf(number, sizeof number, "%d", body);
    result = find_object(chart, FIND_SOLAR_SYSTEM_BODY, number, out);
    if (result == 0) return 0;
  }

  for (const Prefix& p : kPrefixes) {
    // A recognised prefix settles the matter: if its number is not found, the failure is returned
    // and no name search follows. The text handed on starts right behind the prefix.
    if (prefix_matches(t, p.text)) return find_object(chart, p.code, t + std::strlen(p.text), out);
  }

  // Named stars come first, then variables, minor bodies and supernovae, so a name shared by a
  // star and an asteroid gives the star.
  for (int32_t code : {0x1034, 0x100A, 0x1007, 0x100B}) {
    result = find_object(chart, code, t, out);
    if (result == 0) return 0;
  }
  // A constellation by its name: the chart goes to its centre.
  if (std::string line; constellation_line(typed, line)) {
    result = find_object(chart, 0x1030, line.c_str(), out);
    if (result == 0) return 0;
  }
  double centre[2] = {0.0, 0.0};
  double* target = out;
  if (!target && chart) {
    centre[0] = chart->projection.centre_ra;
    centre[1] = chart->projection.centre_dec;
    target = centre;
  }
  if (!target) target = centre;
  const char* elements = chart && chart->tle_file_name ? chart->tle_file_name : "";
  // Writes the place straight into target, which is out or the local centre; found_at then has
  // just the chart left to move.
  const int satellite = MOVING_BODIES.find_satellite_by_name(chart, elements, t, target);
  if (satellite == 0) return found_at(chart, out, target, target);
  // Named in the element file, but not to be placed now: said so, unless a
  // later rule finds something else of that name.
  if (satellite == SATELLITE_CANNOT_BE_PLACED) result = FIND_SATELLITE_CANNOT_BE_PLACED;
  if (satellite == SATELLITE_DECAYED) result = FIND_SATELLITE_DECAYED;

  // One to three letters: a double-star discoverer code of "text\double.nam".
  size_t k = 0;
  while (k < typed.size() && std::isalpha(static_cast<unsigned char>(typed[k]))) ++k;
  // The first three typed characters must equal a listed code in any case. This keeps ordinary
  // short words from being looked up as double stars.
  if (k >= 1 && k <= 3 && typed.size() >= 3) {
    std::FILE* f = open_local_copy("text\\double.nam", "rb");
    bool listed = false;
    if (f) {
      std::string line;
      while (!listed && read_list_line(f, line, 200)) listed = line.size() >= 3 && strncasecmp(line.c_str(), t, 3) == 0;
      std::fclose(f);
    }
    if (listed) {
      std::string key = typed.substr(0, k);
      key.resize(3, ' ');
      // The code is padded to three characters, so "hu 66" becomes "HU  66" with the number behind
      // the third. Capitals are needed because find_double_star compares bytes exactly.
      key += typed.substr(k);
      for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      double pair[2];
      if (find_double_star(key.c_str(), pair) == 0) {
        // This call bypasses find_object, so the 1900 position has to be precessed here.
        ephix::precess_ra_dec(pair, 1900.0, 2000.0);
        return found_at(chart, out, target, pair);
      }
    }
  }
  double pair[2];
  if (parse_packed_position(t, pair) == 0) return found_at(chart, out, target, pair);
  return result;
}

// Searches a file of 42-byte records sorted by ADS number, or by three-letter code and then
// number. The position is for 1900, with a reversed right ascension; callers precess it.
int find_double_star(const char* text, double* out) {
  if (!text || std::strlen(text) < 3) return -1;
  const bool ads = std::strncmp(text, "ADS", 3) == 0;
  const long number = std::strlen(text) > 3 ? std::strtol(text + 3, nullptr, 10) : 0;
  unsigned char code[3] = {static_cast<unsigned char>(text[0]), static_cast<unsigned char>(text[1]),
                           static_cast<unsigned char>(text[2])};
  if (std::memcmp(code, "KRU", 3) == 0) code[2] = ' ';
  std::FILE* f = open_data_file(ads ? "crossid\\adssort.dat" : "crossid\\namesort.dat", "rb");
  if (!f) return -1;
  constexpr long kRecord = 42;
  struct stat st {};
  const long in_file = fstat(fileno(f), &st) == 0 ? static_cast<long>(st.st_size) / kRecord : 0;
  // The smaller count keeps a shortened file from being searched past its end. A file whose size
  // is not known counts as empty.
  const long count = std::min(ads ? 18503L : 65467L, in_file);
  char record[kRecord + 1] = {};
  auto compare = [&](long i) -> long {
    // A record that cannot be read counts as lying above the key, so the search goes on below it.
    if (std::fseek(f, i * kRecord, SEEK_SET) != 0 || std::fread(record, 1, kRecord, f) != kRecord) return 1;
    record[kRecord] = '\0';
    if (ads) return std::strtol(record, nullptr, 10) - number;
    const int c = std::memcmp(record, code, 3);
    if (c != 0) return c;
    return std::strtol(record + 3, nullptr, 10) - number;
  };
  // The first record takes part in the search like every other.
  long found = -1;
  if (count > 0) {
    long c0 = compare(0);
    if (c0 == 0) found = 0;
    else if (c0 < 0) {
      long base = 0;
      // Record base is known to lie below the key, and halved steps move it up. The steps from
      // 32768 down to 1 add up to 65535, enough to reach the last of 65467 records. The loop stops
      // on a match because record must still hold it after the file is closed.
      for (long step = 32768; step >= 1 && found < 0; step /= 2) {
        if (base + step >= count) continue;
        const long c = compare(base + step);
        if (c == 0) found = base + step;
        else if (c < 0) base += step;
      }
    }
  }
  std::fclose(f);
  if (found < 0) return -1;
  const size_t column = ads ? 13 : 8;
  const char* field = record + column;
  double ra = parse_fixed_angle("22", field);
  double pos_ra = reversed_ra_hours(ra);
  // The digit behind hours and minutes is tenths of a minute. A tenth is 0.025 degrees or 0.000436
  // radians, subtracted since the right ascension is reversed.
  if (std::isdigit(static_cast<unsigned char>(field[4]))) pos_ra -= (field[4] - '0') * 0.0004363323129985824;
  out[0] = wrap_ra(pos_ra);
  out[1] = parse_fixed_angle("c22", field + 5) * angles::RADIANS_PER_DEGREE;
  return 0;
}

// Splits the text into a name up to the first blank and an optional number, then looks through
// three 44-byte parts of each record for that name between blanks. The name is compared with its
// case.
int find_cluster_alias(const char* text, double* out) {
  if (!text) return -1;
  size_t name_length = 0;
  while (static_cast<unsigned char>(text[name_length]) > ' ') ++name_length;
  if (name_length == 0 || name_length >= 39) return -1;
  const long number = std::strtol(text + name_length, nullptr, 10);
  std::FILE* f = open_data_file("clusters\\open\\alias.dat", "rb");
  if (!f) return -1;
  char record[135];
  int result = -1;
  for (int r = 0; r < 1680 && result != 0; ++r) {
    if (std::fread(record, 1, 134, f) != 134) break;
    for (int part = 0; part < 3 && result != 0; ++part) {
      const char* p = record + 44 * part;
      if (p[0] != 'C') continue;
      for (size_t off = 1; off + name_length < 40 && result != 0; ++off) {
        if (p[off - 1] != ' ' || std::memcmp(p + off, text, name_length) != 0 || p[off + name_length] != ' ') continue;
        char digits[8] = {};
        // Copies at most six characters, fewer near the end of the part, so digits of the next
        // part are not read into the number.
        std::memcpy(digits, p + off + name_length + 1, std::min<size_t>(6, 43 - (off + name_length)));
        char* e = nullptr;
        const long v = std::strtol(digits, &e, 10);
        // A typed number of 0, or none, accepts the first entry with this name, whatever its
        // number.
        if (e == digits || (number != 0 && v != number)) continue;
        char hhmm[5] = {}, tenths[5] = {};
        std::memcpy(hhmm, p + 1, 4);
        std::memcpy(tenths, p + 5, 4);
        // The position comes from the entry's own designation: "C0344+239" gives 3 hours 44
        // minutes, or 224 / 60 = 3.733 hours, and 239 tenths, or 23.9 degrees.
        const long t = std::strtol(hhmm, nullptr, 10);
        out[0] = reversed_ra_hours((t % 100 + 60.0 * (t / 100)) / 60.0);
        out[1] = std::strtol(tenths, nullptr, 10) / 10.0 * angles::RADIANS_PER_DEGREE;
        result = 0;
      }
    }
  }
  std::fclose(f);
  return result;
}

// Goes through two files of 143-byte records and compares the 12-character name at column 92,
// ignoring case. Returns the number at the start of the record, 0 when the name is in neither
// file, and -1 as soon as a file cannot be opened.
long find_hipparcos_variable_name(const char* text) {
  if (!text) return 0;
  for (char digit : {'1', '2'}) {
    std::string path = "hipp\\hip_va_";
    path += digit;
    std::FILE* f = open_data_file(path, "rb");
    if (!f) return -1;
    char record[144];
    long hip = 0;
    for (long r = 0; r < 200000 && std::fread(record, 1, 143, f) == 143; ++r) {
      std::string name(record + 92, 12);
      while (!name.empty() && name.back() == ' ') name.pop_back();
      // The file writes blanks inside a name as underscores, so "R_And" has to become "R And"
      // before it can equal typed text.
      std::replace(name.begin(), name.end(), '_', ' ');
      if (strcasecmp(name.c_str(), text) == 0) {
        record[143] = '\0';
        hip = std::strtol(record, nullptr, 10);
        break;
      }
    }
    std::fclose(f);
    if (hip > 0) return hip;
  }
  return 0;
}

// Packs a designation into two keys, looks them up in the part of the identifier index that
// belongs to its kind, and reads the PGC number from column 18 of the row found. Returns -1 for a
// kind outside 0..5, an unreadable designation or no match.
long pgc_number_from_designation(int kind, const char* text) {
  if (!text || kind < 0 || kind > 5) return -1;
  // The pairs are passed on as the last two arguments of find_pgc_id. Read as start and length,
  // the first two join up: 23522 + 30651 = 54173.
  static constexpr long kSlices[6][2] = {{23522, 30651}, {54173, 17261}, {73208, 29818},
                                         {71434, 1492},  {131867, 464},  {109333, 560}};
  const size_t length = std::strlen(text);
  int c = 0;
  if (length > 0) {
    const int last = std::toupper(static_cast<unsigned char>(text[length - 1]));
    if (last >= 'A' && last <= 'Z') c = last - 'A' + 1;
  }
  // For this kind a number without a letter means the member "A".
  if (kind == 4 && c == 0) c = 1;
  long key1 = 0, key2 = 0;
  if (kind == 0) {
    int z = 0, f = 0, m = 0;
    if (std::sscanf(text, "%d%d%d", &z, &f, &m) != 3) return -1;
    // The hyphens are read as minus signs, so "+5-23-46" scans as 5, -23 and -46; abs removes them
    // and gives the keys 523 and 460. A negative zone extends downwards: "-2-33-17" gives -233.
    key1 = z >= 0 ? 100L * z + std::abs(f) : 100L * z - std::abs(f);
    key2 = std::abs(m);
  } else if (kind <= 2) {
    int a = 0, b = 0;
    char sep = 0;
    if (std::sscanf(text, "%d%c%d", &a, &sep, &b) != 3) return -1;
    key1 = a;
    key2 = b;
  } else {
    key1 = std::strtol(text, nullptr, 10);
  }
  char row[32];
  // A final letter adds 1 to 26 to ten times the second number: "12-34A" of kind 1 has the keys 12
  // and 341.
  if (find_pgc_id(key1, c + 10 * key2, row, sizeof row, kSlices[kind][0], kSlices[kind][1]) != 0) return -1;
  return std::strtol(row + 18, nullptr, 10);
}

namespace {

// Six digits and an optional fraction of the last unit, then a blank, ','
// or '.' or the end; the value in units of the last two digits (seconds).
bool packed_field(const char*& p, double* seconds) {
  // The loop stops at the first character that is no digit, the NUL included, so short text is not
  // read past its end.
  for (int i = 0; i < 6; ++i)
    if (!std::isdigit(static_cast<unsigned char>(p[i]))) return false;
  const int a = (p[0] - '0') * 10 + (p[1] - '0');
  const int b = (p[2] - '0') * 10 + (p[3] - '0');
  const int c = (p[4] - '0') * 10 + (p[5] - '0');
  p += 6;
  double fraction = 0.0;
  if (*p == '.' && std::isdigit(static_cast<unsigned char>(p[1]))) {
    double scale = 0.1;
    for (++p; std::isdigit(static_cast<unsigned char>(*p)); ++p, scale /= 10) fraction += (*p - '0') * scale;
  }
  // A sign may follow directly and is left in place, because the caller reads it as the start of
  // the declination. One separator is consumed.
  if (*p != '\0' && *p != ' ' && *p != ',' && *p != '.' && *p != '+' && *p != '-') return false;
  if (*p == ' ' || *p == ',' || *p == '.') ++p;
  *seconds = a * 3600.0 + b * 60.0 + c + fraction;
  return true;
}

}  // namespace

// Reads hours, minutes and seconds, a required sign, then degrees, minutes and seconds.
// "053432+220052" gives 20072 seconds of time and 79252 arcseconds. Anything behind the second
// field except one separator is refused, and out is written only on success.
int parse_packed_position(const char* text, double* out) {
  if (!text) return -1;
  const char* p = text;
  while (*p == ' ') ++p;
  double ra_seconds = 0, dec_seconds = 0;
  if (!packed_field(p, &ra_seconds)) return -1;
  while (*p == ' ') ++p;
  if (*p != '+' && *p != '-') return -1;
  const bool south = *p == '-';
  ++p;
  if (!packed_field(p, &dec_seconds)) return -1;
  if (*p != '\0') return -1;
  // not the unit: 24 hours of right ascension in seconds of time
  if (ra_seconds >= 86400.0 || dec_seconds > 90.0 * 3600.0) return -1;
  // A second of time is 15 arcseconds; the difference from a full turn gives the reversed right
  // ascension.
  out[0] = wrap_ra(angles::TWO_PI - 15.0 * ra_seconds / angles::ARCSECONDS_PER_RADIAN);
  out[1] = (south ? -dec_seconds : dec_seconds) / angles::ARCSECONDS_PER_RADIAN;
  return 0;
}

// A chart with its own asteroid epoch takes the file under its bare name and nowhere else.
// Otherwise the "asteroid" folder comes first and the data-file search second. The caller closes
// the file.
std::FILE* open_asteroid_file(ChartInfo* chart, const char* name) {
  if (!name) return nullptr;
  if (chart && chart->asteroid_epoch != 0) return platform::open_file(name, "rb");
  const std::string path = std::string("asteroid\\") + name;
  if (std::FILE* f = platform::open_file(path, "rb")) return f;
  return open_data_file(path, "c");
}

namespace {
// The column of an asteroid's name in a record of "astnames.dat".
constexpr size_t kAsteroidNameColumn = 12;
}  // namespace

// Accepts "(433)", plain digits, a provisional designation or a name, and returns the 1-based
// record number or 0. For the last two the position in the file is the number: record i of
// "provisio.dat" or line i of "astnames.dat". Text of digits alone is taken as a number, so "1999"
// is not searched as a year.
long parse_asteroid_id(ChartInfo* chart, const char* text) {
  if (!text || !*text) return 0;
  long n = 0;
  char close = 0;
  if (std::sscanf(text, "(%ld%c", &n, &close) == 2 && close == ')')
    return n >= 1 && n <= numbered_asteroid_count ? n : 0;
  bool digits = true;
  for (const char* p = text; *p; ++p)
    if (!std::isdigit(static_cast<unsigned char>(*p))) digits = false;
  if (digits) {
    n = std::strtol(text, nullptr, 10);
    return n <= numbered_asteroid_count ? n : 0;
  }
  char folded[64];
  std::snprintf(folded, sizeof folded, "%s", text);
  fold_accents(folded);
  // A digit as the first or second character marks a provisional designation.
  bool designation = std::isdigit(static_cast<unsigned char>(folded[0])) ||
                     (folded[0] && std::isdigit(static_cast<unsigned char>(folded[1])));
  char key[96];
  std::snprintf(key, sizeof key, "%s", folded);
  if (designation && std::isdigit(static_cast<unsigned char>(folded[0]))) {
    int year = 0;
    char rest[64] = {};
    // Brings the spacing into one form: "1989AC" and "1989   AC" both become "1989 AC", as the
    // exact comparison below needs.
    if (std::sscanf(folded, "%d %63[^\n]", &year, rest) == 2) {
      std::snprintf(key, sizeof key, "%d %s", year, rest);
      if ((std::strlen(rest) > 3 && numbered_asteroid_count < 9827) || (chart && chart->asteroid_epoch != 0))
        designation = false;
    }
  }
  long result = 0;
  std::FILE* f = open_asteroid_file(chart, designation ? "provisio.dat" : "astnames.dat");
  if (f) {
    std::string line;
    for (long i = 1; result == 0 && i <= 1000000; ++i) {
      if (designation) {
        // These records are 11 bytes without line ends; the twelfth byte stays 0.
        char record[12] = {};
        if (std::fread(record, 1, 11, f) != 11) break;
        std::string d(record, 11);
        while (!d.empty() && (d.back() == ' ' || d.back() == '\0')) d.pop_back();
        if (strcasecmp(d.c_str(), key) == 0) result = i;
      } else {
        if (!read_list_line(f, line, 50)) break;
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
        // A record holds H and G before the name, which starts at column 12.
        line.erase(0, std::min(line.size(), kAsteroidNameColumn));
        while (!line.empty() && line.front() == ' ') line.erase(0, 1);
        // fold_accents works in place on a NUL-terminated buffer, so it gets a copy. The typed key
        // was folded the same way, which lets a name match with or without its accents.
        std::vector<char> name(line.begin(), line.end());
        name.push_back('\0');
        fold_accents(name.data());
        if (strcasecmp(name.data(), key) == 0) result = i;
      }
    }
    std::fclose(f);
  }
  if (result == 719 && numbered_asteroid_count < 12657) result = 0;
  return result;
}

// Stops at size - 1 characters and ends the text there, so longer input is cut. A null input gives
// an empty string.
void remove_blanks(char* out, size_t size, const char* in) {
  if (!out || size == 0) return;
  size_t k = 0;
  for (; in && *in && k + 1 < size; ++in)
    if (*in != ' ') out[k++] = *in;
  out[k] = '\0';
}
