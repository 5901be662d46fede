// The Moon's event files: the input serves as the Moon eclipse file, the
// solar eclipse file and the lunations of the phase file, and the lists
// are written for dates the input itself points at and a few fixed ones.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/chart/chart.h"
#include "engine/text/remarks.h"
#include "ephix/epochs.h"
#include "fuzz/fuzz_support.h"
#include "platform/files/bytes.h"
#include "solar/events/moon_events.h"

namespace {

void check(int result, int lowest, const char* what) {
  if (result > 0 || result < lowest) fuzzing::fail(what);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  REMARKS_FILE = std::fopen("remarks.txt", "wb");
  auto chart = std::make_unique<ChartInfo>();

  fuzzing::write_file("luneclip.dat", data, size);
  double dates[4] = {epochs::J2000_JD, 2458849.5, -1e300, NAN};
  if (size >= 8) dates[2] = get_f64le(data) + 100.0;
  for (double jd : dates) {
    for (double years : {0.0, 1.5, 40.0}) check(list_moon_eclipses(chart.get(), jd, years, 0), -4, "Moon eclipses");
  }

  fuzzing::write_file("se.dat", data, size);
  for (double jd : {epochs::J2000_JD, 1e6, 3e6, static_cast<double>(NAN)}) check(list_solar_eclipses(jd, 2.0), -1, "solar eclipses");

  // The lunations from lunation 0 on: the input stands at their offset of
  // a sparse file.
  if (std::FILE* f = std::fopen("phases.dat", "wb")) {
    if (std::fseek(f, PHASES_ORIGIN, SEEK_SET) == 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  for (int k = 0; k < 4; ++k) {
    double out[12];
    const double jd = PHASES_EPOCH + SYNODIC_MONTH * (k + 1.0);
    if (read_moon_phases(jd, out) == 0) {
      for (double t : out)
        if (!std::isfinite(t)) fuzzing::fail("phase time not finite");
    }
    const double age = list_moon_phases(chart.get(), jd, 4);
    if (age != -1.0 && !(age >= 0.0 && age <= 30.0)) fuzzing::fail("Moon's age out of range");
  }
  std::fclose(REMARKS_FILE);
  REMARKS_FILE = nullptr;
  return 0;
}
