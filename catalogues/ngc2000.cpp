#include "catalogues/ngc2000.h"

uint32_t blend_colour(uint32_t c0, uint32_t c1, int t) {
  if (t < 0) t = 0;
  if (t > 256) t = 256;
  uint32_t result = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    int a = static_cast<int>((c0 >> shift) & 0xFF);
    int b = static_cast<int>((c1 >> shift) & 0xFF);
    int mixed = (((b - a) * t) >> 8) + a;
    result |= static_cast<uint32_t>(mixed) << shift;
  }
  return result;
}

int draw_rngc_objects(CHART_INFO* /*chart*/) {
  // TODO: not yet built
  return -1;
}

int draw_nebula_outlines(CHART_INFO* /*chart*/) {
  // TODO: not yet built
  return -1;
}
