// Discs lit over their surface maps, and the surface features of a disc.
#include <cmath>

#include "engine/chart.h"
#include "engine/drawscr.h"
#include "solar/drawplanet.h"

void draw_body_texture(CHART_INFO* chart, BODY_RECORD* table, int body, const int32_t* g) {
  // TODO: not yet built
  // Without a surface map the disc is drawn in outline.
  if (body == BODY_SUN || !g) {
    const BODY_RECORD& sun = table[BODY_SUN];
    draw_circle(chart->device, static_cast<int>(std::trunc(sun.disc_x)), static_cast<int>(std::trunc(sun.disc_y)),
                static_cast<int>(std::trunc(std::fmin(sun.disc_radius, 1.0e6))));
    return;
  }
  draw_outline_disc(chart, table, body, g);
}

void draw_planet_features(CHART_INFO* /*chart*/, BODY_RECORD* /*table*/, int /*body*/) {
  // TODO: not yet built
}
