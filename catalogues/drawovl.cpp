#include "catalogues/drawovl.h"

int draw_overlay(CHART_INFO* /*chart*/, const char* /*name*/) {
  // TODO: not yet built
  return -1;
}
