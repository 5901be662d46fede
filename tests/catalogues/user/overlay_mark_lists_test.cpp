// The overlay and mark lists: adding, editing and removing records, each
// change written whole through a temporary file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogues/user/overlay_mark_lists.h"
#include "catalogues/user/pick_lists.h"
#include "engine/text/language_texts.h"
#include "tests/engine/chart_fixture.h"

namespace {

constexpr size_t kRecord = 60;  // with CR LF

// Columns from 0: the file name in 0 to 11, the '*' mark in 13, the display name from 15 and the
// tail from 45. Each resize cuts as well as pads, so a name keeps at most 30 characters and cannot
// push the tail out of its place.
std::string record(const std::string& file, const std::string& name, const std::string& tail = "") {
  std::string r = file;
  r.resize(12, ' ');
  r += " * " + name;
  r.resize(45, ' ');
  r += tail;
  r.resize(kRecord - 2, ' ');
  return r + "\r\n";
}

// The count is padded to a full record, so the list can be addressed in equal steps: 6 gives
// "0006" followed by 54 blanks and the line end.
std::string count_line(int n) {
  char c[8];
  std::snprintf(c, sizeof c, "%04d", n);
  std::string l = c;
  l.resize(kRecord - 2, ' ');
  return l + "\r\n";
}

class ListFileTest : public ChartTest {
 protected:
  // The first four records are the fixed ones, which keep their places; Bravo and Delta are the
  // entries a user may add to, sort or remove. In the Milky Way tail, " 90" fills columns 45 to 47
  // and ".50" columns 49 to 51.
  void write_overlays() {
    work_.write("overlays.nam",
                count_line(6) + record("constlab", "Labels", "180 0.0") + record("constbnd", "Boundaries", "180 0.0") +
                    record("constlin", "Lines", "180 0.0") + record("milkyway", "Milky Way", " 90 .50") +
                    record("b.uov", "Bravo", "180 0.0") + record("d.uov", "Delta", "180 0.0"));
  }
  // Column 51 carries a '!' in every mark record. Of the three files named, only orion___.mar is
  // really created, so a new mark with a similar name has an existing file to avoid.
  void write_marks() {
    std::string mark = record("startup.mar", "Start");
    mark[51] = '!';
    std::string second = record("last.mar", "Last chart");
    second[51] = '!';
    std::string named = record("orion___.mar", "Orion");
    named[51] = '!';
    work_.write("marks.nam", count_line(3) + mark + second + named);
    work_.write("orion___.mar", "mark");
  }
  // The files of the working folder: no temporary file may stay.
  std::vector<std::string> files() const {
    // The directory iterator gives no fixed order, so the names are sorted before they are
    // compared.
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(work_.path())) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // The index counts the count line too: entry n of the list functions, which count from 0, is
  // line n + 1 here.
  std::string line(const std::string& list, int i) const { return work_.read(list).substr(kRecord * i, kRecord); }
};

TEST_F(ListFileTest, AddingAnOverlayKeepsTheFixedRecordsAndSortsTheRest) {
  write_overlays();
  char entry[32] = "user0000.uov";
  ASSERT_EQ(add_list_entry(entry, sizeof entry, "overlays.nam", "Charlie"), 0);
  EXPECT_STREQ(entry, "Charlie_.uov");
  const std::string text = work_.read("overlays.nam");
  // One count line and seven records, 480 bytes.
  ASSERT_EQ(text.size(), kRecord * 8);
  EXPECT_EQ(text.substr(0, 4), "0007");
  EXPECT_EQ(line("overlays.nam", 4).substr(15, 9), "Milky Way");  // fixed, though it sorts later
  EXPECT_EQ(line("overlays.nam", 5).substr(15, 5), "Bravo");
  EXPECT_EQ(line("overlays.nam", 6), record("Charlie_.uov", "Charlie", "180 0.0"));
  EXPECT_EQ(line("overlays.nam", 7).substr(15, 5), "Delta");
  // A display name longer than its column is cut there.
  char long_entry[32] = "user0000.uov";
  ASSERT_EQ(
      add_list_entry(long_entry, sizeof long_entry, "overlays.nam", "An overlay with a very long display name indeed"),
      0);
  // The name sorts before Bravo and so takes the first place after the fixed records. Its first 30
  // characters, up to "di", fill columns 15 to 44, and the "180" of column 45 follows without a
  // gap.
  EXPECT_EQ(line("overlays.nam", 5).substr(15, 33), "An overlay with a very long di180");
  EXPECT_EQ(files(), (std::vector<std::string>{"overlays.nam"}));
}

TEST_F(ListFileTest, AddingAMarkWhoseNameExistsGivesItsFile) {
  write_marks();
  const std::string before = work_.read("marks.nam");
  char entry[32] = "mark0000.mar";
  // "orion" matches the listed "Orion" without regard to case. The call succeeds, replaces the
  // proposed file name by the listed one and leaves the list as it was.
  ASSERT_EQ(add_list_entry(entry, sizeof entry, "marks.nam", "orion"), 0);
  EXPECT_STREQ(entry, "orion___.mar");
  EXPECT_EQ(work_.read("marks.nam"), before);
  // A new one: the file name is made unique against the existing file.
  std::strcpy(entry, "mark0000.mar");
  ASSERT_EQ(add_list_entry(entry, sizeof entry, "marks.nam", "Orion belt"), 0);
  EXPECT_EQ(work_.read("marks.nam").substr(0, 4), "0004");
  EXPECT_NE(std::string(entry), "orion___.mar");
  EXPECT_EQ(line("marks.nam", 4)[51], '!');
  char missing[32] = "mark0000.mar";
  EXPECT_EQ(add_list_entry(missing, sizeof missing, "nosuch.nam", "x"), -1);
}

TEST_F(ListFileTest, EditingFieldsOfAnOverlayRecord) {
  write_overlays();
  struct Case {
    int column;
    const char* typed;
    const char* written;
  };
  // All cases edit entry 4, Bravo, one after the other in the same file. Minutes and seconds
  // become degrees: 30' is 0.5, written ".50", and 36" is 0.01, written ".01". A short number is
  // set to the right of its three columns, so "10" becomes " 10".
  const Case cases[] = {
      {45, "2.5", "2.5"}, {45, "30'", ".50"}, {45, "120", "120"}, {49, "36\"", ".01"}, {49, "10", " 10"}};
  for (const Case& c : cases) {
    char text[80];
    std::strcpy(text, c.typed);
    ASSERT_EQ(edit_overlay_list_field(text, 4, c.column), 0) << c.typed;
    EXPECT_EQ(line("overlays.nam", 5).substr(size_t(c.column), 3), c.written) << c.typed;
  }
  const std::string before = work_.read("overlays.nam");
  char text[80] = "";
  // Column 13 is a switch: the first call blanks the '*' and the second puts it back, after which
  // the whole file must equal the copy taken before.
  ASSERT_EQ(edit_overlay_list_field(text, 4, 13), 0);
  EXPECT_EQ(line("overlays.nam", 5)[13], ' ');
  ASSERT_EQ(edit_overlay_list_field(text, 4, 13), 0);
  EXPECT_EQ(work_.read("overlays.nam"), before);
  // Column 0 changes nothing but copies the record into the text buffer; entry -1 gives the count
  // line in the same way.
  ASSERT_EQ(edit_overlay_list_field(text, 0, 0), 0);
  EXPECT_EQ(std::string(text).substr(0, 8), "constlab");
  ASSERT_EQ(edit_overlay_list_field(text, -1, 0), 0);
  EXPECT_EQ(std::string(text).substr(0, 4), "0006");
  // With six records, entries run from -1 to 5, and both neighbours of that range give -3. A
  // column that is no field gives -1, and a list that cannot be opened gives -2.
  EXPECT_EQ(edit_overlay_list_field(text, -2, 0), -3);
  EXPECT_EQ(edit_overlay_list_field(text, 6, 0), -3);
  EXPECT_EQ(edit_overlay_list_field(text, 0, 20), -1);
  std::filesystem::remove(work_.file("overlays.nam"));
  EXPECT_EQ(edit_overlay_list_field(text, 0, 0), -2);
}

TEST_F(ListFileTest, RemovingAnEntryDeletesOnlyABareFileOfTheWorkingFolder) {
  write_overlays();
  work_.write("b.uov", "overlay");
  work_.write("d.uov", "overlay");
  // The fixed records are not entries.
  EXPECT_EQ(remove_list_entry("overlays.nam", 3), -1);
  EXPECT_EQ(remove_list_entry("overlays.nam", 6), -1);
  // The last record is copied onto itself and the count lowered.
  ASSERT_EQ(remove_list_entry("overlays.nam", 5), 0);
  EXPECT_EQ(work_.read("overlays.nam").substr(0, 4), "0005");
  EXPECT_FALSE(std::filesystem::exists(work_.file("d.uov")));
  EXPECT_TRUE(std::filesystem::exists(work_.file("b.uov")));
  ASSERT_EQ(remove_list_entry("overlays.nam", 4), 0);
  EXPECT_FALSE(std::filesystem::exists(work_.file("b.uov")));
  EXPECT_EQ(work_.read("overlays.nam").substr(0, 4), "0004");

  // A record that names a path outside the folder removes the record only.
  work_.make_folder("keep");
  work_.write("keep/x.uov", "outside");
  // Four records fill the fixed places, so the fifth, entry 4, is the first that may be removed.
  work_.write("overlays.nam", count_line(5) + record("a", "A") + record("b", "B") + record("c", "C") +
                                  record("d", "D") + record("keep/x.uov", "Outside"));
  ASSERT_EQ(remove_list_entry("overlays.nam", 4), 0);
  EXPECT_TRUE(std::filesystem::exists(work_.file("keep/x.uov")));
  EXPECT_EQ(remove_list_entry("nosuch.nam", 4), -1);
}

TEST_F(ListFileTest, PickListOfTheOverlaysAndMarks) {
  write_overlays();
  ASSERT_EQ(make_pick_list_file(1), 0);
  const std::string z = work_.read("z.nam");
  // Six overlays less the four fixed ones leave two, and a blank line ahead of them makes three.
  EXPECT_EQ(z.substr(0, 5), "0003 ");
  const size_t first = z.find('\n') + 1;
  const size_t second = z.find('\n', first) + 1;
  EXPECT_EQ(z.substr(first, 15), std::string(15, ' '));
  EXPECT_EQ(z.substr(second, 8), "b.uov   ");
  write_marks();
  ASSERT_EQ(make_pick_list_file(0), 0);
  EXPECT_EQ(work_.read("z.nam").substr(0, 5), "0001 ");
  get_text_ptr(-1);
}

TEST_F(ListFileTest, ChunkedWritesGiveWholeItems) {
  std::FILE* f = std::fopen(work_.file("block.bin").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::vector<char> data(40000, 'x');
  // The result counts items, not bytes, as fwrite does: 5000 items of 8 bytes are 40000 bytes. An
  // item size of 0 gives 0 and adds nothing to the file.
  EXPECT_EQ(write_file_block(data.data(), 8, 5000, f), 5000u);
  EXPECT_EQ(write_file_block(data.data(), 0, 5000, f), 0u);
  std::fclose(f);
  EXPECT_EQ(work_.read("block.bin").size(), 40000u);
}

}  // namespace
