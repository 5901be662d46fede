#include "catalogues/sky/region_cache.h"

#include <cstring>

#include "engine/runtime/heap.h"

REGION_CACHE* region_cache_table = nullptr;

namespace {

bool slot_occupied(const REGION_CACHE& s) { return s.block1 || s.block_table; }

void empty_slot(REGION_CACHE& s) {
  if (s.block1) MEM_FREE(s.block1);
  if (s.block2) MEM_FREE(s.block2);
  if (s.block_table) {
    for (uint32_t i = 0; i < s.piece_count; ++i) {
      if (s.block_table[i]) MEM_FREE(s.block_table[i]);
    }
    MEM_FREE(s.block_table);
  }
  if (s.offsets) MEM_FREE(s.offsets);
  s = REGION_CACHE{};
}

// The cascade may drop the table only when no slot below the release floor
// still holds data that a layer is using; it then has nothing of ours to
// drop at all, and goes on to the next cache.
bool hook_table_exists() {
  if (!region_cache_table) return false;
  bool protected_data = false, free_data = false;
  for (int i = 0; i < REGION_CACHE_SLOTS; ++i) {
    if (!slot_occupied(region_cache_table[i])) continue;
    (i < region_cache_release_floor ? protected_data : free_data) = true;
  }
  return free_data || !protected_data;
}
bool hook_slot_holds_data(int slot) {
  return region_cache_table && slot >= 0 && slot < REGION_CACHE_SLOTS && slot_occupied(region_cache_table[slot]);
}
void hook_free_slot(int slot) {
  if (region_cache_table && slot >= 0 && slot < REGION_CACHE_SLOTS) empty_slot(region_cache_table[slot]);
}
void hook_free_table() { free_region_cache(); }

const REGION_CACHE_HOOKS CACHE_HOOKS = {REGION_CACHE_SLOTS, hook_table_exists, hook_slot_holds_data, hook_free_slot,
                                        hook_free_table};

void ensure_table() {
  if (region_cache_table) return;
  static_assert(sizeof(REGION_CACHE) * REGION_CACHE_SLOTS == 2400, "50 slots of 48 bytes");
  region_cache_table = static_cast<REGION_CACHE*>(MUST_CALLOC(sizeof(REGION_CACHE) * REGION_CACHE_SLOTS));
  register_region_cache(&CACHE_HOOKS);
}

}  // namespace

// Slot 0 is empty either way, since the loader's blocks were not yet in it.
REGION_CACHE& fill_slot0() {
  ensure_table();
  empty_slot(region_cache_table[0]);
  return region_cache_table[0];
}

int region_cache_lookup(int32_t key) {
  ensure_table();
  REGION_CACHE* t = region_cache_table;
  for (int i = 0; i < REGION_CACHE_SLOTS; ++i) {
    if (t[i].key == key && slot_occupied(t[i])) {
      const REGION_CACHE hit = t[i];
      std::memmove(t + 1, t, sizeof(REGION_CACHE) * size_t(i));
      t[0] = hit;
      return 0;
    }
  }
  if (slot_occupied(t[REGION_CACHE_SLOTS - 1])) {
    // The oldest piece goes; the cascade frees it unless the floor is
    // above it, so it is freed here in any case.
    const int floor = region_cache_release_floor;
    region_cache_release_floor = 0;
    release_cache_memory();
    region_cache_release_floor = floor;
    t = region_cache_table;
    if (!t) {
      ensure_table();
      return -1;
    }
    if (slot_occupied(t[REGION_CACHE_SLOTS - 1])) empty_slot(t[REGION_CACHE_SLOTS - 1]);
  }
  std::memmove(t + 1, t, sizeof(REGION_CACHE) * (REGION_CACHE_SLOTS - 1));
  t[0] = REGION_CACHE{};
  return -1;
}

void free_region_cache() {
  if (!region_cache_table) return;
  for (int i = 0; i < REGION_CACHE_SLOTS; ++i) empty_slot(region_cache_table[i]);
  MEM_FREE(region_cache_table);
  region_cache_table = nullptr;
}
