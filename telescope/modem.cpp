#include "telescope/modem.h"

#include <cstring>
#include <string>

#include "engine/files/settings.h"
#include "engine/runtime/trace.h"
#include "engine/text/language_texts.h"
#include "telescope/serial_exchange.h"

// texts: 2642, 2603-2605, 3074

namespace {

constexpr int MODEM_BAUD = 1200;
constexpr int NO_NUMBER_TEXT = 2642;
constexpr int CALLED_TEXT = 2603;
constexpr int PORT_NOT_OPENED_TEXT = 2604;
constexpr int NOT_ACKNOWLEDGED_TEXT = 2605;
constexpr int NO_PORT_TEXT = 3074;
// The newest characters of the call, the newest last.
constexpr int WINDOW = 81;
// A "NO CARRIER" among the newest characters ends the call.
constexpr int CARRIER_LOOK_BACK = 15;
// A line's text is searched back to this window position at most.
constexpr int LINE_SEARCH_START = 2;

// Sends one character, retried until taken or the deadline.
void send_until(platform::SerialPort* port, unsigned char c, const platform::Deadline& deadline) {
  while (!send_char(port, c) && !deadline.expired()) delay_ms(1);
}

bool carrier_lost(const unsigned char* window) {
  const std::string tail(reinterpret_cast<const char*>(window + WINDOW - CARRIER_LOOK_BACK), CARRIER_LOOK_BACK);
  return tail.find("NO CARRIER") != std::string::npos;
}

// The line that the control character at the newest place ends: the
// printable run before it.
void log_line_ended(const unsigned char* window) {
  int start = WINDOW - 2;
  while (start > LINE_SEARCH_START && window[start - 1] >= 32) --start;
  const std::string text(reinterpret_cast<const char*>(window + start), static_cast<size_t>(WINDOW - 1 - start));
  debug_log("%s\n", text.c_str());
}

}  // namespace

bool is_dial_number(const char* text) {
  if (!text[0]) return false;
  return std::strspn(text, "0123456789*#,-() PTWptw") == std::strlen(text);
}

int setup_modem(int port_number, const ModemTiming& timing) {
  const platform::Deadline acknowledge(timing.acknowledge_ms);
  debug_log("Setting up modem on COM%d\n", port_number);
  // The number goes into a modem command: only dial characters, so that the
  // setting cannot make the modem do anything but dial.
  const std::string number = get_setting("TIME_SERVICE_NUMBER");
  if (!is_dial_number(number.c_str())) {
    show_scope_text(NO_NUMBER_TEXT);
    return MODEM_NO_NUMBER;
  }
  ComPort port = open_com_port(port_number, MODEM_BAUD, 'n');
  debug_log("setup_modem( ) returned %d\n", port ? 0 : -1);
  if (!port) return MODEM_PORT_NOT_OPENED;
  const std::string dial = "ATDT" + number + "\r";
  send_string(port.get(), dial.c_str(), acknowledge);
  debug_log("String sent\n");

  // "OK" or "CONNECT": an 'O' and, after it, a line feed.
  bool got_o = false, acknowledged = false;
  unsigned char c = 0;
  while (!acknowledged && !acknowledge.expired()) {
    if (!read_char(port.get(), &c)) continue;
    if (c == 'O') got_o = true;
    if (got_o && c == '\n') acknowledged = true;
  }
  debug_log("\nGot acknowledgment\n");
  if (!acknowledged) {
    close_com_port(port);
    return MODEM_NOT_ACKNOWLEDGED;
  }

  const platform::Deadline call(timing.call_ms);
  unsigned char window[WINDOW] = {};
  int marks = 0;
  bool done = false;
  while (!call.expired() && !done) {
    if (carrier_lost(window)) break;
    if (!read_char(port.get(), &c)) continue;
    if (marks > 0) send_until(port.get(), c, call);
    std::memmove(window, window + 1, WINDOW - 1);
    window[WINDOW - 1] = c;
    if (c == '*') marks += 1;
    if (c == '#') marks += 5;
    if (c < 32 && window[WINDOW - 2] >= 32) log_line_ended(window);
    done = marks > MODEM_MARKS_ENOUGH;
  }
  debug_log("\nSending hangup string\n");
  if (!call.expired()) {
    // The Hayes escape: silence, "+++", silence, then the hang-up command.
    const platform::Deadline hang_up(2 * static_cast<int64_t>(timing.guard_ms) + 2000);
    delay_ms(timing.guard_ms);
    send_string(port.get(), "+++", hang_up);
    delay_ms(timing.guard_ms);
    send_string(port.get(), "ATH\r", hang_up);
  }
  close_com_port(port);
  return 0;
}

std::string modem_result_text(int port, int result) {
  if (result == MODEM_NO_NUMBER) return {};
  if (port == 0 && result == MODEM_PORT_NOT_OPENED) return get_text(NO_PORT_TEXT).value_or("No telescope is set up.");
  const std::string device = port_device_text(port);
  const std::string setting = port_setting_name(port);
  const int text = result == 0                       ? CALLED_TEXT
                   : result == MODEM_PORT_NOT_OPENED ? PORT_NOT_OPENED_TEXT
                                                     : NOT_ACKNOWLEDGED_TEXT;
  return format_text(text, "%s %s", device.c_str(), setting.c_str())
      .value_or("Modem on " + device + " (setting " + setting + "): result " + std::to_string(result));
}
