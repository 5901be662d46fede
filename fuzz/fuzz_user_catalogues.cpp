// The user catalogues: the input up to its first NUL is a definition file
// ("cat.tdf"), the rest the data file of its definitions ("cat.dat"), read
// as text lines, fixed-length records or a compressed text-record file as
// each definition says.  Every definition is read, its records parsed, the
// sorted search run on a box and a name looked up; the catalogue list is
// rebuilt, the chart draws the catalogues it lists (drawing, identifying,
// listing), the remarks of the first definition's first record are written,
// and the first definition's options are stored back.  A
// definition's texts stay within their area and the search's answer within
// the file.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "catalogues/user/user_catalogue_definitions.h"
#include "catalogues/user/user_catalogue_layer.h"
#include "engine/chart/chart.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/files/data_files.h"
#include "engine/text/language_texts.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr int kMostRecords = 5000;

// A chart of the whole sky that draws every object of a user catalogue.
ChartInfo* chart = nullptr;

std::string list_line(long offset) {
  char line[200];
  std::snprintf(line, sizeof line, "%-55s %-23s %9ld %c %s", "cat.dat", "cat.tdf", offset, '*', "");
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  chart = CHART_TABLE[fuzzing::start_chart()];
  set_data_dir_list(fuzzing::enter_work_folder());
  LANGUAGE_LETTER = 'e';
  fuzzing::set_whole_sky_view(chart);
  chart->abort_callback = nullptr;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  fuzzing::write_file("cat.tdf", input.substr(0, split));
  fuzzing::write_file("cat.dat", split == std::string::npos ? std::string() : input.substr(split + 1));
  std::FILE* definitions = std::fopen("cat.tdf", "rb");
  if (!definitions) fuzzing::fail("cannot open the definition file");
  TdfDefinition def;
  long first_offset = -1;
  while (parse_tdf_definition(definitions, &def) == 0) {
    if (first_offset < 0) first_offset = def.definition_offset;
    if (def.title.size() > TDF_TITLE_CHARS) fuzzing::fail("a title longer than its limit");
    if (def.title.size() + def.data_file.size() + def.symbol.size() + def.prefix.size() + 4 > TDF_STRING_AREA)
      fuzzing::fail("the texts ran over their area");
    def.data_file = "cat.dat";
    std::FILE* file = open_tdf_data_file(def.data_file);
    if (!file) fuzzing::fail("cannot open the data file");
    open_tdf_compressed(file, &def);
    if (!def.compressed) std::fseek(file, def.data_offset, SEEK_SET);
    std::string record, name;
    long bytes = 0;
    for (int n = 0; n < kMostRecords && read_tdf_record(file, &def, n, &record, &bytes); ++n) {
      if (record.size() > static_cast<size_t>(TDF_RECORD_CHARS) && !def.compressed && def.record_length == 0)
        fuzzing::fail("a text record longer than its buffer");
      TdfRecordValues values;
      parse_tdf_record(&def, record, &values, &name);
    }
    if (def.sort != 0) {
      const double box[4] = {1.0, -0.5, 2.0, 0.5};
      const long found = seek_sorted_tdf(file, &def, box);
      if (found < 0) fuzzing::fail("the sorted search gave a negative place");
    }
    close_tdf_compressed(&def);
    std::fclose(file);
    double position[2];
    find_in_tdf_catalogue(list_line(def.definition_offset), "M 31", position);
  }
  std::fclose(definitions);
  // Inputs of an odd length are read in the German texts, whose variant of
  // the definition file ("cat.gdf") comes first.
  if (size % 2) {
    LANGUAGE_LETTER = 'g';
    fuzzing::write_file("cat.gdf", input.substr(0, split));
  }
  rebuild_tdf_list(TDF_LIST_FILE, "*.tdf", 1);
  fuzzing::run_layer_passes(chart, 100, 100, 200, [](int) { draw_tdf_catalogues(chart, "*.tdf"); });
  if (first_offset >= 0) {
    FoundObject& found = chart->found;
    found = FoundObject{};
    const char name_and_file[] = "M 31\0cat.tdf";
    std::memcpy(found.text, name_and_file, sizeof name_and_file);
    found.ids[0] = 0;
    found.ids[1] = static_cast<int32_t>(first_offset);
    char remarks[1000];
    show_tdf_remarks(chart, remarks, sizeof remarks);
    if (strnlen(remarks, sizeof remarks) == sizeof remarks) fuzzing::fail("the remarks ran over their buffer");
  }
  if (first_offset >= 0) {
    std::string line = list_line(first_offset);
    TdfDisplayOptions options{};
    if (get_tdf_display_options(&line, &options) == 0) {
      options.display_mode = 3;
      options.labels = 0;
      set_tdf_display_options(line, options);
    }
  }
  LANGUAGE_LETTER = 'e';
  std::remove("cat.gdf");
  return 0;
}
