// The Tycho/Hipparcos layer's labels and records: the first byte of the
// input chooses what the rest becomes: 0 the common-name list
// "text\comm_lab.nam", which labels the stars of a data set of a few named
// HIP stars written by the data writers; 1 records appended to that data
// set's large-region piece.  The piece and the stars' small region are
// drawn with their labels, found in an identify pass and listed.  The data
// set is written once; the records are spliced into its piece file and the
// index entries after the piece moved, which is checked once to give the
// data writers' own files.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogues/sky/gsc_regions.h"
#include "catalogues/sky/region_loaders.h"
#include "catalogues/stars/gsc_layer.h"
#include "catalogues/stars/tycho_layer.h"
#include "catalogues/stars/tycho_record.h"
#include "datagen/tycho_writer.h"
#include "engine/chart/chart.h"
#include "engine/grids/grid_markings.h"
#include "engine/pipeline/chart_record.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/files/data_files.h"
#include "engine/runtime/heap.h"
#include "engine/sky/projection.h"
#include "ephix/angles.h"
#include "ephix/epochs.h"
#include "fuzz/fuzz_support.h"
#include "platform/files/bytes.h"
#include "tests/support/temp_dir.h"

namespace {

ChartInfo* chart = nullptr;
std::vector<TychoStar> stars;
int small_region = 0, large_region = 0;
std::string shipped_names;

TychoStar named_star(uint32_t hip, uint32_t ra, uint32_t dec, int16_t magnitude) {
  TychoStar s;
  std::memset(&s, 0, sizeof s);
  s.hip = hip;
  s.ra = ra;
  s.dec = dec;
  s.magnitude = magnitude;
  s.vt = magnitude;
  s.bt = int16_t(magnitude + 60);
  s.ra_epoch = 91;
  s.dec_epoch = 92;
  return s;
}

// The data set of the stars alone as the data writers make it: the file of
// levels 0 to 2 and the piece index.  Written once; an input's records are
// spliced into copies of them.
std::vector<uint8_t> shipped_levels, shipped_index;
// Where the large region's piece ends in the file of levels 0 to 2, and the
// index entries of the pieces that follow it there (the rest of level 1,
// its end, and level 2), which move by the bytes appended.
size_t piece_end = 0;
size_t first_moved = 0, last_moved = 0;

std::vector<uint8_t> read_bytes(const std::string& name) {
  const std::string text = testing_support::read_file(name);
  return std::vector<uint8_t>(text.begin(), text.end());
}

uint8_t* index_entry(std::vector<uint8_t>& index, size_t entry) {
  return &index[size_t(GSC_INDEX_TYCHO_TABLE) + 4 * entry];
}

// The bytes of the moved index entries with `size` bytes appended to the
// large region's piece.
std::vector<uint8_t> moved_entries(size_t size) {
  std::vector<uint8_t> bytes(4 * (last_moved + 1 - first_moved));
  for (size_t entry = first_moved; entry <= last_moved; ++entry)
    put_u32le(&bytes[4 * (entry - first_moved)], uint32_t(get_u32le(index_entry(shipped_index, entry)) + size));
  return bytes;
}

// The file of levels 0 to 2 with the bytes appended to the large region's
// piece.
std::vector<uint8_t> spliced_levels(const uint8_t* appended, size_t size) {
  std::vector<uint8_t> levels = shipped_levels;
  levels.insert(levels.begin() + std::ptrdiff_t(piece_end), appended, appended + size);
  return levels;
}

void write_shipped_data_set() {
  datagen::TychoDataSet set(8);
  for (const TychoStar& s : stars) {
    if (!set.add_star(s)) fuzzing::fail("a star of the data set cannot be coded");
  }
  if (!set.write(fuzzing::memory_folder())) fuzzing::fail("cannot write the data set");
  shipped_levels = read_bytes("hipp/lg_tycho.lmp");
  shipped_index = read_bytes("text/gscdata2.idx");
  first_moved = size_t(TYCHO_LEVEL_BASE[1] + large_region + 1);
  last_moved = size_t(TYCHO_LEVEL_BASE[2] + TYCHO_LEVEL_PIECES[2] + 1);
  if (shipped_index.size() < size_t(GSC_INDEX_TYCHO_TABLE) + 4 * (last_moved + 1))
    fuzzing::fail("the piece index is shorter than its Tycho table");
  piece_end = get_u32le(index_entry(shipped_index, first_moved));
  if (piece_end > shipped_levels.size()) fuzzing::fail("the large region's piece ends past its file");
  // The splice makes what the data writers make of the same records.
  const std::vector<uint8_t> records = {0x01, 0x80, 0xFF, 0x00, 0x7F};
  datagen::TychoDataSet appended = set;
  appended.append_raw(1, large_region, records);
  const std::string check = fuzzing::memory_folder() + "/splice_check";
  std::filesystem::create_directories(check + "/hipp");
  std::filesystem::create_directories(check + "/text");
  if (!appended.write(check)) fuzzing::fail("cannot write the data set");
  std::vector<uint8_t> index = shipped_index;
  const std::vector<uint8_t> moved = moved_entries(records.size());
  std::copy(moved.begin(), moved.end(), index_entry(index, first_moved));
  if (spliced_levels(records.data(), records.size()) != read_bytes(check + "/hipp/lg_tycho.lmp") ||
      index != read_bytes(check + "/text/gscdata2.idx"))
    fuzzing::fail("the spliced data set is not the one the data writers make");
  std::filesystem::remove_all(check);
}

// Writes the moved entries in place into an index file (the data folder's,
// or the working copy the layer takes of it): the rest of the file stays as
// it is, and costs no writing.
void write_moved_entries(const char* name, const std::vector<uint8_t>& moved) {
  std::FILE* file = std::fopen(name, "r+b");
  if (!file) return;
  const long at = GSC_INDEX_TYCHO_TABLE + 4 * long(first_moved);
  if (std::fseek(file, at, SEEK_SET) != 0 || std::fwrite(moved.data(), 1, moved.size(), file) != moved.size())
    fuzzing::fail("cannot write the piece index");
  std::fclose(file);
}

// Writes the data set: the stars, and the appended bytes at the end of the
// large region's piece.
void write_data_set(const uint8_t* appended, size_t size) {
  const std::vector<uint8_t> levels = spliced_levels(appended, size), moved = moved_entries(size);
  close_region_files();
  fuzzing::write_file("hipp/lg_tycho.lmp", levels.data(), levels.size());
  write_moved_entries("text/gscdata2.idx", moved);
  write_moved_entries("gscdata2.idx", moved);
}

// The large region's piece in the three passes; the stars' small region
// drawn with a GSC mask.
void draw_passes() {
  fuzzing::run_layer_passes(chart, 100, 100, 150, [](int) { (void)draw_tycho_tile(chart, 1, large_region, nullptr); });
  uint8_t mask[GSC_MASK_BYTES] = {};
  (void)draw_tycho_tile(chart, 0, small_region, mask);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string& work = fuzzing::enter_memory_work_folder();
  std::filesystem::create_directories(work + "/text");
  std::filesystem::create_directories(work + "/hipp");
  chart = CHART_TABLE[fuzzing::start_chart()];
  // Every file is the working folder's.
  set_data_dir_list(work);
  data_edition = 8;
  // Three named stars about the middle of small region 4662.
  small_region = 4662;
  int32_t box[4], where[4];
  gsc_region_bounds(box, small_region);
  if (gsc_region_locate(small_region, where) < 0) fuzzing::fail("small region 4662 has no large region");
  large_region = where[1];
  const int64_t ra_mid = (int64_t(box[0]) + box[2]) / 2, dec_mid = (int64_t(box[1]) + box[3]) / 2;
  auto at = [&](int dra, int ddec) {
    return std::pair<uint32_t, uint32_t>{uint32_t((ra_mid + dra) * 100), uint32_t((dec_mid + 9000000 + ddec) * 100)};
  };
  const auto a = at(0, 0), b = at(3000, -2000), c = at(-2000, 1500);
  stars = {named_star(32349, a.first, a.second, 150), named_star(37279, b.first, b.second, 450),
           named_star(11767, c.first, c.second, 900)};
  for (TychoStar& star : stars) star.region = uint16_t(small_region);
  const double ra = ra_mid * 1e-5 * angles::RADIANS_PER_DEGREE, dec = dec_mid * 1e-5 * angles::RADIANS_PER_DEGREE;
  shipped_names = "  11767 Polaris\r\n  32349 Sirius\r\n  37279 Procyon\r\n";
  write_shipped_data_set();

  set_chart_pixel_size(chart, 200, 200);
  chart->projection.centre_ra = angles::TWO_PI - ra;
  chart->projection.centre_dec = dec;
  chart->projection.scale = 20000.0;
  init_projection(&chart->projection);
  chart->star_mag_limit = 150;
  chart->active_label_flags = LABEL_COMMON_NAME | LABEL_BAYER | LABEL_FLAMSTEED | LABEL_HIP;
  chart->abort_callback = nullptr;
  chart->jd = epochs::J2000_JD;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool names = data[0] % 2 == 0;
  fuzzing::write_file("comm_lab.nam", names ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1) : shipped_names);
  // The data set is written again only when it changes.
  static bool appended = true;
  if (!names || appended) write_data_set(names ? nullptr : data + 1, names ? 0 : size - 1);
  appended = !names;
  // The list is read anew for each input.
  MEM_FREE(chart->tycho_block);
  chart->tycho_block = nullptr;
  draw_passes();
  return 0;
}
