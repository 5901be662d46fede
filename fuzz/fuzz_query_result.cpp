// The converter of a region query's answer and its check of the service's
// table: any bytes as an answer.
#include <cstdint>
#include <string>

#include "fetcher/query_result_converter.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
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
  return 0;
}
