#include "catalogues/drawvar.h"

uint8_t* var_type_table = nullptr;

int draw_lmp_objects(CHART_INFO* /*chart*/, const PACKED_RA_DEC* /*lo*/, const PACKED_RA_DEC* /*hi*/, int /*large*/) {
  // TODO: not yet built
  return -3;
}
