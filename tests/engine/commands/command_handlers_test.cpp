// The families' handler tables: the look-up of an id in its rows, and the
// compile-time families that check each table against the command table.
#include "engine/commands/command_table.h"

#include <gtest/gtest.h>

namespace {

int run_first(int) { return 1; }
int run_range(int) { return 2; }
int run_shadowed(int) { return 3; }

using Handler = int (*)(int);

constexpr CommandHandler<Handler> kRows[] = {
    {CMD_MARGINS, run_first},
    {CMD_FOCUS_FIRST, CMD_FOCUS_LAST, run_range},
    // The rows are searched in order: this row never wins.
    {CMD_FOCUS_FIRST + 2, run_shadowed},
};

TEST(CommandHandlers, AnIdFindsTheFirstRowThatHoldsItAndAnUnknownIdNone) {
  struct Case {
    int id;
    Handler expected;
  };
  const Case cases[] = {
      {CMD_MARGINS, run_first},
      {CMD_FOCUS_FIRST, run_range},
      {CMD_FOCUS_FIRST + 2, run_range},
      {CMD_FOCUS_LAST, run_range},
      {CMD_FOCUS_FIRST - 1, nullptr},
      {CMD_FOCUS_LAST + 1, nullptr},
      {0, nullptr},
      {-1, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(find_command_handler(kRows, c.id), c.expected) << c.id;
}

// The compile-time families are those of the command table's rows, at
// every id of every row and at the ids between the rows.
TEST(CommandHandlers, TheCompileTimeFamiliesAreThoseOfTheTable) {
  int unlisted = 0;
  for (int id = -1; id <= COMMAND_TABLE[COMMAND_TABLE_SIZE - 1].last + 1; ++id) {
    const CommandKind kind = command_kind(id);
    const CommandRow* row = command_row(id);
    ASSERT_EQ(kind.listed, row != nullptr) << id;
    if (!row) {
      ++unlisted;
      continue;
    }
    EXPECT_EQ(kind.view, row->view) << id;
    EXPECT_EQ(kind.executor, row->executor) << id;
  }
  EXPECT_GT(unlisted, 0);
}

TEST(CommandHandlers, ATableHoldsOnlyTheCommandsOfItsFamily) {
  constexpr CommandHandler<Handler> scope[] = {{CMD_FOCUS_FIRST, CMD_FOCUS_LAST, run_range}};
  static_assert(handlers_of_view_family(scope, FAMILY_SCOPE));
  static_assert(!handlers_of_view_family(scope, FAMILY_FILES));
  // One id past the range is no telescope command; an id no row holds is
  // of no family; a range given back to front holds nothing.
  constexpr CommandHandler<Handler> past[] = {{CMD_FOCUS_FIRST, CMD_FOCUS_LAST + 1, run_range}};
  static_assert(!handlers_of_view_family(past, FAMILY_SCOPE));
  constexpr CommandHandler<Handler> unknown[] = {{0, run_first}};
  static_assert(!handlers_of_view_family(unknown, FAMILY_NONE));
  constexpr CommandHandler<Handler> reversed[] = {{CMD_FOCUS_LAST, CMD_FOCUS_FIRST, run_range}};
  static_assert(!handlers_of_view_family(reversed, FAMILY_SCOPE));
  constexpr CommandHandler<Handler> images[] = {{CMD_IMAGE_LIST_ENTRY, run_first},
                                                {CMD_DISPLAY_RANGE_FIRST, CMD_DISPLAY_RANGE_LAST, run_range}};
  static_assert(handlers_of_executor_family(images, ACTION_CATALOGUE));
  static_assert(!handlers_of_executor_family(images, ACTION_DISPLAY));
  SUCCEED();
}

}  // namespace
