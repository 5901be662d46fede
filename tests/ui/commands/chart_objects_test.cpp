// The objects of the started program's chart: the list pass of a chart
// that the window has drawn and the listing the user reads, the object a
// click identifies and its information text, and the close approach of
// two objects identified in turn.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/text/text_ids.h"
#include "engine/chart/chart_parameters.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/chart/layer_tables.h"
#include "engine/services/moving_bodies.h"
#include "engine/commands/command_table.h"
#include "engine/commands/menu_labels.h"
#include "engine/text/name_lists.h"
#include "engine/text/language_texts.h"
#include "ephix/angles.h"
#include "platform/drawing/raster_context.h"
#include "platform/drawing/recording_context.h"
#include "tests/ui/scripted_dialogs.h"
#include "tests/ui/shell_fixture.h"
#include "ui/forms/dialog_services.h"
#include "ui/help/help_window.h"

namespace {

using shell_testing::ShellTest;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The window draws the chart on contexts of its own that live for one
// drawing (a bitmap the toggles' redraw is made on, the legend's and the
// cursor's contexts).  A listing afterwards draws nothing: it must not
// touch the context of that earlier drawing, which by then is gone.
TEST_F(ShellTest, AListingAfterADrawingOnAContextThatIsGoneTouchesNoContext) {
  ASSERT_TRUE(start("-t2026-12-24 22:00"));
  ASSERT_TRUE(wait_for_drawing());
  const int h = chart();

  // A drawing on a context that is freed when it ends, as the redraw after
  // a toggle makes it; then the listing (under the address sanitizer a
  // touch of the freed context is a failure of its own).
  {
    QImage bitmap(view()->width(), view()->height(), QImage::Format_RGB32);
    auto context = std::make_unique<platform::RasterContext>(&bitmap);
    ASSERT_EQ(redraw_chart(h, context.get()), 0);
  }
  EXPECT_EQ(execute_action(h, CMD_OBJECTS_BY_MAGNITUDE, ""), 0);

  // Each entry that lends a context: after it, the listing makes no call
  // on it.
  platform::RecordingContext recording;
  const double centre[2] = {0.0, 0.0};
  const std::vector<std::pair<const char*, std::function<void()>>> lenders = {
      {"redraw", [&] { redraw_chart(h, &recording); }},
      {"legend", [&] { draw_chart_legend(h, &recording, nullptr, centre, 1.0); }},
      {"cursor", [&] { draw_cursor_symbols(h, &recording, 1); }},
      {"text", [&] { draw_chart_text(h, &recording, "x", 10, 10, 1, 0); }},
      {"animation", [&] { animation_step(h, &recording); }},
  };
  for (const auto& [name, lend] : lenders) {
    SCOPED_TRACE(name);
    lend();
    recording.clear();
    EXPECT_EQ(execute_action(h, CMD_OBJECTS_BY_MAGNITUDE, ""), 0);
    EXPECT_EQ(recording.calls().size(), 0u) << recording.calls().front();
  }
}

// The list by magnitude: brightest first, in columns that stand under a
// heading in the fixed font of the information window.
TEST_F(ShellTest, TheObjectListByMagnitudeIsSortedByMagnitudeInColumns) {
  ASSERT_TRUE(start("-t2026-12-24 22:00"));
  ASSERT_TRUE(wait_for_drawing());
  ASSERT_EQ(execute_action(chart(), CMD_OBJECTS_BY_MAGNITUDE, ""), 0);
  const std::vector<std::string> lines = lines_of(read_work("remarks.txt"));
  ASSERT_GT(lines.size(), 20u) << "the sample sky's deep-sky objects";

  // The heading: a fixed-font line with the column titles over the columns.
  const std::string& heading = lines[0];
  ASSERT_EQ(heading.substr(0, 1), "!");
  EXPECT_EQ(heading.find("Object"), 1u);
  EXPECT_EQ(heading.find("R.A."), size_t(LISTING_NAME_WIDTH + 1));
  EXPECT_EQ(heading.find("Mag."), LISTING_MAGNITUDE_COLUMN);

  double last = -99.0;
  bool without = false;
  for (size_t k = 1; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    SCOPED_TRACE(line);
    // Every declination stands in its column: N or S (or a sign) below
    // the heading's "Dec.".
    const size_t dec = heading.find("Dec.");
    ASSERT_GT(line.size(), dec);
    EXPECT_NE(std::string("NS+-").find(line[dec]), std::string::npos);
    EXPECT_EQ(line[dec - 1], ' ');
    if (line.size() <= LISTING_MAGNITUDE_COLUMN || line.find_first_not_of(' ', LISTING_MAGNITUDE_COLUMN) == std::string::npos) {
      without = true;  // no magnitude: after all that have one
      continue;
    }
    EXPECT_FALSE(without) << "a magnitude after the objects without one";
    const double m = std::strtod(line.c_str() + LISTING_MAGNITUDE_COLUMN, nullptr);
    EXPECT_GE(m, last) << "brightest first";
    last = m;
  }
  EXPECT_GT(last, 5.0);
}

// By day, the chart centred on the Sun found by name.
class SunTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_TRUE(start("-t2026-12-24 12:00"));
    ASSERT_TRUE(wait_for_drawing());
    ASSERT_EQ(execute_action(chart(), 2019, "Sun"), 1);
    view()->Invalidate();
    ASSERT_TRUE(wait_for_drawing());
    get_chart_centre(chart(), sun_, 0);
    ASSERT_EQ(sky_to_screen(chart(), sun_point_, sun_), 0);
  }
  // The description of what a click at the screen point identifies; the
  // found object's type and number.
  std::string identify(const double point[2], int next = 0) {
    char text[OBJECT_INFO_SIZE] = "";
    get_object_info_at_point(chart(), point, 0, text, next);
    return text;
  }
  double sun_[2] = {0.0, 0.0};
  double sun_point_[2] = {0.0, 0.0};
};

// The Sun of a wide chart is a small disc drawn larger than to scale, on
// the ecliptic among deep-sky objects: a click on that disc is the Sun.
TEST_F(SunTest, AClickOnTheSunsDiscIdentifiesTheSun) {
  for (const auto& [dx, dy] : {std::pair{0, 0}, {0, 5}, {0, -5}, {4, 3}, {-5, 0}}) {
    SCOPED_TRACE(std::to_string(dx) + "," + std::to_string(dy));
    const double at[2] = {sun_point_[0] + dx, sun_point_[1] + dy};
    const std::string text = identify(at);
    EXPECT_EQ(chart_param_int(chart(), PARAM_FOUND_TYPE), FOUND_BODY) << text;
    EXPECT_EQ(chart_param_int(chart(), PARAM_FOUND_NUMBER), BODY_SUN) << text;
    EXPECT_NE(text.find("Sun"), std::string::npos) << text;
  }
  // "Next object" goes on to what lies under it.
  const std::string next = identify(sun_point_, 1);
  EXPECT_FALSE(chart_param_int(chart(), PARAM_FOUND_TYPE) == FOUND_BODY &&
               chart_param_int(chart(), PARAM_FOUND_NUMBER) == BODY_SUN)
      << next;
  // Mercury, 5 degrees from the Sun, is hidden by the day sky as the stars
  // there are: a click on its place does not find it.
  double mercury[2], mercury_point[2];
  ASSERT_EQ(get_object_position(chart(), -1, "Mercury", mercury), 0);
  ASSERT_EQ(sky_to_screen(chart(), mercury_point, mercury), 0);
  const std::string off = identify(mercury_point);
  EXPECT_FALSE(chart_param_int(chart(), PARAM_FOUND_TYPE) == FOUND_BODY &&
               chart_param_int(chart(), PARAM_FOUND_NUMBER) == 1)
      << off;
}

// The Sun's information text gives its rise, transit and set in the
// chart's zone beside the twilight times.
TEST_F(SunTest, TheSunsTextGivesSunriseTransitAndSunsetInItsZone) {
  identify(sun_point_);
  ASSERT_EQ(chart_param_int(chart(), PARAM_FOUND_NUMBER), BODY_SUN);
  ASSERT_EQ(show_remarks(chart()), 1);
  const std::string text = read_work("remarks.txt");
  // python3-ephem 4.1.4, Greenwich (W 0 00' 05", N 51 28' 40"), the Sun's
  // upper limb with 34' of refraction, 24 Dec 2026 UT: 08:02:13, transit
  // 11:59:33, 15:56:57.  Worst measured here: 37 s (the rise).
  const struct {
    const char* label;
    double jd;
  } kEvents[] = {{"Sunrise", 2461398.5 + (8 + 2 / 60.0 + 13 / 3600.0) / 24.0},
                 {"Transit", 2461398.5 + (11 + 59 / 60.0 + 33 / 3600.0) / 24.0},
                 {"Sunset", 2461398.5 + (15 + 56 / 60.0 + 57 / 3600.0) / 24.0}};
  size_t last = 0;
  for (const auto& e : kEvents) {
    SCOPED_TRACE(e.label);
    const size_t at = text.find(std::string(e.label) + " ");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_GT(at, last) << "in the order of the day";
    last = at;
    const std::string line = text.substr(at, text.find('\n', at) - at);
    EXPECT_NE(line.find(" UT//j"), std::string::npos) << line << ": the time says its zone";
    const double jd = std::strtod(line.c_str() + line.find("//j") + 3, nullptr);
    EXPECT_NEAR(jd, e.jd, 1.0 / 1440.0) << line;
  }
  EXPECT_LT(last, text.find("Twilight")) << "beside the twilight times";
  // Once, the horizon the times are for: Greenwich's 46 m, whose horizon
  // dips 0.22 deg (atan of sqrt(2 R h) / R), and the 34' of refraction.
  const std::string horizon = "from a height of 46 m, which dips 0.22 deg, with 0.57 deg of refraction";
  const size_t said = text.find(horizon);
  EXPECT_NE(said, std::string::npos) << text;
  EXPECT_EQ(text.find(horizon, said + 1), std::string::npos) << "said once";
}

// On a fresh chart Close approach is open, and says how to select the two
// objects; the chart stays.
TEST_F(ShellTest, CloseApproachWithoutAPairSaysHowToSelectIt) {
  ASSERT_TRUE(start("-t2026-12-24 22:00"));
  ASSERT_TRUE(wait_for_drawing());
  char label[MENU_LABEL_SIZE] = {};
  ASSERT_EQ(menu_item_label(chart(), label, 1264), 0);
  EXPECT_NE(label[0], '@') << "not grey: " << label;
  const double start = chart_param_double(chart(), PARAM_JD);
  messages_.clear();
  view()->ExecuteCommand(CMD_CLOSE_APPROACH, 0);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text.toStdString(), *get_text(2294));
  EXPECT_EQ(chart_param_double(chart(), PARAM_JD), start);
}

// Two objects identified in turn are the pair whose close approach the
// chart goes forward to, and stays a sky chart.
TEST_F(SunTest, TheCloseApproachOfTwoIdentifiedBodiesLiesAheadOnTheSkyChart) {
  identify(sun_point_);
  ASSERT_EQ(execute_action(chart(), 2019, "Moon"), 1);
  view()->Invalidate();
  ASSERT_TRUE(wait_for_drawing());
  double moon[2], moon_point[2];
  get_chart_centre(chart(), moon, 0);
  ASSERT_EQ(sky_to_screen(chart(), moon_point, moon), 0);
  identify(moon_point);
  ASSERT_EQ(chart_param_int(chart(), PARAM_FOUND_NUMBER), BODY_MOON);
  const double start = chart_param_double(chart(), PARAM_JD);
  view()->ExecuteCommand(CMD_CLOSE_APPROACH, 0);
  ASSERT_TRUE(wait_for_drawing());
  const double found = chart_param_double(chart(), PARAM_JD);
  // At night the pair stands below the horizon: the chart of ground says
  // why.
  double horizon[2];
  ASSERT_EQ(get_chart_centre(chart(), horizon, 2), 0);
  ASSERT_LT(horizon[1], 0.0);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text.toStdString(), *format_text(TEXT_APPROACH_BELOW_HORIZON, "%lf", -horizon[1] * angles::DEGREES_PER_RADIAN));
  // The next new moon, 7 Jan 2027 (the least separation seen from
  // Greenwich within a day of it).
  EXPECT_GT(found, start);
  EXPECT_NEAR(found, 2461413.4, 1.0);
  EXPECT_EQ(chart_param_int(chart(), PARAM_EARTH_MAP), 0);
}

// The dialogs are answered with the answers in turn, and cancelled once
// they are used up.
void answer_in_turn(std::vector<DialogAnswer>& answers) {
  set_dialog_script([&answers](const DialogRequest&) {
    if (answers.empty()) return DialogAnswer{};
    const DialogAnswer a = answers.front();
    answers.erase(answers.begin());
    return a;
  });
}

// An object found by name is the one "More about the object" then tells
// of, not the one identified before it.
TEST_F(ShellTest, MoreAboutTheObjectAfterAFindTellsOfTheObjectFound) {
  ASSERT_TRUE(start("-t2026-12-24 22:00"));
  ASSERT_TRUE(wait_for_drawing());
  std::vector<DialogAnswer> answers;
  answer_in_turn(answers);
  set_help_window_hook([](HelpWindow&) {});
  // Something identified first: the object nearest the chart's centre.
  double centre[2];
  get_chart_centre(chart(), centre, 0);
  char text[OBJECT_INFO_SIZE] = "";
  get_object_info_at_point(chart(), centre, 1, text, 0);
  ASSERT_GT(chart_param_int(chart(), PARAM_FOUND_TYPE), 0);
  view()->ExecuteCommand(CMD_OBJECT_MORE, 0);
  const std::string before = read_work("remarks.txt");
  ASSERT_EQ(before.find("HIP 65378"), std::string::npos);

  answers = {dialog_testing::typed("Mizar")};
  view()->ExecuteCommand(CMD_FIND_BY_NAME, 0);
  ASSERT_TRUE(wait_for_drawing());
  view()->ExecuteCommand(CMD_OBJECT_MORE, 0);
  const std::string after = read_work("remarks.txt");
  EXPECT_NE(after.find("HIP 65378"), std::string::npos) << "Mizar's Hipparcos number:\n" << after.substr(0, 400);

  // A satellite that the element file in use does not hold is not found,
  // and the message names that file.
  messages_.clear();
  answers = {dialog_testing::typed("ISS")};
  view()->ExecuteCommand(CMD_FIND_BY_NAME, 0);
  ASSERT_EQ(messages_.size(), 1u);
  const std::string said = messages_[0].text.toStdString();
  EXPECT_NE(said.find("\"ISS\""), std::string::npos) << said;
  EXPECT_NE(said.find("bright.tle"), std::string::npos) << said;
  set_dialog_script({});
  set_help_window_hook({});
}

}  // namespace
namespace {

// The declination (degrees) of a listed position written as the listings
// write it: a hemisphere letter (or a sign) and whole degrees first.
double listed_dec(const std::string& line, size_t column) {
  const char hemisphere = line[column];
  const double degrees = std::atof(line.c_str() + column + 1);
  return hemisphere == 'S' || hemisphere == '-' ? -degrees : degrees;
}

// The chart of the site shows its ground, which hides what is below the
// horizon: none of the three listings of the chart's objects lists what
// the ground hides.  From Greenwich (51.5 degrees north) nothing south of
// -38.5 ever rises; with the whole sky of the zenith on the chart, the
// listings held 57, 37 and 57 of those (the Magellanic Clouds, Carina,
// Crux) before.
TEST_F(ShellTest, TheListingsOfTheChartLeaveOutWhatItsGroundHides) {
  ASSERT_TRUE(start("-t2026-12-24 22:00"));
  ASSERT_TRUE(wait_for_drawing());
  constexpr double kNeverRises = -38.6;
  const struct {
    const char* listing;
    int id;
    const char* text;
  } cases[] = {{"Object list by magnitude", CMD_OBJECTS_BY_MAGNITUDE, ""},
               {"Object list (stars to 3.0)", CMD_OBJECT_LIST, "3"},
               {"Objects on the chart", CMD_OBJECTS_ON_CHART, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.listing);
    ASSERT_EQ(execute_action(chart(), c.id, c.text), 0);
    const std::vector<std::string> lines = lines_of(read_work("remarks.txt"));
    ASSERT_GT(lines.size(), 20u);
    int listed = 0, hidden = 0;
    const std::string& heading = lines[0];
    for (size_t k = 1; k < lines.size(); ++k) {
      const std::string& line = lines[k];
      double dec = 0.0;
      if (c.id == CMD_OBJECTS_ON_CHART) {
        double ra = 0.0;
        if (std::sscanf(line.c_str(), "%lf %lf", &ra, &dec) != 2) continue;
      } else {
        const size_t column = heading.find("Dec");
        ASSERT_NE(column, std::string::npos) << heading;
        if (line.size() <= column) continue;
        dec = listed_dec(line, column);
      }
      ++listed;
      if (dec < kNeverRises) {
        ++hidden;
        ADD_FAILURE() << "below the horizon: " << line;
      }
    }
    EXPECT_GT(listed, 20);
    EXPECT_EQ(hidden, 0);
  }
}

}  // namespace

namespace {

// The information window after a find shows the text of the object found,
// the one last identified, not the text written for the object identified
// before it; a text written since the find (an almanac) is then shown as
// it stands.
TEST_F(ShellTest, TheInformationWindowAfterAFindShowsTheObjectFound) {
  ASSERT_TRUE(start("-t2026-12-24 22:00"));
  ASSERT_TRUE(wait_for_drawing());
  std::vector<DialogAnswer> answers;
  answer_in_turn(answers);
  std::vector<std::string> pages;
  set_help_window_hook([&](HelpWindow&) { pages.push_back(read_work("temphelp.txt")); });
  double centre[2];
  get_chart_centre(chart(), centre, 0);
  char text[OBJECT_INFO_SIZE] = "";
  get_object_info_at_point(chart(), centre, 1, text, 0);
  view()->ExecuteCommand(CMD_OBJECT_MORE, 0);
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].find("HIP 65378"), std::string::npos);

  // A star, then a comet, each found by name after the object before it
  // was identified (the comet after the star, whose text was written by
  // the window itself).
  const struct {
    const char* name;
    const char* in_text;
  } kFinds[] = {{"Mizar", "HIP 65378"}, {"16P/Brooks 2", "Brooks"}};
  for (const auto& find : kFinds) {
    SCOPED_TRACE(find.name);
    answers = {dialog_testing::typed(find.name)};
    view()->ExecuteCommand(CMD_FIND_BY_NAME, 0);
    ASSERT_TRUE(wait_for_drawing());
    const size_t shown = pages.size();
    view()->ExecuteCommand(CMD_INFORMATION_WINDOW, 0);
    ASSERT_EQ(pages.size(), shown + 1);
    EXPECT_NE(pages.back().find(find.in_text), std::string::npos) << pages.back().substr(0, 400);
    EXPECT_NE(pages.back(), pages[shown - 1]);
  }

  answers = {dialog_testing::typed("2")};
  view()->ExecuteCommand(CMD_ALMANAC_SUN_MOON, 0);
  const std::string almanac = pages.back();
  view()->ExecuteCommand(CMD_INFORMATION_WINDOW, 0);
  EXPECT_EQ(pages.back(), almanac);
  EXPECT_EQ(almanac.find("Brooks"), std::string::npos);
  set_dialog_script({});
  set_help_window_hook({});
}

}  // namespace

// The object list with a limit: the objects' lines under a heading of their
// columns and the stars' under theirs, in the fixed font of the information
// window, so that every object's position stands under its column.
TEST_F(ShellTest, TheObjectListHasHeadingsOverItsAlignedColumns) {
  ASSERT_TRUE(start("-t2026-12-24 22:00"));
  ASSERT_TRUE(wait_for_drawing());
  ASSERT_EQ(execute_action(chart(), 2019, "IC 5070"), 1);
  view()->Invalidate();
  ASSERT_TRUE(wait_for_drawing());
  ASSERT_EQ(execute_action(chart(), CMD_OBJECT_LIST, "12"), 0);
  const std::vector<std::string> lines = lines_of(read_work("remarks.txt"));
  ASSERT_GT(lines.size(), 20u);
  const std::string& heading = lines[0];
  ASSERT_EQ(heading.substr(0, 1), "!") << "the fixed font";
  EXPECT_EQ(heading.find("Object"), 1u);
  const size_t ra = heading.find("R.A."), dec = heading.find("Dec.");
  EXPECT_EQ(ra, size_t(LISTING_NAME_WIDTH + 1));
  size_t k = 1;
  bool pelican = false;
  for (; k < lines.size() && !lines[k].empty(); ++k) {
    const std::string& line = lines[k];
    SCOPED_TRACE(line);
    pelican = pelican || line.starts_with("IC 5070 ");
    ASSERT_GT(line.size(), dec);
    EXPECT_EQ(line[ra - 1], ' ') << "the name's field ends a blank before R.A.";
    EXPECT_EQ(line[ra + 2], 'h') << "the hours under R.A.";
    EXPECT_NE(std::string("NS+-").find(line[dec]), std::string::npos);
    EXPECT_EQ(line.find('!'), std::string::npos) << "no second font change";
  }
  EXPECT_TRUE(pelican);
  // Then the stars, under their own heading, none among the objects.
  ASSERT_LT(k + 1, lines.size());
  EXPECT_EQ(lines[k + 1].find("Reg."), 0u) << lines[k + 1];
  for (++k, ++k; k < lines.size(); ++k) EXPECT_EQ(lines[k].find("IC "), std::string::npos) << lines[k];
}
