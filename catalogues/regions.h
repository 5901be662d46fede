// Catalogue regions: the GSC region scheme (24 declination bands of 7.5
// degrees, 732 large and 9537 small regions), the piece index
// "text\gscdata2.idx", the cache of loaded pieces and the loaders that fill
// it (GSC regions, variable-star and object tiles, Tycho/Hipparcos pieces).
//
// Sky positions here are integers of 1e-5 degree, true right ascension
// 0 <= RA < 36000000 and declination -9000000..9000000: the words of
// PACKED_RA_DEC (engine/stardisk.h).
//
// Every count, length and offset read from the index and the data files is
// checked against the file's size and the format's limits; a damaged piece
// is skipped (the loader reports it missing) and logged with debug_log.
#pragma once

#include <cstdint>
#include <cstdio>

#include "catalogues/drawgsc.h"

struct CHART_INFO;
struct PACKED_RA_DEC;

// ---------------------------------------------------------------- the region scheme

constexpr int GSC_BAND_COUNT = 24;
constexpr int GSC_LARGE_REGION_COUNT = 732;
constexpr int GSC_SMALL_REGION_COUNT = 9537;
constexpr int32_t GSC_BAND_HEIGHT = 750000;  // 7.5 degrees

// Zone names of the bands: 0..11 north from the equator, 12..23 south.
extern const char* const GSC_ZONE_NAMES[GSC_BAND_COUNT];
// Large regions per band, for bands 0..11 (and again for 12..23).
inline constexpr int GSC_LARGE_PER_BAND[12] = {48, 47, 45, 43, 40, 36, 32, 27, 21, 15, 9, 3};
// Two-bit split codes of the large regions, four a byte, region L's code at
// bit 2(L - 1); a large region is cut into m x m small ones, m = 2 + code.
extern const uint8_t (&GSC_SPLIT_CODES)[(GSC_LARGE_REGION_COUNT + 3) / 4];
// First small region of each band, and 9538 behind the last band.
extern const uint16_t (&GSC_BAND_FIRST_SMALL)[GSC_BAND_COUNT + 1];

// m (2..4) of large region L (1..732).
int gsc_split_of(int large);

// Modes of list_gsc_regions.
constexpr int GSC_LIST_SMALL = 1;
constexpr int GSC_LIST_LARGE = 2;

// The regions that overlap the box lo..hi: small region numbers (mode 1)
// and/or -L for large regions (mode 2), at most max of them, into out (null:
// only counted).  0 when lo.ra > 36000000 or hi.ra < 0; a box across RA 0 is
// listed by the caller in two calls.
int list_gsc_regions(const PACKED_RA_DEC* lo, const PACKED_RA_DEC* hi, int16_t* out, int max, int mode);

// Band 0..23 of small region n; out (when given): band, large region L,
// sub-index k, split m.  -1 when n is outside 1..9537.
int gsc_region_locate(int n, int32_t* out);

// Band of a region (1..9537 small, -1..-732 large region 1..732), with its
// box {RA low, Dec low, RA high, Dec high}; -1 (box untouched) for any other
// number.
int gsc_region_bounds(int32_t box[4], int region);

// ---------------------------------------------------------------- the index and the zone files

// Byte positions of the tables of "text\gscdata2.idx".
constexpr long GSC_INDEX_SMALL_TABLE = 5856;   // pair of small region n at 8(n + 731)
constexpr long GSC_INDEX_LMP_TABLE = 82152;    // pair of variable.lmp tile t at + 8t
constexpr long GSC_INDEX_TYCHO_TABLE = 86468;  // u32 offset i at + 4i
constexpr int TYCHO_TABLE_LAST_ENTRY = 11072;  // entries 1..11072 are held
// Offset-table index bases of the Tycho/Hipparcos levels 1..4 (level 0 is
// the small region number itself).
constexpr int TYCHO_LEVEL_BASE[5] = {0, 9538, 10271, 11004, 11051};
constexpr int TYCHO_LEVEL_PIECES[5] = {9537, 732, 732, 46, 20};

// The index file (opened through open_local_copy on the first call); a
// nonzero flag closes it and returns null.
std::FILE* open_region_index(int close);

// The zone file positioned at small region n's data, with its length, or
// null when the region has no data (or its index entry is damaged).  A null
// length pointer closes the open zone file.
std::FILE* seek_gsc_region(int n, uint32_t* length);

// Items read: the plain bulk read of the catalogue and index readers.
size_t read_file_block(void* buffer, size_t item_size, size_t item_count, std::FILE* file);

// ---------------------------------------------------------------- the region cache

constexpr int REGION_CACHE_SLOTS = 50;

// One slot of the cache: the piece's key and data.  Occupied when block1 or
// block_table is set.
struct REGION_CACHE {
  int32_t band;           // GSC: band of the region
  int32_t key;            // see the REGION_KEY_ bases
  uint32_t count;         // GSC: last star number; lmp: object count; Tycho: byte count
  uint32_t piece_count;   // Tycho level 0: blocks in block_table
  void* block1;           // GSC: GSC_STAR of stars 1..9999; lmp and Tycho 1-4: the bytes
  void* block2;           // GSC: GSC_STAR from star 10000 on
  uint8_t** block_table;  // Tycho level 0: blocks of whole small regions
  uint32_t* offsets;      // Tycho level 0: the m^2 + 1 offsets of the small regions
};

// Key bases: GSC small region n is n itself.
constexpr int32_t REGION_KEY_VARIABLE_LMP = 11000;  // + tile
constexpr int32_t REGION_KEY_SM_VAR_LMP = 11415;    // + tile
constexpr int32_t REGION_KEY_TYCHO = 15000;         // + large region (level 0) or offset-table index

// The slot table (null until the first lookup, and after the memory
// cascade freed it); slot 0 is the most recently used.
extern REGION_CACHE* region_cache_table;

// 0: hit, the slot is now slot 0; -1: miss, slot 0 is empty and is to be
// filled by the caller.  Registers the cache with the memory cascade.
int region_cache_lookup(int32_t key);

// Empties every slot and frees the table (engine shutdown, tests).
void free_region_cache();

// Closes the index, zone, lmp and Tycho files and frees the cache: the
// state of this module as at start-up (tests, shutdown).
void close_region_files();

// ---------------------------------------------------------------- GSC regions

// What the GSC layer asks load_gsc_region for.  The first six words are laid
// out as a sky tile rectangle (catalogues/skytiles.h).
struct GSC_REGION_DESC {
  int32_t ra_low, ra_high, dec_low, dec_high;  // the small region's box
  int32_t band;
  int32_t region;       // small region number
  uint32_t star_count;  // out: the highest star number
  uint32_t unused;
  GSC_STAR* block1;  // out: stars 1..9999 at index number - 1
  GSC_STAR* block2;  // out: stars from 10000 at index number - 10000
  int32_t has_data;  // cleared when the region's data is missing
};

// A descriptor of small region n with its box, band and number filled.
GSC_REGION_DESC gsc_region_desc(int n);

// 0 with the count and the blocks filled (from the cache or the zone file);
// -1 when the region has no data, is damaged, cannot be held in memory or
// the abort callback stopped its decoding.
int load_gsc_region(CHART_INFO* chart, GSC_REGION_DESC* desc);

// The entries of star s of small region n, copied one after another into
// out (room for max_entries); the count.  s = GSC_LIST_ALL lists the
// region's entries into the list-pass file instead and returns 0.  0 when
// the region has no data or is damaged; -1 for n outside 1..9537.
constexpr uint32_t GSC_LIST_ALL = 0xFFFFFFFFu;
int find_gsc_entries(CHART_INFO* chart, int n, uint32_t s, GSC_ENTRY* out, int max_entries);

// One line of the list-pass file for the entry, when it lies on the chart.
void list_gsc_entry(CHART_INFO* chart, int region, const GSC_ENTRY* entry);

// ---------------------------------------------------------------- variable-star, object and Tycho pieces

constexpr int LMP_VARIABLE = 5;  // "variable\variable.lmp"
constexpr int LMP_SM_VAR = 6;    // "variable\sm_var.lmp"

// The object bytes of tile t (behind its u16 count), with the object count,
// or null; a null count pointer closes the open lmp file.
uint8_t* load_lmp_region(int kind, int t, uint32_t* count);

// The Tycho/Hipparcos file of kind 0 ("hipp\lg_tycho.lmp") or 1
// ("hipp\sm_tycho.lmp"), opened when it is not the open one; -1 closes it.
// Inside a TYCHO_FILE_PASS a kind that could not be opened is not looked
// for again.
std::FILE* open_tycho_file(int kind);

// One pass of a layer over many regions holds one of these while it draws:
// a Tycho/Hipparcos file that is missing is then looked for once in the
// pass rather than once for each region (each search walks the working
// folder and every data folder).  A pass that begins looks again for what
// an earlier one did not find; outside a pass every open looks.
class TYCHO_FILE_PASS {
 public:
  TYCHO_FILE_PASS();
  ~TYCHO_FILE_PASS();
  TYCHO_FILE_PASS(const TYCHO_FILE_PASS&) = delete;
  TYCHO_FILE_PASS& operator=(const TYCHO_FILE_PASS&) = delete;
};

// The bytes of a piece of level 0..4 (small region, large region or tile
// number) with their count, or null; a null count pointer closes the Tycho
// file.
uint8_t* load_tycho_region(int level, int number, uint32_t* bytes);

// Small region n's bytes inside the loaded blocks of its large region, or
// null (bytes 0).
uint8_t* load_tycho_small_region(int n, uint32_t* bytes);
