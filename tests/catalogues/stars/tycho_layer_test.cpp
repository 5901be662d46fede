#include "catalogues/stars/tycho_layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "catalogues/sky/region_loaders.h"
#include "datagen/gsc_writer.h"
#include "datagen/tycho_writer.h"
#include "engine/chart/chart.h"
#include "engine/grids/grid_markings.h"
#include "engine/pipeline/layer_driver.h"
#include "engine/drawing/labels.h"
#include "engine/drawing/palette.h"
#include "engine/files/data_files.h"
#include "engine/pipeline/redraw.h"
#include "engine/runtime/heap.h"
#include "engine/services/moving_bodies.h"
#include "engine/text/language_texts.h"
#include "ephix/angles.h"
#include "platform/drawing/raster_context.h"
#include "platform/drawing/recording_context.h"
#include "tests/catalogues/gsc_fixture.h"
#include "tests/catalogues/stars/tycho_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

using tycho_testing::Bytes;

constexpr double kJulianYear = 365.25;

TychoStar blank_star() {
  TychoStar s;
  std::memset(&s, 0, sizeof s);
  return s;
}

// A star as the files hold it: degrees and mas/yr rounded to the stored
// units (1e-7 degree, 0.01 mas/yr), J2000 epoch codes of edition 8.
TychoStar stored_star(double ra_deg, double dec_deg, double pm_ra, double pm_dec, int parallax) {
  TychoStar s = blank_star();
  s.ra = uint32_t(std::llround(ra_deg * 1e7));
  s.dec = uint32_t(std::llround((dec_deg + 90.0) * 1e7));
  s.pm_ra = int32_t(std::llround(pm_ra * 100.0));
  s.pm_dec = int32_t(std::llround(pm_dec * 100.0));
  s.parallax = int16_t(parallax);
  s.magnitude = 950;
  s.ra_epoch = s.dec_epoch = 100;
  return s;
}

class TychoLayerTest : public gsc_testing::GscChartTest {
 protected:
  void SetUp() override {
    GscChartTest::SetUp();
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
    GscChartTest::TearDown();
  }

  // The observer (the Earth's heliocentric position, equatorial J2000, AU)
  // and the chart's date, years from J2000.0.
  void set_observer(double x, double y, double z, double years) {
    BodyRecord& earth = body_table[BODY_EARTH];
    earth.position[0] = x, earth.position[1] = y, earth.position[2] = z;
    chart_->jd = TYCHO_J2000_JD + years * kJulianYear;
    compute_parallax_vector(chart_);
    chart_->tycho_motion_factor = (chart_->jd - TYCHO_J2000_JD) * TYCHO_MOTION_PER_DAY;
  }

  // The star's place with the true RA.
  void place(const TychoStar& s, double* ra, double* dec, int* magnitude = nullptr) {
    double pos[2];
    const int m = tycho_star_position(chart_, s, pos);
    if (magnitude) *magnitude = m;
    *ra = angles::TWO_PI - pos[0];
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
  bool observer;             // seen from (0.3, -0.9, -0.4) AU, else from the Sun
  double want_ra, want_dec;  // radians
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
    if (c.observer) set_observer(0.3, -0.9, -0.4, c.years);
    else set_observer(0.0, 0.0, 0.0, c.years);
    double ra = 0, dec = 0;
    place(stored_star(c.ra, c.dec, c.pm_ra, c.pm_dec, c.parallax), &ra, &dec);
    // The straight-line form leaves out second-order terms of 0.2 mas.
    EXPECT_NEAR((ra - c.want_ra) * std::cos(dec), 0.0, 1.0 * TYCHO_MAS);
    EXPECT_NEAR(dec - c.want_dec, 0.0, 1.0 * TYCHO_MAS);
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
    EXPECT_NEAR((ra - c.want_ra) * std::cos(dec), 0.0, 5.0 * TYCHO_MAS) << c.years;
    EXPECT_NEAR(dec - c.want_dec, 0.0, 5.0 * TYCHO_MAS) << c.years;
  }
}

TEST_F(TychoLayerTest, ParallaxCountsAboveFiftyMilliarcseconds) {
  set_observer(0.3, -0.9, -0.4, 0.0);
  const TychoStar far = stored_star(100.0, -20.0, 0.0, 0.0, 50);
  double ra = 0, dec = 0;
  place(far, &ra, &dec);
  EXPECT_DOUBLE_EQ(ra, 100.0 * angles::RADIANS_PER_DEGREE);
  EXPECT_NEAR(dec, -20.0 * angles::RADIANS_PER_DEGREE, 1e-15);

  // 51 mas: erfa.pmpx(ra, dec, 0, 0, 0.051, 0, 0, observer) gives
  // 1.745329288610 -0.349065678103 (7.1 and 35.5 mas from the catalogue).
  place(stored_star(100.0, -20.0, 0.0, 0.0, 51), &ra, &dec);
  EXPECT_NEAR((ra - 1.745329288610) * std::cos(dec), 0.0, 0.1 * TYCHO_MAS);
  EXPECT_NEAR(dec - -0.349065678103, 0.0, 0.1 * TYCHO_MAS);

  // A star of 50 mas whose shift reaches 1' moves rigorously (the
  // tangent-plane sum would be 0.16" off after 61 Cygni A's 50 years) but
  // without its parallax.
  set_observer(0.3, -0.9, -0.4, 50.0);
  place(stored_star(316.7247500, 38.7494170, 4107.40, 3143.72, 50), &ra, &dec);
  EXPECT_NEAR((ra - 5.529167158863) * std::cos(dec), 0.0, 1.0 * TYCHO_MAS);
  EXPECT_NEAR(dec - 0.677066570533, 0.0, 1.0 * TYCHO_MAS);
}

TEST_F(TychoLayerTest, EditionEightPlacesOfJ1991AreCarriedToJ2000) {
  // Epoch codes 0 in edition 8: the place is for J1991.25.  erfa.pmsafe
  // from 2448349.0625 to 2451545.0 of 1000 and -800 mas/yr at RA 45, dec
  // 30: 0.785447146217 0.523564838121.
  set_observer(0.0, 0.0, 0.0, 0.0);
  TychoStar s = stored_star(45.0, 30.0, 1000.0, -800.0, 5);
  s.ra_epoch = s.dec_epoch = 0;
  double ra = 0, dec = 0;
  place(s, &ra, &dec);
  EXPECT_NEAR((ra - 0.785447146217) * std::cos(dec), 0.0, 1.0 * TYCHO_MAS);
  EXPECT_NEAR(dec - 0.523564838121, 0.0, 1.0 * TYCHO_MAS);
  // The same codes in edition 7 mean nothing: the chart's factor alone.
  data_edition = 7;
  place(s, &ra, &dec);
  EXPECT_NEAR(ra, 45.0 * angles::RADIANS_PER_DEGREE, 1e-12);
}

TEST_F(TychoLayerTest, MagnitudeFollowsTheDistanceFromTheObserver) {
  // Barnard's star (548 mas, 376,400 AU) seen from 10,000 AU nearer or
  // farther: 5 log10(366,400 / 376,400) = -0.059 and 5 log10(386,400 /
  // 376,400) = +0.057 magnitude, truncated to hundredths.
  set_observer(0.0, 0.0, 0.0, 0.0);
  const TychoStar s = stored_star(0.0, 0.0, 0.0, 0.0, 548);
  const struct {
    double x;
    int want;
  } cases[] = {{10000.0, 945}, {-10000.0, 955}, {0.0, 950}};
  for (const auto& c : cases) {
    TYCHO_PARALLAX_VECTOR[0] = c.x * TYCHO_MAS;
    double ra = 0, dec = 0;
    int magnitude = 0;
    place(s, &ra, &dec, &magnitude);
    EXPECT_EQ(magnitude, c.want) << c.x;
  }
}

TEST_F(TychoLayerTest, ParallaxVectorFollowsAMovingViewpoint) {
  chart_->geocentric = 1;  // no surface offset
  set_observer(1.0, 2.0, 3.0, 0.0);
  EXPECT_DOUBLE_EQ(TYCHO_PARALLAX_VECTOR[1], 2.0 * TYCHO_MAS);
  // The observer's place carries the viewpoint's offset, (1 1 1) + (1 2 3),
  // and is scaled away from that offset by view_time_origin - 1.
  chart_->view_time_origin = 3.0;
  chart_->view_offset = {1.0, 1.0, 1.0};
  compute_parallax_vector(chart_);
  EXPECT_DOUBLE_EQ(TYCHO_PARALLAX_VECTOR[0], 4.0 * TYCHO_MAS);
  EXPECT_DOUBLE_EQ(TYCHO_PARALLAX_VECTOR[1], 7.0 * TYCHO_MAS);
  EXPECT_DOUBLE_EQ(TYCHO_PARALLAX_VECTOR[2], 10.0 * TYCHO_MAS);
}

int observer_off_the_body(ChartInfo* /*chart*/, double jd, double out[3]) {
  out[0] = 0.5;
  out[1] = jd == TYCHO_J2000_JD ? -1.0 : 99.0;
  out[2] = 0.25;
  return 0;
}

TEST_F(TychoLayerTest, ParallaxVectorAddsTheObserversPlaceFromTheMovingBodies) {
  const MovingBodyTable saved = MOVING_BODIES;
  MOVING_BODIES.get_observer_loc = observer_off_the_body;
  set_observer(1.0, 2.0, 3.0, 0.0);
  MOVING_BODIES = saved;
  EXPECT_DOUBLE_EQ(TYCHO_PARALLAX_VECTOR[0], 1.5 * TYCHO_MAS);
  EXPECT_DOUBLE_EQ(TYCHO_PARALLAX_VECTOR[1], 1.0 * TYCHO_MAS);
  EXPECT_DOUBLE_EQ(TYCHO_PARALLAX_VECTOR[2], 3.25 * TYCHO_MAS);
}

// The name a walk over the list from its first line finds: the list is
// sorted by number, so the walk ends at the first number not below the
// star's.  The index of the common-name block must find just that.
bool walked_common_name(const std::string& list, uint32_t hip, std::string* name) {
  const std::string text(list.c_str());  // a NUL ends the text
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    const long number = std::strtol(line.substr(0, 7).c_str(), nullptr, 10);
    if (number >= static_cast<long>(hip)) {
      if (number != static_cast<long>(hip) || line.size() <= 7) return false;
      size_t from = 7, to = line.size();
      while (from < to && line[from] == ' ') ++from;
      while (to > from && static_cast<unsigned char>(line[to - 1]) <= ' ') --to;
      *name = line.substr(from, to - from);
      return !name->empty();
    }
    at = end + 1;
  }
  return false;
}

struct CommonNameBlock {
  explicit CommonNameBlock(std::string_view text) : block(make_common_name_block(text)) {}
  ~CommonNameBlock() { MEM_FREE(block); }
  void* block;
};

TEST(TychoCommonNames, LooksUpSortedNumbers) {
  const CommonNameBlock names(
      "   7588 Achernar\r\n"
      "  24436 Rigel\r\n"
      "  27989 Betelgeuse  \r\n"
      "  27989 Second entry\r\n"
      "  32349 Sirius");
  char name[16];
  EXPECT_TRUE(find_common_name(names.block, 27989, name, sizeof name));
  EXPECT_STREQ(name, "Betelgeuse");
  EXPECT_TRUE(find_common_name(names.block, 32349, name, sizeof name));
  EXPECT_STREQ(name, "Sirius");
  EXPECT_TRUE(find_common_name(names.block, 7588, name, 5));
  EXPECT_STREQ(name, "Ache");
  EXPECT_FALSE(find_common_name(names.block, 24437, name, sizeof name));
  EXPECT_FALSE(find_common_name(names.block, 99999, name, sizeof name));
  EXPECT_FALSE(find_common_name(CommonNameBlock("").block, 1, name, sizeof name));
  EXPECT_FALSE(find_common_name(nullptr, 1, name, sizeof name));
  // The search ends at the first number not below the star's.
  EXPECT_FALSE(find_common_name(CommonNameBlock("    100 Late\n     50 Early\n").block, 50, name, sizeof name));
  // Numbers a whole 65536 apart are told apart.
  const CommonNameBlock far("     20 Near\n  65546 Far\n 131092 Farther\n");
  EXPECT_FALSE(find_common_name(far.block, 10, name, sizeof name));
  EXPECT_FALSE(find_common_name(far.block, 65556, name, sizeof name));
  EXPECT_TRUE(find_common_name(far.block, 65546, name, sizeof name));
  EXPECT_STREQ(name, "Far");
  EXPECT_TRUE(find_common_name(far.block, 131092, name, sizeof name));
  EXPECT_STREQ(name, "Farther");
}

TEST(TychoCommonNames, TheIndexFindsWhatAWalkOverTheListFinds) {
  // Lists out of order, with repeats, short and blank lines, a number
  // without a name, junk, a NUL that ends the text, no last line end.
  const std::string lists[] = {
      "     10 Ten\n     20 Twenty\n     30 Thirty\n",
      "     30 Thirty\n     10 Ten\n     40 Forty\n     40 Again\n     35 Late\n     50 Fifty",
      "\n     10 Ten\r\n   junk line\n     20\n     20 After the bare number\n     25    \n",
      "    -5 Minus\n      0 Nought\n  12345678901 Long\n     60 Sixty\n",
      std::string("     10 Ten\n     20 Twenty\n", 26) + std::string("\0     30 Hidden\n", 17),
      "     10 Ten\n\n\n     20 Twenty\r\n\r\n     20 Twice\n     15 Between\n     70 Seventy",
  };
  for (const std::string& text : lists) {
    const CommonNameBlock names(text);
    ASSERT_NE(names.block, nullptr);
    for (uint32_t hip = 0; hip <= 80; ++hip) {
      std::string walked;
      char found[32] = "";
      const bool expected = walked_common_name(text, hip, &walked);
      EXPECT_EQ(find_common_name(names.block, hip, found, sizeof found), expected) << text << " HIP " << hip;
      if (expected) {
        EXPECT_EQ(found, walked) << text << " HIP " << hip;
      }
    }
  }
}

TEST_F(TychoLayerTest, PiecesOnAndOffTheChart) {
  set_up_field(1.0, 0.5);
  init_projection(&chart_->projection);
  PackedRaDec centre;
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
    const uint32_t ra = uint32_t(std::llround((360.0 - 1.0 / angles::RADIANS_PER_DEGREE) * 1e7));
    const uint32_t dec = uint32_t(std::llround((0.5 / angles::RADIANS_PER_DEGREE + 90.0) * 1e7));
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
  const FoundObject& f = chart_->found;
  EXPECT_EQ(f.type, FOUND_TYCHO_STAR);
  EXPECT_EQ(f.magnitude, 32);  // from BT 2.287 and VT 0.498
  EXPECT_EQ(f.ids[2], 39801);
  EXPECT_EQ(f.ids[3], 27989);
  EXPECT_EQ(f.number, 2061);
  EXPECT_EQ(f.aux[0], 4662);
  EXPECT_EQ(f.aux[1], 1234);
  EXPECT_EQ(f.aux[2], -12000);  // edition 8 lists the catalogue numbers
  EXPECT_EQ(f.flamsteed, 58);
  EXPECT_EQ(f.messier, 1);
  EXPECT_STREQ(f.catalogue_code, "Ori");
  EXPECT_STREQ(f.text + TYCHO_STAR_NAME_OFFSET, "NSV 12000");
  EXPECT_STREQ(f.text + TYCHO_STAR_SPECTRAL_OFFSET, "M2");
  EXPECT_NEAR(f.ra, 1.0, 1e-8);
  EXPECT_NEAR(f.dec, 0.5, 1e-8);

  // NSV 10360 is kept as it is (older editions' listing is in the
  // engine's describe tests).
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

TEST_F(TychoStarPassTest, ARecordWithoutMagnitudeIsPassedOver) {
  // Edition 8 with BT and VT both 0: magnitude 0.
  const std::vector<uint8_t> r =
      Bytes().head(1, 2, 0, 0, 0, 0).extension(0, 0, 0, 0, 0, 0).u8(100).u8(100).u8(0).u8(0).u8(0).u8(0).b;
  identify_at(100, 50);
  EXPECT_EQ(draw_tycho_star(chart_, r.data(), r.size()), int(r.size()));
  EXPECT_NE(chart_->found.type, FOUND_TYCHO_STAR);
}

TEST_F(TychoStarPassTest, AMotionLineLeadsTheWayTheStarMoves) {
  // 10"/yr north: 1000 years are 2.8 degrees, 29 pixels at this scale.
  Bytes b;
  b.head(4662, 1, 0, uint32_t(std::llround((360.0 - 1.0 / angles::RADIANS_PER_DEGREE) * 1e7)),
         uint32_t(std::llround((0.5 / angles::RADIANS_PER_DEGREE + 90.0) * 1e7)), TYCHO_HAS_HIP)
      .extension(0, 0, 0, 0, 3000, 3000)
      .u8(100)
      .u8(100)
      .u24(1)
      .u16(0)
      .u16(0x7FFF)
      .u32(1000000)
      .u16(0)
      .u16(0);
  DISPLAY_PALETTE[15] = 0xFFFFFF;
  chart_->outline_value_5 = 1000;
  platform::RasterContext dc(200, 100, 0x000000);
  chart_->device->dc = &dc;
  EXPECT_EQ(draw_tycho_star(chart_, b.b.data(), b.b.size()), int(b.b.size()));
  chart_->device->dc = nullptr;
  int above = 0, below = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 95; x <= 105; ++x) {
      if (dc.get_pixel(x, y) == 0) continue;
      if (y < 45) ++above;
      if (y > 55) ++below;
    }
  }
  EXPECT_GE(above, 20);
  EXPECT_EQ(below, 0);
  // The line starts beside the disc and is as long as the motion.
  auto row_lit = [&](int y) {
    int n = 0;
    for (int x = 95; x <= 105; ++x) n += dc.get_pixel(x, y) == 0xFFFFFFu;
    return n;
  };
  EXPECT_EQ(row_lit(50 - 25), 1);
  EXPECT_EQ(row_lit(50 - 35), 0);
}

TEST_F(TychoStarPassTest, LabelsByTheActiveLabelFlags) {
  TychoStar s = blank_star();
  s.bayer = 1, s.superscript = 2, s.flamsteed = 58, s.bright_star = 2061, s.hip = 27989, s.sao = 113271;
  s.hd = 39801, s.ppm = 149643, s.number = 1234, s.magnitude = 42;
  const CommonNameBlock list("  24436 Rigel\r\n  27989 Betelgeuse\r\n");
  void* const names = list.block;
  const struct {
    uint32_t flags;
    int mag_text;
    bool named;
    const char* want;
    int cls;
  } cases[] = {
      {0x10, 0, false, "\xE0\xD8", 8},  // alpha and a superscript 2 in the chart fonts
      {0x20, 0, false, "58", 9},
      {0x100 | 0x80, 0, false, "2061", 10},
      {0x80, 0, false, "27989", 10},
      {0x08, 0, false, "113271", 10},
      {0x40, 0, false, "39801", 10},
      {0x800, 0, false, "149643", 10},
      {0x1000, 0, false, "1234", 10},
      {0, 50, false, "42", 10},  // 4 tenths below the label limit of 5.0
      {0, 4, false, "", 0},
      {0x10 | 0x2000, 0, true, "Betelgeuse", 8},
      {0x2000, 0, false, "", 0},  // no names loaded
  };
  for (const auto& c : cases) {
    chart_->active_label_flags = c.flags;
    chart_->mag_text = c.mag_text;
    chart_->tycho_block = c.named ? names : nullptr;
    char text[32];
    int cls = 0;
    bool greek = false;
    const bool labelled = tycho_star_label(chart_, s, s.magnitude, text, sizeof text, &cls, &greek);
    EXPECT_EQ(labelled, c.want[0] != 0) << c.flags;
    EXPECT_STREQ(text, c.want) << c.flags;
    if (labelled) {
      EXPECT_EQ(cls, c.cls) << c.flags;
    }
    EXPECT_EQ(greek, c.flags == 0x10) << c.flags;
  }
  // A star whose first identifier character is '2' or above keeps its
  // letter.
  s.ident[0] = '2';
  chart_->active_label_flags = 0x10 | 0x2000;
  chart_->tycho_block = names;
  char text[32];
  int cls = 0;
  bool greek = false;
  EXPECT_TRUE(tycho_star_label(chart_, s, s.magnitude, text, sizeof text, &cls, &greek));
  EXPECT_STREQ(text, "\xE0\xD8");
  chart_->tycho_block = nullptr;

  // A star the list does not name shows the name its record carries; the
  // list's name comes first.
  s.ident[0] = 0;
  std::snprintf(s.name, sizeof s.name, "%s", "Alpha Ori");
  EXPECT_TRUE(tycho_star_label(chart_, s, s.magnitude, text, sizeof text, &cls, &greek));
  EXPECT_STREQ(text, "Alpha Ori");
  EXPECT_EQ(cls, 8);
  EXPECT_FALSE(greek);
  chart_->tycho_block = names;
  EXPECT_TRUE(tycho_star_label(chart_, s, s.magnitude, text, sizeof text, &cls, &greek));
  EXPECT_STREQ(text, "Betelgeuse");
  chart_->tycho_block = nullptr;
  chart_->active_label_flags = 0x10;
  EXPECT_TRUE(tycho_star_label(chart_, s, s.magnitude, text, sizeof text, &cls, &greek));
  EXPECT_STREQ(text, "\xE0\xD8") << "without the name bit the letter stays";

  // A variable-star designation in the name field is not a name to label
  // the star with: the letter stays, or without one nothing is written.
  chart_->active_label_flags = 0x10 | 0x2000;
  for (const char* designation : {"V637 Her", "R Lyr", "NSV 12000"}) {
    std::snprintf(s.name, sizeof s.name, "%s", designation);
    s.bayer = 1;
    EXPECT_TRUE(tycho_star_label(chart_, s, s.magnitude, text, sizeof text, &cls, &greek)) << designation;
    EXPECT_STREQ(text, "\xE0\xD8") << designation;
    s.bayer = 0;
    EXPECT_FALSE(tycho_star_label(chart_, s, s.magnitude, text, sizeof text, &cls, &greek)) << designation;
  }
  s.bayer = 1;
}

// ---------------------------------------------------------------- the level files

// A star of the region that holds its place, numbered as given.
TychoStar file_star(double ra_deg, double dec_deg, int magnitude, int number, char component = 0) {
  TychoStar s = stored_star(ra_deg, dec_deg, 0.0, 0.0, 0);
  s.magnitude = int16_t(magnitude);
  s.ra_epoch = s.dec_epoch = TYCHO_OLD_EPOCH_CODE;
  s.region = int16_t(gsc_testing::region_at(int32_t(std::lround(ra_deg * 1e5)), int32_t(std::lround(dec_deg * 1e5))));
  s.number = int16_t(number);
  if (component) s.ident[2] = uint8_t(component);
  return s;
}

// Charts over Tycho/Hipparcos files (and GSC ones) written into the working
// folder.  Edition 7 keeps the magnitude as it is given; the chart's date
// is the catalogue epoch, so that no star moves.
class TychoFilesTest : public TychoLayerTest {
 protected:
  static constexpr double kCentreRa = 90.0, kCentreDec = 10.0;  // degrees, true RA

  void SetUp() override {
    TychoLayerTest::SetUp();
    data_edition = 7;
    set_up_field(angles::TWO_PI - kCentreRa * angles::RADIANS_PER_DEGREE, kCentreDec * angles::RADIANS_PER_DEGREE, 400,
                 300);
    chart_->jd = TYCHO_OLD_EPOCH_JD;
    chart_->star_mag_limit = 95;
  }

  // Writes the set into the working folder, after any GSC data, and drops
  // the working-folder copies made from earlier files.
  void write_tycho(const datagen::TychoDataSet& data) {
    close_region_files();
    const std::filesystem::path root(work_.path());
    std::filesystem::remove(root / "gscdata2.idx");
    std::filesystem::remove(root / "sm_tycho.lmp");
    ASSERT_TRUE(data.write(root));
  }

  // Screen pixel (row from the top) of a place.
  std::pair<int, int> pixel_of(double ra_deg, double dec_deg) const {
    init_projection(&chart_->projection);
    int x = 0, y = 0;
    layer_testing::screen_pixel(chart_, angles::TWO_PI - ra_deg * angles::RADIANS_PER_DEGREE,
                                dec_deg * angles::RADIANS_PER_DEGREE, &x, &y);
    return {x, y};
  }

  // The star within a few pixels of the pixel that a pass over the piece
  // found, or 0.
  int found_at_pixel(int level, int number, std::pair<int, int> pixel) {
    chart_->found = FoundObject{};
    chart_->identify_pass = 1;
    chart_->best_distance = 4.0;
    chart_->lower_bound = -1.0;
    chart_->found.click_x = int16_t(pixel.first);
    chart_->found.click_y = int16_t(chart_->height - pixel.second);
    EXPECT_EQ(draw_tycho_tile(chart_, level, number, nullptr), 0);
    chart_->identify_pass = 0;
    return chart_->found.type == FOUND_TYCHO_STAR ? int(chart_->found.aux[1]) : 0;
  }

  // An identify pass of the whole chart at the pixel: the found star's
  // number and region, or 0.
  int identify(std::pair<int, int> pixel) {
    chart_->found = FoundObject{};
    chart_->identify_pass = 1;
    chart_->lower_bound = 0.0;
    chart_->found.click_x = int16_t(pixel.first);
    chart_->found.click_y = int16_t(chart_->height - pixel.second);
    draw_chart_layers(chart_);
    chart_->identify_pass = 0;
    if (chart_->found.type == FOUND_TYCHO_STAR) return chart_->found.aux[1];
    if (chart_->found.type == FOUND_GSC_STAR) return -chart_->found.number;
    return 0;
  }
};

// A star 1 degree east of the centre (bright), one 2 degrees west (faint)
// and, for the upper levels, one star in every piece of levels 1 to 4.
datagen::TychoDataSet levelled_set(datagen::TychoLevelCuts cuts, bool fill_upper_levels) {
  datagen::TychoDataSet data(7, cuts);
  EXPECT_TRUE(data.add_star(file_star(91.0, 10.0, 450, 11)));
  EXPECT_TRUE(data.add_star(file_star(88.0, 10.5, 820, 22)));
  if (fill_upper_levels) {
    // One bright star near the middle of every large region, so that no
    // piece of levels 1 to 4 is empty.
    for (int L = 1; L <= GSC_LARGE_REGION_COUNT; ++L) {
      int32_t box[4];
      gsc_region_bounds(box, -L);
      const double ra = (box[0] + box[2]) / 2 * 1e-5, dec = (box[1] + box[3]) / 2 * 1e-5;
      EXPECT_TRUE(data.add_star(file_star(ra + 0.3, dec + 0.3, 100, 500 + L)));
    }
  }
  return data;
}

TEST_F(TychoFilesTest, EachLevelHoldsTheStarsOfItsCut) {
  datagen::TychoDataSet data = levelled_set({{32767, 1000, 850, 700, 550}}, true);
  EXPECT_EQ(data.empty_pieces(1), 0);
  EXPECT_EQ(data.empty_pieces(2), 0);
  EXPECT_EQ(data.empty_pieces(3), 0);
  EXPECT_EQ(data.empty_pieces(4), 0);
  EXPECT_EQ(data.star_count(0), data.star_count(2));
  write_tycho(data);
  const auto bright = pixel_of(91.0, 10.0), faint = pixel_of(88.0, 10.5);
  // Limit 9.5: level 0, both stars.
  EXPECT_EQ(identify(bright), 11);
  EXPECT_EQ(identify(faint), 22);
  // Limit 8.5: level 2 holds the 8.2 star.
  chart_->star_mag_limit = 85;
  EXPECT_EQ(identify(faint), 22);
  // Limit 7.0: level 3, which holds the 4.5 star but not the 8.2 one.
  chart_->star_mag_limit = 70;
  EXPECT_EQ(identify(bright), 11);
  EXPECT_NE(identify(faint), 22);
  // Limit 5.0: level 4.
  chart_->star_mag_limit = 50;
  EXPECT_EQ(identify(bright), 11);
}

TEST_F(TychoFilesTest, AMissingPieceHandsTheFieldToTheNextLevel) {
  // A field of 3.8 degrees within one large region and one tile of each
  // tiling, whose one star is left out of level 2: the level fails and the
  // driver draws level 3 in its place.
  set_up_field(angles::TWO_PI - 88.0 * angles::RADIANS_PER_DEGREE, 11.0 * angles::RADIANS_PER_DEGREE, 400, 300);
  chart_->projection.scale = 6000.0;
  datagen::TychoDataSet data(7, {{32767, 32767, 400, 32767, 32767}});
  ASSERT_TRUE(data.add_star(file_star(88.5, 11.0, 450, 11)));
  write_tycho(data);
  init_projection(&chart_->projection);
  PackedRaDec lo, hi;
  const double low[2] = {chart_->projection.ra_max, chart_->projection.dec_min};
  const double high[2] = {chart_->projection.ra_min, chart_->projection.dec_max};
  pack_ra_dec(&lo, low);
  pack_ra_dec(&hi, high);
  EXPECT_EQ(draw_tycho_level(chart_, &lo, &hi, 2), -1);
  EXPECT_EQ(draw_tycho_level(chart_, &lo, &hi, 0), 0);  // empty small regions are no loss
  chart_->star_mag_limit = 80;
  EXPECT_EQ(identify(pixel_of(88.5, 11.0)), 11);
  // Without the files every level fails.
  close_region_files();
  std::filesystem::remove_all(std::filesystem::path(work_.path()) / "hipp");
  std::filesystem::remove(std::filesystem::path(work_.path()) / "sm_tycho.lmp");
  EXPECT_EQ(draw_tycho_level(chart_, &lo, &hi, 3), -1);
  EXPECT_EQ(identify(pixel_of(88.5, 11.0)), 0);
}

TEST_F(TychoFilesTest, AStoppedLayerDrawsNoMore) {
  datagen::TychoDataSet data(7);
  ASSERT_TRUE(data.add_star(file_star(91.0, 10.0, 450, 11)));
  write_tycho(data);
  init_projection(&chart_->projection);
  const PackedRaDec lo{8000000, 0}, hi{10000000, 2000000};
  chart_->abort_callback = [](ChartInfo*) { return 1; };
  chart_->identify_pass = 1;
  chart_->best_distance = 10000.0;
  chart_->lower_bound = -1.0;
  const auto [x, y] = pixel_of(91.0, 10.0);
  chart_->found.click_x = int16_t(x);
  chart_->found.click_y = int16_t(chart_->height - y);
  EXPECT_EQ(draw_tycho_level(chart_, &lo, &hi, 0), 0);
  EXPECT_NE(chart_->found.type, FOUND_TYCHO_STAR);
  chart_->abort_callback = nullptr;
  EXPECT_EQ(draw_tycho_level(chart_, &lo, &hi, 0), 0);
  EXPECT_EQ(chart_->found.type, FOUND_TYCHO_STAR);
}

// Where the labels of two stars would stand in one place, the brighter star
// keeps it, whichever of them the files hold first.
TEST_F(TychoFilesTest, TheBrighterStarsLabelTakesTheFirstPlace) {
  for (const bool faint_first : {true, false}) {
    SCOPED_TRACE(faint_first ? "the faint star first" : "the bright star first");
    datagen::TychoDataSet data(7);
    const TychoStar bright = file_star(91.0, 10.0, 150, 11), faint = file_star(91.0, 10.0, 800, 22);
    ASSERT_TRUE(data.add_star(faint_first ? faint : bright));
    ASSERT_TRUE(data.add_star(faint_first ? bright : faint));
    write_tycho(data);
    init_projection(&chart_->projection);
    const PackedRaDec lo{8000000, 0}, hi{10000000, 2000000};
    chart_->active_label_flags = LABEL_STAR_NUMBER;
    platform::RecordingContext dc;
    OutputDevice& dev = *chart_->device;
    dev.dc = &dc;
    dev.cell_width = dev.char_avg_width = 8;  // the labels' boxes: 8 x 16 a character
    dev.cell_height = dev.char_text_height = 16;
    place_label(chart_->device, nullptr, 0, 0, 0, 0, 0);
    ASSERT_EQ(draw_tycho_level(chart_, &lo, &hi, 0), 0);
    dc.clear();
    place_label(chart_->device, nullptr, 0, 0, -1, 0, 0);
    place_label(chart_->device, nullptr, 0, 0, 0, 0, 0);
    chart_->device->dc = nullptr;
    chart_->active_label_flags = 0;
    // Text calls: "text LEFT TOP TEXT"; the first place is above the star
    // and to its right.
    std::map<std::string, std::pair<int, int>> at;
    for (const std::string& call : dc.calls()) {
      if (call.rfind("text ", 0) != 0) continue;
      std::istringstream in(call.substr(5));
      int left = 0, top = 0;
      std::string text;
      in >> left >> top >> text;
      at[text] = {left, top};
    }
    ASSERT_EQ(at.size(), 2u);
    const auto star = pixel_of(91.0, 10.0);
    EXPECT_GE(at["11"].first, star.first);
    EXPECT_LT(at["11"].second, star.second);
    EXPECT_TRUE(at["22"].first < star.first || at["22"].second >= star.second) << "the faint star's label moved aside";
  }
}

TEST_F(TychoFilesTest, FindsAStarByRegionNumberAndComponent) {
  datagen::TychoDataSet data(7);
  const TychoStar first = file_star(91.0, 10.0, 450, 11, '1');
  const TychoStar second = file_star(91.001, 10.0, 600, 11, '2');
  ASSERT_TRUE(data.add_star(first));
  ASSERT_TRUE(data.add_star(second));
  ASSERT_TRUE(data.add_star(file_star(91.002, 10.0, 700, 12)));
  write_tycho(data);
  TychoStar s;
  ASSERT_EQ(find_tycho_star(first.region, 11, 2, &s), 0);
  EXPECT_EQ(s.magnitude, 600);
  ASSERT_EQ(find_tycho_star(first.region, 11, 0, &s), 0);
  EXPECT_EQ(s.magnitude, 450);
  EXPECT_EQ(find_tycho_star(first.region, 11, 3, &s), -1);
  EXPECT_EQ(find_tycho_star(first.region, 13, 0, &s), -1);
  EXPECT_EQ(find_tycho_star(first.region + 1, 11, 0, &s), -1);  // an empty region
  EXPECT_EQ(find_tycho_star(9538, 11, 0, &s), -2);
}

TEST_F(TychoFilesTest, ADamagedPieceKeepsTheStarsBeforeTheDamage) {
  datagen::TychoDataSet data(7);
  const TychoStar good = file_star(91.0, 10.0, 450, 11);
  ASSERT_TRUE(data.add_star(good));
  // A record whose name never ends.
  data.append_raw(0, good.region, Bytes().head(good.region, 12, 300, good.ra, good.dec, TYCHO_HAS_NAME).u8('A').b);
  write_tycho(data);
  uint8_t mask[GSC_MASK_BYTES] = {};
  chart_->identify_pass = 1;
  EXPECT_EQ(draw_tycho_tile(chart_, 0, good.region, mask), 0);
  chart_->identify_pass = 0;
  EXPECT_EQ(mask[1], 0x18);  // stars 11 and 12 are marked
  EXPECT_EQ(identify(pixel_of(91.0, 10.0)), 11);
  EXPECT_EQ(region_cache_release_floor, 0);
}

// A star without a HIP number whose 32-bit RA motion overflows when read
// as hundredths: the piece's stars up to it are drawn and found, the rest
// of the piece is lost, for the small-region pieces of level 0 and the
// large-region pieces of level 1 alike.
TEST_F(TychoFilesTest, AnOverflowingMotionEndsThePieceOnEveryLevel) {
  const TychoStar good = file_star(91.0, 10.0, 450, 11);
  const TychoStar behind = file_star(90.2, 11.0, 450, 13);
  ASSERT_EQ(behind.region, good.region);
  int32_t where[4];
  ASSERT_GE(gsc_region_locate(good.region, where), 0);
  std::vector<uint8_t> behind_bytes;
  ASSERT_TRUE(datagen::encode_tycho_record(behind_bytes, behind, 7));
  const std::vector<uint8_t> overflowing = Bytes()
                                               .head(good.region, 12, 300, good.ra, good.dec, 0)
                                               .extension(0, 0, 0, 0, 0, 0)
                                               .u8(TYCHO_MOTION_I32_ESCAPE)
                                               .u32(0x7FFFFFFF)
                                               .u8(0)
                                               .u8(0)
                                               .u8(0)
                                               .b;
  for (int level : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "level " << level);
    const int number = level == 0 ? good.region : where[1];
    datagen::TychoDataSet data(7);
    ASSERT_TRUE(data.add_star(good));
    data.append_raw(level, number, overflowing);
    data.append_raw(level, number, behind_bytes);
    write_tycho(data);
    init_projection(&chart_->projection);
    const auto at_good = pixel_of(91.0, 10.0), at_behind = pixel_of(90.2, 11.0);
    ASSERT_GT(std::abs(at_good.first - at_behind.first) + std::abs(at_good.second - at_behind.second), 8);
    EXPECT_EQ(found_at_pixel(level, number, at_good), 11);
    EXPECT_EQ(found_at_pixel(level, number, at_behind), 0);
    EXPECT_EQ(region_cache_release_floor, 0);
  }
  TychoStar s;
  EXPECT_EQ(find_tycho_star(good.region, 11, 0, &s), 0);
  EXPECT_EQ(find_tycho_star(good.region, 12, 0, &s), -1);
  EXPECT_EQ(find_tycho_star(good.region, 13, 0, &s), -1);
}

TEST_F(TychoFilesTest, ARedrawSeesAChangedPieceAndAChangedDate) {
  // The same piece drawn again is served from its decoded stars: a star
  // that moves with the date, and a star rewritten elsewhere in the same
  // piece, are found where they now stand.
  TychoStar star = file_star(91.0, 10.0, 450, 11);
  star.pm_dec = 36000000;  // 360 arcseconds a year north
  auto found_at = [&](std::pair<int, int> pixel) { return found_at_pixel(0, star.region, pixel); };
  datagen::TychoDataSet data(7);
  ASSERT_TRUE(data.add_star(star));
  write_tycho(data);
  const auto before = pixel_of(91.0, 10.0), moved = pixel_of(91.0, 11.0);
  ASSERT_GT(std::abs(before.second - moved.second), 8);
  EXPECT_EQ(found_at(before), 11);
  EXPECT_EQ(found_at(moved), 0);
  // Ten years on the star stands a degree north.
  chart_->jd = TYCHO_OLD_EPOCH_JD + 3652.5;
  EXPECT_EQ(found_at(moved), 11);
  EXPECT_EQ(found_at(before), 0);
  chart_->jd = TYCHO_OLD_EPOCH_JD;
  EXPECT_EQ(found_at(before), 11);

  // The piece rewritten with another star of the same region.
  const TychoStar other = file_star(90.2, 11.0, 450, 13);
  ASSERT_EQ(other.region, star.region);
  datagen::TychoDataSet rewritten(7);
  ASSERT_TRUE(rewritten.add_star(other));
  write_tycho(rewritten);
  EXPECT_EQ(found_at(before), 0);
  EXPECT_EQ(found_at(pixel_of(90.2, 11.0)), 13);
}

TEST_F(TychoFilesTest, CommonNamesAreReadOnceWhenNamesAreLabelled) {
  datagen::TychoDataSet data(7);
  ASSERT_TRUE(data.add_star(file_star(91.0, 10.0, 450, 11)));
  write_tycho(data);
  ASSERT_TRUE(datagen::write_common_names(work_.path(), {{32349, "Sirius"}, {27989, "Betelgeuse"}}));
  const int region = file_star(91.0, 10.0, 450, 11).region;
  chart_->identify_pass = 1;
  draw_tycho_tile(chart_, 0, region, nullptr);
  EXPECT_EQ(chart_->tycho_block, nullptr);  // names are not labelled
  chart_->active_label_flags = 0x2000;
  draw_tycho_tile(chart_, 0, region, nullptr);
  ASSERT_NE(chart_->tycho_block, nullptr);
  char name[16];
  EXPECT_TRUE(find_common_name(chart_->tycho_block, 27989, name, sizeof name));
  EXPECT_STREQ(name, "Betelgeuse");
  EXPECT_TRUE(find_common_name(chart_->tycho_block, 32349, name, sizeof name));
  EXPECT_STREQ(name, "Sirius");
}

TEST_F(TychoFilesTest, GscStarsOfTheTychoStarsAreNotDrawnTwice) {
  // A GSC region whose star 5 is also Tycho star 5 (at its Tycho place, 1
  // degree away from its GSC place); GSC star 6 is in GSC alone.
  const int region = file_star(90.0, 10.0, 0, 0).region;
  int32_t box[4];
  gsc_region_bounds(box, region);
  auto at = [&](double fx, double fy) {
    return std::pair<double, double>((box[0] + fx * (box[2] - box[0])) * 1e-5,
                                     (box[1] + fy * (box[3] - box[1])) * 1e-5);
  };
  const auto gsc_place = at(0.2, 0.5), tycho_place = at(0.6, 0.5), gsc_only = at(0.4, 0.8);
  datagen::GscRegion r;
  r.region = region;
  for (int s = 1; s <= 6; ++s) {
    const auto place = s == 5 ? gsc_place : s == 6 ? gsc_only : at(0.1 * s, 0.1);
    r.entries.push_back(datagen::gsc_first_entry(int32_t(std::lround(place.first * 1e5)),
                                                 int32_t(std::lround(place.second * 1e5)), uint16_t(1000 + s)));
  }
  datagen::GscDataSet gsc;
  ASSERT_TRUE(gsc.add_region(r));
  gsc.add_empty_regions();
  write(gsc);
  datagen::TychoDataSet tycho(7);
  TychoStar star = file_star(tycho_place.first, tycho_place.second, 900, 5);
  ASSERT_EQ(star.region, region);
  ASSERT_TRUE(tycho.add_star(star));
  write_tycho(tycho);

  set_up_field(angles::TWO_PI - (box[0] + box[2]) / 2 * 1e-5 * angles::RADIANS_PER_DEGREE,
               (box[1] + box[3]) / 2 * 1e-5 * angles::RADIANS_PER_DEGREE, 400, 300);
  chart_->projection.scale = 4000.0;
  chart_->layer_flags = LAYER_CATALOGUES | LAYER_GSC;
  chart_->star_mag_limit = 150;
  chart_->jd = TYCHO_OLD_EPOCH_JD;
  chart_->device->star_size_count = 80;
  chart_->device->size_law = {10, 400};
  for (int i = 0; i < PALETTE_SIZE; ++i) DISPLAY_PALETTE[i] = 0x010101u * uint32_t(i * 16 % 256);

  EXPECT_EQ(identify(pixel_of(tycho_place.first, tycho_place.second)), 5);
  EXPECT_EQ(identify(pixel_of(gsc_only.first, gsc_only.second)), -6);
  EXPECT_NE(identify(pixel_of(gsc_place.first, gsc_place.second)), -5) << "GSC star 5 is left out";

  platform::RasterContext dc(400, 300, 0x000000);
  chart_->device->dc = &dc;
  EXPECT_EQ(redraw_chart(chart_), 0);
  chart_->device->dc = nullptr;
  const uint32_t background = dc.get_pixel(0, 0);
  auto lit = [&](std::pair<double, double> place) {
    const auto [px, py] = pixel_of(place.first, place.second);
    int n = 0;
    for (int y = py - 3; y <= py + 3; ++y)
      for (int x = px - 3; x <= px + 3; ++x) n += dc.get_pixel(x, y) != background;
    return n;
  };
  EXPECT_GT(lit(tycho_place), 0);
  EXPECT_GT(lit(gsc_only), 0);
  EXPECT_EQ(lit(gsc_place), 0);
}

}  // namespace
