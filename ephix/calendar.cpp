// Day numbers of the Gregorian and Julian calendars with their weekday, the
// further calendars of ordinal 19 (Hebrew, Islamic, French Republican,
// Persian) and the date text.  The Chinese calendar is in chinese_calendar.cpp.
#include "ephix/ephix.h"
#include "ephix/epochs.h"

#include <cmath>
#include <numbers>
#include <cstdio>
#include <cstring>
#include <string>

namespace ephix {
namespace {

constexpr long kYearLimit = epochs::YEAR_LIMIT;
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

long floor_mod(long a, long b) { return a - b * floor_div(a, b); }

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

int day_number_weekday(long n) { return static_cast<int>(((n + 1) % 7 + 7) % 7); }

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

namespace {

// ---------------------------------------------------------------- Hebrew (arithmetic)
// Day numbers here are rata die counts (day 1 = 1 January 1 of the
// proleptic Gregorian calendar); a day number n is rata die n - 1721425.
constexpr long kRataDieOffset = 1721425;
constexpr long kHebrewEpoch = -1373427;  // rata die of 1 Tishri AM 1

bool hebrew_leap(long y) { return floor_mod(7 * y + 1, 19) < 7; }

long hebrew_elapsed_days(long y) {
  const long months = floor_div(235 * y - 234, 19);
  const long parts = 12084 + 13753 * months;
  const long day = 29 * months + floor_div(parts, 25920);
  return floor_mod(3 * (day + 1), 7) < 3 ? day + 1 : day;
}

long hebrew_new_year(long y) {
  const long ny0 = hebrew_elapsed_days(y - 1), ny1 = hebrew_elapsed_days(y), ny2 = hebrew_elapsed_days(y + 1);
  long correction = 0;
  if (ny2 - ny1 == 356) correction = 2;
  else if (ny1 - ny0 == 382) correction = 1;
  return kHebrewEpoch + ny1 + correction;
}

// Months counted from Nisan (1) to Adar (12) and Adar II (13).
int hebrew_month_length(int m, long y) {
  const long days = hebrew_new_year(y + 1) - hebrew_new_year(y);
  if (m == 2 || m == 4 || m == 6 || m == 10 || m == 13) return 29;
  if (m == 12 && !hebrew_leap(y)) return 29;
  if (m == 8 && days % 10 != 5) return 29;  // Heshvan is long in years of 355 and 385 days
  if (m == 9 && days % 10 == 3) return 29;  // Kislev is short in years of 353 and 383 days
  return 30;
}

long hebrew_to_rata_die(long y, int m, int d) {
  const int last = hebrew_leap(y) ? 13 : 12;
  long n = hebrew_new_year(y) + d - 1;
  if (m < 7) {
    for (int k = 7; k <= last; ++k) n += hebrew_month_length(k, y);
    for (int k = 1; k < m; ++k) n += hebrew_month_length(k, y);
  } else {
    for (int k = 7; k < m; ++k) n += hebrew_month_length(k, y);
  }
  return n;
}

void rata_die_to_hebrew(long rd, int* day, int* month, long* year) {
  // 35975351 / 98496 days is the mean Hebrew year.
  long y = static_cast<long>(std::floor(static_cast<double>(rd - kHebrewEpoch) * 98496.0 / 35975351.0)) + 1;
  while (hebrew_new_year(y) > rd) --y;
  while (hebrew_new_year(y + 1) <= rd) ++y;
  int m = rd < hebrew_to_rata_die(y, 1, 1) ? 7 : 1;
  const int last = hebrew_leap(y) ? 13 : 12;
  for (int k = 0; k < 13 && rd > hebrew_to_rata_die(y, m, hebrew_month_length(m, y)); ++k) m = m == last ? 1 : m + 1;
  *day = static_cast<int>(rd - hebrew_to_rata_die(y, m, 1) + 1);
  // Adar I of a leap year has a number of its own, so that its name can
  // differ from the Adar of a common year.
  *month = (m == 12 && hebrew_leap(y)) ? HEBREW_ADAR_I : m;
  *year = y;
}

// ---------------------------------------------------------------- Islamic (tabular, civil epoch)
constexpr long kIslamicEpoch = 227015;  // rata die of 1 Muharram AH 1 (16 July 622, Julian)

long islamic_to_rata_die(long y, int m, int d) {
  return d + 29 * (m - 1) + floor_div(6 * m - 1, 11) + (y - 1) * 354 + floor_div(3 + 11 * y, 30) + kIslamicEpoch - 1;
}

void rata_die_to_islamic(long rd, int* day, int* month, long* year) {
  const long y = floor_div(30 * (rd - kIslamicEpoch) + 10646, 10631);
  const long prior = rd - islamic_to_rata_die(y, 1, 1);
  const int m = static_cast<int>(floor_div(11 * prior + 330, 325));
  *day = static_cast<int>(rd - islamic_to_rata_die(y, m, 1) + 1);
  *month = m;
  *year = y;
}

// ---------------------------------------------------------------- Persian (33-year rule)
// Year y is a leap year when (25 y + 11) mod 33 < 8; the years 1 .. y - 1
// then hold floor((8 (y - 1) + 29) / 33) leap years.
constexpr long kPersianEpoch = 1948320;  // day number of 1 Farvardin AP 1

long persian_new_year(long y) { return kPersianEpoch + 365 * (y - 1) + floor_div(8 * (y - 1) + 29, 33); }

void day_number_to_persian(long n, int* day, int* month, long* year) {
  long y = floor_div(n - kPersianEpoch, 365) + 1;  // never early: the leap days only move the start on
  while (persian_new_year(y) > n) --y;
  while (persian_new_year(y + 1) <= n) ++y;
  const long d = n - persian_new_year(y);
  if (d < 186) {
    *month = static_cast<int>(d / 31) + 1;
    *day = static_cast<int>(d % 31) + 1;
  } else {
    *month = static_cast<int>((d - 186) / 30) + 7;
    *day = static_cast<int>((d - 186) % 30) + 1;
  }
  *year = y;
}

// ---------------------------------------------------------------- French Republican (equinox rule)
// The year begins on the day, at the meridian of Paris, of the autumnal
// equinox.  The equinox comes from the mean equinox of J. Meeus,
// Astronomical Algorithms (2nd ed.), chapter 27, with the 24 periodic terms
// of his table 27.C (within a minute over 1951-2050).
struct EquinoxTerm {
  double a, b, c;
};
constexpr EquinoxTerm kEquinoxTerms[24] = {
    {485, 324.96, 1934.136}, {203, 337.23, 32964.467}, {199, 342.08, 20.186},   {182, 27.85, 445267.112},
    {156, 73.14, 45036.886}, {136, 171.52, 22518.443}, {77, 222.54, 65928.934}, {74, 296.72, 3034.906},
    {70, 243.58, 9037.513},  {58, 119.81, 33718.147},  {52, 297.17, 150.678},   {50, 21.02, 2281.226},
    {45, 247.54, 29929.562}, {44, 325.15, 31555.956},  {29, 60.93, 4443.417},   {18, 155.12, 67555.328},
    {17, 288.79, 4562.452},  {16, 198.04, 62894.029},  {14, 199.76, 31436.921}, {12, 95.39, 14577.848},
    {12, 287.11, 31931.756}, {12, 320.81, 34777.259},  {9, 227.73, 1222.114},   {8, 15.45, 16859.074},
};
// Paris Observatory, 2 deg 20' 14" east, as a fraction of a day.
constexpr double kParisLongitudeDays = (2.0 + 20.0 / 60.0 + 14.0 / 3600.0) / 360.0;

// The day number, at Paris, of the September equinox of Gregorian year y.
long french_new_year(long y) {
  double jde0;
  if (y >= 1000) {
    const double u = (static_cast<double>(y) - 2000.0) / 1000.0;
    jde0 = 2451810.21715 + u * (365242.01767 + u * (-0.11575 + u * (0.00337 + u * 0.00078)));
  } else {
    const double u = static_cast<double>(y) / 1000.0;
    jde0 = 1721325.70455 + u * (365242.49558 + u * (-0.11677 + u * (-0.00297 + u * 0.00074)));
  }
  const double T = (jde0 - epochs::J2000_JD) / epochs::DAYS_PER_JULIAN_CENTURY;
  const double deg = std::numbers::pi / 180.0;
  const double w = (35999.373 * T - 2.47) * deg;
  const double dl = 1.0 + 0.0334 * std::cos(w) + 0.0007 * std::cos(2.0 * w);
  double s = 0.0;
  for (const EquinoxTerm& t : kEquinoxTerms) s += t.a * std::cos((t.b + t.c * T) * deg);
  const double jde = jde0 + 0.00001 * s / dl;
  const double ut = jde - delta_t(jde) / epochs::SECONDS_PER_DAY;
  return static_cast<long>(std::floor(ut + kParisLongitudeDays + 0.5));
}

void day_number_to_french(long n, int* day, int* month, long* year) {
  int d = 0, m = 0;
  long g = 0;
  day_number_to_date(n, CALENDAR_GREGORIAN, &d, &m, &g);
  long start = french_new_year(g);
  long y = g - 1791;
  if (n < start) {
    start = french_new_year(g - 1);
    --y;
  }
  const long k = n - start;
  *month = static_cast<int>(k / 30) + 1;  // 13: the complementary days
  *day = static_cast<int>(k % 30) + 1;
  *year = y;
}

// The range of years within which the further calendars answer: the
// equinox series and delta T lose their meaning far outside it.
constexpr long kFurtherYearLimit = 100000;

}  // namespace

int day_number_to_further_calendar(long n, int calendar, int* day, int* month, long* year) {
  *day = 0;
  *month = 0;
  *year = 0;
  // The Chinese calendar is read from its table, which bounds it itself.
  if (calendar == CALENDAR_CHINESE) return day_number_to_chinese(n, day, month, year);
  int d = 0, m = 0;
  long g = 0;
  day_number_to_date(n, CALENDAR_GREGORIAN, &d, &m, &g);
  if (g > kFurtherYearLimit || g < -kFurtherYearLimit) return -1;
  switch (calendar) {
    case CALENDAR_HEBREW:
      rata_die_to_hebrew(n - kRataDieOffset, day, month, year);
      return 0;
    case CALENDAR_ISLAMIC:
      rata_die_to_islamic(n - kRataDieOffset, day, month, year);
      return 0;
    case CALENDAR_FRENCH_REPUBLICAN:
      day_number_to_french(n, day, month, year);
      return 0;
    case CALENDAR_PERSIAN:
      if (n < kPersianEpoch) return -1;
      day_number_to_persian(n, day, month, year);
      return 0;
    default:
      return -1;
  }
}

int set_month_name(int month, const char* name) {
  if (month < 1 || month > 12 || name == nullptr) return -1;
  std::snprintf(month_names[month - 1], kMonthNameSize, "%s", name);
  return 0;
}

bool split_julian_date(double jd, long ticks_per_day, long* day_number, long* ticks) {
  if (!std::isfinite(jd) || std::fabs(jd) > kDayNumberLimit) return false;
  double t = jd + 0.5;
  double whole = std::floor(t);
  long n = static_cast<long>(whole);
  long k = static_cast<long>(0.5 + (t - whole) * static_cast<double>(ticks_per_day));
  if (k >= ticks_per_day) {
    k -= ticks_per_day;
    n++;
  }
  *day_number = n;
  *ticks = k;
  return true;
}

int format_date_time(char* out, size_t size, double jd, int flags) {
  if (out == nullptr || size == 0) return 0;
  out[0] = '\0';
  // Day number and hundredths of a second.
  long n = 0, k = 0;
  if (!split_julian_date(jd, 8640000, &n, &k)) return 0;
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
