/*
 * Checks the serial port code at three levels: turning a line setting into termios flags, choosing
 * a device path for a port number, and opening, reading and closing a real port. The termios and
 * path tests touch no device. The open tests use a pseudo-terminal in place of hardware, so
 * exclusive use and the read time-out are tried against a real terminal driver.
 */
#include "platform/system/serial_port.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/files/settings_source.h"
#include "platform/system/clock.h"

namespace {

using platform::SerialLine;

// A pseudo-terminal whose far side nobody reads or writes; its device is
// reached through this process's own descriptor.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    termios raw{};
    cfmakeraw(&raw);
    if (openpty(&master_, &slave_, nullptr, &raw, nullptr) != 0) throw std::runtime_error("openpty failed");
    // The link resolves to the slave device while slave_ stays open, and opening it gives a new
    // open file, so two opens compete as two users of one port would.
    path_ = "/proc/self/fd/" + std::to_string(slave_);
  }
  ~PseudoTerminal() {
    ::close(master_);
    ::close(slave_);
  }
  // A copy would close the same two descriptors a second time.
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;
  const std::string& path() const { return path_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

// A starting state with nearly everything set against what a raw 8-bit line needs, so a flag that
// make_serial_termios forgets to change shows up. INPCK and VSTART are the exceptions: the tests
// expect them to survive.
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
    EXPECT_EQ(t.c_cflag & PARODD, 0u);
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.two_stop_bits);
    EXPECT_EQ(t.c_cflag & CRTSCTS, 0u) << "no hardware flow control";
    EXPECT_NE(t.c_cflag & CREAD, 0u);
    EXPECT_NE(t.c_cflag & CLOCAL, 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP), 0u) << "no XON/XOFF, bytes kept as they came";
    EXPECT_NE(t.c_iflag & INPCK, 0u) << "parity checking keeps its switch";
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG), 0u);
    // With VMIN and VTIME both 0, read() returns at once with whatever has arrived, so the
    // terminal driver does no waiting of its own.
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);
    EXPECT_EQ(t.c_cc[VSTART], 0x11);
  }
}

TEST(SerialTermios, RefusesWhatTheLineCannotBe) {
  // One bad field at a time: a zero speed, a speed with no termios constant, and a parity letter
  // other than the accepted 'n' and 'e'.
  for (const SerialLine& line : {SerialLine{0, 'n', 1}, SerialLine{1234, 'n', 1}, SerialLine{9600, 'o', 1}}) {
    termios t = cooked();
    EXPECT_FALSE(platform::make_serial_termios(line, t)) << line.baud << line.parity;
    EXPECT_EQ(t.c_cflag, cooked().c_cflag) << "left as it was";
  }
}

TEST(SerialPortPath, SettingOrDefault) {
  // Answers for port 2 alone; the other ports get an empty setting and fall back to ttyS numbered
  // one below the port, so port 4 gives /dev/ttyS3.
  platform::set_setting_reader([](const char* key) {
    return std::string(key) == "SERIAL_PORT_2" ? std::string("/dev/ttyUSB0") : std::string();
  });
  EXPECT_EQ(platform::serial_port_path(1), "/dev/ttyS0");
  EXPECT_EQ(platform::serial_port_path(2), "/dev/ttyUSB0");
  EXPECT_EQ(platform::serial_port_path(4), "/dev/ttyS3");
  EXPECT_EQ(platform::serial_port_path(0), "");
  EXPECT_EQ(platform::serial_port_path(5), "");
  // Takes this test's reader out again so that later tests do not get its answers.
  platform::set_setting_reader(nullptr);
}

TEST(SerialPort, ExclusiveAndTimedReads) {
  PseudoTerminal mount;
  std::string error;
  auto port = platform::SerialPort::open(mount.path(), {9600, 'n', 1}, 50, &error);
  ASSERT_TRUE(port) << error;
  auto second = platform::SerialPort::open(mount.path(), {9600, 'n', 1}, 50, &error);
  EXPECT_FALSE(second);
  EXPECT_NE(error.find("in use"), std::string::npos) << error;

  // Nothing comes: the read gives up after its time-out, not for ever.
  const int64_t start = platform::steady_ms();
  unsigned char c = 0;
  EXPECT_EQ(port->read_char(&c), 0);
  // Ten milliseconds under the 50 asked for, as slack for rounding in the clock and the wait.
  EXPECT_GE(platform::steady_ms() - start, 40);

  EXPECT_TRUE(port->send_char('x'));
  port.reset();
  EXPECT_TRUE(platform::SerialPort::open(mount.path(), {9600, 'n', 1}, 50, &error)) << "free again after close";
}

TEST(SerialPort, MissingDeviceOrNoTerminal) {
  std::string error;
  EXPECT_FALSE(platform::SerialPort::open("/nonexistent/ttyS9", {9600, 'n', 1}, 50, &error));
  EXPECT_FALSE(error.empty());
  // This device exists and can be opened, so the refusal has to come from the terminal check.
  EXPECT_FALSE(platform::SerialPort::open("/dev/null", {9600, 'n', 1}, 50, &error));
  EXPECT_NE(error.find("not a terminal"), std::string::npos) << error;
}

}  // namespace
