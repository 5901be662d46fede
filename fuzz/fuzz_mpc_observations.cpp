// The observation lines of the Minor Planet Center's 80-column format:
// each line of the input is read as an observation.  A usable one must
// give a date and a place that are numbers on the sky, and a line the
// reader refuses must still give its number.
#include <cmath>
#include <cstdint>
#include <string>

#include "ephix/angles.h"
#include "fuzz/fuzz_support.h"
#include "solar/minor_bodies/asteroid_elements.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzzing::text_of(data, size);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    MpcObservation o;
    const int kind = parse_mpc_observation(line.c_str(), &o);
    if (kind < MPC_OBSERVATION_USABLE || kind > MPC_OBSERVATION_DAMAGED) fuzzing::fail("not a result");
    if (o.number < 0) fuzzing::fail("a negative number");
    if (kind == MPC_OBSERVATION_USABLE) {
      if (!std::isfinite(o.jd)) fuzzing::fail("a date that is no number");
      if (!(o.ra >= 0.0 && o.ra < angles::TWO_PI)) fuzzing::fail("an RA off the sky");
      if (!(std::fabs(o.dec) <= angles::HALF_PI)) fuzzing::fail("a dec off the sky");
      if (o.station[3] != '\0' || o.station[0] == ' ') fuzzing::fail("a station code that is not three characters");
    }
    start = end + 1;
  }
  return 0;
}
