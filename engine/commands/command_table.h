// The command table: every command id of the program, named once, with the
// family that runs it and, where its menu item shows a state, the rule that
// reads that state from the chart.
//
// A command id is the number a menu item, toolbar button, hotkey, chart
// button, panel, link or outside program sends.  The window program's view
// takes an id first: a table of its dispatcher (find by number, pick from a
// list, toggle a flag) or one of its own command families; every id that
// none of them takes goes to the engine's command executor, which hands it
// to one of its families.  Some ids are run by both: the view asks the user
// (a dialog, a typed text, a letter) and the executor makes the change.
//
// Adding a command is adding its row to engine/commands/command_table.inc, which names
// it here and puts it into COMMAND_TABLE (engine/commands/command_table.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

struct ChartInfo;
struct MenuState;

// ---------------------------------------------------------------- families

// The command executor's families (engine/commands/command_executor.cpp hands each on).
enum ActionFamily : uint8_t {
  ACTION_UNKNOWN = 0,  // no command of the executor: result 0, nothing changes
  ACTION_VIEW,         // zoom, pan, centre, projection, orientation, viewpoint, time: the executor itself
  ACTION_OBSERVER,     // run_observer_command
  ACTION_DISPLAY,      // run_display_command
  ACTION_LANGUAGE,     // run_language_command
  ACTION_CATALOGUE,    // run_catalogue_command
};

// Who in the window program takes a command before the engine.  The view's
// dispatcher runs its tables first, then switches on the family: its six
// command families and its own cases; an id of FAMILY_NONE goes to the
// engine's executor.
enum CommandFamily : uint8_t {
  FAMILY_NONE = 0,
  FAMILY_FILES,           // files and output
  FAMILY_INFO,            // help pages, information texts and computed lists
  FAMILY_POSITION,        // position, time and observer
  FAMILY_DISPLAY,         // display settings and menus
  FAMILY_SCOPE,           // telescope and modem
  FAMILY_OVERLAY,         // overlays, marks and the CCD frame
  FAMILY_DISPATCH_TABLE,  // taken whole by a table of the view's dispatcher
  FAMILY_VIEW_CASE,       // the dispatcher's own cases: the drive letter and the redraw requests
  FAMILY_FRAME,           // the main frame and the application (new chart, print, exit, help)
};

// ---------------------------------------------------------------- rows

// A menu state rule: sets what the item shows (grey, ticked, a state word, a
// value) from the chart.  arg is the row's label argument, counted up by
// one for each id of a range row after its first.
using MenuStateRule = void (*)(ChartInfo* chart, int arg, MenuState& state);

struct CommandLabel {
  int text = 0;  // the language text the item's state is shown in; a range row's first
  MenuStateRule rule = nullptr;
  int arg = 0;
};

struct CommandRow {
  int first;  // a range row holds the ids first..last, whose id carries a value
  int last;
  CommandFamily view;
  ActionFamily executor;
  CommandLabel label;
};

// The table, in ascending order of ids, no two rows sharing an id.
extern const CommandRow COMMAND_TABLE[];
extern const size_t COMMAND_TABLE_SIZE;

// The families of a command id, known when the program is compiled (for
// the checks of the families' handler tables); listed is false for an id
// that no row holds.
struct CommandKind {
  bool listed = false;
  CommandFamily view = FAMILY_NONE;
  ActionFamily executor = ACTION_UNKNOWN;
};

constexpr CommandKind command_kind(int id) {
#define COMMAND(name, number, view, executor, ...) \
  if (id == (number)) return {true, view, executor};
#define COMMAND_RANGE(first_name, first, last_name, last, view, executor, ...) \
  if (id >= (first) && id <= (last)) return {true, view, executor};
#include "engine/commands/command_table.inc"
#undef COMMAND
#undef COMMAND_RANGE
  return {};
}

// The row of command id; null when no row holds it.
const CommandRow* command_row(int id);
// The row whose menu item shows its state in language text `text`; null
// when there is none.
const CommandRow* command_row_of_label(int text);

// ---------------------------------------------------------------- ids

// Every command's named constant, from its row.
#define COMMAND(name, id, ...) constexpr int name = id;
#define COMMAND_RANGE(first_name, first, last_name, last, ...) \
  constexpr int first_name = first;                            \
  constexpr int last_name = last;
#include "engine/commands/command_table.inc"
#undef COMMAND
#undef COMMAND_RANGE

constexpr int CMD_PROJECTION_FIRST = CMD_PROJECTION_PLATE_CARREE;  // projection type = id - first + 1
constexpr int CMD_PROJECTION_LAST = CMD_PROJECTION_TYPE_6;
constexpr int CMD_ZOOM_BY_NONE = 2275;  // zoom by id - CMD_ZOOM_BY_NONE levels

// ---------------------------------------------------------------- handler tables

// A command family's handlers as a table: one row an id, or a range of ids
// as a range row of this table holds them, each with the function that
// runs it.  The family looks its id up in its table and runs the row's
// handler; the first row that holds the id wins.
template <typename Handler>
struct CommandHandler {
  int first;
  int last;
  Handler handler;

  constexpr CommandHandler(int id, Handler run) : first(id), last(id), handler(run) {}
  constexpr CommandHandler(int first_id, int last_id, Handler run) : first(first_id), last(last_id), handler(run) {}
};

// The handler of command id in rows; a null handler when no row holds it.
template <typename Handler, size_t N>
constexpr Handler find_command_handler(const CommandHandler<Handler> (&rows)[N], int id) {
  for (const CommandHandler<Handler>& row : rows) {
    if (id >= row.first && id <= row.last) return row.handler;
  }
  return Handler{};
}

// True when every id of rows is a row of the command table whose families
// pass `test` (a predicate on a CommandKind); an empty range fails.
template <typename Handler, size_t N, typename Test>
constexpr bool every_handler_command(const CommandHandler<Handler> (&rows)[N], Test test) {
  for (const CommandHandler<Handler>& row : rows) {
    if (row.first > row.last) return false;
    for (int id = row.first; id <= row.last; ++id) {
      const CommandKind kind = command_kind(id);
      if (!kind.listed || !test(kind)) return false;
    }
  }
  return true;
}

// A family's table holds only its own commands: those the window
// program's view family `family` runs ...
template <typename Handler, size_t N>
constexpr bool handlers_of_view_family(const CommandHandler<Handler> (&rows)[N], CommandFamily family) {
  return every_handler_command(rows, [family](const CommandKind& kind) { return kind.view == family; });
}

// ... or those the command executor's family `family` runs.
template <typename Handler, size_t N>
constexpr bool handlers_of_executor_family(const CommandHandler<Handler> (&rows)[N], ActionFamily family) {
  return every_handler_command(rows, [family](const CommandKind& kind) { return kind.executor == family; });
}
