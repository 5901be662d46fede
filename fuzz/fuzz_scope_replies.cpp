// The telescope's replies: the first byte chooses the reader (an LX200
// position, a SkyComm position, the outside program's answer line), the rest
// is the text.  A position read must be a real place on the sky.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "telescope/scope_protocols.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text = fuzzing::text_of(data + 1, size - 1);
  double position[2] = {0.0, 0.0};
  int result = -1;
  switch (data[0] % 3) {
    case 0: result = parse_lx200_position(position, text.c_str()); break;
    case 1: result = parse_skycomm_position(position, text.c_str()); break;
    default: result = parse_slew_out_line(position, text.c_str()); break;
  }
  if (result != 0 && result != -1) fuzzing::fail("a reply reader gave a result it does not have");
  if (result == 0 && (!std::isfinite(position[0]) || !(std::fabs(position[1]) <= 1.5707963267948967)))
    fuzzing::fail("a position off the sky was read");
  return 0;
}
