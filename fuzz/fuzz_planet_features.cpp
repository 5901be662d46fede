// Feature files of a planet's disc: Mars placed large in front of a chart,
// its feature file drawn (on a recording context), listed in both list
// forms and hit-tested.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/chart/chart.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/pipeline/layer_driver.h"
#include "engine/services/moving_bodies.h"
#include "engine/sky/projection.h"
#include "ephix/angles.h"
#include "fuzz/fuzz_support.h"
#include "platform/drawing/recording_context.h"
#include "solar/planets/body_drawing.h"
#include "solar/positions/body_positions.h"

namespace {

constexpr int kMars = 4;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  allocate_body_table();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::write_file("planet04.gaz", data, size);
  const int h = init_chart();
  if (h < 0) fuzzing::fail("init_chart failed");
  ChartInfo* chart = CHART_TABLE[h];
  set_chart_pixel_size(h, 200, 200);
  // Mars 0.5 AU away towards RA 1 rad, lit from behind the observer.
  BodyRecord& mars = body_table[kMars];
  // The body table outlives an input, so the record is cleared first; this also leaves the z
  // components of both vectors at zero.
  std::memset(&mars, 0, sizeof mars);
  // The factors are cos 1 and sin 1, so the vector has length 0.5 and agrees with the distance set
  // below.
  mars.relative[0] = 0.5 * 0.5403023058681398;
  mars.relative[1] = 0.5 * 0.8414709848078965;
  mars.distance = 0.5;
  // Three times 0.5 gives a length of 1.5, matching r, and puts Sun, observer and Mars on one line
  // with the observer 1 AU out.
  for (int k = 0; k < 3; ++k) mars.position[k] = 3.0 * mars.relative[k];
  mars.r = 1.5;
  mars.computed_jd = 2460691.5;
  mars.ra = angles::TWO_PI - 1.0;
  mars.in_view = 1;
  chart->projection.centre_ra = mars.ra;
  chart->projection.centre_dec = 0.0;
  // Radius over distance is the disc's angular radius in radians, so this scale makes it 80
  // pixels, the same value as disc_radius below.
  chart->projection.scale = 80.0 / (BODY_RADIUS_M[kMars] / (0.5 * METRES_PER_AU));
  init_projection(&chart->projection);
  set_view_vectors(chart);
  mars.disc_x = 100.0;
  mars.disc_y = 100.0;
  mars.disc_radius = 80.0;
  chart->planet_contrast_value = 1.0e4;
  chart->planet_values = {10.0, 10.0};

  platform::RecordingContext dc;
  chart->device->dc = &dc;
  PLANET_MAP_OPTIONS[kMars] = PLANET_MAP_FEATURE_SYMBOLS | PLANET_MAP_FEATURE_NAMES | PLANET_MAP_GRID;
  draw_planet_features(chart, body_table, kMars);
  // The recording context is a local, so the chart must drop its pointer before this function
  // returns; the list and hit-test passes run without it.
  chart->device->dc = nullptr;

  chart->identify_pass = 1;
  for (int kind : {-1, -2}) {
    chart->list_file = std::fopen("list.txt", "w");
    chart->list_mag_limit = kind;
    draw_planet_features(chart, body_table, kMars);
    std::fclose(chart->list_file);
    // Cleared so that the hit test below does not write to a closed file.
    chart->list_file = nullptr;
  }
  chart->found.click_x = 100;
  chart->found.click_y = 100;
  chart->best_distance = 1e9;
  PLANET_MAP_OPTIONS[kMars] = PLANET_MAP_FEATURE_SYMBOLS;
  draw_planet_features(chart, body_table, kMars);
  if (chart->found.type == FOUND_SURFACE_FEATURE && chart->found.number != kMars) fuzzing::fail("feature of another body");
  chart->identify_pass = 0;
  free_chart(h);
  return 0;
}
