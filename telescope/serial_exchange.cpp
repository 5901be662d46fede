#include "telescope/serial_exchange.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/chart/chart_parameters.h"
#include "engine/files/settings.h"
#include "engine/runtime/trace.h"
#include "engine/services/ui_services.h"
#include "engine/text/language_texts.h"
#include "engine/text/text_ids.h"
#include "telescope/scope_chart.h"
#include "telescope/scope_protocols.h"

// texts: 557

int scope_read_timeout_ms() {
  const char* text = get_setting("SCOPE_TIMEOUT_MS");
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // 0, a negative value or a text that is no number would mean a read that
  // never times out, which every reply loop here relies on.
  if (end == text || value <= 0) return DEFAULT_SCOPE_TIMEOUT_MS;
  return static_cast<int>(std::min<long>(value, MAX_SCOPE_TIMEOUT_MS));
}

ComPort open_com_port(int port, int baud, char parity) {
  // Read first: loading the settings is what lets the platform read the
  // port's device name from them.
  const int stop_bits = get_setting("SKY_TRACKER")[0] == '2' ? 2 : 1;
  const std::string path = platform::serial_port_path(port);
  if (path.empty()) {
    debug_log("Invalid handle value\n");
    return nullptr;
  }
  std::string error;
  ComPort handle = platform::SerialPort::open(path, {baud, parity, stop_bits}, scope_read_timeout_ms(), &error);
  if (!handle) debug_log("Invalid handle value\n%s\n", error.c_str());
  return handle;
}

ComPort open_com_port_or_tell(int port, int baud, char parity) {
  ComPort handle = open_com_port(port, baud, parity);
  if (!handle) show_scope_text(SCOPE_PORT_NOT_OPENED);
  return handle;
}

void close_com_port(ComPort& port) {
  delay_ms(scope_chart().command_delay_ms());
  port.reset();
}

bool send_char(platform::SerialPort* port, unsigned char c) { return port->send_char(c); }

bool read_char(platform::SerialPort* port, unsigned char* c) { return port->read_char(c) == 1; }

bool send_string(platform::SerialPort* port, const char* text, const platform::Deadline& deadline,
                 unsigned char* unsent) {
  const auto refused = [unsent](unsigned char c) {
    if (unsent) *unsent = c;
    return false;
  };
  if (deadline.expired()) return text[0] == '\0' || refused(static_cast<unsigned char>(text[0]));
  for (const char* p = text; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    // Past the deadline every character still gets one attempt.
    bool taken = send_char(port, c);
    while (!taken && !deadline.expired()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      taken = send_char(port, c);
    }
    if (!taken) return refused(c);
  }
  return true;
}

int delay_ms(int ms) {
  if (ms <= 0) return 0;
  const platform::Deadline done(ms);
  while (!done.expired()) std::this_thread::sleep_for(std::chrono::milliseconds(done.remaining_ms()));
  return 0;
}

void spin_delay(int ms) { delay_ms(ms); }

platform::Deadline scope_deadline() {
  const int32_t seconds = scope_chart().timeout_s();
  return platform::Deadline(static_cast<int64_t>(seconds > 0 ? seconds : DEFAULT_SCOPE_DEADLINE_S) * 1000);
}

platform::Deadline reply_deadline(const platform::Deadline& exchange) {
  return platform::Deadline(std::min<int64_t>(exchange.remaining_ms(), scope_read_timeout_ms()));
}

void drain_port(platform::SerialPort* port, const platform::Deadline& deadline) {
  // A device that keeps talking is left after one read time-out.  The
  // queues were emptied at the open: what comes now comes at once, and a
  // short quiet leaves the rest of the deadline to the reply.
  const platform::Deadline window = reply_deadline(deadline);
  unsigned char c = 0;
  while (!window.expired() &&
         port->read_char_within(&c, std::min<int64_t>(DRAIN_QUIET_MS, window.remaining_ms())) == 1) {}
}

bool wait_char(platform::SerialPort* port, const platform::Deadline& deadline, unsigned char* c) {
  // One read, which waits at most the read time-out and what is left of the
  // deadline: a device that says nothing for that long has said all it will.
  return !deadline.expired() && port->read_char_within(c, deadline.remaining_ms()) == 1;
}

size_t send_paced(platform::SerialPort* port, const unsigned char* bytes, size_t n,
                  const platform::Deadline& deadline, int pace_ms) {
  for (size_t i = 0; i < n; ++i) {
    // Byte by byte, not through send_string: a zero byte is data here.
    bool taken = send_char(port, bytes[i]);
    while (!taken && !deadline.expired()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      taken = send_char(port, bytes[i]);
    }
    if (!taken) return i;
    spin_delay(pace_ms);
  }
  return n;
}

std::string scope_failure_text(int port, int type, int result) {
  if (result == 0) return {};
  // texts: 562, 3074, 3075
  const bool on_a_port = type != SCOPE_OUTSIDE_PROGRAM;
  if (type < 0 || (on_a_port && port == 0)) return get_text(3074).value_or("No telescope is set up.");
  const bool names_the_device = result == SCOPE_PORT_NOT_OPENED || result == SCOPE_NO_REPLY ||
                                result == SCOPE_ODD_REPLY || result == SCOPE_REFUSED_CENTRE;
  if (result > 1 && !names_the_device) return get_text(result).value_or("");
  if (!on_a_port) return get_text(SCOPE_NO_REPLY).value_or("No reply from the telescope.");
  const std::string device = port_device_text(port);
  const std::string setting = port_setting_name(port);
  // Something answers, but not as the type set up talks, or the mount
  // would not take the centre.
  if (result == SCOPE_ODD_REPLY || result == SCOPE_REFUSED_CENTRE)
    return format_text(result == SCOPE_ODD_REPLY ? TEXT_SCOPE_ODD_REPLY_ON : TEXT_SCOPE_REFUSED_CENTRE, "%s %s",
                       device.c_str(), setting.c_str())
        .value_or("The telescope on " + device + " gave an answer that could not be read.");
  return format_text(3075, "%s %s", device.c_str(), setting.c_str())
      .value_or("No telescope answers on " + device + " (setting " + setting + ").");
}

std::string port_device_text(int port) {
  const std::string path = platform::serial_port_path(port);
  return path.empty() ? "COM" + std::to_string(port) : path;
}

std::string port_setting_name(int port) { return "SERIAL_PORT_" + std::to_string(port); }

void show_scope_failure(int port, int type, int result) {
  const std::string text = scope_failure_text(port, type, result);
  if (!text.empty()) show_scope_message(text.c_str());
}

void show_scope_message(const char* text) { ShowMessageBox("ZORVA", text); }

void show_scope_text(int n) { show_scope_message(get_text(n).value_or("").c_str()); }
