#include "catalogues/describe.h"

void format_zoom_level_text(CHART_INFO* /*chart*/, char* text, double /*level*/) {
  // TODO: not yet built
  text[0] = '\0';
}
