// Artificial satellites on the chart: symbols along a track across RA 0h
// and out over the chart's edge, identification on a raster chart, and the
// search by name that centres the chart.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "catalogues/search/object_search.h"
#include "engine/chart/chart.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/chart/layer_tables.h"
#include "engine/drawing/labels.h"
#include "engine/drawing/palette.h"
#include "engine/files/data_files.h"
#include "engine/files/theory_buffer.h"
#include "engine/marks/mark_files.h"
#include "engine/sky/projection.h"
#include "engine/sky/projection_grid.h"
#include "engine/text/language_texts.h"
#include "engine/text/object_descriptions.h"
#include "ephix/angles.h"
#include "platform/drawing/raster_context.h"
#include "platform/drawing/recording_context.h"
#include "solar/minor_bodies/comet_elements.h"
#include "ephix/ephix.h"
#include "solar/satellites/artificial_satellites.h"
#include "solar/satellites/two_line_elements.h"
#include "tests/engine/chart_fixture.h"

namespace {

// A low orbit of the sample element file.
constexpr const char* kLine1 = "1 06251U 62025E   06176.82412014  .00008885  00000-0  12808-3 0  3985";
constexpr const char* kLine2 = "2 06251  58.0579  54.0425 0030035 139.1568 221.1854 15.56387291  6774";
constexpr double kSecond = 1.0 / 86400.0;

class SatelliteChartTest : public ChartTest {
 protected:
  void SetUp() override {
    ChartTest::SetUp();
    handle_ = new_chart();
    chart_ = CHART_TABLE[handle_];
    ASSERT_NE(chart_, nullptr);
    ASSERT_EQ(parse_tle(kLine1, kLine2, &elements_), 0);
    chart_->home_body = BODY_EARTH;
    chart_->geocentric = 0;
    chart_->site_latitude = 0.3;
    chart_->site_longitude = 0.2;
    chart_->site_height = 0.0;
    chart_->jd = elements_.epoch + 0.5;
    chart_->class_display.mode_words[CLASS_SATELLITES] = 1;
    chart_->class_display.first_colours[CLASS_SATELLITES] = 12;
    chart_->abort_callback = nullptr;
  }

  void write_elements(const std::string& text) { std::ofstream("sats.tle", std::ios::binary) << text; }

  // A 200 x 100 stereographic field centred on (ra, dec).
  void centre_on(double ra, double dec) {
    set_chart_pixel_size(handle_, 200, 100);
    chart_->zoom_level = 10.0;
    chart_->projection.centre_ra = ra;
    chart_->projection.centre_dec = dec;
    chart_->projection.scale = 600.0;
    init_projection(&chart_->projection);
  }

  // Redraws the chart as a 200 x 100 field at zoom level 10 centred on the
  // satellite's place s; redraw_chart's result.
  int redraw_centred_on(const SatelliteState& s, platform::RasterContext& dc) {
    set_chart_pixel_size(handle_, 200, 100);
    chart_->zoom_level = 10.0;
    chart_->projection.centre_ra = s.ra;
    chart_->projection.centre_dec = s.dec;
    return redraw_chart(handle_, &dc);
  }

  // The satellite's direction from the chart's site.
  SatelliteState state_at(double jd) {
    SatelliteState s{};
    EXPECT_EQ(compute_satellite_state(chart_, jd, &elements_, SAT_ALL, nullptr, &s), 0);
    return s;
  }

  int handle_ = -1;
  ChartInfo* chart_ = nullptr;
  TleElements elements_{};
};

// Symbol centres of the recorded triangles.
std::vector<std::pair<double, double>> symbol_centres(const platform::RecordingContext& rec) {
  std::vector<std::pair<double, double>> out;
  for (const std::string& call : rec.calls()) {
    if (call.rfind("polygon 3 ", 0) != 0) continue;
    std::stringstream s(call.substr(call.find("pen")));
    std::string word;
    s >> word >> word;  // "pen", its colour or "null"
    double x = 0, y = 0;
    for (int i = 0; i < 3; ++i) {
      int px, py;
      s >> px >> py;
      x += px / 3.0;
      y += py / 3.0;
    }
    out.emplace_back(x, y);
  }
  return out;
}

// A track whose right ascension passes 0h in the middle of the chart and
// leaves the chart on both sides: every time inside the chart gets one
// symbol at its place, the ones outside none.
TEST_F(SatelliteChartTest, TrackAcrossRaZeroAndTheChartEdge) {
  // Find a moment at which the direction from the site crosses RA 0h.
  double crossing = 0.0;
  double previous = state_at(chart_->jd).ra;
  for (double t = chart_->jd; t < chart_->jd + 0.2 && crossing == 0.0; t += 2 * kSecond) {
    const double ra = state_at(t).ra;
    EXPECT_GE(ra, 0.0);
    EXPECT_LT(ra, angles::TWO_PI);
    if (std::fabs(ra - previous) > angles::PI) crossing = t;
    previous = ra;
  }
  ASSERT_NE(crossing, 0.0);
  const SatelliteState at_crossing = state_at(crossing);
  centre_on(0.0, at_crossing.dec);

  std::vector<double> times;
  for (int k = -60; k <= 60; ++k) times.push_back(crossing + k * 4 * kSecond);
  times.push_back(0.0);
  std::vector<std::array<double, 3>> observers(times.size());
  for (size_t i = 0; i + 1 < times.size(); ++i) get_observer_vector(chart_, times[i], observers[i].data());

  std::vector<std::pair<int, int>> expected;
  int east = 0, west = 0, outside = 0;
  for (size_t i = 0; i + 1 < times.size(); ++i) {
    const SatelliteState s = state_at(times[i]);
    const double p[2] = {s.ra, s.dec};
    int x = 0, y = 0;
    if (project_to_pixel(chart_, p, &x, &y) != 0 || x <= 0 || y <= 0 || x >= 200 || y >= 100) {
      ++outside;
      continue;
    }
    expected.emplace_back(x, y);
    (s.ra < angles::PI ? east : west)++;
  }
  ASSERT_GT(east, 0);
  ASSERT_GT(west, 0);
  ASSERT_GT(outside, 0);

  platform::RecordingContext rec;
  chart_->device->dc = &rec;
  TleText text{};
  std::strcpy(text.name, "DELTA 1 DEB");
  std::strcpy(text.line1, kLine1);
  std::strcpy(text.line2, kLine2);
  EXPECT_EQ(
      track_satellite(chart_, &text, &elements_, times.data(), reinterpret_cast<const double(*)[3]>(observers.data())),
      0);
  chart_->device->dc = nullptr;
  const auto centres = symbol_centres(rec);
  ASSERT_EQ(centres.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(centres[i].first, expected[i].first, 3.0) << i;
    EXPECT_NEAR(centres[i].second, expected[i].second, 3.0) << i;
  }
}

// Drawn on a raster chart and identified there through the handle
// interface, the satellite becomes the found object and the current orbit
// record.
TEST_F(SatelliteChartTest, IdentifyOnARasterChart) {
  write_elements(std::string("FAR AWAY\r\n1 04632U 70093B   04031.91070959 -.00000084  00000-0  10000-3 0  9955\r\n"
                             "2 04632  11.4628 273.1101 1450506 207.6000 143.9350  1.20231981 44145\r\n"
                             "DELTA^ 1 DEB\r\n") +
                 kLine1 + "\r\n" + kLine2 + "\r\n");
  set_tle_file_name(chart_, "sats.tle");
  const SatelliteState s = state_at(chart_->jd);
  platform::RasterContext dc(200, 100, 0x000000);
  ASSERT_EQ(redraw_centred_on(s, dc), 0);
  // The symbol stands at the chart's centre, in the colour of the class (or
  // of satellites in the shadow), and nowhere else.
  const uint32_t colour = DISPLAY_PALETTE[s.shadow > 0.0 ? 2 : 12];
  ASSERT_NE(colour, dc.get_pixel(2, 2));
  int lit = 0, elsewhere = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      if (dc.get_pixel(x, y) != colour) continue;
      (std::abs(x - 100) <= 10 && std::abs(y - 50) <= 10 ? lit : elsewhere)++;
    }
  EXPECT_EQ(elsewhere, 0);
  EXPECT_GT(lit, 10);

  char info[OBJECT_INFO_SIZE] = "";
  const double at[2] = {s.ra, s.dec};
  ASSERT_EQ(get_object_info_at_point(handle_, at, 1, info, 0), 0);
  EXPECT_EQ(chart_->found.type, FOUND_ARTIFICIAL_SATELLITE);
  EXPECT_STREQ(chart_->found.text, "DELTA^ 1 DEB");
  EXPECT_EQ(std::string(info).find('^'), std::string::npos) << info;
  EXPECT_NEAR(chart_->found.ra, s.ra, 1e-9);
  TleElements current;
  current_satellite_elements(&current);
  EXPECT_EQ(current.mean_motion, elements_.mean_motion);
  EXPECT_NEAR(current_orbit.slope, s.range * 6378.135, 1.0);
}

// The class's magnitude limit draws only satellites of known brightness up
// to the limit; labels follow the chart's label choice.
TEST_F(SatelliteChartTest, MagnitudeLimitAndLabels) {
  const SatelliteState s = state_at(chart_->jd);
  centre_on(s.ra, s.dec);
  // The name line carries a standard magnitude of 4.0 in columns 31 to 34.
  TleText known{};
  std::snprintf(known.name, sizeof known.name, "%-31s%s", "DELTA 1 DEB", " 4.0");
  known.has_name_magnitude = 1;
  known.name_magnitude = 4.0;
  std::strcpy(known.line1, kLine1);
  std::strcpy(known.line2, kLine2);
  ASSERT_EQ(get_standard_magnitude(chart_, &known), 4.0);
  TleText unknown = known;
  unknown.has_name_magnitude = 0;
  ASSERT_GE(get_standard_magnitude(chart_, &unknown), 990.0);

  SatelliteState lit = s;
  compute_satellite_state(chart_, chart_->jd, &elements_, SAT_SUN | SAT_SHADOW | SAT_PHASE | SAT_MAGNITUDE, nullptr,
                          &lit);
  const int tenths = static_cast<int>(10.0 * (lit.magnitude_term + 4.0));
  const double times[2] = {chart_->jd, 0.0};
  double observers[1][3];
  get_observer_vector(chart_, chart_->jd, observers[0]);
  struct Case {
    const TleText* text;
    int mode;
    int limit;
    int label_choice;
    int symbols;
    const char* label;
  } cases[] = {
      {&known, 1 | 2, tenths, 0, 1, nullptr},  {&known, 1 | 2, tenths - 1, 0, 0, nullptr},
      {&unknown, 1 | 2, 999, 0, 0, nullptr},   {&unknown, 1, 0, 0, 1, nullptr},
      {&known, 1 | 4, 0, 1, 1, "06251U"},      {&known, 1 | 4, 0, 2, 1, "62025E"},
      {&known, 1 | 4, 0, 0, 1, "DELTA 1 DEB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " limit " + std::to_string(c.limit));
    chart_->class_display.mode_words[CLASS_SATELLITES] = c.mode;
    chart_->class_display.mag_limits[CLASS_SATELLITES] = c.limit;
    chart_->label_value_4 = c.label_choice;
    platform::RecordingContext rec;
    chart_->device->dc = &rec;
    track_satellite(chart_, c.text, &elements_, times, observers);
    place_label(chart_->device, nullptr, 0, 0, -1, 0, 0);  // draw the kept labels
    place_label(chart_->device, nullptr, 0, 0, 0, 0, 0);
    chart_->device->dc = nullptr;
    EXPECT_EQ(rec.count("polygon 3 "), c.symbols);
    if (!c.label) continue;
    bool labelled = false;
    for (const std::string& call : rec.calls())
      labelled = labelled || (call.rfind("text ", 0) == 0 && call.size() > std::strlen(c.label) &&
                              call.compare(call.size() - std::strlen(c.label), std::string::npos, c.label) == 0);
    EXPECT_TRUE(labelled) << c.label;
  }
}

// The search by name, whole names before beginnings, then catalogue
// numbers; the chart's search centres the chart on the satellite.
TEST_F(SatelliteChartTest, SearchByNameCentresTheChart) {
  write_elements(std::string("ISS DEB\r\n") + kLine1 + "\r\n" + kLine2 +
                 "\r\niss\r\n1 25544U 98067A   06176.50000000  .00016717  00000-0  10270-3 0  9002\r\n"
                 "2 25544  51.6416 130.2340 0005187 201.3962 253.2337 15.50072838376383\r\n");
  set_tle_file_name(chart_, "sats.tle");
  struct Case {
    const char* query;
    int result;
    double mean_motion_rev_per_day;
  } cases[] = {
      {"ISS", 0, 15.50072838},    // the whole name in other letters, though a longer one comes first
      {"ISS D", 0, 15.56387291},  // a beginning
      {"25544", 0, 15.50072838},  // a catalogue number
      {"06251", 0, 15.56387291}, {"HUBBLE", 1, 0.0},
  };
  for (const Case& c : cases) {
    double where[2] = {0.0, 0.0};
    ASSERT_EQ(find_satellite_by_name(chart_, "sats.tle", c.query, where), c.result) << c.query;
    if (c.result != 0) continue;
    TleElements current;
    current_satellite_elements(&current);
    EXPECT_NEAR(current.mean_motion / (angles::TWO_PI / 1440.0), c.mean_motion_rev_per_day, 1e-7) << c.query;
    double direct[2];
    ASSERT_EQ(get_satellite_loc(chart_, chart_->jd, direct), 0);
    EXPECT_EQ(where[0], direct[0]);
    EXPECT_EQ(where[1], direct[1]);
    EXPECT_EQ(chart_->found.type, FOUND_ARTIFICIAL_SATELLITE);
  }
  EXPECT_EQ(find_satellite_by_name(chart_, "missing.tle", "ISS", nullptr), -1);

  // Through the chart's object search the chart is centred on it.
  chart_->projection.centre_ra = 1.0;
  chart_->projection.centre_dec = 0.0;
  ASSERT_EQ(find_object_by_name(chart_, "iss", nullptr), 0);
  double direct[2];
  ASSERT_EQ(get_satellite_loc(chart_, chart_->jd, direct), 0);
  EXPECT_NEAR(chart_->projection.centre_ra, direct[0], 1e-12);
  EXPECT_NEAR(chart_->projection.centre_dec, direct[1], 1e-12);

  // Elements that cannot place the satellite now (ten years and more from
  // their epoch): said so, and the chart stays where it is.
  chart_->jd = elements_.epoch + 4000.0;
  double where[2] = {7.0, 7.0};
  EXPECT_EQ(find_satellite_by_name(chart_, "sats.tle", "ISS", where), SATELLITE_CANNOT_BE_PLACED);
  EXPECT_EQ(where[0], 7.0);
  chart_->projection.centre_ra = 1.0;
  EXPECT_EQ(find_object_by_name(chart_, "iss", nullptr), FIND_SATELLITE_CANNOT_BE_PLACED);
  EXPECT_EQ(chart_->projection.centre_ra, 1.0);
}

// The information text of a satellite shows its catalogue number and
// designator, and its standard magnitude: from the magnitude column of its
// name line or from the standard-magnitude table, or that it is not known.  It comes from the current orbit record,
// whichever way the satellite became the found object.
TEST_F(SatelliteChartTest, InformationTextShowsTheStandardMagnitude) {
  // The magnitude column stands at columns 31 to 34 of the name line.
  write_elements(std::string("BRIGHT ONE                     -1.3\r\n") + kLine1 + "\r\n" + kLine2 +
                 "\r\nDIM ONE                         4.5\r\n" + kLine1 + "\r\n" + kLine2 + "\r\nNO MAGNITUDE\r\n" +
                 kLine1 + "\r\n" + kLine2 + "\r\n");
  set_tle_file_name(chart_, "sats.tle");
  struct Case {
    const char* name;
    const char* line;
  } cases[] = {
      {"BRIGHT ONE", "Standard magnitude -1.3\n"},
      {"DIM ONE", "Standard magnitude 4.5\n"},
      {"NO MAGNITUDE", "Standard magnitude not known\n"},
  };
  // The language texts of the information text, from the working folder.
  work_.write("text/strings.dat", testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/data/text/strings.dat"));
  get_text_ptr(-1);
  for (const Case& c : cases) {
    double where[2];
    ASSERT_EQ(find_satellite_by_name(chart_, "sats.tle", c.name, where), 0) << c.name;
    char info[OBJECT_INFO_SIZE] = "";
    describe_picked_object(chart_, info, sizeof info);
    EXPECT_NE(std::string(info).find(c.line), std::string::npos) << c.name << ":\n" << info;
    // And the line before it, the catalogue number and the designator.
    EXPECT_NE(std::string(info).find("Elements 06251U 62025E\n"), std::string::npos) << c.name << ":\n" << info;
  }
  // Identified on the chart instead: the same line.
  write_elements(std::string("DIM ONE                         4.5\r\n") + kLine1 + "\r\n" + kLine2 + "\r\n");
  const SatelliteState s = state_at(chart_->jd);
  platform::RasterContext dc(200, 100, 0x000000);
  ASSERT_EQ(redraw_centred_on(s, dc), 0);
  set_current_satellite(&elements_, 0.0, 999.0);
  chart_->found.type = 0;
  char info[OBJECT_INFO_SIZE] = "";
  const double at[2] = {s.ra, s.dec};
  ASSERT_EQ(get_object_info_at_point(handle_, at, 1, info, 0), 0);
  ASSERT_EQ(chart_->found.type, FOUND_ARTIFICIAL_SATELLITE);
  EXPECT_EQ(current_satellite_standard_magnitude(), 4.5);
  describe_picked_object(chart_, info, sizeof info);
  EXPECT_NE(std::string(info).find("Standard magnitude 4.5\n"), std::string::npos) << info;
  get_text_ptr(-1);
}

// Past the last day of the table of UT1 - UTC the information text says
// that the satellite's direction rests on an extrapolated Earth rotation,
// with that day; within the table it says nothing of it.
TEST_F(SatelliteChartTest, InformationTextSaysWhenUt1IsExtrapolated) {
  write_elements(std::string("DIM ONE\r\n") + kLine1 + "\r\n" + kLine2 + "\r\n");
  set_tle_file_name(chart_, "sats.tle");
  work_.write("text/strings.dat", testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/data/text/strings.dat"));
  get_text_ptr(-1);
  const long today = static_cast<long>(std::floor(chart_->jd - 2400000.5));
  struct Case {
    long first_mjd;
    const char* line;  // null: no such line
  } cases[] = {
      {53700, "UT1-UTC extrapolated after 2005-11-28: directions may be off by tens of arcseconds\n"},
      {today - 3, "UT1-UTC extrapolated after"},
      {today - 2, nullptr},
  };
  for (const Case& c : cases) {
    const std::string table = "ZORVA UT1-UTC 1\n" + std::to_string(c.first_mjd) + " 3\n100 101 102\n";
    ASSERT_EQ(ephix::load_ut1_table(table.data(), table.size()), 0);
    double where[2];
    ASSERT_EQ(find_satellite_by_name(chart_, "sats.tle", "DIM ONE", where), 0);
    char info[OBJECT_INFO_SIZE] = "";
    describe_picked_object(chart_, info, sizeof info);
    const bool shown = std::string(info).find(c.line ? c.line : "UT1-UTC extrapolated") != std::string::npos;
    EXPECT_EQ(shown, c.line != nullptr) << c.first_mjd << ":\n" << info;
  }
  ephix::clear_ut1_table();
  get_text_ptr(-1);
}

TEST(WildcardMatch, PatternsAndCase) {
  struct Case {
    const char* name;
    const char* pattern;
    int result;
  } cases[] = {
      {"ISS", "iss", 0}, {"ISS", "ISS*", 0}, {"ISS", "ISSX", -1}, {"ISS (ZARYA)", "iss*", 0}, {"ISS", "*", 0},
      {"", "*", 0},      {"", "", 0},        {"ISS", "", -1},     {"ISS", "IS", -1},          {"NOAA 15", "NOAA*X", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(wildcard_match(c.name, c.pattern), c.result) << c.name << " " << c.pattern;
}

}  // namespace

namespace {

// A geostationary set of our own over 3.686 degrees west, epoch 2026-12-24
// 0h UT: inclination and eccentricity near 0, one turn a sidereal day, the
// mean anomaly of its longitude then.
constexpr const char* kGeoLine1 = "1 99901U 26001A   26358.00000000  .00000000  00000-0  00000-0 0  9991";
constexpr const char* kGeoLine2 = "2 99901   0.0100   0.0000 0001000   0.0000  88.8510  1.00273791    13";

class GeostationaryChartTest : public SatelliteChartTest {
 protected:
  void SetUp() override {
    SatelliteChartTest::SetUp();
    ASSERT_EQ(parse_tle(kGeoLine1, kGeoLine2, &elements_), 0);
    // Madrid, 2026-12-24 22:00 UT.
    chart_->site_latitude = 40.4168 * angles::RADIANS_PER_DEGREE;
    chart_->site_longitude = -3.686 * angles::RADIANS_PER_DEGREE;
    chart_->site_height = 650.0;
    chart_->jd = 2461399.5 - 2.0 / 24.0;
    write_elements(std::string("GEO TEST\r\n") + kGeoLine1 + "\r\n" + kGeoLine2 + "\r\n");
    set_tle_file_name(chart_, "sats.tle");
    // The class's colour as a new chart (and the start-up chart) has it:
    // none of its own.
    chart_->class_display.first_colours[CLASS_SATELLITES] = 0;
  }
};

}  // namespace

// A geostationary satellite is drawn at its place at every zoom level, in
// a colour that stands out from the night sky, and identified there by a
// right click.
TEST_F(GeostationaryChartTest, DrawnAndIdentifiedAtItsPlace) {
  const SatelliteState s = state_at(chart_->jd);
  // Over Madrid's meridian, due south.
  double horizon[2];
  const double place[2] = {s.ra, s.dec};
  ASSERT_EQ(convert_frame(chart_, horizon, place, FRAME_HORIZON), 0);
  EXPECT_NEAR(horizon[0] * angles::DEGREES_PER_RADIAN, 180.0, 0.2);
  for (const double level : {4.0, 8.0, 14.0}) {
    SCOPED_TRACE("level " + std::to_string(level));
    platform::RasterContext dc(200, 100, 0x000000);
    set_chart_pixel_size(handle_, 200, 100);
    chart_->zoom_level = level;
    chart_->projection.centre_ra = s.ra;
    chart_->projection.centre_dec = s.dec;
    ASSERT_EQ(redraw_chart(handle_, &dc), 0);
    ASSERT_EQ(s.shadow, 0.0);
    int lit = 0, elsewhere = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 200; ++x) {
        if (dc.get_pixel(x, y) == 0x000000) continue;
        (std::abs(x - 100) <= 10 && std::abs(y - 50) <= 10 ? lit : elsewhere)++;
      }
    EXPECT_GT(lit, 10);
    EXPECT_EQ(elsewhere, 0);

    char info[OBJECT_INFO_SIZE] = "";
    const double at[2] = {s.ra, s.dec};
    chart_->found.type = 0;
    ASSERT_EQ(get_object_info_at_point(handle_, at, 1, info, 0), 0);
    EXPECT_EQ(chart_->found.type, FOUND_ARTIFICIAL_SATELLITE);
    EXPECT_STREQ(chart_->found.text, "GEO TEST");
  }
}

// On a sky that follows the Sun the satellite, of unknown brightness, is
// hidden by the day (as faint as any), and drawn by night.
TEST_F(GeostationaryChartTest, TheDaySkyHidesIt) {
  // The planetary theory the Sun is placed by.
  work_.write("data/vsop/vsop.bin", testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/data/vsop/vsop.bin"));
  set_data_dir_list(work_.file("data"));
  load_vsop(0);
  if (!body_table) allocate_body_table();
  build_palette(16, 0);
  chart_->device->colour_mode = 4;
  // The planet layer brings the Sun and the Moon the sky is made from.
  chart_->class_display.mode_words[CLASS_PLANETS] = 1;
  struct Case {
    double jd;
    bool drawn;
  } cases[] = {{2461399.5 - 2.0 / 24.0, true}, {2461399.0 + 0.5 / 24.0, false}};  // 22:00 and 12:30 UT
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jd);
    chart_->jd = c.jd;
    const SatelliteState s = state_at(chart_->jd);
    platform::RasterContext dc(200, 100, 0x000000);
    set_chart_pixel_size(handle_, 200, 100);
    chart_->zoom_level = 8.0;
    chart_->projection.centre_ra = s.ra;
    chart_->projection.centre_dec = s.dec;
    ASSERT_EQ(redraw_chart(handle_, &dc), 0);
    ASSERT_EQ(chart_->device->sky_dimming > 0, !c.drawn) << "the day sky is painted";
    // The pixels round the centre that differ from the sky beside them.
    const uint32_t sky = dc.get_pixel(60, 50);
    int differ = 0;
    for (int y = 40; y <= 60; ++y)
      for (int x = 90; x <= 110; ++x) {
        const uint32_t p = dc.get_pixel(x, y);
        int d = 0;
        for (int k = 0; k < 24; k += 8) d += std::abs(int(p >> k & 0xFF) - int(sky >> k & 0xFF));
        differ += d > 60;
      }
    if (c.drawn) EXPECT_GT(differ, 10);
    else EXPECT_EQ(differ, 0);
  }
  load_vsop(0);
  MEM_FREE(body_table);
  body_table = nullptr;
}

// A satellite whose elements put it below the Earth's surface at the
// chart's time (set 16925, 54378 minutes after its epoch, where
// python3-sgp4 reports it decayed) is not drawn, the search says it has
// decayed and its information text says so.
TEST_F(SatelliteChartTest, ADecayedSatelliteIsSaidToHaveDecayedAndNotDrawn) {
  constexpr const char* kFallen1 = "1 16925U 86065D   06151.67415771  .02550794 -30915-6  18784-3 0  4486";
  constexpr const char* kFallen2 = "2 16925  62.0906 295.0239 5596327 245.1593  47.9690  4.88511875148616";
  write_elements(std::string("FALLEN\r\n") + kFallen1 + "\r\n" + kFallen2 + "\r\n");
  set_tle_file_name(chart_, "sats.tle");
  work_.write("text/strings.dat", testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/data/text/strings.dat"));
  get_text_ptr(-1);
  ASSERT_EQ(parse_tle(kFallen1, kFallen2, &elements_), 0);
  struct Case {
    double minutes;  // after the epoch
    int search;
    int find;
  } cases[] = {
      {54377.0, 0, 0},
      {54378.0, SATELLITE_DECAYED, FIND_SATELLITE_DECAYED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minutes);
    chart_->jd = elements_.epoch + c.minutes / 1440.0;
    double where[2] = {0.0, 0.0};
    ASSERT_EQ(find_satellite_by_name(chart_, "sats.tle", "FALLEN", where), c.search);
    EXPECT_EQ(find_object_by_name(chart_, "fallen", nullptr), c.find);
    char info[OBJECT_INFO_SIZE] = "";
    describe_picked_object(chart_, info, sizeof info);
    const bool decayed = std::string(info).find("Decayed: at the chart's time") != std::string::npos;
    EXPECT_EQ(decayed, c.search == SATELLITE_DECAYED) << info;
    // Drawn only while it has a place.
    SatelliteState s{};
    const int placed = compute_satellite_state(chart_, chart_->jd, &elements_, SAT_ALL, nullptr, &s);
    EXPECT_EQ(placed, c.search == 0 ? 0 : SATELLITE_STATE_DECAYED);
    if (placed == 0) centre_on(s.ra, s.dec);
    const double times[2] = {chart_->jd, 0.0};
    double observers[1][3];
    get_observer_vector(chart_, chart_->jd, observers[0]);
    TleText text{};
    std::strcpy(text.name, "FALLEN");
    std::strcpy(text.line1, kFallen1);
    std::strcpy(text.line2, kFallen2);
    platform::RecordingContext rec;
    chart_->device->dc = &rec;
    track_satellite(chart_, &text, &elements_, times, observers);
    chart_->device->dc = nullptr;
    if (placed == 0) EXPECT_EQ(rec.count("polygon 3 "), 1);
    else EXPECT_EQ(rec.count("polygon 3 "), 0);
  }
  get_text_ptr(-1);
}
