// The image lists: the input is an image list "fuzz.dat" whose lines may
// name the small images the harness writes at the start (a FITS file with
// BZERO, raw little-endian pixels, delta-coded rows and a GIF).  The list
// is drawn on a raster, tested in an identify pass, drawn with the chart's
// display range, and cycled.  A cycled list must keep every line.
#include <cstdint>
#include <string>
#include <vector>

#include "catalogues/images/image_layer.h"
#include "datagen/image_writer.h"
#include "engine/chart/chart.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/files/data_files.h"
#include "engine/sky/projection.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/image_chart.h"
#include "platform/drawing/raster_context.h"

namespace {

size_t line_count(const std::string& text) {
  size_t n = 0;
  for (char c : text) n += c == '\n';
  return n + (!text.empty() && text.back() != '\n');
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  set_data_dir_list(fuzzing::source_data_folder());
  fuzzing::image_chart();
  std::vector<uint16_t> pixels(16 * 16);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint16_t(1000 + 40 * i);
  datagen::write_fits("a.fit", 16, 16, pixels);
  std::string raw;
  for (uint16_t v : pixels) raw += std::string{char(v & 0xFF), char(v >> 8)};
  fuzzing::write_file("b.raw", raw);
  fuzzing::write_file("c.dlt", datagen::delta_rows(16, 16, pixels, false));
  fuzzing::write_file("d.gif", datagen::gif_bytes(16, 16, std::vector<uint8_t>(256, 99)));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::write_file("fuzz.dat", data, size);
  ChartInfo* chart = fuzzing::image_chart();
  chart->image_cache_size = 2;
  chart->image_limits = {0, 70000};
  platform::RasterContext dc(chart->width, chart->height, 0);
  chart->device->dc = &dc;
  for (int use_range = 0; use_range <= 1; ++use_range) draw_image_list(chart, "fuzz.dat", use_range);
  chart->device->dc = nullptr;
  chart->identify_pass = 1;
  chart->lower_bound = -1.0;
  chart->best_distance = 10000.0;
  chart->found = FoundObject{};
  chart->found.click_x = 80;
  chart->found.click_y = 60;
  draw_image_list(chart, "fuzz.dat", 0);
  chart->identify_pass = 0;

  const std::string before(reinterpret_cast<const char*>(data), size);
  fuzzing::write_file("cycle.dat", data, size);
  if (cycle_image_list(chart, "cycle.dat") >= 2) {
    std::FILE* f = std::fopen("cycle.dat", "rb");
    std::string after;
    if (f) {
      read_rest_of_file(f, after);
      std::fclose(f);
    }
    if (line_count(after) != line_count(before)) fuzzing::fail("cycling lost or made a line");
  }
  return 0;
}
