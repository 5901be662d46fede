#include "catalogues/drawovl.h"

int draw_overlay(CHART_INFO* /*chart*/, const char* /*name*/) {
  // TODO: not yet built
  return -1;
}

int constellation_of_position(double /*ra*/, double /*dec*/) {
  // TODO: not yet built
  return -1;
}
