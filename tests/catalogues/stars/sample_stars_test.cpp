/*
 * Checks the path from KStars' star lists to the packed catalogue's star records. A text line is
 * parsed into a KstarsStar, turned into a TychoStar with its magnitudes and Bayer letter, and the
 * stars are then numbered within their sky regions. HD numbers come from a separate binary file,
 * built here byte by byte, and are joined to the text stars by position and magnitude.
 * Constellation outlines are read from a boundary file together with a name table. File tests
 * write into a temporary folder, and each reader is also given input it must refuse.
 */
#include "tools/sample-data/sample_stars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "catalogues/sky/gsc_regions.h"
#include "engine/text/text_formats.h"
#include "ephix/angles.h"
#include "tests/catalogues/stars/tycho_bytes.h"
#include "tests/support/temp_dir.h"
#include "tools/sample-data/kstars.h"

namespace {

using namespace sample_data;

// Lines of /usr/share/kstars/stars.dat (kstars-data 3.6).
const char* kBetelgeuse =
    "055510.31 +072425.4 +000027.3+000010.900007.6 00.4501.50M2 0            , alp Ori, Betelgeuse";
// Neighbouring columns touch, so only their positions separate them: "+000481.800742.1" is a
// declination motion of 481.8 followed by a parallax of 742.1. The lone 1 after the spectrum is
// the flag read as multiple.
const char* kRigilKent =
    "143936.50 -605002.3 -003678.2+000481.800742.1 -0.0100.71G2 1            , alp1Cen, Rigel Kentaurus";
const char* kAltair = "195047.00 +085206.0 +000536.8+000385.500194.4 00.7600.22A7 0 0.05   7.94, alp Aql, Altair";
// The designation between the commas is blank but keeps its place, so "Atlas" is still read as the
// name and not as the genitive.
const char* kAtlas = "034909.74 +240312.3 +000017.8-000044.700008.6 03.62-0.07B8 1            ,        , Atlas";
// The line stops after the fixed columns, with no commas; such a star is valid and has neither
// designation nor name.
const char* kUnnamed = "050905.45 +390008.2 -000020.7-000039.100039.5 08.9903.16N? 0";
// A two-letter abbreviation is padded to three characters and a blank superscript column follows,
// hence the two spaces, which the parser must keep. No name field follows.
const char* kXiCyg = "210455.87 +435540.3 +000008.6+000000.300002.8 03.7201.61K5 0            , xi  Cyg";

// One KstarsStar is reused for all the lines, so the later checks also show that a parse clears
// old values: the empty name of xi Cyg would otherwise still be "Atlas".
TEST(KstarsStarList, ReadsTheFixedColumns) {
  KstarsStar s;
  ASSERT_TRUE(parse_kstars_star_line(kBetelgeuse, &s));
  // Hours become degrees by the factor 15: 5h 55m 10.31s is 5.91953 hours, or 88.79296 degrees.
  EXPECT_NEAR(s.ra, 15.0 * (5 + 55 / 60.0 + 10.31 / 3600.0), 1e-12);
  EXPECT_NEAR(s.dec, 7 + 24 / 60.0 + 25.4 / 3600.0, 1e-12);
  EXPECT_DOUBLE_EQ(s.pm_ra, 27.3);
  EXPECT_DOUBLE_EQ(s.pm_dec, 10.9);
  EXPECT_DOUBLE_EQ(s.parallax, 7.6);
  EXPECT_DOUBLE_EQ(s.v, 0.45);
  EXPECT_DOUBLE_EQ(s.b_v, 1.50);
  EXPECT_STREQ(s.spectral, "M2");
  EXPECT_EQ(s.genitive, "alp Ori");
  EXPECT_EQ(s.name, "Betelgeuse");

  ASSERT_TRUE(parse_kstars_star_line(kRigilKent, &s));
  // The sign applies to the whole sum. Adding the minutes to -60 would give about -59.17 instead
  // of -60.83.
  EXPECT_NEAR(s.dec, -(60 + 50 / 60.0 + 2.3 / 3600.0), 1e-12);
  EXPECT_DOUBLE_EQ(s.pm_ra, -3678.2);
  EXPECT_DOUBLE_EQ(s.v, -0.01);
  EXPECT_TRUE(s.multiple);
  EXPECT_EQ(s.genitive, "alp1Cen");
  EXPECT_EQ(s.name, "Rigel Kentaurus");

  ASSERT_TRUE(parse_kstars_star_line(kAltair, &s));  // with variability columns
  EXPECT_EQ(s.genitive, "alp Aql");
  EXPECT_EQ(s.name, "Altair");

  ASSERT_TRUE(parse_kstars_star_line(kAtlas, &s));
  EXPECT_EQ(s.genitive, "");
  EXPECT_EQ(s.name, "Atlas");

  // A carriage return left by a CRLF line end must not be taken for text after the last column.
  ASSERT_TRUE(parse_kstars_star_line(std::string(kUnnamed) + "\r", &s));
  EXPECT_DOUBLE_EQ(s.v, 8.99);
  EXPECT_STREQ(s.spectral, "N?");
  EXPECT_EQ(s.genitive, "");

  // Seconds rounded up to 60 count on into the next minute.
  ASSERT_TRUE(parse_kstars_star_line("003260.00 +625554.4 +000004.0-000002.100000.8 04.1700.13B1 0", &s));
  // 0h 32m 60s is 0h 33m, or 8.25 degrees.
  EXPECT_NEAR(s.ra, 15.0 * (33 / 60.0), 1e-12);

  ASSERT_TRUE(parse_kstars_star_line(kXiCyg, &s));
  EXPECT_EQ(s.genitive, "xi  Cyg");
  EXPECT_EQ(s.name, "");
}

TEST(KstarsStarList, RefusesCommentsAndDamagedLines) {
  KstarsStar s;
  const std::string good = kBetelgeuse;
  // The damaged entries are spliced at the column positions: RA fills characters 0 to 8, the
  // declination's sign is character 10 and the RA motion fills 20 to 28. Each splice spoils one
  // field and leaves the others in place.
  const std::string bad[] = {
      "# Star catalog derived from the Hipparcos and Tycho star catalogs.",
      "",
      good.substr(0, 40),                                  // cut short
      "25" + good.substr(2),                               // 25 hours
      good.substr(0, 4) + "61.00" + good.substr(9),        // 61 seconds
      good.substr(0, 10) + "*" + good.substr(11),          // no sign
      good.substr(0, 20) + "+0000x7.3" + good.substr(29),  // not a number
  };
  for (const std::string& line : bad) EXPECT_FALSE(parse_kstars_star_line(line, &s)) << line;

  testing_support::TempDir dir;
  // Two good lines surround a short one. The short line is counted as skipped and reading goes on,
  // while the comment line is not counted.
  dir.write("stars.dat", "# comment\n" + good + "\n" + good.substr(0, 30) + "\n" + kAtlas + "\n");
  std::vector<KstarsStar> stars;
  std::string error;
  int skipped = 0;
  ASSERT_TRUE(read_kstars_stars(dir.file("stars.dat"), &stars, &error, &skipped)) << error;
  EXPECT_EQ(stars.size(), 2u);
  EXPECT_EQ(skipped, 1);
  EXPECT_FALSE(read_kstars_stars(dir.file("missing.dat"), &stars, &error));
  // A file that yields no star at all is a failure, not an empty success.
  dir.write("empty.dat", "# nothing\n");
  EXPECT_FALSE(read_kstars_stars(dir.file("empty.dat"), &stars, &error));
}

TEST(SampleStars, TychoMagnitudesFromVAndBMinusV) {
  const struct {
    double v, b_v;
  } cases[] = {{0.45, 1.50}, {-1.44, 0.01}, {0.03, 0.0}, {5.0, 0.85}, {8.99, 3.16}, {7.25, -0.24}, {0.0, 0.5}};
  for (const auto& c : cases) {
    int16_t bt = 0, vt = 0;
    bt_vt_from_v_and_bv(c.v, c.b_v, &bt, &vt);
    SCOPED_TRACE(std::to_string(c.v) + " " + std::to_string(c.b_v));
    // The relations: BT - VT = (B - V) / 0.85, VT = V + 0.09 (BT - VT),
    // the latter within the files' own colour term.
    EXPECT_NEAR(bt - vt, c.b_v / 0.85 * 1000.0, 1.0);
    EXPECT_NEAR(vt, c.v * 1000.0 + 0.09 * (bt - vt), 70.0);
    EXPECT_NE(bt, 0);
    EXPECT_NE(vt, 0);
    // The files give V back to the hundredth (0.00 is kept as 0.01).
    const long want = std::lround(c.v * 100.0);
    // Zero is not usable as a magnitude, because the star layer passes over a record whose
    // magnitude is 0. A true 0.00 therefore comes back as 1, a hundredth fainter.
    EXPECT_EQ(tycho_magnitude_from_bt_vt(bt, vt), want ? want : 1);
  }
}

TEST(SampleStars, BayerDesignationFromTheGenitive) {
  const struct {
    const char* text;
    int bayer, superscript, constellation;
  } cases[] = {
      {"alp Ori", 1, 0, 60},  {"alp1Cen", 1, 1, 19}, {"pi 2Cyg", 16, 2, 31}, {"mu  Cep", 12, 0, 20},
      {"ome CMa", 24, 0, 14}, {"zet Ori", 6, 0, 60}, {"xyz Ori", 0, 0, 0},   {"alp Xyz", 0, 0, 0},
      {"alp0Ori", 0, 0, 0},   {"", 0, 0, 0},         {"alp Orion", 0, 0, 0},
  };
  for (const auto& c : cases) {
    // The outputs start at 9 so that a refused text is seen to set all three to 0. One bad part is
    // enough: "alp Xyz" has a valid letter but still returns no Bayer number.
    uint8_t b = 9, s = 9, k = 9;
    EXPECT_EQ(bayer_from_genitive(c.text, &b, &s, &k), c.bayer != 0) << c.text;
    EXPECT_EQ(b, c.bayer) << c.text;
    EXPECT_EQ(s, c.superscript) << c.text;
    EXPECT_EQ(k, c.constellation) << c.text;
  }
}

TEST(SampleStars, CatalogueStarFromTheList) {
  KstarsStar k;
  ASSERT_TRUE(parse_kstars_star_line(kRigilKent, &k));
  const TychoStar s = tycho_star_from_kstars(k, 128620);
  // The sample's edition holds places for J1991.25: the J2000 place carried
  // back 8.75 years (about 0.018 degree in RA for this fast star).
  const double years = -8.75;
  // The RA motion already contains the factor cos dec, so it is divided out to get a change in RA;
  // 3.6e6 is the number of mas in a degree. Here -3678.2 x -8.75 / 0.4873 is about 66,040 mas, or
  // 0.01834 degree eastward.
  const double ra = k.ra + k.pm_ra * years / std::cos(k.dec * angles::PI / 180.0) / 3.6e6;
  const double dec = k.dec + k.pm_dec * years / 3.6e6;
  EXPECT_NEAR(double(s.ra), ra * 1e7, 2.0);
  // Declination is stored from the south pole, in units of 1e-7 degree, which keeps it positive.
  EXPECT_NEAR(double(s.dec), (dec + 90.0) * 1e7, 2.0);
  EXPECT_GT(double(s.ra) - k.ra * 1e7, 180000.0);
  EXPECT_EQ(s.pm_ra, -367800);  // whole mas/yr in 0.01 mas/yr
  EXPECT_EQ(s.pm_dec, 48200);
  EXPECT_EQ(s.parallax, 742);
  EXPECT_EQ(s.magnitude, -1);
  EXPECT_EQ(s.hd, 128620u);
  EXPECT_EQ(s.ra_epoch, TYCHO_OLD_EPOCH_CODE);
  EXPECT_STREQ(s.spectral, "G2");
  // The name field holds 14 characters and a terminating NUL, so the final "s" is cut off.
  EXPECT_STREQ(s.name, "Rigel Kentauru");
  EXPECT_EQ(s.bayer, 1);
  EXPECT_EQ(s.superscript, 1);
  EXPECT_EQ(s.constellation, 19);
}

TEST(SampleStars, StarsAreNumberedInTheirRegionsBrightestFirst) {
  auto star = [](double ra, double dec, double v) {
    KstarsStar k;
    k.ra = ra, k.dec = dec, k.v = v;
    return tycho_star_from_kstars(k, 0);
  };
  std::vector<TychoStar> stars = {star(88.8, 7.1, 0.45), star(10.0, -80.0, 5.0), star(88.9, 7.2, 3.0),
                                  star(88.7, 7.0, 0.10), star(359.99, 89.99, 2.0)};
  // Numbering also reorders the vector by region and then by magnitude, so the indices below are
  // not those of the list above. Numbers start again at 1 in each region.
  number_tycho_stars(stars);
  for (const TychoStar& s : stars) {
    int32_t box[4];
    ASSERT_GE(gsc_region_bounds(box, s.region), 0);
    // Stored places are in 1e-7 degree and region bounds in 1e-5 degree, so both are divided by
    // 100 and the 90-degree declination offset is removed. The upper bounds are exclusive, so a
    // star on a shared edge belongs to one region only.
    const int32_t ra = int32_t(s.ra / 100), dec = int32_t(s.dec / 100) - 9000000;
    EXPECT_TRUE(box[0] <= ra && ra < box[2] && box[1] <= dec && dec < box[3]) << s.region;
  }
  // The three stars of one region, brightest first.
  ASSERT_EQ(stars[0].region, stars[1].region);
  ASSERT_EQ(stars[1].region, stars[2].region);
  EXPECT_LT(stars[0].region, stars[3].region);
  EXPECT_EQ(stars[0].number, 1);
  EXPECT_EQ(stars[0].magnitude, 10);
  EXPECT_EQ(stars[1].number, 2);
  EXPECT_EQ(stars[2].number, 3);
  EXPECT_EQ(stars[3].number, 1);
  EXPECT_EQ(stars[4].number, 1);
}

// A binary star file of the layout the reader expects, with the stars given.
std::string binary_star_file(const std::vector<KstarsHdStar>& stars) {
  tycho_testing::Bytes b;
  std::string description = "KStars Star Data v1.0. To be read using the 32-bit starData structure only.";
  description.resize(124, '\0');
  for (char c : description) b.u8(c);
  // The 11 is the number of field descriptions that follow and must agree with the table below.
  // The field sizes add up to the 32 bytes written for each star.
  b.u8('S').u8('K').u8(1).u16(11);
  const std::pair<const char*, int> fields[] = {{"RA", 4},        {"Dec", 4},   {"dRA", 4},   {"dDec", 4},
                                                {"parallax", 4},  {"HD", 4},    {"mag", 2},   {"bv_index", 2},
                                                {"spec_type", 2}, {"flags", 1}, {"unused", 1}};
  for (const auto& [name, size] : fields) {
    char n[10] = {};
    std::memcpy(n, name, std::strlen(name));
    for (char c : n) b.u8(c);
    b.u8(size).u8(5).u32(10);
  }
  b.u32(1);  // one index entry
  // The records start after the 12-byte index entry and the 5 bytes that precede them, neither of
  // which is written yet. The offset is 309 + 12 + 5 = 326.
  const uint32_t offset = uint32_t(b.b.size() + 12 + 5);
  b.u32(0).u32(offset).u32(uint32_t(stars.size()));
  b.u16(800).u8(3).u16(uint16_t(stars.size()));
  for (const KstarsHdStar& s : stars) {
    // RA is stored in millionths of an hour and declination in 1e-5 degree. Rounding the RA costs
    // at most 0.0000075 degree, within the tolerance the reading test allows.
    b.u32(uint32_t(int32_t(std::lround(s.ra / 15.0 * 1e6))))
        .u32(uint32_t(int32_t(std::lround(s.dec * 1e5))))
        .u32(0)
        .u32(0)
        .u32(0)
        .u32(s.hd)
        .u16(int(std::lround(s.v * 100)))
        .u16(0)
        .u8('A')
        .u8('0')
        .u8(0)
        .u8(0);
  }
  return std::string(b.b.begin(), b.b.end());
}

TEST(KstarsBinaryStars, HdNumbersByPosition) {
  KstarsStar betelgeuse, atlas;
  ASSERT_TRUE(parse_kstars_star_line(kBetelgeuse, &betelgeuse));
  ASSERT_TRUE(parse_kstars_star_line(kAtlas, &atlas));
  testing_support::TempDir dir;
  const std::vector<KstarsHdStar> file_stars = {
      {betelgeuse.ra + 1.0 / 3600.0, betelgeuse.dec, 0.45, 39801},  // 1" away
      {atlas.ra, atlas.dec + 3.0 / 3600.0, 3.62, 23850},            // 3" away: not the same star
      {atlas.ra, atlas.dec, 5.0, 99999},                            // another magnitude
      {10.0, 10.0, 1.0, 0},                                         // no HD number
  };
  dir.write("named.dat", binary_star_file(file_stars));
  std::vector<KstarsHdStar> read;
  std::string error;
  ASSERT_TRUE(read_kstars_hd_numbers(dir.file("named.dat"), &read, &error)) << error;
  // The record with HD number 0 is dropped while reading, leaving three of the four.
  ASSERT_EQ(read.size(), 3u);
  EXPECT_NEAR(read[0].ra, file_stars[0].ra, 1e-5);
  EXPECT_EQ(read[0].hd, 39801u);

  std::vector<uint32_t> numbers;
  // The return value counts the matches, while numbers runs parallel to the star list with 0 for
  // no match. Atlas gets none: one candidate is too far away, the other is at its place but 1.38
  // magnitudes fainter.
  EXPECT_EQ(match_hd_numbers({betelgeuse, atlas}, read, &numbers), 1);
  EXPECT_EQ(numbers[0], 39801u);
  EXPECT_EQ(numbers[1], 0u);

  // Damaged files are refused whole.
  std::string good = binary_star_file(file_stars);
  std::string cut = good.substr(0, good.size() - 10);  // the last record is short
  dir.write("cut.dat", cut);
  EXPECT_FALSE(read_kstars_hd_numbers(dir.file("cut.dat"), &read, &error));
  std::string renamed = good;
  // Byte 129 follows the 124-byte description, the two letters, one byte and the 16-bit field
  // count, so it is the first letter of the first field name.
  renamed[129] = 'X';  // the first field is not "RA"
  dir.write("renamed.dat", renamed);
  EXPECT_FALSE(read_kstars_hd_numbers(dir.file("renamed.dat"), &read, &error));
  dir.write("short.dat", good.substr(0, 100));
  EXPECT_FALSE(read_kstars_hd_numbers(dir.file("short.dat"), &read, &error));
  EXPECT_FALSE(read_kstars_hd_numbers(dir.file("none.dat"), &read, &error));
}

// Each entry has a 13-character place, a three-character abbreviation and the name; lines starting
// with "C " open a section. Serpens appears as two parts with abbreviations of their own, and the
// Chinese entry has a blank one.
const char* kNames =
    "C Western\n"
    "012000+410000And ANDROMEDA\r\n"
    "154000+080000SCp SERPENS CAPUT\n"
    "180000-053000SCd SERPENS CAUDA\n"
    "C Chinese\n"
    "232514+510902    CLIMBING SERPENT\n";

TEST(KstarsBoundaries, OutlinesByConstellation) {
  testing_support::TempDir dir;
  dir.write("cnames.dat", kNames);
  // Headings match the upper-case names whatever their case. Each outline keeps its repeated
  // closing point, and a point ending in 0 is kept like the others, so Andromeda has four.
  dir.write("cbounds.dat",
            ":Andromeda\n  -0.5698071   53.1870041 1\n  -1.0438099   53.1680298 1\n   1.0   22.0 0\n"
            "  -0.5698071   53.1870041 1\n:Serpens Cauda\n 18.0 5.0 1\n 18.5 5.0 1\n 18.5 -5.0 1\n 18.0 5.0 1\n");
  std::vector<datagen::ConstellationOutline> outlines;
  std::string error;
  ASSERT_TRUE(read_kstars_boundaries(dir.file("cbounds.dat"), dir.file("cnames.dat"), &outlines, &error)) << error;
  ASSERT_EQ(outlines.size(), 2u);
  EXPECT_EQ(outlines[0].constellation, find_constellation_abbrev("And"));
  ASSERT_EQ(outlines[0].points.size(), 4u);
  EXPECT_DOUBLE_EQ(outlines[0].points[1].first, -1.0438099);
  EXPECT_DOUBLE_EQ(outlines[0].points[1].second, 53.1680298);
  // Serpens Cauda is listed as "SCd" but belongs to the one constellation Ser.
  EXPECT_EQ(outlines[1].constellation, find_constellation_abbrev("Ser"));

  dir.write("cbounds.dat", ":Climbing Serpent\n 1 2 1\n 2 2 1\n 2 3 1\n");  // not a western name
  EXPECT_FALSE(read_kstars_boundaries(dir.file("cbounds.dat"), dir.file("cnames.dat"), &outlines, &error));
  // Two points do not make an outline, and the valid one after it does not save the file.
  dir.write("cbounds.dat", ":Andromeda\n 1 2 1\n 2 2 1\n:Serpens Cauda\n 1 2 1\n 2 2 1\n 2 3 1\n");
  EXPECT_FALSE(read_kstars_boundaries(dir.file("cbounds.dat"), dir.file("cnames.dat"), &outlines, &error));
  // A declination of 95 degrees lies beyond the pole.
  dir.write("cbounds.dat", ":Andromeda\n 1 2 1\n 2 95 1\n 2 3 1\n");
  EXPECT_FALSE(read_kstars_boundaries(dir.file("cbounds.dat"), dir.file("cnames.dat"), &outlines, &error));
  EXPECT_FALSE(read_kstars_boundaries(dir.file("none.dat"), dir.file("cnames.dat"), &outlines, &error));
}

}  // namespace
