#include "telescope/upload_and_stream.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/chart/chart_parameters.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/files/settings.h"
#include "engine/runtime/trace.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "platform/system/keyboard.h"
#include "telescope/scope_chart.h"
#include "telescope/scope_protocols.h"
#include "telescope/serial_exchange.h"

// texts: 557

namespace {

constexpr int RA_HOURS_COLUMN = 34;
constexpr int RA_MINUTES_COLUMN = 37;
constexpr int RA_SECONDS_COLUMN = 40;
constexpr int DEC_SIGN_COLUMN = 48;
constexpr int DEC_DEGREES_COLUMN = 49;
constexpr int DEC_MINUTES_COLUMN = 52;
constexpr int DEC_SECONDS_COLUMN = 55;
constexpr const char* SC_TEST_FILE = "sc_test";
constexpr int STREAM_BAUD = 9600;

// The number at a column of the line, read as far as it goes; 0 beyond
// the line's end or where no number stands.
double number_at_column(const char* line, size_t length, int column) {
  if (static_cast<size_t>(column) >= length) return 0.0;
  const double v = std::strtod(line + column, nullptr);
  return std::isfinite(v) ? v : 0.0;
}

// Reads one line of the list (at most UPLOAD_LINE_SIZE - 1 characters); the
// rest of a longer line is passed over, so that it is not taken for the
// next object.
bool read_list_line(std::FILE* list, char* line) {
  if (!std::fgets(line, UPLOAD_LINE_SIZE, list)) return false;
  if (!std::strchr(line, '\n')) {
    int c = 0;
    while ((c = std::fgetc(list)) != EOF && c != '\n') {}
  }
  return true;
}

// True when the Escape key is down and was pressed since the last look.
bool escape_pressed() {
  const uint16_t wanted = platform::KEY_DOWN | platform::KEY_PRESSED_SINCE_LAST;
  return (platform::async_key_state(platform::KEY_ESCAPE) & wanted) == wanted;
}

}  // namespace

bool parse_user_object_line(const char* line, double* ra_hours, double* dec_degrees) {
  // The line's own characters only, without its line end.
  size_t length = std::strcspn(line, "\r\n");
  if (length <= static_cast<size_t>(DEC_DEGREES_COLUMN)) return false;
  *ra_hours = number_at_column(line, length, RA_HOURS_COLUMN) + number_at_column(line, length, RA_MINUTES_COLUMN) / 60.0 +
              number_at_column(line, length, RA_SECONDS_COLUMN) / 3600.0;
  double dec = number_at_column(line, length, DEC_DEGREES_COLUMN) +
               number_at_column(line, length, DEC_MINUTES_COLUMN) / 60.0 +
               number_at_column(line, length, DEC_SECONDS_COLUMN) / 3600.0;
  const char sign = line[DEC_SIGN_COLUMN];
  if (sign == '-' || sign == 'S') dec = -dec;
  // A damaged line is no place on the sky to send.
  if (!(*ra_hours >= 0.0 && *ra_hours <= 24.0 && dec >= -90.0 && dec <= 90.0)) return false;
  *dec_degrees = dec;
  return true;
}

void format_skycomm_target(int slot, const double position[2], char* line, size_t size) {
  // The reversed RA in 0..2 pi: RA 0 h is 24.000.
  const double stored = angles::wrap_two_pi(position[0]);
  const double dec = position[1] * angles::DEGREES_PER_RADIAN;
  std::snprintf(line, size, "L%02d %6.3f %c%6.3f%c", slot, (360.0 - stored * angles::DEGREES_PER_RADIAN) / 15.0,
                dec < 0 ? '-' : '+', std::fabs(dec), '\r');
  if (size > 12) {
    if (line[4] == ' ') line[4] = '0';
    if (line[12] == ' ') line[12] = '0';
  }
}

int upload_user_objects(int port_number, std::FILE* list) {
  const platform::Deadline deadline = scope_deadline();
  // The controller's go-to takes its target in the scope epoch; the upload
  // follows the same rule.
  const double epoch = scope_epoch();
  char line[UPLOAD_LINE_SIZE] = {};
  std::rewind(list);
  if (!read_list_line(list, line)) return UPLOAD_EMPTY_LIST;
  const int count = std::atoi(line);
  if (count <= 0) return UPLOAD_EMPTY_LIST;
  ComPort port = open_com_port(port_number, SkyCommBaud, 'n');
  if (!port) return SCOPE_PORT_NOT_OPENED;
  const bool on_bus = get_setting("SKY_TRACKER")[0] != '\0';
  if (on_bus && !request_skycomm_bus(port.get(), deadline)) {
    close_com_port(port);
    return 0;
  }
  const bool to_file = get_setting("SC_TEST")[0] != '\0';
  if (count > UPLOAD_SLOTS) debug_log("Uploading the first %d of %d objects\n", UPLOAD_SLOTS, count);
  // Granted, or no grant asked for: the first line may go.
  unsigned char last = 'A';
  for (int i = 0; i < count && i < UPLOAD_SLOTS && last == 'A'; ++i) {
    if (!read_list_line(list, line)) break;  // the list holds fewer lines than it says
    double ra_hours = 0, dec_degrees = 0;
    if (!parse_user_object_line(line, &ra_hours, &dec_degrees)) {
      debug_log("Object %d has no position: not sent\n", i);
      continue;
    }
    double position[2] = {-ra_hours * angles::PI / 12.0, dec_degrees * angles::RADIANS_PER_DEGREE};
    ephix::precess_ra_dec(position, 2000.0, epoch);
    char target[40];
    format_skycomm_target(i, position, target, sizeof target);
    if (to_file) {
      // A diagnostics file: appended to only as a plain file of the working folder.
      if (std::FILE* file = open_log_file(SC_TEST_FILE)) {
        std::fprintf(file, "%s\n", target);
        std::fclose(file);
      }
      last = 'A';
    } else {
      send_string(port.get(), target, deadline);
      unsigned char reply = 0;
      last = wait_char(port.get(), reply_deadline(deadline), &reply) ? reply : 0;
    }
  }
  if (on_bus) send_string(port.get(), "q", deadline);
  close_com_port(port);
  return last == 'A' ? UPLOAD_DONE : SCOPE_NO_REPLY;
}

int stream_scope_position(int port_number) {
  ComPort port = open_com_port_or_tell(port_number, STREAM_BAUD, 'n');
  if (!port) return SCOPE_PORT_NOT_OPENED;
  const bool sends = (scope_chart().layer_flags() & STREAM_SENDS) != 0;
  long period = STREAM_DEFAULT_PERIOD;
  double offset = 0.0;
  std::sscanf(get_setting("SFIM_DATA"), "%ld,%lf", &period, &offset);
  if (period <= 0) period = STREAM_DEFAULT_PERIOD;
  if (!std::isfinite(offset)) offset = 0.0;
  long previous = read_bios_ticks() / period;
  while (!escape_pressed()) {
    const long now = read_bios_ticks() / period;
    if (now == previous) {
      // Well inside one tick of 55 ms: the sentence still goes out on time.
      delay_ms(1);
      continue;
    }
    previous = now;
    const platform::Deadline deadline = scope_deadline();
    char sentence[TRACKING_SENTENCE_SIZE] = {};
    if (scope_chart().tracking_sentence(sentence, offset) != 0) continue;  // no found object to follow
    if (sends) {
      if (!send_string(port.get(), sentence, deadline)) break;
    } else {
      debug_trace("%s\n", sentence);
    }
  }
  close_com_port(port);
  return 0;
}
