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
  Ut1Table read;
  read.first_mjd = first;
  read.values.reserve(static_cast<size_t>(count));
  for (long i = 0; i < count; ++i) {
    long value = 0;
    if (!reader.number(&value) || std::labs(value) > MAX_VALUE_UNITS) return -1;
    if (i > 0) {
      const long change = value - read.values.back();
      const long leap = std::lround(static_cast<double>(change) / STEP_UNITS);
      if (std::labs(leap) > 1 || std::labs(change - leap * STEP_UNITS) > MAX_DAILY_CHANGE_UNITS) return -1;
    }
    read.values.push_back(static_cast<int32_t>(value));
  }
  if (!reader.only_blanks_left()) return -1;
  table = std::move(read);
  return 0;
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
  // A leap second steps UT1 - UTC at the end of the day: within the day it
  // runs on from the day's own value.
  const long leap = std::lround(static_cast<double>(v1 - v0) / STEP_UNITS) * STEP_UNITS;
  return (static_cast<double>(v0) + w * static_cast<double>(v1 - leap - v0)) * UNIT_SECONDS;
}

}  // namespace ephix
