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
#include "engine/pipeline/handle_interface.h"
#include "engine/files/data_files.h"
#include "engine/text/name_lists.h"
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

// Stars of the kstars list (their J2000 places and proper motions as the
// list gives them, which agree with the Hipparcos catalogue's) with their
// numbers in stellarium-data's
// cross-identifications: far south, at 0 h and just after, by both poles,
// and the last numbers of the catalogues the sample holds.  Each number the
// star has finds it at its place; 0 is a number the star lacks.
struct NumberedStar {
  const char* what;
  double ra_hours, dec_degrees;
  double motion_ra, motion_dec;  // mas/yr, the motion in RA along the great circle
  long hr, hip, sao, hd;
  const char* flamsteed;
};
constexpr double hours(int h, int m, double s) { return h + m / 60.0 + s / 3600.0; }
constexpr double degrees(int sign, int d, int m, double s) { return sign * (d + m / 60.0 + s / 3600.0); }
const NumberedStar kNumberedStars[] = {
    {"Achernar, far south", hours(1, 37, 42.84), degrees(-1, 57, 14, 12.4), 88.0, -40.1,  //
     472, 7588, 232481, 10144, nullptr},
    {"Canopus, far south", hours(6, 23, 57.11), degrees(-1, 52, 41, 44.4), 20.0, 23.7,  //
     2326, 30438, 234480, 45348, nullptr},
    {"Alpheratz, just after 0 h", hours(0, 8, 23.26), degrees(1, 29, 5, 25.6), 135.7, -162.9,  //
     15, 677, 73765, 358, "21 And"},
    {"Polaris, by the north pole", hours(2, 31, 49.09), degrees(1, 89, 15, 50.8), 44.2, -11.7,  //
     424, 11767, 308, 8890, "1 UMi"},
    {"sigma Octantis, by the south pole", hours(21, 8, 46.84), degrees(-1, 88, 57, 23.4), 26.0, 5.0,  //
     7228, 104382, 258857, 177482, nullptr},
    // The last of the Bright Star Catalogue, near the end of the HD.
    {"HR 9110, the last Bright Star number", hours(0, 5, 6.15), degrees(1, 61, 18, 50.3), 14.3, 2.2,  //
     9110, 418, 10962, 225289, nullptr},
};

// How close the place found must be, in arcminutes, by catalogue, just
// above the worst of these stars (in brackets): the Hipparcos records keep
// the list's place at their epoch J1991.25 and the SAO records at J2000
// (0.0003', 0.00005'); the Bright Star records keep it to 0.1s of RA and 1"
// of dec (0.011'); the HD table places of 1900 to a tenth of a minute of RA
// and an arcminute of dec (0.52'); the Flamsteed number goes through
// "text\\stars.gaz", with places to 20" of RA and 10" of dec (0.096').
constexpr double kHrArcminutes = 0.015, kHipArcminutes = 0.001, kSaoArcminutes = 0.001, kHdArcminutes = 0.6,
                 kFlamsteedArcminutes = 0.1;

TEST_F(SampleSearchTest, CatalogueNumbersFindTheirStarsAllOverTheSky) {
  for (const NumberedStar& star : kNumberedStars) {
    SCOPED_TRACE(star.what);
    const double ra = angles::TWO_PI - 15.0 * star.ra_hours * angles::RADIANS_PER_DEGREE;
    const double dec = star.dec_degrees * angles::RADIANS_PER_DEGREE;
    // The Hipparcos place is that of J1991.25, moved back by the star's
    // motion (up to 2" here).
    constexpr double kYearsBefore = 2000.0 - 1991.25;
    const double hip_dec = dec - star.motion_dec * kYearsBefore / 1000.0 / angles::ARCSECONDS_PER_RADIAN;
    const double hip_ra = ra + star.motion_ra * kYearsBefore / 1000.0 / angles::ARCSECONDS_PER_RADIAN / std::cos(dec);
    const auto expect_found = [&](const std::string& text, double arcminutes, double at_ra, double at_dec) {
      chart_->projection.centre_ra = 1.0;
      chart_->projection.centre_dec = -0.5;
      ASSERT_EQ(find_object_by_name(chart_, text.c_str(), nullptr), 0) << text;
      const double c = std::sin(at_dec) * std::sin(chart_->projection.centre_dec) +
                       std::cos(at_dec) * std::cos(chart_->projection.centre_dec) *
                           std::cos(at_ra - chart_->projection.centre_ra);
      EXPECT_LT(std::acos(std::min(1.0, c)) / angles::RADIANS_PER_ARCMINUTE, arcminutes) << text;
    };
    if (star.hr) expect_found("HR " + std::to_string(star.hr), kHrArcminutes, ra, dec);
    if (star.hip) expect_found("HIP " + std::to_string(star.hip), kHipArcminutes, hip_ra, hip_dec);
    if (star.sao) expect_found("SAO " + std::to_string(star.sao), kSaoArcminutes, ra, dec);
    if (star.hd) expect_found("HD " + std::to_string(star.hd), kHdArcminutes, ra, dec);
    if (star.flamsteed) expect_found(star.flamsteed, kFlamsteedArcminutes, ra, dec);
  }
}

// Numbers no record of the sample holds: inside each catalogue, between
// numbers it does hold, as well as past its end.  None finds a star, and
// the chart stays where it was.
TEST_F(SampleSearchTest, NumbersWithoutARecordFindNothing) {
  for (const char* text : {
           // Gaps inside the catalogues, next to numbers of the stars above:
           // HR 92 and HR 95 are not stars (they left the Bright Star
           // Catalogue), HIP 6 and HIP 7587 are missing from Hipparcos, and
           // HD 10143 and HD 177481 belong to no star of the sample.  (The
           // SAO catalogue numbers every entry, and its index file has no
           // mark of a number without a record.)
           "HR 92", "HR 95", "HIP 6", "HIP 7587", "HD 10143", "HD 177481",
           // Past the ends.
           "HR 9111", "HIP 999999", "SAO 258998", "HD 999999", "HD 0", "HIP 0", "SAO 0", "HR 0"}) {
    chart_->projection.centre_ra = 1.0;
    chart_->projection.centre_dec = -0.5;
    double out[2] = {7.0, 7.0};
    EXPECT_NE(find_object_by_name(chart_, text, out), 0) << text;
    EXPECT_EQ(out[0], 7.0) << text;
    EXPECT_EQ(out[1], 7.0) << text;
    EXPECT_NE(find_object_by_name(chart_, text, nullptr), 0) << text;
    EXPECT_EQ(chart_->projection.centre_ra, 1.0) << text;
    EXPECT_EQ(chart_->projection.centre_dec, -0.5) << text;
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
  ASSERT_EQ(get_object_position(handle_, -1, "Betelgeuse", position), 0);
  EXPECT_NEAR(position[0], angles::TWO_PI - kBetelgeuseRa * angles::RADIANS_PER_DEGREE, 1e-4);
  EXPECT_NEAR(position[1], kBetelgeuseDec * angles::RADIANS_PER_DEGREE, 1e-4);
}

TEST_F(SampleSearchTest, OrionsBayerLabelsHoldBetelgeuse) {
  int count = 0;
  BayerLabel* labels = get_bayer_labels(find_constellation_abbrev("Ori"), &count);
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
  ASSERT_EQ(get_object_position(handle_, 0x1030, line.c_str(), position), 0);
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
