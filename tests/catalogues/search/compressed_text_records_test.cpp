/*
 * Checks compressed texts in two file forms by coding known strings with the datagen writers, then
 * reading them back through the expander and the record readers and comparing. Buffers start
 * filled with '#', so a byte the reader leaves alone stays visible, while a padded one turns
 * blank. The file tests write into a temporary directory that their fixture makes the data
 * directory, and some patch the coded bytes first to see damage refused. One piece of state
 * outlives a call: the expander remembers the fill of its last run, which a later mode-1 input may
 * begin by repeating.
 */
#include "catalogues/search/compressed_text_records.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "datagen/compressed_text_writer.h"
#include "engine/files/data_files.h"
#include "engine/runtime/heap.h"
#include "platform/files/bytes.h"
#include "tests/support/temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testing_support::ScopedCurrentDir;
using testing_support::TempDir;

// The eight bytes beyond the limit are a guard: the expander is told only the limit, so a write
// past its returned count lands inside the string and fails the check instead of corrupting
// memory. Pass a text in before whenever the input opens with a mode-1 run; otherwise the result
// depends on whatever was expanded earlier.
std::string expand(const Bytes& in, size_t limit, int mode, const std::string& before = "") {
  std::string out(limit + 8, '#');
  // A mode-1 run at the start repeats the last run of an earlier call; an
  // earlier expansion sets it.
  if (!before.empty()) {
    const Bytes b = datagen::encode_compressed_text(before, mode);
    std::string scratch(before.size(), '\0');
    expand_compressed_text(scratch.data(), b.data(), b.size(), scratch.size(), mode);
  }
  const size_t n = expand_compressed_text(out.data(), in.data(), in.size(), limit, mode);
  EXPECT_EQ(out.substr(n), std::string(limit + 8 - n, '#')) << "bytes written past the count";
  return out.substr(0, n);
}

TEST(CompressedTextCoding, ExpandsEachKindOfByte) {
  // A digit pair is 0x77 + 11 * first + second, with the point counted as 10: 0x77 + 11*3 + 7
  // gives "37" and 0x77 + 110 gives ".0". In mode 0, 0xF0 to 0xFE stand for 2 to 16 blanks, and
  // 0xFF n for 16 + n, so 255 gives 271. In mode 1, 0xF3 is still five blanks, but 0xF4 means two
  // more copies of the last fill, hence 5 + 2 = 7 blanks; 0xFF n there means n more copies, and 0
  // adds nothing.
  struct Case {
    Bytes in;
    int mode;
    size_t limit;
    std::string want;
  } cases[] = {
      {{'A', 'b', 0x20, 0x75}, 0, 20, "Ab u"},
      {{0x76, 0xF3, 0x76, 0x76}, 0, 20, "\xF3v"},  // escapes
      {{0x76}, 0, 20, ""},                         // an escape at the end of the input
      {{0x77, 0x77 + 10, 0xEF, 0x77 + 11 * 3 + 7}, 0, 20, "000...37"},
      {{0x77 + 110}, 0, 20, ".0"},
      {{0xF0}, 0, 20, "  "},
      {{0xFE}, 0, 20, std::string(16, ' ')},
      {{0xFF, 0}, 0, 300, std::string(16, ' ')},
      {{0xFF, 255}, 0, 300, std::string(271, ' ')},
      {{0xFF}, 0, 300, ""},          // a run count missing
      {{'A', 0xF5}, 1, 20, "AAAA"},  // three more copies
      {{'A', 0xF3, 0xF4}, 1, 20, "A" + std::string(7, ' ')},
      {{'q', 0xFF, 0}, 1, 20, "q"},
      {{'q', 0xFF, 200}, 1, 300, std::string(201, 'q')},
      {{0x78}, 0, 1, "0"},                         // the pair's second character dropped
      {{0xFF, 100}, 0, 10, std::string(10, ' ')},  // a run cut at the limit
      {{'a', 'b', 'c'}, 0, 0, ""},
  };
  // No mode-1 case in the table starts with a run, so the cases do not depend on their order or on
  // the fill left by another test.
  for (const Case& c : cases) EXPECT_EQ(expand(c.in, c.limit, c.mode), c.want) << c.want;
}

TEST(CompressedTextCoding, ALeadingColumnRunRepeatsTheLastRunFill) {
  // The earlier text ends in a run of Q, so 0xF4 at the very start yields two more of them before
  // the literal 'a'. In the next check the earlier text ends in a blank run, and the same byte
  // yields blanks.
  EXPECT_EQ(expand({0xF4, 'a'}, 20, 1, "Q" + std::string(5, 'Q')), "QQa");
  EXPECT_EQ(expand({0xF4, 'a'}, 20, 1, "Z  "), "  a");
}

// Texts that exercise every form of the coder.
const std::vector<std::string> kTexts = {
    "",
    "M 31  Andromeda galaxy",
    std::string(300, ' ') + "end",
    std::string(271, ' ') + "|" + std::string(272, ' ') + "|" + std::string(17, ' ') + "|" + std::string(16, ' '),
    "RA 12 34 56.78  Dec -12 34 56.7  V=10.25 B-V=0.6",
    "0123456789.0..0.",
    "vwxyz{|}~\x7F\x80\xF1\xFF",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    std::string("tab\tnul") + '\0' + "cr\r",
    "x" + std::string(600, '-') + " " + std::string(3, ' ') + "11112222",
};

TEST(CompressedTextCoding, WhatTheWriterCodesExpandsBackInBothModes) {
  for (int mode : {0, 1}) {
    for (const std::string& text : kTexts) {
      const Bytes coded = datagen::encode_compressed_text(text, mode);
      // The four spare bytes are part of the limit passed below, so the returned count can equal
      // the text size only if expansion stops at the end of the input and not at the limit.
      std::string out(text.size() + 4, '#');
      ASSERT_EQ(expand_compressed_text(out.data(), coded.data(), coded.size(), out.size(), mode), text.size())
          << "mode " << mode << ": " << text;
      EXPECT_EQ(out.substr(0, text.size()), text) << "mode " << mode;
    }
  }
  // Runs and digit pairs take one byte each (two for a long blank run).
  EXPECT_EQ(datagen::encode_compressed_text(std::string(200, ' '), 0).size(), 2u);
  // Eight digits form four pairs of one byte each.
  EXPECT_EQ(datagen::encode_compressed_text("12345678", 0).size(), 4u);
  // Thirteen equal letters become one literal and one run byte for the 12 further copies.
  EXPECT_EQ(datagen::encode_compressed_text("A" + std::string(12, 'A'), 1).size(), 2u);
}

// ---------------------------------------------------------------- text files

// Records of the fixture: long and short ones mixed, so that a short record
// read after a long one into the same buffer shows whether the long one's
// tail is left behind.
std::vector<std::string> fixture_records() {
  std::vector<std::string> r;
  for (int i = 0; i < 23; ++i) {
    char head[64];
    std::snprintf(head, sizeof head, "Record %03d  RA %02d %02d %05.2f", i, i % 24, (i * 7) % 60, i * 1.25);
    std::string text = head;
    // The blanks grow with i. Record 18 is the longest: 26 characters of head, 40 + 180 blanks and
    // 10 of "far column" make 256.
    if (i % 3 == 0) text += std::string(40 + 10 * i, ' ') + "far column";
    // This overrides the line above, so record 21 is empty although it is divisible by 3.
    if (i % 5 == 1) text = "";
    // These bytes lie in the range of the codes, so the record survives only if the writer escapes
    // them.
    if (i == 7) text = kTexts[6];
    r.push_back(text);
  }
  return r;
}

size_t longest(const std::vector<std::string>& records) {
  size_t n = 0;
  for (const auto& r : records) n = std::max(n, r.size());
  return n;
}

class CompressedTextFileTest : public ::testing::Test {
 protected:
  void SetUp() override { set_data_dir_list(dir_.path()); }
  void TearDown() override {
    // A handle is one block of the program's own heap and is released with mem_free, not delete;
    // the stream belongs to the test and is closed separately, after the handle is gone.
    if (handle_) mem_free(handle_, __LINE__, __FILE__);
    if (file_) std::fclose(file_);
    set_data_dir_list("");
  }

  // Writes the bytes and opens them with an index span.
  CompressedTextHandle* open(const Bytes& bytes, int span, uint32_t* header = nullptr) {
    // Each call overwrites file_ and handle_ without releasing them, so a test that opens twice
    // must close the previous stream itself.
    EXPECT_TRUE(datagen::write_data_file(dir_.file("text.dat"), bytes));
    file_ = std::fopen(dir_.file("text.dat").c_str(), "rb");
    handle_ = open_compressed_text(file_, span, header);
    return handle_;
  }

  // Returns the whole buffer, not just the record, so callers can check the blank padding or the
  // untouched '#'. The record's length, or -1 on refusal, goes to result.
  std::string read(int i, size_t size, int* result = nullptr) {
    std::string out(size, '#');
    const int n = read_compressed_record(handle_, out.data(), out.size(), i);
    if (result) *result = n;
    return out;
  }

  TempDir dir_;
  std::FILE* file_ = nullptr;
  CompressedTextHandle* handle_ = nullptr;
};

TEST_F(CompressedTextFileTest, ReadsRecordsInOrderAndOutOfOrderAcrossIndexBlocks) {
  const auto records = fixture_records();
  const size_t size = longest(records);
  uint32_t header[2] = {};
  ASSERT_NE(open(datagen::encode_compressed_text_file(records), 4, header), nullptr);
  // The two header values handed back are the record count and the length of the longest record,
  // which is enough to size a buffer for any record.
  EXPECT_EQ(header[0], records.size());
  EXPECT_EQ(header[1], size);

  std::vector<int> order;
  for (int i = 0; i < int(records.size()); ++i) order.push_back(i);  // consecutive
  // With four records per index block, 4 to 3 and 9 to 8 to 16 step backwards within and across
  // blocks, while 22 lies in the last block, which holds only three records.
  for (int i : {22, 0, 5, 4, 3, 9, 8, 16, 1, 21, 20, 12, 13, 14, 15, 7}) order.push_back(i);
  for (int i : order) {
    int n = 0;
    const std::string got = read(i, size, &n);
    ASSERT_EQ(n, int(records[i].size())) << "record " << i;
    EXPECT_EQ(got, records[i] + std::string(size - records[i].size(), ' ')) << "record " << i;
  }
}

TEST_F(CompressedTextFileTest, ExpandsNoMoreThanTheCallersBufferAndBlanksTheRest) {
  const std::string long_record = "Header " + std::string(380, '.') + " tail";
  ASSERT_NE(open(datagen::encode_compressed_text_file({long_record, "short"}), 1024), nullptr);
  // The record has 7 + 380 + 5 = 392 characters and this buffer 393, so even a reader that ignored
  // the limit of 377 would stay inside it and be caught by the '#' check.
  std::string out(377 + 16, '#');
  EXPECT_EQ(read_compressed_record(handle_, out.data(), 377, 0), 377);
  EXPECT_EQ(out.substr(0, 377), long_record.substr(0, 377));
  EXPECT_EQ(out.substr(377), std::string(16, '#')) << "written past the caller's buffer";

  // A short record after the long one: nothing of the long one is left.
  EXPECT_EQ(read_compressed_record(handle_, out.data(), out.size(), 1), 5);
  EXPECT_EQ(out, "short" + std::string(out.size() - 5, ' '));
}

TEST_F(CompressedTextFileTest, RecordNumbersOutsideTheFileLeaveTheOutputAlone) {
  ASSERT_NE(open(datagen::encode_compressed_text_file({"one", "two"}), 1024), nullptr);
  // At four bytes per index entry, 1 << 30 would give an offset of 2^32, which wraps to 0 in 32
  // bits; the record number itself has to be checked.
  for (int i : {-1, 2, 1 << 30}) {
    int n = 0;
    EXPECT_EQ(read(i, 8, &n), std::string(8, '#'));
    EXPECT_EQ(n, -1);
  }
  EXPECT_EQ(read_compressed_record(nullptr, nullptr, 0, 0), -1);
}

TEST_F(CompressedTextFileTest, DamagedRecordsAreRefusedAndTheOthersStillRead) {
  const std::vector<std::string> records = {"first record", "second record", "third record", "fourth"};
  Bytes bytes = datagen::encode_compressed_text_file(records);
  // Record 1's end offset (index entry 2) moved before its start: a
  // decreasing pair; record 3's end moved past the end of the file.
  const uint32_t start1 = get_u32le(bytes.data() + 12 + 4);
  // The index starts at byte 12, and entry k is both the end of record k - 1 and the start of
  // record k. Changing entry 2 therefore spoils record 2 as well, which is why the test does not
  // read it.
  put_u32le(bytes.data() + 12 + 4 * 2, start1 - 3);
  put_u32le(bytes.data() + 12 + 4 * 4, static_cast<uint32_t>(bytes.size() + 100));
  // Opening still succeeds: bad offsets are refused when the record concerned is read, so one
  // damaged entry does not cost the whole file.
  ASSERT_NE(open(bytes, 1024), nullptr);
  int n = 0;
  EXPECT_EQ(read(1, 20, &n), std::string(20, '#'));
  EXPECT_EQ(n, -1);
  EXPECT_EQ(read(3, 20, &n), std::string(20, '#'));
  EXPECT_EQ(n, -1);
  EXPECT_EQ(read(0, 12, &n), records[0]);
  EXPECT_EQ(n, 12);
}

TEST_F(CompressedTextFileTest, ARecordCutShortByTheEndOfTheFileIsRefused) {
  const std::vector<std::string> records = {"first", "a record with some length to it"};
  Bytes bytes = datagen::encode_compressed_text_file(records);
  bytes.resize(bytes.size() - 4);  // the index still says where the record ends
  ASSERT_NE(open(bytes, 1), nullptr);
  int n = 0;
  EXPECT_EQ(read(1, 40, &n), std::string(40, '#'));
  EXPECT_EQ(n, -1);
  EXPECT_EQ(read(0, 5, &n), "first");
}

TEST_F(CompressedTextFileTest, HeadersThatCannotBeReadAreRefused) {
  const Bytes good = datagen::encode_compressed_text_file({"a", "b"});
  Bytes wrong_magic = good;
  wrong_magic[0] ^= 1;
  EXPECT_EQ(open(wrong_magic, 1024), nullptr);
  // A refused open leaves the stream open and in the caller's hands, so it is closed here before
  // the next open replaces file_.
  std::fclose(file_);
  Bytes too_many = good;
  put_u32le(too_many.data() + 4, 1000);  // an index longer than the file
  EXPECT_EQ(open(too_many, 1024), nullptr);
  std::fclose(file_);
  EXPECT_EQ(open(Bytes(good.begin(), good.begin() + 8), 1024), nullptr);  // a header cut short
  std::fclose(file_);
  EXPECT_EQ(open(good, 0), nullptr);  // no records per index block
  std::fclose(file_);
  // Cleared because TearDown would otherwise close the same stream a second time.
  file_ = nullptr;
  EXPECT_EQ(open_compressed_text(nullptr, 1, nullptr), nullptr);
}

TEST_F(CompressedTextFileTest, LoadsOneRecordThroughTheDataFileSearch) {
  const auto records = fixture_records();
  ASSERT_TRUE(datagen::write_data_file(dir_.file("notes/remarks.ctx"), datagen::encode_compressed_text_file(records)));
  const uint32_t blocks = heap_block_count;
  std::string out(200, '#');
  // The name uses a backslash though the file was written with a forward slash; the data file
  // search has to accept both. Record 12 has 26 + 160 + 10 = 196 characters, leaving four blanks
  // of padding.
  EXPECT_EQ(load_compressed_record("notes\\remarks.ctx", out.data(), out.size(), 12), int(records[12].size()));
  EXPECT_EQ(out, records[12] + std::string(200 - records[12].size(), ' '));
  EXPECT_EQ(load_compressed_record("notes\\remarks.ctx", out.data(), out.size(), int(records.size())), -1);
  EXPECT_EQ(load_compressed_record("notes\\missing.ctx", out.data(), out.size(), 0), -1);
  // Compared after one success and two failures, so a block left behind on any of these paths
  // would show.
  EXPECT_EQ(heap_block_count, blocks) << "the handle is freed inside";
}

// ---------------------------------------------------------------- column records

class ColumnRecordTest : public ::testing::Test {
 protected:
  void SetUp() override { set_data_dir_list(dir_.path()); }
  void TearDown() override { set_data_dir_list(""); }

  void write(const Bytes& bytes) { ASSERT_TRUE(datagen::write_data_file(dir_.file("cat.rai"), bytes)); }
  // The reader is asked for "cat.dat" but finds the "cat.rai" written above, so it replaces the
  // extension. Give size when the buffer must differ from the width passed on, as when width is 0.
  std::string read(int i, size_t width, int* result, size_t size = 0) {
    std::string out(size ? size : width, '#');
    *result = read_column_record("cat.dat", out.data(), width, i);
    return out;
  }

  TempDir dir_;
};

// All records must have one width for the column form. Here it is 21, as in "NGC   00137B
// -11.5" for i = 1; the last number fits its three places down to -99 at i = 9.
std::vector<std::string> column_records() {
  std::vector<std::string> r;
  for (int i = 0; i < 10; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "%-6s%05d%c    %3d.5", i % 2 ? "NGC" : "IC", 100 + i * 37, 'A' + i, -i * 11);
    r.push_back(text);
  }
  return r;
}

TEST_F(ColumnRecordTest, ReadsEveryRecordOfFullAndShortBlocks) {
  const auto records = column_records();
  const uint32_t width = static_cast<uint32_t>(records[0].size());
  write(datagen::encode_column_record_file(records, width, 4));  // the last block holds 2
  for (int i = 0; i < 10; ++i) {
    int result = 1;
    // A width of 0 asks for the file's own record width, so the buffer must already be that large.
    EXPECT_EQ(read(i, 0, &result, width), records[i]) << "record " << i;
    EXPECT_EQ(result, 0);
  }
  int result = 1;
  EXPECT_EQ(read(9, 5, &result), records[9].substr(0, 5));
  EXPECT_EQ(read(9, width + 3, &result), records[9] + "   ");  // wider than the file's records
  EXPECT_EQ(result, 0);
  read(10, width, &result);
  EXPECT_EQ(result, -1);
}

TEST_F(ColumnRecordTest, RefusesZeroSizesDamagedBlocksAndMissingFiles) {
  const auto records = column_records();
  const uint32_t width = static_cast<uint32_t>(records[0].size());
  const Bytes good = datagen::encode_column_record_file(records, width, 4);
  int result = 0;
  read(0, width, &result);
  EXPECT_EQ(result, -1);  // no file yet

  for (size_t field : {8u, 16u}) {  // record width, records per block
    Bytes zero = good;
    put_u32le(zero.data() + field, 0);
    // The file is replaced under the same name between reads, so these checks also need the reader
    // to look at the file afresh on every call.
    write(zero);
    EXPECT_EQ(read(3, width, &result), std::string(width, '#'));
    EXPECT_EQ(result, -1) << "field at " << field;
  }

  Bytes bad_magic = good;
  bad_magic[3] = 0;
  write(bad_magic);
  read(0, width, &result);
  EXPECT_EQ(result, -1);

  // Block 1 cut short: its records are refused, block 0 still reads.
  Bytes cut = good;
  // Block offsets start at byte 20. Entry 2 ends block 1, and setting it to entry 1 plus 3 leaves
  // that block three bytes. Record 5 falls in block 1 (5 / 4 = 1); record 2 needs only entries 0
  // and 1.
  put_u32le(cut.data() + 20 + 8, get_u32le(cut.data() + 20 + 4) + 3);
  write(cut);
  read(5, width, &result);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(read(2, width, &result), records[2]);
  EXPECT_EQ(result, 0);

  // Offsets that decrease.
  Bytes backwards = good;
  // Block 0 now ends one byte before it starts; as an unsigned 32-bit difference its length would
  // be 4294967295, so the order must be checked before a size is taken from it.
  put_u32le(backwards.data() + 20 + 4, get_u32le(backwards.data() + 20) - 1);
  write(backwards);
  read(1, width, &result);
  EXPECT_EQ(result, -1);
}

}  // namespace
