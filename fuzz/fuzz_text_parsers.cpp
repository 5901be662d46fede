// The parsers of typed angles, places, dates and sizes.  The first byte
// chooses the flags (declination or right ascension, latitude or
// longitude), the rest is the text.
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/sky/chart_time.h"
#include "engine/text/text_formats.h"
#include "ephix/epochs.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int flags = data[0];
  const std::string text = fuzzing::text_of(data + 1, size - 1);

  double value = 0.0;
  int style = 0;
  (void)parse_angle_text(text.c_str(), flags & 1, &value, &style);
  (void)parse_angle_text(text.c_str(), flags & 1, &value, nullptr);
  (void)parse_dms(text.c_str(), &value);
  int status = 0;
  (void)parse_lat_lon(text.c_str(), &status, flags & 2);
  if (status < -1 || status > 2) fuzzing::fail("parse_lat_lon gave a status it does not have");
  // Dates are read against a few chart times, the far ones included.
  static const double TIMES[] = {epochs::J2000_JD, 0.0, -1e7, 1e8};
  (void)parse_date_text(TIMES[(flags >> 2) & 3], text.c_str());
  (void)parse_angle_size(text.c_str());
  return 0;
}
