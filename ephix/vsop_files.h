// The planetary theory files, made by tools/theory-data from the VSOP87D
// series (Bretagnon and Francou, 1988: heliocentric, ecliptic and equinox of
// date) and Meeus' Pluto series.  Both are little-endian and read field by
// field; every count and offset is checked against the file before use.
//
// A VSOP87 coordinate (L, B in radians, R in AU) is
//   sum over alpha = 0..5 of  tau^alpha * sum of  A cos(B + C tau)
// with tau in Julian millennia of TD from J2000.0 (T / 10).
//
// "vsop/big_vsop.bin", the whole series (ordinal 3):
//   0   8 bytes  "ZVSOPFL1"
//   8   u16      version, 1
//   10  u16      planets, 8 (Mercury, Venus, Earth, Mars ... Neptune)
//   12  u16      powers per coordinate, 6 (alpha = 0..5)
//   14  u16      0
//   16  u32      term count n
//   20  u32      0
//   24  u32      offset of the term table
//   28  u32      0
//   32  directory: 8 x 3 x 6 entries (planet, then L B R, then alpha), each
//       u32 first term (index into the term table) and u32 term count
//   term table: n terms of three f64, A, B and C, in the published order.
//
// "vsop/vsop.bin", the truncated series (ordinal 11) and the Pluto series
// (ordinal 9), exactly VSOP_BUFFER_SIZE bytes, which the engine reads whole:
//   0   8 bytes  "ZVSOPTR1"
//   8   u16      version, 1
//   10  u16      planets, 8
//   12  u16      powers, 6
//   14  u16      Pluto term count, at most 64
//   16  u32      offset of the Pluto table
//   20  u32      offset of the term table
//   24  u32      term count n
//   28  u32      file size, VSOP_BUFFER_SIZE
//   32  directory: 8 x 3 x 6 entries as above, each u16 first term and u16
//       count; the terms of one series stand in order of decreasing |A|
//   Pluto table: 27 bytes a term: i8 multiples of the arguments J, S and P,
//       then i32 sine and cosine coefficients of the longitude, of the
//       latitude (both 1e-6 degree) and of the radius vector (1e-7 AU)
//   term table: n terms of three f64, A, B and C
//   zeros up to the end.  Tables end before VSOP_LOADED_MARK: the engine
//   sets that byte to 0xFF once it holds the buffer, and the library never
//   reads it.
//
// The truncation keeps the terms that reach 8.4e-8 rad (0.017") over
// 1900-2100, radius terms scaled to an angle seen from the Earth, with a
// three times wider cutoff for Jupiter to Neptune.  Against the whole series
// it adds at most 0.3" in heliocentric longitude and latitude for Mercury to
// Mars and 0.8" for the outer planets over 1900-2100, 0.75" in the direction
// seen from the Earth (tools/theory-data prints the table when it runs).
//
// Thresholds.  The truncated series takes a threshold in units of
// VSOP_THRESHOLD_UNIT (1e-11 radian for L and B, 1e-11 AU for R): a term is
// left out when |A| |tau|^alpha, its size at that date, is below threshold x
// 1e-11.  0 takes every term of the file; the rough pass's 1,000,000 leaves
// out everything below 1e-5 (2"), which keeps the rough place of every
// planet within an arcminute of the precise one (a cut at 20" let the
// Earth's and Mars' small terms add up to 1.4' at a close approach).  The Pluto series takes a whole-number
// threshold in the table's own units (1e-6 degree for L and B, 1e-7 AU for
// R): a term is left out when both its coefficients for that coordinate are
// smaller than it in size; 0 takes all, the rough pass's 1000 leaves out
// what is below 0.001 degree.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ephix {

constexpr size_t VSOP_BUFFER_SIZE = 60874;
constexpr size_t VSOP_LOADED_MARK = 60468;
constexpr double VSOP_THRESHOLD_UNIT = 1e-11;

constexpr char VSOP_FULL_MAGIC[9] = "ZVSOPFL1";
constexpr char VSOP_TRUNCATED_MAGIC[9] = "ZVSOPTR1";
constexpr int VSOP_FILE_VERSION = 1;
constexpr int VSOP_PLANETS = 8;
constexpr int VSOP_POWERS = 6;
constexpr int VSOP_SERIES = VSOP_PLANETS * 3 * VSOP_POWERS;
constexpr size_t VSOP_HEADER_SIZE = 32;
constexpr size_t VSOP_TERM_SIZE = 24;
constexpr size_t PLUTO_TERM_SIZE = 27;
constexpr int PLUTO_MAX_TERMS = 64;

}  // namespace ephix
