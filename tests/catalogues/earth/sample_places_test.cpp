// The places of the sample data set that the build makes from kstars-data:
// a name that several places share stands for the city a user means, and
// the map labels the large cities before the towns and observatories
// beside them.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogues/earth/earth_map.h"
#include "catalogues/earth/places.h"
#include "engine/files/data_files.h"
#include "tests/engine/chart_fixture.h"

namespace {

class SamplePlacesTest : public ChartTest {
 protected:
  void SetUp() override {
    ChartTest::SetUp();
    const std::string data = ZORVA_SAMPLE_DATA_DIR;
    ASSERT_TRUE(std::filesystem::exists(data + "/geo/geonames.dat"))
        << "the sample data set has no places: build the geo_data target";
    set_data_dir_list(data);
  }
  // The line of the named place in the country of the given code.
  static std::string place_line(const std::string& name, int code) {
    std::FILE* in = std::fopen((std::string(ZORVA_SAMPLE_DATA_DIR) + "/geo/geonames.dat").c_str(), "rb");
    if (!in) return {};
    char buffer[128];
    std::string found;
    while (found.empty() && std::fgets(buffer, sizeof buffer, in)) {
      std::string line(buffer);
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      if (line.size() > 21 && line.substr(21) == name && std::atoi(line.c_str() + 17) == code) found = line;
    }
    std::fclose(in);
    return found;
  }
};

TEST_F(SamplePlacesTest, ANameAloneFindsTheCityNotAnotherPlaceOfThatName) {
  struct Case {
    const char* text;
    double lat, lon;  // degrees, the longitude positive westward
  };
  // The kstars city list: Paris 48 51 N 2 20 E; London 51 30 N 0 07 W;
  // Moscow 55 46 N 37 40 E; Paris, Illinois 39 35 N 87 40 W.
  const Case cases[] = {
      {"Paris", 48.85, -2.333},
      {"London", 51.5, 0.117},
      {"Moscow", 55.767, -37.667},
      {"Paris, USA", 39.583, 87.667},  // a country still picks the place
  };
  for (const Case& c : cases) {
    double lat = 0.0, lon = 0.0;
    ASSERT_EQ(lookup_site_by_name(c.text, &lat, &lon, 0), 1) << c.text;
    EXPECT_NEAR(lat, c.lat, 0.02) << c.text;
    EXPECT_NEAR(lon, c.lon, 0.02) << c.text;
  }
}

TEST_F(SamplePlacesTest, TheMapLabelsCitiesBeforeTheTownsBesideThem) {
  // Labels are placed in order of priority, then of name: a city of the
  // same priority as the observatory beside it loses its label to it.
  const std::string paris = place_line("Paris", 250), meudon = place_line("Meudon (observatory)", 250);
  const std::string london = place_line("London", 826), greenwich = place_line("Greenwich", 826);
  ASSERT_FALSE(paris.empty());
  ASSERT_FALSE(meudon.empty());
  ASSERT_FALSE(london.empty());
  ASSERT_FALSE(greenwich.empty());
  EXPECT_LT(place_priority(paris.c_str()), place_priority(meudon.c_str()));
  EXPECT_LT(place_priority(london.c_str()), place_priority(greenwich.c_str()));
}

// Map > Go to a country lists the country file's lines as they stand.
TEST_F(SamplePlacesTest, TheCountriesStandInTheOrderOfTheirNames) {
  std::FILE* in = std::fopen((std::string(ZORVA_SAMPLE_DATA_DIR) + "/country.nam").c_str(), "rb");
  ASSERT_NE(in, nullptr);
  char buffer[128];
  ASSERT_NE(std::fgets(buffer, sizeof buffer, in), nullptr);  // the count
  std::vector<std::string> names;
  while (std::fgets(buffer, sizeof buffer, in)) {
    std::string name = std::string(buffer).substr(17);
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    names.push_back(name);
  }
  std::fclose(in);
  ASSERT_GT(names.size(), 100u);
  for (size_t i = 1; i < names.size(); ++i) EXPECT_LE(names[i - 1], names[i]) << "line " << i + 1;
}

}  // namespace
