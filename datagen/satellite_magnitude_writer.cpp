/*
 * Turns a text list of satellite magnitudes into a compact binary table. The parser appends
 * entries with magnitudes rounded to tenths; the encoder sorts its own copy by number and writes a
 * little-endian count followed by five-byte records. The two share no state beyond the entry list
 * that a caller passes along.
 */
#include "datagen/satellite_magnitude_writer.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "solar/satellites/artificial_satellites.h"

namespace {

void put_u32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

std::string satvix_bytes(std::vector<SatvixEntry> entries) {
  std::sort(entries.begin(), entries.end(),
            [](const SatvixEntry& a, const SatvixEntry& b) { return a.number < b.number; });
  std::string out;
  put_u32(out, static_cast<uint32_t>(entries.size()));
  for (const SatvixEntry& e : entries) {
    put_u32(out, e.number);
    out.push_back(static_cast<char>(static_cast<int8_t>(std::clamp(e.tenths, -128, 127))));
  }
  static_assert(SATVIX_RECORD_BYTES == 5 && SATVIX_HEADER_BYTES == 4);
  return out;
}

// Entries read before a bad line remain in out, which is not cleared at the start either.
bool parse_satvix_table(const std::string& text, std::vector<SatvixEntry>& out, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream fields(line);
    long number;
    double magnitude;
    if (!(fields >> number)) {
      // A line without a number is skipped only if it is blank once its comment is cut off.
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      error = line;
      return false;
    }
    // The limit of 12 keeps the tenths within -120..120, which fits the signed byte of the record.
    if (!(fields >> magnitude) || number < 0 || number > 0xffffffffL || std::fabs(magnitude) > 12.0) {
      error = line;
      return false;
    }
    out.push_back({static_cast<uint32_t>(number), static_cast<int>(std::lround(magnitude * 10.0))});
  }
  return true;
}
