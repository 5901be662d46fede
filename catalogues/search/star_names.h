// Star names: Bayer letters and Flamsteed numbers with their constellation
// ("text\stars.gaz"), Durchmusterung numbers ("dm\dm.dat"), the common star
// names ("common2.nam") and the SAO records ("sao\index.sao",
// "sao\sao.lmp").  Positions are J2000 in the chart's reversed RA, radians.
#pragma once

#include <cstdint>
#include <cstdio>

// The 24 Greek letter abbreviations, three characters each, blank-padded.
extern const char GREEK_LETTER_ABBREVS[];

// One 8-byte record of "text\stars.gaz".
struct StarNameRecord {
  uint8_t bayer;        // 1..24 alpha .. omega, 0 none
  uint8_t superscript;  // 1..9, 0 none
  uint8_t flamsteed;    // 0 none
  uint16_t ra;          // 65535 - RA in units of 2 pi / 65536
  int16_t dec;          // units of pi / 65536
};
constexpr int STARS_GAZ_CONSTELLATIONS = 88;
constexpr long STARS_GAZ_HEADER_BYTES = 442;
constexpr long STARS_GAZ_RECORD_BYTES = 8;

// "alp2 Cap", "mu Cep", "61 Cyg": 0 found; -1 unknown constellation; -2
// unknown Greek letter; -3 "text\stars.gaz" missing; -4 not found; -5 not
// two words.
int find_bayer_star(const char* text, double* out);

// "BD +5 1234", "CD -40 100" ...: 0 found; -1 unknown prefix; -2 not two
// numbers; -4 zone outside the catalogue's range; -5 "dm\dm.dat" missing; -6
// number outside the stars of the zone.
int find_dm_star(const char* text, double* out);

// A common star name of "common2.nam": the result of the search of its
// designation, -1 when no name matches.
int find_common_name(const char* name, double* out);

// "text\stars.gaz" positioned at the first record of constellation 0..87,
// with the number of its records in *count; null when the file is missing
// or damaged.
std::FILE* open_constellation_stars(int constellation, int* count);
// Reads the next record of an opened constellation; false at its end.
bool read_star_name_record(std::FILE* file, StarNameRecord* out);
void star_record_position(const StarNameRecord& record, double out[2]);

// The 36 packed bytes of SAO n (1..258997).  0; -1 out of range or a file
// missing.
int read_sao_record(long n, uint8_t out[36]);
