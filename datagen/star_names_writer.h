// Writers of the star-name files: "text\stars.gaz" (Bayer letters and
// Flamsteed numbers by constellation), the common-name list "common2.nam",
// the name-to-designation list "text\objects.nam" and the HD catalogue
// table "hd\hd.fit".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct StarNameEntry {
  int constellation = 0;  // 0..87
  uint8_t bayer = 0;      // 1..24, 0 none
  uint8_t superscript = 0;
  uint8_t flamsteed = 0;
  double ra = 0.0;  // true J2000 RA, degrees
  double dec = 0.0;
};

// The bytes of "text\stars.gaz": the stars grouped by constellation (in the
// given order within each).
std::vector<uint8_t> encode_stars_gaz(const std::vector<StarNameEntry>& stars);

// One line of "common2.nam": from column 1 the position as a typed position
// ("0", RA in seconds of time, dec in arcseconds), from column 23 the names
// joined by "; ".
std::string common_name_line(double ra_degrees, double dec_degrees, const std::vector<std::string>& names);

// A list file: the count line and the lines, each with CR LF.
std::string counted_list_file(const std::vector<std::string>& lines);

// One line of "text\objects.nam": the name, blanks to column 24 (at least
// two) and the designation.
std::string object_name_line(const std::string& name, const std::string& designation);

// The four characters of an HD magnitude (characters 29-32 or 35-38, read
// with a decimal point after the second): " 045", "-146".
std::string hd_magnitude_field(double v);

// A 46-character HD record for a place of equinox 1900 (degrees) and a
// visual magnitude.
std::string hd_record(long hd, double ra1900, double dec1900, double v, const std::string& spectrum);

// The bytes of "hd\hd.fit": a blank 14400-byte header and record n - 1 of
// 46 bytes for each HD number n (blank where no record is given).
std::vector<uint8_t> encode_hd_table(const std::vector<std::pair<long, std::string>>& records);

}  // namespace datagen
