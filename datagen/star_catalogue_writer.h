// Writers of the star catalogue files behind the star information texts:
// the PPM records, the SAO index and records, the double-star catalogues
// and their name list, the GSC plate table, the cross-identification
// indexes, the Hipparcos catalogue with its annexes, the ACT motions and
// the Tycho extension values of older data.
//
// Each writer makes the bytes its reader decodes, field by field, so that a
// fixture made here reads back as what was asked for.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "catalogues/search/record_lookups.h"

namespace datagen {

// ---------------------------------------------------------------- PPM

struct PpmStar {
  long number = 0;
  int32_t ra_ms = 0;     // J2000 RA, milliseconds of time
  int32_t dec_cas = 0;   // J2000 dec, 0.01"
  int32_t sao = 0;
  int32_t hd = 0;
  uint16_t dm = 0;
  uint16_t agk_cp = 0;   // AGK3 number (value / 10000 picks " abcde") or CP number
  uint16_t gsc_region = 0, gsc_number = 0, gsc_separation = 0;
  int16_t pm_ra = 0;     // 0.0001 s of time a year
  int16_t pm_dec = 0;    // 0.001" a year
  uint16_t epoch_ra = 0, epoch_dec = 0;  // hundredths of a year since 1900
  double magnitude = 0;  // stored as m x 10 + 20
  std::string spectral = "  ";
  uint8_t dm_catalogue = 1;  // bits 0-1 "DM", "BD", "CD", "CP"; bits 2-7 the supplement letter code
  int8_t dm_zone = 0;
  uint8_t flags = 0;
  uint8_t ra_error = 0, dec_error = 0, pm_ra_error = 0, pm_dec_error = 0;
  int8_t agk_zone = 0;
};

std::vector<uint8_t> encode_ppm_record(const PpmStar& star);
// "ppm\ppm.dat": PPM n at record n - 1 for n up to the largest number
// given; the numbers without a star get records that hold only their number.
std::vector<uint8_t> encode_ppm_file(const std::vector<PpmStar>& stars);

// ---------------------------------------------------------------- SAO

// The 36 packed bytes of a record (the inverse of decode_sao_record; the HR
// number above 8191 goes into the flag bit).
std::vector<uint8_t> encode_sao_record(const SaoRecord& record);
// "sao\index.sao" and "sao\sao.lmp" for the records by SAO number.
std::pair<std::vector<uint8_t>, std::vector<uint8_t>> encode_sao_files(const std::map<long, SaoRecord>& records);

// ---------------------------------------------------------------- indexes

// An index of one i32 per number n at offset 4 n ("ppm\saoindex",
// "ppm\sao2wds.idx"), covering numbers up to the largest given.
std::vector<uint8_t> encode_number_index(const std::map<long, int32_t>& entries);
// "\wds\ppm2wds.idx": (PPM number, WDS record) pairs sorted by number.
std::vector<uint8_t> encode_ppm_double_index(const std::map<long, int32_t>& entries);

// A file of the GSC-region entry layout: a table of 9538 i32 (entry r - 1
// and entry r are the first and the end entry of region r), then from byte
// 38152 the entries, region after region.  "act.dat", "hipp\tyc_ext.dat",
// "ppm\gsc2ppm.idx" and "hd\gsc2hde.idx" are such files.
std::vector<uint8_t> encode_region_entry_file(const std::map<int, std::vector<std::vector<uint8_t>>>& entries);

// An 8-byte entry of a GSC cross-identification index.
std::vector<uint8_t> gsc_cross_entry(uint16_t gsc_number, uint16_t separation, int32_t number);

// A 10-byte ACT entry: RA motion (1e-5 s of time a year, -44764..56203),
// dec motion and the errors (0.1 mas a year; |dec motion| up to 21268).
std::vector<uint8_t> act_entry(int16_t star, int32_t pm_ra, int32_t pm_dec, int16_t pm_ra_error,
                               uint16_t pm_dec_error);

// A 16-byte Tycho extension entry of older data.
struct TychoExtension {
  int16_t star = 0;
  int16_t parallax = 0, parallax_error = 0;  // mas
  uint8_t pm_ra_error = 0, pm_dec_error = 0, ra_error = 0, dec_error = 0;
  int16_t bt = 0, vt = 0;  // thousandths
  uint8_t bt_error = 0, vt_error = 0;
};
std::vector<uint8_t> tycho_extension_entry(const TychoExtension& e);

// ---------------------------------------------------------------- plates and double stars

struct Plate {
  std::string id;        // 4 characters
  std::string text;      // 10
  std::string when;      // 16: date and time, character 13 becomes ':'
  std::string exposure;  // 3: minutes
  std::string label;     // 8
};
// "tables\plates.tbl": a blank header of 28800 bytes and 115-byte records.
std::vector<uint8_t> encode_plate_table(const std::vector<Plate>& plates);

struct WdsPair {
  std::string designation;  // 10: hhmmm+ddmm
  std::string discoverer;   // 7: the 3-letter code and the number
  std::string components;   // 5
  std::string first_year, last_year, observations;  // 4 each
  std::string first_angle, last_angle;              // 3 each
  std::string first_separation, last_separation;    // 5 each
  std::string magnitude_a, magnitude_b;             // 5 each
  std::string spectral;                             // 9 (1996), 10 (2001)
  std::string pm_ra, pm_dec;                        // 4 each
  std::string dm;                                   // 8
  std::string notes;                                // 1 (1996) 'N', 2 (2001)
};
// The 86 bytes of a record of "wds\wdscat.dat" (the 1996 layout).
std::string wds96_record(const WdsPair& pair);
// The 102 characters of a record of "wds\wds2001.dat" (the 2001 layout;
// the discoverer code at characters 11-13).
std::string wds2001_record(const WdsPair& pair);
// A line of "double.nam": the discoverer code and from character 4 the name.
std::string double_name_line(const std::string& code, const std::string& name);

// ---------------------------------------------------------------- Hipparcos

struct HipStar {
  long hip = 0;
  double ra = 0, dec = 0;  // degrees, J1991.25
  bool with_degrees = true;  // the record holds RA and dec in degrees
  double v = 0;
  double parallax = 0, pm_ra = 0, pm_dec = 0;  // mas, mas a year (RA times cos dec)
  double ra_error = 0, dec_error = 0, parallax_error = 0, pm_ra_error = 0, pm_dec_error = 0;
  double b_v = std::numeric_limits<double>::quiet_NaN();
  char variability_annex = ' ';  // '1', '2' or blank (character 323)
  char multiple_annex = ' ';     // 'C', 'G', 'O', 'V', 'X' or blank (character 346)
  std::string spectral;
};
// The 451-character record of the main catalogue in its published
// fixed-column layout.  A value that is NaN (not known) leaves its field
// blank.
std::string hip_record(const HipStar& star);
// "hipp\hip_comp.dat": record n - 1 holds HIP n (blank records between).
std::vector<uint8_t> encode_hip_file(const std::vector<HipStar>& stars);

// A sorted text file of lines of one length ("hipp\hip_dm_G" ...): each
// text is blank-padded or cut to length characters and ended with CR LF;
// the lines are written in the given order.
std::string fixed_line_file(const std::vector<std::string>& lines, size_t length);

}  // namespace datagen
