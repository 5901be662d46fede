/*
 * Checks how settings kept as KEY=value lines in two text files, zorva.dat and zorva2.dat, are
 * found, rewritten and reloaded. A test puts files in a data folder or a working folder, calls
 * get_setting, set_setting or delta_t_text, and compares the answers, the file contents and the
 * messages shown. The loaded files outlive a single call, so get_setting(nullptr) drops them where
 * a fresh load is needed. Delta T is taken up by loading, which is why a lookup comes before delta
 * T is read.
 */
#include "engine/files/settings.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <sys/stat.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/runtime/heap.h"
#include "ephix/ephix.h"
#include "engine/services/ui_services.h"
#include "platform/files/paths.h"
#include "platform/files/settings_source.h"
#include "tests/engine/engine_files.h"

namespace {

class SettingsTest : public EngineFilesTest {};

std::vector<std::string>& told_texts() {
  static std::vector<std::string> texts;
  return texts;
}

TEST_F(SettingsTest, LookupRules) {
  write_data("text/zorva.dat",
             "A comment line\r\n"
             "Key_Mixed=mixed\r\n"
             "KEYNOEQ\r\n"
             "EMPTY=\r\n"
             "FIRST=one\r\n"
             "FIRST=two\r\n"
             "SHARED=from first\r\n"
             "note: DELTA_T=69.2 in a comment\n"
             "SPACED= keeps its blank\n"
             "EQUALS=a=b\n");
  // SHARED and FIRST stand in both files, so the table shows that the first file wins: FIRST gives
  // "one", neither the later "two" nor this "three". ONLY2 shows that the search goes on to the
  // second file.
  write_data("text/zorva2.dat", "SHARED=from second\nONLY2=second only\nFIRST=three\n");
  // A key must match from the start of its line up to the first "=", with the same case. So "FIRS"
  // does not find FIRST, and "EQUALS=a=b" gives "a=b". A missing key reads as an empty string, the
  // same as a key with an empty value.
  struct Case {
    const char* key;
    const char* value;
  } cases[] = {
      {"Key_Mixed", "mixed"},
      {"KEY_MIXED", ""},
      {"key_mixed", ""},
      {"KEYNOEQ", ""},
      {"EMPTY", ""},
      {"FIRST", "one"},
      {"FIRS", ""},
      {"SHARED", "from first"},
      {"ONLY2", "second only"},
      {"DELTA_T", ""},
      {"MISSING", ""},
      {"SPACED", " keeps its blank"},
      {"EQUALS", "a=b"},
  };
  for (const Case& c : cases) EXPECT_STREQ(get_setting(c.key), c.value) << c.key;
  // The delta T search finds the key inside another line.
  EXPECT_EQ(delta_t_text(), "69.2 in a comment");
  // Both files were copied into the working folder.
  EXPECT_NE(read_work("zorva.dat"), "");
  EXPECT_NE(read_work("zorva2.dat"), "");
}

// The callback receives only two strings and no context pointer, so the messages have to be
// gathered outside the test object. Copying the text keeps it valid whatever the caller does with
// its buffer.
std::vector<std::string> shown_messages;
void record_message(const char*, const char* text) { shown_messages.emplace_back(text); }

// A settings file past the size limit is not read (every key reads empty
// at once, without a wait), nor written over; a FIFO or a folder in its
// place is not the program's to replace, and the data folder's file is
// read instead, never written.  The user is told once which file and why.
TEST_F(SettingsTest, ASettingsFileThatIsNotAPlainFileOfItsSizeIsRefusedWithAMessage) {
  const struct {
    const char* what;
    std::function<void()> make;
    const char* value;
    const char* message;
  } cases[] = {
      {"too large", [&] { write_work("zorva.dat", std::string(SETTINGS_FILE_SIZE_LIMIT + 1, '\0') + "KEY=v\r\n"); }, "",
       "The file zorva.dat is not read: "},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(work_path("zorva.dat").c_str(), 0600), 0); }, "from the data folder",
       "The working copy zorva.dat cannot be replaced"},
      {"a folder", [&] { std::filesystem::create_directories(work_path("zorva.dat")); }, "from the data folder",
       "The working copy zorva.dat cannot be replaced"},
  };
  write_data("text/zorva.dat", "KEY=from the data folder\r\n");
  register_message_box(record_message);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a fresh state, because the test expects one message per case. What the last
    // case left must also go, and it may be a folder, hence remove_all.
    reset_engine_state();
    std::filesystem::remove_all(work_path("zorva.dat"));
    c.make();
    shown_messages.clear();
    EXPECT_STREQ(get_setting("KEY"), c.value);
    EXPECT_STREQ(get_setting("OTHER"), "");
    // The write is refused even in the two cases where lookups succeed from the data folder, since
    // the working copy cannot be replaced.
    EXPECT_EQ(set_setting("KEY", "new"), -1);
    // Dropping the files makes the next lookup load them again. The count of one below therefore
    // shows that a second load does not repeat the message.
    get_setting(nullptr);
    EXPECT_STREQ(get_setting("KEY"), c.value);
    ASSERT_EQ(shown_messages.size(), 1u);
    EXPECT_EQ(shown_messages[0].find(c.message), 0u) << shown_messages[0];
    // An empty expected value marks the oversized case, where a regular file does stand in that
    // place. The check applies to the FIFO and the folder.
    if (*c.value) {
      EXPECT_FALSE(std::filesystem::is_regular_file(work_path("zorva.dat"))) << "what stands there stays";
    }
  }
  EXPECT_EQ(testing_support::read_file(data_path("text/zorva.dat")), "KEY=from the data folder\r\n");
  register_message_box(nullptr);
  std::filesystem::remove_all(work_path("zorva.dat"));
}

// Within the limit, runs of NUL bytes and empty lines between the lines are
// skipped, and a key after them is found.
TEST_F(SettingsTest, NulBytesBetweenLinesAreSkipped) {
  write_work("zorva.dat", "A=1\r\n" + std::string(500000, '\0') + "\r\n\r\nB=2\r\n" + std::string(1000, '\0') +
                              "note DELTA_T=70\r\n");
  EXPECT_STREQ(get_setting("A"), "1");
  EXPECT_STREQ(get_setting("B"), "2");
  // Stops the test here if no delta T was found, as the next line dereferences the optional.
  ASSERT_TRUE(delta_t_text());
  EXPECT_EQ(*delta_t_text(), "70");
}

TEST_F(SettingsTest, DeltaTFromSecondFileWhenFirstHasNone) {
  write_data("text/zorva.dat", "X=1\n");
  write_data("text/zorva2.dat", "DELTA_T=64.5\n");
  EXPECT_STREQ(get_setting("X"), "1");
  EXPECT_EQ(delta_t_text(), "64.5");
}

// A delta T the chart cannot use is named with its range and file, once,
// and delta T is computed for each date instead of held at it.
TEST_F(SettingsTest, ADeltaTOutOfItsRangeIsNamedAndNotUsed) {
  register_message_box([](const char*, const char* text) { told_texts().push_back(text); });
  told_texts().clear();
  // The limit 1000000 itself is accepted and -1000001 is refused. "69.2 s" is refused for the text
  // after the number, although 69.2 is in range.
  const struct {
    const char* text;
    bool taken;
  } cases[] = {{"1e300", false}, {"-1000001", false}, {"1000000", true}, {"-20.5", true}, {"69.2 s", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    told_texts().clear();
    // Without this the file loaded for the previous case would still answer, and the newly written
    // one would not be read.
    get_setting(nullptr);
    write_work("zorva.dat", std::string("DELTA_T=") + c.text + "\r\n");
    // X is in no file. The lookup is here to load the settings, which hands delta T to ephix or
    // reports why it was not taken.
    EXPECT_STREQ(get_setting("X"), "");
    // This Julian date falls in late December 2026, where a computed delta T is near 69 seconds.
    const double computed = ephix::delta_t(2461400.0);
    if (c.taken) {
      EXPECT_EQ(computed, std::strtod(c.text, nullptr));
      EXPECT_TRUE(told_texts().empty());
    } else {
      EXPECT_LT(std::fabs(computed - 69.0), 10.0) << "the computed delta T of 2026";
      // For "69.2 s" the closeness check above would also pass if 69.2 had been used, so the
      // message is what proves the refusal.
      ASSERT_EQ(told_texts().size(), 1u);
      EXPECT_NE(told_texts()[0].find(std::string("DELTA_T=") + c.text), std::string::npos) << told_texts()[0];
      EXPECT_NE(told_texts()[0].find("zorva.dat"), std::string::npos) << told_texts()[0];
      EXPECT_NE(told_texts()[0].find("1000000"), std::string::npos) << told_texts()[0];
    }
  }
  register_message_box(nullptr);
  get_setting(nullptr);
  // ephix holds the user's delta T apart from the loaded files, so it is cleared separately to
  // keep it out of later tests.
  ephix::set_user_delta_t(nullptr);
}

TEST_F(SettingsTest, MissingFirstFileReadsEveryKeyEmpty) {
  write_data("text/zorva2.dat", "ONLY2=here\nDELTA_T=70\n");
  // The second file holds this key, yet without the first file ordinary lookups give an empty
  // string. Delta T is still found in the second.
  EXPECT_STREQ(get_setting("ONLY2"), "");
  EXPECT_EQ(delta_t_text(), "70");
  // The second file is loaded once; asking again keeps the delta T.
  EXPECT_STREQ(get_setting("ONLY2"), "");
  EXPECT_EQ(delta_t_text(), "70");
}

TEST_F(SettingsTest, MissingSecondFileSearchesOnlyTheFirst) {
  write_data("text/zorva.dat", "ONE=1\n");
  EXPECT_STREQ(get_setting("ONE"), "1");
  EXPECT_STREQ(get_setting("TWO"), "");
  // No delta T at all is nullopt, which differs from the empty string a missing key gives.
  EXPECT_EQ(delta_t_text(), std::nullopt);
}

TEST_F(SettingsTest, NullKeyFreesTheFiles) {
  write_data("text/zorva.dat", "ONE=1\n");
  // The count is compared with its value before loading, so blocks held elsewhere do not matter.
  // One loaded file adds one block.
  uint32_t before = heap_block_count;
  get_setting("ONE");
  EXPECT_EQ(heap_block_count, before + 1);  // zorva2.dat is missing
  EXPECT_EQ(get_setting(nullptr), nullptr);
  EXPECT_EQ(heap_block_count, before);
}

TEST_F(SettingsTest, RewriteIgnoresCaseAndKeepsTheKeyAsWritten) {
  write_work("zorva.dat", "Faded_Stars=1\r\nOTHER=x\r\nfaded_stars=2\r\nFADED_STARSX=3\r\n");
  // Writing ignores case but compares the whole key: both spellings are changed, while
  // FADED_STARSX, which merely begins the same, stays.
  EXPECT_EQ(set_setting("FADED_STARS", "128"), 0);
  EXPECT_EQ(read_work("zorva.dat"), "Faded_Stars=128\r\nOTHER=x\r\nfaded_stars=128\r\nFADED_STARSX=3\r\n");
  // Lookup is still case-sensitive.
  EXPECT_STREQ(get_setting("FADED_STARS"), "");
  EXPECT_STREQ(get_setting("Faded_Stars"), "128");
}

TEST_F(SettingsTest, EmptyValueRemovesEveryLineOfTheKey) {
  write_work("zorva.dat", "A=1\nB=2\na=3\nC=4\n");
  EXPECT_EQ(set_setting("A", ""), 0);
  EXPECT_EQ(read_work("zorva.dat"), "B=2\nC=4\n");
  // Removing a key that is not there counts as success and adds no "NOT_THERE=" line.
  EXPECT_EQ(set_setting("NOT_THERE", ""), 0);
  EXPECT_EQ(read_work("zorva.dat"), "B=2\nC=4\n");
}

TEST_F(SettingsTest, NewKeyIsAppendedAndReadBack) {
  write_work("zorva.dat", "A=1\nlast line without end");
  // This loads the file before the write, so reading "value" later shows that the write does not
  // leave the old contents answering lookups.
  EXPECT_STREQ(get_setting("NEW"), "");
  EXPECT_EQ(set_setting("NEW", "value"), 0);
  // The unfinished last line is ended first; otherwise the new key would be joined to it and could
  // not be found.
  EXPECT_EQ(read_work("zorva.dat"), "A=1\nlast line without end\r\nNEW=value\r\n");
  EXPECT_STREQ(get_setting("NEW"), "value");
  EXPECT_EQ(set_setting("DELTA_T", "66"), 0);
  // Loads the rewritten file again, so that the new delta T is taken up before it is read.
  get_setting("A");
  EXPECT_EQ(delta_t_text(), "66");
}

TEST_F(SettingsTest, FirstWriteStartsFromTheShippedFile) {
  write_data("text/zorva.dat", "comment\nA=1\n");
  EXPECT_EQ(set_setting("B", "2"), 0);
  // The shipped lines keep their plain line feeds, while the appended line ends in a carriage
  // return and line feed.
  EXPECT_EQ(read_work("zorva.dat"), "comment\nA=1\nB=2\r\n");
  EXPECT_EQ(testing_support::read_file(data_path("text/zorva.dat")), "comment\nA=1\n");
}

TEST_F(SettingsTest, ValuesWithLineBreaksAreRefused) {
  write_work("zorva.dat", "A=1\n");
  // Written as given, this value would add a second setting, DRIVE_C. The key "A=B" below would
  // read back as A with the value "B=2", because lookup splits at the first "=".
  EXPECT_EQ(set_setting("A", "2\nDRIVE_C=/"), -1);
  EXPECT_EQ(set_setting("A=B", "2"), -1);
  EXPECT_EQ(read_work("zorva.dat"), "A=1\n");
}

TEST_F(SettingsTest, FailedWriteLeavesEverySettingAsItWas) {
  const std::string old_text = "A=1\nPADDING=" + std::string(200, 'x') + "\n";
  write_work("zorva.dat", old_text);
  const char* value = get_setting("A");
  ASSERT_STREQ(value, "1");
  // A file-size limit below the new file's size makes the write fail.
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error that
  // set_setting can return.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // The new file would be 213 bytes, well over 64. Only the soft limit is lowered, so it can be
  // raised again without privileges.
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  int result = set_setting("A", "2");
  // The limit and the signal handler are restored before any check, so a failed check cannot leave
  // them in place or have its own output cut off.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(read_work("zorva.dat"), old_text);
  // Compares the pointers, not the text: the same address means that the loaded block was neither
  // freed nor replaced.
  EXPECT_EQ(get_setting("A"), value);  // still loaded, not reloaded
  EXPECT_STREQ(value, "1");
}

TEST_F(SettingsTest, AMissingFileIsLookedForAgainOnlyWhenWhereItIsLookedForChanges) {
  // One of the two files is missing at the first lookup and then put in the
  // data folder; whether the next lookup sees it depends on what happened
  // between the two.
  struct Places {
    std::string data, other_data, other_work;
  };
  root_.make_folder("other_data");
  root_.make_folder("other_work");
  const Places places{data_path(), root_.file("other_data"), root_.file("other_work")};
  struct Case {
    const char* what;
    // Does the one thing under test and then looks the key up, returning a copy so the result does
    // not depend on the loaded files.
    std::function<std::string(const Places&, const char*)> then_look;
    bool seen;
  } cases[] = {
      {"nothing", [](const Places&, const char* key) { return std::string(get_setting(key)); }, false},
      {"the files freed",
       [](const Places&, const char* key) {
         get_setting(nullptr);
         return std::string(get_setting(key));
       },
       true},
      {"a setting written",
       [](const Places&, const char* key) {
         EXPECT_EQ(set_setting("WRITTEN", "1"), 0);
         return std::string(get_setting(key));
       },
       true},
      {"another data-folder list",
       [](const Places& places, const char* key) {
         // The old data folder stays in the list, so the file is found where it was put. What
         // changes is the list itself.
         set_data_dir_list(places.other_data + ";" + places.data);
         return std::string(get_setting(key));
       },
       true},
      {"another working folder",
       [](const Places& places, const char* key) {
         // The lookup has to happen while this object lives, as the former working folder comes
         // back when it goes out of scope.
         testing_support::ScopedCurrentDir in_other(places.other_work);
         return std::string(get_setting(key));
       },
       true},
  };
  for (const bool first_missing : {false, true}) {
    const std::string missing = first_missing ? "zorva.dat" : "zorva2.dat";
    const std::string present = first_missing ? "zorva2.dat" : "zorva.dat";
    const char* key = first_missing ? "IN_FIRST" : "IN_SECOND";
    for (const Case& c : cases) {
      SCOPED_TRACE(missing + " missing, then " + c.what);
      get_setting(nullptr);
      set_data_dir_list(data_path());
      // Earlier cases leave copies and written settings in either working folder. Any of them left
      // over would mean the file was not missing at the first lookup.
      for (const char* name : {"zorva.dat", "zorva2.dat"}) {
        std::remove(work_path(name).c_str());
        std::remove(root_.file(std::string("other_work/") + name).c_str());
        std::remove(data_path(std::string("text/") + name).c_str());
      }
      write_data("text/" + present, "PRESENT=yes\n");
      // This lookup loads the present file and finds the other one missing, which is the state
      // each action starts from.
      EXPECT_STREQ(get_setting(key), "");
      write_data("text/" + missing, std::string(key) + "=found\n");
      EXPECT_EQ(c.then_look(places, key), c.seen ? "found" : "");
    }
  }
  get_setting(nullptr);
}

TEST_F(SettingsTest, PlatformLayerReadsSettingsThroughTheEngine) {
  root_.make_folder("drive_q/text");
  root_.write("drive_q/text/q.dat", "on q");
  write_data("text/zorva.dat", "DRIVE_Q=" + root_.file("drive_q") + "\n");
  // The list names the drive before the data folder: loading the settings
  // maps "Q:\text\zorva.dat", whose drive setting reads "" while they load.
  set_data_dir_list("Q:\\;" + data_path());
  EXPECT_STREQ(get_setting("DRIVE_Q"), root_.file("drive_q").c_str());
  EXPECT_EQ(platform::setting("DRIVE_Q"), root_.file("drive_q"));
  // The path differs from the file on disk in the case of the drive letter, folder and name, and
  // uses backslashes, yet it maps to the real file.
  EXPECT_EQ(platform::map_path("q:\\TEXT\\Q.DAT"), root_.file("drive_q/text/q.dat"));
}

}  // namespace
