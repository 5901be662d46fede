// The place look-ups over datagen fixtures of the place, country, station
// and ZIP-code files, and the atlas pages of the legend.
#include "catalogues/earth/places.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogues/earth/earth_map.h"
#include "datagen/compressed_text_writer.h"
#include "datagen/earth_map_writer.h"
#include "engine/files/data_files.h"
#include "ephix/angles.h"
#include "tests/engine/chart_fixture.h"

namespace {

// Writes four small sets of look-up files into a test folder and checks which position each kind
// of text resolves to, then checks the atlas page functions, which take plain numbers and need no
// files. The fixture's entries are chosen to collide (shared city names, country and state names
// that end in one another), so a look-up that stops at the first match fails. Results come back
// through pointers, in degrees, with longitude positive westward.
constexpr double kDegree = angles::RADIANS_PER_DEGREE;

bool write_text(const std::string& path, const std::string& text) {
  return datagen::write_data_file(path, std::vector<uint8_t>(text.begin(), text.end()));
}

class PlaceLookupTest : public ChartTest {
 protected:
  // Runs before each test, so a test may delete a file without affecting the next one.
  void SetUp() override {
    ChartTest::SetUp();
    const std::string root = work_.path();
    // Longitude comes before latitude here, the reverse of the place entries below. The codes tie
    // the files together: 324, 598 and 250 reappear in the places as their country.
    ASSERT_TRUE(write_text(root + "/country.nam", datagen::encode_country_file({
                                                      {324, -10.0, 10.5, "Guinea"},
                                                      {598, 147.0, -6.0, "Papua New Guinea"},
                                                      {250, 2.0, 46.0, "France"},
                                                  })));
    // The minus sign stands outside the parentheses for Port Moresby because the minutes add to
    // the size of the angle: -(9 + 28/60) is -9.467, while -9 + 28/60 would be -8.533.
    ASSERT_TRUE(write_text(root + "/geo/geonames.dat",
                           datagen::encode_place_file({
                               {48.0 + 52 / 60.0, 2.0 + 20 / 60.0, 1, true, 250, "Paris"},
                               {45.75, 4.85, 3, false, 250, "Lyon"},
                               {9.5, -13.7, 2, true, 324, "Conakry"},
                               {-(9.0 + 28 / 60.0), 147.15, 2, true, 598, "Port Moresby"},
                           })));
    // The corrections file of the English texts: a place of its own, and a
    // Lyon that is looked at before the main file's.
    ASSERT_TRUE(write_text(root + "/geo/egeo_err.dat", datagen::encode_place_file({
                                                           {31.0, -24.5, 5, false, 250, "Atlantis"},
                                                           {45.5, 4.5, 3, false, 250, "Lyon"},
                                                       })));
    ASSERT_TRUE(write_text(root + "/text/stations.txt", datagen::encode_station_file({
                                                            {"000", 0.0, 0.62411, 0.77873, "Greenwich"},
                                                            {"C51", 10.0, 0.7, 0.71, "A letter code"},
                                                            {"500", 0.0, 0.0, 0.0, "Geocentric"},
                                                        })));
    // New York has two ZIP codes so that a city look-up must combine them. Charleston is in both
    // VA and WV, and "West Virginia" also ends in "Virginia", so the wrong state gives latitude
    // 37.0 instead of 38.35.
    const auto [states, zips] = datagen::encode_zip_files({
        {"NY", "New York", {{10001, "NEW YORK", 73.99, 40.75}, {10002, "NEW YORK", 73.98, 40.71}}},
        {"VA", "Virginia", {{22201, "ARLINGTON", 77.09, 38.88}, {24999, "CHARLESTON", 79.0, 37.0}}},
        {"WV", "West Virginia", {{25301, "CHARLESTON", 81.63, 38.35}}},
    });
    ASSERT_TRUE(write_text(root + "/geo/states.nam", states));
    ASSERT_TRUE(write_text(root + "/geo/zips2.txt", zips));
  }
};

TEST_F(PlaceLookupTest, PlacesAreFoundByNameCountryCodeOrCityAndState) {
  struct Case {
    const char* text;
    double lat, lon;  // lon west positive
  };
  // NEW YORK NY expects the mean of its two ZIP entries: (40.75 + 40.71) / 2 = 40.73 and (73.99 +
  // 73.98) / 2 = 73.985. For C51, the factor 1.0067 turns the geocentric latitude, about 45.41,
  // into the geodetic one, about 45.60.
  const std::vector<Case> cases = {
      {"Paris", 48.0 + 52 / 60.0, -(2.0 + 20 / 60.0)},
      {"paris, France", 48.0 + 52 / 60.0, -(2.0 + 20 / 60.0)},
      {"France", 46.0, -2.0},
      // The longest country that ends the text: not Guinea.
      {"Papua New Guinea", -6.0, -147.0},
      {"Port Moresby Papua New Guinea", -(9.0 + 28 / 60.0), -(147.0 + 9 / 60.0)},
      {"Conakry Guinea", 9.5, 13.7},
      // The corrections file is searched first.
      {"Atlantis", 31.0, 24.5},
      {"Lyon", 45.5, -4.5},
      {"10001", 40.75, 73.99},
      // 000: geodetic latitude from the parallax constants (MPC list,
      // Greenwich 51 28 38 N).
      {"000", 51.4772, 0.0},
      {"C51", std::atan2(0.71 * 1.0067395930923233, 0.7) / kDegree, -10.0},
      {"NEW YORK NY", 40.73, 73.985},
      {"Charleston West Virginia", 38.35, 81.63},
      {"Charleston, VA", 37.0, 79.0},
  };
  for (const Case& c : cases) {
    // Neither start value is a possible coordinate, so a look-up that reports success without
    // writing fails the checks.
    double lat = 99, lon = 999;
    EXPECT_EQ(lookup_site_by_name(c.text, &lat, &lon, 3), 1) << c.text;
    // The tolerance is well below one minute of arc (0.0167 degree) and below the 0.005 degree
    // between New York's mean longitude and either of its ZIP entries.
    EXPECT_NEAR(lat, c.lat, 2e-3) << c.text;
    EXPECT_NEAR(lon, c.lon, 2e-3) << c.text;
  }
  // Port Moresby and Paris exist, but under codes 598 and 250, not Guinea's 324. 99999 and 777
  // have the shape of a ZIP and a station code but are not listed.
  for (const char* unknown : {"Nowhere", "Port Moresby Guinea", "", "Paris Guinea", "99999", "777"}) {
    double lat = 99, lon = 999;
    EXPECT_EQ(lookup_site_by_name(unknown, &lat, &lon, 3), -1) << unknown;
    EXPECT_EQ(lat, 99) << unknown;  // nothing written
  }
}

// For the ZIP, station and city look-ups, 0 means well formed but not found, and the ZIP and
// station ones answer -1 to a wrong shape.
TEST_F(PlaceLookupTest, EachLookUpRefusesInputOfTheWrongShapeAndReportsAMissingFile) {
  double lat = 0, lon = 0;
  EXPECT_EQ(lookup_zip_code("1000", &lat, &lon), -1);
  EXPECT_EQ(lookup_zip_code("100011", &lat, &lon), -1);
  EXPECT_EQ(lookup_zip_code("1000a", &lat, &lon), -1);
  EXPECT_EQ(lookup_zip_code("10003", &lat, &lon), 0);
  EXPECT_EQ(lookup_observatory_code("00", &lat, &lon), -1);
  EXPECT_EQ(lookup_observatory_code("0000", &lat, &lon), -1);
  EXPECT_EQ(lookup_observatory_code("Z99", &lat, &lon), 0);
  char line[100];
  EXPECT_EQ(find_observatory_line(1000, line), -1);
  // Here 0 is the answer for a station that is in the file, unlike the look-ups around it.
  EXPECT_EQ(find_observatory_line(500, line), 0);
  EXPECT_EQ(lookup_city_state("NEWYORK", &lat, &lon), 0);   // no blank
  EXPECT_EQ(lookup_city_state("Albany NY", &lat, &lon), 0);  // not listed
  // The removals come last because the checks above read these files. 10001 is listed, so -2 can
  // only come from the missing file.
  std::filesystem::remove(std::string(work_.path()) + "/geo/zips2.txt");
  EXPECT_EQ(lookup_zip_code("10001", &lat, &lon), -2);
  std::filesystem::remove(std::string(work_.path()) + "/country.nam");
  EXPECT_EQ(lookup_place_name("Paris", &lat, &lon), -1);
}

// ---------------------------------------------------------------- atlas pages

TEST(AtlasPages, The516ChartAtlasTakesEachVolumeFromItsOwnEdge) {
  struct Case {
    double h, d;
    int page;
  };
  // Pages fall as the hours grow within a volume, then jump: 270 at 0 h, 247 at 7.99 h, 786 at 8
  // h. 24 h wraps to the page of 0 h. Declinations of exactly 87 and -87 already belong to the
  // polar pages, while 86.9 and -86.9 do not.
  const std::vector<Case> cases = {
      {2.0, 88.0, 2},    {10.0, 88.0, 1},  {10.0, 87.0, 1},  {2.0, -87.0, 516}, {10.0, -89.0, 515},
      {0.0, 0.0, 270},   {0.1, 0.0, 270},  {7.99, 0.0, 247}, {12.0, 0.0, 775},  {8.0, 0.0, 786},
      {16.0, 0.0, 1302}, {24.0, 0.0, 270}, {0.0, 86.9, 6},   {0.0, -86.9, 514},
  };
  for (const Case& c : cases) EXPECT_EQ(atlas_page_516(c.h, c.d), c.page) << c.h << " " << c.d;
  // NaN compares false with every number, so a range check alone may let it through.
  EXPECT_EQ(atlas_page_516(NAN, 0.0), -1);
}

TEST(AtlasPages, The26And473ChartAtlases) {
  struct Case {
    double h, d;
    int p26, p473;
  };
  // A p473 of 0 means that no exact page is given; only the range 1 to 473 is checked then.
  const std::vector<Case> cases = {
      {0.0, 0.0, 17, 215}, {23.9, 60.0, 3, 35}, {0.0, -89.0, 24, 473}, {12.0, -89.0, 25, 472},
      {6.0, 30.0, 5, 0},   {6.0, -30.0, 19, 0},
  };
  for (const Case& c : cases) {
    // Zeroed so that a page left unwritten fails the lower bound below.
    int pages[2] = {};
    ASSERT_EQ(atlas_pages_26_473(c.h, c.d, pages), 0);
    EXPECT_EQ(pages[0], c.p26) << c.h << " " << c.d;
    if (c.p473) {
      EXPECT_EQ(pages[1], c.p473) << c.h << " " << c.d;
    }
    EXPECT_GE(pages[1], 1);
    EXPECT_LE(pages[1], 473);
  }
}

TEST(AtlasPages, TheMoonAtlasChartOfAPlace) {
  struct Case {
    double lon, lat;  // degrees
    int chart;
    const char* text;
  };
  // In the three limb cases the chart number and the Roman numeral add up to 263: 260 with III,
  // 256 with VII, 258 with V. Longitude 180 has no chart.
  const std::vector<Case> cases = {
      {0.0, 0.0, 44, "Plenk 44   "},
      {85.0, 0.0, 260, "Plenk 49/III   "},
      // atan2 gives pi on the west limb: the same chart as -pi.
      {-85.0, 0.0, 256, "Plenk 39/VII   "},
      // The south pole falls in the last row and on limb chart V.
      {0.0, -90.0, 258, "Plenk 73/V   "},
      {180.0, 0.0, -1, ""},
  };
  for (const Case& c : cases) {
    // Left uninitialised: the empty text expected with -1 shows that the function ends the string
    // even when it finds no chart.
    char text[40];
    EXPECT_EQ(moon_atlas_chart(c.lon * kDegree, c.lat * kDegree, text, sizeof text), c.chart) << c.lon << " " << c.lat;
    EXPECT_STREQ(text, c.text) << c.lon << " " << c.lat;
  }
}

}  // namespace
