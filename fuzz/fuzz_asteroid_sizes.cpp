// The asteroid diameters of "asteroid/magetal.dat" that the close-approach
// finder reads for the shadow of an asteroid: records at and beyond the
// input's end.
#include <sys/stat.h>

#include <cmath>
#include <cstdint>

#include "engine/chart/layer_tables.h"
#include "fuzz/fuzz_support.h"
#include "solar/events/close_approaches.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  ::mkdir("asteroid", 0700);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::write_file("asteroid/magetal.dat", data, size);
  const long records = static_cast<long>(size / 74);
  for (long number : {-3L, 0L, 1L, 2L, records, records + 1, 1000000000L}) {
    const double radius = get_approach_body_radius(FOUND_ASTEROID, number);
    if (!(std::isfinite(radius) && radius >= 0.0)) fuzzing::fail("radius not a size");
  }
  return 0;
}
