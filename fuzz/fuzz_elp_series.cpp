// The ELP/MPP02 lunar series of "elp82.dat", read and summed at a few dates.
#include <cmath>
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
  std::string name = "elp82_" + std::to_string(run++ % 2) + ".dat";
  fuzzing::write_file(name, data, size);
  double out[3];
  for (double T : {0.0, -0.75, 1.9}) {
    int status = ephix::elp_mpp02_moon(name.c_str(), T, 0, 0, out);
    if (status != 0 && (out[0] != 0.0 || out[1] != 0.0 || out[2] != 0.0)) fuzzing::fail("a failure left a vector");
  }
  std::remove(name.c_str());
  return 0;
}
