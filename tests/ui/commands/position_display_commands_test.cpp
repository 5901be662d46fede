// The position, time and observer commands and the display-setting and
// menu commands of the view, run with the engine replaced by a recorder
// and every dialog answered by a script: each item of the shipped menu
// files that reaches these families, and their edge cases.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "catalogues/user/user_catalogue_layer.h"
#include "engine/chart/chart_parameters.h"
#include "engine/runtime/heap.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/files/settings.h"
#include "ephix/angles.h"
#include "tests/ui/shell_fixture.h"
#include "ui/window/posted_commands.h"
#include "ui/forms/dialog_services.h"
#include "ui/commands/dispatcher.h"
#include "engine/text/name_lists.h"
#include "ui/forms/list_picker.h"
#include "ui/dialogs/overlay_dialogs.h"
#include "ui/dialogs/time_place_dialogs.h"
#include "ui/window/window_state.h"

namespace {

using shell_testing::ShellTest;

// Runs view commands by number and compares what they asked of the engine with the calls expected.
// Captureless lambdas stand in for the dispatch and chart-parameter services; each appends a Call
// to one shared list or answers from file-scope values a test sets beforehand. The fixture
// installs them, queues scripted dialog answers and creates the view. A test then fills the values
// and answers, runs a command, and checks the calls, the dialogs asked for, the messages and
// whether a redraw is pending. Two tests first start the program on the engine's own services; one
// of them swaps the recorder in after the first drawing.
struct Call {
  std::string what;
  int a = 0, b = 0;
  std::string text;
  bool operator==(const Call&) const = default;
};
// GoogleTest prints values through this operator, so a failed comparison shows the recorded calls
// in readable form instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const Call& c) {
  return out << c.what << "(" << c.a << ", " << c.b << ", \"" << c.text << "\")";
}

// The lambdas below capture nothing, so what they record and what they answer with lives at file
// scope. A value added here also needs a line in reset_fakes, or it leaks from one test or menu
// case into the next.
std::vector<Call> calls;
int action_result = 0;
// Indexed directly by parameter id with no range check: ids 0 to 150 fit, and a larger one needs a
// longer array.
int32_t params[151] = {};
std::map<int, double> doubles;
// What get_chart_centre answers. Setting the centre fills last_centre and leaves this alone, so a
// command that reads after writing still sees the value the test chose.
double centre[2] = {0.0, 0.0};
double last_centre[2] = {0.0, 0.0};
char found_text[93] = {};
char zone_name[10] = {};
TdfDisplayOptions catalogue_options{};
int catalogue_result = 0;
TdfDisplayOptions stored_options{};
std::string stored_line;

// The chart's values as the recorder keeps them; what it does not keep
// is the engine's.
ChartParamAccess param_recorder() {
  ChartParamAccess s = ENGINE_CHART_PARAMS;
  s.get_int = [](int, int id) { return params[id]; };
  s.set_int = [](int, int id, int32_t v) -> void* {
    calls.push_back({"set", id, v, ""});
    params[id] = v;
    return &params[id];
  };
  // Records the mask, not the outcome, and returns the new value: with 3 stored and mask 1 the
  // call reads 1 and the result is 2.
  s.toggle_bits = [](int, int id, int32_t mask) {
    calls.push_back({"xor", id, mask, ""});
    return params[id] ^= mask;
  };
  // A Call holds whole numbers, so the value is recorded in rounded hundredths: a time zone of
  // -9.0 appears as -900 and a step of 1.0 as 100. The exact value stays in doubles for closer
  // checks.
  s.set_double = [](int, int id, double v) -> void* {
    calls.push_back({"set_double", id, static_cast<int>(std::lround(v * 100)), ""});
    doubles[id] = v;
    return &params[id];
  };
  // Reading an id that no test has set inserts it with 0.0, so such a parameter reads as zero.
  s.get_double = [](int, int id) { return doubles[id]; };
  // These two texts are handed out as the recorder's own buffers, so a test can fill the found
  // text before a command and read the zone name a command wrote.
  s.get_ptr = [](int h, int id) -> void* {
    if (id == PARAM_FOUND_TEXT) return found_text;
    if (id == PARAM_ZONE_NAME) return zone_name;
    return ENGINE_CHART_PARAMS.get_ptr(h, id);
  };
  return s;
}

DispatchServices recorder() {
  DispatchServices s{};
  s.execute_action = [](int, int id, const char* text) {
    // A null text is recorded as an empty one, because a std::string may not be made from a null
    // pointer.
    calls.push_back({"action", id, 0, text ? text : ""});
    return action_result;
  };
  s.get_object_position = [](int, int code, const char* text, double position[2]) {
    calls.push_back({"find", code, 0, text});
    position[0] = 1.0;
    position[1] = 0.5;
    return 0;
  };
  s.set_chart_centre = [](int, const double position[2], int frame) {
    calls.push_back({"centre", frame, 0, ""});
    last_centre[0] = position[0];
    last_centre[1] = position[1];
    return 0;
  };
  s.list_comets = [](int) { return 0; };
  s.find_object_by_number = [](CZorva7View*, int, int) { return 0; };
  s.get_chart_centre = [](int, double position[2], int frame) {
    calls.push_back({"get_centre", frame, 0, ""});
    position[0] = centre[0];
    position[1] = centre[1];
    return 0;
  };
  s.set_zoom = [](int, double level, int relative) {
    // The level is cut to a whole number for the record, so a fractional zoom cannot be told from
    // its whole part here.
    calls.push_back({"zoom", static_cast<int>(level), relative, ""});
    return 0;
  };
  s.set_home_body = [](int, int body) {
    calls.push_back({"home", body, 0, ""});
    return 0;
  };
  // The fixed index 4 is the value the follow command is expected to store in PARAM_FOLLOW_OBJECT.
  s.picked_object_index = [](int) { return 4; };
  s.draw_cursor_symbols = [](int, platform::DrawContext*, int erase) {
    calls.push_back({"cursor", erase, 0, ""});
    return 0;
  };
  s.find_in_user_catalogue = [](const std::string& line, const char* name, double position[2]) {
    // Joins the first ten characters of the catalogue line and the searched name with a bar, so
    // one text field shows both.
    calls.push_back({"find_tdf", 0, 0, line.substr(0, 10) + "|" + name});
    position[0] = 2.0;
    position[1] = 0.25;
    // The position is filled even for the name that fails, so a command that ignored the result
    // would recentre the chart and be noticed in the calls.
    return std::strcmp(name, "missing") == 0 ? -1 : 0;
  };
  s.get_user_catalogue_options = [](std::string* line, TdfDisplayOptions* options) {
    // Recorded before the line is extended below: the first twenty characters show whether the
    // command passed a blank line or the picked catalogue's record.
    calls.push_back({"get_tdf", 0, 0, line->substr(0, 20)});
    *line += "My catalogue";
    *options = catalogue_options;
    return catalogue_result;
  };
  s.set_user_catalogue_options = [](const std::string& line, const TdfDisplayOptions& options) {
    calls.push_back({"set_tdf", options.display_mode, options.mag_limit, ""});
    stored_line = line;
    stored_options = options;
    return 0;
  };
  s.set_setting = [](const char* key, const char* value) {
    calls.push_back({"setting", 0, 0, std::string(key) + "=" + value});
    return std::string(key) == "UNSAVED" ? -1 : 0;  // a settings file that cannot be written
  };
  return s;
}

// Accepts a list with the given row, counted from 0: pick(1) on the two-country list chooses the
// second country.
DialogAnswer pick(int line) { return {true, "", line, false, -1}; }
DialogAnswer typed(const std::string& text) { return {true, text, -1, false, -1}; }
DialogAnswer pressed(std::vector<int> buttons) {
  DialogAnswer a;
  a.ok = true;
  a.pressed = std::move(buttons);
  return a;
}
// With an empty field list this is OK on a dialog left as it was shown, which the tests use to
// check that unchanged values survive the round trip.
DialogAnswer ok_with(std::vector<DialogField> fields) {
  DialogAnswer a;
  a.ok = true;
  a.fields = std::move(fields);
  return a;
}
// Holds the view, the queue of scripted answers and the log of dialog requests. The services it
// replaces are globals, so TearDown must put the engine's back for whatever test runs next.
class CommandFamilyTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    reset_fakes();
    MenuFileName = DEFAULT_MENU_FILE;
    DISPATCH = recorder();
    CHART_PARAMS = param_recorder();
    // Each request takes the front answer, so answers are listed in the order the dialogs open.
    // Once the queue is empty a default answer is given, which the commands take as Cancel; a test
    // that scripts nothing therefore cancels what it opens.
    set_dialog_script([this](const DialogRequest& request) {
      asked_.push_back(request);
      // A request that carries no dialog name is logged under the current help topic, so the tests
      // can recognise plain lists and entry boxes too.
      if (asked_.back().dialog.empty() && HelpTopic) asked_.back().dialog = HelpTopic;
      if (answers_.empty()) return DialogAnswer{};
      DialogAnswer answer = answers_.front();
      answers_.erase(answers_.begin());
      return answer;
    });
    // Made last, so that anything the view asks for from here on meets the recorder and the
    // script.
    view_ = std::make_unique<CZorva7View>(nullptr);
  }
  void TearDown() override {
    // The view goes first, while the recorder and the script are still installed for anything it
    // calls as it is destroyed.
    view_.reset();
    MEM_FREE(hotkey_table);
    // The table is a global; without the null the next test would find a pointer to freed memory.
    hotkey_table = nullptr;
    delete TimeStepPanel;
    TimeStepPanel = nullptr;
    set_dialog_script({});
    DISPATCH = ENGINE_DISPATCH_SERVICES;
    CHART_PARAMS = ENGINE_CHART_PARAMS;
    CurrentUserObject = -1;
    draw_test_flags = 0;
    ListOemToAnsi = 1;
    guarded_get_text_ptr(-1);
    get_setting(nullptr);
    // With a null receiver Qt drops the posted events of all objects, so nothing queued by this
    // test is delivered during the next one.
    QCoreApplication::removePostedEvents(nullptr);
    ShellTest::TearDown();
  }
  // Called from SetUp and again before each menu case, so that values left by one command cannot
  // decide the outcome of another.
  static void reset_fakes() {
    calls.clear();
    action_result = 0;
    std::fill(std::begin(params), std::end(params), 0);
    doubles.clear();
    centre[0] = centre[1] = 0.0;
    last_centre[0] = last_centre[1] = 0.0;
    std::memset(found_text, 0, sizeof found_text);
    std::memset(zone_name, 0, sizeof zone_name);
    catalogue_options = {};
    catalogue_result = 0;
    stored_options = {};
    stored_line.clear();
  }
  // A redraw request stays pending on a view that is never drawn. A new view starts without one,
  // so a table of cases can check the redraw of each row by itself.
  void fresh_view() {
    QCoreApplication::removePostedEvents(view_.get());
    view_.reset();
    view_ = std::make_unique<CZorva7View>(nullptr);
  }
  void run(int n, int32_t argument = 0) { view_->ExecuteCommand(n, argument); }
  // Looks for text 1601 among the messages shown, with a fixed wording in its place when the text
  // cannot be had, since a null pointer may not go into the string.
  bool not_available_said() const {
    const std::string text = guarded_get_text_ptr(1601) ? guarded_get_text_ptr(1601) : "not available";
    for (const auto& m : messages_)
      if (m.text.toStdString() == text) return true;
    return false;
  }
  // The record lines of a list file: each padded to width.
  static std::string list_file(const std::vector<std::string>& records, size_t width = 100) {
    // The first line is the record count, followed by the records, with CR LF after each line.
    std::string text = std::to_string(records.size()) + "\r\n";
    for (std::string r : records) {
      // Pads but never cuts: "Messier objects" is 15 characters and gets 77 blanks at width 92,
      // while a record longer than the width keeps its length.
      r.resize(std::max(width, r.size()), ' ');
      text += r + "\r\n";
    }
    return text;
  }

  std::vector<DialogRequest> asked_;
  std::vector<DialogAnswer> answers_;
  std::unique_ptr<CZorva7View> view_;
};

// A user_obj.nam of three objects as the user-object dialog writes them:
// the RA from column 34, the Dec's sign at 48 and its value from 49.
std::string user_object_line(int k, const std::string& name, const std::string& ra, char sign, const std::string& dec) {
  char number[8];
  // The number and its blank take four columns for k up to 999, so the name starts at column 4 and
  // has 30 columns before the right ascension; the resize below cuts a longer name.
  std::snprintf(number, sizeof number, "%3d ", k);
  std::string line = number + name;
  line.resize(34, ' ');
  line += ra;
  line.resize(48, ' ');
  line += sign + dec + "   ";
  return line + "\r\n";
}
// The three objects cover the ways a declination's sign is written: plus, minus, and the letter S
// for south.
std::string user_objects() {
  return "3\r\n" + user_object_line(0, "Alpha", "12 30 00.0", '+', "45 00 00") +
         user_object_line(1, "Beta", "06 00 00.0", '-', "10 30 00") +
         user_object_line(2, "Gamma", "00 15 00.0", 'S', "05 00 00");
}

// ---------------------------------------------------------------- the menu items

// The ids of the shipped menu files whose items reach these two families.
std::set<int> family_menu_items() {
  // A set, so an id found in both menu files counts once.
  std::set<int> ids;
  for (const char* name : {"win_menu.dat", "win_meng.dat"}) {
    const std::string text = testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/data/text/" + name);
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(at, end - at);
      at = end + 1;
      // atoi gives 0 for a line that does not begin with a number, and the test for id > 0 then
      // drops it.
      const int id = std::atoi(line.c_str());
      const CommandFamily family = command_family(id);
      if (id > 0 && (family == FAMILY_POSITION || family == FAMILY_DISPLAY)) ids.insert(id);
    }
  }
  return ids;
}

struct MenuCase {
  int id;
  std::vector<DialogAnswer> answers;
  // The dialog or list the item opens by its name or help topic ("" none
  // asked for, "*" one without a topic).
  std::string dialog;
  // Calls that must come in this order among the recorded ones.
  std::vector<Call> expected;
  // Whether a redraw must be pending as soon as the command returns.
  bool redraw;
};

// Walks the recorded calls once and moves on in the wanted list at each match, so other calls may
// lie between. Wanting find then centre is met by find, set, centre, but not by centre, find. An
// empty wanted list always passes, so such a row says nothing about the calls made.
bool in_order(const std::vector<Call>& wanted, const std::vector<Call>& got) {
  size_t k = 0;
  for (const Call& c : got)
    if (k < wanted.size() && c == wanted[k]) ++k;
  return k == wanted.size();
}

TEST_F(CommandFamilyTest, EveryMenuItemOfTheFamiliesDoesItsWork) {
  const Call centred{"centre", 1, 0, ""};
  std::vector<MenuCase> cases = {
      {11, {}, "@UserObjDlg", {{"get_centre", 1, 0, ""}}, false},
      {19, {pressed({2005})}, "@SelLevelDlg", {{"zoom", 6, 0, ""}}, true},
      {21, {}, "@RADecDlg", {}, false},
      {29, {pressed({2003})}, "@FindPlDlg", {{"find", 0x102E, 0, "3"}, centred}, true},
      {31, {pressed({115})}, "@HorizDlg", {{"centre", 2, 0, ""}}, true},
      {105, {}, "@TimeDlg", {}, false},
      {106, {pressed({2004})}, "@HomeDlg", {{"home", 4, 0, ""}}, true},
      {140, {}, "@StarDispDlg", {}, false},
      {144, {}, "@LegendDlg", {}, false},
      {146, {}, "@InvDlg", {}, false},
      {148, {}, "@MeasurementsDlg", {}, false},
      {181, {typed("2h")}, "@Edit214", {{"action", 181, 0, "2h"}}, false},
      {2007, {ok_with({})}, "@AltAzDlg", {{"get_centre", 2, 0, ""}, {"centre", 2, 0, ""}}, true},
      {2009, {}, "", {}, false},
      {2020, {}, "@FullData", {}, false},
      {2029, {ok_with({})}, "@AltAzDlg", {{"get_centre", 3, 0, ""}, {"centre", 3, 0, ""}}, true},
      {2030, {ok_with({})}, "@AltAzDlg", {{"get_centre", 4, 0, ""}, {"centre", 4, 0, ""}}, true},
      {2031, {}, "", {}, false},
      {2032, {typed("S")}, "@Edit1025", {}, false},
      {2114, {}, "", {{"cursor", 0, 0, ""}}, false},
      {2116, {}, "", {{"set", PARAM_FOLLOW_OBJECT, 4, ""}}, false},
      {2137, {}, "", {}, false},
      {2156, {}, "*", {}, false},
      {2181, {}, "", {}, false},
      {2308, {}, "*", {}, false},
      {2310, {}, "", {}, false},
      {2311, {pick(0)}, "", {{"action", 2311, 0, ""}, centred}, true},
      {2317, {pick(0)}, "", {{"action", 2317, 0, ""}, centred}, true},
      {2318, {}, "", {}, false},
      {2366, {}, "", {}, false},
      {2379, {}, "*", {}, false},
      {2405, {}, "*", {{"get_tdf", 0, 0, std::string(20, ' ')}}, false},
      // The user-catalogue list is made again from the working folder's
      // definitions (none here: the message says how to have one).
      {2050, {}, "", {}, false},
      {2412, {pick(4)}, "@TimeZoneDlg", {{"set_double", PARAM_TIME_ZONE, -900, ""}}, false},
      {2502, {pick(0), {}, {}}, "@ListDlg", {{"action", 2050, 0, "z.nam"}, {"get_tdf", 0, 0, "Messier objects     "}, {"action", 2050, 0, "z.nam"}}, false},
      {2503, {}, "", {}, false},
      {2507, {}, "", {centred}, true},
      {2508, {pick(0), typed("M 31")}, "@Edit1121", {{"action", 2050, 0, "z.nam"}, centred}, true},
      {2509, {}, "@AltAzDlg", {}, false},
  };
  // The language items, the text variant and the Earth-map items: their
  // engine command, and a redraw.
  for (int id : family_menu_items()) {
    const bool language = (id >= 2162 && id <= 2178) || id == 2021 || id == 2028 || id == 2033 || id == 2034 ||
                          (id >= 2091 && id <= 2094) || id == 2358;
    const bool earth_map = (id >= 2140 && id <= 2143) || id == 2400;
    // The language flag doubles as the expected redraw: an id such as 2162 must leave one pending,
    // an id such as 2140 must not.
    if (language || earth_map) cases.push_back({id, {}, "", {{"action", id, 0, ""}}, language});
  }
  // A started program: the dialogs read and change its chart.
  DISPATCH = ENGINE_DISPATCH_SERVICES;
  CHART_PARAMS = ENGINE_CHART_PARAMS;
  // The program's own view only: each view keeps the start folder.
  view_.reset();
  ASSERT_TRUE(start());
  ASSERT_TRUE(wait_for_drawing());
  // The recorder goes in after the first drawing is done, because starting and drawing need the
  // chart's real values, which the recorder would answer with zeros.
  DISPATCH = recorder();
  CHART_PARAMS = param_recorder();
  work_.write("remarks.txt", list_file({"  10.5000 20.2500 Object one"}));
  work_.write("user_obj.nam", user_objects());
  std::set<int> covered;
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.id);
    covered.insert(c.id);
    reset_fakes();
    // Set again after the reset has zeroed them. The view-direction item needs a scale other than
    // zero: its horizon offset is expected to be 0.4 * height / scale.
    doubles[PARAM_ZOOM_LEVEL] = 3.0;
    doubles[PARAM_PROJECTION_SCALE] = 1000.0;
    params[PARAM_HEIGHT] = 500;
    messages_.clear();
    asked_.clear();
    answers_ = c.answers;
    // Lets a redraw asked for by the previous case finish, so that one found pending below comes
    // from this command.
    wait_until([&] { return !view()->redraw_pending(); });
    // The user-catalogue list the engine would write.
    if (c.id == 2502 || c.id == 2508) work_.write("z.nam", list_file({"Messier objects"}, 92));
    view()->ExecuteCommand(c.id, 0);
    EXPECT_TRUE(in_order(c.expected, calls)) << ::testing::PrintToString(calls);
    EXPECT_EQ(view()->redraw_pending(), c.redraw);
    EXPECT_FALSE(not_available_said());
    if (!c.dialog.empty()) {
      bool seen = false;
      std::string names;
      for (const DialogRequest& r : asked_) {
        // A prefix is enough, so a dialog name may carry more after the part given in the table;
        // "*" is met by any request.
        seen = seen || c.dialog == "*" || r.dialog.starts_with(c.dialog);
        names += r.dialog + " ";
      }
      EXPECT_TRUE(seen) << "no " << c.dialog << " among " << names;
    }
    EXPECT_TRUE(answers_.empty()) << "a scripted answer was not asked for";
    // A command may have opened the step panel; it is removed so that the next case starts without
    // one.
    delete TimeStepPanel;
    TimeStepPanel = nullptr;
  }
  // Makes the table complete: a shipped menu file that gains an item of these families fails here
  // until a row is added.
  for (int id : family_menu_items()) EXPECT_TRUE(covered.count(id)) << "menu item " << id << " has no case";
  EXPECT_FALSE(std::filesystem::exists(work_.file("z.nam"))) << "the catalogue list is deleted";
}

// ---------------------------------------------------------------- position, time and observer

TEST_F(CommandFamilyTest, ViewDirectionEastSitsTheHorizonBelowTheCentre) {
  params[PARAM_HEIGHT] = 500;
  doubles[PARAM_PROJECTION_SCALE] = 1000.0;
  answers_ = {pressed({115})};  // east
  run(31);
  // East is a quarter turn, and the expected azimuth lies one arcsecond past it. The altitude is
  // 0.4 * 500 / 1000 = 0.2 radians, which puts the horizon below the middle of the window.
  EXPECT_NEAR(last_centre[0], angles::PI / 2 + angles::RADIANS_PER_ARCSECOND, 1e-12);
  EXPECT_NEAR(last_centre[1], 0.4 * 500 / 1000.0, 1e-12);
}

TEST_F(CommandFamilyTest, AltAzWithTheTurnedAzimuthShowsItFromTheSouth) {
  params[PARAM_AZIMUTH_CONVENTION] = 1;
  centre[0] = 0.5;
  centre[1] = 0.2;
  answers_ = {ok_with({})};
  run(2007);
  ASSERT_FALSE(asked_.empty());
  bool shown = false;
  // 0.5 + pi is 3.6416 radians, or 208.65 degrees; the check stops at the first decimal so that it
  // does not depend on how many digits the field shows.
  for (const DialogField& f : asked_[0].fields) shown = shown || f.text.starts_with("208.6");
  EXPECT_TRUE(shown) << "0.5 - pi + 2 pi rad in degrees";
  // Confirmed unchanged: pi comes off again, without normalising.
  EXPECT_NEAR(last_centre[0], 0.5 + angles::PI - angles::PI, 1e-4);
}

TEST_F(CommandFamilyTest, TimeZoneFromTheShippedListOrTyped) {
  // Line 8 of the shipped list is Eastern Standard Time; the last asks.
  run(2412);  // cancelled list
  EXPECT_TRUE(calls.empty());
  answers_ = {pick(8)};
  run(2412);
  EXPECT_EQ(doubles[PARAM_TIME_ZONE], -5.0);
  EXPECT_STREQ(zone_name, "EST");
  // The row index of the list's last entry, counted from 0. A shipped list that gains or loses a
  // row needs this number changed with it.
  const int last = 49;
  calls.clear();
  answers_ = {pick(last), {}};
  run(2412);
  EXPECT_TRUE(calls.empty()) << "Cancel at the offset leaves 58 and 133";
  EXPECT_STREQ(zone_name, "EST");
  answers_ = {pick(last), typed("5.75")};
  run(2412);
  EXPECT_EQ(doubles[PARAM_TIME_ZONE], 5.75);
  // A typed offset belongs to no named zone, so the EST left by the earlier pick must be cleared.
  EXPECT_STREQ(zone_name, "");
}

TEST_F(CommandFamilyTest, TimeStepPanelActions) {
  run(2504, 0);
  EXPECT_TRUE(calls.empty()) << "no panel, nothing";
  // A bare widget is enough, since these actions need a panel to exist and not its contents.
  TimeStepPanel = new QWidget;
  const Call kDrawn[] = {{"set", PARAM_TRUE_COLOUR, 1, ""}, {"set", PARAM_TRUE_COLOUR, 0, ""}};
  // Each row gives the state before the action and the exact calls after it. In the row for 300
  // the bit is toggled and the step of -2.0 turns into 2.0, recorded as 200.
  const struct {
    int argument;
    int32_t flags_before;
    double step_before;
    std::vector<Call> expected;
  } cases[] = {
      {294, 0, 1.0, {{"action", 185, 0, ""}}},
      {295, 0, 1.0, {{"action", 184, 0, ""}}},
      {296, 0, 1.0, {{"xor", 53, 1, ""}, {"set_double", 19, -100, ""}}},
      {298, 1, 1.0, {{"xor", 53, 1, ""}, {"set_double", 19, 100, ""}}},
      {300, 0, -2.0, {{"xor", 53, 1, ""}, {"set_double", 19, 200, ""}}},
      // One step back or forward while stopped: the bit is set for the
      // step and cleared again; the step is drawn at once, the view's
      // device counted as true colour while it draws.
      {297, 0, 1.0, {{"set_double", 19, -100, ""}, {"xor", 53, 1, ""}, kDrawn[0], kDrawn[1], {"xor", 53, 1, ""}}},
      {299, 0, -1.0, {{"set_double", 19, 100, ""}, {"xor", 53, 1, ""}, kDrawn[0], kDrawn[1], {"xor", 53, 1, ""}}},
      {299, 1, 1.0, {{"set_double", 19, 100, ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    calls.clear();
    // Both values are set anew for each row because the actions change them.
    params[PARAM_ANIM_FLAGS] = c.flags_before;
    doubles[PARAM_TIME_STEP] = c.step_before;
    // The panel's action number travels in this global; the argument of ExecuteCommand stays 0.
    CommandArgument = c.argument;
    run(2504);
    // Compared whole, not with in_order, so an extra call fails as well as one left out.
    EXPECT_EQ(calls, c.expected);
  }
  // The last row began with the bit set, and a step forward while running must not stop the
  // motion.
  EXPECT_EQ(params[PARAM_ANIM_FLAGS], 1);
  CommandArgument = TimeStepDialog::CLOSING;
  run(2504);
  EXPECT_EQ(TimeStepPanel, nullptr);
  calls.clear();
  CommandArgument = 299;
  run(2504);
  EXPECT_TRUE(calls.empty()) << "after closing, nothing";
  // The fixture's TearDown does not reset this global, so the test puts it back itself.
  CommandArgument = 0;
  QCoreApplication::processEvents();
}

TEST_F(CommandFamilyTest, StepForwardWhileStoppedMovesTheChartOnceAndStaysStopped) {
  DISPATCH = ENGINE_DISPATCH_SERVICES;
  CHART_PARAMS = ENGINE_CHART_PARAMS;
  // The program's own view only: each view keeps the start folder.
  view_.reset();
  ASSERT_TRUE(start());
  ASSERT_TRUE(wait_for_drawing());
  const int h = chart();
  set_chart_param_int(h, PARAM_ANIM_FLAGS, 0);
  // Starts negative so that the test also shows the sign being turned: a forward step makes it 1.0
  // and moves the Julian date one day ahead.
  set_chart_param_double(h, PARAM_TIME_STEP, -1.0);
  const double before = chart_param_double(h, PARAM_JD);
  TimeStepPanel = new QWidget;
  CommandArgument = 299;
  view()->ExecuteCommand(2504, 0);
  EXPECT_NEAR(chart_param_double(h, PARAM_JD) - before, 1.0, 1e-6);
  EXPECT_EQ(chart_param_int(h, PARAM_ANIM_FLAGS) & 1, 0);
  EXPECT_EQ(chart_param_double(h, PARAM_TIME_STEP), 1.0);
  CommandArgument = 0;
}

TEST_F(CommandFamilyTest, UserObjectsAreVisitedInTurnAndMarked) {
  work_.write("user_obj.nam", user_objects());
  run(2507);
  EXPECT_EQ(CurrentUserObject, 0);
  // 12 30 00.0 is 12.5 hours, at pi / 12 radians an hour. The chart's first coordinate is the
  // right ascension with its sign reversed, hence -3.2725.
  EXPECT_NEAR(last_centre[0], -12.5 * angles::PI / 12, 1e-9);
  EXPECT_NEAR(last_centre[1], 45.0 * angles::RADIANS_PER_DEGREE, 1e-9);
  run(2507);
  EXPECT_NEAR(last_centre[1], -10.5 * angles::RADIANS_PER_DEGREE, 1e-9);
  run(2507);
  EXPECT_NEAR(last_centre[1], -5.0 * angles::RADIANS_PER_DEGREE, 1e-9) << "S is south";
  run(2507);
  EXPECT_EQ(CurrentUserObject, 0) << "the last wraps to the first";

  CurrentUserObject = 1;
  run(2366);
  std::string expected = user_objects();
  // The mark replaces the blank right after the name, so the line keeps its length and the columns
  // behind it stay where the reader expects them.
  expected[expected.find("Beta") + 4] = '*';
  EXPECT_EQ(read_work("user_obj.nam"), expected);

  // A count past the file's lines and a short last line: the walk stops
  // with the file, the mark stays inside the line.
  work_.write("user_obj.nam", "5\r\n  0 Short\r\n  1 Tiny \r\n");
  // Index 3 lies within the count of 5 but has no line in the file, so marking it must leave the
  // file as it is.
  CurrentUserObject = 3;
  run(2366);
  CurrentUserObject = 1;
  run(2366);
  EXPECT_EQ(read_work("user_obj.nam"), "5\r\n  0 Short\r\n  1 Tiny \r\n");
  CurrentUserObject = 0;
  run(2507);
  EXPECT_EQ(CurrentUserObject, 1);
  run(2507);
  EXPECT_EQ(CurrentUserObject, 0) << "two lines, whatever the count says";

  work_.write("user_obj.nam", "0\r\n");
  calls.clear();
  run(2507);
  run(2366);
  EXPECT_TRUE(calls.empty());
}

TEST_F(CommandFamilyTest, FindInAUserCatalogueThatLacksTheName) {
  work_.write("z.nam", list_file({"Messier objects"}, 92));
  answers_ = {pick(0), typed("missing")};
  run(2508);
  // The search is the last call made: no recentring follows it, although the recorder filled in a
  // position.
  EXPECT_EQ(calls.back().what, "find_tdf");
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_FALSE(view_->redraw_pending());
  // The list file is removed on this failing path too, not just after a successful search.
  EXPECT_FALSE(std::filesystem::exists(work_.file("z.nam")));
}

TEST_F(CommandFamilyTest, CountryListOnlyInTheEarthMap) {
  run(2310);
  EXPECT_TRUE(asked_.empty()) << "outside the Earth map nothing";
  params[PARAM_EARTH_MAP] = 1;
  // Fixed columns: three for the number, seven for the longitude, seven for the latitude, then the
  // name. In the second record -106.35 fills its seven columns and touches the number, so
  // splitting at blanks would misread it.
  work_.write("country.nam", "2\n040  14.55  47.52Austria\n124-106.35  56.13Canada\n");
  answers_ = {pick(1)};
  run(2310);
  EXPECT_NEAR(last_centre[0], -106.35 * angles::RADIANS_PER_DEGREE, 1e-9) << "a three-digit west longitude";
  EXPECT_NEAR(last_centre[1], 56.13 * angles::RADIANS_PER_DEGREE, 1e-9);
}

TEST_F(CommandFamilyTest, TheChartListShowsTheEnginesMessageInsteadOfTheList) {
  // For the chart list this result is a text to show. It stays set for the second half, where the
  // map's list must open all the same.
  action_result = 1275;
  run(2317);
  EXPECT_TRUE(asked_.empty());
  EXPECT_EQ(messages_.size(), 1u);
  // The map's list is picked from whatever the engine answered.
  work_.write("remarks.txt", list_file({"  10.5000 20.2500 Object one"}));
  messages_.clear();
  answers_ = {pick(0)};
  run(2311);
  EXPECT_TRUE(messages_.empty());
  // Both coordinates of a remark are degrees and keep their sign, unlike the right ascension of a
  // user object, which is reversed.
  EXPECT_NEAR(last_centre[0], 10.5 * angles::RADIANS_PER_DEGREE, 1e-9);
  EXPECT_NEAR(last_centre[1], 20.25 * angles::RADIANS_PER_DEGREE, 1e-9);
}

TEST_F(CommandFamilyTest, FollowToggle) {
  // The parameter starts at 0, so the first run stores the picked object's index, 4; the second
  // finds it set and stores 0.
  run(2116);
  EXPECT_EQ(params[PARAM_FOLLOW_OBJECT], 4);
  run(2116);
  EXPECT_EQ(params[PARAM_FOLLOW_OBJECT], 0);
}

// ---------------------------------------------------------------- display settings and menus

TEST_F(CommandFamilyTest, SettingsLine) {
  const struct {
    const char* line;
    int32_t ccd_before;
    std::vector<Call> expected;
    bool redraw;
  } cases[] = {
      {"DEBUG_FILENAME=trace.txt", 0, {{"setting", 0, 0, "DEBUG_FILENAME=trace.txt"}}, true},
      {"F12", 0, {{"set", PARAM_CCD_FRAME_FLAGS, 24, ""}}, true},
      {"f12", 3, {{"set", PARAM_CCD_FRAME_FLAGS, 25, ""}}, true},
      {"5", 0, {{"xor", PARAM_LAYER_FLAGS, 32, ""}}, true},
      {"S", 0, {}, false},
      {"J", 0, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    calls.clear();
    params[PARAM_CCD_FRAME_FLAGS] = c.ccd_before;
    fresh_view();
    answers_ = {typed(c.line)};
    run(2032);
    EXPECT_EQ(calls, c.expected);
    EXPECT_EQ(view_->redraw_pending(), c.redraw);
  }
  // The effect of some rows shows in these globals and not in the recorded calls. TearDown returns
  // them to 0 and 1.
  EXPECT_EQ(draw_test_flags, 0x2);
  EXPECT_EQ(ListOemToAnsi, 0);
  calls.clear();
  answers_ = {{}};
  run(2032);
  answers_ = {typed("")};
  run(2032);
  EXPECT_TRUE(calls.empty()) << "Cancel or an empty line does nothing";
  // A setting that cannot be saved says so, naming it.
  messages_.clear();
  // UNSAVED is the key for which the recorder's set_setting reports failure.
  answers_ = {typed("UNSAVED=1")};
  run(2032);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text.toStdString(), unsaved_setting_text("UNSAVED"));
}

TEST_F(CommandFamilyTest, MenuFilesFollowTheEarthMapAndTheSecondSet) {
  ASSERT_EQ(MenuFileName, "win_menu.dat");
  run(2031);
  EXPECT_EQ(MenuFileName, "win_men2.dat");
  run(2031);
  EXPECT_EQ(MenuFileName, "win_menu.dat") << "twice returns";
  action_result = 1;
  params[PARAM_EARTH_MAP] = 1;
  run(2141);
  EXPECT_EQ(MenuFileName, "win_meng.dat");
  run(2031);
  EXPECT_EQ(MenuFileName, "win_meng.dat") << "the map's menus stay";
  params[PARAM_EARTH_MAP] = 0;
  run(2141);
  EXPECT_EQ(MenuFileName, "win_menu.dat");
  // The same command with the same map parameter as before; the result alone decides that a
  // message is shown and the menu name stays.
  action_result = 1275;
  params[PARAM_EARTH_MAP] = 1;
  run(2141);
  EXPECT_EQ(MenuFileName, "win_menu.dat") << "a message changes no menus";
  EXPECT_EQ(messages_.size(), 1u);
}

TEST_F(CommandFamilyTest, ToolbarPictureSet) {
  // Without a toolbar, or without the second set of pictures, nothing
  // changes and the message says why.
  ToolbarMode = 0;
  run(2181);
  EXPECT_EQ(ToolbarMode, 0);
  EXPECT_EQ(messages_.size(), 1u);
  ToolbarMode = 1;
  run(2181);
  EXPECT_EQ(ToolbarMode, 1);
  EXPECT_EQ(messages_.size(), 2u);
  // The folder in the working directory is what makes the second set available; from here the
  // command alternates between modes 1 and 2 without a message.
  work_.make_folder("toolbar2");
  run(2181);
  EXPECT_EQ(ToolbarMode, 2);
  run(2181);
  EXPECT_EQ(ToolbarMode, 1);
  EXPECT_EQ(messages_.size(), 2u);
}

TEST_F(CommandFamilyTest, UserCatalogueMagnitudeLimits) {
  // The automatic mode shows the relative limit on the chart's.
  params[PARAM_STAR_MAG_LIMIT] = 120;
  // Mode 3 with a limit of -15 tenths: added to the chart's 120 it gives 105 tenths, shown as
  // 10.5.
  catalogue_options = {3, 1, -15, 0, 1800, 1, 1, 0};
  std::string shown;
  answers_ = {ok_with({})};
  std::snprintf(found_text, sizeof found_text, "M 31");
  // The buffer holds two strings one after the other: "M 31" with its terminator takes five bytes,
  // so the file name begins at offset 5.
  std::snprintf(found_text + 5, sizeof found_text - 5, "messier.tdf");
  params[PARAM_FOUND_ID_2] = 1234;
  run(2405);
  ASSERT_FALSE(asked_.empty());
  for (const DialogField& f : asked_[0].fields)
    if (f.text == "10.5") shown = f.text;
  EXPECT_EQ(shown, "10.5");
  EXPECT_EQ(stored_options.mag_limit, -15) << "confirmed unchanged";
  // The catalogue line has fixed columns: the file name from 56 and the number right-aligned in
  // eight columns from 81. The text the recorder appended begins at 92, which shows that the
  // command passed a line of exactly 92 characters.
  EXPECT_EQ(stored_line.substr(56, 11), "messier.tdf");
  EXPECT_EQ(stored_line.substr(81, 8), "    1234");
  EXPECT_EQ(stored_line.substr(92), "My catalogue");

  // The fixed mode: -5 tenths shows -0.5; a typed -1.5 stores -15.
  catalogue_options = {2, 0, -5, 0, 1800, 1, 1, 0};
  asked_.clear();
  answers_ = {ok_with({})};
  run(2405);
  ASSERT_FALSE(asked_.empty());
  shown.clear();
  // Values between -1 and 0 are the edge case: -5 / 10 is 0 in whole numbers, so a text built from
  // quotient and remainder would lose its minus sign.
  for (const DialogField& f : asked_[0].fields)
    if (f.text == "-0.5") shown = f.text;
  EXPECT_EQ(shown, "-0.5");
  EXPECT_EQ(stored_options.mag_limit, -5);
  DialogField magnitude;
  magnitude.id = 471;  // the magnitude entry
  magnitude.text = "-1.5";
  answers_ = {ok_with({magnitude})};
  run(2405);
  EXPECT_EQ(stored_options.mag_limit, -15);
  EXPECT_EQ(stored_options.display_mode, 2);
}

TEST_F(CommandFamilyTest, UserCatalogueListReturnsAfterEachDialog) {
  work_.write("z.nam", list_file({"Messier objects", "Caldwell objects"}, 92));
  catalogue_options = {1, 0, 60, 0, 1800, 1, 1, 0};
  // OK in the dialog, the list again; Cancel in the dialog, the list
  // again; Cancel in the list ends it.
  answers_ = {pick(0), ok_with({}), pick(1), {}, {}};
  run(2502);
  int lists = 0;
  for (const DialogRequest& r : asked_) {
    // A request counts as the catalogue list if it has the list dialog's name or carries lines;
    // the options dialogs between are passed over.
    if (!r.dialog.starts_with("@ListDlg") && r.lines.empty()) continue;
    ++lists;
    // Its title is a text of its own, not a row of the bodies' colours
    // that shares the language file with it.
    EXPECT_EQ(r.prompt, "User catalogues");
  }
  // One showing for each pick and one for the final Cancel.
  EXPECT_EQ(lists, 3);
  EXPECT_EQ(ListTopIndex, -1);
  EXPECT_FALSE(std::filesystem::exists(work_.file("z.nam")));
  // The OK in the first options dialog asked for the redraw, and the Cancels after it must not
  // take it back.
  EXPECT_TRUE(view_->redraw_pending());
}

}  // namespace
