#include "catalogues/useroverlay.h"

int add_drawn_overlay_element(CHART_INFO* /*chart*/, const int16_t* /*points*/, const char* /*text*/) {
  // TODO: not yet built
  return 0;
}

int set_overlay_element_colour(CHART_INFO* /*chart*/, int /*code*/) {
  // TODO: not yet built
  return 0;
}
