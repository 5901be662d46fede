// The window-state file: read from a file, then its state written and
// decoded again, which must give the same bytes.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "ui/window/window_state.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  reset_window_state();
  fuzzing::write_file(WINDOW_STATE_FILE, data, size);
  const bool maximised = read_window_state(WINDOW_STATE_FILE);
  const std::string written = encode_window_state(maximised);
  if (written.size() != WINDOW_STATE_SIZE) fuzzing::fail("the window state is not 162 bytes");
  reset_window_state();
  if (decode_window_state(written) != maximised) fuzzing::fail("the maximised flag does not survive a write");
  if (encode_window_state(maximised) != written) fuzzing::fail("the window state does not survive a write");
  reset_window_state();
  return 0;
}
