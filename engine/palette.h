// The display palette, the planetary-theory buffer and the table of
// solar-system body records.
#pragma once

#include <cstdint>

struct BODY_RECORD;

// 93 colours 0x00BBGGRR by palette index.
constexpr int PALETTE_SIZE = 93;
extern uint32_t DISPLAY_PALETTE[PALETTE_SIZE];

// The 96 body records, allocated before the first chart is made and freed
// at engine shutdown; null while they do not exist.
extern BODY_RECORD* body_table;

// on != 0: loads the planetary-theory buffer; 0, or -1 when "vsop\vsop.bin"
// is found nowhere.  on = 0: frees it; 0.
int load_vsop(int on);
