// The GSC section of the information texts: a star's entries from its
// region, their plates from "tables\plates.tbl" and the cross-references to
// PPM and HD of "ppm\gsc2ppm.idx" and "hd\gsc2hde.idx".  The first byte of
// the input chooses the file it becomes (0 the region's data in its zone
// file, 1 the plate records behind the table's blank head, 2 and 3 the
// region's entries of the two cross-reference files behind their region
// table); the other files are those of a region written by the data
// writers.  Two stars of the region are written into a remarks file.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "catalogues/remarks/remarks_writers.h"
#include "catalogues/sky/region_loaders.h"
#include "datagen/gsc_writer.h"
#include "datagen/star_catalogue_writer.h"
#include "engine/chart/chart.h"
#include "engine/files/data_files.h"
#include "engine/text/language_texts.h"
#include "engine/text/remarks.h"
#include "ephix/epochs.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr int kRegion = 4662;
constexpr long kIndexSize = GSC_INDEX_TYCHO_TABLE + 4L * (TYCHO_TABLE_LAST_ENTRY + 1);
// Bytes of the plate table's head and of a region-entry file's table.
constexpr size_t kPlateTableHead = 28800;
constexpr size_t kRegionTableBytes = 4 * 9538;

std::vector<uint8_t> zone_bytes;
std::vector<uint8_t> plate_table;
std::vector<uint8_t> cross_references;
std::string zone_name;
ChartInfo chart;

// A region-entry file whose region kRegion holds the given entry bytes.
std::vector<uint8_t> region_entry_file(const uint8_t* entries, size_t size) {
  const size_t count = size / 8;
  std::vector<uint8_t> file(kRegionTableBytes, 0);
  for (int r = kRegion; r <= 9537; ++r) {
    for (int i = 0; i < 4; ++i) file[4 * size_t(r) + i] = uint8_t(count >> (8 * i));
  }
  file.insert(file.end(), entries, entries + size);
  return file;
}

// Sets the index pair {0, length} of the region.
void set_index_entry(uint32_t length) {
  std::FILE* index = std::fopen("gscdata2.idx", "r+b");
  if (!index) fuzzing::fail("the index file went");
  uint8_t pair[8] = {};
  for (int i = 0; i < 4; ++i) pair[4 + i] = uint8_t(length >> (8 * i));
  if (std::fseek(index, 8L * (kRegion + 731), SEEK_SET) != 0 || std::fwrite(pair, 1, 8, index) != 8)
    fuzzing::fail("cannot write the index entry");
  std::fclose(index);
}

// The files of the written region, as each input but one of them finds them.
void write_region_files() {
  fuzzing::write_file(zone_name, zone_bytes.data(), zone_bytes.size());
  set_index_entry(static_cast<uint32_t>(zone_bytes.size()));
  fuzzing::write_file("plates.tbl", plate_table.data(), plate_table.size());
  fuzzing::write_file("gsc2ppm.idx", cross_references.data(), cross_references.size());
  fuzzing::write_file("gsc2hde.idx", cross_references.data(), cross_references.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The region files are written again for every input: in a folder in
  // memory, so that their flushes cost no disk work.
  const std::string folder = fuzzing::enter_memory_work_folder();
  // The language texts of the data tree stay loaded; every catalogue file
  // is the working folder's.
  set_data_dir_list(fuzzing::source_data_folder());
  if (!get_text_ptr(412)) fuzzing::fail("the language texts do not load");
  set_data_dir_list(folder);
  register_catalogue_remarks();

  int32_t box[4];
  gsc_region_bounds(box, kRegion);
  datagen::GscRegion r;
  r.region = kRegion;
  std::memcpy(r.plates[0].name, "+056", 4);
  std::memcpy(r.plates[1].name, "PL0A", 4);
  std::memcpy(r.plates[2].name, "PL0B", 4);
  GscEntry first = datagen::gsc_first_entry(box[0] + 100, box[1] + 100, 1234);
  first.plate_index = 1;
  GscEntry again = first, other = datagen::gsc_first_entry(box[0] + 900, box[1] + 700, 1500, 2);
  again.repeat = 1;
  again.plate_index = 2;
  r.entries = {first, again, other};
  zone_bytes = datagen::encode_gsc_region(r);
  if (zone_bytes.empty()) fuzzing::fail("the region cannot be coded");
  zone_name = std::string(GSC_ZONE_NAMES[gsc_region_locate(kRegion, nullptr)]) + ".lmp";
  plate_table = datagen::encode_plate_table({{"PL0A", "POSS-E", "1990-01-05 03.12", " 60", "R1234 67"}});
  const std::vector<uint8_t> entry = datagen::gsc_cross_entry(1, 40, 7);
  cross_references = region_entry_file(entry.data(), entry.size());
  const std::vector<uint8_t> index(static_cast<size_t>(kIndexSize), 0);
  fuzzing::write_file("gscdata2.idx", index.data(), index.size());
  write_region_files();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t* body = data + 1;
  const size_t length = size - 1;
  const int kind = data[0] % 4;
  close_region_files();
  if (kind == 0) {
    fuzzing::write_file(zone_name, body, length);
    set_index_entry(static_cast<uint32_t>(length));
  } else if (kind == 1) {
    std::vector<uint8_t> plates(kPlateTableHead, ' ');
    plates.insert(plates.end(), body, body + length);
    fuzzing::write_file("plates.tbl", plates.data(), plates.size());
  } else {
    const std::vector<uint8_t> fuzzed = region_entry_file(body, length);
    fuzzing::write_file(kind == 2 ? "gsc2ppm.idx" : "gsc2hde.idx", fuzzed.data(), fuzzed.size());
  }

  std::memset(&chart, 0, sizeof chart);
  chart.jd = epochs::J2000_JD;
  chart.default_epoch = 2000.0;
  chart.gsc_ppm_value = 150;
  REMARKS_FILE = std::fopen("remarks.txt", "wb");
  if (!REMARKS_FILE) fuzzing::fail("cannot write the remarks file");
  for (long star : {1L, 2L, 1L + data[0] / 4}) {
    chart.remarks_sections = 0;
    show_gsc_remarks(&chart, kRegion, star);
  }
  std::fclose(REMARKS_FILE);
  REMARKS_FILE = nullptr;
  close_region_files();
  write_region_files();
  return 0;
}
