// User overlays: each element kind drawn from a datagen file, the identify
// pass and the colour rewrite of a picked element, the element writers and
// damaged files.
#include "catalogues/user/user_overlays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "datagen/user_overlay_writer.h"
#include "engine/drawing/palette.h"
#include "platform/drawing/raster_context.h"
#include "tests/engine/layer_fixture.h"
#include "tests/support/ps_capture.h"
#include "tests/support/temp_dir.h"

namespace {

using datagen::UovPoint;
namespace fs = std::filesystem;

// The three corners lie around the centre at offsets of about a tenth of a radian, so all of them
// must project onto the chart. Moving one also moves the midpoints and the centroid that the tests
// expect to be dark.
constexpr double kRa = 1.0, kDec = 0.3;  // the chart centre
const UovPoint kA{kRa + 0.12, kDec - 0.08};
const UovPoint kB{kRa - 0.10, kDec - 0.10};
const UovPoint kC{kRa, kDec + 0.12};

// Fixture that writes overlay files into the working folder, then reads them through
// draw_user_overlay in one of two ways: draw() rasterises them, pick() runs the identify pass and
// leaves its result in chart_->found.
class UserOverlayTest : public layer_testing::LayerChartTest {
 protected:
  // The base SetUp runs first because the lines after it use chart_. The projection is initialised
  // last, once the field has its centre and size.
  void SetUp() override {
    LayerChartTest::SetUp();
    // Entry i becomes a grey of i * 16, so code 9 gives 0x909090. Entries whose number is a
    // multiple of 16 are black, and lit() would not see an element drawn with them.
    for (int i = 0; i < PALETTE_SIZE; ++i) DISPLAY_PALETTE[i] = 0x010101u * uint32_t(i * 16 % 256);
    set_up_field(kRa, kDec, 400, 300);
    chart_->star_mag_limit = 60;
    init_projection(&chart_->projection);
  }
  void write(const std::string& file, const std::vector<std::string>& elements) {
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(datagen::write_user_overlay(work_.file(file), elements));
  }
  std::string read(const std::string& file) const { return testing_support::read_file(work_.file(file)); }
  // Screen pixel of p, or of the point the fraction t of the way from p to q. The interpolation is
  // done in the sky coordinates and the result is then projected. EXPECT is used because ASSERT
  // cannot stand in a function that returns a value.
  std::pair<int, int> at(const UovPoint& p, double t = 0.0, const UovPoint* q = nullptr) const {
    double ra = p.first, dec = p.second;
    if (q) {
      ra += t * (q->first - ra);
      dec += t * (q->second - dec);
    }
    int x = 0, y = 0;
    EXPECT_TRUE(layer_testing::screen_pixel(chart_, ra, dec, &x, &y));
    return {x, y};
  }
  // Pixels not black within r of (x, y).
  static int lit(const platform::RasterContext& dc, std::pair<int, int> p, int r = 1) {
    // The square has (2r + 1) squared pixels: 9 for the default r, 625 for r = 12. A radius of 1
    // forgives a rounding difference of one pixel between at() and the drawn line.
    int n = 0;
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) n += dc.get_pixel(p.first + dx, p.second + dy) != 0;
    return n;
  }
  int draw(platform::RasterContext& dc, const char* file) {
    reset_pen_state();  // a new context holds no pen of the cache
    chart_->device->dc = &dc;
    const int result = draw_user_overlay(chart_, file);
    // The context belongs to the caller and is often a local, so the device must not keep its
    // address after the drawing.
    chart_->device->dc = nullptr;
    return result;
  }
  // An identify pass of the file at screen pixel (x, y).
  int pick(const char* file, std::pair<int, int> p) {
    chart_->identify_pass = 1;
    chart_->lower_bound = -1.0;
    // Starts far above any distance expected on this chart, so that the first element near the
    // click can become the best one.
    chart_->best_distance = 10000.0;
    // Clears the previous pick; otherwise a pass that finds nothing would still show the old
    // element.
    chart_->found = FoundObject{};
    chart_->found.click_x = int16_t(p.first);
    // Clicks count y from the bottom, while pixels count it from the top. With a height of 300,
    // pixel row 100 becomes click_y 200.
    chart_->found.click_y = int16_t(chart_->height - p.second);
    const int result = draw_user_overlay(chart_, file);
    chart_->identify_pass = 0;
    return result;
  }
};

// Each kind is checked by a few pixels: those its geometry must touch, and those that would light
// up if it were drawn as another kind.
TEST_F(UserOverlayTest, EveryElementKindIsDrawnWhereItsPointsProject) {
  const std::vector<UovPoint> triangle = {kA, kB, kC};
  struct Case {
    const char* name;
    std::string element;
    std::vector<std::pair<int, int>> lit, dark;  // pixels
  };
  const auto a = at(kA), b = at(kB), c = at(kC);
  const auto ab = at(kA, 0.5, &kB), bc = at(kB, 0.5, &kC), ca = at(kC, 0.5, &kA);
  // The mean of the three corners lies inside the triangle and away from its sides, so only a fill
  // reaches it.
  const std::pair<int, int> inside = {(a.first + b.first + c.first) / 3, (a.second + b.second + c.second) / 3};
  // The angular radius 0.05 in pixels, cut to a whole number. The circle is then tested at its
  // right and top points.
  const int radius = int(std::trunc(chart_->projection.scale * 0.05));
  // The side from C back to A tells the kinds apart: an open line and a track leave it dark, a
  // closed line draws it. The centroid separates a closed line from a filled one, and the circle
  // must leave its own centre dark.
  const Case cases[] = {
      {"open line", datagen::uov_polyline('l', 9, triangle), {ab, bc}, {ca, inside}},
      {"closed line", datagen::uov_polyline('c', 9, triangle), {ab, bc, ca}, {inside}},
      {"filled", datagen::uov_polyline('f', 9, triangle), {inside}, {}},
      {"deleted line", datagen::uov_polyline('l', 9, triangle, false), {}, {ab, bc}},
      {"track", datagen::uov_track(9, triangle, 1, 0.0, 0.0, 0), {ab, bc}, {ca}},
      {"star", datagen::uov_star(100, kA), {a}, {b}},
      {"circle", datagen::uov_circle(9, kA, 0.05), {{a.first + radius, a.second}, {a.first, a.second - radius}}, {a}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    write("case.uov", {datagen::uov_name("Case"), k.element});
    // A new black context for each case, so pixels of the case before cannot count as lit.
    platform::RasterContext dc(chart_->width, chart_->height, 0x000000);
    EXPECT_EQ(draw(dc, "case.uov"), 0);
    for (const auto& p : k.lit) EXPECT_GT(lit(dc, p), 0) << p.first << "," << p.second;
    for (const auto& p : k.dark) EXPECT_EQ(lit(dc, p), 0) << p.first << "," << p.second;
  }
}

TEST_F(UserOverlayTest, ATextIsWrittenBesideItsPointAndATrackGetsTicks) {
  write("t.uov", {datagen::uov_text(9, "Label  ", kA)});
  platform::RasterContext text(chart_->width, chart_->height, 0x000000);
  EXPECT_EQ(draw(text, "t.uov"), 0);
  // The text stands beside its point, not on it, hence the wide square and a count above 5 instead
  // of a single pixel.
  EXPECT_GT(lit(text, at(kA), 12), 5);
  EXPECT_EQ(lit(text, at(kB), 12), 0);

  // A tick every point: across the track at its second point.
  write("x.uov", {datagen::uov_track(9, {kB, kA, kC}, 1, 0.0, 0.0, 0)});
  platform::RasterContext track(chart_->width, chart_->height, 0x000000);
  EXPECT_EQ(draw(track, "x.uov"), 0);
  EXPECT_NE(chart_->drawn_overlay_bits & 0x1000, 0u);
  const auto [ax, ay] = at(kA);
  const auto [cx, cy] = at(kC);
  const double len = std::hypot(cx - ax, cy - ay);
  // The unit vector from A to C, turned by a right angle and made 4 pixels long. For a direction
  // of (3, 4) / 5 the offset is (-3.2, 2.4), rounded to (-3, 2). That is far enough from the
  // segment that lit() does not count a thin line from A to C instead of the tick.
  const std::pair<int, int> side = {int(std::lround(ax - 4 * (cy - ay) / len)), int(std::lround(ay + 4 * (cx - ax) / len))};
  EXPECT_GT(lit(track, side), 0);
}

TEST_F(UserOverlayTest, APickedLineGivesItsLineStartCodeAndTrackTime) {
  const std::string name = datagen::uov_name("Picks");
  const std::string text = datagen::uov_text(9, "x^y", kC);
  // The track starts at 2451545.0 with 2 days between points, so a click a quarter of the way
  // along stands for 2451545.5.
  write("picks.uov", {name, text, datagen::uov_track(0x25, {kA, kB}, 1, 2451545.0, 2.0, 0)});
  ASSERT_EQ(pick("picks.uov", at(kA, 0.25, &kB)), 0);
  // A reference to the chart's own record: each later pick() assigns into the same object, and f
  // then shows the new result.
  const FoundObject& f = chart_->found;
  ASSERT_EQ(f.type, FOUND_USER_OVERLAY_ELEMENT);
  // ids[0] is the byte offset of the element's line in the file. The name and the text come before
  // the track, so it equals the sum of their sizes. set_overlay_element_colour relies on this
  // offset to find the line again.
  EXPECT_EQ(f.ids[0], int(name.size() + text.size()));
  EXPECT_EQ(f.aux[0], 0x25);
  EXPECT_EQ(f.kind, USER_ELEMENT_POLYLINE);
  EXPECT_STREQ(f.text, "picks.uov");
  double jd = 0.0;
  // The time is a double stored in the bytes that begin at ids[2]; memcpy reads it without an
  // aliased or misaligned access.
  std::memcpy(&jd, &f.ids[2], sizeof jd);
  // The tolerance of 0.05 day is a fortieth of the segment, which leaves room for the click being
  // rounded to a whole pixel.
  EXPECT_NEAR(jd, 2451545.0 + 0.25 * 2.0, 0.05);

  // A text: its name after the file name, without the '^'.
  ASSERT_EQ(pick("picks.uov", at(kC)), 0);
  EXPECT_EQ(f.kind, USER_ELEMENT_TEXT);
  EXPECT_EQ(f.ids[0], int(name.size()));
  // The text field holds two strings in a row, each with its own terminator: the file name, then
  // the element's name.
  EXPECT_STREQ(f.text + std::strlen(f.text) + 1, "xy");

  // A segment of no length gives the time of its start, not a NaN.
  write("still.uov", {datagen::uov_track(5, {kA, kA, kB}, 1, 2451545.0, 2.0, 0)});
  // The click touches the empty first segment and the start of the second, which would give
  // 2451547.0. The exact comparison below asks for the first one, and a NaN would fail it too.
  ASSERT_EQ(pick("still.uov", at(kA)), 0);
  ASSERT_EQ(f.type, FOUND_USER_OVERLAY_ELEMENT);
  std::memcpy(&jd, &f.ids[2], sizeof jd);
  EXPECT_EQ(jd, 2451545.0);

  // Without a step the time is 0.
  write("plain.uov", {datagen::uov_track(5, {kA, kB}, 1, 2451545.0, 0.0, 0)});
  ASSERT_EQ(pick("plain.uov", at(kA, 0.5, &kB)), 0);
  std::memcpy(&jd, &f.ids[2], sizeof jd);
  EXPECT_EQ(jd, 0.0);
}

TEST_F(UserOverlayTest, APickedElementIsRecolouredInItsFileAndDeletedWithIt) {
  const std::vector<std::string> elements = {datagen::uov_name("Colours"), datagen::uov_star(250, kC),
                                             datagen::uov_polyline('l', 9, {kA, kB})};
  write("col.uov", elements);
  ASSERT_EQ(pick("col.uov", at(kA, 0.5, &kB)), 0);
  ASSERT_EQ(chart_->found.type, FOUND_USER_OVERLAY_ELEMENT);
  // Works on the element left in chart_->found by the last pick, so a pick must come before each
  // call. It returns 1 when the file was changed.
  EXPECT_EQ(set_overlay_element_colour(chart_, 12), 1);
  std::string expected = elements[0] + elements[1] + elements[2];
  // The five characters after the kind letter are the mark, the 0, a blank and a colour two wide:
  // " 0  9" becomes " 0 12". The length stays the same, so the offsets of all other lines remain
  // valid.
  expected.replace(elements[0].size() + elements[1].size() + 1, 5, " 0 12");
  EXPECT_EQ(read("col.uov"), expected);
  ASSERT_EQ(pick("col.uov", at(kA, 0.5, &kB)), 0);
  EXPECT_EQ(chart_->found.aux[0], 12);
  // Nothing but the file itself is left in the folder.
  int files = 0;
  for (const auto& e : fs::directory_iterator(work_.path())) files += e.path().extension() == ".uov";
  EXPECT_EQ(files, 1);

  // The star keeps its magnitude; only its mark changes.
  ASSERT_EQ(pick("col.uov", at(kC)), 0);
  ASSERT_EQ(chart_->found.kind, USER_ELEMENT_STAR);
  // The file holds 250 and the pick reports 25, a tenth of it.
  EXPECT_EQ(chart_->found.magnitude, 25);
  // A code of -1 deletes the element: the blank after its letter becomes '!', and its line and
  // points stay in the file.
  EXPECT_EQ(set_overlay_element_colour(chart_, -1), 1);
  EXPECT_NE(read("col.uov").find("s!0250\n"), std::string::npos);

  // The line deleted too: the overlay draws nothing, and its file stays.
  ASSERT_EQ(pick("col.uov", at(kA, 0.5, &kB)), 0);
  EXPECT_EQ(set_overlay_element_colour(chart_, -1), 1);
  const std::string all_deleted = read("col.uov");
  platform::RasterContext dc(chart_->width, chart_->height, 0x000000);
  EXPECT_EQ(draw(dc, "col.uov"), 0);
  EXPECT_EQ(read("col.uov"), all_deleted);
}

// An overlay without a shown element is an overlay still: the one a new
// overlay starts as (its name alone), one of a name and remarks, one of
// deleted elements only.  Drawing it leaves the file as it was.
TEST_F(UserOverlayTest, AnOverlayWithoutShownElementsIsKeptWhenDrawn) {
  // Each case is written as raw bytes, so the comparison after the drawing covers the whole file.
  // The star marked as deleted still carries its point, which the reader has to step over.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"a new overlay", "n Plan\n"},
      {"a name and a remark", datagen::uov_name("Plan") + datagen::uov_remark("for the night of the 24th")},
      {"deleted elements only", datagen::uov_name("Plan") + "s!0250\n" + datagen::uov_point(kC)},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write("Plan____.uov", {c.bytes});
    platform::RasterContext dc(chart_->width, chart_->height, 0x000000);
    EXPECT_EQ(draw(dc, "Plan____.uov"), 0);
    ASSERT_TRUE(fs::exists(work_.file("Plan____.uov")));
    EXPECT_EQ(read("Plan____.uov"), c.bytes);
  }
}

TEST_F(UserOverlayTest, ARecolourOfAnythingButAnElementLineChangesNoFile) {
  write("col.uov", {datagen::uov_name("Colours"), datagen::uov_polyline('l', 9, {kA, kB})});
  const std::string before = read("col.uov");
  struct Case {
    const char* name;
    int type;
    int line_start;
    const char* file;
  };
  // Each row spoils one part of the pick: its type, its offset or its file name. Offset 3 falls
  // within the name line, and offset 0 is a true line start, but of a name and not of an element.
  const Case cases[] = {
      {"a star's pick", FOUND_TYCHO_STAR, 0, "col.uov"},
      {"inside a line", FOUND_USER_OVERLAY_ELEMENT, 3, "col.uov"},
      {"past the end", FOUND_USER_OVERLAY_ELEMENT, 100000, "col.uov"},
      {"negative", FOUND_USER_OVERLAY_ELEMENT, -4, "col.uov"},
      {"the name line", FOUND_USER_OVERLAY_ELEMENT, 0, "col.uov"},
      {"another folder", FOUND_USER_OVERLAY_ELEMENT, 0, "../col.uov"},
      {"no file", FOUND_USER_OVERLAY_ELEMENT, 0, "none.uov"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    chart_->found = FoundObject{};
    chart_->found.type = k.type;
    chart_->found.ids[0] = k.line_start;
    std::strcpy(chart_->found.text, k.file);
    EXPECT_EQ(set_overlay_element_colour(chart_, 3), 0);
    // Compared for every row, also for those that name another file, since col.uov must not be
    // changed in their place.
    EXPECT_EQ(read("col.uov"), before);
  }
}

TEST_F(UserOverlayTest, DamagedFilesStopTheReadingAndAreKept) {
  const std::string name = datagen::uov_name("Damaged");
  // A deleted line, so the sound part of each file holds nothing to show; the result must come
  // from the damage that follows it.
  const std::string line = datagen::uov_polyline('l', 9, {kA, kB}, false);
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The damage is of three sorts: a line that cannot be understood (kind, count, length), a count
  // the data does not fulfil, such as 400 with one point given, and an element that ends early,
  // such as a star with one angle instead of two.
  const Case cases[] = {
      {"unknown kind", name + line + "q 0  9 2\n"},
      {"points cut off", name + line.substr(0, line.size() - 4)},
      {"more points than data", name + "l!0  9 400\n" + datagen::uov_point(kA)},
      {"negative count", name + "l!0  9 -3\n"},
      {"no count", name + "l!0  9\n"},
      {"star cut off", name + "s!0120\n" + datagen::uov_angle(1.0)},
      {"circle without radius", name + "e!0  9\n" + datagen::uov_point(kA)},
      {"a line too long", name + "r " + std::string(300, 'x') + "\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    write("bad.uov", {k.bytes});
    platform::RasterContext dc(chart_->width, chart_->height, 0x000000);
    EXPECT_EQ(draw(dc, "bad.uov"), -1);
    EXPECT_TRUE(fs::exists(work_.file("bad.uov"))) << "a file not read whole is kept";
    // The identify pass reads the same file and must report the damage with the same -1.
    EXPECT_EQ(pick("bad.uov", at(kA)), -1);
  }
  // A file of another folder draws, and a missing file draws nothing.
  fs::create_directories(work_.file("sub"));
  ASSERT_TRUE(datagen::write_user_overlay(work_.file("sub/gone.uov"), {name, line}));
  platform::RasterContext dc(chart_->width, chart_->height, 0x000000);
  EXPECT_EQ(draw(dc, "sub/gone.uov"), 0);
  EXPECT_TRUE(fs::exists(work_.file("sub/gone.uov")));
  // A missing file gives 0, unlike a damaged one: -1 means that a file was there but could not be
  // read to its end.
  EXPECT_EQ(draw(dc, "none.uov"), 0);
}

// Six calls append to one file, and its whole content is compared, so order and spacing count as
// well as values.
TEST_F(UserOverlayTest, TheWritersAppendElementsThatReadBack) {
  const double points[4] = {kA.first, kA.second, kB.first, kB.second};
  // The code selects the kind: 0x100 added to the colour makes a track 'x' with the tick values on
  // its line, a negative code such as -250 a star "s 0250", and a plain 7 a line 'l'.
  ASSERT_EQ(append_overlay_polyline("w.uov", 0x100 | 5, 2, points, 3, 2451545.0, 0.5, 1), 0);
  ASSERT_EQ(append_overlay_polyline("w.uov", -250, 1, points, 0, 0.0, 0.0, 0), 0);
  ASSERT_EQ(append_overlay_polyline("w.uov", 7, 2, points, 0, 0.0, 0.0, 0), 0);
  // The string selects the kind here: "~350" becomes a star "s 0350", any other text a 't'
  // element, from which '^' is dropped.
  ASSERT_EQ(append_overlay_element("w.uov", 9, "~350", points), 0);
  ASSERT_EQ(append_overlay_element("w.uov", 9, "a^b", points), 0);
  const double radius = 0.01;
  // With a negative colour the third argument points to a radius instead of a string; the element
  // is a circle of colour 7 with the radius after its centre.
  ASSERT_EQ(append_overlay_element("w.uov", -7, &radius, points), 0);
  const std::string p = datagen::uov_point(kA), q = datagen::uov_point(kB);
  EXPECT_EQ(read("w.uov"), "x 0  5 2 3 2451545.0000000 0.500000000 1\n" + p + q + "s 0250\n" + p + "l 0  7 2\n" + p +
                               q + "s 0350\n" + p + "t 0  9 ab\n" + p + "e 0  7\n" + p + datagen::uov_angle(radius));
  // The services' track writer takes its ticks from the track values.
  const OverlayTicks ticks = {{4, 2}, 2451600.5, 0.25};
  ASSERT_EQ(CATALOGUE_SERVICES.append_overlay_polyline("v.uov", 0x100 | 3, 2, points, &ticks), 0);
  EXPECT_EQ(read("v.uov"), "x 0  3 2 4 2451600.5000000 0.250000000 2\n" + p + q);
  // No file outside the working folder.
  EXPECT_EQ(append_overlay_polyline("../w.uov", 7, 2, points, 0, 0.0, 0.0, 0), -1);
  platform::RasterContext dc(chart_->width, chart_->height, 0x000000);
  // The file has no name line, as the writers add only elements, and it must still read through to
  // its end.
  EXPECT_EQ(draw(dc, "w.uov"), 0);
}

TEST(UserOverlayAngles, PackedAnglesAndLabelSides) {
  // A full turn split into 2^24 steps gives about 3.7e-7 radian a step, so 4e-7 allows an error of
  // one step. The negative values check that the sign survives the cast to unsigned.
  for (double a : {-3.0, -1.0, 0.0, 0.5, 3.1}) EXPECT_NEAR(unpack_angle24(uint32_t(pack_angle24(a))), a, 4e-7) << a;
  struct Side {
    double a[2], b[2], c[2];
    int code;
  };
  // In these rows the code follows from the way b to c alone: (+, +) gives 4, (-, +) 5, (+, -) 7
  // and (-, -) 8. In the first row c - b is (-1, 1), hence 5. Each code appears with two different
  // points a.
  const Side sides[] = {
      {{0, 0}, {1, 1}, {0, 2}, 5}, {{0, 0}, {1, 1}, {2, 0}, 7}, {{1, 0}, {0, 1}, {1, 2}, 4},
      {{1, 0}, {0, 1}, {-1, 0}, 8}, {{1, 1}, {0, 0}, {1, -1}, 7}, {{1, 1}, {0, 0}, {-1, 1}, 5},
      {{0, 1}, {1, 0}, {0, -1}, 8}, {{0, 1}, {1, 0}, {2, 1}, 4},
  };
  for (const Side& s : sides) EXPECT_EQ(label_side_code(s.a, s.b, s.c), s.code);
}

}  // namespace

namespace {

// The time labels of a track, written to PostScript: the date for steps
// above 0.99 day (the day alone while the month stays), else the time cut
// to what the step makes change.
TEST_F(UserOverlayTest, TrackLabelsShowWhatTheStepChanges) {
  chart_->time_zone = 0.0;
  struct Case {
    double jd, step;
    const char* label;
  };
  // 2451545.0 is noon on 1 January 2000. The day before lies in December, so the month is named; a
  // day later it is not. A step of 0.99 is not above the limit and gives the hour. 0.01 day is
  // 14.4 minutes and needs minutes, 1e-4 is 8.64 seconds and needs seconds, and 1e-6 is below a
  // second and needs hundredths.
  const Case cases[] = {
      {2451545.0, 1.0, "( 1 Jan)"},  {2451546.0, 1.0, "( 2)"},         {2451545.0, 0.99, "(12)"},
      {2451545.0, 0.5, "(12)"},      {2451545.0, 0.01, "(12:00)"},     {2451545.0, 1e-4, "(12:00:00)"},
      {2451545.0, 1e-6, "(12:00:00.00)"},
  };
  const double point[2] = {kRa, kDec};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    // A new capture for each case, so a label from the case before cannot satisfy the search.
    testing_support::PsCapture ps;
    chart_->device->ps_file = ps.file();
    draw_tick_label(chart_, point, 9, 5, k.jd, k.step);
    // The capture ends with this pass of the loop, so the device must drop its file first.
    chart_->device->ps_file = nullptr;
    // The parentheses are the PostScript string delimiters; with them the whole label has to
    // match, and "(12)" is not found in "(12:00)".
    EXPECT_NE(ps.text().find(k.label), std::string::npos) << ps.text();
  }
}

}  // namespace
