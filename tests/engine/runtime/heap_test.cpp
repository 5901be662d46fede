/*
 * Exercises a heap that counts its blocks and bytes, guards each block with a header and a
 * trailer, and frees caches when memory runs short. The tests steer it from outside: an error
 * handler collects the reports, a fault injector refuses requests by size, and fake cache owners
 * note in a shared list what they were told to drop. In the cascade tests the injector reads the
 * length of that list, so a request succeeds once enough caches have gone. Handler, injector,
 * counters and cache hooks are global, so fixtures put them back and counts are compared with
 * values taken at the start of a test.
 */
#include "engine/runtime/heap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

using testing_support::ScopedCurrentDir;
using testing_support::TempDir;

// Collects what report_memory_problem writes, through the heap-report log.
class ReportLog {
 public:
  // open_memstream keeps the addresses of both members and stores the text's place and length
  // there, so this object must outlive the stream.
  ReportLog() { heap_report_log = open_memstream(&buffer_, &size_); }
  ~ReportLog() {
    // The stream is closed before its buffer is freed, because fclose still writes to it and sets
    // the final pointer. The log pointer is then cleared so that no later report goes to a closed
    // stream.
    std::fclose(heap_report_log);
    heap_report_log = nullptr;
    std::free(buffer_);
  }
  std::string text() {
    // buffer_ and size_ are valid only after a flush or close, and the buffer may move as it
    // grows. Hence the flush first and a copy as the result.
    std::fflush(heap_report_log);
    return std::string(buffer_, size_);
  }

 private:
  char* buffer_ = nullptr;
  size_t size_ = 0;
};

// Records every report instead of formatting it.
std::vector<HeapReport> reports;
// Copies the report, so a test can look at it after the handler has returned.
void record_report(const HeapReport* r) { reports.push_back(*r); }

class HeapTest : public ::testing::Test {
 protected:
  void SetUp() override { reports.clear(); }
  void TearDown() override {
    // Both settings outlive a test. An injector left in place would refuse allocations in the next
    // one, and its captured locals would be gone.
    set_heap_error_handler(report_memory_problem);
    set_heap_fault_injector(nullptr);
  }
};

// Steps back from the user pointer to the header, which lies directly before the user bytes. The
// result may be read only while the block is live.
HeapBlockHeader* header_of(void* block) {
  return reinterpret_cast<HeapBlockHeader*>(static_cast<char*>(block) - sizeof(HeapBlockHeader));
}

TEST_F(HeapTest, CountersFollowAllocAndFree) {
  const uint32_t blocks = heap_block_count, bytes = heap_byte_count;
  void* a = MEM_ALLOC(10);
  void* b = MEM_CALLOC(300);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(heap_block_count, blocks + 2);
  // The byte counter holds the sizes asked for, 10 + 300 = 310, without headers and trailers.
  EXPECT_EQ(heap_byte_count, bytes + 310);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(static_cast<char*>(b)[i], 0);
  EXPECT_EQ(check_heap(), 0);
  EXPECT_EQ(MEM_FREE(a), 0u);
  EXPECT_EQ(heap_block_count, blocks + 1);
  EXPECT_EQ(heap_byte_count, bytes + 300);
  EXPECT_EQ(MEM_FREE(b), 0u);
  EXPECT_EQ(heap_block_count, blocks);
  EXPECT_EQ(heap_byte_count, bytes);
}

TEST_F(HeapTest, BlocksRecordTheirModuleAndLine) {
  // Names the line below, so the allocation must stay directly under this one. The same holds for
  // the other __LINE__ + 1 values in these tests.
  const uint32_t line = __LINE__ + 1;
  void* a = MEM_ALLOC(4);
  EXPECT_EQ(header_of(a)->line, line);
  EXPECT_STREQ(header_of(a)->file, "heap_test.cpp");
  EXPECT_EQ(header_of(a)->guard, HEAP_GUARD_LIVE);
  MEM_FREE(a);
}

TEST_F(HeapTest, NullFreeIsQuiet) {
  set_heap_error_handler(record_report);
  EXPECT_EQ(MEM_FREE(nullptr), 0u);
  EXPECT_TRUE(reports.empty());
  // The check has a code of its own for null, while MEM_FREE takes null as success and reports
  // nothing.
  EXPECT_EQ(check_heap_block(nullptr), HEAP_NULL_POINTER);
}

TEST_F(HeapTest, EndOverwriteIsReportedAndTheBlockKept) {
  ReportLog log;
  const uint32_t alloc_line = __LINE__ + 1;
  auto* p = static_cast<char*>(MEM_ALLOC(10));
  const uint32_t blocks = heap_block_count;
  p[10] = 'x';  // one byte past the user bytes, onto the trailer
  EXPECT_EQ(check_heap_block(p), HEAP_END_OVERWRITTEN);
  // A damaged block makes check_heap return the block's positive code. Negative results are kept
  // for counters that disagree with the list.
  EXPECT_EQ(check_heap(), 3);
  const uint32_t free_line = __LINE__ + 1;
  EXPECT_EQ(MEM_FREE(p), 3u);
  EXPECT_EQ(heap_block_count, blocks) << "a damaged block stays allocated and listed";
  // The text names two places: where the block was allocated, which comes from its header, and
  // where the failing free was called.
  EXPECT_EQ(log.text(), "\nheap_test.cpp: Line " + std::to_string(alloc_line) +
                            ": 10 bytes End overwritten\nFound at heap_test.cpp: Line " + std::to_string(free_line));
  // Mended, it frees normally.
  const uint16_t trailer = HEAP_TRAILER;
  // The trailer follows the user bytes without padding, here at offset 10, and memcpy can write it
  // at any alignment.
  std::memcpy(p + 10, &trailer, 2);
  EXPECT_EQ(MEM_FREE(p), 0u);
  EXPECT_EQ(heap_block_count, blocks - 1);
}

TEST_F(HeapTest, HeaderOverwriteIsReported) {
  ReportLog log;
  void* p = MEM_ALLOC(8);
  header_of(p)->guard = 0x1234;
  EXPECT_EQ(check_heap_block(p), HEAP_HEADER_OVERWRITTEN);
  EXPECT_EQ(MEM_FREE(p), 2u);
  EXPECT_NE(log.text().find(": 8 bytes Header overwritten\nFound at heap_test.cpp: Line "), std::string::npos);
  // The live guard is put back so that the block can be freed. Left in the list damaged, it would
  // make check_heap fail in later tests too.
  header_of(p)->guard = HEAP_GUARD_LIVE;
  EXPECT_EQ(MEM_FREE(p), 0u);
}

TEST_F(HeapTest, RefreeIsReportedAndNothingIsFreedTwice) {
  set_heap_error_handler(record_report);
  void* p = MEM_ALLOC(16);
  ASSERT_EQ(MEM_FREE(p), 0u);
  // Taken after the first free, so the second one must leave both counters exactly here.
  const uint32_t blocks = heap_block_count, bytes = heap_byte_count;
  // The memory is gone; the check must not read it (the sanitizer build
  // would stop here if it did).
  EXPECT_EQ(check_heap_block(p), HEAP_BLOCK_REFREED);
  EXPECT_EQ(MEM_FREE(p), HEAP_BLOCK_REFREED);
  EXPECT_EQ(heap_block_count, blocks);
  EXPECT_EQ(heap_byte_count, bytes);
  // One report for two findings: check_heap_block just returns its code, and MEM_FREE is the one
  // that calls the handler.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].code, HEAP_BLOCK_REFREED);
  EXPECT_EQ(reports[0].block, p);
  EXPECT_EQ(check_heap(), 0);
}

TEST_F(HeapTest, RefreeTextNamesTheFreeingCall) {
  ReportLog log;
  void* p = MEM_ALLOC(16);
  MEM_FREE(p);
  const uint32_t line = __LINE__ + 1;
  MEM_FREE(p);
  EXPECT_NE(log.text().find("Re-freed\nFound at heap_test.cpp: Line " + std::to_string(line)), std::string::npos);
}

TEST_F(HeapTest, AForeignPointerIsRefusedWithoutReadingIt) {
  set_heap_error_handler(record_report);
  auto* foreign = static_cast<char*>(std::malloc(64));
  // The address lies inside a malloc block but never came from MEM_ALLOC. It therefore gets the
  // header code and not the one for a refree.
  EXPECT_EQ(check_heap_block(foreign + 8), HEAP_HEADER_OVERWRITTEN);
  EXPECT_EQ(MEM_FREE(foreign + 8), HEAP_HEADER_OVERWRITTEN);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].code, HEAP_HEADER_OVERWRITTEN);
  std::free(foreign);
}

TEST_F(HeapTest, AnAddressHandedOutAgainIsLiveAgain) {
  // Allocators hand freed addresses out again; a new block there must not be
  // taken for the freed one.
  for (int i = 0; i < 100; ++i) {
    void* a = MEM_ALLOC(24);
    ASSERT_EQ(MEM_FREE(a), 0u);
    void* b = MEM_ALLOC(24);
    // Whether b lands on the address of a is up to the allocator, and the block must read as live
    // in either case.
    EXPECT_EQ(check_heap_block(b), HEAP_BLOCK_OK);
    ASSERT_EQ(MEM_FREE(b), 0u);
  }
}

TEST_F(HeapTest, FreedBlocksAreRememberedForTheLast8192Frees) {
  // A block freed, handed out again and freed again is remembered from its
  // last free; one that 8192 later frees have pushed out reads as a pointer
  // that never was a block.  The other frees are of another size, so that
  // none of them lands on the block's address.  (Where the allocator does
  // not hand an address out again, the cases still hold for the second.)
  auto free_others = [](int n) {
    for (int i = 0; i < n; ++i) {
      void* other = MEM_ALLOC(1000);
      ASSERT_EQ(MEM_FREE(other), 0u);
    }
  };
  struct Case {
    int frees_after;
    // The memory of frees holds 8192 entries, the block's own among them. After 8191 more frees it
    // is the oldest one kept, and one more pushes it out.
    uint32_t code;
  } cases[] = {{0, HEAP_BLOCK_REFREED}, {8191, HEAP_BLOCK_REFREED}, {8192, HEAP_HEADER_OVERWRITTEN}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frees_after);
    // Gives the address an older free as well. In the 8191 case that one lies 100 + 1 + 8191 =
    // 8292 frees back and has expired, but its expiry must not take the newer entry for the same
    // address with it.
    void* first = MEM_ALLOC(16);
    ASSERT_EQ(MEM_FREE(first), 0u);
    free_others(100);
    void* again = MEM_ALLOC(16);
    ASSERT_EQ(check_heap_block(again), HEAP_BLOCK_OK);
    ASSERT_EQ(MEM_FREE(again), 0u);
    free_others(c.frees_after);
    EXPECT_EQ(check_heap_block(again), c.code);
  }
}

TEST_F(HeapTest, CheckHeapComparesTheWalkWithTheCounters) {
  void* p = MEM_ALLOC(5);
  EXPECT_EQ(check_heap(), 0);
  // The counters are bent by hand, since the list itself is sound: one too many here, then one too
  // few after taking off two, then right again.
  ++heap_block_count;
  EXPECT_EQ(check_heap(), -2) << "fewer blocks in the list than counted";
  heap_block_count -= 2;
  EXPECT_EQ(check_heap(), -1) << "more blocks in the list than counted";
  ++heap_block_count;
  heap_byte_count += 1;
  // A byte counter that is too high gives the same -2 as a block counter that is too high.
  EXPECT_EQ(check_heap(), -2);
  heap_byte_count -= 1;
  EXPECT_EQ(check_heap(), 0);
  MEM_FREE(p);
}

TEST_F(HeapTest, ReportWalkListsEveryLiveBlock) {
  set_heap_error_handler(record_report);
  const uint32_t before = heap_block_count;
  void* a = MEM_ALLOC(1);
  void* b = MEM_ALLOC(2);
  void* c = MEM_ALLOC(3);
  EXPECT_EQ(report_heap_blocks(), 0u);
  // Blocks that were live before the test are listed as well, after the three new ones.
  ASSERT_EQ(reports.size(), before + 3);
  // Newest first.
  EXPECT_EQ(reports[0].block, c);
  EXPECT_EQ(reports[1].block, b);
  EXPECT_EQ(reports[2].block, a);
  for (const HeapReport& r : reports) EXPECT_EQ(r.code, 0u);
  EXPECT_EQ(reports[0].size, 3u);
  // In a walk no failing call is involved, so both line fields hold the line of the allocation.
  EXPECT_EQ(reports[0].block_line, reports[0].call_line);

  // The walk stops at a damaged block and returns its code.
  reports.clear();
  // b has 2 user bytes, so offsets 2 and 3 are its trailer.
  static_cast<char*>(b)[2] = 0;
  static_cast<char*>(b)[3] = 0;
  EXPECT_EQ(report_heap_blocks(), 3u);
  // The walk goes c, then b, and ends there, so a and the older blocks are not reported.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1].code, 3u);
  const uint16_t trailer = HEAP_TRAILER;
  std::memcpy(static_cast<char*>(b) + 2, &trailer, 2);
  MEM_FREE(a);
  MEM_FREE(b);
  MEM_FREE(c);
}

TEST_F(HeapTest, FailedAllocationReportsCodeFiveAndReturnsNull) {
  set_heap_error_handler(record_report);
  int attempts = 0;
  // Returning true refuses the attempt. The counter shows how often the allocator was asked for a
  // single MEM_ALLOC.
  set_heap_fault_injector([&](uint32_t) {
    ++attempts;
    return true;
  });
  EXPECT_EQ(MEM_ALLOC(100), nullptr);
  EXPECT_EQ(attempts, 2) << "one retry behind a heap compaction";
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].code, HEAP_NOT_ALLOCATED);
  EXPECT_EQ(reports[0].size, 100u);
  EXPECT_EQ(reports[0].block, nullptr);
  // There is no block to describe, so the report carries the file of the call that asked for it.
  EXPECT_STREQ(reports[0].block_file, "heap_test.cpp");
}

TEST_F(HeapTest, TheEngineCallbackIgnoresFailedAllocations) {
  ReportLog log;
  set_heap_fault_injector([](uint32_t) { return true; });
  EXPECT_EQ(MEM_ALLOC(1), nullptr);
  // With report_memory_problem as the handler, a refused MEM_ALLOC leaves no text, and the caller
  // learns of it from the null.
  EXPECT_EQ(log.text(), "");
}

TEST_F(HeapTest, AllocLargestHalvesUntilABlockCanBeHad) {
  set_heap_fault_injector([](uint32_t size) { return size > 8191; });
  uint32_t size = 0;
  // size goes in as 0 and comes back as 8191, so it is purely a result. The sizes tried shrink by
  // halving, 16383 to 8191.
  void* p = alloc_largest(&size, __LINE__, __FILE_NAME__);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(size, 8191u);
  EXPECT_EQ(header_of(p)->size, 8191u);
  MEM_FREE(p);

  set_heap_fault_injector([](uint32_t) { return true; });
  EXPECT_EQ(alloc_largest(&size, __LINE__, __FILE_NAME__), nullptr);
  // A total failure also overwrites size, which still held 8191 from the call before.
  EXPECT_EQ(size, 0u);
}

TEST_F(HeapTest, MustFmallocHoldsEightReserveBlocksOfTheLargestSizeItCanHave) {
  set_heap_error_handler(record_report);
  const uint32_t blocks = heap_block_count, bytes = heap_byte_count;
  std::vector<uint32_t> asked;
  set_heap_fault_injector([&](uint32_t size) {
    asked.push_back(size);
    // Lets 4095 be the first reserve size that is granted, and lets the request for 100 bytes
    // through.
    return size == 16383 || size == 8191;
  });
  void* p = MUST_FMALLOC(100);
  ASSERT_NE(p, nullptr);
  // Each reserve block: 16383 and 8191 refused twice (a retry behind a
  // compaction), then 4095; the block asked for comes after all eight.
  std::vector<uint32_t> want;
  for (int i = 0; i < 8; ++i) want.insert(want.end(), {16383, 16383, 8191, 8191, 4095});
  want.push_back(100);
  EXPECT_EQ(asked, want);
  // Eight reserve blocks with two refused sizes each make 16 reports: a size is reported once,
  // although it was tried twice.
  ASSERT_EQ(reports.size(), 16u);
  for (size_t i = 0; i < reports.size(); ++i) {
    EXPECT_EQ(reports[i].code, HEAP_NOT_ALLOCATED);
    EXPECT_EQ(reports[i].size, i % 2 ? 8191u : 16383u);
  }
  // The reserve was given back; only the block is live.
  EXPECT_EQ(heap_block_count, blocks + 1);
  EXPECT_EQ(heap_byte_count, bytes + 100);
  EXPECT_EQ(check_heap(), 0);
  MEM_FREE(p);
}

// ---------------------------------------------------------------- the cascade

// Fake cache owners that log what the cascade drops.
std::vector<std::string> dropped;
bool region_table = false;
bool region_slots[50];
int overlay_entries = 0;

bool fake_table_exists() { return region_table; }
bool fake_slot_holds_data(int slot) { return region_slots[slot]; }
void fake_free_slot(int slot) {
  // The slot must read as empty from now on, or the next release step would pick it again.
  region_slots[slot] = false;
  dropped.push_back("slot " + std::to_string(slot));
}
void fake_free_table() {
  region_table = false;
  dropped.push_back("table");
}
bool fake_drop_overlay() {
  // False tells the cascade that no overlay is left, so it moves on to the next kind of cache.
  if (overlay_entries == 0) return false;
  // Counts down before logging, so two entries are logged as "overlay 1" and then "overlay 0".
  dropped.push_back("overlay " + std::to_string(--overlay_entries));
  return true;
}
void fake_free_text() { dropped.push_back("text"); }
void fake_free_theory() { dropped.push_back("theory"); }

// The 50 must match the length of region_slots, since the slot numbers passed to the fakes index
// that array.
const RegionCacheHooks fake_region_cache = {50, fake_table_exists, fake_slot_holds_data, fake_free_slot,
                                            fake_free_table};

class CascadeTest : public HeapTest {
 protected:
  // A size of its own: the injectors refuse exactly this request, while the small reserve blocks
  // of MUST_FMALLOC still go through.
  static constexpr uint32_t kBig = 5000000;

  void SetUp() override {
    HeapTest::SetUp();
    dropped.clear();
    region_table = true;
    std::fill(std::begin(region_slots), std::end(region_slots), false);
    // The first slot, the last one and one in between, to show the direction of the search and
    // both of its ends.
    region_slots[0] = region_slots[7] = region_slots[49] = true;
    overlay_entries = 2;
    register_region_cache(&fake_region_cache);
    register_overlay_cache(fake_drop_overlay);
    register_text_table(fake_free_text);
    register_theory_buffer(fake_free_theory);
  }
  void TearDown() override {
    // The floor and the hooks are global. Unhooking the fakes keeps a later test's allocations
    // from calling them.
    region_cache_release_floor = 0;
    register_region_cache(nullptr);
    register_overlay_cache(nullptr);
    register_text_table(nullptr);
    register_theory_buffer(nullptr);
    HeapTest::TearDown();
  }
  // Refuses the big request until `steps` caches have been dropped.
  void refuse_big_until(size_t steps) {
    // Evaluated anew at each attempt, so the answer changes as the fakes add to the list. steps is
    // captured by value because the injector outlives this call.
    set_heap_fault_injector([steps](uint32_t size) { return size == kBig && dropped.size() < steps; });
  }
  void refuse_big_always() {
    set_heap_fault_injector([](uint32_t size) { return size == kBig; });
  }
  // Must be declared before home, whose initializer uses this folder's path.
  TempDir dir;
  // "heapdump.txt" goes to the working folder.
  testing_support::ScopedEnv home{"ZORVA_HOME", dir.path().c_str()};
};

TEST_F(CascadeTest, NothingRegisteredMeansNothingToFree) {
  register_region_cache(nullptr);
  register_overlay_cache(nullptr);
  // The text table and the theory buffer are still registered here. They are not part of
  // release_cache_memory, which therefore returns 1 for nothing to free.
  EXPECT_EQ(release_cache_memory(), 1);
}

TEST_F(CascadeTest, ReleaseStepsRunInTheirOrder) {
  // A result of 0 means that one thing was dropped. The slots go from the highest down, then the
  // overlays, and the table last.
  while (release_cache_memory() == 0) {}
  const std::vector<std::string> expected = {"slot 49", "slot 7", "slot 0", "overlay 1", "overlay 0", "table"};
  EXPECT_EQ(dropped, expected);
}

TEST_F(CascadeTest, TheReleaseFloorProtectsTheLowSlots) {
  // Slots below the floor are passed over: 49 and 7 go, and slot 0 stays.
  region_cache_release_floor = 1;
  while (release_cache_memory() == 0) {}
  const std::vector<std::string> expected = {"slot 49", "slot 7", "overlay 1", "overlay 0", "table"};
  EXPECT_EQ(dropped, expected);
}

TEST_F(CascadeTest, MustFmallocDropsOneSlotPerRetryBeforeTheOverlays) {
  ScopedCurrentDir here(dir.path());
  const uint32_t blocks = heap_block_count;
  // The request is refused with 0 or 1 caches dropped and granted with 2, so the cascade must stop
  // after slot 7.
  refuse_big_until(2);
  void* p = MUST_FMALLOC(kBig);
  ASSERT_NE(p, nullptr);
  const std::vector<std::string> expected = {"slot 49", "slot 7"};
  EXPECT_EQ(dropped, expected);
  EXPECT_EQ(heap_block_count, blocks + 1) << "the reserve blocks were given back";
  MEM_FREE(p);
  EXPECT_FALSE(testing_support::read_file(dir.file("heapdump.txt")).size());
}

TEST_F(CascadeTest, MustFmallocFreesTextAndTheoryLast) {
  ScopedCurrentDir here(dir.path());
  // Eight steps are the full cascade: 3 slots, 2 overlays, the table, the text and the theory. The
  // request succeeds just after the last of them.
  refuse_big_until(8);
  void* p = MUST_FMALLOC(kBig);
  ASSERT_NE(p, nullptr);
  const std::vector<std::string> expected = {"slot 49",   "slot 7", "slot 0", "overlay 1",
                                             "overlay 0", "table",  "text",   "theory"};
  EXPECT_EQ(dropped, expected);
  MEM_FREE(p);
}

TEST_F(CascadeTest, MustFmallocGivesNullAfterTheWholeCascadeAndLogsIt) {
  ScopedCurrentDir here(dir.path());
  const uint32_t blocks = heap_block_count, bytes = heap_byte_count;
  refuse_big_always();
  EXPECT_EQ(MUST_FMALLOC(kBig), nullptr);
  EXPECT_EQ(dropped.size(), 8u);
  // The reserve blocks must be given back on the failing path too, so both counters are where they
  // began.
  EXPECT_EQ(heap_block_count, blocks);
  EXPECT_EQ(heap_byte_count, bytes);
  EXPECT_EQ(dir.read("heapdump.txt"), "MUST_FMALLOC failure on 5000000 bytes\n");
}

TEST_F(CascadeTest, MustFmallocLogsNothingWhileTheFloorIsRaised) {
  ScopedCurrentDir here(dir.path());
  region_cache_release_floor = 1;
  refuse_big_always();
  EXPECT_EQ(MUST_FMALLOC(kBig), nullptr);
  // The same failure as in the test before, but with the floor above 0 no dump file is made.
  EXPECT_FALSE(std::filesystem::exists(dir.file("heapdump.txt")));
}

TEST_F(CascadeTest, HeapdumpHoldsOnlyTheLatestFailure) {
  ScopedCurrentDir here(dir.path());
  // Refuses both sizes used below. The second message replaces the first, so the file is rewritten
  // and not appended to.
  set_heap_fault_injector([](uint32_t size) { return size >= 1000000; });
  EXPECT_EQ(MUST_FMALLOC(7000000), nullptr);
  EXPECT_EQ(MUST_FMALLOC(1234567), nullptr);
  EXPECT_EQ(dir.read("heapdump.txt"), "MUST_FMALLOC failure on 1234567 bytes\n");
}

TEST_F(CascadeTest, HeapdumpGoesToTheWorkingFolderNotTheCurrentOne) {
  TempDir elsewhere;
  // The current folder differs from the one ZORVA_HOME names, so the two possible places for the
  // file can be told apart.
  ScopedCurrentDir here(elsewhere.path());
  log_heap_failure("MUST_FMALLOC failure on %u bytes\n", 42u);
  EXPECT_EQ(dir.read("heapdump.txt"), "MUST_FMALLOC failure on 42 bytes\n");
  EXPECT_FALSE(std::filesystem::exists(elsewhere.file("heapdump.txt")));
}

TEST_F(CascadeTest, MustCallocWaitsForACacheToGo) {
  refuse_big_until(3);
  auto* p = static_cast<unsigned char*>(MUST_CALLOC(kBig));
  ASSERT_NE(p, nullptr);
  // The first and the last byte stand for the whole block, which must be zeroed even when it was
  // had after retries.
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[kBig - 1], 0);
  EXPECT_EQ(dropped.size(), 3u);
  MEM_FREE(p);
}

TEST_F(CascadeTest, MustCallocEndsTheProgramWhenNothingHelps) {
  ScopedCurrentDir here(dir.path());
  // The statement runs in a child process, so the injector set there and the exit do not touch
  // this one. The message is matched on the child's stderr, and the dump file on disk can be read
  // from here afterwards.
  EXPECT_EXIT(
      {
        refuse_big_always();
        MUST_CALLOC(kBig);
      },
      ::testing::ExitedWithCode(EXIT_FAILURE), "MUST_CALLOC failure on 5000000 bytes");
  EXPECT_EQ(dir.read("heapdump.txt"), "MUST_CALLOC failure on 5000000 bytes\n");
}

}  // namespace
