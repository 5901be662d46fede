// The information text and the description of a star of the sample data
// set, and the canned templates the program ships.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "catalogues/remarks/remarks_writers.h"
#include "catalogues/sky/overlay_files.h"
#include "catalogues/stars/tycho_layer.h"
#include "catalogues/user/user_catalogue_layer.h"
#include "datagen/compressed_text_writer.h"
#include "datagen/star_catalogue_writer.h"
#include "engine/chart/chart.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/drawing/palette.h"
#include "engine/files/data_files.h"
#include "engine/files/settings.h"
#include "engine/sky/projection.h"
#include "engine/text/language_texts.h"
#include "engine/text/object_descriptions.h"
#include "engine/text/remarks.h"
#include "ephix/angles.h"
#include "tests/catalogues/gsc_fixture.h"
#include "tests/catalogues/sample_chart_fixture.h"
#include "tools/sample-data/sample_stars.h"

namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Betelgeuse's J2000 place in the kstars list.
const double kBetelgeuseRa = 15.0 * (5 + 55 / 60.0 + 10.31 / 3600.0);
const double kBetelgeuseDec = 7 + 24 / 60.0 + 25.4 / 3600.0;

class SampleRemarksTest : public sample_testing::SampleOrionChartTest {
 protected:
  void SetUp() override {
    SampleOrionChartTest::SetUp();
    if (HasFatalFailure()) return;
    chart_->jd = 2461000.5;  // 2025 Nov 21 0:00 UT
    chart_->time_zone = 0.0;
    chart_->julian_flag = 0;
    chart_->home_body = 3;
    // Places of the catalogues in J2000, as a new chart keeps them.
    chart_->default_epoch_kind = 'J';
    chart_->default_epoch = 2000.0;
    chart_->format_flags_1 = 2 << 6 | 2;
    init_projection(&chart_->projection);
    std::memset(&LAST_REMARKS_OBJECT, 0, sizeof LAST_REMARKS_OBJECT);
  }
  // The screen point (y down) of Betelgeuse.
  void betelgeuse_point(double point[2]) {
    const double radec[2] = {angles::TWO_PI - kBetelgeuseRa * angles::RADIANS_PER_DEGREE,
                             kBetelgeuseDec * angles::RADIANS_PER_DEGREE};
    double xy[2];
    ASSERT_EQ(project_point(&chart_->projection, xy, radec), 0);
    point[0] = xy[0] + 1.0;
    point[1] = chart_->height - xy[1];
  }
  // Centres the chart on a J2000 place (degrees) and picks the star there.
  void pick_star_at(int h, double ra, double dec) {
    chart_->projection.centre_ra = angles::TWO_PI - ra * angles::RADIANS_PER_DEGREE;
    chart_->projection.centre_dec = dec * angles::RADIANS_PER_DEGREE;
    init_projection(&chart_->projection);
    char text[400];
    const double radec[2] = {chart_->projection.centre_ra, chart_->projection.centre_dec};
    ASSERT_EQ(get_object_info_at_point(h, radec, 1, text, 0), 0);
    ASSERT_EQ(chart_->found.type, FOUND_TYCHO_STAR);
  }
  // Picks Betelgeuse at its screen point.
  void pick_betelgeuse(int h) {
    double point[2];
    betelgeuse_point(point);
    char text[400];
    ASSERT_EQ(get_object_info_at_point(h, point, 0, text, 0), 0);
    ASSERT_EQ(chart_->found.type, FOUND_TYCHO_STAR);
  }
  int handle() const {
    for (int h = 0; h < MAX_CHARTS; ++h)
      if (CHART_TABLE[h] == chart_) return h;
    return -1;
  }
};

TEST_F(SampleRemarksTest, PickAtBetelgeuseDescribesIt) {
  const int h = handle();
  ASSERT_GE(h, 0);
  double point[2];
  betelgeuse_point(point);
  char text[400];
  ASSERT_EQ(get_object_info_at_point(h, point, 0, text, 0), 0);
  EXPECT_EQ(chart_->identify_pass, 0);
  const auto lines = lines_of(text);
  ASSERT_GE(lines.size(), 4u) << text;
  EXPECT_EQ(lines[0], "mag 0.45   spec M2");
  EXPECT_EQ(lines[1], "Betelgeuse");
  EXPECT_EQ(lines[2], "alp Ori (fl. 58)");
  EXPECT_EQ(lines[3].rfind("GSC ", 0), 0u) << lines[3];
  // The numbers of the cross-identifications of stellarium-data.
  for (const char* number : {"SAO 113271", "HIP 27989", "HD 39801", "Yale BSC 2061"})
    EXPECT_NE(std::string(text).find(number), std::string::npos) << number << "\n" << text;

  // A small buffer gets the start of the same text.
  char small[12];
  ASSERT_EQ(get_object_info_at_point(h, point, 0, small, 0, sizeof small), 0);
  EXPECT_STREQ(small, "mag 0.45   ");
}

TEST_F(SampleRemarksTest, NextPicksFindFartherObjectsInTurn) {
  const int h = handle();
  // Betelgeuse by its sky position this time.
  const double radec[2] = {angles::TWO_PI - kBetelgeuseRa * angles::RADIANS_PER_DEGREE,
                           kBetelgeuseDec * angles::RADIANS_PER_DEGREE};
  char text[400];
  ASSERT_EQ(get_object_info_at_point(h, radec, 1, text, 0), 0);
  ASSERT_EQ(chart_->found.type, FOUND_TYCHO_STAR);
  EXPECT_STREQ(chart_->found.text + TYCHO_STAR_NAME_OFFSET, "Betelgeuse");
  std::vector<double> distances = {chart_->best_distance};
  std::set<std::pair<int, int>> stars = {{chart_->found.aux[0], chart_->found.aux[1]}};
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(get_object_info_at_point(h, radec, 1, text, 1), 0);
    ASSERT_EQ(chart_->found.type, FOUND_TYCHO_STAR);
    distances.push_back(chart_->best_distance);
    stars.insert({chart_->found.aux[0], chart_->found.aux[1]});
  }
  EXPECT_LT(distances[0], distances[1]);
  EXPECT_LT(distances[1], distances[2]);
  EXPECT_EQ(stars.size(), 3u) << "three different stars";
}

TEST_F(SampleRemarksTest, BetelgeuseRemarksLineByLine) {
  const int h = handle();
  pick_betelgeuse(h);
  if (HasFatalFailure()) return;
  ASSERT_EQ(show_remarks(h), 1);
  const std::string remarks = testing_support::read_file("remarks.txt");
  // The sample data (edition 6) from stellarium-data's tables: the
  // Hipparcos record (the J2000 place carried back to J1991.25 by hip_pm.dat's
  // 27.54 and 11.30 mas/yr), the SAO record with the double star of
  // wds_hip_part.dat, the HD record, the Bright Star record with the
  // Flamsteed number of name.fab, and the GCVS record of gcvs_hip_part.dat
  // that the Bright Star record's variable-star field leads to.
  const std::vector<std::string> expected = {
      "^Hipparcos^",
      "HIP 27989",
      "Magnitude V 0.45",
      "Proper motion in RA (times cos dec) 27.54 mas/yr",
      "Proper motion in dec 11.30 mas/yr",
      "B-V 1.500",
      "Spectral type M2",
      "Catalogue place (ICRS, J1991.25):  RA  5h55m10.2938s   Dec N 7 24' 25.301\"",
      "",
      "Position at the chart's time (J2000):  RA  5h55m10.3579s   Dec N 7 24' 25.693\"",
      "Betelgeuse",
      "alp Ori (fl. 58)",
      "",
      "SAO star catalogue",
      "^SAO^ 113271",
      "Magnitude 0.45",
      "Spectral type M2",
      "  RA  5h55m10.310s   Dec N 7 24' 25.40\"",
      "Proper motion in RA (times cos dec) +0.027\"/yr",
      "Proper motion in dec +0.011\"/yr",
      "Total proper motion 0.029\"/yr",
      "",
      "Washington double star catalogue",
      "^WDS^ 05552+0724 (the designation by the J2000 place)",
      "Last observed 2014",
      "Position angle last 47 deg",
      "Separation last 148.7\"",
      "Magnitude of the primary 0.45",
      "Spectral type M2",
      "Proper motion of the primary: RA +028 mas/yr, dec +011 mas/yr",
      "Henry Draper Catalogue",
      "^HD^ 39801",
      "HD magnitude 0.45",
      "Spectral type M2",
      "Bright Star Catalogue",
      "Magnitude 0.45",
      "  RA  5h55m10.300s   Dec N 7 24' 25.00\"",
      "Proper motion in RA (times cos dec) +0.028\"/yr",
      "Proper motion in dec +0.011\"/yr",
      "Total proper motion 0.030\"/yr",
      "Designation 58 alp Ori",
      "^HR^ #2061   ^SAO^ #113271   ^HD^ #39801",
      "^parallax^ +0.008 arcseconds",
      "",
      "General Catalogue of Variable Stars",
      "  RA  5h55m10.3s   Dec N 7 24' 25\"",
      "Variability type:",
      "   Semiregular variable supergiant of late type",
      "Maximum magnitude 0.0",
      "Minimum magnitude 1.3",
      "Photometric system: visual",
      "Period 2335 days",
      "Spectral type M1-M2Ia-Ibe",
  };
  EXPECT_EQ(lines_of(remarks), expected) << remarks;

  // Asked again, the file is left alone.
  std::filesystem::remove("remarks.txt");
  ASSERT_EQ(show_remarks(h), 1);
  EXPECT_FALSE(std::filesystem::exists("remarks.txt"));
}

// The sample's data are of edition 6: the extension values come from
// "hipp\tyc_ext.dat" and the ACT motions from "act.dat" of the working
// folder, written here for Betelgeuse's region and number.
TEST_F(SampleRemarksTest, BetelgeuseTakesItsExtensionValuesAndActMotions) {
  const int h = handle();
  pick_betelgeuse(h);
  if (HasFatalFailure()) return;
  const int region = chart_->found.aux[0], number = chart_->found.aux[1];
  datagen::TychoExtension x;
  x.star = static_cast<int16_t>(number);
  x.parallax = 8;
  x.parallax_error = 2;
  x.ra_error = 3;
  x.dec_error = 2;
  x.bt = 2960;
  x.vt = 1040;
  ASSERT_TRUE(datagen::write_data_file(
      "tyc_ext.dat", datagen::encode_region_entry_file({{region, {datagen::tycho_extension_entry(x)}}})));
  // 182e-5 s of time and 11.0 mas a year: 27.07 mas/yr on the sky at dec 7.4.
  ASSERT_TRUE(datagen::write_data_file(
      "act.dat", datagen::encode_region_entry_file(
                     {{region, {datagen::act_entry(static_cast<int16_t>(number), 182, 110, 15, 12)}}})));
  ASSERT_EQ(show_remarks(h), 1);
  const auto lines = lines_of(testing_support::read_file("remarks.txt"));
  auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  EXPECT_TRUE(has("Betelgeuse"));
  EXPECT_TRUE(has("The catalogue gives a parallax for this star."));
  // A HIP star's Tycho magnitudes and the quantities from them are the
  // Hipparcos record's to give, not the extension's.
  EXPECT_FALSE(has("BT 2.96"));
  EXPECT_FALSE(has("From the Tycho values:"));
  EXPECT_TRUE(has("ACT proper motions:"));
  EXPECT_TRUE(has("Proper motion in RA 27.07 \xC2\xB1 1.50 mas/yr"));
  EXPECT_TRUE(has("Proper motion in dec 11.00 \xC2\xB1 1.20 mas/yr"));
  // The found star now stands at its ACT place of the chart's date, carried
  // from the catalogue epoch 1991.25: the same 11 mas a year in dec as the
  // list's motion, so 25.89 years from its J2000 place.
  const double dec = chart_->found.dec * angles::DEGREES_PER_RADIAN * 3600.0;
  EXPECT_NEAR(dec - kBetelgeuseDec * 3600.0, 0.011 * 25.89, 0.06);
}

TEST_F(SampleRemarksTest, AddChartCaptionKeepsAndClears) {
  const int h = handle();
  EXPECT_EQ(add_chart_caption(h, nullptr), 679);
  EXPECT_EQ(add_chart_caption(h, "First"), 0);
  EXPECT_EQ(add_chart_caption(h, "Second"), 0);
  EXPECT_STREQ(chart_->captions[1], "Second");
  EXPECT_EQ(add_chart_caption(h, nullptr), 0);
  EXPECT_EQ(chart_->captions[0], nullptr);
  EXPECT_EQ(add_chart_caption(h, nullptr), 679);
}

// The boundary overlay of the sample data puts Betelgeuse in Orion.
TEST_F(SampleRemarksTest, ConstellationOfBetelgeuseIsOrion) {
  const double radec[2] = {angles::TWO_PI - kBetelgeuseRa * angles::RADIANS_PER_DEGREE,
                           kBetelgeuseDec * angles::RADIANS_PER_DEGREE};
  char abbrev[4] = "";
  constellation_abbrev(radec, abbrev);
  EXPECT_STREQ(abbrev, "Ori");
  // The boundary overlay stays in the overlay cache; free it for the
  // fixture's heap count.
  while (load_overlay(nullptr) == 1) {}
}

std::string source_dir() { return ZORVA_SOURCE_DIR; }

// The section keys of a canned-text file.
std::set<std::string> canned_keys(const std::string& file) {
  std::set<std::string> keys;
  for (const std::string& raw : lines_of(testing_support::read_file(source_dir() + "/data/text/" + file))) {
    std::string line = raw;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    // Template lines are a kind letter and a blank or a digit; section
    // lines a key.
    if (line.size() < 3 || line[0] != '~') continue;
    const bool template_line =
        std::strchr("rcbn", line[1]) && (line[2] == ' ' || std::isdigit(static_cast<unsigned char>(line[2])));
    if (!template_line) keys.insert(line.substr(1));
  }
  return keys;
}

TEST(CannedTextTest, EveryKeyTheWritersUseIsShipped) {
  std::set<std::string> keys = canned_keys("ecanned.dat");
  for (const std::string& k : canned_keys("ecanned2.dat")) keys.insert(k);
  // The keys the code asks for.
  std::set<std::string> used;
  const std::regex call(R"re(show_canned_text\(\s*"([^"]+)")re");
  for (const char* folder : {"engine", "catalogues", "solar"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(source_dir() + "/" + folder)) {
      if (!entry.is_regular_file()) continue;
      const std::string code = testing_support::read_file(entry.path().string());
      for (auto it = std::sregex_iterator(code.begin(), code.end(), call); it != std::sregex_iterator(); ++it)
        used.insert((*it)[1]);
    }
  }
  ASSERT_FALSE(used.empty());
  // And those of the catalogue and minor-body writers still to come.
  for (const char* k : {"wds96",
                        "wds2001",
                        "hipp",
                        "hip_extension_G",
                        "hip_extension_O",
                        "hip_extension_V",
                        "hip_extension_X",
                        "hip_extension_1",
                        "hip_extension_2",
                        "gcvs4",
                        "gcvs4_zorva8",
                        "nsv4_zorva8",
                        "sac_72",
                        "pgc92",
                        "pgc96",
                        "pgc99",
                        "rc3",
                        "rc3_new",
                        "ugc",
                        "mercg",
                        "eso/uppsala",
                        "sharpless",
                        "ldn",
                        "lbn",
                        "pk",
                        "reflect",
                        "richclus",
                        "zwicky",
                        "globular",
                        "openclu2",
                        "openclus",
                        "pk2",
                        "neb",
                        "a10_south_plate",
                        "a10_possi_plate",
                        "ccds",
                        "ast_discovery",
                        "ast_discover2",
                        "astorb",
                        "mpcorb"})
    used.insert(k);
  for (const std::string& k : used) EXPECT_TRUE(keys.count(k)) << "canned key " << k;
}

class TemplateTest : public SampleRemarksTest {};

TEST_F(TemplateTest, CannedTemplatesPrintTheirFieldsWithoutOutsideMarks) {
  const std::filesystem::path root(work_.path());
  std::filesystem::create_directories(root / "text");
  {
    std::FILE* f = std::fopen((root / "text/ecanned2.dat").c_str(), "wb");
    ASSERT_TRUE(f);
    std::fputs(
        "~other\n~r  0  0  wrong\nend\n~TestKey\n~r  0  0  ^Label^ %s\\n\n~r  1  4  Name: %s\\n\n"
        "~r  6  0X Flagged\\n\n~r  8  5  Missing %s\n~c  1  4  Description\\n\nend\n~r  0  0  after\n",
        f);
    std::fclose(f);
  }
  REMARKS_FILE = std::fopen("remarks.txt", "wb");
  show_canned_text("testkey", "AB^C X");
  std::fclose(REMARKS_FILE);
  REMARKS_FILE = nullptr;
  EXPECT_EQ(testing_support::read_file("remarks.txt"), "^Label^ \nName: ABC\nFlagged\n");
}

TEST_F(TemplateTest, UserTemplateLinesThatMarksLeaveShortAreSkipped) {
  // A user template's '&' and '^' go before its line is read: lines that
  // are shorter than a kind then are passed over, the others still work.
  struct Case {
    const char* lines;
    int own_template;
    const char* text;
  };
  const Case cases[] = {
      {"~&\n~c  0  0  kept\n", 0, "kept"},
      {"~&&&\n~^^\n~&c\n~c  1  2  [%s]\n", 0, "[AB]"},
      {"~c&  0  0  x\n", 0, "x"},
      {"~&\n", 1, ""},
      {"~c  0  0  own&^\n", 1, "own&^"},
  };
  const std::string path = work_.file("user.tdf");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    work_.write("user.tdf", c.lines);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(file);
    char text[64] = "";
    EXPECT_NO_THROW(format_record_template(text, sizeof text, "ABCDEF", file, nullptr, c.own_template));
    std::rewind(file);
    EXPECT_NO_THROW(format_record_template(nullptr, 0, "ABCDEF", file, nullptr, c.own_template));
    std::fclose(file);
    EXPECT_STREQ(text, c.text);
  }
}

}  // namespace

namespace {

class SampleStarSectionsTest : public SampleRemarksTest {
 protected:
  // The lines of the information text of the star picked at a J2000 place.
  std::vector<std::string> remarks_of(double ra, double dec) {
    std::memset(&LAST_REMARKS_OBJECT, 0, sizeof LAST_REMARKS_OBJECT);
    chart_->star_mag_limit = 90;
    pick_star_at(handle(), ra, dec);
    if (HasFatalFailure()) return {};
    EXPECT_EQ(show_remarks(handle()), 1);
    return lines_of(testing_support::read_file("remarks.txt"));
  }
};

double hms(int h, int m, double s) { return 15.0 * (h + m / 60.0 + s / 3600.0); }
double dms(int d, int m, double s) { return d + m / 60.0 + s / 3600.0; }

// The double stars of the sample: the star's SAO number leads to the record
// of its system in wds_hip_part.dat, given as the last observation, with the
// brightest member as the primary and the next as the secondary, whichever
// member is asked about.
TEST_F(SampleStarSectionsTest, DoubleStarsHaveTheirWashingtonRecords) {
  const struct {
    const char* name;
    double ra, dec;  // J2000 (the kstars list)
    std::vector<std::string> lines;
  } cases[] = {
      {"Mizar", hms(13, 23, 55.54), dms(54, 55, 31.3),
       {"HIP 65378", "^SAO^ 28737", "^WDS^ 13239+5456 (the designation by the J2000 place)", "Last observed 1999",
        "Position angle last 359 deg", "Magnitude of the primary 2.23",
        "Magnitude of the secondary 3.99", "Designation 79 zet UMa",
        "^HR^ #5054   ^SAO^ #28737   ^HD^ #116656"}},
      // The list names Albireo beta2 Cyg; its HD number and name.fab make it
      // HIP 95947, beta1.
      {"Albireo", hms(19, 30, 43.29), dms(27, 57, 34.9),
       {"HIP 95947", "^SAO^ 87301", "^WDS^ 19307+2758 (the designation by the J2000 place)", "Last observed 2017",
        "Position angle last 341 deg", "Separation last 65.6\"", "Magnitude of the primary 3.05",
        "Magnitude of the secondary 5.12", "Designation 6 bet1 Cyg",
        "^HR^ #7417   ^SAO^ #87301   ^HD^ #183912"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> lines = remarks_of(c.ra, c.dec);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), c.name), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Washington double star catalogue"), 1);
    for (const std::string& line : c.lines) EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line;
    // The table's 999.9" stands for any wider pair: it is no separation.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Separation last 999.9\""), 0);
  }
  // Albireo's blue companion, the fainter member, leads by its SAO number to
  // the same record: its own line of the table has no measure and it is not
  // the primary.
  chart_->remarks_sections = 0;
  REMARKS_FILE = std::fopen(REMARKS_FILE_NAME, "wb");
  ASSERT_NE(REMARKS_FILE, nullptr);
  show_sao_remarks(chart_, 87302);
  std::fclose(REMARKS_FILE);
  REMARKS_FILE = nullptr;
  const std::vector<std::string> companion = lines_of(testing_support::read_file(REMARKS_FILE_NAME));
  for (const std::string line : {"^SAO^ 87302", "^WDS^ 19307+2758 (the designation by the J2000 place)",
                                 "Last observed 2017", "Position angle last 341 deg", "Magnitude of the primary 3.05",
                                 "Magnitude of the secondary 5.12"})
    EXPECT_EQ(std::count(companion.begin(), companion.end(), line), 1) << line;
}

// TT Aql has no Bright Star record: the designation its Tycho record
// carries as its name leads to its GCVS section.
TEST_F(SampleStarSectionsTest, ALetterVariableFindsItsSectionByItsName) {
  const std::vector<std::string> lines = remarks_of(hms(19, 8, 13.75), dms(1, 17, 55.2));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "HIP 93990"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Bright Star Catalogue"), 0);
  const auto gcvs = std::find(lines.begin(), lines.end(), "General Catalogue of Variable Stars");
  ASSERT_NE(gcvs, lines.end());
  const std::vector<std::string> section(gcvs, lines.end());
  const std::vector<std::string> expected = {
      "General Catalogue of Variable Stars",
      "  RA 19h08m13.7s   Dec N 1 17' 55\"",
      "Variability type:",
      "   Classical Cepheid (delta Cephei type)",
      "Maximum magnitude 6.52",
      "Minimum magnitude 7.65",
      "Photometric system: visual",
      "Epoch of maximum (JD - 2400000): 48515.20",
      "Period 13.754912 days",
      "Spectral type F6-G5",
  };
  EXPECT_EQ(section, expected);
}

// Mira, the long-period variable: its range, epoch and period as the
// record of gcvs_hip_part.dat gives them (2.0 to 10.1 visual, JD 2444839,
// 331.96 days), the epoch without the bare point the catalogue writes.
TEST_F(SampleStarSectionsTest, TheLongPeriodVariableHasItsRangeAndPeriod) {
  const std::vector<std::string> lines = remarks_of(hms(2, 19, 20.79), -dms(2, 58, 39.5));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Mira"), 1);
  const auto gcvs = std::find(lines.begin(), lines.end(), "General Catalogue of Variable Stars");
  ASSERT_NE(gcvs, lines.end());
  const std::vector<std::string> expected = {
      "General Catalogue of Variable Stars",
      "  RA  2h19m20.7s   Dec S 2 58' 39\"",
      "Variability type:",
      "   Mira type: long-period giant with amplitudes above 2.5 magnitudes",
      "Maximum magnitude 2.0",
      "Minimum magnitude 10.1",
      "Photometric system: visual",
      "Epoch of maximum (JD - 2400000): 44839",
      "Period 331.96 days",
      "Spectral type M5e-M9e",
  };
  EXPECT_EQ(std::vector<std::string>(gcvs, lines.end()), expected);
}

}  // namespace
