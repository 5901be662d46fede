#include "telescope/scope_protocols.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/chart/chart_parameters.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/files/settings.h"
#include "engine/services/telescope_services.h"
#include "engine/services/ui_services.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "platform/files/paths.h"
#include "telescope/encoders.h"
#include "telescope/scope_chart.h"
#include "telescope/serial_exchange.h"

// texts: 335, 360, 557, 562, 799

int32_t& LongPositionFormat = scope_globals.second_protocol_value;
int32_t& SkyCommBaud = scope_globals.second_baud;

namespace {

constexpr const char* TITLE = "ZORVA";
// The one reply buffer of an LX200 position read holds this many characters.
constexpr int LX200_REPLY_MAX = 35;
constexpr int SKYCOMM_POSITION_LENGTH = 15;
constexpr int SKYCOMM_SYNC_PAUSE_MS = 200;
constexpr double LOWEST_EPOCH = 1899.0;

void show(const std::string& text) { ShowMessageBox(TITLE, text.c_str()); }

std::string printf_text(const char* format, int code, unsigned char c) {
  char text[80];
  std::snprintf(text, sizeof text, format, code, c);
  return text;
}

// The rate of every LX200 exchange: 1200 baud for the 1200-baud type, the
// chart's baud rate otherwise.
int lx200_baud() {
  return scope_chart().scope_type() == SCOPE_LX200_1200 ? LX200_1200_BAUD : scope_chart().scope_baud();
}

}  // namespace

bool request_skycomm_bus(platform::SerialPort* port, const platform::Deadline& deadline) {
  send_string(port, "Q", deadline);
  bool any = false;
  unsigned char last = 0, c = 0;
  // A controller that keeps sending is listened to for one read time-out;
  // once the grant has begun, a short quiet ends it, leaving the rest of
  // the read's deadline to the position.
  const platform::Deadline window = reply_deadline(deadline);
  while (!window.expired() &&
         port->read_char_within(&c, any ? std::min<int64_t>(DRAIN_QUIET_MS, window.remaining_ms())
                                        : window.remaining_ms()) == 1) {
    last = c;
    any = true;
  }
  if (any && last == 'A') return true;
  show(any ? printf_text("Reply for bus grant: %d ('%c')", last, last) : "Timed out on bus grant");
  return false;
}

namespace {

bool two_digits(const char* p) {
  return std::isdigit(static_cast<unsigned char>(p[0])) && std::isdigit(static_cast<unsigned char>(p[1]));
}

// The number at the start of text: true when there is one and it lies in
// [low, high].
bool number_at(const char* text, double low, double high, double* value) {
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text, &end);
  if (end == text || errno == ERANGE || !(v >= low && v <= high)) return false;
  *value = v;
  return true;
}

// The deadline is that of the whole read: both replies come within it.
int read_lx200_position(platform::SerialPort* port, const platform::Deadline& deadline, double position[2]) {
  char reply[LX200_REPLY_MAX + 1] = {};
  int held = 0;
  for (const char* command : {"#:GD#", "#:GR#"}) {
    send_string(port, command, deadline);
    bool ended = false;
    while (!ended && held < LX200_REPLY_MAX) {
      unsigned char c = 0;
      // Silence, or the deadline: the reply stopped.
      if (!wait_char(port, deadline, &c)) return SCOPE_NO_REPLY;
      reply[held++] = static_cast<char>(c);
      ended = c == '#';
    }
    // The buffer filled without the reply's end: something answers, but
    // not as an LX200 does.
    if (!ended) return SCOPE_ODD_REPLY;
  }
  reply[held] = '\0';
  // A reply with a NUL in it, cut short or garbled is no position.
  if (static_cast<int>(std::strlen(reply)) != held) return SCOPE_ODD_REPLY;
  return parse_lx200_position(position, reply) == 0 ? 0 : SCOPE_ODD_REPLY;
}

int read_skycomm_position(int port_number, platform::SerialPort* port, const platform::Deadline& deadline,
                          double position[2]) {
  const bool on_bus = get_setting("SKY_TRACKER")[0] != '\0';
  if (on_bus && !request_skycomm_bus(port, deadline)) return -1;
  send_string(port, "\r", deadline);
  char reply[SKYCOMM_POSITION_LENGTH + 1] = {};
  int got = 0;
  unsigned char c = 0;
  const platform::Deadline whole = reply_deadline(deadline);
  while (got < SKYCOMM_POSITION_LENGTH && wait_char(port, whole, &c)) reply[got++] = static_cast<char>(c);
  int result = SCOPE_NO_REPLY;
  if (got == SKYCOMM_POSITION_LENGTH && parse_skycomm_position(position, reply) == 0) {
    result = 0;
  } else {
    char head[80];
    std::snprintf(head, sizeof head, "Error reading port %d!\n%d characters read:\n", port_number, got);
    std::string text = head;
    for (int i = 0; i < got; ++i) {
      const auto b = static_cast<unsigned char>(reply[i]);
      char one[8];
      std::snprintf(one, sizeof one, b >= 32 && b <= 126 ? "%c" : "<%d>", b);
      text += one;
    }
    show(text);
  }
  if (on_bus) send_string(port, "q", deadline);
  return result;
}

// Type 3 with the answer file read directly: its first line holds a letter
// and the RA and dec in degrees.  -1 without the file, 562 when it holds no
// position.
int read_slew_out(double position[2]) {
  const char* name = get_setting("SLEW_OUT_DAT");
  FILE* file = platform::open_file(name[0] ? name : "slew_out.dat", "r");
  if (!file) return -1;
  char line[80] = {};
  const bool have_line = std::fgets(line, sizeof line, file) != nullptr;
  std::fclose(file);
  return have_line && parse_slew_out_line(position, line) == 0 ? 0 : SCOPE_NO_REPLY;
}

int slew_lx200(int port_number, int type, const double target[2]) {
  ComPort port = open_com_port(port_number, lx200_baud(), 'n');
  if (!port) return SCOPE_PORT_NOT_OPENED;
  const int pause = std::max(0, scope_chart().command_delay_ms());
  // One read time-out for all the mount's answers of the go-to, besides the
  // two pauses: a mount that keeps sending holds the window no longer.
  const platform::Deadline exchange = scope_deadline();
  const platform::Deadline deadline(
      std::min<int64_t>(exchange.remaining_ms(), scope_read_timeout_ms() + 2 * static_cast<int64_t>(pause)));
  char commands[LX200_GOTO_BUFFER];
  format_lx200_goto(target, commands);
  const char* set_ra = commands;
  const char* set_dec = set_ra + std::strlen(set_ra) + 1;
  const char* slew = set_dec + std::strlen(set_dec) + 1;
  for (const char* command : {set_ra, set_dec}) {
    send_string(port.get(), command, deadline);
    delay_ms(pause);
    drain_port(port.get(), deadline);
  }
  int result = 0;
  if (type == SLEW_LX200_GOTO) {
    send_string(port.get(), slew, deadline);
    delay_ms(pause);
    unsigned char reply = 0;
    if (!wait_char(port.get(), reply_deadline(deadline), &reply) || reply == 0 || reply == 255) {
      result = SCOPE_NO_REPLY;
    } else if (reply == '0') {
      result = 0;
    } else if (reply == '1') {
      result = SCOPE_BELOW_HORIZON;
    } else if (reply == '2') {
      result = SCOPE_BELOW_LIMIT;
    } else {
      result = SCOPE_ODD_REPLY;
    }
  }
  close_com_port(port);
  return result;
}

// The one-character answer of an LX200 target command: '1' taken, '0'
// refused.
int lx200_target_answer(platform::SerialPort* port, const platform::Deadline& deadline) {
  unsigned char reply = 0;
  if (!wait_char(port, reply_deadline(deadline), &reply)) return SCOPE_NO_REPLY;
  if (reply == '1') return 0;
  return reply == '0' ? SCOPE_REFUSED_CENTRE : SCOPE_ODD_REPLY;
}

int align_lx200_on(int port_number, const double target[2], bool send_target) {
  ComPort port = open_com_port(port_number, lx200_baud(), 'n');
  if (!port) return SCOPE_PORT_NOT_OPENED;
  const int pause = std::max(0, scope_chart().command_delay_ms());
  const platform::Deadline exchange = scope_deadline();
  const platform::Deadline deadline(
      std::min<int64_t>(exchange.remaining_ms(), 2 * scope_read_timeout_ms() + 3 * static_cast<int64_t>(pause)));
  drain_port(port.get(), reply_deadline(deadline));
  int result = 0;
  if (send_target) {
    char commands[LX200_GOTO_BUFFER];
    format_lx200_goto(target, commands);
    const char* set_ra = commands;
    const char* set_dec = set_ra + std::strlen(set_ra) + 1;
    for (const char* command : {set_ra, set_dec}) {
      if (result != 0) break;
      send_string(port.get(), command, deadline);
      delay_ms(pause);
      result = lx200_target_answer(port.get(), deadline);
    }
  }
  if (result == 0) {
    // The sync answers with a line of text ended by '#'.
    send_string(port.get(), ":CM#", deadline);
    delay_ms(pause);
    const platform::Deadline whole = reply_deadline(deadline);
    unsigned char c = 0;
    int got = 0;
    bool ended = false;
    while (!ended && got < LX200_REPLY_MAX && wait_char(port.get(), whole, &c)) {
      ++got;
      ended = c == '#';
    }
    result = ended ? 0 : got == 0 ? SCOPE_NO_REPLY : SCOPE_ODD_REPLY;
  }
  close_com_port(port);
  return result;
}

int slew_skycomm(int port_number, int type, const double target[2]) {
  ComPort port = open_com_port(port_number, SkyCommBaud, 'n');
  if (!port) return SCOPE_PORT_NOT_OPENED;
  const platform::Deadline deadline = scope_deadline();
  int result = -1;
  if (request_skycomm_bus(port.get(), deadline)) {
    // The RA in thousandths of an hour, reduced into 0..24 h after rounding
    // so that neither 24.000 nor a value outside the day is sent.
    const double ra = angles::wrap_two_pi(-target[0]);
    long long thousandths = std::llround(ra * 12.0 / angles::PI * 1000.0) % 24000;
    const double dec = target[1] * angles::DEGREES_PER_RADIAN;
    char line[40];
    std::snprintf(line, sizeof line, "L99 %6.3f %c%6.3f%c", static_cast<double>(thousandths) / 1000.0,
                  dec < 0 ? '-' : '+', std::fabs(dec), '\r');
    if (line[4] == ' ') line[4] = '0';
    if (line[12] == ' ') line[12] = '0';
    send_string(port.get(), line, deadline);
    unsigned char reply = 0;
    if (!wait_char(port.get(), reply_deadline(deadline), &reply)) {
      show("Timed out on slew coords");
    } else if (reply != 'A') {
      show(printf_text("Reply on setting slew coords: %d ('%c')", reply, reply));
    } else {
      if (type == SLEW_SKYCOMM_SYNC) delay_ms(SKYCOMM_SYNC_PAUSE_MS);
      send_string(port.get(), type == SLEW_SKYCOMM_GOTO ? "q" : "N", deadline);
      send_string(port.get(), type == SLEW_SKYCOMM_GOTO ? "G" : "q", deadline);
      result = 0;
    }
  }
  close_com_port(port);
  return result;
}

int send_at(int port_number, int baud, const char* text) {
  ComPort port = open_com_port(port_number, baud, 'n');
  if (!port) return SCOPE_PORT_NOT_OPENED;
  const platform::Deadline deadline = scope_deadline();
  send_string(port.get(), text, deadline);
  delay_ms(scope_chart().command_delay_ms());
  drain_port(port.get(), deadline);
  close_com_port(port);
  return 0;
}

}  // namespace

double scope_epoch() {
  const char* text = get_setting("SCOPE_EPOCH");
  double epoch = text[0] ? std::atof(text) : epochs::jd_to_epoch(scope_chart().current_jd());
  if (!(epoch >= LOWEST_EPOCH) || !std::isfinite(epoch)) epoch = 2000.0;
  return epoch;
}

int get_scope_loc(int port_number, int type, double position[2]) {
  double epoch = scope_epoch();
  double found[2] = {position[0], position[1]};
  int result = -1;
  if (type == SCOPE_OUTSIDE_PROGRAM) {
    if (scope_chart().layer_flags() & SCOPE_READS_SLEW_OUT) {
      result = read_slew_out(found);
    } else {
      // The outside program marks the epoch of its answer itself, and the
      // answer comes back in J2000.
      epoch = 2000.0;
      result = scope_chart().run_scope_program(nullptr, found) == 0 ? 0 : -1;
    }
  } else {
    if (port_number == 0) return -1;
    const int baud = type == SCOPE_LX200_1200 ? LX200_1200_BAUD
                     : type == SCOPE_SKYCOMM  ? SkyCommBaud
                                              : scope_chart().scope_baud();
    ComPort port = open_com_port(port_number, baud, 'n');
    if (!port) return SCOPE_PORT_NOT_OPENED;
    // One deadline for the whole read, the drain and every reply in it.
    const platform::Deadline deadline = reply_deadline(scope_deadline());
    drain_port(port.get(), deadline);
    if (type == SCOPE_LX200 || type == SCOPE_LX200_1200) {
      result = read_lx200_position(port.get(), deadline, found);
    } else if (type == SCOPE_SKYCOMM) {
      result = read_skycomm_position(port_number, port.get(), deadline, found);
    }
    close_com_port(port);
  }
  if (result != 0) return result;
  ephix::precess_ra_dec(found, epoch, 2000.0);
  position[0] = found[0];
  position[1] = found[1];
  return 0;
}

int slew_scope(int port_number, int type, const double position[2]) {
  if (!std::isfinite(position[0]) || !std::isfinite(position[1])) return -1;
  double target[2] = {position[0], position[1]};
  ephix::precess_ra_dec(target, 2000.0, scope_epoch());
  switch (type) {
    case SLEW_OUTSIDE_PROGRAM:
      // The target file takes the J2000 position (it is written in the frame
      // of the date, the frame of the program's unmarked answers).
      if (!(scope_chart().layer_flags() & SCOPE_READS_SLEW_OUT))
        (void)scope_chart().run_scope_program(position, nullptr);
      return -1;
    case SLEW_LX200_GOTO:
    case SLEW_LX200_TARGET_ONLY: return port_number == 0 ? -1 : slew_lx200(port_number, type, target);
    case SLEW_SKYCOMM_GOTO:
    case SLEW_SKYCOMM_SYNC:
      // The target goes out in the frame of the date, the frame the
      // controller's positions are read in.
      return port_number == 0 ? -1 : slew_skycomm(port_number, type, target);
    case SLEW_ULTIMA:
    case SLEW_BINARY: {
      if (port_number == 0) return -1;
      uint16_t angles[2] = {0, 0};
      position_to_angles(target, angles);
      if (type == SLEW_ULTIMA) return slew_ultima(port_number, angles) == 0 ? 0 : -1;
      // The binary mount's senders show only the port message.
      const int sent = slew_binary_scope(port_number, angles);
      return sent == 0 ? 0 : sent == SCOPE_PORT_NOT_OPENED ? -1 : SCOPE_NO_REPLY;
    }
    case SLEW_CODED_COMMANDS: {
      if (port_number == 0) return -1;
      const int sent = send_coded_command(port_number, target);
      return sent == SCOPE_PORT_NOT_OPENED ? -1 : sent;
    }
    default: return -1;
  }
}

int align_lx200(int port_number, const double position[2], bool send_target) {
  if (port_number == 0 || !std::isfinite(position[0]) || !std::isfinite(position[1])) return -1;
  double target[2] = {position[0], position[1]};
  ephix::precess_ra_dec(target, 2000.0, scope_epoch());
  return align_lx200_on(port_number, target, send_target);
}

int send_scope_string(int port_number, const char* text) { return send_at(port_number, lx200_baud(), text); }

int send_skycomm_string(const char* text) { return send_at(scope_chart().scope_port(), SkyCommBaud, text); }

void format_lx200_goto(const double position[2], char* buffer) {
  // The dec in whole arcseconds and the RA in whole seconds of time (reduced
  // into one day), both to the nearest, a half going toward zero.  A
  // position read from the mount comes back a little off once it has been
  // taken to J2000 and back in an epoch of date that has moved on (by a
  // hundredth of an arcsecond in a few minutes): to the nearest second it
  // goes out as it was read, which cutting down would not do.  A value that
  // is no number is sent as 0, a dec beyond a pole as the pole.
  const auto nearest = [](double x) { return std::copysign(std::ceil(std::fabs(x) - 0.5), x); };
  const double dec_seconds = std::isfinite(position[1]) ? position[1] * angles::ARCSECONDS_PER_RADIAN : 0.0;
  const long d = static_cast<long>(std::clamp(nearest(dec_seconds), -324000.0, 324000.0));
  // not the unit: 24 hours of right ascension in seconds of time
  double ra_seconds = std::isfinite(position[0]) ? std::fmod(-position[0] * (43200.0 / angles::PI), 86400.0) : 0.0;
  if (ra_seconds < 0) ra_seconds += 86400.0;  // not the unit: as above
  const long r = static_cast<long>(nearest(ra_seconds)) % 86400;
  char* p = buffer;
  int n = std::snprintf(p, 24, "#:Sr %02ld:%02ld.%1ld#", r / 3600, (r / 60) % 60, (r / 6) % 10);
  if (LongPositionFormat) n = 10 + std::snprintf(p + 10, 14, ":%02ld#", r % 60);
  p += n + 1;
  const long ad = std::labs(d);
  n = std::snprintf(p, 24, "#:Sd %c%02ld%c%02ld#", d < 0 ? '-' : '+', ad / 3600, '\xDF', (ad / 60) % 60);
  if (LongPositionFormat) n = 11 + std::snprintf(p + 11, 13, ":%02ld#", ad % 60);
  p += n + 1;
  std::memcpy(p, "#:MS#", 6);
}

int parse_lx200_position(double position[2], const char* reply) {
  const char* hash = std::strchr(reply, '#');
  if (!hash) return -1;
  const long n = hash - reply;
  const bool long_form = n >= 3 && (reply[n - 3] == '\'' || reply[n - 3] == ':');
  // The dec reply: a sign, the degrees, a separator and two digits of
  // minutes (then a separator and two of seconds in the long form).
  const long minutes_at = long_form ? n - 5 : n - 2;
  if (minutes_at < 3 || !two_digits(reply + minutes_at) || (long_form && !two_digits(reply + n - 2))) return -1;
  char* end = nullptr;
  const long signed_degrees = std::strtol(reply + 1, &end, 10);
  if (end == reply + 1 || end >= reply + minutes_at || signed_degrees < -90 || signed_degrees > 90) return -1;
  const long whole_degrees = signed_degrees < 0 ? -signed_degrees : signed_degrees;
  const double dec_minutes = (reply[minutes_at] - '0') * 10 + (reply[minutes_at + 1] - '0');
  const double dec_seconds = long_form ? (reply[n - 2] - '0') * 10 + (reply[n - 1] - '0') : 0.0;
  double degrees = static_cast<double>(whole_degrees) + dec_minutes / 60.0 + dec_seconds / 3600.0;
  if (dec_minutes >= 60 || dec_seconds >= 60 || degrees > 90.0) return -1;
  if (reply[0] == '-' || reply[1] == '-') degrees = -degrees;

  // The RA reply: two digits of hours, a separator, the minutes with their
  // decimals (the long form: two digits, a separator and two of seconds).
  const char* ra = hash + 1;
  const char* ra_end = std::strchr(ra, '#');
  if (!ra_end) return -1;
  const long ra_length = ra_end - ra;
  if (ra_length < 5 || !two_digits(ra) || !two_digits(ra + 3) || (long_form && (ra_length < 8 || !two_digits(ra + 6))))
    return -1;
  const double hours = (ra[0] - '0') * 10 + (ra[1] - '0');
  double ra_minutes = 0;
  if (long_form) {
    ra_minutes = (ra[3] - '0') * 10 + (ra[4] - '0');
  } else {
    ra_minutes = std::strtod(ra + 3, &end);
    if (end > ra_end) return -1;
  }
  const double ra_seconds = long_form ? (ra[6] - '0') * 10 + (ra[7] - '0') : 0.0;
  if (hours >= 24 || ra_minutes >= 60 || ra_seconds >= 60) return -1;

  position[1] = degrees / angles::DEGREES_PER_RADIAN;
  position[0] = -(hours * angles::PI / 12.0 + ra_minutes * angles::PI / 720.0 + ra_seconds * angles::PI / 43200.0);
  LongPositionFormat = long_form ? 1 : 0;
  return 0;
}

int parse_skycomm_position(double position[2], const char* reply) {
  double ra_hours = 0, dec_degrees = 0;
  if (std::strlen(reply) != SKYCOMM_POSITION_LENGTH || !number_at(reply + 1, 0.0, 24.0, &ra_hours) ||
      !number_at(reply + 8, -90.0, 90.0, &dec_degrees)) {
    return -1;
  }
  position[0] = -ra_hours * angles::PI / 12.0;
  position[1] = dec_degrees / angles::DEGREES_PER_RADIAN;
  return 0;
}

int parse_slew_out_line(double position[2], const char* line) {
  double ra = 0, dec = 0;
  if (line[0] == '\0' || std::sscanf(line + 1, "%lf %lf", &ra, &dec) != 2 || !std::isfinite(ra) ||
      !(dec >= -90.0 && dec <= 90.0)) {
    return -1;
  }
  position[0] = -ra / angles::DEGREES_PER_RADIAN;
  position[1] = dec / angles::DEGREES_PER_RADIAN;
  return 0;
}

int read_scope_position(int h, double position[2]) {
  const int32_t type = chart_param_int(h, PARAM_SCOPE_TYPE);
  const int32_t port = chart_param_int(h, PARAM_SCOPE_PORT);
  const int32_t real_time = chart_param_int(h, PARAM_ANIM_FLAGS);
  set_chart_param_int(h, PARAM_ANIM_FLAGS, 0);
  int result = -1;
  switch (type) {
    case SCOPE_USER_ENCODERS:
    case SCOPE_MGIII: {
      int encoders[2] = {0, 0};
      result = read_encoders(h, encoders);
      if (result == 0 && encoders_to_sky(h, encoders[0], encoders[1], position) != 0) result = -1;
      break;
    }
    case SCOPE_LX200:
    case SCOPE_SKYCOMM:
    case SCOPE_OUTSIDE_PROGRAM:
    case SCOPE_LX200_1200: result = get_scope_loc(port, type, position); break;
    case SCOPE_ULTIMA:
    case SCOPE_BINARY: {
      uint16_t angles[2] = {0, 0};
      const int got = type == SCOPE_ULTIMA ? get_ultima_loc(port, angles) : get_binary_scope_loc(port, angles);
      if (got == 0) {
        // The mount works in the scope epoch, as every mount on a port.
        angles_to_position(angles, position);
        ephix::precess_ra_dec(position, scope_epoch(), 2000.0);
        result = 0;
      }
      break;
    }
    default:
      // A send-only mount (type 6) has no position to give.
      result = -1;
      break;
  }
  set_chart_param_int(h, PARAM_ANIM_FLAGS, real_time);
  return result;
}

