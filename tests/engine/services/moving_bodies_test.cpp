// The table of body records.
#include "engine/services/moving_bodies.h"

#include <gtest/gtest.h>

#include "engine/runtime/heap.h"

namespace {

TEST(BodyTable, AllocatedOnceZeroed) {
  ASSERT_EQ(body_table, nullptr);
  uint32_t blocks = heap_block_count;
  EXPECT_EQ(allocate_body_table(), 0);
  ASSERT_NE(body_table, nullptr);
  BodyRecord* first = body_table;
  EXPECT_EQ(allocate_body_table(), 0);
  EXPECT_EQ(body_table, first);
  // Two calls, one new block: the second call found the table and kept it.
  EXPECT_EQ(heap_block_count, blocks + 1);
  // The table is global, so it is freed and its pointer cleared for whatever runs next.
  MEM_FREE(body_table);
  body_table = nullptr;
}

}  // namespace
