// Writers of the USNO-A star data: the zone files "zone%04d.cat" of a
// catalogue folder, their accelerator files "zone%04d.acc", the RA-bin
// index (the data tree's "realsky\A10.idx" and the working folder's
// "a10.idx" have one layout) and an extracted field ("a10.dat").
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogues/stars/usno_layer.h"

namespace datagen {

// The magnitude word of red and blue magnitude (tenths), field number and
// quality digit; negative for a flagged star.
int32_t usno_magnitude_word(int red, int blue, int field = 0, int quality = 0, bool flagged = false);

// A star at true RA and Dec in degrees.
UsnoRecord usno_star(double ra_degrees, double dec_degrees, int32_t magnitude_word);

// The 12 big-endian bytes of a record.
void encode_usno_record(uint8_t out[USNO_RECORD_BYTES], const UsnoRecord& r);
std::string usno_records_bytes(const std::vector<UsnoRecord>& records);

// The zone a star's SPD falls in (0..23).
int usno_zone_of(const UsnoRecord& r);

// A catalogue as written: each zone's records sorted by RA.
class UsnoCatalogueSet {
 public:
  explicit UsnoCatalogueSet(std::vector<UsnoRecord> stars);

  const std::vector<UsnoRecord>& zone(int z) const { return zones_[static_cast<size_t>(z)]; }
  // The RA-bin index for nb bins: entry (nb + 1) z + b is the first record
  // of zone z whose RA lies in bin b or later, entry (nb + 1) z + nb the
  // zone's record count.
  std::string index_bytes(int bins) const;
  // The accelerator file of a zone: 96 lines of 30 bytes, line k with the
  // first record (1-based) of RA band k at offset 5 and its record count at
  // offset 17.
  std::string acc_bytes(int z) const;

  // Writes the zone files of the zones in zone_mask (bit z; all by default)
  // into the folder, with their accelerator files when with_acc is set;
  // zones without stars get an empty file.  False when a file cannot be
  // written.
  bool write_zones(const std::filesystem::path& folder, uint32_t zone_mask = 0xFFFFFF, bool with_acc = false) const;

 private:
  std::vector<std::vector<UsnoRecord>> zones_;
};

// Writes bytes to a file, making its folder; false on failure.
bool write_usno_file(const std::filesystem::path& path, const std::string& bytes);

}  // namespace datagen
