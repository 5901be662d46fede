// The hotkey table and the merge of a change file into a numbered-record
// file.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/heap.h"
#include "engine/namelists.h"
#include "tests/engine/engine_files.h"

namespace {

// A hotkey line: name in column 0, modifier letter in 25, key from 26,
// command from 30, a mark in 34.
std::string hotkey_line(char modifier, int key, int command) {
  // Each resize pads or cuts, which keeps every field in its column: for 'B', 80 and 2044, B
  // stands in column 25, "80  " in 26 to 29 and 2044 in 30 to 33. A fifth digit would be lost.
  std::string line = "Key";
  line.resize(25, ' ');
  line += modifier;
  std::string number = std::to_string(key);
  number.resize(4, ' ');
  line += number + std::to_string(command);
  line.resize(34, ' ');
  return line + "* hotkey\r\n";
}

// The table carries no length: an entry with key 0 ends it. A null table gives an empty list.
std::vector<std::pair<int, int>> entries_of(const HOTKEY_ENTRY* table) {
  std::vector<std::pair<int, int>> out;
  for (; table && table->key != 0; ++table) out.emplace_back(table->key, table->command);
  return out;
}

using HotkeyTable = EngineFilesTest;

TEST_F(HotkeyTable, EntryLinesBecomeKeyCodesAndCommands) {
  // A comment line longer than a read: its second piece is no entry either.
  const std::string long_line = " " + std::string(78, 'x') + hotkey_line('A', 9, 9);
  // In long_line 79 characters stand before a complete entry. If the rest were taken as a fresh
  // line, key 9 with modifier A would add 9 + 256 = 265 to the table.
  write_data("text/hotkey.dat", " key          modifier  key command  comment\r\n" + hotkey_line('B', 80, 2044) +
                                    hotkey_line(' ', 112, 201) + " indented line that is a comment only x\r\n" +
                                    "short\r\n" + long_line + hotkey_line('E', 33, 7) + hotkey_line('@', 65, 5));
  const uint32_t blocks = heap_block_count;
  HOTKEY_ENTRY* table = load_hotkey_table();
  ASSERT_NE(table, nullptr);
  // The letter's distance from '@' is added as a multiple of 256: B gives 80 + 2 * 256 = 592, E
  // gives 33 + 5 * 256 = 1313. '@' and a blank leave the key as it is.
  const std::vector<std::pair<int, int>> expected = {{592, 2044}, {112, 201}, {1313, 7}, {65, 5}};
  EXPECT_EQ(entries_of(table), expected);
  // The whole table is one heap block, and the caller releases it.
  EXPECT_EQ(heap_block_count, blocks + 1);
  MEM_FREE(table);
}

TEST_F(HotkeyTable, AMissingFileGivesNoTable) { EXPECT_EQ(load_hotkey_table(), nullptr); }

// ---------------------------------------------------------------- record files

std::string record(int number, const char* text) {
  std::string line = " " + std::to_string(number);
  line.resize(27, ' ');
  return line + text + "\r\n";
}

using RecordMerge = EngineFilesTest;

// New records wait for the next number that the target also has: 30 and 31 go in before 12, and 12
// takes its new text. No match follows 40, so it is dropped, and the header count grows from 3 to
// 5.
TEST_F(RecordMerge, AddModeInsertsNewRecordsBeforeTheOneTheyStandBefore) {
  const std::string target = "0003\r\n" + record(10, "ten") + record(12, "twelve") + record(14, "fourteen");
  write_work("toolbar.dat", target);
  write_work("tool_add.dat", "A add\r\n" + record(30, "new a") + record(31, "new b") + record(12, "twelve again") +
                                 record(40, "after the last match"));
  ASSERT_EQ(merge_record_file("toolbar.dat", "tool_add.dat"), 0);
  EXPECT_EQ(read_work("scratch.nam"), "0005\r\n" + record(10, "ten") + record(30, "new a") + record(31, "new b") +
                                          record(12, "twelve again") + record(14, "fourteen"));
  EXPECT_EQ(read_work("toolbar.dat"), target) << "the target itself is never changed";
}

TEST_F(RecordMerge, ReplaceModeChangesTheTextsOfRecords) {
  write_work("toolbar.dat", "0002\r\n" + record(10, "ten") + record(12, "twelve"));
  // The first letter of the change file picks the mode. Under R the unmatched 30 is passed over,
  // so the count stays 2.
  write_work("tool_add.dat", "R\r\n" + record(30, "not added") + record(10, "TEN"));
  ASSERT_EQ(merge_record_file("toolbar.dat", "tool_add.dat"), 0);
  EXPECT_EQ(read_work("scratch.nam"), "0002\r\n" + record(10, "TEN") + record(12, "twelve"));
}

// -1 means that the change file is missing, whether or not the target exists; -2 means that only
// the target is missing.
TEST_F(RecordMerge, MissingFilesAreReported) {
  EXPECT_EQ(merge_record_file("toolbar.dat", "tool_add.dat"), -1);
  write_work("tool_add.dat", "A\r\n" + record(10, "x"));
  EXPECT_EQ(merge_record_file("toolbar.dat", "tool_add.dat"), -2);
  EXPECT_EQ(read_work("scratch.nam"), "");
}

}  // namespace
