// The command routing of the view: the four command tables, the result
// rule, the list picker and the hotkeys, with the engine replaced by a
// recorder and every dialog answered by a script.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/text/text_ids.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/text/name_lists.h"
#include "engine/files/settings.h"
#include "engine/runtime/heap.h"
#include "engine/text/language_texts.h"
#include "tests/ui/shell_fixture.h"
#include "ui/commands/dispatcher.h"
#include "ui/window/posted_commands.h"
#include "ui/forms/dialog_services.h"
#include "ui/forms/list_picker.h"
#include "ui/forms/message_box.h"
#include "ui/help/help_window.h"

namespace {

using shell_testing::ShellTest;

// One call the dispatcher made of the engine.
struct Call {
  std::string what;
  int a = 0, b = 0;
  std::string text;
  // Tests compare whole logs with EXPECT_EQ, so a call counts as equal when its name, both numbers
  // and its text agree.
  bool operator==(const Call&) const = default;
};
// GoogleTest prints a Call through this operator, so a failed comparison shows readable calls, for
// example action(2026, 0, "").
std::ostream& operator<<(std::ostream& out, const Call& c) {
  return out << c.what << "(" << c.a << ", " << c.b << ", \"" << c.text << "\")";
}

// The recorder's lambdas capture nothing, so the log and the scripted results live at namespace
// scope. SetUp clears them, and a test that runs several commands clears the log itself between
// them.
std::vector<Call> calls;
// What execute_action answers. The tests expect 0 and -1 to do nothing, 1 to ask for a redraw, and
// 916 to show language text 916.
int action_result = 0;
// What an object search answers: with 0 the chart is centred on the position handed back, with -1
// the name counts as not found.
int found_result = 0;
// Indexed directly by parameter id, so a recorded id must lie from 0 to 150. The handle is
// ignored, so all handles share these values.
int32_t params[151] = {};

// The chart's values as the recorder keeps them; what it does not keep
// is the engine's.
ChartParamAccess param_recorder() {
  // Starting from a copy of the engine's table leaves the members that are not replaced below
  // working as in the program.
  ChartParamAccess s = ENGINE_CHART_PARAMS;
  s.get_int = [](int, int id) { return params[id]; };
  s.set_int = [](int, int id, int32_t v) -> void* {
    calls.push_back({"set", id, v, ""});
    params[id] = v;
    return &params[id];
  };
  // Returns the value after the flip, which shows the caller whether a flag went on or off. With
  // params[53] at 0, mask 2 gives 2 on the first call and 0 on the second.
  s.toggle_bits = [](int, int id, int32_t mask) {
    calls.push_back({"xor", id, mask, ""});
    return params[id] ^= mask;
  };
  // The value goes to the log alone, cut to a whole number. It is not stored: get_double still
  // answers 1.0 afterwards, and the pointer returned is merely that of the integer slot.
  s.set_double = [](int, int id, double v) -> void* {
    calls.push_back({"set_double", id, static_cast<int>(v), ""});
    return &params[id];
  };
  // The whole sky: a found object narrows the field.
  s.get_double = [](int, int) { return 1.0; };
  return s;
}

DispatchServices recorder() {
  // Unlike the parameter table, this one starts blank and not as a copy of the engine's. A test
  // that needs a further service, or a real one, must put it into DISPATCH itself, as the
  // find-by-name test does.
  DispatchServices s{};
  // A null text is logged as an empty string, so a command without an argument compares equal to
  // an expected "".
  s.execute_action = [](int, int id, const char* text) {
    calls.push_back({"action", id, 0, text ? text : ""});
    return action_result;
  };
  // The text must not be null here, since it goes straight into a std::string. The position is
  // filled in whatever found_result says, so the result alone decides between found and not found.
  s.get_object_position = [](int, int code, const char* text, double position[2]) {
    calls.push_back({"find", code, 0, text});
    position[0] = 1.0;
    position[1] = 0.5;
    return found_result;
  };
  // The position is not logged, only the frame number; the picks in these tests expect frame 1.
  s.set_chart_centre = [](int, const double[2], int frame) {
    calls.push_back({"centre", frame, 0, ""});
    return 0;
  };
  s.list_comets = [](int) {
    calls.push_back({"list_comets", 0, 0, ""});
    return 3;
  };
  // Answers 1, which the result rule turns into a redraw; the cases for commands 42 and 2019 rely
  // on that.
  s.find_object_by_number = [](CZorva7View*, int code, int prompt) {
    calls.push_back({"find_by_number", code, prompt, ""});
    return 1;
  };
  // The level is logged as a whole number, so a fractional part would not show up in a comparison.
  s.set_zoom = [](int, double level, int relative) {
    calls.push_back({"zoom", static_cast<int>(level), relative, ""});
    return 0;
  };
  // Leaves no entry in the log, so expected call lists need not mention reads of the centre. It
  // hands back the same point as the object search.
  s.get_chart_centre = [](int, double position[2], int) {
    position[0] = 1.0;
    position[1] = 0.5;
    return 0;
  };
  return s;
}

// Runs a real view against the recorders. A command goes in through run, its dialogs are answered
// from answers_ and noted in asked_, and its engine calls end up in calls. Message boxes are
// checked through messages_, which comes from the base fixture.
class DispatchTest : public ShellTest {
 protected:
  // The recorders and the dialog script are installed before the view is built, so whatever the
  // view asks during construction already reaches them.
  void SetUp() override {
    ShellTest::SetUp();
    calls.clear();
    action_result = 0;
    found_result = 0;
    std::fill(std::begin(params), std::end(params), 0);
    DISPATCH = recorder();
    CHART_PARAMS = param_recorder();
    // The request is noted before it is answered. Answers are used up in the order they were
    // queued, and with none left the default answer goes back, the same one that cancel queues, so
    // an unexpected dialog ends as cancelled.
    set_dialog_script([this](const DialogRequest& request) {
      asked_.push_back(request);
      if (answers_.empty()) return DialogAnswer{};
      DialogAnswer answer = answers_.front();
      answers_.erase(answers_.begin());
      return answer;
    });
    view_ = std::make_unique<CZorva7View>(nullptr);
  }
  // The view goes first, while the recorders it worked with are still in place. The script
  // captures this fixture, so it has to be removed before the fixture ends.
  void TearDown() override {
    view_.reset();
    set_dialog_script({});
    DISPATCH = ENGINE_DISPATCH_SERVICES;
    CHART_PARAMS = ENGINE_CHART_PARAMS;
    // The table is freed with the engine's own MEM_FREE and the pointer is cleared, so the
    // teardown of a later test without hotkeys does not free the same block again.
    MEM_FREE(hotkey_table);
    hotkey_table = nullptr;
    guarded_get_text_ptr(-1);
    get_setting(nullptr);
    // With a null receiver Qt drops the waiting events of all objects, so a command posted in one
    // test cannot run in the next.
    QCoreApplication::removePostedEvents(nullptr);
    ShellTest::TearDown();
  }

  // The fields used here are, in order: accepted, the typed text, the chosen line with -1 for
  // none, and whether it was chosen by double click.
  void answer_text(const std::string& text) { answers_.push_back({true, text, -1, false, -1}); }
  void answer_line(int line) { answers_.push_back({true, "", line, false, -1}); }
  // Has the same effect as an empty queue, but the queued entry lets a test check that the dialog
  // was really opened.
  void cancel() { answers_.push_back({}); }
  // A new view, so that no redraw is pending.
  void fresh_view() {
    // The old view is destroyed before the new one is built; assigning the new one directly would
    // leave both alive for a moment.
    view_.reset();
    view_ = std::make_unique<CZorva7View>(nullptr);
  }
  // Goes straight to ExecuteCommand with a numeric argument. Tests of text arguments or key
  // presses use OnCommand or send events instead.
  void run(int n, int32_t argument = 0) { view_->ExecuteCommand(n, argument); }
  std::vector<Call> engine_calls() const { return calls; }

  std::vector<DialogRequest> asked_;
  std::vector<DialogAnswer> answers_;
  std::unique_ptr<CZorva7View> view_;
};

// Pads the text with blanks to the width, and cuts it there if it is longer, so that columns in a
// list record stay where they are expected.
std::string record_line(const std::string& text, size_t width = 60) {
  std::string line = text;
  line.resize(width, ' ');
  return line;
}

// ---------------------------------------------------------------- the four tables

TEST_F(DispatchTest, EachTableTakesItsCommandsAndPassesTheOthersOn) {
  // The first line of a list file holds the number of records. The x's fill the columns in front
  // of the name, and the search is expected to receive the whole record, x's and padding included.
  work_.write("text/globular.nam", "2\r\n" + record_line("xxxxxxxxxxxxxxxxxxxNGC 5139") + "\r\n" +
                                       record_line("xxxxxxxxxxxxxxxxxxxNGC 104") + "\r\n");
  const struct {
    const char* name;
    int command;
    std::vector<DialogAnswer> answers;
    std::vector<Call> expected;
    bool redraw;
  } cases[] = {
      {"find by number", 42, {}, {{"find_by_number", 0x1000, 101, ""}}, true},
      {"find by name", 2019, {}, {{"find_by_number", -1, 1121, ""}}, true},
      {"list pick",
       27,
       {{true, "", 1, false, -1}},
       {{"find", 0x102D, 0, record_line("xxxxxxxxxxxxxxxxxxxNGC 104")}, {"centre", 1, 0, ""}},
       true},
      {"list pick cancelled", 27, {{}}, {}, false},
      {"ask first", 101, {{true, "12 30 E", -1, false, -1}}, {{"action", 101, 0, "12 30 E"}}, false},
      {"ask first cancelled", 101, {{}}, {}, false},
      {"flag toggle", 2027, {}, {{"xor", 12, 1, ""}}, false},
      {"flag toggle with redraw", 143, {}, {{"xor", 22, 4, ""}}, true},
      {"in no table", 2026, {}, {{"action", 2026, 0, ""}}, false},
  };
  for (const auto& c : cases) {
    calls.clear();
    answers_ = c.answers;
    QCoreApplication::removePostedEvents(view_.get());
    // A pending redraw stays with its view, so without a new one the result of an earlier case
    // would leak into this case's check.
    fresh_view();
    run(c.command);
    EXPECT_EQ(engine_calls(), c.expected) << c.name;
    EXPECT_EQ(view_->redraw_pending(), c.redraw) << c.name;
    EXPECT_TRUE(answers_.empty()) << c.name << ": a scripted answer was not asked for";
  }
  EXPECT_TRUE(messages_.empty());
}

// The tables hold command numbers as signed 16-bit values: 65534 - 65536 = -2 and 32769 - 65536 =
// -32767, while 65533 would be -3. If no table took 65534, the command would go to execute_action
// and show up in the log.
TEST_F(DispatchTest, AStoredMinusTwoMatchesCommand65534) {
  EXPECT_TRUE(command_matches(-2, 65534));
  EXPECT_TRUE(command_matches(-32767, 32769));
  EXPECT_FALSE(command_matches(-2, 65533));
  work_.write("text/overlays.nam", "1\r\n" + record_line("             My overlay") + "\r\n");
  cancel();
  run(65534);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].dialog, "@ListDlgF");
  EXPECT_EQ(asked_[0].lines, std::vector<std::string>{"My overlay"});
  EXPECT_TRUE(engine_calls().empty()) << "the list took the command";
}

TEST_F(DispatchTest, AskFirstRemembersUnderPromptPlus2000ExceptForCommand5) {
  answer_text("Milky Way");
  run(101);
  EXPECT_EQ(asked_.back().dialog, "@Edit646");
  // The key is built from the prompt number plus 2000: prompt 646 gives DLG_2646.
  ASSERT_NE(get_setting("DLG_2646"), nullptr);
  EXPECT_STREQ(get_setting("DLG_2646"), "Milky Way");
  answer_text("");
  run(101);
  // The text of a request is what the dialog is prefilled with, not what was answered, so it still
  // shows the entry from the first run.
  EXPECT_EQ(asked_.back().text, "Milky Way") << "the remembered entry is offered";

  calls.clear();
  cancel();
  run(5);
  EXPECT_EQ(asked_.back().text, "");
  EXPECT_TRUE(engine_calls().empty()) << "Cancel makes no unnamed overlay";
}

TEST_F(DispatchTest, ATextLongerThanItsFieldIsRefusedWithAMessage) {
  // One character over the limit: the command ends with language text 1470 and the engine is not
  // called.
  answer_text(std::string(ASK_STRING_MAX + 1, 'x'));
  run(2037);
  EXPECT_TRUE(engine_calls().empty());
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text.toStdString(), language_text(1470));

  // A text that fits goes to the engine cut to the 79 characters it takes.
  calls.clear();
  // 100 characters are within the dialog's limit but over what the engine takes, so the text is
  // accepted and then shortened.
  answer_text(std::string(100, 'y'));
  run(2037);
  ASSERT_EQ(engine_calls().size(), 1u);
  EXPECT_EQ(engine_calls()[0].text, std::string(79, 'y'));
}

// Bit 8 of params[22] says whether the item is shown and the same bit of params[23] whether that
// is automatic. From 0/0 the runs give 8/8 (on, automatic), 8/0 (on, fixed), 0/8 (off) and 8/8
// again. The off state keeps the automatic bit set, so the next switch-on is automatic.
TEST_F(DispatchTest, ThreeStateFlagsRunOffOnAutoOnFixedOff) {
  const struct { int32_t shown, automatic; } steps[] = {{0x8, 0x8}, {0x8, 0}, {0, 0x8}, {0x8, 0x8}};
  for (const auto& step : steps) {
    run(128);
    EXPECT_EQ(params[22], step.shown);
    EXPECT_EQ(params[23], step.automatic);
  }
}

TEST_F(DispatchTest, TheClockToggleAsksItsIntervalWhenSwitchedOn) {
  answer_text("30");
  run(186);
  EXPECT_EQ(asked_.back().dialog, "@Edit1349");
  // Bit 2 of params[53] goes from 0 to 2, so the clock is now on and the interval is asked; "30"
  // is stored as parameter 116. The second run flips the bit back to 0 and asks nothing.
  EXPECT_EQ(engine_calls(), (std::vector<Call>{{"xor", 53, 2, ""}, {"set_double", 116, 30, ""}}));
  EXPECT_FALSE(view_->redraw_pending());
  calls.clear();
  run(186);
  EXPECT_EQ(engine_calls(), (std::vector<Call>{{"xor", 53, 2, ""}})) << "switched off: nothing asked";
}

// ---------------------------------------------------------------- the result rule and the view's own cases

TEST_F(DispatchTest, TheEngineResultIsARedrawAMessageOrNothing) {
  // A result above 1 is taken as the number of the language text to show, so 916 gives a message
  // and no redraw.
  const struct {
    int result;
    bool redraw;
    int message;
  } cases[] = {{0, false, 0}, {1, true, 0}, {916, false, 916}, {-1, false, 0}};
  for (const auto& c : cases) {
    action_result = c.result;
    messages_.clear();
    fresh_view();
    run(2026);
    EXPECT_EQ(view_->redraw_pending(), c.redraw) << c.result;
    if (c.message) {
      ASSERT_EQ(messages_.size(), 1u) << c.result;
      EXPECT_EQ(messages_[0].title, "ZORVA");
      EXPECT_EQ(messages_[0].text.toStdString(), language_text(c.message));
    } else {
      EXPECT_TRUE(messages_.empty()) << c.result;
    }
  }
}

// A prompt offers the text last taken: a text the command refused is not
// offered to the next question of that prompt.
TEST_F(DispatchTest, APromptDoesNotOfferARefusedText) {
  const int height = 103;  // Observer > Height
  action_result = 0;
  answer_text("46");
  run(height);
  action_result = 916;  // the engine refuses the text with a message
  answer_text("100000");
  run(height);
  ASSERT_EQ(messages_.size(), 1u);
  asked_.clear();
  action_result = 0;
  answer_text("50");
  run(height);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].text, "46") << "the last text taken, not the one refused";
  asked_.clear();
  // Cancelling shows what the prompt offers without changing the remembered text.
  cancel();
  run(height);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].text, "50");
}

TEST_F(DispatchTest, Command2998TakesOnlyADriveLetter) {
  // The argument may be a capital letter or its character code: "E" and "69" both store 69. "2"
  // redraws and leaves 0, while "e" and "200" do neither a redraw nor a change.
  const struct {
    QString argument;
    bool redraw;
    int32_t drive;
  } cases[] = {{"E", true, 'E'}, {"69", true, 'E'}, {"2", true, 0}, {"e", false, 0}, {"200", false, 0}};
  for (const auto& c : cases) {
    params[109] = 0;
    fresh_view();
    view_->OnCommand(2998, c.argument);
    EXPECT_EQ(params[109], c.drive) << c.argument.toStdString();
    EXPECT_EQ(view_->redraw_pending(), c.redraw) << c.argument.toStdString();
  }
  // These two numbers redraw by themselves, without an action of the engine.
  for (int n : {2999, 9999}) {
    fresh_view();
    run(n);
    EXPECT_TRUE(view_->redraw_pending()) << n;
  }
  // If anything was logged, the last entry must be a stored parameter and not an action.
  EXPECT_TRUE(engine_calls().empty() || engine_calls().back().what == "set");
}

TEST_F(DispatchTest, AConstellationPickNeedsAKnownAbbreviationAfterTheChoice) {
  // 43 blanks put the abbreviation at column 43, counted from 0, and the replace below puts the
  // name at column 22 without moving it. The picker shows the name, while the abbreviation decides
  // whether the search is made.
  std::string orion = record_line("", 43) + "Ori";
  std::string unknown = record_line("", 43) + "Xyz";
  orion.replace(22, 5, "Orion");
  unknown.replace(22, 7, "Nowhere");
  work_.write("text/constell.nam", "2\r\n" + orion + "\r\n" + unknown + "\n");
  answer_line(0);
  run(25);
  EXPECT_EQ(asked_.back().lines, (std::vector<std::string>{"Orion", "Nowhere"}));
  EXPECT_EQ(engine_calls(), (std::vector<Call>{{"find", 0x1030, 0, orion}, {"centre", 1, 0, ""}}));
  calls.clear();
  answer_line(1);
  run(25);
  EXPECT_TRUE(engine_calls().empty()) << "no constellation: the row ends";
  cancel();
  run(25);
  EXPECT_TRUE(engine_calls().empty());
}

TEST_F(DispatchTest, TheOpenClusterPickAsksTheNumberUnlessTheLineIsAName) {
  // A leading ! marks a line that is a name in itself: the mark is dropped and 0 is added, giving
  // "Pleiades 0". A line starting with a blank is a catalogue, so the number is asked and
  // appended, giving "NGC 2244".
  work_.write("text/openclus.nam", "2\r\n!Pleiades\r\n NGC\r\n");
  answer_line(0);
  run(26);
  EXPECT_EQ(engine_calls(), (std::vector<Call>{{"find", 0x1033, 0, "Pleiades 0"}, {"centre", 1, 0, ""}}));
  calls.clear();
  answer_line(1);
  answer_text("2244");
  run(26);
  EXPECT_EQ(asked_.back().dialog, "@OpenClusNumDlg");
  EXPECT_EQ(engine_calls(), (std::vector<Call>{{"find", 0x1033, 0, "NGC 2244"}, {"centre", 1, 0, ""}}));
}

// A pick list that is not installed is named with the folder a copy goes
// in; put there, the item shows it.
TEST_F(DispatchTest, AMissingPickListSaysWhereItGoes) {
  const struct {
    int command;
    const char* file;
  } lists[] = {{50, "double.nam"}, {26, "openclus.nam"}, {27, "globular.nam"},
               {85, "nebula.nam"},  {69, "gal_name.nam"}, {54, "nearby.nam"}};
  for (const auto& list : lists) {
    SCOPED_TRACE(list.file);
    messages_.clear();
    asked_.clear();
    // With the file absent, the command must stop at the message and not open an empty picker.
    run(list.command);
    ASSERT_EQ(messages_.size(), 1u);
    const std::string said = messages_[0].text.toStdString();
    EXPECT_NE(said.find(list.file), std::string::npos) << said;
    const std::string folder = work_.path() + "/text";
    EXPECT_NE(said.find(folder), std::string::npos) << "the folder is named: " << said;
    EXPECT_TRUE(asked_.empty());
    work_.write(std::string("text/") + list.file, "1\r\n" + record_line("First line", 60) + "\r\n");
    messages_.clear();
    cancel();
    run(list.command);
    EXPECT_TRUE(messages_.empty());
    ASSERT_EQ(asked_.size(), 1u) << "the list is shown";
    std::filesystem::remove(folder + "/" + list.file);
  }
}

// ---------------------------------------------------------------- the list picker

TEST_F(DispatchTest, TheListPickerHandsBackTheWholeChosenLine) {
  // LF line ends: the last characters of the record stay.
  work_.write("text/pick.nam", "3\nalpha  first record\nbeta   second record\ngamma  third\n");
  // The old content shows that the call really replaces the line.
  std::string line = "stale";
  answer_line(1);
  // The picker shows the first 5 characters without trailing blanks, but the caller gets the whole
  // record. The result is the zero-based record number.
  EXPECT_EQ(PickLineFromListFile("Title", "pick.nam", line, 0, 5), 1);
  EXPECT_EQ(line, "beta   second record");
  EXPECT_EQ(asked_.back().prompt, "Title");
  EXPECT_EQ(asked_.back().lines, (std::vector<std::string>{"alpha", "beta", "gamma"}));

  // Accepted without a chosen line gives -1 and an empty line; a cancelled picker and a missing
  // file both give -2.
  answers_.push_back({true, "", -1, false, -1});
  EXPECT_EQ(PickLineFromListFile("Title", "pick.nam", line, 0, 5), -1);
  EXPECT_EQ(line, "");
  cancel();
  EXPECT_EQ(PickLineFromListFile("Title", "pick.nam", line, 0, 5), -2);
  answers_.push_back({true, "", 2, true, -1});
  EXPECT_EQ(PickLineFromListFile("Title", "pick.nam", line, 0, 5), 2);
  EXPECT_EQ(ListDoubleClicked, 1);
  EXPECT_EQ(line, "gamma  third");
  EXPECT_EQ(PickLineFromListFile("Title", "missing.nam", line, 0, 5), -2);
}

TEST_F(DispatchTest, ACometListReturnsTheRecordOfTheChosenName) {
  work_.write("text/scratch.nam", "3    Comets\r\nWirtanen  46P\r\nEncke     2P\r\nBorrelly  19P\r\n");
  std::string line;
  answer_line(0);
  EXPECT_EQ(PickLineFromListFile("Comets", "scratch.nam", line, 0, 9), 2);
  EXPECT_EQ(asked_.back().lines, (std::vector<std::string>{"Borrelly", "Encke", "Wirtanen"}));
  EXPECT_EQ(line, "Borrelly  19P");
}

TEST_F(DispatchTest, TheRealListIsChosenFromTheKeyboard) {
  // Without a script the dialog really opens, so the test has to operate it itself.
  set_dialog_script({});
  ListPickerDialog dialog;
  dialog.lines = {"one", "two", "three"};
  dialog.title = "Pick";
  // exec blocks until the dialog closes, so the keys are sent by a timer that fires inside its
  // event loop. Home goes to row 0 and Down to row 1, which is the expected result.
  QTimer::singleShot(0, &dialog, [&dialog] {
    QListWidget* list = dialog.list();
    for (int key : {Qt::Key_Home, Qt::Key_Down}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QCoreApplication::sendEvent(list, &press);
    }
    dialog.OnOK();
  });
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_EQ(dialog.result, 1);
  EXPECT_EQ(dialog.list()->count(), 3);
}

// OK, or Enter, at once takes the line the list shows chosen as it opens:
// the first, or the one at the top where the list keeps its place.
TEST_F(DispatchTest, TheRealListOpensWithTheLineItShowsChosenAndOkTakesIt) {
  set_dialog_script({});
  // A kept top index of -1 means there is no place to return to, so row 0 is chosen; with 2 the
  // list opens with row 2 chosen.
  for (const auto& [top, expected] : {std::pair{-1, 0}, std::pair{2, 2}}) {
    SCOPED_TRACE(top);
    // ListTopIndex is shared by all pickers, so the old value is put back after each round.
    const int kept = ListTopIndex;
    ListTopIndex = top;
    ListPickerDialog dialog;
    dialog.lines = {"one", "two", "three", "four"};
    dialog.title = "Pick";
    bool shown_chosen = false;
    QTimer::singleShot(0, &dialog, [&] {
      const QListWidgetItem* item = dialog.list()->item(expected);
      shown_chosen = item && item->isSelected() && dialog.list()->currentRow() == expected;
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QCoreApplication::sendEvent(dialog.list(), &enter);
      // If Enter did not close the dialog, this does, so that exec returns and the checks below
      // can report the failure.
      if (dialog.isVisible()) dialog.OnOK();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(shown_chosen);
    EXPECT_EQ(dialog.result, expected);
    ListTopIndex = kept;
  }
}

// A list line is shown in UTF-8 where it reads whole as UTF-8 (the place
// names of the Earth map), else in the list files' code page.
TEST_F(DispatchTest, TheListShowsUtf8NamesAsWrittenAndCodePageTextAsBefore) {
  set_dialog_script({});
  ListPickerDialog dialog;
  // The bytes C3 A1 form a valid UTF-8 á. A lone 82 is not valid UTF-8, so that line is read in
  // the code page, where it is é.
  dialog.lines = {"   3.366  40.482 Alcal\xc3\xa1 de Henares", "Caf\x82 (code page)", "plain"};
  dialog.title = "Pick";
  QTimer::singleShot(0, &dialog, [&dialog] { dialog.reject(); });
  dialog.exec();
  ASSERT_EQ(dialog.list()->count(), 3);
  EXPECT_EQ(dialog.list()->item(0)->text(), QString::fromUtf8("   3.366  40.482 Alcal\xc3\xa1 de Henares"));
  EXPECT_EQ(dialog.list()->item(1)->text(), QString::fromUtf8("Caf\xc3\xa9 (code page)"));
  EXPECT_EQ(dialog.list()->item(2)->text(), "plain");
}

// ---------------------------------------------------------------- hotkeys

TEST_F(DispatchTest, AHotkeyReachesExecuteCommandWithItsNumber) {
  // Builds one record by columns: the description fills 0 to 24, the modifier is at 25, the key
  // number at 26 to 29 and the command from 30. A four-digit command ends right at 34, where the
  // star follows; 65534 has five digits and moves the star to 35.
  auto entry = [](char modifier, int key, int command) {
    std::string line = "Key";
    line.resize(25, ' ');
    line += modifier;
    std::string number = std::to_string(key);
    number.resize(4, ' ');
    line += number + std::to_string(command);
    if (line.size() < 34) line.resize(34, ' ');
    return line + "*\r\n";
  };
  // Keys 116 and 81 are each bound twice, to tell the two rules apart: the B entries are matched
  // on key down, the blank ones on the typed character.
  work_.write("text/hotkey.dat", " comment\r\n" + entry('B', 116, 2026) + entry('B', 116, 2025) + entry(' ', 81, 2024) +
                                     entry(' ', 81, 2023) + entry('B', 117, 65534));
  hotkey_table = load_hotkey_table();
  ASSERT_NE(hotkey_table, nullptr);

  QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
  QCoreApplication::sendEvent(view_.get(), &f5);
  QKeyEvent q(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, "q");
  QCoreApplication::sendEvent(view_.get(), &q);
  // A hotkey posts its command instead of running it, so the log is filled only once the events
  // have been processed.
  QCoreApplication::processEvents();
  // Every key-down match runs; a typed character runs its first match.
  EXPECT_EQ(engine_calls(),
            (std::vector<Call>{{"action", 2026, 0, ""}, {"action", 2025, 0, ""}, {"action", 2024, 0, ""}}));
  work_.write("text/overlays.nam", "1\r\n" + record_line("             x") + "\r\n");
  cancel();
  QKeyEvent f6(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier);
  QCoreApplication::sendEvent(view_.get(), &f6);
  QCoreApplication::processEvents();
  ASSERT_FALSE(asked_.empty());
  EXPECT_EQ(asked_.back().dialog, "@ListDlgF") << "id 65534 stays unsigned";
}

TEST_F(DispatchTest, TheShippedHotkeyFileBindsF5ToARedraw) {
  hotkey_table = load_hotkey_table();
  ASSERT_NE(hotkey_table, nullptr);
  // An entry with key 0 ends the table. If F5 were not bound, the search would stop there and the
  // check of the key would fail.
  const HotkeyEntry* f5_entry = hotkey_table;
  while (f5_entry->key != 0 && f5_entry->key != 512 + 116) ++f5_entry;
  EXPECT_EQ(f5_entry->key, 512 + 116);
  EXPECT_EQ(f5_entry->command, CMD_IDENTIFY_REDRAW);
  QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
  QCoreApplication::sendEvent(view_.get(), &f5);
  // Delivers just the posted commands to the view, so that other waiting events, such as a
  // repaint, do not run before the redraw is checked.
  QCoreApplication::sendPostedEvents(view_.get(), CommandEvent::type_id());
  EXPECT_TRUE(view_->redraw_pending());
}

// Command 2019 asks for a name, searches by name (code -1) and centres the
// chart on what it finds; a name not found is reported and leaves the chart.
// The found object is unset for the search, which sets it only where it
// identifies what it found.
TEST_F(DispatchTest, FindByNameCentresTheChartOrSaysNotFound) {
  // The engine's own search replaces the recorded one, so the steps it takes through the other
  // services appear in the log.
  DISPATCH.find_object_by_number = ENGINE_DISPATCH_SERVICES.find_object_by_number;
  std::vector<QString> messages;
  // The hook refers to a local vector, so it has to be removed before the test ends.
  set_message_box_hook([&](const QString&, const QString& text) { messages.push_back(text); });
  answer_text("Betelgeuse");
  view_->ExecuteCommand(2019, 0);
  EXPECT_EQ(calls, (std::vector<Call>{
                       {"set", PARAM_FOUND_TYPE, 0, ""}, {"find", -1, 0, "Betelgeuse"}, {"centre", 1, 0, ""}, {"zoom", 6, 0, ""}}));
  EXPECT_TRUE(messages.empty());
  calls.clear();
  // With the search failing, neither the centre nor the zoom may be touched, so the log ends with
  // the find.
  found_result = -1;
  answer_text("Nosuchstar");
  view_->ExecuteCommand(2019, 0);
  EXPECT_EQ(calls, (std::vector<Call>{{"set", PARAM_FOUND_TYPE, 0, ""}, {"find", -1, 0, "Nosuchstar"}}));
  ASSERT_EQ(messages.size(), 1u);
  // What was searched is said, the element file of the satellites too.
  EXPECT_EQ(messages[0].toStdString(), *format_text(TEXT_NAME_NOT_FOUND, "%s %s", "Nosuchstar", "(none)"));
  // A cancelled question searches nothing.
  calls.clear();
  cancel();
  view_->ExecuteCommand(2019, 0);
  EXPECT_TRUE(calls.empty());
  set_message_box_hook({});
}

// Command 2362 lists the event tables, and the one chosen goes into the
// remarks file without its comment lines and is shown.
TEST_F(DispatchTest, TheChosenEventTableIsShown) {
  // Only the working folder's tables.
  work_.make_folder("data");
  // Without this, event tables from other data folders could appear in the list and shift the line
  // numbers.
  set_data_dir_list(work_.file("data"));
  work_.write("own.etb", ";e Own events\nEvent one\n;comment\nEvent two\n");
  work_.write("second.etb", ";e Another table\nOther\n");
  std::string topic, page;
  // The remarks file is read while the help window is being shown, which proves that it was
  // written before the window opened.
  set_help_window_hook([&](HelpWindow& window) {
    topic = window.topic();
    page = read_work("remarks.txt");
  });
  answer_line(1);
  view_->ExecuteCommand(2362, 0);
  set_help_window_hook({});
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_.back().lines, (std::vector<std::string>{"Another table", "Own events"}));
  EXPECT_EQ(topic, "!OBJ1");
  EXPECT_EQ(page, "Event one\nEvent two\n");
  // Cancelled: nothing is shown.
  topic.clear();
  cancel();
  set_help_window_hook([&](HelpWindow& window) { topic = window.topic(); });
  view_->ExecuteCommand(2362, 0);
  set_help_window_hook({});
  EXPECT_EQ(topic, "");
}

}  // namespace
