// The serial exchanges of the telescope protocols: a protocol operation
// opens its port with the line it needs, exchanges characters against one
// deadline and closes the port again after the chart's inter-command delay.
// No port stays open between two operations.
#pragma once

#include <memory>
#include <string>

#include "platform/system/clock.h"
#include "platform/system/serial_port.h"

// An open port; null stands for "none" (the port could not be opened).
using ComPort = std::unique_ptr<platform::SerialPort>;

// The read time-out of every open, milliseconds, and the time one whole
// reply may take: the setting SCOPE_TIMEOUT_MS, or 500 when it is missing or
// not a positive number; a larger value than 5000 counts as 5000, so that no
// telescope read holds the window anywhere near the 15 s a window may hang.
int scope_read_timeout_ms();
constexpr int DEFAULT_SCOPE_TIMEOUT_MS = 500;
constexpr int MAX_SCOPE_TIMEOUT_MS = 5000;

// Opens COM port 1..4 at the baud rate with parity 'n' (none) or 'e' (even),
// 8 data bits, 1 stop bit (2 when the setting SKY_TRACKER begins with '2').
// Null after a line in the debug log when the port cannot be opened or set.
ComPort open_com_port(int port, int baud, char parity);

// open_com_port, and when the port cannot be opened the user is told with
// language text 557 in a message box titled "ZORVA".
ComPort open_com_port_or_tell(int port, int baud, char parity);

// Waits the inter-command delay (scope_chart().command_delay_ms), then
// closes the port (nothing to close when it is null).
void close_com_port(ComPort& port);

// The serial primitives answer true when they did what was asked.

// True when the device took the character, false when it refused it.
bool send_char(platform::SerialPort* port, unsigned char c);

// Reads one byte, waiting at most the read time-out: true with the byte.
bool read_char(platform::SerialPort* port, unsigned char* c);

// Sends the text character by character, each retried until the device
// takes it or the deadline passes: true when all went out.  Otherwise the
// first character not sent goes into *unsent when it is given (at once
// when the deadline has already passed).
bool send_string(platform::SerialPort* port, const char* text, const platform::Deadline& deadline,
                 unsigned char* unsent = nullptr);

// Waits the milliseconds on the steady clock; 0.
int delay_ms(int ms);

// Waits about the milliseconds on the steady clock; for the byte-by-byte
// pacing of the slower protocols.
void spin_delay(int ms);

// A deadline of the chart's telescope time-out (scope_chart().timeout_s)
// from now; 15 s when that is not a positive number.
platform::Deadline scope_deadline();
constexpr int DEFAULT_SCOPE_DEADLINE_S = 15;

// The deadline of one reply: the read time-out from now, or the exchange's
// deadline when that comes first.  Every byte of the reply is waited for
// within it, so a device that keeps sending without ending its reply holds
// the window no longer than a silent one.
platform::Deadline reply_deadline(const platform::Deadline& exchange);

// Reads what is waiting until the line is quiet for DRAIN_QUIET_MS, the
// deadline passes or one read time-out has gone by (a device that keeps
// sending is not read for ever).
void drain_port(platform::SerialPort* port, const platform::Deadline& deadline);
constexpr int DRAIN_QUIET_MS = 20;

// Waits for one byte, at most one read time-out and never past the
// deadline: true with it.  A reply loop built on it, with a reply_deadline,
// ends when the device falls silent or that deadline passes, so that no
// reply blocks the window longer than SCOPE_TIMEOUT_MS in all.
bool wait_char(platform::SerialPort* port, const platform::Deadline& deadline, unsigned char* c);

// Sends n bytes one at a time, each retried until the device takes it or
// the deadline passes, with spin_delay(pace_ms) after every byte; the number
// of bytes taken (the sending stops at the first one refused).
size_t send_paced(platform::SerialPort* port, const unsigned char* bytes, size_t n,
                  const platform::Deadline& deadline, int pace_ms);

// The device of port 1..4 as the user is told of it (its path, or "COMn"
// when it has none), and the setting that names it ("SERIAL_PORT_1").
std::string port_device_text(int port);
std::string port_setting_name(int port);

// What the user is told of a telescope exchange of the scope type on the
// port that gave result (not 0): no telescope set up (no port, or no type),
// a language text the exchange gave (a refused go-to), or that no telescope
// answers on the port's device, naming it and its setting ("No telescope
// answers on /dev/ttyS0 (setting SERIAL_PORT_1)"; the outside program's
// type: no reply).
std::string scope_failure_text(int port, int type, int result);
void show_scope_failure(int port, int type, int result);

// The telescope's own message boxes, titled "ZORVA": a text, or language
// text n.
void show_scope_message(const char* text);
void show_scope_text(int n);
