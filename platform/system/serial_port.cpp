/*
 * Opens a serial line in raw mode and moves single bytes over it. Opening takes the device, locks
 * it, sets the line and drops stale bytes; a failure after the device is open closes it again and
 * returns null with the reason. The descriptor stays non-blocking, so waiting for input is done by
 * poll(), bounded by the port's read time-out.
 */
#include "platform/system/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files/settings_source.h"

namespace platform {
namespace {

speed_t speed_code(int baud) {
  switch (baud) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
  }
}

// Reads errno, so the text has to be built before close(), which may change it.
std::string errno_text(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

bool is_serial_speed(int baud) { return speed_code(baud) != B0; }

// Works on a copy, so that a refused speed or parity leaves t unchanged. A stop_bits value other
// than 2 gives one stop bit.
bool make_serial_termios(const SerialLine& line, termios& t) {
  const speed_t speed = speed_code(line.baud);
  if (speed == B0 || (line.parity != 'n' && line.parity != 'e')) return false;
  termios out = t;
  // No break handling, no marking or stripping of bytes, no translation of
  // line ends, no XON/XOFF in either direction.  INPCK stays as it was.
  out.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
  out.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  out.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  out.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  // Eight data bits with or without parity; CLOCAL ignores the carrier line.
  out.c_cflag |= CS8 | CREAD | CLOCAL;
  if (line.parity == 'e') out.c_cflag |= PARENB;
  if (line.stop_bits == 2) out.c_cflag |= CSTOPB;
  // Reads return what is there at once; the time-out is the port's own.
  out.c_cc[VMIN] = 0;
  out.c_cc[VTIME] = 0;
  cfsetispeed(&out, speed);
  cfsetospeed(&out, speed);
  t = out;
  return true;
}

std::string serial_port_path(int port) {
  if (port < 1 || port > 4) return "";
  const std::string key = "SERIAL_PORT_" + std::to_string(port);
  std::string path = setting(key.c_str());
  // Ports count from 1, devices from 0: port 2 without a setting is /dev/ttyS1.
  if (path.empty()) path = "/dev/ttyS" + std::to_string(port - 1);
  return path;
}

std::unique_ptr<SerialPort> SerialPort::open(const std::string& path, const SerialLine& line, int read_timeout_ms,
                                             std::string* error) {
  // O_NONBLOCK keeps the open from waiting for a carrier; O_NOCTTY keeps the line from becoming
  // the controlling terminal.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = errno_text(path.c_str());
    return nullptr;
  }
  if (!isatty(fd)) {
    *error = path + ": not a terminal";
    ::close(fd);
    return nullptr;
  }
  // The lock belongs to the open descriptor, so the close in the destructor frees the port for
  // others.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    *error = errno == EWOULDBLOCK ? path + ": in use" : errno_text(path.c_str());
    ::close(fd);
    return nullptr;
  }
  termios t{};
  if (tcgetattr(fd, &t) != 0) {
    *error = errno_text("tcgetattr");
    ::close(fd);
    return nullptr;
  }
  if (!make_serial_termios(line, t)) {
    *error = "unsupported line: " + std::to_string(line.baud) + " baud, parity " + std::string(1, line.parity);
    ::close(fd);
    return nullptr;
  }
  if (tcsetattr(fd, TCSANOW, &t) != 0) {
    *error = errno_text("tcsetattr");
    ::close(fd);
    return nullptr;
  }
  // DTR and RTS on; a pseudo-terminal has no modem lines, which is no error.
  int lines = TIOCM_DTR | TIOCM_RTS;
  (void)ioctl(fd, TIOCMBIS, &lines);
  tcflush(fd, TCIOFLUSH);
  // A time-out of at least 1 ms keeps the upper bound of the clamp in read_char_within() above its
  // lower bound 0.
  return std::unique_ptr<SerialPort>(new SerialPort(fd, read_timeout_ms > 0 ? read_timeout_ms : 1));
}

SerialPort::~SerialPort() { ::close(fd_); }

// A full output queue gives false at once instead of blocking; only an interrupted write is
// repeated.
bool SerialPort::send_char(unsigned char c) {
  for (;;) {
    const ssize_t n = ::write(fd_, &c, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

int SerialPort::read_char(unsigned char* c) { return read_char_within(c, read_timeout_ms_); }

int SerialPort::read_char_within(unsigned char* c, int64_t wait_ms) {
  // The port's time-out caps the caller's wait: with 500, a wait of 2000 becomes 500, and -20
  // becomes 0, which only looks for a byte already there.
  const int wait = static_cast<int>(std::clamp<int64_t>(wait_ms, 0, read_timeout_ms_));
  pollfd p{fd_, POLLIN, 0};
  for (;;) {
    const int ready = poll(&p, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return 0;
    if (!(p.revents & POLLIN)) {
      // A device that hung up answers at once; wait out the time-out so
      // that a caller's reply loop does not spin until its deadline.
      poll(nullptr, 0, wait);
      return 0;
    }
    const ssize_t n = ::read(fd_, c, 1);
    if (n < 0 && errno == EINTR) continue;
    return n == 1 ? 1 : 0;
  }
}

void SerialPort::purge() { tcflush(fd_, TCIOFLUSH); }

}  // namespace platform
