// Two-line element sets: checksums, exponent fields, the conversion of the
// fields and the reading of element files with names, damaged and missing
// lines.
#include "solar/satellites/two_line_elements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ephix/angles.h"
#include "tests/support/temp_dir.h"

namespace {

// An element set of our own making in the shape of a space station's.
constexpr const char* kLine1 = "1 25544U 98067A   23001.50000000  .00016717  00000-0  10270-3 0  9008";
constexpr const char* kLine2 = "2 25544  51.6416 130.2340 0005187 201.3962 253.2337 15.50072838376383";

// The line with its checksum digit made right.
std::string with_checksum(std::string line) {
  int sum = 0;
  for (int i = 0; i < 68; ++i) {
    if (line[i] >= '1' && line[i] <= '9') sum += line[i] - '0';
    if (line[i] == '-') sum += 1;
  }
  line[68] = static_cast<char>('0' + sum % 10);
  return line;
}

std::string replace(std::string line, size_t column, const std::string& text) {
  line.replace(column, text.size(), text);
  return line;
}

TEST(TleChecksum, CountsDigitsAndMinusSignsOnly) {
  struct Case {
    std::string line;
    int expected;
  };
  // The line number 1 and fourteen 9s: 127.
  const std::string digits_127 = "1 " + std::string(14, '9') + std::string(52, ' ');
  const Case cases[] = {
      {kLine1, 0},
      {kLine2, 0},
      {replace(kLine1, 68, "9"), 1},                                   // wrong digit
      {replace(kLine1, 68, "x"), -1},                                  // the checksum is not a digit
      {replace(kLine1, 0, "3"), -1},                                   // neither "1 " nor "2 "
      {replace(kLine1, 1, "x"), -1},                                   // no blank after the line number
      {std::string(kLine1).substr(0, 68), -1},                         // no checksum column
      {with_checksum(replace(kLine1, 34, "-")), 0},                    // a minus counts 1 ...
      {replace(with_checksum(replace(kLine1, 34, "+")), 34, "-"), 9},  // ... a plus counts 0
      {replace(with_checksum(replace(kLine1, 20, "A")), 20, "5"), 5},  // a letter counts 0
      {digits_127 + "7", 0},
      {replace(digits_127, 20, "--") + "9", 0},  // 129 with two minus signs
  };
  for (const Case& c : cases) {
    ASSERT_GE(c.line.size(), 68u);
    const int result = tle_checksum(c.line.c_str());
    if (c.expected <= 0) EXPECT_EQ(result, c.expected) << c.line;
    else EXPECT_NE(result, 0) << c.line;
  }
}

TEST(TleExponent, FieldsOfTheElementLines) {
  struct Case {
    const char* field;
    double value;
  };
  const Case cases[] = {
      {" 12345-3", 0.12345e-3}, {"-11606-4", -0.11606e-4}, {" 00000-0", 0.0},
      {" 00000+0", 0.0},        {"  1234-5", 0.0},  // second character blank: no value
      {"+12345+1", 1.2345},     {" 50000 2", 50.0},        {"-25000-4", -0.25e-4},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(parse_tle_exponent(c.field), c.value) << c.field;
}

TEST(TleEpoch, YearsDaysAndTheCenturyWindow) {
  struct Case {
    const char* epoch;  // columns 18 to 31
    double jd;
  };
  const Case cases[] = {
      {"00001.00000000", 2451544.5},  // 2000 January 1.0
      {"56001.00000000", 2471998.5},  // 2056
      {"57001.00000000", 2435839.5},  // 1957
      {"57366.00000000", 2436204.5},  // 1957 December 32.0 = 1958 January 1.0
      {"24366.00000000", 2460675.5},  // 2024 December 31.0 (a leap year's last day)
      {"23001.50000000", 2459946.0},
  };
  for (const Case& c : cases) {
    std::string line = replace(kLine1, 18, c.epoch);
    EXPECT_DOUBLE_EQ(tle_epoch(line.c_str()), c.jd) << c.epoch;
  }
}

TEST(ParseTle, ConvertsEveryField) {
  TleElements e;
  ASSERT_EQ(parse_tle(kLine1, kLine2, &e), 0);
  const double deg = angles::PI / 180.0;
  EXPECT_DOUBLE_EQ(e.inclination, 51.6416 * deg);
  EXPECT_DOUBLE_EQ(e.ascending_node, 130.2340 * deg);
  EXPECT_DOUBLE_EQ(e.eccentricity, 0.0005187);
  EXPECT_DOUBLE_EQ(e.arg_perigee, 201.3962 * deg);
  EXPECT_DOUBLE_EQ(e.mean_anomaly, 253.2337 * deg);
  // The revolution number behind the mean motion is not read.
  EXPECT_DOUBLE_EQ(e.mean_motion, 15.50072838 * angles::TWO_PI / 1440.0);
  EXPECT_DOUBLE_EQ(e.ndot2, 0.00016717 * angles::TWO_PI / (1440.0 * 1440.0));
  EXPECT_DOUBLE_EQ(e.nddot6, 0.0);
  EXPECT_DOUBLE_EQ(e.bstar, 0.10270e-3);
  EXPECT_DOUBLE_EQ(e.epoch, 2459946.0);
}

// Sets are kept once parsed: a set changed in one field, a set refused
// and the first set again each give what their own lines hold.
TEST(ParseTle, EverySetGivesItsOwnValuesWhenParsedAgain) {
  const std::string turned = with_checksum(replace(kLine2, 43, "253.2338"));
  const std::string refused = with_checksum(replace(kLine2, 8, "181.0000"));
  struct Case {
    std::string line2;
    int result;
    double mean_anomaly;  // degrees
  };
  const Case cases[] = {{kLine2, 0, 253.2337}, {turned, 0, 253.2338}, {refused, -1, 0.0},
                        {kLine2, 0, 253.2337}, {turned, 0, 253.2338}, {refused, -1, 0.0}};
  for (const Case& c : cases) {
    TleElements e{};
    e.mean_anomaly = -1.0;
    ASSERT_EQ(parse_tle(kLine1, c.line2.c_str(), &e), c.result) << c.line2;
    if (c.result == 0) EXPECT_DOUBLE_EQ(e.mean_anomaly, c.mean_anomaly * angles::PI / 180.0) << c.line2;
    else EXPECT_EQ(e.mean_anomaly, -1.0) << "left as it was: " << c.line2;
  }
}

TEST(ParseTle, RefusesDamagedLinesAndLeavesTheRecord) {
  struct Case {
    const char* what;
    std::string line1, line2;
  };
  const Case cases[] = {
      {"bad checksum of line 1", replace(kLine1, 68, "7"), kLine2},
      {"bad checksum of line 2", kLine1, replace(kLine2, 68, "1")},
      {"line 2 of 68 characters", kLine1, std::string(kLine2).substr(0, 68)},
      {"line 1 of 70 characters", std::string(kLine1) + "0", kLine2},
      {"non-numeric inclination", kLine1, with_checksum(replace(kLine2, 10, "x"))},
      {"non-numeric eccentricity", kLine1, with_checksum(replace(kLine2, 28, "O"))},
      {"non-numeric mean motion", kLine1, with_checksum(replace(kLine2, 55, "?"))},
      {"non-numeric epoch", with_checksum(replace(kLine1, 24, "#")), kLine2},
      {"non-numeric drag term", with_checksum(replace(kLine1, 55, "e")), kLine2},
      {"catalogue numbers differ", kLine1, with_checksum(replace(kLine2, 2, "25545"))},
      {"lines swapped", kLine2, kLine1},
  };
  for (const Case& c : cases) {
    TleElements e{};
    e.epoch = 42.0;
    EXPECT_EQ(parse_tle(c.line1.c_str(), c.line2.c_str(), &e), -1) << c.what;
    EXPECT_EQ(e.epoch, 42.0) << c.what;
  }
}

// Values no orbit about the Earth has are refused with a word that names
// the field: among them a mean motion of 1.6e10 revolutions a day (the
// field's 11 digits without a point), which once reached the pass search.
TEST(ParseTle, RefusesImpossibleValues) {
  struct Case {
    std::string line1, line2;
    const char* problem;  // null: taken
  };
  const Case cases[] = {
      {kLine1, with_checksum(replace(kLine2, 52, "16000000000")), "an impossible mean motion (1.6e+10)"},
      {kLine1, with_checksum(replace(kLine2, 52, "20.00000001")), "an impossible mean motion (20)"},
      {kLine1, with_checksum(replace(kLine2, 52, "00.00000000")), "an impossible mean motion (0)"},
      {kLine1, with_checksum(replace(kLine2, 52, "20.00000000")), nullptr},
      {kLine1, with_checksum(replace(kLine2, 52, "00.00001000")), nullptr},
      {kLine1, with_checksum(replace(kLine2, 8, "180.0001")), "an impossible inclination (180)"},
      {kLine1, with_checksum(replace(kLine2, 8, "180.0000")), nullptr},
      {kLine1, with_checksum(replace(kLine2, 17, "360.0001")), "an impossible ascending node (360)"},
      {kLine1, with_checksum(replace(kLine2, 34, "999.9999")), "an impossible argument of perigee (1000)"},
      {kLine1, with_checksum(replace(kLine2, 43, "361.0000")), "an impossible mean anomaly (361)"},
      {with_checksum(replace(kLine1, 20, "000.50000000")), kLine2, "an impossible epoch day (0.5)"},
      {with_checksum(replace(kLine1, 20, "367.00000000")), kLine2, "an impossible epoch day (367)"},
      {with_checksum(replace(kLine1, 20, "366.99999999")), kLine2, nullptr},
      {with_checksum(replace(kLine1, 53, " 99999+9")), kLine2, "an impossible drag term (9.9999e+08)"},
      {with_checksum(replace(kLine1, 53, "-10000+2")), kLine2, nullptr},
      {with_checksum(replace(kLine1, 44, " 50000+1")), kLine2, "an impossible second derivative of the mean motion (5)"},
  };
  for (const Case& c : cases) {
    const char* problem = tle_value_problem(c.line1.c_str(), c.line2.c_str());
    EXPECT_EQ(problem ? std::string(problem) : "", c.problem ? c.problem : "") << c.line1 << "\n" << c.line2;
    TleElements e{};
    EXPECT_EQ(parse_tle(c.line1.c_str(), c.line2.c_str(), &e), c.problem ? -1 : 0) << c.line2;
  }
}

class TleFileTest : public ::testing::Test {
 protected:
  // Every set of the file: name, catalogue number and epoch.
  struct Set {
    std::string name, number;
    double epoch;
  };
  std::vector<Set> read_all(const std::string& contents, bool convert = true) {
    dir_.write("elements.tle", contents);
    std::FILE* fp = std::fopen(dir_.file("elements.tle").c_str(), "rb");
    EXPECT_NE(fp, nullptr);
    std::vector<Set> sets;
    TleText text{};
    TleElements e{};
    while (read_tle_set(fp, &text, convert ? &e : nullptr) == 0) {
      sets.push_back({text.name, std::string(text.line1 + 2, 5), convert ? e.epoch : 0.0});
      last_ = text;
      if (sets.size() > 100) break;
    }
    std::fclose(fp);
    return sets;
  }
  testing_support::TempDir dir_;
  TleText last_{};
};

std::string set_of(const std::string& number, const char* epoch = "23001.50000000") {
  return with_checksum(replace(replace(kLine1, 2, number), 18, epoch)) + "\n" +
         with_checksum(replace(kLine2, 2, number)) + "\n";
}

// A set of an impossible value is skipped; the sets around it are read.
TEST_F(TleFileTest, ASetOfAnImpossibleValueLosesOnlyItself) {
  const std::string bad = with_checksum(replace(replace(kLine1, 2, "10001"), 20, "001.00000000")) + "\n" +
                          with_checksum(replace(replace(kLine2, 2, "10001"), 52, "16000000000")) + "\n";
  const auto sets = read_all("GOOD\n" + set_of("25544") + "ABSURD\n" + bad + "LAST\n" + set_of("33333"));
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0].name, "GOOD");
  EXPECT_EQ(sets[1].name, "LAST");
}

TEST_F(TleFileTest, NamesCutTrimmedAndCarriedForward) {
  const std::string file = "ISS (ZARYA)           \n" + set_of("25544") +
                           "A NAME MUCH LONGER THAN FIFTEEN CHARACTERS\r\n" + set_of("11111") + "   \n" +
                           set_of("22222") + "comment line\n\nSECOND NAME\n" + set_of("33333");
  const auto sets = read_all(file);
  ASSERT_EQ(sets.size(), 4u);
  EXPECT_EQ(sets[0].name, "ISS (ZARYA)");
  EXPECT_EQ(sets[1].name, "A NAME MUCH LON");
  EXPECT_EQ(sets[2].name, "");  // a line of blanks
  EXPECT_EQ(sets[3].name, "SECOND NAME");
  EXPECT_EQ(sets[3].number, "33333");
}

TEST_F(TleFileTest, CarriageReturnsAndTrailingBlanksAndNoNameLines) {
  std::string file;
  for (const char* n : {"00005", "40000", "99999"}) {
    std::string set = set_of(n);
    const size_t lf = set.find('\n');
    set.insert(lf, "  \r");
    set.insert(set.size() - 1, "\r");
    file += set;
  }
  const auto sets = read_all(file);
  ASSERT_EQ(sets.size(), 3u);
  for (const Set& s : sets) EXPECT_EQ(s.name, "");
  EXPECT_EQ(sets[1].number, "40000");  // catalogue numbers above 32767
  EXPECT_EQ(sets[2].number, "99999");
  EXPECT_EQ(std::string(last_.line1).size(), 69u);
}

TEST_F(TleFileTest, DamagedAndMissingLinesLoseOnlyTheirSet) {
  const std::string good_a = set_of("10001");
  const std::string line1_b = with_checksum(replace(kLine1, 2, "10002"));
  const std::string line2_b = with_checksum(replace(kLine2, 2, "10002"));
  const std::string file = "A\n" + good_a +                                             //
                           "B\n" + line1_b + "\n" +                                     // line 2 missing
                           "C\n" + set_of("10003") +                                    //
                           "D\n" + line1_b + "\n" + replace(line2_b, 68, "0") + "\n" +  // bad checksum
                           "E\n" + line1_b + "\n" + line2_b.substr(0, 68) + "\n" +      // short line 2
                           "F\n" + line1_b + "\n" + set_of("10006").substr(70) +        // another set's line 2
                           "G\n" + line1_b.substr(0, 68) + "\n" + line2_b + "\n" +      // short line 1
                           "H\n" + set_of("10008") +                                    //
                           "I\n" + line1_b + "\n";                                      // end of file for line 2
  const auto sets = read_all(file);
  ASSERT_EQ(sets.size(), 3u);
  EXPECT_EQ(sets[0].name, "A");
  EXPECT_EQ(sets[0].number, "10001");
  EXPECT_EQ(sets[1].name, "C");  // the line read in place of B's line 2 is C's name
  EXPECT_EQ(sets[1].number, "10003");
  EXPECT_EQ(sets[2].name, "H");
  EXPECT_EQ(sets[2].number, "10008");
}

TEST_F(TleFileTest, NonNumericFieldDropsTheSetOnlyWhenConverting) {
  const std::string bad = with_checksum(replace(replace(kLine2, 2, "10002"), 10, "x"));
  const std::string file = "A\n" + with_checksum(replace(kLine1, 2, "10002")) + "\n" + bad + "\nB\n" + set_of("10003");
  EXPECT_EQ(read_all(file, true).size(), 1u);
  EXPECT_EQ(read_all(file, false).size(), 2u);
}

TEST_F(TleFileTest, MagnitudeColumnIsReadFromTheWholeNameLine) {
  // Name, blanks to column 30, then -1.3 in columns 31 to 34.
  const std::string with_magnitude = "ISS (ZARYA)" + std::string(20, ' ') + "-1.3\n";
  read_all(with_magnitude + set_of("25544"));
  EXPECT_EQ(std::string(last_.name), "ISS (ZARYA)");
  EXPECT_TRUE(last_.has_name_magnitude);
  EXPECT_DOUBLE_EQ(last_.name_magnitude, -1.3);
  read_all("ISS (ZARYA)\n" + set_of("25544"));
  EXPECT_FALSE(last_.has_name_magnitude);
}

TEST_F(TleFileTest, EmptyFileAndNamesOnly) {
  EXPECT_TRUE(read_all("").empty());
  EXPECT_TRUE(read_all("ONE\nTWO\n").empty());
}

}  // namespace

namespace {

TEST(SampleElementFile, EverySetOfTheShippedFileIsRead) {
  std::FILE* fp = std::fopen(ZORVA_SOURCE_DIR "/data/bright.tle", "rb");
  ASSERT_NE(fp, nullptr);
  TleText text{};
  TleElements e;
  int sets = 0;
  std::string names;
  while (read_tle_set(fp, &text, &e) == 0) {
    ++sets;
    names += std::string(text.name) + ";";
  }
  std::fclose(fp);
  // 33 sets, of which the three error cases 33333 to 33335 of the
  // verification set fail their checksums and are skipped.
  EXPECT_EQ(sets, 30) << names;
  EXPECT_EQ(names.find("TEST 3333"), std::string::npos);
  EXPECT_NE(names.find("DELTA 1 DEB;"), std::string::npos);
  EXPECT_NE(names.find("TEST 00005;"), std::string::npos);
}

}  // namespace
