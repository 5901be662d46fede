// The Earth map files: the input is the tiled coastline file "geo.dat" and
// also the flat outline "world.bin".  The coastlines of a few fields are
// drawn (on no drawing context) and hit-tested in each projection and
// tiling, and the flat map of zoom level 1 is drawn and hit-tested.
#include <cstdint>

#include "catalogues/earth/earth_map.h"
#include "engine/chart/chart.h"
#include "engine/pipeline/chart_record.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/pipeline/layer_driver.h"
#include "engine/drawing/packed_positions.h"
#include "engine/files/data_files.h"
#include "engine/files/settings.h"
#include "engine/sky/projection.h"
#include "fuzz/fuzz_support.h"

namespace {

// One chart for the whole run: making a chart reads the start-up files.
int chart_handle = -1;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Both map files are written for every input: in a folder in memory.
  fuzzing::enter_memory_work_folder();
  chart_handle = fuzzing::start_chart();
  set_setting("PICK_GEO", "1");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::write_file("geo.dat", data, size);
  fuzzing::write_file("world.bin", data, size);
  ChartInfo* chart = CHART_TABLE[chart_handle];
  set_chart_pixel_size(chart, 320, 240);
  chart->earth_map_mode = 1;
  chart->display_limits[2] = {0.0, 0.0};
  // One centre and one projection for each input, chosen by its size: every
  // pairing of them for each input would spend the run drawing.
  const double centres[3][2] = {{0.5, 0.3}, {3.0, 1.5}, {5.5, -1.2}};
  const int types[4] = {PROJECTION_STEREOGRAPHIC, PROJECTION_ORTHOGRAPHIC, PROJECTION_GNOMONIC,
                        PROJECTION_AZIMUTHAL_EQUIDISTANT};
  {
    const auto& centre = centres[(size / 4) % 3];
    chart->projection.centre_ra = centre[0];
    chart->projection.centre_dec = centre[1];
    for (const double scale : {150.0, 40000.0}) {
      chart->projection.scale = scale;
      {
        chart->projection.type = types[size % 4];
        init_projection(&chart->projection);
        set_view_vectors(chart);
        PackedRaDec lo, hi;
        pack_field_bounds(&chart->projection, &lo, &hi);
        for (int identify = 0; identify <= 1; ++identify) {
          chart->identify_pass = identify;
          chart->lower_bound = -1.0;
          chart->best_distance = 10000.0;
          chart->found = FoundObject{};
          chart->found.click_x = 160;
          chart->found.click_y = 120;
          for (int bands : {5, 10, 36}) {
            chart->zoom_step = 6;
            const int result = draw_geo_map(chart, &lo, &hi, bands);
            if (result != 0 && result != -1) fuzzing::fail("draw_geo_map gave no layer result");
            if (identify && chart->found.type == FOUND_EARTH_MAP_FEATURE &&
                (chart->found.aux[0] < 0 || chart->found.aux[0] >= GEO_TILE_ENTRIES))
              fuzzing::fail("a hit outside the tile entries");
          }
          chart->zoom_step = 1;
          if (draw_geo_map(chart, &lo, &hi, 5) != 0) fuzzing::fail("the flat map gave no layer result");
        }
      }
    }
  }
  chart->identify_pass = 0;
  return 0;
}
