#include "solar/satellites/two_line_elements.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/files/data_files.h"
#include "engine/runtime/trace.h"
#include "ephix/angles.h"
#include "ephix/epochs.h"

namespace {

constexpr double RADIANS_PER_DEGREE = angles::PI / 180.0;
// Revolutions per day to radians per minute, and its powers for the derivatives.
constexpr double RAD_PER_MIN_PER_REV_PER_DAY = angles::TWO_PI / epochs::MINUTES_PER_DAY;
constexpr double RAD_PER_MIN2_PER_REV_PER_DAY2 = angles::TWO_PI / (epochs::MINUTES_PER_DAY * epochs::MINUTES_PER_DAY);
constexpr double RAD_PER_MIN3_PER_REV_PER_DAY3 =
    angles::TWO_PI / (epochs::MINUTES_PER_DAY * epochs::MINUTES_PER_DAY * epochs::MINUTES_PER_DAY);
// 1900 January 0.0.
constexpr double JD_1900_JAN_0 = 2415019.5;

// Characters [first, first + count) of line, as a text.
void copy_field(const char* line, int first, int count, char* out) {
  std::memcpy(out, line + first, static_cast<size_t>(count));
  out[count] = '\0';
}

// True when every character of the field is one of `allowed` and, when
// `need_digit`, at least one is a digit.
bool field_is(const char* line, int first, int last, const char* allowed, bool need_digit) {
  bool digit = false;
  for (int i = first; i <= last; ++i) {
    char c = line[i];
    if (!std::strchr(allowed, c) || c == '\0') return false;
    if (c >= '0' && c <= '9') digit = true;
  }
  return digit || !need_digit;
}

constexpr const char* DECIMAL = " .0123456789";
constexpr const char* SIGNED_DECIMAL = " +-.0123456789";
constexpr const char* EXPONENT = " +-0123456789";
constexpr const char* DIGITS = "0123456789";
constexpr const char* CATALOGUE = " 0123456789ABCDEFGHJKLMNPQRSTUVWXYZ";

// The fields of both lines hold what their format allows.
bool fields_are_numbers(const char* l1, const char* l2) {
  return field_is(l1, 2, 6, CATALOGUE, false) && field_is(l1, 18, 19, DIGITS, true) &&
         field_is(l1, 20, 31, DECIMAL, true) && field_is(l1, 33, 42, SIGNED_DECIMAL, true) &&
         field_is(l1, 44, 51, EXPONENT, false) && field_is(l1, 53, 60, EXPONENT, false) &&
         field_is(l2, 8, 15, DECIMAL, true) && field_is(l2, 17, 24, DECIMAL, true) &&
         field_is(l2, 26, 32, DIGITS, true) && field_is(l2, 34, 41, DECIMAL, true) &&
         field_is(l2, 43, 50, DECIMAL, true) && field_is(l2, 52, 62, DECIMAL, true);
}

// Bounds of the values an element set can hold for an orbit about the
// Earth: above 20 revolutions a day the orbit lies inside the Earth; the
// drag term and the second derivative of the mean motion are far below
// these in any real set.
constexpr double MAX_REVOLUTIONS_PER_DAY = 20.0;
constexpr double MAX_DRAG_TERM = 10.0;        // 1 / Earth radii
constexpr double MAX_SECOND_DERIVATIVE = 1.0;  // revolutions per day^3 / 6

// The field of a converted set whose value no orbit about the Earth has
// (the line's own units in `value`), or null when all are possible.
const char* impossible_field(const char* line1, const char* line2, double* value) {
  const double revolutions = std::atof(std::string(line2 + 52, 11).c_str());
  const double degrees[4] = {std::atof(line2 + 8), std::atof(line2 + 17), std::atof(line2 + 34),
                             std::atof(line2 + 43)};
  const char* names[4] = {"inclination", "ascending node", "argument of perigee", "mean anomaly"};
  const double limits[4] = {180.0, 360.0, 360.0, 360.0};
  for (int i = 0; i < 4; ++i) {
    *value = degrees[i];
    if (!(degrees[i] <= limits[i])) return names[i];
  }
  *value = revolutions;
  if (!(revolutions > 0.0 && revolutions <= MAX_REVOLUTIONS_PER_DAY)) return "mean motion";
  *value = std::atof(std::string(line1 + 20, 12).c_str());
  if (!(*value >= 1.0 && *value < 367.0)) return "epoch day";
  char field[16];
  copy_field(line1, 53, 8, field);
  *value = parse_tle_exponent(field);
  if (!(std::fabs(*value) <= MAX_DRAG_TERM)) return "drag term";
  copy_field(line1, 44, 8, field);
  *value = parse_tle_exponent(field);
  if (!(std::fabs(*value) <= MAX_SECOND_DERIVATIVE)) return "second derivative of the mean motion";
  return nullptr;
}

bool is_line1(const char* line) {
  return line[0] == '1' && line[1] == ' ' && std::strlen(line) == TLE_LINE_LENGTH && tle_checksum(line) == 0;
}

// Keeps a name line: its first 71 characters, and the magnitude column
// behind the name while the whole line is at hand.
void take_name_line(TleText* text, const char* line) {
  std::strncpy(text->name, line, sizeof text->name - 1);
  text->name[sizeof text->name - 1] = '\0';
  text->has_name_magnitude = std::strlen(text->name) >= 34 && text->name[33] == '.';
  text->name_magnitude = text->has_name_magnitude ? std::atof(text->name + 31) : 0.0;
  if (!std::isfinite(text->name_magnitude)) text->has_name_magnitude = 0;
}

// Reads one line of at most 79 characters into buffer (81 bytes) and trims
// it; false at the end of the file.
bool read_line(std::FILE* fp, char* buffer) {
  if (!std::fgets(buffer, 80, fp)) {
    buffer[0] = '\0';
    return false;
  }
  trim_right(buffer);
  return true;
}

}  // namespace

int tle_checksum(const char* line) {
  if (!line || (line[0] != '1' && line[0] != '2') || line[1] != ' ') return -1;
  size_t length = std::strlen(line);
  if (length < TLE_LINE_LENGTH) return -1;
  int sum = 0;
  for (int i = 0; i < TLE_LINE_LENGTH - 1; ++i) {
    char c = line[i];
    if (c >= '1' && c <= '9') sum += c - '0';
    else if (c == '-') sum += 1;
  }
  char c = line[TLE_LINE_LENGTH - 1];
  if (c < '0' || c > '9') return -1;
  return (sum + '0' - c) % 10;
}

double parse_tle_exponent(const char* s) {
  if (std::strlen(s) < 8 || s[1] == ' ') return 0.0;
  char text[16];
  int n = 0;
  if (s[0] == '-') text[n++] = '-';
  text[n++] = '.';
  for (int i = 1; i <= 5; ++i) text[n++] = s[i];
  text[n++] = 'E';
  if (s[6] == '-') text[n++] = '-';
  text[n++] = s[7];
  text[n] = '\0';
  return std::atof(text);
}

double tle_epoch(const char* line1) {
  int year = 10 * (line1[18] - '0') + (line1[19] - '0');
  if (year < 57) year += 100;
  double day = std::atof(line1 + 20);
  return JD_1900_JAN_0 + 365.0 * year + (year - 1) / 4 + day;
}

namespace {

int parse_tle_fields(const char* line1, const char* line2, TleElements* out) {
  if (std::strlen(line1) != TLE_LINE_LENGTH || std::strlen(line2) != TLE_LINE_LENGTH || line1[0] != '1' ||
      line2[0] != '2' || tle_checksum(line1) != 0 || tle_checksum(line2) != 0)
    return -1;
  if (std::strncmp(line1 + 2, line2 + 2, 5) != 0 || !fields_are_numbers(line1, line2)) return -1;
  if (tle_value_problem(line1, line2)) return -1;

  TleElements e;
  char field[16];
  e.mean_anomaly = std::atof(line2 + 43) * RADIANS_PER_DEGREE;
  e.ascending_node = std::atof(line2 + 17) * RADIANS_PER_DEGREE;
  e.arg_perigee = std::atof(line2 + 34) * RADIANS_PER_DEGREE;
  field[0] = '.';
  copy_field(line2, 26, 7, field + 1);
  e.eccentricity = std::atof(field);
  e.inclination = std::atof(line2 + 8) * RADIANS_PER_DEGREE;
  copy_field(line2, 52, 11, field);
  e.mean_motion = std::atof(field) * RAD_PER_MIN_PER_REV_PER_DAY;
  e.ndot2 = std::atof(line1 + 33) * RAD_PER_MIN2_PER_REV_PER_DAY2;
  copy_field(line1, 44, 8, field);
  e.nddot6 = parse_tle_exponent(field) * RAD_PER_MIN3_PER_REV_PER_DAY3;
  copy_field(line1, 53, 8, field);
  e.bstar = parse_tle_exponent(field);
  e.epoch = tle_epoch(line1);

  const double* values = &e.mean_anomaly;
  for (int i = 0; i < 10; ++i)
    if (!std::isfinite(values[i])) return -1;
  *out = e;
  return 0;
}

// The sets parsed so far, by their two lines: the satellite layer reads its
// whole element file every redraw, and the conversion of a set's numbers
// costs far more than finding it here.  The result is the lines' alone;
// a file of more sets than the table keeps has the rest parsed each time,
// rather than the table emptied and filled again on every reading.
struct ParsedTle {
  int result;
  TleElements elements;
};
constexpr size_t kParsedSetsKept = 4096;

}  // namespace

int parse_tle(const char* line1, const char* line2, TleElements* out) {
  thread_local std::unordered_map<std::string, ParsedTle> parsed;
  // The lines, split by a NUL neither can hold.
  std::string key(line1);
  key += '\0';
  key += line2;
  const auto found = parsed.find(key);
  if (found != parsed.end()) {
    if (found->second.result == 0) *out = found->second.elements;
    return found->second.result;
  }
  ParsedTle p{};
  p.result = parse_tle_fields(line1, line2, &p.elements);
  if (parsed.size() < kParsedSetsKept) parsed.emplace(std::move(key), p);
  if (p.result == 0) *out = p.elements;
  return p.result;
}

const char* tle_value_problem(const char* line1, const char* line2) {
  static thread_local char problem[128];
  double value = 0.0;
  const char* field = impossible_field(line1, line2, &value);
  if (!field) return nullptr;
  std::snprintf(problem, sizeof problem, "an impossible %s (%.6g)", field, value);
  return problem;
}

namespace {

// One damaged set passed over: counted, and the first one's line kept.
void count_skipped(TleText* text, const char* line) {
  if (text->skipped++ == 0) std::snprintf(text->first_skipped, sizeof text->first_skipped, "%.69s", line);
}

}  // namespace

int read_tle_set(std::FILE* fp, TleText* text, TleElements* out) {
  // A line that ended a damaged set but may begin the next one (a name or
  // a line 1) is looked at again before a new line is read.
  bool pending = false;
  for (;;) {
    if (!pending && !read_line(fp, text->line1)) return -1;
    pending = false;
    if (!is_line1(text->line1)) {
      // Not an element line: a possible name line.
      if (text->line1[0] == '1' && text->line1[1] == ' ') {
        debug_log("Damaged element line 1: %.69s\n", text->line1);
        count_skipped(text, text->line1);
      }
      take_name_line(text, text->line1);
      continue;
    }
    if (!read_line(fp, text->line2)) {
      debug_log("Element set without line 2 at the end of the file: %.69s\n", text->line1);
      count_skipped(text, text->line1);
      return -1;
    }
    bool good_line2 = text->line2[0] == '2' && text->line2[1] == ' ' && std::strlen(text->line2) == TLE_LINE_LENGTH &&
                      tle_checksum(text->line2) == 0 && std::strncmp(text->line1 + 2, text->line2 + 2, 5) == 0;
    TleElements elements;
    if (good_line2 && out && parse_tle(text->line1, text->line2, &elements) != 0) {
      if (const char* problem = fields_are_numbers(text->line1, text->line2)
                                    ? tle_value_problem(text->line1, text->line2)
                                    : nullptr)
        debug_log("Element set with %s skipped: %.69s\n", problem, text->line1);
      else debug_log("Element set with a field that is not a number skipped: %.69s\n", text->line1);
      count_skipped(text, text->line1);
      continue;
    }
    if (!good_line2) {
      debug_log("Element set with a bad line 2 skipped: %.69s\n", text->line1);
      count_skipped(text, text->line1);
      // Anything but a damaged line 2 may be the next set's name or line 1.
      if (!(text->line2[0] == '2' && text->line2[1] == ' ')) {
        std::memcpy(text->line1, text->line2, sizeof text->line1);
        pending = true;
      }
      continue;
    }
    if (out) *out = elements;
    text->name[TLE_NAME_LENGTH] = '\0';
    trim_right(text->name);
    return 0;
  }
}

int holds_tle_set(std::FILE* fp) {
  TleText text{};
  TleElements elements{};
  return read_tle_set(fp, &text, &elements) == 0 ? 1 : 0;
}
