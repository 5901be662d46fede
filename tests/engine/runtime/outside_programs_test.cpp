// Outside programs, the file listing, the trace screen and the debug log.
#include "engine/runtime/outside_programs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "engine/files/data_files.h"
#include "engine/runtime/heap.h"
#include "engine/runtime/trace.h"
#include "platform/files/settings_source.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::read_file;
using testing_support::ScopedCurrentDir;
using testing_support::ScopedEnv;
using testing_support::TempDir;

// A working folder of its own, with settings answered from a table.
class OutsideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    here_ = std::make_unique<ScopedCurrentDir>(work_.file("work"));
    // A key missing from settings_ reads as an empty string. The reader holds a pointer to this
    // fixture, so TearDown must remove it before the object goes.
    platform::set_setting_reader([this](const char* key) {
      auto found = settings_.find(key);
      return found == settings_.end() ? std::string() : found->second;
    });
  }
  void TearDown() override {
    platform::set_setting_reader(nullptr);
    set_data_dir_list("");
    // Leaves the work folder while work_ still exists.
    here_.reset();
  }
  // Writes an executable shell script into bin and returns its full path. bin is not on PATH by
  // itself, so a test either sets PATH or names the path in a setting.
  std::string script(const std::string& name, const std::string& body) {
    work_.write("bin/" + name, "#!/bin/sh\n" + body);
    ::chmod(work_.file("bin/" + name).c_str(), 0755);
    return work_.file("bin/" + name);
  }
  std::string read_work(const std::string& name) { return read_file(work_.file("work/" + name)); }

  // Must be declared before made_, whose initializer creates a folder in it.
  TempDir work_{};
  std::map<std::string, std::string> settings_;
  // A pointer, because the folder can be entered only in SetUp, once made_ has created it.
  std::unique_ptr<ScopedCurrentDir> here_;

 private:
  // The folder must exist before the scope enters it.
  int made_ = (work_.make_folder("work"), 0);
};

TEST_F(OutsideTest, AProgramThatCannotStartLeavesOneDebugDatLineEach) {
  // Five characters longer than SPAWN_LINE_SIZE, so the line cannot fit.
  const std::string long_line = "prog " + std::string(SPAWN_LINE_SIZE, 'x');
  // The cases give error 2 for a program that is not found, 22 for an empty line and 7 for a line
  // that is too long. The log repeats the line as it was given, with folder and ".EXE".
  const std::map<std::string, std::string> cases = {
      {"zv_no_such_program 1 2", "'zv_no_such_program 1 2' failed on error 2\n"},
      {"", "'' failed on error 22\n"},
      {"C:\\bin\\ZV_MISSING.EXE -n", "'C:\\bin\\ZV_MISSING.EXE -n' failed on error 2\n"},
      {long_line, "'" + long_line + "' failed on error 7\n"},
  };
  std::string expected;
  for (const auto& [line, entry] : cases) {
    EXPECT_EQ(spawn_program(nullptr, line.c_str(), SPAWN_WAIT), -1) << line;
    // The log is appended to, so after each failure it must hold the earlier entries as well, in
    // the order of the calls.
    expected += entry;
    EXPECT_EQ(read_work(SPAWN_FAILURE_LOG), expected) << line;
  }
}

TEST_F(OutsideTest, AWaitedProgramGetsItsWordsAndReportsItsStatus) {
  // The brackets show where each argument begins and ends, and the exit status 7 cannot be
  // mistaken for success or for -1.
  script("zv_args", "for a in \"$@\"; do printf '[%s]' \"$a\" >> args.txt; done\nexit 7\n");
  ScopedEnv path("PATH", work_.file("bin").c_str());
  settings_["DEBUG_FILENAME"] = "debug.log";
  int status = 0;
  // ".exe" and a folder before the name are the program's own spelling.
  EXPECT_EQ(spawn_program(nullptr, "utils\\zv_args.exe \"two words\" D:\\x;y $HOME", SPAWN_WAIT, &status), 0);
  EXPECT_EQ(status, 7);
  // Quotes join words and are removed. The backslash, the semicolon and $HOME arrive unchanged, so
  // no shell has worked on the line.
  EXPECT_EQ(read_work("args.txt"), "[two words][D:\\x;y][$HOME]");
  const std::string log = read_work("debug.log");
  EXPECT_NE(log.find("  Spawned subprogram 'utils\\zv_args.exe \"two words\" D:\\x;y $HOME'\n"), std::string::npos) << log;
  EXPECT_NE(log.find("ended with status 7\n"), std::string::npos) << log;
  // A program that ran and ended with a nonzero status is not a failed start, and leaves this log
  // empty.
  EXPECT_EQ(read_work(SPAWN_FAILURE_LOG), "");
}

TEST_F(OutsideTest, AHangingProgramIsStoppedAtTheTimeOutSetting) {
  // Found through its setting, not on PATH.
  settings_["ZV_HANG_PROGRAM"] = script("somewhere_else", "sleep 30\n");
  // One second against a sleep of 30. The bound of 5 seconds below leaves room for a slow machine
  // and still proves that the program was stopped.
  settings_["PROGRAM_TIMEOUT_S"] = "1";
  int status = 0;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(spawn_program(nullptr, "zv_hang.exe", SPAWN_WAIT, &status), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // A stopped program has no exit status of its own, so both the result and the status are -1.
  EXPECT_EQ(status, -1);
}

TEST_F(OutsideTest, AProgramNotWaitedForRunsOnItsOwn) {
  script("zv_slow", "sleep 0.3\necho done > slow.txt\n");
  ScopedEnv path("PATH", work_.file("bin").c_str());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(spawn_program(nullptr, "zv_slow", 0), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
  // Nobody waits for the program, so the test polls for up to 500 x 10 ms = 5 s. An empty file
  // counts as not ready, since the shell creates it before writing.
  for (int i = 0; i < 500 && read_work("slow.txt").empty(); ++i) usleep(10000);
  EXPECT_EQ(read_work("slow.txt"), "done\n");
}

TEST_F(OutsideTest, FileListingWithMixedCaseNames) {
  for (const char* name : {"Beta.ETB", "alpha.etb", "gamma.tdf", "CAPS.etB"}) work_.write(std::string("work/") + name, "");
  // A folder whose name matches is listed like a file.
  work_.make_folder("work/Delta.etb");
  const int blocks = heap_block_count;
  char name[FIND_NAME_SIZE];
  std::vector<std::string> found;
  FindHandle* handle = find_first_file("*.ETB", 0, name);
  ASSERT_NE(handle, nullptr);
  // find_first_file has already put the first name into the buffer, so it is taken before the
  // first step.
  do found.emplace_back(name);
  while (find_next_file(handle, name) == 0);
  EXPECT_NE(find_next_file(handle, name), 0);  // and stays at the end
  find_close(handle);
  // Sorted without regard to case; by character codes "Beta.ETB" would come before "alpha.etb".
  // gamma.tdf does not match the pattern.
  EXPECT_EQ(found, (std::vector<std::string>{"alpha.etb", "Beta.ETB", "CAPS.etB", "Delta.etb"}));
  EXPECT_EQ(heap_block_count, blocks);

  // Filled beforehand to show that a search without a match empties the buffer.
  std::strcpy(name, "stale");
  EXPECT_EQ(find_first_file("*.none", 0, name), nullptr);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(find_first_file("missing\\*.*", 0, name), nullptr);
  // A null result leaves no handle to close, and no block stays allocated for it.
  EXPECT_EQ(heap_block_count, blocks);
}

// ------------------------------------------------------------ trace screen

TEST(TraceScreen, LongTracesScrollAndKeepTheLast25Lines) {
  clear_trace_screen();
  for (int i = 0; i < 40; ++i) debug_trace(i < 39 ? "line %d\n" : "line %d", i);
  for (int row = 0; row < TRACE_ROWS; ++row) EXPECT_EQ(trace_screen_row(row), "line " + std::to_string(row + 15));
  EXPECT_EQ(trace_cursor(), 24 * TRACE_COLUMNS + 7);
  // The line end of the last row scrolls too: the cursor's row is blank.
  trace_write("\n");
  EXPECT_EQ(trace_screen_row(23), "line 39");
  EXPECT_EQ(trace_screen_row(24), "");
  EXPECT_EQ(trace_cursor(), 24 * TRACE_COLUMNS);
}

TEST(TraceScreen, WritingIntoTheLastCellScrolls) {
  clear_trace_screen();
  ASSERT_EQ(set_trace_cursor(0, 0), 0);
  trace_write("top");
  ASSERT_EQ(set_trace_cursor(79, 24), 0);
  // Writes two of the three characters. A fills the last cell, which scrolls the screen at once
  // and carries A up to row 23. B then lands at the start of the blank row 24.
  trace_write_n("ABC", 2);
  EXPECT_EQ(trace_screen()[23 * TRACE_COLUMNS + 79].character, 'A');
  EXPECT_EQ(trace_screen()[23 * TRACE_COLUMNS + 79].attribute, TRACE_ATTRIBUTE);
  EXPECT_EQ(trace_screen_row(24), "B");
  EXPECT_EQ(trace_cursor(), 24 * TRACE_COLUMNS + 1);
  EXPECT_EQ(trace_screen_row(0), "");  // "top" scrolled away
  const unsigned changes = trace_screen_changes();
  trace_write_n("X", 0);
  // A write of no characters does not count as a change of the screen.
  EXPECT_EQ(trace_screen_changes(), changes);
  EXPECT_EQ(trace_cursor(), 24 * TRACE_COLUMNS + 1);
}

TEST(TraceScreen, CursorPlacesAndTheFormatBuffer) {
  clear_trace_screen();
  for (const auto& [column, row] : std::vector<std::pair<int, int>>{{80, 0}, {0, 25}, {-1, 0}, {0, -1}}) {
    EXPECT_EQ(set_trace_cursor(column, row), -1) << column << "," << row;
  }
  // Refused places, just past either edge or below 0, leave the cursor where it was.
  EXPECT_EQ(trace_cursor(), 0);
  EXPECT_EQ(set_trace_cursor(10, 3), 0);
  // The result is the number of characters, 8 for "Encoder " and 4 for "12.2". 12.25 is exact in
  // binary, and the tie rounds to the even digit.
  EXPECT_EQ(debug_trace("Encoder %.1lf", 12.25), 12);
  EXPECT_EQ(trace_screen_row(3), std::string(10, ' ') + "Encoder 12.2");
  // A text past the 440-byte buffer is cut to 439 characters.
  EXPECT_EQ(debug_trace("%s", std::string(600, 'x').c_str()), TRACE_BUFFER_SIZE - 1);
  EXPECT_EQ(trace_write("four"), 4);
}

TEST(BiosTicks, CountTheTimeOfDay) {
  const long first = read_bios_ticks();
  usleep(120000);
  const long second = read_bios_ticks();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const double since_midnight = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
  ASSERT_GE(first, 0);
  ASSERT_LT(second, 1573045);
  // The count starts again at midnight, so the comparisons are skipped within 5 seconds of it.
  if (since_midnight > 5 && since_midnight < 86395) {
    EXPECT_NEAR(second / TICKS_PER_SECOND, since_midnight, 2.0);
    EXPECT_GE(second - first, 1);  // 120 ms is about 2.2 ticks
    EXPECT_LE(second - first, 5);
  }
}

// --------------------------------------------------------------- debug log

TEST(DebugTimeStamp, TheTwentyFourCharacterForm) {
  ScopedEnv tz("TZ", "UTC");
  tzset();
  // The same moments as asctime() writes them (checked with Python's time.asctime).
  EXPECT_EQ(debug_time_stamp(0), "Thu Jan  1 00:00:00 1970");
  EXPECT_EQ(debug_time_stamp(1000000000), "Sun Sep  9 01:46:40 2001");
  EXPECT_EQ(debug_time_stamp(1798675200), "Thu Dec 31 00:00:00 2026");
  // The length stays 24 because a one-digit day is padded with a space; the line end that
  // asctime() adds is left off.
  for (long long t : {0LL, 1000000000LL, 4102444799LL}) EXPECT_EQ(debug_time_stamp(t).size(), 24u);
}

TEST_F(OutsideTest, DebugLogEntries) {
  settings_["DEBUG_FILENAME"] = "Zorva.log";
  EXPECT_EQ(debug_log("Spawned subprogram '%s'\n", "gs"), 0);
  debug_log("no line end %d", 5);
  const std::string log = read_work("Zorva.log");
  const std::string stamp = "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}";
  // An entry is a stamp line and then the text, indented by two spaces. The second entry had no
  // line end and was given one.
  const std::regex whole(stamp + "\n  Spawned subprogram 'gs'\n" + stamp + "\n  no line end 5\n");
  EXPECT_TRUE(std::regex_match(log, whole)) << log;
}

TEST_F(OutsideTest, DebugLogIsWrittenOnlyAsAPlainFileOfTheWorkingOrADataFolder) {
  TempDir elsewhere;
  work_.make_folder("work/logs");
  work_.make_folder("data");
  work_.write("outside.log", "");
  elsewhere.write("target.log", "");
  // The link lies in the work folder but leads out of it, so judging the name alone would let the
  // entry through.
  ASSERT_EQ(::symlink(elsewhere.file("target.log").c_str(), work_.file("work/link.log").c_str()), 0);
  // Opening a pipe for writing waits for a reader, so a log that tried it could hang the test.
  ASSERT_EQ(::mkfifo(work_.file("work/pipe.log").c_str(), 0600), 0);
  work_.make_folder("work/folder.log");
  // An empty entry (the root) is no folder for logs.
  set_data_dir_list(work_.file("data") + "/;");

  struct Case {
    std::string name;
    std::string written;  // the file that gets the entry, "" for none
  };
  // The first three names are accepted: a plain one, one with a backslash and a folder in other
  // case, and a full path into the data folder. The rest must leave no entry.
  const std::vector<Case> cases = {
      {"plain.log", work_.file("work/plain.log")},
      {"LOGS\\sub.log", work_.file("work/logs/sub.log")},
      {work_.file("data/in_data.log"), work_.file("data/in_data.log")},
      {"..\\outside.log", ""},
      {work_.file("outside.log"), ""},
      {elsewhere.file("target.log"), ""},
      {"link.log", ""},
      {"pipe.log", ""},
      {"folder.log", ""},
      {"no_folder\\x.log", ""},
      {"Z:\\x.log", ""},
  };
  for (const Case& c : cases) {
    settings_["DEBUG_FILENAME"] = c.name;
    debug_log("entry\n");
    if (!c.written.empty()) {
      EXPECT_NE(read_file(c.written).find("\n  entry\n"), std::string::npos) << c.name;
    }
  }
  // The refused names have no check in the loop. These files were created empty and must still be
  // so after all the cases.
  EXPECT_EQ(read_file(work_.file("outside.log")), "");
  EXPECT_EQ(read_file(elsewhere.file("target.log")), "");
  EXPECT_FALSE(testing_support::read_file(work_.file("work/no_folder/x.log")).size());
}

TEST_F(OutsideTest, NoDebugLogWithoutTheSetting) {
  debug_log("nothing %d\n", 1);
  char name[FIND_NAME_SIZE];
  // Listing the folder catches a log under any name, not just an expected one.
  EXPECT_EQ(find_first_file("*", 0, name), nullptr);  // the working folder stays empty
}

}  // namespace
