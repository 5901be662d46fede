// The hotkey table and the merge of a change file into a numbered-record
// file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime/heap.h"
#include "engine/text/name_lists.h"
#include "tests/engine/engine_files.h"

namespace {

// A hotkey line: name in column 0, modifier letter in 25, key from 26,
// command from 30, a mark in 34.
std::string hotkey_line(char modifier, int key, int command) {
  // The name is padded so that the modifier lands in column 25 even though "Key" is only three
  // characters long.
  std::string line = "Key";
  line.resize(25, ' ');
  line += modifier;
  std::string number = std::to_string(key);
  // A key of up to four digits fills columns 26 to 29, so the command always starts at 30. A fifth
  // digit would be cut off here.
  number.resize(4, ' ');
  line += number + std::to_string(command);
  if (line.size() < 34) line.resize(34, ' ');  // a five-digit command reaches column 34 itself
  return line + "* hotkey\r\n";
}

// Copies the entries up to the one whose key is 0, which ends the table. A null table gives an
// empty list, so a failed load shows as missing entries and not as a crash.
std::vector<std::pair<int, int>> entries_of(const HotkeyEntry* table) {
  std::vector<std::pair<int, int>> out;
  for (; table && table->key != 0; ++table) out.emplace_back(table->key, table->command);
  return out;
}

using HotkeyTable = EngineFilesTest;

// The key code is the key plus 256 for each step of the modifier letter past '@'. 'B' with 80
// gives 2 * 256 + 80 = 592, 'E' with 33 gives 5 * 256 + 33 = 1313, and both '@' and a blank leave
// the key as it is. The heading, the indented comment and the short line must give no entry.
TEST_F(HotkeyTable, EntryLinesBecomeKeyCodesAndCommands) {
  // A comment line longer than a read: its second piece is no entry either.
  const std::string long_line = " " + std::string(78, 'x') + hotkey_line('A', 9, 9);
  write_data("text/hotkey.dat", " key          modifier  key command  comment\r\n" + hotkey_line('B', 80, 2044) +
                                    hotkey_line(' ', 112, 201) + " indented line that is a comment only x\r\n" +
                                    "short\r\n" + long_line + hotkey_line('E', 33, 7) + hotkey_line('@', 65, 5));
  // Counted before the load, so that the later comparison shows that exactly one block, the table
  // itself, stays allocated and whatever the load took for reading is given back.
  const uint32_t blocks = heap_block_count;
  HotkeyEntry* table = load_hotkey_table();
  ASSERT_NE(table, nullptr);
  const std::vector<std::pair<int, int>> expected = {{592, 2044}, {112, 201}, {1313, 7}, {65, 5}};
  EXPECT_EQ(entries_of(table), expected);
  EXPECT_EQ(heap_block_count, blocks + 1);
  MEM_FREE(table);
}

// A zero key also marks the end of the table, so a file line with key 0 must be dropped. If it
// were stored, entries_of would stop there and the two lines behind it would be lost. Command
// 65534 would come back as -2 if it were held in a signed 16-bit number.
TEST_F(HotkeyTable, AKeyCodeOfZeroIsSkippedNotTheEndAndIdsStayUnsigned) {
  write_data("text/hotkey.dat", hotkey_line(' ', 0, 5) + hotkey_line('B', 116, 65534) + hotkey_line(' ', 65, 7));
  HotkeyEntry* table = load_hotkey_table();
  ASSERT_NE(table, nullptr);
  const std::vector<std::pair<int, int>> expected = {{628, 65534}, {65, 7}};
  EXPECT_EQ(entries_of(table), expected);
  MEM_FREE(table);
}

TEST_F(HotkeyTable, ALongerFileIsCutAtTheCap) {
  std::string text;
  // Keys run from 1 to 200 and are never 0, so no line is skipped and the five lines beyond
  // MAX_HOTKEYS really test the cap. The count also shows that the zero entry that ends the table
  // still follows a full one.
  for (int k = 0; k < MAX_HOTKEYS + 5; ++k) text += hotkey_line('B', 1 + k % 200, 100 + k % 50);
  write_data("text/hotkey.dat", text);
  HotkeyEntry* table = load_hotkey_table();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(entries_of(table).size(), static_cast<size_t>(MAX_HOTKEYS));
  MEM_FREE(table);
}

TEST_F(HotkeyTable, AMissingFileGivesNoTable) { EXPECT_EQ(load_hotkey_table(), nullptr); }

// ---------------------------------------------------------------- record files

std::string record(int number, const char* text) {
  // The number starts in column 1 and the text in column 27, whatever the length of the number.
  std::string line = " " + std::to_string(number);
  line.resize(27, ' ');
  return line + text + "\r\n";
}

using RecordMerge = EngineFilesTest;

// The letter that opens the change file selects the mode, here 'A'. Records 30 and 31 are not in
// the target and stand before 12 in the change file, so they go in ahead of 12, whose own text is
// replaced. The count line grows from 3 to 6 for the three new records.
TEST_F(RecordMerge, AddModeInsertsNewRecordsBeforeTheOneTheyStandBefore) {
  const std::string target = "0003\r\n" + record(10, "ten") + record(12, "twelve") + record(14, "fourteen");
  write_work("toolbar.dat", target);
  write_work("tool_add.dat", "A add\r\n" + record(30, "new a") + record(31, "new b") + record(12, "twelve again") +
                                 record(40, "after the last match"));
  // The third argument may be left out. Merging twice also shows that the result file is written
  // afresh: a second run that appended to it would fail the comparison below.
  ASSERT_EQ(merge_record_file("toolbar.dat", "tool_add.dat"), 0);
  // Starts at a value the merge does not report here, so the 0 expected later must have been
  // written by the call.
  int unapplied = -1;
  ASSERT_EQ(merge_record_file("toolbar.dat", "tool_add.dat", &unapplied), 0);
  // A new record behind the last matched line is not lost: it goes at the end.
  EXPECT_EQ(read_work("scratch.nam"), "0006\r\n" + record(10, "ten") + record(30, "new a") + record(31, "new b") +
                                          record(12, "twelve again") + record(14, "fourteen") +
                                          record(40, "after the last match"));
  EXPECT_EQ(unapplied, 0);
  EXPECT_EQ(read_work("toolbar.dat"), target) << "the target itself is never changed";
}

// In replace mode only records that the target already has are changed. Record 30 has no partner
// there, so it is counted as unapplied, and the count line stays at 2.
TEST_F(RecordMerge, ReplaceModeChangesTheTextsOfRecords) {
  write_work("toolbar.dat", "0002\r\n" + record(10, "ten") + record(12, "twelve"));
  write_work("tool_add.dat", "R\r\n" + record(30, "not added") + record(10, "TEN"));
  int unapplied = -1;
  ASSERT_EQ(merge_record_file("toolbar.dat", "tool_add.dat", &unapplied), 0);
  EXPECT_EQ(read_work("scratch.nam"), "0002\r\n" + record(10, "TEN") + record(12, "twelve"));
  EXPECT_EQ(unapplied, 1) << "record 30 was not applied: the change file must be kept";
}

// With both files absent the result is -1, the code for the change file. Only when that file
// exists is the absent target reported, as -2. Neither failure leaves any merged text behind.
TEST_F(RecordMerge, MissingFilesAreReported) {
  EXPECT_EQ(merge_record_file("toolbar.dat", "tool_add.dat"), -1);
  write_work("tool_add.dat", "A\r\n" + record(10, "x"));
  EXPECT_EQ(merge_record_file("toolbar.dat", "tool_add.dat"), -2);
  EXPECT_EQ(read_work("scratch.nam"), "");
}

// ---------------------------------------------------------------- name lists and sorting

std::vector<std::string> entries(char** list, int count) { return {list, list + count}; }

using NameList = EngineFilesTest;

// Column 3 and width 6 select "Vega  " from the first record, so the digit in column 11 is not
// taken. "Deneb" ends before the width is used up and "Altair" fills it exactly. The names stay in
// file order, and the count is the 3 records found, not the promised 5.
TEST_F(NameList, EntriesAreTheirColumnsWithoutBlanksOrLineEnds) {
  // Mixed line ends, and a count line that promises more records than there are.
  write_data("text/stars.nam", "5\r\nxx Vega    1\r\nxx Deneb\nxx Altair   \r\n");
  int count = -1;
  char** list = load_name_list("stars.nam", 3, 6, &count);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(entries(list, count), (std::vector<std::string>{"Vega", "Deneb", "Altair"}));
  MEM_FREE(list);
  // The count still holds 3 from the load above, so the 0 expected next shows that a failed load
  // resets it.
  EXPECT_EQ(load_name_list("missing.nam", 0, 10, &count), nullptr);
  EXPECT_EQ(count, 0);
}

// The records are Wirtanen 0, Encke 1, Wirtanen 2 and Borrelly 3, counted from 0 behind the count
// line. After sorting, the index is the only way back from a name to its record.
TEST_F(NameList, ACometListIsSortedWithoutDuplicatesAndKeepsRecordIndexes) {
  write_data("text/scratch.nam", "4    Comets\r\nWirtanen\r\nEncke\r\nWirtanen\r\nBorrelly\r\n");
  int count = 0;
  bool indexed = false;
  char** list = load_name_list("scratch.nam", 0, 20, &count, &indexed);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(indexed);
  ASSERT_EQ(entries(list, count), (std::vector<std::string>{"Borrelly", "Encke", "Wirtanen"}));
  // The index is looked up through the entry pointer itself, so it has to be read before the list
  // is freed.
  EXPECT_EQ(name_list_index(list[0]), 3);
  EXPECT_EQ(name_list_index(list[1]), 1);
  // The two Wirtanen records are equal, and which of them survives the removal of duplicates is
  // left open.
  EXPECT_TRUE(name_list_index(list[2]) == 0 || name_list_index(list[2]) == 2);
  MEM_FREE(list);
}

// The count line says 1, so records a, b and c are taken. The fourth record is there to show that
// reading stops at count plus two and not at the end of the file.
TEST_F(NameList, CometsDatHasTwoMoreRecordsThanItsCountLine) {
  write_data("text/comets.dat", "1\r\na\r\nb\r\nc\r\nd\r\n");
  int count = 0;
  char** list = load_name_list("comets.dat", 0, 5, &count);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(count, 3);
  MEM_FREE(list);
}

// Writes the text to a file of its own, sorts that file in place and returns its bytes.
std::string sorted_file(const std::string& text, int count, int skip, int key_col) {
  const testing_support::TempDir dir;
  dir.write("list.txt", text);
  // Binary mode keeps CR LF and LF as they are on every platform, and "+" is needed because the
  // sort writes back through the same handle.
  std::FILE* file = std::fopen(dir.file("list.txt").c_str(), "rb+");
  EXPECT_NE(file, nullptr);
  // EXPECT_NE only records the failure, and ASSERT_NE cannot be used in a function that returns a
  // value, so the null handle has to be turned away here.
  if (!file) return {};
  EXPECT_EQ(sort_file_lines(file, count, skip, key_col), 0);
  // Closing flushes what the sort wrote; reading the file back before that could show old
  // contents.
  std::fclose(file);
  return testing_support::read_file(dir.file("list.txt"));
}

TEST(SortFileLines, SortsInPlaceWithEveryKindOfLineEnd) {
  const struct {
    const char* name;
    std::string text;
    // count is the number of lines to sort without the skipped ones: the first case has four
    // lines, of which one is skipped and three are sorted. In that case "C" comes after "b", so
    // letter case is ignored. In the last case "b" has nothing at column 1, and its empty key
    // sorts first.
    int count, skip, key_col;
    std::string expected;
  } cases[] = {
      {"CR LF, header kept", "0003\r\n b\r\n C\r\n a\r\n", 3, 1, 1, "0003\r\n a\r\n b\r\n C\r\n"},
      {"LF only", "zeta\nalpha\nmu\n", 3, 0, 0, "alpha\nmu\nzeta\n"},
      {"mixed ends stay with their lines", "b\r\na\n", 2, 0, 0, "a\nb\r\n"},
      {"the last line without a line end", "b\na", 2, 0, 0, "a\nb"},
      {"a count beyond the end sorts what is there", "x\n2\n1\n", 10, 1, 0, "x\n1\n2\n"},
      {"a key column past a short line", "ab\nb\naa\n", 3, 0, 1, "b\naa\nab\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(sorted_file(c.text, c.count, c.skip, c.key_col), c.expected) << c.name;
}

TEST(SortFileLines, ALineLongerThanTheBufferIsRefusedAndTheFileKept) {
  const testing_support::TempDir dir;
  // The refusal is reported with a language text, which may copy the
  // settings into the working folder.
  const testing_support::ScopedCurrentDir here(dir.path());
  // Sorting would put "a" first, so a file that was partly rewritten before the refusal would
  // differ from this text.
  const std::string text = "b\n" + std::string(MAX_SORTED_LINE + 10, 'x') + "\na\n";
  dir.write("list.txt", text);
  std::FILE* file = std::fopen(dir.file("list.txt").c_str(), "rb+");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(sort_file_lines(file, 3, 0, 0), -1);
  std::fclose(file);
  EXPECT_EQ(testing_support::read_file(dir.file("list.txt")), text);
}

// The remarks listing sorted by the modes of the listing commands: the
// header lines they keep and the column they sort on.
TEST(SortRemarksListing, ModesKeepTheirHeadersAndKeys) {
  const testing_support::TempDir dir;
  // The sort takes no path and works on remarks.txt in the working folder, so the test has to move
  // there. The object is declared after the folder and therefore destroyed before it.
  const testing_support::ScopedCurrentDir here(dir.path());
  EXPECT_EQ(sort_remarks_listing(0), -1);  // no remarks file
  // Keys differ at columns 17, 23 and 26 in different orders.
  const std::string head = "header line\r\n";
  // Column 17 orders the lines b, c, a; column 23 orders them c, a, b; column 26 orders them a, b,
  // c. The results therefore show that modes 0 and 1 sort on column 17 and mode -2 on column 23.
  // The order c, b, a given to mode 2 fits none of the columns, so any sort would show.
  const std::string a = "a                C     B  A\r\n";
  const std::string b = "b                A     C  B\r\n";
  const std::string c = "c                B     A  C\r\n";
  const struct {
    int mode;
    std::string text, expected;
  } cases[] = {
      {0, a + b + c, b + c + a},
      {1, head + a + b + c, head + b + c + a},
      {-2, head + a + b + c, head + c + a + b},
      {2, c + b + a, c + b + a},  // no such mode: left as it is
  };
  for (const auto& t : cases) {
    dir.write("remarks.txt", t.text);
    EXPECT_EQ(sort_remarks_listing(t.mode), 0) << t.mode;
    EXPECT_EQ(testing_support::read_file(dir.file("remarks.txt")), t.expected) << t.mode;
  }
}

// The pickers of the objects on the chart (names from column 23) and of the
// places on the Earth map (UTF-8 names from column 17) list numbers by
// their value and accented names among their base letters.
TEST(SortRemarksListing, PickerListsAreInNaturalOrderWithAccentsAmongTheirBaseLetters) {
  const testing_support::TempDir dir;
  const testing_support::ScopedCurrentDir here(dir.path());
  // These fixed coordinates take up 23 columns, which puts the name at the key column of mode -2.
  // As the prefix is the same on each line, only the names can decide the order.
  const auto chart_line = [](const char* name) { return std::string("  10.000000  20.000000 ") + name + "\r\n"; };
  const auto place_line = [](const char* name) { return std::string("   10.000  20.000 ") + name + "\n"; };
  const struct {
    const char* what;
    int mode;
    std::string head;
    // One place name is written as two adjacent literals because a hex escape takes in every hex
    // digit that follows: "\xB3" directly before "d" would be read as one longer escape.
    std::vector<std::string> shuffled, expected;
  } cases[] = {
      {"Messier numbers", -2, "count\r\n", {"M 101", "M 2", "M 1", "M 11", "M 102", "M 20"},
       {"M 1", "M 2", "M 11", "M 20", "M 101", "M 102"}},
      {"catalogue numbers after letters", -2, "count\r\n", {"NGC 7000", "IC 5070", "IC 434", "NGC 224", "ngc 1976"},
       {"IC 434", "IC 5070", "NGC 224", "ngc 1976", "NGC 7000"}},
      {"accented UTF-8 place names", 1, "count\n",
       {"Z\xC3\xBCrich", "\xC3\x81vila", "Zaragoza", "\xC3\x85lesund", "Berlin", "\xC5\x81\xC3\xB3" "d\xC5\xBA", "Lyon"},
       {"\xC3\x85lesund", "\xC3\x81vila", "Berlin", "\xC5\x81\xC3\xB3" "d\xC5\xBA", "Lyon", "Zaragoza", "Z\xC3\xBCrich"}},
      {"code page 437 names", -2, "count\r\n", {"Z\x81rich", "\x8Eland", "Zaandam", "Bern"},
       {"\x8Eland", "Bern", "Zaandam", "Z\x81rich"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The mode also settles the line form: mode 1 gets place lines ending in LF, mode -2 chart
    // lines ending in CR LF.
    const auto line = [&](const std::string& name) { return c.mode == 1 ? place_line(name.c_str()) : chart_line(name.c_str()); };
    std::string text = c.head, expected = c.head;
    for (const std::string& name : c.shuffled) text += line(name);
    for (const std::string& name : c.expected) expected += line(name);
    dir.write("remarks.txt", text);
    ASSERT_EQ(sort_remarks_listing(c.mode), 0);
    EXPECT_EQ(testing_support::read_file(dir.file("remarks.txt")), expected);
  }
}

// The object listing by magnitude: brightest first by the number in the
// magnitude column (not by its text), objects without a magnitude last in
// their order, under a heading that turns the information window's fixed
// font on and names the columns where they stand.
TEST(SortRemarksListing, TheListByMagnitudeIsSortedByTheNumberUnderItsHeading) {
  const testing_support::TempDir dir;
  const testing_support::ScopedCurrentDir here(dir.path());
  // Builds a line from padded columns with one blank between them, so a magnitude starts at the
  // name width plus twice the position width plus 3. Without a magnitude the line ends after the
  // second position, with no extra blank.
  auto line = [](const std::string& name, const std::string& magnitude) {
    char text[128];
    std::snprintf(text, sizeof text, "%-*s %-*s %-*s%s%s\r\n", LISTING_NAME_WIDTH, name.c_str(), LISTING_POSITION_WIDTH,
                  "5h35m16.29s", LISTING_POSITION_WIDTH, "S 5 23' 24.5\"", magnitude.empty() ? "" : " ", magnitude.c_str());
    return std::string(text);
  };
  // The two objects without a magnitude, Cr 399 and NGC 2, stand apart among the others, so the
  // result shows both that they move to the end and that they keep their order.
  const std::string listing = line("NGC 1", "10.0") + line("Cr 399", "") + line("M 42", " 3.0") + line("M 1", " 9.6") +
                              line("NGC 2", "") + line("M 2", " 9.5");
  dir.write("remarks.txt", listing);
  // The listing goes in without a heading; mode -1 adds it, whereas modes 1 and -2 keep a first
  // line that is already there.
  ASSERT_EQ(sort_remarks_listing(-1), 0);
  const std::string sorted = testing_support::read_file(dir.file("remarks.txt"));
  const std::string heading = sorted.substr(0, sorted.find("\r\n"));
  EXPECT_EQ(heading.rfind("!Object", 0), 0u);
  EXPECT_EQ(heading.find("R.A."), size_t(LISTING_NAME_WIDTH + 1));
  EXPECT_EQ(heading.find("Dec."), size_t(LISTING_NAME_WIDTH + LISTING_POSITION_WIDTH + 2));
  EXPECT_EQ(heading.find("Mag."), LISTING_MAGNITUDE_COLUMN);
  // The 2 skips the CR LF of the heading. Comparing the whole remainder also shows that no line
  // was lost or altered.
  EXPECT_EQ(sorted.substr(heading.size() + 2), line("M 42", " 3.0") + line("M 2", " 9.5") + line("M 1", " 9.6") +
                                                   line("NGC 1", "10.0") + line("Cr 399", "") + line("NGC 2", ""));
}

// The link has to stay the first member: the sort hands out ListNode pointers, and the casts back
// to Node rely on both having the same address. order holds the position before sorting.
struct Node {
  ListNode link;
  int key;
  int order;
};
// Subtraction is enough for the keys used here, 0 to 3; keys far apart could overflow an int.
int by_key(const ListNode* a, const ListNode* b) {
  return reinterpret_cast<const Node*>(a)->key - reinterpret_cast<const Node*>(b)->key;
}

// Keys 3, 1, 3, 0, 1 have to come out as 0, 1, 1, 3, 3. Equal keys keep their first order, so the
// two ones appear as 1, 4 and the two threes as 0, 2. An empty list is returned as null.
TEST(SortList, MergeSortIsStable) {
  EXPECT_EQ(sort_list(nullptr, by_key), nullptr);
  Node nodes[5] = {{{}, 3, 0}, {{}, 1, 1}, {{}, 3, 2}, {{}, 0, 3}, {{}, 1, 4}};
  for (int k = 0; k < 4; ++k) nodes[k].link.next = &nodes[k + 1].link;
  nodes[4].link.next = nullptr;
  std::vector<int> order;
  for (ListNode* p = sort_list(&nodes[0].link, by_key); p; p = p->next)
    order.push_back(reinterpret_cast<Node*>(p)->order);
  EXPECT_EQ(order, (std::vector<int>{3, 1, 4, 0, 2}));
}

}  // namespace
