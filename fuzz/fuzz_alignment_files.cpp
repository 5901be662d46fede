// The files of encoder alignment and the outside scope program: the first
// byte chooses the reader ("align.dat", the aligner's "align.out", the first
// line of the scope program's "slew_out.dat"), the rest is the file.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "telescope/aligner.h"

namespace {

bool is_number(double v) { return std::isfinite(v); }

void check_align_dat() {
  const AlignData data = read_align_dat();
  // A negative file_count skips the comparison with count, but a negative count still fails.
  if (data.count < 0 || (data.file_count >= 0 && data.count > data.file_count))
    fuzzing::fail("more stars than the header or the lines hold");
  const size_t slots = static_cast<size_t>(data.count) + 1;
  if (data.encoder_1.size() != slots || data.encoder_2.size() != slots || data.sky_a.size() != slots ||
      data.sky_b.size() != slots)
    fuzzing::fail("the star arrays do not have a slot per star and a spare one");
  if (data.mount_type < MOUNT_NONE || data.mount_type > MOUNT_EQUATORIAL_RA) fuzzing::fail("an unknown mount type");
  for (int i = 0; i < data.count; ++i) {
    if (!is_number(data.encoder_1[i]) || !is_number(data.encoder_2[i]) || !is_number(data.sky_a[i]) || !is_number(data.sky_b[i]))
      fuzzing::fail("a star value that is no number");
  }
}

void check_align_out() {
  PointingModel model;
  double site[2] = {0, 0};
  const int result = read_align_out(&model, site);
  // -1 and -2 are accepted refusals; the model is examined only after 0.
  if (result != 0 && result != -1 && result != -2) fuzzing::fail("align.out reader gave a result it does not have");
  if (result != 0) return;
  if (!pointing_model_usable(model)) fuzzing::fail("an unusable model was taken");
  // Each round feeds e and its negative, so the encoder pairs are (0, 0), (1000, -1000) and
  // (-3000, 3000).
  for (double e : {0.0, 1000.0, -3000.0}) {
    double a = 0, b = 0, e1 = 0, e2 = 0;
    if (apply_pointing_model(model, e, -e, &a, &b) != 0) continue;
    // Written as a negated <= so that a NaN in a fails too; a plain > test would let it through. b
    // has to be finite but has no range.
    if (!(std::fabs(a) <= 1.5707963267948967) || !is_number(b)) fuzzing::fail("the model gave an angle off the sphere");
    // An inverse that reports failure is accepted, and its values are not compared with e and -e.
    if (invert_pointing_model(model, a, b, &e1, &e2) == 0 && (!is_number(e1) || !is_number(e2)))
      fuzzing::fail("the inverse gave an encoder value that is no number");
  }
}

}  // namespace

// libFuzzer calls this once before the first input, so the files are written and read in the work
// folder.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // A first byte of 7 gives 7 % 3 = 1, the align.out reader; a lone byte leaves that reader an
  // empty file.
  switch (data[0] % 3) {
    case 0:
      fuzzing::write_file(ALIGN_DAT, data + 1, size - 1);
      check_align_dat();
      break;
    case 1:
      fuzzing::write_file(ALIGN_OUT, data + 1, size - 1);
      check_align_out();
      break;
    default: {
      const std::string line = fuzzing::text_of(data + 1, size - 1);
      char letter = 0;
      double values[2] = {0, 0};
      // A refused line ends the test without a look at values.
      if (parse_scope_answer(line.c_str(), &letter, values) && (!is_number(values[0]) || !is_number(values[1])))
        fuzzing::fail("an answer that is no number was taken");
      break;
    }
  }
  return 0;
}
