// The loaders of catalogue pieces: the piece index "text\gscdata2.idx",
// the GSC zone files, the variable-star and object tiles and the
// Tycho/Hipparcos pieces.  Each piece is read into the region cache
// (catalogues/sky/region_cache.h) and served from there while it stays.
//
// Every count, length and offset read from the index and the data files is
// checked against the file's size and the format's limits; a damaged piece
// is skipped (the loader reports it missing) and logged with debug_log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "catalogues/sky/gsc_records.h"
#include "catalogues/sky/gsc_regions.h"
#include "catalogues/sky/region_cache.h"

struct ChartInfo;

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

// Closes the index, zone, lmp and Tycho files and frees the region cache:
// the loaders' state as at start-up (tests, shutdown).
void close_region_files();

// ---------------------------------------------------------------- GSC regions

// What the GSC layer asks load_gsc_region for.  The first six words are laid
// out as a sky tile rectangle (catalogues/sky/sky_tiles.h).
struct GscRegionDesc {
  int32_t ra_low, ra_high, dec_low, dec_high;  // the small region's box
  int32_t band;
  int32_t region;       // small region number
  uint32_t star_count;  // out: the highest star number
  uint32_t unused;
  GscStar* block1;   // out: stars 1..9999 at index number - 1
  GscStar* block2;   // out: stars from 10000 at index number - 10000
  int32_t has_data;  // cleared when the region's data is missing
};

// A descriptor of small region n with its box, band and number filled.
GscRegionDesc gsc_region_desc(int n);

// 0 with the count and the blocks filled (from the cache or the zone file);
// -1 when the region number is outside 1..9537, the region has no data, is
// damaged, cannot be held in memory or the abort callback stopped its
// decoding.
int load_gsc_region(ChartInfo* chart, GscRegionDesc* desc);

// The entries of star s of small region n, copied one after another into
// out (room for max_entries); the count.  s = GSC_LIST_ALL lists the
// region's entries into the list-pass file instead and returns 0.  0 when
// the region has no data or is damaged; -1 for n outside 1..9537.
constexpr uint32_t GSC_LIST_ALL = 0xFFFFFFFFu;
int find_gsc_entries(ChartInfo* chart, int n, uint32_t s, GscEntry* out, int max_entries);

// One line of the list-pass file for the entry, when it lies on the chart.
void list_gsc_entry(ChartInfo* chart, int region, const GscEntry* entry);

// ---------------------------------------------------------------- variable-star, object and Tycho pieces

constexpr int LMP_VARIABLE = 5;  // "variable\variable.lmp"
constexpr int LMP_SM_VAR = 6;    // "variable\sm_var.lmp"

// The object bytes of tile t (behind its u16 count), with the object count,
// or null; a null count pointer closes the open lmp file.  Tiles are
// 0..414 of variable.lmp and 0..3584 of sm_var.lmp (the keys of the
// region cache).
uint8_t* load_lmp_region(int kind, int t, uint32_t* count);
// The same with the number of object bytes behind the count in *bytes (0
// when there are none), by which the layer checks the tile's parts.
uint8_t* load_lmp_region(int kind, int t, uint32_t* count, uint32_t* bytes);

// The Tycho/Hipparcos file of kind 0 ("hipp\lg_tycho.lmp") or 1
// ("hipp\sm_tycho.lmp"), opened when it is not the open one; -1 closes it.
// Inside a TychoFilePass a kind that could not be opened is not looked
// for again.
std::FILE* open_tycho_file(int kind);

// One pass of a layer over many regions holds one of these while it draws:
// a Tycho/Hipparcos file that is missing is then looked for once in the
// pass rather than once for each region (each search walks the working
// folder and every data folder).  A pass that begins looks again for what
// an earlier one did not find; outside a pass every open looks.
class TychoFilePass {
 public:
  TychoFilePass();
  ~TychoFilePass();
  TychoFilePass(const TychoFilePass&) = delete;
  TychoFilePass& operator=(const TychoFilePass&) = delete;
};

// The bytes of a piece of level 0..4 (small region, large region or tile
// number) with their count, or null; a null count pointer closes the Tycho
// file.
uint8_t* load_tycho_region(int level, int number, uint32_t* bytes);

// Small region n's bytes inside the loaded blocks of its large region, or
// null (bytes 0).
uint8_t* load_tycho_small_region(int n, uint32_t* bytes);
