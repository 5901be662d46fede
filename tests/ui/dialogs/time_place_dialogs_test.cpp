// The time and place dialogs and the animation panel, opened the way the
// program opens them and answered by a script; the chart's parameters
// afterwards.
#include <gtest/gtest.h>

#include <QPushButton>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "engine/text/language_texts.h"
#include "engine/text/text_ids.h"
#include "engine/chart/layer_tables.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/pipeline/layer_driver.h"
#include "tests/ui/scripted_dialogs.h"
#include "engine/text/object_names.h"
#include "ui/commands/dispatcher.h"
#include "ui/dialogs/time_place_dialogs.h"

namespace {

using namespace dialog_testing;
using Asked = std::vector<DialogRequest>;
using Messages = std::vector<shell_testing::Message>;

// The chart keeps its angles in radians, while the dialogs show and take degrees; the expected
// values below are written in degrees and multiplied by this.
constexpr double kDegree = std::numbers::pi / 180.0;
constexpr double kArcsecond = kDegree / 3600.0;
// 15 December 2024, 12:00 UT (the JD of that noon).
constexpr double kDecember15 = 2460660.0;

// One row of a table test. prepare brings the chart to a known state, open starts the dialog while
// the answers are used up in order, and check then looks at the recorded requests, the messages
// and the chart.
struct Opening {
  const char* name;
  // Rows run one after another on the same chart and nothing is reset between them, so a row has
  // to set whatever parameters its check depends on.
  std::function<void(int h)> prepare;
  std::vector<DialogAnswer> answers;
  std::function<void(int h)> open;
  std::function<void(int h, const Asked& asked, const Messages& messages)> check;
};

// Adds a loop that plays a table of openings to the scripted dialogs, and undoes what a test
// changed in the global dispatch table.
class TimePlaceDialogsTest : public ScriptedDialogTest {
 protected:
  // Each opening in turn on the document's chart.
  void run_openings(const std::vector<Opening>& openings) {
    const int h = chart();
    for (const Opening& o : openings) {
      // The rows fail at the same source lines, so the trace is what tells which of them went
      // wrong.
      SCOPED_TRACE(o.name);
      o.prepare(h);
      // The value is the number of answers left over. Zero also proves that the dialogs the script
      // counts on really came up, since the answer for one that never opened would remain.
      EXPECT_EQ(run_with(o.answers, [&] { o.open(h); }), 0u) << "every answer used";
      o.check(h, asked_, messages_);
    }
  }
  void TearDown() override {
    // PlaceAndDirection replaces an entry of this global table. Putting it back here, and not at
    // the end of that test, also covers an ASSERT that leaves the test early; it comes before the
    // base class's own clearing up.
    DISPATCH = ENGINE_DISPATCH_SERVICES;
    ScriptedDialogTest::TearDown();
  }
};

// Ids and texts of the site commands, in the order they were run. The recorder that fills it
// captures nothing, so the list has to live outside the test.
std::vector<std::pair<int, std::string>> site_actions;

// The place look-up while a test knows one place: Greenwich.
decltype(CatalogueServiceTable::find_place_by_name) real_find_place = nullptr;
// Gives degrees, with west counted as positive: 0.125 here must arrive as -0.125 degrees in
// PARAM_SITE_LONGITUDE, where west is negative. For another name it returns -1 and leaves both
// outputs untouched.
int find_greenwich(const char* text, double* lat, double* lon, int) {
  if (std::strcmp(text, "Greenwich") != 0) return -1;
  *lat = 51.5;
  *lon = 0.125;
  return 1;
}

void open_time(int h) { OpenTimeDialog(h, nullptr); }

// The JD is in UT, the zone in hours, and calendar is 0 for Gregorian and 1 for Julian. All three
// are written each time because earlier rows leave a Julian flag or a zone behind on the shared
// chart.
void set_time(int h, double jd, double zone = 0.0, int calendar = 0) {
  set_chart_param_double(h, PARAM_JD, jd);
  set_chart_param_double(h, PARAM_TIME_ZONE, zone);
  set_chart_param_int(h, PARAM_JULIAN_FLAG, calendar);
}

TEST_F(TimePlaceDialogsTest, DateAndTime) {
  ASSERT_TRUE(started());
  const std::vector<Opening> openings = {
      {"December + month gives January of the next year",
       [](int h) { set_time(h, kDecember15); },
       {ok({}, {189})},
       open_time,
       [](int h, const Asked& asked, const Messages&) {
         // A request records the dialog as it opened, before the script's presses. These texts
         // therefore still show December, although the chart checked at the end has already moved
         // on to January.
         const DialogRequest& shown = asked.at(0);
         EXPECT_EQ(shown.dialog, "@TimeDlg");
         EXPECT_EQ(shown.prompt, "Date and time");
         EXPECT_EQ(field_of(shown, 312)->text, "15 December");
         EXPECT_EQ(field_of(shown, 308)->text, "2024");
         EXPECT_EQ(field_of(shown, 309)->text, "12");
         EXPECT_EQ(field_of(shown, 300)->text, "Su");
         EXPECT_EQ(field_of(shown, 280)->text, "JD 2460660.00000");
         EXPECT_EQ(field_of(shown, 281)->text, "Gregorian calendar");
         EXPECT_EQ(field_of(shown, 279)->text, "Zone: 0");
         // The grid starts on the Sunday of the week of 30 November (a
         // Saturday): 24 November; 1 December 2024, a Sunday, starts the
         // second row and 4 January 2025 ends the grid.
         EXPECT_EQ(field_of(shown, 217)->text, "24");
         // The cells are the controls 217 to 258, seven to a row. A one-digit day is padded with a
         // blank and the chosen day stands in brackets: 15 December is 21 days after 24 November,
         // hence 217 + 21.
         EXPECT_EQ(field_of(shown, 217 + 7)->text, " 1");
         EXPECT_EQ(field_of(shown, 217 + 21)->text, "[15]");
         EXPECT_EQ(field_of(shown, 217 + 41)->text, " 4");
         // The day and the hour stay and only the month moves on; from 15 December to 15 January
         // is 31 days.
         EXPECT_DOUBLE_EQ(chart_param_double(h, PARAM_JD), kDecember15 + 31.0);
       }},
      {"January - month gives December of the year before",
       [](int h) { set_time(h, kDecember15 + 31.0); },
       {ok({}, {202})},
       open_time,
       [](int h, const Asked&, const Messages&) { EXPECT_DOUBLE_EQ(chart_param_double(h, PARAM_JD), kDecember15); }},
      {"+ on the hour tens carries into the next day",
       [](int h) { set_time(h, kDecember15 + 8.0 / 24.0); },
       {ok({}, {194, 212})},
       open_time,
       [](int h, const Asked&, const Messages&) {
         // 20:00 + 10 h - 1 s = 05:59:59 on the 16th.
         EXPECT_NEAR(chart_param_double(h, PARAM_JD), kDecember15 + 18.0 / 24.0 - 1.0 / 86400.0, 1e-8);
       }},
      {"the other calendar keeps the written date",
       [](int h) { set_time(h, kDecember15); },
       {ok({}, {281})},
       open_time,
       [](int h, const Asked&, const Messages&) {
         // The written date is kept and read in the Julian calendar, which runs 13 days behind the
         // Gregorian one in 2024, so the same words name a moment 13 days later.
         EXPECT_DOUBLE_EQ(chart_param_double(h, PARAM_JD), kDecember15 + 13.0) << "Julian 15 December 2024";
         EXPECT_EQ(chart_param_int(h, PARAM_JULIAN_FLAG), 1);
       }},
      {"a calendar cell, the time typed and a month",
       [](int h) { set_time(h, kDecember15, 2.0); },
       {ok({}, {217 + 23, 309, 267}), typed("7:30:15")},
       open_time,
       [](int h, const Asked& asked, const Messages&) {
         // 15 December 14:00 zone time; the cell two days on; 07:30:15 on
         // 17 January 2024 zone time, 05:30:15 UT.
         EXPECT_EQ(asked.at(1).prompt, "Time (h:m:s):");
         // Cell 217 + 23 is two after the bracketed 15th, so the day becomes 17 December. Going to
         // January takes off 335 days, day 352 of the leap year less day 17. The rest is noon less
         // 05:30:15 UT, that is 6 h 29 min 45 s.
         EXPECT_NEAR(chart_param_double(h, PARAM_JD),
                     kDecember15 + 2.0 - 335.0 - (6.0 * 3600 + 29 * 60 + 45) / 86400.0, 1e-8);
         EXPECT_DOUBLE_EQ(chart_param_double(h, PARAM_TIME_ZONE), 2.0);
       }},
      {"a JD typed; a cancelled entry changes nothing",
       [](int h) { set_time(h, kDecember15); },
       {ok({}, {280, 308}), typed("2451545.25"), cancel()},
       open_time,
       [](int h, const Asked&, const Messages&) { EXPECT_DOUBLE_EQ(chart_param_double(h, PARAM_JD), 2451545.25); }},
      {"a field typed out of its range is refused by name and changes nothing",
       [](int h) { set_time(h, kDecember15); },
       {ok({}, {309, 309, 310, 311, 280, 308, 309}), typed("25:99"), typed("abc"), typed("75"), typed("60"),
        typed("1e300"), typed("2000000000"), typed("13:30")},
       open_time,
       [](int h, const Asked&, const Messages& messages) {
         // The texts are compared as one list, so their order counts too. Seven fields are pressed
         // and seven texts typed; the first six are refused, one message each, and the seventh is
         // taken without one.
         std::vector<std::string> said;
         for (const auto& m : messages) said.push_back(m.text.toStdString());
         const std::vector<std::string> expected = {
             *get_text(TEXT_DATE_HOUR_RANGE),   *get_text(TEXT_DATE_NOT_UNDERSTOOD), *get_text(TEXT_DATE_MINUTE_RANGE),
             *get_text(TEXT_DATE_SECOND_RANGE), *get_text(TEXT_DATE_YEAR_RANGE),     *get_text(TEXT_DATE_YEAR_RANGE)};
         EXPECT_EQ(said, expected);
         // 13:30 is an hour and a half after the noon the row started from, with the zone at 0. A
         // part of a refused entry that had been kept, such as the 75 minutes, would show up here.
         EXPECT_NEAR(chart_param_double(h, PARAM_JD), kDecember15 + 1.5 / 24.0, 1e-8) << "only the last time typed";
       }},
      {"Cancel keeps the time",
       [](int h) { set_time(h, kDecember15); },
       {cancel({}, {187, 281})},
       open_time,
       [](int h, const Asked&, const Messages&) {
         EXPECT_DOUBLE_EQ(chart_param_double(h, PARAM_JD), kDecember15);
         EXPECT_EQ(chart_param_int(h, PARAM_JULIAN_FLAG), 0);
       }},
      {"a zone line with a name, then one that asks for the zone",
       [](int h) {
         set_time(h, kDecember15);
         // The first line is the number of entries. The second entry has no name before its
         // description, and picking it brings up a prompt for the zone. The stream is a temporary,
         // so the file is written and closed before the dialog opens.
         std::ofstream("timezone.nam") << "2\r\n-5.0  EST        Eastern time\r\n 9.5             (type it)\r\n";
       },
       {ok({}, {279, 279}),
        [] {
          // A plain ok() picks no line, so the selection is set by hand; it counts from 0, which
          // makes this the EST line.
          DialogAnswer a = ok();
          a.selection = 0;
          return a;
        }(),
        [] {
          DialogAnswer a = ok();
          a.selection = 1;
          return a;
        }(),
        typed("3")},
       open_time,
       [](int h, const Asked& asked, const Messages&) {
         // Request 0 is the time dialog itself; the list opened from its zone line follows as
         // request 1.
         EXPECT_EQ(asked.at(1).prompt, "Time zone");
         EXPECT_DOUBLE_EQ(chart_param_double(h, PARAM_TIME_ZONE), 3.0) << "typed, not the line's 9.5";
         EXPECT_EQ(std::string(static_cast<const char*>(chart_param_ptr(h, PARAM_ZONE_NAME))), "")
             << "the name of the first line cleared";
         EXPECT_DOUBLE_EQ(chart_param_double(h, PARAM_JD), kDecember15) << "the zone moves the shown time only";
       }},
  };
  run_openings(openings);
}

// Element k of the chart's centre in radians, 0 for the longitude or azimuth and 1 for the
// latitude or altitude. The tests below use frame 2 for the horizon and frame 3 for the ecliptic.
double centre(int h, int frame, int k) {
  double p[2] = {0.0, 0.0};
  get_chart_centre(h, p, frame);
  return p[k];
}

TEST_F(TimePlaceDialogsTest, PlaceAndDirection) {
  ASSERT_TRUE(started());
  // Builds the open step of a row from a command number. The chart handle it is given goes unused,
  // because the command is sent to the view.
  auto by_command = [this](int command) { return [this, command](int) { view()->ExecuteCommand(command, 0); }; };
  // The starting point of the site rows: W 71, N 42, on the surface of body 3, the Earth. East is
  // positive, so the western longitude is written with a minus.
  auto site = [](int h) {
    set_chart_param_double(h, PARAM_SITE_LONGITUDE, -71.0 * kDegree);
    set_chart_param_double(h, PARAM_SITE_LATITUDE, 42.0 * kDegree);
    set_chart_param_int(h, PARAM_GEOCENTRIC, 0);
    set_home_body(h, 3);
  };
  // The site commands the dialog hands its texts to.
  site_actions.clear();
  // Records the six site commands and then passes every command on to the real function, so the
  // chart still changes and the checks can look at both.
  DISPATCH.execute_action = [](int h, int id, const char* text) {
    if (id == 101 || id == 102 || id == 103 || (id >= 2157 && id <= 2159)) site_actions.emplace_back(id, text);
    return execute_action(h, id, text);
  };
  // Riding a satellite, geocentric, with Greenwich the one place known.
  auto rider = [site](int h) {
    site(h);
    std::strcpy(static_cast<char*>(chart_param_ptr(h, PARAM_HOME_OBJECT_NAME)), "sISS");
    set_chart_param_int(h, PARAM_GEOCENTRIC, 1);
    real_find_place = CATALOGUE_SERVICES.find_place_by_name;
    CATALOGUE_SERVICES.find_place_by_name = find_greenwich;
  };
  const std::vector<Opening> openings = {
      {"site: OK with a new place and humidity",
       site,
       {ok({entry(471, "E 10 30"), entry(472, "S 33 52"), entry(474, "65"), value(501, 1)})},
       by_command(2156),
       [](int h, const Asked& asked, const Messages&) {
         const DialogRequest& shown = asked.at(0);
         EXPECT_EQ(shown.prompt, "Observing site");
         // The value of list 313 is the body's number, and its items are in the same order, so
         // item 3 carries the name of body 3.
         EXPECT_EQ(field_of(shown, 313)->value, 3) << "the Earth";
         EXPECT_EQ(field_of(shown, 313)->items.at(3), get_solar_body_name(3));
         // The dialog showed the old site; its commands set the new one.
         char label[256];
         menu_item_label(h, label, -114);
         // Shown in the shipped site format: degrees, minutes and seconds.
         EXPECT_EQ(field_of(shown, 471)->text, "W 71 00' 00.0\"");
         // The two typed numbers are read as degrees and minutes; the label adds the seconds.
         EXPECT_STREQ(label, "E 10 30' 00.0\"");
         EXPECT_EQ(field_of(shown, 351)->text, "Longitude");
         // The engine reads the six texts through its site commands.
         char height[256];
         // No height was typed, so the text handed to command 103 is the one the dialog already
         // held. It is taken from the chart's own label instead of being written out here.
         menu_item_label(h, height, -116);
         // The recorder is emptied once, before the table runs. This count therefore holds only
         // while no earlier row presses OK in the site dialog.
         ASSERT_EQ(site_actions.size(), 6u);
         const std::pair<int, std::string> expected[6] = {{101, "E 10 30"},
                                                          {102, "S 33 52"},
                                                          {103, height},
                                                          {2157, "65"},
                                                          {2158, field_of(shown, 475)->text},
                                                          {2159, field_of(shown, 476)->text}};
         for (int k = 0; k < 6; ++k) EXPECT_EQ(site_actions[k], expected[k]) << k;
         EXPECT_EQ(chart_param_int(h, PARAM_GEOCENTRIC), 1);
         EXPECT_EQ(chart_param_int(h, PARAM_HOME_BODY), 3);
       }},
      {"site: another body; the minor body stood on is forgotten",
       [site](int h) {
         site(h);
         // The name goes straight into the chart's own buffer. Choosing another body in the dialog
         // has to empty it, or the chart would hold two different places to stand on.
         std::strcpy(static_cast<char*>(chart_param_ptr(h, PARAM_HOME_OBJECT_NAME)), "A(433) Eros");
         execute_action(h, 2158, "12.5");
         execute_action(h, 2159, "750.06m");
       },
       {ok({value(313, 4)})},
       by_command(2156),
       [](int h, const Asked& asked, const Messages&) {
         // The fields show the values alone, though the labels' texts hold
         // a ':' of their own ("(F after it: Fahrenheit):"), and OK keeps them.
         EXPECT_EQ(field_of(asked.at(0), 475)->text, "12.5C");
         EXPECT_EQ(field_of(asked.at(0), 476)->text, "750.06mm Hg");
         EXPECT_NEAR(chart_param_double(h, PARAM_TEMPERATURE), 12.5, 1e-9);
         // 750.06 mm Hg is one bar to within the tolerance, and the parameter counts in bars. OK
         // sent the shown text back through the command, so the value has survived being shown and
         // read again.
         EXPECT_NEAR(chart_param_double(h, PARAM_PRESSURE), 1.0, 1e-5);
         EXPECT_EQ(chart_param_int(h, PARAM_HOME_BODY), 4);
         EXPECT_STREQ(static_cast<const char*>(chart_param_ptr(h, PARAM_HOME_OBJECT_NAME)), "");
       }},
      {"site: a latitude without a number, then no hemisphere letter, are refused",
       site,
       {ok({entry(472, "N x")}), ok({entry(472, "42")}), cancel()},
       by_command(2156),
       [](int h, const Asked& asked, const Messages& messages) {
         // A refused OK brings the dialog up again and uses the next answer: two refusals and the
         // closing Cancel make three requests.
         EXPECT_EQ(asked.size(), 3u) << "the dialog stays open";
         ASSERT_EQ(messages.size(), 2u);
         EXPECT_EQ(messages[0].text.toStdString(), "Not a valid latitude.");
         EXPECT_EQ(messages[1].text.toStdString(),
                   "Please begin with a hemisphere letter (N, S, E or W), as in E 2 20 or N 48 51' 30\".");
         EXPECT_NEAR(chart_param_double(h, PARAM_SITE_LATITUDE), 42.0 * kDegree, 1e-12);
       }},
      {"site: a place that is not found",
       site,
       {cancel({}, {327}), typed("Nowhere")},
       by_command(2156),
       [](int h, const Asked&, const Messages& messages) {
         ASSERT_EQ(messages.size(), 1u);
         EXPECT_EQ(messages[0].text.toStdString(), "No such place was found.");
         EXPECT_NEAR(chart_param_double(h, PARAM_SITE_LONGITUDE), -71.0 * kDegree, 1e-12);
       }},
      {"site: a place looked up puts a rider down on the Earth, even when the dialog is cancelled",
       rider,
       {cancel({}, {327}), typed("Greenwich")},
       by_command(2156),
       [](int h, const Asked&, const Messages& messages) {
         // Put back before the first check, so that the real look-up returns whatever the checks
         // find.
         CATALOGUE_SERVICES.find_place_by_name = real_find_place;
         EXPECT_TRUE(messages.empty());
         EXPECT_STREQ(static_cast<const char*>(chart_param_ptr(h, PARAM_HOME_OBJECT_NAME)), "");
         // Cancel came after the look-up, yet the rider's geocentric flag is gone: a place that
         // was found is stored at once and does not wait for OK.
         EXPECT_EQ(chart_param_int(h, PARAM_GEOCENTRIC), 0);
         EXPECT_EQ(chart_param_int(h, PARAM_HOME_BODY), 3);
         EXPECT_NEAR(chart_param_double(h, PARAM_SITE_LATITUDE), 51.5 * kDegree, 1e-12);
         EXPECT_NEAR(chart_param_double(h, PARAM_SITE_LONGITUDE), -0.125 * kDegree, 1e-12);
       }},
      {"site: after a place looked up, OK keeps the observer off the Earth's centre",
       rider,
       {ok({}, {327}), typed("Greenwich")},
       by_command(2156),
       [](int h, const Asked& asked, const Messages&) {
         CATALOGUE_SERVICES.find_place_by_name = real_find_place;
         EXPECT_EQ(field_of(asked.at(0), 501)->value, 1) << "shown geocentric at first";
         // The box was ticked when the dialog opened. The look-up has to clear it in the dialog as
         // well, or OK would write the old tick back and put the observer at the Earth's centre
         // again.
         EXPECT_EQ(chart_param_int(h, PARAM_GEOCENTRIC), 0);
         EXPECT_STREQ(static_cast<const char*>(chart_param_ptr(h, PARAM_HOME_OBJECT_NAME)), "");
       }},
      {"view direction: nadir",
       site,
       {ok({}, {122})},
       by_command(31),
       [](int h, const Asked& asked, const Messages&) {
         EXPECT_EQ(asked.at(0).dialog, "@HorizDlg");
         EXPECT_EQ(field_of(asked.at(0), 113)->text, "&North");
         EXPECT_EQ(field_of(asked.at(0), 122)->text, "Na&dir");
         EXPECT_EQ(field_of(asked.at(0), 116)->text, "South-e&ast");
         // A quarter turn down is -1.5707963268, and one arcsecond is 0.0000048481. The tolerance
         // is far smaller than the arcsecond, so a centre exactly at the nadir fails.
         EXPECT_NEAR(centre(h, 2, 1), -1.5707914786580854, 1e-9) << "an arcsecond above the nadir";
         EXPECT_GT(centre(h, 2, 1), -std::numbers::pi / 2.0);
       }},
      {"view direction: east",
       [](int h) { set_chart_param_double(h, PARAM_PROJECTION_SCALE, 2.0 * chart_param_int(h, PARAM_HEIGHT)); },
       {ok({}, {115})},
       by_command(31),
       [](int h, const Asked&, const Messages&) {
         EXPECT_NEAR(centre(h, 2, 0), std::numbers::pi / 2.0 + kArcsecond, 1e-9);
         // prepare set the scale to twice the chart's height, so 0.4 of the height comes to 0.4 /
         // 2 = 0.2 radians above the horizon.
         EXPECT_NEAR(centre(h, 2, 1), 0.2, 1e-9) << "0.4 of the chart's height";
       }},
      {"ecliptic position: OK with new values",
       [](int h) {
         const double p[2] = {100.0 * kDegree, 20.0 * kDegree};
         set_chart_centre(h, p, 3);
       },
       {ok({entry(122, "120.5"), entry(121, "-10.25")})},
       by_command(2029),
       [](int h, const Asked& asked, const Messages&) {
         EXPECT_EQ(asked.at(0).prompt, "Ecliptic position ...");
         EXPECT_EQ(field_of(asked.at(0), 124)->text, "Latitude (deg):");
         EXPECT_EQ(field_of(asked.at(0), 122)->text, "100") << "three decimals at most";
         // Control 122 belongs to element 0 and 121 to element 1, so the two fields are numbered
         // the other way round from the coordinates.
         EXPECT_NEAR(centre(h, 3, 0), 120.5 * kDegree, 1e-9);
         EXPECT_NEAR(centre(h, 3, 1), -10.25 * kDegree, 1e-9);
       }},
      {"horizon position with the other azimuth convention; not a number refused",
       [](int h) {
         set_chart_param_int(h, PARAM_AZIMUTH_CONVENTION, 1);
         const double p[2] = {10.0 * kDegree, 30.0 * kDegree};
         set_chart_centre(h, p, 2);
       },
       {ok({entry(121, "high")}), ok({entry(122, "190"), entry(121, "45")})},
       by_command(2007),
       [](int h, const Asked& asked, const Messages& messages) {
         EXPECT_EQ(field_of(asked.at(0), 122)->text, "190") << "10 degrees less 180, plus 360";
         EXPECT_EQ(field_of(asked.at(0), 121)->text, "30");
         ASSERT_EQ(messages.size(), 1u);
         EXPECT_EQ(messages[0].text.toStdString(), "Altitude (deg) takes a number from -90 to 90; \"high\" is not one.");
         // The typed 190 is turned back into 10 degrees. std::remainder brings the difference into
         // half a turn either way, so an azimuth stored a whole turn off still counts as equal.
         EXPECT_NEAR(std::remainder(centre(h, 2, 0) - 10.0 * kDegree, 2.0 * std::numbers::pi), 0.0, 1e-9);
         EXPECT_NEAR(centre(h, 2, 1), 45.0 * kDegree, 1e-9);
         // No other row sets the convention, so it is put back here for whatever uses this chart
         // next.
         set_chart_param_int(h, PARAM_AZIMUTH_CONVENTION, 0);
       }},
  };
  run_openings(openings);
}

TEST_F(TimePlaceDialogsTest, RaDecEntry) {
  ASSERT_TRUE(started());
  struct Case {
    const char* name;
    std::vector<DialogAnswer> answers;
    const char* message;  // the first refusal, if any
    bool accepted;
    // The expected RA is in hours even where the script types degrees: 187.5 / 15 = 12.5. Rows
    // that are refused leave these at zero and they are not read.
    double ra_hours, dec_degrees, year;
    char kind;
  };
  const std::vector<Case> cases = {
      {"hours and degrees",
       {ok({entry(220, "12h30m"), entry(102, "-20d30'"), entry(103, "b1950")})},
       nullptr,
       true,
       12.5,
       -20.5,
       1950.0,
       'B'},
      {"an RA in degrees is divided by 15",
       {ok({entry(220, "187.5d"), entry(102, "10"), entry(103, "J2000")})},
       nullptr,
       true,
       12.5,
       10.0,
       2000.0,
       'J'},
      {"an epoch without its letter",
       {ok({entry(220, "1 2 3"), entry(102, "4"), entry(103, "2000")}), cancel()},
       "Not a valid epoch!",
       false,
       0,
       0,
       0,
       0},
      {"not an RA",
       {ok({entry(220, "noon"), entry(102, "4"), entry(103, "J2000")}), cancel()},
       "Not a valid RA!",
       false,
       0,
       0,
       0,
       0},
      {"not a declination",
       {ok({entry(220, "1"), entry(102, "up"), entry(103, "J2000")}), cancel()},
       "Not a valid declination!",
       false,
       0,
       0,
       0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EquatorialPositionDialog dialog;
    // IDOK is 1 and IDCANCEL is 2, so 0 cannot pass for either of them.
    int result = 0;
    EXPECT_EQ(run_with(c.answers, [&] { result = dialog.run(); }), 0u);
    EXPECT_EQ(asked_.at(0).dialog, "@RADecDlg");
    EXPECT_EQ(result, c.accepted ? IDOK : IDCANCEL);
    if (c.message) {
      ASSERT_FALSE(messages_.empty());
      EXPECT_EQ(messages_[0].text.toStdString(), c.message);
    }
    if (!c.accepted) continue;
    // The dialog gives the RA turned round, as 360 degrees less the angle, in radians: 12h30m is
    // 187.5 degrees and comes out as 172.5.
    EXPECT_NEAR(dialog.ra, (360.0 - 15.0 * c.ra_hours) * kDegree, 1e-12);
    EXPECT_NEAR(dialog.dec, c.dec_degrees * kDegree, 1e-12);
    EXPECT_EQ(dialog.epoch_year, c.year);
    // The letter comes back as a capital, although the first case types a small b.
    EXPECT_EQ(dialog.epoch_kind, c.kind);
  }
}

TEST_F(TimePlaceDialogsTest, AnimationPanel) {
  ASSERT_TRUE(started());
  const int h = chart();
  // -2 is the value behind radio 553. It is set before the panel opens, so the check further down
  // shows that the panel took its radio from the chart.
  set_chart_param_int(h, PARAM_FOLLOW_OBJECT, -2);
  shell_testing::CommandCatcher posted;
  frame()->installEventFilter(&posted);
  view()->ExecuteCommand(2503, 0);
  auto* panel = dynamic_cast<TimeStepDialog*>(TimeStepPanel);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->windowTitle().toStdString(), "Time-step panel") << "titled by its item";
  // The time step is filled in by a command that runs through the event loop, so the text is
  // waited for and not read at once.
  EXPECT_TRUE(wait_until([&] { return !panel->text(187).empty(); })) << "2001 shows the time step";
  EXPECT_TRUE(panel->check(553)) << "following the horizon";
  auto* picture = qobject_cast<QPushButton*>(panel->control(296));
  ASSERT_NE(picture, nullptr);
  EXPECT_FALSE(picture->icon().isNull()) << "RRU from the bitmap pack";
  EXPECT_TRUE(panel->grab().save(QString(ZORVA_PICTURE_DIR) + "/dialog_TimeStepDlg.png", "PNG"));

  // The follow radios set parameter 89; the picked object must be one that
  // moves.
  struct Case {
    int control;
    int32_t found_type, found_number, before, after;
    bool refused;
  };
  // Radio 551 stores 0 and 554 stores -3, whatever was found. Radio 552 goes by the found object:
  // number 4 of type 10000 is stored as 5, while types 10007 and 10013 give -1 and 999. Type 10002
  // changes nothing, and is refused with a message from -3 but passed over silently from 7.
  const Case cases[] = {
      {551, 0, 0, -2, 0, false},     {554, 0, 0, 0, -3, false},      {552, 10000, 4, 0, 5, false},
      {552, 10007, 0, 0, -1, false}, {552, 10013, 0, 0, 999, false}, {552, 10002, 0, -3, -3, true},
      {552, 10002, 0, 7, 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    // These presses go straight to the panel without a script, so the messages of the case before
    // have to be cleared by hand.
    messages_.clear();
    set_chart_param_int(h, PARAM_FOLLOW_OBJECT, c.before);
    set_chart_param_int(h, PARAM_FOUND_TYPE, c.found_type);
    set_chart_param_int(h, PARAM_FOUND_NUMBER, c.found_number);
    panel->command(c.control);
    EXPECT_EQ(chart_param_int(h, PARAM_FOLLOW_OBJECT), c.after);
    EXPECT_EQ(messages_.size(), c.refused ? 1u : 0u);
    if (c.refused) {
      // The press had moved the mark to 552; after the refusal it must be back on 554, the radio
      // for the -3 still stored.
      EXPECT_TRUE(panel->check(554)) << "the radio of the value kept";
    }
  }

  // The buttons post their commands to the main window with the control id.
  posted.ids.clear();
  panel->command(298);
  // Read straight after the press, because a later press overwrites it. Control 298 and closing
  // the panel both post 2504, and this value is what tells the two apart.
  EXPECT_EQ(CommandArgument, 298);
  panel->command(187);
  panel->command(501);
  panel->reject();
  EXPECT_EQ(CommandArgument, TimeStepDialog::CLOSING);
  QCoreApplication::processEvents();
  // In the order of the presses: 298 gives 2504, 187 gives 181, 501 gives 186 and reject() gives
  // 2504 again. Posted commands arrive only once the event loop has run, hence the call before.
  EXPECT_EQ(posted.ids, (std::vector<int>{2504, 181, 186, 2504}));
  frame()->removeEventFilter(&posted);
  // The closing command takes the panel away; 2503 makes a new one.
  view()->ExecuteCommand(2504, 0);
  EXPECT_EQ(TimeStepPanel, nullptr);
  QCoreApplication::processEvents();
  view()->ExecuteCommand(2503, 0);
  ASSERT_NE(TimeStepPanel, nullptr);
  EXPECT_TRUE(TimeStepPanel->isVisible());
  // The new panel was not closed by its command, so the test deletes it and clears the global
  // pointer, which would otherwise be left pointing at freed memory.
  delete TimeStepPanel;
  TimeStepPanel = nullptr;
}

}  // namespace
