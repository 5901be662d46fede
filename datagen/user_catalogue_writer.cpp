/*
 * Turns sky objects into a data file of fixed-column records and the matching definition text.
 * tdf_data_file formats each object through tdf_record and then frames the records by form.
 * tdf_definition states the same columns as text but shares no code with it, so a caller orders
 * the objects with sorted_tdf_objects and names the same sort and form in the definition.
 */
#include "datagen/user_catalogue_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "datagen/compressed_text_writer.h"

namespace datagen {

// RA is folded into 0 to 24 h even when negative, and the last remainder catches rounding up to a
// full turn: 23.99999 h gives 864000 tenths, which prints as 00 00 00.0.
std::string tdf_record(const TdfObject& o) {
  // Sexagesimal parts from the rounded seconds, so that 59.95 s carries.
  const long ra_tenths = std::lround(std::fmod(std::fmod(o.ra_hours, 24.0) + 24.0, 24.0) * 36000.0) % 864000;
  const long dec_seconds = std::lround(std::fabs(o.dec_degrees) * 3600.0);
  char mag[8] = "    ";
  if (o.magnitude != 0.0) std::snprintf(mag, sizeof mag, "%4.1f", o.magnitude);
  char size[8] = "      ", size2[8] = "      ";
  if (o.size_arcmin != 0.0) std::snprintf(size, sizeof size, "%6.2f", o.size_arcmin);
  if (o.size2_arcmin != 0.0) std::snprintf(size2, sizeof size2, "%6.2f", o.size2_arcmin);
  char line[128];
  // The sign comes from the unrounded declination, so -0.5 prints as -00 30 00 although its
  // degrees are zero.
  std::snprintf(line, sizeof line, "%-10.10s %02ld %02ld %04.1f %c%02ld %02ld %02ld %4.4s %6.6s %6.6s %3d %c",
                o.name.c_str(), ra_tenths / 36000, ra_tenths / 600 % 60, (ra_tenths % 600) / 10.0,
                o.dec_degrees < 0 ? '-' : '+', dec_seconds / 3600, dec_seconds / 60 % 60, dec_seconds % 60, mag, size,
                size2, static_cast<int>(std::lround(o.pa)) % 1000, o.kind);
  return line;
}

std::vector<TdfObject> sorted_tdf_objects(std::vector<TdfObject> objects, int sort) {
  // Descending orders negate the key instead of reversing the result, so objects with equal keys
  // keep their given order.
  const auto by = [&](auto key) {
    std::stable_sort(objects.begin(), objects.end(), [&](const TdfObject& a, const TdfObject& b) { return key(a) < key(b); });
  };
  if (sort == 1) by([](const TdfObject& o) { return o.ra_hours; });
  if (sort == -1) by([](const TdfObject& o) { return -o.ra_hours; });
  if (sort == 2) by([](const TdfObject& o) { return -o.dec_degrees; });
  if (sort == -2) by([](const TdfObject& o) { return o.dec_degrees; });
  return objects;
}

std::vector<uint8_t> tdf_data_file(const std::vector<TdfObject>& objects, TdfRecordForm form) {
  std::vector<std::string> records;
  for (const TdfObject& o : objects) records.push_back(tdf_record(o));
  if (form == TDF_COMPRESSED_RECORDS) return encode_compressed_text_file(records);
  std::vector<uint8_t> bytes;
  for (std::string r : records) {
    // A 56-character record gets two blanks to reach 58.
    if (form == TDF_FIXED_RECORDS) r.resize(TDF_WRITER_RECORD_LENGTH, ' ');
    else r += '\n';
    bytes.insert(bytes.end(), r.begin(), r.end());
  }
  return bytes;
}

std::string tdf_definition(const TdfDefinitionText& d) {
  std::string t;
  t += "title " + d.title + "\n";
  t += "file " + d.data_file + "\n";
  if (!d.prefix.empty()) t += "pref " + d.prefix + "\n";
  t += d.type + "\n";
  t += "shown " + std::to_string(d.shown) + "\n";
  if (d.sort) t += "sort " + std::to_string(d.sort) + "\n";
  if (d.form == TDF_FIXED_RECORDS) t += "line size " + std::to_string(TDF_WRITER_RECORD_LENGTH) + "\n";
  // Starts and widths must match the format string in tdf_record.
  t +=
      "text 1 10\n"
      "ra h 12 2\n"
      "ra m 15 2\n"
      "ra s 18 4\n"
      "de d 23 3\n"
      "de m 27 2\n"
      "de s 30 2\n"
      "mag  33 4\n"
      "sizm 38 6\n"
      "siz2 45 6\n"
      "pa   52 3\n";
  for (const std::string& l : d.extra_lines) t += l + "\n";
  t += "end\n";
  return t;
}

}  // namespace datagen
