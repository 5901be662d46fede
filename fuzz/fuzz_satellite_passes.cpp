// Element files as the satellite features read them: the search by name,
// the pass search over the file and its linked pass lines.  Names from the
// file never add a link of their own or break one, and every search ends.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/chart/chart.h"
#include "engine/runtime/heap.h"
#include "fuzz/fuzz_support.h"
#include "solar/satellites/artificial_satellites.h"
#include "solar/satellites/satellite_passes.h"
#include "solar/satellites/two_line_elements.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_memory_work_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::write_file("elements.tle", data, size);
  auto chart = std::make_unique<ChartInfo>();
  chart->home_body = BODY_EARTH;
  chart->site_latitude = 0.7;
  chart->jd = 2453914.0;
  char file_name[] = "elements.tle";
  chart->tle_file_name = file_name;
  double where[2];
  find_satellite_by_name(chart.get(), file_name, "A", where);
  find_satellite_by_name(chart.get(), file_name, "25544", where);

  std::remove("remarks.txt");
  if (search_satellite_passes(chart.get(), "*", 0.3, 0.0, 90.0, 99.0, 0) == 0) {
    std::FILE* fp = std::fopen("remarks.txt", "rb");
    if (!fp) fuzzing::fail("no remarks file after a search that found passes");
    char line[1024];
    while (std::fgets(line, sizeof line, fp)) {
      if (std::strlen(line) >= PASS_LINE_SIZE) fuzzing::fail("pass line too long");
      int marks = 0;
      for (const char* p = line; *p; ++p) marks += *p == '^';
      if (marks % 2 != 0 || marks > 8) fuzzing::fail("links of a pass line broken");
    }
    std::fclose(fp);
  }
  if (chart->satellite_magnitudes) MEM_FREE(chart->satellite_magnitudes);
  return 0;
}
