// The Chinese calendar of ordinal 19 (calendar 6) from its table, and the
// table's reader (59) and writer.  The table is made by tools/chinese-calendar
// from the library's own Sun and Moon; its layout is in ephix.h.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ephix/ephix.h"

namespace ephix {
namespace {

constexpr char kHeader[] = "ZORVA CHINESE CALENDAR 1";
// More years than any table needs; a longer text is refused.
constexpr size_t kMaxYears = 4000;
constexpr long kMaxDayNumber = 100000000L;
constexpr long kMaxRunningYear = 1000000L;

std::vector<ChineseYear> table;
int last_leap_place = 0;

// Reads a decimal number (optionally signed) at p, moving p behind it; false
// when there is none or it is out of range.
bool read_number(const char*& p, long limit, long* out) {
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  }
  if (*p < '0' || *p > '9') return false;
  long v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (*p - '0');
    if (v > limit) return false;
    ++p;
  }
  *out = negative ? -v : v;
  return true;
}

bool skip_blanks(const char*& p) {
  if (*p != ' ') return false;
  while (*p == ' ') ++p;
  return true;
}

// The end of a line: LF or CR LF, or the end of the text.  False for
// anything else.
bool line_end(const char*& p) {
  if (*p == '\r') ++p;
  if (*p == '\n') {
    ++p;
    return true;
  }
  return *p == '\0';
}

bool read_year(const char*& p, ChineseYear* y) {
  long running = 0, first = 0, leap = 0;
  if (!read_number(p, kMaxRunningYear, &running) || !skip_blanks(p)) return false;
  if (!read_number(p, kMaxDayNumber, &first) || !skip_blanks(p)) return false;
  if (!read_number(p, 13, &leap) || leap < 0 || leap == 1 || !skip_blanks(p)) return false;
  int count = 0;
  while (*p == '0' || *p == '1') {
    if (count == 13) return false;
    y->lengths[count++] = *p == '1' ? 30 : 29;
    ++p;
  }
  if (count != (leap ? 13 : 12)) return false;
  if (!line_end(p)) return false;
  y->running_year = running;
  y->first_day = first;
  y->leap_place = static_cast<int>(leap);
  y->month_count = count;
  return true;
}

}  // namespace

int load_chinese_calendar(const char* text) {
  table.clear();
  last_leap_place = 0;
  if (text == nullptr) return -1;
  const size_t header = sizeof kHeader - 1;
  if (std::strncmp(text, kHeader, header) != 0) return -1;
  const char* p = text + header;
  if (!line_end(p)) return -1;
  std::vector<ChineseYear> years;
  while (*p) {
    ChineseYear y{};
    if (years.size() == kMaxYears || !read_year(p, &y)) return -1;
    if (!years.empty()) {
      const ChineseYear& before = years.back();
      long end = before.first_day;
      for (int k = 0; k < before.month_count; ++k) end += before.lengths[k];
      if (y.running_year != before.running_year + 1 || y.first_day != end) return -1;
    }
    years.push_back(y);
  }
  if (years.empty()) return -1;
  table = std::move(years);
  return 0;
}

int chinese_leap_month() { return last_leap_place; }

void chinese_table_span(long* first, long* end) {
  *first = *end = 0;
  if (table.empty()) return;
  const ChineseYear& last = table.back();
  *first = table.front().first_day;
  *end = last.first_day;
  for (int k = 0; k < last.month_count; ++k) *end += last.lengths[k];
}

int day_number_to_chinese(long n, int* day, int* month, long* year) {
  *day = *month = 0;
  *year = 0;
  long first = 0, end = 0;
  chinese_table_span(&first, &end);
  if (n < first || n >= end) return -1;
  // The years are in order and about 354 days each: start from the guess
  // and step to the year that holds n.
  size_t i = static_cast<size_t>((n - first) / 385);
  if (i >= table.size()) i = table.size() - 1;
  while (i > 0 && table[i].first_day > n) --i;
  while (i + 1 < table.size() && table[i + 1].first_day <= n) ++i;
  const ChineseYear& y = table[i];
  long d = n - y.first_day;
  int m = 0;
  while (m + 1 < y.month_count && d >= y.lengths[m]) d -= y.lengths[m++];
  *day = static_cast<int>(d) + 1;
  *month = m + 1;
  *year = y.running_year;
  last_leap_place = y.leap_place;
  return 0;
}

int chinese_month_number(int place, int leap_place, bool* leap) {
  if (leap) *leap = leap_place != 0 && place == leap_place;
  return leap_place != 0 && place >= leap_place ? place - 1 : place;
}

void chinese_year_stem_branch(long running_year, int* stem, int* branch) {
  *stem = static_cast<int>(((running_year - 1) % 10 + 10) % 10);
  *branch = static_cast<int>(((running_year - 1) % 12 + 12) % 12);
}

std::string chinese_table_text(const ChineseYear* years, size_t count) {
  std::string text = kHeader;
  text += "\r\n";
  for (size_t i = 0; i < count; ++i) {
    const ChineseYear& y = years[i];
    char line[80];
    std::snprintf(line, sizeof line, "%ld %ld %d ", y.running_year, y.first_day, y.leap_place);
    text += line;
    for (int k = 0; k < y.month_count && k < 13; ++k) text += y.lengths[k] == 30 ? '1' : '0';
    text += "\r\n";
  }
  return text;
}

}  // namespace ephix
