// A chained arena for short-lived bulk allocations (placed labels, the Earth
// map): blocks are filled in order, never freed one by one, and the whole
// chain goes at once.
#pragma once

#include <cstdint>

struct StackBlock {
  StackBlock* next;
  uint32_t capacity;  // data bytes behind this header
  uint32_t used;
};

// A new chain of one block.  Served by MUST_CALLOC, so it never fails.
StackBlock* stack_block_new(uint32_t capacity);
// `bytes` bytes inside the chain, unaligned; a new block of
// max(bytes, first block's capacity) is appended when the last one is full.
void* stack_alloc(StackBlock* chain, uint32_t bytes);
// Frees every block of the chain; null does nothing.
void stack_free_all(StackBlock* chain);
