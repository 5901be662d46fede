// The column-record reader: the first byte chooses the width asked for (0,
// the file's own, or 1 to 63 bytes), the rest is the ".rai" file.  The
// first records are read; none may be written past the width asked for.
#include <cstdint>
#include <vector>

#include "catalogues/search/compressed_text_records.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t width = data[0] % 64;
  fuzzing::write_file("records.rai", data + 1, size - 1);
  constexpr size_t kGuard = 16;
  // With width 0 the file's width is copied: the buffer is made large, and
  // the reader is asked only when the file's width fits it.
  constexpr size_t kLargest = 4096;
  std::vector<char> out(kLargest + kGuard, '#');
  uint32_t file_width = 0;
  if (size >= 13) file_width = data[9] | data[10] << 8 | data[11] << 16 | uint32_t(data[12]) << 24;
  if (width == 0 && file_width > kLargest) return 0;
  const size_t used = width ? width : file_width;
  for (int i = 0; i < 40; ++i) {
    if (read_column_record("records.dat", out.data(), width, i) != 0) continue;
    for (size_t k = used; k < out.size(); ++k)
      if (out[k] != '#') fuzzing::fail("a record written past the width asked for");
  }
  return 0;
}
