// The event tables: their pick list and their copy into the remarks file.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/files/data_files.h"
#include "engine/text/language_texts.h"
#include "solar/events/event_tables.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs the event table code against a temporary tree, with a data folder searched through the data
// directory list and a work folder made current. Each test writes an index and tables there, then
// compares the return value and the file that the call leaves in the work folder: z.nam after
// listing, remarks.txt after copying. The language letter and the directory list are global, so
// they are set before each test and put back after it.
class EventTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_.make_folder("work");
    root_.write("data/text/strings.dat", testing_support::read_file(std::string(ZORVA_SOURCE_DIR) +
                                                                    "/data/text/strings.dat"));
    cwd_ = std::make_unique<testing_support::ScopedCurrentDir>(root_.file("work"));
    set_data_dir_list(root_.file("data"));
    language_letter = 'e';
  }
  void TearDown() override {
    language_letter = 'e';
    get_text_ptr(-1);
    set_data_dir_list("");
    cwd_.reset();
  }
  std::string pick_list() const { return root_.read("work/z.nam"); }

  testing_support::TempDir root_;
  // A pointer, because the folder it enters exists only once SetUp has made it. Declared after
  // root_, it is also destroyed before the tree it points into.
  std::unique_ptr<testing_support::ScopedCurrentDir> cwd_;
};

TEST_F(EventTableTest, ThePickListHoldsEachTableOnceSortedByTitle) {
  // Of the five names indexed, "missing" has no file and "french" has no title in the user's
  // language, so neither is counted. The index has CR LF line ends here and bare LF in the next
  // test; both must be read.
  root_.write("data/event/events.dat", "moon\r\njupiter\r\nmissing\r\nfrench\r\nlongername\r\n");
  // A path of 20 characters keeps a blank before its title.
  root_.write("data/event/longername.etb", ";e Zodiacal light\n");
  // The title is on the second line, so an ordinary comment before it must not end the search.
  root_.write("data/event/moon.etb", "; made by a tool\n;e Moon phases 2026-2030\nFull Moon ...\n");
  root_.write("data/event/jupiter.etb", ";e Jupiter's satellites\n");
  root_.write("data/event/french.etb", ";f Seulement en francais\n");
  // The working folder's copy wins over the data folder's, with its bare name.
  root_.write("work/jupiter.etb", ";e jupiter, my own copy\n");
  // A title longer than a read line keeps its line end.
  root_.write("work/extra.etb", ";e Extra " + std::string(100, 'x') + "\r\nline\r\n");

  EXPECT_EQ(list_event_tables(), 4);
  // Titles sort without regard to case: by character code "jupiter" would come after "Zodiacal".
  // Names are padded to 20 columns. The long title is cut at 79 characters of its line: 9 for ";e
  // Extra " and 70 of the 100 x's.
  const std::string expected = "0004\n"
                               "extra.etb           Extra " + std::string(70, 'x') + "\n"
                               "jupiter.etb         jupiter, my own copy\n"
                               "event\\moon.etb      Moon phases 2026-2030\n"
                               "event\\longername.etb Zodiacal light\n";
  EXPECT_EQ(pick_list(), expected);
}

TEST_F(EventTableTest, TablesOfTheUsersLanguageComeFirst) {
  root_.write("data/event/events.dat", "moon\njupiter\nfrench\n");
  root_.write("data/event/moon.gtb", ";g Mondphasen\n");
  // Moon has a table in both languages and must appear once, as the German one; jupiter has only
  // the English one and falls back to it.
  root_.write("data/event/moon.etb", ";e Moon phases\n");
  root_.write("data/event/jupiter.etb", ";e Jupiter's satellites\n");
  root_.write("data/event/french.etb", ";f Seulement en francais\n");
  language_letter = 'g';
  EXPECT_EQ(list_event_tables(), 2);
  EXPECT_EQ(pick_list(), "0002\nevent\\jupiter.etb   Jupiter's satellites\nevent\\moon.gtb      Mondphasen\n");
}

TEST_F(EventTableTest, NoIndexListsTheWorkingFolderOnly) {
  EXPECT_EQ(list_event_tables(), 0);
  // An empty list is still written, as a bare count of four digits.
  EXPECT_EQ(pick_list(), "0000\n");
  root_.write("work/own.etb", ";e Own table\n");
  EXPECT_EQ(list_event_tables(), 1);
  EXPECT_EQ(pick_list(), "0001\nown.etb             Own table\n");
}

TEST_F(EventTableTest, CopyingLeavesOutCommentsAndMarks) {
  const std::string long_line(400, 'a');
  // Longer than a short read buffer, so the tail of a comment must be dropped with its start, and
  // the long text line must come out unbroken.
  const std::string long_comment = ";" + std::string(400, 'c');
  root_.write("data/event/moon.etb", ";e Moon phases\n 1 Jan  New Moon ^//j2451545^\n" + long_comment + "\n" +
                                         long_line + "\n;note\nlast\n");
  root_.write("work/remarks.txt", "old text");
  EXPECT_EQ(copy_event_table("event\\moon.etb"), 0);
  // Only the ^ marks go; the text between them stays.
  EXPECT_EQ(root_.read("work/remarks.txt"), " 1 Jan  New Moon //j2451545\n" + long_line + "\nlast\n");

  EXPECT_EQ(copy_event_table("event\\none.etb"), -1);
  // A failed copy still empties the remarks, so the text of the previous table does not linger.
  EXPECT_EQ(root_.read("work/remarks.txt"), "");
}

TEST_F(EventTableTest, TheShippedTablesAreListedAndShown) {
  set_data_dir_list(ZORVA_SAMPLE_DATA_DIR);
  ASSERT_EQ(list_event_tables(), 3);
  EXPECT_EQ(pick_list(),
            "0003\n"
            "event\\jup2026.etb   Jupiter's Galilean satellites 2026\n"
            "event\\jup2027.etb   Jupiter's Galilean satellites 2027\n"
            "event\\moon.etb      Phases of the Moon 2025-2030\n");
  ASSERT_EQ(copy_event_table("event\\moon.etb"), 0);
  // Read before the next copy, which overwrites the same file.
  const std::string phases = root_.read("work/remarks.txt");
  EXPECT_EQ(phases.find(';'), std::string::npos);
  // The published phases of 2025 January (UT).
  for (const char* line : {" 6 Jan 2025 23:56  First Quarter\n", "13 Jan 2025 22:27  Full Moon\n",
                           "21 Jan 2025 20:31  Last Quarter\n", "29 Jan 2025 12:36  New Moon\n"})
    EXPECT_NE(phases.find(line), std::string::npos) << line;
  ASSERT_EQ(copy_event_table("event\\jup2026.etb"), 0);
  const std::string jupiter = root_.read("work/remarks.txt");
  // Io goes round in 1.769 days, Ganymede in 7.155: every revolution brings
  // a transit.
  auto count = [&](const std::string& what) {
    size_t n = 0;
    for (size_t at = jupiter.find(what); at != std::string::npos; at = jupiter.find(what, at + 1)) ++n;
    return n;
  };
  // 365.25 / 1.769 is about 206.5, so 206 or 207 transits pass; for Ganymede 51.05 admits 51 or
  // 52.
  EXPECT_NEAR(static_cast<double>(count("Io        Transit begins")), 365.25 / 1.769, 1.0);
  EXPECT_NEAR(static_cast<double>(count("Ganymede  Transit begins")), 365.25 / 7.155, 1.0);
  EXPECT_EQ(count("Transit begins"), count("Transit ends"));
}

}  // namespace
