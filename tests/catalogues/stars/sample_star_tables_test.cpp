// The star tables of stellarium-data that the sample-data builder reads,
// and the catalogue numbers it gives the stars of the kstars list from them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/text/text_formats.h"
#include "tests/support/temp_dir.h"
#include "tools/sample-data/star_catalogues.h"
#include "tools/sample-data/stellarium.h"

namespace {

using namespace sample_data;

// Constellations are numbered from 1 in the parsed tables, which leaves 0 to mean none.
int constellation(const char* abbrev) { return find_constellation_abbrev(abbrev) + 1; }

TEST(StellariumTables, CrossIdentificationLines) {
  // A line has five tab-separated fields: HIP, component, SAO, HD and HR. A blank component is
  // read as a space and a blank number as 0, but HIP itself must be a positive number. A carriage
  // return at the end is tolerated; a missing field, a sign or a component of two letters makes
  // the whole line bad.
  const struct {
    const char* line;
    bool good;
    StellariumCrossId want;
  } cases[] = {
      {"27989\t\t113271\t39801\t2061", true, {27989, ' ', 113271, 39801, 2061}},
      {"65378\tA\t28737\t116656\t5054\r", true, {65378, 'A', 28737, 116656, 5054}},
      {"95947\t\t87301\t\t7417", true, {95947, ' ', 87301, 0, 7417}},
      {"1\t\t\t\t", true, {1, ' ', 0, 0, 0}},
      {"110662\t\t34427\t392525\t", false, {}},  // an HD number past the catalogue
      {"2\t\t165988\t224690\t9111", false, {}},   // an HR number past the catalogue
      {"0\t\t1\t2\t3", false, {}},
      {"x\t\t1\t2\t3", false, {}},
      {"3\tab\t1\t2\t3", false, {}},
      {"3\t\t1\t2", false, {}},
      {"3\t\t-1\t2\t3", false, {}},
  };
  for (const auto& c : cases) {
    StellariumCrossId got;
    EXPECT_EQ(parse_cross_id_line(c.line, &got), c.good) << c.line;
    if (!c.good) continue;
    EXPECT_EQ(got.hip, c.want.hip) << c.line;
    EXPECT_EQ(got.component, c.want.component) << c.line;
    EXPECT_EQ(got.sao, c.want.sao) << c.line;
    EXPECT_EQ(got.hd, c.want.hd) << c.line;
    EXPECT_EQ(got.hr, c.want.hr) << c.line;
  }
}

TEST(StellariumTables, VariableStarLines) {
  StellariumVariable v;
  // The twelve fields are split at single tabs, so the blank ones still count and keep the later
  // fields in place: here the epoch is blank and the period follows it. Magnitudes, epoch and
  // period stay text, just as they were written.
  ASSERT_TRUE(parse_variable_line("27989\t\xCE\xB1 Ori\tSRC\t0.0\t0\t1.3\t\tV\t\t2335.\t\tM1-M2Ia-Ibe", &v));
  EXPECT_EQ(v.hip, 27989u);
  EXPECT_EQ(v.designation, "\xCE\xB1 Ori");
  EXPECT_EQ(v.type, "SRC");
  EXPECT_EQ(v.max, "0.0");
  EXPECT_EQ(v.min_flag, 0);
  EXPECT_EQ(v.min, "1.3");
  EXPECT_EQ(v.system, "V");
  EXPECT_EQ(v.epoch, "");
  EXPECT_EQ(v.period, "2335.");
  EXPECT_EQ(v.spectral, "M1-M2Ia-Ibe");
  // Reuses v, so a value left over from the first line, such as its blank epoch, would show up in
  // the checks. Its flag of 2 is the highest that is accepted.
  ASSERT_TRUE(parse_variable_line("106565\tWW Aqr\tM\t10.5\t2\t14.5\t\tV\t53640.\t242.7\t\t", &v));
  EXPECT_EQ(v.min_flag, 2);
  EXPECT_EQ(v.epoch, "53640.");
  for (const char* bad : {"27989\tR Xyz\tM\t1\t0\t2\t\tV\t\t\t\t",    // no such constellation
                          "27989\tR And\tM\t1\t3\t2\t\tV\t\t\t\t",    // a flag of the minimum past 2
                          "27989\tAnd\tM\t1\t0\t2\t\tV\t\t\t\t",      // no letters
                          "27989\tR And\tM\t1\t0\t2\t\tV\t\t\t",      // eleven fields
                          "0\tR And\tM\t1\t0\t2\t\tV\t\t\t\t"}) {
    EXPECT_FALSE(parse_variable_line(bad, &v)) << bad;
  }
}

TEST(StellariumTables, DoubleStarLines) {
  StellariumDouble d;
  ASSERT_TRUE(parse_double_line("65378\t13239+5456\t1999\t359\t999.9", &d));
  EXPECT_EQ(d.hip, 65378u);
  EXPECT_EQ(d.designation, "13239+5456");
  EXPECT_EQ(d.year, 1999);
  EXPECT_EQ(d.position_angle, 359);
  EXPECT_DOUBLE_EQ(d.separation, 999.9);
  // -1 stands for a value not known.
  ASSERT_TRUE(parse_double_line("5544\t01111+3125\t-1\t-1\t-1.0", &d));
  // An unknown year turns into 0, but an unknown position angle stays -1, because 0 degrees is a
  // real direction. Another negative angle, such as -5, is an error and not a way to say unknown.
  EXPECT_EQ(d.year, 0);
  EXPECT_EQ(d.position_angle, -1);
  EXPECT_LT(d.separation, 0.0);
  // The designation must be five digits, a sign and four digits; the first two lines break that
  // rule, and the others have a bad angle, a missing field and a year that is no number.
  for (const char* bad : {"1\t0011+3125\t2000\t10\t1.0", "1\t01111*3125\t2000\t10\t1.0",
                          "1\t01111+3125\t2000\t-5\t1.0", "1\t01111+3125\t2000\t10", "1\t01111+3125\tx\t10\t1.0"})
    EXPECT_FALSE(parse_double_line(bad, &d)) << bad;
}

TEST(StellariumTables, DesignationLines) {
  // After the HIP number and the bar comes a Greek letter in UTF-8 with an optional superscript
  // digit, or a Flamsteed number, then the constellation. The digits are written as \x32 and the
  // like because a plain 2 after \xB3 would be taken as part of the hex escape.
  const struct {
    const char* line;
    bool good;
    int bayer, superscript, flamsteed;
    const char* constellation;
  } cases[] = {
      {"  9640|\xCE\xB3\x32_And", true, 3, 2, 0, "And"},  // gamma2
      {" 27989|\xCE\xB1_Ori", true, 1, 0, 0, "Ori"},
      {"   677|\xCF\x89_Gem", true, 24, 0, 0, "Gem"},  // omega
      {" 27989|58_Ori", true, 0, 0, 58, "Ori"},
      {" 95947|6_Cyg_A", true, 0, 0, 6, "Cyg"},  // with its component
      {" 65477|g_UMa", false, 0, 0, 0, ""},      // a Latin letter
      {"     1|\xCE\xB1_Xyz", false, 0, 0, 0, ""},
      {"     1|\xCE\xB1\x31\x32_And", false, 0, 0, 0, ""},
      {"     1|\xCF\x82_And", false, 0, 0, 0, ""},  // the final sigma is no letter of the sequence
      {"     1|\xCE\xB1_Andromeda", false, 0, 0, 0, ""},
      {"  9640 \xCE\xB3_And", false, 0, 0, 0, ""},
  };
  for (const auto& c : cases) {
    StellariumDesignation d;
    EXPECT_EQ(parse_designation_line(c.line, &d), c.good) << c.line;
    if (!c.good) continue;
    EXPECT_EQ(d.bayer, c.bayer) << c.line;
    EXPECT_EQ(d.superscript, c.superscript) << c.line;
    EXPECT_EQ(d.flamsteed, c.flamsteed) << c.line;
    EXPECT_EQ(d.constellation, constellation(c.constellation)) << c.line;
  }
  // pi and rho follow omicron; sigma follows the final sigma's place.
  EXPECT_EQ(greek_letter_of("\xCE\xBF"), 15);
  EXPECT_EQ(greek_letter_of("\xCF\x80"), 16);
  EXPECT_EQ(greek_letter_of("\xCF\x81"), 17);
  EXPECT_EQ(greek_letter_of("\xCF\x83"), 18);
  EXPECT_EQ(greek_letter_of("a"), 0);
}

TEST(StellariumTables, AFolderWithSomeFilesMissing) {
  testing_support::TempDir dir;
  dir.write("cross-id.dat", "# HIP\t\tSAO\tHD\tHR\n27989\t\t113271\t39801\t2061\nbad line\n");
  dir.write("hip_pm.dat", "# Proper motion data\n27989\t27.54\t11.30\n27990\tx\t1\n");
  dir.write("name.fab", " 27989|\xCE\xB1_Ori\n 27989|58_Ori\n 65477|g_UMa\n");
  StellariumStarTables t;
  ASSERT_TRUE(read_stellarium_star_tables(dir.path(), &t));
  EXPECT_EQ(t.cross_ids.size(), 1u);
  ASSERT_EQ(t.motions.count(27989), 1u);
  EXPECT_DOUBLE_EQ(t.motions[27989].first, 27.54);
  EXPECT_EQ(t.designations.size(), 2u) << "the Latin letter is left out";
  // One is the text line in cross-id.dat and the other the motion that is no number. The # lines
  // are not counted, and neither is g_UMa, which is well formed but holds a letter that has no
  // Bayer number here.
  EXPECT_EQ(t.bad_lines, 2);
  EXPECT_EQ(t.missing.size(), 2u) << "gcvs_hip_part.dat and wds_hip_part.dat";
  testing_support::TempDir empty;
  // Missing tables are reported and the rest still used, but a folder with none of them is a
  // failure.
  EXPECT_FALSE(read_stellarium_star_tables(empty.path(), &t));
}

TEST(StellariumTables, SequenceNumbersOfVariableStarDesignations) {
  // R to Z are 1 to 9, RR to ZZ 10 to 54, and AA starts at 55; a V number is its own sequence
  // number. Single letters outside that scheme go above 9000: Greek ones at 9000 plus their place,
  // small Latin ones at 9024 plus theirs (i is 9033) and capitals from A at 9051. The record field
  // then shows the part above 9000 in two columns.
  const struct {
    const char* designation;
    long number;
    const char* constellation;
    const char* field;  // of a Bright Star record
  } cases[] = {
      {"R And", 1, "And", "R And"},
      {"RR Lyr", 10, "Lyr", "RR Lyr"},
      {"AA Cyg", 55, "Cyg", "AA Cyg"},
      {"V1339 Cyg", 1339, "Cyg", "V1339 Cyg"},
      {"\xCE\xB1 Ori", 9001, "Ori", "1  Ori"},   // alpha
      {"\xCF\x89 Gem", 9024, "Gem", "24 Gem"},   // omega
      {"i Boo", 9033, "Boo", "33 Boo"},          // a small Latin letter, not the letter scheme's I
      {"r Pup", 9042, "Pup", "42 Pup"},          // not R Pup
      {"A Car", 9051, "Car", "51 Car"},
      {"ZZZ And", 0, "", ""},
      {"alf Ori", 0, "", ""},
      {"R Xyz", 0, "", ""},
      {"R", 0, "", ""},
  };
  for (const auto& c : cases) {
    // Starts at -1 so that the 0 expected for a refused designation must have been written by the
    // call.
    int con = -1;
    EXPECT_EQ(gcvs_sequence_number(c.designation, &con), c.number) << c.designation;
    EXPECT_EQ(con, c.number ? constellation(c.constellation) : 0) << c.designation;
    EXPECT_EQ(bright_star_variable_field(c.number, con), c.field) << c.designation;
  }
}

// A list of five stars and tables that hold each way of finding a star's
// numbers.
TEST(SampleStarIds, ByHdNumberFirstThenByBayerLetter) {
  // The genitive has fixed columns: three for the letter, one for a superscript or a space, then
  // the constellation, as in bet2Cyg.
  auto star = [](const char* genitive, double pm_ra) {
    KstarsStar k;
    k.genitive = genitive;
    k.pm_ra = pm_ra;
    return k;
  };
  const std::vector<KstarsStar> stars = {
      star("alp Ori", 27.0),  // HD 100: HIP 10
      star("bet2Cyg", -7.0),  // no HD line; its letter's HIP number has another HD: the other superscript's
      star("", -1.0),         // HD 300: HIP 21, beta2 Cyg
      star("", 50.0),         // HD 400: two lines, the motion picks HIP 31
      star("", 27.0),         // HD 100 again: HIP 10 is taken
  };
  // Runs parallel to stars, one HD number for each by index.
  const std::vector<uint32_t> hd = {100, 183912, 300, 400, 100};
  StellariumStarTables t;
  // HIP 20 has no HD number, so it cannot contradict a star's own; HIP 21 has HD 300 and does
  // contradict 183912. HD 400 occurs on two lines, which differ in their motion.
  t.cross_ids = {{10, ' ', 5, 100, 7},   {20, ' ', 87301, 0, 7417}, {21, ' ', 87302, 300, 7418},
                 {30, 'A', 6, 400, 0},   {31, 'B', 8, 400, 0}};
  t.motions = {{10, {27.5, 11.3}}, {30, {-20.0, 0.0}}, {31, {49.0, 0.0}}};
  // The fields are HIP, Bayer letter, superscript, Flamsteed number and constellation. The record
  // for 58 has no letter, so it can add a Flamsteed number to HIP 10 but cannot match a star by
  // letter.
  StellariumDesignation beta1{20, 2, 1, 0, constellation("Cyg")}, beta2{21, 2, 2, 0, constellation("Cyg")};
  StellariumDesignation fifty_eight{10, 0, 0, 58, constellation("Ori")};
  t.designations = {beta1, beta2, fifty_eight};
  StarIdCounts n;
  const std::vector<StarIds> ids = assign_star_ids(stars, hd, t, &n);
  ASSERT_EQ(ids.size(), 5u);
  EXPECT_EQ(ids[0].hip, 10u);
  EXPECT_EQ(ids[0].sao, 5u);
  EXPECT_EQ(ids[0].hr, 7u);
  EXPECT_EQ(ids[0].flamsteed, 58);
  EXPECT_TRUE(ids[0].hip_motion);
  // The motion of the HIP table, 27.5, replaces the 27.0 of the list.
  EXPECT_DOUBLE_EQ(ids[0].pm_ra, 27.5);
  // The list says beta2, but that letter's HIP 21 belongs to another HD number, so the match falls
  // to beta1 and the superscript is changed with it.
  EXPECT_EQ(ids[1].hip, 20u);
  EXPECT_EQ(ids[1].sao, 87301u);
  EXPECT_EQ(ids[1].hd, 183912u);
  EXPECT_EQ(ids[1].superscript, 1) << "the letter of its HIP number";
  EXPECT_EQ(ids[2].hip, 21u);
  EXPECT_EQ(ids[2].bayer, 2);
  EXPECT_EQ(ids[2].superscript, 2);
  // The star's motion in RA is 50: HIP 31 with 49 is off by 1, HIP 30 with -20 by 70.
  EXPECT_EQ(ids[3].hip, 31u);
  EXPECT_EQ(ids[3].sao, 8u);
  // A HIP number is given to one star at most, and the first star in list order keeps it.
  EXPECT_EQ(ids[4].hip, 0u);
  EXPECT_EQ(ids[4].sao, 5u) << "the line's other numbers stay";
  // The three are stars 0, 2 and 3; star 4 matched a line too but is counted under shared, because
  // its HIP number was already taken.
  EXPECT_EQ(n.by_hd, 3);
  EXPECT_EQ(n.by_bayer, 1);
  EXPECT_EQ(n.shared, 1);
  EXPECT_EQ(n.bayer_corrected, 1);
}

}  // namespace
