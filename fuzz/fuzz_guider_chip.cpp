// The guider chip of the CCD frame, from the setting GUIDER_CHIP of the
// settings file "text\zorva.dat": the input is the setting's value (up to
// its first line end).  The frame and its chip are drawn with their pixel
// grid on a recording context and hit-tested in an identify pass; the
// camera's own frame has 8 x 6 pixels, so that a drawing is as large as
// the chip the setting gives.
#include <cstdint>
#include <string>

#include "engine/chart/chart.h"
#include "engine/grids/grid_markings.h"
#include "engine/pipeline/chart_record.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/drawing/chart_marks.h"
#include "engine/files/data_files.h"
#include "engine/files/settings.h"
#include "engine/sky/projection.h"
#include "fuzz/fuzz_support.h"
#include "platform/drawing/recording_context.h"

namespace {

ChartInfo* chart = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  fuzzing::write_file("zorva.dat", "GUIDER_CHIP=0,1,.5,.5,4,3\r\n");
  chart = CHART_TABLE[fuzzing::start_chart()];
  set_chart_pixel_size(chart, 200, 200);
  chart->projection.centre_ra = 1.0;
  chart->projection.centre_dec = 0.3;
  chart->projection.scale = 3000.0;
  init_projection(&chart->projection);
  chart->frame_values = {1.0, 0.3, 1.0, 0.8};
  chart->frame_value_5 = 0.2;
  chart->ccd_frame_flags = 2;  // the frame follows the chart's centre
  chart->ccd2_ints = {8, 6, 0};
  chart->mark2_flags |= MARK2_CCD_GRID;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string value = fuzzing::text_of(data, size);
  value = value.substr(0, value.find_first_of("\r\n"));
  fuzzing::write_file("zorva.dat", "GUIDER_CHIP=" + value + "\r\n");
  get_setting(nullptr);  // the settings are read again

  platform::RecordingContext dc;
  chart->device->dc = &dc;
  chart->identify_pass = 0;
  draw_ccd_frames(chart);
  chart->device->dc = nullptr;
  chart->identify_pass = 1;
  chart->found.click_x = 90;
  chart->found.click_y = 120;
  draw_ccd_frames(chart);
  chart->identify_pass = 0;
  return 0;
}
