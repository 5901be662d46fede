#include "catalogues/useroverlay.h"

#include <cmath>

#include "ephix/angles.h"

int draw_user_overlay(CHART_INFO* /*chart*/, const char* /*file*/) {
  // TODO: not yet built
  return 0;
}

int add_drawn_overlay_element(CHART_INFO* /*chart*/, const int16_t* /*points*/, const char* /*text*/) {
  // TODO: not yet built
  return 0;
}

int set_overlay_element_colour(CHART_INFO* /*chart*/, int /*code*/) {
  // TODO: not yet built
  return 0;
}

int32_t pack_angle24(double angle) {
  return int32_t(std::trunc(std::fmod(angle + angles::PI, angles::TWO_PI) * 16777216.0 / angles::TWO_PI));
}
