// The place files: the input is the place list "geonames.dat" and also its
// corrections file, "country.nam", the station list "stations.txt" and the
// ZIP-code files "states.nam" and "zips2.txt" (bare names in the working
// folder, which open_data_file tries first).  Every look-up is run, and the
// places of the whole Earth are listed, hit-tested and labelled (on no
// drawing context).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "catalogues/earth/earth_map.h"
#include "catalogues/earth/places.h"
#include "engine/chart/chart.h"
#include "engine/pipeline/chart_record.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/chart/layer_tables.h"
#include "engine/drawing/packed_positions.h"
#include "engine/files/data_files.h"
#include "engine/sky/projection.h"
#include "fuzz/fuzz_support.h"

namespace {

int chart_handle = -1;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  chart_handle = fuzzing::start_chart();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const char* name : {"geonames.dat", "egeo_err.dat", "country.nam", "stations.txt", "states.nam", "zips2.txt"})
    fuzzing::write_file(name, data, size);
  const std::string text = fuzzing::text_of(data, size);
  const std::string probes[] = {"Paris", "Paris France", "Papua New Guinea", "10001", "000", "C51",
                                "NEW YORK NY", "Charleston West Virginia", text.substr(0, 60)};
  for (const std::string& probe : probes) {
    double lat = 0.0, lon = 0.0;
    const int found = lookup_site_by_name(probe.c_str(), &lat, &lon, 3);
    if (found != 1 && found != -1) fuzzing::fail("find_place_by_name gave another answer");
  }
  char line[100];
  const int station = find_observatory_line(text.substr(0, 3).c_str(), line, sizeof line);
  if (station == 0 && std::string(line).size() >= sizeof line) fuzzing::fail("station line too long");

  ChartInfo* chart = CHART_TABLE[chart_handle];
  set_chart_pixel_size(chart, 320, 240);
  chart->earth_map_mode = 1;
  chart->zoom_step = 6;
  chart->label_option = 9;
  chart->projection.type = PROJECTION_PLATE_CARREE;
  chart->projection.scale = 50.0;
  init_projection(&chart->projection);
  const PackedRaDec lo{-1, -9000001}, hi{PACKED_FULL_CIRCLE + 1, 9000001};
  std::FILE* list = std::tmpfile();
  for (int pass = 0; pass < 3; ++pass) {
    chart->identify_pass = pass > 0;
    chart->list_file = pass == 2 ? list : nullptr;
    chart->list_mag_limit = 0;
    chart->lower_bound = -1.0;
    chart->best_distance = 10000.0;
    chart->found = FoundObject{};
    chart->found.click_x = 160;
    chart->found.click_y = 120;
    const int result = draw_geo_names(chart, &lo, &hi);
    if (result != 0) fuzzing::fail("the place file that is there was not read");
    if (kept_place_labels() != 0) fuzzing::fail("places kept after the flush");
  }
  chart->list_file = nullptr;
  chart->identify_pass = 0;
  if (list) std::fclose(list);
  return 0;
}
