// UT1 - UTC from the table of daily values that the engine hands over
// (data file "vsop\ut1_utc.dat"; its layout is described in ephix.h).
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "ephix/ephix.h"

namespace ephix {
namespace {

constexpr char MAGIC[] = "ZORVA UT1-UTC 1";
constexpr double UNIT_SECONDS = 1e-4;
constexpr long STEP_UNITS = 10000;  // one leap second
// Before 1972 UTC stepped by a tenth of a second (and at the start of 1972
// by 0.107758 s, within a tenth of the daily change's bound); from then on
// by whole leap seconds.
constexpr long EARLY_STEP_UNITS = 1000;
constexpr long FIRST_DAY_OF_WHOLE_LEAPS = 41318;  // MJD of 2 January 1972

// The step UTC took then, in units, into the day `mjd`; and the step of
// UT1 - UTC within a change of `change` units into that day (the nearest
// whole number of those steps).
long step_units_into(long mjd) { return mjd < FIRST_DAY_OF_WHOLE_LEAPS ? EARLY_STEP_UNITS : STEP_UNITS; }
long step_within(long change, long mjd) {
  const long step = step_units_into(mjd);
  return std::lround(static_cast<double>(change) / static_cast<double>(step)) * step;
}
// A day's value and its change from the day before, in units: UT1 - UTC
// stays within 0.9 s, and apart from a leap second changes by a few
// milliseconds a day.
constexpr long MAX_VALUE_UNITS = 9999;
constexpr long MAX_DAILY_CHANGE_UNITS = 100;
constexpr double MJD_OFFSET = 2400000.5;

struct Ut1Table {
  long first_mjd = 0;
  std::vector<int32_t> values;
};
Ut1Table table;

// Reads the text's lines and numbers with bounds checked throughout.
class Reader {
 public:
  Reader(const char* text, size_t size) : p_(text), end_(text + size) {}

  // The next line without its line end; false at the end of the text.
  bool line(const char** start, size_t* length) {
    if (p_ >= end_) return false;
    const char* s = p_;
    while (p_ < end_ && *p_ != '\n') ++p_;
    size_t n = static_cast<size_t>(p_ - s);
    if (p_ < end_) ++p_;
    if (n > 0 && s[n - 1] == '\r') --n;
    *start = s;
    *length = n;
    return true;
  }
  // The next whole number after blanks and line ends, of at most 9 digits
  // with an optional minus sign; false when there is none or it is longer.
  bool number(long* out) {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\r' || *p_ == '\n')) ++p_;
    bool negative = false;
    if (p_ < end_ && *p_ == '-') {
      negative = true;
      ++p_;
    }
    long value = 0;
    int digits = 0;
    while (p_ < end_ && std::isdigit(static_cast<unsigned char>(*p_))) {
      if (++digits > 9) return false;
      value = value * 10 + (*p_ - '0');
      ++p_;
    }
    if (digits == 0) return false;
    // A number ends at a blank, a line end or the end of the text.
    if (p_ < end_ && *p_ != ' ' && *p_ != '\t' && *p_ != '\r' && *p_ != '\n') return false;
    *out = negative ? -value : value;
    return true;
  }
  bool only_blanks_left() const {
    for (const char* q = p_; q < end_; ++q)
      if (*q != ' ' && *q != '\t' && *q != '\r' && *q != '\n') return false;
    return true;
  }
  const char* position() const { return p_; }
  void seek(const char* to) { p_ = to; }

 private:
  const char* p_;
  const char* end_;
};

}  // namespace

namespace {

// Takes daily values from first on as the table when they keep its bounds:
// each within +-MAX_VALUE_UNITS, each day's change one step of UTC at most
// (a leap second, a tenth of a second before 1972) and, but on a day that
// `predicted` marks, MAX_DAILY_CHANGE_UNITS besides.  Predicted
// days are taken as the file gives them within the other bounds: the
// series' publisher revises them from one issue to the next, and a file
// whose predictions end in a jump is still whole.  0, or -1 (the table left
// empty).
int take_daily_values(long first, std::vector<int32_t> values, const std::vector<bool>& predicted = {}) {
  if (first < UT1_TABLE_FIRST_MJD || first > UT1_TABLE_LAST_MJD || values.empty() ||
      values.size() > static_cast<size_t>(UT1_TABLE_MAX_DAYS))
    return -1;
  for (size_t i = 0; i < values.size(); ++i) {
    if (std::labs(values[i]) > MAX_VALUE_UNITS) return -1;
    if (i > 0) {
      const long change = static_cast<long>(values[i]) - values[i - 1];
      const long day = first + static_cast<long>(i);
      const long leap = step_within(change, day);
      if (std::labs(leap) > step_units_into(day)) return -1;
      const bool bounded = i >= predicted.size() || !predicted[i];
      if (bounded && std::labs(change - leap) > MAX_DAILY_CHANGE_UNITS) return -1;
    }
  }
  table.first_mjd = first;
  table.values = std::move(values);
  return 0;
}

// A decimal number filling the field [s, s + n) but for blanks around it:
// an optional sign, digits and at most one point; false otherwise.
bool parse_decimal(const char* s, size_t n, double* out) {
  size_t i = 0;
  while (i < n && s[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  double value = 0.0, scale = 0.0;
  int digits = 0;
  for (; i < n && s[i] != ' '; ++i) {
    if (s[i] == '.' && scale == 0.0) {
      scale = 1.0;
    } else if (std::isdigit(static_cast<unsigned char>(s[i])) && digits < 18) {
      ++digits;
      value = value * 10.0 + (s[i] - '0');
      if (scale != 0.0) scale *= 10.0;
    } else {
      return false;
    }
  }
  while (i < n && s[i] == ' ') ++i;
  if (i != n || digits == 0) return false;
  if (scale != 0.0) value /= scale;
  *out = negative ? -value : value;
  return true;
}

// A day's value in seconds as the table's units; false beyond them.
bool to_units(double seconds, int32_t* out) {
  const double units = seconds / UNIT_SECONDS;
  if (!(std::fabs(units) <= MAX_VALUE_UNITS)) return false;
  *out = static_cast<int32_t>(std::lround(units));
  return true;
}

// Gathers days that must follow one another.
struct DailySeries {
  long first = 0;
  std::vector<int32_t> values;
  // false when mjd is not a whole day, or not the day after the last one.
  bool add(double mjd, double seconds) {
    if (!(mjd >= UT1_TABLE_FIRST_MJD && mjd <= UT1_TABLE_LAST_MJD) || mjd != std::floor(mjd)) return false;
    const long day = static_cast<long>(mjd);
    if (values.empty()) first = day;
    else if (day != first + static_cast<long>(values.size())) return false;
    if (values.size() >= static_cast<size_t>(UT1_TABLE_MAX_DAYS)) return false;
    int32_t units = 0;
    if (!to_units(seconds, &units)) return false;
    values.push_back(units);
    return true;
  }
};

// The IERS finals2000A form: fixed columns, the MJD in columns 8 to 15
// and UT1 - UTC in 59 to 68 (counted from 1), with its flag (I measured, P
// predicted) in column 58.  The values end at the first line without one.
int read_finals(Reader& reader) {
  DailySeries series;
  std::vector<bool> predicted;
  const char* line = nullptr;
  size_t length = 0;
  while (reader.line(&line, &length)) {
    if (length == 0) continue;
    if (length < 68 || (line[57] != 'I' && line[57] != 'P')) break;
    double mjd = 0.0, seconds = 0.0;
    if (!parse_decimal(line + 7, 8, &mjd) || !parse_decimal(line + 58, 10, &seconds)) return -1;
    if (!series.add(mjd, seconds)) return -1;
    predicted.push_back(line[57] == 'P');
  }
  return take_daily_values(series.first, std::move(series.values), predicted);
}

// The EOP C04 text form: a head of text lines, then one line a day of
// numbers apart by blanks: year, month, day, the MJD, the pole's x and y,
// UT1 - UTC, ... (the 14 series); or year, month, day, hour, the MJD with
// decimals, x, y, UT1 - UTC, ... (the 20 series).
int read_c04(Reader& reader) {
  DailySeries series;
  const char* line = nullptr;
  size_t length = 0;
  while (reader.line(&line, &length)) {
    size_t i = 0;
    while (i < length && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == length) continue;
    if (!std::isdigit(static_cast<unsigned char>(line[i]))) {
      // Text of the head; none among the values.
      if (!series.values.empty()) return -1;
      continue;
    }
    double field[8];
    int count = 0;
    while (count < 8 && i < length) {
      size_t start = i;
      while (i < length && line[i] != ' ' && line[i] != '\t') ++i;
      if (!parse_decimal(line + start, i - start, &field[count++])) return -1;
      while (i < length && (line[i] == ' ' || line[i] == '\t')) ++i;
    }
    if (count < 7) return -1;
    const bool with_hour = count == 8 && field[3] >= 0.0 && field[3] < 24.0 && field[4] >= UT1_TABLE_FIRST_MJD;
    if (!(field[1] >= 1.0 && field[1] <= 12.0 && field[2] >= 1.0 && field[2] <= 31.0)) return -1;
    if (!series.add(with_hour ? field[4] : field[3], with_hour ? field[7] : field[6])) return -1;
  }
  return take_daily_values(series.first, std::move(series.values));
}

}  // namespace

int load_ut1_table(const char* text, size_t size) {
  table = Ut1Table();
  if (!text || size > UT1_TABLE_MAX_BYTES) return -1;
  Reader reader(text, size);
  const char* line = nullptr;
  size_t length = 0;
  if (!reader.line(&line, &length) || length != std::strlen(MAGIC) || std::memcmp(line, MAGIC, length) != 0)
    return -1;
  // Comment lines, then the first day and the count.
  const char* here = reader.position();
  while (reader.line(&line, &length) && length > 0 && line[0] == '#') here = reader.position();
  reader.seek(here);
  long first = 0, count = 0;
  if (!reader.number(&first) || !reader.number(&count)) return -1;
  if (first < UT1_TABLE_FIRST_MJD || first > UT1_TABLE_LAST_MJD || count < 1 || count > UT1_TABLE_MAX_DAYS) return -1;
  std::vector<int32_t> values;
  values.reserve(static_cast<size_t>(count));
  for (long i = 0; i < count; ++i) {
    long value = 0;
    if (!reader.number(&value) || std::labs(value) > MAX_VALUE_UNITS) return -1;
    values.push_back(static_cast<int32_t>(value));
  }
  if (!reader.only_blanks_left()) return -1;
  return take_daily_values(first, std::move(values));
}

int load_eop_table(const char* text, size_t size, EopForm form) {
  table = Ut1Table();
  if (!text || size > EOP_TABLE_MAX_BYTES) return -1;
  Reader reader(text, size);
  return form == EOP_FINALS ? read_finals(reader) : read_c04(reader);
}

long ut1_table_last_mjd() {
  return table.values.empty() ? -1 : table.first_mjd + static_cast<long>(table.values.size()) - 1;
}

void clear_ut1_table() { table = Ut1Table(); }

size_t ut1_table_days() { return table.values.size(); }

double ut1_minus_utc(double jd) {
  if (table.values.empty() || !std::isfinite(jd)) return 0.0;
  const double day = jd - MJD_OFFSET - static_cast<double>(table.first_mjd);
  if (day < 0.0) return 0.0;
  const double last = static_cast<double>(table.values.size() - 1);
  if (day >= last) return table.values.back() * UNIT_SECONDS;
  const double whole = std::floor(day);
  const size_t i = static_cast<size_t>(whole);
  const double w = day - whole;
  const long v0 = table.values[i], v1 = table.values[i + 1];
  // A step of UTC (a leap second) steps UT1 - UTC at the end of the day:
  // within the day it runs on from the day's own value.
  const long leap = step_within(v1 - v0, table.first_mjd + static_cast<long>(i) + 1);
  return (static_cast<double>(v0) + w * static_cast<double>(v1 - leap - v0)) * UNIT_SECONDS;
}

}  // namespace ephix
