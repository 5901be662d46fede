// The telescope dialogs: the port-and-type dialog and the mount set-up
// answered by a script through command 108, and the hand pad's buttons
// against a simulated LX200 mount.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QMenuBar>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include "engine/text/text_ids.h"
#include "engine/chart/chart_parameters.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/files/settings.h"
#include "engine/text/language_texts.h"
#include "platform/system/clock.h"
#include "telescope/aligner.h"
#include "telescope/scope_protocols.h"
#include "tests/telescope/scope_simulator.h"
#include "tests/ui/scripted_dialogs.h"
#include "ui/commands/dispatcher.h"
#include "ui/dialogs/scope_dialogs.h"
#include "ui/forms/dialog_services.h"

namespace {

using P = TelescopePortDialog;

using namespace dialog_testing;

class ScopeDialogsTest : public ScriptedDialogTest {
 protected:
  // The mount on port 1 as an LX200 of the chart, with the time-out of the
  // mark file given (seconds), no delay between commands and reads that wait
  // 100 ms; extra settings after.
  void use_lx200(const testing_support::ScopeSimulator& mount, int timeout_s, const std::string& extra = "") {
    work_.write("zorva.dat", "SERIAL_PORT_1=" + mount.path() + "\nSCOPE_TIMEOUT_MS=100\n" + extra);
    get_setting(nullptr);
    scope(SCOPE_LX200, 1);
    set_chart_param_int(chart(), PARAM_SCOPE_TIMEOUT, timeout_s);
    set_chart_param_int(chart(), PARAM_SCOPE_CMD_DELAY, 0);
  }
  void scope(int type, int port) {
    set_chart_param_int(chart(), PARAM_SCOPE_TYPE, type);
    set_chart_param_int(chart(), PARAM_SCOPE_PORT, port);
  }
};

TEST_F(ScopeDialogsTest, PortAndTypeAreKeptOnOK) {
  ASSERT_TRUE(started());
  const int h = chart();
  struct Case {
    const char* name;
    DialogAnswer answer;
    int type, port, resolution_1;
  };
  const Case cases[] = {
      {"COM2 and the outside program",
       ok({value(P::COM2_RADIO, 1), value(P::OUTSIDE_PROGRAM_RADIO, 1), entry(P::RESOLUTION_1_EDIT, "4000"),
           entry(P::RESOLUTION_2_EDIT, "3600")}),
       3, 2, 4000},
      // No port keeps the type chosen before.
      {"no port", ok({value(P::NO_PORT_RADIO, 1)}), 3, 0, 4000},
      {"Cancel", DialogAnswer{}, 3, 0, 4000},
      // A port chosen again talks the type the dialog showed.
      {"COM1 again", ok({value(P::COM1_RADIO, 1)}), 3, 1, 4000},
  };
  scope(SCOPE_LX200_1200, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t type_before = chart_param_int(h, PARAM_SCOPE_TYPE);
    const int32_t port_before = chart_param_int(h, PARAM_SCOPE_PORT);
    run(CMD_SCOPE_SETUP, {c.answer});
    ASSERT_EQ(asked_.size(), 1u);
    // The dialog showed the chart's port and type.
    EXPECT_EQ(field_of(asked_[0], P::NO_PORT_RADIO + port_before)->value, 1);
    EXPECT_EQ(field_of(asked_[0], P::LX200_RADIO + type_before)->value, 1);
    EXPECT_EQ(chart_param_int(h, PARAM_SCOPE_TYPE), c.type);
    EXPECT_EQ(chart_param_int(h, PARAM_SCOPE_PORT), c.port);
    EXPECT_EQ(chart_param_int(h, PARAM_ENCODER_RESOLUTION_1), c.resolution_1);
  }
  // With no port (as at a first start) the type radios are off, the chart's
  // type still ticked.
  scope(SCOPE_SKYCOMM, 0);
  run(CMD_SCOPE_SETUP, {DialogAnswer{}});
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(field_of(asked_[0], P::NO_PORT_RADIO)->value, 1);
  for (int id = P::LX200_RADIO; id <= P::BINARY_PROTOCOL_RADIO; ++id) {
    EXPECT_FALSE(field_of(asked_[0], id)->enabled) << id;
    EXPECT_EQ(field_of(asked_[0], id)->value, id == P::LX200_RADIO + static_cast<int>(SCOPE_SKYCOMM) ? 1 : 0) << id;
  }
}

// An encoder resolution that does not read, or lies outside 1 to a
// million counts, is refused naming the field and the range; the dialog
// stays, and Cancel then keeps the chart's value.
TEST_F(ScopeDialogsTest, EncoderResolutionsAreChecked) {
  ASSERT_TRUE(started());
  const int h = chart();
  scope(SCOPE_LX200, 1);
  set_chart_param_int(h, PARAM_ENCODER_RESOLUTION_1, 2000);
  set_chart_param_int(h, PARAM_ENCODER_RESOLUTION_2, 2000);
  for (int id : {P::RESOLUTION_1_EDIT, P::RESOLUTION_2_EDIT}) {
    for (const char* bad : {"abc", "99999999999", "-5", "0", "1000001", "1.5", "12 34", ""}) {
      SCOPED_TRACE(std::to_string(id) + " " + bad);
      messages_.clear();
      run(CMD_SCOPE_SETUP, {ok({entry(id, bad)}), DialogAnswer{}});
      EXPECT_EQ(asked_.size(), 2u) << "the dialog stayed";
      ASSERT_EQ(messages_.size(), 1u);
      EXPECT_EQ(messages_[0].text.toStdString(), *format_text(TEXT_BAD_ENCODER_RESOLUTION, "%s %d", bad, 1000000));
      EXPECT_EQ(chart_param_int(h, PARAM_ENCODER_RESOLUTION_1), 2000);
      EXPECT_EQ(chart_param_int(h, PARAM_ENCODER_RESOLUTION_2), 2000);
    }
  }
  messages_.clear();
  run(CMD_SCOPE_SETUP, {ok({entry(P::RESOLUTION_1_EDIT, " 4096 "), entry(P::RESOLUTION_2_EDIT, "1000000")})});
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(chart_param_int(h, PARAM_ENCODER_RESOLUTION_1), 4096);
  EXPECT_EQ(chart_param_int(h, PARAM_ENCODER_RESOLUTION_2), 1000000);
}

TEST_F(ScopeDialogsTest, AnEncoderTelescopeAsksItsMountTypeOnce) {
  ASSERT_TRUE(started());
  const int h = chart();
  scope(SCOPE_LX200, 1);
  // Cancel in the mount set-up writes no alignment file.
  run(CMD_SCOPE_SETUP, {ok({value(P::COM1_RADIO, 1), value(P::HAND_READ_ENCODERS_RADIO, 1)}), DialogAnswer{}});
  ASSERT_EQ(asked_.size(), 2u);
  EXPECT_EQ(asked_[1].prompt, "Scope Setup");
  EXPECT_EQ(field_of(asked_[1], MountSetupDialog::EQUATORIAL_HOUR_ANGLE_RADIO)->value, 1) << "equatorial is preset";
  EXPECT_NE(::access(ALIGN_DAT, F_OK), 0);

  run(CMD_SCOPE_SETUP, {ok({value(P::COM1_RADIO, 1), value(P::HAND_READ_ENCODERS_RADIO, 1)}),
                        ok({value(MountSetupDialog::ALT_AZ_RADIO, 1)})});
  ASSERT_EQ(asked_.size(), 2u);
  const AlignData data = read_align_dat();
  EXPECT_EQ(data.count, 0);
  EXPECT_EQ(data.mount_type, MOUNT_ALT_AZ);
  EXPECT_NEAR(data.site_latitude, chart_param_double(h, PARAM_SITE_LATITUDE), 1e-6);
  // Now the file answers.
  run(CMD_SCOPE_SETUP, {ok()});
  EXPECT_EQ(asked_.size(), 1u);
  EXPECT_EQ(get_encoder_mount_type(h), MOUNT_ALT_AZ);
}

TEST_F(ScopeDialogsTest, TheHandPadMovesAndStopsAnLx200) {
  ASSERT_TRUE(started());
  const int h = chart();
  testing_support::ScopeSimulator mount(testing_support::ScopeSimulator::Protocol::LX200);
  use_lx200(mount, 1, "SCOPE_EPOCH=2000\n");
  HandPadDialog pad(h);
  pad.on_north();
  EXPECT_EQ(pad.north_south, 1);
  pad.on_stop();
  EXPECT_EQ(pad.north_south, 0);
  // The guide rate of a new pad, the move, then the stops of the one axis.
  const std::string want = ":RG#:Mn#:Q#:Qn#:Qs#";
  ASSERT_TRUE(wait_until([&] { return mount.received().size() >= want.size(); }, 2000)) << mount.received();
  EXPECT_EQ(mount.received(), want);

  // Closing the pad while the mount moves stops it first.
  pad.on_east();
  pad.close();
  const std::string closed = want + ":RG#:Me#:Q#:Qe#:Qw#";
  ASSERT_TRUE(wait_until([&] { return mount.received().size() >= closed.size(); }, 2000)) << mount.received();
  EXPECT_EQ(mount.received(), closed);
  EXPECT_EQ(pad.east_west, 0);

  // Another type sends nothing but keeps the marks.
  HandPadDialog other(h);
  other.type = SCOPE_ULTIMA;
  other.on_west();
  EXPECT_EQ(other.east_west, -1);
  other.on_stop();
  EXPECT_EQ(other.east_west, 0);
  usleep(100000);
  EXPECT_EQ(mount.received(), closed);
  get_setting(nullptr);
}

// The telescope marker on a mount that falls silent: one message names the
// device, the polling stops, and the window was held no longer than the
// read time-out however long the chart's time-out is.
TEST_F(ScopeDialogsTest, TheMarkerOfASilentMountSaysSoOnceAndStops) {
  ASSERT_TRUE(started());
  const int h = chart();
  testing_support::ScopeSimulator mount(testing_support::ScopeSimulator::Protocol::LX200);
  mount.set_mode(testing_support::ScopeSimulator::Mode::SILENT);
  use_lx200(mount, 15, "SCOPE_EPOCH=2000\n");
  set_chart_param_int(h, PARAM_ANIMATION_FLAGS, 4);
  messages_.clear();
  const int64_t start = platform::steady_ms();
  view()->on_timer(1);
  EXPECT_LT(platform::steady_ms() - start, 1500);
  view()->on_timer(1);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text.toStdString(), *format_text(3075, "%s %s", mount.path().c_str(), "SERIAL_PORT_1"));
  EXPECT_EQ(chart_param_int(h, PARAM_ANIMATION_FLAGS) & 4, 0) << "the polling stopped";
  EXPECT_EQ(mount.received(), "#:GD#") << "asked once";
  get_setting(nullptr);
}

// The hand pad's Read and then Align (a sync on the chart centre) send
// the mount back the position it gave, with a chart drawn between them.
TEST_F(ScopeDialogsTest, ReadThenAlignSendsThePositionRead) {
  ASSERT_TRUE(started());
  const int h = chart();
  testing_support::ScopeSimulator mount(testing_support::ScopeSimulator::Protocol::LX200);
  use_lx200(mount, 1);
  struct Case {
    double ra_hours, dec_degrees;
    std::string sent;
  };
  for (const Case& c : {Case{12.575, 45.5, "#:Sr 12:34.5##:Sd +45\xDF" "30#:CM#"},
                        Case{3.0, -45.5, "#:Sr 03:00.0##:Sd -45\xDF" "30#:CM#"},
                        Case{18.6, 38.75, "#:Sr 18:36.0##:Sd +38\xDF" "45#:CM#"}}) {
    SCOPED_TRACE(c.dec_degrees);
    mount.set_position(c.ra_hours, c.dec_degrees);
    HandPadDialog pad(h);
    const size_t before = mount.received().size();
    pad.on_read();
    ASSERT_TRUE(wait_for_drawing());
    pad.on_align();
    const std::string want = "#:GD##:GR#" + c.sent;
    ASSERT_TRUE(wait_until([&] { return mount.received().size() >= before + want.size(); }, 2000));
    EXPECT_EQ(mount.received().substr(before), want);
  }
  get_setting(nullptr);
}

// The pad's Align reads the mount's answers and says whether it took the
// centre; Read and Align on a mount that is silent or answers garbage name
// the device, in a message titled by the pad.
TEST_F(ScopeDialogsTest, ThePadSaysWhatTheMountAnswered) {
  ASSERT_TRUE(started());
  const int h = chart();
  using Mode = testing_support::ScopeSimulator::Mode;
  struct Case {
    const char* what;
    Mode mode;
    bool align;  // else Read
    int text;    // the message, naming the device (and its setting)
  };
  const Case cases[] = {
      {"align", Mode::NORMAL, true, TEXT_SCOPE_ALIGNED},         {"align, silent", Mode::SILENT, true, 3075},
      {"align, garbage", Mode::GARBLE, true, TEXT_SCOPE_ODD_REPLY_ON}, {"read, silent", Mode::SILENT, false, 3075},
      {"read, garbage", Mode::GARBLE, false, TEXT_SCOPE_ODD_REPLY_ON},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::ScopeSimulator mount(testing_support::ScopeSimulator::Protocol::LX200);
    mount.set_mode(c.mode);
    use_lx200(mount, 1);
    HandPadDialog pad(h);
    messages_.clear();
    if (c.align) {
      pad.on_align();
    } else {
      pad.on_read();
    }
    const std::string want = c.text == TEXT_SCOPE_ALIGNED ? *format_text(TEXT_SCOPE_ALIGNED, "%s", mount.path().c_str())
                                            : *format_text(c.text, "%s %s", mount.path().c_str(), "SERIAL_PORT_1");
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text.toStdString(), want);
    EXPECT_EQ(messages_[0].title, pad.windowTitle());
    EXPECT_NE(messages_[0].title, "ZORVA");
  }
  get_setting(nullptr);
}

TEST_F(ScopeDialogsTest, AlignWithoutAMountTypeEndsAtCancel) {
  ASSERT_TRUE(started());
  const int h = chart();
  scope(SCOPE_USER_ENCODERS, 0);
  HandPadDialog pad(h);
  answers_ = {DialogAnswer{}};
  pad.on_align();
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].prompt, "Scope Setup");
  EXPECT_NE(::access(ALIGN_DAT, F_OK), 0);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ScopeDialogsTest, CommandsOpenAndCloseTheHandPad) {
  ASSERT_TRUE(started());
  view()->execute_command(CMD_SCOPE_HAND_PAD, 0);
  ASSERT_NE(scope_pad_panel, nullptr);
  EXPECT_TRUE(scope_pad_panel->isVisible());
  picture(scope_pad_panel, scope_pad_panel->windowTitle().toStdString());
  view()->execute_command(CMD_SCOPE_HAND_PAD, 0);
  EXPECT_EQ(scope_pad_panel, nullptr);
  view()->execute_command(CMD_SCOPE_HAND_PAD, 0);
  ASSERT_NE(scope_pad_panel, nullptr);
  view()->execute_command(CMD_SCOPE_PAD_POLL, 0);
  EXPECT_EQ(scope_pad_panel, nullptr);
}

// The menu bar's "Hand pad" item is there while the pad is open, and goes
// with the pad however it is closed.
TEST_F(ScopeDialogsTest, TheMenuBarHoldsTheHandPadOnlyWhileItIsOpen) {
  ASSERT_TRUE(started());
  scope(SCOPE_LX200, 1);
  const QString label = QString::fromStdString(language_text(TEXT_HAND_PAD_BUTTON));
  const auto on_bar = [&] {
    for (QAction* action : frame()->menuBar()->actions())
      if (action->text() == label) return true;
    return false;
  };
  view()->update_scope_menu_items();
  EXPECT_FALSE(on_bar()) << "a telescope set up, no pad";
  view()->execute_command(CMD_SCOPE_HAND_PAD, 0);
  ASSERT_NE(scope_pad_panel, nullptr);
  EXPECT_TRUE(on_bar());
  // Closed by its window: the pad posts its end.
  scope_pad_panel->close();
  ASSERT_TRUE(wait_until([] { return scope_pad_panel == nullptr; }, 5000));
  EXPECT_FALSE(on_bar());
  // Opened and closed by the command.
  view()->execute_command(CMD_SCOPE_HAND_PAD, 0);
  EXPECT_TRUE(on_bar());
  view()->execute_command(CMD_SCOPE_HAND_PAD, 0);
  EXPECT_FALSE(on_bar());
}

// However the pad is closed (OK, Esc, the window's close button) a mount
// left moving by a direction button is stopped, the menu bar's "Hand pad"
// goes, and the next Hand pad opens a new pad.
TEST_F(ScopeDialogsTest, EveryWayThePadClosesStopsTheMount) {
  ASSERT_TRUE(started());
  testing_support::ScopeSimulator mount(testing_support::ScopeSimulator::Protocol::LX200);
  use_lx200(mount, 1, "SCOPE_EPOCH=2000\n");
  const QString label = QString::fromStdString(language_text(TEXT_HAND_PAD_BUTTON));
  const auto on_bar = [&] {
    for (QAction* action : frame()->menuBar()->actions())
      if (action->text() == label) return true;
    return false;
  };
  const struct {
    const char* how;
    std::function<void(HandPadDialog&)> close;
  } ways[] = {
      {"OK", [](HandPadDialog& pad) { qobject_cast<QAbstractButton*>(pad.control(IDOK))->click(); }},
      {"Esc", [](HandPadDialog& pad) { QTest::keyClick(&pad, Qt::Key_Escape); }},
      {"close button", [](HandPadDialog& pad) { pad.close(); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    view()->execute_command(CMD_SCOPE_HAND_PAD, 0);
    auto* pad = dynamic_cast<HandPadDialog*>(scope_pad_panel);
    ASSERT_NE(pad, nullptr);
    ASSERT_TRUE(pad->isVisible());
    EXPECT_TRUE(on_bar());
    const size_t before = mount.received().size();
    // The Slew rate, then north.
    qobject_cast<QAbstractButton*>(pad->control(HandPadDialog::SLEW_RATE_RADIO))->click();
    pad->on_north();
    way.close(*pad);
    const std::string want = ":RS#:Mn#:Q#:Qn#:Qs#";
    ASSERT_TRUE(wait_until([&] { return mount.received().size() >= before + want.size(); }, 2000))
        << mount.received().substr(before);
    EXPECT_EQ(mount.received().substr(before), want);
    ASSERT_TRUE(wait_until([] { return scope_pad_panel == nullptr; }, 5000));
    EXPECT_FALSE(on_bar());
  }
  // The next Hand pad opens a pad and sends nothing.
  const size_t before = mount.received().size();
  view()->execute_command(CMD_SCOPE_HAND_PAD, 0);
  ASSERT_NE(scope_pad_panel, nullptr);
  EXPECT_TRUE(scope_pad_panel->isVisible());
  EXPECT_TRUE(on_bar());
  view()->execute_command(CMD_SCOPE_HAND_PAD, 0);
  usleep(100000);
  EXPECT_EQ(mount.received().size(), before);
  get_setting(nullptr);
}

// Modem time tells what failed, naming the port's device and setting, in
// one message.
TEST_F(ScopeDialogsTest, ModemTimeSaysWhatFailed) {
  ASSERT_TRUE(started());
  const std::string missing = work_.file("no-such-modem");
  struct Case {
    const char* what;
    std::string settings;
    int port;
    std::string told;
  };
  const Case cases[] = {
      {"no number", "SERIAL_PORT_1=" + missing + "\n", 1, language_text(2642)},
      {"no device", "SERIAL_PORT_1=" + missing + "\nTIME_SERVICE_NUMBER=5551234\n", 1,
       *format_text(2604, "%s %s", missing.c_str(), "SERIAL_PORT_1")},
      {"no port", "TIME_SERVICE_NUMBER=5551234\n", 0, language_text(3074)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    work_.write("zorva.dat", c.settings);
    get_setting(nullptr);
    scope(SCOPE_LX200, c.port);
    messages_.clear();
    run(CMD_MODEM_TIME, {});
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text.toStdString(), c.told);
  }
  get_setting(nullptr);
}

// The SkyComm baud rate takes only a line speed; anything else is refused
// with the speeds there are, and the rate stays.
TEST_F(ScopeDialogsTest, TheBaudRateTakesOnlyALineSpeed) {
  ASSERT_TRUE(started());
  struct Case {
    const char* typed;
    int kept;  // the rate afterwards
    bool taken;
  };
  const Case cases[] = {{"abc", 2400, false},        {"99999999999", 2400, false}, {"9600", 9600, true},
                        {"-2400", 9600, false},      {"4800.5", 9600, false},      {"12345", 9600, false},
                        {" 19200 ", 19200, true},    {"", 19200, false},           {"0", 19200, false}};
  sky_comm_baud = 2400;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    messages_.clear();
    DialogAnswer typed;
    typed.ok = true;
    typed.text = c.typed;
    const int before = sky_comm_baud;
    run(CMD_MODEM_BAUD_RATE, {typed});
    EXPECT_EQ(sky_comm_baud, c.kept);
    ASSERT_EQ(messages_.size(), 1u);
    const std::string told = messages_[0].text.toStdString();
    if (c.taken) {
      EXPECT_EQ(told, "SkyComm baud rate reset to " + std::to_string(c.kept));
    } else {
      EXPECT_EQ(told, *format_text(2602, "%s %d", c.typed, before));
    }
  }
  sky_comm_baud = 2400;
}

}  // namespace
