#include "engine/grids/landscape.h"
#include "engine/services/ui_services.h"
#include "engine/files/data_files.h"
#include "engine/pipeline/layer_driver.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/chart/chart.h"
#include "engine/runtime/heap.h"
#include "platform/files/working_folder.h"
#include "tests/engine/engine_files.h"

namespace {

class DataFileTest : public EngineFilesTest {};

std::string read_all(std::FILE* file) {
  std::string text;
  if (!file) return "<null>";
  char piece[4096];
  size_t got;
  while ((got = std::fread(piece, 1, sizeof piece, file)) > 0) text.append(piece, got);
  std::fclose(file);
  return text;
}

TEST_F(DataFileTest, DataFolderEntries) {
  set_data_dir_list("D:\\;@;folder;;last\\");
  struct Case {
    int n;
    int result;
    const char* entry;
  } cases[] = {{0, 0, "D:\\"},   {1, 0, ""},  {2, 0, "folder\\"}, {3, 0, "\\"},
               {4, 0, "last\\"}, {5, -1, ""}, {-1, -1, ""}};
  for (const Case& c : cases) {
    std::string out = "untouched";
    EXPECT_EQ(get_data_dir(out, c.n), c.result) << c.n;
    if (c.result == 0) {
      EXPECT_EQ(out, c.entry) << c.n;
    }
  }
  // An empty list is the program's own data tree.
  set_data_dir_list("");
  std::string out;
  EXPECT_EQ(get_data_dir(out, 0), 0);
  EXPECT_EQ(out, platform::default_data_folder() + "/");
  EXPECT_EQ(get_data_dir(out, 1), -1);
  // The list holds at most 139 characters.
  set_data_dir_list(std::string(200, 'x'));
  EXPECT_EQ(std::strlen(DATA_DIR_LIST), 139u);
}

TEST_F(DataFileTest, SearchOrderOfDataFiles) {
  root_.make_folder("data2");
  set_data_dir_list(data_path() + ";" + root_.file("data2"));
  root_.write("data2/sub/File.dat", "second data folder");
  EXPECT_EQ(read_all(open_data_file("sub\\file.dat", "rb")), "second data folder");
  write_data("sub/file.dat", "first data folder");
  EXPECT_EQ(read_all(open_data_file("sub\\file.dat", "rb")), "first data folder");
  write_work("sub/file.dat", "path in working folder");
  EXPECT_EQ(read_all(open_data_file("sub\\file.dat", "rb")), "path in working folder");
  write_work("file.dat", "bare name in working folder");
  EXPECT_EQ(read_all(open_data_file("sub\\file.dat", "rb")), "bare name in working folder");
  // "c": the data folders only, read as "rb".
  EXPECT_EQ(read_all(open_data_file("sub\\file.dat", "cb")), "first data folder");
  EXPECT_EQ(open_data_file("sub\\none.dat", "rb"), nullptr);
}

TEST_F(DataFileTest, WorkingFolderCopy) {
  write_data("text/list.dat", "shipped");
  EXPECT_EQ(read_all(open_local_copy("text\\list.dat", "rb")), "shipped");
  EXPECT_EQ(read_work("list.dat"), "shipped");
  // The copy stays and is used from then on.
  write_data("text/list.dat", "changed");
  EXPECT_EQ(read_all(open_local_copy("text\\list.dat", "rb")), "shipped");
  // A path without a folder is opened as it is: no copy is made.
  write_data("plain.dat", "data");
  EXPECT_EQ(open_local_copy("plain.dat", "rb"), nullptr);
  // "!": the working-folder name is the path from its fourth character.
  write_data("!1/odd.dat", "bang");
  EXPECT_EQ(read_all(open_local_copy("!1\\odd.dat", "rb")), "bang");
  EXPECT_EQ(read_work("odd.dat"), "bang");
  EXPECT_EQ(open_local_copy("text\\missing.dat", "rb"), nullptr);
  EXPECT_FALSE(std::filesystem::exists(work_path("missing.dat")));
}

TEST_F(DataFileTest, AWorkingFolderThatTakesNoCopyReadsTheDataFolders) {
  write_data("text/list.dat", "shipped");
  write_data("!1/odd.dat", "bang");
  // A working folder gone from under the program: no one, root neither,
  // can make a file in it.
  std::filesystem::remove(work_path());
  EXPECT_EQ(read_all(open_local_copy("text\\list.dat", "rb")), "shipped");
  EXPECT_EQ(read_all(open_local_copy("!1\\odd.dat", "rb")), "bang");
  EXPECT_EQ(open_local_copy("text\\missing.dat", "rb"), nullptr);
  // A file opened for writing is never opened in the data folders.
  for (const char* mode : {"wb", "ab", "r+b"}) EXPECT_EQ(open_local_copy("text\\list.dat", mode), nullptr) << mode;
  std::filesystem::create_directories(work_path());
  std::filesystem::current_path(work_path());
  EXPECT_EQ(testing_support::read_file(data_path("text/list.dat")), "shipped") << "the data folders are never written";
}

TEST_F(DataFileTest, CopyFileResults) {
  std::string big;
  for (int i = 0; i < 20000; ++i) big += static_cast<char>('a' + i % 26);
  write_work("source.dat", big);
  EXPECT_EQ(copy_file("target.dat", "missing.dat"), -1);
  EXPECT_EQ(copy_file("no_folder\\target.dat", "source.dat"), -2);
  EXPECT_EQ(copy_file("target.dat", "source.dat"), 0);
  EXPECT_EQ(read_work("target.dat"), big);
  // The buffer halves until an allocation succeeds.
  set_heap_fault_injector([](uint32_t size) { return size > 1024; });
  EXPECT_EQ(copy_file("small.dat", "source.dat"), 0);
  set_heap_fault_injector(nullptr);
  EXPECT_EQ(read_work("small.dat"), big);
  // With no memory at all nothing is written and the old file stays.
  set_heap_fault_injector([](uint32_t) { return true; });
  EXPECT_EQ(copy_file("small.dat", "missing.dat"), -1);
  write_work("other.dat", "other");
  EXPECT_EQ(copy_file("small.dat", "other.dat"), -2);
  set_heap_fault_injector(nullptr);
  EXPECT_EQ(read_work("small.dat"), big);
}

TEST_F(DataFileTest, CacheSizeLimitAtItsBoundary) {
  write_data("big/below.dat", std::string(CACHE_SIZE_LIMIT - 1, 'b'));
  write_data("big/at.dat", std::string(CACHE_SIZE_LIMIT, 'a'));
  std::FILE* below = open_cached("big\\below.dat", "rb");
  ASSERT_NE(below, nullptr);
  std::fclose(below);
  EXPECT_EQ(std::filesystem::file_size(work_path("cache/below.dat")), static_cast<uintmax_t>(CACHE_SIZE_LIMIT - 1));
  std::FILE* at = open_cached("big\\at.dat", "rb");
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(std::ftell(at), 0);
  std::fclose(at);
  EXPECT_FALSE(std::filesystem::exists(work_path("cache/at.dat")));
  // The cached copy is used before the data folder.
  write_work("cache/below.dat", "cached");
  EXPECT_EQ(read_all(open_cached("big\\below.dat", "rb")), "cached");
  clear_cache();
  EXPECT_FALSE(std::filesystem::exists(work_path("cache")));
  EXPECT_EQ(open_cached("big\\none.dat", "rb"), nullptr);
}

TEST_F(DataFileTest, CacheFallsBackToTheDataFileWhenNoCopyCanBeMade) {
  write_data("small.dat", "small");
  write_work("cache", "a file where the folder should be");
  EXPECT_EQ(read_all(open_cached("small.dat", "rb")), "small");
}

TEST_F(DataFileTest, EphemerisFilesAreLookedForInTheDataFoldersOnly) {
  EXPECT_EQ(find_ephemeris_files(), 0);
  write_work("asteroid/cometg.dat", "x");
  write_work("cometg.dat", "x");
  EXPECT_EQ(find_ephemeris_files(), 0);
  write_data("jpl_eph/sub_de.406", "x");
  EXPECT_EQ(find_ephemeris_files(), 2);
  write_data("asteroid/cometg.dat", "x");
  EXPECT_EQ(find_ephemeris_files(), 3);
}

TEST_F(DataFileTest, TrimmingLines) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"abc  \r\n", "abc"}, {"  lead", "  lead"}, {"\t\x01 ", ""}, {"", ""}, {"a\xe9 ", "a\xe9"}};
  for (const Case& c : cases) {
    char buffer[32];
    std::strcpy(buffer, c.in);
    EXPECT_EQ(trim_right(buffer), static_cast<int>(std::strlen(c.out)));
    EXPECT_STREQ(buffer, c.out);
  }
  write_work("lines.txt", "one  \r\ntwo\n");
  std::FILE* file = std::fopen("lines.txt", "rb");
  char buffer[16];
  EXPECT_STREQ(read_trimmed_line(buffer, sizeof buffer, file), "one");
  EXPECT_STREQ(read_trimmed_line(buffer, sizeof buffer, file), "two");
  std::strcpy(buffer, "stale");
  EXPECT_EQ(read_trimmed_line(buffer, sizeof buffer, file), nullptr);
  EXPECT_STREQ(buffer, "");
  std::fclose(file);
}

// Lines of any length against caps below, at and above it (lines longer
// than the reader's block of 256 bytes above all): the bytes kept, NUL and
// CR among them, the rest of a long line consumed, and a last line without
// its LF.
TEST_F(DataFileTest, CappedLines) {
  const std::string long_line = std::string(300, 'a') + std::string("\0", 1) + std::string(299, 'b');
  struct Line {
    std::string text;
    bool too_long;
  };
  struct Case {
    std::string in;
    size_t limit;
    std::vector<Line> lines;
  } cases[] = {
      {"", 10, {}},
      {"\n\n", 10, {{"", false}, {"", false}}},
      {"one\r\ntwo", 10, {{"one\r", false}, {"two", false}}},
      {"abcdef\nxy\n", 3, {{"abc", true}, {"xy", false}}},
      {"abc\n", 3, {{"abc", false}}},
      {long_line + "\nnext\n", 4096, {{long_line, false}, {"next", false}}},
      {long_line + "\nnext\n", 600, {{long_line, false}, {"next", false}}},
      {long_line + "\nnext\n", 599, {{long_line.substr(0, 599), true}, {"next", false}}},
      {long_line + "\nnext", 256, {{long_line.substr(0, 256), true}, {"next", false}}},
      {long_line + "\nnext", 257, {{long_line.substr(0, 257), true}, {"next", false}}},
      {std::string(512, 'z') + "\n", 512, {{std::string(512, 'z'), false}}},
  };
  for (const Case& c : cases) {
    std::string bytes = c.in;
    std::FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    if (bytes.empty()) file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::string line = "stale";
    bool too_long = true;
    for (const Line& expected : c.lines) {
      ASSERT_TRUE(read_line_capped(file, line, c.limit, &too_long)) << c.limit;
      EXPECT_EQ(line, expected.text) << c.limit << " " << line.size();
      EXPECT_EQ(too_long, expected.too_long) << c.limit << " " << line.size();
    }
    EXPECT_FALSE(read_line_capped(file, line, c.limit, &too_long)) << c.limit;
    EXPECT_EQ(line, "");
    EXPECT_FALSE(too_long);
    std::fclose(file);
  }
}

TEST_F(DataFileTest, WholeFiles) {
  write_work("empty.dat", "");
  uint32_t size = 99;
  char* block = load_whole_file("empty.dat", &size);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(block[0], '\0');
  MEM_FREE(block);
  write_data("text/some.dat", std::string("a\0b", 3));
  block = load_whole_file("text\\some.dat", &size);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(std::string(block, 4), std::string("a\0b\0", 4));
  MEM_FREE(block);
  size = 99;
  EXPECT_EQ(load_whole_file("text\\none.dat", &size), nullptr);
  EXPECT_EQ(size, 0u);
}

// ---------------------------------------------------------------- list indexes

std::string record(const std::string& file, const std::string& shown, bool overlay = false) {
  std::string r(52, ' ');
  r.replace(0, file.size(), file);
  r[13] = '*';
  r.replace(15, shown.size(), shown);
  if (overlay) r.replace(45, 7, "180 0.0");
  else r[51] = '!';
  return r + "\n";
}

std::string count_line(int count) {
  char text[8];
  std::snprintf(text, sizeof text, "%04d", count);
  std::string line(52, ' ');
  line.replace(0, 4, text);
  line[51] = '!';
  return line + "\n";
}

std::string new_record(const std::string& file, const std::string& shown, bool overlay = false) {
  std::string r = record(file, shown, overlay);
  r[13] = ' ';
  if (overlay) r.replace(45, 7, "180 0.0");
  return r;
}

TEST_F(DataFileTest, MarkListFollowsTheWorkingFolder) {
  write_work("startup.mar", "1  ra       10.0\n");
  write_work("deleted.mar", "");
  write_work("zeta.mar", "999 name    Zeta field   \r\n1  ra 0\n");
  write_work("alpha.mar", "999 name    " + std::string(45, 'L') + "\n");
  write_work("Listed.MAR", "1 ra 0\n");
  write_work("readme.txt", "not a mark file");
  write_work("marks.nam", count_line(3) + record("startup.mar", "Start") + record("deleted.mar", "Old") +
                              record("listed.mar", "Middle"));
  std::filesystem::remove(work_path("deleted.mar"));
  ASSERT_EQ(update_list_index(LIST_INDEX_MARKS), 0);
  // The record of the deleted file goes; "Listed.MAR" is listed already; the
  // new files are added; all after the first two records are sorted.
  EXPECT_EQ(read_work("marks.nam"), count_line(4) + record("startup.mar", "Start") + record("listed.mar", "Middle") +
                                        new_record("alpha.mar", std::string(36, 'L')) +
                                        new_record("zeta.mar", "Zeta field"));
  // Once in step, nothing changes.
  std::string before = read_work("marks.nam");
  ASSERT_EQ(update_list_index(LIST_INDEX_MARKS), 0);
  EXPECT_EQ(read_work("marks.nam"), before);
}

TEST_F(DataFileTest, MissingListIsAnEmptyOne) {
  ASSERT_EQ(update_list_index(LIST_INDEX_MARKS), 0);
  EXPECT_EQ(read_work("marks.nam"), count_line(0));
  write_work("b.mar", "no description\n");
  write_work("a name too long.mar", "");
  ASSERT_EQ(update_list_index(LIST_INDEX_MARKS), 0);
  EXPECT_EQ(read_work("marks.nam"), count_line(1) + new_record("b.mar", "b.mar"));
}

TEST_F(DataFileTest, OverlayListKeepsItsBuiltInRecords) {
  std::string built_in = record("const", "Constellations", true) + record("bound", "Boundaries", true) +
                         record("milky", "Milky Way", true) + record("eclip", "Ecliptic", true);
  write_work("overlays.nam", count_line(5) + built_in + record("gone.uov", "Gone", true));
  write_work("track.uov", "n My track\nmore\n");
  write_work("plain.uov", "x\n");
  ASSERT_EQ(update_list_index(LIST_INDEX_OVERLAYS), 0);
  EXPECT_EQ(read_work("overlays.nam"), count_line(6) + built_in + new_record("track.uov", "My track", true) +
                                           new_record("plain.uov", "plain.uov", true));
}

// A working folder without an overlay list starts from the data folders'
// list of the built-in overlays and keeps its own copy from then on.
TEST_F(DataFileTest, AMissingOverlayListStartsFromTheDataFolders) {
  const std::string built_in = record("constlin", "Lines", true) + record("constbnd", "Boundaries", true) +
                               record("constlab", "Names", true) + record("milkyway", "Milky Way", true);
  write_data("overlays.nam", count_line(4) + built_in);
  write_work("mine.uov", "n Mine\n");
  ASSERT_EQ(update_list_index(LIST_INDEX_OVERLAYS), 0);
  EXPECT_EQ(read_work("overlays.nam"), count_line(5) + built_in + new_record("mine.uov", "Mine", true));
  write_data("overlays.nam", count_line(0));
  std::filesystem::remove(work_path("mine.uov"));
  ASSERT_EQ(update_list_index(LIST_INDEX_OVERLAYS), 0);
  EXPECT_EQ(read_work("overlays.nam"), count_line(4) + built_in);
}

TEST_F(DataFileTest, DamagedListIsLeftAlone) {
  write_work("marks.nam", "0001 short\nrecord\n");
  write_work("x.mar", "");
  EXPECT_EQ(update_list_index(LIST_INDEX_MARKS), -1);
  EXPECT_EQ(read_work("marks.nam"), "0001 short\nrecord\n");
  // A list shorter than its count keeps the records it holds.
  write_work("marks.nam", count_line(3) + record("x.mar", "X"));
  EXPECT_EQ(update_list_index(LIST_INDEX_MARKS), 0);
  EXPECT_EQ(read_work("marks.nam"), count_line(1) + record("x.mar", "X"));
}

std::vector<std::string> list_messages;
void record_list_message(const char*, const char* text) { list_messages.emplace_back(text); }

// A hand edit that gives a line of the list another length (a longer
// description, a line taken out in part) is not cut into the records after
// it: the list is left byte for byte, and the user told once which line.
// A list or a horizon file of a gigabyte (sparse here) is refused at once,
// before any of it is read, and the user told which file and what it may
// hold; the other readers of the list refuse it too, without a second word.
TEST_F(DataFileTest, FilesOverTheirSizeLimitAreRefusedNamingTheFileAndTheLimit) {
  register_message_box(record_list_message);
  const auto refused = [](const char* name, long limit) {
    return "The file " + std::string(name) + " is not read: " + std::to_string(1L << 30) + " bytes are more than the " +
           std::to_string(limit) + " bytes this file may hold.";
  };
  write_work("overlays.nam", count_line(0));
  std::filesystem::resize_file(work_path("overlays.nam"), 1L << 30);
  forget_checked_working_copies();
  list_messages.clear();
  EXPECT_EQ(update_list_index(LIST_INDEX_OVERLAYS), -1);
  auto chart = std::make_unique<ChartInfo>();
  EXPECT_EQ(draw_listed_overlays(chart.get(), "overlays.nam"), 0);
  EXPECT_EQ(list_messages, std::vector<std::string>{refused("overlays.nam", LIST_FILE_SIZE_LIMIT)});
  EXPECT_EQ(std::filesystem::file_size(work_path("overlays.nam")), 1UL << 30) << "the list is left as it is";

  write_work("horizon.dat", "0 10\r\n");
  std::filesystem::resize_file(work_path("horizon.dat"), 1L << 30);
  forget_horizon_files();
  list_messages.clear();
  EXPECT_EQ(cached_horizon_files(3), nullptr);
  EXPECT_EQ(cached_horizon_files(3), nullptr);
  EXPECT_EQ(list_messages, std::vector<std::string>{refused("horizon.dat", HORIZON_FILE_SIZE_LIMIT)});
  // One within its limit is read.
  write_work("horizon.dat", "0 10\r\n");
  forget_horizon_files();
  EXPECT_NE(cached_horizon_files(3), nullptr);
  forget_horizon_files();
  register_message_box(nullptr);
}

TEST_F(DataFileTest, AListWithALineOfAnotherLengthIsLeftAsItIsWithAMessage) {
  const std::string built_in = record("const", "Constellations", true) + record("bound", "Boundaries", true) +
                               record("milky", "Milky Way", true) + record("eclip", "Ecliptic", true);
  std::string edited = record("mine.uov", "Mine", true);
  edited.insert(LIST_DISPLAY_COLUMN + 4, " and longer");
  const std::string list = count_line(6) + built_in + edited + record("track.uov", "Track", true);
  write_work("overlays.nam", list);
  write_work("mine.uov", "n Mine\n");
  write_work("track.uov", "n Track\n");
  register_message_box(record_list_message);
  list_messages.clear();
  EXPECT_EQ(update_list_index(LIST_INDEX_OVERLAYS), -1);
  EXPECT_EQ(update_list_index(LIST_INDEX_OVERLAYS), -1);
  register_message_box(nullptr);
  EXPECT_EQ(read_work("overlays.nam"), list);
  ASSERT_EQ(list_messages.size(), 1u);
  EXPECT_EQ(list_messages[0].find("The file overlays.nam is not read: line 6 "), 0u) << list_messages[0];
}

// A working copy with a folder in its place is not the program's to
// remove: the user is told once which copy, and the data folder's file is
// read for the rest of the run.
TEST_F(DataFileTest, AFolderInPlaceOfACopyIsNamedAndTheDataFolderReadInstead) {
  write_data("text/list.dat", "shipped");
  std::filesystem::create_directories(work_path("list.dat"));
  register_message_box(record_list_message);
  list_messages.clear();
  EXPECT_EQ(read_all(open_local_copy("text\\list.dat", "rb")), "shipped");
  EXPECT_EQ(read_all(open_local_copy("text\\list.dat", "rb")), "shipped");
  register_message_box(nullptr);
  ASSERT_EQ(list_messages.size(), 1u);
  EXPECT_EQ(list_messages[0].find("The working copy list.dat cannot be replaced"), 0u) << list_messages[0];
  EXPECT_TRUE(std::filesystem::is_directory(work_path("list.dat"))) << "the folder stays";
}

// A working folder that takes no more bytes (a full disk; here a file size
// limit of the process): every copy is read from the data folder, and one
// message in the run names the first that could not be made.
TEST_F(DataFileTest, AFullWorkingFolderReadsTheDataFolderWithOneMessage) {
  write_data("text/first.dat", "the first file");
  write_data("text/second.dat", "the second file");
  register_message_box(record_list_message);
  list_messages.clear();
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tight = before;
  tight.rlim_cur = 4;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
  const std::string first = read_all(open_local_copy("text\\first.dat", "rb"));
  const std::string second = read_all(open_local_copy("text\\second.dat", "rb"));
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, old_handler);
  register_message_box(nullptr);
  EXPECT_EQ(first, "the first file");
  EXPECT_EQ(second, "the second file");
  ASSERT_EQ(list_messages.size(), 1u);
  EXPECT_EQ(list_messages[0].find("The working copy first.dat cannot be replaced"), 0u) << list_messages[0];
}

// The copies that only the program writes are checked against the sum kept
// when they were taken, the index of the catalogue pieces and the small
// variable-star file among them; one over the size that is read for a sum
// is told by its size.
TEST_F(DataFileTest, ACutCopyOfAFileOnlyTheProgramWritesIsReplacedWithAMessage) {
  for (const char* name : {"gscdata2.idx", "sm_var.lmp"}) {
    SCOPED_TRACE(name);
    const std::string path = std::string("text\\") + name;
    write_data(std::string("text/") + name, std::string(4000, 'x') + "\n");
    EXPECT_EQ(read_all(open_local_copy(path, "rb")).size(), 4001u);
    forget_checked_working_copies();
    write_work(name, std::string(1000, 'x'));
    register_message_box(record_list_message);
    list_messages.clear();
    EXPECT_EQ(read_all(open_local_copy(path, "rb")).size(), 4001u);
    forget_checked_working_copies();
    std::filesystem::resize_file(work_path(name), 70L * 1024 * 1024);
    EXPECT_EQ(read_all(open_local_copy(path, "rb")).size(), 4001u);
    register_message_box(nullptr);
    ASSERT_EQ(list_messages.size(), 2u);
    EXPECT_EQ(list_messages[1].find(std::string("The working copy ") + name + " was cut or damaged"), 0u)
        << list_messages[1];
  }
}

// The settings file is the user's as well as the program's: a copy cut
// inside a line, or emptied, keeps the lines it still holds whole, the
// settings the user gave there included, and takes again the lines it lost;
// a changed copy that reads whole (one whose last line gives a setting
// without a line end too) is left alone.
TEST_F(DataFileTest, ACutSettingsFileKeepsTheUsersLinesAndIsFilledAgain) {
  const std::string shipped = "Settings\r\n\r\nNORMAL_DRAG=1\r\nTOFFSET\r\n  seconds\r\n;TOFFSET=90\r\n";
  write_data("text/zorva.dat", shipped);
  const struct {
    const char* what;
    std::string copy;
    std::string mended;  // "" when it is left as it is
  } cases[] = {
      {"empty", "", shipped},
      {"cut inside a line", shipped.substr(0, 30), shipped},
      {"the user's value, cut", "Settings\r\n\r\nNORMAL_DRAG=0\r\nEDITOR=vi\r\nTOFF",
       "Settings\r\n\r\nNORMAL_DRAG=0\r\nEDITOR=vi\r\nTOFFSET\r\n  seconds\r\n;TOFFSET=90\r\n"},
      {"changed, whole", "NORMAL_DRAG=0\r\n", ""},
      {"written by hand without a last line end", "Mine\r\nNORMAL_DRAG=0", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    forget_checked_working_copies();
    get_setting(nullptr);
    write_work("zorva.dat", c.copy);
    register_message_box(record_list_message);
    list_messages.clear();
    const char* drag = get_setting("NORMAL_DRAG");
    const std::string value = drag ? drag : "";
    register_message_box(nullptr);
    EXPECT_EQ(read_work("zorva.dat"), c.mended.empty() ? c.copy : c.mended);
    EXPECT_EQ(value, c.copy.find("NORMAL_DRAG=0") != std::string::npos ? "0" : "1");
    EXPECT_EQ(list_messages.size(), c.mended.empty() ? 0u : 1u);
    if (!c.mended.empty() && !list_messages.empty()) {
      EXPECT_EQ(list_messages[0].find("The working copy zorva.dat was cut short or empty"), 0u) << list_messages[0];
    }
  }
}

// An overlay list without even its count line whole (empty) holds nothing
// of the user's: it is replaced by the data folder's list with its
// built-in overlays, and the user told.
TEST_F(DataFileTest, AnEmptyOverlayListIsReplacedByTheDataFoldersWithAMessage) {
  const std::string built_in = count_line(1) + record("constlin", "Constellation lines", true);
  write_data("overlays.nam", built_in);
  write_work("overlays.nam", "");
  register_message_box(record_list_message);
  list_messages.clear();
  EXPECT_EQ(update_list_index(LIST_INDEX_OVERLAYS), 0);
  register_message_box(nullptr);
  EXPECT_EQ(read_work("overlays.nam"), built_in);
  ASSERT_EQ(list_messages.size(), 1u);
  EXPECT_EQ(list_messages[0].find("The working copy overlays.nam was cut or damaged"), 0u) << list_messages[0];
}

// Hand edits that keep every line's length are the user's: the shown flag
// and the description stay as written, a line added at the end without a
// new count is kept as written too, and only the count line is made right.
TEST_F(DataFileTest, HandEditsOfAWellFormedListAreKept) {
  const std::string lines = record("constlin", "Lines", true), bounds = record("constbnd", "Boundaries", true),
                    names = record("constlab", "Names", true), milky = record("milkyway", "Milky Way", true);
  const std::string built_in = lines + bounds + names + milky;
  const std::string mine = record("mine.uov", "Mine", true), track = record("track.uov", "Track", true);
  const auto unflagged = [](std::string r) {
    r[13] = ' ';
    return r;
  };
  struct Case {
    const char* what;
    std::string list;      // as the user left it
    std::string expected;  // after the start-up's update
    bool with_zed = false;  // zed.uov is in the folder as well as mine.uov and track.uov
  };
  const std::string hand_track = record("track.uov", "A hand-named track", true);
  const std::string zed = record("zed.uov", "Zed by hand", true);
  const Case cases[] = {
      {"a built-in overlay's flag taken off", count_line(6) + unflagged(lines) + bounds + names + milky + mine + track,
       count_line(6) + unflagged(lines) + bounds + names + milky + mine + track},
      {"a user overlay's flag taken off", count_line(6) + built_in + unflagged(mine) + track,
       count_line(6) + built_in + unflagged(mine) + track},
      {"a description changed, which sorts it first", count_line(6) + built_in + mine + hand_track,
       count_line(6) + built_in + hand_track + mine},
      {"both", count_line(6) + built_in + unflagged(hand_track) + mine, count_line(6) + built_in + unflagged(hand_track) + mine},
      {"a line added after the last without a new count", count_line(6) + built_in + mine + track + zed,
       count_line(7) + built_in + mine + track + zed, true},
      {"a count line that reads no number", std::string(4, 'x') + count_line(6).substr(4) + built_in + mine + track,
       count_line(6) + built_in + mine + track},
      {"the copy a removal left past the count", count_line(5) + built_in + track + track,
       count_line(6) + built_in + new_record("mine.uov", "Mine", true) + track},
  };
  write_work("mine.uov", "n Mine\n");
  write_work("track.uov", "n Track\n");
  register_message_box(record_list_message);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list_messages.clear();
    if (c.with_zed) write_work("zed.uov", "n Zed\n");
    else std::filesystem::remove(work_path("zed.uov"));
    write_work("overlays.nam", c.list);
    EXPECT_EQ(update_list_index(LIST_INDEX_OVERLAYS), 0);
    EXPECT_EQ(read_work("overlays.nam"), c.expected);
    // The next start changes nothing.
    EXPECT_EQ(update_list_index(LIST_INDEX_OVERLAYS), 0);
    EXPECT_EQ(read_work("overlays.nam"), c.expected);
    EXPECT_TRUE(list_messages.empty()) << list_messages.front();
  }
  // A line of another length is still refused with its message, and the
  // list left as it is.
  std::string longer = unflagged(mine);
  longer.insert(LIST_DISPLAY_COLUMN + 4, " by hand");
  const std::string malformed = count_line(6) + built_in + longer + track;
  write_work("overlays.nam", malformed);
  forget_checked_working_copies();
  list_messages.clear();
  EXPECT_EQ(update_list_index(LIST_INDEX_OVERLAYS), -1);
  register_message_box(nullptr);
  EXPECT_EQ(read_work("overlays.nam"), malformed);
  ASSERT_EQ(list_messages.size(), 1u);
  EXPECT_EQ(list_messages[0].find("The file overlays.nam is not read: line 6 "), 0u) << list_messages[0];
}

}  // namespace
