// Writer of the tabulated satellite files "%d.b%d" (satellite number, bits
// per value; the layout is described in solar/positions/planet_satellite_tables.h): a satellite's
// planet-centred position (AU, equatorial J2000) at equal steps of
// dynamical time.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace datagen {

struct SatelliteTable {
  int header_size = 128;
  int number = 0;
  double first_date = 0.0;  // Julian date (TD) of record 0
  double step = 1.0;        // days between records
  long count = 0;           // N: the header's record count; records 0..N belong to it
  int points = 8;           // points of the interpolation
  double scale = 0.0;       // AU per unit of a value
  int bits = 32;            // 16 or 32
  int spare = 0;            // the ninth header number
  std::vector<std::array<int32_t, 3>> records;
};

// "%d.b%d" of the number and the bits.
std::string satellite_table_name(int number, int bits);

// The 128 header bytes: the nine numbers, blank-separated, padded with
// blanks.  The dates and the scale are written so that they read back as
// the same doubles.
std::string satellite_table_header(const SatelliteTable& table);

// The bytes of the file: the header and the records as they stand, each
// value a little-endian integer of the table's width (values that do not
// fit 16 bits are cut to their low bytes).
std::vector<uint8_t> encode_satellite_table(const SatelliteTable& table);

// Fills the records 0..count of the table from position (the satellite at a
// TD date, AU; false when it cannot be had) at first_date + k step, with
// the scale the largest coordinate needs: a power of ten such that every
// value fits the width.  False when a position fails or is not finite.
bool tabulate_satellite(SatelliteTable* table, const std::function<bool(double td, double out[3])>& position);

// The first date, record count and points of a table that the reader
// interpolates without extrapolating from the TD date first to the TD date
// last: the usable windows start points/2 - 1 steps after record 0 and end
// at record N.
void plan_satellite_table(SatelliteTable* table, double first, double last, double step, int points);

// Writes folder/<name> of the table; false on failure.
bool write_satellite_table(const std::filesystem::path& folder, const SatelliteTable& table);

}  // namespace datagen
