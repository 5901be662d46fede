// The whole planetary series of "big_vsop.bin", read from the file for
// every planet.
#include <cstdint>

#include "ephix/ephix.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::write_file("big_vsop.bin", data, size);
  double out[3];
  for (int body = 0; body <= 9; ++body) (void)ephix::vsop87_full("big_vsop.bin", body, out, 0.25);
  (void)ephix::vsop87_full("big_vsop.bin", 3, out, -20.0);
  return 0;
}
