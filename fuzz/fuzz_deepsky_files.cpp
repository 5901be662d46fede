// The deep-sky files: the first byte of the input chooses the file and the
// data edition, the rest is the file.  0-1: the data of every tile of
// "variable\sm_var.lmp" (editions 6 and 8); 2: "ngc2000\rngc.gaz"; 3-4:
// "nebulae\nebulae.dat" (edition 6 with the outlines inside it, edition 8
// with every nebula's own file the same bytes).  A chart of the whole sky
// is identified and drawn from each (without a drawing context).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "catalogues/deepsky/ngc2000_nebula_layers.h"
#include "catalogues/deepsky/variable_deepsky_layer.h"
#include "catalogues/sky/region_loaders.h"
#include "engine/chart/chart.h"
#include "engine/pipeline/chart_record.h"
#include "engine/pipeline/layer_driver.h"
#include "engine/drawing/packed_positions.h"
#include "engine/files/data_files.h"
#include "engine/runtime/heap.h"
#include "engine/sky/projection.h"
#include "ephix/angles.h"
#include "fuzz/fuzz_support.h"

namespace {

ChartInfo* chart = nullptr;

void write_sm_var(const uint8_t* data, size_t size) {
  constexpr size_t kTiles = 128, kTable = 16, kEntry = 22;
  std::vector<uint8_t> file(kTable + kEntry * kTiles, 0);
  const uint32_t offset = uint32_t(file.size()), length = uint32_t(size);
  for (size_t t = 0; t < kTiles; ++t)
    for (int i = 0; i < 4; ++i) {
      file[kTable + kEntry * t + size_t(i)] = uint8_t(offset >> (8 * i));
      file[kTable + kEntry * t + 4 + size_t(i)] = uint8_t(length >> (8 * i));
    }
  file.insert(file.end(), data, data + size);
  fuzzing::write_file("sm_var.lmp", file.data(), file.size());
}

void run_passes(int (*layer)(ChartInfo*)) {
  chart->identify_pass = 1;
  chart->best_distance = 10000.0;
  chart->lower_bound = -1.0;
  layer(chart);
  chart->identify_pass = 0;
  layer(chart);
}

int lmp_layer(ChartInfo* c) {
  const ProjectionInfo& p = c->projection;
  const double low[2] = {p.ra_max, p.dec_min}, high[2] = {p.ra_min, p.dec_max};
  PackedRaDec lo, hi;
  pack_ra_dec(&lo, low);
  pack_ra_dec(&hi, high);
  return draw_lmp_objects(c, &lo, &hi, 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  set_data_dir_list(fuzzing::enter_work_folder());
  // The region index must exist for the tile loader.
  const std::vector<uint8_t> index(size_t(GSC_INDEX_TYCHO_TABLE) + 4 * size_t(TYCHO_TABLE_LAST_ENTRY + 1), 0);
  fuzzing::write_file("gscdata2.idx", index.data(), index.size());
  chart = static_cast<ChartInfo*>(MEM_CALLOC(sizeof(ChartInfo)));
  if (!chart || init_chart_record(chart) != 0) fuzzing::fail("no chart");
  chart->width = 400;
  chart->height = 300;
  chart->projection.centre_ra = 1.0;
  chart->projection.centre_dec = 0.3;
  chart->projection.scale = 150.0;
  chart->zoom_level = 5.0;
  chart->outline_value_1 = 1;
  for (int c = 0; c < CLASS_COUNT; ++c) chart->class_display.mode_words[c] = 1 | 4 | 8 | 16;
  init_projection(&chart->projection);
  set_view_vectors(chart);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int kind = data[0] % 5;
  ++data, --size;
  close_region_files();
  switch (kind) {
    case 0:
    case 1:
      data_edition = kind == 0 ? 6 : 8;
      write_sm_var(data, size);
      run_passes(lmp_layer);
      break;
    case 2:
      fuzzing::write_file("rngc.gaz", data, size);
      run_passes(draw_rngc_objects);
      break;
    default: {
      data_edition = kind == 3 ? 6 : 8;
      fuzzing::write_file("nebulae.dat", data, size);
      // Every name the index may give reads the same bytes.
      for (const char* name : {"A.neb", "Milky.neb"}) fuzzing::write_file(name, data, size);
      draw_nebula_outlines(chart);
      break;
    }
  }
  close_region_files();
  return 0;
}
