// The files of the bodies' information texts.  The input's first byte picks
// the file the rest of it serves as: 0 the Jupiter satellite event file,
// listed for dates it points at and a few fixed ones, 1 to 6 an asteroid
// data file (discovery records, diameters, light curves, astorb records and
// their remark lines, the MPCORB file) while the text of one of asteroids 1
// to 3 (by the input's last byte) is written.  One file an input rather
// than all seven in turn: each text looks up every companion file, and
// seven texts an input held the run to a few hundred inputs a second.
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "catalogues/chart_layers.h"
#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/files/data_files.h"
#include "engine/text/remarks.h"
#include "ephix/epochs.h"
#include "fuzz/fuzz_support.h"
#include "platform/files/bytes.h"
#include "solar/minor_bodies/comet_elements.h"
#include "solar/remarks/body_remarks.h"

namespace {

const char* const kAsteroidFiles[] = {"asteroid/discover", "asteroid/diamalb.dat", "asteroid/lightcur.txt",
                                      "asteroid/astorb", "asteroid/ast_rem.dat", "mpcorb.dat"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Every input is written to a file and every remark looks its files up
  // in the folder: in memory, so that neither costs disk work.
  fuzzing::enter_memory_work_folder();
  ::mkdir("asteroid", 0700);
  ::mkdir("vsop", 0700);
  set_data_dir_list(fuzzing::source_data_folder());
  register_catalogue_layers();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  REMARKS_FILE = std::fopen("remarks.txt", "wb");
  auto chart = std::make_unique<ChartInfo>();
  chart->home_body = 3;

  constexpr size_t kRoles = 1 + sizeof kAsteroidFiles / sizeof kAsteroidFiles[0];
  const size_t role = size > 0 ? data[0] % kRoles : 0;
  if (size > 0) {
    ++data;
    --size;
  }
  if (role == 0) {
    fuzzing::write_file("vsop/ejevent.dat", data, size);
    double dates[4] = {epochs::J2000_JD, 2460400.5, -1e300, NAN};
    if (size >= 4) dates[2] = epochs::J2000_JD + get_i32le(data) / epochs::MINUTES_PER_DAY + 0.5;
    for (double jd : dates) {
      for (double days : {0.0, 7.0, 40.0}) {
        const int result = list_jupiter_moon_events(chart.get(), jd, days);
        if (result != 0) fuzzing::fail("event list with its file there");
      }
    }
  } else {
    const char* file = kAsteroidFiles[role - 1];
    numbered_asteroid_count = 3;
    current_orbit = OrbitElements{};
    current_orbit.kind = 1;
    current_orbit.abs_magnitude = 12.0;
    fuzzing::write_file(file, data, size);
    // The asteroid from the input (the third with an epoch of its own).
    const int n = 1 + (size > 0 ? data[size - 1] % 3 : 0);
    chart->found = FoundObject{};
    chart->found.type = FOUND_ASTEROID;
    chart->found.number = n;
    chart->asteroid_epoch = n == 3 ? 2459800 : 0;
    show_asteroid_remarks(chart.get());
    std::remove(file);
    numbered_asteroid_count = 0;
  }
  std::fclose(REMARKS_FILE);
  REMARKS_FILE = nullptr;
  return 0;
}
