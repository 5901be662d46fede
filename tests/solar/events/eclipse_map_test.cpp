// Solar eclipses from the elements: the shadow axis, local circumstances
// against published and independent figures, the shaded Earth map with its
// time bands and labels, and the description of a point of the map.
#include "solar/events/solar_eclipse.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "engine/chart/chart.h"
#include "engine/drawing/labels.h"
#include "engine/sky/projection.h"
#include "engine/text/language_texts.h"
#include "engine/text/remarks.h"
#include "ephix/angles.h"
#include "platform/drawing/raster_context.h"
#include "platform/drawing/recording_context.h"
#include "solar/events/close_approaches.h"
#include "tests/solar/events/eclipse_fixture.h"

namespace {

using platform::Colour;
using platform::RasterContext;

constexpr double kSecond = 1.0 / 86400.0;
constexpr double kDegree = angles::RADIANS_PER_DEGREE;

// A place as the eclipse code takes it: west longitude, latitude, degrees.
struct Place {
  double west, north;
  const double* radians() {
    value[0] = west * kDegree;
    value[1] = north * kDegree;
    return value;
  }
  double value[2];
};

class SolarEclipseTest : public solar_testing::EclipseTest {
 protected:
  void SetUp() override {
    EclipseTest::SetUp();
    root_.write("data/text/strings.dat",
                testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/data/text/strings.dat"));
    get_text_ptr(-1);
  }
  void TearDown() override {
    get_text_ptr(-1);
    EclipseTest::TearDown();
  }
  // The elements of the eclipse whose approach is nearest jd.
  const BesselianElements* eclipse_near(double jd) {
    select_sun_and_moon();
    EXPECT_EQ(compute_approach_elements(chart_.get(), jd), 0);
    return chart_->eclipse_elements;
  }
  // The point of the shadow axis on the Earth at the greatest eclipse.
  static void greatest_point(const BesselianElements* e, double axis[2]) {
    ASSERT_EQ(get_shadow_axis_point(e, e->t0, axis), 0);
  }
  // The chart as the whole Earth on a linear map of width x 0.6 width.
  void earth_map(platform::DrawContext* dc, int width = 600) {
    chart_->width = width;
    chart_->height = width * 3 / 5;
    chart_->earth_map_mode = 1;
    chart_->eclipse_cell_divisor = 50;
    ProjectionInfo& p = chart_->projection;
    p = ProjectionInfo{};
    p.linear_scale = angles::TWO_PI / width;
    p.centre_x = width / 2.0;
    p.centre_y = chart_->height / 2.0;
    p.right = width;
    p.top = chart_->height;
    init_projection(&p);
    device_ = OutputDevice{};
    device_.colour_count = 16;
    device_.true_colour = 1;
    device_.dc = dc;
    device_.width = width;
    device_.height = chart_->height;
    chart_->device = &device_;
  }
  // The screen pixel of a place (west longitude, latitude).
  std::pair<int, int> pixel_of(const double place[2]) {
    double position[2], xy[2];
    earth_map_position(place, position);
    project_point(&chart_->projection, xy, position);
    return {int(xy[0]), chart_->height - int(xy[1])};
  }
  Colour colour_at(RasterContext& dc, const double place[2]) {
    const auto [x, y] = pixel_of(place);
    return dc.get_pixel(x, y);
  }
  void save(RasterContext& dc, const char* name) {
    const std::filesystem::path folder = ZORVA_PICTURE_DIR;
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(dc.image()->save(QString::fromStdString((folder / name).string()), "PNG"));
  }
  void TearDownDevice() { chart_->device = nullptr; }

  OutputDevice device_{};
};

int red(Colour c) { return int(c & 0xFF); }
int green(Colour c) { return int((c >> 8) & 0xFF); }
int blue(Colour c) { return int((c >> 16) & 0xFF); }

// ---------------------------------------------------------------- the axis and local circumstances

TEST_F(SolarEclipseTest, TheAxisMeetsTheEarthAtTheGreatestEclipse) {
  // Greatest eclipse of 2024 April 8 (NASA): 25.3 N 104.1 W.
  const BesselianElements* e = eclipse_near(ut(2024, 4, 8, 12));
  double axis[2];
  greatest_point(e, axis);
  EXPECT_NEAR(axis[0] / kDegree, 104.1, 0.1);
  EXPECT_NEAR(axis[1] / kDegree, 25.3, 0.1);
  // Four hours on the axis has left the Earth.
  EXPECT_EQ(get_shadow_axis_point(e, e->t0 + 4.0 / 24.0, nullptr), -1);
  // The partial eclipse of 2022 October 25: the axis misses at all times.
  const BesselianElements* partial = eclipse_near(ut(2022, 10, 25, 11));
  for (double h = -3.0; h <= 3.0; h += 0.25)
    EXPECT_EQ(get_shadow_axis_point(partial, partial->t0 + h / 24.0, nullptr), -1) << h;
}

TEST_F(SolarEclipseTest, LocalCircumstancesOnTheCentralLineIn2024) {
  // 25.3 N 104.1 W, the place of the longest totality: 4 m 28 s (NASA).
  // Maximum and the outer contacts by PyEphem 4.1.4 (the topocentric Sun
  // and Moon at sea level): maximum 18:17:22, first contact 16:58:27,
  // fourth 19:39:51 UT; the middle of totality is the maximum.
  const BesselianElements* e = eclipse_near(ut(2024, 4, 8, 12));
  Place nazas{104.1, 25.3, {}};
  double c[ECLIPSE_CIRCUMSTANCE_COUNT];
  ASSERT_EQ(get_eclipse_circumstances(e, nazas.radians(), c), 4);
  const double day = ut(2024, 4, 8);
  EXPECT_NEAR(c[ECLIPSE_GREATEST], day + (18 + 17 / 60.0 + 22 / 3600.0) / 24.0, 10 * kSecond);
  EXPECT_NEAR(c[ECLIPSE_FIRST_CONTACT], day + (16 + 58 / 60.0 + 27 / 3600.0) / 24.0, 10 * kSecond);
  EXPECT_NEAR(c[ECLIPSE_FOURTH_CONTACT], day + (19 + 39 / 60.0 + 51 / 3600.0) / 24.0, 10 * kSecond);
  EXPECT_NEAR((c[ECLIPSE_THIRD_CONTACT] - c[ECLIPSE_SECOND_CONTACT]) * 86400.0, 268.0, 10.0);
  EXPECT_NEAR(0.5 * (c[ECLIPSE_THIRD_CONTACT] + c[ECLIPSE_SECOND_CONTACT]), c[ECLIPSE_GREATEST], 10 * kSecond);
  EXPECT_GT(c[ECLIPSE_GREATEST_MAGNITUDE], 1.0);
  EXPECT_GT(c[ECLIPSE_ZETA], 0.9) << "the Sun stands high";
  // The place is kept and the radii come back squared.
  EXPECT_EQ(c[ECLIPSE_LONGITUDE], nazas.value[0]);
  EXPECT_GT(c[ECLIPSE_UMBRA_RADIUS], c[ECLIPSE_AXIS_DISTANCE]);
}

TEST_F(SolarEclipseTest, PlacesOutsideTheCentralPhase) {
  const BesselianElements* e = eclipse_near(ut(2024, 4, 8, 12));
  {
    // Argentina sees nothing: magnitude 0, and both slots hold the maximum.
    Place adelaide{60.0, -30.0, {}};
    double c[ECLIPSE_CIRCUMSTANCE_COUNT];
    EXPECT_EQ(get_eclipse_circumstances(e, adelaide.radians(), c), 2);
    EXPECT_EQ(c[ECLIPSE_GREATEST_MAGNITUDE], 0.0);
    EXPECT_EQ(c[ECLIPSE_FIRST_CONTACT], c[ECLIPSE_GREATEST]);
    EXPECT_EQ(c[ECLIPSE_SECOND_CONTACT], c[ECLIPSE_GREATEST]);
  }
  {
    // New York: a deep partial eclipse, from 18:10 to 20:36 UT (NASA).
    Place new_york{74.0, 40.7, {}};
    double c[ECLIPSE_CIRCUMSTANCE_COUNT];
    EXPECT_EQ(get_eclipse_circumstances(e, new_york.radians(), c), 2);
    EXPECT_NEAR(c[ECLIPSE_GREATEST_MAGNITUDE], 0.90, 0.02);
    const double day = ut(2024, 4, 8);
    EXPECT_NEAR(c[ECLIPSE_FIRST_CONTACT], day + (18 + 10 / 60.0) / 24.0, 90 * kSecond);
    EXPECT_NEAR(c[ECLIPSE_SECOND_CONTACT], day + (20 + 36 / 60.0) / 24.0, 90 * kSecond);
  }
  {
    // 150 W 10 S in the Pacific: the eclipse begins before sunrise, so the
    // first contact is not seen and the maximum stands in its place.
    Place pacific{150.0, -10.0, {}};
    double c[ECLIPSE_CIRCUMSTANCE_COUNT];
    EXPECT_EQ(get_eclipse_circumstances(e, pacific.radians(), c), 2);
    EXPECT_GT(c[ECLIPSE_ZETA], 0.0);
    EXPECT_EQ(c[ECLIPSE_FIRST_CONTACT], c[ECLIPSE_GREATEST]);
    EXPECT_GT(c[ECLIPSE_SECOND_CONTACT], c[ECLIPSE_GREATEST]);
  }
}

TEST_F(SolarEclipseTest, TheReducedLatitudeStaysFiniteAtThePoles) {
  const BesselianElements* e = eclipse_near(ut(2024, 4, 8, 12));
  for (const double north : {90.0, -90.0}) {
    Place pole{0.0, north, {}};
    double c[ECLIPSE_CIRCUMSTANCE_COUNT];
    get_eclipse_circumstances(e, pole.radians(), c);
    for (double value : c) EXPECT_TRUE(std::isfinite(value)) << north;
  }
}

TEST_F(SolarEclipseTest, AnAnnularEclipseHasFourContactsOnItsCentralLine) {
  // 2021 June 10: greatest eclipse at 80.8 N 66.8 W (NASA), annular.
  const BesselianElements* e = eclipse_near(ut(2021, 6, 10, 10));
  double axis[2];
  greatest_point(e, axis);
  EXPECT_NEAR(axis[0] / kDegree, 66.8, 0.3);
  EXPECT_NEAR(axis[1] / kDegree, 80.8, 0.3);
  double c[ECLIPSE_CIRCUMSTANCE_COUNT];
  EXPECT_EQ(get_eclipse_circumstances(e, axis, c), 4);
  EXPECT_LT(c[ECLIPSE_GREATEST_MAGNITUDE], 1.0);
  EXPECT_GT(c[ECLIPSE_GREATEST_MAGNITUDE], 0.9);
  // The published duration of annularity there: 3 m 51 s.
  EXPECT_NEAR((c[ECLIPSE_THIRD_CONTACT] - c[ECLIPSE_SECOND_CONTACT]) * 86400.0, 231.0, 15.0);
}

// ---------------------------------------------------------------- the map

TEST_F(SolarEclipseTest, TheMapShadesTheCentralPathAndThePartialZone) {
  const BesselianElements* e = eclipse_near(ut(2024, 4, 8, 12));
  RasterContext dc(600, 360, 0x000000);
  earth_map(&dc);
  ASSERT_EQ(draw_eclipse_map(chart_.get()), 0);
  save(dc, "eclipse_2024_map.png");
  double axis[2];
  greatest_point(e, axis);
  // Total on the day side: bytes 30, 30, 30 times four, less the red.
  EXPECT_EQ(colour_at(dc, axis), Colour(120u << 16 | 120u << 8)) << std::hex << colour_at(dc, axis);
  // New York: a partial level, grey on the day side.
  Place new_york{74.0, 40.7, {}};
  const Colour partial = colour_at(dc, new_york.radians());
  EXPECT_EQ(red(partial), 0);
  EXPECT_EQ(green(partial), blue(partial));
  EXPECT_GE(green(partial), 16 * 3);
  EXPECT_LE(green(partial), 16 * 13);
  // Nothing is drawn where nothing is seen, nor on the night side.
  Place adelaide{60.0, -30.0, {}};
  Place night{-170.0, -30.0, {}};
  EXPECT_EQ(colour_at(dc, night.radians()), 0u);
  EXPECT_EQ(colour_at(dc, adelaide.radians()), 0u);
  TearDownDevice();
}

TEST_F(SolarEclipseTest, TimeBandsHalveAlternateStepsOfTheCentralPath) {
  const BesselianElements* e = eclipse_near(ut(2024, 4, 8, 12));
  struct Case {
    int32_t style;
    int32_t interval;
    std::set<int> greens;  // of the pixels along the central line
  };
  const Case cases[] = {
      // Odd steps of the time at the first contact halve the value.
      {4, 0, {60, 120}},
      // Where a time mark falls within totality the path is dark, except
      // (halved) at every third mark.
      {0, 3, {0, 60, 120}},
  };
  for (const Case& c : cases) {
    RasterContext dc(600, 360, 0x000000);
    earth_map(&dc);
    chart_->eclipse_mark_step = 10.0;
    chart_->eclipse_flag = c.style;
    chart_->eclipse_label_interval = c.interval;
    ASSERT_EQ(shade_eclipse_map(chart_.get(), 7), 0);
    std::set<int> greens;
    for (double h = -1.0; h <= 1.0; h += 1.0 / 60.0) {
      double axis[2];
      if (get_shadow_axis_point(e, e->t0 + h / 24.0, axis) != 0) continue;
      greens.insert(green(colour_at(dc, axis)));
    }
    for (int g : c.greens) EXPECT_TRUE(greens.count(g)) << c.style << " " << g;
    if (c.style == 4) save(dc, "eclipse_2024_bands.png");
    TearDownDevice();
  }
}

TEST_F(SolarEclipseTest, AnAnnularPathIsGreenAndPrintedLight) {
  const BesselianElements* e = eclipse_near(ut(2021, 6, 10, 10));
  double axis[2];
  greatest_point(e, axis);
  RasterContext dc(600, 360, 0x000000);
  earth_map(&dc);
  ASSERT_EQ(draw_eclipse_map(chart_.get()), 0);
  const Colour annular = colour_at(dc, axis);
  EXPECT_EQ(green(annular), 0x3e * 4);
  EXPECT_EQ(blue(annular), 0x1e * 4);
  // Printed, every byte b becomes ((b + 191) >> 2) x 4: light tones.
  RasterContext paper(600, 360, 0xFFFFFF);
  earth_map(&paper);
  device_.output_kind = OUTPUT_PRINTER;
  ASSERT_EQ(draw_eclipse_map(chart_.get()), 0);
  const Colour printed = colour_at(paper, axis);
  EXPECT_EQ(green(printed), 252);
  EXPECT_EQ(blue(printed), ((0x1e + 191) >> 2) * 4);
  EXPECT_EQ(red(printed), 188) << "the day side's first byte is 0, printed 188";
  TearDownDevice();
}

TEST_F(SolarEclipseTest, TimeLabelsFollowTheCentralLineWithinTheElementsSpan) {
  eclipse_near(ut(2024, 4, 8, 12));
  platform::RecordingContext rec;
  earth_map(&rec, 600);
  device_.cell_width = 8;
  device_.cell_height = 16;
  auto labels = [&](double step, int interval) {
    place_label(&device_, nullptr, 0, 0, 0, 0, 0);
    chart_->eclipse_mark_step = step;
    chart_->eclipse_label_interval = interval;
    chart_->eclipse_cell_divisor = 10;
    rec.clear();
    EXPECT_EQ(draw_eclipse_map(chart_.get()), 0);
    place_label(&device_, nullptr, 0, 0, -1, 0, 0);
    const int n = rec.count("text ");
    place_label(&device_, nullptr, 0, 0, 0, 0, 0);
    return n;
  };
  // Every 10 minutes along a path the axis crosses in about 3 h 15 min.
  const int ten_minutes = labels(10.0, 1);
  EXPECT_GE(ten_minutes, 10);
  EXPECT_LE(ten_minutes, 22);
  EXPECT_EQ(labels(10.0, 0), 0);
  EXPECT_EQ(labels(0.0, 3), 0);
  // Every third band of 10 minutes: the labels stand at whole and half
  // hours, where the bands of the map count from too.
  EXPECT_GE(labels(10.0, 3), 4);
  for (const std::string& call : rec.calls()) {
    if (call.rfind("text ", 0) != 0) continue;
    const std::string time = call.substr(call.size() - 5);
    EXPECT_TRUE(time.substr(2) == ":00" || time.substr(2) == ":30") << call;
  }
  // A step of a few milliseconds is walked at ten seconds at the least
  // and no farther than the elements hold.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_LE(labels(1e-6, 1), 2000);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  TearDownDevice();
}

TEST_F(SolarEclipseTest, ACellDivisorOfZeroStillShadesTheMap) {
  eclipse_near(ut(2024, 4, 8, 12));
  RasterContext dc(100, 60, 0x000000);
  earth_map(&dc, 100);
  chart_->eclipse_cell_divisor = 0;
  ASSERT_EQ(draw_eclipse_map(chart_.get()), 0);
  int lit = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x) lit += dc.get_pixel(x, y) != 0;
  EXPECT_GT(lit, 0);
  // Without elements nothing is drawn.
  free_elements();
  EXPECT_EQ(draw_eclipse_map(chart_.get()), -1);
  TearDownDevice();
}

TEST_F(SolarEclipseTest, OnAGlobeThePlacesOffTheEarthStayDark) {
  // An orthographic view of the Earth centred on the greatest eclipse:
  // the nodes outside the disc cannot be unprojected and their cells stay
  // black, while the centre is total.
  const BesselianElements* e = eclipse_near(ut(2024, 4, 8, 12));
  double axis[2];
  greatest_point(e, axis);
  RasterContext dc(300, 300, 0x000000);
  earth_map(&dc, 300);
  chart_->height = 300;
  device_.height = 300;
  ProjectionInfo& p = chart_->projection;
  p = ProjectionInfo{};
  p.type = PROJECTION_ORTHOGRAPHIC;
  double centre[2];
  earth_map_position(axis, centre);
  p.centre_ra = centre[0];
  p.centre_dec = centre[1];
  p.scale = 120.0;
  p.orientation = 1.0;
  p.centre_x = 150.0;
  p.centre_y = 150.0;
  p.right = 300.0;
  p.top = 300.0;
  init_projection(&p);
  ASSERT_EQ(shade_eclipse_map(chart_.get(), 6), 0);
  EXPECT_EQ(green(dc.get_pixel(150, 150)), 120);
  for (const auto& [x, y] : {std::pair{2, 2}, std::pair{297, 2}, std::pair{2, 297}, std::pair{297, 297}})
    EXPECT_EQ(dc.get_pixel(x, y), 0u) << x << " " << y;
  save(dc, "eclipse_2024_globe.png");
  TearDownDevice();
}

// ---------------------------------------------------------------- the description

TEST_F(SolarEclipseTest, APointOfTheMapIsDescribedWithItsCircumstances) {
  eclipse_near(ut(2024, 4, 8, 12));
  RasterContext dc(600, 360, 0x000000);
  earth_map(&dc);
  Place nazas{104.1, 25.3, {}};
  const auto [x, y] = pixel_of(nazas.radians());
  chart_->found.click_x = int16_t(x);
  chart_->found.click_y = int16_t(chart_->height - y);
  char text[400];
  ASSERT_EQ(describe_eclipse_at_point(chart_.get(), text, sizeof text), 0);
  const std::string s = text;
  EXPECT_NE(s.find("W"), std::string::npos) << s;
  EXPECT_NE(s.find(" 8 Apr 2024 18:1"), std::string::npos) << s;
  EXPECT_NE(s.find("Magnitude 1.0"), std::string::npos) << s;
  for (const char* contact : {"First contact", "Second contact", "Third contact", "Last contact"})
    EXPECT_NE(s.find(contact), std::string::npos) << contact << "\n" << s;
  // Cut to the buffer given.
  char small[12];
  describe_eclipse_at_point(chart_.get(), small, sizeof small);
  EXPECT_EQ(std::strlen(small), 11u);

  // Where the Sun is below the horizon at the maximum: no magnitude.
  Place night{-180.0, -30.0, {}};
  const auto [nx, ny] = pixel_of(night.radians());
  chart_->found.click_x = int16_t(nx);
  chart_->found.click_y = int16_t(chart_->height - ny);
  describe_eclipse_at_point(chart_.get(), text, sizeof text);
  EXPECT_NE(std::string(text).find("Sun below horizon"), std::string::npos) << text;
  EXPECT_EQ(std::string(text).find("Magnitude"), std::string::npos) << text;

  // A partial eclipse: its end is the last contact, not a second one.
  Place new_york{74.0, 40.7, {}};
  const auto [px, py] = pixel_of(new_york.radians());
  chart_->found.click_x = int16_t(px);
  chart_->found.click_y = int16_t(chart_->height - py);
  describe_eclipse_at_point(chart_.get(), text, sizeof text);
  EXPECT_NE(std::string(text).find("First contact"), std::string::npos) << text;
  EXPECT_NE(std::string(text).find("Last contact"), std::string::npos) << text;
  EXPECT_EQ(std::string(text).find("Second contact"), std::string::npos) << text;
  TearDownDevice();
}

}  // namespace
