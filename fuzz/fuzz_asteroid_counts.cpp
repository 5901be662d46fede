// The counts of the asteroid data: the first byte of the input chooses
// whether the rest is "asteroid\astnum" (its record and numbered counts as
// text) or, without it, "asteroid\astorb" (whose size gives the record
// count), read as a new chart's asteroid numbering reads them.
//
// The counts taken are within the layer's bounds, and the data edition
// they give is one of the three.
#include <cstdint>
#include <cstdio>

#include "engine/chart/chart.h"
#include "engine/files/data_files.h"
#include "engine/marks/asteroid_numbering.h"
#include "fuzz/fuzz_support.h"

namespace {

ChartInfo chart;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  set_data_dir_list(fuzzing::enter_work_folder());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool numbers = data[0] % 2 == 0;
  std::remove("astnum");
  std::remove("astorb");
  fuzzing::write_file(numbers ? "astnum" : "astorb", data + 1, size - 1);
  asteroid_record_count = 0;
  numbered_asteroid_count = 0;
  data_edition = 7;
  chart.asteroid_epoch = 0;
  if (setup_asteroid_numbering(&chart) == 0) {
    if (asteroid_record_count < 0 || asteroid_record_count > MAX_ASTEROID_RECORDS)
      fuzzing::fail("a record count outside the layer's bounds");
    if (numbered_asteroid_count < 0) fuzzing::fail("a negative count of numbered asteroids");
    if (data_edition < 6 || data_edition > 8) fuzzing::fail("a data edition that is none of the three");
  }
  return 0;
}
