// The table of UT1 - UTC: read from the bytes as the shipped table, as the
// IERS finals2000A and EOP C04 series, and through the engine's loader from
// the working folder's copy and from an Earth-orientation file there;
// whatever it takes stays within the bounds of its layout at every date.
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/sky/chart_time.h"
#include "ephix/ephix.h"
#include "fuzz/fuzz_support.h"

namespace {

void check_values() {
  const size_t days = ephix::ut1_table_days();
  if (days > static_cast<size_t>(ephix::UT1_TABLE_MAX_DAYS)) fuzzing::fail("too many days");
  for (double jd : {-1e12, 0.0, 2436204.5, 2441317.5, 2441317.75, 2453736.0, 2459912.5, 2488069.5, 2500000.0,
                    1e12, std::nan(""), HUGE_VAL}) {
    const double v = ephix::ut1_minus_utc(jd);
    // Within a day a value runs on by at most 0.01 s from one under a second.
    if (!std::isfinite(v) || std::fabs(v) > 1.011) fuzzing::fail("UT1 - UTC out of bounds");
    if (days == 0 && v != 0.0) fuzzing::fail("a value without a table");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int result = ephix::load_ut1_table(reinterpret_cast<const char*>(data), size);
  if (result != 0 && ephix::ut1_table_days() != 0) fuzzing::fail("a refused table left days");
  check_values();
  for (ephix::EopForm form : {ephix::EOP_FINALS, ephix::EOP_C04}) {
    const int taken = ephix::load_eop_table(reinterpret_cast<const char*>(data), size, form);
    if (taken != 0 && ephix::ut1_table_days() != 0) fuzzing::fail("a refused series left days");
    if (taken == 0 && ephix::ut1_table_last_mjd() > ephix::UT1_TABLE_LAST_MJD + ephix::UT1_TABLE_MAX_DAYS)
      fuzzing::fail("a last day out of bounds");
    check_values();
  }
  fuzzing::write_file("ut1_utc.dat", data, size);
  load_ut1_table();
  check_values();
  for (const char* name : {"finals2000A.all", "eopc04.1962-now"}) {
    fuzzing::write_file(name, data, size);
    load_ut1_table();
    check_values();
    std::remove(name);
  }
  ephix::clear_ut1_table();
  return 0;
}
