// The telescope's replies: the first byte chooses the reader (an LX200
// position, a SkyComm position, the outside program's answer line, the
// MGIII box's counts, the Ultima's angles, a line of the user-object list
// for the upload), the rest is the text.  A position read must be a real
// place on the sky.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "ephix/angles.h"
#include "fuzz/fuzz_support.h"
#include "telescope/encoders.h"
#include "telescope/scope_protocols.h"
#include "telescope/upload_and_stream.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text = fuzzing::text_of(data + 1, size - 1);
  double position[2] = {0.0, 0.0};
  int result = -1;
  switch (data[0] % 6) {
    case 0: result = parse_lx200_position(position, text.c_str()); break;
    case 1: result = parse_skycomm_position(position, text.c_str()); break;
    case 2: result = parse_slew_out_line(position, text.c_str()); break;
    case 3: {
      // The box's answer as it came, NULs and all.
      int encoders[2] = {0, 0};
      const int got = parse_mgiii_answer(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1), encoders);
      if (got > 0 || got < MGIII_BAD_DIGIT) fuzzing::fail("the MGIII reader gave a result it does not have");
      if (got == 0 && (encoders[0] < -99999 || encoders[0] > 99999 || encoders[1] < -99999 || encoders[1] > 99999))
        fuzzing::fail("an MGIII count beyond five digits");
      return 0;
    }
    case 4: {
      char kept[ULTIMA_ANSWER_KEPT + 1];
      uint16_t angles[2] = {0, 0};
      const int got = parse_ultima_answer(reinterpret_cast<const char*>(data + 1), size - 1, kept, angles);
      if (got != 0 && got != -1) fuzzing::fail("the Ultima reader gave a result it does not have");
      if (std::strlen(kept) > ULTIMA_ANSWER_KEPT) fuzzing::fail("the Ultima reader kept too much");
      return 0;
    }
    default: {
      double ra = 0, dec = 0;
      if (parse_user_object_line(text.c_str(), &ra, &dec)) {
        char line[40];
        const double target[2] = {-ra * angles::RADIANS_PER_HOUR, dec * angles::RADIANS_PER_DEGREE};
        format_skycomm_target(0, target, line, sizeof line);
        if (std::strlen(line) >= sizeof line - 1) fuzzing::fail("a target line that fills its buffer");
      }
      return 0;
    }
  }
  if (result != 0 && result != -1) fuzzing::fail("a reply reader gave a result it does not have");
  if (result == 0 && (!std::isfinite(position[0]) || !(std::fabs(position[1]) <= 1.5707963267948967)))
    fuzzing::fail("a position off the sky was read");
  return 0;
}
