// The Chebyshev pieces of "ps_1996.dat", opened and evaluated for each body
// at dates inside, at the ends of and outside the shipped span.
#include <cstdint>

#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::write_file("ps_1996.dat", data, size);
  double out[3];
  for (int body = 0; body <= 10; ++body) {
    for (double jd : {2341972.5, epochs::J2000_JD, 2561972.5, 1e9}) {
      ephix::Ps1996Series* s = ephix::ps1996_open("ps_1996.dat", jd, body);
      if (!s) continue;
      (void)ephix::ps1996_evaluate(jd, s, out, 0);
      (void)ephix::ps1996_evaluate(jd + 1500.0, s, out, 0);
      (void)ephix::ps1996_evaluate(-jd, s, out, 0);
      ephix::ps1996_free(s);
    }
  }
  return 0;
}
