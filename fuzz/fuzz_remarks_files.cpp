// The information-text readers: the input is read as a notes file (with its
// date macros) and as a canned-template file, whose sections are formatted
// for a record into the remarks file.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "catalogues/remarks_writers.h"
#include "engine/datafile.h"
#include "engine/remarks.h"
#include "engine/texts.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  std::filesystem::create_directories("text");
  set_data_dir_list("@;" + fuzzing::source_data_folder());
  register_catalogue_remarks();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::write_file("text/fuzz.not", data, size);
  fuzzing::write_file("text/ecanned2.dat", data, size);
  REMARKS_REFERENCE_JD = 2451545.0;
  REMARKS_FILE = std::fopen("remarks.txt", "wb");
  show_notes("fuzz", "M31");
  show_notes_by_number("fuzz", 1);
  show_canned_text("key", "a record of some length ^ with marks");
  show_canned_text("ngc_ic", "");
  if (REMARKS_FILE) std::fclose(REMARKS_FILE);
  REMARKS_FILE = nullptr;

  const std::string text = fuzzing::text_of(data, size);
  char line[128];
  std::memset(line, 'x', sizeof line);
  std::snprintf(line, 100, "%s", text.c_str());
  expand_jd_macros("fuzz", line, 100);
  if (line[100] != 'x' || std::strlen(line) >= 100) fuzzing::fail("expand_jd_macros overran its buffer");
  return 0;
}
