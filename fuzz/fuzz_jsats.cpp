// The tabulated satellite files: the input is the file of satellite 718,
// read as a 32-bit table and (the same bytes) as a 16-bit one, for dates
// before, inside and after any table and for dates that are no number.  A
// position that is given must be finite.
#include <cmath>
#include <cstdint>
#include <limits>

#include "ephix/epochs.h"
#include "fuzz/fuzz_support.h"
#include "solar/positions/planet_satellite_tables.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::write_file("718.b32", data, size);
  fuzzing::write_file("718.b16", data, size);
  const double dates[] = {0.0,
                          epochs::J2000_JD,
                          2459000.5,
                          2461041.37,
                          1e12,
                          -1e300,
                          std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};
  for (int bits : {32, 16}) {
    for (double jd : dates) {
      double out[3] = {0.0, 0.0, 0.0};
      const int code = jsat_positions(718, jd, bits, out, "");
      if (code < -1 || code > 10) fuzzing::fail("not a result code");
      if ((code == 0 || code == 5) && !(std::isfinite(out[0]) && std::isfinite(out[1]) && std::isfinite(out[2])))
        fuzzing::fail("a position that is not finite");
      if (!std::isfinite(jd) && code == 0) fuzzing::fail("a date that is no number read as inside the table");
    }
  }
  return 0;
}
