// The planetary-theory buffer: loaded through the working-folder copy,
// dropped by the cache cascade and loaded again.
#include "engine/files/theory_buffer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/runtime/heap.h"
#include "ephix/vsop_files.h"
#include "tests/engine/engine_files.h"

namespace {

// Checks that load_vsop(1) fills the global ephix_data_handle from the data file by way of a
// working-folder copy, and that load_vsop(0) drops it. SetUp reads the real file into file_ but
// installs nothing, so each test writes the data it needs. The buffer and the heap count outlive a
// test, so both ends of the fixture release the buffer and reset the engine before blocks_ is
// taken or compared.
class TheoryBufferTest : public EngineFilesTest {
 protected:
  void SetUp() override {
    EngineFilesTest::SetUp();
    load_vsop(0);
    reset_engine_state();
    blocks_ = heap_block_count;
    file_ = testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/data/vsop/vsop.bin");
    ASSERT_EQ(file_.size(), ephix::VSOP_BUFFER_SIZE);
  }
  void TearDown() override {
    // Cleared first, because a failed ASSERT leaves a test early with its injector still set.
    set_heap_fault_injector(nullptr);
    load_vsop(0);
    reset_engine_state();
    EXPECT_EQ(heap_block_count, blocks_);
    EngineFilesTest::TearDown();
  }
  uint32_t blocks_ = 0;
  std::string file_;
};

TEST_F(TheoryBufferTest, LoadsTheFileAndMarksIt) {
  write_data("vsop/vsop.bin", file_);
  ASSERT_EQ(load_vsop(1), 0);
  ASSERT_NE(ephix_data_handle, nullptr);
  EXPECT_EQ(ephix_data_handle[60468], 0xFF);
  EXPECT_EQ(std::memcmp(ephix_data_handle, file_.data(), 60468), 0);
  // Resumes one past 60468, the byte that loading overwrites with 0xFF.
  EXPECT_EQ(std::memcmp(ephix_data_handle + 60469, file_.data() + 60469, file_.size() - 60469), 0);
  EXPECT_EQ(read_work("vsop.bin"), file_);  // through the working-folder copy
  uint8_t* first = ephix_data_handle;
  EXPECT_EQ(load_vsop(1), 0);  // already there
  EXPECT_EQ(ephix_data_handle, first);
  EXPECT_EQ(load_vsop(0), 0);
  EXPECT_EQ(ephix_data_handle, nullptr);
}

TEST_F(TheoryBufferTest, ReloadsAfterTheCascadeDropsIt) {
  write_data("vsop/vsop.bin", file_);
  ASSERT_EQ(load_vsop(1), 0);
  // A large block that cannot be had while the buffer is held.
  set_heap_fault_injector([](uint32_t size) { return size == 777777 && ephix_data_handle != nullptr; });
  // Succeeds only if the allocator drops the theory buffer and tries again, since the injector
  // refuses this size while the handle is set.
  void* block = MUST_FMALLOC(777777);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(ephix_data_handle, nullptr);
  MEM_FREE(block);
  set_heap_fault_injector(nullptr);
  ASSERT_EQ(load_vsop(1), 0);
  ASSERT_NE(ephix_data_handle, nullptr);
  EXPECT_EQ(ephix_data_handle[60468], 0xFF);
}

TEST_F(TheoryBufferTest, MissingShortOrUnallocatableFileLeavesNoBuffer) {
  EXPECT_EQ(load_vsop(1), -1);
  EXPECT_EQ(ephix_data_handle, nullptr);

  write_data("vsop/vsop.bin", file_.substr(0, 60000));
  EXPECT_EQ(load_vsop(1), -1);
  EXPECT_EQ(ephix_data_handle, nullptr);

  // Removes any copy of the 60000-byte file, so the next load starts from the full one.
  std::remove(work_path("vsop.bin").c_str());
  write_data("vsop/vsop.bin", file_);
  set_heap_fault_injector([](uint32_t size) { return size == ephix::VSOP_BUFFER_SIZE; });
  EXPECT_EQ(load_vsop(1), -1);
  EXPECT_EQ(ephix_data_handle, nullptr);
  set_heap_fault_injector(nullptr);
  // The same files now load, so the refused allocation alone caused the failure above.
  EXPECT_EQ(load_vsop(1), 0);
}

}  // namespace
