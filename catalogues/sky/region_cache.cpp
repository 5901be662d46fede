#include "catalogues/sky/region_cache.h"

#include <cstring>
#include <vector>

#include "engine/runtime/heap.h"

RegionCache* region_cache_table = nullptr;

namespace {

bool slot_occupied(const RegionCache& s) { return s.block1 || s.block_table; }

// Where the piece of each slot came from and the bytes its blocks hold,
// beside the table (whose slots keep their specified layout) and moved
// with its slots.
struct SlotOrigin {
  RegionSource source = 0;
  uint32_t bytes = 0;
};
SlotOrigin slot_origins[REGION_CACHE_SLOTS];

// The pieces pushed out of the table for room, in no order, each with the
// number of its keeping (the lowest is the oldest), and where each key's
// piece is among them (-1: none).  Nothing is allocated once they have
// grown to the field's pieces.
struct KeptPiece {
  RegionCache piece;
  SlotOrigin origin;
  uint64_t kept_as = 0;
};
std::vector<KeptPiece> kept_pieces;
std::vector<int32_t> kept_at_key;
uint64_t keepings = 0;
uint32_t kept_bytes = 0;
// Keys above this are not kept (the loaders' keys are all below it).
constexpr int32_t kKeptKeyLimit = 1 << 16;

void empty_slot(RegionCache& s) {
  if (s.block1) MEM_FREE(s.block1);
  if (s.block2) MEM_FREE(s.block2);
  if (s.block_table) {
    for (uint32_t i = 0; i < s.piece_count; ++i) {
      if (s.block_table[i]) MEM_FREE(s.block_table[i]);
    }
    MEM_FREE(s.block_table);
  }
  if (s.offsets) MEM_FREE(s.offsets);
  s = RegionCache{};
}

void empty_slot_at(int i) {
  empty_slot(region_cache_table[i]);
  slot_origins[i] = SlotOrigin{};
}

int32_t kept_place(int32_t key) {
  return key >= 0 && size_t(key) < kept_at_key.size() ? kept_at_key[size_t(key)] : -1;
}

// The kept piece at place i leaves the kept pieces (its blocks are not
// freed); the last takes its place.
void remove_kept(int32_t i) {
  KeptPiece& gone = kept_pieces[size_t(i)];
  kept_bytes -= gone.origin.bytes;
  kept_at_key[size_t(gone.piece.key)] = -1;
  if (size_t(i) + 1 != kept_pieces.size()) {
    gone = kept_pieces.back();
    kept_at_key[size_t(gone.piece.key)] = i;
  }
  kept_pieces.pop_back();
}

void drop_kept(int32_t i) {
  RegionCache piece = kept_pieces[size_t(i)].piece;
  remove_kept(i);
  empty_slot(piece);
}

void drop_oldest_kept() {
  int32_t oldest = 0;
  for (size_t i = 1; i < kept_pieces.size(); ++i) {
    if (kept_pieces[i].kept_as < kept_pieces[size_t(oldest)].kept_as) oldest = int32_t(i);
  }
  drop_kept(oldest);
}

// Every kept piece freed, and the room they took.
bool drop_all_kept() {
  const bool any = !kept_pieces.empty();
  while (!kept_pieces.empty()) drop_kept(int32_t(kept_pieces.size() - 1));
  std::vector<KeptPiece>().swap(kept_pieces);
  std::vector<int32_t>().swap(kept_at_key);
  return any;
}

// Slot i's piece into the kept pieces (a piece without a source is freed),
// the oldest dropped while they hold more than their bound.
void keep_slot(int i) {
  RegionCache& s = region_cache_table[i];
  const SlotOrigin origin = slot_origins[i];
  if (origin.source == 0 || origin.bytes > REGION_KEPT_BYTES || s.key < 0 || s.key >= kKeptKeyLimit) {
    empty_slot_at(i);
    return;
  }
  if (const int32_t same = kept_place(s.key); same >= 0) drop_kept(same);
  if (kept_at_key.size() <= size_t(s.key)) kept_at_key.resize(size_t(s.key) + 1, -1);
  kept_at_key[size_t(s.key)] = int32_t(kept_pieces.size());
  kept_pieces.push_back({s, origin, ++keepings});
  kept_bytes += origin.bytes;
  s = RegionCache{};
  slot_origins[i] = SlotOrigin{};
  while (kept_bytes > REGION_KEPT_BYTES) drop_oldest_kept();
}

// The kept piece of the key into *out when it came from the source (it
// then leaves the kept pieces); a piece of another source is dropped.
bool take_kept(int32_t key, RegionSource source, KeptPiece* out) {
  const int32_t i = kept_place(key);
  if (i < 0) return false;
  if (kept_pieces[size_t(i)].origin.source != source) {
    drop_kept(i);
    return false;
  }
  *out = kept_pieces[size_t(i)];
  remove_kept(i);
  return true;
}

// The cascade may drop the table only when no slot below the release floor
// still holds data that a layer is using; it then has nothing of ours to
// drop at all, and goes on to the next cache.  The kept pieces are no
// layer's: they count as data above any floor, and the cascade finds them
// behind the last slot, so that they are the first thing it drops.
bool hook_table_exists() {
  if (!region_cache_table) return false;
  bool protected_data = false, free_data = !kept_pieces.empty();
  for (int i = 0; i < REGION_CACHE_SLOTS; ++i) {
    if (!slot_occupied(region_cache_table[i])) continue;
    (i < region_cache_release_floor ? protected_data : free_data) = true;
  }
  return free_data || !protected_data;
}
bool hook_slot_holds_data(int slot) {
  if (!region_cache_table || slot < 0 || slot >= REGION_CACHE_SLOTS) return false;
  return slot_occupied(region_cache_table[slot]) || (slot == REGION_CACHE_SLOTS - 1 && !kept_pieces.empty());
}
void hook_free_slot(int slot) {
  if (!region_cache_table || slot < 0 || slot >= REGION_CACHE_SLOTS) return;
  if (slot == REGION_CACHE_SLOTS - 1 && drop_all_kept()) return;
  empty_slot_at(slot);
}
void hook_free_table() { free_region_cache(); }

const RegionCacheHooks CACHE_HOOKS = {REGION_CACHE_SLOTS, hook_table_exists, hook_slot_holds_data, hook_free_slot,
                                      hook_free_table};

void ensure_table() {
  if (region_cache_table) return;
  static_assert(sizeof(RegionCache) * REGION_CACHE_SLOTS == 2400, "50 slots of 48 bytes");
  region_cache_table = static_cast<RegionCache*>(MUST_CALLOC(sizeof(RegionCache) * REGION_CACHE_SLOTS));
  register_region_cache(&CACHE_HOOKS);
}

}  // namespace

// Slot 0 is empty either way, since the loader's blocks were not yet in it.
RegionCache& fill_slot0(RegionSource source, uint32_t bytes) {
  ensure_table();
  empty_slot_at(0);
  slot_origins[0] = {source, bytes};
  return region_cache_table[0];
}

int region_cache_lookup(int32_t key, RegionSource source) {
  ensure_table();
  RegionCache* t = region_cache_table;
  for (int i = 0; i < REGION_CACHE_SLOTS; ++i) {
    if (t[i].key != key || !slot_occupied(t[i])) continue;
    if (slot_origins[i].source != source) {
      // Read from a file that has since changed, or from another file.
      empty_slot_at(i);
      continue;
    }
    const RegionCache hit = t[i];
    const SlotOrigin origin = slot_origins[i];
    std::memmove(t + 1, t, sizeof(RegionCache) * size_t(i));
    std::memmove(slot_origins + 1, slot_origins, sizeof(SlotOrigin) * size_t(i));
    t[0] = hit;
    slot_origins[0] = origin;
    return 0;
  }
  KeptPiece kept{};
  const bool from_kept = take_kept(key, source, &kept);
  // The oldest piece goes, as the cascade with no floor would free it;
  // pushed out for room, a piece with a source is kept beside the table.
  if (slot_occupied(t[REGION_CACHE_SLOTS - 1])) keep_slot(REGION_CACHE_SLOTS - 1);
  std::memmove(t + 1, t, sizeof(RegionCache) * (REGION_CACHE_SLOTS - 1));
  std::memmove(slot_origins + 1, slot_origins, sizeof(SlotOrigin) * (REGION_CACHE_SLOTS - 1));
  t[0] = from_kept ? kept.piece : RegionCache{};
  slot_origins[0] = from_kept ? kept.origin : SlotOrigin{};
  return from_kept ? 0 : -1;
}

void free_region_cache() {
  drop_all_kept();
  if (!region_cache_table) return;
  for (int i = 0; i < REGION_CACHE_SLOTS; ++i) empty_slot_at(i);
  MEM_FREE(region_cache_table);
  region_cache_table = nullptr;
}

uint32_t region_cache_kept_pieces() { return uint32_t(kept_pieces.size()); }
uint32_t region_cache_kept_bytes() { return kept_bytes; }
