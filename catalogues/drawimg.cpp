#include "catalogues/drawimg.h"

int touch_image_cache(int /*capacity*/, const char* /*name*/) {
  // TODO: not yet built
  return 0;
}

int draw_image_list(CHART_INFO* /*chart*/, const char* /*list_name*/, int /*use_chart_range*/) {
  // TODO: not yet built
  return -1;
}

int find_realsky_plate(char* /*record*/, const double* /*position*/, double* /*centre*/) {
  // TODO: not yet built
  return -1;
}
