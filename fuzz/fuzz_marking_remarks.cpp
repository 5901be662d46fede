// The information text of a chart marking: its help topic, cut from the
// help text "text\help.txt" through its index, and for the CCD frames the
// camera's line of "text\ccds.nam".  The first byte of the input chooses the
// marking (byte % 12), the file the rest becomes (byte / 12 % 2: the help
// text or the camera list; the other is the shipped one), whether the help
// index of an earlier help text is kept (byte / 24 % 2) and the camera
// (1 + byte / 48).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "catalogues/remarks/remarks_writers.h"
#include "engine/chart/chart.h"
#include "engine/files/data_files.h"
#include "engine/text/language_texts.h"
#include "engine/text/remarks.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/temp_dir.h"

namespace {

std::string shipped_help, shipped_cameras;
ChartInfo chart;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  const std::string data = fuzzing::source_data_folder();
  set_data_dir_list(data);
  shipped_help = testing_support::read_file(data + "/text/help.txt");
  shipped_cameras = testing_support::read_file(data + "/text/ccds.nam");
  register_catalogue_remarks();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int marking = data[0] % 12;
  const bool help_fuzzed = data[0] / 12 % 2 == 0;
  const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  fuzzing::write_file("help.txt", help_fuzzed ? body : shipped_help);
  fuzzing::write_file("ccds.nam", help_fuzzed ? shipped_cameras : body);
  if (data[0] / 24 % 2 == 0) std::remove("ehelp.idx");

  std::memset(&chart, 0, sizeof chart);
  chart.found.number = marking;
  chart.ccd2_ints[2] = 1 + data[0] / 48;
  REMARKS_FILE = std::fopen("remarks.txt", "wb");
  if (!REMARKS_FILE) fuzzing::fail("cannot write the remarks file");
  show_marking_remarks(&chart);
  std::fclose(REMARKS_FILE);
  REMARKS_FILE = nullptr;
  return 0;
}
