#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "ephix/ephix.h"
#include "tests/support/temp_dir.h"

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

struct FurtherCase {
  int calendar;
  int gregorian[3];  // day, month, year of the same day
  int day, month;
  long year;
};

// 2000 January 1 (day number 2451545) is 23 Tevet 5760, 24 Ramadan 1420
// (tabular, civil epoch), 11 Nivose 208 and 11 Dey 1378; the new years of
// 5787 (1 Tishri), AH 1448 (1 Muharram) and AP 1405 (1 Farvardin) fall on
// 2026 September 12, June 17 and March 21; the Republic's year 1 began on
// 1792 September 22 and its year 2 on 1793 September 22.
const FurtherCase kFurtherCases[] = {
    {ephix::CALENDAR_HEBREW, {1, 1, 2000}, 23, 10, 5760},
    {ephix::CALENDAR_ISLAMIC, {1, 1, 2000}, 24, 9, 1420},
    {ephix::CALENDAR_FRENCH_REPUBLICAN, {1, 1, 2000}, 11, 4, 208},
    {ephix::CALENDAR_PERSIAN, {1, 1, 2000}, 11, 10, 1378},
    {ephix::CALENDAR_HEBREW, {12, 9, 2026}, 1, 7, 5787},
    {ephix::CALENDAR_HEBREW, {11, 9, 2026}, 29, 6, 5786},  // 29 Elul, the day before
    {ephix::CALENDAR_ISLAMIC, {17, 6, 2026}, 1, 1, 1448},
    {ephix::CALENDAR_ISLAMIC, {16, 6, 2026}, 30, 12, 1447},  // 1447 is a leap year
    {ephix::CALENDAR_PERSIAN, {21, 3, 2026}, 1, 1, 1405},
    {ephix::CALENDAR_PERSIAN, {20, 3, 2026}, 29, 12, 1404},
    {ephix::CALENDAR_PERSIAN, {20, 3, 2025}, 30, 12, 1403},  // 1403 is a leap year
    {ephix::CALENDAR_FRENCH_REPUBLICAN, {22, 9, 1792}, 1, 1, 1},
    {ephix::CALENDAR_FRENCH_REPUBLICAN, {21, 9, 1793}, 5, 13, 1},  // the fifth complementary day
    {ephix::CALENDAR_FRENCH_REPUBLICAN, {22, 9, 1793}, 1, 1, 2},
    // Year 3 was a leap year of the Republic: six complementary days.
    {ephix::CALENDAR_FRENCH_REPUBLICAN, {22, 9, 1795}, 6, 13, 3},
    // Adar I and Adar II of the leap year 5784: 2024 February 10 and March 11
    // began them; a common year's Adar is month 12.
    {ephix::CALENDAR_HEBREW, {10, 2, 2024}, 1, ephix::HEBREW_ADAR_I, 5784},
    {ephix::CALENDAR_HEBREW, {11, 3, 2024}, 1, 13, 5784},
    {ephix::CALENDAR_HEBREW, {1, 3, 2025}, 1, 12, 5785},
};

// The split of a JD into its day and the time since 0 h, in tenths and in
// hundredths of a second: the day starts at .5, a time that rounds up to
// midnight is 0 of the next day, and a date beyond 1e12 days gives nothing.
TEST(Calendar, SplitIntoDayAndTimeOfDay) {
  struct Case {
    double jd;
    long ticks_per_day;
    long day_number, ticks;
  } cases[] = {
      {2451545.0, 864000, 2451545, 432000},  // noon
      {2451544.5, 864000, 2451545, 0},       // midnight starts the day
      // 0.008 s before midnight: the next midnight in tenths of a second,
      // the last hundredth of the day in hundredths.
      {2451545.5 - 0.008 / 86400, 864000, 2451546, 0},
      {2451545.5 - 0.008 / 86400, 8640000, 2451545, 8639999},
      {-0.75, 864000, -1, 648000},  // before day 0: 18 h of day -1
      {1e12, 864000, 1000000000000L, 432000},
  };
  for (const Case& c : cases) {
    long n = -7, k = -7;
    ASSERT_TRUE(ephix::split_julian_date(c.jd, c.ticks_per_day, &n, &k)) << c.jd;
    EXPECT_EQ(n, c.day_number) << c.jd;
    EXPECT_EQ(k, c.ticks) << c.jd;
  }
  for (double jd : {1.1e12, -1.1e12, std::nan(""), HUGE_VAL}) {
    long n = -7, k = -7;
    EXPECT_FALSE(ephix::split_julian_date(jd, 864000, &n, &k)) << jd;
    EXPECT_EQ(n, -7);
    EXPECT_EQ(k, -7);
  }
}

TEST(Calendar, FurtherCalendarsOfKnownDays) {
  for (const FurtherCase& c : kFurtherCases) {
    const long n = ephix::date_to_day_number(c.gregorian[0], c.gregorian[1], c.gregorian[2], 0);
    int day = 0, month = 0;
    long year = 0;
    ASSERT_EQ(ephix::day_number_to_date(n, c.calendar, &day, &month, &year), 0);
    EXPECT_EQ(day, c.day) << c.calendar << " " << n;
    EXPECT_EQ(month, c.month) << c.calendar << " " << n;
    EXPECT_EQ(year, c.year) << c.calendar << " " << n;
  }
}

// Day by day over four centuries every further calendar moves on by one
// day within a month, or starts a month (and then, now and then, a year) at
// day 1, with months of the calendar's lengths.
TEST(Calendar, FurtherCalendarsStepByOneDay) {
  const int max_length[] = {0, 0, 30, 30, 30, 31};
  for (int calendar = 2; calendar <= 5; ++calendar) {
    int last_day = 0, last_month = 0;
    long last_year = 0;
    for (long n = 2300000; n < 2450000; ++n) {
      int day = 0, month = 0;
      long year = 0;
      ASSERT_EQ(ephix::day_number_to_date(n, calendar, &day, &month, &year), 0);
      ASSERT_LE(day, max_length[calendar]) << calendar << " " << n;
      if (last_day != 0 && day != last_day + 1) {
        ASSERT_EQ(day, 1) << calendar << " " << n;
        ASSERT_GE(last_day, calendar == 4 && last_month == 13 ? 5 : 29) << calendar << " " << n;
        if (year != last_year) ASSERT_EQ(year, last_year + 1) << calendar << " " << n;
        else ASSERT_NE(month, last_month) << calendar << " " << n;
      } else if (last_day != 0) {
        ASSERT_EQ(month, last_month);
        ASSERT_EQ(year, last_year);
      }
      last_day = day;
      last_month = month;
      last_year = year;
    }
  }
}

TEST(Calendar, PersianBeforeItsEpochAndUnknownCalendarsGiveNothing) {
  int day = 9, month = 9;
  long year = 9;
  EXPECT_EQ(ephix::day_number_to_date(1948319, ephix::CALENDAR_PERSIAN, &day, &month, &year), -1);
  EXPECT_EQ(day, 0);
  EXPECT_EQ(ephix::day_number_to_date(1948320, ephix::CALENDAR_PERSIAN, &day, &month, &year), 0);
  EXPECT_EQ(day, 1);
  EXPECT_EQ(year, 1);
  EXPECT_EQ(ephix::day_number_to_date(2451545, 7, &day, &month, &year), -1);
  EXPECT_EQ(month, 0);
}

TEST(Calendar, WeekdaysOfKnownDays) {
  // Day numbers of days whose weekday is known (0 Sunday .. 6 Saturday);
  // JD 0 was a Monday, and the days before it keep the count.
  const struct {
    long n;
    int weekday;
  } kCases[] = {{2451545, 6}, {2299161, 5}, {2461400, 5}, {0, 1}, {-1, 0}, {-6, 2}, {-7, 1}};
  for (const auto& c : kCases) EXPECT_EQ(ephix::day_number_weekday(c.n), c.weekday) << c.n;
}

// A small table: running years 4636 (12 months, from 1999 February 16) and
// 4637 (13 months with a leap fifth place).
constexpr char kSmallTable[] =
    "ZORVA CHINESE CALENDAR 1\r\n"
    "4636 2451226 0 010101011010\r\n"
    "4637 2451580 5 1010100101011\n";

TEST(ChineseCalendar, ConvertsWithinTheTableAndRemembersTheLeapPlace) {
  ASSERT_EQ(ephix::load_chinese_calendar(kSmallTable), 0);
  EXPECT_EQ(ephix::chinese_leap_month(), 0);
  long first = 0, end = 0;
  ephix::chinese_table_span(&first, &end);
  EXPECT_EQ(first, 2451226);
  int day = 0, month = 0;
  long year = 0;
  // 2451545: 319 days into 4636: months 29,30,29,30,29,30,29,30,30,29,30 = 325 > 319.
  ASSERT_EQ(ephix::day_number_to_date(2451545, 6, &day, &month, &year), 0);
  EXPECT_EQ(year, 4636);
  EXPECT_EQ(month, 11);
  EXPECT_EQ(day, 319 - 295 + 1);
  EXPECT_EQ(ephix::chinese_leap_month(), 0);
  ASSERT_EQ(ephix::day_number_to_date(2451580 + 30 + 29 + 30 + 29, 6, &day, &month, &year), 0);
  EXPECT_EQ(month, 5);
  EXPECT_EQ(day, 1);
  EXPECT_EQ(year, 4637);
  EXPECT_EQ(ephix::chinese_leap_month(), 5);
  EXPECT_EQ(ephix::day_number_to_date(first - 1, 6, &day, &month, &year), -1);
  EXPECT_EQ(ephix::day_number_to_date(end, 6, &day, &month, &year), -1);
  ASSERT_EQ(ephix::day_number_to_date(end - 1, 6, &day, &month, &year), 0);
  EXPECT_EQ(month, 13);
  EXPECT_EQ(day, 30);
}

// A table that is taken answers for every day it holds, wherever it lies
// (the year limit of the computed calendars does not apply to a table):
// found by fuzzing with a year of day numbers in the 170,000s.
TEST(ChineseCalendar, MonthNumbersAroundTheLeapMonthAndTheYearsOfTheCycle) {
  // Places of a year whose fifth place is its leap month (the leap fourth
  // month), and of a year without one.
  const struct {
    int place, leap_place, number;
    bool leap;
  } kMonths[] = {{4, 5, 4, false}, {5, 5, 4, true}, {6, 5, 5, false}, {13, 5, 12, false}, {12, 0, 12, false},
                 {1, 0, 1, false}};
  for (const auto& c : kMonths) {
    bool leap = !c.leap;
    EXPECT_EQ(ephix::chinese_month_number(c.place, c.leap_place, &leap), c.number) << c.place << " " << c.leap_place;
    EXPECT_EQ(leap, c.leap) << c.place << " " << c.leap_place;
  }
  // 1984 (jia-zi) begins cycle 78, 1999 is ji-mao, 2000 geng-chen; the
  // years before the first cycle count back from it.
  const struct {
    long year;
    int stem, branch;
  } kYears[] = {{4621, 0, 0}, {4636, 5, 3}, {4637, 6, 4}, {4680, 9, 11}, {1, 0, 0}, {0, 9, 11}, {-11, 8, 0}};
  for (const auto& c : kYears) {
    int stem = -1, branch = -1;
    ephix::chinese_year_stem_branch(c.year, &stem, &branch);
    EXPECT_EQ(stem, c.stem) << c.year;
    EXPECT_EQ(branch, c.branch) << c.year;
  }
}

TEST(ChineseCalendar, ATableFarFromTodayAnswersForItsDays) {
  ASSERT_EQ(ephix::load_chinese_calendar("ZORVA CHINESE CALENDAR 1\r\n465 62361026 0 010101011010\r\n"), 0);
  int day = 0, month = 0;
  long year = 0;
  ASSERT_EQ(ephix::day_number_to_date(62361026, 6, &day, &month, &year), 0);
  EXPECT_EQ(year, 465);
  EXPECT_EQ(month, 1);
  EXPECT_EQ(day, 1);
  EXPECT_EQ(ephix::day_number_to_date(62361025, 6, &day, &month, &year), -1);
  ASSERT_EQ(ephix::load_chinese_calendar(kSmallTable), 0);
}

TEST(ChineseCalendar, WriterAndReaderAgree) {
  ephix::ChineseYear years[2] = {{4636, 2451226, 0, 12, {29, 30, 29, 30, 29, 30, 29, 30, 30, 29, 30, 29}},
                                 {4637, 2451580, 5, 13, {30, 29, 30, 29, 30, 29, 29, 30, 29, 30, 29, 30, 30}}};
  const std::string text = ephix::chinese_table_text(years, 2);
  ASSERT_EQ(ephix::load_chinese_calendar(text.c_str()), 0);
  EXPECT_EQ(text, std::string(kSmallTable).replace(std::string(kSmallTable).rfind('\n'), 1, "\r\n"));
}

TEST(ChineseCalendar, DamagedTablesAreRefusedWhole) {
  const char* bad[] = {
      "",
      "ZORVA CHINESE CALENDAR 2\r\n4636 2451226 0 010101011010\r\n",
      "ZORVA CHINESE CALENDAR 1\r\n",
      "ZORVA CHINESE CALENDAR 1\r\n4636 2451226 0 01010101101\r\n",      // 11 months
      "ZORVA CHINESE CALENDAR 1\r\n4636 2451226 5 010101011010\r\n",     // leap place, 12 months
      "ZORVA CHINESE CALENDAR 1\r\n4636 2451226 0 0101010110101\r\n",    // 13 months, no leap
      "ZORVA CHINESE CALENDAR 1\r\n4636 2451226 1 0101010110101\r\n",    // leap place 1
      "ZORVA CHINESE CALENDAR 1\r\n4636 2451226 0 010101011010\r\n4637 2451581 0 010101011010\r\n",  // gap
      "ZORVA CHINESE CALENDAR 1\r\n4636 2451226 0 010101011010\r\n4638 2451580 0 010101011010\r\n",  // year
      "ZORVA CHINESE CALENDAR 1\r\n4636 2451226 0 010101011012\r\n",
      "ZORVA CHINESE CALENDAR 1\r\n4636 99999999999999999999 0 010101011010\r\n",
      "ZORVA CHINESE CALENDAR 1\r\n4636 2451226 0 010101011010 x\r\n",
      "ZORVA CHINESE CALENDAR 1\r\n4636\r\n",
  };
  for (const char* text : bad) {
    ASSERT_EQ(ephix::load_chinese_calendar(kSmallTable), 0);
    EXPECT_EQ(ephix::load_chinese_calendar(text), -1) << text;
    int day = 9, month = 9;
    long year = 9;
    EXPECT_EQ(ephix::day_number_to_date(2451545, 6, &day, &month, &year), -1) << text;
  }
  EXPECT_EQ(ephix::load_chinese_calendar(nullptr), -1);
}

// The shipped table against the published calendar: the new years of 1899,
// 1900, 2026, 2027 and 2030, the leap months that began on 2020 May 23
// (after month 4) and 2025 July 25 (after month 6), 1900 January 1, the
// first day of month 12 of the year before, and 2000 January 1, which was
// day 25 of month 11 of year 16 of cycle 78.
TEST(ChineseCalendar, ShippedTableAgreesWithThePublishedCalendar) {
  const std::string text = testing_support::read_file(ZORVA_CHINESE_TABLE);
  ASSERT_EQ(ephix::load_chinese_calendar(text.c_str()), 0);
  struct {
    int gregorian[3];
    int day, month, leap_place;
  } cases[] = {
      {{10, 2, 1899}, 1, 1, 0},   {{1, 1, 1900}, 1, 12, 0},   {{30, 1, 1900}, 30, 12, 0},
      {{31, 1, 1900}, 1, 1, 9},   {{17, 2, 2026}, 1, 1, 0},   {{16, 2, 2026}, 29, 13, 7},
      {{6, 2, 2027}, 1, 1, 0},    {{3, 2, 2030}, 1, 1, 0},    {{23, 5, 2020}, 1, 5, 5},
      {{22, 5, 2020}, 30, 4, 5},  {{21, 6, 2020}, 1, 6, 5},   {{25, 7, 2025}, 1, 7, 7},
      {{1, 1, 2000}, 25, 11, 0},
  };
  for (const auto& c : cases) {
    const long n = ephix::date_to_day_number(c.gregorian[0], c.gregorian[1], c.gregorian[2], 0);
    int day = 0, month = 0;
    long year = 0;
    ASSERT_EQ(ephix::day_number_to_date(n, ephix::CALENDAR_CHINESE, &day, &month, &year), 0) << n;
    EXPECT_EQ(day, c.day) << n;
    EXPECT_EQ(month, c.month) << n;
    EXPECT_EQ(ephix::chinese_leap_month(), c.leap_place) << n;
  }
  int day = 0, month = 0;
  long year = 0;
  ephix::day_number_to_date(2451545, ephix::CALENDAR_CHINESE, &day, &month, &year);
  EXPECT_EQ((year - 1) / 60 + 1, 78);
  EXPECT_EQ((year - 1) % 60 + 1, 16);
  long first = 0, end = 0;
  ephix::chinese_table_span(&first, &end);
  EXPECT_EQ(first, ephix::date_to_day_number(10, 2, 1899, 0));
  ephix::day_number_to_date(end - 1, ephix::CALENDAR_GREGORIAN, &day, &month, &year);
  EXPECT_EQ(year, 2101);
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
