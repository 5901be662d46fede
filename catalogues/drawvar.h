// The variable-star and deep-sky object layer.
#pragma once

#include <cstdint>

// The 220-entry variable-star type table (from the checked heap), built on
// the first variable star drawn; null until then and after shutdown.
extern uint8_t* var_type_table;
