// GIF images: the input is a GIF file.  It is decoded by the platform's
// reader (which must hand out width x height indexes of a refusable size)
// and read and drawn through the image layer's reader.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "catalogues/images/image_layer.h"
#include "datagen/image_writer.h"
#include "engine/chart/chart.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/files/data_files.h"
#include "engine/runtime/heap.h"
#include "engine/sky/projection.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/image_chart.h"
#include "platform/drawing/raster_context.h"
#include "platform/files/gif_reader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  set_data_dir_list(fuzzing::source_data_folder());
  fuzzing::image_chart();
  const auto& c = fuzzing::IMAGE_CORNERS;
  fuzzing::write_file("list.dat", datagen::image_list_line(c, 0, 1, 16, 16, 0, 1, "img.gif") + "\n");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> indexes;
  int w = 0, h = 0;
  uint8_t palette[768];
  if (platform::decode_gif(data, size, indexes, &w, &h, palette)) {
    if (w <= 0 || h <= 0 || indexes.size() != size_t(w) * size_t(h)) fuzzing::fail("indexes not of the image's size");
  }
  fuzzing::write_file("img.gif", data, size);
  if (std::FILE* f = std::fopen("img.gif", "rb")) {
    if (uint8_t* pixels = read_gif(f, palette, &w, &h)) MEM_FREE(pixels);
    std::fclose(f);
  }
  ChartInfo* chart = fuzzing::image_chart();
  platform::RasterContext dc(chart->width, chart->height, 0);
  chart->device->dc = &dc;
  draw_image_list(chart, "list.dat", 0);
  chart->device->dc = nullptr;
  return 0;
}
