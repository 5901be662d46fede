// The asteroid layer's epoch blocks: the first byte of the input chooses
// whether the rest is the packed elements of the chart date's block
// ("local\<day>.ast") or its zone index ("local\<day>.lim"); the other is a
// block of a few asteroids written by the data writers.  The block is taken
// as the working copy, and its asteroids are placed, drawn on a chart of
// the whole sky, found in an identify pass and listed.  A first byte of 2
// makes the rest the name file of MPCORB elements ("astnames.dat", a line
// of magnitude, slope and name for each record), from which the zone index
// of those elements is made for a day.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "datagen/minor_body_writer.h"
#include "engine/files/data_files.h"
#include "ephix/epochs.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/sky_chart.h"
#include "solar/minor_bodies/asteroid_elements.h"
#include "solar/positions/body_services.h"

namespace {

constexpr double kJd = epochs::J2000_JD;
ChartInfo* chart = nullptr;
std::vector<uint8_t> elements, zones;
std::string element_name, index_name, mpcorb_element_name;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The blocks are written and their working copies made anew for every
  // input: in a folder in memory, so that the flushes cost no disk work.
  std::filesystem::create_directories(fuzzing::enter_memory_work_folder() + "/local");
  chart = fuzzing::sky_chart(CLASS_ASTEROIDS);
  chart->asteroid_epoch = 0;
  chart->asteroid_limits = {0, 0x7FFFFFFF};
  chart->jd = kJd;
  compute_all_bodies(chart, kJd);

  const int32_t element_day = epoch_block(kJd, 0), index_day = epoch_block(kJd, 1);
  element_name = "local/" + std::to_string(element_day) + ".ast";
  index_name = "local/" + std::to_string(index_day) + ".lim";
  mpcorb_element_name = std::to_string(element_day) + ".ast";
  elements = datagen::asteroid_element_file(element_day, {datagen::packed_asteroid_record(10.0, 2.77, 0.08, 80.3, 73.6, 10.6),
                                                          datagen::packed_asteroid_record(200.0, 1.46, 0.22, 304.3, 178.8, 10.8),
                                                          datagen::packed_asteroid_record(5.0, 5.2, 0.05, 100.0, 90.0, 1.3)});
  zones = datagen::asteroid_index_file({0xFFFFFFFFu, 0xFFFFFFFFu, 0x12345678u});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] % 3 == 2) {
    fuzzing::write_file("astnames.dat", data + 1, size - 1);
    fuzzing::write_file(mpcorb_element_name, elements.data(), elements.size());
    std::remove("mpcorb.lim");
    const int32_t saved = chart->asteroid_epoch;
    chart->asteroid_epoch = epoch_block(kJd, 0);
    if (std::FILE* index = build_mpcorb_index(chart, static_cast<int32_t>(kJd))) std::fclose(index);
    chart->asteroid_epoch = saved;
    return 0;
  }
  const bool index_fuzzed = data[0] % 3 == 1;
  fuzzing::write_file(element_name, index_fuzzed ? elements.data() : data + 1, index_fuzzed ? elements.size() : size - 1);
  fuzzing::write_file(index_name, index_fuzzed ? data + 1 : zones.data(), index_fuzzed ? size - 1 : zones.size());
  // The working copies are made anew from the blocks.
  reset_asteroid_file_cache();
  std::remove("astdata.ast");
  std::remove("astdata.lim");

  fuzzing::run_layer_passes(chart, 100, 100, 200, [](int pass) { (void)draw_asteroids(chart, kJd, pass == 2 ? 2 : 0); });
  double place[2];
  for (long number : {1L, 3L, 1L + data[0] / 2}) (void)get_asteroid_loc(chart, number, kJd, place);
  (void)draw_asteroids(chart, kJd, -1);
  return 0;
}
