/*
 * Reads positions from telescope mounts, sends them go-to commands and sets encoder resolutions
 * over a serial port; typed input or a data file can take the place of the encoder box. Each
 * serial exchange opens its own port, works against a deadline and closes the port before it
 * returns, so no connection outlives a call. Parsing, folding and formatting are kept in functions
 * that touch no port. The zero offsets are the state kept between calls: set_encoder_resolution
 * writes them and get_mgiii_loc applies them. The slew functions take 16-bit angles, the form
 * position_to_angles makes from radians.
 */
#include "telescope/encoders.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/chart/chart_parameters.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/files/settings.h"
#include "engine/runtime/trace.h"
#include "engine/services/ui_services.h"
#include "engine/text/language_texts.h"
#include "ephix/angles.h"
#include "platform/files/paths.h"
#include "telescope/resolution_command.h"
#include "telescope/scope_chart.h"
#include "telescope/scope_protocols.h"
#include "telescope/serial_exchange.h"

// texts: 21, 557, 562, 1337

int EncoderZeroOffsets[2] = {0, 0};

namespace {

constexpr int ENCODER_PROMPT = 21;  // the prompt, and the key its answer is remembered under
constexpr int RESOLUTION_TAKEN = 1337;
constexpr int MOUNT_BAUD = 9600;
// The most bytes an Ultima position answer may bring before its '#'.
constexpr int ULTIMA_ANSWER_LIMIT = 32;
constexpr const char* ULTIMA_LOG = "ultima.log";
// Radians times this give 16-bit angle units: a quarter turn, pi/2, is 16384 apart from rounding.
constexpr double ANGLE_UNITS_PER_RADIAN = 65536.0 / angles::TWO_PI;

bool is_sign(char c) { return c == '+' || c == '-'; }

int pacing_ms() { return scope_chart().command_delay_ms(); }

// The Ultima exchanges append to their log in the working folder; without
// it they run unlogged.
struct UltimaLog {
  std::FILE* file = open_log_file(ULTIMA_LOG);
  UltimaLog() = default;
  // A copy would close the same FILE a second time in its destructor.
  UltimaLog(const UltimaLog&) = delete;
  UltimaLog& operator=(const UltimaLog&) = delete;
  ~UltimaLog() {
    if (file) std::fclose(file);
  }
  // The format counts as argument 2 because the implicit this pointer is argument 1.
  void line(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    if (!file) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(file, format, args);
    va_end(args);
  }
};

// The MGIII answer of the stand-in file: 14 bytes holding two numbers.
int read_mgiii_file(const char* name, int encoders[2], std::string* got) {
  std::FILE* file = platform::open_file(name, "rb");
  if (!file) return MGIII_TIMED_OUT;
  // One zeroed byte more than is read, so that sscanf finds an ending NUL.
  char bytes[MGIII_FILE_ANSWER_LENGTH + 1] = {};
  const size_t n = std::fread(bytes, 1, MGIII_FILE_ANSWER_LENGTH, file);
  std::fclose(file);
  // Handed over before the checks, so that get_mgiii_loc can log a bad answer too.
  got->assign(bytes, n);
  if (n < static_cast<size_t>(MGIII_FILE_ANSWER_LENGTH)) return MGIII_BAD_SIGN;
  int values[2] = {0, 0};
  // The characters are not checked by position as the box's are: two decimal integers anywhere
  // sscanf accepts them will do.
  if (std::sscanf(bytes, "%d%d", &values[0], &values[1]) != 2) return MGIII_BAD_DIGIT;
  encoders[0] = values[0];
  encoders[1] = values[1];
  return 0;
}

int read_mgiii_box(int port_number, int encoders[2], std::string* got) {
  ComPort port = open_com_port_or_tell(port_number, MOUNT_BAUD, 'n');
  if (!port) {
    debug_log("get_mgiii_loc: port open fail\n");
    return SCOPE_PORT_NOT_OPENED;
  }
  // One deadline for the whole read, as for every mount's position read.
  const platform::Deadline deadline = reply_deadline(scope_deadline());
  // Bytes left over from earlier traffic would otherwise be read as the start of this answer.
  drain_port(port.get(), deadline);
  send_string(port.get(), "Q", deadline);
  char answer[MGIII_ANSWER_LENGTH + 1] = {};
  int n = 0;
  int result = MGIII_TIMED_OUT;
  unsigned char c = 0;
  // Each character is checked as it comes; the first that breaks the rules
  // ends the reading.
  while (n < MGIII_ANSWER_LENGTH && wait_char(port.get(), deadline, &c)) {
    answer[n++] = static_cast<char>(c);
    // The whole prefix is parsed again each time. MGIII_TIMED_OUT means right so far but still
    // short, so reading goes on; 0 can come only with the thirteenth character.
    result = parse_mgiii_answer(answer, n, encoders);
    if (result != MGIII_TIMED_OUT) break;
  }
  close_com_port(port);
  got->assign(answer, n);
  // Only complete silence is shown to the user and becomes SCOPE_NO_REPLY. An answer that breaks
  // off or breaks a rule keeps the parser's code and is only logged by the caller.
  if (result != 0 && n == 0) {
    show_scope_failure(port_number, SCOPE_MGIII, SCOPE_NO_REPLY);
    result = SCOPE_NO_REPLY;
  }
  return result;
}

}  // namespace

// Works on any prefix of an answer, so the reader can call it after every byte. Signs belong at 0
// and 7, the separator at 6 and digits elsewhere: "+00123", a tab and "-04567" give 123 and -4567.
// The encoders are written only on success.
int parse_mgiii_answer(const char* answer, int n, int encoders[2]) {
  for (int i = 0; i < n && i < MGIII_ANSWER_LENGTH; ++i) {
    const char c = answer[i];
    if (i == 0 || i == 7) {
      if (!is_sign(c)) return MGIII_BAD_SIGN;
    } else if (i == 6) {
      if (c != '\t' && c != ' ') return MGIII_BAD_SEPARATOR;
    } else if (!std::isdigit(static_cast<unsigned char>(c))) {
      return MGIII_BAD_DIGIT;
    }
  }
  if (n < MGIII_ANSWER_LENGTH) return MGIII_TIMED_OUT;
  // Five digits each: no overflow is possible.
  encoders[0] = std::atoi(std::string(answer, 6).c_str());
  // The second number starts just after the separator; each slice is a sign and five digits.
  encoders[1] = std::atoi(std::string(answer + 7, 6).c_str());
  return 0;
}

// With a resolution of 1000, a reading of 900 and an offset of 800 sum to 1700, leave the
// remainder 700 and fold to -300. On failure folded is not written.
bool fold_encoder_value(int value, int offset, int resolution, int* folded) {
  if (resolution <= 0) return false;
  // In 64 bits: a reading near the end of the int range plus its offset
  // must not overflow.
  long long v = (static_cast<long long>(value) + offset) % resolution;
  // Kept as a double so that an odd resolution splits evenly: for 1001 the limit is 500.5, so 500
  // stays and 501 becomes -500. For an even one both ends stay as they are, 500 as well as -500
  // for 1000.
  const double half = resolution / 2.0;
  while (v > half) v -= resolution;
  while (v < -half) v += resolution;
  *folded = static_cast<int>(v);
  return true;
}

// The readings stay in local values until every step has succeeded, so a failure leaves the
// caller's encoders untouched.
int get_mgiii_loc(int port, int encoders[2]) {
  const char* data_file = get_setting("SCOPE_DATA_FILE");
  std::string got;
  int values[2] = {0, 0};
  const int result = data_file[0] ? read_mgiii_file(data_file, values, &got) : read_mgiii_box(port, values, &got);
  if (result != 0) {
    debug_log("get_mgiii_loc: rval %d, '%s'\n", result, got.c_str());
    return result;
  }
  // With both offsets 0 the raw readings are returned and the resolutions are not needed. One
  // offset other than 0 is enough to fold both readings, and then both resolutions must be
  // positive.
  if (EncoderZeroOffsets[0] != 0 || EncoderZeroOffsets[1] != 0) {
    const int32_t resolutions[2] = {scope_chart().encoder_resolution(1), scope_chart().encoder_resolution(2)};
    for (int i = 0; i < 2; ++i) {
      if (!fold_encoder_value(values[i], EncoderZeroOffsets[i], resolutions[i], &values[i])) {
        debug_log("get_mgiii_loc: encoder %d has the resolution %d\n", i + 1, resolutions[i]);
        return MGIII_BAD_RESOLUTION;
      }
    }
  }
  encoders[0] = values[0];
  encoders[1] = values[1];
  return 0;
}

// Any scope type without a case here gives -1, and encoders is written only on success.
int read_encoders(int h, int encoders[2]) {
  switch (chart_param_int(h, PARAM_SCOPE_TYPE)) {
    case SCOPE_USER_ENCODERS: {
      char text[ASK_STRING_SIZE] = {};
      if (AskUserString(text, sizeof text, ENCODER_PROMPT, ENCODER_PROMPT) != 0) return -1;
      int values[2] = {0, 0};
      // The comma must directly follow the first number: "100,200" and "100, 200" are taken, "100
      // ,200" is not.
      if (std::sscanf(text, "%d,%d", &values[0], &values[1]) != 2) return -1;
      encoders[0] = values[0];
      encoders[1] = values[1];
      return 0;
    }
    case SCOPE_MGIII: return get_mgiii_loc(chart_param_int(h, PARAM_SCOPE_PORT), encoders);
    default: return -1;
  }
}

int set_encoder_resolution(int port_number, int resolution_1, int resolution_2) {
  const char* data_file = get_setting("SCOPE_DATA_FILE");
  // With a data file no port is opened and the zero offsets keep their values.
  if (data_file[0]) {
    debug_log("Faking a resolution set on '%s'\n", data_file);
    return 0;
  }
  const std::string command = resolution_command(resolution_1, resolution_2);
  ComPort port = open_com_port_or_tell(port_number, MOUNT_BAUD, 'n');
  if (!port) return SCOPE_PORT_NOT_OPENED;
  const platform::Deadline deadline = scope_deadline();
  send_paced(port.get(), reinterpret_cast<const unsigned char*>(command.data()), command.size(), deadline,
             pacing_ms());
  unsigned char reply = 0;
  // The wait for the reply uses a deadline derived from the one the sending ran under. Without an
  // answer reply stays 0, which the message below then reports.
  const bool answered = wait_char(port.get(), reply_deadline(deadline), &reply);
  // The port must be closed here because get_mgiii_loc opens the same port again further down.
  close_com_port(port);
  int result = 0;
  if (answered && (reply == 'R' || reply == '?')) {
    show_scope_text(RESOLUTION_TAKEN);
  } else {
    result = -1;
    char text[ASK_STRING_SIZE + 64];
    std::snprintf(text, sizeof text, "Sent '%s' for resolution; got back '%d' (%c)\n", command.c_str(), reply, reply);
    show_scope_message(text);
  }
  // Cleared before the reading below, so that get_mgiii_loc returns the raw values and the old
  // offsets do not enter the new ones. They stay 0 when the park setting does not parse or the
  // reading fails.
  EncoderZeroOffsets[0] = EncoderZeroOffsets[1] = 0;
  int park[2] = {0, 0};
  int now[2] = {0, 0};
  if (std::sscanf(get_setting("PARK_LOCATION"), "%d,%d", &park[0], &park[1]) == 2 &&
      get_mgiii_loc(port_number, now) == 0) {
    // The offset makes the present reading come out as the park position: park 100 and a reading
    // of 30 give 70, and 30 + 70 is 100 again before folding.
    EncoderZeroOffsets[0] = park[0] - now[0];
    EncoderZeroOffsets[1] = park[1] - now[1];
  }
  return result;
}

// Writes the numbers as decimal text first and then recodes that text in place. Values that are
// not finite count as 0, and the declination is held within a quarter turn, so the text is at most
// 14 characters long.
int format_coded_goto(const double position[2], char* buffer) {
  const double ra = std::isfinite(position[0]) ? angles::wrap_two_pi(-position[0]) : 0.0;
  const double dec = std::isfinite(position[1]) ? std::clamp(position[1], -angles::HALF_PI, angles::HALF_PI) : 0.0;
  // The RA in hundredths of a degree 0..35999, the dec in hundredths of a
  // degree, both truncated toward zero.
  const long a = static_cast<long>(ra * angles::DEGREES_PER_RADIAN * 100.0) % 36000;
  const long d = static_cast<long>(dec * angles::DEGREES_PER_RADIAN * 100.0);
  const int n = std::snprintf(buffer, CODED_GOTO_BUFFER, "%c%c%ld%c%ld%c", 12, 3, a, 1, d, 1);
  for (int i = 0; i < n; ++i) {
    const char c = buffer[i];
    // Digits 0 to 4 become bytes 3 to 7, digits 5 to 9 become 11 to 15 and a minus becomes 10, so
    // "-1234" is sent as 10, 4, 5, 6, 7. The framing bytes 12, 3 and 1 match none of these ranges
    // and pass unchanged.
    if (c >= '0' && c <= '4') {
      buffer[i] = static_cast<char>(c - 45);
    } else if (c >= '5' && c <= '9') {
      buffer[i] = static_cast<char>(c - 42);
    } else if (c == '-') {
      buffer[i] = 10;
    }
  }
  return n;
}

int send_coded_command(int port_number, const double* position) {
  ComPort port = open_com_port_or_tell(port_number, scope_chart().scope_baud(), 'e');
  if (!port) return SCOPE_PORT_NOT_OPENED;
  char text[CODED_GOTO_BUFFER] = {8, 3, 1, 0};
  // The length is passed along with the bytes; for a null position it covers the three bytes
  // already in text.
  const size_t n = position ? static_cast<size_t>(format_coded_goto(position, text)) : 3;
  const platform::Deadline deadline = scope_deadline();
  const size_t sent = send_paced(port.get(), reinterpret_cast<const unsigned char*>(text), n, deadline, pacing_ms());
  close_com_port(port);
  // No reply is read, so success means only that every byte was taken for sending.
  return sent == n ? 0 : SCOPE_NO_REPLY;
}

void position_to_angles(const double position[2], uint16_t angles_out[2]) {
  const double values[2] = {position[0] * -ANGLE_UNITS_PER_RADIAN, position[1] * ANGLE_UNITS_PER_RADIAN};
  for (int i = 0; i < 2; ++i) {
    // Reduced first so that the cast cannot overflow; the remainder keeps
    // the low 16 bits of the truncated value.
    const double v = std::isfinite(values[i]) ? std::fmod(values[i], 65536.0) : 0.0;
    // The mask wraps negative angles into the upper half: -1.5 truncates to -1 and becomes 65535.
    angles_out[i] = static_cast<uint16_t>(static_cast<long>(v) & 0xFFFF);
  }
}

void angles_to_position(const uint16_t angles_in[2], double position[2]) {
  position[0] = -static_cast<double>(angles_in[0]) / ANGLE_UNITS_PER_RADIAN;
  // The second angle is read as signed, so 49152 becomes -16384, a quarter turn below 0. The first
  // is not: the same 49152 gives minus three quarters of a turn.
  position[1] = static_cast<double>(static_cast<int16_t>(angles_in[1])) / ANGLE_UNITS_PER_RADIAN;
}

// Characters that are neither digits nor A to F are skipped, the mount's own comma included, so
// "12AB,34CD#" is kept as "12AB,34CD". Kept is filled and ended even on failure, so that the
// caller can log it.
int parse_ultima_answer(const char* received, size_t n, char* kept, uint16_t angles_out[2]) {
  size_t held = 0;
  int digits = 0;
  bool ended = false;
  for (size_t i = 0; i < n && !ended; ++i) {
    const auto c = static_cast<unsigned char>(received[i]);
    ended = c == '#';
    if (!std::isdigit(c) && !(c >= 'A' && c <= 'F')) continue;
    // Past eight digits the answer is no answer; keep no more.
    if (++digits > 8) continue;
    kept[held++] = static_cast<char>(c);
    if (digits == 4) kept[held++] = ',';
  }
  kept[held] = '\0';
  unsigned first = 0, second = 0;
  // The whole answer: its end mark and exactly eight digits.
  if (!ended || digits != 8 || std::sscanf(kept, "%x,%x", &first, &second) != 2) return -1;
  angles_out[0] = static_cast<uint16_t>(first);
  angles_out[1] = static_cast<uint16_t>(second);
  return 0;
}

int get_ultima_loc(int port_number, uint16_t angles_out[2]) {
  ComPort port = open_com_port_or_tell(port_number, MOUNT_BAUD, 'n');
  if (!port) return SCOPE_PORT_NOT_OPENED;
  int result = SCOPE_NO_REPLY;
  {
    // The inner block ends the log's life, and so closes its file, before any failure message is
    // shown.
    UltimaLog log;
    const platform::Deadline deadline = reply_deadline(scope_deadline());
    drain_port(port.get(), deadline);
    send_string(port.get(), "E\r", deadline);
    log.line("Sent 'E' (get scope RA/dec)\n");
    std::string received;
    unsigned char c = 0;
    // Both the byte limit and the single deadline bound this loop, so a mount that keeps sending
    // without '#' cannot hold it.
    while (received.size() < static_cast<size_t>(ULTIMA_ANSWER_LIMIT) && wait_char(port.get(), deadline, &c)) {
      log.line("Received %d\n", c);
      received += static_cast<char>(c);
      if (c == '#') break;
    }
    char kept[ULTIMA_ANSWER_LIMIT + 2] = {};
    result = parse_ultima_answer(received.data(), received.size(), kept, angles_out) == 0 ? 0 : SCOPE_NO_REPLY;
    log.line("Resulting string is '%s'\n", kept);
  }
  if (result != 0) show_scope_failure(port_number, SCOPE_ULTIMA, SCOPE_NO_REPLY);
  close_com_port(port);
  return result;
}

int slew_ultima(int port_number, const uint16_t angles_in[2]) {
  ComPort port = open_com_port_or_tell(port_number, MOUNT_BAUD, 'n');
  if (!port) return SCOPE_PORT_NOT_OPENED;
  bool answered = false;
  {
    UltimaLog log;
    const platform::Deadline deadline = reply_deadline(scope_deadline());
    char command[16];
    // Four digits with leading zeros keep the command at 11 characters: 0x1A and 0x2B00 give
    // "R001A,2B00" and a return.
    std::snprintf(command, sizeof command, "R%04X,%04X\r", static_cast<unsigned>(angles_in[0]),
                  static_cast<unsigned>(angles_in[1]));
    log.line("Slewing with command '%s'\n", command);
    drain_port(port.get(), deadline);
    send_string(port.get(), command, deadline);
    log.line("Command sent...\n");
    unsigned char c = 0;
    while (!answered && wait_char(port.get(), deadline, &c)) {
      log.line("Received %d\n", c);
      // Zero bytes are passed over; the first other byte, whatever its value, counts as the
      // answer.
      answered = c != 0;
    }
  }
  if (!answered) show_scope_failure(port_number, SCOPE_ULTIMA, SCOPE_NO_REPLY);
  close_com_port(port);
  return answered ? 0 : SCOPE_NO_REPLY;
}

namespace {

// The binary protocol's wake-up: '?' answered by any byte but 0.
bool wake_binary_mount(platform::SerialPort* port, const platform::Deadline& deadline) {
  drain_port(port, deadline);
  send_string(port, "?", deadline);
  unsigned char c = 0;
  while (wait_char(port, deadline, &c)) {
    if (c != 0) return true;
  }
  return false;
}

}  // namespace

int get_binary_scope_loc(int port_number, uint16_t angles_out[2]) {
  ComPort port = open_com_port_or_tell(port_number, MOUNT_BAUD, 'n');
  if (!port) return SCOPE_PORT_NOT_OPENED;
  const platform::Deadline deadline = reply_deadline(scope_deadline());
  int result = -1;
  if (wake_binary_mount(port.get(), deadline)) {
    send_string(port.get(), "E", deadline);
    unsigned char bytes[4] = {};
    int got = 0;
    while (got < 4 && wait_char(port.get(), deadline, &bytes[got])) ++got;
    // Four bytes give 0, two give -20 and none gives -40. The -1 set above is left for a mount
    // that did not wake.
    result = (got - 4) * 10;
    if (got == 4) {
      // The high byte comes first: 0x12 and 0x34 make 0x1234.
      angles_out[0] = static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
      angles_out[1] = static_cast<uint16_t>(bytes[2] << 8 | bytes[3]);
    }
  }
  close_com_port(port);
  return result;
}

int slew_binary_scope(int port_number, const uint16_t angles_in[2]) {
  ComPort port = open_com_port_or_tell(port_number, MOUNT_BAUD, 'n');
  if (!port) return SCOPE_PORT_NOT_OPENED;
  const platform::Deadline deadline = reply_deadline(scope_deadline());
  int result = -1;
  // The go-to is sent only once the mount has answered the wake-up; otherwise the result stays -1.
  if (wake_binary_mount(port.get(), deadline)) {
    const unsigned char command[5] = {'R', static_cast<unsigned char>(angles_in[0] >> 8),
                                      static_cast<unsigned char>(angles_in[0] & 0xFF),
                                      static_cast<unsigned char>(angles_in[1] >> 8),
                                      static_cast<unsigned char>(angles_in[1] & 0xFF)};
    const size_t sent = send_paced(port.get(), command, sizeof command, deadline, 0);
    // All five bytes taken give 0, three give -20. No reply to the go-to itself is awaited.
    result = (static_cast<int>(sent) - 5) * 10;
  }
  close_com_port(port);
  return result;
}

