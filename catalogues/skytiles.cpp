#include "catalogues/skytiles.h"

int draw_image_tiles(CHART_INFO* /*chart*/, const PACKED_RA_DEC* /*lo*/, const PACKED_RA_DEC* /*hi*/) {
  // TODO: not yet built
  return 0;
}

void set_star_label_flags(CHART_INFO* /*chart*/) {
  // TODO: not yet built
}
