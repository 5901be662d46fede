// The command executor: a command id (the number of a menu item, hotkey,
// chart button, command-line option or link) and an optional text turned
// into a change of one chart.
//
// Results: 0 done, nothing to redraw; 1 done, the chart must be redrawn; a
// number above 1 is a language text that the caller shows; -1 a list
// command that did not apply (the caller treats it like 1).  An id that no
// command takes gives 0 and changes nothing.
//
// The executor handles the commands of the chart view (zoom, pan, centre,
// projection and orientation, the moving viewpoint) and of the chart time
// itself, and hands the other families on (engine/commands/command_families.h) through
// ACTION_HANDLERS.
#pragma once

#include <array>
#include <cstdint>

#include "engine/commands/command_table.h"

struct ChartInfo;

// Runs command id on the chart.  text is a writable, NUL-terminated buffer
// of at least 80 characters ("" when the caller has none); some commands
// rewrite it.  A text that a command needs as a number, a size or a date
// and that does not read as one gives a language text number and changes
// nothing.
int execute_action(ChartInfo* chart, int id, char* text);
// The decimal number at the start of a command text; 0 when there is none.
double text_decimal(const char* text);
// True for a null text or one of blanks only.
bool is_blank_text(const char* text);
// The size of the text buffer that execute_action may write.
constexpr int ACTION_TEXT_SIZE = 80;

// The time-step lengths of the faster and slower commands, seconds: 1 s to
// 40 Julian years.
constexpr std::array<int32_t, 28> STEP_TABLE = {
    1,       2,        5,        15,       30,        60,        120,       300,        900,     1800,
    3600,    7200,     14400,    43200,    86400,     172800,    432000,    864000,     1728000, 3456000,
    7776000, 15552000, 31536000, 63072000, 126230400, 252460800, 631152000, 1262304000,
};

// ---------------------------------------------------------------- families

// The executor family of an id, as its row of the command table gives it.
// 107 counts as a view command (a text beginning with 'm' makes it the
// errata line of the catalogue family).
ActionFamily action_family(int id);

// ---------------------------------------------------------------- hand-on points

// The functions the executor hands commands to, in one table so that tests
// can put recorders in their place.  The table starts as
// DEFAULT_ACTION_HANDLERS.
struct ActionHandlerTable {
  int (*observer)(ChartInfo* chart, int id, char* text);
  int (*display)(ChartInfo* chart, int id, char* text);
  int (*language)(ChartInfo* chart, int id, int letter);
  int (*catalogue)(ChartInfo* chart, int id, char* text);
  int (*errata)(ChartInfo* chart, const char* text);
  int (*find)(ChartInfo* chart, int32_t code, const char* text, double* out);
};

extern const ActionHandlerTable DEFAULT_ACTION_HANDLERS;
extern ActionHandlerTable ACTION_HANDLERS;

// ---------------------------------------------------------------- time steps

// The time step made faster (faster != 0) or slower, with its sign kept;
// days in and out.
double step_time_faster(double time_step, int faster);
