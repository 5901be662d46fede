// The GSC region loader: the first two bytes of the input choose the small
// region, the rest is that region's data (header and entries) in its zone
// file, with an index entry that gives its whole length.  The region is
// loaded (and loaded again from the cache) and one star's entries are
// looked up.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "catalogues/sky/region_loaders.h"
#include "engine/files/data_files.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr long kIndexSize = GSC_INDEX_TYCHO_TABLE + 4L * (TYCHO_TABLE_LAST_ENTRY + 1);
const char INDEX_FILE[] = "gscdata2.idx";

// Sets the index pair {offset, length} of small region n.
void set_index_entry(int n, uint32_t offset, uint32_t length) {
  std::FILE* index = std::fopen(INDEX_FILE, "r+b");
  if (!index) fuzzing::fail("the index file went");
  uint8_t pair[8];
  for (int i = 0; i < 4; ++i) {
    pair[i] = uint8_t(offset >> (8 * i));
    pair[4 + i] = uint8_t(length >> (8 * i));
  }
  if (std::fseek(index, 8L * (n + 731), SEEK_SET) != 0 || std::fwrite(pair, 1, 8, index) != 8)
    fuzzing::fail("cannot write the index entry");
  std::fclose(index);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  // Zone files and index live in the working folder alone.
  set_data_dir_list(fuzzing::enter_work_folder());
  const std::vector<uint8_t> empty(static_cast<size_t>(kIndexSize), 0);
  fuzzing::write_file(INDEX_FILE, empty.data(), empty.size());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int n = 1 + (data[0] | data[1] << 8) % GSC_SMALL_REGION_COUNT;
  const int band = gsc_region_locate(n, nullptr);
  if (band < 0) fuzzing::fail("a small region without a band");
  const std::string zone = std::string(GSC_ZONE_NAMES[band]) + ".lmp";
  fuzzing::write_file(zone, data + 2, size - 2);
  set_index_entry(n, 0, static_cast<uint32_t>(size - 2));
  close_region_files();

  GscRegionDesc desc = gsc_region_desc(n);
  if (load_gsc_region(nullptr, &desc) == 0) {
    if (!desc.has_data || !desc.block1) fuzzing::fail("a loaded region without its stars");
    GscRegionDesc again = gsc_region_desc(n);
    if (load_gsc_region(nullptr, &again) != 0 || again.star_count != desc.star_count)
      fuzzing::fail("the cached region differs from the loaded one");
  }
  GscEntry entries[4];
  (void)find_gsc_entries(nullptr, n, 1, entries, 4);

  close_region_files();
  set_index_entry(n, 0, 0);
  std::remove(zone.c_str());
  return 0;
}
