// Name lists, line sorting and the hotkey table.
#pragma once

#include <cstdint>

struct HOTKEY_ENTRY {
  uint16_t key;      // key code; 0 ends the table
  uint16_t command;  // command id
};

// The process's hotkey table (from the checked heap), or null when none was
// loaded.  Freed and cleared at engine shutdown.
extern HOTKEY_ENTRY* hotkey_table;
