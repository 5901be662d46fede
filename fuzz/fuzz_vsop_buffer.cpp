// The truncated planetary series and the Pluto series of "vsop\vsop.bin":
// the input loaded by load_vsop when it has the buffer's size, and in any
// case, cut or padded with zeros to that size, handed to the library's
// series as the buffer.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/files/data_files.h"
#include "engine/files/theory_buffer.h"
#include "ephix/ephix.h"
#include "ephix/vsop_files.h"
#include "fuzz/fuzz_support.h"

namespace {

void evaluate(const uint8_t* buffer) {
  for (double T : {0.0, 1.0, -30.0}) {
    for (int body = 0; body <= ephix::VSOP_PLANETS + 1; ++body)
      for (int coordinate = 0; coordinate < 3; ++coordinate)
        (void)ephix::vsop87_truncated(buffer, body, coordinate, T, body % 2 ? 1e6 : 0.0);
    double out[3];
    if (ephix::pluto_position(buffer, out, T, 0) == 0 && !(std::isfinite(out[0]) && std::isfinite(out[2])))
      fuzzing::fail("Pluto's position from a buffer it accepted is not finite");
    (void)ephix::pluto_position(buffer, out, T, 1000);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  // No data folder has the file: only the working folder's copy is read.
  set_data_dir_list(fuzzing::enter_work_folder());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::write_file("vsop.bin", data, size);
  const int loaded = load_vsop(1);
  if ((loaded == 0) != (size >= ephix::VSOP_BUFFER_SIZE)) fuzzing::fail("load_vsop misjudged the file's size");
  if (ephix_data_handle) evaluate(ephix_data_handle);
  load_vsop(0);

  std::vector<uint8_t> buffer(ephix::VSOP_BUFFER_SIZE, 0);
  std::memcpy(buffer.data(), data, size < buffer.size() ? size : buffer.size());
  evaluate(buffer.data());
  return 0;
}
