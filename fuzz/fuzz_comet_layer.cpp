// The comet layer's reading of its element file: the input is the comet
// element file "asteroid\cometg.dat", from which the selection of the
// chart's year "now_comt.dat" is made; its lines are parsed, placed and
// drawn on a chart of the whole sky, found in an identify pass and listed,
// for two dates.  The same bytes are the user's element file "comets.dat",
// whose comets join the selection (where the element file's selection does
// not have them already) and are listed for the pick list of its comets.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/files/data_files.h"
#include "engine/services/moving_bodies.h"
#include "ephix/epochs.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/sky_chart.h"
#include "solar/minor_bodies/comet_elements.h"
#include "solar/positions/body_services.h"

namespace {

ChartInfo* chart = nullptr;

// The two dates, and the body table as compute_all_bodies leaves it for
// each: the planets' places do not depend on the input, so they are
// computed once and put back before each date's passes.
constexpr double kDates[2] = {epochs::J2000_JD, 2460000.5};
BodyRecord bodies_at[2][BODY_COUNT];

void draw_passes(int date) {
  const double jd = kDates[date];
  chart->jd = jd;
  std::memcpy(body_table, bodies_at[date], sizeof bodies_at[date]);
  // The second date lists to a lower limit than it draws to, which takes a
  // selection of its own.
  const int list_limit = date == 0 ? 200 : 150;
  fuzzing::run_layer_passes(chart, 100, 100, list_limit,
                            [jd](int pass) { (void)draw_comets(chart, jd, pass == 2 ? 2 : 0); });
  (void)draw_comets(chart, jd, -1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::filesystem::create_directories(fuzzing::enter_memory_work_folder() + "/asteroid");
  chart = fuzzing::sky_chart(CLASS_COMETS);
  // The stars' limit no lower than the comets' class: the drawing of the
  // first date and its list take the same selection, made once for both.
  chart->star_mag_limit = 200;
  // The working copies the layer takes of the probe list (here one without
  // probes) and of the comet limits, which it would otherwise look for in
  // every folder at each selection it makes.
  fuzzing::write_file("probes.dat", "0\r\n");
  fuzzing::write_file("cometlim.bin", "");
  for (int date = 0; date < 2; ++date) {
    compute_all_bodies(chart, kDates[date]);
    std::memcpy(bodies_at[date], body_table, sizeof bodies_at[date]);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::write_file("asteroid/cometg.dat", data, size);
  // The user's element file holds the same bytes before the drawing, so
  // that nothing of the input before reaches this one's selection.
  fuzzing::write_file("comets.dat", data, size);
  std::remove("now_comt.dat");
  for (int date = 0; date < 2; ++date) draw_passes(date);
  const int listed = list_element_file_comets(chart);
  if (listed < 0 || listed > 9999) fuzzing::fail("a count of listed comets out of its bounds");
  return 0;
}
