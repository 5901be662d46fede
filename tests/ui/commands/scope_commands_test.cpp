// The telescope and modem commands of the view, run the way the menu runs
// them: dialogs answered by a script, the telescope answered by a recorder.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "engine/text/text_ids.h"
#include "engine/chart/chart_parameters.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/files/settings.h"
#include "engine/text/language_texts.h"
#include "telescope/scope_protocols.h"
#include "telescope/serial_exchange.h"
#include "tests/ui/commands/command_family_support.h"
#include "tests/ui/scripted_dialogs.h"
#include "ui/commands/dispatcher.h"
#include "ui/commands/scope_commands.h"
#include "ui/dialogs/scope_dialogs.h"
#include "ui/menus/menu_bar.h"

namespace {

using namespace dialog_testing;
using family_testing::Call;
using family_testing::calls;
using family_testing::text_of;

// The calls that reach the telescope.
std::vector<Call> scope_calls() {
  std::vector<Call> out;
  for (const Call& c : calls)
    if (c.what.starts_with("scope") || c.what == "modem") out.push_back(c);
  return out;
}

class ScopeCommandTest : public ScriptedDialogTest {
 protected:
  void SetUp() override {
    ScriptedDialogTest::SetUp();
    family_testing::record_families();
    LastFocusCommand = 0;
    baud_ = SkyCommBaud;
  }
  void TearDown() override {
    if (ScopePadPanel) view()->ExecuteCommand(CMD_SCOPE_HAND_PAD, 0);
    QCoreApplication::processEvents();
    SkyCommBaud = baud_;
    set_setting("IGNORE_SCOPE_RESOLUTION", "");
    ScriptedDialogTest::TearDown();
  }
  void scope(int port, int type) {
    set_chart_param_int(chart(), PARAM_SCOPE_PORT, port);
    set_chart_param_int(chart(), PARAM_SCOPE_TYPE, type);
  }
  // Runs command n after the script; the recorded calls start empty.
  void run(int n, std::vector<DialogAnswer> answers = {}) {
    // A drawing asked for by the command before has run.
    EXPECT_TRUE(wait_until([this] { return !view()->redraw_pending(); }));
    script(std::move(answers));
    calls.clear();
    view()->ExecuteCommand(n, 0);
  }
  std::vector<std::string> message_texts() const {
    std::vector<std::string> out;
    for (const auto& m : messages_) out.push_back(m.text.toStdString());
    return out;
  }
  int32_t baud_ = 0;
};

// Every telescope item of the shipped menus reaches the telescope family
// and does what it is for.
TEST_F(ScopeCommandTest, EveryTelescopeItemOfTheMenusDoesItsWork) {
  ASSERT_TRUE(started());
  const std::string not_available = text_of(1601);
  struct Case {
    int command;
    int port, type;
    std::vector<DialogAnswer> answers;
    std::vector<Call> expected;  // the telescope's calls
    std::vector<std::string> said;
    bool redraw;
  };
  const Case cases[] = {
      {CMD_SCOPE_SETUP, 1, 0, {cancel()}, {}, {}, false},
      {CMD_SCOPE_READ, 1, 0, {}, {{"scope_read", 1, 0, ""}}, {}, true},
      {CMD_SCOPE_SLEW_TO_CENTRE, 2, 1, {}, {{"scope_slew", 2, 1, ""}}, {}, false},
      {CMD_SCOPE_HAND_PAD, 1, 0, {}, {}, {}, false},
      {CMD_SCOPE_UPLOAD_STAR, 3, 1, {}, {{"scope_stream", 3, 0, ""}}, {}, false},
      {2369, 1, 0, {}, {{"scope_send", 0, 0, ":F-#"}}, {}, false},
      {2370, 1, 0, {}, {{"scope_send", 0, 0, ":FQ#"}}, {}, false},
      {2371, 1, 0, {}, {{"scope_send", 0, 0, ":F+#"}}, {}, false},
      {2372, 1, 0, {}, {{"scope_send", 0, 0, ":FF#"}}, {}, false},
      {2373, 1, 0, {}, {{"scope_send", 0, 0, ":FS#"}}, {}, false},
      {CMD_SCOPE_TIMEOUT, 1, 0, {typed("7")}, {}, {}, false},
      {CMD_SCOPE_TYPE, 1, 0, {typed("7")}, {}, {}, false},
      // What failed, naming the device and its setting.
      {CMD_MODEM_TIME, 2, 0, {}, {{"modem", 2, 0, ""}},
       {*format_text(2605, "%s %s", port_device_text(2).c_str(), "SERIAL_PORT_2")}, false},
      {CMD_MODEM_BAUD_RATE, 1, 0, {typed("4800")}, {}, {"SkyComm baud rate reset to 4800"}, false},
  };
  std::set<int> tested;
  for (const Case& c : cases) tested.insert(c.command);
  const std::set<int> items =
      family_testing::shipped_menu_items([](int id) { return command_family(id) == FAMILY_SCOPE; });
  EXPECT_EQ(items, tested) << "each telescope item of the menus has its case";

  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    scope(c.port, c.type);
    LastFocusCommand = 0;
    family_testing::modem_result = -4;
    run(c.command, c.answers);
    EXPECT_EQ(scope_calls(), c.expected);
    EXPECT_EQ(message_texts(), c.said);
    EXPECT_EQ(view()->redraw_pending(), c.redraw);
    EXPECT_TRUE(answers_.empty()) << "a scripted answer was not asked for";
    for (const std::string& m : message_texts()) EXPECT_NE(m, not_available);
  }
  EXPECT_EQ(SkyCommBaud, 4800);
  EXPECT_EQ(chart_param_int(chart(), PARAM_SCOPE_TIMEOUT), 7);
  // 108 showed the port-and-type dialog; 2132 left the hand pad open.
  EXPECT_NE(ScopePadPanel, nullptr);
}

TEST_F(ScopeCommandTest, ReadingRecentresAndAFailureIsShownWithoutMoving) {
  ASSERT_TRUE(started());
  const int h = chart();
  scope(1, SCOPE_LX200);
  family_testing::scope_position[0] = -1.25;
  family_testing::scope_position[1] = 0.5;
  run(CMD_SCOPE_READ);
  double centre[2] = {0, 0};
  get_chart_centre(h, centre, 1);
  EXPECT_NEAR(std::remainder(centre[0] + 1.25, 2 * std::numbers::pi), 0.0, 1e-9);
  EXPECT_NEAR(centre[1], 0.5, 1e-9);
  EXPECT_TRUE(messages_.empty());

  // A telescope that does not answer: its text, no recentring, no redraw.
  family_testing::scope_position[0] = -2.0;
  family_testing::scope_result = 562;
  for (int n : {CMD_SCOPE_READ, CMD_SCOPE_SLEW_TO_CENTRE}) {
    SCOPED_TRACE(n);
    QCoreApplication::processEvents();
    run(n);
    EXPECT_TRUE(family_testing::calls_of("centre").empty());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text.toStdString(), scope_failure_text(1, SCOPE_LX200, 562));
    EXPECT_NE(messages_[0].text.toStdString().find("SERIAL_PORT_1"), std::string::npos) << "the setting is named";
    // Titled by the item that reads or slews.
    EXPECT_EQ(messages_[0].title, command_title(n));
    EXPECT_NE(messages_[0].title, "ZORVA");
  }
  get_chart_centre(h, centre, 1);
  EXPECT_NEAR(std::remainder(centre[0] + 1.25, 2 * std::numbers::pi), 0.0, 1e-9);
}

// Without a telescope set up, each telescope item says so instead of
// doing nothing; the telescope is left alone.
TEST_F(ScopeCommandTest, WithoutATelescopeEachItemSaysSo) {
  ASSERT_TRUE(started());
  const struct {
    int command, port, type;
  } cases[] = {
      {CMD_SCOPE_READ, 0, 0},           {CMD_SCOPE_READ, 1, -1},      {CMD_SCOPE_SLEW_TO_CENTRE, 0, 1},
      {CMD_SCOPE_SLEW_TO_CENTRE, 2, -1}, {CMD_SCOPE_UPLOAD_STAR, 0, 1}, {2369, 0, 0},
      {2373, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << " port " << c.port << " type " << c.type);
    scope(c.port, c.type);
    run(c.command);
    EXPECT_TRUE(scope_calls().empty());
    EXPECT_EQ(message_texts(), std::vector<std::string>{text_of(3074)});
  }
  // The outside program needs no port.
  scope(0, SCOPE_OUTSIDE_PROGRAM);
  run(CMD_SCOPE_READ);
  EXPECT_EQ(scope_calls().size(), 1u);
}

// A telescope that is set up but does not answer is named with its device
// and setting, once, whichever item found it silent.
TEST_F(ScopeCommandTest, ASilentTelescopeIsNamedWithItsDevice) {
  ASSERT_TRUE(started());
  set_setting("SERIAL_PORT_2", "/dev/ttyUSB7");
  const std::string silent = *format_text(3075, "%s %s", "/dev/ttyUSB7", "SERIAL_PORT_2");
  for (int result : {SCOPE_PORT_NOT_OPENED, SCOPE_NO_REPLY}) {
    for (int command : {CMD_SCOPE_READ, CMD_SCOPE_SLEW_TO_CENTRE, 2369, 2372}) {
      SCOPED_TRACE(testing::Message() << command << " gives " << result);
      scope(2, SCOPE_LX200);
      family_testing::scope_result = result;
      run(command);
      EXPECT_EQ(scope_calls().size(), 1u);
      EXPECT_EQ(message_texts(), std::vector<std::string>{silent});
    }
  }
  // A mount that answers, but not as its type talks, is named too.
  family_testing::scope_result = SCOPE_ODD_REPLY;
  for (int command : {CMD_SCOPE_READ, CMD_SCOPE_SLEW_TO_CENTRE}) {
    SCOPED_TRACE(command);
    scope(2, SCOPE_LX200);
    run(command);
    EXPECT_EQ(message_texts(), std::vector<std::string>{*format_text(TEXT_SCOPE_ODD_REPLY_ON, "%s %s", "/dev/ttyUSB7", "SERIAL_PORT_2")});
  }
  // A refused go-to says why.
  family_testing::scope_result = SCOPE_BELOW_HORIZON;
  run(CMD_SCOPE_SLEW_TO_CENTRE);
  EXPECT_EQ(message_texts(), std::vector<std::string>{text_of(SCOPE_BELOW_HORIZON)});
  set_setting("SERIAL_PORT_2", "");
}

// The time-out and the type are asked for with the value in use; a value
// out of range is refused with what they take, a cancelled entry changes
// nothing.
TEST_F(ScopeCommandTest, TheTimeOutAndTheTypeAreAskedForAndChecked) {
  ASSERT_TRUE(started());
  scope(1, SCOPE_LX200);
  set_chart_param_int(chart(), PARAM_SCOPE_TIMEOUT, 15);
  const struct {
    int command;
    std::vector<DialogAnswer> answers;
    int timeout, type;
    std::vector<std::string> said;
  } cases[] = {
      {CMD_SCOPE_TIMEOUT, {typed("4")}, 4, 0, {}},
      {CMD_SCOPE_TIMEOUT, {typed("0")}, 4, 0, {text_of(3080)}},
      {CMD_SCOPE_TIMEOUT, {typed("5 s")}, 4, 0, {text_of(3080)}},
      {CMD_SCOPE_TIMEOUT, {cancel()}, 4, 0, {}},
      {CMD_SCOPE_TYPE, {typed("3")}, 4, 3, {}},
      {CMD_SCOPE_TYPE, {typed("9")}, 4, 3, {text_of(TEXT_SCOPE_TYPE_RANGE)}},
      {CMD_SCOPE_TYPE, {typed("")}, 4, 3, {text_of(TEXT_SCOPE_TYPE_RANGE)}},
  };
  for (const auto& c : cases) {
    run(c.command, c.answers);
    // Each refusal speaks of the value asked for only.
    for (const std::string& said : message_texts())
      EXPECT_EQ(said.find(c.command == CMD_SCOPE_TIMEOUT ? "type" : "time-out"), std::string::npos) << said;
    EXPECT_EQ(chart_param_int(chart(), PARAM_SCOPE_TIMEOUT), c.timeout);
    EXPECT_EQ(chart_param_int(chart(), PARAM_SCOPE_TYPE), c.type);
    EXPECT_EQ(message_texts(), c.said);
  }
}

// The SkyComm bus speed takes a line speed and the encoder resolutions whole
// numbers of their range: anything else is refused with a message that names
// the field, gives the range and what was typed, and the value in use stays.
TEST_F(ScopeCommandTest, TheBusSpeedAndTheResolutionsAreCheckedNumbers) {
  ASSERT_TRUE(started());
  scope(1, SCOPE_LX200);
  SkyCommBaud = 2400;
  const struct {
    std::string typed;
    int baud;
    std::string said;
  } speeds[] = {
      {"abc", 2400, "The SkyComm baud rate is one of 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600 and 115200; \"abc\" is not: it stays 2400."},
      {"99999999999", 2400,
       "The SkyComm baud rate is one of 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600 and 115200; \"99999999999\" is not: it stays 2400."},
      {"4800.5", 2400, "The SkyComm baud rate is one of 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600 and 115200; \"4800.5\" is not: it stays 2400."},
      {" 9600 ", 9600, "SkyComm baud rate reset to 9600"},
  };
  for (const auto& c : speeds) {
    SCOPED_TRACE(c.typed);
    const int before = SkyCommBaud;
    run(CMD_MODEM_BAUD_RATE, {typed(c.typed)});
    // Asked for as the baud rate, with the rate in use offered.
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_NE(asked_[0].prompt.find("baud rate"), std::string::npos) << asked_[0].prompt;
    EXPECT_NE(asked_[0].prompt.find("now " + std::to_string(before)), std::string::npos) << asked_[0].prompt;
    EXPECT_EQ(asked_[0].text, std::to_string(before));
    EXPECT_EQ(SkyCommBaud, c.baud);
    EXPECT_EQ(message_texts(), std::vector<std::string>{c.said});
  }
  const struct {
    const char* first;
    const char* second;
    int32_t resolution_1;
    const char* said;  // the end of the message, or none
  } resolutions[] = {
      {"abc", "2000", 4000, "\"abc\" is no encoder resolution: it is a whole number of counts per turn, from 1 to 1000000."},
      {"4000", "-3", 4000, "\"-3\" is no encoder resolution: it is a whole number of counts per turn, from 1 to 1000000."},
      {"8192", "8192", 8192, nullptr},
  };
  for (const auto& c : resolutions) {
    SCOPED_TRACE(c.first);
    set_chart_param_int(chart(), PARAM_ENCODER_RESOLUTION_1, 4000);
    run(CMD_SCOPE_SETUP, {ok({entry(471, c.first), entry(472, c.second)}), cancel()});
    EXPECT_EQ(chart_param_int(chart(), PARAM_ENCODER_RESOLUTION_1), c.resolution_1);
    if (c.said) {
      ASSERT_EQ(message_texts().size(), 1u);
      EXPECT_TRUE(message_texts()[0].ends_with(c.said)) << message_texts()[0];
      EXPECT_FALSE(message_texts()[0].starts_with(" takes")) << "the field is named";
    } else {
      EXPECT_TRUE(message_texts().empty());
    }
  }
}

TEST_F(ScopeCommandTest, ASecondPressOfAFocusMotionStopsIt) {
  ASSERT_TRUE(started());
  scope(1, SCOPE_LX200);
  std::vector<std::string> sent;
  for (int n : {2369, 2369, 2369, 2371, 2369}) {
    run(n);
    for (const Call& c : scope_calls()) sent.push_back(c.text);
  }
  EXPECT_EQ(sent, (std::vector<std::string>{":F-#", ":FQ#", ":F-#", ":F+#", ":F-#"}));
}

TEST_F(ScopeCommandTest, TheHandPadOpensAndClosesAndThePadsOwnClosingForgetsIt) {
  ASSERT_TRUE(started());
  scope(2, SCOPE_LX200);
  run(CMD_SCOPE_HAND_PAD);
  auto* pad = dynamic_cast<HandPadDialog*>(ScopePadPanel);
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->port, 2);
  EXPECT_EQ(pad->type, SCOPE_LX200);
  run(CMD_SCOPE_HAND_PAD);
  EXPECT_EQ(ScopePadPanel, nullptr);
  run(CMD_SCOPE_HAND_PAD);
  ASSERT_NE(ScopePadPanel, nullptr);
  run(CMD_SCOPE_PAD_POLL);
  EXPECT_EQ(ScopePadPanel, nullptr);
  EXPECT_FALSE(view()->redraw_pending());
}

// After OK an encoder telescope asks for its mount type, unless the
// resolution could not be sent; IGNORE_SCOPE_RESOLUTION asks all the same.
TEST_F(ScopeCommandTest, TheMountTypeIsAskedForAnEncoderTelescope) {
  ASSERT_TRUE(started());
  // No serial device answers on port 1.
  set_setting("SERIAL_PORT_1", (work_.path() + "/no-such-port").c_str());
  const struct {
    const char* name;
    int type_radio;
    const char* ignore;
    bool asked;
  } cases[] = {
      {"user encoders", 558, "", true},
      {"user encoders, resolution ignored", 558, "1", true},
      {"LX200", 556, "1", false},
      {"MGIII, resolution not sent", 560, "", false},
      {"MGIII, resolution ignored", 560, "1", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(work_file("align.dat"));
    set_setting("IGNORE_SCOPE_RESOLUTION", c.ignore);
    scope(0, 0);
    run(CMD_SCOPE_SETUP, {ok({value(552, 1), value(c.type_radio, 1)}), cancel()});
    EXPECT_EQ(chart_param_int(chart(), PARAM_SCOPE_PORT), 1);
    EXPECT_EQ(chart_param_int(chart(), PARAM_SCOPE_TYPE), c.type_radio - 556);
    ASSERT_GE(asked_.size(), 1u);
    EXPECT_NE(field_of(asked_[0], 551), nullptr) << "the port-and-type dialog";
    EXPECT_EQ(asked_.size(), c.asked ? 2u : 1u);
  }
}

}  // namespace
