// The whole planetary series of "big_vsop.bin", read from the file for
// every planet.
#include <cstdint>
#include <cstdio>
#include <string>

#include "ephix/ephix.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Two names in turn: the library keeps the last file it read while its
  // name, size and change time stay the same, and a new input must be read.
  static unsigned long run = 0;
  std::string name = "big_vsop_" + std::to_string(run++ % 2) + ".bin";
  fuzzing::write_file(name, data, size);
  double out[3];
  for (int body = 0; body <= 9; ++body) (void)ephix::vsop87_full(name.c_str(), body, out, 0.25);
  (void)ephix::vsop87_full(name.c_str(), 3, out, -20.0);
  std::remove(name.c_str());
  return 0;
}
