// The star catalogue sections of the information text (PPM, GSC, SAO,
// double stars, Hipparcos, Tycho with ACT) on small files of their formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "catalogues/remarks/remarks_writers.h"
#include "catalogues/remarks/star_remarks_common.h"
#include "catalogues/search/catalogue_readers.h"
#include "catalogues/search/object_search.h"
#include "catalogues/search/record_lookups.h"
#include "catalogues/stars/tycho_record.h"
#include "datagen/compressed_text_writer.h"
#include "datagen/star_catalogue_writer.h"
#include "engine/chart/chart.h"
#include "engine/files/data_files.h"
#include "engine/text/language_texts.h"
#include "engine/text/remarks.h"
#include "ephix/angles.h"
#include "ephix/epochs.h"
#include "tests/catalogues/gsc_fixture.h"
#include "tests/catalogues/remarks/remarks_lines.h"

namespace {

using datagen::write_data_file;

using remarks_testing::bytes_of;
using remarks_testing::count_of;
using remarks_testing::has_line;
using remarks_testing::lines_of;

// Base of the tests here that need a chart. A test writes small catalogue files with write, runs a
// section inside remarks, which hands back the printed text, and compares that text or its lines.
// Removing a file through work_ stands for a catalogue that is not installed.
class StarRemarksTest : public remarks_testing::RemarksChartTest {
 protected:
  void SetUp() override {
    RemarksChartTest::SetUp();
    // Separation limit below which a PPM star and a GSC star count as one for the
    // cross-references. It is set after the base class's SetUp, and tests that need another limit
    // overwrite it before printing.
    chart_->gsc_ppm_value = 150;
  }
};

// Builds a PPM star at one fixed place, so tests set only the fields they are about. RA is in
// milliseconds of time, 21310300 here, and the declination in hundredths of an arcsecond, 2666543.
// The GSC separation of 999 lies above the fixture's limit of 150, so these stars bring no GSC
// section unless a test lowers it.
datagen::PpmStar ppm_star(long n, double magnitude) {
  datagen::PpmStar s;
  s.number = n;
  s.ra_ms = ((5 * 60 + 55) * 60 + 10) * 1000 + 300;  // 5h55m10.300s
  s.dec_cas = ((7 * 60 + 24) * 60 + 25) * 100 + 43;  // +7 24' 25.43"
  s.magnitude = magnitude;
  s.spectral = "M2";
  s.gsc_separation = 999;
  return s;
}

// ---------------------------------------------------------------- PPM

TEST_F(StarRemarksTest, PpmMagnitudesKeepTheirSignAndDmLinesTheirZone) {
  // One star and the two lines expected of it. The low two bits of dm_catalogue choose the
  // catalogue and the bits above them the letter after the number: 1 << 2 prints 'a', 27 << 2
  // prints 'A', and 0 leaves a blank. The negative magnitudes between -1 and 0 matter because
  // their whole part is 0 and cannot carry the sign.
  struct Case {
    long ppm;
    double magnitude;
    uint8_t dm_catalogue;
    int8_t zone;
    const char* magnitude_line;
    const char* dm_line;
  };
  // Zone bytes: 0 and up north, below 0 south as -1 - value; PPM numbers
  // above 181731 are BD down to zone byte -23 and CD below.
  const Case cases[] = {
      {1, -1.5, 1, 0, "Magnitude -1.5", "^BD^ +00  1234 "},
      {2, -0.5, 2 | 1 << 2, -1, "Magnitude -0.5", "^CD^ -00  1234a"},
      {3, 0.0, 0 | 27 << 2, 5, "Magnitude 0.0", "^DM^ +05  1234A"},
      {181732, 12.3, 3, -23, "Magnitude 12.3", "^BD^ -22  1234 "},
      {181733, 9.9, 1, -24, "Magnitude 9.9", "^CD^ -23  1234 "},
  };
  std::vector<datagen::PpmStar> stars;
  for (const Case& c : cases) {
    datagen::PpmStar s = ppm_star(c.ppm, c.magnitude);
    // 14234 - 13000 = 1234, the number in each expected line.
    s.dm = 14234;  // printed mod 13000
    s.dm_catalogue = c.dm_catalogue;
    s.dm_zone = c.zone;
    stars.push_back(s);
  }
  // All five stars go into one file, so every lookup has to pick its record from among the others.
  // Numbers such as 4 that lie between them have no star.
  write("ppm/ppm.dat", datagen::encode_ppm_file(stars));
  for (const Case& c : cases) {
    const std::string text = remarks([&] { show_ppm_remarks(chart_, c.ppm); });
    const auto lines = lines_of(text);
    ASSERT_GE(lines.size(), 4u) << c.ppm << "\n" << text;
    EXPECT_EQ(lines[1], "Positions and Proper Motions catalogue");
    EXPECT_EQ(lines[2], "^PPM^ " + std::to_string(c.ppm));
    EXPECT_EQ(lines[3], c.magnitude_line) << c.ppm;
    EXPECT_TRUE(has_line(lines, c.dm_line)) << c.ppm;
    EXPECT_TRUE(has_line(lines, "RA (J2000)  05h 55m 10.300s")) << c.ppm;
    EXPECT_TRUE(has_line(lines, "Dec (J2000) +07 24' 25.43\"")) << c.ppm;
    EXPECT_TRUE(has_line(lines, "Spectral type M2")) << c.ppm;
  }
  // A number the file does not hold, and no file: nothing at all.
  EXPECT_EQ(remarks([&] { show_ppm_remarks(chart_, 4); }), "");
  // Star 1 was printed from this file just before, so the empty text below can only come from the
  // missing file and not from a number that was never there.
  std::filesystem::remove(work_.file("ppm/ppm.dat"));
  EXPECT_EQ(remarks([&] { show_ppm_remarks(chart_, 1); }), "");
}

TEST_F(StarRemarksTest, PpmAgkCpAndRemarkFlags) {
  datagen::PpmStar agk = ppm_star(1, 5.0), cp = ppm_star(2, 5.0), flags = ppm_star(3, 5.0);
  // The field packs letter and number: 21234 is 2 x 10000 + 1234, so the second letter and 1234.
  // The other star's 4321 has no ten thousands and prints with a blank instead of a letter.
  // Southern zones count as -1 - value here too: -3 prints as -02 and -45 as -44.
  agk.agk_cp = 21234;  // letter 'b'
  agk.agk_zone = -3;
  cp.agk_cp = 4321;
  cp.agk_zone = -45;
  flags.flags = 0x01 | 0x04 | 0x40;  // P and H, bit 6 makes the P a C
  write("ppm/ppm.dat", datagen::encode_ppm_file({agk, cp, flags}));
  EXPECT_TRUE(has_line(lines_of(remarks([&] { show_ppm_remarks(chart_, 1); })), "^AGK^ -02 1234b"));
  EXPECT_TRUE(has_line(lines_of(remarks([&] { show_ppm_remarks(chart_, 2); })), "^CP^ -44  4321"));
  const std::string text = remarks([&] { show_ppm_remarks(chart_, 3); });
  // The text is searched whole because this note runs over a line break and would not be found in
  // a single line.
  EXPECT_NE(text.find("Note: the star is a component of a close pair;\n  its position"), std::string::npos) << text;
  EXPECT_NE(text.find("Note: high proper motion"), std::string::npos);
  EXPECT_EQ(text.find("doubtful"), std::string::npos) << "the P became a C";
}

TEST_F(StarRemarksTest, PpmPlaceAtDateOnlyWithAProperMotion) {
  // The first star keeps zero motion and zero errors and shows which lines drop out, the second
  // one has them all. Both are in one file and printed for the same date.
  datagen::PpmStar still = ppm_star(1, 5.0), moving = ppm_star(2, 5.0);
  moving.pm_ra = 17;   // 0.0017 s a year
  moving.pm_dec = -9;  // -0.009" a year
  // Epochs are hundredths of a year from 1900, so 9000 is 1990.00. They matter only for the
  // errors: the place is carried from 2000, the growth of its error is counted from 1990.
  moving.epoch_ra = moving.epoch_dec = 9000;  // 1990.00
  moving.ra_error = 3;
  moving.dec_error = 4;
  moving.pm_ra_error = 5;
  moving.pm_dec_error = 6;
  write("ppm/ppm.dat", datagen::encode_ppm_file({still, moving}));
  chart_->jd = epochs::epoch_to_jd(2100.0);

  const std::string s = remarks([&] { show_ppm_remarks(chart_, 1); });
  EXPECT_EQ(s.find("chart's time"), std::string::npos) << s;
  EXPECT_EQ(s.find("Position errors"), std::string::npos) << s;
  // A motion of zero still gets its own line; only the place at the date and its errors are left
  // out.
  EXPECT_NE(s.find("Proper motion in RA  0.0000 s/yr"), std::string::npos) << s;

  const auto lines = lines_of(remarks([&] { show_ppm_remarks(chart_, 2); }));
  EXPECT_TRUE(has_line(lines, "Proper motion in RA  0.0017 s/yr"));
  EXPECT_TRUE(has_line(lines, "Proper motion in dec -0.009\"/yr"));
  // 100 years move the RA by 0.17 s and the dec by -0.9".
  bool at_date = false;
  // The flag is needed because the checks sit inside the match: if the line were missing, the loop
  // would pass without having checked anything. The expected place is 10.300 + 100 x 0.0017 =
  // 10.470 s and 25.43 - 100 x 0.009 = 24.53 arcseconds.
  for (const std::string& l : lines) {
    if (l.rfind("Position at the chart's time (J2000):", 0) == 0) {
      at_date = true;
      EXPECT_NE(l.find("RA  5h55m10.470s"), std::string::npos) << l;
      EXPECT_NE(l.find("Dec N 7 24' 24.53\""), std::string::npos) << l;
    }
  }
  EXPECT_TRUE(at_date);
  // From 1990.0 to 2100.0: e = 5 x 110 x 0.01 = 5.5 and 6.6, with the
  // position errors 3 and 4: sqrt(5.5^2 + 3^2) x 10, sqrt(6.6^2 + 4^2) x 10.
  EXPECT_TRUE(has_line(lines, "Position errors at the date: 62.6 mas in RA, 77.2 mas in dec"));
}

TEST_F(StarRemarksTest, PpmPositionForTheChartsEpoch) {
  write("ppm/ppm.dat", datagen::encode_ppm_file({ppm_star(1, 5.0)}));
  // With the epoch the fixture starts with, there is no second position line. This is the
  // reference for the two changes of epoch below.
  EXPECT_EQ(remarks([&] { show_ppm_remarks(chart_, 1); }).find("Position for"), std::string::npos);
  // B1950: the J2000 place precessed back, about -2m33s of RA.
  chart_->default_epoch = 1950.0;
  chart_->default_epoch_kind = 'B';
  const auto lines = lines_of(remarks([&] { show_ppm_remarks(chart_, 1); }));
  bool found = false;
  for (const std::string& l : lines) {
    // Only the minutes of RA are compared: 5h55m10s less about 2m33s is 5h52m37s, far enough from
    // a full minute that small differences in the precession do not matter.
    if (l.rfind("Position for B1950.0:", 0) != 0) continue;
    found = true;
    EXPECT_NE(l.find("RA  5h52m"), std::string::npos) << l;
  }
  EXPECT_TRUE(found);
  // Positions of the date are never given another epoch line.
  chart_->default_epoch_kind = 'D';
  // The epoch is still 1950.0 here; only its kind has changed, so it is the kind that suppresses
  // the line.
  EXPECT_EQ(remarks([&] { show_ppm_remarks(chart_, 1); }).find("Position for"), std::string::npos);
}

TEST_F(StarRemarksTest, PpmPositionAtDateMovesByTheMotion) {
  datagen::PpmStar s = ppm_star(1, 5.0);
  s.pm_ra = -250;  // -0.025 s a year
  s.pm_dec = 1200;  // 1.2" a year
  // The record's bytes go straight to the function, so this test needs neither a file nor the
  // chart and checks the unrounded place in radians.
  const std::vector<uint8_t> r = datagen::encode_ppm_record(s);
  double out[2];
  ppm_position_at_date(out, r.data(), epochs::epoch_to_jd(2050.0));
  // 50 years from J2000 take 1.25 s off the RA and add 60 arcseconds to the declination.
  const double ra_seconds = (5 * 60 + 55) * 60 + 10.300 - 0.025 * 50;
  const double dec_arcsec = (7 * 60 + 24) * 60 + 25.43 + 1.2 * 50;
  // The first coordinate is 2 pi minus the RA and so runs against it; the factor 15 turns seconds
  // of time into arcseconds. The tolerance of 1e-11 radians is about 2 millionths of an arcsecond.
  EXPECT_NEAR(out[0], angles::TWO_PI - ra_seconds * 15.0 * angles::RADIANS_PER_ARCSECOND, 1e-11);
  EXPECT_NEAR(out[1], dec_arcsec * angles::RADIANS_PER_ARCSECOND, 1e-11);
}

TEST_F(StarRemarksTest, PpmDoubleStarSearchReachesEveryEntry) {
  // 70000 entries: steps from 32768 alone never reached those past 65535.
  std::map<long, int32_t> entries;
  // Entry i has the key 2i + 1 and the value i + 1. Keys are odd, so an even number falls in a gap
  // between entries, and the value tells which entry was hit.
  for (long i = 0; i < 70000; ++i) entries[2 * i + 1] = static_cast<int32_t>(i + 1);
  write("wds/ppm2wds.idx", datagen::encode_ppm_double_index(entries));
  // The samples lie at both ends and on both sides of 32768 and 65536, where a search that halves
  // its step from a power of two is most likely to miss an entry.
  for (long i : {0L, 1L, 32767L, 32768L, 65535L, 65536L, 69000L, 69998L, 69999L})
    EXPECT_EQ(find_ppm_double(2 * i + 1), i + 1) << i;
  EXPECT_EQ(find_ppm_double(2), 0);
  EXPECT_EQ(find_ppm_double(0), 0);
  // The last key is 2 x 69999 + 1 = 139999, so 140001 lies just past it. The checks above cover a
  // gap and a number below the first key.
  EXPECT_EQ(find_ppm_double(140001), 0);
  // One entry only, and no file.
  write("wds/ppm2wds.idx", datagen::encode_ppm_double_index({{7, 3}}));
  EXPECT_EQ(find_ppm_double(7), 3);
  EXPECT_EQ(find_ppm_double(8), 0);
  std::filesystem::remove(work_.file("wds/ppm2wds.idx"));
  // A missing file gives -1, unlike the 0 for a star that is not in the index, so callers must not
  // treat every nonzero result as a double star.
  EXPECT_EQ(find_ppm_double(7), -1);
}

// ---------------------------------------------------------------- SAO and the cross-references

SaoRecord sao_record(int magnitude_hundredths, uint16_t hr = 0) {
  SaoRecord r{};
  r.ra = static_cast<int32_t>(88.79 * angles::RADIANS_PER_DEGREE * 268435456.0);
  r.dec = static_cast<int32_t>(7.407 * angles::RADIANS_PER_DEGREE * 268435456.0);
  r.magnitude = static_cast<uint16_t>(magnitude_hundredths + 200);
  r.hr = hr;
  std::memcpy(r.spectrum, "M2 ", 3);
  r.dm_zone = -61;
  r.dm_number = 1234;
  return r;
}

TEST_F(StarRemarksTest, SaoMagnitudesKeepTheirSign) {
  struct Case {
    long sao;
    int hundredths;
    const char* line;
  };
  const Case cases[] = {
      {1, -72, "Magnitude -0.72"},  // Canopus, which the old form printed "0.72"
      {2, -146, "Magnitude -1.46"},
      {3, -1, "Magnitude -0.01"},
      {4, 5, "Magnitude 0.05"},
      {258997, 1234, "Magnitude 12.34"},
  };
  std::map<long, SaoRecord> records;
  for (const Case& c : cases) records[c.sao] = sao_record(c.hundredths);
  // The index and the star records are two files made together from one map; they must be written
  // as a pair, or the index would point at the wrong records.
  const auto [index, lmp] = datagen::encode_sao_files(records);
  write("sao/index.sao", index);
  write("sao/sao.lmp", lmp);
  for (const Case& c : cases) {
    const auto lines = lines_of(remarks([&] { show_sao_remarks(chart_, c.sao); }));
    ASSERT_GE(lines.size(), 5u) << c.sao;
    EXPECT_EQ(lines[1], "SAO star catalogue");
    EXPECT_EQ(lines[2], "^SAO^ " + std::to_string(c.sao));
    EXPECT_EQ(lines[3], c.line) << c.sao;
    EXPECT_TRUE(has_line(lines, "^DM^ -60 1234")) << c.sao;
    EXPECT_TRUE(has_line(lines, "Spectral type M2")) << c.sao;
  }
}

TEST_F(StarRemarksTest, PositionAndMotionLines) {
  // Motions are given in milliarcseconds a year and printed in arcseconds, cut to three decimals
  // and not rounded: -1234.7 gives -1.234 and 999.9 gives +0.999. The total comes from the uncut
  // values: in the last case the components print as zero, but sqrt(0.5^2 + 0.99^2) = 1.1 still
  // gives 0.001.
  struct Case {
    double pm1, pm2;
    const char *ra, *dec, *total;
  };
  const Case cases[] = {
      {0.0, 0.0, "+0.000", "+0.000", "0.000"},
      {-1234.7, 5600.2, "-1.234", "+5.600", "5.734"},
      {999.9, -1000.0, "+0.999", "-1.000", "1.414"},
      // Motions below a milliarcsecond a year are shown as no motion, not
      // as a negative nothing.
      {-0.5, -0.99, "+0.000", "+0.000", "0.001"},
  };
  for (const Case& c : cases) {
    const double position[2] = {88.79, 7.407};
    const auto lines = lines_of(remarks([&] { print_position_and_motion(chart_, position, c.pm1, c.pm2); }));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], std::string("Proper motion in RA (times cos dec) ") + c.ra + "\"/yr");
    EXPECT_EQ(lines[2], std::string("Proper motion in dec ") + c.dec + "\"/yr");
    EXPECT_EQ(lines[3], std::string("Total proper motion ") + c.total + "\"/yr");
  }
}

TEST_F(StarRemarksTest, PpmAndSaoThatNameEachOtherPrintEachSectionOnce) {
  datagen::PpmStar p = ppm_star(10, 0.5);
  // The PPM record names SAO 20 and the index written below leads from SAO 20 back to PPM 10.
  // Sections that simply followed each reference would call one another without end.
  p.sao = 20;
  write("ppm/ppm.dat", datagen::encode_ppm_file({p}));
  const auto [index, lmp] = datagen::encode_sao_files({{20, sao_record(50)}});
  write("sao/index.sao", index);
  write("sao/sao.lmp", lmp);
  write("ppm/saoindex", datagen::encode_number_index({{20, 10}}));
  // The circle is entered from both sides. The star that was asked for must head the text, and the
  // other one follows as its cross-reference.
  for (bool from_ppm : {true, false}) {
    const std::string text = remarks([&] {
      if (from_ppm) show_ppm_remarks(chart_, 10);
      else show_sao_remarks(chart_, 20);
    });
    // The line end belongs to the pattern, so that a longer number beginning with the same digits
    // is not counted.
    EXPECT_EQ(count_of(text, "^PPM^ 10\n"), 1) << text;
    EXPECT_EQ(count_of(text, "^SAO^ 20\n"), 1) << text;
    EXPECT_LT(text.find(from_ppm ? "^PPM^" : "^SAO^"), text.find(from_ppm ? "^SAO^" : "^PPM^"));
  }
}

TEST_F(StarRemarksTest, PpmGscCrossReferenceStopsAtTheLimit) {
  // A GSC star of a region with its entry file; the PPM record names it at
  // a separation of the limit (no GSC section) and below it.
  const int region = gsc_testing::region_at(18000000, 100000);
  // The star is placed 100 units inside the lower corner of the region's bounds, so it lies in the
  // region whatever number region_at returns.
  int32_t box[4];
  gsc_region_bounds(box, region);
  datagen::GscRegion r;
  r.region = region;
  r.entries.push_back(datagen::gsc_first_entry(box[0] + 100, box[1] + 100, 1234));
  datagen::GscDataSet data;
  ASSERT_TRUE(data.add_region(r));
  data.add_empty_regions();
  // The qualified name picks the write that takes a whole GSC data set; the other calls take a
  // file name and its bytes.
  GscChartTest::write(data);
  datagen::PpmStar at_limit = ppm_star(1, 5.0), below = ppm_star(2, 5.0);
  // Both PPM stars name the same GSC star, so the separation alone decides between the two
  // results.
  for (datagen::PpmStar* s : {&at_limit, &below}) {
    s->gsc_region = static_cast<uint16_t>(region);
    s->gsc_number = 1;
  }
  at_limit.gsc_separation = 150;
  below.gsc_separation = 149;
  write("ppm/ppm.dat", datagen::encode_ppm_file({at_limit, below}));
  EXPECT_EQ(remarks([&] { show_ppm_remarks(chart_, 1); }).find("^GSC^"), std::string::npos);
  char id[32];
  // The region is padded to four digits and the star number to five, as the section prints them.
  std::snprintf(id, sizeof id, "^GSC^ %04d 00001", region);
  EXPECT_NE(remarks([&] { show_ppm_remarks(chart_, 2); }).find(id), std::string::npos);
}

// ---------------------------------------------------------------- GSC

TEST_F(StarRemarksTest, GscEntriesWithTheirPlatesAndTheNearestPpmStar) {
  const int region = gsc_testing::region_at(18000000, 100000);
  int32_t box[4];
  gsc_region_bounds(box, region);
  datagen::GscRegion r;
  r.region = region;
  // Plate names are four bytes copied without a terminator. The entries choose among them by
  // plate_index: 0 is the plate said to have no data, 1 the one the plate table describes, and 2
  // one the table lacks, so each kind of plate line appears.
  std::memcpy(r.plates[0].name, "+056", 4);
  std::memcpy(r.plates[1].name, "PL0A", 4);
  std::memcpy(r.plates[2].name, "PL0B", 4);
  GscEntry first = datagen::gsc_first_entry(box[0] + 100, box[1] + 100, 1234);
  // The error is in tenths of an arcsecond and the magnitude and its error are in hundredths: 12,
  // 1234 and 25 print as 1.2", 12.34 and 0.25. Band 1 prints as V.
  first.position_error = 12;
  first.mag_error = 25;
  first.band = 1;
  first.plate_index = 1;
  GscEntry again = first, third = first;
  // Later measurements of the same star carry the repeat mark. All three entries have number 1 and
  // must appear under one heading.
  again.repeat = third.repeat = 1;
  again.plate_index = 0;
  third.plate_index = 2;
  r.entries = {first, again, third};
  datagen::GscDataSet data;
  ASSERT_TRUE(data.add_region(r));
  data.add_empty_regions();
  GscChartTest::write(data);
  write("tables/plates.tbl", datagen::encode_plate_table({{"PL0A", "POSS-E", "1990-01-05 03.12", " 60", "R1234 67"}}));
  // Two candidates of this star (and a nearer one of another): the nearest
  // below the limit wins.
  write("ppm/gsc2ppm.idx", datagen::encode_region_entry_file({{region,
                                                               {datagen::gsc_cross_entry(1, 90, 8),
                                                                datagen::gsc_cross_entry(1, 40, 7),
                                                                datagen::gsc_cross_entry(2, 10, 9)}}}));
  write("ppm/ppm.dat", datagen::encode_ppm_file({ppm_star(7, 3.0), ppm_star(8, 3.0), ppm_star(9, 3.0)}));
  // Set to exactly the separation of PPM 7, to test the limit itself: 40 is not below 40, and the
  // 90 of PPM 8 is farther still. PPM 9 is nearer, at 10, but belongs to GSC star 2.
  chart_->gsc_ppm_value = 40;

  const auto lines = lines_of(remarks([&] { show_gsc_remarks(chart_, region, 1); }));
  ASSERT_GE(lines.size(), 10u);
  char id[32];
  std::snprintf(id, sizeof id, "^GSC^ %04d 00001", region);
  EXPECT_EQ(lines[2], id);
  int measured = 0;
  for (const std::string& l : lines) {
    // The literal is split after \xB1 because a hex escape takes every hex digit that follows, so
    // the 0 of 0.25 would become part of it. The two bytes are the plus-minus sign in UTF-8.
    if (l.find("   1.2\"    12.34\xC2\xB1" "0.25  V") != std::string::npos) ++measured;
  }
  EXPECT_EQ(measured, 3);
  EXPECT_TRUE(has_line(lines, "1990-01-05 03:12 ^UT^     60 min   POSS-E       ^R1234^67"));
  EXPECT_TRUE(has_line(lines, "Plate +056 (a plate without data in the plate table)"));
  EXPECT_TRUE(has_line(lines, "Plate not in the plate table"));
  // A separation equal to the limit is not below it.
  EXPECT_FALSE(has_line(lines, "^PPM^ 7"));
  EXPECT_FALSE(has_line(lines, "^PPM^ 9"));

  // With the wider limit both 40 and 90 qualify, and only the nearer star, PPM 7, may be printed.
  chart_->gsc_ppm_value = 150;
  const auto nearest = lines_of(remarks([&] { show_gsc_remarks(chart_, region, 1); }));
  EXPECT_TRUE(has_line(nearest, "^PPM^ 7"));
  EXPECT_FALSE(has_line(nearest, "^PPM^ 8"));

  // Without the plate table the plate lines are left out.
  std::filesystem::remove(work_.file("tables/plates.tbl"));
  const std::string bare = remarks([&] { show_gsc_remarks(chart_, region, 1); });
  EXPECT_EQ(bare.find("Plate not in the plate table"), std::string::npos);
  EXPECT_EQ(bare.find("^UT^"), std::string::npos);
  // Star 2 is named in the cross-reference file but has no entry in the region, and without an
  // entry there is no section at all.
  EXPECT_EQ(remarks([&] { show_gsc_remarks(chart_, region, 2); }), "");
}

// ---------------------------------------------------------------- double stars

datagen::WdsPair pair(const std::string& discoverer) {
  datagen::WdsPair p;
  p.designation = "05552+0724";
  p.discoverer = discoverer;
  p.components = "AB";
  p.first_year = "1830";
  p.last_year = "2000";
  p.observations = "  42";
  p.first_angle = "123";
  p.last_angle = "130";
  p.first_separation = "  3.1";
  p.last_separation = "  3.4";
  p.magnitude_a = " 0.50";
  p.magnitude_b = "11.20";
  p.spectral = "M2Iab";
  p.dm = "+07 1055";
  return p;
}

TEST_F(StarRemarksTest, DoubleStarsWithTheirDiscoverers) {
  // The same kind of pair is written in two formats: the 2001 records into a compressed text file,
  // the 1996 records one after the other as plain text. Either way the sections address them by a
  // record number that starts at 1.
  write("wds/wds2001.dat", datagen::encode_compressed_text_file({datagen::wds2001_record(pair("STF 123")),
                                                                 datagen::wds2001_record(pair("ZZZ   1"))}));
  write("wds/wdscat.dat", bytes_of(datagen::wds96_record(pair("STF 123")) + datagen::wds96_record(pair("BU   7"))));
  // The last matching name line wins in the 2001 section; a name longer than
  // the record's buffer is cut there.
  write("double.nam", bytes_of(datagen::double_name_line("STF", "Struve, F. G. W.") +
                               datagen::double_name_line("BU", "Burnham, S. W.") +
                               datagen::double_name_line("STF", "Struve^s pairs") +
                               datagen::double_name_line("ZZZ", std::string(75, 'x'))));
  const auto lines = lines_of(remarks([&] { show_wds2001_remarks(1); }));
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "^WDS^ Washington double star catalogue");
  EXPECT_EQ(lines[1], "WDS designation 05552+0724 (by the J2000 place)");
  // The letters STF select the name, and the second STF line has replaced the first. The caret in
  // it is dropped in print, since carets mark links in this text.
  EXPECT_EQ(lines[2], "Discoverer STF 123, components AB (Struves pairs)");
  EXPECT_EQ(lines[3], "First observed 1830, last observed 2000, 42 observations");
  EXPECT_TRUE(has_line(lines, "Separation first 3.1\", last 3.4\""));
  EXPECT_TRUE(has_line(lines, "Durchmusterung +07 1055"));
  const std::string long_name = remarks([&] { show_wds2001_remarks(2); });
  EXPECT_NE(long_name.find("(" + std::string(75, 'x') + ")"), std::string::npos) << long_name;

  const auto old = lines_of(remarks([&] { show_wds96_remarks(2); }));
  ASSERT_GE(old.size(), 5u);
  EXPECT_EQ(old[1], "Washington double star catalogue");
  // The blanks inside the designation are kept, while the name is found from the letters BU alone
  // and printed on a line of its own.
  EXPECT_EQ(old[2], "Discoverer designation BU   7");
  EXPECT_EQ(old[3], "(Burnham, S. W.)");
  EXPECT_EQ(old[4], "^WDS^ 05552+0724 (the designation by the J2000 place)");
  // Records past the end and missing files print nothing.
  EXPECT_EQ(remarks([&] { show_wds2001_remarks(3); }), "");
  EXPECT_EQ(remarks([&] { show_wds96_remarks(3); }), "");
  EXPECT_EQ(remarks([&] { show_wds96_remarks(0); }), "");
}

// Each field of a 1996 record under its own label, the discoverer once, and
// no line for what the record leaves blank; no heading names an edition
// year that a record's own years could contradict.
TEST_F(StarRemarksTest, DoubleStarFieldsUnderTheirLabels) {
  // The second record has a blank discoverer and no first observation, count, first angle or first
  // separation, but keeps its last values. It shows that each half of a first and last pair is
  // left out by itself.
  datagen::WdsPair unknown = pair("");
  unknown.first_year = unknown.observations = unknown.first_angle = unknown.first_separation = "";
  unknown.last_year = "2014";
  write("wds/wdscat.dat", bytes_of(datagen::wds96_record(pair("STF 123")) + datagen::wds96_record(unknown)));
  write("double.nam", bytes_of(datagen::double_name_line("STF", "Struve, F. G. W.")));
  const struct {
    long record;
    std::vector<std::string> present, absent;
  } cases[] = {
      {1,
       {"Discoverer designation STF 123", "(Struve, F. G. W.)", "Components AB", "First observed 1830",
        "Last observed 2000", "Observations 42", "Position angle first 123 deg", "Position angle last 130 deg",
        "Separation first 3.1\"", "Separation last 3.4\"", "Magnitude of the secondary 11.20"},
       {"Discoverer STF 123"}},
      {2,
       {"Last observed 2014", "Separation last 3.4\""},
       {"Discoverer designation ", "Discoverer designation", "First observed", "Observations", "Separation first"}},
  };
  for (const auto& c : cases) {
    const std::string text = remarks([&] { show_wds96_remarks(c.record); });
    const auto lines = lines_of(text);
    // Exactly one match is asked for, not just a match, so that a field printed twice under the
    // same label fails.
    for (const std::string& line : c.present) EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line << "\n" << text;
    for (const std::string& line : c.absent) EXPECT_FALSE(has_line(lines, line)) << line << "\n" << text;
    EXPECT_EQ(text.find("(1996)"), std::string::npos) << text;
    EXPECT_EQ(text.find("(2000)"), std::string::npos) << text;
  }
}

TEST_F(StarRemarksTest, SaoLeadsToTheDoubleStarOnce) {
  const auto [index, lmp] = datagen::encode_sao_files({{20, sao_record(50)}, {21, sao_record(50)}});
  write("sao/index.sao", index);
  write("sao/sao.lmp", lmp);
  // SAO 20 leads to double star record 1. The 0 of SAO 21 means no double star, which must not be
  // read as a record number.
  write("ppm/sao2wds.idx", datagen::encode_number_index({{20, 1}, {21, 0}}));
  write("wds/wdscat.dat", bytes_of(datagen::wds96_record(pair("STF 123"))));
  EXPECT_EQ(count_of(remarks([&] { show_sao_remarks(chart_, 20); }), "^WDS^ 05552+0724"), 1);
  EXPECT_EQ(count_of(remarks([&] { show_sao_remarks(chart_, 21); }), "^WDS^"), 0);
}

// ---------------------------------------------------------------- Hipparcos

datagen::HipStar hip_star(long n) {
  datagen::HipStar s;
  s.hip = n;
  s.ra = 88.79293899;
  s.dec = 7.40703634;
  s.v = 0.45;
  s.parallax = 7.63;
  s.parallax_error = 1.64;
  s.pm_ra = 27.33;
  s.pm_dec = 10.86;
  s.ra_error = 1.07;
  s.dec_error = 0.85;
  s.pm_ra_error = 2.30;
  s.pm_dec_error = 1.26;
  s.spectral = "M2Ib";
  return s;
}

TEST_F(StarRemarksTest, HipRecordsAndTheirPlaces) {
  // Numbers 1 and 3 leave a blank record for 2 between them. The first star's RA is almost zero,
  // so its stored coordinate, 2 pi minus the RA, comes out just below a full circle.
  datagen::HipStar first = hip_star(1), hms = hip_star(3);
  first.ra = 0.00091185;
  first.dec = 1.08901332;
  hms.with_degrees = false;
  hms.dec = -7.40703634;
  write("hipp/hip_comp.dat", datagen::encode_hip_file({first, hms}));
  char record[HIP_RECORD_BUFFER];
  double position[2];
  ASSERT_EQ(read_hip_record(1, record, position), 0);
  // The star number stands right-aligned in six columns from offset 8.
  EXPECT_EQ(std::string(record + 8, 6), "     1");
  EXPECT_NEAR(position[0], angles::TWO_PI - 0.00091185 * angles::RADIANS_PER_DEGREE, 1e-12);
  EXPECT_NEAR(position[1], 1.08901332 * angles::RADIANS_PER_DEGREE, 1e-12);
  // Without degrees, from h m s and d m s (0.01 s and 0.1" as written).
  ASSERT_EQ(read_hip_record(3, record, position), 0);
  // The looser tolerance follows from the coarser fields: 0.01 s of time is 0.15 arcseconds or
  // about 7e-7 radians, and 0.1 arcseconds is about 5e-7. The negative declination checks that the
  // sign holds for degrees, minutes and seconds together.
  EXPECT_NEAR(position[0], angles::TWO_PI - 88.79293899 * angles::RADIANS_PER_DEGREE, 1e-6);
  EXPECT_NEAR(position[1], -7.40703634 * angles::RADIANS_PER_DEGREE, 1e-6);
  // The place is optional: with a null pointer only the record is read. A blank record, a number
  // outside the file and a missing file all give -1.
  EXPECT_EQ(read_hip_record(2, record, nullptr), -1) << "a blank record between";
  EXPECT_EQ(read_hip_record(0, record, nullptr), -1);
  EXPECT_EQ(read_hip_record(4, record, nullptr), -1);
  std::filesystem::remove(work_.file("hipp/hip_comp.dat"));
  EXPECT_EQ(read_hip_record(1, record, nullptr), -1);
}

TEST_F(StarRemarksTest, TheObjectSearchFindsHipAndPpmStars) {
  write("hipp/hip_comp.dat", datagen::encode_hip_file({hip_star(2)}));
  datagen::PpmStar moving = ppm_star(5, 5.0);
  moving.pm_dec = 1000;  // 1" a year
  write("ppm/ppm.dat", datagen::encode_ppm_file({moving}));
  double out[2];
  // The type code chooses the catalogue, 0x1036 for Hipparcos and 0x1002 below for PPM, and the
  // text is the star's number. Hipparcos stars come back at their catalogue place.
  ASSERT_EQ(find_object(chart_, 0x1036, "2", out), 0);
  EXPECT_NEAR(out[0], angles::TWO_PI - 88.79293899 * angles::RADIANS_PER_DEGREE, 1e-12);
  EXPECT_NEAR(out[1], 7.40703634 * angles::RADIANS_PER_DEGREE, 1e-12);
  EXPECT_EQ(find_object(chart_, 0x1036, "3", out), -1);
  // The PPM star at the chart's date: 10 years move it by 10".
  chart_->jd = epochs::epoch_to_jd(2010.0);
  ASSERT_EQ(find_object(chart_, 0x1002, "5", out), 0);
  EXPECT_NEAR(out[1] / angles::RADIANS_PER_ARCSECOND, (7 * 60 + 24) * 60 + 25.43 + 10.0, 1e-6);
}

TEST_F(StarRemarksTest, HipparcosSectionWithDistanceOnlyForAGoodParallax) {
  datagen::HipStar good = hip_star(2), poor = hip_star(3), negative = hip_star(4);
  // A parallax no larger than its error says nothing useful about the distance, and a negative one
  // has none. Both stars must keep their section but lose the derived quantities.
  poor.parallax = 1.5;
  poor.parallax_error = 1.5;
  negative.parallax = -2.0;
  // Each flag names an annex file by its last character, 'G' for hip_dm_G and '1' for hip_va_1.
  // The other two stars have no flags and so must show no annex.
  good.multiple_annex = 'G';
  good.variability_annex = '1';
  write("hipp/hip_comp.dat", datagen::encode_hip_file({good, poor, negative}));
  // Annex files have lines of one fixed length in the order of their HIP numbers, which a search
  // by position needs. The stars before and after HIP 2 make sure that the right line is found.
  write("hipp/hip_dm_G", bytes_of(datagen::fixed_line_file(
                             {"     1 7", "     2 9    1.25     -0.50 0.10   0.20", "     5 7"}, 195)));
  write("hipp/hip_va_1", bytes_of(datagen::fixed_line_file({"     2     2.0735   0.29   0.51"}, 142)));

  const auto lines = lines_of(remarks([&] { show_hipparcos_remarks(chart_, 2); }));
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0], "^Hipparcos^");
  EXPECT_EQ(lines[1], "HIP 2");
  // The catalogue place in the chart's form, the one of the place at the
  // date, not the record's blank-separated fields.
  EXPECT_EQ(lines[2], "Magnitude V 0.45");
  EXPECT_TRUE(has_line(lines, "Catalogue place (ICRS, J1991.25):  RA  5h55m10.3054s   Dec N 7 24' 25.331\""));
  for (const std::string& l : lines) {
    EXPECT_EQ(l.find("(h m s)"), std::string::npos) << l;
    EXPECT_EQ(l.find("(d m s)"), std::string::npos) << l;
  }
  EXPECT_TRUE(has_line(lines, "Parallax 7.63 mas +/- 1.64 mas"));
  EXPECT_TRUE(has_line(lines, "Spectral type M2Ib"));
  EXPECT_TRUE(has_line(lines, "From the Hipparcos parallax:"));
  EXPECT_TRUE(has_line(lines, "^Hipparcos^ double and multiple systems annex (G)"));
  EXPECT_TRUE(has_line(lines, "HIP 2, 9-parameter solution"));
  EXPECT_TRUE(has_line(lines, "Acceleration in RA 1.25 mas/yr/yr +/- 0.10"));
  EXPECT_TRUE(has_line(lines, "Acceleration in dec -0.50 mas/yr/yr +/- 0.20"));
  // The template leaves out the lines of blank fields whole.
  for (size_t i = 0; i < lines.size() && lines[i].rfind("Spectral type", 0) != 0; ++i)
    EXPECT_NE(lines[i], "") << i;
  EXPECT_TRUE(has_line(lines, "^Hipparcos^ periodic variables"));
  EXPECT_TRUE(has_line(lines, "Period 2.0735 days"));
  bool at_date = false;
  for (const std::string& l : lines) at_date = at_date || l.rfind("Position at the chart's time", 0) == 0;
  EXPECT_TRUE(at_date);

  // The last check in this loop is what gives the others weight: without it, a section that failed
  // to print would pass too.
  for (long n : {3L, 4L}) {
    const std::string text = remarks([&] { show_hipparcos_remarks(chart_, n); });
    EXPECT_EQ(text.find("From the Hipparcos parallax"), std::string::npos) << n;
    EXPECT_EQ(text.find("annex"), std::string::npos) << n;
    EXPECT_NE(text.find("^Hipparcos^"), std::string::npos) << n;
  }
  EXPECT_EQ(remarks([&] { show_hipparcos_remarks(chart_, 9); }), "");

  // A record without a parallax or motions leaves out their lines and the
  // line ends that close them.
  datagen::HipStar bare = hip_star(6);
  // Not-a-number stands for a field the catalogue leaves blank, as opposed to a measured zero.
  bare.parallax = bare.parallax_error = bare.pm_ra = bare.pm_dec = std::numeric_limits<double>::quiet_NaN();
  bare.pm_ra_error = bare.pm_dec_error = std::numeric_limits<double>::quiet_NaN();
  write("hipp/hip_comp.dat", datagen::encode_hip_file({bare}));
  const auto bare_lines = lines_of(remarks([&] { show_hipparcos_remarks(chart_, 6); }));
  ASSERT_GE(bare_lines.size(), 4u);
  // The last line is not checked, so the section may end with a blank one; any blank line before
  // it would be left over from a dropped field.
  for (size_t i = 0; i + 1 < bare_lines.size(); ++i) EXPECT_NE(bare_lines[i], "") << i;
  for (const std::string& l : bare_lines) EXPECT_EQ(l.find("Parallax"), std::string::npos) << l;
}

// The place at the chart's date carried by the proper motion from the
// Hipparcos epoch, against python3-skyfield's space motion of the same
// catalogue values (tools/star-place-reference): Betelgeuse, Mizar,
// Albireo A, Mira and Barnard's star, in 2026 and in 1900.  Worst measured:
// 0.0017 mas, the table's rounding.
TEST_F(StarRemarksTest, PlacesAtTheDateAgreeWithAnIndependentSpaceMotion) {
  const struct {
    long hip;
    double ra, dec, pm_ra, pm_dec, jd, ra_at, dec_at;
  } kPlaces[] = {
#include "tests/catalogues/remarks/star_places_at_date.inc"
  };
  // About three times the worst difference measured, so the check allows for the rounding of the
  // table but not for a missing term in the motion.
  constexpr double kToleranceMas = 0.005;
  for (const auto& p : kPlaces) {
    SCOPED_TRACE(p.hip);
    chart_->jd = p.jd;
    // Goes over to the chart's form, where the first coordinate is 360 degrees minus the RA, in
    // radians. The motions change from milliarcseconds to arcseconds a year.
    const double position[2] = {angles::wrap_two_pi((360.0 - p.ra) * angles::RADIANS_PER_DEGREE),
                                p.dec * angles::RADIANS_PER_DEGREE};
    const double motion[2] = {p.pm_ra * 0.001, p.pm_dec * 0.001};
    double out[2] = {0.0, 0.0};
    const std::string text = remarks([&] {
      position_at_date(out, chart_, position, motion, nullptr, nullptr, 1991.25, epochs::jd_to_epoch(p.jd), 0.0);
    });
    EXPECT_NE(text.find("Position at the chart's time"), std::string::npos) << text;
    const double ra = angles::wrap_two_pi(angles::TWO_PI - out[0]) * angles::DEGREES_PER_RADIAN;
    const double dec = out[1] * angles::DEGREES_PER_RADIAN;
    // The difference in RA is multiplied by cos dec to make it a distance on the sky; otherwise
    // stars far from the equator would be judged more strictly. 3.6e6 turns degrees into
    // milliarcseconds.
    const double d_ra = (ra - p.ra_at) * std::cos(p.dec_at * angles::RADIANS_PER_DEGREE) * 3.6e6;
    const double d_dec = (dec - p.dec_at) * 3.6e6;
    EXPECT_LT(std::fabs(d_ra), kToleranceMas) << p.jd;
    EXPECT_LT(std::fabs(d_dec), kToleranceMas) << p.jd;
  }
}

TEST_F(StarRemarksTest, HipparcosAnnexFlags) {
  write("hipp/hip_dm_X", bytes_of(datagen::fixed_line_file({"    10   3.10   1.23"}, 22)));
  write("hipp/hip_va_2", bytes_of(datagen::fixed_line_file({"    10 M  4.10   5.20"}, 142)));
  std::string text;
  int result = 0;
  // The result tells whether the flag stands for an annex, not whether anything was printed: 0 for
  // a known flag, even if the star is not in the file, and -1 for a flag without an annex.
  text = remarks([&] { result = show_hipparcos_annex(10, 'X'); });
  EXPECT_EQ(result, 0);
  EXPECT_NE(text.find("Cosmic error 3.10 mas"), std::string::npos) << text;
  text = remarks([&] { result = show_hipparcos_annex(10, '2'); });
  EXPECT_NE(text.find("Observed Hp range 4.10 to 5.20"), std::string::npos) << text;
  for (char flag : {' ', 'C', 'Z', '\0'}) {
    EXPECT_EQ(remarks([&] { result = show_hipparcos_annex(10, flag); }), "");
    EXPECT_EQ(result, -1) << int(flag);
  }
  // A star the annex does not hold, and a missing annex file.
  EXPECT_EQ(remarks([&] { result = show_hipparcos_annex(11, 'X'); }), "");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(remarks([&] { show_hipparcos_annex(10, 'G'); }), "");
}

TEST_F(StarRemarksTest, SortedTextSearchFindsEveryLine) {
  // 37 lines: not a power of two, so the last steps are cut at the count.
  std::vector<std::string> lines;
  for (int i = 0; i < 37; ++i) {
    char key[16];
    // The numbers 5, 15 up to 365 are right-aligned in six columns, so their order as text is the
    // same as their order as numbers.
    std::snprintf(key, sizeof key, "%6d line %d", 10 * i + 5, i);
    lines.push_back(key);
  }
  write("sorted.txt", bytes_of(datagen::fixed_line_file(lines, 20)));
  char buffer[22];
  for (int i = 0; i < 37; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "%6d", 10 * i + 5);
    ASSERT_EQ(search_sorted_text_file("sorted.txt", buffer, sizeof buffer, key), 0) << i;
    // The line is padded to 20 characters in the file, so only its beginning is compared with the
    // text it was made from.
    EXPECT_EQ(std::string(buffer, 20).rfind(lines[static_cast<size_t>(i)], 0), 0u) << i;
  }
  // One key before the first line, one between two lines and two after the last. A key that is not
  // found gives -2, a missing file -1.
  for (const char* missing : {"     0", "    10", "   999", "999999"})
    EXPECT_EQ(search_sorted_text_file("sorted.txt", buffer, sizeof buffer, missing), -2) << missing;
  // A buffer shorter than the lines is never overrun.
  char small[4];
  // A key matches any line that begins with it, and every line here begins with three blanks. The
  // search therefore succeeds, while the buffer has room for just three characters and a
  // terminator.
  EXPECT_EQ(search_sorted_text_file("sorted.txt", small, sizeof small, "   "), 0);
  EXPECT_EQ(search_sorted_text_file("nothing.txt", buffer, sizeof buffer, "     5"), -1);
}

// ---------------------------------------------------------------- Tycho and ACT

class TychoRemarksTest : public StarRemarksTest {
 protected:
  // A Tycho star of GSC region 100 as the found object.
  void found_star(uint32_t hip, const char* name = "") {
    TychoStar s;
    std::memset(&s, 0, sizeof s);
    std::snprintf(s.name, sizeof s.name, "%s", name);
    s.region = 100;
    s.number = 7;
    s.magnitude = 812;
    s.ra = 1800000000u;   // 180 degrees
    s.dec = 1000000000u;  // +10 degrees
    s.pm_ra = 1000;       // 10 mas a year
    s.pm_dec = -500;
    s.hip = hip;
    s.ra_epoch = s.dec_epoch = TYCHO_OLD_EPOCH_CODE;
    std::memset(&chart_->found, 0, sizeof chart_->found);
    chart_->found.type = FOUND_TYCHO_STAR;
    chart_->found.magnitude = 812;
    chart_->found.ids[3] = static_cast<int32_t>(hip);
    write_tycho_star_bytes(s, reinterpret_cast<uint8_t*>(chart_->found.text));
  }
};

TEST_F(TychoRemarksTest, OldDataTakeTheExtensionFile) {
  // The edition decides where the star's further values come from. At 6 they are read from
  // tyc_ext.dat; the tests that set 8 write no such file.
  data_edition = 6;
  datagen::TychoExtension x;
  // Must equal the number found_star gives the star, in region 100. The entry for star 6 ahead of
  // it has to be passed over.
  x.star = 7;
  x.parallax = 40;
  x.parallax_error = 5;
  x.ra_error = 12;
  x.dec_error = 9;
  // Magnitudes are in thousandths: 9000 prints as 9.00 and 8200 as 8.20, which makes BT - VT 0.8.
  x.bt = 9000;
  x.vt = 8200;
  write("hipp/tyc_ext.dat", datagen::encode_region_entry_file(
                                {{100, {datagen::tycho_extension_entry({6}), datagen::tycho_extension_entry(x)}}}));
  found_star(0);
  const auto lines = lines_of(remarks([&] { show_tycho_extension_remarks(chart_); }));
  EXPECT_TRUE(has_line(lines, "The catalogue gives a parallax for this star."));
  EXPECT_TRUE(has_line(lines, "BT 9.00"));
  EXPECT_TRUE(has_line(lines, "VT 8.20"));
  // B - V of BT - VT = 0.8: 0.85 x 0.8 + 0.046 - 0.06 x 0.3.
  EXPECT_TRUE(has_line(lines, "B-V 0.71"));
  EXPECT_TRUE(has_line(lines, "From the Tycho values:"));
  bool errors = false;
  // Only the start of the line is compared, because the decimals depend on the chart's date.
  for (const std::string& l : lines) errors = errors || l.rfind("Position errors at the date: 12.", 0) == 0;
  EXPECT_TRUE(errors);

  // A HIP star whose extension values are missing stops after its name.
  found_star(27989);
  x.star = 8;
  write("hipp/tyc_ext.dat", datagen::encode_region_entry_file({{100, {datagen::tycho_extension_entry(x)}}}));
  EXPECT_EQ(remarks([&] { show_tycho_extension_remarks(chart_); }), "");
  std::filesystem::remove(work_.file("hipp/tyc_ext.dat"));
  EXPECT_EQ(remarks([&] { show_tycho_extension_remarks(chart_); }), "");
  // Without a HIP number the section stands without them.
  found_star(0);
  EXPECT_NE(remarks([&] { show_tycho_extension_remarks(chart_); }).find("Tycho/Hipparcos star"), std::string::npos);
}

TEST_F(TychoRemarksTest, AHipparcosStarLeavesItsPlacesToItsOwnSection) {
  data_edition = 8;
  found_star(27989);
  const std::string text = remarks([&] { show_tycho_extension_remarks(chart_); });
  // The name and magnitude lines must follow each other directly. 812 is the magnitude in
  // hundredths.
  EXPECT_NE(text.find("Tycho/Hipparcos star\nMagnitude V 8.12\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Position at the chart's time"), std::string::npos) << text;
  EXPECT_EQ(text.find("Places for"), std::string::npos) << text;
  EXPECT_EQ(text.find("BT"), std::string::npos) << text;
}

// A named star's name heads its section as plain text: the help window
// has no page to lead a link of it to.
TEST_F(TychoRemarksTest, TheNameHeadsTheSectionAsPlainText) {
  data_edition = 8;
  found_star(0, "Vega");
  const std::string text = remarks([&] { show_tycho_extension_remarks(chart_); });
  // Searching backwards from position 0 succeeds only if the text begins with these lines, so a
  // link mark before the name or a blank line above it would fail.
  EXPECT_EQ(text.rfind("Vega\nTycho/Hipparcos star\n", 0), 0u) << text;
}

TEST_F(TychoRemarksTest, ActMotionsMoveTheFoundStar) {
  data_edition = 8;
  found_star(0);
  chart_->jd = epochs::epoch_to_jd(2100.0);
  // RA 1e-5 s of time a year: 2000 x 15e-5" = 0.3"/yr at dec 10 (x cos dec);
  // dec -0.1"/yr.
  write("act.dat", datagen::encode_region_entry_file(
                       {{99, {datagen::act_entry(7, 5, 5, 1, 1)}},
                        {100, {datagen::act_entry(6, 0, 0, 0, 0), datagen::act_entry(7, 2000, -1000, 25, 30)}}}));
  // Region 99 also has a star 7, with other values, so reading 2000 and -1000 here shows that the
  // region was respected. An unknown star or region gives -2, a missing file -1.
  ActRecord act;
  ASSERT_EQ(read_act_record(100, 7, &act), 0);
  EXPECT_EQ(act.pm_ra, 2000);
  EXPECT_EQ(act.pm_dec, -1000);
  EXPECT_EQ(act.pm_ra_error, 25);
  EXPECT_EQ(act.pm_dec_error, 30);
  EXPECT_EQ(read_act_record(100, 8, &act), -2);
  EXPECT_EQ(read_act_record(0, 7, &act), -2);

  // The section writes the moved place back into chart_->found, so the old one has to be saved
  // before the call.
  const double before[2] = {chart_->found.ra, chart_->found.dec};
  const auto lines = lines_of(remarks([&] { show_tycho_extension_remarks(chart_); }));
  EXPECT_TRUE(has_line(lines, "ACT proper motions:"));
  // 300 mas x cos 10 degrees = 295.44, and the errors are stored in tenths of a milliarcsecond: 25
  // prints as 2.50.
  EXPECT_TRUE(has_line(lines, "Proper motion in RA 295.44 \xC2\xB1 2.50 mas/yr"));
  EXPECT_TRUE(has_line(lines, "Proper motion in dec -100.00 \xC2\xB1 3.00 mas/yr"));
  // 100 years of 0.29544"/yr along the RA and -0.1"/yr in dec from J2000.
  const double dra = (angles::TWO_PI - chart_->found.ra - angles::PI) * std::cos(10.0 * angles::RADIANS_PER_DEGREE);
  // The star started at RA 180 degrees, so what its RA now has beyond pi is the motion: 100 x
  // 0.29544 = 29.544 arcseconds on the sky.
  EXPECT_NEAR(dra / angles::RADIANS_PER_ARCSECOND, 29.544, 0.01);
  EXPECT_NEAR((chart_->found.dec - 10.0 * angles::RADIANS_PER_DEGREE) / angles::RADIANS_PER_ARCSECOND, -10.0, 0.01);
  EXPECT_NE(before[0], chart_->found.ra);

  std::filesystem::remove(work_.file("act.dat"));
  EXPECT_EQ(read_act_record(100, 7, &act), -1);
  EXPECT_EQ(remarks([&] { show_tycho_extension_remarks(chart_); }).find("ACT"), std::string::npos);
}

TEST(StarRemarksCommon, TychoColourFromBtMinusVt) {
  // 0.85 x plus the piecewise correction; outside -0.2 .. 1.8 none.
  const std::pair<double, double> cases[] = {{-0.21, 99.0}, {-0.2, -0.176}, {0.0, -0.002}, {0.3, 0.278},
                                             {1.0, 0.866},  {1.5, 1.261},   {1.8, 1.53},   {1.81, 99.0}};
  // 99.0 is the value returned when there is no colour. Both ends of the range still count as
  // inside: -0.2 and 1.8 give colours, -0.21 and 1.81 do not. At 1.0 the result is 0.85 + 0.016 =
  // 0.866.
  for (const auto& [x, bv] : cases) EXPECT_NEAR(tycho_bv_from_bt_vt(x), bv, 1e-12) << x;
}

TEST_F(StarRemarksTest, ParallaxQuantities) {
  // 0.1" +/- 0.012" and magnitude 5: 10 pc, and M = m + 5 + 5 log10(p) = 5.0
  // with 5 / ln 10 x 0.12 of error; L = 100^(0.2 (4.8 - 5)) = 0.832 with
  // 2 x 0.12 of it.
  const auto lines = lines_of(remarks([&] { print_parallax_quantities(0.1, 0.012, 5.0, 0.0); }));
  const std::vector<std::string> expected = {"Distance 10.0 \xC2\xB1 1.2 parsec, 32.6 \xC2\xB1 3.9 light years",
                                             "Luminosity 0.83 \xC2\xB1 0.20 Suns", "Absolute magnitude 5.00 \xC2\xB1 0.26"};
  // The whole list is compared, so an additional line or another order fails as well.
  EXPECT_EQ(lines, expected);
  // The distance is the reciprocal of the parallax, so zero or less has none, and nothing is
  // printed.
  for (double p : {0.0, -0.002}) EXPECT_EQ(remarks([&] { print_parallax_quantities(p, 0.001, 5.0, 0.0); }), "");
}

// The value is a whole number and decimals says how many of its last digits follow the point: -15
// with one decimal is -1.5. The values between -1 and 0 are the critical ones, because -72 / 100
// is 0 in integer division and the sign would be lost with it.
TEST(StarRemarksCommon, SignedHundredths) {
  struct Case {
    long value;
    int decimals;
    const char* text;
  };
  const Case cases[] = {{-72, 2, "-0.72"}, {-1, 2, "-0.01"}, {-146, 2, "-1.46"}, {0, 2, "0.00"},
                        {1234, 2, "12.34"}, {-15, 1, "-1.5"}, {-5, 1, "-0.5"},  {99, 1, "9.9"}};
  for (const Case& c : cases) EXPECT_EQ(format_signed_hundredths(c.value, c.decimals), c.text) << c.value;
}

}  // namespace
