/*
 * Builds single records as bytes in memory and leaves storing them to the caller. The text records
 * depend on exact columns, so an albedo, diameter or period that formats to the wrong width is
 * left blank or costs the whole line, rather than pushing its neighbours along. The functions
 * share no state and need no order of calls.
 */
#include "datagen/asteroid_info_writer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "ephix/epochs.h"
#include "platform/files/bytes.h"

namespace datagen {

namespace {

// Writes the number with the format into the columns from `at` when it is
// above 0 and takes exactly `width` characters; a leading "0." becomes ".".
void put_value(std::string& record, size_t at, size_t width, const char* format, double value) {
  if (!std::isfinite(value) || !(value > 0.0)) return;
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  // An albedo of 0.123 is stored as .123 and fills four columns; 1.2 formats as 1.200, five
  // characters, so its field stays blank.
  const char* shown = std::strncmp(text, "0.", 2) == 0 ? text + 1 : text;
  if (std::strlen(shown) != width) return;
  record.replace(at, width, shown);
}

}  // namespace

std::string diameter_record(long number, const std::string& name, double albedo, double albedo_error,
                            double diameter_km, double diameter_error_km) {
  std::string record(72, ' ');
  char lead[48];
  std::snprintf(lead, sizeof lead, "%6ld %-30.30s", number, name.c_str());
  record.replace(0, std::strlen(lead), lead);
  put_value(record, 45, 4, "%.3f", albedo);
  put_value(record, 52, 4, "%.3f", albedo_error);
  put_value(record, 58, 5, "%5.1f", diameter_km);
  put_value(record, 64, 4, "%4.1f", diameter_error_km);
  return record + "\r\n";
}

std::string light_curve_line(long number, const std::string& name, double period_hours, const std::string& amplitude,
                             char quality) {
  if (number < 1 || number > 99999 || !std::isfinite(period_hours) || !(period_hours > 0.0)) return "";
  char period[16];
  std::snprintf(period, sizeof period, "%7.4f", period_hours);
  // A period of 123.4567 takes eight characters with four decimals and falls back to 123.46 behind
  // a blank; 10000 fits neither way and yields an empty line.
  if (std::strlen(period) != 7) std::snprintf(period, sizeof period, "%7.2f", period_hours);
  if (std::strlen(period) != 7) return "";
  char line[80];
  std::snprintf(line, sizeof line, "(%5ld) %-20.20s %-7s  %9.9s  %c", number, name.c_str(), period, amplitude.c_str(),
                quality ? quality : ' ');
  std::string text(line);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::vector<uint8_t> jupiter_event_record(double td, int satellite, int kind, bool begins) {
  std::vector<uint8_t> record(5);
  const double minutes = std::round((td - epochs::J2000_JD) * epochs::MINUTES_PER_DAY);
  put_i32le(record.data(), static_cast<int32_t>(minutes));
  // Satellite 2, kind 1, beginning gives 16 + 4 + 1 = 21. The mask keeps kind out of the begin
  // bit.
  record[4] = static_cast<uint8_t>((satellite << 3) | (begins ? 4 : 0) | (kind & 3));
  return record;
}

}  // namespace datagen
