// The converter of a region query's answer and its check of the service's
// table: any bytes as an answer, converted in memory and by the file
// converter, which reads the answer twice (the check, then the lines) and
// writes the catalogue in its place or after its old contents: both give
// the same lines, and a file that is not the table adds nothing.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fetcher/query_result_converter.h"
#include "fuzz/fuzz_support.h"

namespace {

std::string answer_file, catalogue_file;
const std::string kOldCatalogue = "an older line\r\n";

std::string contents(const std::string& path) {
  std::string text;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    char block[4096];
    for (size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) text.append(block, got);
    std::fclose(file);
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  answer_file = fuzzing::memory_folder() + "/answer.txt";
  catalogue_file = fuzzing::memory_folder() + "/skyfetch.dat";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string answer(reinterpret_cast<const char*>(data), size);
  const std::string converted = convert_query_text(answer);
  if (!converted.empty() && converted.back() != '\n') fuzzing::fail("a converted line has no line end");
  size_t input_lines = 0;
  for (const char c : answer) input_lines += c == '\n';
  size_t output_lines = 0;
  for (const char c : converted) output_lines += c == '\n';
  if (output_lines > input_lines + 1) fuzzing::fail("the conversion made more lines than the answer has");
  // The check of the table, as the file converter makes it: a line it
  // names lies within the answer.
  long line = 0;
  if (!is_query_table(answer, &line) && (line < 1 || static_cast<size_t>(line) > input_lines + 1))
    fuzzing::fail("the line that is not the table's is not in the answer");

  const bool table = is_query_table(answer, &line);
  fuzzing::write_file(answer_file, data, size);
  for (const char* mode : {"ab", "wb"}) {
    fuzzing::write_file(catalogue_file, kOldCatalogue);
    const int result = ConvertQueryResult(catalogue_file.c_str(), answer_file.c_str(), mode);
    const std::string written = contents(catalogue_file);
    if (!table) {
      if (result != CONVERT_NOT_A_TABLE) fuzzing::fail("an answer that is not the table is not refused");
      if (written != kOldCatalogue) fuzzing::fail("an answer that is not the table changed the catalogue");
      continue;
    }
    if (result != 0) fuzzing::fail("the table's answer is not converted");
    if (written != (mode[0] == 'a' ? kOldCatalogue : std::string()) + converted)
      fuzzing::fail("the file converter's lines are not those of the answer");
  }
  return 0;
}
