// The cache of loaded catalogue pieces: 50 slots, most recently used
// first, holding GSC regions, variable-star and object tiles and
// Tycho/Hipparcos pieces (filled by catalogues/sky/region_loaders.h).  The
// cache is registered with the memory cascade (engine/runtime/heap.h), which may
// empty slots above the release floor, or drop the whole table, when memory
// runs short.
#pragma once

#include <cstdint>

constexpr int REGION_CACHE_SLOTS = 50;

// One slot of the cache: the piece's key and data.  Occupied when block1 or
// block_table is set.
struct RegionCache {
  int32_t band;           // GSC: band of the region
  int32_t key;            // see the REGION_KEY_ bases
  uint32_t count;         // GSC: last star number; lmp: object count; Tycho: byte count
  uint32_t piece_count;   // Tycho level 0: blocks in block_table; lmp: bytes of block1
  void* block1;           // GSC: GscStar of stars 1..9999; lmp and Tycho 1-4: the bytes
  void* block2;           // GSC: GscStar from star 10000 on
  uint8_t** block_table;  // Tycho level 0: blocks of whole small regions
  uint32_t* offsets;      // Tycho level 0: the m^2 + 1 offsets of the small regions
};

// Key bases: GSC small region n is n itself.
constexpr int32_t REGION_KEY_VARIABLE_LMP = 11000;  // + tile
constexpr int32_t REGION_KEY_SM_VAR_LMP = 11415;    // + tile
constexpr int32_t REGION_KEY_TYCHO = 15000;         // + large region (level 0) or offset-table index

// The slot table (null until the first lookup, and after the memory
// cascade freed it); slot 0 is the most recently used.
extern RegionCache* region_cache_table;

// What a piece was read from, as the loaders number the states of their
// files (catalogues/sky/region_loaders.h): a piece is served only to a
// lookup of the same source.  0 is a piece that is not kept beside the
// table (the GSC regions).
using RegionSource = uint32_t;

// 0: hit, the slot is now slot 0; -1: miss, slot 0 is empty and is to be
// filled by the caller.  A slot of the key read from another source is
// emptied.  Registers the cache with the memory cascade.
//
// A redraw takes more pieces than the 50 slots hold, in the same order each
// time, so each would be pushed out before it is asked for again and read
// anew on every redraw.  A piece of a nonzero source that is pushed out for
// room is therefore kept beside the table (up to REGION_KEPT_BYTES) and a
// lookup that misses in the table takes it back into slot 0 as a hit.  The
// memory cascade drops the kept pieces before it empties any slot.
int region_cache_lookup(int32_t key, RegionSource source = 0);
constexpr uint32_t REGION_KEPT_BYTES = 8u << 20;

// Empties every slot, drops the kept pieces and frees the table (engine
// shutdown, tests).
void free_region_cache();

// Slot 0, emptied, for a loader to fill after its allocations (which may
// have run the memory cascade): the table is made again when the cascade
// freed it.  The loader names the piece's source and the bytes its blocks
// hold.
RegionCache& fill_slot0(RegionSource source = 0, uint32_t bytes = 0);

// The pieces kept beside the table, and their bytes (tests).
uint32_t region_cache_kept_pieces();
uint32_t region_cache_kept_bytes();
