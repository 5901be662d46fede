// FITS image files: the input is the image file "img.fit".  Its plate
// header is read and, when complete, the plate is added to "realsky.dat"
// and drawn; it is also drawn through fixed list lines of each pixel type
// and size, on a raster.
#include <cstdint>
#include <cstdio>
#include <string>

#include "catalogues/drawimg.h"
#include "catalogues/skytiles.h"
#include "datagen/image_writer.h"
#include "engine/chart.h"
#include "engine/datafile.h"
#include "engine/interfac.h"
#include "engine/projection.h"
#include "fuzz/fuzz_support.h"
#include "platform/paths.h"
#include "platform/raster_context.h"

namespace {

int chart_handle = -1;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  set_data_dir_list(fuzzing::source_data_folder());
  chart_handle = InitChart();
  if (chart_handle < 0) fuzzing::fail("InitChart failed");
  std::string list;
  const datagen::IMAGE_CORNER c[4] = {{80.5, 10.4}, {79.5, 10.4}, {80.5, 9.6}, {79.5, 9.6}};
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
  PLATE_SOLUTION s;
  const int header = read_plate_header(&s, "img.fit");
  if (header < -3 || header > PLATE_KEYWORD_COUNT) fuzzing::fail("a count beyond the keywords");
  CHART_INFO* chart = CHART_TABLE[chart_handle];
  set_chart_pixel_size(chart, 160, 120);
  chart->projection.centre_ra = 2.0 * 3.141592653589793 - 80.0 / 57.29577951308232;
  chart->projection.centre_dec = 10.0 / 57.29577951308232;
  chart->projection.scale = 3000.0;
  chart->projection.type = PROJECTION_STEREOGRAPHIC;
  init_projection(&chart->projection);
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
