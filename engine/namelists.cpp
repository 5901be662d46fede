#include "engine/namelists.h"

HOTKEY_ENTRY* hotkey_table = nullptr;
