#include "engine/background.h"

void set_background_colour(CHART_INFO* /*chart*/) {
  // TODO: not yet built
}
