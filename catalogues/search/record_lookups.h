// Small readers that fetch one record of a catalogue file by number or
// designation: a fixed-length record reader (also for FITS ASCII tables,
// whose header is skipped as a byte count) and one lookup per catalogue
// whose file is not simply indexed by number.  Files are found through the
// data-file search and closed before each function returns.  Every output
// buffer is written within the size its caller gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Record index (from 0) of length bytes after header bytes into out (at
// most out_size bytes; the text is NUL-terminated when there is room).
// Length 0 takes the length of the file's first line, line end included
// (that line, at most 1000 characters, is read into out first).  0; -1 file
// missing; -2 seek failed; -3 short read (also a record longer than out).
int read_fixed_record(const char* path, char* out, size_t out_size, long length, long index, long header);
int read_fixed_record_f(std::FILE* file, char* out, size_t out_size, long length, long index, long header);

// A value from fixed-width fields: each digit of layout is the width of one
// field, field i weighing (1/60)^i; a leading 'c' reads a sign first ('S',
// 's' or '-' negative).  "c23" of "-05 30" is -5.5.
double parse_fixed_angle(const char* layout, const char* text);

// The MCG galaxy zone (-5..15), field, number: its 377-byte record.  0, or
// -1 (not found, a file missing, a damaged index).
constexpr size_t MCG_RECORD_BYTES = 377;
int find_mcg(int zone, int field, int number, char* out, size_t out_size);

// The ESO-Uppsala galaxy of that field and number near a right ascension
// (seconds of time): its 190-byte record.  0 or -1.
constexpr size_t ESO_RECORD_BYTES = 190;
int find_eso_uppsala(long ra_seconds, int field, int number, char* out, size_t out_size);

// UGC n (1..12921), component A when a_flag: its 83-byte record.  0 or -1.
constexpr size_t UGC_RECORD_BYTES = 83;
int find_ugc(long n, int a_flag, char* out, size_t out_size);

// The row of the PGC identification table with (key1, key2) among rows
// first .. first + count - 1, as the 25-character text row "%6d%6d%6d%6ld"
// (NUL-terminated; out holds at least 26 characters).  0 or -1.
int find_pgc_id(long key1, long key2, char* out, size_t out_size, long first, long count);

// "%.0lf" of value with ',' between groups of three digits.  0.
int format_thousands(char* out, size_t out_size, double value);

// The line of the revised NGC (n 1..7840) or IC (7840 + IC number) text with
// that suffix letter (blank or 0 for none) into out.  0 found; -2 not
// found; -1 the text file missing.  The index of the working folder
// ("revngc.idx", "revic.idx") is built when missing or older than its text.
constexpr size_t RNGC_LINE_BYTES = 180;
int find_rngc(long n, int suffix, char* out, size_t out_size);

// The 102-byte NGC 2000 record of NGC n (1..7840) or IC n - 10000 (10001 ..
// 15386).  read_fixed_record's result; -1 for a number outside both ranges.
constexpr size_t NGC2000_RECORD_BYTES = 102;
int read_ngc2000_record(long n, char* out, size_t out_size);
// The record's index in "ngc2000\ngc2000.dat", or -1.
long ngc2000_record_index(long n);

// The line of "sac\ngc_rem.txt" for n as for read_ngc2000_record.  0; -1
// the file missing or the number out of range.
int read_sac_ngc_text(long n, char* out, size_t out_size);

// The working SAO record unpacked from the 36 bytes of "sao\sao.lmp".
struct SaoRecord {
  int32_t ra;          // J2000, units of 2^-28 radian
  int32_t dec;         // J2000, units of 2^-28 radian
  uint32_t flags;      // 24 bits; bit 23 adds 8192 to the HR number
  uint16_t magnitude;  // magnitude x 100 + 200
  uint16_t hr;
  int32_t pm_ra;  // units of 2^-31 radian a year
  int32_t pm_dec;
  int16_t dm_zone;  // below 1: southern
  uint16_t dm_number;
  char spectrum[3];  // not terminated
};
constexpr size_t SAO_PACKED_BYTES = 36;
int decode_sao_record(SaoRecord* out, const uint8_t* packed);

// PPM n (1..800000): its 50-byte record into out.  The record index, or -1
// (not found, the file missing).
constexpr size_t PPM_RECORD_BYTES = 50;
long find_ppm(uint8_t* out, long n);

// The SAC record of NGC (is_ic 0) or IC n with the suffix letter (0 for
// none).  0 found; 1 or -1 not found; -1 the number out of range; -2 no
// file.  out takes a record of 251 bytes.
constexpr size_t SAC_RECORD_BYTES = 251;
int find_sac_record(int is_ic, long n, int suffix, char* out, size_t out_size);
