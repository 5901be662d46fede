// The overlay files: the input is the boundary overlay "constbnd.ove".  It
// is loaded into the overlay cache (beside a second overlay that is the
// same bytes) and the constellation of a grid of positions is looked up;
// each answer must be a constellation, -41 or -1.
#include <cmath>
#include <cstdint>

#include "catalogues/sky/overlay_files.h"
#include "engine/files/data_files.h"
#include "ephix/angles.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The overlays are read from the working folder alone.
  set_data_dir_list(fuzzing::enter_work_folder());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  while (load_overlay(nullptr) == 1) {}
  fuzzing::write_file("constbnd.ove", data, size);
  fuzzing::write_file("other.ove", data, size);
  load_overlay("other");
  for (int dec = -90; dec <= 90; dec += 15) {
    for (int ra = 0; ra < 360; ra += 45) {
      const int c = constellation_of_position(ra * angles::RADIANS_PER_DEGREE, dec * angles::RADIANS_PER_DEGREE);
      if (c != -1 && c != -41 && (c < 0 || c > 87)) fuzzing::fail("not a constellation");
      if (size > 0 && c == -1) fuzzing::fail("a boundary overlay that is there was not had");
    }
  }
  if (overlay_cache[0].size != size) fuzzing::fail("the overlay was not read whole");
  return 0;
}
