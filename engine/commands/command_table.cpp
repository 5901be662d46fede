// The command table.
#include "engine/commands/command_table.h"

#include <algorithm>
#include <iterator>

#include "engine/commands/menu_labels.h"
#include "engine/grids/grid_markings.h"

using namespace menu_rules;

namespace {

constexpr CommandRow command(int id, CommandFamily view, ActionFamily executor, CommandLabel label = {}) {
  return {id, id, view, executor, label};
}
constexpr CommandRow commands(int first, int last, CommandFamily view, ActionFamily executor,
                               CommandLabel label = {}) {
  return {first, last, view, executor, label};
}

}  // namespace

// The label texts of the rows are checked against the language file by the
// command table's test.
const CommandRow COMMAND_TABLE[] = {
#define COMMAND(name, id, view, executor, ...) command(name, view, executor __VA_OPT__(, ) __VA_ARGS__),
#define COMMAND_RANGE(first_name, first, last_name, last, view, executor, ...) \
  commands(first_name, last_name, view, executor __VA_OPT__(, ) __VA_ARGS__),
#include "engine/commands/command_table.inc"
#undef COMMAND
#undef COMMAND_RANGE
};
const size_t COMMAND_TABLE_SIZE = std::size(COMMAND_TABLE);

// The search finds the first row whose last id is not below id, then checks that this row also
// starts at or before id, so an id in a gap between two rows gives null. It relies on the table
// being in ascending order without overlaps.
const CommandRow* command_row(int id) {
  const CommandRow* end = COMMAND_TABLE + COMMAND_TABLE_SIZE;
  const CommandRow* row =
      std::lower_bound(COMMAND_TABLE, end, id, [](const CommandRow& r, int value) { return r.last < value; });
  return row != end && row->first <= id ? row : nullptr;
}

const CommandRow* command_row_of_label(int text) {
  for (const CommandRow& row : COMMAND_TABLE) {
    const CommandLabel& label = row.label;
    // A range row answers for as many consecutive texts as it has ids: ids 100..103 with text 500
    // would cover 500..503. Rows without a rule are passed over, and the first match wins.
    if (label.rule && text >= label.text && text <= label.text + (row.last - row.first)) return &row;
  }
  return nullptr;
}
