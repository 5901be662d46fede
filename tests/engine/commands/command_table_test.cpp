// The command table on its own: its rows and the look-up of an id.
#include "engine/commands/command_table.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandTable, RowsAscendAndNoTwoShareAnId) {
  ASSERT_GT(COMMAND_TABLE_SIZE, 0u);
  for (size_t i = 0; i < COMMAND_TABLE_SIZE; ++i) {
    const CommandRow& row = COMMAND_TABLE[i];
    EXPECT_LE(row.first, row.last) << "row " << i;
    if (i > 0) {
      // Strictly greater than the previous last id: ranges may touch but not overlap, or an id
      // would have two rows.
      EXPECT_GT(row.first, COMMAND_TABLE[i - 1].last) << "row " << i << " (id " << row.first << ")";
    }
    // Both ends and the middle must give this very row, compared by address; a one-id row tests
    // the same id three times.
    for (int id : {row.first, (row.first + row.last) / 2, row.last}) EXPECT_EQ(command_row(id), &row) << id;
    if (row.label.rule) {
      EXPECT_GT(row.label.text, 0) << "row of " << row.first;
    }
  }
  EXPECT_EQ(command_row(0), nullptr);
  EXPECT_EQ(command_row(2044), nullptr);
  EXPECT_EQ(command_row(65535), nullptr);
}

}  // namespace
