#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogues/user/user_catalogue_layer.h"
#include "datagen/compressed_text_writer.h"
#include "datagen/user_catalogue_writer.h"
#include "engine/files/data_files.h"
#include "engine/services/ui_services.h"
#include "engine/pipeline/redraw.h"
#include "engine/drawing/palette.h"
#include "engine/sky/zoom.h"
#include "engine/text/remarks.h"
#include "ephix/angles.h"
#include "fetcher/query_result_converter.h"
#include "platform/drawing/raster_context.h"
#include "tests/engine/layer_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using datagen::TdfObject;

constexpr double kDeg = angles::RADIANS_PER_DEGREE;
constexpr int kWidth = 400;
constexpr int kHeight = 300;

double reversed_ra(double hours) { return angles::TWO_PI - hours * angles::PI / 12.0; }

class TdfLayerTest : public layer_testing::LayerChartTest {
 protected:
  void SetUp() override {
    LayerChartTest::SetUp();
    for (int i = 0; i < PALETTE_SIZE; ++i) DISPLAY_PALETTE[i] = 0x010101u * uint32_t(i * 16 % 256);
    tdf_list_rebuild = true;
  }
  void TearDown() override {
    tdf_list_rebuild = true;
    LayerChartTest::TearDown();
  }

  // A 400 x 300 chart centred on true RA (hours) and Dec (degrees).
  void set_up_sky(double ra_hours, double dec) {
    set_up_field(reversed_ra(ra_hours), dec * kDeg, kWidth, kHeight);
    for (int32_t& c : chart_->class_display.first_colours) c = 15;
    init_projection(&chart_->projection);
  }

  void write_catalogue(const std::vector<TdfObject>& objects, int sort = 0,
                       datagen::TdfRecordForm form = datagen::TDF_TEXT_RECORDS,
                       const std::vector<std::string>& extra = {}, const std::string& type = "type 8") {
    datagen::TdfDefinitionText text;
    text.title = "Test objects";
    // Labels off: the pixels tested are the symbols'.
    text.shown = 5;
    text.data_file = "cat.dat";
    text.sort = sort;
    text.form = form;
    text.type = type;
    text.extra_lines = extra;
    work_.write("cat.tdf", datagen::tdf_definition(text));
    ASSERT_TRUE(datagen::write_data_file(work_.file("cat.dat"),
                                         datagen::tdf_data_file(datagen::sorted_tdf_objects(objects, sort), form)));
  }

  bool pixel_of(const TdfObject& o, int* x, int* y) const {
    return layer_testing::screen_pixel(chart_, reversed_ra(o.ra_hours), o.dec_degrees * kDeg, x, y);
  }

  // Draws the chart; for each object whether pixels near it are lit.
  std::vector<bool> lit(const std::vector<TdfObject>& objects) {
    platform::RasterContext dc(kWidth, kHeight, 0x000000);
    chart_->device->dc = &dc;
    EXPECT_EQ(redraw_chart(chart_), 0);
    chart_->device->dc = nullptr;
    const uint32_t background = dc.get_pixel(0, 0);
    std::vector<bool> out;
    for (const TdfObject& o : objects) {
      int px = 0, py = 0;
      bool any = false;
      if (pixel_of(o, &px, &py))
        for (int y = py - 7; y <= py + 7; ++y)
          for (int x = px - 7; x <= px + 7; ++x)
            if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) any = any || dc.get_pixel(x, y) != background;
      out.push_back(any);
    }
    return out;
  }

  // An identify pass with a click one pixel beside the object.
  void identify(const TdfObject& o) {
    int x = 0, y = 0;
    ASSERT_TRUE(pixel_of(o, &x, &y));
    chart_->identify_pass = 1;
    chart_->found = FoundObject{};
    chart_->found.click_x = int16_t(x + 1);
    chart_->found.click_y = int16_t(kHeight - y);
    chart_->lower_bound = 0.0;
    redraw_chart(chart_);
    chart_->identify_pass = 0;
  }

  int field_tenths() const { return static_cast<int>(zoom_field_size(chart_, chart_->zoom_level) * 10.0); }
};

// Objects about the chart centre (10h, +20) and one far off it.
std::vector<TdfObject> field_objects() {
  return {
      {"In1", 10.0, 20.0, 5.0, 40.0, 0.0, 0.0, 'A'},  {"In2", 10.1, 21.0, 6.0, 40.0, 0.0, 0.0, 'A'},
      {"In3", 9.9, 18.5, 7.0, 40.0, 0.0, 0.0, 'B'},    {"Far", 3.0, -40.0, 5.0, 40.0, 0.0, 0.0, 'A'},
      {"Far2", 16.0, 60.0, 5.0, 40.0, 0.0, 0.0, 'A'},
  };
}

TEST_F(TdfLayerTest, EverySortOrderAndRecordFormDrawsTheObjectsOfTheChart) {
  set_up_sky(10.0, 20.0);
  std::vector<TdfObject> objects = field_objects();
  // Enough records that the binary search has steps to take.
  for (int i = 0; i < 200; ++i)
    objects.push_back({"Fill" + std::to_string(i), i * 24.0 / 200.0, -60.0 + i * 0.5, 9.0, 1.0, 0.0, 0.0, 'A'});
  const std::vector<bool> want = {true, true, true, false, false};
  const std::vector<TdfObject> probe(objects.begin(), objects.begin() + 5);
  for (const int sort : {0, 1, -1, 2, -2}) {
    for (const auto form : {datagen::TDF_TEXT_RECORDS, datagen::TDF_FIXED_RECORDS, datagen::TDF_COMPRESSED_RECORDS}) {
      SCOPED_TRACE("sort " + std::to_string(sort) + " form " + std::to_string(form));
      write_catalogue(objects, sort, form);
      tdf_list_rebuild = true;
      EXPECT_EQ(lit(probe), want);
    }
  }
}

TEST_F(TdfLayerTest, TheSortedSearchStopsNearTheBox) {
  set_up_sky(10.0, 20.0);
  std::vector<TdfObject> objects;
  for (int i = 0; i < 1000; ++i) objects.push_back({"S" + std::to_string(i), i * 0.024, 20.0, 5.0, 1.0, 0.0, 0.0, 'A'});
  for (const auto form : {datagen::TDF_TEXT_RECORDS, datagen::TDF_FIXED_RECORDS, datagen::TDF_COMPRESSED_RECORDS}) {
    SCOPED_TRACE(form);
    write_catalogue(objects, 1, form);
    TdfDefinition def;
    std::FILE* f = std::fopen("cat.tdf", "rb");
    ASSERT_EQ(parse_tdf_definition(f, &def), 0);
    std::fclose(f);
    std::FILE* data = open_tdf_data_file(def.data_file);
    open_tdf_compressed(data, &def);
    double box[4];
    chart_box_at_epoch(chart_, 2000.0, box);
    const long found = seek_sorted_tdf(data, &def, box);
    // The search lands on the last record before the box (above its high
    // reversed RA); the next one lies within it.
    std::string record;
    long bytes = 0;
    TdfRecordValues v;
    ASSERT_TRUE(read_tdf_record(data, &def, static_cast<int>(found), &record, &bytes));
    ASSERT_EQ(parse_tdf_record(&def, record, &v, nullptr), 0);
    EXPECT_GT(v.ra, box[2]) << record;
    ASSERT_TRUE(read_tdf_record(data, &def, static_cast<int>(found) + 1, &record, &bytes));
    ASSERT_EQ(parse_tdf_record(&def, record, &v, nullptr), 0);
    EXPECT_LE(v.ra, box[2]) << record;
    EXPECT_GT(found, 0);
    close_tdf_compressed(&def);
    std::fclose(data);
  }
  // A first record that already lies in the box leaves the file at its start.
  write_catalogue({{"First", 10.0, 20.0, 5.0, 1.0, 0.0, 0.0, 'A'}, {"Next", 11.0, 20.0, 5.0, 1.0, 0.0, 0.0, 'A'}}, 1);
  TdfDefinition def;
  std::FILE* f = std::fopen("cat.tdf", "rb");
  ASSERT_EQ(parse_tdf_definition(f, &def), 0);
  std::fclose(f);
  std::FILE* data = open_tdf_data_file(def.data_file);
  double box[4];
  chart_box_at_epoch(chart_, 2000.0, box);
  EXPECT_EQ(seek_sorted_tdf(data, &def, box), 0);
  std::fclose(data);
}

TEST_F(TdfLayerTest, AChartAcrossRaZeroAndOneOverAPole) {
  set_up_sky(0.0, 20.0);
  const std::vector<TdfObject> across = {{"East", 0.15, 20.0, 5.0, 40.0, 0.0, 0.0, 'A'},
                                         {"West", 23.85, 21.0, 5.0, 40.0, 0.0, 0.0, 'A'},
                                         {"Off", 12.0, 20.0, 5.0, 40.0, 0.0, 0.0, 'A'}};
  for (const int sort : {0, 1, -1}) {
    SCOPED_TRACE(sort);
    write_catalogue(across, sort);
    EXPECT_EQ(lit(across), (std::vector<bool>{true, true, false}));
  }
  // The box stays about the centre, so that the wrap pass draws only what
  // the first pass did not.
  double box[4];
  chart_box_at_epoch(chart_, 1950.0, box);
  EXPECT_LT(box[0], chart_->projection.centre_ra);
  EXPECT_GT(box[2], chart_->projection.centre_ra);
  EXPECT_LT(box[2] - box[0], 1.0);
  // The pole lies between the sample points of the box: objects at every RA
  // around it are drawn.
  set_up_sky(0.0, 89.0);
  std::vector<TdfObject> ring;
  for (int k = 0; k < 12; ++k) ring.push_back({"P" + std::to_string(k), 2.0 * k + 0.5, 87.5, 5.0, 40.0, 0.0, 0.0, 'A'});
  // One beside the pole, north of every sample point.
  ring.push_back({"Pole", 6.0, 89.9, 5.0, 40.0, 0.0, 0.0, 'A'});
  for (const int sort : {0, 1, 2, -2}) {
    SCOPED_TRACE(sort);
    write_catalogue(ring, sort);
    EXPECT_EQ(lit(ring), std::vector<bool>(13, true));
  }
}

TEST_F(TdfLayerTest, FieldLimitsMagnitudeLimitsAndRecordSelection) {
  set_up_sky(10.0, 20.0);
  const int f = field_tenths();
  const std::vector<TdfObject> objects = {{"Bright", 10.0, 20.0, 5.0, 40.0, 0.0, 0.0, 'A'},
                                          {"Faint", 10.2, 21.0, 9.5, 40.0, 0.0, 0.0, 'A'},
                                          {"None", 9.8, 19.0, 0.0, 40.0, 0.0, 0.0, 'X'}};
  struct Case {
    std::vector<std::string> lines;
    std::vector<bool> want;
  };
  const std::string field = "field " + std::to_string(f) + " " + std::to_string(f);
  const std::vector<Case> cases = {
      {{field}, {true, true, true}},
      {{"field " + std::to_string(f + 1) + " 1800"}, {false, false, false}},
      {{"field 0 " + std::to_string(f - 1)}, {false, false, false}},
      // Mode 2 with no limit of its own draws everything; with 6.0 the faint
      // one and the one without a magnitude are left out.
      {{"shown 6"}, {true, true, true}},
      {{"shown 6", "mag lim 60"}, {true, false, false}},
      // Mode 3: relative to the chart's limit (4.0 here).
      {{"shown 7", "mag lim 20"}, {true, false, false}},
      {{"shown 7", "mag lim 60"}, {true, true, false}},
      {{"shutoff X56"}, {true, true, false}},
      {{"turnon  X56"}, {false, false, true}},
      {{"declimit 50 90"}, {false, false, false}},
      // Places on the Earth are drawn on the Earth map only.
      {{"is geo"}, {false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.front());
    write_catalogue(objects, 0, datagen::TDF_TEXT_RECORDS, c.lines);
    EXPECT_EQ(lit(objects), c.want);
  }
  // Not shown, and the wrong kind of chart.
  write_catalogue(objects, 0, datagen::TDF_TEXT_RECORDS, {"shown 0"});
  EXPECT_EQ(lit(objects), std::vector<bool>(3, false));
}

TEST_F(TdfLayerTest, EllipsesStarsAndSymbolsDraw) {
  set_up_sky(10.0, 20.0);
  chart_->star_mag_limit = 80;
  chart_->device->star_size_count = 80;
  chart_->device->size_law = {10, 400};
  // The first default galaxy size is the line-width unit too; objects
  // without a size are drawn at half of it.
  chart_->galaxy_size_values_2 = {8, 4};
  const std::vector<TdfObject> objects = {{"Big", 10.0, 20.0, 5.0, 60.0, 20.0, 45.0, 'A'},
                                          {"NoSize", 10.2, 21.0, 6.0, 0.0, 0.0, 0.0, 'A'},
                                          {"TooFaint", 9.8, 19.0, 12.0, 0.0, 0.0, 0.0, 'A'}};
  write_catalogue(objects, 0, datagen::TDF_TEXT_RECORDS, {"color 12", "shown 5"}, "type 7");
  EXPECT_EQ(lit(objects), (std::vector<bool>{true, true, true}));
  // Star disks: fainter than the chart's limit gives no disk, without a
  // failure; the others get one.
  write_catalogue(objects, 0, datagen::TDF_TEXT_RECORDS, {"shown 5"}, "type 6");
  EXPECT_EQ(lit(objects), (std::vector<bool>{true, true, false}));
  // A symbol string alone with type 0.
  write_catalogue(objects, 0, datagen::TDF_TEXT_RECORDS, {"shown 5", "type 0"}, "type sc15;e0,0,16");
  EXPECT_EQ(lit(objects), (std::vector<bool>{true, true, true}));
  // A default galaxy size of 0 does not divide; objects without a size are
  // then too small to show.
  chart_->galaxy_size_values_2 = {0, 0};
  write_catalogue(objects, 0, datagen::TDF_TEXT_RECORDS, {"shown 5", "color 12"}, "type 7");
  EXPECT_EQ(lit(objects), (std::vector<bool>{true, false, false}));
}

// An ellipse object spans its size along its position angle and its second
// size across it, as the circle of a symbol type spans its size: a 300' by
// 100' object is drawn 300' long, not half or a quarter of it.
TEST_F(TdfLayerTest, AnEllipseSpansTheObjectsSizes) {
  set_up_sky(10.0, 20.0);
  ASSERT_NEAR(chart_->projection.rotation, 0.0, 1e-9);
  const double pixels_per_arcmin = std::fabs(chart_->projection.scale) * kDeg / 60.0;
  struct Case {
    double pa;
    bool major_vertical;
  };
  for (const Case c : {Case{0.0, true}, Case{90.0, false}}) {
    SCOPED_TRACE(c.pa);
    const TdfObject o{"Oval", 10.0, 20.0, 5.0, 300.0, 100.0, c.pa, 'A'};
    write_catalogue({o}, 0, datagen::TDF_TEXT_RECORDS, {"color 12"}, "type 7");
    platform::RasterContext dc(kWidth, kHeight, 0x000000);
    chart_->device->dc = &dc;
    ASSERT_EQ(redraw_chart(chart_), 0);
    chart_->device->dc = nullptr;
    const uint32_t background = dc.get_pixel(0, 0);
    int x0 = kWidth, x1 = -1, y0 = kHeight, y1 = -1;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (dc.get_pixel(x, y) != background) {
          x0 = std::min(x0, x);
          x1 = std::max(x1, x);
          y0 = std::min(y0, y);
          y1 = std::max(y1, y);
        }
    ASSERT_GE(x1, 0);
    const double along = c.major_vertical ? y1 - y0 : x1 - x0;
    const double across = c.major_vertical ? x1 - x0 : y1 - y0;
    // Pixel rounding of the chords: within 3 pixels.
    EXPECT_NEAR(along, 300.0 * pixels_per_arcmin, 3.0);
    EXPECT_NEAR(across, 100.0 * pixels_per_arcmin, 3.0);
  }
}

TEST_F(TdfLayerTest, IdentifyFindsTheObjectAndItsRemarksReadTheSameRecord) {
  set_up_sky(10.0, 20.0);
  const std::vector<TdfObject> objects = {{"First", 10.0, 20.0, 5.0, 10.0, 0.0, 0.0, 'A'},
                                          {"Sec^ond", 10.3, 21.0, 6.5, 12.5, 0.0, 0.0, 'Q'}};
  for (const auto form : {datagen::TDF_TEXT_RECORDS, datagen::TDF_COMPRESSED_RECORDS}) {
    SCOPED_TRACE(form);
    write_catalogue(objects, 0, form,
                    {"~b  1 10  Name %s\\n", "~c 33  4  Magnitude %s\\n", "~r 38  6  Size %s'\\n", "~b 56  0Q Queer\\n",
                     "~b  0  0  At %1R %1D\\n"});
    identify(objects[1]);
    const FoundObject& found = chart_->found;
    ASSERT_EQ(found.type, FOUND_USER_CATALOGUE_OBJECT);
    EXPECT_STREQ(found.text, "Sec^ond");
    EXPECT_STREQ(found.text + std::strlen(found.text) + 1, "cat.tdf");
    EXPECT_EQ(found.magnitude, 65);
    const long expected = form == datagen::TDF_TEXT_RECORDS ? static_cast<long>(datagen::tdf_record(objects[0]).size()) + 1 : 1;
    EXPECT_EQ(found.ids[0], expected);
    EXPECT_EQ(found.ids[1], 0);
    EXPECT_NEAR(found.ra, reversed_ra(10.3), 1e-6);

    char text[400] = "old";
    ASSERT_EQ(show_tdf_remarks(chart_, text, sizeof text), 0);
    EXPECT_STREQ(text, "Name Second\nMagnitude 6.5\nQueer\nAt 10h18m00s +21 00'\n");
    REMARKS_FILE = std::fopen("remarks.txt", "wb");
    ASSERT_EQ(show_tdf_remarks(chart_, nullptr, 0), 0);
    std::fclose(REMARKS_FILE);
    REMARKS_FILE = nullptr;
    const std::string remarks = work_.read("remarks.txt");
    EXPECT_NE(remarks.find("Name Second\n"), std::string::npos) << remarks;
    EXPECT_NE(remarks.find("Size 12.50'\n"), std::string::npos) << remarks;
    EXPECT_EQ(remarks.find("Magnitude"), std::string::npos) << remarks;
    EXPECT_EQ(remarks.find('^'), std::string::npos) << remarks;
  }
  // The definition file removed since the pick: nothing, and no failure.
  std::remove("cat.tdf");
  char text[100] = "old";
  EXPECT_EQ(show_tdf_remarks(chart_, text, sizeof text), 0);
  EXPECT_STREQ(text, "");
}

TEST_F(TdfLayerTest, AConvertedSkyfetchAnswerIsDrawnAsACatalogue) {
  set_up_sky(160.0 / 15.0, -15.5);
  const std::string answer =
      testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/tests/fetcher/answers/good.txt");
  work_.write("skyfetch.dat", convert_query_text(answer));
  work_.write("skyfetch.tdf", testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/data/skyfetch.tdf"));
  const TdfObject object{"N0123456789ab", 160.00012345 / 15.0, -15.50012345, 0.0, 0.0, 0.0, 0.0, ' '};
  EXPECT_EQ(lit({object}), std::vector<bool>{true});
  identify(object);
  ASSERT_EQ(chart_->found.type, FOUND_USER_CATALOGUE_OBJECT);
  EXPECT_STREQ(chart_->found.text, "N0123456789ab");
  // The first line's V magnitude.
  EXPECT_EQ(chart_->found.magnitude, 148);
  EXPECT_NEAR(chart_->found.ra, angles::TWO_PI - 160.00012345 * kDeg, 1e-9);
  EXPECT_NEAR(chart_->found.dec, -15.50012345 * kDeg, 1e-9);
  char text[400] = "";
  show_tdf_remarks(chart_, text, sizeof text);
  EXPECT_STREQ(text, "Object N0123456789ab\nMagnitude 14.80V\n");
}

// ---------------------------------------------------------------- list, options, search

class TdfListTest : public ::testing::Test {
 protected:
  void SetUp() override { tdf_list_rebuild = false; }
  void TearDown() override { tdf_list_rebuild = true; }

  testing_support::TempDir work_;
  testing_support::ScopedCurrentDir here_{work_.path()};
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return out;
}

// The list line of a definition file and offset, as the list holds it.
std::string list_line(const std::string& file, long offset, const std::string& title = "") {
  char line[200];
  std::snprintf(line, sizeof line, "%-55s %-23s %9ld %c %s", "x.dat", file.c_str(), offset, '*', title.c_str());
  return line;
}

TEST_F(TdfListTest, TheListHoldsTheShownCataloguesWhoseDataOpen) {
  work_.write("b.tdf",
              "title Beta\nfile b.dat\nshown 1\nend\n"
              "title Beta\nfile b.dat\nshown 1\nend\n"  // the same title again: listed once
              "title Hidden\nfile b.dat\nshown 0\nend\n"
              "title Missing\nfile none.dat\nshown 1\nend\n");
  work_.write("a.tdf", "title Zeta\nfile b.dat\nshown 2\nend\n");
  work_.write("SkyFetch.tdf", "title Fetched\nfile skyfetch.dat\nshown 1\nend\n");
  work_.write("b.dat", "x\n");
  work_.write("notes.txt", "title Not a definition\nshown 1\nend\n");
  // Names the list's columns cannot hold.
  work_.write("a_definition_file_name_too_long.tdf", "title Long\nfile b.dat\nshown 1\nend\n");
  work_.write("long_data.tdf", "title Long data\nfile " + std::string(60, 'd') + "\nshown 0\nend\n");
  work_.write(std::string(60, 'd'), "x\n");
  ASSERT_EQ(rebuild_tdf_list(TDF_LIST_FILE, "*.tdf", 0), 0);
  const std::vector<std::string> lines = lines_of(work_.read(TDF_LIST_FILE));
  ASSERT_EQ(lines.size(), 4u) << work_.read(TDF_LIST_FILE);
  EXPECT_EQ(lines[0], "0003");
  char expected[200];
  std::snprintf(expected, sizeof expected, "%-55s %-23s %9ld %c %s", "b.dat", "a.tdf", 0L, '*', "Zeta");
  EXPECT_EQ(lines[1], expected);
  EXPECT_EQ(lines[2].substr(56, 6), "b.tdf ");
  EXPECT_EQ(lines[2].substr(92), "Beta");
  EXPECT_EQ(lines[3].substr(56, 13), "SkyFetch.tdf ");
  EXPECT_EQ(lines[3].substr(92), "Fetched");

  // All of them, sorted by title, with the hidden one unmarked.
  ASSERT_EQ(rebuild_tdf_list("all.nam", "*.tdf", 1), 0);
  const std::vector<std::string> all = lines_of(work_.read("all.nam"));
  // Not the one whose data file is missing.
  ASSERT_EQ(all.size(), 6u);
  EXPECT_EQ(all[0], "0005");
  for (const std::string& l : all) EXPECT_TRUE(l.size() == 4 || l[55] == ' ') << l;
  std::vector<std::string> titles;
  for (size_t i = 1; i < all.size(); ++i) titles.push_back(all[i].substr(92));
  EXPECT_EQ(titles, (std::vector<std::string>{"Beta", "Fetched", "Hidden", "Long data", "Zeta"}));
  EXPECT_EQ(all[3][90], ' ');
  // The offset of a later definition finds it again.
  TdfDefinition def;
  ASSERT_EQ(read_listed_tdf_definition(all[3], &def), 0);
  EXPECT_EQ(def.title, "Hidden");

  // Nothing matches: an empty list.
  ASSERT_EQ(rebuild_tdf_list("none.nam", "*.xyz", 0), 0);
  EXPECT_EQ(work_.read("none.nam"), "0000\n");
}

// A definition file that defines nothing (junk, or cut in its only
// definition), and a data file a definition names that does not open, are
// named in a message instead of drawing nothing without a word.
std::vector<std::string> tdf_messages;
void record_tdf_message(const char*, const char* text) { tdf_messages.emplace_back(text); }

TEST_F(TdfListTest, DefinitionsThatDrawNothingAreNamed) {
  std::string junk;
  for (int i = 0; i < 3000; ++i) junk += static_cast<char>((i * 7919 + 13) % 256);
  work_.write("junk.tdf", junk);
  work_.write("cut.tdf", "title Cut\nfile c.dat\nshown 1\ntext 1 10\nra h 12 2\nde d 1");
  work_.write("gone.tdf", "title Gone\nfile gone.dat\nshown 1\nend\n");
  work_.write("c.dat", "x\n");
  forget_checked_working_copies();
  register_message_box(record_tdf_message);
  tdf_messages.clear();
  ASSERT_EQ(rebuild_tdf_list(TDF_LIST_FILE, "*.tdf", 0), 0);
  register_message_box(nullptr);
  std::string said;
  for (const std::string& m : tdf_messages) said += m + "\n";
  for (const char* named : {"junk.tdf", "cut.tdf", "gone.dat"})
    EXPECT_NE(said.find(std::string("The file ") + named + " is not read"), std::string::npos) << named << "\n" << said;
  EXPECT_NE(said.find("gone.tdf"), std::string::npos) << "the definition that names it\n" << said;
}

// A data file cut inside its last record draws the records before the cut
// and says once, naming the file, that it is cut; a whole file (a text file
// whose last line is whole without a line end too) says nothing.
TEST_F(TdfLayerTest, ADataFileCutInsideItsRecordsIsNamedOnceAndDrawsWhatReads) {
  set_up_sky(10.0, 20.0);
  const std::vector<TdfObject> objects = field_objects();  // the last one lies off the chart
  const std::vector<bool> want = {true, true, true, false, false};
  struct Case {
    datagen::TdfRecordForm form;
    long cut;  // bytes taken from the end; a negative count drops the last line end only
    bool told;
  };
  const long record = datagen::TDF_WRITER_RECORD_LENGTH;
  for (const Case c : {Case{datagen::TDF_TEXT_RECORDS, 1, true}, Case{datagen::TDF_FIXED_RECORDS, record - 5, true},
                       Case{datagen::TDF_FIXED_RECORDS, 1, true}, Case{datagen::TDF_COMPRESSED_RECORDS, 40, true},
                       Case{datagen::TDF_TEXT_RECORDS, 0, false}, Case{datagen::TDF_TEXT_RECORDS, -1, false},
                       Case{datagen::TDF_FIXED_RECORDS, 0, false}, Case{datagen::TDF_COMPRESSED_RECORDS, 0, false}}) {
    SCOPED_TRACE("form " + std::to_string(c.form) + " cut " + std::to_string(c.cut));
    write_catalogue(objects, 0, c.form);
    const std::filesystem::path data = work_.file("cat.dat");
    uintmax_t keep = std::filesystem::file_size(data) - static_cast<uintmax_t>(std::labs(c.cut));
    if (c.form == datagen::TDF_TEXT_RECORDS && c.told) {
      // Five bytes of the last line are left.
      const std::string text = work_.read("cat.dat");
      keep = text.rfind('\n', text.size() - 2) + 1 + 5;
    }
    std::filesystem::resize_file(data, keep);
    forget_checked_working_copies();
    register_message_box(record_tdf_message);
    tdf_messages.clear();
    tdf_list_rebuild = true;
    const std::vector<bool> drawn = lit(objects);
    lit(objects);
    tdf_list_rebuild = true;
    lit(objects);
    register_message_box(nullptr);
    if (c.form != datagen::TDF_COMPRESSED_RECORDS || !c.told) {
      EXPECT_EQ(drawn, want);
    }
    size_t named = 0;
    for (const std::string& m : tdf_messages) named += m.find("cat.dat") != std::string::npos && m.find("cut") != std::string::npos;
    EXPECT_EQ(named, c.told ? 1u : 0u) << (tdf_messages.empty() ? std::string() : tdf_messages[0]);
    if (c.told && !tdf_messages.empty()) {
      EXPECT_NE(tdf_messages[0].find("cat.tdf"), std::string::npos) << tdf_messages[0];
    }
  }
}

TEST_F(TdfListTest, FindsObjectsByName) {
  work_.write("c.tdf",
              "title Plain\nfile c.dat\nshown 1\ntext 1 10\nra h 12 2\nde d 15 3\nend\n"
              "title Folded\nfile c.dat\nshown 1\ntext 1 10\nra h 12 2\nde d 15 3\ngoto sp\ngoto ca\nend\n"
              "title Nameless\nfile c.dat\nshown 1\nra h 12 2\nde d 15 3\nend\n"
              "title Lost\nfile lost.dat\nshown 1\ntext 1 10\nra h 12 2\nde d 15 3\nend\n");
  work_.write("c.dat",
              "3C 273     12 +02\n"
              "NGC  7000  20 +44\n"
              "Bad        xx +10\n"
              "Bad        05 +10\n");
  TdfDefinition def;
  std::FILE* f = std::fopen("c.tdf", "rb");
  std::vector<long> offsets;
  while (parse_tdf_definition(f, &def) == 0) offsets.push_back(def.definition_offset);
  std::fclose(f);
  ASSERT_EQ(offsets.size(), 4u);
  struct Case {
    int definition;
    const char* name;
    int result;
    double ra_hours, dec;
  };
  const Case cases[] = {
      {0, "3C 273", 0, 12.0, 2.0},
      // No built-in answer: the name must be in the catalogue.
      {0, "3c273", -1, 0, 0},
      {0, "NGC  7000", 0, 20.0, 44.0},
      {0, "NGC 7000", -1, 0, 0},
      {1, "ngc 7000", 0, 20.0, 44.0},
      {1, "  NGC   7000", 0, 20.0, 44.0},
      // The first record of the name does not parse: the next one counts.
      {0, "Bad", 0, 5.0, 10.0},
      {0, "Missing", -1, 0, 0},
      {2, "3C 273", -1, 0, 0},
      {3, "3C 273", -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(c.definition));
    double position[2] = {-1, -1};
    EXPECT_EQ(find_in_tdf_catalogue(list_line("c.tdf", offsets[size_t(c.definition)]), c.name, position), c.result);
    if (c.result != 0) continue;
    EXPECT_NEAR(position[0], reversed_ra(c.ra_hours), 1e-12);
    EXPECT_NEAR(position[1], c.dec * kDeg, 1e-12);
  }
  double position[2];
  EXPECT_EQ(find_in_tdf_catalogue(list_line("gone.tdf", 0), "3C 273", position), -1);
}

TEST_F(TdfListTest, OptionsAreReadAndWrittenBackIntoTheDefinition) {
  const std::string text =
      "# keep me\n"
      "title First\n"
      "FILE a.dat\n"
      "type sc3;e0,0,20\n"
      "Field 5 100\n"
      "MAG LIM 80\n"
      "Shown 1\n"
      "text 1 10\n"
      "mag  12 4\n"
      "end\n"
      "title Second\n"
      "field 1 2\n"
      "mag lim 3\n"
      "end\n";
  work_.write("o.tdf", text);
  std::string line = list_line("o.tdf", 0);
  line.resize(TDF_LIST_TITLE_COLUMN);
  TdfDisplayOptions options{};
  ASSERT_EQ(get_tdf_display_options(&line, &options), 0);
  EXPECT_EQ(line.substr(TDF_LIST_TITLE_COLUMN), "First");
  EXPECT_EQ(options.display_mode, 1);
  EXPECT_EQ(options.labels, 1);
  EXPECT_EQ(options.mag_limit, 80);
  EXPECT_EQ(options.smallest_field, 5);
  EXPECT_EQ(options.largest_field, 100);
  EXPECT_EQ(options.has_name, 1);
  EXPECT_EQ(options.has_magnitude, 1);
  EXPECT_EQ(options.symbol_colour, 3);

  options.display_mode = 1;
  options.labels = 0;
  options.mag_limit = 95;
  options.smallest_field = 0;
  options.largest_field = 1800;
  options.symbol_colour = 9;
  ASSERT_EQ(set_tdf_display_options(line, options), 0);
  EXPECT_TRUE(tdf_list_rebuild);
  EXPECT_EQ(work_.read("o.tdf"),
            "# keep me\r\n"
            "title First\r\n"
            "FILE a.dat\r\n"
            "type sc9;e0,0,20\r\n"
            "mag lim 95\r\n"
            "shown 5\r\n"
            "text 1 10\r\n"
            "mag  12 4\r\n"
            "end\r\n"
            "title Second\r\n"
            "field 1 2\r\n"
            "mag lim 3\r\n"
            "end\r\n");

  // A definition without a "shown" line gets its options before "end".
  const long second = static_cast<long>(work_.read("o.tdf").find("title Second"));
  TdfDisplayOptions o2{2, 1, 40, 10, 500, 0, 0, 0};
  ASSERT_EQ(set_tdf_display_options(list_line("o.tdf", second), o2), 0);
  const std::string after = work_.read("o.tdf");
  EXPECT_NE(after.find("title Second\r\nfield 10 500\r\nmag lim 40\r\nshown 2\r\nend\r\n"), std::string::npos) << after;
  TdfDefinition def;
  ASSERT_EQ(read_listed_tdf_definition(list_line("o.tdf", second), &def), 0);
  EXPECT_EQ(def.display_mode, 2);
  EXPECT_EQ(def.mag_limit, 40);
  EXPECT_EQ(def.smallest_field, 10);

  // A title longer than 39 characters still finds its definition.
  const std::string title(45, 'L');
  work_.write("long.tdf", "title " + title + "\nshown 0\nend\n");
  ASSERT_EQ(set_tdf_display_options(list_line("long.tdf", 0), TdfDisplayOptions{1, 1, 0, 0, 1800, 0, 0, 0}), 0);
  EXPECT_EQ(work_.read("long.tdf"), "title " + title + "\r\nshown 1\r\nend\r\n");

  // Unreadable definitions fail and change nothing.
  EXPECT_EQ(set_tdf_display_options(list_line("missing.tdf", 0), o2), -1);
  work_.write("noend.tdf", "title X\nshown 1\n");
  EXPECT_EQ(set_tdf_display_options(list_line("noend.tdf", 0), o2), -1);
  EXPECT_EQ(work_.read("noend.tdf"), "title X\nshown 1\n");
  EXPECT_EQ(get_tdf_display_options(&line, &options), 0);
  std::string missing = list_line("missing.tdf", 0);
  EXPECT_EQ(get_tdf_display_options(&missing, &options), -1);
}

TEST_F(TdfListTest, ARewriteThatFailsLeavesTheOldFile) {
  const std::string text = "title Big\n" + std::string(2000, '#') + "\nshown 1\nend\n";
  work_.write("big.tdf", text);
  tdf_list_rebuild = false;
  // Writes beyond 100 bytes fail (the signal that would end the program is
  // held off): the new copy cannot be completed.
  void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old_limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  rlimit small = old_limit;
  small.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int result = set_tdf_display_options(list_line("big.tdf", 0), TdfDisplayOptions{2, 1, 50, 0, 1800, 0, 0, 0});
  setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(result, -1);
  EXPECT_FALSE(tdf_list_rebuild);
  EXPECT_EQ(work_.read("big.tdf"), text);
  // Only the definition file is left: no temporary copy stays behind.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(work_.path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

}  // namespace
