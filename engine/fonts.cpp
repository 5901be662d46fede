#include "engine/fonts.h"

uint8_t* load_bitmap_font(const char* /*name*/) {
  // TODO: not yet built
  return nullptr;
}
