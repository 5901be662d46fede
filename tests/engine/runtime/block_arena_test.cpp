#include "engine/runtime/block_arena.h"

#include <gtest/gtest.h>

#include "engine/runtime/heap.h"

namespace {

TEST(StackArena, FillsBlocksInOrderAndChainsNewOnes) {
  const uint32_t blocks = heap_block_count;
  StackBlock* chain = stack_block_new(100);
  auto* data = reinterpret_cast<char*>(chain) + sizeof(StackBlock);
  EXPECT_EQ(stack_alloc(chain, 30), data);
  EXPECT_EQ(stack_alloc(chain, 70), data + 30) << "no alignment between allocations";
  EXPECT_EQ(chain->used, 100u);
  EXPECT_EQ(chain->next, nullptr);

  // Larger than the first block: a block of exactly that size.
  void* big = stack_alloc(chain, 250);
  ASSERT_NE(chain->next, nullptr);
  EXPECT_EQ(chain->next->capacity, 250u);
  EXPECT_EQ(big, reinterpret_cast<char*>(chain->next) + sizeof(StackBlock));

  // The next small request needs room again: a block of the first capacity.
  stack_alloc(chain, 10);
  ASSERT_NE(chain->next->next, nullptr);
  EXPECT_EQ(chain->next->next->capacity, 100u);
  EXPECT_EQ(chain->next->next->used, 10u);
  stack_alloc(chain, 90);
  EXPECT_EQ(chain->next->next->next, nullptr) << "an exact fit stays in the block";

  EXPECT_EQ(heap_block_count, blocks + 3);
  stack_free_all(chain);
  EXPECT_EQ(heap_block_count, blocks);
  stack_free_all(nullptr);
}

}  // namespace
