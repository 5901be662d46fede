// The overlay drawing passes: the input is a user overlay "fuzz.uov" and
// also the overlay files "constlin", "constbnd" and "figure" (the three
// point layouts).  Each is drawn (on no drawing context) and tested in an
// identify pass over a chart; a picked user-overlay element is recoloured
// and deleted.  A user overlay whose reading stopped must still be there.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "catalogues/sky/overlay_files.h"
#include "catalogues/user/user_overlays.h"
#include "engine/chart/chart.h"
#include "engine/pipeline/chart_record.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/pipeline/layer_driver.h"
#include "engine/files/data_files.h"
#include "engine/sky/projection.h"
#include "fuzz/fuzz_support.h"

namespace {

// One chart for the whole run: making a chart reads the start-up files.
int chart_handle = -1;

bool exists(const char* name) {
  std::FILE* f = std::fopen(name, "rb");
  if (f) std::fclose(f);
  return f != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  chart_handle = fuzzing::start_chart();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  while (load_overlay(nullptr) == 1) {}
  for (const char* name : {"constlin.ove", "constbnd.ove", "figure.ove"}) fuzzing::write_file(name, data, size);
  ChartInfo* chart = CHART_TABLE[chart_handle];
  set_chart_pixel_size(chart, 320, 240);
  chart->projection.centre_ra = 1.0;
  chart->projection.centre_dec = 0.3;
  chart->projection.scale = 400.0;
  chart->star_mag_limit = 80;
  chart->mag_text = 60;
  for (int type : {PROJECTION_STEREOGRAPHIC, PROJECTION_ORTHOGRAPHIC, PROJECTION_GNOMONIC,
                   PROJECTION_AZIMUTHAL_EQUIDISTANT}) {
    chart->projection.type = type;
    init_projection(&chart->projection);
    set_view_vectors(chart);
    for (int identify = 0; identify <= 1; ++identify) {
      chart->identify_pass = identify;
      chart->lower_bound = -1.0;
      chart->best_distance = 10000.0;
      chart->found = FoundObject{};
      chart->found.click_x = 160;
      chart->found.click_y = 120;
      for (const char* name : {"constlin", "constbnd", "figure"}) {
        const int drawn = draw_overlay(chart, name);
        if (drawn < -1 || drawn > 1) fuzzing::fail("draw_overlay gave no drawing result");
      }
      fuzzing::write_file("fuzz.uov", data, size);
      const int result = draw_user_overlay(chart, "fuzz.uov");
      if (result != 0 && result != -1) fuzzing::fail("draw_user_overlay gave no drawing result");
      if (result == -1 && !exists("fuzz.uov")) fuzzing::fail("a user overlay not read whole was deleted");
      if (identify && chart->found.type == FOUND_USER_OVERLAY_ELEMENT && exists("fuzz.uov")) {
        set_overlay_element_colour(chart, 5);
        set_overlay_element_colour(chart, -1);
      }
    }
  }
  chart->identify_pass = 0;
  while (load_overlay(nullptr) == 1) {}
  return 0;
}
