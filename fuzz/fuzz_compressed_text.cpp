// The compressed text-record reader: the first byte chooses the index span
// (1 to 8 records) and the caller's buffer size, the rest is the file.  Every
// record is read in order and then in an order the input's bytes give; the
// reader must never write past the buffer, must blank what the record does
// not fill, and the coding is expanded directly in both modes as well.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "catalogues/search/compressed_text_records.h"
#include "engine/runtime/heap.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr size_t kGuard = 16;
constexpr int kMostReads = 200;

void check_read(CompressedTextHandle* h, std::vector<char>& out, size_t size, int i) {
  out.assign(size + kGuard, '#');
  const int n = read_compressed_record(h, out.data(), size, i);
  for (size_t k = size; k < out.size(); ++k)
    if (out[k] != '#') fuzzing::fail("a record written past the caller's buffer");
  if (n < 0) {
    for (size_t k = 0; k < size; ++k)
      if (out[k] != '#') fuzzing::fail("a refused record changed the output");
    return;
  }
  if (static_cast<size_t>(n) > size) fuzzing::fail("a record longer than the caller's buffer");
  for (size_t k = static_cast<size_t>(n); k < size; ++k)
    if (out[k] != ' ') fuzzing::fail("the rest of the buffer is not blanked");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int span = 1 + data[0] % 8;
  const size_t buffer = (data[0] >> 3) * 13;  // 0 .. 403 bytes
  fuzzing::write_file("records.ctx", data + 1, size - 1);

  for (int mode : {0, 1}) {
    std::vector<char> out(buffer + kGuard, '#');
    const size_t n = expand_compressed_text(out.data(), data + 1, size - 1, buffer, mode);
    if (n > buffer) fuzzing::fail("an expansion longer than its limit");
    for (size_t k = buffer; k < out.size(); ++k)
      if (out[k] != '#') fuzzing::fail("an expansion written past its limit");
  }

  std::FILE* file = std::fopen("records.ctx", "rb");
  if (!file) fuzzing::fail("the input file went");
  uint32_t header[2] = {};
  if (CompressedTextHandle* h = open_compressed_text(file, span, header)) {
    std::vector<char> out;
    const int count = header[0] < uint32_t(kMostReads) ? int(header[0]) : kMostReads;
    for (int i = -1; i <= count; ++i) check_read(h, out, buffer, i);
    for (size_t k = 1; k < size && k < kMostReads; ++k) check_read(h, out, buffer, data[k] % (count + 2) - 1);
    if (mem_free(h, __LINE__, __FILE__) != 0) fuzzing::fail("the handle's block is damaged");
  }
  std::fclose(file);
  return 0;
}
