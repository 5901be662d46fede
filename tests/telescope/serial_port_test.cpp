/*
 * Checks how a line setting becomes termios flags, how a port number becomes a device path, and
 * how an opened port behaves towards a second opener, a silent device and a deadline. The flag
 * tests work on a bare termios; the others that need a line open the pseudo-terminal of a
 * simulated mount. That mount is declared before the port, so it is destroyed after it.
 */
#include "platform/system/serial_port.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/files/settings_source.h"
#include "platform/system/clock.h"
#include "telescope/serial_exchange.h"
#include "tests/telescope/scope_simulator.h"

namespace {

using platform::SerialLine;

// Starts from the opposite of a raw line: the flags that must go are set, while CREAD and CLOCAL
// are missing, so a conversion that leaves a flag alone shows up. INPCK and VSTART are set to
// prove that they survive.
termios cooked() {
  termios t{};
  t.c_iflag = ICRNL | IXON | INPCK | ISTRIP;
  t.c_oflag = OPOST | ONLCR;
  t.c_lflag = ECHO | ICANON | ISIG | IEXTEN;
  t.c_cflag = CS7 | PARODD | CRTSCTS;
  t.c_cc[VMIN] = 1;
  t.c_cc[VSTART] = 0x11;
  return t;
}

TEST(SerialTermios, EachLineSetting) {
  struct Case {
    SerialLine line;
    speed_t speed;
    bool even_parity;
    bool two_stop_bits;
  };
  const Case cases[] = {
      {{9600, 'n', 1}, B9600, false, false}, {{1200, 'n', 1}, B1200, false, false},
      {{2400, 'n', 2}, B2400, false, true},  {{9600, 'e', 1}, B9600, true, false},
      {{19200, 'e', 2}, B19200, true, true},
  };
  for (const Case& c : cases) {
    termios t = cooked();
    ASSERT_TRUE(platform::make_serial_termios(c.line, t)) << c.line.baud;
    EXPECT_EQ(cfgetospeed(&t), c.speed);
    EXPECT_EQ(cfgetispeed(&t), c.speed);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ((t.c_cflag & PARENB) != 0, c.even_parity);
    // cooked() sets PARODD; left in place it would turn the 'e' cases into odd parity.
    EXPECT_EQ(t.c_cflag & PARODD, 0u);
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.two_stop_bits);
    EXPECT_EQ(t.c_cflag & CRTSCTS, 0u) << "no hardware flow control";
    EXPECT_NE(t.c_cflag & CREAD, 0u);
    EXPECT_NE(t.c_cflag & CLOCAL, 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP), 0u) << "no XON/XOFF, bytes kept as they came";
    EXPECT_NE(t.c_iflag & INPCK, 0u) << "parity checking keeps its switch";
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG), 0u);
    // With both at zero a raw read returns at once, even with no data, so the port's time-out
    // cannot come from termios.
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);
    EXPECT_EQ(t.c_cc[VSTART], 0x11);
  }
}

TEST(SerialTermios, RefusesWhatTheLineCannotBe) {
  // One fault each: no speed, a speed without a termios constant, and odd parity.
  for (const SerialLine& line : {SerialLine{0, 'n', 1}, SerialLine{1234, 'n', 1}, SerialLine{9600, 'o', 1}}) {
    termios t = cooked();
    EXPECT_FALSE(platform::make_serial_termios(line, t)) << line.baud << line.parity;
    EXPECT_EQ(t.c_cflag, cooked().c_cflag) << "left as it was";
  }
}

TEST(SerialPortPath, SettingOrDefault) {
  // Only port 2 has a setting; the empty answer for the others selects the default, numbered one
  // lower, so port 4 gives ttyS3. Ports 0 and 5 lie just outside the range and give an empty path.
  platform::set_setting_reader([](const char* key) {
    return std::string(key) == "SERIAL_PORT_2" ? std::string("/dev/ttyUSB0") : std::string();
  });
  EXPECT_EQ(platform::serial_port_path(1), "/dev/ttyS0");
  EXPECT_EQ(platform::serial_port_path(2), "/dev/ttyUSB0");
  EXPECT_EQ(platform::serial_port_path(4), "/dev/ttyS3");
  EXPECT_EQ(platform::serial_port_path(0), "");
  EXPECT_EQ(platform::serial_port_path(5), "");
  // The reader outlasts the test unless it is removed here.
  platform::set_setting_reader(nullptr);
}

TEST(SerialPort, ExclusiveAndTimedReads) {
  testing_support::ScopeSimulator mount(testing_support::ScopeSimulator::Protocol::LX200);
  std::string error;
  auto port = platform::SerialPort::open(mount.path(), {9600, 'n', 1}, 50, &error);
  ASSERT_TRUE(port) << error;
  // The first port is still open here, which is what makes this open fail.
  auto second = platform::SerialPort::open(mount.path(), {9600, 'n', 1}, 50, &error);
  EXPECT_FALSE(second);
  EXPECT_NE(error.find("in use"), std::string::npos) << error;

  // Nothing comes: the read gives up after its time-out, not for ever.
  const int64_t start = platform::steady_ms();
  unsigned char c = 0;
  EXPECT_EQ(port->read_char(&c), 0);
  // 10 ms less than the 50 ms time-out, as slack for timer rounding.
  EXPECT_GE(platform::steady_ms() - start, 40);

  EXPECT_TRUE(port->send_char('x'));
  // The port must be closed before the path is opened again below.
  port.reset();
  EXPECT_TRUE(platform::SerialPort::open(mount.path(), {9600, 'n', 1}, 50, &error)) << "free again after close";
}

TEST(SerialPort, MissingDeviceOrNoTerminal) {
  std::string error;
  EXPECT_FALSE(platform::SerialPort::open("/nonexistent/ttyS9", {9600, 'n', 1}, 50, &error));
  EXPECT_FALSE(error.empty());
  // /dev/null exists and opens, so only the terminal check can refuse it. The text is compared
  // because error may still hold the previous message.
  EXPECT_FALSE(platform::SerialPort::open("/dev/null", {9600, 'n', 1}, 50, &error));
  EXPECT_NE(error.find("not a terminal"), std::string::npos) << error;
}

TEST(SendString, DeadlineAndEmptyText) {
  testing_support::ScopeSimulator mount(testing_support::ScopeSimulator::Protocol::LX200);
  std::string error;
  auto port = platform::SerialPort::open(mount.path(), {9600, 'n', 1}, 50, &error);
  ASSERT_TRUE(port) << error;
  unsigned char unsent = 0;
  EXPECT_FALSE(send_string(port.get(), "abc", platform::Deadline(0), &unsent));
  EXPECT_EQ(unsent, 'a') << "nothing sent past the deadline";
  EXPECT_TRUE(send_string(port.get(), "", platform::Deadline(1000)));
  EXPECT_TRUE(send_string(port.get(), "xyz", platform::Deadline(1000)));
  // Polls for at most 500 ms, since the mount's thread reads independently of the sender.
  const platform::Deadline wait(500);
  while (mount.received().size() < 3 && !wait.expired()) usleep(5000);
  EXPECT_EQ(mount.received(), "xyz");
}

TEST(Delays, TimedOnTheSteadyClock) {
  for (int ms : {0, 30, 110}) {
    const int64_t start = platform::steady_ms();
    delay_ms(ms);
    const int64_t delay_took = platform::steady_ms() - start;
    spin_delay(ms);
    // Taking off delay_took leaves the spin alone, so a slow delay cannot hide a short spin.
    const int64_t spin_took = platform::steady_ms() - start - delay_took;
    EXPECT_GE(delay_took, ms);
    EXPECT_LT(delay_took, ms + 200);
    EXPECT_GE(spin_took, ms) << "not a fraction of it";
    EXPECT_LT(spin_took, ms + 200);
  }
}

}  // namespace
