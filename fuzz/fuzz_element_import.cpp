// The element import: the input is a publication merged into a small
// element file, once directly and once by the import command of the chart
// (which opens the file the user named).  The merge must keep every line
// the file had (replaced or not), count what it holds, write element lines
// of at most 216 characters, and never put a '^' into a name.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/pipeline/handle_interface.h"
#include "engine/commands/command_table.h"
#include "engine/services/moving_bodies.h"
#include "fuzz/fuzz_support.h"
#include "solar/minor_bodies/comet_elements.h"
#include "solar/solar_system.h"

namespace {

const char kTarget[] =
    "2\r\n"
    "1P/Halley                                   9.45890  2 1986   0.00000       0.5871040    0.9672770  162.24220   "
    "111.86570    58.86010   2000.0    4.0   6.00\r\n"
    "(1) Ceres                                   9.00000  8 2022 334.32717       2.5490637    0.0786358   10.58680    "
    "73.53163    80.26644   2000.0    3.33  0.12 A\r\n"
    "a log line\r\n";

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

// The element file after a merge.
void check_merged() {
  const std::vector<std::string> lines = lines_of("comets.dat");
  if (lines.empty()) fuzzing::fail("an empty element file");
  const long count = std::strtol(lines[0].c_str(), nullptr, 10);
  if (count < 2 || static_cast<size_t>(count) + 3 > lines.size()) fuzzing::fail("lines lost or miscounted");
  for (long i = 1; i <= count; ++i) {
    const std::string& l = lines[static_cast<size_t>(i)];
    if (l.size() > 216) fuzzing::fail("an element line longer than 216 characters");
    if (l.substr(0, 42).find('^') != std::string::npos) fuzzing::fail("a '^' in a name");
  }
  if (lines[static_cast<size_t>(count) + 1] != "a log line") fuzzing::fail("the old log line went");
}

// A source without one record leaves the element file exactly as it was.
void check_unchanged() {
  std::ifstream in("comets.dat", std::ios::binary);
  std::ostringstream kept;
  kept << in.rdbuf();
  if (kept.str() != kTarget) fuzzing::fail("a source without a record changed the element file");
}

int chart = -1;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  register_solar_system();
  // The element file is rewritten (a temporary file and a rename) for every
  // input: in a folder in memory, so that its flush costs no disk work.
  fuzzing::enter_memory_work_folder();
  chart = fuzzing::start_chart();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::write_file("comets.dat", kTarget);
  fuzzing::write_file("source.txt", data, size);
  const int merged = merge_orbital_elements("comets.dat", "source.txt");
  if (merged == MERGE_NO_RECORD) {
    check_unchanged();
  } else {
    if (merged != 0) fuzzing::fail("the merge failed");
    check_merged();
  }
  fuzzing::write_file("comets.dat", kTarget);
  (void)execute_action(chart, CMD_IMPORT_ELEMENTS, "source.txt");
  if (merged == MERGE_NO_RECORD) check_unchanged();
  else check_merged();
  return 0;
}
