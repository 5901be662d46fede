// The packed star record of the Tycho/Hipparcos files and the decoded star.
//
// A piece of the files is a run of packed records back to back
// (little-endian):
//
//   bytes  0-1   i16  GSC region of the star (first part of its Tycho identifier)
//          2-3   i16  star number within the region
//          4-5   u16  magnitude in hundredths; edition 8: error codes, bits 0-5
//                     the error of VT, bits 6-11 the error of BT
//          6-9   u32  RA, 1e-7 degree
//         10-13  u32  Dec + 90 degrees, 1e-7 degree
//         14     u8   flags (TYCHO_HAS_...)
//         15-26  6 x i16, editions 7 and 8: parallax (mas), its error, the
//                     errors of RA and Dec, BT and VT (thousandths)
//         27-28  2 x i8, edition 8: epoch codes of RA and Dec
//
// and then, as the flags select them: the identifier bytes (3), the PPM
// number (u24), the HIP number (u24, bit 23 announces a name), the name
// (NUL-terminated, when the name flag or the HIP bit 23 is set), the motion
// values (always: 2 in edition 6, 4 in editions 7 and 8), the HD number
// (u24), the bright-star block (6), the SAO number (u24) and the spectral
// type (1 or 2 bytes).
//
// Motion values: proper motion in RA (times cos dec), in Dec, then (editions
// 7 and 8) their errors.  A HIP star has each as an i16, or 0x7FFF and an
// i32, the motions in 0.01 mas/yr.  A star without a HIP number has each as
// an i8 in -126..126, or 127 and an i16, or -127/-128 and an i32, the
// motions in mas/yr (times 100 when decoded), the errors as they are.
#pragma once

#include <cstddef>
#include <cstdint>

// Flags byte of the packed record.
constexpr uint8_t TYCHO_HAS_IDENT = 0x01;
constexpr uint8_t TYCHO_HAS_PPM = 0x02;
constexpr uint8_t TYCHO_HAS_HIP = 0x04;
constexpr uint8_t TYCHO_HAS_HD = 0x08;
constexpr uint8_t TYCHO_HAS_BRIGHT_STAR = 0x10;
constexpr uint8_t TYCHO_HAS_SAO = 0x20;
constexpr uint8_t TYCHO_HAS_SPECTRUM = 0x40;
constexpr uint8_t TYCHO_HAS_NAME = 0x80;

// The HIP field: the number in bits 0-19; bit 23 announces a name.
constexpr uint32_t TYCHO_HIP_NUMBER_MASK = 0xFFFFF;
constexpr uint32_t TYCHO_HIP_NAME_BIT = 0x800000;

// Escapes of the motion values.
constexpr int16_t TYCHO_HIP_MOTION_ESCAPE = 0x7FFF;  // an i32 follows
constexpr int8_t TYCHO_MOTION_I16_ESCAPE = 127;      // an i16 follows
constexpr int8_t TYCHO_MOTION_I32_ESCAPE = -127;     // (or -128) an i32 follows
constexpr int TYCHO_SMALL_MOTION_LIMIT = 126;        // |value| held in the i8 itself

// The bright-star block: HR number, Flamsteed number, Bayer letter code
// (1..24, alpha .. omega), Bayer superscript (1..9), constellation (1..88).
constexpr int TYCHO_BRIGHT_STAR_BYTES = 6;
// Bit 7 of the spectral byte: a second spectral character follows.
constexpr uint8_t TYCHO_SPECTRUM_MORE = 0x80;

// Bytes of the fixed part by edition: 15 (6), 27 (7) and 29 (8).
int tycho_fixed_bytes(int edition);

// The longest name the decoded star keeps.
constexpr int TYCHO_NAME_CHARS = 14;
// Epoch code of the position before edition 8 (J1991.25).
constexpr int16_t TYCHO_OLD_EPOCH_CODE = 91;

// A decoded star.  Every field the packed record does not carry is 0.
struct TychoStar {
  int16_t region;     // GSC region
  int16_t number;     // star number in the region
  int16_t magnitude;  // hundredths; 0 = no magnitude (the star is not drawn)
  uint32_t ra;        // 1e-7 degree
  uint32_t dec;       // Dec + 90 degrees, 1e-7 degree
  uint32_t ppm;
  uint32_t hip;
  uint32_t hd;
  uint32_t sao;
  int32_t pm_ra;   // mu_alpha cos delta, 0.01 mas/yr
  int32_t pm_dec;  // 0.01 mas/yr
  uint8_t flamsteed;
  uint8_t ident[3];  // two flag characters and the component character ('1', '2', ...)
  uint8_t unused;
  uint8_t constellation;  // 1..88 (CONSTELLATION_ABBREVS index + 1), 0 = none
  uint8_t bayer;          // 1..24, 0 = none
  uint8_t superscript;    // 1..9, 0 = none
  char spectral[3];       // two characters and a NUL
  char name[TYCHO_NAME_CHARS + 1];
  int16_t bright_star;  // HR number
  int16_t parallax;     // mas
  int16_t parallax_error;
  int16_t pm_ra_error;
  int16_t pm_dec_error;
  int16_t ra_error;
  int16_t dec_error;
  int16_t bt;  // thousandths
  int16_t vt;
  int16_t bt_error;  // expanded from the edition-8 codes, else 0
  int16_t vt_error;
  int16_t ra_epoch;  // epoch codes; 91 before edition 8
  int16_t dec_epoch;
};

// The decoded star as bytes, fields in order with no gaps (the form kept in
// the found object's text area and read there by the information texts).
constexpr size_t TYCHO_STAR_BYTES = 90;
constexpr size_t TYCHO_STAR_IDENT_OFFSET = 39;  // the first flag character
constexpr size_t TYCHO_STAR_SPECTRAL_OFFSET = 46;
constexpr size_t TYCHO_STAR_NAME_OFFSET = 49;

void write_tycho_star_bytes(const TychoStar& star, uint8_t out[TYCHO_STAR_BYTES]);
void read_tycho_star_bytes(const uint8_t in[TYCHO_STAR_BYTES], TychoStar* star);

// Decodes the packed record at p for a data edition (6, 7 or 8; other
// values read as 6) into *out, which is cleared first.  Returns the record's
// length in bytes, or 0 (and *out cleared) for a damaged record: a motion of
// a star without a HIP number whose 0.01 mas/yr do not fit in 32 bits.
// Reads the record whole, wherever it ends: readers of a piece use
// decode_tycho_record_within.
int decode_compressed_star_record(const uint8_t* p, TychoStar* out, int edition);

// The same for a record that must lie within the `size` bytes at p: 0 (and
// *out cleared) when it runs past them, a truncated or damaged record.
int decode_tycho_record_within(const uint8_t* p, size_t size, TychoStar* out, int edition);

// The value of an edition-8 6-bit error code: c below 15 is c, else
// ((c mod 8) + 8) 2^(c div 8 - 1).
int expand_error_code(int code);

// The edition-8 magnitude (hundredths) from BT and VT (thousandths).
int16_t tycho_magnitude_from_bt_vt(int16_t bt, int16_t vt);

// The star-disc colour code of the star by its spectral type or, without
// one, its BT - VT colour: 0..59, 16 when neither is known.
int tycho_colour_code(const TychoStar& star);
