// The comet layer's reading of its element file: the input is the comet
// element file "asteroid\cometg.dat", from which the selection of the
// chart's year "now_comt.dat" is made; its lines are parsed, placed and
// drawn on a chart of the whole sky, found in an identify pass and listed,
// for two dates.  The same bytes as the user's element file "comets.dat"
// are listed for the pick list of its comets.
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "engine/files/data_files.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/sky_chart.h"
#include "solar/minor_bodies/comet_elements.h"
#include "solar/positions/body_services.h"

namespace {

CHART_INFO* chart = nullptr;

void draw_passes(double jd) {
  chart->jd = jd;
  compute_all_bodies(chart, jd);
  fuzzing::run_layer_passes(chart, 100, 100, 200, [jd](int pass) { (void)draw_comets(chart, jd, pass == 2 ? 2 : 0); });
  (void)draw_comets(chart, jd, -1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::filesystem::create_directories(fuzzing::enter_memory_work_folder() + "/asteroid");
  chart = fuzzing::sky_chart(CLASS_COMETS);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::write_file("asteroid/cometg.dat", data, size);
  std::remove("now_comt.dat");
  for (double jd : {2451545.0, 2460000.5}) draw_passes(jd);
  fuzzing::write_file("comets.dat", data, size);
  const int listed = list_element_file_comets(chart);
  if (listed < 0 || listed > 9999) fuzzing::fail("a count of listed comets out of its bounds");
  return 0;
}
