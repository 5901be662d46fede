// The object search on the sample data set that the build makes from
// kstars-data: a star typed by its name, its Bayer letter or its HD number
// centres the chart on it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "catalogues/search/object_search.h"
#include "catalogues/user/pick_lists.h"
#include "engine/chart/handle_interface.h"
#include "engine/files/data_files.h"
#include "engine/files/name_lists.h"
#include "engine/files/settings.h"
#include "engine/runtime/heap.h"
#include "engine/text/language_texts.h"
#include "engine/text/text_formats.h"
#include "ephix/angles.h"
#include "tests/catalogues/gsc_fixture.h"

namespace {

// Betelgeuse, J2000 (the kstars list): 05h 55m 10.31s, +07 24' 25.4".
constexpr double kBetelgeuseRa = 15.0 * (5 + 55 / 60.0 + 10.31 / 3600.0);
constexpr double kBetelgeuseDec = 7 + 24 / 60.0 + 25.4 / 3600.0;

class SampleSearchTest : public gsc_testing::GscChartTest {
 protected:
  void SetUp() override {
    GscChartTest::SetUp();
    const std::string data = ZORVA_SAMPLE_DATA_DIR;
    ASSERT_TRUE(std::filesystem::exists(data + "/text/stars.gaz"))
        << "the sample data set is missing: build the sample_data target";
    set_data_dir_list(data);
    set_up_field(1.0, -0.5);
  }
  void TearDown() override {
    get_setting(nullptr);
    get_text_ptr(-1);
    GscChartTest::TearDown();
  }
  // The distance in arcminutes of the chart centre from Betelgeuse.
  double centre_offset() const {
    const double ra = angles::TWO_PI - kBetelgeuseRa * angles::RADIANS_PER_DEGREE;
    const double dec = kBetelgeuseDec * angles::RADIANS_PER_DEGREE;
    const double c =
        std::sin(dec) * std::sin(chart_->projection.centre_dec) +
        std::cos(dec) * std::cos(chart_->projection.centre_dec) * std::cos(ra - chart_->projection.centre_ra);
    return std::acos(std::min(1.0, c)) / angles::RADIANS_PER_ARCMINUTE;
  }
};

TEST_F(SampleSearchTest, BetelgeuseByNameBayerLetterAndHdNumberCentresTheChart) {
  struct Case {
    const char* text;
    double arcminutes;  // how close the place must be
  };
  // The HD table holds places of 1900 to a tenth of a minute of RA and an
  // arcminute of dec; the names give the list's own place.
  const Case cases[] = {
      {"Betelgeuse", 0.1}, {"betelgeuse", 0.1}, {"  Betelgeuse  ", 0.1}, {"alpha Ori", 0.1},
      {"ALP ori", 0.1},    {"alp Ori", 0.1},    {"HD 39801", 1.5},       {"hd39801", 1.5},
  };
  for (const Case& c : cases) {
    chart_->projection.centre_ra = 1.0;
    chart_->projection.centre_dec = -0.5;
    EXPECT_EQ(find_object_by_name(chart_, c.text, nullptr), 0) << c.text;
    EXPECT_LT(centre_offset(), c.arcminutes) << c.text;
  }
}

// The catalogue numbers that the sample takes from stellarium-data's
// cross-identifications (Betelgeuse: HR 2061, HIP 27989, SAO 113271, HD
// 39801) each find the star at its place, through the Bright Star, Hipparcos
// (its place of J1991.25, 0.25" from J2000), SAO and HD records; so do its
// name and Flamsteed number (through "text\\stars.gaz", whose places are
// kept to 20" of RA and 10" of dec).
TEST_F(SampleSearchTest, BetelgeuseByItsCatalogueNumbersAndFlamsteedNumber) {
  struct Case {
    const char* text;
    double arcminutes;
  };
  const Case cases[] = {
      {"HR 2061", 0.05},   {"hr2061", 0.05},     {"HIP 27989", 0.01}, {"SAO 113271", 0.01},
      {"HD 39801", 1.5},   {"Betelgeuse", 0.1},  {"58 Ori", 0.1},
  };
  for (const Case& c : cases) {
    chart_->projection.centre_ra = 1.0;
    chart_->projection.centre_dec = -0.5;
    EXPECT_EQ(find_object_by_name(chart_, c.text, nullptr), 0) << c.text;
    EXPECT_LT(centre_offset(), c.arcminutes) << c.text;
  }
  // Numbers past the catalogues' ends are not found.
  for (const char* text : {"HIP 999999", "SAO 258998", "HR 9111"}) {
    double out[2] = {7.0, 7.0};
    EXPECT_NE(find_object_by_name(chart_, text, out), 0) << text;
    EXPECT_EQ(out[0], 7.0) << text;
  }
}

TEST_F(SampleSearchTest, UnknownAndEmptyTextsLeaveTheChartAlone) {
  for (const char* text : {"Nosuchstar", "ups9 Ori", "HD 999999", "", "   "}) {
    double out[2] = {7.0, 7.0};
    EXPECT_NE(find_object_by_name(chart_, text, out), 0) << text;
    EXPECT_EQ(out[0], 7.0) << text;
    EXPECT_EQ(out[1], 7.0) << text;
  }
  EXPECT_EQ(chart_->projection.centre_ra, 1.0);
  EXPECT_EQ(find_object_by_name(chart_, "", nullptr), -2);
}

TEST_F(SampleSearchTest, TheHandleInterfaceSearchesByNameWithCodeMinusOne) {
  double position[2] = {0.0, 0.0};
  ASSERT_EQ(GetObjectPosition(handle_, -1, "Betelgeuse", position), 0);
  EXPECT_NEAR(position[0], angles::TWO_PI - kBetelgeuseRa * angles::RADIANS_PER_DEGREE, 1e-4);
  EXPECT_NEAR(position[1], kBetelgeuseDec * angles::RADIANS_PER_DEGREE, 1e-4);
}

TEST_F(SampleSearchTest, OrionsBayerLabelsHoldBetelgeuse) {
  int count = 0;
  BAYER_LABEL* labels = get_bayer_labels(find_constellation_abbrev("Ori"), &count);
  ASSERT_NE(labels, nullptr);
  bool alpha = false;
  for (int i = 0; i < count; ++i) {
    // The letter and, from name.fab, the Flamsteed number.
    if (std::string(labels[i].label) != "alp  (fl. 58)") continue;
    alpha = true;
    EXPECT_NEAR(labels[i].position[1], kBetelgeuseDec * angles::RADIANS_PER_DEGREE, 1e-4);
  }
  EXPECT_TRUE(alpha);
  EXPECT_GT(count, 20);
  MEM_FREE(labels);
}

// Go to > Find by name > Constellation (and the Bayer star list behind
// it) picks from the list file "constell.nam" of the text folder: the
// names shown from column 22, the abbreviation at column 43, and the look-up
// of a picked line reads the constellation's place in degrees from column 4.
TEST_F(SampleSearchTest, TheConstellationListOfGoToPlacesEachConstellation) {
  int count = 0;
  char** names = load_name_list("constell.nam", 22, 20, &count);
  ASSERT_NE(names, nullptr) << "no constellation list for the pickers";
  EXPECT_EQ(count, 88);
  bool orion = false;
  for (int i = 0; i < count; ++i) orion = orion || std::string(names[i]) == "Orion";
  EXPECT_TRUE(orion);
  MEM_FREE(names);

  std::FILE* file = open_text_file("constell.nam");
  ASSERT_NE(file, nullptr);
  char buffer[256];
  std::string line;
  while (line.empty() && std::fgets(buffer, sizeof buffer, file))
    if (std::strlen(buffer) > 46 && std::strncmp(buffer + 43, "Ori", 3) == 0) line = buffer;
  std::fclose(file);
  ASSERT_FALSE(line.empty());
  double position[2] = {0.0, 0.0};
  ASSERT_EQ(GetObjectPosition(handle_, 0x1030, line.c_str(), position), 0);
  // The kstars label of Orion: 5h 40m, +3 degrees (stored RA reversed).
  EXPECT_NEAR(position[0], angles::TWO_PI - 85.0 * angles::RADIANS_PER_DEGREE, 1e-6);
  EXPECT_NEAR(position[1], 3.0 * angles::RADIANS_PER_DEGREE, 1e-6);
}

// A constellation typed by name goes to it like a star: by its Latin
// name, its abbreviation, its genitive or its English name, in any case.
TEST_F(SampleSearchTest, AConstellationByNameCentresTheChartOnIt) {
  for (const char* text : {"Orion", "orion", "Ori", "Orionis", "  Orion ", "Hunter"}) {
    SCOPED_TRACE(text);
    chart_->projection.centre_ra = 1.0;
    ASSERT_EQ(find_object_by_name(chart_, text, nullptr), 0);
    // Orion's place in the list: 85 degrees, +3 (RA reversed).
    EXPECT_NEAR(chart_->projection.centre_ra, angles::TWO_PI - 85.0 * angles::RADIANS_PER_DEGREE, 1e-6);
    EXPECT_NEAR(chart_->projection.centre_dec, 3.0 * angles::RADIANS_PER_DEGREE, 1e-6);
  }
  // A part of a name is not a name.
  double out[2] = {7.0, 7.0};
  EXPECT_NE(find_object_by_name(chart_, "Orio", out), 0);
  EXPECT_EQ(out[0], 7.0);
}

}  // namespace
