// The object search on small files of the catalogue formats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "catalogues/search/object_search.h"
#include "catalogues/stars/variable_designations.h"
#include "engine/chart/chart.h"
#include "engine/files/data_files.h"
#include "engine/services/moving_bodies.h"
#include "engine/text/language_texts.h"
#include "engine/text/object_names.h"
#include "engine/text/text_formats.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "tests/engine/chart_fixture.h"

namespace {

// Checks how typed text becomes a sky position, first through the plain text parsers and then
// through searches that read catalogue files. The fixture gives its tests a new chart and a "text"
// folder; a test that needs a catalogue writes a small one in that format and then searches it.
// Places come back in radians as a pair, with right ascension usually stored reversed as 2π minus
// the angle, so many expectations undo that before comparing. A search called without an output
// array moves the chart itself, and the result is then read from the chart's fields.
constexpr double kDeg = angles::RADIANS_PER_DEGREE;

TEST(VariableStarLetters, FollowTheNamingSequence) {
  // Single letters R to Z give 1 to 9. Pairs whose second letter is not before the first follow:
  // RR to ZZ add 9+8+...+1 = 45 and end at 54, then AA starts at 55. J is never used, so AA to AZ
  // takes 25 numbers and ends at 79. QZ is 334, which is why V335 is the first numbered form and
  // V334 gives 0.
  const std::pair<const char*, long> cases[] = {
      {"R", 1},   {"Z", 9},    {"RR", 10},    {"RZ", 18},      {"SS", 19}, {"ZZ", 54},  {"AA", 55}, {"AZ", 79},
      {"BB", 80}, {"QZ", 334}, {"V335", 335}, {"V1500", 1500}, {"rr", 10}, {"J", 0},    {"A", 0},   {"Q", 0},
      {"JJ", 0},  {"AJ", 0},   {"SR", 0},     {"V334", 0},     {"RRR", 0}, {"V12a", 0}, {"", 0},
  };
  for (const auto& [letters, number] : cases) EXPECT_EQ(ephix::variable_star_number(letters), number) << letters;
}

TEST(VariableStarDesignation, WordsLettersAndConstellation) {
  int c = -1, n = -1;
  EXPECT_EQ(parse_variable_designation("RR Lyr", &c, &n), 0);
  EXPECT_EQ(c, find_constellation_abbrev("Lyr"));
  EXPECT_EQ(n, 10);
  EXPECT_EQ(parse_variable_designation("V335 Cyg", &c, &n), 0);
  EXPECT_EQ(n, 335);
  // The codes tell the failures apart: -1 for a text of the wrong shape, -2 for letters that name
  // no variable, -3 for good letters with an unknown constellation.
  EXPECT_EQ(parse_variable_designation("R", &c, &n), -1);
  EXPECT_EQ(parse_variable_designation("RR Lyr with too many characters", &c, &n), -1);
  EXPECT_EQ(parse_variable_designation("alp Ori", &c, &n), -2);
  EXPECT_EQ(parse_variable_designation("RR Xyz", &c, &n), -3);
}

TEST(PackedPosition, SixDigitsASignAndSixDigits) {
  double out[2] = {9, 9};
  ASSERT_EQ(parse_packed_position("053432+220052", out), 0);
  // 5h 34m 32s is 83.633 degrees at 15 degrees per hour, so the stored value is 360 - 83.633 =
  // 276.367 degrees, in radians.
  EXPECT_NEAR(out[0], angles::TWO_PI - 15.0 * (5 + 34 / 60.0 + 32 / 3600.0) * kDeg, 1e-12);
  EXPECT_NEAR(out[1], (22 + 52 / 3600.0) * kDeg, 1e-12);
  ASSERT_EQ(parse_packed_position(" 053432.5 -220052.25", out), 0);
  EXPECT_NEAR(out[1], -(22 + 52.25 / 3600.0) * kDeg, 1e-12);
  // The sentinel shows that a refused text leaves the caller's array as it was.
  out[0] = out[1] = 9;
  for (const char* bad : {"053432 220052", "05343+220052", "053432+220052x", "053432+22005", "", "Betelgeuse"}) {
    EXPECT_EQ(parse_packed_position(bad, out), -1) << bad;
  }
  EXPECT_EQ(out[0], 9);
}

TEST(RemoveBlanks, CopiesWithinTheBuffer) {
  // Six bytes hold five characters and the terminator, so "1999AB12" is cut to "1999A".
  char out[6];
  remove_blanks(out, sizeof out, " 1999 AB 12");
  EXPECT_STREQ(out, "1999A");
}

class FindObjectTest : public ChartTest {
 protected:
  void SetUp() override {
    ChartTest::SetUp();
    handle_ = new_chart();
    chart_ = CHART_TABLE[handle_];
    ASSERT_NE(chart_, nullptr);
    work_.make_folder("text");
  }
  void TearDown() override {
    get_text_ptr(-1);
    ChartTest::TearDown();
  }
  // A 42-byte record of the double-star name index: code, number, and the
  // position "hhmmt" and "sddmm" at column 8.
  static std::string double_record(const char* code, int number, const char* place) {
    char r[64];
    std::snprintf(r, sizeof r, "%-3s%-5d%-10s", code, number, place);
    std::string s = r;
    // The fields fill 18 columns; blanks up to 41 make the newline byte 42, which keeps the
    // records evenly spaced.
    s.resize(41, ' ');
    return s + "\n";
  }
  int handle_ = -1;
  ChartInfo* chart_ = nullptr;
};

TEST_F(FindObjectTest, MessierLinesAndUnknownCodes) {
  std::string messier = "Messier objects\r\n";
  for (int m = 1; m <= 110; ++m) {
    char line[64];
    // RA is in tenths of a second of time (36000 to the hour) and dec in arcseconds. M31 gets 31
    // mod 24 = 7 hours, or 105 degrees, and dec 31 degrees.
    std::snprintf(line, sizeof line, "M%-4d %ld %ld\r\n", m, 36000L * (m % 24), 3600L * (m % 80));
    messier += line;
  }
  work_.write("text/messier.nam", messier);
  double out[2];
  struct Case {
    const char* text;
    int result;
    int m;
  };
  const Case cases[] = {{"M31", 0, 31}, {"m 31", 0, 31}, {" 31", 0, 31}, {"1", 0, 1}, {"110", 0, 110},
                        {"111", -1, 0}, {"0", -1, 0},    {"31a", -1, 0}, {"", -1, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(find_object(chart_, 0x1004, c.text, out), c.result) << c.text;
    if (c.result == 0) {
      EXPECT_NEAR(out[1], (c.m % 80) * kDeg, 1e-9) << c.text;
      EXPECT_NEAR(std::fmod(angles::TWO_PI - out[0], angles::TWO_PI), (c.m % 24) * 15.0 * kDeg, 1e-9) << c.text;
    }
  }
  // An unknown catalogue code gives -2, while a text that a known catalogue cannot resolve gives
  // -1.
  EXPECT_EQ(find_object(chart_, 0x1013, "1", out), -2);
  EXPECT_EQ(find_object(chart_, 0x1021, "1", out), -2);
  EXPECT_EQ(find_object(chart_, 0x1038, "1", out), -2);
  // Designations with a letter after the number never open a file.
  EXPECT_EQ(find_object(chart_, 0x1036, "12a", out), -1);
  // The name search reads "M 42" with the prefix, "Mizar" without.
  EXPECT_EQ(find_object_by_name(chart_, "M 42", out), 0);
  EXPECT_NEAR(out[1], 42 * kDeg, 1e-9);
}

TEST_F(FindObjectTest, PrefixesNeedABlankADigitOrASignAfterThem) {
  // Names that begin like catalogue prefixes are found as names.
  std::string common;
  const char* names[] = {"Markab", "Hippodamia", "Leda", "Mizar", "Hdnamed", "Pkstar", "Icarus", "Ngcstar"};
  int k = 0;
  for (const char* name : names) {
    char line[100];
    // RA is in seconds of time and dec in arcseconds, so the k-th name lies at k hours, 15k
    // degrees, and at dec 10 degrees. The name has to start at column 23.
    std::snprintf(line, sizeof line, " 0 %d 36000.0", 3600 * ++k);
    std::string l = line;
    l.resize(23, ' ');
    common += l + name + "; Other" + std::to_string(k) + "\r\n";
  }
  work_.write("text/common2.nam", "0008\r\n" + common);
  double out[2];
  k = 0;
  for (const char* name : names) {
    ++k;
    ASSERT_EQ(find_object_by_name(chart_, name, out), 0) << name;
    EXPECT_NEAR(out[1], 10.0 * kDeg, 1e-9) << name;
    EXPECT_NEAR(angles::TWO_PI - out[0], 15.0 * k * kDeg, 1e-9) << name;
  }
  // The second name of a line, in any case.
  EXPECT_EQ(find_object_by_name(chart_, "other3", out), 0);
  EXPECT_NEAR(angles::TWO_PI - out[0], 45.0 * kDeg, 1e-9);
  // A name must match whole.
  EXPECT_NE(find_object_by_name(chart_, "Mark", out), 0);
}

TEST_F(FindObjectTest, SolarSystemBodiesByNameCentreTheChart) {
  // The body names are language texts.
  set_data_dir_list(std::string(ZORVA_SOURCE_DIR) + "/data");
  chart_->jd = 2451545.0;
  const char* mars = get_solar_body_name(4);
  ASSERT_NE(mars, nullptr);
  std::string upper = mars;
  // The cast matters for letters outside ASCII: toupper is undefined for a negative char value.
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  ASSERT_EQ(find_object_by_name(chart_, upper.c_str(), nullptr), 0);
  EXPECT_EQ(chart_->found.type, 10000);
  EXPECT_EQ(chart_->found.number, 4);
  double place[2];
  // The expected place comes from the same planet routine at the same date, so this checks that
  // the chart is centred on it, not the accuracy of the planet's place.
  MOVING_BODIES.get_planet_loc(chart_, 4, chart_->jd, place);
  EXPECT_NEAR(chart_->projection.centre_ra, place[0], 1e-9);
  EXPECT_NEAR(chart_->projection.centre_dec, place[1], 1e-9);
}

TEST_F(FindObjectTest, ObjectNamesTurnIntoDesignations) {
  work_.write("text/objects.nam", "Alpha Test              053432+220052\r\nBeta                    M 7\r\n");
  double out[2];
  ASSERT_EQ(find_object_by_name(chart_, "Alpha Test", out), 0);
  EXPECT_NEAR(out[1], (22 + 52 / 3600.0) * kDeg, 1e-12);
  // Only the whole name at the start of a line counts.
  EXPECT_NE(find_object_by_name(chart_, "Alpha", out), 0);
  EXPECT_EQ(find_object_by_name(chart_, "  053432+220052 ", out), 0);
}

TEST_F(FindObjectTest, DoubleStarsFirstMiddleAndLastRecords) {
  work_.make_folder("crossid");
  // The records are in order of code, then number. "05121+0730" reads as 5h 12.1m and +7 degrees
  // 30 minutes.
  work_.write("crossid/namesort.dat", double_record("ABC", 1, "05121+0730") + double_record("KR ", 60, "22280+5742") +
                                          double_record("STF", 1234, "23595-1230"));
  work_.write("text/double.nam", "KRU  Kruger\r\nSTF  Struve\r\n");
  double out[2];
  ASSERT_EQ(find_double_star("ABC 1", out), 0);
  EXPECT_NEAR(angles::TWO_PI - out[0], (5 + 12.1 / 60) * 15 * kDeg, 1e-9);
  EXPECT_NEAR(out[1], 7.5 * kDeg, 1e-9);
  ASSERT_EQ(find_double_star("KRU 60", out), 0);
  EXPECT_NEAR(out[1], (57 + 42 / 60.0) * kDeg, 1e-9);
  ASSERT_EQ(find_double_star("STF1234", out), 0);
  EXPECT_NEAR(out[1], -12.5 * kDeg, 1e-9);
  // These misses fall after the last number of a code, before the first code and after the last
  // one.
  EXPECT_EQ(find_double_star("STF 1235", out), -1);
  EXPECT_EQ(find_double_star("AAA 1", out), -1);
  EXPECT_EQ(find_double_star("ZZZ 1", out), -1);
  // Through the name search: the code is listed, the place precessed from
  // 1900.
  ASSERT_EQ(find_object_by_name(chart_, "stf 1234", out), 0);
  // "23595" is 23h 59.5m, or 359.875 degrees. Precession to 2000 carries the star past 0h, where
  // RA wraps, but dec has no such jump.
  double p[2] = {angles::TWO_PI - 359.875 * kDeg, -12.5 * kDeg};
  ephix::precess_ra_dec(p, 1900.0, 2000.0);
  EXPECT_NEAR(out[1], p[1], 1e-9);
  EXPECT_EQ(find_double_star("ADS 1", out), -1);  // no ADS file
}

TEST_F(FindObjectTest, TypedPositionsInDegreesAndText) {
  double out[2];
  ASSERT_EQ(find_object(chart_, 0x1031, "10.5 -20.25", out), 0);
  EXPECT_NEAR(out[0], 10.5 * kDeg, 1e-12);
  EXPECT_NEAR(out[1], -20.25 * kDeg, 1e-12);
  ASSERT_EQ(find_object(chart_, 0x1030, "pos 10.5 -20.25", out), 0);
  // Code 0x1030 skips the leading word and reverses RA, giving 349.5 degrees; code 0x1031 keeps RA
  // as typed.
  EXPECT_NEAR(out[0], angles::TWO_PI - 10.5 * kDeg, 1e-12);
  EXPECT_EQ(find_object(chart_, 0x1031, "10.5", out), -1);
  // A PPM number not in the file: RA in seconds of time, dec in arcseconds.
  ASSERT_EQ(find_object(nullptr, 0x102F, " 0 3600 -7200", out), 0);
  EXPECT_NEAR(out[0], angles::TWO_PI - 15.0 * kDeg, 1e-12);
  EXPECT_NEAR(out[1], -2.0 * kDeg, 1e-12);
}

TEST_F(FindObjectTest, NgcAndIcNumbersReachTheFirstAndLastNgc2000Records) {
  // Record i gives RA i mod 24 hours and dec -(i mod 80) degrees.
  std::string file;
  for (int i = 0; i < 13226; ++i) {
    char r[128];
    std::snprintf(r, sizeof r, "%-13s%02d %04.1f  -%02d %02d", "x", i % 24, 0.0, i % 80, 0);
    std::string rec = r;
    rec.resize(102, ' ');
    file += rec;
  }
  work_.make_folder("ngc2000");
  work_.write("ngc2000/ngc2000.dat", file);
  struct Case {
    const char* text;
    int record;
  };
  // The 5386 IC records come first, so NGC n is record 5385 + n: NGC 224 is 5609, at dec -(5609
  // mod 80) = -9 degrees.
  const Case cases[] = {{"IC 1", 0}, {"ic5386", 5385}, {"NGC 1", 5386}, {"ngc  7840", 13225}, {"NGC 224", 5609}};
  for (const Case& c : cases) {
    double out[2];
    ASSERT_EQ(find_object_by_name(chart_, c.text, out), 0) << c.text;
    EXPECT_NEAR(out[1], -(c.record % 80) * kDeg, 1e-9) << c.text;
    // Record 0 has RA 0, which may be stored as 0 or 2π; fmod brings both to the same value.
    EXPECT_NEAR(std::fmod(angles::TWO_PI - out[0], angles::TWO_PI), (c.record % 24) * 15 * kDeg, 1e-9) << c.text;
  }
  double out[2];
  // Each number is one past its catalogue. Without a range check IC 5387 would land on record
  // 5386, which is NGC 1.
  EXPECT_NE(find_object_by_name(chart_, "NGC 7841", out), 0);
  EXPECT_NE(find_object_by_name(chart_, "IC 5387", out), 0);
  EXPECT_EQ(find_object(chart_, 0x1005, "0", out), -1);
}

}  // namespace
