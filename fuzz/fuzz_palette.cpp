// The palette file "palette.dat": the palette built from it for each kind
// of device (colour counts and mode flags).
#include <cstdint>

#include "engine/drawing/palette.h"
#include "engine/files/data_files.h"
#include "engine/files/settings.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  set_data_dir_list(fuzzing::source_data_folder());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::write_file("palette.dat", data, size);
  for (int flags :
       {PALETTE_FILE_GREYS, PALETTE_FILE_GREYS | PALETTE_INVERTED, PALETTE_FILE_GREYS | PALETTE_GREY_LEVELS})
    for (int colours : {2, 16, 256}) build_palette(colours, flags);
  for (uint32_t colour : display_palette) {
    if (colour > 0xFFFFFFu) fuzzing::fail("a palette colour beyond 24 bits");
  }
  return 0;
}
