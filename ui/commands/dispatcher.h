// The command dispatcher's tables and the engine entries it calls.  Every
// command number ends in CZorva7View::ExecuteCommand, which runs the four
// tables (three below, the setting toggles in ui/window/dispatch_services.h),
// then its own cases, and hands every other number to the chart engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/commands/command_table.h"
#include "ui/window/dispatch_services.h"

// Commands compared with the low 16 bits of a command number; the stored
// values are signed, so -2 stands for 65534.
struct FindByNumberRow {
  int16_t command;  // negative ends the table
  int16_t catalogue;
  int16_t prompt;
};
struct ListPickRow {
  int16_t command;  // -1 ends the table
  int16_t catalogue;
  int16_t title;
  int16_t column;
  int16_t width;
};
struct AskFirstRow {
  int16_t command;  // -1 ends the table
  int16_t prompt;
};

constexpr int FIND_BY_NUMBER_ROWS = 31;
constexpr int LIST_PICK_ROWS = 15;
constexpr int ASK_FIRST_ROWS = 38;

// Each table with its ending row.
extern const FindByNumberRow FIND_BY_NUMBER_TABLE[FIND_BY_NUMBER_ROWS + 1];
extern const ListPickRow LIST_PICK_TABLE[LIST_PICK_ROWS + 1];
extern const char* const LIST_PICK_STEMS[LIST_PICK_ROWS];
extern const AskFirstRow ASK_FIRST_TABLE[ASK_FIRST_ROWS + 1];

// True when a table's 16-bit command stands for command number n.
inline bool command_matches(int16_t stored, int n) {
  return static_cast<uint16_t>(stored) == (static_cast<uint32_t>(n) & 0xFFFFu);
}

// The view family of command n, as its row of the command table gives it
// (engine/commands/command_table.h); FAMILY_NONE for an id without a row.
CommandFamily command_family(int n);

// True when command n, picked from a menu or the toolbar, reaches code that
// takes it: a command of the main frame or the application, a row of the
// four tables, a case of the switch, or a command of the engine's id map.
// Ids from 3000 on that the frame does not hand to the view are not.
bool command_is_routed(int n);

// execute_action hands the engine at most this many characters of a command's
// text; the dispatcher cuts a longer one to it.
constexpr size_t ENGINE_TEXT_LIMIT = 79;

// One run of a command: what the stages hand on to each other.
struct CommandRun {
  int n = 0;             // the command; 0 once a stage took it
  int32_t argument = 0;  // CommandArgument at entry
  std::string text;      // the text handed to the engine
  int redraw = 0;        // invalidate the view at the end
  int message = 0;       // a language text to show at the end
  std::string shown;     // a message text of its own to show at the end (when message is 0)
  std::string note;      // a line for the status bar at the end: what a setting now is, what was written
};
