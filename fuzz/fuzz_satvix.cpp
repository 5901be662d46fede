// The standard-magnitude table: a search for numbers at and around those
// the input holds, and through the chart's loader.
#include <cstdint>
#include <memory>

#include "engine/chart/chart.h"
#include "engine/pipeline/chart_record.h"
#include "fuzz/fuzz_support.h"
#include "solar/satellites/artificial_satellites.h"
#include "solar/satellites/two_line_elements.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* table = reinterpret_cast<const char*>(data);
  int tenths;
  for (uint32_t number : {0u, 1u, 25544u, 32768u, 65535u, 99999u, 0xffffffffu}) {
    (void)find_in_satvix(table, static_cast<uint32_t>(size), number, &tenths);
  }
  // Through the chart: the file is the working folder's copy.
  fuzzing::write_file("satvix.bin", data, size);
  auto chart = std::make_unique<ChartInfo>();
  TleText text{};
  for (const char* line : {"1 25544U", "1 00005U", "1 99999U"}) {
    std::snprintf(text.line1, sizeof text.line1, "%s", line);
    const double m = get_standard_magnitude(chart.get(), &text);
    // A signed byte of tenths: -12.8 .. 12.7 (tenths x 0.1 may land a
    // rounding step past the decimal bounds).
    if (!(m >= -12.8 - 1e-9 && m <= 12.7 + 1e-9) && m != SAT_UNKNOWN_MAGNITUDE) fuzzing::fail("magnitude out of range");
  }
  free_chart_record(chart.get());
  return 0;
}
