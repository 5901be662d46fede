// Serial ports: a terminal device opened for one exchange with a telescope,
// an encoder box or a modem.  The line is raw (8 data bits, no flow
// control), the device is held exclusively for as long as it is open, and
// every read waits at most the port's read time-out.
#pragma once

#include <termios.h>

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// The line settings of one open.
struct SerialLine {
  int baud;       // bits per second
  char parity;    // 'n' none, 'e' even
  int stop_bits;  // 1 or 2
};

// Changes t to the raw line of `line`: the speed, 8 data bits, the parity
// and stop bits, the receiver on, modem lines ignored, no flow control, no
// character processing either way, reads that return at once.  The
// parity-checking switch and the XON/XOFF characters keep the values t had.
// False (t unchanged) for a speed the terminal layer has no code for or a
// parity other than 'n' and 'e'.
bool make_serial_termios(const SerialLine& line, termios& t);

// True for a speed the terminal layer has a code for (300 to 115200).
bool is_serial_speed(int baud);

// The device of port 1..4: the setting SERIAL_PORT_<n>, else /dev/ttyS<n-1>;
// "" for any other port number.
std::string serial_port_path(int port);

class SerialPort {
 public:
  // Opens the device for reading and writing, takes it exclusively and sets
  // the line; both queues are emptied.  read_timeout_ms bounds each read.
  // Null on failure, with the reason in *error.
  static std::unique_ptr<SerialPort> open(const std::string& path, const SerialLine& line, int read_timeout_ms,
                                          std::string* error);
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Hands one byte to the device: true when it took it, false when its
  // output is full for now.
  bool send_char(unsigned char c);
  // Waits up to the read time-out for one byte: 1 with the byte, else 0.
  int read_char(unsigned char* c);
  // The same, waiting at most wait_ms (and never past the read time-out):
  // for a reply that has one deadline for all its bytes.
  int read_char_within(unsigned char* c, int64_t wait_ms);
  // Throws away what is waiting in either direction.
  void purge();

 private:
  SerialPort(int fd, int read_timeout_ms) : fd_(fd), read_timeout_ms_(read_timeout_ms) {}
  int fd_;
  int read_timeout_ms_;
};

}  // namespace platform
