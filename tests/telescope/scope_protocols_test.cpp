#include "telescope/scope_protocols.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/pipeline/chart_record.h"
#include "engine/text/text_ids.h"
#include "engine/chart/chart.h"
#include "engine/chart/chart_parameters.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/files/data_files.h"
#include "engine/files/settings.h"
#include "engine/services/ui_services.h"
#include "engine/text/language_texts.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "platform/drawing/raster_context.h"
#include "platform/system/clock.h"
#include "telescope/scope_marker.h"
#include "telescope/serial_exchange.h"
#include "tests/support/temp_dir.h"
#include "tests/telescope/scope_fixture.h"
#include "tests/telescope/scope_simulator.h"

namespace {

using testing_support::ScopeSimulator;
using testing_support::ScopeTest;
using testing_support::messages;
using testing_support::sky;
using testing_support::angle_gap;
using testing_support::received_when;
using Mode = ScopeSimulator::Mode;
constexpr double kArcsec = angles::RADIANS_PER_ARCSECOND;

TEST_F(ScopeTest, Lx200PositionShortAndLong) {
  struct Case {
    bool long_format;
    double ra_hours, dec_degrees;
  };
  for (const Case& c :
       {Case{false, 12.575, 45.5}, Case{true, 12 + 34 / 60.0 + 56 / 3600.0, -(45 + 30 / 60.0 + 15 / 3600.0)}}) {
    ScopeSimulator mount(ScopeSimulator::Protocol::LX200);
    use(mount);
    mount.set_long_format(c.long_format);
    mount.set_position(c.ra_hours, c.dec_degrees);
    LongPositionFormat = c.long_format ? 0 : 1;
    double position[2] = {9, 9};
    ASSERT_EQ(get_scope_loc(1, SCOPE_LX200, position), 0);
    const std::vector<double> want = sky(c.ra_hours, c.dec_degrees);
    EXPECT_NEAR(angle_gap(position[0], want[0]), 0, 1e-9);
    EXPECT_NEAR(position[1], want[1], 1e-9);
    EXPECT_EQ(LongPositionFormat, c.long_format ? 1 : 0);
    EXPECT_EQ(mount.received(), "#:GD##:GR#");
    EXPECT_TRUE(messages().empty());
  }
}

TEST_F(ScopeTest, PositionIsTakenInTheScopeEpoch) {
  ScopeSimulator mount(ScopeSimulator::Protocol::LX200);
  use(mount, "SCOPE_EPOCH=2050\n");
  mount.set_position(6.0, 20.0);
  double position[2] = {0, 0};
  ASSERT_EQ(get_scope_loc(1, SCOPE_LX200, position), 0);
  std::vector<double> want = sky(6.0, 20.0);
  ephix::precess_ra_dec(want.data(), 2050.0, 2000.0);
  EXPECT_NEAR(angle_gap(position[0], want[0]), 0, 1e-9);
  EXPECT_NEAR(position[1], want[1], 1e-9);
  EXPECT_GT(std::fabs(angle_gap(position[0], sky(6.0, 20.0)[0])), 100 * kArcsec) << "precessed over fifty years";
}

TEST_F(ScopeTest, SlowMountIsStillRead) {
  ScopeSimulator mount(ScopeSimulator::Protocol::LX200);
  // 40 ms a byte: the whole reply takes well over the fixture's 100 ms.
  use(mount, "SCOPE_TIMEOUT_MS=2000\n");
  mount.set_mode(Mode::SLOW);
  mount.set_position(1.5, -10.0);
  double position[2] = {0, 0};
  ASSERT_EQ(get_scope_loc(1, SCOPE_LX200_1200, position), 0);
  EXPECT_NEAR(position[1], -10.0 * angles::RADIANS_PER_DEGREE, 1e-9);
  EXPECT_EQ(mount.line_speed(), 1200);
}

// A mount that does not answer, a garbled, a cut-short, an unterminated or
// an over-long reply: the position is not taken, and no wait lasts longer
// than the read time-out (SCOPE_TIMEOUT_MS, 100 ms here), however long the
// mark file's time-out is.  A reply that falls silent is no reply; one that
// ends but is no position, or runs on, is an answer of another kind.
TEST_F(ScopeTest, Lx200BadRepliesAreNoPosition) {
  set_chart_param_int(0, PARAM_SCOPE_TIMEOUT, 15);
  const std::pair<Mode, int> cases[] = {{Mode::SILENT, SCOPE_NO_REPLY},   {Mode::GARBLE, SCOPE_ODD_REPLY},
                                        {Mode::CUT_SHORT, SCOPE_ODD_REPLY}, {Mode::UNTERMINATED, SCOPE_NO_REPLY},
                                        {Mode::OVERLONG, SCOPE_ODD_REPLY}};
  for (const auto& [mode, result] : cases) {
    SCOPED_TRACE(static_cast<int>(mode));
    ScopeSimulator mount(ScopeSimulator::Protocol::LX200);
    use(mount);
    mount.set_mode(mode);
    mount.set_position(3.0, 30.0);
    double position[2] = {7, 8};
    const int64_t start = platform::steady_ms();
    EXPECT_EQ(get_scope_loc(1, SCOPE_LX200, position), result);
    const int64_t took = platform::steady_ms() - start;
    EXPECT_EQ(position[0], 7);
    EXPECT_EQ(position[1], 8);
    // The drain before the query and the reply's silence: two read
    // time-outs, far below the 15 s of the mark file.
    EXPECT_LT(took, 1000) << "no wait outlasts the read time-out";
    if (mode == Mode::SILENT) {
      EXPECT_GE(took, 100) << "the reply was waited for";
      EXPECT_EQ(mount.received(), "#:GD#") << "the second query is not sent";
    }
  }
}

// A mount that keeps sending a byte every 0.3 s and never ends its reply:
// the whole read, drain and replies, ends within one read time-out (600 ms
// here) plus a margin, though each byte comes well inside it and the mark
// file's time-out is 20 s, and nothing is taken as a position; a go-to too
// waits one read time-out in all.
TEST_F(ScopeTest, TricklingMountHoldsNoReadPastTheTimeOut) {
  set_chart_param_int(0, PARAM_SCOPE_TIMEOUT, 20);
  constexpr int kTimeoutMs = 600;
  // Not a scope type: the LX200 go-to, its two acknowledgements and reply.
  constexpr int kGoTo = 99;
  // Measured: 600 to 604 ms for each read and the go-to (the encoder box,
  // which takes no leading 0, 313 to 317 ms).
  constexpr int kMarginMs = 250;
  struct Case {
    const char* what;
    ScopeSimulator::Protocol protocol;
    int type;
  };
  for (const Case& c : {Case{"lx200", ScopeSimulator::Protocol::LX200, SCOPE_LX200},
                        Case{"skycomm", ScopeSimulator::Protocol::SKYCOMM, SCOPE_SKYCOMM},
                        Case{"mgiii", ScopeSimulator::Protocol::MGIII, SCOPE_MGIII},
                        Case{"ultima", ScopeSimulator::Protocol::ULTIMA, SCOPE_ULTIMA},
                        Case{"lx200 go-to", ScopeSimulator::Protocol::LX200, kGoTo}}) {
    SCOPED_TRACE(c.what);
    ScopeSimulator mount(c.protocol);
    use(mount, "SCOPE_TIMEOUT_MS=" + std::to_string(kTimeoutMs) + "\n");
    mount.set_mode(Mode::TRICKLE);
    // The go-to's answer is one byte, which a trickle of '0' gives at once
    // ("accepted"); its waits are those for the acknowledgements, which a
    // byte every 10 ms keeps from ever falling quiet.
    if (c.type == kGoTo) mount.set_trickle_ms(10);
    messages().clear();
    double position[2] = {7, 8};
    int encoders[2] = {7, 8};
    uint16_t angles[2] = {7, 8};
    const int64_t start = platform::steady_ms();
    const int result = c.type == SCOPE_MGIII    ? get_mgiii_loc(1, encoders)
                       : c.type == SCOPE_ULTIMA ? get_ultima_loc(1, angles)
                       : c.type == kGoTo        ? slew_scope(1, SLEW_LX200_GOTO, position)
                                                : get_scope_loc(1, c.type, position);
    const int64_t took = platform::steady_ms() - start;
    if (c.type != kGoTo) {
      EXPECT_NE(result, 0);
    }
    EXPECT_LT(took, kTimeoutMs + kMarginMs);
    EXPECT_EQ(position[0], 7);
    EXPECT_EQ(encoders[0], 7);
    EXPECT_EQ(angles[0], 7);
  }
}

// The telescope marker on a mount that fails in any way: nothing is drawn,
// the user is told once that no telescope answers on the port's device,
// naming the setting, and the chart stays where it was.
TEST_F(ScopeTest, EveryFailureOfTheMarkersReadIsTold) {
  // The program's language file, for the texts told.
  set_data_dir_list(std::string(ZORVA_SOURCE_DIR) + "/data/");
  get_text_ptr(-1);
  register_telescope();
  ASSERT_EQ(set_chart_pixel_size(CHART_TABLE[0], 200, 100), 0);
  set_chart_param_int(0, PARAM_SCOPE_TYPE, SCOPE_LX200);
  set_chart_param_int(0, PARAM_SCOPE_TIMEOUT, 15);
  const double home[2] = {1.0, 0.3};
  ASSERT_EQ(set_chart_centre(0, home, 1), 0);
  struct Case {
    const char* what;
    int port;
    bool device;  // a mount on the port's device
    Mode mode;
  };
  for (const Case& c : {Case{"no port", 0, true, Mode::NORMAL}, Case{"no device", 1, false, Mode::NORMAL},
                        Case{"silent", 1, true, Mode::SILENT}, Case{"garbled", 1, true, Mode::GARBLE},
                        Case{"cut short", 1, true, Mode::CUT_SHORT}, Case{"over-long", 1, true, Mode::OVERLONG},
                        Case{"trickling", 1, true, Mode::TRICKLE}}) {
    SCOPED_TRACE(c.what);
    ScopeSimulator mount(ScopeSimulator::Protocol::LX200);
    if (c.device) {
      use(mount);
    } else {
      work_.write("zorva.dat", "SERIAL_PORT_1=" + work_.file("no-such-device") + "\nSCOPE_TIMEOUT_MS=100\n");
      get_setting(nullptr);
    }
    mount.set_mode(c.mode);
    // A byte well inside each read time-out of 100 ms.
    mount.set_trickle_ms(40);
    set_chart_param_int(0, PARAM_SCOPE_PORT, c.port);
    messages().clear();
    platform::RasterContext dc(200, 100, 0);
    const int64_t start = platform::steady_ms();
    EXPECT_EQ(update_scope_marker(0, &dc, 1), 0);
    EXPECT_LT(platform::steady_ms() - start, 1000);
    const std::string device = c.device ? mount.path() : work_.file("no-such-device");
    // A mount that answers, but not with a position, is told apart from a
    // silent one.
    const bool odd = c.mode == Mode::GARBLE || c.mode == Mode::CUT_SHORT || c.mode == Mode::OVERLONG;
    const std::string told = c.port == 0 ? *get_text(3074)
                                         : *format_text(odd ? TEXT_SCOPE_ODD_REPLY_ON : 3075, "%s %s", device.c_str(), "SERIAL_PORT_1");
    EXPECT_EQ(messages(), std::vector<std::string>{"ZORVA|" + told});
    double centre[2] = {};
    ASSERT_EQ(get_chart_centre(0, centre, 1), 0);
    EXPECT_NEAR(angle_gap(centre[0], home[0]), 0, 1e-9);
  }
  get_text_ptr(-1);
}

TEST_F(ScopeTest, PortInUseOrMissing) {
  ScopeSimulator mount(ScopeSimulator::Protocol::LX200);
  use(mount);
  ComPort held = open_com_port(1, 9600, 'n');
  ASSERT_TRUE(held);
  double position[2] = {0, 0};
  EXPECT_EQ(get_scope_loc(1, SCOPE_LX200, position), SCOPE_PORT_NOT_OPENED);
  EXPECT_EQ(slew_scope(1, SLEW_LX200_GOTO, position), SCOPE_PORT_NOT_OPENED);
  EXPECT_EQ(send_scope_string(1, ":FQ#"), SCOPE_PORT_NOT_OPENED);
  held.reset();
  use(mount, "SERIAL_PORT_2=" + work_.file("no-such-device") + "\n");
  EXPECT_EQ(get_scope_loc(2, SCOPE_LX200, position), SCOPE_PORT_NOT_OPENED) << "a missing device";
  EXPECT_EQ(get_scope_loc(0, SCOPE_LX200, position), -1) << "no port";
  set_chart_param_int(0, PARAM_SCOPE_BAUD, 0);
  EXPECT_EQ(get_scope_loc(1, SCOPE_LX200, position), SCOPE_PORT_NOT_OPENED) << "a zero baud rate is refused";
  EXPECT_EQ(mount.received(), "");
}

TEST_F(ScopeTest, Lx200GotoAcceptedAndRefused) {
  struct Case {
    int horizon;
    int result;
  };
  for (const Case& c : {Case{-90, 0}, Case{30, SCOPE_BELOW_HORIZON}}) {
    ScopeSimulator mount(ScopeSimulator::Protocol::LX200);
    use(mount);
    mount.set_horizon_dec(c.horizon);
    const std::vector<double> target = sky(5.5, 20.0);
    EXPECT_EQ(slew_scope(1, SLEW_LX200_GOTO, target.data()), c.result);
    EXPECT_EQ(mount.received(),
              "#:Sr 05:30.0##:Sd +20\xDF"
              "00##:MS#");
  }
}

TEST_F(ScopeTest, Lx200GotoOtherReplies) {
  ScopeSimulator mount(ScopeSimulator::Protocol::LX200);
  use(mount);
  mount.set_mode(Mode::SILENT);
  const std::vector<double> target = sky(5.5, 20.0);
  EXPECT_EQ(slew_scope(1, SLEW_LX200_GOTO, target.data()), SCOPE_NO_REPLY);
  EXPECT_EQ(slew_scope(1, SLEW_LX200_TARGET_ONLY, target.data()), 0) << "no reply awaited";
  EXPECT_EQ(mount.received(),
            "#:Sr 05:30.0##:Sd +20\xDF"
            "00##:MS#"
            "#:Sr 05:30.0##:Sd +20\xDF"
            "00#");
}

TEST_F(ScopeTest, Lx200ExchangesAt1200BaudForType7) {
  ScopeSimulator mount(ScopeSimulator::Protocol::LX200);
  use(mount);
  set_chart_param_int(0, PARAM_SCOPE_TYPE, SCOPE_LX200_1200);
  const std::vector<double> target = sky(1.0, 1.0);
  EXPECT_EQ(slew_scope(1, SLEW_LX200_TARGET_ONLY, target.data()), 0);
  EXPECT_EQ(mount.line_speed(), 1200);
  set_chart_param_int(0, PARAM_SCOPE_TYPE, SCOPE_LX200);
  EXPECT_EQ(send_scope_string(1, ":FQ#"), 0);
  EXPECT_EQ(mount.line_speed(), 9600);
  set_chart_param_int(0, PARAM_SCOPE_TYPE, SCOPE_LX200_1200);
  EXPECT_EQ(send_scope_string(1, ":F+#"), 0);
  EXPECT_EQ(mount.line_speed(), 1200);
}

TEST_F(ScopeTest, SkyCommPositionOnTheBus) {
  ScopeSimulator mount(ScopeSimulator::Protocol::SKYCOMM);
  use(mount, "SKY_TRACKER=1\n");
  mount.set_position(5.123, -5.0);
  double position[2] = {0, 0};
  ASSERT_EQ(get_scope_loc(1, SCOPE_SKYCOMM, position), 0);
  EXPECT_NEAR(angle_gap(position[0], sky(5.123, 0)[0]), 0, 1e-9);
  EXPECT_NEAR(position[1], -5.0 * angles::RADIANS_PER_DEGREE, 1e-9);
  EXPECT_EQ(received_when(mount, 3), "Q\rq");
  EXPECT_EQ(mount.line_speed(), 2400);
}

TEST_F(ScopeTest, SkyCommBusGrantIsTheLastCharacter) {
  struct Case {
    const char* grant;
    int result;
    const char* message;
  };
  const Case cases[] = {
      {"xA", 0, nullptr},
      {"Ax", -1, "ZORVA|Reply for bus grant: 120 ('x')"},
      {"", -1, "ZORVA|Timed out on bus grant"},
  };
  for (const Case& c : cases) {
    ScopeSimulator mount(ScopeSimulator::Protocol::SKYCOMM);
    use(mount, "SKY_TRACKER=1\n");
    mount.set_bus_grant(c.grant);
    mount.set_position(1.0, 2.0);
    messages().clear();
    double position[2] = {7, 8};
    EXPECT_EQ(get_scope_loc(1, SCOPE_SKYCOMM, position), c.result) << c.grant;
    if (c.message) {
      EXPECT_EQ(messages(), std::vector<std::string>{c.message});
      EXPECT_EQ(position[0], 7) << "no position without the bus";
    } else {
      EXPECT_TRUE(messages().empty());
    }
  }
}

TEST_F(ScopeTest, SkyCommShortOrGarbledPosition) {
  struct Case {
    Mode mode;
    const char* message;
  };
  const Case cases[] = {
      {Mode::CUT_SHORT, "ZORVA|Error reading port 1!\n7 characters read:\nR01.000"},
      {Mode::GARBLE, "ZORVA|Error reading port 1!\n15 characters read:\nRab.aaa +ac.aaa"},
      {Mode::SILENT, "ZORVA|Error reading port 1!\n0 characters read:\n"},
  };
  for (const Case& c : cases) {
    ScopeSimulator mount(ScopeSimulator::Protocol::SKYCOMM);
    use(mount);
    mount.set_mode(c.mode);
    mount.set_position(1.0, 2.0);
    messages().clear();
    double position[2] = {7, 8};
    EXPECT_EQ(get_scope_loc(1, SCOPE_SKYCOMM, position), SCOPE_NO_REPLY);
    EXPECT_EQ(messages(), std::vector<std::string>{c.message});
    EXPECT_EQ(position[1], 8);
  }
}

TEST_F(ScopeTest, SkyCommGotoAndSync) {
  struct Case {
    int type;
    double ra_hours, dec_degrees;
    const char* sent;
  };
  const Case cases[] = {
      {SLEW_SKYCOMM_GOTO, 5.123, -5.0, "QL99 05.123 -05.000\rqG"},
      {SLEW_SKYCOMM_SYNC, 23.99999, 45.25, "QL99 00.000 +45.250\rNq"},
      {SLEW_SKYCOMM_GOTO, 24.0, 0.0, "QL99 00.000 +00.000\rqG"},
  };
  for (const Case& c : cases) {
    ScopeSimulator mount(ScopeSimulator::Protocol::SKYCOMM);
    use(mount);
    const std::vector<double> target = sky(c.ra_hours, c.dec_degrees);
    EXPECT_EQ(slew_scope(1, c.type, target.data()), 0);
    EXPECT_EQ(received_when(mount, std::strlen(c.sent)), c.sent);
  }
}

TEST_F(ScopeTest, SkyCommGotoRefusedIsNoSuccess) {
  ScopeSimulator mount(ScopeSimulator::Protocol::SKYCOMM);
  use(mount);
  mount.set_bus_grant("N");
  const std::vector<double> target = sky(1.0, 1.0);
  EXPECT_EQ(slew_scope(1, SLEW_SKYCOMM_GOTO, target.data()), -1);
  EXPECT_EQ(messages(), std::vector<std::string>{"ZORVA|Reply for bus grant: 78 ('N')"});
  EXPECT_EQ(mount.received(), "Q");
}

TEST_F(ScopeTest, SkyCommGotoSentInTheFrameOfTheDate) {
  ScopeSimulator mount(ScopeSimulator::Protocol::SKYCOMM);
  use(mount, "SCOPE_EPOCH=2100\n");
  const std::vector<double> target = sky(6.0, 0.0);
  EXPECT_EQ(slew_scope(1, SLEW_SKYCOMM_GOTO, target.data()), 0);
  std::vector<double> dated = target;
  ephix::precess_ra_dec(dated.data(), 2000.0, 2100.0);
  char line[40];
  const double dec = dated[1] * angles::DEGREES_PER_RADIAN;
  std::snprintf(line, sizeof line, "QL99 %06.3f %c%06.3f\rqG",
                std::fmod(-dated[0] + angles::TWO_PI, angles::TWO_PI) * 12 / angles::PI, dec < 0 ? '-' : '+',
                std::fabs(dec));
  EXPECT_EQ(received_when(mount, std::strlen(line)), line);
}

TEST(Lx200Goto, Commands) {
  struct Case {
    double ra_hours, dec_arcsec;
    int long_format;
    const char *ra, *dec;
  };
  const Case cases[] = {
      {24.0, 0, 0, "#:Sr 00:00.0#",
       "#:Sd +00\xDF"
       "00#"},
      {0.0, -0.5, 0, "#:Sr 00:00.0#",
       "#:Sd +00\xDF"
       "00#"},
      {12 + 34.5 / 60, 45.5 * 3600, 0, "#:Sr 12:34.5#",
       "#:Sd +45\xDF"
       "30#"},
      // To the nearest second: a position a hair's breadth below a whole
      // minute is sent as that minute, a half goes toward zero.
      {12 + 34 / 60.0 + 56.4 / 3600, -(45 * 3600 + 30 * 60 + 15.4), 1, "#:Sr 12:34:56#",
       "#:Sd -45\xDF"
       "30:15#"},
      {12 + 34 / 60.0 + 56.6 / 3600, -(45 * 3600 + 30 * 60 + 15.6), 1, "#:Sr 12:34:57#",
       "#:Sd -45\xDF"
       "30:16#"},
      {12 + 34 / 60.0 + 59.7 / 3600, 45 * 3600 + 29 * 60 + 59.7, 0, "#:Sr 12:35.0#",
       "#:Sd +45\xDF"
       "30#"},
      {23 + 59 / 60.0 + 59.8 / 3600, 0.5, 1, "#:Sr 00:00:00#",
       "#:Sd +00\xDF"
       "00:00#"},
      {-1.0, -90 * 3600.0, 0, "#:Sr 23:00.0#",
       "#:Sd -90\xDF"
       "00#"},
  };
  for (const Case& c : cases) {
    LongPositionFormat = c.long_format;
    const double position[2] = {-c.ra_hours * angles::PI / 12 - 1e-12, c.dec_arcsec * kArcsec};
    char buffer[LX200_GOTO_BUFFER];
    std::memset(buffer, 'z', sizeof buffer);
    format_lx200_goto(position, buffer);
    const char* dec = buffer + std::strlen(buffer) + 1;
    const char* slew = dec + std::strlen(dec) + 1;
    EXPECT_STREQ(buffer, c.ra);
    EXPECT_STREQ(dec, c.dec);
    EXPECT_STREQ(slew, "#:MS#");
  }
  LongPositionFormat = 0;
}

TEST(Lx200Parse, RefusesWhatIsNoWholeReply) {
  const char* bad[] = {
      "+45*30",       // no end mark
      "#12:34.5#",    // an empty dec reply
      "+4#12:34.5#",  // cut short
      "+45*30#",      // no RA reply
      "+45*30#12:3",  // an RA reply without its end
      "+45*30#12#",   // a short RA reply
      "+4a*3b#12:34.5#",  "+45*30#1x:34.5#",
      "+45*30:15#12:34#",  // a long dec with a short RA
      "+95*00#12:34.5#",  "-99999999999999999999999*00#12:34.5#",
      "+45*30#25:00.0#",
  };
  for (const char* reply : bad) {
    LongPositionFormat = 1;
    double position[2] = {7, 8};
    EXPECT_EQ(parse_lx200_position(position, reply), -1) << reply;
    EXPECT_EQ(position[0], 7) << reply;
    EXPECT_EQ(LongPositionFormat, 1) << reply;
  }
  double position[2] = {0, 0};
  EXPECT_EQ(parse_lx200_position(position, "-05*30#00:00.0#"), 0);
  EXPECT_NEAR(position[1], -5.5 * angles::RADIANS_PER_DEGREE, 1e-12);
  EXPECT_EQ(parse_lx200_position(position, " -05*30#00:00.0#"), 0) << "a sign at the second character";
  EXPECT_NEAR(position[1], -5.5 * angles::RADIANS_PER_DEGREE, 1e-12);
  LongPositionFormat = 0;
}

TEST_F(ScopeTest, ReadTimeoutSetting) {
  struct Case {
    const char* line;
    int ms;
  };
  const Case cases[] = {{"", 500},
                        {"SCOPE_TIMEOUT_MS=0\n", 500},
                        {"SCOPE_TIMEOUT_MS=abc\n", 500},
                        {"SCOPE_TIMEOUT_MS=-5\n", 500},
                        // Capped: no reply may hold the window for long.
                        {"SCOPE_TIMEOUT_MS=99999999999\n", MAX_SCOPE_TIMEOUT_MS},
                        {"SCOPE_TIMEOUT_MS=20000\n", MAX_SCOPE_TIMEOUT_MS},
                        {"SCOPE_TIMEOUT_MS=5000\n", 5000},
                        {"SCOPE_TIMEOUT_MS=250\n", 250}};
  for (const Case& c : cases) {
    work_.write("zorva.dat", c.line);
    get_setting(nullptr);
    EXPECT_EQ(scope_read_timeout_ms(), c.ms) << c.line;
  }
}

// The settings file the program ships describes the telescope's settings:
// each heading names the key, the time-out's states its cap.
TEST(ShippedSettings, DescribeTheTelescopeKeys) {
  std::ifstream file(std::string(ZORVA_SOURCE_DIR) + "/data/text/zorva.dat");
  ASSERT_TRUE(file);
  std::string line, description;
  bool in_heading = false, ports = false, timeout = false;
  while (std::getline(file, line)) {
    if (line.rfind("SERIAL_PORT_1 ... SERIAL_PORT_4", 0) == 0) ports = true;
    if (line.rfind("SCOPE_TIMEOUT_MS", 0) == 0 && line.find('=') == std::string::npos) in_heading = timeout = true;
    else if (in_heading && line.rfind("  ", 0) == 0) description += " " + line.substr(2);
    else in_heading = false;
  }
  EXPECT_TRUE(ports);
  EXPECT_TRUE(timeout);
  EXPECT_NE(description.find("At most " + std::to_string(MAX_SCOPE_TIMEOUT_MS)), std::string::npos) << description;
}

TEST_F(ScopeTest, TwoStopBitsForEveryTypeWithATracker) {
  ScopeSimulator mount(ScopeSimulator::Protocol::LX200);
  for (const char* tracker : {"", "2"}) {
    use(mount, std::string("SKY_TRACKER=") + tracker + "\n");
    ComPort port = open_com_port(1, 9600, 'n');
    ASSERT_TRUE(port);
    termios t{};
    const int fd = ::open(mount.path().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    ::close(fd);
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, tracker[0] == '2');
  }
}

TEST_F(ScopeTest, OutsideProgramAnswerFile) {
  set_chart_param_int(0, PARAM_LAYER_FLAGS, chart_param_int(0, PARAM_LAYER_FLAGS) | SCOPE_READS_SLEW_OUT);
  work_.write("zorva.dat", "SCOPE_EPOCH=2000\n");
  get_setting(nullptr);
  double position[2] = {7, 8};
  EXPECT_EQ(get_scope_loc(0, SCOPE_OUTSIDE_PROGRAM, position), -1) << "no file";
  work_.write("slew_out.dat", "J garbage\n");
  EXPECT_EQ(get_scope_loc(0, SCOPE_OUTSIDE_PROGRAM, position), SCOPE_NO_REPLY) << "damaged";
  EXPECT_EQ(position[0], 7);
  work_.write("slew_out.dat", "J 10.0 20.0\n");
  ASSERT_EQ(get_scope_loc(0, SCOPE_OUTSIDE_PROGRAM, position), 0);
  EXPECT_NEAR(angle_gap(position[0], -10.0 * angles::RADIANS_PER_DEGREE), 0, 1e-12);
  EXPECT_NEAR(position[1], 20.0 * angles::RADIANS_PER_DEGREE, 1e-12);
}

TEST_F(ScopeTest, DispatcherKeepsTheRealTimeFlags) {
  ScopeSimulator mount(ScopeSimulator::Protocol::LX200);
  use(mount);
  mount.set_position(2.0, 3.0);
  set_chart_param_int(0, PARAM_ANIM_FLAGS, 5);
  double position[2] = {7, 8};
  set_chart_param_int(0, PARAM_SCOPE_TYPE, SCOPE_CODED_COMMANDS);
  EXPECT_EQ(read_scope_position(0, position), -1) << "a send-only mount has no position";
  EXPECT_EQ(position[0], 7);
  set_chart_param_int(0, PARAM_SCOPE_TYPE, SCOPE_LX200);
  EXPECT_EQ(read_scope_position(0, position), 0);
  EXPECT_NEAR(position[1], 3.0 * angles::RADIANS_PER_DEGREE, 1e-9);
  EXPECT_EQ(chart_param_int(0, PARAM_ANIM_FLAGS), 5);
}

// Reading the mount, centring the chart there and sending it back to the
// chart centre leaves it where it was, whatever the mount's epoch and the
// form of its replies (with seconds, or minutes only).
TEST_F(ScopeTest, ReadThenSlewToTheCentreStaysPut) {
  struct Case {
    const char* epoch;
    bool long_format;
    double ra_hours, dec_degrees;
    std::string sent;
  };
  const Case cases[] = {
      {"SCOPE_EPOCH=2000\n", true, 5.5, 20.25, "#:Sr 05:30:00##:Sd +20\xDF" "15:00#"},
      {"SCOPE_EPOCH=2026.97\n", true, 5.5, 20.25, "#:Sr 05:30:00##:Sd +20\xDF" "15:00#"},
      {"SCOPE_EPOCH=2000\n", false, 12.575, 45.5, "#:Sr 12:34.5##:Sd +45\xDF" "30#"},
      {"SCOPE_EPOCH=2026.97\n", false, 12.575, 45.5, "#:Sr 12:34.5##:Sd +45\xDF" "30#"},
      {"SCOPE_EPOCH=2026.97\n", false, 3.0, -45.5, "#:Sr 03:00.0##:Sd -45\xDF" "30#"},
      {"SCOPE_EPOCH=2026.97\n", true, 23.99, -0.25, "#:Sr 23:59:24##:Sd -00\xDF" "15:00#"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.epoch << c.dec_degrees);
    ScopeSimulator mount(ScopeSimulator::Protocol::LX200);
    use(mount, c.epoch);
    mount.set_long_format(c.long_format);
    mount.set_position(c.ra_hours, c.dec_degrees);
    LongPositionFormat = 0;
    double position[2] = {0, 0};
    ASSERT_EQ(get_scope_loc(1, SCOPE_LX200, position), 0);
    ASSERT_EQ(set_chart_centre(chart_, position, FRAME_EQUATORIAL), 0);
    double centre[2] = {0, 0};
    ASSERT_EQ(get_chart_centre(chart_, centre, FRAME_EQUATORIAL), 0);
    EXPECT_NEAR(angle_gap(centre[0], position[0]), 0, 1e-9);
    EXPECT_NEAR(centre[1], position[1], 1e-9);
    EXPECT_EQ(slew_scope(1, SLEW_LX200_TARGET_ONLY, centre), 0);
    const std::string sent = "#:GD##:GR#" + c.sent;
    EXPECT_EQ(received_when(mount, sent.size()), sent);
  }
}

// Time passes between a read and the go-to or sync that follows it: the
// mount's epoch of date moves on by a few minutes, and the position comes
// back a hair's breadth off (here below the whole arcminute and second it
// was read at).  It still goes out as it was read.
TEST_F(ScopeTest, ReadThenSlewMinutesLaterStaysPut) {
  for (const bool long_format : {false, true}) {
    SCOPED_TRACE(long_format);
    ScopeSimulator mount(ScopeSimulator::Protocol::LX200);
    use(mount, "SCOPE_EPOCH=2026.97\n");
    mount.set_long_format(long_format);
    mount.set_position(12.575, 45.5);
    LongPositionFormat = 0;
    double position[2] = {0, 0};
    ASSERT_EQ(get_scope_loc(1, SCOPE_LX200, position), 0);
    // Ten minutes later.
    use(mount, "SCOPE_EPOCH=2026.97002\n");
    EXPECT_EQ(slew_scope(1, SLEW_LX200_TARGET_ONLY, position), 0);
    const std::string sent = long_format ? "#:GD##:GR##:Sr 12:34:30##:Sd +45\xDF" "30:00#"
                                         : "#:GD##:GR##:Sr 12:34.5##:Sd +45\xDF" "30#";
    EXPECT_EQ(received_when(mount, sent.size()), sent);
  }
}

}  // namespace
