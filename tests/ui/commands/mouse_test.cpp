// The mouse on the chart view: mouse events as the window system sends
// them zoom with a box, recentre and zoom out, and a right click on a star
// of the sample Orion chart identifies it, offers the pick menu and shows
// its information text in the help window.
#include <gtest/gtest.h>

#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "catalogues/user/user_overlays.h"
#include "engine/chart/chart.h"
#include "engine/chart/chart_parameters.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/chart/layer_tables.h"
#include "engine/commands/command_table.h"
#include "engine/drawing/palette.h"
#include "engine/files/data_files.h"
#include "engine/files/settings.h"
#include "engine/sky/chart_time.h"
#include "ephix/angles.h"
#include "platform/drawing/raster_context.h"
#include "platform/files/paths.h"
#include "platform/files/working_folder.h"
#include "tests/ui/shell_fixture.h"
#include "ui/commands/dispatcher.h"
#include "ui/forms/dialog_services.h"
#include "ui/help/help_window.h"
#include "ui/commands/mouse.h"

namespace {

using shell_testing::ShellTest;

// Betelgeuse at J2000, as the chart stores positions.
const std::array<double, 2> kBetelgeuse = {angles::TWO_PI - 88.792958 * angles::RADIANS_PER_DEGREE,
                                           7.407056 * angles::RADIANS_PER_DEGREE};

class MouseTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Midnight after the epoch: a night sky, which hides no star.
    ASSERT_TRUE(start("-tJ2451545.5"));
    ASSERT_TRUE(wait_for_drawing());
    // Boxes dragged from their centre, unless a test says otherwise (the
    // shipped settings take them corner to corner).
    ASSERT_EQ(set_setting("NORMAL_DRAG", ""), 0);
    // Orion at J2000, celestial north up, levels not rounded.
    set_chart_param_int(chart(), PARAM_ZENITH_MODE, 0);
    set_chart_param_int(chart(), PARAM_WHOLE_ZOOM_LEVELS, 0);
    set_chart_param_double(chart(), PARAM_ZOOM_LEVEL, 4.0);
    const double centre[2] = {-84.0 * angles::RADIANS_PER_DEGREE, 0.0};
    ASSERT_EQ(set_chart_centre(chart(), centre, 1), 0);
    view()->Invalidate();
    ASSERT_TRUE(wait_for_drawing());
  }
  void TearDown() override {
    set_dialog_script({});
    set_help_window_hook({});
    ShellTest::TearDown();
  }

  // The sky under a screen point of the view, and the screen point of a
  // sky position.
  std::array<double, 2> sky_at(QPoint p) const {
    const double screen[2] = {double(p.x()), double(p.y())};
    std::array<double, 2> sky{};
    screen_to_sky(chart(), sky.data(), screen);
    return sky;
  }
  QPointF screen_of(const std::array<double, 2>& sky) const {
    double screen[2];
    sky_to_screen(chart(), screen, sky.data());
    return {screen[0], screen[1]};
  }
  QPoint view_centre() const { return QPoint(view()->width() / 2, view()->height() / 2); }
  double zoom() const { return chart_param_double(chart(), PARAM_ZOOM_LEVEL); }

  void drag(Qt::MouseButton button, QPoint from, QPoint to, Qt::KeyboardModifiers keys = {}) {
    QTest::mousePress(view(), button, keys, from);
    QTest::mouseMove(view(), (from + to) / 2);
    QTest::mouseMove(view(), to);
    QTest::mouseRelease(view(), button, keys, to);
  }
};

TEST_F(MouseTest, ADraggedBoxBecomesTheWholeField) {
  // The press is the middle of the box; the mouse gives its corner.
  const QPoint down = view_centre() + QPoint(-60, 40);
  const QPoint corner = down + QPoint(view()->width() / 8, 10);
  const auto box_centre = sky_at(down);
  const auto box_edge = sky_at(QPoint(corner.x(), down.y()));
  const QImage before = view()->image().copy();
  QTest::mousePress(view(), Qt::LeftButton, {}, down);
  QTest::mouseMove(view(), corner);
  EXPECT_NE(view()->image(), before) << "the box is drawn while dragging";
  QTest::mouseRelease(view(), Qt::LeftButton, {}, corner);
  EXPECT_EQ(view()->image(), before) << "and taken away again";
  EXPECT_FALSE(view()->busy());

  // Zoomed in by two levels (the box is a quarter of the view's width, and
  // each level halves the field) about the box's centre.
  EXPECT_NEAR(zoom(), 6.0, 0.05);
  const QPointF centre = screen_of(box_centre);
  EXPECT_NEAR(centre.x(), view()->width() / 2.0, 1.5);
  EXPECT_NEAR(centre.y(), view()->height() / 2.0, 1.5);
  EXPECT_NEAR(screen_of(box_edge).x(), view()->width(), view()->width() * 0.03) << "the box's edge is the view's";
  EXPECT_TRUE(wait_for_drawing());
}

// With the shipped settings a box is dragged corner to corner, and the chart
// then shows that box: on the zenith chart of a first start, about its
// centre and off it near the horizon, where the projection stretches the
// sky.
TEST_F(MouseTest, TheShippedSettingsZoomToTheBoxDrawnCornerToCorner) {
  ASSERT_EQ(set_setting("NORMAL_DRAG", "1"), 0);
  frame()->resize(1536, 864);
  struct Case {
    const char* what;
    QPoint from, to;  // in a view of 1536 x 864
  } cases[] = {
      {"about the zenith", {620, 300}, {900, 520}},
      {"off the pole, near the horizon", {1000, 560}, {1180, 700}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(execute_action(chart(), CMD_CENTRE_ZENITH, ""), 1);
    view()->Invalidate();
    ASSERT_TRUE(wait_for_drawing());
    const double sx = view()->width() / 1536.0, sy = view()->height() / 864.0;
    const QPoint from(int(c.from.x() * sx), int(c.from.y() * sy)), to(int(c.to.x() * sx), int(c.to.y() * sy));
    const auto box_centre = sky_at((from + to) / 2);
    const auto left = sky_at(QPoint(from.x(), (from.y() + to.y()) / 2));
    const auto right = sky_at(QPoint(to.x(), (from.y() + to.y()) / 2));
    const auto top = sky_at(QPoint((from.x() + to.x()) / 2, from.y()));
    const auto bottom = sky_at(QPoint((from.x() + to.x()) / 2, to.y()));
    drag(Qt::LeftButton, from, to);
    EXPECT_GT(zoom(), 2.0);
    const QPointF centre = screen_of(box_centre);
    EXPECT_NEAR(centre.x(), view()->width() / 2.0, 2.0);
    EXPECT_NEAR(centre.y(), view()->height() / 2.0, 2.0);
    // The box fills the view in one direction and fits it in the other.
    const double across = std::hypot(screen_of(right).x() - screen_of(left).x(), screen_of(right).y() - screen_of(left).y());
    const double down_the = std::hypot(screen_of(bottom).x() - screen_of(top).x(), screen_of(bottom).y() - screen_of(top).y());
    const double fill = std::max(across / view()->width(), down_the / view()->height());
    EXPECT_NEAR(fill, 1.0, 0.06) << across << " x " << down_the;
  }
}

TEST_F(MouseTest, ClicksRecentreAndZoomOutAsTheirButtonsSay) {
  struct Case {
    const char* what;
    Qt::MouseButton button;
    Qt::KeyboardModifiers keys;
    QPoint move;  // the drag from the press
    double level_before;
    double level_after;
  } cases[] = {
      {"left click", Qt::LeftButton, {}, {0, 0}, 4.0, 4.0},
      {"a drag of 10 pixels is a click", Qt::LeftButton, {}, {10, 10}, 4.0, 4.0},
      {"Shift click", Qt::LeftButton, Qt::ShiftModifier, {0, 0}, 4.0, 3.0},
      {"middle click", Qt::MiddleButton, {}, {0, 0}, 4.0, 3.0},
      {"middle click at level 1", Qt::MiddleButton, {}, {0, 0}, 1.0, 1.0},
      {"Shift click at level 1", Qt::LeftButton, Qt::ShiftModifier, {0, 0}, 1.0, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_chart_param_double(chart(), PARAM_ZOOM_LEVEL, c.level_before);
    const QPoint down = view_centre() + QPoint(70, -50);
    const auto target = sky_at(down);
    drag(c.button, down, down + c.move, c.keys);
    EXPECT_NEAR(zoom(), c.level_after, 1e-9);
    const QPointF centre = screen_of(target);
    EXPECT_NEAR(centre.x(), view()->width() / 2.0, 1.5);
    EXPECT_NEAR(centre.y(), view()->height() / 2.0, 1.5);
  }
}

// The wheel zooms one level a notch, in when turned away from the user and
// out when turned back, about the pointer: the sky under it stays under it.
// Smaller turns (a touchpad's) add up to notches.
TEST_F(MouseTest, TheWheelZoomsAboutThePointer) {
  auto turn = [&](QPoint at, int delta) {
    QWheelEvent event(QPointF(at), QPointF(view()->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view(), &event);
  };
  struct Case {
    const char* what;
    double level_before;
    QPoint offset;  // of the pointer from the view's centre
    std::vector<int> deltas;
    double level_after;
    int zenith_mode = 0;
  } cases[] = {
      {"one notch in", 4.0, {150, -90}, {120}, 5.0},
      {"one notch out", 4.0, {-200, 60}, {-120}, 3.0},
      {"two notches in at once", 6.0, {80, 80}, {240}, 8.0},
      {"a touchpad's quarter notches", 4.0, {-120, -100}, {30, 30, 30, 30}, 5.0},
      {"the whole sky is the widest field", 1.0, {100, 50}, {-120}, 1.0},
      {"out on a chart that keeps the zenith up", 3.0, {-250, -150}, {-120}, 2.0, 1},
      {"in from the whole sky, zenith up", 1.0, {200, 120}, {120}, 2.0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_chart_param_int(chart(), PARAM_ZENITH_MODE, c.zenith_mode);
    set_chart_param_double(chart(), PARAM_ZOOM_LEVEL, c.level_before);
    view()->Invalidate();
    ASSERT_TRUE(wait_for_drawing());
    const QPoint pointer = view_centre() + c.offset;
    const auto under = sky_at(pointer);
    for (int delta : c.deltas) turn(pointer, delta);
    EXPECT_NEAR(zoom(), c.level_after, 1e-9);
    if (c.level_after != c.level_before) {
      ASSERT_TRUE(wait_for_drawing());
    }
    const QPointF now = screen_of(under);
    EXPECT_NEAR(now.x(), pointer.x(), 1.0);
    EXPECT_NEAR(now.y(), pointer.y(), 1.0);
  }
}

TEST_F(MouseTest, AShiftedBoxZoomsOutByTheBoxsRatio) {
  const QPoint down = view_centre();
  drag(Qt::LeftButton, down, down + QPoint(view()->width() / 8, 5), Qt::ShiftModifier);
  // The box asks for level 6; out by as much from 4 is level 2.
  EXPECT_NEAR(zoom(), 2.0, 0.05);
}

TEST_F(MouseTest, ARightClickOnBetelgeuseShowsItsInformationInTheHelpWindow) {
  ASSERT_TRUE(platform::path_exists(platform::default_data_folder() + "/hipp/lg_tycho.lmp"))
      << "the sample data set is missing: build the sample_data target";
  const std::array<double, 2> betelgeuse = {
      angles::TWO_PI - (5 + 55 / 60.0 + 10.31 / 3600.0) * 15.0 * angles::RADIANS_PER_DEGREE,
      (7 + 24 / 60.0 + 25.4 / 3600.0) * angles::RADIANS_PER_DEGREE};
  const QPointF at = screen_of(betelgeuse);
  const QPoint click(static_cast<int>(std::lround(at.x())) + 2, static_cast<int>(std::lround(at.y())) - 1);
  hide_overlays();  // a constellation line passes nearer the click than the star

  std::vector<DialogRequest> asked;
  set_dialog_script([&](const DialogRequest& request) {
    asked.push_back(request);
    DialogAnswer answer;
    answer.ok = true;
    answer.pressed = {102};  // more information
    return answer;
  });
  std::string topic, page;
  int lines = 0;
  set_help_window_hook([&](HelpWindow& window) {
    topic = window.topic();
    lines = window.line_count();
    page = read_work("temphelp.txt");
  });
  drag(Qt::RightButton, click, click);

  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].dialog, "@ObjPickDlg");
  std::string description;
  for (const std::string& line : asked[0].lines) description += line + "\n";
  EXPECT_NE(description.find("Betelgeuse"), std::string::npos) << description;
  // The observer stands on the Earth: the star's rise, transit and set.
  for (const char* line : {"Rises", "Transit", "Sets"})
    EXPECT_NE(description.find(line), std::string::npos) << line << "\n" << description;
  ASSERT_EQ(asked[0].fields.size(), 4u) << "a star offers its display settings";
  EXPECT_EQ(asked[0].fields[1].text, "More information");

  EXPECT_EQ(topic, "!OBJ1");
  EXPECT_GT(lines, 0);
  // The window's page is the information text, less the blanks that end
  // its lines.
  const auto without_cr = [](std::string text) {
    std::erase(text, '\r');
    for (size_t at; (at = text.find(" \n")) != std::string::npos;) text.erase(at, 1);
    return text;
  };
  EXPECT_EQ(without_cr(page), without_cr(read_work("remarks.txt")));
  EXPECT_NE(page.find("Betelgeuse"), std::string::npos) << page;
  EXPECT_EQ(HelpTopic, nullptr);
  EXPECT_FALSE(view()->busy());
}

// The box of a right click gives the rise, transit and set times in the
// chart's zone and says which: the zone's name, or for a zone without one
// the offset from UT by which the times are shifted.
TEST_F(MouseTest, ThePickBoxSaysTheZoneOfItsRiseTransitAndSetTimes) {
  ASSERT_TRUE(platform::path_exists(platform::default_data_folder() + "/hipp/lg_tycho.lmp"))
      << "the sample data set is missing: build the sample_data target";
  hide_overlays();
  const struct {
    double zone;
    const char* name;
    const char* shown;
    int hours;  // the shift of the times from UT
  } cases[] = {
      {0.0, "", "UT", 0},
      {1.0, "", "UT+1", 1},
      {-5.5, "", "UT-5.5", -5},
      {1.0, "CET", "CET", 1},
      {TIME_ZONE_VALUE_UNIVERSAL, "", "UT", 0},
  };
  // "Rises 17:00 UT" and the like: the times in minutes of the day.
  const std::regex line(R"((Rises|Transit|Sets) (\d\d):(\d\d) (\S+))");
  std::map<std::string, int> ut_minutes;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    set_chart_param_double(chart(), PARAM_TIME_ZONE, c.zone);
    auto* name = static_cast<char*>(chart_param_ptr(chart(), PARAM_ZONE_NAME));
    ASSERT_NE(name, nullptr);
    std::snprintf(name, sizeof(ChartInfo::zone_name), "%s", c.name);
    const QPointF at = screen_of(kBetelgeuse);
    const QPoint click(static_cast<int>(std::lround(at.x())), static_cast<int>(std::lround(at.y())));
    std::vector<std::string> shown;
    set_dialog_script([&](const DialogRequest& request) {
      if (request.dialog == "@ObjPickDlg") shown = request.lines;
      return DialogAnswer{};  // Close
    });
    drag(Qt::RightButton, click, click);
    ASSERT_FALSE(shown.empty());
    std::map<std::string, int> minutes;
    std::string all;
    for (const std::string& l : shown) {
      all += l + "\n";
      std::smatch m;
      if (!std::regex_match(l, m, line)) continue;
      EXPECT_EQ(m[4].str(), c.shown) << l;
      minutes[m[1].str()] = std::stoi(m[2].str()) * 60 + std::stoi(m[3].str());
    }
    ASSERT_EQ(minutes.size(), 3u) << all;
    if (c.hours == 0 && c.zone == 0.0) ut_minutes = minutes;
    ASSERT_EQ(ut_minutes.size(), 3u);
    const int shift = c.zone == TIME_ZONE_VALUE_UNIVERSAL ? 0 : static_cast<int>(std::lround(c.zone * 60.0));
    for (const auto& [event, t] : minutes)
      EXPECT_EQ(t, ((ut_minutes[event] + shift) % 1440 + 1440) % 1440) << event << "\n" << all;
  }
}

// With the constellation figures shown, a line of Orion's figure passes
// nearer the click than Betelgeuse's centre: the star still comes first,
// and the stars around it before any line.
TEST_F(MouseTest, ARightClickOnAStarOfTheFigureOffersTheStarBeforeTheFigure) {
  ASSERT_TRUE(platform::path_exists(platform::default_data_folder() + "/hipp/lg_tycho.lmp"))
      << "the sample data set is missing: build the sample_data target";
  const QPointF at = screen_of(kBetelgeuse);
  const QPoint click(static_cast<int>(std::lround(at.x())) + 2, static_cast<int>(std::lround(at.y())) - 1);
  std::vector<int> types;
  std::string first;
  set_dialog_script([&](const DialogRequest& request) {
    types.push_back(chart_param_int(chart(), PARAM_FOUND_TYPE));
    if (types.size() == 1) {
      for (const std::string& line : request.lines) first += line + "\n";
    }
    DialogAnswer answer;
    answer.ok = true;
    answer.pressed = {types.size() < 6 ? 103 : 101};
    return answer;
  });
  drag(Qt::RightButton, click, click);
  ASSERT_EQ(types.size(), 6u);
  EXPECT_EQ(types[0], FOUND_TYCHO_STAR);
  EXPECT_NE(first.find("Betelgeuse"), std::string::npos) << first;
  for (size_t k = 0; k < types.size(); ++k) EXPECT_NE(types[k], FOUND_OVERLAY_ELEMENT) << k;
}

TEST_F(MouseTest, TheNextObjectButtonWalksFurtherAwayEachTime) {
  ASSERT_TRUE(platform::path_exists(platform::default_data_folder() + "/hipp/lg_tycho.lmp"))
      << "the sample data set is missing: build the sample_data target";
  const QPointF at = screen_of(kBetelgeuse);
  const QPoint click(static_cast<int>(std::lround(at.x())), static_cast<int>(std::lround(at.y())));
  std::vector<std::string> found;
  const QImage before = view()->image().copy();
  set_dialog_script([&](const DialogRequest& request) {
    std::string description;
    for (const std::string& line : request.lines) description += line + "\n";
    found.push_back(description);
    DialogAnswer answer;
    answer.ok = true;
    answer.pressed = {found.size() < 4 ? 103 : 101};
    return answer;
  });
  drag(Qt::RightButton, click, click);
  ASSERT_EQ(found.size(), 4u) << "three times the next object, then Close";
  EXPECT_NE(found[0].find("Betelgeuse"), std::string::npos) << found[0];
  for (size_t k = 1; k < found.size(); ++k) EXPECT_NE(found[k], found[k - 1]) << k;
  EXPECT_EQ(view()->image(), before) << "each mark is taken away again";
  EXPECT_FALSE(view()->busy());
}

TEST_F(MouseTest, ChartButtonsComeFromTheChartButtonFile) {
  work_.write("legend.dat",
              "# button, left, right, middle\n"
              "12 2025 2026 2019\n"
              "not a record\n"
              "12 1 1 1\n");
  LookupLegendButton(-9999, nullptr, nullptr, nullptr);
  int left = 0, right = 0, middle = 0;
  ASSERT_EQ(LookupLegendButton(12, &left, &right, &middle), 0);
  EXPECT_EQ(std::vector<int>({left, right, middle}), std::vector<int>({2025, 2026, 2019})) << "the first record";
  EXPECT_EQ(LookupLegendButton(13, &left, nullptr, nullptr), -1);
}

// A fresh working folder has no chart-button file of its own: the data
// folder's serves, and a left click on the legend's field size zooms in.
TEST_F(MouseTest, OnAFreshInstallTheLegendsFieldSizeButtonZoomsIn) {
  ASSERT_FALSE(platform::path_exists(work_file("legend.dat")));
  LookupLegendButton(-9999, nullptr, nullptr, nullptr);
  constexpr int kFieldSizeItem = 41;
  QPoint button(-1, -1);
  for (int y = 0; y < view()->height() && button.x() < 0; y += 3)
    for (int x = 0; x < view()->width() && button.x() < 0; x += 3)
      if (get_legend_item_at(chart(), x, y, nullptr) == kFieldSizeItem) button = QPoint(x, y);
  ASSERT_GE(button.x(), 0) << "the legend shows the field size";
  const double before = zoom();
  drag(Qt::LeftButton, button, button);
  ASSERT_TRUE(wait_until([&] { return zoom() != before; }, 5000));
  EXPECT_NEAR(zoom(), before + 1.0, 1e-9);
}

TEST_F(MouseTest, AnObjectNotFoundByNumberSaysWhy) {
  struct Case {
    int code;
    int result;
    int message;  // 0: centred
  } cases[] = {{4103, -1, 107}, {4106, -1, 836}, {4106, -2, 836}, {4106, -3, 837},
               {4106, -4, 838}, {4101, -1, 99},  {4101, 0, 0}};
  static int result = 0;
  static int centred_frame = -1;
  DISPATCH.get_object_position = [](int, int, const char*, double position[2]) {
    position[0] = position[1] = 0.5;
    return result;
  };
  DISPATCH.set_chart_centre = [](int, const double*, int frame) {
    centred_frame = frame;
    return 0;
  };
  set_dialog_script([](const DialogRequest&) {
    DialogAnswer answer;
    answer.ok = true;
    answer.text = "123";
    return answer;
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " " << c.result);
    result = c.result;
    centred_frame = -1;
    messages_.clear();
    EXPECT_EQ(view()->FindObjectByNumber(c.code, 30), c.message == 0 ? 1 : 0);
    if (c.message == 0) {
      EXPECT_EQ(centred_frame, 1);
      EXPECT_TRUE(messages_.empty());
    } else {
      EXPECT_EQ(centred_frame, -1);
      ASSERT_EQ(messages_.size(), 1u);
      EXPECT_EQ(messages_[0].text.toStdString(), guarded_get_text_ptr(c.message));
    }
  }
  DISPATCH = ENGINE_DISPATCH_SERVICES;
}

// Go to > Find by name on the whole sky: the chart centres on the object,
// the field narrows to level 6 (a wider one is kept when the user is in
// closer already), and the object has the pick mark, a cross about it,
// at every drawing until the next right click picks another object.
TEST_F(MouseTest, FindByNameCentresNarrowsTheFieldAndMarksTheObject) {
  ASSERT_TRUE(platform::path_exists(platform::default_data_folder() + "/hipp/lg_tycho.lmp"))
      << "the sample data set is missing: build the sample_data target";
  double expected[2] = {};
  ASSERT_EQ(get_object_position(chart(), -1, "Betelgeuse", expected), 0);
  set_dialog_script([](const DialogRequest&) {
    DialogAnswer answer;
    answer.ok = true;
    answer.text = "Betelgeuse";
    return answer;
  });
  // The pixels of the mark: where the chart differs from itself with the
  // mark drawn once more (XOR), which takes it away.
  auto mark_pixels = [&] {
    QImage without = view()->image().copy();
    double stored[2];
    get_chart_centre(chart(), stored, 0);
    {
      platform::RasterContext dc(&without);
      draw_pick_mark(chart(), &dc, stored);
    }
    std::vector<QPoint> out;
    for (int y = 0; y < without.height(); ++y)
      for (int x = 0; x < without.width(); ++x)
        if (without.pixel(x, y) != view()->image().pixel(x, y)) out.push_back({x, y});
    return out;
  };

  for (const double before : {1.0, 9.0}) {
    SCOPED_TRACE(before);
    set_chart_param_double(chart(), PARAM_ZOOM_LEVEL, before);
    view()->Invalidate();
    ASSERT_TRUE(wait_for_drawing());
    view()->ExecuteCommand(CMD_FIND_BY_NAME, 0);
    EXPECT_TRUE(messages_.empty());
    EXPECT_NEAR(zoom(), std::max(before, 6.0), 1e-9);
    double centre[2];
    get_chart_centre(chart(), centre, 1);
    EXPECT_NEAR(centre[0], expected[0], 1e-6);
    EXPECT_NEAR(centre[1], expected[1], 1e-6);
    ASSERT_TRUE(wait_for_drawing());
    const std::vector<QPoint> mark = mark_pixels();
    EXPECT_GT(mark.size(), 60u) << "the four arms of the cross";
    const QPoint c = view_centre();
    for (const QPoint& p : mark) {
      const QPoint d = p - c;
      EXPECT_TRUE((std::abs(d.y()) <= 1 && std::abs(d.x()) <= 33) || (std::abs(d.x()) <= 1 && std::abs(d.y()) <= 33))
          << d.x() << "," << d.y();
    }
    // Drawn again, the chart keeps the mark.
    view()->Invalidate();
    ASSERT_TRUE(wait_for_drawing());
    EXPECT_EQ(mark_pixels().size(), mark.size());
  }

  // A right click picks another object: the mark goes.
  set_dialog_script([](const DialogRequest&) {
    DialogAnswer answer;
    answer.ok = true;
    answer.pressed = {101};
    return answer;
  });
  const QPoint elsewhere = view_centre() + QPoint(120, 80);
  drag(Qt::RightButton, elsewhere, elsewhere);
  view()->Invalidate();
  ASSERT_TRUE(wait_for_drawing());
  QImage drawn = view()->image().copy();
  double stored[2];
  get_chart_centre(chart(), stored, 0);
  {
    platform::RasterContext dc(&drawn);
    draw_pick_mark(chart(), &dc, stored);
  }
  const QPoint arm = view_centre() + QPoint(20, 0);
  EXPECT_NE(drawn.pixel(arm), view()->image().pixel(arm)) << "no mark left to take away";
}

// The command strings of links are run by the chart engine's command-string
// reader, which this build does not have yet.
TEST_F(MouseTest, ALinkInTheInformationWindowMovesTheChart) {
  // A star of magnitude 8.5 near Betelgeuse that has no HIP number in the
  // sample: its Tycho section offers the link that centres the chart on it
  // (a HIP star's text has none).
  set_chart_param_int(chart(), PARAM_STAR_MAG_LIMIT, 90);
  view()->Invalidate();
  ASSERT_TRUE(wait_for_drawing());
  const std::array<double, 2> star = {angles::TWO_PI - 15.0 * (5 + 52 / 60.0 + 35.41 / 3600.0) * angles::RADIANS_PER_DEGREE,
                                      (7 + 32 / 60.0 + 52.7 / 3600.0) * angles::RADIANS_PER_DEGREE};
  const QPointF at = screen_of(star);
  const QPoint click(static_cast<int>(std::lround(at.x())), static_cast<int>(std::lround(at.y())));
  set_dialog_script([&](const DialogRequest&) {
    DialogAnswer answer;
    answer.ok = true;
    answer.pressed = {102};
    return answer;
  });
  std::string clicked;
  set_help_window_hook([&](HelpWindow& window) {
    // The link that centres the chart on the star, wherever it is drawn.
    for (int y = window.line_height() / 2; y < window.picture().height() && clicked.empty(); y += window.line_height())
      for (int x = 1; x < window.width() && clicked.empty(); x += 2) {
        std::string link;
        if (window.DrawHelpPage(x, y, &link) && link.find("//gr") != std::string::npos) {
          clicked = link;
          window.OnLButtonDown(QPoint(x, y));
        }
      }
    EXPECT_TRUE(window.changed());
  });
  drag(Qt::RightButton, click, click);
  ASSERT_FALSE(clicked.empty());
  ASSERT_TRUE(wait_for_drawing()) << "the chart is drawn again";
  const QPointF now = screen_of(star);
  EXPECT_NEAR(now.x(), view()->width() / 2.0, 1.5) << "centred on the star";
  EXPECT_NEAR(now.y(), view()->height() / 2.0, 1.5);
}

}  // namespace

namespace {

// A right drag in line mode adds a line to the selected user overlay: it is
// drawn at once, written to the file (read back here point by point) and
// drawn again by the next redraw from the file.
TEST_F(MouseTest, ARightDragInLineModeAddsALineToTheSelectedUserOverlay) {
  hide_overlays();
  // At night (19 December 2026, 22:48 UT), where the overlay colour is
  // drawn as it is; a day sky would lighten or darken it for contrast.
  execute_action(chart(), CMD_TYPED_DATE, "J2461394.45");
  {
    std::FILE* f = std::fopen(work_file("sketch.uov").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("n Sketch\n", f);
    std::fclose(f);
  }
  ASSERT_EQ(update_list_index(LIST_INDEX_OVERLAYS), 0);
  const std::string list = read_work("overlays.nam");
  const size_t record = list.find('\n') + 1;
  const size_t at = list.find("sketch.uov ");
  ASSERT_NE(at, std::string::npos) << list;
  set_chart_param_int(chart(), PARAM_OVERLAY_SELECTED, int(at / record) - 1);
  set_chart_param_int(chart(), PARAM_OVERLAY_MODE, 7);
  set_chart_param_int(chart(), PARAM_OVERLAY_COLOUR, 12);

  const QPoint from = view_centre() + QPoint(-50, 20), to = view_centre() + QPoint(40, -30);
  const auto sky_from = sky_at(from), sky_to = sky_at(to);
  drag(Qt::RightButton, from, to);

  const std::string file = read_work("sketch.uov");
  const std::string head = "n Sketch\nl 0 12 2\n";
  ASSERT_EQ(file.size(), head.size() + 12) << file;
  EXPECT_EQ(file.substr(0, head.size()), head);
  const auto angle = [&](size_t k) {
    const auto* p = reinterpret_cast<const unsigned char*>(file.data() + head.size() + 3 * k);
    return unpack_angle24(p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16));
  };
  const double packed = angles::TWO_PI / 16777216.0;
  EXPECT_NEAR(angle(0), angles::wrap_near(sky_from[0], angle(0)), 2 * packed);
  EXPECT_NEAR(angle(1), sky_from[1], 2 * packed);
  EXPECT_NEAR(angle(2), angles::wrap_near(sky_to[0], angle(2)), 2 * packed);
  EXPECT_NEAR(angle(3), sky_to[1], 2 * packed);

  // The redraw finds the line in the file, in the overlay colour.
  view()->Invalidate();
  ASSERT_TRUE(wait_for_drawing());
  const QPoint middle = (from + to) / 2;
  const uint32_t bgr = DISPLAY_PALETTE[12];
  const QRgb colour = qRgb(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
  int found = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) found += (view()->image().pixel(middle + QPoint(dx, dy)) & 0xFFFFFF) == (colour & 0xFFFFFF);
  EXPECT_GT(found, 0);
}

}  // namespace
