// The Tycho/Hipparcos piece loaders: the first byte of the input chooses
// the level (0 a small region, 1 and 2 a large region or tile of
// "hipp\lg_tycho.lmp", 3 and 4 a tile of "hipp\sm_tycho.lmp"), the next two
// the piece, the fourth how many offsets follow (four bytes each): they
// become the entries of the offset table of "text\gscdata2.idx" from the
// piece's own on (for a small region, from the first small region of its
// large region).  The rest is the piece file.  The piece is loaded, loaded
// again from the cache, and for a small region the next one of the same
// large region is loaded from the blocks its neighbour left in the cache;
// then, the file gone, nothing loads.
//
// A piece that loads is the file's bytes from its offset to the next.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "catalogues/sky/gsc_regions.h"
#include "catalogues/sky/region_loaders.h"
#include "engine/files/data_files.h"
#include "fuzz/fuzz_support.h"
#include "platform/files/bytes.h"

namespace {

constexpr long kIndexSize = GSC_INDEX_TYCHO_TABLE + 4L * (TYCHO_TABLE_LAST_ENTRY + 1);
const char INDEX_FILE[] = "gscdata2.idx";

std::vector<uint8_t> index_bytes;
std::vector<uint8_t> piece_file;

// The offset-table entry i as the index now holds it.
uint32_t entry(int i) {
  if (i < 0 || i > TYCHO_TABLE_LAST_ENTRY) return 0;
  return get_u32le(index_bytes.data() + GSC_INDEX_TYCHO_TABLE + 4 * i);
}

// Checks a loaded piece against the file's bytes between its offsets.
void check_piece(const uint8_t* piece, uint32_t bytes, int first_entry) {
  if (!piece) {
    if (bytes != 0) fuzzing::fail("no piece, but a byte count");
    return;
  }
  const uint32_t from = entry(first_entry), to = entry(first_entry + 1);
  if (to < from || to > piece_file.size()) fuzzing::fail("a piece whose offsets do not lie in its file");
  if (bytes != to - from) fuzzing::fail("a piece of another length than its offsets give");
  if (bytes != 0 && std::memcmp(piece, piece_file.data() + from, bytes) != 0)
    fuzzing::fail("a piece that is not the file's bytes between its offsets");
}

// Loads a piece of a level and checks it; the first offset-table entry of
// the piece.
void load_and_check(int level, int number) {
  int first_entry = TYCHO_LEVEL_BASE[level] + number;
  uint32_t bytes = 0;
  const uint8_t* piece = load_tycho_region(level, number, &bytes);
  check_piece(piece, bytes, first_entry);
  // From the cache, the same.
  uint32_t again = 0;
  const uint8_t* cached = load_tycho_region(level, number, &again);
  if ((cached != nullptr) != (piece != nullptr)) fuzzing::fail("a piece found once only");
  check_piece(cached, again, first_entry);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The index and the piece files live in the working folder alone.
  set_data_dir_list(fuzzing::enter_work_folder());
  index_bytes.assign(static_cast<size_t>(kIndexSize), 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int level = data[0] % 5;
  const int number = 1 + (data[1] | data[2] << 8) % TYCHO_LEVEL_PIECES[level];
  size_t offsets = data[3] % 18;
  size_t at = 4;
  if (size - at < 4 * offsets) offsets = (size - at) / 4;

  // A small region's offsets start at its large region's first small region.
  int32_t where[4] = {};
  int first = TYCHO_LEVEL_BASE[level] + number;
  if (level == 0) {
    if (gsc_region_locate(number, where) < 0) fuzzing::fail("a small region without a large region");
    first = number - where[2];
  }
  std::fill(index_bytes.begin() + GSC_INDEX_TYCHO_TABLE, index_bytes.end(), 0);
  for (size_t i = 0; i < offsets && first + int(i) <= TYCHO_TABLE_LAST_ENTRY; ++i)
    std::memcpy(index_bytes.data() + GSC_INDEX_TYCHO_TABLE + 4 * (first + int(i)), data + at + 4 * i, 4);
  at += 4 * offsets;
  piece_file.assign(data + at, data + size);

  close_region_files();
  fuzzing::write_file(INDEX_FILE, index_bytes.data(), index_bytes.size());
  const char* piece_name = level <= 2 ? "lg_tycho.lmp" : "sm_tycho.lmp";
  fuzzing::write_file(piece_name, piece_file.data(), piece_file.size());

  {
    TychoFilePass pass;
    load_and_check(level, number);
    // A neighbour of a small region from the blocks of its large region.
    if (level == 0 && where[2] + 1 < where[3] * where[3]) load_and_check(0, number + 1);
  }
  // Without its file (and the cache emptied) no piece loads.
  close_region_files();
  std::remove(piece_name);
  {
    TychoFilePass pass;
    uint32_t bytes = 0;
    for (int i = 0; i < 2; ++i) {
      if (load_tycho_region(level, number, &bytes) || bytes != 0) fuzzing::fail("a piece without its file");
    }
  }
  close_region_files();
  return 0;
}
