// The mark-file readers: read_mar_file on a new chart (which holds the
// shipped start-up mark file, as the program's new charts do), the written
// form of what it read read back again (a mark file must survive its own
// round trip), and the start-up reader of the program-wide lines on the
// same bytes.
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/chart.h"
#include "engine/datafile.h"
#include "engine/interfac.h"
#include "engine/markfile.h"
#include "engine/settings.h"
#include "engine/startup.h"
#include "engine/texts.h"
#include "fuzz/fuzz_support.h"
#include "solar/drawcom.h"
#include "solar/planets.h"
#include "telescope/scope.h"

namespace {

std::string data_folders;

// The program-wide values a mark file can change, as at start-up.
void reset_globals() {
  set_data_dir_list(data_folders);
  reset_program_wide_values();
}

// A new chart as the program makes one: with the start-up mark file read.
int new_chart() {
  const int h = InitChart();
  if (h < 0) fuzzing::fail("InitChart failed");
  if (read_mar_file(CHART_TABLE[h], "base") != 0) fuzzing::fail("the start-up mark file does not read");
  return h;
}

// A written mark file without the writing time (line 998's first value).
std::string without_writing_time(const std::string& text) {
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    end = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(pos, end - pos);
    if (line.rfind("998 created ", 0) == 0) line = "998 created * " + line.substr(line.rfind(' ') + 1);
    out += line;
    pos = end;
  }
  return out;
}

std::string read_back(const char* name) {
  std::string text;
  std::FILE* file = std::fopen(name, "rb");
  if (!file) fuzzing::fail("a written mark file is missing");
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  std::fclose(file);
  return text;
}

// The first line in which two written files differ, for the report.
void report_difference(const std::string& a, const std::string& b) {
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  const size_t start = a.rfind('\n', at == 0 ? 0 : at - 1);
  const size_t from = start == std::string::npos ? 0 : start + 1;
  std::fprintf(stderr, "first written:  %s\nwritten again:  %s\n", a.substr(from, a.find('\n', at) - from).c_str(),
               b.substr(from, b.find('\n', at) - from).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  data_folders = fuzzing::source_data_folder();
  copy_file("base.mar", data_folders + "/startup.mar");
  reset_globals();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  reset_globals();
  fuzzing::write_file("input.mar", data, size);

  const int first = new_chart();
  const std::string before = mark_file_text(CHART_TABLE[first], nullptr);
  const int read = read_mar_file(CHART_TABLE[first], "input");
  if (read != 0 && read != MARK_FILE_DAMAGED) fuzzing::fail("read_mar_file did not open its file");
  // Nothing of a file that does not read whole is taken.
  if (read == MARK_FILE_DAMAGED && without_writing_time(mark_file_text(CHART_TABLE[first], nullptr)) !=
                                       without_writing_time(before))
    fuzzing::fail("a file that does not read whole changed the chart");
  if (write_mar_file(CHART_TABLE[first], "first", nullptr) != 0) fuzzing::fail("write_mar_file failed");
  const int second = new_chart();
  if (read_mar_file(CHART_TABLE[second], "first") != 0) fuzzing::fail("read_mar_file did not open its file");
  if (write_mar_file(CHART_TABLE[second], "again", nullptr) != 0) fuzzing::fail("write_mar_file failed");
  FreeChart(second);
  FreeChart(first);
  const std::string written = without_writing_time(read_back("first.mar"));
  const std::string again = without_writing_time(read_back("again.mar"));
  if (written != again) {
    report_difference(written, again);
    fuzzing::fail("a mark file read back writes differently");
  }

  // The start-up reader takes the language letter only while it is 0.
  fuzzing::write_file("startup.mar", data, size);
  LANGUAGE_LETTER = 0;
  read_startup_globals();
  // Its language table and settings go again.
  get_text_ptr(-1);
  get_setting(nullptr);
  reset_globals();
  return 0;
}
