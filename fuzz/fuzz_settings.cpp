// The settings files: the input is cut into zorva.dat and zorva2.dat (its
// first byte says where), both are loaded through get_setting, the delta T
// text goes to the library, and a setting is rewritten and dropped again.
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/files/data_files.h"
#include "engine/files/settings.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "fuzz/fuzz_support.h"

namespace {

// Keys the program asks for, and a few that settings files often hold.
const char* const KEYS[] = {"DELTA_T", "DRIVE_D",   "DRIVE_X",        "FADED_STARS",  "FUZZINESS", "TOFFSET",
                            "HOME",    "SPIN_STEP", "UPPER_MAG_TEXT", "XHAIR_SYMBOL", "",          "="};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  set_data_dir_list(fuzzing::source_data_folder());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t cut = 1 + (size - 1) * data[0] / 256;
  fuzzing::write_file("zorva.dat", data + 1, cut - 1);
  fuzzing::write_file("zorva2.dat", data + cut, size - cut);
  get_setting(nullptr);

  for (const char* key : KEYS) {
    const char* value = get_setting(key);
    if (!value) fuzzing::fail("get_setting gave null for a key");
    if (std::strchr(value, '\n') || std::strchr(value, '\r')) fuzzing::fail("a setting's value holds a line end");
  }
  (void)ephix::delta_t(epochs::J2000_JD);
  (void)delta_t_text();

  if (set_setting("FUZZ_KEY", "value") == 0 && std::strcmp(get_setting("FUZZ_KEY"), "value") != 0 &&
      !std::memchr(data + 1, '=', cut - 1))
    fuzzing::fail("a setting written into a file without keys does not read back");
  set_setting("FUZZ_KEY", "");
  (void)get_setting("DELTA_T");
  get_setting(nullptr);
  return 0;
}
