/*
 * Unpacks GSC region headers and the variable-length star entries that follow them. Positions are
 * stored as offsets from the region base or from the previous entry, so entries must be decoded in
 * file order with the same GscRegionHeader. Each call updates the running position and star number
 * there and returns the length by which the caller moves on.
 */
#include "catalogues/sky/gsc_records.h"

#include <cstring>

#include "engine/drawing/packed_positions.h"
#include "platform/files/bytes.h"

void read_gsc_region_header(const uint8_t bytes[GSC_HEADER_BYTES], GscRegionHeader* h) {
  h->base_ra = get_i32le(bytes + 40);
  h->base_dec = get_i32le(bytes + 44);
  h->running_ra = get_i32le(bytes + 48);
  h->running_dec = get_i32le(bytes + 52);
  h->total_length = get_u32le(bytes + 56);
  h->star_count = get_u16le(bytes + 64);
  h->mag_error_base = get_u16le(bytes + 74);
  h->default_band = get_u16le(bytes + 76);
  // Each plate takes 5 bytes, a 4-character name without terminator and its code.
  for (int i = 0; i < GSC_PLATE_COUNT; ++i) {
    std::memcpy(h->plates[i].name, bytes + 78 + 5 * i, 4);
    h->plates[i].code = bytes[78 + 5 * i + 4];
  }
}

namespace {

// A one- or three-byte escaped value: v, or the u16 behind a 255.
uint16_t escaped_value(const uint8_t* p, int* pos) {
  const uint8_t v = p[(*pos)++];
  if (v != 255) return v;
  const uint16_t wide = get_u16le(p + *pos);
  *pos += 2;
  return wide;
}

// The remainder of a negative number is negative or zero in C++, so one added circle brings it
// into range.
int32_t wrap_ra(int64_t ra) {
  ra %= PACKED_FULL_CIRCLE;
  if (ra < 0) ra += PACKED_FULL_CIRCLE;
  return int32_t(ra);
}

}  // namespace

int decode_packed_star_record(GscEntry* out, GscRegionHeader* state, const uint8_t* p) {
  *out = GscEntry{};
  const uint8_t flags = p[0];
  const bool repeat = (flags & GSC_REPEAT) != 0;
  // The fixed part is 5 bytes for a repeat and 8 for a new star. Optional bytes follow in the
  // order in which they are read below, so these steps cannot be reordered.
  int pos = repeat ? 5 : 8;

  int plate = flags & 7;
  if (plate == GSC_PLATE_ESCAPE) plate = p[pos++];
  out->plate_index = uint16_t(plate);
  if (flags & GSC_HAS_CLASS) out->star_class = p[pos++];
  if (plate < GSC_PLATE_COUNT) {
    std::memcpy(out->plate_name, state->plates[plate].name, 4);
    out->plate_code = state->plates[plate].code;
  }

  const int mag_error_code = flags >> 5;
  out->mag_error = mag_error_code == GSC_MAG_ERROR_ESCAPE ? escaped_value(p, &pos)
                                                          : uint16_t(state->mag_error_base + mag_error_code);

  const int mag_code = p[1] | ((p[2] & 3) << 8);
  if (mag_code == GSC_MAG_ESCAPE) {
    // An escaped magnitude is big-endian and complete, without the offset. Otherwise code 400
    // means 600 + 400 = 1000, or magnitude 10.00.
    out->magnitude = get_u16be(p + pos);
    pos += 2;
  } else {
    out->magnitude = uint16_t(GSC_MAG_OFFSET + mag_code);
  }

  out->band = (p[2] & GSC_HAS_BAND) ? p[pos++] : state->default_band;

  const int pos_error_code = (p[2] >> 3) & 7;
  out->position_error = pos_error_code == GSC_POS_ERROR_ESCAPE ? escaped_value(p, &pos) : uint16_t(pos_error_code);

  int64_t ra, dec;
  if (!repeat) {
    // The offsets from the base are unsigned: 19 bits for declination and 23 for RA, with byte 5
    // shared between them.
    const int32_t dec_offset = ((p[2] >> 6) << 17) | ((p[5] >> 7) << 16) | (p[3] << 8) | p[4];
    const int32_t ra_offset = ((p[5] & 0x7F) << 16) | (p[6] << 8) | p[7];
    ra = int64_t(state->base_ra) + ra_offset;
    dec = int64_t(state->base_dec) + dec_offset;
    // Numbering from 1 needs star_count to be 0 before the first entry, whereas
    // read_gsc_region_header fills it from the file.
    out->star_number = uint16_t(state->star_count + 1);
  } else {
    const int ra_code = ((p[2] >> 6) << 8) | p[3];
    const int dec_code = p[4];
    // The short deltas are biased, so RA code 500 means -12. An escape in either one moves both to
    // the longer form.
    if (ra_code != GSC_RA_DELTA_ESCAPE && dec_code != GSC_DEC_DELTA_ESCAPE) {
      ra = int64_t(state->running_ra) + (ra_code - 512);
      dec = int64_t(state->running_dec) + (dec_code - 128);
    } else {
      // The high byte is biased by 128: bytes 129 and 2 give 258. Bytes 255 and 255 give 32767,
      // the mark for two 32-bit deltas.
      int64_t dra = (p[pos] - 128) * 256 + p[pos + 1];
      int64_t ddec;
      pos += 2;
      if (dra == GSC_WIDE_DELTA) {
        dra = get_i32le(p + pos);
        ddec = get_i32le(p + pos + 4);
        pos += 8;
      } else {
        ddec = (p[pos] - 128) * 256 + p[pos + 1];
        pos += 2;
      }
      ra = int64_t(state->running_ra) + dra;
      dec = int64_t(state->running_dec) + ddec;
    }
    out->star_number = state->star_count;
    out->repeat = 1;
  }
  out->ra = wrap_ra(ra);
  out->dec = int32_t(dec < -2147483647 ? -2147483647 : dec > 2147483647 ? 2147483647 : dec);
  state->running_ra = out->ra;
  state->running_dec = out->dec;
  state->star_count = out->star_number;
  return pos;
}
