// Record readers of the star and galaxy catalogues that the object search
// shares with the information texts.  Positions are radians with the RA in
// the chart's reversed form unless a line says otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The PPM star's place at the date from its 50-byte record: J2000 moved by
// its proper motion to the date (reversed RA, dec).
void ppm_position_at_date(double out[2], const uint8_t* record, double jd);

// The Hipparcos record of HIP n (record n - 1 of "hipp\hip_comp.dat", 451
// characters) into out (HIP_RECORD_BUFFER bytes, NUL-terminated) and, when
// position is given, its place (reversed RA, dec).  0 or -1.
constexpr size_t HIP_RECORD_CHARS = 451;
constexpr size_t HIP_RECORD_BUFFER = HIP_RECORD_CHARS + 1;
int read_hip_record(long hip, char* out, double* position);

// The WDS record number of PPM star n from "wds\\ppm2wds.idx" (8-byte
// entries, PPM number and record, sorted by PPM number).  The record, 0
// when the star is not in it, -1 when the file is missing.
long find_ppm_double(long ppm);

// A line of the sorted text file at path (data-file search) that starts
// with key: its lines are of one length, that of the first line with its
// line end, and sorted by their first characters.  The line (cut to
// size - 1 bytes, NUL-terminated) goes into buffer.  0 found, -1 no file,
// -2 not found.
int search_sorted_text_file(const char* path, char* buffer, size_t size, const char* key);

// The ACT entry of a Tycho star: the proper motions and their errors as
// stored.  RA motion in 1e-5 seconds of time a year, dec motion in 0.1 mas a
// year, both errors in 0.1 mas a year.
struct ActRecord {
  int32_t pm_ra;
  int32_t pm_dec;
  int32_t pm_ra_error;
  int32_t pm_dec_error;
};
// The entry of star `number` of GSC region `region` in "act.dat" of the
// working folder.  0; -1 no file; -2 not found (or a damaged table).
int read_act_record(int region, int number, ActRecord* out);

// The Tycho extension values of older data ("hipp\tyc_ext.dat") for star
// `number` of GSC region `region`: parallax, its error, the errors of the
// motions and of the position, BT, VT and their errors go into the star's
// fields of those names.  0, or -1 when the file or the entry is missing.
struct TychoStar;
int read_tycho_extension(int region, int number, TychoStar* star);
// The number that an index of GSC cross-identifications ("ppm\\gsc2ppm.idx",
// "hd\\gsc2hde.idx") gives GSC star (region, number): among the region's
// entries for that star the one with the smallest separation below limit.
// 0 when there is none or no file.
constexpr size_t GSC_CROSS_ENTRY_BYTES = 8;
long find_gsc_cross_reference(const char* path, int region, long number, int limit);

// The table of "act.dat" and "hipp\tyc_ext.dat": the i32 first-entry
// numbers of the GSC regions, then the entries from this offset.
constexpr long REGION_ENTRY_TABLE_BYTES = 38152;
constexpr size_t ACT_ENTRY_BYTES = 10;
constexpr size_t TYCHO_EXTENSION_ENTRY_BYTES = 16;

// The HD record of n (46 bytes, 61 for the extension numbers above 272150)
// when out is given, and its place (equinox 1900 for HD records, 2000 for
// the extension).  0, or -1 when no record is found.
int read_hd_record(char* out, long n, double* position);

// The HD extension record of n (272151..359083 or 1000000..1088242), 62
// bytes with its NUL.  0; -1 a number outside both ranges or not found; -2
// the file missing.
int read_hde_record(long n, char* out);

// The PGC record of n into out (PGC_RECORD_BUFFER_BYTES bytes: its text,
// zeros after it) and its J2000 place (reversed RA, dec; radians).  0, or -1
// when no source holds it.  Data edition 8 reads record find_pgc_index(n) of
// "pgc\comp_pgc.dat"; older data PGC 1-169652 from "pgc\comp_pgc.dat",
// else PGC 1-73197 from "pgc\tablep.dat" or "pgc\pgc.dat", remembering for
// the process which of them are missing.
constexpr size_t PGC_RECORD_BUFFER_BYTES = 1300;
int read_pgc_record(long n, char* out, double* position);
// The entry of PGC n in the sorted index "pgc\pgc.idx" (32-bit numbers), or
// -1 when it is not there or the file is missing.
constexpr long PGC_INDEX_ENTRIES = 193898;
long find_pgc_index(long n);

// The reversed RA (radians, 0..2 pi) of a true RA in hours.
double reversed_ra(double hours);

// ---------------------------------------------------------------- variable stars, Michigan, Bright Stars

// The GCVS record of the star (constellation 1..88, sequence number) and
// its B1950 place.  0 found; -1 a file missing; other values: not found.
// out takes GCVS_RECORD_BYTES: a line of at most 189 characters, its NUL
// and the 2 characters by which the oldest edition's record is widened.
constexpr size_t GCVS_RECORD_BYTES = 192;
int find_gcvs_star(char* out, int constellation, long number, double* position);
// Where the fields of the oldest edition lie in the GCVS record of the data
// edition: 0 (below 7), 3 (7) or 4 (8 on).
int gcvs_field_shift();

// The NSV record of NSV n (the catalogue number) and its B1950 place.  0;
// -1 n outside 1..14811; -2 not read.  out takes NSV_RECORD_BYTES.
constexpr size_t NSV_RECORD_BYTES = 98;
int read_nsv_position(char* out, long n, double* position);

// The record of NSV n (the catalogue number) in the cross-identification
// file "variable\xindex.dat" (184 characters) into out (NUL-terminated;
// out_size at least 185).  0; -1 the file missing; -2 not found.
constexpr size_t NSV_XINDEX_RECORD_BYTES = 184;
int find_nsv_cross_index(long n, char* out, size_t out_size);

// The Michigan spectral index words of HD n ("hd\mhd.idx"): w0 (bits 14-15
// volume - 1, bits 0-13 remark record) and w1 (classification record).  0,
// or -1 (file missing or n not in it).
int read_michigan_words(long hd, unsigned* w0, unsigned* w1);
// Record `record` of the Michigan volume (1..4): the classification
// (remark 0) or remark (remark 1) record, as long as its kind's record
// length, into out (NUL-terminated).  The length read, or -1.
int read_michigan_record(int volume, int remark, long record, char* out, size_t out_size);

// A Bright Star Catalogue record ("bsc\compbsc4.dat", 126 bytes).
constexpr size_t BSC_RECORD_BYTES = 126;
struct BscRecord {
  int32_t hd;
  int32_t sao;
  int32_t ra;   // J2000, 1/2400 degree
  int32_t dec;  // J2000, arcseconds
  int16_t magnitude;  // hundredths
  int16_t pm_ra;      // RA times cos dec, mas a year
  int16_t pm_dec;     // mas a year
  int16_t parallax_code;  // +-(parallax + 1), mas
  uint16_t dm_number;     // 0 none
  char parallax_flag;     // 0 no parallax
  int8_t dm_zone_code;
  char variable[11];  // designation, NUL-terminated, blank for none
  char text[24];      // the text of offset 103, NUL-terminated
};
void decode_bsc_record(BscRecord* out, const uint8_t* bytes);
// The record of HR hr (1..): 0, -1 the file missing, -2 not read.
int read_bsc_record(long hr, BscRecord* out);
// The DM of a record's zone code: "BD", "CD" or "CP" into catalogue, the
// signed zone (south negative, -1 - zone kept as the text shows it) into
// sign and zone.
void bsc_dm_zone(int code, const char** catalogue, char* sign, int* zone);

// The offset in the open Bright Star remarks file at which the remarks of
// the 500-number block holding hr start: the first "~HR" line of a number
// of the block or later.  Built from the file at its first use and again
// when the file changes.  0 when the file cannot be read.
long bsc_remarks_offset(std::FILE* file, long hr);
