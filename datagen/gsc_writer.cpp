/*
 * Turns star entries into the packed stream of a region, puts a header before it, gathers the
 * regions into one byte buffer per band and writes these buffers with a binary index. The encoding
 * carries state: the first entry of a star is stored relative to the region's base and a repeat
 * relative to the entry before it, so entries must pass through the encoder in stream order.
 * GscDataSet notes each region's offset and length while it appends the data, and write() copies
 * them into the index; until then everything stays in memory.
 */
#include "datagen/gsc_writer.h"

#include <cstdio>
#include <cstring>

#include "catalogues/sky/region_loaders.h"
#include "engine/drawing/packed_positions.h"
#include "platform/files/bytes.h"

namespace datagen {

namespace {

// v as a one-byte value below 255, or 255 and a u16.
void put_escaped(std::vector<uint8_t>& tail, uint16_t v) {
  // 255 is the marker, so the value 255 itself needs the long form: 254 gives one byte, while 300
  // gives 255, 44, 1 (low byte first).
  if (v < 255) {
    tail.push_back(uint8_t(v));
  } else {
    tail.push_back(255);
    tail.push_back(uint8_t(v));
    tail.push_back(uint8_t(v >> 8));
  }
}

// The difference b - a taken the short way round the circle.
int64_t ra_difference(int32_t b, int32_t a) {
  // Widened to 64 bits so that the subtraction cannot overflow. From 10 units below the full
  // circle to 10 units above 0, the raw difference is 20 minus the full circle, and the correction
  // makes it +20.
  int64_t d = int64_t(b) - a;
  if (d > PACKED_FULL_CIRCLE / 2) d -= PACKED_FULL_CIRCLE;
  if (d < -PACKED_FULL_CIRCLE / 2) d += PACKED_FULL_CIRCLE;
  return d;
}

bool write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so that the file is closed after a short write too, and an error in
  // flushing the last bytes counts as a failure.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

// An entry is a fixed part of 5 or 8 bytes, then a tail with the values that did not fit. Flags
// and escape codes in the fixed part tell which tail values follow, so the order of the appends is
// part of the format: plate index, class, magnitude error, magnitude, band, position error, wide
// position. Both failing checks come before any change to state or out.
bool encode_packed_star_record(std::vector<uint8_t>& out, GscRegionHeader& state, const GscEntry& e) {
  if (e.plate_index > 255 || e.band > 255 || e.star_class > 255) return false;
  uint8_t fixed[8] = {};
  std::vector<uint8_t> tail;
  const bool repeat = e.repeat != 0;

  // Flags byte: plate index, class byte, kind, magnitude error code.
  uint8_t flags = repeat ? GSC_REPEAT : 0;
  const int fixed_size = repeat ? 5 : 8;
  if (e.plate_index < GSC_PLATE_ESCAPE) {
    flags |= uint8_t(e.plate_index);
  } else {
    flags |= GSC_PLATE_ESCAPE;
    tail.push_back(uint8_t(e.plate_index));
  }
  if (e.star_class != 0) {
    flags |= GSC_HAS_CLASS;
    tail.push_back(uint8_t(e.star_class));
  }
  // An error below the base gives a negative code and is escaped like one that is too large. The
  // tail then holds the full error, not its difference from the base.
  const int mag_error_code = int(e.mag_error) - state.mag_error_base;
  if (mag_error_code >= 0 && mag_error_code < GSC_MAG_ERROR_ESCAPE) {
    flags |= uint8_t(mag_error_code << 5);
  } else {
    flags |= uint8_t(GSC_MAG_ERROR_ESCAPE << 5);
    put_escaped(tail, e.mag_error);
  }
  fixed[0] = flags;

  // Magnitude: 10 bits above 6.00, or escaped big-endian.
  int mag_code = int(e.magnitude) - GSC_MAG_OFFSET;
  if (mag_code < 0 || mag_code >= GSC_MAG_ESCAPE) {
    mag_code = GSC_MAG_ESCAPE;
    tail.push_back(uint8_t(e.magnitude >> 8));
    tail.push_back(uint8_t(e.magnitude));
  }
  // The low 8 bits go here and the top 2 into byte 2: a code of 400 (0x190) is stored as 0x90 here
  // and 1 there.
  fixed[1] = uint8_t(mag_code);
  uint8_t byte2 = uint8_t(mag_code >> 8);
  if (e.band != state.default_band) {
    byte2 |= GSC_HAS_BAND;
    tail.push_back(uint8_t(e.band));
  }
  if (e.position_error < GSC_POS_ERROR_ESCAPE) {
    byte2 |= uint8_t(e.position_error << 3);
  } else {
    byte2 |= uint8_t(GSC_POS_ERROR_ESCAPE << 3);
    put_escaped(tail, e.position_error);
  }

  if (!repeat) {
    int64_t ra_offset = int64_t(e.ra) - state.base_ra;
    if (ra_offset < 0) ra_offset += PACKED_FULL_CIRCLE;  // a position wrapped past RA 0
    const int64_t dec_offset = int64_t(e.dec) - state.base_dec;
    if (ra_offset < 0 || ra_offset >= (1 << 23) || dec_offset < 0 || dec_offset >= (1 << 19)) return false;
    // The 19 Dec bits are spread over three places: the top two here, bit 16 above the 7 high RA
    // bits in byte 5, and the low 16 in bytes 3 and 4. An offset of 0x5ABCD gives 2, 1 and 0xAB
    // 0xCD.
    byte2 |= uint8_t((dec_offset >> 17) << 6);
    fixed[3] = uint8_t(dec_offset >> 8);
    fixed[4] = uint8_t(dec_offset);
    fixed[5] = uint8_t(((ra_offset >> 16) & 0x7F) | (((dec_offset >> 16) & 1) << 7));
    fixed[6] = uint8_t(ra_offset >> 8);
    fixed[7] = uint8_t(ra_offset);
    // Counts stars, not entries; repeats leave it alone.
    state.star_count = uint16_t(state.star_count + 1);
  } else {
    const int64_t dra = ra_difference(e.ra, state.running_ra);
    const int64_t ddec = int64_t(e.dec) - state.running_dec;
    // The short form adds 512 and 128 to make both codes non-negative. With dra -100 the code is
    // 412 (0x19C), stored as 1 in the top bits of byte 2 and 0x9C in byte 3; ddec 5 becomes 133.
    if (dra >= -512 && dra < GSC_RA_DELTA_ESCAPE - 512 && ddec >= -128 && ddec < GSC_DEC_DELTA_ESCAPE - 128) {
      const int ra_code = int(dra + 512);
      byte2 |= uint8_t((ra_code >> 8) << 6);
      fixed[3] = uint8_t(ra_code);
      fixed[4] = uint8_t(ddec + 128);
    } else {
      // All position bits set, an RA code of 1023 and a Dec code of 255, announce that the
      // differences are in the tail.
      byte2 |= uint8_t(3 << 6);
      fixed[3] = 255;
      fixed[4] = 255;
      if (dra >= -32768 && dra < GSC_WIDE_DELTA && ddec >= -32768 && ddec <= 32767) {
        // Each difference is stored high byte first with 32768 added: 1000 becomes 131, 232 and -1
        // becomes 127, 255.
        tail.push_back(uint8_t((dra >> 8) + 128));
        tail.push_back(uint8_t(dra & 255));
        tail.push_back(uint8_t((ddec >> 8) + 128));
        tail.push_back(uint8_t(ddec & 255));
      } else {
        // In the 16-bit form these two bytes would mean an RA difference of 32767; here they mark
        // two full 32-bit differences.
        tail.push_back(0xFF);
        tail.push_back(0xFF);
        uint8_t wide[8];
        put_i32le(wide, int32_t(dra));
        put_i32le(wide + 4, int32_t(ddec));
        tail.insert(tail.end(), wide, wide + 8);
      }
    }
  }
  fixed[2] = byte2;
  out.insert(out.end(), fixed, fixed + fixed_size);
  out.insert(out.end(), tail.begin(), tail.end());
  // Set after first entries and repeats alike, so a chain of repeats is measured step by step and
  // not from the star's first entry.
  state.running_ra = e.ra;
  state.running_dec = e.dec;
  return true;
}

void write_gsc_region_header(uint8_t bytes[GSC_HEADER_BYTES], const GscRegionHeader& h) {
  // Bytes that no field below covers stay 0.
  std::memset(bytes, 0, GSC_HEADER_BYTES);
  put_i32le(bytes + 40, h.base_ra);
  put_i32le(bytes + 44, h.base_dec);
  put_i32le(bytes + 48, h.running_ra);
  put_i32le(bytes + 52, h.running_dec);
  put_u32le(bytes + 56, h.total_length);
  put_u16le(bytes + 64, h.star_count);
  put_u16le(bytes + 74, h.mag_error_base);
  put_u16le(bytes + 76, h.default_band);
  for (int i = 0; i < GSC_PLATE_COUNT; ++i) {
    // Each plate takes 5 bytes: four name characters without a terminator, then the code.
    std::memcpy(bytes + 78 + 5 * i, h.plates[i].name, 4);
    bytes[78 + 5 * i + 4] = h.plates[i].code;
  }
}

std::vector<uint8_t> encode_gsc_region(const GscRegion& region) {
  GscRegionHeader header{};
  header.base_ra = region.base_ra;
  header.base_dec = region.base_dec;
  // Base (0, 0) means "not given". If the bounds lookup fails as well, the base stays at 0, 0.
  if (header.base_ra == 0 && header.base_dec == 0) {
    int32_t box[4];
    if (gsc_region_bounds(box, region.region) >= 0) {
      header.base_ra = box[0];
      header.base_dec = box[1];
    }
  }
  header.mag_error_base = region.mag_error_base;
  header.default_band = region.default_band;
  for (int i = 0; i < GSC_PLATE_COUNT; ++i) header.plates[i] = region.plates[i];

  // The encoder works on a copy, because it moves the running position and counts stars, while the
  // written header must hold the running position at its start, the base.
  GscRegionHeader state = header;
  state.star_count = 0;
  state.running_ra = header.base_ra;
  state.running_dec = header.base_dec;
  std::vector<uint8_t> body;
  for (const GscEntry& e : region.entries) {
    if (!encode_packed_star_record(body, state, e)) return {};
  }
  header.star_count = region.star_count_override >= 0 ? uint16_t(region.star_count_override) : state.star_count;
  header.running_ra = header.base_ra;
  header.running_dec = header.base_dec;
  // The length includes the header, so a region without entries still yields GSC_HEADER_BYTES
  // bytes and differs from the empty result of a failure.
  header.total_length = uint32_t(GSC_HEADER_BYTES + body.size());
  std::vector<uint8_t> out(GSC_HEADER_BYTES);
  write_gsc_region_header(out.data(), header);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

GscEntry gsc_first_entry(int32_t ra, int32_t dec, uint16_t magnitude, uint16_t star_class) {
  GscEntry e{};
  e.ra = ra;
  e.dec = dec;
  e.magnitude = magnitude;
  e.star_class = star_class;
  return e;
}

// ---------------------------------------------------------------- the index

GscIndex::GscIndex() : bytes_(GSC_INDEX_TYCHO_TABLE + 4 * (TYCHO_TABLE_LAST_ENTRY + 1), 0) {}

void GscIndex::set_small_region(int n, uint32_t offset, uint32_t length) {
  if (n < 1 || n > GSC_SMALL_REGION_COUNT) return;
  // Offset and length take 8 bytes per region; region 1 lies at byte 8 * 732 = 5856.
  put_u32le(&bytes_[8 * size_t(n + 731)], offset);
  put_u32le(&bytes_[8 * size_t(n + 731) + 4], length);
}

void GscIndex::set_lmp_tile(int t, uint32_t offset, uint32_t length) {
  const size_t at = GSC_INDEX_LMP_TABLE + 8 * size_t(t);
  // The last tile must end before the Tycho table starts; a number outside is ignored.
  if (t < 0 || at + 8 > size_t(GSC_INDEX_TYCHO_TABLE)) return;
  put_u32le(&bytes_[at], offset);
  put_u32le(&bytes_[at + 4], length);
}

void GscIndex::set_tycho_offset(int i, uint32_t offset) {
  if (i < 0 || i > TYCHO_TABLE_LAST_ENTRY) return;
  put_u32le(&bytes_[GSC_INDEX_TYCHO_TABLE + 4 * size_t(i)], offset);
}

// ---------------------------------------------------------------- the data set

bool GscDataSet::add_region(const GscRegion& region) {
  const int band = gsc_region_locate(region.region, nullptr);
  if (band < 0) return false;
  const std::vector<uint8_t> data = encode_gsc_region(region);
  if (data.empty()) return false;
  std::vector<uint8_t>& zone = zones_[band];
  // The offset is the zone's size before the append, so this must precede the insert. Adding a
  // region again points the entry at the new data and leaves the old bytes in the zone.
  entries_[region.region] = {uint32_t(zone.size()), uint32_t(data.size())};
  zone.insert(zone.end(), data.begin(), data.end());
  return true;
}

void GscDataSet::add_empty_regions() {
  for (int n = 1; n <= GSC_SMALL_REGION_COUNT; ++n) {
    // An entry made by set_entry counts as present too, so such a region gets no data here.
    if (entries_.count(n)) continue;
    GscRegion empty;
    empty.region = n;
    add_region(empty);
  }
}

void GscDataSet::truncate_zone(int band, size_t length) {
  auto it = zones_.find(band);
  // The length is counted from the start of the zone, across all its regions. A shorter zone is
  // not extended.
  if (it != zones_.end() && it->second.size() > length) it->second.resize(length);
}

std::pair<uint32_t, uint32_t> GscDataSet::entry(int region) const {
  auto it = entries_.find(region);
  return it == entries_.end() ? std::pair<uint32_t, uint32_t>{0, 0} : it->second;
}

void GscDataSet::set_entry(int region, uint32_t offset, uint32_t length) { entries_[region] = {offset, length}; }

bool GscDataSet::write(const std::filesystem::path& root) const {
  GscIndex index;
  // Region numbers outside the table, possible through set_entry, are dropped by the index.
  for (const auto& [region, e] : entries_) index.set_small_region(region, e.first, e.second);
  if (!write_file(root / "text" / "gscdata2.idx", index.bytes())) return false;
  for (const auto& [band, bytes] : zones_) {
    if (!write_file(root / "gsc" / (std::string(GSC_ZONE_NAMES[band]) + ".lmp"), bytes)) return false;
  }
  return true;
}

}  // namespace datagen
