#include "engine/fonts.h"

uint8_t* load_bitmap_font(const char* /*name*/) {
  // TODO: not yet built
  return nullptr;
}

void draw_text_colour(OUTPUT_DEVICE* /*dev*/, const char* /*text*/, int /*x*/, int /*y*/, int /*colour*/) {
  // TODO: not yet built
}

void set_text_background(OUTPUT_DEVICE* /*dev*/, int /*mode*/) {
  // TODO: not yet built
}
