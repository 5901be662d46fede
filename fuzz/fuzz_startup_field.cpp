// The start-up mark file changed in one field: the input's first byte picks
// a line of the shipped start-up file, the rest (to its first line end) is
// the new text after that line's head.  The changed file is read into a new
// chart and written; every line but the changed one must be written as the
// unchanged file's are (in the shipped file's order no line's value moves
// another's).  What was written must then read and write back to the same
// file.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/chart/chart.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/files/data_files.h"
#include "engine/marks/mark_files.h"
#include "engine/marks/startup_globals.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/temp_dir.h"

namespace {

std::string data_folders;
std::vector<std::string> shipped_lines;  // without their line ends

// The program's own width of a line's head: its number and name.
constexpr size_t kHeadWidth = 12;

// The lines of a written file by their number (the version line 998 holds
// the writing time and is left out).
std::map<int, std::vector<std::string>> lines_by_number(const std::string& text) {
  std::map<int, std::vector<std::string>> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    const int number = std::atoi(line.c_str());
    if (number != 998) lines[number].push_back(line);
    pos = end + 1;
  }
  return lines;
}

// A chart as the program makes one (with the start-up file read) that has
// then read the file; the text it writes.  A file that does not read whole
// (a field changed into damage) leaves the chart as it was; only the changed
// file may be one.
std::string read_and_write(const char* name, bool may_be_damaged = false) {
  const int h = init_chart();
  if (h < 0) fuzzing::fail("init_chart failed");
  if (read_mar_file(chart_table[h], "original") != 0) fuzzing::fail("the shipped start-up file does not read");
  const std::string before = mark_file_text(chart_table[h], nullptr);
  const int read = read_mar_file(chart_table[h], name);
  if (read != 0 && !(read == MARK_FILE_DAMAGED && may_be_damaged)) fuzzing::fail("read_mar_file did not read its file");
  std::string text = mark_file_text(chart_table[h], nullptr);
  free_chart(h);
  if (read != 0 && lines_by_number(text) != lines_by_number(before))
    fuzzing::fail("a file that does not read whole changed the chart");
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  data_folders = fuzzing::source_data_folder();
  const std::string shipped = testing_support::read_file(data_folders + "/startup.mar");
  if (shipped.empty()) fuzzing::fail("the shipped start-up file is missing");
  size_t pos = 0;
  while (pos < shipped.size()) {
    size_t end = shipped.find('\n', pos);
    if (end == std::string::npos) end = shipped.size();
    std::string line = shipped.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    shipped_lines.push_back(line);
    pos = end + 1;
  }
  fuzzing::write_file("original.mar", shipped);
  set_data_dir_list(data_folders);
  reset_program_wide_values();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The version line changes how every other line is read; the others are
  // fair game.
  const size_t index = data[0] % shipped_lines.size();
  const std::string& old_line = shipped_lines[index];
  const int number = std::atoi(old_line.c_str());
  if (number == 998 || old_line.size() < kHeadWidth) return 0;
  std::string field(reinterpret_cast<const char*>(data + 1), size - 1);
  field.resize(std::min(field.find_first_of(std::string("\r\n\0", 3)), field.size()));

  std::string changed;
  for (size_t i = 0; i < shipped_lines.size(); ++i) {
    changed += (i == index ? old_line.substr(0, kHeadWidth) + field : shipped_lines[i]) + "\r\n";
  }
  set_data_dir_list(data_folders);
  reset_program_wide_values();
  fuzzing::write_file("changed.mar", changed);
  const auto base = lines_by_number(read_and_write("original"));
  const std::string one = read_and_write("changed", true);
  const auto written = lines_by_number(one);
  for (const auto& [n, lines] : base) {
    if (n == number) continue;
    const auto other = written.find(n);
    if (other == written.end() || other->second != lines) {
      std::fprintf(stderr, "line %d changed with line %d:\n  %s\n  %s\n", n, number, lines[0].c_str(),
                   other == written.end() ? "(gone)" : other->second[0].c_str());
      fuzzing::fail("a change of one line changed another");
    }
  }
  for (const auto& [n, lines] : written) {
    if (n != number && !base.count(n)) fuzzing::fail("a change of one line added another");
  }
  // Read, write, read: what was written stays.
  fuzzing::write_file("written.mar", one);
  if (lines_by_number(read_and_write("written")) != written) fuzzing::fail("a written file writes differently");
  return 0;
}
