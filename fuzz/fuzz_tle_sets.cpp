// Element files: every set read from the input is converted, initialised
// and propagated at its epoch, a day on, ten days either side and far off;
// results are finite or refused with zeros.  The span is short: the deep-
// space integrator steps half a day at a time, and years of steps would
// spend the run in the propagator instead of the reader.
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "ephix/epochs.h"
#include "fuzz/fuzz_support.h"
#include "solar/satellites/sgp4_propagator.h"
#include "solar/satellites/two_line_elements.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::write_file("elements.tle", data, size);
  std::FILE* fp = std::fopen("elements.tle", "rb");
  if (!fp) return 0;
  TleText text{};
  TleElements e;
  int sets = 0;
  while (read_tle_set(fp, &text, &e) == 0 && sets++ < 1000) {
    if (text.name[15] != '\0' || text.line1[69] != '\0') fuzzing::fail("name or line 1 too long");
    Sgp4State state;
    sgp4_init(&state, &e);
    for (double t : {0.0, epochs::MINUTES_PER_DAY, -10.0 * epochs::MINUTES_PER_DAY, 10.0 * epochs::MINUTES_PER_DAY, 1e300}) {
      double out[6];
      const int result = sgp4_propagate_minutes(&state, t, out);
      for (double v : out) {
        if (result == 0 && !std::isfinite(v)) fuzzing::fail("non-finite result reported as success");
        if (result != 0 && v != 0.0) fuzzing::fail("refusal without zeros");
      }
    }
  }
  std::fclose(fp);
  return 0;
}
