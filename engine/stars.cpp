#include "engine/stars.h"

#include <cmath>

char fuzziness_setting[FUZZINESS_SETTING_SIZE] = "";

void pack_ra_dec(PACKED_RA_DEC* out, const double radec[2]) {
  out->ra = 36000000 - static_cast<int32_t>(std::trunc(radec[0] * PACKED_UNITS_PER_RADIAN));
  out->dec = static_cast<int32_t>(std::trunc(radec[1] * PACKED_UNITS_PER_RADIAN));
}

void draw_centre_marks(CHART_INFO* /*chart*/) {
  // TODO: not yet built
}

void set_selected_object(CHART_INFO* /*chart*/, int /*type*/, int /*number*/, const double /*radec*/[2]) {
  // TODO: not yet built
}
