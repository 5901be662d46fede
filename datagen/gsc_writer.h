// Writers of the GSC star data: the packed entries of a region, a region's
// header and entry stream, the band zone files "gsc\<zone>.lmp" and the
// piece index "text\gscdata2.idx".
//
// The encoder picks for every field the shortest form the format has (and
// an escape where the short form cannot hold the value), so that data made
// here decodes to what was asked for.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "catalogues/stars/gsc_layer.h"

namespace datagen {

// Appends the packed form of entry e to out, taking the position relative
// to the state (base position for a first entry, the running position for
// a repeat), and updates the state as the decoder would.  e.repeat chooses
// the kind; e.star_number is not used (the stream numbers its stars).
// False, with nothing appended, when a value cannot be coded (a first
// entry outside the 23-bit RA / 19-bit Dec offsets of the base, a plate
// index or band above 255).
bool encode_packed_star_record(std::vector<uint8_t>& out, GscRegionHeader& state, const GscEntry& e);

// The 138 header bytes.
void write_gsc_region_header(uint8_t bytes[GSC_HEADER_BYTES], const GscRegionHeader& header);

// One small region's data.
struct GscRegion {
  int region = 0;                     // 1..9537
  int32_t base_ra = 0, base_dec = 0;  // defaults to the region's low corner when both are 0
  uint16_t mag_error_base = 0;
  uint16_t default_band = 0;
  std::array<GscPlate, GSC_PLATE_COUNT> plates{};
  std::vector<GscEntry> entries;   // in stream order; repeat set on later entries of a star
  int star_count_override = -1;    // >= 0: written as the header's star count instead
};

// The header and entries of a region.  Empty when an entry cannot be coded.
std::vector<uint8_t> encode_gsc_region(const GscRegion& region);

// A simple star: its first entry at (ra, dec) with magnitude (hundredths)
// and class.
GscEntry gsc_first_entry(int32_t ra, int32_t dec, uint16_t magnitude, uint16_t star_class = 0);

// The index file "gscdata2.idx" with its three tables.
class GscIndex {
 public:
  GscIndex();
  void set_small_region(int n, uint32_t offset, uint32_t length);
  void set_lmp_tile(int t, uint32_t offset, uint32_t length);
  void set_tycho_offset(int i, uint32_t offset);
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// Zone files and index of a set of regions, written under a data root as
// root/gsc/<zone>.lmp and root/text/gscdata2.idx (the program's names).
class GscDataSet {
 public:
  // False when the region cannot be coded or its number is out of range.
  bool add_region(const GscRegion& region);
  // Adds a region without stars for every small region not yet added (the
  // catalogue has data for every region of the sky).
  void add_empty_regions();
  // Cuts the stored data of a region to `length` bytes in its zone file
  // while its index entry keeps the full length (a damaged file).
  void truncate_zone(int band, size_t length);
  // Index entry of a region, as it will be written (offset, length).
  std::pair<uint32_t, uint32_t> entry(int region) const;
  void set_entry(int region, uint32_t offset, uint32_t length);
  // Writes the files; false on a write failure.
  bool write(const std::filesystem::path& root) const;

 private:
  std::map<int, std::vector<uint8_t>> zones_;             // band -> file bytes
  std::map<int, std::pair<uint32_t, uint32_t>> entries_;  // region -> offset, length
};

}  // namespace datagen
