#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/chart.h"
#include "engine/datafile.h"
#include "engine/interfac.h"
#include "platform/recording_context.h"
#include "tests/support/temp_dir.h"

namespace fuzzing {

const std::string& enter_work_folder() {
  // Kept to the end of the program: the destructors remove the folder and
  // go back to the folder the harness was started in.
  static testing_support::TempDir folder;
  static testing_support::ScopedCurrentDir here(folder.path());
  return folder.path();
}

std::string source_data_folder() { return std::string(ZORVA_SOURCE_DIR) + "/data"; }

int start_chart() {
  enter_work_folder();
  set_data_dir_list(source_data_folder());
  const int h = InitChart();
  if (h < 0) fail("InitChart failed");
  return h;
}

void write_file(const std::string& name, const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(name.c_str(), "wb");
  if (!file) fail("cannot write an input file in the working folder");
  if (size > 0 && std::fwrite(data, 1, size, file) != size) fail("cannot write an input file in the working folder");
  std::fclose(file);
}

void run_layer_passes(CHART_INFO* chart, int x, int y, int list_limit, const std::function<void(int pass)>& pass) {
  platform::RecordingContext dc;
  chart->device->dc = &dc;
  chart->identify_pass = 0;
  pass(0);
  chart->device->dc = nullptr;
  chart->identify_pass = 1;
  chart->found.click_x = x;
  chart->found.click_y = y;
  chart->best_distance = 1e9;
  pass(1);
  chart->identify_pass = 0;
  chart->list_file = std::fopen("list.txt", "w");
  if (!chart->list_file) fail("cannot write the list file");
  chart->list_mag_limit = list_limit;
  pass(2);
  std::fclose(chart->list_file);
  chart->list_file = nullptr;
}

void fail(const char* what) {
  std::fprintf(stderr, "fuzz harness: %s\n", what);
  std::abort();
}

}  // namespace fuzzing
