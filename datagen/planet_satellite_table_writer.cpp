// Writer of the tabulated satellite files.
#include "datagen/planet_satellite_table_writer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace datagen {

std::string satellite_table_name(int number, int bits) {
  char name[32];
  std::snprintf(name, sizeof(name), "%d.b%d", number, bits);
  return name;
}

// The date, step and scale use %.17g, enough digits for a double to read back unchanged. The
// resize then pads the text with blanks to a fixed 128 bytes, which does not follow header_size.
std::string satellite_table_header(const SatelliteTable& table) {
  char text[256];
  const int length =
      std::snprintf(text, sizeof(text), "%d %d %.17g %.17g %ld %d %.17g %d %d", table.header_size, table.number,
                    table.first_date, table.step, table.count, table.points, table.scale, table.bits, table.spare);
  std::string header(text, length > 0 ? static_cast<size_t>(length) : 0);
  header.resize(128, ' ');
  return header;
}

std::vector<uint8_t> encode_satellite_table(const SatelliteTable& table) {
  const std::string header = satellite_table_header(table);
  std::vector<uint8_t> bytes(header.begin(), header.end());
  // Only 16 selects two-byte values; other settings of bits give four bytes.
  const int width = table.bits == 16 ? 2 : 4;
  for (const auto& record : table.records) {
    for (int32_t value : record) {
      // Going through unsigned keeps the two's-complement pattern for the shifts: -2 in 16 bits
      // comes out as the bytes FE FF.
      const uint32_t u = static_cast<uint32_t>(value);
      for (int b = 0; b < width; ++b) bytes.push_back(static_cast<uint8_t>(u >> (8 * b)));
    }
  }
  return bytes;
}

// Sets the time grid alone, and must run before tabulate_satellite, which reads first_date, step
// and count. With points 8, step 1, first 100 and last 110, record 0 falls on 97 and count is 13 +
// 4 = 17, so the last record is at 114.
void plan_satellite_table(SatelliteTable* table, double first, double last, double step, int points) {
  const int half = points / 2;
  table->step = step;
  table->points = points;
  table->first_date = first - (half - 1) * step;
  // One record more than the last window needs, so that the last date
  // itself lies inside it.
  table->count = static_cast<long>(std::ceil((last - table->first_date) / step)) + half;
}

bool tabulate_satellite(SatelliteTable* table, const std::function<bool(double td, double out[3])>& position) {
  if (table->count < 0) return false;
  // count is the index of the last record, so there is one value more than count.
  std::vector<std::array<double, 3>> values(static_cast<size_t>(table->count) + 1);
  double largest = 0.0;
  for (long k = 0; k <= table->count; ++k) {
    double out[3];
    // The values are gathered before the table is touched, since the scale depends on the largest
    // of them; a failure here leaves the old scale and records in place.
    if (!position(table->first_date + static_cast<double>(k) * table->step, out)) return false;
    for (int c = 0; c < 3; ++c) {
      if (!std::isfinite(out[c])) return false;
      values[static_cast<size_t>(k)][c] = out[c];
      largest = std::fmax(largest, std::fabs(out[c]));
    }
  }
  const double limit = table->bits == 16 ? 32767.0 : 2147483647.0;
  // For a largest value of 0.01 in 16 bits, 0.01 / 32767 is about 3.05e-7, the logarithm rounds up
  // to -6, and the scale 1e-6 stores it as 10000. When all coordinates are zero the logarithm has
  // no finite value, so the scale is 1.
  table->scale = largest > 0.0 ? std::pow(10.0, std::ceil(std::log10(largest / limit))) : 1.0;
  // The scale as the reader will read it back from the header.
  char text[64];
  std::snprintf(text, sizeof(text), "%.17g", table->scale);
  table->scale = std::strtod(text, nullptr);
  // Rounding in log10 or pow can leave the scale a power too small near the limit; the next power
  // restores the fit.
  if (largest / table->scale > limit) table->scale *= 10.0;
  table->records.clear();
  for (const auto& v : values) {
    std::array<int32_t, 3> record{};
    for (int c = 0; c < 3; ++c) record[c] = static_cast<int32_t>(std::lround(v[c] / table->scale));
    table->records.push_back(record);
  }
  return true;
}

bool write_satellite_table(const std::filesystem::path& folder, const SatelliteTable& table) {
  const std::vector<uint8_t> bytes = encode_satellite_table(table);
  // The folder is not created here. If the file cannot be opened the stream stays failed, the
  // write does nothing and the result is false.
  std::ofstream out(folder / satellite_table_name(table.number, table.bits), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace datagen
