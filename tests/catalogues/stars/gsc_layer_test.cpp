/*
 * Checks the packed star record, the sort by magnitude, and the layer that draws, identifies and
 * lists the stars of a region. The record tests give encoder and decoder a region header each,
 * because the header carries the position from one entry to the next. The layer tests write a data
 * set with stars in one region, centre a small chart on it and redraw; identify_pass turns the
 * redraw into a search whose result lands in found. Catalogue RA runs opposite to the chart's, so
 * it is converted as TWO_PI - ra throughout.
 */
#include "catalogues/stars/gsc_layer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "catalogues/sky/region_loaders.h"
#include "engine/pipeline/redraw.h"
#include "engine/drawing/palette.h"
#include "ephix/angles.h"
#include "platform/drawing/raster_context.h"
#include "tests/catalogues/gsc_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using gsc_testing::GscChartTest;
using gsc_testing::region_at;

// ---------------------------------------------------------------- the packed record

GscRegionHeader test_header() {
  GscRegionHeader h{};
  h.base_ra = 1000000;
  h.base_dec = 500000;
  // A repeat entry is stored as a delta from the entry before it, and the header is where that
  // position is kept between calls.
  h.running_ra = h.base_ra;
  h.running_dec = h.base_dec;
  // The short form stores the magnitude error as a code above this base, so code 3 reads as 23.
  h.mag_error_base = 20;
  // A record in this band needs no band byte; another band, such as 5 in the cases below, costs an
  // extra byte.
  h.default_band = 1;
  for (int i = 0; i < GSC_PLATE_COUNT; ++i) {
    std::memcpy(h.plates[i].name, "PL0", 3);
    // Plate i gets the name PL0A, PL0B and so on and the code 100 + i, so a decoded record shows
    // which plate it was resolved to. The four characters carry no terminator here, which is why
    // the checks build strings with an explicit length.
    h.plates[i].name[3] = char('A' + i);
    h.plates[i].code = uint8_t(100 + i);
  }
  return h;
}

// Leaves star_number at zero, since it is not an input of the encoder: the decoder counts it while
// it walks through the entries.
GscEntry entry(bool repeat, int32_t ra, int32_t dec, uint16_t mag, uint16_t mag_error, uint16_t pos_error,
               uint16_t band, uint16_t cls, uint16_t plate) {
  GscEntry e{};
  e.repeat = repeat;
  e.ra = ra;
  e.dec = dec;
  e.magnitude = mag;
  e.mag_error = mag_error;
  e.position_error = pos_error;
  e.band = band;
  e.star_class = cls;
  e.plate_index = plate;
  return e;
}

// Every escape of the format, one after another in one stream.
TEST(GscPackedRecord, EveryEscapeSurvivesEncodeThenDecode) {
  struct Case {
    const char* what;
    GscEntry e;
    int length;
  };
  // The order of the rows matters, because each repeat is a delta from the row before it. A plain
  // first entry takes 8 bytes and a plain repeat 5; 16-bit deltas add 4 bytes, making 9, and
  // 32-bit deltas add a two-byte marker and 8 bytes, making 15.
  const Case cases[] = {
      {"first entry, all short", entry(false, 1000000 + 0x654321, 500000 + 0x51234, 1234, 23, 4, 1, 0, 2), 8},
      {"repeat, short deltas", entry(true, 1000000 + 0x654321 + 100, 500000 + 0x51234 - 50, 1240, 20, 0, 1, 0, 2), 5},
      {"plate, class, mag error, band and position error bytes", entry(false, 1200000, 600000, 1622, 200, 9, 5, 3, 9),
       13},
      {"wide mag error, big-endian magnitude, wide position error",
       entry(false, 1300000, 700000, 1700, 1000, 300, 1, 0, 0), 16},
      {"magnitude below 6.00", entry(false, 1300001, 700001, 500, 26, 6, 1, 0, 6), 10},
      {"class 5 and plate 7", entry(false, 1300002, 700002, 900, 21, 0, 1, 5, 7), 10},
      {"repeat, 16-bit deltas", entry(true, 1300002 + 20000, 700002 - 3000, 901, 21, 0, 1, 0, 0), 9},
      {"repeat, Dec delta just beyond a byte", entry(true, 1320002, 697002 + 127, 902, 21, 0, 1, 0, 0), 9},
      {"repeat, RA delta of 32767 needs 32-bit deltas", entry(true, 1320002 + 32767, 697129, 903, 21, 0, 1, 0, 0), 15},
      {"repeat, large 32-bit deltas", entry(true, 1352769 + 5000000, 697129 - 40000, 904, 21, 0, 1, 0, 0), 15},
      {"repeat with every optional byte", entry(true, 6352769, 657129 + 100000, 1800, 300, 400, 9, 2, 11), 26},
  };
  // Writer and reader start from equal headers but must not share one, since the encoder has
  // already moved its running position to the last entry when decoding begins.
  GscRegionHeader writer = test_header();
  std::vector<uint8_t> stream;
  std::vector<size_t> starts;
  for (const Case& c : cases) {
    // Decoding starts from these recorded offsets rather than from the sum of the decoded lengths,
    // so one wrong length does not upset the rows after it.
    starts.push_back(stream.size());
    ASSERT_TRUE(datagen::encode_packed_star_record(stream, writer, c.e)) << c.what;
  }
  // The decoder is not told where the stream ends; the padding leaves a full entry's worth of
  // readable bytes behind every start.
  stream.resize(stream.size() + GSC_MAX_ENTRY_BYTES);
  GscRegionHeader reader = test_header();
  uint16_t star = 0;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    GscEntry d;
    EXPECT_EQ(decode_packed_star_record(&d, &reader, stream.data() + starts[i]), c.length);
    // A repeat is a further entry for the same star, so the number advances at first entries
    // alone.
    if (!c.e.repeat) ++star;
    EXPECT_EQ(d.ra, c.e.ra);
    EXPECT_EQ(d.dec, c.e.dec);
    EXPECT_EQ(d.repeat, c.e.repeat);
    EXPECT_EQ(d.star_number, star);
    EXPECT_EQ(d.magnitude, c.e.magnitude);
    EXPECT_EQ(d.mag_error, c.e.mag_error);
    EXPECT_EQ(d.position_error, c.e.position_error);
    EXPECT_EQ(d.band, c.e.band);
    EXPECT_EQ(d.star_class, c.e.star_class);
    EXPECT_EQ(d.plate_index, c.e.plate_index);
    EXPECT_EQ(std::string(d.plate_name, 4), std::string("PL0") + char('A' + c.e.plate_index));
    EXPECT_EQ(d.plate_code, 100 + c.e.plate_index);
  }
}

// Bytes laid out by hand from the format, so that the encoder and the
// decoder cannot share a mistake.
TEST(GscPackedRecord, HandMadeBytesDecodeAsTheFormatSays) {
  GscRegionHeader state = test_header();
  // Plate 2, mag error code 3; magnitude code 634 = 0x27A; position error
  // code 4; Dec offset 0x51234 (bits 17-18 in byte 2, bit 16 in byte 5);
  // RA offset 0x654321.
  const uint8_t first[8 + GSC_MAX_ENTRY_BYTES] = {0x62, 0x7A, 0xA2, 0x12, 0x34, 0xE5, 0x43, 0x21};
  GscEntry e;
  ASSERT_EQ(decode_packed_star_record(&e, &state, first), 8);
  EXPECT_EQ(e.ra, 1000000 + 0x654321);
  EXPECT_EQ(e.dec, 500000 + 0x51234);
  // Magnitudes are stored in hundredths above 6.00. The low two bits of 0x62 followed by 0x7A make
  // 0x27A = 634, and 600 + 634 = 1234.
  EXPECT_EQ(e.magnitude, 1234);
  EXPECT_EQ(e.mag_error, 23);
  EXPECT_EQ(e.position_error, 4);
  EXPECT_EQ(e.band, 1);
  EXPECT_EQ(e.plate_index, 2);
  EXPECT_EQ(e.star_number, 1);
  EXPECT_EQ(e.repeat, 0);
  // The encoder writes the same bytes.
  GscRegionHeader w = test_header();
  std::vector<uint8_t> encoded;
  ASSERT_TRUE(datagen::encode_packed_star_record(encoded, w, e));
  EXPECT_EQ(encoded, std::vector<uint8_t>(first, first + 8));

  // A repeat entry with RA code 1023 and delta bytes FF FF: two 32-bit
  // deltas follow, 5 + 10 bytes in all.
  const uint8_t wide[15 + GSC_MAX_ENTRY_BYTES] = {0x10, 0x00, 0xC0, 0xFF, 0x00, 0xFF, 0xFF, 0x10,
                                                  0x27, 0x00, 0x00, 0xF6, 0xFF, 0xFF, 0xFF};
  ASSERT_EQ(decode_packed_star_record(&e, &state, wide), 15);
  // The wide deltas are little-endian and signed: 10 27 00 00 is 10000 and F6 FF FF FF is -10.
  // They apply to the first record's position, which state still holds, so state must not be reset
  // between the two calls.
  EXPECT_EQ(e.ra, 1000000 + 0x654321 + 10000);
  EXPECT_EQ(e.dec, 500000 + 0x51234 - 10);
  // Magnitude code 0 is the brightest the short form can hold, 6.00; a brighter star needs the
  // escape tested above.
  EXPECT_EQ(e.magnitude, 600);
  EXPECT_EQ(e.repeat, 1);
  EXPECT_EQ(e.star_number, 1);
}

TEST(GscPackedRecord, PositionsWrapIntoOneCircle) {
  GscRegionHeader state = test_header();
  // The base lies 10000 units short of the full circle of 36000000, so an offset of 15000 crosses
  // RA 0. running_ra keeps its old value, which does not matter because a first entry is coded
  // from base_ra.
  state.base_ra = 35990000;
  GscRegionHeader writer = state;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(datagen::encode_packed_star_record(bytes, writer, entry(false, 5000, 500000, 1000, 20, 0, 1, 0, 0)));
  ASSERT_TRUE(datagen::encode_packed_star_record(bytes, writer, entry(true, 35999990, 500000, 1000, 20, 0, 1, 0, 0)));
  bytes.resize(bytes.size() + GSC_MAX_ENTRY_BYTES);
  GscEntry e;
  const int first = decode_packed_star_record(&e, &state, bytes.data());
  EXPECT_EQ(e.ra, 5000);  // base + 15000 past the full circle
  decode_packed_star_record(&e, &state, bytes.data() + first);
  EXPECT_EQ(e.ra, 35999990);  // a delta of -5010 back across RA 0
}

TEST(GscSort, BrightestFirstWithTheLabelsAlongside) {
  std::vector<GscStar> stars;
  std::vector<int16_t> labels;
  const uint8_t mags[] = {120, 80, 250, 95, 80, 110, 71, 140, 100, 90, 240, 75, 130};
  for (size_t i = 0; i < std::size(mags); ++i) {
    // u keeps the original index and the label is that index plus one, so each can be checked
    // against the other after the sort. Magnitude 80 occurs twice, and the checks accept either
    // order of the two.
    stars.push_back({uint16_t(i), 0, mags[i], 0x10});
    labels.push_back(int16_t(i + 1));
  }
  sort_gsc_records_by_mag(stars.data(), int(stars.size()), labels.data());
  for (size_t i = 0; i < stars.size(); ++i) {
    if (i > 0) {
      EXPECT_LE(stars[i - 1].magnitude, stars[i].magnitude);
    }
    EXPECT_EQ(mags[labels[i] - 1], stars[i].magnitude);  // each label still with its star
    EXPECT_EQ(stars[i].u, labels[i] - 1);
  }
}

// ---------------------------------------------------------------- the layer

struct FieldStar {
  int32_t ra, dec;  // true RA, 1e-5 degree
  // In hundredths of a magnitude, as in the region records; the chart's limits and found.magnitude
  // are in tenths.
  uint16_t magnitude;
  uint16_t star_class;
};

// Keeps the stars of a test in one region at about RA 180, Dec 1 degree, far from the poles and
// from the wrap at RA 0. box_ holds the region's bounds as low RA, low Dec, high RA, high Dec.
class GscLayerTest : public GscChartTest {
 protected:
  void SetUp() override {
    GscChartTest::SetUp();
    // Gives steps of grey: entry 1 is 0x101010, entry 15 is 0xF0F0F0, and a sixteenth step would
    // start again at black.
    for (int i = 0; i < PALETTE_SIZE; ++i) DISPLAY_PALETTE[i] = 0x010101u * uint32_t(i * 16 % 256);
    region_ = region_at(18000000, 100000);
    gsc_region_bounds(box_, region_);
  }

  // A 400 x 300 chart centred on the region at the given scale.
  void set_up_region_field(double scale) {
    const double ra = (box_[0] + box_[2]) / 2 * 1e-5 * angles::RADIANS_PER_DEGREE;
    const double dec = (box_[1] + box_[3]) / 2 * 1e-5 * angles::RADIANS_PER_DEGREE;
    // The negated RA here must match the one in pixel_of, or the expected pixels would be mirrored
    // against the drawn ones.
    set_up_field(angles::TWO_PI - ra, dec, 400, 300);
    chart_->projection.scale = scale;
    chart_->layer_flags = LAYER_CATALOGUES | LAYER_GSC;
    // In tenths, so 15.0, which lets in the faintest star of these tests at 14.00.
    chart_->star_mag_limit = 150;
    // Star discs from 1/30 pixel (class 0) to 50 pixels (class 80).
    chart_->device->star_size_count = 80;
    chart_->device->size_law = {10, 400};
  }

  // The stars are numbered from 1 in the order given, and the identify and list tests rely on
  // this: the second star of the vector is found as number 2.
  void write_stars(const std::vector<FieldStar>& stars) {
    datagen::GscRegion r;
    r.region = region_;
    for (const FieldStar& s : stars)
      r.entries.push_back(datagen::gsc_first_entry(s.ra, s.dec, s.magnitude, s.star_class));
    datagen::GscDataSet data;
    ASSERT_TRUE(data.add_region(r));
    data.add_empty_regions();
    write(data);
  }

  // Screen pixel (row from the top) of a star.
  std::pair<int, int> pixel_of(int32_t ra, int32_t dec) const {
    int x, y;
    layer_testing::screen_pixel(chart_, angles::TWO_PI - ra * 1e-5 * angles::RADIANS_PER_DEGREE,
                                dec * 1e-5 * angles::RADIANS_PER_DEGREE, &x, &y);
    return {x, y};
  }

  // f runs from 0 at the region's low edge to 1 at its high edge; values between them keep a star
  // inside the region it is written to.
  int32_t at_ra(double f) const { return box_[0] + int32_t(f * (box_[2] - box_[0])); }
  int32_t at_dec(double f) const { return box_[1] + int32_t(f * (box_[3] - box_[1])); }

  int region_ = 0;
  int32_t box_[4] = {};
};

TEST_F(GscLayerTest, StarsAppearAtTheirPixelsBrighterOnesLarger) {
  set_up_region_field(4000.0);
  const std::vector<FieldStar> stars = {
      {at_ra(0.3), at_dec(0.3), 800, 0},   // bright
      {at_ra(0.7), at_dec(0.3), 1400, 0},  // faint
      {at_ra(0.3), at_dec(0.7), 700, 0},   // 7.0: left to the brighter catalogues
      {at_ra(0.7), at_dec(0.7), 710, 0},   // 7.1: drawn
      {at_ra(0.5), at_dec(0.5), 1000, 3},  // non-stellar only
  };
  write_stars(stars);
  auto draw = [&] {
    platform::RasterContext dc(400, 300, 0x000000);
    chart_->device->dc = &dc;
    EXPECT_EQ(redraw_chart(chart_), 0);
    // dc ends with this call, so the device must not keep its address.
    chart_->device->dc = nullptr;
    const uint32_t background = dc.get_pixel(0, 0);
    std::vector<int> lit;  // pixels lit within 10 of each star
    for (const FieldStar& s : stars) {
      const auto [px, py] = pixel_of(s.ra, s.dec);
      int n = 0;
      for (int y = py - 10; y <= py + 10; ++y)
        for (int x = px - 10; x <= px + 10; ++x) n += dc.get_pixel(x, y) != background;
      // The fast grid places a star within two pixels of its exact
      // projection.
      bool centre = false;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) centre |= dc.get_pixel(px + dx, py + dy) != background;
      // Light that does not reach the star's own place belongs to something else, so the star then
      // counts as not drawn, whatever is lit around it.
      lit.push_back(centre ? n : 0);
    }
    return lit;
  };
  std::vector<int> lit = draw();
  EXPECT_GT(lit[0], lit[1]) << "the brighter star is the larger disc";
  EXPECT_GT(lit[1], 0);
  EXPECT_EQ(lit[2], 0);
  EXPECT_GT(lit[3], 0);
  EXPECT_EQ(lit[4], 0);
  chart_->mark2_flags |= 1;  // non-stellar objects shown
  lit = draw();
  EXPECT_GT(lit[4], 0);
  EXPECT_GT(lit[0], lit[1]);
}

// Zoomed in beyond 13333 pixels per degree the stars are projected one by
// one; either way a star lands at its own pixel.
TEST_F(GscLayerTest, AStarIsAtItsPixelWithAndWithoutTheFastGrid) {
  // The offset is small so that the star stays on the chart at the larger scale: 0.002 and 0.003
  // degree are about 70 and 105 pixels there, against half sizes of 200 and 150.
  const int32_t ra = (box_[0] + box_[2]) / 2 + 200, dec = (box_[1] + box_[3]) / 2 + 300;
  write_stars({{ra, dec, 900, 0}});
  // The scale is in pixels per radian: 4000 is about 70 pixels per degree, well below the limit of
  // the fast grid, and 2000000 is about 34900, above it.
  for (double scale : {4000.0, 2000000.0}) {
    SCOPED_TRACE(scale);
    close_region_files();
    set_up_region_field(scale);
    redraw_chart(chart_);  // sets up the projection
    const auto [x, y] = pixel_of(ra, dec);
    chart_->found = FoundObject{};
    chart_->identify_pass = 1;
    chart_->found.click_x = int16_t(x);
    // Click and found positions count y from the bottom of the chart, while pixel_of counts rows
    // from the top.
    chart_->found.click_y = int16_t(300 - y);
    chart_->lower_bound = 0.0;
    redraw_chart(chart_);
    // Must be cleared before the next round, whose first redraw is meant to be an ordinary one.
    chart_->identify_pass = 0;
    ASSERT_EQ(chart_->found.type, FOUND_GSC_STAR);
    // Within the 16-bit resolution of a region: 2.5 degrees / 65536 is 1.3
    // pixels at the larger scale.
    EXPECT_NEAR(chart_->found.found_x, x, 3);
    EXPECT_NEAR(chart_->found.found_y, 300 - y, 3);
  }
}

TEST_F(GscLayerTest, IdentifyFindsTheNearestStarOfARegion) {
  set_up_region_field(4000.0);
  write_stars(
      {{at_ra(0.3), at_dec(0.3), 800, 0}, {at_ra(0.6), at_dec(0.4), 1200, 0}, {at_ra(0.4), at_dec(0.6), 1300, 1}});
  const auto [x, y] = pixel_of(at_ra(0.6), at_dec(0.4));
  chart_->identify_pass = 1;
  // Two pixels beside the star, so the search has to pick the nearest one rather than meet an
  // exact hit.
  chart_->found.click_x = int16_t(x + 2);
  chart_->found.click_y = int16_t(300 - y);
  chart_->lower_bound = 0.0;
  redraw_chart(chart_);
  EXPECT_EQ(chart_->found.type, FOUND_GSC_STAR);
  EXPECT_EQ(chart_->found.number, 2);
  EXPECT_EQ(chart_->found.aux[0], region_);
  EXPECT_EQ(chart_->found.magnitude, 120);
  EXPECT_EQ(chart_->found.kind, 0x10);
  // The tolerance of 1e-5 radian is about 15 steps of the region's 16-bit coordinates, each 2.5
  // degrees / 65536 or 6.7e-7 radian.
  EXPECT_NEAR(chart_->found.ra, angles::TWO_PI - at_ra(0.6) * 1e-5 * angles::RADIANS_PER_DEGREE, 1e-5);
  EXPECT_NEAR(chart_->found.dec, at_dec(0.4) * 1e-5 * angles::RADIANS_PER_DEGREE, 1e-5);
}

TEST_F(GscLayerTest, IdentifyReachesTheLastStarOfARegionOf12000) {
  set_up_region_field(4000.0);
  std::vector<FieldStar> stars;
  // The first 11999 stars share a patch of about 0.001 degree, less than a tenth of a pixel at
  // this scale, far from the last one. A search that stopped early would therefore report one of
  // these numbers instead of 12000.
  for (int s = 1; s < 12000; ++s) stars.push_back({at_ra(0.1) + s % 100, at_dec(0.1) + s / 100, 1000, 0});
  stars.push_back({at_ra(0.8), at_dec(0.8), 1000, 0});
  write_stars(stars);
  const auto [x, y] = pixel_of(at_ra(0.8), at_dec(0.8));
  chart_->identify_pass = 1;
  chart_->found.click_x = int16_t(x);
  chart_->found.click_y = int16_t(300 - y);
  chart_->lower_bound = 0.0;
  redraw_chart(chart_);
  EXPECT_EQ(chart_->found.type, FOUND_GSC_STAR);
  EXPECT_EQ(chart_->found.number, 12000);
}

TEST_F(GscLayerTest, AListPassWritesTheStarsWithinTheListLimit) {
  set_up_region_field(4000.0);
  write_stars(
      {{at_ra(0.3), at_dec(0.3), 800, 0}, {at_ra(0.6), at_dec(0.4), 1200, 0}, {at_ra(0.4), at_dec(0.6), 1300, 0}});
  // The limit of 125 tenths is magnitude 12.5, so the stars of 8.00 and 12.00 are listed and the
  // one of 13.00 is not.
  ASSERT_EQ(list_chart_objects(chart_, 125, 0), 0);
  const std::string text = testing_support::read_file(work_.path() + "/remarks.txt");
  char want1[32], want2[32];
  // A list line holds the region number in four columns and the star number in five.
  std::snprintf(want1, sizeof want1, "%4d %5d ", region_, 1);
  std::snprintf(want2, sizeof want2, "%4d %5d ", region_, 2);
  EXPECT_NE(text.find(want1), std::string::npos) << text;
  EXPECT_NE(text.find(want2), std::string::npos) << text;
  EXPECT_NE(text.find(" 8.00"), std::string::npos) << text;
  EXPECT_EQ(text.find("13.00"), std::string::npos) << text;
}

TEST_F(GscLayerTest, ATruncatedZoneFileStopsTheLayerWithoutACrash) {
  set_up_region_field(4000.0);
  datagen::GscRegion r;
  r.region = region_;
  for (int s = 0; s < 20; ++s) r.entries.push_back(datagen::gsc_first_entry(at_ra(0.05 * s), at_dec(0.5), 1000));
  datagen::GscDataSet data;
  ASSERT_TRUE(data.add_region(r));
  const auto [offset, length] = data.entry(region_);
  // Cuts the zone file halfway through this region's records, so the index still promises more
  // bytes than the file has.
  data.truncate_zone(gsc_region_locate(region_, nullptr), offset + length / 2);
  write(data);
  platform::RasterContext dc(400, 300, 0x000000);
  chart_->device->dc = &dc;
  const PackedRaDec lo{box_[0], box_[1]}, hi{box_[2], box_[3]};
  // The layer is called directly here, without redraw_chart, so the projection has to be set up by
  // hand first.
  init_projection(&chart_->projection);
  EXPECT_EQ(draw_gsc_stars(chart_, &lo, &hi), -1);
  chart_->device->dc = nullptr;
  build_fastproj_grid(nullptr, nullptr, nullptr);
  // This is a global, so a value left raised by the failed call would outlive the test.
  EXPECT_EQ(region_cache_release_floor, 0);
}

}  // namespace
