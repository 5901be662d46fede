// The horizon-file interpreter: the input is both the landscape file and
// its objects file of an observer on the Earth.  It is asked whether a few
// directions lie behind the landscape, and the landscape is drawn (on no
// drawing context) over a chart of the horizon.
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/chart.h"
#include "engine/datafile.h"
#include "engine/interfac.h"
#include "engine/landscape.h"
#include "engine/markings.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  set_data_dir_list(fuzzing::source_data_folder());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::write_file("horizon.dat", data, size);
  fuzzing::write_file("objects.dat", data, size);
  forget_horizon_files();
  const int h = InitChart();
  if (h < 0) fuzzing::fail("InitChart failed");
  CHART_INFO* chart = CHART_TABLE[h];
  chart->home_body = 3;
  chart->geocentric = 0;
  chart->site_latitude = 0.9;
  const double directions[3][2] = {{0.0, 0.01}, {3.0, 0.1}, {6.0, -0.2}};
  for (const auto& d : directions) is_behind_landscape(chart, d);
  const std::string text = fuzzing::text_of(data, size);
  draw_landscape(chart, text.c_str(), text.c_str(), 0.0, horizon_altitude(chart), 1.0);
  fill_ground(chart, 0x204020);
  FreeChart(h);
  return 0;
}
