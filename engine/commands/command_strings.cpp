#include "engine/commands/command_strings.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/commands/command_executor.h"
#include "engine/files/data_files.h"
#include "engine/runtime/trace.h"
#include "engine/services/ui_services.h"
#include "engine/text/text_formats.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "platform/files/paths.h"

CommandStringExecutor COMMAND_STRING_ACTION = execute_action;

namespace {

namespace fs = std::filesystem;

// The bodies of the second centring range start at this one.
constexpr long kSecondBodyRange = 50;
constexpr int kBodyTokenLimit = 99;

// An a-token's text starts after 'a', four digits and one separator.
constexpr size_t kActionTextOffset = 6;

// Runs command id with a copy of text in a fresh buffer of the size the
// executor may write.
void run_action(ChartInfo* chart, int id, const char* text) {
  char buffer[ACTION_TEXT_SIZE];
  std::snprintf(buffer, sizeof buffer, "%s", text);
  COMMAND_STRING_ACTION(chart, id, buffer);
}

// A whole decimal number, finite, with nothing after it but blanks.
bool read_number(const char* text, double* value) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || !std::isfinite(v)) return false;
  while (*end == ' ') ++end;
  if (*end) return false;
  *value = v;
  return true;
}

// A whole non-negative integer of at most a few digits.
bool read_small_integer(const char* text, long limit, long* value) {
  if (*text < '0' || *text > '9') return false;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  while (*end == ' ') ++end;
  if (*end || v > limit) return false;
  *value = v;
  return true;
}

// "gr": the centre from degrees "ra,dec", or from typed angles (RA in
// hours, dec in degrees).  A position that does not read changes nothing.
void centre_on_position(ChartInfo* chart, const char* argument) {
  const char* comma = std::strchr(argument, ',');
  if (!comma) return;
  double hours = 0.0;
  double dec = 0.0;
  double ra_degrees = 0.0;
  char tail = 0;
  if (std::sscanf(argument, "%lf,%lf%c", &ra_degrees, &dec, &tail) == 2) {
    hours = ra_degrees / 15.0;
  } else {
    char ra_text[COMMAND_TOKEN_MAX + 1];
    std::snprintf(ra_text, sizeof ra_text, "%.*s", int(comma - argument), argument);
    if (parse_angle_text(ra_text, 0, &hours, nullptr) != 0) return;
    if (parse_angle_text(comma + 1, 1, &dec, nullptr) != 0) return;
  }
  if (!std::isfinite(hours) || !std::isfinite(dec) || std::fabs(dec) > 90.0) return;
  chart->projection.centre_ra = angles::wrap_two_pi(-hours * 15.0 * angles::RADIANS_PER_DEGREE);
  chart->projection.centre_dec = dec * angles::RADIANS_PER_DEGREE;
}

bool is_web_address(const char* text) {
  return strncasecmp(text, "http://", 7) == 0 || strncasecmp(text, "https://", 8) == 0;
}

// True when path lies inside folder (both canonical).
bool lies_inside(const fs::path& path, const fs::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // the trailing separator of a folder
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

std::optional<fs::path> canonical_folder(const std::string& name) {
  const auto mapped = platform::map_path(name.empty() ? std::string(".") : name);
  if (!mapped) return std::nullopt;
  std::error_code error;
  fs::path folder = fs::canonical(*mapped, error);
  // The file system's root holds every file: it is no folder to keep links in.
  if (error || folder == folder.root_path()) return std::nullopt;
  return folder;
}

// "x": a web address, or a file or folder of the working or data folders.
void open_target(const char* argument) {
  if (is_web_address(argument)) {
    if (!OpenDocument(argument, 1)) debug_log("Could not open '%s'\n", argument);
    return;
  }
  const std::string path = allowed_open_path(argument);
  if (path.empty()) {
    debug_log("Refused to open '%s': not a file of the data or working folders\n", argument);
    return;
  }
  if (!OpenDocument(path.c_str(), 0)) debug_log("Could not open '%s'\n", path.c_str());
}

// One token; its result.
int run_token(ChartInfo* chart, const char* token) {
  const char* argument = token + 1;
  switch (token[0]) {
    case 'j': {
      double jd = 0.0;
      if (read_number(argument, &jd) && chart_date_in_range(jd)) chart->jd = jd;
      return 0;
    }
    case 't': {
      const bool dynamical = token[1] == 'd';
      if (dynamical) ++argument;
      const double t = parse_date_text(chart->jd, argument);
      if (t == 0.0 || !std::isfinite(t)) return COMMAND_STRING_NO_DATE;
      const double jd = dynamical ? t - ephix::delta_t(t) / epochs::SECONDS_PER_DAY : t;
      if (!chart_date_in_range(jd)) return COMMAND_STRING_NO_DATE;
      chart->jd = jd;
      return 0;
    }
    case 'a': {
      long id = 0;
      char digits[kActionTextOffset] = {};
      std::snprintf(digits, sizeof digits, "%.*s", int(kActionTextOffset - 2), argument);
      // The id is the run of digits after the 'a'.
      digits[std::strspn(digits, "0123456789")] = 0;
      if (!read_small_integer(digits, 9999, &id)) return 0;
      const char* text = std::strlen(token) > kActionTextOffset ? token + kActionTextOffset : "";
      run_action(chart, int(id), text);
      return 0;
    }
    case 'g': {
      argument = token + 2;
      switch (token[1]) {
        case 'g': run_action(chart, CMD_FIND_BY_NAME, argument); return 0;
        case 'a': run_action(chart, CMD_FIND_ASTEROID_OR_COMET, argument); return 0;
        case 's': run_action(chart, CMD_FIND_SATELLITE, argument); return 0;
        case 'p': {
          long n = 0;
          if (!read_small_integer(argument, kBodyTokenLimit, &n)) return 0;
          const long id =
              n < kSecondBodyRange ? CMD_CENTRE_BODY_FIRST + n : CMD_CENTRE_BODY_2_FIRST + n - kSecondBodyRange;
          run_action(chart, static_cast<int>(id), "");
          return 0;
        }
        case 'r': centre_on_position(chart, argument); return 0;
        default: return COMMAND_STRING_UNKNOWN_G;
      }
    }
    case 'x': open_target(argument); return 0;
    default: return COMMAND_STRING_UNKNOWN;
  }
}

}  // namespace

std::string allowed_open_path(const char* name) {
  if (!name || !*name) return {};
  const auto mapped = platform::map_path(name);
  if (!mapped) return {};
  std::error_code error;
  const fs::path path = fs::canonical(*mapped, error);
  if (error) return {};
  // The working folder, then every data folder.
  if (auto work = canonical_folder(""); work && lies_inside(path, *work)) return path.string();
  std::string folder;
  for (int n = 0; get_data_dir(folder, n) == 0; ++n) {
    if (folder.empty()) continue;  // "@" is the working folder again
    if (auto data = canonical_folder(folder); data && lies_inside(path, *data)) return path.string();
  }
  return {};
}

int run_command_string(ChartInfo* chart, const char* text) {
  if (!chart || !text) return 0;
  int result = 0;
  const char* p = text;
  while (*p && result == 0) {
    while (*p == ';') ++p;
    if (!*p) break;
    const size_t length = std::strcspn(p, ";");
    if (length > COMMAND_TOKEN_MAX) {
      debug_log("Command string token of %zu characters refused\n", length);
    } else {
      char token[COMMAND_TOKEN_MAX + 1];
      std::memcpy(token, p, length);
      token[length] = 0;
      result = run_token(chart, token);
    }
    p += length;
  }
  return result;
}
