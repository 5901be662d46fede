#include "catalogues/sky/overlay_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "datagen/compressed_text_writer.h"
#include "datagen/overlay_writer.h"
#include "engine/files/data_files.h"
#include "engine/runtime/heap.h"
#include "engine/text/text_formats.h"
#include "ephix/angles.h"
#include "platform/files/bytes.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;

int constellation(const char* abbr) { return find_constellation_abbrev(abbr); }

// Empties the overlay cache, which every test shares.
void empty_overlay_cache() {
  while (load_overlay(nullptr) == 1) {}
}

class OverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    empty_overlay_cache();
    set_data_dir_list(dir_.path());
  }
  void TearDown() override {
    empty_overlay_cache();
    set_data_dir_list("");
  }
  void write(const std::string& name, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(datagen::write_data_file(dir_.file("text/" + name + ".ove"), bytes));
  }

  TempDir dir_;
};

datagen::OverlayRecord line_record(std::vector<std::pair<double, double>> points) {
  datagen::OverlayRecord r;
  r.colour = 3;
  for (auto [ra, dec] : points) r.points.push_back({ra, dec, 0});
  return r;
}

TEST_F(OverlayTest, TheCacheKeepsSevenMostRecentlyUsedFirstAndDropsTheOldest) {
  for (int i = 0; i < 8; ++i)
    write("fig" + std::to_string(i), datagen::encode_overlay({line_record({{10.0 * i, 5}, {10.0 * i + 1, 6}})}, false));
  for (int i = 0; i < 7; ++i) EXPECT_EQ(load_overlay(("fig" + std::to_string(i)).c_str()), 0);
  EXPECT_STREQ(overlay_cache[0].name, "fig6");
  EXPECT_STREQ(overlay_cache[6].name, "fig0");
  EXPECT_EQ(overlay_cache[0].size, 2 * 2 + 2 * 5 * 2u);

  load_overlay("fig2");  // a hit moves to the front, the others keep their order
  EXPECT_STREQ(overlay_cache[0].name, "fig2");
  EXPECT_STREQ(overlay_cache[1].name, "fig6");
  EXPECT_STREQ(overlay_cache[3].name, "fig4");
  EXPECT_STREQ(overlay_cache[4].name, "fig3");

  load_overlay("fig7");  // the least recently used, fig0, goes
  EXPECT_STREQ(overlay_cache[0].name, "fig7");
  for (const auto& e : overlay_cache) EXPECT_STRNE(e.name, "fig0");

  // A missing file is remembered by name with no contents.
  load_overlay("nothing");
  EXPECT_STREQ(overlay_cache[0].name, "nothing");
  EXPECT_EQ(overlay_cache[0].size, 0u);
  EXPECT_EQ(overlay_cache[0].data, nullptr);

  // The memory cascade frees one entry at a time, the oldest first.
  EXPECT_STREQ(overlay_cache[6].name, "fig3");
  EXPECT_EQ(release_cache_memory(), 0);
  EXPECT_EQ(overlay_cache[6].name, nullptr);
  int freed = 1;
  while (load_overlay(nullptr) == 1) ++freed;
  EXPECT_EQ(freed, 7);
  EXPECT_EQ(load_overlay(nullptr), 0);
}

TEST(OverlayWriter, WritesPointsInFixedPointWithTheChartsReversedRa) {
  datagen::OverlayRecord label;
  label.colour = 1;
  label.points.push_back({90.0, 30.0, 0});
  label.label = "Ori";
  datagen::OverlayRecord line = line_record({{0.0, 0.0}, {360.0, -45.5}});
  line.points[1].extra = 0x1203;
  const auto bytes = datagen::encode_overlay({label, line}, true);
  ASSERT_EQ(bytes.size(), 2 * 2 + 6 * 2 + 2 + 4 + 2 * 2 + 2 * 6 * 2u);
  const uint8_t* p = bytes.data();
  EXPECT_EQ(get_i16le(p), 1);
  EXPECT_EQ(get_i16le(p + 2), 1);
  EXPECT_EQ(get_i16le(p + 4), 3600);  // 90 degrees of 14400 units
  EXPECT_EQ(get_i16le(p + 6), 1800);  // arc-minutes
  // RA 90 degrees is 270 degrees in the chart's convention: y negative.
  EXPECT_EQ(get_i16le(p + 8), 0);
  EXPECT_EQ(get_i16le(p + 10), -28378);  // -cos 30
  EXPECT_EQ(get_i16le(p + 12), 16384);   // sin 30
  EXPECT_EQ(get_i16le(p + 16), 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 18), 4), std::string("Ori\0", 4));
  p += 22;
  EXPECT_EQ(get_i16le(p), 2);
  EXPECT_EQ(get_i16le(p + 4), 0);
  EXPECT_EQ(get_i16le(p + 8), 32767);   // at most 32767
  EXPECT_EQ(get_i16le(p + 16), 14400);  // the end of the circle is kept
  EXPECT_EQ(get_i16le(p + 18), -2730);
  EXPECT_EQ(get_u16le(p + 26), 0x1203);
}

// Four constellations that tile the sky in the boundary fixture: a north
// cap above +87 (UMi), a south cap below -82 (Oct), and between them And
// west of RA 100 degrees (to 340, across 0 h) and Ori east of it.  No edge
// spans half a circle or more of RA.
std::vector<datagen::ConstellationOutline> fixture_outlines() {
  const double h100 = 100.0 / 15, h340 = 340.0 / 15;
  return {
      {constellation("UMi"), {{0, 87}, {0, 90}, {24, 90}, {24, 87}, {18, 87}, {12, 87}, {6, 87}, {0, 87}}},
      {constellation("Oct"), {{0, -82}, {6, -82}, {12, -82}, {18, -82}, {24, -82}, {24, -90}, {0, -90}, {0, -82}}},
      {constellation("And"), {{h340 - 24, 87}, {h340 - 24, -82}, {h100, -82}, {h100, 87}, {h340 - 24, 87}}},
      {constellation("Ori"), {{h100, 87}, {h100, -82}, {14.5, -82}, {h340, -82}, {h340, 87}, {14.5, 87}, {h100, 87}}},
  };
}

// The constellation of the fixture at a point.
const char* fixture_constellation(double ra, double dec) {
  if (dec > 87) return "UMi";
  if (dec < -82) return "Oct";
  ra = std::fmod(ra + 720.0, 360.0);
  return ra >= 100 && ra < 340 ? "Ori" : "And";
}

TEST(BoundaryOverlay, EverySegmentHoldsTheConstellationsOnItsSides) {
  int unresolved = -1;
  const auto records = datagen::boundary_overlay_records(fixture_outlines(), &unresolved);
  EXPECT_EQ(unresolved, 0);
  int meridian_segments = 0;
  for (const auto& r : records) {
    EXPECT_EQ(r.colour, datagen::BOUNDARY_COLOUR_CODE);
    ASSERT_GE(r.points.size(), 2u);
    for (size_t i = 1; i < r.points.size(); ++i) {
      const auto& a = r.points[i - 1];
      const auto& b = r.points[i];
      EXPECT_TRUE(a.ra >= 0 && a.ra <= 360 && b.ra >= 0 && b.ra <= 360) << a.ra << " -> " << b.ra;
      EXPECT_TRUE(std::fabs(a.dec) < 90 && std::fabs(b.dec) < 90) << "an edge that reaches a pole";
      // A step of 0.5 degree to the left of the walk and to its right.
      const double mx = (a.ra + b.ra) / 2, my = (a.dec + b.dec) / 2;
      const double dx = b.ra - a.ra, dy = b.dec - a.dec, length = std::hypot(dx, dy);
      const double nx = -dy / length * 0.5, ny = dx / length * 0.5;
      const std::string where = std::to_string(a.ra) + " " + std::to_string(a.dec) + " -> " + std::to_string(b.ra) +
                                " " + std::to_string(b.dec);
      EXPECT_EQ(b.extra >> 8, constellation(fixture_constellation(mx + nx, my + ny))) << where;
      EXPECT_EQ(b.extra & 0xFF, constellation(fixture_constellation(mx - nx, my - ny))) << where;
      if (a.ra == b.ra) ++meridian_segments;
    }
  }
  // The meridians at RA 100 and 340 once each, though both outlines have them.
  EXPECT_EQ(meridian_segments, 2);
}

class ConstellationFixtureTest : public OverlayTest {
 protected:
  int at(double ra_deg, double dec_deg) {
    return constellation_of_position(ra_deg * angles::RADIANS_PER_DEGREE, dec_deg * angles::RADIANS_PER_DEGREE);
  }
};

TEST_F(ConstellationFixtureTest, FindsTheConstellationByTheNearestBoundaryWest) {
  EXPECT_EQ(at(50, 0), -1);  // no boundary overlay yet
  write("constbnd", datagen::encode_overlay(datagen::boundary_overlay_records(fixture_outlines()), true));
  empty_overlay_cache();
  struct Case {
    double ra, dec;
    const char* want;
  } cases[] = {
      {50, 0, "And"},      {99.9, 30, "And"}, {100.1, 30, "Ori"}, {339.9, -59, "Ori"}, {340.1, -59, "And"},
      {5, 10, "And"},      {355, 10, "And"},  {0, 86.9, "And"},   {200, 87.1, "UMi"},  {10, 89.9, "UMi"},
      {300, -82.5, "Oct"}, {-19, 10, "And"},  {380, 0, "And"},    {230, 0, "Ori"},     {100.1, -81.9, "Ori"},
  };
  for (const Case& c : cases) EXPECT_EQ(at(c.ra, c.dec), constellation(c.want)) << c.ra << " " << c.dec;
  EXPECT_EQ(at(NAN, 0), -41);
}

TEST_F(ConstellationFixtureTest, ThePolarCapsAnswerWhereNoBoundaryIsCrossed) {
  // Only the boundary at RA 100 from -30 to +30: the caps come from the
  // declination alone.
  datagen::OverlayRecord r = line_record({{100, 30}, {100, -30}});
  r.points[1].extra = static_cast<uint16_t>(constellation("And") | constellation("Ori") << 8);
  write("constbnd", datagen::encode_overlay({r}, true));
  EXPECT_EQ(at(120, 0), constellation("Ori"));
  EXPECT_EQ(at(120, 86.0 + 1.5 / 60), 83);
  EXPECT_EQ(at(120, 86.0), -41);
  EXPECT_EQ(at(120, -80.5), 57);
  EXPECT_EQ(at(120, -79.9), -41);
}

TEST_F(ConstellationFixtureTest, ARayThroughACornerTakesTheSegmentNearerJustAboveIt) {
  // And to the north-west of a corner at (50, +10): a boundary falling one
  // arc-minute from RA 40 to the corner, then rising along RA 50.  The ray
  // of a point east of the corner at its declination meets both segments at
  // the corner; the point is in Ori, whichever segment comes first.
  const auto sides = static_cast<uint16_t>(constellation("Ori") | constellation("And") << 8);
  for (bool corner_first : {true, false}) {
    empty_overlay_cache();
    datagen::OverlayRecord falling = line_record({{40, 10 + 1 / 60.0}, {50, 10}});
    datagen::OverlayRecord rising = line_record({{50, 10}, {50, 30}});
    falling.points[1].extra = rising.points[1].extra = sides;
    write("constbnd",
          datagen::encode_overlay(corner_first ? std::vector{falling, rising} : std::vector{rising, falling}, true));
    EXPECT_EQ(at(70, 10.001), constellation("Ori")) << corner_first;
    EXPECT_EQ(at(70, 20), constellation("Ori")) << corner_first;
  }
}

TEST_F(ConstellationFixtureTest, DamagedBoundaryDataGivesNoConstellationAndNoOverrun) {
  datagen::OverlayRecord r = line_record({{100, 30}, {100, -30}});
  r.points[1].extra = 200 << 8;  // not a constellation
  auto bytes = datagen::encode_overlay({r}, true);
  write("constbnd", bytes);
  EXPECT_EQ(at(120, 0), -41);

  // A record claiming more points than the file holds ends the search.
  empty_overlay_cache();
  r.points[1].extra = static_cast<uint16_t>(constellation("And") | constellation("Ori") << 8);
  bytes = datagen::encode_overlay({r}, true);
  std::vector<uint8_t> cut = bytes;
  put_u16le(cut.data(), 30000);
  write("constbnd", cut);
  EXPECT_EQ(at(120, 0), -41);
  bytes.pop_back();  // the last point's last byte missing
  empty_overlay_cache();
  write("constbnd", bytes);
  EXPECT_EQ(at(120, 0), -41);
}

// The boundary overlay of the sample data set, made from kstars-data.
class SampleConstellationTest : public ConstellationFixtureTest {
 protected:
  void SetUp() override {
    empty_overlay_cache();
    const std::string data = ZORVA_SAMPLE_DATA_DIR;
    ASSERT_TRUE(std::filesystem::exists(data + "/text/constbnd.ove"))
        << "the sample data set is missing: build the sample_data target";
    set_data_dir_list(data);
  }
};

TEST_F(SampleConstellationTest, KnownPositions) {
  struct Case {
    const char* what;
    double ra, dec;  // J2000, degrees
    const char* want;
  } cases[] = {
      {"Betelgeuse", 88.7929, 7.4071, "Ori"},
      {"Sirius", 101.2872, -16.7161, "CMa"},
      {"Vega", 279.2347, 38.7837, "Lyr"},
      {"Alpheratz", 2.0969, 29.0904, "And"},  // just east of 0 h
      {"Deneb Kaitos", 10.8974, -17.9866, "Cet"},
      {"Fomalhaut", 344.4127, -29.6222, "PsA"},
      {"Acrux", 186.6496, -63.0991, "Cru"},
      {"Polaris", 37.9529, 89.2641, "UMi"},  // north of +86 01', no boundary crossed
      {"sigma Oct", 317.1950, -88.9565, "Oct"},
      {"south of -89", 120.0, -89.5, "Oct"},
      {"Elnath", 81.5730, 28.6074, "Tau"},  // a few arc-minutes inside Taurus
      {"north of Elnath", 81.5730, 28.75, "Aur"},
  };
  for (const Case& c : cases) EXPECT_EQ(at(c.ra, c.dec), constellation(c.want)) << c.what;
}

}  // namespace
