/*
 * Serves requests by advancing a fill mark in the last block of a linked chain; header and data
 * share one allocation, so one free releases both.
 */
#include "engine/runtime/block_arena.h"

#include "engine/runtime/heap.h"

StackBlock* stack_block_new(uint32_t capacity) {
  auto* block = static_cast<StackBlock*>(MUST_CALLOC(static_cast<uint32_t>(sizeof(StackBlock)) + capacity));
  block->next = nullptr;
  block->capacity = capacity;
  block->used = 0;
  return block;
}

void* stack_alloc(StackBlock* chain, uint32_t bytes) {
  StackBlock* last = chain;
  while (last->next) last = last->next;
  if (last->capacity - last->used < bytes) {
    // Sized by the first block, not the last, so one oversized request does not enlarge the blocks
    // after it.
    last->next = stack_block_new(bytes > chain->capacity ? bytes : chain->capacity);
    last = last->next;
  }
  char* data = reinterpret_cast<char*>(last) + sizeof(StackBlock) + last->used;
  last->used += bytes;
  return data;
}

void stack_free_all(StackBlock* chain) {
  while (chain) {
    StackBlock* next = chain->next;
    MEM_FREE(chain);
    chain = next;
  }
}
