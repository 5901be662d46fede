#include "engine/device_colours.h"

int map_ps_char(int c) {
  // TODO: not yet built
  return c;
}
