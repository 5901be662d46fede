/*
 * Builds fixed-layout records and whole file images in memory and returns them; nothing here opens
 * a file. The text helpers pad with blanks so that the next field starts at its column. hd_record
 * takes its four magnitude characters from hd_magnitude_field, and encode_hd_table places such
 * records by their number, not by their order in the input.
 */
#include "datagen/star_names_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/text/text_formats.h"
#include "ephix/angles.h"
#include "platform/files/bytes.h"

namespace datagen {

std::vector<uint8_t> encode_stars_gaz(const std::vector<StarNameEntry>& stars) {
  // 264 bytes of abbreviations and 89 two-byte start indexes make 442. The records of
  // constellation c run from index c up to index c + 1, so the 89th entry closes the last group.
  std::vector<uint8_t> out(442, 0);
  std::memcpy(out.data(), CONSTELLATION_ABBREVS, 264);
  uint16_t index = 0;
  for (int c = 0; c <= 88; ++c) {
    put_le(out.data() + 264 + 2 * c, index, 2);
    if (c == 88) break;
    for (const StarNameEntry& s : stars) {
      if (s.constellation != c) continue;
      uint8_t r[8] = {s.bayer, s.superscript, s.flamsteed, 0, 0, 0, 0, 0};
      // RA is stored running backwards in 65536 steps a turn: 90 degrees reverses to 270, or 49152
      // units, and is stored as 65535 - 49152 = 16383. The modulo brings a value that rounds up to
      // 65536 back to 0.
      const double reversed = std::fmod(720.0 - s.ra, 360.0) * angles::RADIANS_PER_DEGREE;
      const long units = std::lround(reversed / 9.587379924285257e-05) % 65536;
      put_le(r + 4, static_cast<uint64_t>(65535 - units), 2);
      // A declination of 90 degrees comes to 32768, one more than an i16 holds, so it is clamped
      // to 32767.
      const long dec =
          std::clamp(std::lround(s.dec * angles::RADIANS_PER_DEGREE / 4.793763109162727e-05), -32767L, 32767L);
      put_le(r + 6, static_cast<uint64_t>(static_cast<uint16_t>(static_cast<int16_t>(dec))), 2);
      out.insert(out.end(), r, r + 8);
      ++index;
    }
  }
  return out;
}

std::string common_name_line(double ra_degrees, double dec_degrees, const std::vector<std::string>& names) {
  char designation[32];
  std::snprintf(designation, sizeof designation, "0 %.2f %.1f", ra_degrees * 240.0, dec_degrees * 3600.0);
  std::string line = " ";
  line += designation;
  // At least one blank follows the position, even when it already reaches column 23.
  line.resize(std::max<size_t>(line.size() + 1, 23), ' ');
  for (size_t i = 0; i < names.size(); ++i) line += (i ? "; " : "") + names[i];
  return line;
}

std::string counted_list_file(const std::vector<std::string>& lines) {
  char count[16];
  std::snprintf(count, sizeof count, "%04zu", lines.size());
  std::string text = std::string(count) + "\r\n";
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

std::string object_name_line(const std::string& name, const std::string& designation) {
  std::string line = name;
  line.resize(std::max<size_t>(name.size() + 2, 24), ' ');
  return line + designation;
}

std::string hd_magnitude_field(double v) {
  // The limits -9.99 and 99.99 keep the field at four characters; a longer one would lengthen the
  // record in hd_record and shift what follows.
  const long hundredths = std::clamp(std::lround(v * 100.0), -999L, 9999L);
  char field[48];
  // A negative magnitude takes the sign in the first character: "-146".
  if (hundredths < 0) std::snprintf(field, sizeof field, "-%1ld%02ld", -hundredths / 100, -hundredths % 100);
  else std::snprintf(field, sizeof field, "%2ld%02ld", hundredths / 100, hundredths % 100);
  return field;
}

std::string hd_record(long hd, double ra1900, double dec1900, double v, const std::string& spectrum) {
  std::string r(46, ' ');
  char field[48];
  std::snprintf(field, sizeof field, "%6ld", hd % 1000000);
  r.replace(0, 6, field);
  // RA in tenths of a minute: 359.99 degrees rounds to 14400, which the modulo turns into 00h
  // 00.0m instead of 24h.
  long tenths = std::lround(std::fmod(ra1900 + 360.0, 360.0) / 15.0 * 600.0) % (24 * 600);
  std::snprintf(field, sizeof field, "%02ld%03ld", tenths / 600, tenths % 600);
  r.replace(18, 5, field);
  const long arcmin = std::min(std::lround(std::fabs(dec1900) * 60.0), 90L * 60);
  std::snprintf(field, sizeof field, "%c%02ld%02ld", dec1900 < 0 ? '-' : '+', arcmin / 60, arcmin % 60);
  r.replace(23, 5, field);
  r.replace(29, 4, hd_magnitude_field(v));
  r.replace(40, std::min<size_t>(3, spectrum.size()), spectrum.substr(0, 3));
  return r;
}

std::vector<uint8_t> encode_hd_table(const std::vector<std::pair<long, std::string>>& records) {
  long last = 0;
  for (const auto& [n, r] : records) last = std::max(last, n);
  std::vector<uint8_t> out(14400 + 46 * static_cast<size_t>(last), ' ');
  for (const auto& [n, r] : records) {
    // Record n - 1 would fall before the table for a number below 1. If a number occurs twice, the
    // later record overwrites the earlier.
    if (n < 1) continue;
    std::string record = r;
    record.resize(46, ' ');
    std::memcpy(out.data() + 14400 + 46 * static_cast<size_t>(n - 1), record.data(), 46);
  }
  return out;
}

}  // namespace datagen
