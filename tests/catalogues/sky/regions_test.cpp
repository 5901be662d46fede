#include "catalogues/sky/region_loaders.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <vector>

#include "engine/runtime/heap.h"
#include "tests/catalogues/gsc_fixture.h"

namespace {

using gsc_testing::GscChartTest;

// Writes a whole file of bytes.
void put(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(p.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

using gsc_testing::region_at;

// ---------------------------------------------------------------- the region scheme

TEST(GscRegionScheme, TheWholeSkyHoldsEverySmallRegionOnce) {
  const PackedRaDec lo{0, -9000000}, hi{36000000, 9000000};
  EXPECT_EQ(list_gsc_regions(&lo, &hi, nullptr, 32500, GSC_LIST_SMALL), 9537);
  std::vector<int16_t> list(9537);
  ASSERT_EQ(list_gsc_regions(&lo, &hi, list.data(), 9537, GSC_LIST_SMALL), 9537);
  const std::set<int16_t> distinct(list.begin(), list.end());
  EXPECT_EQ(distinct.size(), 9537u);
  EXPECT_EQ(*distinct.begin(), 1);
  EXPECT_EQ(*distinct.rbegin(), 9537);
  EXPECT_EQ(list_gsc_regions(&lo, &hi, nullptr, 32500, GSC_LIST_LARGE), 732);
  // A box outside the RA range lists nothing.
  const PackedRaDec beyond_lo{36000001, 0}, beyond_hi{36000100, 10};
  EXPECT_EQ(list_gsc_regions(&beyond_lo, &beyond_hi, nullptr, 32500, GSC_LIST_SMALL), 0);
}

TEST(GscRegionScheme, TheNorthPoleCapHoldsTheLast48NorthernRegions) {
  const PackedRaDec lo{0, 8250001}, hi{36000000, 9000000};
  std::vector<int16_t> list(100);
  ASSERT_EQ(list_gsc_regions(&lo, &hi, list.data(), 100, GSC_LIST_SMALL), 48);
  const std::set<int16_t> got(list.begin(), list.begin() + 48);
  EXPECT_EQ(*got.begin(), 4615);
  EXPECT_EQ(*got.rbegin(), 4662);
  EXPECT_EQ(got.size(), 48u);
}

TEST(GscRegionScheme, BoundsOfTheDocumentedRegions) {
  struct Case {
    int region;
    int band;
    std::array<int32_t, 4> box;  // RA low, Dec low, RA high, Dec high
  };
  const Case cases[] = {
      {1, 0, {0, 0, 250000, 250000}},
      {4663, 12, {0, -250000, 250000, 0}},
      {-1, 0, {0, 0, 750000, 750000}},
      {-732, 23, {24000000, -9000000, 36000000, -8250000}},
  };
  for (const Case& c : cases) {
    std::array<int32_t, 4> box{};
    EXPECT_EQ(gsc_region_bounds(box.data(), c.region), c.band) << c.region;
    EXPECT_EQ(box, c.box) << c.region;
  }
  for (int bad : {0, 9538, -733}) {
    std::array<int32_t, 4> box{7, 7, 7, 7};
    EXPECT_EQ(gsc_region_bounds(box.data(), bad), -1);
    EXPECT_EQ(box, (std::array<int32_t, 4>{7, 7, 7, 7}));
  }
}

TEST(GscRegionScheme, LocateNamesBandLargeRegionSubIndexAndSplit) {
  int32_t out[4];
  ASSERT_EQ(gsc_region_locate(9537, out), 23);
  EXPECT_EQ(out[1], 732);
  EXPECT_EQ(out[2], 15);
  EXPECT_EQ(out[3], 4);
  ASSERT_EQ(gsc_region_locate(4663, out), 12);
  EXPECT_EQ(out[1], 367);
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(out[3], 3);
  EXPECT_EQ(gsc_region_locate(0, out), -1);
  EXPECT_EQ(gsc_region_locate(9538, out), -1);
  const uint16_t first[25] = {1,    594,  1178, 1729, 2259, 2781, 3246, 3652, 4014, 4294, 4492, 4615, 4663,
                              5260, 5838, 6412, 6989, 7523, 8022, 8464, 8840, 9134, 9346, 9490, 9538};
  for (int b = 0; b < 25; ++b) EXPECT_EQ(GSC_BAND_FIRST_SMALL[b], first[b]) << b;
}

// Listing and bounds agree for every small region: the centre of a
// region's box lists that region and no other, and the box lies in its
// large region's box.
TEST(GscRegionScheme, EveryRegionListsAtTheCentreOfItsBounds) {
  for (int n = 1; n <= GSC_SMALL_REGION_COUNT; ++n) {
    int32_t box[4], large_box[4], where[4];
    ASSERT_GE(gsc_region_bounds(box, n), 0);
    ASSERT_GE(gsc_region_locate(n, where), 0);
    ASSERT_GE(gsc_region_bounds(large_box, -where[1]), 0);
    EXPECT_TRUE(box[0] >= large_box[0] && box[2] <= large_box[2] && box[1] >= large_box[1] && box[3] <= large_box[3])
        << n;
    EXPECT_EQ(region_at((box[0] + box[2]) / 2, (box[1] + box[3]) / 2), n);
  }
}

// ---------------------------------------------------------------- loading GSC regions

// A region with the given stars, each one first entry (and the repeats
// behind it).
datagen::GscRegion make_region(int n, const std::vector<std::vector<GscEntry>>& stars) {
  datagen::GscRegion r;
  r.region = n;
  for (const auto& entries : stars) {
    for (size_t i = 0; i < entries.size(); ++i) {
      GscEntry e = entries[i];
      e.repeat = i > 0;
      r.entries.push_back(e);
    }
  }
  return r;
}

GscRegionDesc desc_of(int n) { return gsc_region_desc(n); }

class GscLoadTest : public GscChartTest {};

TEST_F(GscLoadTest, StarsGetTheirBoxFractionsMeanMagnitudeAndClassCounts) {
  // Region 1: RA 0..250000, Dec 0..250000.
  const auto e = [](int32_t ra, int32_t dec, uint16_t mag, uint16_t cls) {
    return datagen::gsc_first_entry(ra, dec, mag, cls);
  };
  datagen::GscDataSet data;
  ASSERT_TRUE(data.add_region(make_region(1, {
                                                 {e(0, 0, 800, 0), e(1, 1, 811, 0), e(2, 2, 900, 3)},
                                                 {e(125000, 62500, 1200, 5), e(125000, 62500, 1200, 0)},
                                                 {e(249999, 249999, 1500, 3)},
                                             })));
  write(data);
  GscRegionDesc d = desc_of(1);
  ASSERT_EQ(load_gsc_region(chart_, &d), 0);
  ASSERT_EQ(d.star_count, 3u);
  ASSERT_NE(d.block1, nullptr);
  EXPECT_EQ(d.block2, nullptr);
  // (805 + 816 + 905) / 30 = 84: 8.4.  0, 0, 3 counts two stellar and one
  // non-stellar entry.
  EXPECT_EQ(d.block1[0].magnitude, 84);
  EXPECT_EQ(d.block1[0].star_class, 0x21);
  // Fractions of the 250000-wide box by the reciprocal (2^32 - 1) / 250000;
  // u grows as the true RA falls.
  const uint64_t k = 0xFFFFFFFFull / 250000;
  EXPECT_EQ(d.block1[0].u, 65535);
  EXPECT_EQ(d.block1[0].v, 0);
  // A class-5 entry first freezes the class byte.
  EXPECT_EQ(d.block1[1].star_class, 0xF5);
  EXPECT_EQ(d.block1[1].u, 65535 - ((125000 * k) >> 16));
  EXPECT_EQ(d.block1[1].v, (62500 * k) >> 16);
  EXPECT_EQ(d.block1[2].star_class, 0x01);
  EXPECT_EQ(d.block1[2].u, 65535 - ((249999 * k) >> 16));
  EXPECT_EQ(d.block1[2].v, (249999 * k) >> 16);

  // All entries of one star, copied out.
  std::array<GscEntry, 4> out{};
  EXPECT_EQ(find_gsc_entries(chart_, 1, 1, out.data(), 4), 3);
  EXPECT_EQ(out[1].magnitude, 811);
  EXPECT_EQ(out[2].star_class, 3);
  EXPECT_EQ(find_gsc_entries(chart_, 1, 1, out.data(), 2), 2);  // no more than the room
  EXPECT_EQ(find_gsc_entries(chart_, 0, 1, out.data(), 4), -1);
  EXPECT_EQ(find_gsc_entries(chart_, 2, 1, out.data(), 4), 0);  // no data
}

TEST_F(GscLoadTest, ARegionOfMoreThan9999StarsHasTwoBlocks) {
  std::vector<std::vector<GscEntry>> stars;
  for (int s = 1; s <= 12000; ++s) stars.push_back({datagen::gsc_first_entry(s * 20, s * 20, uint16_t(700 + s % 800))});
  datagen::GscDataSet data;
  ASSERT_TRUE(data.add_region(make_region(1, stars)));
  write(data);
  const uint32_t before = heap_byte_count;
  GscRegionDesc d = desc_of(1);
  ASSERT_EQ(load_gsc_region(chart_, &d), 0);
  EXPECT_EQ(d.star_count, 12000u);
  ASSERT_NE(d.block2, nullptr);
  // 60000 bytes of stars 1..9999 and a spare record, 12001 x 6 - 60000 of
  // stars 10000..12000, and the 2400-byte slot table.
  EXPECT_EQ(heap_byte_count - before, 60000u + (12001u * 6 - 60000) + 2400u);
  EXPECT_EQ(d.block1[9999].magnitude, 0);  // the spare record
  EXPECT_EQ(d.block2[0].magnitude, (700 + 10000 % 800 + 5) / 10);
  EXPECT_EQ(d.block2[2000].magnitude, (700 + 12000 % 800 + 5) / 10);
}

TEST_F(GscLoadTest, TheCacheKeepsFiftyRegionsAndDropsTheLeastRecentlyUsed) {
  datagen::GscDataSet data;
  for (int n = 1; n <= 52; ++n) {
    std::vector<std::vector<GscEntry>> stars;
    int32_t box[4];
    gsc_region_bounds(box, n);
    for (int s = 0; s < n % 5 + 1; ++s) stars.push_back({datagen::gsc_first_entry(box[0] + s, box[1] + s, 1000)});
    ASSERT_TRUE(data.add_region(make_region(n, stars)));
  }
  write(data);
  auto load = [&](int n) {
    GscRegionDesc d = desc_of(n);
    EXPECT_EQ(load_gsc_region(chart_, &d), 0) << n;
    return d.star_count;
  };
  auto cached = [&] {
    std::set<int> keys;
    for (int i = 0; i < REGION_CACHE_SLOTS; ++i)
      if (region_cache_table[i].block1) keys.insert(region_cache_table[i].key);
    return keys;
  };
  for (int n = 1; n <= 50; ++n) load(n);
  EXPECT_EQ(cached().size(), 50u);
  load(1);  // a hit: region 1 is the most recently used again
  EXPECT_EQ(region_cache_table[0].key, 1);
  load(51);  // region 2 is now the least recently used
  std::set<int> keys = cached();
  EXPECT_EQ(keys.size(), 50u);
  EXPECT_TRUE(keys.count(1));
  EXPECT_FALSE(keys.count(2));
  EXPECT_EQ(region_cache_table[0].key, 51);

  // A dropped region is read from the file again; a cached one is not.
  datagen::GscDataSet changed;
  for (int n : {1, 2}) {
    int32_t box[4];
    gsc_region_bounds(box, n);
    std::vector<std::vector<GscEntry>> stars(9, {datagen::gsc_first_entry(box[0], box[1], 1000)});
    ASSERT_TRUE(changed.add_region(make_region(n, stars)));
  }
  open_region_index(1);
  seek_gsc_region(1, nullptr);
  std::filesystem::remove(std::filesystem::path(work_.path()) / "gscdata2.idx");
  ASSERT_TRUE(changed.write(std::filesystem::path(work_.path())));
  EXPECT_EQ(load(2), 9u);
  EXPECT_EQ(load(1), 2u);  // 1 % 5 + 1 stars, from the cache

  // The memory cascade empties the oldest slot first, never one below the
  // release floor.
  const int key49 = region_cache_table[49].key;
  ASSERT_EQ(release_cache_memory(), 0);
  EXPECT_FALSE(cached().count(key49));
  region_cache_release_floor = 1;
  while (release_cache_memory() == 0) {}
  region_cache_release_floor = 0;
  EXPECT_NE(region_cache_table, nullptr);  // slot 0 was kept, so the table too
  EXPECT_EQ(cached(), std::set<int>{1});
  while (release_cache_memory() == 0) {}
  EXPECT_EQ(region_cache_table, nullptr);
}

TEST_F(GscLoadTest, AFailedAllocationLeavesTheSlotEmpty) {
  datagen::GscDataSet data;
  std::vector<std::vector<GscEntry>> stars(99, {datagen::gsc_first_entry(10, 10, 1000)});
  ASSERT_TRUE(data.add_region(make_region(1, stars)));
  write(data);
  // The star block of 100 records.
  set_heap_fault_injector([](uint32_t size) { return size == 600; });
  GscRegionDesc d = desc_of(1);
  EXPECT_EQ(load_gsc_region(chart_, &d), -1);
  EXPECT_EQ(d.block1, nullptr);
  // The cascade found nothing else to drop and freed the table itself.
  EXPECT_EQ(region_cache_table, nullptr);
  set_heap_fault_injector(nullptr);
  EXPECT_EQ(load_gsc_region(chart_, &d), 0);
  EXPECT_EQ(d.star_count, 99u);
}

// Damaged data: the region is skipped, reported as missing, and nothing
// outside the data is read.
TEST_F(GscLoadTest, DamagedRegionsAreSkipped) {
  enum Damage { ZONE_CUT_SHORT, LENGTH_CUTS_AN_ENTRY, STAR_BEYOND_COUNT, LENGTH_BELOW_HEADER, OFFSET_BEYOND_FILE };
  for (Damage damage :
       {ZONE_CUT_SHORT, LENGTH_CUTS_AN_ENTRY, STAR_BEYOND_COUNT, LENGTH_BELOW_HEADER, OFFSET_BEYOND_FILE}) {
    SCOPED_TRACE(int(damage));
    close_region_files();
    datagen::GscRegion r = make_region(1, {{datagen::gsc_first_entry(10, 10, 1000)},
                                           {datagen::gsc_first_entry(20, 20, 1100)},
                                           {datagen::gsc_first_entry(30, 30, 1200)}});
    if (damage == STAR_BEYOND_COUNT) r.star_count_override = 2;
    datagen::GscDataSet data;
    ASSERT_TRUE(data.add_region(r));
    const auto [offset, length] = data.entry(1);
    if (damage == ZONE_CUT_SHORT) data.truncate_zone(0, length - 3);
    if (damage == LENGTH_CUTS_AN_ENTRY) data.set_entry(1, offset, length - 3);
    if (damage == LENGTH_BELOW_HEADER) data.set_entry(1, offset, 100);
    if (damage == OFFSET_BEYOND_FILE) data.set_entry(1, 0xFFFFFF00u, length);
    write(data);
    GscRegionDesc d = desc_of(1);
    EXPECT_EQ(load_gsc_region(chart_, &d), -1);
    EXPECT_EQ(d.block1, nullptr);
    EXPECT_EQ(d.has_data, 0);
    std::array<GscEntry, 2> out{};
    EXPECT_EQ(find_gsc_entries(chart_, 1, 1, out.data(), 2), 0);
  }
}

TEST_F(GscLoadTest, AMissingIndexOrZoneFileIsAnEmptyPieceOfSky) {
  GscRegionDesc d = desc_of(1);
  EXPECT_EQ(load_gsc_region(chart_, &d), -1);
  uint32_t length = 7;
  EXPECT_EQ(seek_gsc_region(1, &length), nullptr);
  EXPECT_EQ(length, 0u);
  datagen::GscDataSet data;
  ASSERT_TRUE(data.add_region(make_region(1, {{datagen::gsc_first_entry(10, 10, 1000)}})));
  write(data);
  std::filesystem::remove(std::filesystem::path(work_.path()) / "gsc" / "N0000.lmp");
  EXPECT_EQ(load_gsc_region(chart_, &d), -1);
}

// ---------------------------------------------------------------- lmp and Tycho pieces

TEST_F(GscLoadTest, LmpTilesAndTychoPiecesComeFromTheirTables) {
  namespace fs = std::filesystem;
  const fs::path root(work_.path());
  // variable.lmp: tile 3 holds a count of 2 and four object bytes.
  std::vector<uint8_t> lmp(40, 0);
  const uint8_t tile[] = {2, 0, 'a', 'b', 'c', 'd'};
  std::copy(std::begin(tile), std::end(tile), lmp.begin() + 20);
  datagen::GscIndex index;
  index.set_lmp_tile(3, 20, sizeof tile);
  index.set_lmp_tile(4, 38, 10);  // runs past the file's end
  // lg_tycho.lmp: large region 1 (m = 3) has small regions 1..9 of sizes
  // 1..9 bytes; level 1 piece 5 is bytes 100..120.
  std::vector<uint8_t> tycho(200);
  for (size_t i = 0; i < tycho.size(); ++i) tycho[i] = uint8_t(i);
  uint32_t at = 0;
  for (int n = 1; n <= 10; ++n) {
    index.set_tycho_offset(n, at);
    at += uint32_t(n);
  }
  index.set_tycho_offset(TYCHO_LEVEL_BASE[1] + 5, 100);
  index.set_tycho_offset(TYCHO_LEVEL_BASE[1] + 6, 120);
  fs::create_directories(root / "text");
  fs::create_directories(root / "variable");
  fs::create_directories(root / "hipp");
  put(root / "text" / "gscdata2.idx", index.bytes());
  put(root / "variable" / "variable.lmp", lmp);
  put(root / "hipp" / "lg_tycho.lmp", tycho);

  uint32_t count = 0;
  const uint8_t* objects = load_lmp_region(LMP_VARIABLE, 3, &count);
  ASSERT_NE(objects, nullptr);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(objects), 4), "abcd");
  EXPECT_EQ(load_lmp_region(LMP_VARIABLE, 3, &count), objects);  // cached
  EXPECT_EQ(load_lmp_region(LMP_VARIABLE, 4, &count), nullptr);
  EXPECT_EQ(count, 0u);

  uint32_t bytes = 0;
  const uint8_t* piece = load_tycho_region(1, 5, &bytes);
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(bytes, 20u);
  EXPECT_EQ(piece[0], 100);
  // Small region 4 starts at byte 1 + 2 + 3 = 6 and holds 4 bytes.
  piece = load_tycho_region(0, 4, &bytes);
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(bytes, 4u);
  EXPECT_EQ(piece[0], 6);
  EXPECT_EQ(piece[3], 9);
  piece = load_tycho_small_region(9, &bytes);  // from the same cached large region
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(bytes, 9u);
  EXPECT_EQ(piece[0], 36);
  EXPECT_EQ(region_cache_table[0].key, REGION_KEY_TYCHO + 1);
  EXPECT_EQ(load_tycho_region(1, 733, &bytes), nullptr);
  load_tycho_region(0, 0, nullptr);
  load_lmp_region(LMP_VARIABLE, 0, nullptr);
}

// Each file has its own range of cache keys: a tile or region number
// beyond it is refused rather than served another file's cached piece.
TEST_F(GscLoadTest, ANumberBeyondItsKeyRangeIsNotServedAnotherPiece) {
  namespace fs = std::filesystem;
  const fs::path root(work_.path());
  // variable.lmp tile 415 and sm_var.lmp tile 0 (its own table: the pair
  // of tile t at byte 16 + 22t) each hold one object.
  std::vector<uint8_t> variable(30, 0), sm_var(50, 0);
  const uint8_t variable_tile[] = {1, 0, 'w', 'x'}, sm_var_tile[] = {1, 0, 'a', 'b'};
  std::copy(std::begin(variable_tile), std::end(variable_tile), variable.begin() + 20);
  std::copy(std::begin(sm_var_tile), std::end(sm_var_tile), sm_var.begin() + 40);
  sm_var[16] = 40;
  sm_var[20] = sizeof sm_var_tile;
  datagen::GscIndex index;
  index.set_lmp_tile(415, 20, sizeof variable_tile);
  fs::create_directories(root / "text");
  fs::create_directories(root / "variable");
  put(root / "text" / "gscdata2.idx", index.bytes());
  put(root / "variable" / "variable.lmp", variable);
  put(root / "variable" / "sm_var.lmp", sm_var);

  uint32_t count = 0;
  const uint8_t* objects = load_lmp_region(LMP_SM_VAR, 0, &count);
  ASSERT_NE(objects, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(objects), 2), "ab");
  struct {
    int kind, tile;
  } beyond[] = {{LMP_VARIABLE, 415}, {LMP_VARIABLE, 2147483647}, {LMP_SM_VAR, 3585}, {LMP_SM_VAR, 2147483647}};
  for (const auto& c : beyond) {
    count = 7;
    EXPECT_EQ(load_lmp_region(c.kind, c.tile, &count), nullptr) << c.kind << " " << c.tile;
    EXPECT_EQ(count, 0u);
  }
  EXPECT_EQ(load_lmp_region(LMP_SM_VAR, 0, &count), objects);  // still cached
  // A GSC region numbered as the cached tile's key, with a good box.
  GscRegionDesc d = desc_of(1);
  d.region = REGION_KEY_SM_VAR_LMP;
  EXPECT_EQ(load_gsc_region(chart_, &d), -1);
  EXPECT_EQ(d.block1, nullptr);
  EXPECT_EQ(d.has_data, 0);
  load_lmp_region(LMP_VARIABLE, 0, nullptr);
}

// ---------------------------------------------------------------- the pieces of a field kept beside the cache

// A field of more pieces than the cache's 50 slots: 60 object tiles of
// variable.lmp (tile t holds a count of t and the bytes 'A' + t % 26 and
// the file's mark) and the Tycho large region 1 (small regions 1..9 of
// 1..9 bytes, byte i of the file being i + shift).  tile0_at is the tile
// whose bytes the index names for tile 0.
struct FieldFiles {
  uint8_t mark = 'x';
  uint8_t tycho_shift = 0;
  int tile0_at = 0;
};
constexpr int kFieldTiles = 60;

void write_field(const std::filesystem::path& root, const FieldFiles& f, bool objects_only = false) {
  namespace fs = std::filesystem;
  std::vector<uint8_t> lmp;
  datagen::GscIndex index;
  for (int t = 0; t < kFieldTiles; ++t) {
    const uint8_t tile[] = {uint8_t(t), 0, uint8_t('A' + t % 26), f.mark};
    lmp.insert(lmp.end(), std::begin(tile), std::end(tile));
    index.set_lmp_tile(t, 4 * uint32_t(t == 0 ? f.tile0_at : t), sizeof tile);
  }
  uint32_t at = 0;
  for (int n = 1; n <= 10; ++n) {
    index.set_tycho_offset(n, at);
    at += uint32_t(n);
  }
  std::vector<uint8_t> tycho(at);
  for (size_t i = 0; i < tycho.size(); ++i) tycho[i] = uint8_t(i + f.tycho_shift);
  fs::create_directories(root / "variable");
  put(root / "variable" / "variable.lmp", lmp);
  if (objects_only) return;
  fs::create_directories(root / "text");
  fs::create_directories(root / "hipp");
  put(root / "text" / "gscdata2.idx", index.bytes());
  fs::remove(root / "gscdata2.idx");  // the working copy of an earlier index
  put(root / "hipp" / "lg_tycho.lmp", tycho);
}

// Every file of the field (and the working copy of the index) dated
// `seconds` ago (settled stamps), or ahead for a negative count.
void settle_field(const std::filesystem::path& root, int seconds) {
  namespace fs = std::filesystem;
  static const auto now = fs::file_time_type::clock::now();
  const auto when = now - std::chrono::seconds(seconds);
  for (const fs::path& p : {root / "text" / "gscdata2.idx", root / "gscdata2.idx", root / "variable" / "variable.lmp",
                            root / "hipp" / "lg_tycho.lmp"})
    if (fs::exists(p)) fs::last_write_time(p, when);
}

// Loads every piece of the field and checks its bytes; the count of
// allocations the loads made.
int load_field(const FieldFiles& f) {
  int allocations = 0;
  set_heap_fault_injector([&allocations](uint32_t) {
    ++allocations;
    return false;
  });
  for (int t = 0; t < kFieldTiles; ++t) {
    SCOPED_TRACE(t);
    const int from = t == 0 ? f.tile0_at : t;
    uint32_t count = 0;
    const uint8_t* objects = load_lmp_region(LMP_VARIABLE, t, &count);
    if (!objects) {
      ADD_FAILURE() << "no tile";
      continue;
    }
    EXPECT_EQ(count, uint32_t(from));
    EXPECT_EQ(objects[0], 'A' + from % 26);
    EXPECT_EQ(objects[1], f.mark);
  }
  // Small region 4 starts at byte 1 + 2 + 3 = 6 and holds 4 bytes.
  uint32_t bytes = 0;
  const uint8_t* piece = load_tycho_region(0, 4, &bytes);
  if (piece) {
    EXPECT_EQ(bytes, 4u);
    EXPECT_EQ(piece[0], 6 + f.tycho_shift);
  } else {
    ADD_FAILURE() << "no Tycho piece";
  }
  set_heap_fault_injector(nullptr);
  return allocations;
}

// The field's files closed as a reader's passes leave them, the cache
// untouched.
void close_field_files() {
  load_lmp_region(LMP_VARIABLE, 0, nullptr);
  load_tycho_region(0, 0, nullptr);
  open_region_index(1);
}

TEST_F(GscLoadTest, AFieldOfMorePiecesThanSlotsIsServedAgainWithoutReadingOrAllocating) {
  const std::filesystem::path root(work_.path());
  const FieldFiles field;
  write_field(root, field);
  EXPECT_GT(load_field(field), 0);
  EXPECT_EQ(load_field(field), 0);
  EXPECT_EQ(load_field(field), 0);
  EXPECT_GT(region_cache_kept_pieces(), 0u);
}

// A piece is served only from the files it was read from: a file read
// again at another stamp, or at the same stamp while that had not settled
// (a file rewritten within one tick of its clock), is read anew; one
// opened again unchanged is not.
TEST_F(GscLoadTest, KeptPiecesAreServedOnlyWhileTheirFilesAreUnchanged) {
  namespace fs = std::filesystem;
  const fs::path root(work_.path());
  // A date in the future never settles.
  constexpr int kUnsettled = -3600;
  struct Case {
    const char* what;
    FieldFiles changed;
    int age, changed_age;  // of the files before and after, seconds
    bool read_again;
  } cases[] = {
      {"opened again unchanged", {}, 20, 20, false},
      {"the object file rewritten", {'y', 0, 0}, 20, 10, true},
      {"the object file rewritten at the same unsettled stamp", {'y', 0, 0}, kUnsettled, kUnsettled, true},
      {"the Tycho file rewritten", {'x', 5, 0}, 20, 10, true},
      {"the index moved a tile", {'x', 0, 7}, 20, 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    close_region_files();
    write_field(root, FieldFiles{});
    open_region_index(0);  // the working copy of the index is made
    open_region_index(1);
    settle_field(root, c.age);
    load_field(FieldFiles{});
    ASSERT_EQ(load_field(FieldFiles{}), 0);
    close_field_files();
    if (c.read_again) {
      // The file alone rewritten in place (the same inode and size) when
      // only the objects change.
      write_field(root, c.changed, c.changed.mark != 'x');
      open_region_index(0);
      open_region_index(1);
      settle_field(root, c.changed_age);
    }
    const int allocations = load_field(c.changed);
    EXPECT_EQ(allocations > 0, c.read_again) << allocations;
  }
}

// Under a shortage of memory the pieces kept beside the table go first,
// before any slot, and at once.
TEST_F(GscLoadTest, TheMemoryCascadeDropsTheKeptPiecesFirst) {
  const std::filesystem::path root(work_.path());
  write_field(root, FieldFiles{});
  load_field(FieldFiles{});
  ASSERT_GT(region_cache_kept_pieces(), 0u);
  auto occupied = [] {
    int n = 0;
    for (int i = 0; i < REGION_CACHE_SLOTS; ++i) n += region_cache_table[i].block1 || region_cache_table[i].block_table;
    return n;
  };
  ASSERT_EQ(occupied(), REGION_CACHE_SLOTS);
  region_cache_release_floor = 1;
  EXPECT_EQ(release_cache_memory(), 0);
  EXPECT_EQ(region_cache_kept_pieces(), 0u);
  EXPECT_EQ(region_cache_kept_bytes(), 0u);
  EXPECT_EQ(occupied(), REGION_CACHE_SLOTS);
  EXPECT_EQ(release_cache_memory(), 0);
  EXPECT_EQ(occupied(), REGION_CACHE_SLOTS - 1);
  region_cache_release_floor = 0;
  // What was dropped is read again.
  EXPECT_GT(load_field(FieldFiles{}), 0);
}

TEST_F(GscLoadTest, AMissingTychoFileIsLookedForOnceAPass) {
  namespace fs = std::filesystem;
  const fs::path root(work_.path());
  // lg_tycho.lmp: small regions 1..9 of large region 1 hold 1..9 bytes.
  datagen::GscIndex index;
  uint32_t at = 0;
  for (int n = 1; n <= 10; ++n) {
    index.set_tycho_offset(n, at);
    at += uint32_t(n);
  }
  std::vector<uint8_t> tycho(at);
  for (size_t i = 0; i < tycho.size(); ++i) tycho[i] = uint8_t(i);
  fs::create_directories(root / "text");
  fs::create_directories(root / "hipp");
  put(root / "text" / "gscdata2.idx", index.bytes());
  const fs::path tycho_path = root / "hipp" / "lg_tycho.lmp";

  // Each case: the file is missing when a load first looks, then put in
  // place; the second load is made after `then`, and finds it or not.
  struct Case {
    const char* what;
    bool in_pass;
    void (*then)(std::optional<TychoFilePass>& pass);
    bool found;
  } cases[] = {
      {"no pass: every load looks", false, [](std::optional<TychoFilePass>&) {}, true},
      {"the same pass does not look again", true, [](std::optional<TychoFilePass>&) {}, false},
      {"nor does a pass inside it", true,
       [](std::optional<TychoFilePass>&) {
         const TychoFilePass inner;
         uint32_t bytes = 0;
         EXPECT_EQ(load_tycho_region(0, 4, &bytes), nullptr);
       },
       false},
      {"after the pass", true, [](std::optional<TychoFilePass>& pass) { pass.reset(); }, true},
      {"in the next pass", true,
       [](std::optional<TychoFilePass>& pass) {
         pass.reset();
         pass.emplace();
       },
       true},
      {"the Tycho file closed", true, [](std::optional<TychoFilePass>&) { load_tycho_region(0, 0, nullptr); }, true},
      {"the region files closed", true, [](std::optional<TychoFilePass>&) { close_region_files(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    close_region_files();
    fs::remove(tycho_path);
    std::optional<TychoFilePass> pass;
    if (c.in_pass) pass.emplace();
    uint32_t bytes = 0;
    EXPECT_EQ(load_tycho_region(0, 4, &bytes), nullptr);
    put(tycho_path, tycho);
    c.then(pass);
    const uint8_t* piece = load_tycho_region(0, 4, &bytes);
    EXPECT_EQ(piece != nullptr, c.found);
    if (piece) {
      // Small region 4 starts at byte 1 + 2 + 3 = 6 and holds 4 bytes.
      EXPECT_EQ(bytes, 4u);
      EXPECT_EQ(piece[0], 6);
    }
  }
}

}  // namespace
