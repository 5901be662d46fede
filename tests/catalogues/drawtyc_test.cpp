#include "catalogues/drawtyc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/chart.h"
#include "engine/datafile.h"
#include "engine/heap.h"
#include "engine/texts.h"
#include "engine/palette.h"
#include "solar/planets.h"
#include "tests/catalogues/tycho_bytes.h"
#include "tests/engine/layer_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using tycho_testing::Bytes;

constexpr double kPi = 3.14159265358979323846;
constexpr double kMas = 4.84813681109536e-09;
constexpr double kDegree = kPi / 180.0;
constexpr double kJulianYear = 365.25;

TYCHO_STAR blank_star() {
  TYCHO_STAR s;
  std::memset(&s, 0, sizeof s);
  return s;
}

// A star as the files hold it: degrees and mas/yr rounded to the stored
// units (1e-7 degree, 0.01 mas/yr), J2000 epoch codes of edition 8.
TYCHO_STAR stored_star(double ra_deg, double dec_deg, double pm_ra, double pm_dec, int parallax) {
  TYCHO_STAR s = blank_star();
  s.ra = uint32_t(std::llround(ra_deg * 1e7));
  s.dec = uint32_t(std::llround((dec_deg + 90.0) * 1e7));
  s.pm_ra = int32_t(std::llround(pm_ra * 100.0));
  s.pm_dec = int32_t(std::llround(pm_dec * 100.0));
  s.parallax = int16_t(parallax);
  s.magnitude = 950;
  s.ra_epoch = s.dec_epoch = 100;
  return s;
}

class TychoLayerTest : public layer_testing::LayerChartTest {
 protected:
  void SetUp() override {
    LayerChartTest::SetUp();
    saved_edition_ = data_edition;
    data_edition = 8;
    if (!body_table) {
      allocate_body_table();
      own_body_table_ = true;
    }
    std::memset(TYCHO_PARALLAX_VECTOR, 0, sizeof TYCHO_PARALLAX_VECTOR);
    chart_->home_body = BODY_EARTH;
  }
  void TearDown() override {
    data_edition = saved_edition_;
    std::memset(TYCHO_PARALLAX_VECTOR, 0, sizeof TYCHO_PARALLAX_VECTOR);
    if (own_body_table_) {
      MEM_FREE(body_table);
      body_table = nullptr;
    }
    LayerChartTest::TearDown();
  }

  // The observer (the Earth's heliocentric position, equatorial J2000, AU)
  // and the chart's date, years from J2000.0.
  void set_observer(double x, double y, double z, double years) {
    BODY_RECORD& earth = body_table[BODY_EARTH];
    earth.position[0] = x, earth.position[1] = y, earth.position[2] = z;
    chart_->jd = TYCHO_J2000_JD + years * kJulianYear;
    compute_parallax_vector(chart_);
    chart_->tycho_motion_factor = (chart_->jd - TYCHO_J2000_JD) * TYCHO_MOTION_PER_DAY;
  }

  // The star's place with the true RA.
  void place(const TYCHO_STAR& s, double* ra, double* dec, int* magnitude = nullptr) {
    double pos[2];
    const int m = tycho_star_position(chart_, s, pos);
    if (magnitude) *magnitude = m;
    *ra = 2.0 * kPi - pos[0];
    *dec = pos[1];
  }

  int saved_edition_ = 6;
  bool own_body_table_ = false;
};

struct MotionCase {
  const char* star;
  double ra, dec, pm_ra, pm_dec;  // degrees; mas/yr, the RA motion times cos dec
  int parallax;                   // mas
  double years;
  bool observer;                  // seen from (0.3, -0.9, -0.4) AU, else from the Sun
  double want_ra, want_dec;       // radians
};

// Reference places from ERFA (python3-erfa 2.0.0.1): erfa.pmsafe from JD
// 2451545.0 to 2451545.0 + years x 365.25 with the stored values and zero
// radial velocity, then, for an observer, erfa.pmpx(ra, dec, 0, 0, px, 0,
// 0, observer) with the parallax pmsafe returned.
const MotionCase kNearStars[] = {
    {"Barnard's star", 269.4520750, 4.6933910, -802.80, 10362.54, 548, 50, false, 4.702630585942, 0.084427068667},
    {"Barnard's star", 269.4520750, 4.6933910, -802.80, 10362.54, 548, 50, true, 4.702629762681, 0.084428328561},
    {"Barnard's star", 269.4520750, 4.6933910, -802.80, 10362.54, 548, -50, false, 4.703021103831, 0.079403178393},
    {"Barnard's star", 269.4520750, 4.6933910, -802.80, 10362.54, 548, -50, true, 4.703020281844, 0.079404426816},
    {"61 Cygni A", 316.7247500, 38.7494170, 4107.40, 3143.72, 287, 50, false, 5.529167158863, 0.677066570533},
    {"61 Cygni A", 316.7247500, 38.7494170, 4107.40, 3143.72, 287, 50, true, 5.529167963417, 0.677067732051},
    {"61 Cygni A", 316.7247500, 38.7494170, 4107.40, 3143.72, 287, -50, false, 5.526613822878, 0.675542453604},
    {"61 Cygni A", 316.7247500, 38.7494170, 4107.40, 3143.72, 287, -50, true, 5.526614622645, 0.675543615272},
};

TEST_F(TychoLayerTest, NearStarsMoveInSpaceAndShowTheirParallax) {
  for (const MotionCase& c : kNearStars) {
    SCOPED_TRACE(std::string(c.star) + (c.observer ? " seen from the observer " : " ") + std::to_string(c.years));
    if (c.observer)
      set_observer(0.3, -0.9, -0.4, c.years);
    else
      set_observer(0.0, 0.0, 0.0, c.years);
    double ra = 0, dec = 0;
    place(stored_star(c.ra, c.dec, c.pm_ra, c.pm_dec, c.parallax), &ra, &dec);
    // The straight-line form leaves out second-order terms of 0.2 mas.
    EXPECT_NEAR((ra - c.want_ra) * std::cos(dec), 0.0, 1.0 * kMas);
    EXPECT_NEAR(dec - c.want_dec, 0.0, 1.0 * kMas);
  }
}

TEST_F(TychoLayerTest, SmallShiftsAreAddedToThePlace) {
  // A star of 500 and -300 mas/yr at 10 mas moves 25" and 15" in 50 years,
  // below 1': the shift is added in the tangent plane.  erfa.pmsafe as
  // above: +50 years 2.618236254298 1.047124816425, -50 years
  // 2.617751440619 1.047270260524.  The first-order form is off by 3 mas.
  const struct {
    double years, want_ra, want_dec;
  } cases[] = {{50, 2.618236254298, 1.047124816425}, {-50, 2.617751440619, 1.047270260524}};
  for (const auto& c : cases) {
    set_observer(0.3, -0.9, -0.4, c.years);
    double ra = 0, dec = 0;
    place(stored_star(150.0, 60.0, 500.0, -300.0, 10), &ra, &dec);
    EXPECT_NEAR((ra - c.want_ra) * std::cos(dec), 0.0, 5.0 * kMas) << c.years;
    EXPECT_NEAR(dec - c.want_dec, 0.0, 5.0 * kMas) << c.years;
  }
}

TEST_F(TychoLayerTest, ParallaxCountsAboveFiftyMilliarcseconds) {
  set_observer(0.3, -0.9, -0.4, 0.0);
  const TYCHO_STAR far = stored_star(100.0, -20.0, 0.0, 0.0, 50);
  double ra = 0, dec = 0;
  place(far, &ra, &dec);
  EXPECT_DOUBLE_EQ(ra, 100.0 * kDegree);
  EXPECT_NEAR(dec, -20.0 * kDegree, 1e-15);

  // 51 mas: erfa.pmpx(ra, dec, 0, 0, 0.051, 0, 0, observer) gives
  // 1.745329288610 -0.349065678103 (7.1 and 35.5 mas from the catalogue).
  place(stored_star(100.0, -20.0, 0.0, 0.0, 51), &ra, &dec);
  EXPECT_NEAR((ra - 1.745329288610) * std::cos(dec), 0.0, 0.1 * kMas);
  EXPECT_NEAR(dec - -0.349065678103, 0.0, 0.1 * kMas);

  // A star of 50 mas whose shift reaches 1' moves rigorously (the
  // tangent-plane sum would be 0.16" off after 61 Cygni A's 50 years) but
  // without its parallax.
  set_observer(0.3, -0.9, -0.4, 50.0);
  place(stored_star(316.7247500, 38.7494170, 4107.40, 3143.72, 50), &ra, &dec);
  EXPECT_NEAR((ra - 5.529167158863) * std::cos(dec), 0.0, 1.0 * kMas);
  EXPECT_NEAR(dec - 0.677066570533, 0.0, 1.0 * kMas);
}

TEST_F(TychoLayerTest, EditionEightPlacesOfJ1991AreCarriedToJ2000) {
  // Epoch codes 0 in edition 8: the place is for J1991.25.  erfa.pmsafe
  // from 2448349.0625 to 2451545.0 of 1000 and -800 mas/yr at RA 45, dec
  // 30: 0.785447146217 0.523564838121.
  set_observer(0.0, 0.0, 0.0, 0.0);
  TYCHO_STAR s = stored_star(45.0, 30.0, 1000.0, -800.0, 5);
  s.ra_epoch = s.dec_epoch = 0;
  double ra = 0, dec = 0;
  place(s, &ra, &dec);
  EXPECT_NEAR((ra - 0.785447146217) * std::cos(dec), 0.0, 1.0 * kMas);
  EXPECT_NEAR(dec - 0.523564838121, 0.0, 1.0 * kMas);
  // The same codes in edition 7 mean nothing: the chart's factor alone.
  data_edition = 7;
  place(s, &ra, &dec);
  EXPECT_NEAR(ra, 45.0 * kDegree, 1e-12);
}

TEST_F(TychoLayerTest, MagnitudeFollowsTheDistanceFromTheObserver) {
  // Barnard's star (548 mas, 376,400 AU) seen from 10,000 AU nearer or
  // farther: 5 log10(366,400 / 376,400) = -0.059 and 5 log10(386,400 /
  // 376,400) = +0.057 magnitude, truncated to hundredths.
  set_observer(0.0, 0.0, 0.0, 0.0);
  const TYCHO_STAR s = stored_star(0.0, 0.0, 0.0, 0.0, 548);
  const struct {
    double x;
    int want;
  } cases[] = {{10000.0, 945}, {-10000.0, 955}, {0.0, 950}};
  for (const auto& c : cases) {
    TYCHO_PARALLAX_VECTOR[0] = c.x * kMas;
    double ra = 0, dec = 0;
    int magnitude = 0;
    place(s, &ra, &dec, &magnitude);
    EXPECT_EQ(magnitude, c.want) << c.x;
  }
}

TEST_F(TychoLayerTest, ParallaxVectorFollowsAMovingViewpoint) {
  set_observer(1.0, 2.0, 3.0, 0.0);
  EXPECT_DOUBLE_EQ(TYCHO_PARALLAX_VECTOR[1], 2.0 * kMas);
  // Scaled away from the viewpoint's offset by view_time_origin - 1.
  chart_->view_time_origin = 3.0;
  chart_->view_offset = {1.0, 1.0, 1.0};
  compute_parallax_vector(chart_);
  EXPECT_DOUBLE_EQ(TYCHO_PARALLAX_VECTOR[0], 1.0 * kMas);
  EXPECT_DOUBLE_EQ(TYCHO_PARALLAX_VECTOR[1], 4.0 * kMas);
  EXPECT_DOUBLE_EQ(TYCHO_PARALLAX_VECTOR[2], 7.0 * kMas);
}

TEST(TychoCommonNames, LooksUpSortedNumbers) {
  const char* text =
      "   7588 Achernar\r\n"
      "  24436 Rigel\r\n"
      "  27989 Betelgeuse  \r\n"
      "  27989 Second entry\r\n"
      "  32349 Sirius";
  char name[16];
  EXPECT_TRUE(find_common_name(text, 27989, name, sizeof name));
  EXPECT_STREQ(name, "Betelgeuse");
  EXPECT_TRUE(find_common_name(text, 32349, name, sizeof name));
  EXPECT_STREQ(name, "Sirius");
  EXPECT_TRUE(find_common_name(text, 7588, name, 5));
  EXPECT_STREQ(name, "Ache");
  EXPECT_FALSE(find_common_name(text, 24437, name, sizeof name));
  EXPECT_FALSE(find_common_name(text, 99999, name, sizeof name));
  EXPECT_FALSE(find_common_name("", 1, name, sizeof name));
  // The search ends at the first number not below the star's.
  EXPECT_FALSE(find_common_name("    100 Late\n     50 Early\n", 50, name, sizeof name));
}

TEST_F(TychoLayerTest, PiecesOnAndOffTheChart) {
  set_up_field(1.0, 0.5);
  init_projection(&chart_->projection);
  PACKED_RA_DEC centre;
  const double c[2] = {1.0, 0.5};
  pack_ra_dec(&centre, c);
  const int32_t d = 100000;  // 1 degree
  const int32_t around[4] = {centre.ra - 5 * d, centre.ra + 5 * d, centre.dec - 5 * d, centre.dec + 5 * d};
  EXPECT_EQ(tile_on_chart(around, &chart_->projection), 1);
  const int32_t inside[4] = {centre.ra - 1000, centre.ra + 1000, centre.dec - 1000, centre.dec + 1000};
  EXPECT_EQ(tile_on_chart(inside, &chart_->projection), 1);
  const int32_t beside[4] = {centre.ra + 20 * d, centre.ra + 25 * d, centre.dec - 5 * d, centre.dec + 5 * d};
  EXPECT_EQ(tile_on_chart(beside, &chart_->projection), 0);
  const int32_t below[4] = {centre.ra - 5 * d, centre.ra + 5 * d, centre.dec - 30 * d, centre.dec - 20 * d};
  EXPECT_EQ(tile_on_chart(below, &chart_->projection), 0);
}

// A chart centred on a star of the record, ready for a pass.
class TychoStarPassTest : public TychoLayerTest {
 protected:
  void SetUp() override {
    TychoLayerTest::SetUp();
    set_up_field(1.0, 0.5);
    init_projection(&chart_->projection);
    set_observer(0.0, 0.0, 0.0, 0.0);
    chart_->star_mag_limit = 90;
  }
  // An edition-8 record of a named bright star at the chart centre.
  std::vector<uint8_t> record(const char* name, int flags) {
    const uint32_t ra = uint32_t(std::llround((360.0 - 1.0 / kDegree) * 1e7));
    const uint32_t dec = uint32_t(std::llround((0.5 / kDegree + 90.0) * 1e7));
    Bytes b;
    b.head(4662, 1234, 0, ra, dec, flags | TYCHO_HAS_HIP | TYCHO_HAS_HD | TYCHO_HAS_BRIGHT_STAR | TYCHO_HAS_SPECTRUM)
        .extension(8, 1, 0, 0, 2287, 498)
        .u8(100)
        .u8(100)
        .u24(27989 | (name ? TYCHO_HIP_NAME_BIT : 0));
    if (name) b.text(name);
    b.u16(2733).u16(1095).u16(0).u16(0).u24(39801).u16(2061).u8(58).u8(1).u8(0).u8(60).u8('M' | 0x80).u8('2');
    return b.b;
  }
  void identify_at(int x, int y) {
    chart_->identify_pass = 1;
    chart_->best_distance = 10000.0;
    chart_->lower_bound = -1.0;
    hit_test_epsilon = 0.0;
    chart_->found.click_x = int16_t(x);
    chart_->found.click_y = int16_t(chart_->height - y);
  }
};

TEST_F(TychoStarPassTest, IdentifyFillsTheFoundStar) {
  const std::vector<uint8_t> r = record("NSV 12000", 0);
  identify_at(100, 50);
  EXPECT_EQ(draw_tycho_star(chart_, r.data(), r.size()), int(r.size()));
  const FOUND_OBJECT& f = chart_->found;
  EXPECT_EQ(f.type, FOUND_TYCHO_STAR);
  EXPECT_EQ(f.magnitude, 32);  // from BT 2.287 and VT 0.498
  EXPECT_EQ(f.ids[2], 39801);
  EXPECT_EQ(f.ids[3], 27989);
  EXPECT_EQ(f.number, 2061);
  EXPECT_EQ(f.aux[0], 4662);
  EXPECT_EQ(f.aux[1], 1234);
  EXPECT_EQ(f.aux[2], -12001);
  EXPECT_EQ(f.flamsteed, 58);
  EXPECT_EQ(f.messier, 1);
  EXPECT_STREQ(f.catalogue_code, "Ori");
  EXPECT_STREQ(f.text + TYCHO_STAR_NAME_OFFSET, "NSV 12000");
  EXPECT_STREQ(f.text + TYCHO_STAR_SPECTRAL_OFFSET, "M2");
  EXPECT_NEAR(f.ra, 1.0, 1e-8);
  EXPECT_NEAR(f.dec, 0.5, 1e-8);

  // NSV numbers up to 10360 are kept as they are.
  const std::vector<uint8_t> old = record("NSV 10360", 0);
  identify_at(100, 50);
  draw_tycho_star(chart_, old.data(), old.size());
  EXPECT_EQ(chart_->found.aux[2], -10360);
}

TEST_F(TychoStarPassTest, StarsBeyondTheLimitOrTheChartAreLeftOut) {
  const std::vector<uint8_t> r = record(nullptr, 0);
  chart_->star_mag_limit = 3;  // the star is 0.32
  identify_at(100, 50);
  EXPECT_EQ(draw_tycho_star(chart_, r.data(), r.size()), int(r.size()));
  EXPECT_NE(chart_->found.type, FOUND_TYCHO_STAR);
  // A record cut short is not read at all.
  chart_->star_mag_limit = 90;
  EXPECT_EQ(draw_tycho_star(chart_, r.data(), r.size() - 1), 0);
  EXPECT_NE(chart_->found.type, FOUND_TYCHO_STAR);
  // Off the chart.
  chart_->projection.centre_ra = 2.0;
  init_projection(&chart_->projection);
  identify_at(100, 50);
  draw_tycho_star(chart_, r.data(), r.size());
  EXPECT_NE(chart_->found.type, FOUND_TYCHO_STAR);
}

TEST_F(TychoStarPassTest, ListPassWritesOneLine) {
  set_data_dir_list(std::string(ZORVA_SOURCE_DIR) + "/data");  // for the heading text
  get_text_ptr(-1);
  testing_support::TempDir dir;
  const std::string path = dir.path() + "/list.txt";
  chart_->list_file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(chart_->list_file, nullptr);
  chart_->identify_pass = 1;
  chart_->list_mag_limit = 90;
  chart_->list_pass_count = 0;
  const std::vector<uint8_t> r = record(nullptr, 0);
  draw_tycho_star(chart_, r.data(), r.size());
  chart_->list_mag_limit = 3;  // too bright a limit: not listed
  draw_tycho_star(chart_, r.data(), r.size());
  std::fclose(chart_->list_file);
  chart_->list_file = nullptr;
  EXPECT_EQ(chart_->list_pass_count, 2);  // the heading and the star
  const std::string text = testing_support::read_file(path);
  const size_t line = text.find('\n');
  ASSERT_NE(line, std::string::npos);
  const std::string star = text.substr(line + 1);
  EXPECT_EQ(star.substr(0, 11), "4662  1234 ");
  EXPECT_NE(star.find(" 0.32 M2        "), std::string::npos) << star;
  EXPECT_NE(star.find("  27989  39801       \n"), std::string::npos) << star;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
  get_text_ptr(-1);
}

}  // namespace
