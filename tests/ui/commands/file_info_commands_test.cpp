// The file, output, help, information and listing commands of the view, on
// the started program with its dialogs answered by a script and the engine
// entries of the dispatch table recorded (the chart's parameters stay the
// real ones).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStatusBar>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/chart/chart_parameters.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/chart/layer_tables.h"
#include "engine/files/settings.h"
#include "engine/services/ui_services.h"
#include "datagen/image_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/scripted_dialogs.h"
#include "tests/ui/shell_fixture.h"
#include "ui/commands/dispatcher.h"
#include "ui/forms/dialog_services.h"
#include "ui/forms/message_box.h"
#include "ui/help/help_window.h"
#include "ui/view/chart_view.h"
#include "ui/window/window_state.h"

namespace {

using dialog_testing::entry;
using dialog_testing::ok;
using dialog_testing::typed;
using dialog_testing::value;

// The engine calls the dispatcher made, one line each.
std::vector<std::string> calls;
// What the recorded execute_action returns. Like the two results below it, it lives outside the
// fixture because the recorder's lambdas capture nothing, so SetUp puts it back before each test.
int action_result = 0;
// What the recorded show_remarks returns. With the default 1 a command goes on to open its report
// window; a test sets 0 to stand for nothing written, and then expects no window.
int remarks_result = 1;
// What the recorded make_ephemeris returns for a call with a step count. A call with zero steps
// does not look at it.
int ephemeris_result = 0;

// Builds the line the expectations compare as a whole string, so spacing counts: no arguments
// gives "distance()".
std::string call(const std::string& what, const std::string& args) { return what + "(" + args + ")"; }

// Starts from a full copy of the engine's table and replaces seven entries, so an entry not named
// here still runs the real engine. The replacements write to the shared list above and leave out
// the chart handle, which keeps the expected lines the same from run to run.
DispatchServices recorder() {
  DispatchServices s = ENGINE_DISPATCH_SERVICES;
  // A null text is recorded as an empty one. The space after the id stays, which is why a command
  // without text is expected as "action(2049 )".
  s.execute_action = [](int, int id, const char* text) {
    calls.push_back(call("action", std::to_string(id) + " " + (text ? text : "")));
    return action_result;
  };
  s.write_postscript_page = [](int, const char* file, int landscape) {
    calls.push_back(call("postscript", std::string(file) + " " + std::to_string(landscape)));
    return 0;
  };
  // Reads the found type and kind from the chart at the moment of the call. A command that sets
  // them for the call and then puts them back can therefore be checked on both: the recorded line
  // shows the values during the call, the chart the values after it.
  s.show_remarks = [](int h) {
    calls.push_back(call("remarks", std::to_string(chart_param_int(h, PARAM_FOUND_TYPE)) + " " +
                                        std::to_string(chart_param_int(h, PARAM_FOUND_KIND))));
    return remarks_result;
  };
  // The commands first call with zero steps to ask whether the object has an ephemeris at all.
  // Answering 0 to that question whatever ephemeris_result holds lets a test pass the question and
  // then fail the real run.
  s.make_ephemeris = [](int, int as_text, int steps) {
    calls.push_back(call("ephemeris", std::to_string(as_text) + " " + std::to_string(steps)));
    return steps == 0 ? 0 : ephemeris_result;
  };
  // One decimal per number gives fixed lines such as "passes(* 5.0 0.0 -6.0 6.0 1)", free of the
  // long tails std::to_string would add to the doubles.
  s.search_satellite_passes = [](int, const char* pattern, double days, double altitude, double sun,
                                 double magnitude, int sunlit) {
    char buf[200];
    std::snprintf(buf, sizeof buf, "%s %.1f %.1f %.1f %.1f %d", pattern, days, altitude, sun, magnitude, sunlit);
    calls.push_back(call("passes", buf));
    return 0;
  };
  // Writes a fixed text into the caller's buffer, so a test can tell that the message shown is the
  // engine's text and not one the command made up. The two positions are not recorded.
  s.distance_text = [](int, const double[2], const double[2], char* text, size_t size) {
    calls.push_back(call("distance", ""));
    std::snprintf(text, size, "Distance 1d 02m");
    return 0;
  };
  // The 7 is there to be recognised: the component test expects it back in the message "Rval = 7".
  s.install_components = [](const char* source, const char* codes) {
    calls.push_back(call("install", std::string(source) + " " + codes));
    return 7;
  };
  return s;
}

// Matches a whole recorded line, for commands that make several calls where comparing the full
// list would tie the test to all of them.
bool has_call(const std::string& c) { return std::find(calls.begin(), calls.end(), c) != calls.end(); }

// Runs view commands in the started program and collects what they do in lists: dialogs asked,
// help topics opened, questions put and, through the base class, messages shown. An empty list is
// thus evidence too, that no window or dialog came up.
class CommandFamiliesTest : public shell_testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The program starts and finishes its first drawing on the real engine entries. The recorder
    // goes in after that, so nothing from the start can appear among the recorded calls.
    ASSERT_TRUE(start());
    ASSERT_TRUE(wait_for_drawing());
    calls.clear();
    action_result = 0;
    remarks_result = 1;
    ephemeris_result = 0;
    // The table is global and outlives the fixture, so TearDown has to put the engine's own
    // entries back.
    DISPATCH = recorder();
    set_dialog_script([this](const DialogRequest& request) {
      asked_.push_back(request.dialog);
      requests_.push_back(request);
      // With no answers left the dialog gets a default answer, which the commands take as
      // cancelled. An unexpected dialog therefore does not block the test, but it still shows up
      // in asked_.
      if (answers_.empty()) return DialogAnswer{};
      // Answers are used up from the front, so a command that opens two dialogs needs its answers
      // in the order the dialogs come.
      DialogAnswer answer = answers_.front();
      answers_.erase(answers_.begin());
      return answer;
    });
    // Keeps the topic of each help window in order; a comparison with a list of one also proves
    // that no second window opened.
    set_help_window_hook([this](HelpWindow& window) { topics_.push_back(window.topic()); });
    // Accepts each OK/Cancel question and counts it, so a test can prove that a command asked
    // before it acted.
    set_ok_cancel_hook([this](const QString&, const QString&) {
      ++questions_;
      return true;
    });
  }
  void TearDown() override {
    // The three hooks capture this fixture, so they are cleared before it goes away; one left in
    // place would be called with a dangling pointer by whatever runs next.
    set_ok_cancel_hook({});
    set_help_window_hook({});
    set_dialog_script({});
    DISPATCH = ENGINE_DISPATCH_SERVICES;
    ShellTest::TearDown();
  }
  // Runs a command with nothing pending before it; true when it asked for
  // a redraw.
  bool run(int n) {
    // A redraw the last command asked for is drawn first.
    EXPECT_TRUE(wait_until([this] { return !view()->redraw_pending(); }));
    // Since the wait above has drained earlier redraws, a redraw pending right after this call
    // comes from this command.
    view()->ExecuteCommand(n, 0);
    return view()->redraw_pending();
  }
  // Compares the complete message with the numbered language text, so a text that is only part of
  // a longer message does not count.
  bool said(int text) const {
    for (const auto& m : messages_)
      if (m.text.toStdString() == language_text(text)) return true;
    return false;
  }
  std::string bmp_path() const {
    const char* v = get_setting("BMP_PATH");
    // A setting that is not there reads as a null pointer; it becomes an empty string here because
    // a std::string must not be built from null.
    return v ? v : "";
  }

  std::vector<std::string> asked_;
  // The full requests, kept beside the names for tests that look at a prompt or at the text a
  // field was offered with.
  std::vector<DialogRequest> requests_;
  // The script still to be used. A test that finds it non-empty after a command knows that an
  // expected dialog never came.
  std::vector<DialogAnswer> answers_;
  std::vector<std::string> topics_;
  int questions_ = 0;
};

// The menu items of the shipped menu files that reach the two families.
std::vector<int> menu_items_of_families() {
  // Ids in the order they are first met, without repeats: an item that stands in both menu files
  // is run once.
  std::vector<int> ids;
  for (const char* name : {"win_menu.dat", "win_meng.dat"}) {
    std::FILE* f = std::fopen((std::string(ZORVA_SOURCE_DIR) + "/data/text/" + name).c_str(), "r");
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used
    // in a function that returns one. The check below then skips the file that did not open.
    EXPECT_NE(f, nullptr) << name;
    if (!f) continue;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      int id = 0, label = 0;
      // An item line begins with two numbers, of which the first is the command id. Lines that do
      // not, such as plain text, are passed over.
      if (std::sscanf(line, " %d %d", &id, &label) != 2) continue;
      const CommandFamily family = command_family(id);
      // The dispatcher's own classification chooses the items, so a command moved into one of
      // these families is picked up here without a change to this function.
      if ((family == FAMILY_FILES || family == FAMILY_INFO) &&
          std::find(ids.begin(), ids.end(), id) == ids.end())
        ids.push_back(id);
    }
    std::fclose(f);
  }
  return ids;
}

// ---------------------------------------------------------------- every menu item

TEST_F(CommandFamiliesTest, EveryMenuItemOfTheFamiliesDoesItsWork) {
  const int h = chart();
  const std::string ps = work_file("chart.ps");
  const std::string bmp = work_file("shot.bmp");
  const std::string tle = work_file("sats.tle");
  const std::string image = work_file("plate.fits");
  // One menu item: the dialog answers it will use up, an optional preparation run just before it,
  // and a check that is told whether a redraw was asked for.
  struct Case {
    int id;
    std::vector<DialogAnswer> answers;
    std::function<void()> before;
    std::function<void(bool redraw)> check;
  };
  auto topic_is = [this](const std::string& t) {
    // The topic is captured by value because the check runs long after topic_is has returned; a
    // reference to its argument would dangle.
    return [this, t](bool) { EXPECT_EQ(topics_, std::vector<std::string>{t}); };
  };
  // The rows are looked up by id from the menu items, so their order does not matter. A row whose
  // id stands in neither menu file is not run.
  const std::vector<Case> cases = {
      {188, {}, [&] { work_.write("tracks.uov", "x\n"); },
       [&](bool redraw) {
         // The real file is removed, and the redraw takes its tracks off the chart.
         EXPECT_FALSE(std::filesystem::exists(work_file("tracks.uov")));
         EXPECT_TRUE(redraw);
       }},
      {189, {ok({entry(473, "12")})}, nullptr,
       [&](bool redraw) {
         EXPECT_EQ(chart_param_int(h, PARAM_ANIM_COUNT_2), 12);
         // The first call is the zero-step question, so the drawing action is expected second. The
         // size is tested first to keep the index within the list.
         EXPECT_TRUE(calls.size() >= 2 && calls[1].starts_with("action(181 ")) << calls.size();
         EXPECT_TRUE(redraw);
       }},
      {190, {ok({entry(472, "7")})}, nullptr,
       [&](bool) {
         EXPECT_EQ(chart_param_int(h, PARAM_ANIM_COUNT_1), 7);
         // The 7 typed goes into the chart parameter and is also the step count of the text
         // ephemeris. The zero-step question is recorded as well, hence the search and not a
         // comparison of the whole list.
         EXPECT_TRUE(has_call("ephemeris(1 7)"));
         EXPECT_EQ(topics_, std::vector<std::string>{"!OBJ1"});
       }},
      {2000, {}, nullptr, topic_is("main menu")},
      {2001, {}, nullptr, topic_is("page 1")},
      {2002, {}, nullptr, topic_is("?1")},
      {2003, {}, [&] { set_chart_param_int(h, PARAM_FOUND_TYPE, FOUND_COMET); },
       [&](bool) {
         // The command sets the found type to 20001 for the call alone; the next check sees the
         // comet type again.
         EXPECT_EQ(calls, std::vector<std::string>{"remarks(20001 0)"});
         EXPECT_EQ(chart_param_int(h, PARAM_FOUND_TYPE), FOUND_COMET) << "the found type comes back";
         EXPECT_EQ(topics_, std::vector<std::string>{"!OBJ1"});
       }},
      {2004, {}, nullptr, topic_is("zorva")},
      {2005, {},
       [&] {
         // Kind 1 of an overlay element leads to the topic "!conbou" whatever the found name is;
         // the other kinds have a test of their own below.
         set_chart_param_int(h, PARAM_FOUND_TYPE, FOUND_OVERLAY_ELEMENT);
         set_chart_param_int(h, PARAM_FOUND_KIND, 1);
       },
       topic_is("!conbou")},
      {2008, {typed("6.5")}, nullptr,
       [&](bool) {
         EXPECT_EQ(calls, std::vector<std::string>{"action(2008 6.5)"});
         EXPECT_EQ(topics_, std::vector<std::string>{"!OBJ1"});
       }},
      {2022, {ok({entry(471, "0.5")})}, nullptr,
       [&](bool) { EXPECT_EQ(static_cast<int32_t*>(chart_param_ptr(h, PARAM_PRINT_MARGINS))[0], 50); }},
      {2023, {typed(ps)}, nullptr, [&](bool) { EXPECT_EQ(calls, std::vector<std::string>{"postscript(" + ps + " 1)"}); }},
      {2035, {}, nullptr, [&](bool) { EXPECT_EQ(calls, std::vector<std::string>{"action(2161 )"}); }},
      {2049, {}, nullptr,
       [&](bool redraw) {
         // The hook has said yes, so the action must follow exactly one question.
         EXPECT_EQ(questions_, 1);
         EXPECT_EQ(calls, std::vector<std::string>{"action(2049 )"});
         EXPECT_TRUE(redraw);
       }},
      {2052, {{}}, nullptr, [&](bool) { EXPECT_EQ(asked_, std::vector<std::string>{"@FileOpenDlg"}); }},
      // Cancelled: no report to show (an old one would be shown as new).
      {2146, {{}}, nullptr,
       [&](bool) {
         // The empty answer is a cancel, yet the dialog must have been asked for; otherwise a
         // command that did nothing at all would pass.
         EXPECT_EQ(asked_, std::vector<std::string>{"@FileOpenDlg"});
         EXPECT_TRUE(topics_.empty());
       }},
      // The page goes to the file chosen, through the interpreter.
      {2090, {typed(ps)}, nullptr, [&](bool) { EXPECT_EQ(calls, std::vector<std::string>{"action(2090 " + ps + ")"}); }},
      {2055, {}, [] { DrawDirectFlag = 0; }, [](bool) { EXPECT_EQ(DrawDirectFlag, 1); }},
      {2056, {typed(bmp)}, nullptr,
       [&](bool redraw) {
         EXPECT_TRUE(std::filesystem::exists(bmp));
         // The chosen path is kept as the setting that the next-bitmap command, 2374, counts on
         // from.
         EXPECT_EQ(bmp_path(), bmp);
         EXPECT_FALSE(redraw);
       }},
      {2057, {ok({entry(228, "0")})}, nullptr,
       [&](bool) { EXPECT_EQ(calls, std::vector<std::string>{"action(2057 0)"}); }},
      {2058, {typed("3")}, nullptr, [&](bool) { EXPECT_EQ(calls, std::vector<std::string>{"remarks(10011 1)"}); }},
      {2059, {typed("3")}, nullptr, [&](bool) { EXPECT_EQ(calls, std::vector<std::string>{"remarks(10011 2)"}); }},
      {2060, {typed("3")}, nullptr, [&](bool) { EXPECT_EQ(calls, std::vector<std::string>{"remarks(10011 3)"}); }},
      {2061, {typed("3")}, nullptr, [&](bool) { EXPECT_EQ(calls, std::vector<std::string>{"remarks(10011 4)"}); }},
      {2062, {typed("3")}, nullptr, [&](bool) { EXPECT_EQ(calls, std::vector<std::string>{"remarks(10011 5)"}); }},
      {2063, {typed("3")}, nullptr, [&](bool) { EXPECT_EQ(calls, std::vector<std::string>{"remarks(10011 6)"}); }},
      {2064, {typed("3")}, nullptr, [&](bool) { EXPECT_EQ(calls, std::vector<std::string>{"remarks(10011 7)"}); }},
      {2065, {typed("3")}, nullptr,
       [&](bool) {
         // For ids 2058 to 2065 the recorded kind is the id less 2057, so 2065 gives 8; 2301
         // continues the series with 9. All of them run under found type 10011.
         EXPECT_EQ(calls, std::vector<std::string>{"remarks(10011 8)"});
         EXPECT_EQ(topics_, std::vector<std::string>{"!OBJ1"});
       }},
      {2301, {typed("3")}, nullptr, [&](bool) { EXPECT_EQ(calls, std::vector<std::string>{"remarks(10011 9)"}); }},
      {2115, {},
       [&] {
         auto* last = static_cast<double*>(chart_param_ptr(h, PARAM_LAST_PICK_POSITION));
         // A first coordinate other than 0 makes this count as an earlier pick;
         // DistanceNeedsAPreviousPick sets it to 0 and gets no measurement.
         last[0] = 1.0;
         last[1] = 0.5;
       },
       [&](bool) {
         EXPECT_EQ(calls, std::vector<std::string>{"distance()"});
         ASSERT_EQ(messages_.size(), 1u);
         EXPECT_EQ(messages_[0].text.toStdString(), "Distance 1d 02m");
       }},
      {2118, {typed(tle)}, nullptr, [&](bool) { EXPECT_EQ(calls, std::vector<std::string>{"action(2118 " + tle + ")"}); }},
      {2119, {typed(image)}, nullptr,
       [&](bool) { EXPECT_EQ(calls, std::vector<std::string>{"action(2119 " + image + ")"}); }},
      {2135, {ok({entry(471, "2.5")})}, nullptr, [&](bool) { EXPECT_EQ(chart_param_int(h, PARAM_EPHEM_VALUE_2), 250); }},
      {2138, {}, nullptr, topic_is("recent")},
      {2312, {}, nullptr,
       [&](bool) {
         EXPECT_EQ(calls, std::vector<std::string>{"action(2312 )"});
         EXPECT_EQ(topics_, std::vector<std::string>{"!OBJ1"});
       }},
      {2316, {}, nullptr, [&](bool) { EXPECT_EQ(calls, std::vector<std::string>{"action(2316 )"}); }},
      {2355, {typed(image)}, nullptr,
       [&](bool) {
         EXPECT_EQ(calls, std::vector<std::string>{"action(2355 " + image + ")"});
         // Besides being passed on, the chosen path is remembered in the settings.
         EXPECT_STREQ(get_setting("IMG_PATH"), image.c_str());
       }},
      {2359, {ok()}, [&] { set_chart_param_int(h, PARAM_FOUND_TYPE, FOUND_COMET); },
       [&](bool) {
         // The dialog is accepted without a change, so these are the values it offers. A comet
         // gives no satellite name to start from, and the pattern is "*".
         EXPECT_EQ(calls, std::vector<std::string>{"passes(* 5.0 0.0 -6.0 6.0 1)"});
         EXPECT_EQ(topics_, std::vector<std::string>{"!OBJ1"});
       }},
      // The window of the remarks file with a text in it.
      {2361, {}, [&] { work_.write("remarks.txt", "Betelgeuse\r\n"); }, topic_is("!OBJ1")},
      {2362, {}, nullptr, [&](bool) { EXPECT_TRUE(calls.empty()); }},
      {2374, {}, [&] { set_setting("BMP_PATH", work_file("chart007.bmp").c_str()); },
       [&](bool) {
         // The digits at the end of the name count up and keep their width: 007 is followed by
         // 008, not by 8.
         EXPECT_TRUE(std::filesystem::exists(work_file("chart008.bmp")));
         EXPECT_EQ(bmp_path(), work_file("chart008.bmp"));
       }},
      {2376, {{}}, nullptr,
       [&](bool) {
         // Fatal, because the next line reads the first request and would go past the end of an
         // empty list.
         ASSERT_FALSE(asked_.empty());
         EXPECT_EQ(requests_[0].prompt, language_text(1447));
         EXPECT_TRUE(calls.empty()) << "cancelled: nothing installed";
       }},
      {2505, {ok({entry(1, "DejaVu Sans"), entry(2, "17")})}, nullptr,
       [&](bool redraw) {
         EXPECT_EQ(CHART_LOGFONTS[CHART_FONT_SCREEN].height, 17);
         EXPECT_STREQ(CHART_LOGFONTS[CHART_FONT_SCREEN].face_name, "DejaVu Sans");
         EXPECT_TRUE(redraw);
       }},
      {2506, {{}}, [] { CHART_LOGFONTS[CHART_FONT_PRINTER].height = 10; },
       [&](bool redraw) {
         EXPECT_EQ(asked_, std::vector<std::string>{"@PrinterFontDlg"});
         EXPECT_EQ(CHART_LOGFONTS[CHART_FONT_PRINTER].height, 10) << "cancelled: the height is kept";
         EXPECT_FALSE(redraw);
       }},
  };
  const std::vector<int> items = menu_items_of_families();
  // Without a lower limit a menu file that reads as empty would leave the loop nothing to do, and
  // the test would pass without running a command.
  EXPECT_GE(items.size(), 40u);
  for (int id : items) {
    const Case* c = nullptr;
    for (const Case& k : cases)
      if (k.id == id) c = &k;
    // A new menu item in these families fails here until it is given a row above.
    ASSERT_NE(c, nullptr) << "menu item " << id << " has no case";
    SCOPED_TRACE("command " + std::to_string(id));
    // All items run in one started program, so the records are emptied before each. Settings,
    // fonts and other chart parameters are not reset and carry over from one item to the next.
    calls.clear();
    asked_.clear();
    requests_.clear();
    topics_.clear();
    messages_.clear();
    questions_ = 0;
    // The found object is cleared ahead of the preparation step, which may then set its own.
    set_chart_param_int(h, PARAM_FOUND_TYPE, 0);
    set_chart_param_int(h, PARAM_FOUND_KIND, 0);
    if (c->before) c->before();
    answers_ = c->answers;
    const bool redraw = run(id);
    c->check(redraw);
    // Run for each item after its own check: all answers used, no "not available" message, and the
    // view no longer busy.
    EXPECT_TRUE(answers_.empty()) << "a scripted answer was not asked for";
    EXPECT_FALSE(said(1601)) << "not available";
    EXPECT_FALSE(view()->busy());
  }
}

// ---------------------------------------------------------------- edge cases

TEST_F(CommandFamiliesTest, TheNextBitmapSkipsNamesThatExistAfterItsDigitsTurn) {
  work_.write("chart00.bmp", "older bitmap");
  // After 99 the two digits turn over to 00. That name is taken by the file written above, so the
  // command moves on and writes chart01.bmp.
  set_setting("BMP_PATH", work_file("chart99.bmp").c_str());
  run(2374);
  EXPECT_EQ(testing_support::read_file(work_file("chart00.bmp")), "older bitmap") << "never written over";
  EXPECT_TRUE(std::filesystem::exists(work_file("chart01.bmp")));
  EXPECT_EQ(bmp_path(), work_file("chart01.bmp"));

  // Every name of a one-digit series taken: nothing is written, the user is told.
  for (int k = 0; k < 10; ++k) work_.write("s" + std::to_string(k) + ".bmp", "old");
  set_setting("BMP_PATH", work_file("s4.bmp").c_str());
  messages_.clear();
  run(2374);
  // One message that names the file, and the setting stays at s4.bmp, so a later try starts from
  // the same place once a name is free.
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].text.toStdString().find("s4.bmp"), std::string::npos);
  EXPECT_EQ(bmp_path(), work_file("s4.bmp"));
  for (int k = 0; k < 10; ++k) EXPECT_EQ(testing_support::read_file(work_file("s" + std::to_string(k) + ".bmp")), "old");
}

// Help > Information window before anything is identified (no remarks
// file, or an empty one) says what the window is for and how to fill it,
// never that a help page is missing.
TEST_F(CommandFamiliesTest, TheInformationWindowWithNothingIdentifiedSaysWhatItIsFor) {
  for (const bool empty_file : {false, true}) {
    SCOPED_TRACE(empty_file);
    // Removing a file that is not there is no error, so the first round, which may have none,
    // passes as well.
    std::filesystem::remove(work_file("remarks.txt"));
    if (empty_file) work_.write("remarks.txt", "");
    topics_.clear();
    messages_.clear();
    run(CMD_INFORMATION_WINDOW);
    EXPECT_TRUE(topics_.empty()) << "no help window on nothing";
    ASSERT_EQ(messages_.size(), 1u);
    const std::string said = messages_[0].text.toStdString();
    EXPECT_NE(said.find("nothing is identified yet"), std::string::npos) << said;
    EXPECT_NE(said.find("Right-click"), std::string::npos) << said;
    EXPECT_EQ(said.find("no help page"), std::string::npos) << said;
  }
}

// A plate added as a user adds one (File > Data files > Sky-survey image
// file...) is seen: the image layer, off on a first start, is ticked, the
// status line says so, and the plate's pixels are on the chart it centres.
// A FITS file without a plate solution is refused by a message that names it.
TEST_F(CommandFamiliesTest, AnAddedPlateIsSeenAndARefusedOneIsNamed) {
  // The real entries are needed here because the test follows the plate through the engine's image
  // list to pixels on the chart. The dialogs are still answered by the script.
  DISPATCH = ENGINE_DISPATCH_SERVICES;
  const int h = chart();
  // Proves the starting point: if the layer were already on, the later check would say nothing
  // about the command.
  ASSERT_EQ(chart_param_int(h, PARAM_LAYER_FLAGS) & LAYER_IMAGES, 0);
  set_chart_param_double(h, PARAM_ZOOM_LEVEL, 5.0);
  // A night on which the plate's field (RA 10 h, Dec +30) stands some 68
  // degrees high over the site: at the hours the field is set, the ground
  // covers it.
  set_chart_param_double(h, PARAM_JD, 2461399.65625);
  // About 5.4 degrees square, every pixel above the list's high display value.
  const int side = 64;
  // The centre is given in degrees: 10 h of right ascension times 15 is 150.
  const PlateSolution plate = datagen::linear_plate(150.0, 30.0, 12000.0, side, side);
  ASSERT_TRUE(datagen::write_fits(work_file("white.fits"), side, side, std::vector<uint16_t>(side * side, 12000),
                                  datagen::plate_cards(plate)));
  answers_ = {typed(work_file("white.fits"))};
  run(2119);
  ASSERT_TRUE(wait_for_drawing());
  EXPECT_TRUE(messages_.empty());
  EXPECT_NE(chart_param_int(h, PARAM_LAYER_FLAGS) & LAYER_IMAGES, 0);
  EXPECT_NE(frame()->statusBar()->currentMessage().toStdString().find("Sky-survey images is now ticked"),
            std::string::npos)
      << frame()->statusBar()->currentMessage().toStdString();
  // Looks at a block of 40 by 40 pixels round the middle of the view, 1600 in all. More than 1440
  // must be pure white, which leaves up to a tenth for whatever else is drawn there. The mask
  // drops the alpha byte before the comparison.
  const QImage image = view()->image();
  int white = 0, all = 0;
  for (int y = image.height() / 2 - 20; y < image.height() / 2 + 20; ++y)
    for (int x = image.width() / 2 - 20; x < image.width() / 2 + 20; ++x, ++all)
      white += (image.pixel(x, y) & 0xFFFFFFu) == 0xFFFFFFu;
  EXPECT_GT(white, all * 9 / 10) << white << " of " << all;

  // Added again with the layer on: the note says only where images show.
  answers_ = {typed(work_file("white.fits"))};
  run(2119);
  EXPECT_NE(chart_param_int(h, PARAM_LAYER_FLAGS) & LAYER_IMAGES, 0);
  EXPECT_EQ(frame()->statusBar()->currentMessage().toStdString(),
            "The image was added to realsky.dat; images show at fields of 0.0 to 20.0 degrees.");

  // Written without the plate cards, so the file has pixels but nothing that says where on the sky
  // they belong.
  ASSERT_TRUE(datagen::write_fits(work_file("plain.fits"), side, side, std::vector<uint16_t>(side * side, 12000)));
  answers_ = {typed(work_file("plain.fits"))};
  run(2119);
  // The list has not been emptied since the test began, so a count of one also proves that the
  // second adding raised no message.
  ASSERT_EQ(messages_.size(), 1u);
  // Searching backwards from position 0 can match at the very start alone, so the message has to
  // begin with the full path.
  EXPECT_EQ(messages_[0].text.toStdString().rfind(work_file("plain.fits") + " was not added to the survey image list", 0),
            0u)
      << messages_[0].text.toStdString();
}

TEST_F(CommandFamiliesTest, TheExtractionSendsItsFieldAndKeepsTheSidesOnlyWhenBothAreSet) {
  const int h = chart();
  // Starting values that differ from all that is typed below, so a value written by mistake shows
  // up.
  set_chart_param_double(h, PARAM_USNO_A_VALUE_1, 11.0);
  set_chart_param_double(h, PARAM_USNO_A_VALUE_2, 12.0);
  set_chart_param_int(h, PARAM_DATA_DRIVE, 'D');
  answers_ = {ok({entry(228, "0"), entry(229, "20"), entry(333, "Q")})};
  run(2057);
  // With a first side of 0 the text sent is just "0", and neither the typed 20 nor the drive
  // letter Q is kept.
  EXPECT_EQ(calls, std::vector<std::string>{"action(2057 0)"});
  EXPECT_EQ(chart_param_double(h, PARAM_USNO_A_VALUE_1), 11.0);
  EXPECT_EQ(chart_param_double(h, PARAM_USNO_A_VALUE_2), 12.0);
  EXPECT_EQ(chart_param_int(h, PARAM_DATA_DRIVE), 'D');

  calls.clear();
  answers_ = {ok({entry(228, "30.0"), entry(229, "20.0"), entry(333, "Q")})};
  run(2057);
  // With both sides set they are sent as one text joined by "x", as typed, and the sides and the
  // drive letter are stored in the chart.
  EXPECT_EQ(calls, std::vector<std::string>{"action(2057 30.0x20.0)"});
  EXPECT_EQ(chart_param_double(h, PARAM_USNO_A_VALUE_1), 30.0);
  EXPECT_EQ(chart_param_double(h, PARAM_USNO_A_VALUE_2), 20.0);
  EXPECT_EQ(chart_param_int(h, PARAM_DATA_DRIVE), 'Q');
}

TEST_F(CommandFamiliesTest, AlmanacArgumentsComeFromTheTypedText) {
  const int h = chart();
  // Years are kept in twentieths, so 2.5 gives 50 and 1.26, which makes 25.2, gives 25. Magnitudes
  // are kept in tenths, so 12.5 gives 125. Days stay as they are. In a list the last number
  // becomes the second argument: "12.5,3,7" gives 7.
  const struct {
    int command;
    const char* text;
    int first, second;
  } cases[] = {
      {2061, "2.5", 50, 0},  {2301, "1.26", 25, 0},  {2062, "12.5", 125, 0},
      {2063, "12.5,3,7", 125, 7}, {2063, "4,9", 40, 9}, {2058, "14", 14, 0},
  };
  for (const auto& c : cases) {
    auto* arguments = static_cast<int32_t*>(chart_param_ptr(h, PARAM_FOUND_AUX_1));
    // Values no row expects, so the test proves that the command writes both arguments, the second
    // as 0 where the text has none.
    arguments[0] = arguments[1] = -99;
    answers_ = {typed(c.text)};
    run(c.command);
    EXPECT_EQ(arguments[0], c.first) << c.command << " " << c.text;
    EXPECT_EQ(arguments[1], c.second) << c.command << " " << c.text;
  }
  // A text that does not read, or a value outside what the field takes,
  // writes nothing and says so once, naming the field and its range.
  const struct {
    int command;
    const char* text;
    const char* message;
  } refused[] = {
      {2059, "abc", "Almanac: number of months: \"abc\" is not a number from 1 to 120."},
      {2059, "0", "Almanac: number of months: \"0\" is not a number from 1 to 120."},
      {2058, "100000", "Number of days: \"100000\" is not a number from 1 to 366."},
      {2064, "100000", "Number of days: \"100000\" is not a number from 1 to 366."},
      {2061, "2x", "Almanac: number of years (for example 1.5): \"2x\" is not a number from 0.05 to 50."},
      {2063, "12.5,abc", "Almanac: magnitude limit, and the days of a daily list (for example 12.5 or 12.5,7): "
                         "\"12.5,abc\" is not a number from 0 to 25."},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(std::to_string(r.command) + " " + r.text);
    calls.clear();
    messages_.clear();
    // A known found object, there to show that a refusal comes before the command touches the
    // found type.
    set_chart_param_int(h, PARAM_FOUND_TYPE, FOUND_COMET);
    answers_ = {typed(r.text)};
    run(r.command);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(chart_param_int(h, PARAM_FOUND_TYPE), FOUND_COMET);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text.toStdString(), r.message);
  }
  // A magnitude limit below 1 is a limit like any other.
  calls.clear();
  answers_ = {typed("0.5")};
  run(2062);
  EXPECT_EQ(calls, std::vector<std::string>{"remarks(10011 5)"});
}

TEST_F(CommandFamiliesTest, TheMoreAboutPageOfAnOverlayPolygonNamesItsTopic) {
  const int h = chart();
  // Kind 0 takes its topic from the found name with "!" in front. Kinds 1 and 2 have fixed topics
  // and leave the name unused, so it is empty in their rows.
  const struct {
    int kind;
    const char* name;
    const char* topic;
  } cases[] = {{0, "Orion figure", "!Orion figure"}, {1, "", "!conbou"}, {2, "", "constellation lines"}};
  for (const auto& c : cases) {
    topics_.clear();
    set_chart_param_int(h, PARAM_FOUND_TYPE, FOUND_OVERLAY_ELEMENT);
    set_chart_param_int(h, PARAM_FOUND_KIND, c.kind);
    auto* name = static_cast<char*>(chart_param_ptr(h, PARAM_FOUND_TEXT));
    std::snprintf(name, 40, "%s", c.name);
    run(2005);
    EXPECT_EQ(topics_, std::vector<std::string>{c.topic}) << c.kind;
  }
  // Another found object: its information text.
  topics_.clear();
  calls.clear();
  set_chart_param_int(h, PARAM_FOUND_TYPE, FOUND_COMET);
  remarks_result = 0;
  run(2005);
  // The kind is still the 2 that the last row of the loop stored; the recorded line carries it.
  EXPECT_EQ(calls, std::vector<std::string>{"remarks(10007 2)"});
  EXPECT_TRUE(topics_.empty()) << "nothing written, nothing shown";
}

TEST_F(CommandFamiliesTest, DistanceNeedsAPreviousPick) {
  auto* last = static_cast<double*>(chart_param_ptr(chart(), PARAM_LAST_PICK_POSITION));
  // The second coordinate is set on purpose: 0 in the first alone is enough to count as no earlier
  // pick.
  last[0] = 0.0;
  last[1] = 0.4;
  run(2115);
  EXPECT_TRUE(calls.empty());
  // Nothing to measure: the message says which two picks it needs.
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text.toStdString(), language_text(3033));
}

TEST_F(CommandFamiliesTest, SatellitePassesStartFromTheFoundSatellite) {
  const int h = chart();
  set_chart_param_int(h, PARAM_FOUND_TYPE, FOUND_ARTIFICIAL_SATELLITE);
  std::snprintf(static_cast<char*>(chart_param_ptr(h, PARAM_FOUND_TEXT)), 40, "ISS (ZARYA)");
  // Nothing is typed, so the recorded pattern is what the dialog offered: the name of the found
  // satellite in place of "*".
  answers_ = {ok()};
  run(2359);
  EXPECT_EQ(calls, std::vector<std::string>{"passes(ISS (ZARYA) 5.0 0.0 -6.0 6.0 1)"});
}

TEST_F(CommandFamiliesTest, TracksAndEphemeridesNeedAnObjectThatHasOne) {
  // Fails the zero-step question too, unlike the recorder's entry, and so stands for an object
  // that has no ephemeris.
  DISPATCH.make_ephemeris = [](int, int as_text, int steps) {
    calls.push_back(call("ephemeris", std::to_string(as_text) + " " + std::to_string(steps)));
    return -2;
  };
  for (int id : {189, 190}) {
    calls.clear();
    messages_.clear();
    run(id);
    // The command stops after the question: no dialog asks for a count that could not be used, and
    // a message gives the reason.
    EXPECT_EQ(calls, std::vector<std::string>{"ephemeris(0 0)"}) << id;
    EXPECT_TRUE(asked_.empty()) << id;
    EXPECT_TRUE(said(25)) << id;
  }
  // A failed ephemeris says so.
  DISPATCH.make_ephemeris = recorder().make_ephemeris;
  ephemeris_result = -1;
  messages_.clear();
  answers_ = {ok({entry(472, "3")})};
  run(190);
  EXPECT_TRUE(said(216));
  EXPECT_TRUE(topics_.empty());
}

TEST_F(CommandFamiliesTest, APostScriptFileThatCannotBeWrittenIsReported) {
  // The failure comes from this return value, not from the disk; the missing folder in the path
  // plays no part in it.
  DISPATCH.write_postscript_page = [](int, const char*, int) { return -1; };
  answers_ = {typed(work_file("no/such/folder/chart.ps"))};
  run(2023);
  EXPECT_TRUE(said(994));
  // Cancelled: nothing happens.
  messages_.clear();
  // The entry still fails, so a writer called after a cancel would bring up the message again.
  answers_ = {{}};
  run(2023);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(CommandFamiliesTest, TheComponentListTogglesOnDoubleClickAndInstallsAChangedChoice) {
  const int h = chart();
  work_.write("text/install.nam", "Data components\r\n  30h   HD numbers\r\n  50n   NGC names\r\n");
  set_chart_param_int(h, PARAM_GALAXY_SIZE_VALUE_1, 0);
  set_chart_param_int(h, PARAM_DATA_DRIVE, 'E');
  // Two answers for the same row: a double-click, which toggles it and brings the list back, and a
  // plain OK, which ends the dialog.
  DialogAnswer twice;
  twice.ok = true;
  twice.selection = 0;
  twice.double_clicked = true;
  DialogAnswer done;
  done.ok = true;
  done.selection = 0;
  answers_ = {twice, done};
  set_setting("INSTALL", "I");
  run(2376);
  EXPECT_EQ(asked_.size(), 2u) << "the list comes back after a double-click";
  // The choice is kept as bits. Toggling row 0 from an empty choice sets bit 3, which makes the
  // value 8.
  EXPECT_EQ(chart_param_int(h, PARAM_GALAXY_SIZE_VALUE_1), 1 << 3);
  ASSERT_EQ(calls.size(), 1u);
  // The source folder is made from the drive letter stored in the chart, here E.
  EXPECT_TRUE(calls[0].starts_with("install(E:\\ ")) << calls[0];
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text.toStdString(), "Rval = 7\n");
  // OK with the same choice installs nothing.
  calls.clear();
  // The choice is now the one just installed, and a single OK toggles nothing, so there is no
  // difference to act on.
  answers_ = {done};
  run(2376);
  EXPECT_TRUE(calls.empty());
}

// The engine keeps 79 characters of a command's text: a longer path goes as
// a name relative to the working folder, or is refused, never cut.
TEST_F(CommandFamiliesTest, ALongFileNameIsMadeRelativeOrRefusedButNeverCut) {
  // 74 characters, which fit within the 79 once the folder in front is dropped.
  const std::string inside = std::string(70, 'a') + ".tle";
  answers_ = {typed(work_file(inside))};
  run(2118);
  EXPECT_EQ(calls, std::vector<std::string>{"action(2118 " + inside + ")"});
  EXPECT_TRUE(messages_.empty());

  calls.clear();
  // 102 characters and outside the working folder, so no relative name can make it short enough.
  // The message must give the path in full.
  const std::string elsewhere = "/" + std::string(90, 'b') + "/plate.fits";
  answers_ = {typed(elsewhere)};
  run(2119);
  EXPECT_TRUE(calls.empty());
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].text.toStdString().find(elsewhere), std::string::npos);
}

TEST_F(CommandFamiliesTest, ThePrinterFontIsShownInScreenPixelsAndKeptInPoints) {
  // A reference to the global font, so the checks below see what the command stored in it.
  ChartLogFont& font = CHART_LOGFONTS[CHART_FONT_PRINTER];
  font = {};
  std::snprintf(font.face_name, sizeof font.face_name, "DejaVu Serif");
  font.height = 10;
  const int dpi = view()->logicalDpiY();
  // A quarter of the dots per inch, typed as a pixel height. At 96 dpi that is 24 pixels, and 24 *
  // 72 / 96 makes 18 points.
  answers_ = {ok({entry(2, std::to_string(dpi / 4))})};
  run(2506);
  ASSERT_EQ(requests_.size(), 1u);
  const DialogField* height = dialog_testing::field_of(requests_[0], 2);
  ASSERT_NE(height, nullptr);
  // The stored 10 points are offered as pixels, rounded to the nearest: at 96 dpi 13.33 plus 0.5
  // is cut to 13.
  EXPECT_EQ(height->text, std::to_string(static_cast<int>(dpi * 10 / 72.0 + 0.5)));
  EXPECT_EQ(font.height, 18) << "a quarter inch is 18 points";
}

}  // namespace
