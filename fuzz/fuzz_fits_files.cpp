// FITS image files: the input is the image file "img.fit".  Its plate
// header is read and, when complete, the plate is added to "realsky.dat"
// and drawn; it is also drawn through fixed list lines of each pixel type
// and size, on a raster.
#include <cstdint>
#include <cstdio>
#include <string>

#include "catalogues/images/image_layer.h"
#include "catalogues/images/survey_plates.h"
#include "datagen/image_writer.h"
#include "engine/chart/chart.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/files/data_files.h"
#include "engine/sky/projection.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/image_chart.h"
#include "platform/drawing/raster_context.h"
#include "platform/files/paths.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  set_data_dir_list(fuzzing::source_data_folder());
  fuzzing::image_chart();
  std::string list;
  const auto& c = fuzzing::IMAGE_CORNERS;
  for (int type : {0, 1, 3})
    for (int side : {1, 16, 64})
      list += datagen::image_list_line(c, 1000, 11000, side, side, 2880, type, "img.fit") + "\n";
  list += datagen::image_list_line(c, 11000, 1000, 16, 16, 0, 3, "img.fit") + "\n";
  fuzzing::write_file("list.dat", list);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::write_file("img.fit", data, size);
  std::remove("realsky.dat");
  PlateSolution s;
  const int header = read_plate_header(&s, "img.fit");
  if (header < -3 || header > PLATE_KEYWORD_COUNT) fuzzing::fail("a count beyond the keywords");
  ChartInfo* chart = fuzzing::image_chart();
  platform::RasterContext dc(chart->width, chart->height, 0);
  chart->device->dc = &dc;
  if (header == 0) {
    double centre[2];
    if (add_plate_to_realsky_index("img.fit", 0, centre) != 0) fuzzing::fail("a complete plate was not added");
    draw_image_list(chart, "realsky.dat", 0);
  }
  draw_image_list(chart, "list.dat", 0);
  chart->device->dc = nullptr;
  return 0;
}
