// The answer files of the telescope's stand-ins: the first byte of the
// input chooses the file the rest becomes: 0 "slew_out.dat", read for the
// telescope's position when the chart reads the scope program's answer
// file directly; 1 the encoder box's answer file (the setting
// SCOPE_DATA_FILE), whose counts are folded about the encoders' zero
// offsets and resolutions that the byte also chooses; 2 the scope program's
// answer file, read as the alignment reads it.
//
// A position read is a place on the sky.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/chart/chart.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/files/data_files.h"
#include "fuzz/fuzz_support.h"
#include "telescope/aligner.h"
#include "telescope/encoders.h"
#include "telescope/scope_protocols.h"

namespace {

const char kEncoderFile[] = "mgiii.dat";
ChartInfo* chart = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  // The working folder's settings, in place of the shipped ones.
  fuzzing::write_file("zorva.dat", std::string("SCOPE_DATA_FILE=") + kEncoderFile + "\r\n");
  chart = CHART_TABLE[fuzzing::start_chart()];
  chart->layer_flags |= SCOPE_READS_SLEW_OUT;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t* body = data + 1;
  const size_t length = size - 1;
  switch (data[0] % 3) {
    case 0: {
      fuzzing::write_file("slew_out.dat", body, length);
      double position[2] = {0.0, 0.0};
      if (get_scope_loc(0, SCOPE_OUTSIDE_PROGRAM, position) == 0 &&
          (!std::isfinite(position[0]) || !std::isfinite(position[1]) || std::fabs(position[1]) > 1.5707963267948966))
        fuzzing::fail("a telescope position that is no place on the sky");
      break;
    }
    case 1: {
      fuzzing::write_file(kEncoderFile, body, length);
      const int kind = data[0] / 3 % 4;
      EncoderZeroOffsets[0] = kind & 1 ? 100 : 0;
      EncoderZeroOffsets[1] = kind & 1 ? -4000 : 0;
      chart->encoder_resolution = {kind & 2 ? 0u : 8192u, kind & 2 ? 8192u : 4000u};
      int encoders[2] = {0, 0};
      if (get_mgiii_loc(0, encoders) == 0 && kind == 1 &&
          (encoders[0] < -4096 || encoders[0] > 4096 || encoders[1] < -2000 || encoders[1] > 2000))
        fuzzing::fail("a folded encoder count outside its half turn");
      EncoderZeroOffsets[0] = EncoderZeroOffsets[1] = 0;
      break;
    }
    default: {
      fuzzing::write_file("slew_out.dat", body, length);
      char letter = 0;
      double values[2] = {0.0, 0.0};
      if (read_scope_answer("slew_out.dat", &letter, values) && (!std::isfinite(values[0]) || !std::isfinite(values[1])))
        fuzzing::fail("an answer that is no two numbers");
      break;
    }
  }
  return 0;
}
