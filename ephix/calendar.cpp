// Day numbers of the Gregorian and Julian calendars, and the date text.
#include "ephix/ephix.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace ephix {
namespace {

constexpr long kYearLimit = 1000000000L;
constexpr double kDayNumberLimit = 1e12;
constexpr long kDayNumberClamp = 1000000000000000L;
constexpr int kMonthNameSize = 32;

char month_names[12][kMonthNameSize] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

long floor_div(long a, long b) {
  long q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) q--;
  return q;
}

// The first three characters (UTF-8 sequences) of a month name, padded with
// blanks to three characters.
std::string three_character_month(int month) {
  const char* name = month_names[month - 1];
  std::string out;
  int chars = 0;
  for (const char* p = name; *p && chars < 3; chars++) {
    out += *p++;
    while ((static_cast<unsigned char>(*p) & 0xC0) == 0x80) out += *p++;
  }
  for (; chars < 3; chars++) out += ' ';
  return out;
}

}  // namespace

long date_to_day_number(int day, int month, long year, int flags) {
  if (year > kYearLimit) year = kYearLimit;
  if (year < -kYearLimit) year = -kYearLimit;
  long m = month;
  long carry = floor_div(m - 1, 12);
  year += carry;
  m -= 12 * carry;
  long a = (14 - m) / 12;
  long y = year + 4800 - a;
  long mm = m + 12 * a - 3;
  long n = day + (153 * mm + 2) / 5 + 365 * y + floor_div(y, 4);
  if (flags & 1) return n - 32083;
  return n - floor_div(y, 100) + floor_div(y, 400) - 32045;
}

int day_number_to_date(long n, int calendar, int* day, int* month, long* year) {
  // Beyond this the products below would overflow; no caller comes near it.
  if (n > kDayNumberClamp) n = kDayNumberClamp;
  if (n < -kDayNumberClamp) n = -kDayNumberClamp;
  long b = 0, c = 0;
  if (calendar == CALENDAR_GREGORIAN) {
    long a = n + 32044;
    b = floor_div(4 * a + 3, 146097);
    c = a - floor_div(146097 * b, 4);
  } else if (calendar == CALENDAR_JULIAN) {
    c = n + 32082;
  } else {
    return day_number_to_further_calendar(n, calendar, day, month, year);
  }
  long d = floor_div(4 * c + 3, 1461);
  long e = c - floor_div(1461 * d, 4);
  long m = (5 * e + 2) / 153;
  *day = static_cast<int>(e - (153 * m + 2) / 5 + 1);
  *month = static_cast<int>(m + 3 - 12 * (m / 10));
  *year = 100 * b + d - 4800 + m / 10;
  return 0;
}

int day_number_to_further_calendar(long /*n*/, int /*calendar*/, int* day, int* month, long* year) {
  // TODO: not yet built
  *day = 0;
  *month = 0;
  *year = 0;
  return -1;
}

int set_month_name(int month, const char* name) {
  if (month < 1 || month > 12 || name == nullptr) return -1;
  std::snprintf(month_names[month - 1], kMonthNameSize, "%s", name);
  return 0;
}

int format_date_time(char* out, size_t size, double jd, int flags) {
  if (out == nullptr || size == 0) return 0;
  out[0] = '\0';
  if (!std::isfinite(jd) || std::fabs(jd) > kDayNumberLimit) return 0;

  // Split into day number and hundredths of a second, rounded, carrying a
  // rounded-up midnight into the next day.
  double t = jd + 0.5;
  double whole = std::floor(t);
  long n = static_cast<long>(whole);
  long k = static_cast<long>(0.5 + (t - whole) * 8640000.0);
  if (k >= 8640000) {
    k -= 8640000;
    n++;
  }
  int day = 0, month = 0;
  long year = 0;
  day_number_to_date(n, (flags & DATE_TEXT_JULIAN) ? CALENDAR_JULIAN : CALENDAR_GREGORIAN, &day, &month, &year);

  char date[40];
  std::snprintf(date, sizeof date, "%2d %s%5ld", day, three_character_month(month).c_str(), year);
  int hundredths = static_cast<int>(k);  // below 8640000
  char time[32];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d.%02d", hundredths / 360000, (hundredths / 6000) % 60,
                (hundredths / 100) % 60, hundredths % 100);

  bool date_shown = true, time_shown = true;
  size_t time_length = 11;
  if (!(flags & DATE_TEXT_FULL_WIDTH)) {
    if (flags & DATE_TEXT_MINUTES) time_length = 5;
    else if (flags & DATE_TEXT_SECONDS) time_length = 8;
    if (flags & DATE_TEXT_DATE_ONLY) time_shown = false;
    else if (flags & DATE_TEXT_TIME_ONLY) date_shown = false;
  }
  time[time_length] = '\0';

  std::string text;
  if (date_shown) text = date;
  if (date_shown && time_shown) text += ' ';
  if (time_shown) text += time;
  std::snprintf(out, size, "%s", text.c_str());
  return static_cast<int>(std::strlen(out));
}

}  // namespace ephix
