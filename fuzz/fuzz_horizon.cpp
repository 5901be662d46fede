// The horizon-file interpreter: the input is both the landscape file and
// its objects file of an observer on the Earth, and those of an observer on
// Jupiter ("text\horizo05.dat", "text\object05.dat").  It is asked whether
// a few directions lie behind the landscape, for both observers, and the
// landscape is drawn (on no drawing context) over a chart of the horizon.
// The files as loaded whole for each body are the input's text.
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/chart/chart.h"
#include "engine/grids/grid_markings.h"
#include "engine/grids/landscape.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/files/data_files.h"
#include "engine/runtime/heap.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  set_data_dir_list(fuzzing::source_data_folder());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const char* name : {"horizon.dat", "objects.dat", "horizo05.dat", "object05.dat"}) fuzzing::write_file(name, data, size);
  forget_horizon_files();
  const std::string input = fuzzing::text_of(data, size);
  for (int body : {3, 5}) {
    char* landscape = nullptr;
    char* objects = nullptr;
    load_horizon_files(body, &landscape, &objects);
    if (!landscape || !objects || input != landscape || input != objects)
      fuzzing::fail("the horizon files as loaded are not the files' texts");
    MEM_FREE(landscape);
    MEM_FREE(objects);
  }
  const int h = init_chart();
  if (h < 0) fuzzing::fail("init_chart failed");
  ChartInfo* chart = CHART_TABLE[h];
  chart->home_body = 3;
  chart->geocentric = 0;
  chart->site_latitude = 0.9;
  const double directions[3][2] = {{0.0, 0.01}, {3.0, 0.1}, {6.0, -0.2}};
  for (const auto& d : directions) is_behind_landscape(chart, d);
  chart->home_body = 5;
  for (const auto& d : directions) is_behind_landscape(chart, d);
  chart->home_body = 3;
  const std::string text = fuzzing::text_of(data, size);
  draw_landscape(chart, text.c_str(), text.c_str(), 0.0, horizon_altitude(chart), 1.0);
  fill_ground(chart, 0x204020);
  free_chart(h);
  return 0;
}
