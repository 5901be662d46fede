/*
 * Tests the USNO star layer from its packed records up to drawn charts and the copying of stars
 * from exchangeable discs. The datagen writer turns short lists of made-up stars into zone, index
 * and accelerator files in a temporary folder, and the functions under test read them back. Many
 * stars carry their own field number in the magnitude word; lists and extracted records give it
 * back, so counting field numbers shows a star lost or taken twice. Positions are in hundredths of
 * an arcsecond (360000 to a degree), SPD runs from the south pole, and magnitudes are in tenths.
 * The edition flag, path settings and prompt callback outlive a test, so the fixtures reset them.
 */
#include "catalogues/stars/usno_layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "datagen/usno_writer.h"
#include "engine/pipeline/redraw.h"
#include "engine/drawing/palette.h"
#include "engine/marks/mark_files.h"
#include "engine/files/settings.h"
#include "engine/services/ui_services.h"
#include "ephix/angles.h"
#include "platform/drawing/raster_context.h"
#include "tests/engine/layer_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using datagen::usno_magnitude_word;
using datagen::usno_star;

// ---------------------------------------------------------------- magnitudes

TEST(UsnoMagnitudes, TheWordGivesRedBlueFieldAndTheShownMagnitude) {
  struct Case {
    int32_t word;
    int red, blue, field, combined, shown;
    bool flagged, quality, drawable;
  };
  // A combined magnitude needs both colours: (3 * blue + 5 * red + 4) / 8 in whole numbers, or 0
  // when either is 999. The shown value then falls back to the one valid colour. The raw negative
  // word reads in decimal digits as quality 1, field 000, blue 150, red 120, with the sign as the
  // flag; (450 + 600 + 4) / 8 cuts 131.75 to 131.
  const Case cases[] = {
      {usno_magnitude_word(120, 140), 120, 140, 0, 128, 128, false, false, true},  // (420 + 600 + 4) / 8
      {usno_magnitude_word(999, 150, 17), 999, 150, 17, 0, 150, false, false, true},  // R invalid: B
      {usno_magnitude_word(130, 999), 130, 999, 0, 0, 130, false, false, true},        // B invalid: R
      {usno_magnitude_word(1, 1), 1, 1, 0, 0, 1, false, false, false},                 // never shown
      {usno_magnitude_word(999, 999), 999, 999, 0, 0, 999, false, false, false},      // never shown
      {-1000150120, 120, 150, 0, 131, 131, true, true, true},
      {usno_magnitude_word(155, 170, 421, 0, true), 155, 170, 421, 161, 161, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const UsnoMagnitudes m = usno_magnitudes(c.word);
    EXPECT_EQ(m.red, c.red);
    EXPECT_EQ(m.blue, c.blue);
    EXPECT_EQ(m.field, c.field);
    EXPECT_EQ(m.combined, c.combined);
    EXPECT_EQ(m.shown, c.shown);
    EXPECT_EQ(m.flagged, c.flagged);
    EXPECT_EQ(m.quality, c.quality);
    EXPECT_EQ(usno_mag_drawable(m.shown), c.drawable);
  }
}

TEST(UsnoRecord, BigEndianWordsDecodeAsWritten) {
  // The third word has its top bit set, so it must come out as a negative int32_t, because the
  // sign carries the flag. Encoding the decoded record again has to give the same twelve bytes,
  // which ties the writer used by the other tests to the reader.
  const uint8_t bytes[12] = {0x07, 0x5B, 0xCD, 0x15, 0x00, 0x00, 0x01, 0x00, 0xC4, 0x65, 0x36, 0x00};
  const UsnoRecord r = decode_usno_record(bytes);
  EXPECT_EQ(r.ra, 123456789u);
  EXPECT_EQ(r.spd, 256u);
  EXPECT_EQ(r.mag, int32_t(0xC4653600u));
  uint8_t again[12];
  datagen::encode_usno_record(again, r);
  EXPECT_TRUE(std::equal(again, again + 12, bytes));
}

// ---------------------------------------------------------------- zone list and disc texts

class UsnoEditionTest : public ::testing::Test {
 protected:
  // The flag is a global that selects the edition. Left at 1 by one test, it would change the disc
  // numbers that the others expect for A1.0.
  void TearDown() override { USNO_A2_FLAG = 0; }
};

TEST_F(UsnoEditionTest, ABoxAcrossRaZeroIsReadTwiceOnceShiftedByATurn) {
  // Zones are 7.5 degrees high, 24 from pole to pole, and one zone can appear twice when the box
  // crosses RA zero, so 48 entries are enough.
  UsnoZoneEntry e[48];
  // RA -1 to +1 degree, Dec -76 to -74: zones 1 and 2 (SPD 7.5-15 and 15-22.5).
  const int n = usno_a_zone_list(e, 0, 15 * 360000, 2 * 360000, 2 * 360000);
  ASSERT_EQ(n, 4);
  std::map<int, int> per_zone;
  for (int i = 0; i < n; ++i) {
    ++per_zone[e[i].zone];
    EXPECT_GE(e[i].ra_low, 0);
    EXPECT_LE(e[i].ra_high, USNO_FULL_RA);
    // The box from -1 to +1 degree becomes 0 to 1 and 359 to 360. Each entry must be exactly one
    // of these pieces, with no negative RA and none beyond a full turn.
    const bool low_copy = e[i].ra_low == 0 && e[i].ra_high == 360000;
    const bool high_copy = e[i].ra_low == USNO_FULL_RA - 360000 && e[i].ra_high == USNO_FULL_RA;
    EXPECT_TRUE(low_copy || high_copy) << e[i].ra_low << " " << e[i].ra_high;
  }
  EXPECT_EQ(per_zone[1], 2);
  EXPECT_EQ(per_zone[2], 2);
  // Sorted by disc: zone 1 is on disc 1, zone 2 on disc 6 of A1.0.
  EXPECT_EQ(e[0].disc, 1);
  EXPECT_EQ(e[3].disc, 6);
  // Each entry is also cut to the box in SPD: the box runs from 14 to 16 degrees and the zones
  // meet at 15, so zone 1 keeps 14 to 15 and zone 2 keeps 15 to 16.
  EXPECT_EQ(e[0].spd_low, 14 * 360000);
  EXPECT_EQ(e[0].spd_high, 15 * 360000);
  EXPECT_EQ(e[3].spd_low, 15 * 360000);
  EXPECT_EQ(e[3].spd_high, 16 * 360000);
}

TEST_F(UsnoEditionTest, ABoxPassingBothEndsOfRaIsOneCopy) {
  UsnoZoneEntry e[48];
  // A width of 400 degrees around RA 180 runs from -20 to 380. Splitting that at both ends would
  // read stars more than once, so a single entry covering the full circle is expected. SPD 61.5 to
  // 62.5 lies in zone 8, which starts at 8 * 7.5 = 60.
  const int n = usno_a_zone_list(e, 180 * 360000, 62 * 360000, 400 * 360000, 360000);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(e[0].ra_low, 0);
  EXPECT_EQ(e[0].ra_high, USNO_FULL_RA);
  EXPECT_EQ(e[0].zone, 8);
}

TEST_F(UsnoEditionTest, TheDiscsAFieldNeedsFollowTheEdition) {
  // Dec -75 +- 1 crosses zones 1 and 2.
  EXPECT_EQ(usno_a_discs_needed(-75.0, 2.0), (1 << 1) | (1 << 6));
  // Bit n of the mask stands for disc n. The same two zones lie on discs 1 and 6 of A1.0, but on
  // discs 1 and 9 once the flag is set. It stays set for the whole-sky check, where 0xFFE means
  // bits 1 to 11.
  USNO_A2_FLAG = 1;
  EXPECT_EQ(usno_a_discs_needed(-75.0, 2.0), (1 << 1) | (1 << 9));
  // The whole sky needs every disc of the edition.
  EXPECT_EQ(usno_a_discs_needed(0.0, 180.0), 0xFFE);
}

TEST(UsnoDiscText, TheDiscListIsWordedIntoTheTemplate) {
  struct Case {
    int mask;
    const char* want;
  };
  // Two discs are joined by "or" alone; from three on there are commas, with one before the "or"
  // too. The small-catalogue bit shares the mask with the disc bits and must not appear as a
  // number.
  const Case cases[] = {
      {1 << 5, "Catalogue disc 5 in drive E"},
      {(1 << 3) | (1 << 7), "Catalogue disc 3 or 7 in drive E"},
      {(1 << 2) | (1 << 3) | (1 << 9), "Catalogue disc 2, 3, or 9 in drive E"},
      {(1 << 10) | (1 << 11) | USNO_SMALL_CATALOGUE, "Catalogue disc 10 or 11 in drive E"},
  };
  for (const Case& c : cases) {
    char out[128];
    EXPECT_EQ(usno_a_disc_list_text(c.mask, "Catalogue disc %d in drive %c", 'E', out, sizeof out), 0);
    EXPECT_STREQ(out, c.want);
  }
  // A template is never used as a format: other directives stay as they stand.
  char out[64];
  usno_a_disc_list_text(1 << 4, "Disc %d %s in %c %%n", 'F', out, sizeof out);
  EXPECT_STREQ(out, "Disc 4 %s in F %n");
  // The size counts the terminator: with 8 bytes, seven characters and the closing zero are kept.
  usno_a_disc_list_text(1 << 4, "no directive", 'F', out, 8);
  EXPECT_STREQ(out, "no dire");
}

// ---------------------------------------------------------------- accelerator files

TEST(UsnoAccelerator, BandsGiveTheRecordRangeAndTheLastBandIsHeld) {
  // The file names below are relative, so the temporary folder has to be the current one before
  // anything is written.
  testing_support::TempDir work;
  testing_support::ScopedCurrentDir here(work.path());
  std::vector<UsnoRecord> stars;
  // 200 stars, 1.8 degrees apart, go once round the sky, so record i lies at RA i * 1.8. Dec -75.5
  // is SPD 14.5, which puts them all in zone 1.
  for (int i = 0; i < 200; ++i) stars.push_back(usno_star(i * 1.8, -75.5, usno_magnitude_word(120, 130)));
  const datagen::UsnoCatalogueSet set(stars);
  ASSERT_TRUE(set.write_zones("disc", 1u << 1, true));

  UsnoZoneEntry e{};
  // The range is only as fine as a band of 3.75 degrees: a low edge of 10 degrees still starts at
  // record 5 (9.0 degrees), before the edge. The high edge of 360 gives band 96, while the file's
  // lines run from 0 to 95, so the last line is used and the range ends at 200.
  e.zone = 1;
  e.ra_low = 10 * 360000;  // band 2 (7.5..11.25 degrees)
  e.ra_high = USNO_FULL_RA;  // line 96 would be past the file
  ASSERT_EQ(read_usno_a_acc(&e, "disc/zone0075.cat"), 0);
  EXPECT_EQ(e.first_record, 5);  // the first star of band 2 is at 9.0 degrees
  EXPECT_EQ(e.end_record, 200);

  // A cut file and a line whose numbers do not read give the empty range.
  const std::string bytes = set.acc_bytes(1);
  // Accelerator lines are 30 bytes long. This keeps 95 whole lines and ten bytes of the last,
  // which the full RA range needs.
  ASSERT_TRUE(datagen::write_usno_file(work.path() + "/cut/zone0075.acc", bytes.substr(0, 95 * 30 + 10)));
  // The record range starts at 7 to 7, so the zeros expected below can only have been written by
  // the failing call.
  e = UsnoZoneEntry{0, USNO_FULL_RA, 0, 0, 7, 7, 1, 1};
  EXPECT_EQ(read_usno_a_acc(&e, "cut/zone0075.cat"), 1);
  EXPECT_EQ(e.first_record, 0);
  EXPECT_EQ(e.end_record, 0);
  std::string garbled = bytes;
  // The replacement is also 11 characters long, so the lines keep their places and only the number
  // in the first one is unreadable. The entry below covers 0 to 1 degree and so needs that line.
  garbled.replace(5, 11, "   abcdefgh");
  ASSERT_TRUE(datagen::write_usno_file(work.path() + "/bad/zone0075.acc", garbled));
  e = UsnoZoneEntry{0, 360000, 0, 0, 7, 7, 1, 1};
  EXPECT_EQ(read_usno_a_acc(&e, "bad/zone0075.cat"), 1);
  EXPECT_EQ(e.end_record, 0);
  // A file that does not exist gives the same result as a damaged one.
  EXPECT_EQ(read_usno_a_acc(&e, "none/zone0075.cat"), 1);
}

// ---------------------------------------------------------------- the layer

// The star lines of a list (the heading, when the language file gives one,
// at most once).
std::vector<std::string> star_lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  int headings = 0;
  while (std::getline(in, line)) {
    // Callers compare the last characters of a line, so a carriage return left at the end would
    // spoil every match.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("RA ", 0) == 0) ++headings;
    else if (line.size() > 40) out.push_back(line);
  }
  EXPECT_LE(headings, 1) << text;
  return out;
}

class UsnoLayerTest : public layer_testing::LayerChartTest {
 protected:
  void SetUp() override {
    LayerChartTest::SetUp();
    // A grey ramp that repeats every 16 entries: entry 1 is 0x101010, entry 15 is 0xF0F0F0 and
    // entry 16 is black again. Stars can then be told from the black background by comparing
    // pixels.
    for (int i = 0; i < PALETTE_SIZE; ++i) DISPLAY_PALETTE[i] = 0x010101u * uint32_t(i * 16 % 256);
  }
  void TearDown() override {
    // Settings outlive the chart, so a path left here would have the next test look for a
    // catalogue it never wrote.
    for (const char* key : {"A1_PATH", "A2_PATH", "SA1_PATH", "SA2_PATH"}) set_setting(key, "");
    LayerChartTest::TearDown();
  }

  // A 400 x 300 chart centred on true RA and Dec (degrees), about 19
  // degrees across, stars to magnitude 15.
  void set_up_usno_field(double ra, double dec) {
    // The chart's RA runs the other way from the catalogue's, hence the full turn minus RA.
    // pixel_of and the identify test use the same conversion, and the three have to agree.
    set_up_field(angles::TWO_PI - ra * angles::RADIANS_PER_DEGREE, dec * angles::RADIANS_PER_DEGREE, 400, 300);
    chart_->star_mag_limit = 150;
    chart_->device->star_size_count = 80;
    chart_->device->size_law = {10, 400};
  }

  // Writes the catalogue's zone files into "cat" and its index where the
  // layer reads it, and names the folder in the setting.
  void write_catalogue(const std::vector<UsnoRecord>& stars, const char* setting = "A1_PATH",
                       const char* prefix = "") {
    // The index always goes to A10.idx, whichever setting is named; a test of another catalogue
    // has to write that one's index itself. The prefix goes before the folder in the setting, for
    // instance "12.5;" as a magnitude threshold.
    const datagen::UsnoCatalogueSet set(stars);
    ASSERT_TRUE(set.write_zones(work_.path() + "/cat"));
    ASSERT_TRUE(datagen::write_usno_file(work_.path() + "/realsky/A10.idx", set.index_bytes(USNO_BINS)));
    set_setting(setting, (std::string(prefix) + "cat").c_str());
  }

  std::vector<std::string> list_field(int mag_limit = 150) {
    // The list is written to remarks.txt, which is read back here. Tests call this several times
    // and expect the count of the latest call alone.
    EXPECT_EQ(list_chart_objects(chart_, mag_limit, 0), 0);
    return star_lines(testing_support::read_file(work_.path() + "/remarks.txt"));
  }

  std::pair<int, int> pixel_of(const UsnoRecord& r) const {
    int x = 0, y = 0;
    // Turns a record back into chart angles: RA is mirrored, and SPD less 90 degrees is Dec. The
    // projection must already be set up, by a redraw or by init_projection.
    layer_testing::screen_pixel(chart_, angles::TWO_PI - r.ra / 360000.0 * angles::RADIANS_PER_DEGREE,
                                r.spd / 360000.0 * angles::RADIANS_PER_DEGREE - angles::PI / 2, &x, &y);
    return {x, y};
  }

  // How many pixels within 3 of the star differ from the background.
  int lit_near(const platform::RasterContext& dc, const UsnoRecord& r) const {
    const auto [px, py] = pixel_of(r);
    // The top left pixel serves as the background, so no test star may be placed in that corner.
    // The 7 by 7 window allows for rounding and for small star discs.
    const uint32_t background = dc.get_pixel(0, 0);
    int n = 0;
    for (int y = py - 3; y <= py + 3; ++y)
      for (int x = px - 3; x <= px + 3; ++x) n += dc.get_pixel(x, y) != background;
    return n;
  }
};

TEST_F(UsnoLayerTest, AFieldAcrossRaZeroShowsEachStarOnce) {
  set_up_usno_field(0.0, 20.0);
  const std::vector<UsnoRecord> stars = {
      usno_star(359.0, 20.0, usno_magnitude_word(120, 140, 5)),
      usno_star(1.0, 21.0, usno_magnitude_word(125, 999, 6)),
      usno_star(357.5, 17.0, usno_magnitude_word(110, 130, 7)),
      usno_star(3.0, 23.0, usno_magnitude_word(160, 170, 8)),   // fainter than the limit
      usno_star(30.0, 20.0, usno_magnitude_word(120, 140, 9)),  // outside the field
  };
  write_catalogue(stars);
  const std::vector<std::string> lines = list_field();
  ASSERT_EQ(lines.size(), 3u) << testing_support::read_file(work_.path() + "/remarks.txt");
  std::map<std::string, int> fields;
  // The last three characters of a line are the field number, right-aligned. A star listed from
  // both copies of the zone would count 2 here.
  for (const std::string& line : lines) ++fields[line.substr(line.size() - 3)];
  EXPECT_EQ(fields["  5"], 1);
  EXPECT_EQ(fields["  6"], 1);
  EXPECT_EQ(fields["  7"], 1);
  // R, B, the combined magnitude and the flag columns of the first star.
  const auto first = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.ends_with("  5"); });
  ASSERT_NE(first, lines.end());
  EXPECT_TRUE(first->ends_with("12.0 14.0 12.8     5")) << *first;

  platform::RasterContext dc(400, 300, 0x000000);
  chart_->device->dc = &dc;
  EXPECT_EQ(redraw_chart(chart_), 0);
  // The raster context is a local of this test, while the device belongs to the fixture, so the
  // pointer is cleared before the context goes away.
  chart_->device->dc = nullptr;
  EXPECT_GT(lit_near(dc, stars[0]), 0);
  EXPECT_GT(lit_near(dc, stars[1]), 0);
  EXPECT_GT(lit_near(dc, stars[2]), 0);
  EXPECT_EQ(lit_near(dc, stars[3]), 0);
}

TEST_F(UsnoLayerTest, AFieldAtThePoleReadsTheZoneOnceForEveryRa) {
  set_up_usno_field(0.0, -89.0);
  std::vector<UsnoRecord> stars;
  // The stars ring the pole at 3 degrees, and the field centre is 1 degree from it, so the
  // farthest is about 4 degrees away and all twelve are in view. Their field numbers are 0 to 11:
  // twelve lines with twelve different numbers mean that none is missing or repeated.
  for (int k = 0; k < 12; ++k) stars.push_back(usno_star(30.0 * k + 5.0, -87.0, usno_magnitude_word(120, 130, k)));
  write_catalogue(stars, "SA1_PATH");
  // The small catalogue's index has 180 bins.
  const datagen::UsnoCatalogueSet set(stars);
  ASSERT_TRUE(datagen::write_usno_file(work_.path() + "/realsky/SA10.idx", set.index_bytes(USNO_SMALL_BINS)));
  const std::vector<std::string> lines = list_field();
  EXPECT_EQ(lines.size(), 12u) << testing_support::read_file(work_.path() + "/remarks.txt");
  std::map<std::string, int> fields;
  for (const std::string& line : lines) ++fields[line.substr(line.size() - 3)];
  EXPECT_EQ(fields.size(), 12u);

  platform::RasterContext dc(400, 300, 0x000000);
  chart_->device->dc = &dc;
  EXPECT_EQ(redraw_chart(chart_), 0);
  chart_->device->dc = nullptr;
  for (const UsnoRecord& star : stars) EXPECT_GT(lit_near(dc, star), 0) << star.ra;
}

TEST_F(UsnoLayerTest, IdentifyFindsTheStarWithItsMagnitudes) {
  set_up_usno_field(100.0, 10.0);
  const UsnoRecord star = usno_star(101.0, 11.0, usno_magnitude_word(120, 150, 321));
  write_catalogue({star, usno_star(98.0, 8.0, usno_magnitude_word(130, 140, 1))});
  // Nothing has been drawn yet, so the projection has to be set up before pixel_of can give the
  // place to click.
  init_projection(&chart_->projection);
  const auto [x, y] = pixel_of(star);
  // With identify_pass set, the redraw looks for the object under the click and fills in found.
  // The click is one pixel off the star, and click_y counts from the bottom of the 300-pixel
  // chart. The second star is there to be passed over.
  chart_->identify_pass = 1;
  chart_->found.click_x = int16_t(x + 1);
  chart_->found.click_y = int16_t(300 - y);
  chart_->lower_bound = 0.0;
  redraw_chart(chart_);
  chart_->identify_pass = 0;
  EXPECT_EQ(chart_->found.type, FOUND_USNO_A_STAR);
  EXPECT_EQ(chart_->found.magnitude, (3 * 150 + 5 * 120 + 4) / 8);
  // The spare fields hold blue, field number and red, in that order; the magnitude is the combined
  // one, (450 + 600 + 4) / 8 = 131.
  EXPECT_EQ(chart_->found.aux[0], 150);
  EXPECT_EQ(chart_->found.aux[1], 321);
  EXPECT_EQ(chart_->found.aux[2], 120);
  EXPECT_NEAR(chart_->found.ra, angles::TWO_PI - 101.0 * angles::RADIANS_PER_DEGREE, 1e-6);
  EXPECT_NEAR(chart_->found.dec, 11.0 * angles::RADIANS_PER_DEGREE, 1e-6);
}

TEST_F(UsnoLayerTest, AMagnitudeThresholdInTheSettingHoldsBackTheCatalogue) {
  set_up_usno_field(0.0, 20.0);
  write_catalogue({usno_star(1.0, 20.0, usno_magnitude_word(100, 110))}, "A1_PATH", "12.5;");
  struct Case {
    int limit;
    size_t listed;
  };
  // The star's combined magnitude is (330 + 500 + 4) / 8 = 104, brighter than all three limits, so
  // the empty list at 125 is due to the threshold alone. The limit has to exceed 12.5; being equal
  // is not enough.
  for (const Case& c : {Case{125, 0}, Case{126, 1}, Case{150, 1}}) {
    SCOPED_TRACE(c.limit);
    chart_->star_mag_limit = c.limit;
    EXPECT_EQ(list_field().size(), c.listed);
  }
}

TEST_F(UsnoLayerTest, AnExtractedFieldIsDrawnAndZonesAreNotReadTwice) {
  set_up_usno_field(0.0, 20.0);
  const UsnoRecord extracted = usno_star(2.0, 19.0, usno_magnitude_word(120, 130, 44));
  // An extracted field is a plain run of records in a10.dat in the working folder. It needs no
  // index and is shown along with the stars of the zone files.
  ASSERT_TRUE(datagen::write_usno_file(work_.path() + "/a10.dat", datagen::usno_records_bytes({extracted})));
  // The same zone in two folders and two catalogues: drawn from the first.
  const std::vector<UsnoRecord> stars = {usno_star(1.0, 20.0, usno_magnitude_word(120, 130, 45))};
  write_catalogue(stars);
  ASSERT_TRUE(datagen::write_usno_file(work_.path() + "/realsky/A20.idx",
                                       datagen::UsnoCatalogueSet(stars).index_bytes(USNO_BINS)));
  // The second entry names the same folder with a trailing backslash, and A2_PATH names it again.
  // Star 45 may still be listed only once, which with the extracted star 44 makes two lines.
  set_setting("A1_PATH", "cat;cat\\");
  set_setting("A2_PATH", "cat");
  const std::vector<std::string> lines = list_field();
  ASSERT_EQ(lines.size(), 2u) << testing_support::read_file(work_.path() + "/remarks.txt");
}

TEST_F(UsnoLayerTest, DamagedZoneFilesAndIndexesDrawWhatIsThere) {
  set_up_usno_field(0.0, 20.0);
  std::vector<UsnoRecord> stars;
  // The stars run from RA 355 through zero to 4.5, so both copies of the zone are used. Dec 20 is
  // SPD 110, in zone 14, whose file is named after its lower edge of 105.0 degrees in tenths.
  for (int k = 0; k < 20; ++k) stars.push_back(usno_star(std::fmod(355.0 + 0.5 * k, 360.0), 20.0, usno_magnitude_word(120, 130, k)));
  write_catalogue(stars);
  const datagen::UsnoCatalogueSet set(stars);
  // A zone file cut in the middle of a record, and an index cut short.
  const std::string zone = datagen::usno_records_bytes(set.zone(14));
  // Seven whole records of twelve bytes and five stray bytes remain, while the index still
  // describes twenty stars. The seven must be listed and the broken one dropped.
  ASSERT_TRUE(datagen::write_usno_file(work_.path() + "/cat/zone1050.cat", zone.substr(0, 12 * 7 + 5)));
  EXPECT_EQ(list_field().size(), 7u);
  // The layer reads its working-folder copy of the index.
  ASSERT_TRUE(datagen::write_usno_file(work_.path() + "/A10.idx", set.index_bytes(USNO_BINS).substr(0, 100)));
  EXPECT_EQ(list_field().size(), 0u);
}

// ---------------------------------------------------------------- extraction

// The disc prompts of a test: each answer is taken in turn (true OK); an
// answer may first change what is in the drive.
struct PromptScript {
  std::vector<std::string> texts;
  std::vector<std::string> titles;
  std::vector<std::function<bool()>> answers;
};
// scripted_answer is a plain function with no object of its own, so it finds the running test's
// prompts through this pointer. SetUp points it at the fixture's script and TearDown clears it
// once the callback is gone.
PromptScript* script = nullptr;

int scripted_answer(const char* title, const char* text) {
  script->titles.push_back(title);
  script->texts.push_back(text);
  // A prompt beyond the end of the script counts as Cancel, so an unexpected question ends the
  // extraction instead of repeating for ever.
  const size_t k = script->texts.size() - 1;
  return k < script->answers.size() && script->answers[k]() ? 1 : 0;
}

class UsnoExtractionTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // The extraction tests open a10.dat by a relative name, so the temporary folder must be
    // current first.
    here_ = std::make_unique<testing_support::ScopedCurrentDir>(work_.path());
    script = &prompts_;
    register_ok_cancel(scripted_answer);
    // Zone 1 (disc 1 of A1.0) and zone 2 (disc 6) around Dec -75.
    for (int k = 0; k < 10; ++k) {
      stars_.push_back(usno_star(40.0 + 0.1 * k, -75.5, usno_magnitude_word(120, 130, k)));       // zone 1
      stars_.push_back(usno_star(40.0 + 0.1 * k, -74.5, usno_magnitude_word(120, 130, 100 + k)));  // zone 2
    }
    // The box spans RA 39.5 to 41.5, so this star shares zone 1 with the wanted ones but must not
    // be copied.
    stars_.push_back(usno_star(45.0, -75.5, usno_magnitude_word(120, 130, 500)));  // outside the box
    const datagen::UsnoCatalogueSet set(stars_);
    // The parameter picks how records are located: with an index, no accelerator files are
    // written, and without one they are. Each run therefore depends on one of the two alone.
    const bool indexed = GetParam();
    ASSERT_TRUE(set.write_zones(work_.path() + "/disc1", 1u << 1, !indexed));
    ASSERT_TRUE(set.write_zones(work_.path() + "/disc6", 1u << 2, !indexed));
    if (indexed) {
      ASSERT_TRUE(datagen::write_usno_file(work_.path() + "/a10.idx", set.index_bytes(USNO_BINS)));
    }
    // The drive letter is mapped through the settings.
    install_setting_reader();
    // Drive E stands for this folder, which insert fills or empties to imitate changing discs.
    set_setting("DRIVE_E", (work_.path() + "/drive").c_str());
  }
  void TearDown() override {
    register_ok_cancel(nullptr);
    set_setting("DRIVE_E", "");
    script = nullptr;
  }

  // What is in the drive: a copy of one disc's folder, or nothing.
  void insert(const char* disc) {
    // The error code overloads keep a missing folder from throwing. The old contents go first, so
    // that the drive never holds two discs at once; with a null disc the folder stays absent.
    std::error_code ec;
    fs::remove_all(work_.path() + "/drive", ec);
    if (disc) fs::copy(work_.path() + "/" + disc, work_.path() + "/drive", ec);
  }

  // Extracts the box RA 40.5 +- 1, Dec -75 +- 1 into "a10.dat"; the field
  // numbers of the stars copied, in order.
  std::vector<int> extract(int* result) {
    std::FILE* out = std::fopen("a10.dat", "ab");
    *result = extract_usno_a_with_disc_prompts('E', nullptr, 40.5, -75.0, 2.0, 2.0, out,
                                               "Catalogue disc %d in drive %c");
    // The file must be closed before it is read back, since the last records may still be in the
    // stream's buffer.
    std::fclose(out);
    const std::string bytes = testing_support::read_file(work_.path() + "/a10.dat");
    std::vector<int> fields;
    for (size_t i = 0; i + 12 <= bytes.size(); i += 12)
      fields.push_back(usno_magnitudes(decode_usno_record(reinterpret_cast<const uint8_t*>(bytes.data() + i)).mag).field);
    return fields;
  }

  static int count(const std::vector<int>& fields, int from, int to) {
    return int(std::count_if(fields.begin(), fields.end(), [&](int f) { return from <= f && f < to; }));
  }

  // Declared before here_ and so destroyed after it: the current-directory guard goes while the
  // folder object still exists.
  testing_support::TempDir work_;
  std::unique_ptr<testing_support::ScopedCurrentDir> here_;
  PromptScript prompts_;
  std::vector<UsnoRecord> stars_;
};

TEST_P(UsnoExtractionTest, TheSecondDiscIsAskedForAndEveryStarCopiedOnce) {
  insert("disc1");
  // The answer swaps the disc before it returns OK, so the extraction finds disc 6 when it looks
  // again.
  prompts_.answers = {[this] { insert("disc6"); return true; }};
  int result = 0;
  const std::vector<int> fields = extract(&result);
  EXPECT_EQ(result, 0);
  ASSERT_EQ(prompts_.texts.size(), 1u);
  EXPECT_EQ(prompts_.texts[0], "Catalogue disc 6 in drive E");
  EXPECT_EQ(prompts_.titles[0], "A1.0");
  EXPECT_EQ(fields.size(), 20u);
  EXPECT_EQ(count(fields, 0, 10), 10);
  EXPECT_EQ(count(fields, 100, 110), 10);
}

TEST_P(UsnoExtractionTest, CancelEndsTheExtractionAndKeepsWhatWasCopied) {
  insert("disc1");
  // Disc 1 has been copied by the time the question comes up. Cancel gives -3, and its ten stars
  // stay in the output file.
  prompts_.answers = {[] { return false; }};
  int result = 0;
  const std::vector<int> fields = extract(&result);
  EXPECT_EQ(result, -3);
  EXPECT_EQ(fields.size(), 10u);
  EXPECT_EQ(count(fields, 0, 10), 10);
}

TEST_P(UsnoExtractionTest, AMissingDiscIsAskedForAgainWithoutCopyingTheFirstTwice) {
  insert(nullptr);
  // OK with an empty drive, then disc 1 (disc 6 still missing: asked for
  // alone), OK with disc 1 still in, then disc 6.
  prompts_.answers = {[] { return true; }, [this] { insert("disc1"); return true; }, [] { return true; },
                      [this] { insert("disc6"); return true; }};
  int result = 0;
  const std::vector<int> fields = extract(&result);
  EXPECT_EQ(result, 0);
  // An OK that changes nothing leads to the same question again. A disc leaves the list once its
  // stars are copied, so after disc 1 only disc 6 is named, and the repeated looks at disc 1 add
  // no second copy.
  ASSERT_EQ(prompts_.texts.size(), 4u);
  EXPECT_EQ(prompts_.texts[0], "Catalogue disc 1 or 6 in drive E");
  EXPECT_EQ(prompts_.texts[1], "Catalogue disc 1 or 6 in drive E");
  EXPECT_EQ(prompts_.texts[2], "Catalogue disc 6 in drive E");
  EXPECT_EQ(prompts_.texts[3], "Catalogue disc 6 in drive E");
  EXPECT_EQ(count(fields, 0, 10), 10);
  EXPECT_EQ(count(fields, 100, 110), 10);
  EXPECT_EQ(fields.size(), 20u);
}

TEST_P(UsnoExtractionTest, FoldersOfTheListServeBeforeTheDrive) {
  insert(nullptr);
  int result = 0;
  std::FILE* out = std::fopen("a10.dat", "ab");
  // Folders are separated by semicolons, may end in a backslash and need not be in disc order.
  // Together they hold both zones, so the empty drive is never asked about.
  const std::string list = work_.path() + "/disc6;" + work_.path() + "/disc1\\";
  result = extract_usno_a_with_disc_prompts('E', list.c_str(), 40.5, -75.0, 2.0, 2.0, out, "%d %c");
  std::fclose(out);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(prompts_.texts.empty());
  EXPECT_EQ(testing_support::read_file(work_.path() + "/a10.dat").size(), 20u * 12u);
}

INSTANTIATE_TEST_SUITE_P(IndexOrAccelerator, UsnoExtractionTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Index" : "Accelerator"; });

TEST(UsnoQuestion, WithoutAnAnswerTheQuestionIsCancelled) {
  // With no callback registered, the result is the same 0 as a Cancel, so a program without a
  // prompt does not wait for a disc.
  register_ok_cancel(nullptr);
  EXPECT_EQ(AskOkCancel("A1.0", "Catalogue disc 3 in drive E"), 0);
}

}  // namespace
