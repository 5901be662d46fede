#include "engine/palette.h"

uint32_t DISPLAY_PALETTE[PALETTE_SIZE] = {};
BODY_RECORD* body_table = nullptr;

int load_vsop(int on) {
  // TODO: not yet built
  return on ? -1 : 0;
}
