// The records of the GSC zone files that the region loaders read and the
// star layer draws.
//
// Each band's zone file holds, for every small region, a 138-byte region
// header and a stream of packed entries, one per plate measurement of a
// star; a star has one or more entries.  The header doubles as the running
// state of the decoder.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------- the region header

constexpr int GSC_HEADER_BYTES = 138;
constexpr int GSC_PLATE_COUNT = 12;
// No entry is longer than this (a repeat entry with every optional byte
// and the 32-bit deltas is 26 bytes).
constexpr int GSC_MAX_ENTRY_BYTES = 30;

struct GscPlate {
  char name[4];
  uint8_t code;
};

// The fields of the header that are read (bytes 0..39, 60..63 and 66..73
// are not).
struct GscRegionHeader {
  int32_t base_ra;                    // byte 40: new stars are offsets from it
  int32_t base_dec;                   // 44
  int32_t running_ra;                 // 48: the previous entry's position
  int32_t running_dec;                // 52
  uint32_t total_length;              // 56: the region's bytes, header included
  uint16_t star_count;                // 64: the highest star number; while decoding the running number
  uint16_t mag_error_base;            // 74: a 3-bit code is added to it
  uint16_t default_band;              // 76: band of entries without a band byte
  GscPlate plates[GSC_PLATE_COUNT];   // 78..137
};

// Reads the 138 header bytes, field by field.
void read_gsc_region_header(const uint8_t bytes[GSC_HEADER_BYTES], GscRegionHeader* header);

// ---------------------------------------------------------------- entries and stars

// One decoded entry.
struct GscEntry {
  int32_t ra;  // 1e-5 degree, 0..35999999
  int32_t dec;
  uint16_t star_number;     // from 1 in each region
  uint16_t repeat;          // 1: another entry of the previous entry's star
  uint16_t position_error;  // tenths of an arcsecond
  uint16_t mag_error;       // hundredths of a magnitude
  uint16_t magnitude;       // hundredths
  uint16_t plate_index;     // into the header's plate table
  uint16_t band;            // magnitude band code
  uint16_t star_class;      // 0 star, 3 non-stellar, ...
  char plate_name[4];
  uint8_t plate_code;
};

// Bits of the packed entry's flags byte.
constexpr uint8_t GSC_PLATE_ESCAPE = 7;  // bits 0-2: plate index in an extra byte
constexpr uint8_t GSC_HAS_CLASS = 0x08;
constexpr uint8_t GSC_REPEAT = 0x10;
constexpr uint8_t GSC_MAG_ERROR_ESCAPE = 7;  // bits 5-7
// Bits of byte 2.
constexpr uint8_t GSC_HAS_BAND = 0x04;
constexpr uint8_t GSC_POS_ERROR_ESCAPE = 7;  // bits 3-5
constexpr int GSC_MAG_ESCAPE = 1023;         // 10-bit magnitude code
constexpr int GSC_MAG_OFFSET = 600;          // hundredths added to the 10-bit code
constexpr int GSC_RA_DELTA_ESCAPE = 1023;
constexpr int GSC_DEC_DELTA_ESCAPE = 255;
constexpr int GSC_WIDE_DELTA = 32767;  // a 16-bit RA delta of this means 32-bit deltas follow

// Decodes the entry at p, updating the running state; the entry's length
// in bytes.  Reads at most GSC_MAX_ENTRY_BYTES; the caller checks the
// length against the bytes it had.
int decode_packed_star_record(GscEntry* out, GscRegionHeader* state, const uint8_t* p);

// One star of a loaded region.
struct GscStar {
  uint16_t u;          // RA within the region box, growing with the chart's (reversed) RA
  uint16_t v;          // Dec within the box
  uint8_t magnitude;   // tenths, signed -20..235; 0 = none
  uint8_t star_class;  // high nibble: entries classed 0; low: classed 3; 0xF0 + class otherwise
};
static_assert(sizeof(GscStar) == 6, "six bytes a star");

// Stars 1..9999 are in block 1; from 10000 on in block 2.
constexpr int GSC_BLOCK1_STARS = 10000;

// The signed magnitude of a star record.
inline int gsc_star_magnitude(const GscStar& star) {
  return star.magnitude >= 236 ? int(star.magnitude) - 256 : int(star.magnitude);
}
