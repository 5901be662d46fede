// Angle, date and value text.  The expected texts are worked by hand from
// the format rules; Julian dates are counted in days from JD 2451545.0
// (2000 January 1, 12h UT, Meeus, Astronomical Algorithms, ch. 7).
#include "engine/text/text_formats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "engine/files/data_files.h"
#include "engine/text/language_texts.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "tests/support/temp_dir.h"

namespace {

// Precisions go to the formatters in radians, so a second of right ascension needs its own unit:
// 24 hours make the circle, so one second is 15 arcseconds.
constexpr double kSecondOfTime = angles::RADIANS_PER_HOUR / 3600.0;

// A working folder of its own and the English texts of the program's data
// tree; the letters north, east, west, south.
class TextFormatTest : public ::testing::Test {
 protected:
  // The language letter and the hemisphere letters are globals that tests overwrite, so they are
  // set here before each test and again in TearDown; otherwise one test's letters would leak into
  // the next. The letters are picked by position: index 0 north, 1 east, 2 west, 3 south. The
  // working folder is switched first, so the calls after it already run inside the test's own
  // folder.
  void SetUp() override {
    here_ = std::make_unique<testing_support::ScopedCurrentDir>(work_.path());
    set_data_dir_list("");
    get_text_ptr(-1);
    LANGUAGE_LETTER = 'e';
    OEM_TEXT_FLAG = 1;
    std::strcpy(HEMISPHERE_LETTERS, "NEWS");
  }
  void TearDown() override {
    get_text_ptr(-1);
    LANGUAGE_LETTER = 'e';
    std::strcpy(HEMISPHERE_LETTERS, "NEWS");
  }
  // Declared before here_ on purpose: members are destroyed in reverse order, so the directory
  // guard goes first, while the folder it was given still exists.
  testing_support::TempDir work_;
  std::unique_ptr<testing_support::ScopedCurrentDir> here_;
};

// One call of format_angle: the angle is in degrees but the precision in radians, and flags joins
// a style with option bits such as ANGLE_SIGNED.
struct AngleCase {
  double degrees;
  int flags;
  double precision;
  const char* text;
};

// A table of UT1 - UTC that ends on 2005 December 31 (MJD 53735): from the
// next day on the information text says the value is a guess.
TEST_F(TextFormatTest, UT1ExtrapolatedNamesTheTablesLastDay) {
  // The second line gives the first day and the number of values, so two values from 53734 reach
  // MJD 53735. That day ends at MJD 53736, which is JD 53735 + 2400001.5, the first moment that
  // counts as extrapolated. The check just before it lies 0.001 day, or 86.4 seconds, earlier.
  const std::string table = "ZORVA UT1-UTC 1\r\n53734 2\r\n-6610 -6617\r\n";
  ASSERT_EQ(ephix::load_ut1_table(table.data(), table.size()), 0);
  std::string text = "untouched";
  EXPECT_FALSE(ut1_extrapolated_text(53735.0 + 2400001.5 - 0.001, &text));
  EXPECT_EQ(text, "untouched");
  ASSERT_TRUE(ut1_extrapolated_text(53735.0 + 2400001.5, &text));
  EXPECT_EQ(text, "UT1-UTC extrapolated after 2005-12-31: directions may be off by tens of arcseconds\n");
  // The table is shared state. With it cleared, even a much later date is not reported as
  // extrapolated, and later tests do not see this table.
  ephix::clear_ut1_table();
  EXPECT_FALSE(ut1_extrapolated_text(2461000.5, &text));
}

// The precision decides how many digits appear, mostly one finer than asked: 0.1 degree gives two
// decimals of a degree, 0.01 arcminute three decimals of a minute. A coarse precision also drops
// whole fields, so 0.1 degree in the seconds style stops at minutes. The two last cases mark the
// line between carrying and cutting: 29.9999999 is 0.00036 arcsecond short of 30 and becomes 30,
// while 29.99999 is 0.036 short and stays at 59 seconds.
TEST_F(TextFormatTest, FormatAngle) {
  const AngleCase cases[] = {
      {12.5, ANGLE_DECIMAL, 0.1 * angles::RADIANS_PER_DEGREE, "N12.50 deg"},
      {-12.5, ANGLE_DECIMAL | ANGLE_SIGNED, 0.1 * angles::RADIANS_PER_DEGREE, "-12.50 deg"},
      {12.5, ANGLE_SIGNED, 0.1 * angles::RADIANS_PER_DEGREE, "+12.50 deg"},
      // One arcminute asks for three steps: whole seconds.
      {12.5, ANGLE_SECONDS, angles::RADIANS_PER_ARCMINUTE, "N12 30' 00\""},
      // One arcsecond asks for five: one decimal of the second.
      {12.5125, ANGLE_SECONDS, angles::RADIANS_PER_ARCSECOND, "N12 30' 45.0\""},
      {12.5125, 3, 0.01 * angles::RADIANS_PER_ARCSECOND, "N12 30' 45.000\""},
      {-45.0 - 1.0 / 7200.0, ANGLE_SECONDS, 0.1 * angles::RADIANS_PER_ARCSECOND, "S45 00' 00.50\""},
      {7.25, ANGLE_MINUTES, angles::RADIANS_PER_ARCMINUTE, "N 7 15.0'"},
      {7.25, ANGLE_MINUTES | ANGLE_LEADING_ZEROS, angles::RADIANS_PER_ARCMINUTE, "N07 15.0'"},
      {7.25, ANGLE_MINUTES, 0.1 * angles::RADIANS_PER_DEGREE, "N 7 15'"},
      {7.25, ANGLE_SECONDS, 0.1 * angles::RADIANS_PER_DEGREE, "N 7 15'"},
      {7.2525, ANGLE_MINUTES, 0.01 * angles::RADIANS_PER_ARCMINUTE, "N 7 15.150'"},
      {7.2525, ANGLE_MINUTES, 0.001 * angles::RADIANS_PER_ARCMINUTE, "N 7 15.1500'"},
      // Five degrees or more: whole degrees in every style.
      {3.7, ANGLE_DECIMAL, 5 * angles::RADIANS_PER_DEGREE, "N 4 deg"},
      {3.7, ANGLE_MINUTES, 5 * angles::RADIANS_PER_DEGREE, "N 4 deg"},
      {3.7, ANGLE_SECONDS, 10 * angles::RADIANS_PER_DEGREE, "N 4 deg"},
      {-0.5, ANGLE_SECONDS | ANGLE_NO_UNITS, angles::RADIANS_PER_ARCMINUTE, "S 0 30 00"},
      {-0.5, ANGLE_DECIMAL | ANGLE_NO_UNITS | ANGLE_LEADING_ZEROS, 0.1 * angles::RADIANS_PER_DEGREE, "S00.50"},
      // Rounding carries into the minutes and degrees.
      {29.9999999, ANGLE_SECONDS, angles::RADIANS_PER_ARCMINUTE, "N30 00' 00\""},
      // Seconds are cut, not rounded, to the steps shown.
      {29.99999, ANGLE_SECONDS, angles::RADIANS_PER_ARCMINUTE, "N29 59' 59\""},
  };
  for (const AngleCase& c : cases) {
    char text[40];
    EXPECT_EQ(format_angle(text, sizeof text, c.degrees, c.flags, c.precision), 0);
    EXPECT_STREQ(text, c.text) << c.degrees << " flags " << c.flags;
  }
}

// The sign of the angle shows only as the letter, here the one at index 3. A precision of one
// degree still keeps one decimal, and the degrees are padded to two places.
TEST_F(TextFormatTest, FormatAngleTakesTheLanguagesLetters) {
  std::strcpy(HEMISPHERE_LETTERS, "NOWS");
  char text[40];
  format_angle(text, sizeof text, -1.0, ANGLE_DECIMAL, angles::RADIANS_PER_DEGREE);
  EXPECT_STREQ(text, "S 1.0 deg");
}

// Degrees are positive to the north and east. In flags the values 0 to 3 choose letters or signs,
// and the style number sits above them, shifted by two bits: 2 << 2 is letters with seconds.
struct LatLonCase {
  double degrees;
  int flags;
  double precision;
  int is_latitude;
  const char* text;
};

// Longitudes are padded to three places and latitudes to two, hence "E 12" beside "S33". Mode 1
// turns the sign of a longitude round: 12.5 east prints as minus 12.50, and -122.5 as plus.
TEST_F(TextFormatTest, FormatLatLon) {
  const LatLonCase cases[] = {
      // Longitude 0 is not east: it carries the west letter.
      {0.0, 0, angles::RADIANS_PER_DEGREE, 0, "W  0.0 deg"},
      {12.5, 2 << 2, angles::RADIANS_PER_ARCMINUTE, 0, "E 12 30' 00\""},
      {-122.5, 1 << 2, angles::RADIANS_PER_ARCMINUTE, 0, "W122 30.0'"},
      // Mode 1: signs, west positive.
      {12.5, 1, 0.1 * angles::RADIANS_PER_DEGREE, 0, "- 12.50 deg"},
      {-122.5, 1, 0.1 * angles::RADIANS_PER_DEGREE, 0, "+122.50 deg"},
      {-33.25, 1 << 2, angles::RADIANS_PER_ARCMINUTE, 1, "S33 15.0'"},
      {45.0, 2, angles::RADIANS_PER_DEGREE, 1, "+45.0 deg"},
      {45.0, 0, angles::RADIANS_PER_DEGREE, 1, "N45.0 deg"},
      // Mode 3: letters, and a longitude keeps the north/south one.
      {12.5, 3, angles::RADIANS_PER_DEGREE, 0, "N 12.5 deg"},
  };
  for (const LatLonCase& c : cases) {
    char text[40];
    EXPECT_EQ(format_lat_lon(text, sizeof text, c.degrees, c.flags, c.precision, c.is_latitude), 0);
    EXPECT_STREQ(text, c.text) << c.degrees << " flags " << c.flags;
    // The width switch is a global, so it must be back at 0 after a longitude as well as a
    // latitude; left set, it would carry over into later formatting calls.
    EXPECT_EQ(THREE_DIGIT_DEGREES, 0);
  }
}

// The right ascension is the stored value negated, taken into 0 to 360 degrees and divided by 15:
// -187.5 gives 187.5 and so 12.5 hours.
struct RaCase {
  double stored_degrees;  // the chart's reversed RA
  int flags;
  double precision;
  const char* text;
};

// One degree is 240 seconds of time, so the 0.0635416667 degree beyond 187.5 is the 15.25 seconds
// expected. Both values next to a full circle stand for 23h59m59.9999976s, which must round to 0h
// and not print as 24h. RA_DECIMAL_HOURS wins over a style given with it, and with no style at all
// the text is in degrees.
TEST_F(TextFormatTest, FormatRa) {
  const int hm = 1 << RA_STYLE_SHIFT;
  const int hms = 2 << RA_STYLE_SHIFT;
  const RaCase cases[] = {
      // A stored 0 with fewer than two steps: blank, 0, h, 00, m.
      {0.0, hm, angles::RADIANS_PER_HOUR, " 0h00m"},
      {0.0, hm | RA_LEADING_ZERO, angles::RADIANS_PER_HOUR, "00h00m"},
      // A value that rounds up to 24 h is 0 h.
      {-359.99999999, hms, kSecondOfTime, " 0h00m00.0s"},
      {0.00000001, hms, kSecondOfTime, " 0h00m00.0s"},
      // Ten seconds of time ask for four steps: whole seconds.
      {-187.5, hms, 10 * kSecondOfTime, "12h30m00s"},
      {-187.5635416666667, hms, 0.1 * kSecondOfTime, "12h30m15.25s"},
      {-187.5635416666667, 3 << RA_STYLE_SHIFT, 0.001 * kSecondOfTime, "12h30m15.2500s"},
      {-76.875, hm, 0.1 * angles::RADIANS_PER_HOUR / 60.0, " 5h07.500m"},
      {-76.875, hm | RA_LEADING_ZERO, angles::RADIANS_PER_HOUR, "05h07m"},
      {-76.875, hm | RA_NO_UNITS, angles::RADIANS_PER_HOUR, " 5 07"},
      {-187.5, RA_DECIMAL_HOURS, 0.01 * angles::RADIANS_PER_HOUR, "12.5000h"},
      {-187.5, RA_DECIMAL_HOURS | hms, 0.01 * angles::RADIANS_PER_HOUR, "12.5000h"},
      {-187.5, 0, 0.01 * angles::RADIANS_PER_DEGREE, "187.5000 deg"},
      {-5.0, RA_LEADING_ZERO, 10 * angles::RADIANS_PER_DEGREE, "005.0 deg"},
      // The stored value is reversed: a stored 90 degrees is 18 h.
      {90.0, hms, kSecondOfTime, "18h00m00.0s"},
  };
  for (const RaCase& c : cases) {
    char text[40];
    EXPECT_EQ(format_ra(text, sizeof text, c.stored_degrees, c.flags, c.precision), 0);
    EXPECT_STREQ(text, c.text) << c.stored_degrees << " flags " << c.flags;
  }
}

// A mark inside the text becomes one space, so the digits keep their columns, but a mark in the
// last place is dropped: "5.0 deg" loses its g and keeps three spaces. Text that ends in a digit
// stays as it is.
TEST_F(TextFormatTest, BlankUnitMarks) {
  const std::pair<const char*, const char*> cases[] = {
      {"12h30m15s", "12 30 15"}, {"12 30' 15\"", "12 30  15"}, {"5.0 deg", "5.0   "}, {"N12", "N12"}, {"", ""},
  };
  for (const auto& [in, out] : cases) {
    char text[32];
    // The marks are blanked in place, so the call needs a writable copy and not the literal.
    std::strcpy(text, in);
    blank_unit_marks(text);
    EXPECT_STREQ(text, out) << in;
  }
}

// With is_dec 0 the value is in hours, and a number marked as degrees is divided by 15, so
// "187.5d" gives 12.5. The style holds the fields found (0 decimal, 1 minutes, 2 seconds), plus 4
// for a typed sign and 8 for a leading zero.
struct ParseAngleCase {
  const char* text;
  int is_dec;
  int result;
  double value;
  int style;
};

// Result 1 does not mean that nothing was read: the value so far is still handed back. Once a unit
// mark is used, the last number needs one too. "12d30" therefore fails with 12.5 and style 0, and
// "12d30'15" fails with the seconds counted in but style 1, the last field that was closed. Spaces
// alone may separate the fields.
TEST_F(TextFormatTest, ParseAngleText) {
  const ParseAngleCase cases[] = {
      {"12 30 0", 0, 0, 12.5, 2},
      {"187.5d", 0, 0, 12.5, 0},
      {"187.5 deg", 0, 0, 12.5, 0},
      {"5h", 0, 0, 5.0, 0},
      {"5x", 0, 1, 5.0, 0},
      {"12h30m15s", 0, 0, 12.0 + 30.0 / 60 + 15.0 / 3600, 2},
      {"05h30m", 0, 0, 5.5, 1 | 8},
      {"5h30", 0, 1, 5.5, 0},
      {"12.25", 0, 0, 12.25, 0},
      {"-05 30' 00\"", 1, 0, -5.5, 2 | 4 | 8},
      {"S12d30'", 1, 0, -12.5, 1},
      {"s12d30'", 1, 0, -12.5, 1},
      {"N45 30 15", 1, 0, 45.0 + 30.0 / 60 + 15.0 / 3600, 2},
      {"+12.25", 1, 0, 12.25, 4},
      {"12 deg", 1, 0, 12.0, 0},
      {"12 d 30'", 1, 0, 12.5, 1},
      {"12d30", 1, 1, 12.5, 0},
      {"12x", 1, 1, 12.0, 0},
      {"12d30'15", 1, 1, 12.0 + 30.0 / 60 + 15.0 / 3600, 1},
  };
  for (const ParseAngleCase& c : cases) {
    // Start values that no case expects, so an output the parser fails to write shows up as a
    // mismatch.
    double value = -99.0;
    int style = -1;
    EXPECT_EQ(parse_angle_text(c.text, c.is_dec, &value, &style), c.result) << c.text;
    EXPECT_NEAR(value, c.value, 1e-12) << c.text;
    EXPECT_EQ(style, c.style) << c.text;
  }
}

// Without a number, or with this run of 40 digits, the caller's value stays untouched, unlike the
// partial readings above. The style pointer may be null.
TEST_F(TextFormatTest, ParseAngleTextWithoutANumberOrTooLong) {
  for (const char* text : {"", "deg", "h", "0123456789012345678901234567890123456789"}) {
    double value = -99.0;
    EXPECT_EQ(parse_angle_text(text, 1, &value, nullptr), 1) << text;
    EXPECT_EQ(parse_angle_text(text, 0, &value, nullptr), 1) << text;
    EXPECT_EQ(value, -99.0) << text;
  }
}

// Exactly three plain numbers are wanted, with blanks allowed at both ends. Fewer, more, or a unit
// letter give -1 and leave the value alone.
TEST_F(TextFormatTest, ParseDms) {
  double value = -1.0;
  EXPECT_EQ(parse_dms(" 1 2 3 ", &value), 0);
  EXPECT_DOUBLE_EQ(value, 1.0 + 2.0 / 60 + 3.0 / 3600);
  for (const char* text : {"1 2", "1 2 3 4", "1 2 x", "1d 2 3", ""}) {
    value = -1.0;
    EXPECT_EQ(parse_dms(text, &value), -1) << text;
    EXPECT_EQ(value, -1.0) << text;
  }
}

// Status 0 is a good reading, -1 a missing letter or one of the wrong axis, 1 a letter with no
// number, and 2 a number beyond the axis's range.
struct LatLonParseCase {
  const char* text;
  int is_latitude;
  int status;
  double value;
};

// South and west come back negative. An out-of-range number is still returned beside status 2, as
// with 95 for "N95", so callers have to look at the status; the other failures return 0, which is
// also a valid coordinate.
TEST_F(TextFormatTest, ParseLatLon) {
  const LatLonParseCase cases[] = {
      {"N45d30'", 1, 0, 45.5},
      {"n45d30'", 1, 0, 45.5},
      {"S12 30", 1, 0, -12.5},
      {"N10d20'30\"", 1, 0, 10.0 + 20.0 / 60 + 30.0 / 3600},
      {"45", 1, -1, 0.0},
      {"E45", 1, -1, 0.0},
      {"N", 1, 1, 0.0},
      {"N95", 1, 2, 95.0},
      {"W122d25'", 0, 0, -122.0 - 25.0 / 60},
      {"E8.5", 0, 0, 8.5},
      {"E200", 0, 2, 200.0},
      {"N8", 0, -1, 0.0},
  };
  for (const LatLonParseCase& c : cases) {
    int status = 99;
    EXPECT_NEAR(parse_lat_lon(c.text, &status, c.is_latitude), c.value, 1e-12) << c.text;
    EXPECT_EQ(status, c.status) << c.text;
  }
}

// Letters are matched against the global at the time of the call: with O in the east position, E
// is refused until the language letter is 'd'.
TEST_F(TextFormatTest, ParseLatLonTakesTheLanguagesLetters) {
  std::strcpy(HEMISPHERE_LETTERS, "NOWS");
  int status = 99;
  EXPECT_EQ(parse_lat_lon("O10", &status, 0), 10.0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(parse_lat_lon("E10", &status, 0), 0.0);
  EXPECT_EQ(status, -1);
  // In German an east longitude may be typed with E too.
  LANGUAGE_LETTER = 'd';
  EXPECT_EQ(parse_lat_lon("E10", &status, 0), 10.0);
  EXPECT_EQ(status, 0);
}

// A Julian day begins at noon, so .25 is 18:00 and a date without a time keeps that hour. March 15
// is 74 days after January 1: 2451544.5 + 74 + 0.75 = 2451619.25. In an offset, m means minutes in
// either case, a bare number means days, and a year is 365.25 days. A result of 0.0 means the text
// was not understood.
TEST_F(TextFormatTest, ParseDateTextForms) {
  const double now = 2451545.25;  // 2000 January 1, 18:00
  const struct {
    const char* text;
    double jd;
  } cases[] = {
      {"J2451000.5", 2451000.5},
      {"j2451000.5", 2451000.5},
      {"+2h", now + 1.0 / 12},
      {"-1w", now - 7.0},
      {"+3", now + 3.0},
      {"+2D", now + 2.0},
      {"+30m", now + 30.0 / 1440},
      {"+30M", now + 30.0 / 1440},
      {"-10s", now - 10.0 / 86400},
      {"+1y", now + 365.25},
      // Day and month: the current year and time of day.
      {"15.3", 2451619.25},
      {"15/3", 2451619.25},
      {"15/3/2001", 2451984.25},
      {"15/3/2001 20:30", 2451983.5 + 20.5 / 24},
      {"15.3.2001 6:15:30", 2451983.5 + (6.0 + 15.0 / 60 + 30.0 / 3600) / 24},
      {"15.3 7", 2451618.5 + 7.0 / 24},
      // Year, month and day (and a time of day).
      {"2001-03-15", 2451984.25},
      {"2001-03-15 20:30", 2451983.5 + 20.5 / 24},
      {"2001-03-15T06:15:30", 2451983.5 + (6.0 + 15.0 / 60 + 30.0 / 3600) / 24},
      {"2001-03", 0.0},
      // A time of day on the current date.
      {"20:15", 2451544.5 + 20.25 / 24},
      {"20:15:30", 2451544.5 + (20.25 + 30.0 / 3600) / 24},
      // None of the forms.
      {"2001", 0.0},
      {"15x3", 0.0},
      {"x", 0.0},
      {"+", 0.0},
      {"", 0.0},
  };
  for (const auto& c : cases) EXPECT_NEAR(parse_date_text(now, c.text), c.jd, 2e-6) << c.text;
}

// A date is taken only as typed and only when the chart can keep it: a
// field out of its range is named, not counted on into another date, and
// a negative year is that year.
TEST_F(TextFormatTest, ReadDateTextNamesTheFieldOutOfRange) {
  const double now = 2451545.25;
  using F = DateTextFault;
  const struct {
    const char* text;
    F fault;
    double jd;
  } cases[] = {
      // -500 January 1, 0 h, proleptic Gregorian: 2500 years before 2000
      // January 1 (2451544.5) are 6 x 146097 + 36524 days; the time of day
      // of now (18 h) stays.
      {"-500-01-01", F::NONE, 2451544.5 - 913106.0 + 0.75},
      {"-500-01-01 06:00", F::NONE, 2451544.5 - 913106.0 + 0.25},
      {"2024-02-29 12:00", F::NONE, 2460370.0},
      {"-5", F::NONE, now - 5.0},
      {"2026-13-45 10:00", F::MONTH, 0},
      {"15.13", F::MONTH, 0},
      {"2026-00-10", F::MONTH, 0},
      {"2026-02-29", F::DAY, 0},
      {"31.4.2026", F::DAY, 0},
      {"2026-01-00", F::DAY, 0},
      {"25:99", F::HOUR, 0},
      {"2026-12-24 24:00", F::HOUR, 0},
      {"10:60", F::MINUTE, 0},
      {"10:30:60", F::SECOND, 0},
      {"10:30:nan", F::SECOND, 0},
      {"J1e300", F::RANGE, 0},
      {"Jinf", F::RANGE, 0},
      {"+1e300", F::RANGE, 0},
      {"1000000001-01-01", F::RANGE, 0},
      {"-99999999999999999999-01-01", F::RANGE, 0},
      {"Jx", F::FORM, 0},
      {"20:15xyz", F::FORM, 0},
      {"2026-12-24 x", F::FORM, 0},
      {"abc", F::FORM, 0},
  };
  for (const auto& c : cases) {
    double jd = -1.0;
    EXPECT_EQ(read_date_text(now, c.text, &jd), c.fault) << c.text;
    if (c.fault == F::NONE) {
      EXPECT_NEAR(jd, c.jd, 2e-6) << c.text;
    } else {
      EXPECT_EQ(jd, -1.0) << c.text << ": nothing is given back";
      // Both readers must agree: whatever is refused with a fault here gives 0.0 there, and each
      // fault has a message of its own to show, with a number other than 0.
      EXPECT_EQ(parse_date_text(now, c.text), 0.0) << c.text;
      EXPECT_NE(date_text_fault_text(c.fault), 0) << c.text;
    }
  }
}

// The integer counts units of the last decimal, so 5 with three decimals is 0.005. Zero decimals
// still print one. -7 with one decimal guards the sign, which would be lost if it were taken from
// the whole part, since -7 / 10 is 0.
TEST_F(TextFormatTest, FormatFixedPoint) {
  const struct {
    long value;
    int decimals;
    const char* text;
  } cases[] = {
      {12345, 2, "123.45"}, {-12345, 2, "-123.45"}, {5, 3, "0.005"}, {5, 0, "5.0"}, {-7, 1, "-0.7"}, {0, 2, "0.00"},
  };
  for (const auto& c : cases) {
    char text[32];
    EXPECT_STREQ(format_fixed_point(text, sizeof text, c.value, c.decimals), c.text) << c.value;
  }
}

// The error keeps two significant digits and the value is rounded to the same place, even left of
// the point: with an error of 150 that place is the tens, so 1234.5 becomes 1230. The bytes C2 B1
// are the plus-minus sign in UTF-8.
TEST_F(TextFormatTest, FormatValueWithError) {
  const struct {
    double value, error;
    const char* text;
  } cases[] = {
      {12.3456, 0.5, "12.35 \xC2\xB1 0.50"}, {12.3456, 0.05, "12.346 \xC2\xB1 0.050"},
      {12.3456, 1.0, "12.3 \xC2\xB1 1.0"},   {123.4, 10.0, "123 \xC2\xB1 10"},
      {123.4, 5.0, "123.4 \xC2\xB1 5.0"},    {12.3, 50.0, "12 \xC2\xB1 50"},
      {1234.5, 150.0, "1230 \xC2\xB1 150"},  {123456.0, 1500.0, "123500 \xC2\xB1 1500"},
  };
  for (const auto& c : cases) {
    char text[48];
    format_value_with_error(text, sizeof text, c.value, c.error);
    EXPECT_STREQ(text, c.text) << c.value << " +- " << c.error;
  }
}

// A positive span has a blank where the minus would stand. Singular or plural follows the number
// as printed: 3700 seconds are 1.03 hours, shown as 1 and so "hour". 365 days already count as a
// year, although the year used is 365.25 days.
TEST_F(TextFormatTest, FormatTimeSpan) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {90.0, " 1.5 minutes"}, {2.0, " 2 seconds"},           {-0.25, "-0.25 seconds"},
      {0.0, " 0 seconds"},    {7200.0, " 2 hours"},          {5400.0, " 1.5 hours"},
      {172800.0, " 2 days"},  {-3 * 31557600.0, "-3 years"}, {31536000.0, " 1 year"},
      // One of a unit is singular.
      {3600.0, " 1 hour"},    {-86400.0, "-1 day"},          {60.0, " 1 minute"},
      {1.0, " 1 second"},     {3700.0, " 1 hour"},
  };
  for (const auto& c : cases) {
    char text[40];
    format_time_span(text, sizeof text, c.seconds);
    EXPECT_STREQ(text, c.text) << c.seconds;
  }
}

TEST_F(TextFormatTest, MakeUniqueFileName) {
  // The buffer is input as well as output: the extension of the name it holds is kept for the new
  // one. The return value is the number of names tried.
  char name[20] = "x.mar";
  EXPECT_EQ(make_unique_file_name("My Chart.old", name, sizeof name), 1);
  EXPECT_STREQ(name, "MyChart_.mar");
  work_.write("MyChart_.mar", "");
  EXPECT_EQ(make_unique_file_name("My Chart", name, sizeof name), 2);
  EXPECT_STREQ(name, "MyChart1.mar");
  work_.write("MyChart1.mar", "");
  EXPECT_EQ(make_unique_file_name("My Chart", name, sizeof name), 3);
  EXPECT_STREQ(name, "MyChart2.mar");

  // The number overwrites the end of an eight-character base. The plain name and the digits 1 to 9
  // are taken, so the eleventh try uses two digits and keeps only six letters.
  work_.write("abcdefgh.uov", "");
  for (int c = 1; c <= 9; ++c) work_.write("abcdefg" + std::to_string(c) + ".uov", "");
  std::strcpy(name, "overlay.uov");
  EXPECT_EQ(make_unique_file_name("abcdefghijk", name, sizeof name), 11);
  EXPECT_STREQ(name, "abcdef10.uov");

  // Eight characters, a dot, three more and the terminator need 13 bytes; ten are too few, so 0
  // comes back and the name is unchanged.
  char small[10] = "a.mar";
  EXPECT_EQ(make_unique_file_name("x", small, sizeof small), 0);
  EXPECT_STREQ(small, "a.mar");
}

// The table is one string of three-letter groups without separators, and a constellation's number
// is its group's position, 0 to 87. The order follows the full names (Cnc stands before CVn and
// Cap), so it is not sorted by abbreviation. Lookup ignores case and needs at least three
// characters.
TEST_F(TextFormatTest, ConstellationAbbreviations) {
  const std::string list =
      "And Ant Aps Aqr Aql Ara Ari Aur Boo Cae Cam Cnc CVn CMa CMi Cap Car Cas Cen Cep Cet Cha Cir Col Com CrA "
      "CrB Crv Crt Cru Cyg Del Dor Dra Equ Eri For Gem Gru Her Hor Hya Hyi Ind Lac Leo LMi Lep Lib Lup Lyn Lyr "
      "Men Mic Mon Mus Nor Oct Oph Ori Pav Peg Per Phe Pic Psc PsA Pup Pyx Ret Sge Sgr Sco Scl Sct Ser Sex Tau "
      "Tel Tri TrA Tuc UMa UMi Vel Vir Vol Vul";
  std::string joined;
  for (size_t i = 0; i < list.size(); i += 4) joined += list.substr(i, 3);
  EXPECT_EQ(std::string(CONSTELLATION_ABBREVS), joined);

  EXPECT_EQ(find_constellation_abbrev("And"), 0);
  EXPECT_EQ(find_constellation_abbrev("vul"), 87);
  EXPECT_EQ(find_constellation_abbrev("UMA"), 82);
  EXPECT_EQ(find_constellation_abbrev("TrA"), 80);
  EXPECT_EQ(find_constellation_abbrev("Tri"), 79);
  EXPECT_EQ(find_constellation_abbrev("Orion"), 59);  // its first three characters
  EXPECT_EQ(find_constellation_abbrev("Xyz"), -1);
  EXPECT_EQ(find_constellation_abbrev("An"), -1);
}

// The double nearest to pi/4 is not exact, hence the tolerance; the vector gives 4 + 9 + 36 = 49,
// whose root is exact.
TEST_F(TextFormatTest, TangentAndVectorLength) {
  EXPECT_NEAR(tangent(angles::PI / 4), 1.0, 1e-15);
  const double v[3] = {2.0, 3.0, 6.0};
  EXPECT_DOUBLE_EQ(vector_length(v), 7.0);
}

}  // namespace

// These cases need no language texts or folder, so the fixture is left out. Rounding must come
// before the split into fields: 59.6 seconds carry into the minute, and a time 0.00864 second
// before midnight wraps to 00:00:00 instead of showing 24:00:00.
TEST(FormatTimeOfDay, RoundsToTheSecondAndWrapsAtMidnight) {
  const struct {
    double jd;
    const char* text;
  } cases[] = {
      {2451545.0, "12:00:00"},
      {2451544.5, "00:00:00"},
      {2451545.4999999, "00:00:00"},  // rounds up to the day's end
      {2451545.0 + 1.0 / 86400 * 0.49, "12:00:00"},
      {2451545.0 + 1.0 / 86400 * 0.5, "12:00:01"},  // half a second rounds up
      {2451545.25 + 1.0 / 86400 * 59.6, "18:01:00"},
      {-0.25, "06:00:00"},  // a negative date counts from its own midnight
  };
  for (const auto& c : cases) {
    char text[16];
    format_time_of_day(c.jd, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.jd;
  }
  // A buffer that is too short gets the text cut to fit, here three characters and the terminator.
  char small[4];
  format_time_of_day(2451545.0, small, sizeof small);
  EXPECT_STREQ(small, "12:");
}
