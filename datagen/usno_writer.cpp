/*
 * Packs stars into 12-byte records, sorts them into declination zones and writes the zone files
 * with their lookup tables. UsnoCatalogueSet does the sorting once, in its constructor; the index
 * and accelerator tables are then found by binary search on RA. Records are big-endian, while the
 * index entries are little-endian.
 */
#include "datagen/usno_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace datagen {

// Decimal packing: red 123, blue 135, field 45 and quality 2 give 2045135123. Red, blue and field
// must stay below 1000 or they carry into the next part, and the whole must fit 32 signed bits.
int32_t usno_magnitude_word(int red, int blue, int field, int quality, bool flagged) {
  const int64_t a = int64_t(quality) * 1000000000 + int64_t(field) * 1000000 + int64_t(blue) * 1000 + red;
  return static_cast<int32_t>(flagged ? -a : a);
}

// Declination is stored as distance from the south pole, so it is never negative. RA is not folded
// into one turn, so it must come in as 0 or more.
UsnoRecord usno_star(double ra_degrees, double dec_degrees, int32_t magnitude_word) {
  return UsnoRecord{static_cast<uint32_t>(std::llround(ra_degrees * USNO_UNITS_PER_DEGREE)),
                     static_cast<uint32_t>(std::llround((dec_degrees + 90.0) * USNO_UNITS_PER_DEGREE)),
                     magnitude_word};
}

void encode_usno_record(uint8_t out[USNO_RECORD_BYTES], const UsnoRecord& r) {
  const uint32_t words[3] = {r.ra, r.spd, static_cast<uint32_t>(r.mag)};
  for (int w = 0; w < 3; ++w)
    for (int i = 0; i < 4; ++i) out[4 * w + i] = static_cast<uint8_t>(words[w] >> (24 - 8 * i));
}

std::string usno_records_bytes(const std::vector<UsnoRecord>& records) {
  std::string out;
  for (const UsnoRecord& r : records) {
    uint8_t bytes[USNO_RECORD_BYTES];
    encode_usno_record(bytes, r);
    out.append(reinterpret_cast<const char*>(bytes), USNO_RECORD_BYTES);
  }
  return out;
}

int usno_zone_of(const UsnoRecord& r) {
  // The clamp keeps a star at the north pole in the last zone instead of one past it.
  return std::clamp(static_cast<int>(r.spd / USNO_ZONE_SPD), 0, USNO_ZONE_COUNT - 1);
}

UsnoCatalogueSet::UsnoCatalogueSet(std::vector<UsnoRecord> stars) : zones_(USNO_ZONE_COUNT) {
  for (const UsnoRecord& r : stars) zones_[static_cast<size_t>(usno_zone_of(r))].push_back(r);
  // The binary searches in index_bytes and acc_bytes depend on this order; stars of equal RA stay
  // as given.
  for (auto& zone : zones_)
    std::stable_sort(zone.begin(), zone.end(), [](const UsnoRecord& a, const UsnoRecord& b) { return a.ra < b.ra; });
}

// A bin's star count is the difference of neighbouring entries: with 3 bins and stars in bins 0, 0
// and 2, a zone writes 0, 2, 2, 3. bins must be positive.
std::string UsnoCatalogueSet::index_bytes(int bins) const {
  std::string out;
  const uint32_t width = static_cast<uint32_t>(USNO_FULL_RA / bins);
  for (const auto& zone : zones_) {
    for (int b = 0; b <= bins; ++b) {
      const uint32_t start = width * static_cast<uint32_t>(b);
      const auto first = std::lower_bound(zone.begin(), zone.end(), start,
                                          [](const UsnoRecord& r, uint32_t ra) { return r.ra < ra; });
      // The closing entry is the zone size, so RA left over when the bins do not divide the circle
      // evenly falls in the last bin.
      const uint32_t v = b == bins ? static_cast<uint32_t>(zone.size()) : static_cast<uint32_t>(first - zone.begin());
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
    }
  }
  return out;
}

std::string UsnoCatalogueSet::acc_bytes(int z) const {
  const auto& zone = zones_[static_cast<size_t>(z)];
  std::string out;
  for (int k = 0; k < USNO_ACC_BANDS; ++k) {
    const uint32_t low = static_cast<uint32_t>(USNO_ACC_BAND_RA) * static_cast<uint32_t>(k);
    const uint32_t high = low + static_cast<uint32_t>(USNO_ACC_BAND_RA);
    auto below = [](const UsnoRecord& r, uint32_t ra) { return r.ra < ra; };
    const long first = std::lower_bound(zone.begin(), zone.end(), low, below) - zone.begin();
    // The last band runs to the end of the zone, whatever RA its final records have. An empty band
    // gets count 0 and the number of the record that would follow it.
    const long end = k + 1 == USNO_ACC_BANDS ? static_cast<long>(zone.size())
                                             : std::lower_bound(zone.begin(), zone.end(), high, below) - zone.begin();
    char line[64];
    // Band start in hours, then the 1-based first record at offset 5 and
    // the count at offset 17, CR LF.
    const int n = std::snprintf(line, sizeof line, "%4.1f %11ld %11ld\r\n", low / 5400000.0, first + 1, end - first);
    out.append(line, static_cast<size_t>(std::clamp(n, 0, USNO_ACC_LINE_BYTES)));
  }
  return out;
}

// Stops at the first failure, leaving the files already written in place.
bool UsnoCatalogueSet::write_zones(const std::filesystem::path& folder, uint32_t zone_mask, bool with_acc) const {
  for (int z = 0; z < USNO_ZONE_COUNT; ++z) {
    if (!(zone_mask & (1u << z))) continue;
    char name[16];
    // The number is the zone's lower edge in tenths of a degree from the south pole: zone 1 is
    // zone0075.cat, zone 23 zone1725.cat.
    std::snprintf(name, sizeof name, "zone%04d.cat", 75 * z);
    if (!write_usno_file(folder / name, usno_records_bytes(zone(z)))) return false;
    if (with_acc) {
      std::snprintf(name, sizeof name, "zone%04d.acc", 75 * z);
      if (!write_usno_file(folder / name, acc_bytes(z))) return false;
    }
  }
  return true;
}

bool write_usno_file(const std::filesystem::path& path, const std::string& bytes) {
  std::error_code ec;
  // An error here is not reported by itself; without the folder the open below fails and the
  // result is false.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace datagen
