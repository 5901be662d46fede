#include "engine/runtime/block_arena.h"

#include "engine/runtime/heap.h"

STACK_BLOCK* stack_block_new(uint32_t capacity) {
  auto* block = static_cast<STACK_BLOCK*>(MUST_CALLOC(static_cast<uint32_t>(sizeof(STACK_BLOCK)) + capacity));
  block->next = nullptr;
  block->capacity = capacity;
  block->used = 0;
  return block;
}

void* stack_alloc(STACK_BLOCK* chain, uint32_t bytes) {
  STACK_BLOCK* last = chain;
  while (last->next) last = last->next;
  if (last->capacity - last->used < bytes) {
    last->next = stack_block_new(bytes > chain->capacity ? bytes : chain->capacity);
    last = last->next;
  }
  char* data = reinterpret_cast<char*>(last) + sizeof(STACK_BLOCK) + last->used;
  last->used += bytes;
  return data;
}

void stack_free_all(STACK_BLOCK* chain) {
  while (chain) {
    STACK_BLOCK* next = chain->next;
    MEM_FREE(chain);
    chain = next;
  }
}
