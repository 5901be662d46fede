#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ephix/ephix.h"

namespace {

struct CalendarCase {
  long year;
  int month;
  double day;  // with the fraction of the day
  int calendar;
  double jd;
};

// Meeus, Astronomical Algorithms (2nd ed.), chapter 7: examples 7.a
// (1957 Oct 4.81) and 7.b (333 Jan 27.5, Julian calendar) and the table of
// dates that follows them; the Gregorian reform day 1582 Oct 15.
const CalendarCase kCalendarCases[] = {
    {1957, 10, 4.81, 0, 2436116.31}, {333, 1, 27.5, 1, 1842713.0},   {2000, 1, 1.5, 0, 2451545.0},
    {1987, 1, 27.0, 0, 2446822.5},   {1988, 6, 19.5, 0, 2447332.0},  {1900, 1, 1.0, 0, 2415020.5},
    {1600, 1, 1.0, 0, 2305447.5},    {1600, 12, 31.0, 0, 2305812.5}, {837, 4, 10.3, 1, 2026871.8},
    {-123, 12, 31.0, 1, 1676496.5},  {-122, 1, 1.0, 1, 1676497.5},   {-1000, 7, 12.5, 1, 1356001.0},
    {-1000, 2, 29.0, 1, 1355866.5},  {-1001, 8, 17.9, 1, 1355671.4}, {-4712, 1, 1.5, 1, 0.0},
    {1582, 10, 15.0, 0, 2299160.5},  {1582, 10, 4.0, 1, 2299159.5},
};

TEST(Calendar, DayNumbersOfPublishedDates) {
  for (const CalendarCase& c : kCalendarCases) {
    int whole_day = static_cast<int>(std::floor(c.day));
    long n = ephix::date_to_day_number(whole_day, c.month, c.year, c.calendar);
    EXPECT_NEAR(n - 0.5 + (c.day - whole_day), c.jd, 1e-9) << c.year << "-" << c.month << "-" << c.day;

    int day = 0, month = 0;
    long year = 0;
    ASSERT_EQ(ephix::day_number_to_date(n, c.calendar, &day, &month, &year), 0);
    EXPECT_EQ(year, c.year);
    EXPECT_EQ(month, c.month);
    EXPECT_EQ(day, whole_day);
  }
}

TEST(Calendar, ReformDayFollowsTheLastJulianDay) {
  // 1582 Oct 4 (Julian) is followed by 1582 Oct 15 (Gregorian).
  EXPECT_EQ(ephix::date_to_day_number(15, 10, 1582, 0), ephix::date_to_day_number(4, 10, 1582, 1) + 1);
  int day = 0, month = 0;
  long year = 0;
  ephix::day_number_to_date(2299161, ephix::CALENDAR_JULIAN, &day, &month, &year);
  EXPECT_EQ(day, 5);  // the same day in the Julian calendar
}

TEST(Calendar, DaysAndMonthsOutsideTheirRangesCountOn) {
  // Day 0 is the last day of the month before; month 13 is January.
  EXPECT_EQ(ephix::date_to_day_number(0, 3, 2000, 0), ephix::date_to_day_number(29, 2, 2000, 0));
  EXPECT_EQ(ephix::date_to_day_number(0, 3, 1900, 0), ephix::date_to_day_number(28, 2, 1900, 0));
  EXPECT_EQ(ephix::date_to_day_number(0, 3, 1900, 1), ephix::date_to_day_number(29, 2, 1900, 1));
  EXPECT_EQ(ephix::date_to_day_number(1, 13, 1999, 0), ephix::date_to_day_number(1, 1, 2000, 0));
  EXPECT_EQ(ephix::date_to_day_number(1, 0, 2000, 0), ephix::date_to_day_number(1, 12, 1999, 0));
}

TEST(Calendar, RoundTripOverAWideSpanOfDays) {
  for (int calendar = 0; calendar <= 1; calendar++) {
    for (long n = -2000000; n <= 6000000; n += 997) {
      int day = 0, month = 0;
      long year = 0;
      ephix::day_number_to_date(n, calendar, &day, &month, &year);
      ASSERT_GE(month, 1);
      ASSERT_LE(month, 12);
      ASSERT_GE(day, 1);
      ASSERT_LE(day, 31);
      ASSERT_EQ(ephix::date_to_day_number(day, month, year, calendar), n) << n;
    }
  }
}

TEST(Calendar, FurtherCalendarsAreNotGivenYet) {
  int day = 9, month = 9;
  long year = 9;
  EXPECT_EQ(ephix::day_number_to_date(2451545, 5, &day, &month, &year), -1);
  EXPECT_EQ(day, 0);
}

std::string date_text(double jd, int flags) {
  char text[ephix::DATE_TEXT_SIZE];
  int n = ephix::format_date_time(text, sizeof text, jd, flags);
  EXPECT_EQ(n, static_cast<int>(std::string(text).size()));
  return text;
}

// 1957 Oct 4.81 (Meeus 7.a) is 19:26:24.00 UT.
constexpr double kSputnik = 2436116.31;

TEST(DateText, FormsByFlag) {
  struct {
    int flags;
    const char* text;
  } cases[] = {
      {0, " 4 Oct 1957 19:26:24.00"},
      {ephix::DATE_TEXT_SECONDS, " 4 Oct 1957 19:26:24"},
      {ephix::DATE_TEXT_MINUTES, " 4 Oct 1957 19:26"},
      {ephix::DATE_TEXT_MINUTES | ephix::DATE_TEXT_SECONDS, " 4 Oct 1957 19:26"},
      {ephix::DATE_TEXT_DATE_ONLY, " 4 Oct 1957"},
      {ephix::DATE_TEXT_TIME_ONLY, "19:26:24.00"},
      {0x42, "19:26:24"},
      {0x140, "19:26"},
      {ephix::DATE_TEXT_FULL_WIDTH | 0x142, " 4 Oct 1957 19:26:24.00"},
      {ephix::DATE_TEXT_JULIAN, "21 Sep 1957 19:26:24.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(date_text(kSputnik, c.flags), c.text) << c.flags;
}

TEST(DateText, FullFormKeepsItsColumns) {
  // Day and month in 0-5, hours 12-13, minutes 15-16, seconds 18-19.
  std::string t = date_text(2451545.0 + (3.0 * 3600 + 4 * 60 + 5.5) / 86400.0, 0);
  ASSERT_EQ(t.size(), 23u);
  EXPECT_EQ(t.substr(0, 6), " 1 Jan");
  EXPECT_EQ(t.substr(12, 2), "15");
  EXPECT_EQ(t.substr(15, 2), "04");
  EXPECT_EQ(t.substr(18, 2), "05");
  EXPECT_EQ(t.substr(20), ".50");
  // Years before 1000 and before year 0 keep the same columns.
  EXPECT_EQ(date_text(1842713.0, 1), "27 Jan  333 12:00:00.00");
  EXPECT_EQ(date_text(1676497.5, 1), " 1 Jan -122 00:00:00.00");
}

TEST(DateText, RoundsToHundredthsAndCarriesIntoTheNextDay) {
  // 1999 Dec 31, 23:59:59.996 UT.
  double jd = 2451544.5 - 0.004 / 86400.0;
  EXPECT_EQ(date_text(jd, 0), " 1 Jan 2000 00:00:00.00");
  // The cut forms truncate: callers add half a minute before 0x100.
  EXPECT_EQ(date_text(2451545.0 + 89.0 / 86400.0, ephix::DATE_TEXT_MINUTES), " 1 Jan 2000 12:01");
}

TEST(DateText, MonthNamesFromTheLanguageFile) {
  ASSERT_EQ(ephix::set_month_name(10, "Oktober"), 0);
  EXPECT_EQ(date_text(kSputnik, ephix::DATE_TEXT_DATE_ONLY), " 4 Okt 1957");
  ASSERT_EQ(ephix::set_month_name(10,
                                  "\xc3\x9c"
                                  "b"),
            0);  // two characters, the first of two bytes
  EXPECT_EQ(date_text(kSputnik, ephix::DATE_TEXT_DATE_ONLY),
            " 4 \xc3\x9c"
            "b  1957");
  EXPECT_EQ(ephix::set_month_name(13, "Smarch"), -1);
  EXPECT_EQ(ephix::set_month_name(1, nullptr), -1);
  ephix::set_month_name(10, "Oct");
}

TEST(DateText, BadDatesAndSmallBuffers) {
  EXPECT_EQ(date_text(NAN, 0), "");
  EXPECT_EQ(date_text(1e300, 0), "");
  char small[8];
  EXPECT_EQ(ephix::format_date_time(small, sizeof small, kSputnik, 0), 7);
  EXPECT_STREQ(small, " 4 Oct ");
}

}  // namespace
