// The edits of an image list entry: the input is the list "images.dat"
// after a first byte that picks the found image's line and the edit (move
// to the top, delete, a typed display range, a rename, and the four
// display range steps).  A rewritten list keeps its lines whole, and no
// file but the list's own images is touched.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/commands/command_families.h"
#include "engine/commands/command_table.h"
#include "fuzz/fuzz_support.h"
#include "platform/files/paths.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr const char* kEdits[] = {"top", "del", "con 100,200", "renamed.fit", "", "", "", ""};
constexpr int kIds[] = {2053, 2053, 2053, 2053, 2401, 2402, 2403, 2404};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int pick = data[0];
  fuzzing::write_file("images.dat", data + 1, size - 1);
  const std::string before = testing_support::read_file("images.dat");
  fuzzing::write_file("img.fit", "pixels");
  fuzzing::write_file("keep.fit", "pixels");
  std::remove("renamed.fit");

  static ChartInfo chart{};
  std::memset(&chart.found, 0, sizeof chart.found);
  chart.found.type = FOUND_IMAGE;
  std::strcpy(chart.found.text, "img.fit");
  std::strcpy(chart.found.text + 8, "images.dat");
  chart.found.aux[2] = pick >> 3;
  char text[80];
  std::snprintf(text, sizeof text, "%s", kEdits[pick & 7]);
  const int result = run_catalogue_command(&chart, kIds[pick & 7], text);
  if (result != 0 && result != 1 && result != 1040 && result != 2808 && result != 2809 && result != 2810)
    fuzzing::fail("a result the command does not have");
  if (!platform::path_exists("keep.fit")) fuzzing::fail("a file the list does not name was removed");
  // A list that was rewritten holds its lines whole.
  const std::string after = testing_support::read_file("images.dat");
  if (after != before) {
    for (const std::string& line : testing_support::read_lines("images.dat")) {
      if (line.size() > 1100) fuzzing::fail("a line longer than the reader takes was written");
    }
  }
  return 0;
}
