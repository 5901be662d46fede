/*
 * Holds the planetary series in one heap block whose global pointer doubles as the loaded flag:
 * null makes a load read the file, non-null makes it return at once.
 */
#include "engine/files/theory_buffer.h"

#include <cstdio>

#include "engine/files/data_files.h"
#include "engine/runtime/heap.h"
#include "engine/runtime/trace.h"
#include "ephix/vsop_files.h"

uint8_t* ephix_data_handle = nullptr;

namespace {

void free_theory_buffer() {
  if (!ephix_data_handle) return;
  MEM_FREE(ephix_data_handle);
  ephix_data_handle = nullptr;
}

}  // namespace

int load_vsop(int on) {
  if (!on) {
    free_theory_buffer();
    return 0;
  }
  if (ephix_data_handle) return 0;
  std::FILE* file = open_local_copy("vsop\\vsop.bin", "rb");
  if (!file) return -1;
  // Registered before the pointer is set; until then the callback finds null and does nothing, so
  // a load that fails later needs no unregistering.
  register_theory_buffer(free_theory_buffer);
  auto* buffer = static_cast<uint8_t*>(MUST_FMALLOC(ephix::VSOP_BUFFER_SIZE));
  if (!buffer) {
    std::fclose(file);
    debug_log("vsop.bin: no memory for the planetary series");
    return -1;
  }
  size_t got = std::fread(buffer, 1, ephix::VSOP_BUFFER_SIZE, file);
  std::fclose(file);
  if (got != ephix::VSOP_BUFFER_SIZE) {
    MEM_FREE(buffer);
    debug_log("vsop.bin: %zu bytes instead of %zu; the planetary series are not loaded", got, ephix::VSOP_BUFFER_SIZE);
    return -1;
  }
  // Must follow the read, which fills the whole buffer and would overwrite the mark.
  buffer[ephix::VSOP_LOADED_MARK] = 0xFF;
  // Published last, so a short read never leaves a partial buffer visible.
  ephix_data_handle = buffer;
  return 0;
}
