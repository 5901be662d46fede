// The Earth map over datagen fixtures: coastline tiles at their pixels,
// damaged tile files, the flat world outline of zoom level 1 and the
// places with their labels, hits and list lines.
#include "catalogues/earth/earth_map.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogues/sky/sky_tiles.h"
#include "datagen/compressed_text_writer.h"
#include "datagen/earth_map_writer.h"
#include "engine/drawing/palette.h"
#include "engine/files/settings.h"
#include "engine/pipeline/layer_driver.h"
#include "ephix/angles.h"
#include "platform/drawing/raster_context.h"
#include "platform/files/bytes.h"
#include "tests/engine/layer_fixture.h"

namespace {

constexpr double kDegree = angles::RADIANS_PER_DEGREE;
constexpr PackedRaDec kWholeSky[2] = {{0, -9000000}, {PACKED_FULL_CIRCLE, 9000000}};

bool write_text(const std::string& path, const std::string& text) {
  return datagen::write_data_file(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// A line of the map between two places, in steps of half a degree.
datagen::GeoPolyline line_between(int kind, double lon0, double lat0, double lon1, double lat1) {
  datagen::GeoPolyline line{kind, {}};
  for (int i = 0; i <= 40; ++i) line.points.push_back({lon0 + (lon1 - lon0) * i / 40, lat0 + (lat1 - lat0) * i / 40});
  return line;
}

class EarthMapTest : public layer_testing::LayerChartTest {
 protected:
  void SetUp() override {
    LayerChartTest::SetUp();
    for (int i = 0; i < PALETTE_SIZE; ++i) DISPLAY_PALETTE[i] = 0x010101u * uint32_t(i * 16);
    root_ = work_.path();
  }
  void TearDown() override {
    chart_->device->dc = nullptr;
    get_setting(nullptr);
    LayerChartTest::TearDown();
  }
  // A stereographic map 200 x 100 centred on a place (east longitude).
  void centre_on(double lon, double lat, double scale = 300.0) {
    set_up_field(lon * kDegree, lat * kDegree, 200, 100);
    chart_->earth_map_mode = 1;
    chart_->zoom_step = 10;
    chart_->projection.scale = scale;
    init_projection(&chart_->projection);
    set_view_vectors(chart_);
    pack_field_bounds(&chart_->projection, &lo_, &hi_);
  }
  int draw(int bands) {
    chart_->device->dc = &dc_;
    return draw_geo_map(chart_, &lo_, &hi_, bands);
  }
  // The palette index of the pixel, -1 for the background.
  int colour_at(int x, int y) const {
    const uint32_t c = dc_.get_pixel(x, y);
    for (int i = 1; i < PALETTE_SIZE; ++i)
      if (c == DISPLAY_PALETTE[i]) return i;
    return -1;
  }
  // The colour drawn within a pixel of the place's own projection.
  int colour_near(double lon, double lat) const {
    int x = 0, y = 0;
    EXPECT_TRUE(layer_testing::screen_pixel(chart_, lon * kDegree, lat * kDegree, &x, &y));
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (int c = colour_at(x + dx, y + dy); c > 0) return c;
    return -1;
  }
  void clear() { dc_.fill_rect({0, 0, 200, 100}, 0); }
  int lit_pixels() const {
    int n = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 200; ++x) n += dc_.get_pixel(x, y) != 0;
    return n;
  }
  void write_geo(const std::vector<uint8_t>& bytes) { ASSERT_TRUE(datagen::write_data_file(root_ + "/geo/geo.dat", bytes)); }

  std::string root_;
  platform::RasterContext dc_{200, 100, 0x000000};
  PackedRaDec lo_{}, hi_{};
};

TEST_F(EarthMapTest, CoastsAndBordersLieOnTheirPlacesInEachTiling) {
  // A coast along the equator and a border along a meridian, east of the
  // centre: east is to the right, north up, as the projection has them.
  write_geo(datagen::encode_geo_tiles({line_between(0, 20.0, 0.0, 40.0, 0.0), line_between(3, 34.0, -6.0, 34.0, 6.0)}));
  for (int bands : {5, 10, 36}) {
    clear();
    centre_on(30.0, 0.0);
    ASSERT_EQ(draw(bands), 0) << bands;
    EXPECT_EQ(colour_near(26.0, 0.0), 3) << bands;  // kind 0: palette colour 3
    EXPECT_EQ(colour_near(34.0, 4.0), 5) << bands;  // kind 3: palette colour 5
    EXPECT_EQ(colour_near(26.0, 4.0), -1) << bands;
  }
}

TEST_F(EarthMapTest, AMissingFileOrAnEmptyBoxGivesMinusOne) {
  centre_on(30.0, 0.0);
  EXPECT_EQ(draw(36), -1);
  write_geo(datagen::encode_geo_tiles({}));
  EXPECT_EQ(draw(36), 0);
  EXPECT_EQ(lit_pixels(), 0);
  EXPECT_EQ(draw(0), -1);  // no tiling, no tile
}

TEST_F(EarthMapTest, TheLastTileOfTheFineTilingIsDrawn) {
  // The last tiles of 36 bands, 1652 and 1653, hold the north pole; they
  // share entry 1812, the last, whose data ends at the end of the file.
  ASSERT_EQ(list_sky_tiles(&kWholeSky[0], &kWholeSky[1], 36, nullptr, nullptr), 1654);
  ASSERT_EQ(datagen::geo_tile_of(60.0, 89.5, 36), 1653);
  EXPECT_EQ(geo_tile_entry(36, 1652), GEO_TILE_ENTRIES - 1);
  EXPECT_EQ(geo_tile_entry(36, 1653), GEO_TILE_ENTRIES - 1);
  std::vector<std::vector<uint8_t>> entries(GEO_TILE_ENTRIES);
  datagen::GeoTileRecord ring{0, {}};
  for (int lon = 0; lon <= 120; lon += 10) ring.points.push_back(datagen::geo_point_vector(lon, 89.0));
  entries.back() = datagen::encode_geo_record(ring);
  write_geo(datagen::encode_geo_entries(entries));
  centre_on(60.0, 89.5, 3000.0);
  ASSERT_EQ(draw(36), 0);
  EXPECT_GT(lit_pixels(), 50);
}

// Damaged files: counts past the record buffer or past the tile, offsets
// past the file.  Each bad record ends its tile (the debug log says so);
// the other tiles are drawn, and nothing is read outside the data.
TEST_F(EarthMapTest, ADamagedTileEndsThatTileOnly) {
  centre_on(30.0, 0.0);
  const int west = geo_tile_entry(36, datagen::geo_tile_of(25.0, 0.0, 36));
  const int east = geo_tile_entry(36, datagen::geo_tile_of(35.0, 0.0, 36));
  ASSERT_NE(west, east);
  auto record = [](double lon0, double lon1, double lat) {
    datagen::GeoTileRecord r{0, {}};
    for (double lon = lon0; lon <= lon1; lon += 0.5) r.points.push_back(datagen::geo_point_vector(lon, lat));
    return datagen::encode_geo_record(r);
  };
  struct Damage {
    const char* what;
    int count;  // written over the first record's count
  };
  for (const Damage& d : {Damage{"past the buffer", GEO_MAX_POINTS + 1}, Damage{"past the tile", 12},
                          Damage{"negative", -3}, Damage{"largest", 32767}}) {
    std::vector<std::vector<uint8_t>> entries(GEO_TILE_ENTRIES);
    entries[west] = record(24.0, 27.0, 0.0);
    const std::vector<uint8_t> second = record(24.0, 27.0, 3.0);
    entries[west].insert(entries[west].end(), second.begin(), second.end());
    entries[east] = record(33.0, 36.0, 0.0);
    if (d.count == 12) entries[west] = std::vector<uint8_t>(entries[west].begin(), entries[west].begin() + 3 + 6 * 7);
    entries[west][0] = static_cast<uint8_t>(d.count & 0xFF);
    entries[west][1] = static_cast<uint8_t>((d.count >> 8) & 0xFF);
    write_geo(datagen::encode_geo_entries(entries));
    clear();
    EXPECT_EQ(draw(36), 0) << d.what;
    EXPECT_EQ(colour_near(34.5, 0.0), 3) << d.what;
    EXPECT_EQ(colour_near(25.5, 0.0), -1) << d.what;
    EXPECT_EQ(colour_near(25.5, 3.0), -1) << d.what;  // the tile ended at the bad record
  }

  // Offsets past the file, or before the header's end, are not followed.
  std::vector<std::vector<uint8_t>> entries(GEO_TILE_ENTRIES);
  entries[east] = record(33.0, 36.0, 0.0);
  std::vector<uint8_t> bytes = datagen::encode_geo_entries(entries);
  put_u32le(bytes.data() + 4 * west, 0x7FFFFFF0u);
  put_u32le(bytes.data() + 4 * (west + 1), 0x7FFFFFFFu);
  put_u32le(bytes.data() + 4 * (east - 1), 8);
  write_geo(bytes);
  clear();
  EXPECT_EQ(draw(36), 0);
  EXPECT_EQ(colour_near(34.5, 0.0), 3);
  // A file cut inside its header draws nothing.
  bytes.resize(100);
  write_geo(bytes);
  EXPECT_EQ(draw(36), -1);
}

TEST_F(EarthMapTest, AClickOnACoastFindsItsRecord) {
  write_geo(datagen::encode_geo_tiles({line_between(2, 20.0, 0.0, 40.0, 0.0)}));
  centre_on(30.0, 0.0);
  set_setting("PICK_GEO", "1");
  int x = 0, y = 0;
  layer_testing::screen_pixel(chart_, 28.0 * kDegree, 0.0, &x, &y);
  chart_->identify_pass = 1;
  chart_->best_distance = 10000.0;
  chart_->lower_bound = -1.0;
  chart_->found.click_x = static_cast<int16_t>(x);
  chart_->found.click_y = static_cast<int16_t>(chart_->height - y - 2);
  EXPECT_EQ(draw(36), 0);
  EXPECT_EQ(chart_->found.type, FOUND_EARTH_MAP_FEATURE);
  EXPECT_EQ(chart_->found.kind, 2);
  EXPECT_EQ(chart_->found.aux[0], geo_tile_entry(36, datagen::geo_tile_of(28.0, 0.0, 36)));
  EXPECT_LT(chart_->best_distance, 4.0);
  // Without PICK_GEO the outlines are not hit.
  set_setting("PICK_GEO", "");
  chart_->found.type = 0;
  chart_->best_distance = 10000.0;
  EXPECT_EQ(draw(36), 0);
  EXPECT_EQ(chart_->found.type, 0);
  chart_->identify_pass = 0;
}

// ---------------------------------------------------------------- the flat map

TEST_F(EarthMapTest, TheFlatMapKeepsItsThreeToFiveShape) {
  // A line along the equator from -180 to +180 degrees: on 1000 x 500 the
  // map is 833 x 500, on 1000 x 700 it is 1000 x 600.
  ASSERT_TRUE(datagen::write_data_file(root_ + "/geo/world.bin",
                                       datagen::encode_world_outline({{1, {{-180.0, 0.0}, {0.0, 0.0}, {180.0, 0.0}}}})));
  struct Case {
    int width, height, row, left, right;
  };
  for (const Case& c : {Case{1000, 500, 250, 83, 915}, Case{1000, 700, 350, 0, 998}}) {
    platform::RasterContext dc(c.width, c.height, 0x000000);
    reset_pen_state();  // the pen of the last context is not this one's
    set_up_field(0.0, 0.0, c.width, c.height);
    chart_->earth_map_mode = 1;
    chart_->zoom_step = 1;
    chart_->device->dc = &dc;
    EXPECT_EQ(draw_geo_map(chart_, &kWholeSky[0], &kWholeSky[1], 5), 0);

    chart_->device->dc = nullptr;
    int left = -1, right = -1;
    for (int x = 0; x < c.width; ++x) {
      if (dc.get_pixel(x, c.row) == DISPLAY_PALETTE[1]) {
        if (left < 0) left = x;
        right = x;
      }
    }
    EXPECT_EQ(left, c.left) << c.height;
    EXPECT_EQ(right, c.right) << c.height;
  }
}

TEST_F(EarthMapTest, AFlatMapRecordThatRunsPastTheFileEndsTheMap) {
  std::vector<uint8_t> bytes = datagen::encode_world_outline({{0, {{-10.0, 0.0}, {10.0, 0.0}}}, {1, {{0.0, -10.0}, {0.0, 10.0}}}});
  bytes[8 + 4 * 2] = 0x40;  // the second record claims 64 points
  ASSERT_TRUE(datagen::write_data_file(root_ + "/geo/world.bin", bytes));
  set_up_field(0.0, 0.0, 200, 100);
  chart_->earth_map_mode = 1;
  chart_->zoom_step = 1;
  chart_->device->dc = &dc_;
  EXPECT_EQ(draw_world_outline(chart_), 0);
  EXPECT_EQ(colour_at(95, 50), 4);  // the first record, kind 0
  EXPECT_EQ(colour_at(100, 40), -1);
}

// ---------------------------------------------------------------- places

class EarthPlacesTest : public EarthMapTest {
 protected:
  void SetUp() override {
    EarthMapTest::SetUp();
    write_geo(datagen::encode_geo_tiles({}));
    chart_->label_option = 7;
  }
  void write_places(const std::vector<datagen::GeoPlace>& places, const std::vector<datagen::GeoPlace>& corrections = {},
                    const std::vector<std::string>& header = {}) {
    ASSERT_TRUE(write_text(root_ + "/geo/geonames.dat", datagen::encode_place_file(places, {"# places"})));
    // The map reads the working folder's copy of the corrections file.
    std::filesystem::remove(root_ + "/egeo_err.dat");
    if (!corrections.empty() || !header.empty()) {
      ASSERT_TRUE(write_text(root_ + "/geo/egeo_err.dat", datagen::encode_place_file(corrections, header)));
    }
  }
  // The list pass's lines.
  std::string listed(int mode) {
    std::FILE* out = std::tmpfile();
    chart_->list_file = out;
    chart_->list_mag_limit = mode;
    chart_->identify_pass = 1;
    EXPECT_EQ(draw(36), 0);
    chart_->identify_pass = 0;
    chart_->list_file = nullptr;
    std::string text;
    std::rewind(out);
    for (int c; (c = std::fgetc(out)) != EOF;) text += static_cast<char>(c);
    std::fclose(out);
    return text;
  }
};

TEST_F(EarthPlacesTest, TheListPassWritesTheShownPlacesAsLinks) {
  write_places({{1.0, 29.0, 3, false, 250, "Shown^Link"},
                {-1.0, 31.0, 9, false, 250, "Priority nine"},
                {1.5, 31.5, 3, false, 250, "#Hidden name"},
                {-1.5, 28.5, 3, false, 950, "Code nine"},
                {0.5, 30.5, 8, false, 250, "Above the limit"},
                {0.0, 60.0, 3, false, 250, "Outside"}});
  centre_on(30.0, 0.0);
  // Mode 0: links that centre the map on the place (the longitude east,
  // as the chart's own RA); the name without its '^'.
  EXPECT_EQ(listed(0), "^  29.000   1.000 ShownLink//gr331.000,1.000^\n");
  EXPECT_EQ(chart_->list_pass_count, 1);
  EXPECT_EQ(listed(1), "   29.000   1.000 ShownLink\n");
  chart_->label_option = 8;
  EXPECT_NE(listed(1).find("Above the limit"), std::string::npos);
}

TEST_F(EarthPlacesTest, TheCorrectionsFileAddsHidesOrReplacesThePlaces) {
  const std::vector<datagen::GeoPlace> main = {{1.0, 29.0, 3, false, 250, "Paris-like"},
                                               {-1.0, 31.0, 3, false, 40, "Small code"},
                                               {0.5, 30.5, 3, false, 276, "Other"}};
  const std::vector<datagen::GeoPlace> corrections = {{-0.5, 29.5, 3, false, 250, "Corrected"}};
  struct Case {
    std::vector<std::string> header;
    std::vector<std::string> shown;
  };
  const std::vector<Case> cases = {
      {{"# local places"}, {"Paris-like", "Corrected", "Other", "Small code"}},
      {{"# Ignore GEONAMES"}, {"Corrected"}},
      {{"# Ignore code #250"}, {"Corrected", "Other", "Small code"}},
      {{"# Ignore code #99"}, {"Paris-like", "Corrected", "Other"}},
  };
  centre_on(30.0, 0.0);
  for (const Case& c : cases) {
    write_places(main, corrections, c.header);
    const std::string text = listed(1);
    std::vector<std::string> names;
    for (size_t at = 0; at < text.size();) {
      const size_t end = text.find('\n', at);
      names.push_back(text.substr(at + 18, end - at - 18));
      at = end + 1;
    }
    EXPECT_EQ(names, c.shown) << c.header[0];
  }
}

TEST_F(EarthPlacesTest, PlacesAreLabelledAndCapitalsGetTheLargerCircle) {
  write_places({{0.0, 26.0, 3, false, 250, "Town"}, {0.0, 34.0, 1, true, 250, "Capital"}});
  centre_on(30.0, 0.0, 600.0);
  chart_->display_limits[2] = {0.0, 1e9};
  ASSERT_EQ(draw(36), 0);
  // The symbols are circles of palette colour 5: count their pixels
  // around each place.
  auto circle_pixels = [&](double lon) {
    int x = 0, y = 0;
    layer_testing::screen_pixel(chart_, lon * kDegree, 0.0, &x, &y);
    int n = 0;
    for (int dy = -20; dy <= 20; ++dy)
      for (int dx = -20; dx <= 20; ++dx) n += colour_at(x + dx, y + dy) == 5;
    return n;
  };
  const int town = circle_pixels(26.0), capital = circle_pixels(34.0);
  EXPECT_GT(town, 10);
  EXPECT_GT(capital, town);
  EXPECT_EQ(kept_place_labels(), 0);  // the pool is emptied by the flush
  // A field outside the place range draws no places.
  clear();
  chart_->display_limits[2] = {0.0, 0.0};
  ASSERT_EQ(draw(36), 0);
  EXPECT_EQ(lit_pixels(), 0);
}

TEST_F(EarthPlacesTest, AClickOnAPlaceFindsItsLine) {
  write_places({{1.0, 29.0, 3, false, 250, "Clicked"}, {-1.0, 31.0, 3, false, 250, "Other"}});
  centre_on(30.0, 0.0);
  int x = 0, y = 0;
  layer_testing::screen_pixel(chart_, 29.0 * kDegree, 1.0 * kDegree, &x, &y);
  chart_->identify_pass = 1;
  chart_->best_distance = 10000.0;
  chart_->lower_bound = -1.0;
  chart_->found.click_x = static_cast<int16_t>(x + 1);
  chart_->found.click_y = static_cast<int16_t>(chart_->height - y);
  EXPECT_EQ(draw(36), 0);
  chart_->identify_pass = 0;
  EXPECT_EQ(chart_->found.type, FOUND_STATION);
  EXPECT_NEAR(chart_->found.ra, 29.0 * kDegree, 1e-6);
  EXPECT_NEAR(chart_->found.dec, 1.0 * kDegree, 1e-6);
  EXPECT_NE(std::string(chart_->found.text).find("Clicked"), std::string::npos);
}

TEST_F(EarthPlacesTest, ThePlacesAreFlushedEveryTwoThousand) {
  std::vector<datagen::GeoPlace> many;
  for (int i = 0; i < 4100; ++i) many.push_back({-4.0 + (i % 80) * 0.1, 22.0 + (i / 80) * 0.3, 3, false, 250, "P"});
  write_places(many);
  centre_on(30.0, 0.0, 100.0);
  chart_->display_limits[2] = {0.0, 1e9};
  ASSERT_EQ(draw(36), 0);
  EXPECT_EQ(kept_place_labels(), 0);
  EXPECT_GT(lit_pixels(), 0);
}

TEST(PlaceLines, PriorityAndSortOrder) {
  EXPECT_EQ(place_priority("+48n52 1+002 20  250 Paris"), 1);
  EXPECT_EQ(place_priority("+48n52 x+002 20  250 Paris"), 7);
  EXPECT_EQ(place_priority("short"), 7);
}

}  // namespace

namespace {

TEST(WorldOutlineWriter, ALineIsCutWhereItCrossesTheDateLine) {
  // 170 E to 170 W: on the flat map the two ends lie at opposite edges, so
  // no record joins them; the run east of the line keeps its two points.
  EXPECT_TRUE(datagen::encode_world_outline({{0, {{170.0, 10.0}, {-170.0, 10.0}}}}).empty());
  const std::vector<uint8_t> bytes = datagen::encode_world_outline({{0, {{160.0, 10.0}, {170.0, 10.0}, {-170.0, 10.0}}}});
  ASSERT_EQ(bytes.size(), 4u + 2 * 4);
  EXPECT_EQ(get_i16le(bytes.data()), 2);
}

}  // namespace
