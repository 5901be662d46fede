// The information-text readers: the input is read as a notes file (with its
// date macros) and as a canned-template file, whose sections are formatted
// for a record into the remarks file, and as each of the files the short
// description reads (constellation names, common names, variable-star types
// and the overlay list).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "catalogues/remarks/remarks_writers.h"
#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/files/data_files.h"
#include "engine/text/language_texts.h"
#include "engine/text/object_descriptions.h"
#include "engine/text/remarks.h"
#include "ephix/epochs.h"
#include "fuzz/fuzz_support.h"

namespace {

// The short description of each object that reads one of the files.
void describe_each() {
  static ChartInfo chart;
  std::memset(&chart, 0, sizeof chart);
  chart.home_body = 4;  // no horizon lines
  const struct {
    int32_t type, kind, aux1, ppm;
    const char* name;
  } objects[] = {{FOUND_OVERLAY_ELEMENT, 0, 0, 0, "Ori"},
                 {FOUND_OVERLAY_ELEMENT, 1, 0, 0, "Tau Ori"},
                 {FOUND_TYCHO_STAR, 0, 0, 1, "Star"},
                 {FOUND_VARIABLE_STAR, 0, 3, 0, "RR"},
                 {FOUND_USER_OVERLAY_ELEMENT, 0, 0, 0, "o"}};
  char out[64];
  for (const auto& o : objects) {
    std::memset(&chart.found, 0, sizeof chart.found);
    chart.found.type = o.type;
    chart.found.kind = o.kind;
    chart.found.aux[1] = o.aux1;
    chart.found.ids[1] = o.ppm;
    chart.found.number = 1;
    std::snprintf(chart.found.text, sizeof chart.found.text, "%s", o.name);
    std::memset(out, 'x', sizeof out);
    describe_picked_object(&chart, out, sizeof out - 1);
    if (out[sizeof out - 1] != 'x' || strnlen(out, sizeof out) >= sizeof out - 1)
      fuzzing::fail("the description overran its buffer");
  }
}

}  // namespace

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
  REMARKS_REFERENCE_JD = epochs::J2000_JD;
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
  if (line[100] != 'x' || strnlen(line, 100) >= 100) fuzzing::fail("expand_jd_macros overran its buffer");

  for (const char* name : {"constell.nam", "common2.nam", "var_type.dat", "overlays.nam"})
    fuzzing::write_file(name, data, size);
  describe_each();
  return 0;
}
