// Start-up and exit of the window program: the document's chart, the
// start-up mark file, the command line, the toolbar merge and the files
// written at exit.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "catalogues/sky/region_loaders.h"
#include "engine/commands/command_executor.h"
#include "engine/runtime/heap.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/marks/mark_files.h"
#include "engine/files/data_files.h"
#include "engine/marks/startup_globals.h"
#include "engine/services/moving_bodies.h"
#include "engine/sky/projection.h"
#include "engine/text/language_texts.h"
#include "engine/text/text_formats.h"
#include "engine/text/text_ids.h"
#include "engine/files/settings.h"
#include "engine/sky/chart_time.h"
#include "ephix/angles.h"
#include "platform/files/atomic_file.h"
#include "platform/files/paths.h"
#include "platform/files/working_folder.h"
#include "tests/ui/shell_fixture.h"
#include "ui/window/posted_commands.h"
#include "ui/forms/dialog_services.h"
#include "ui/view/chart_document.h"

namespace {

using shell_testing::app;
using shell_testing::ShellTest;
using shell_testing::startup_mar_with;

QString text_of(int n) {
  const char* text = guarded_get_text_ptr(n);
  return text ? QString::fromUtf8(text) : QString();
}

// ---------------------------------------------------------------- with and without "startup.mar"

TEST_F(ShellTest, AFirstStartShowsTheChartOfTheStartUpFileAtTheTimeOfNow) {
  const double before = get_current_jd();
  ASSERT_TRUE(start());
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(frame()->windowTitle(), "ZORVA 7.0");
  EXPECT_GE(chart(), 0);
  const double jd = chart_param_double(chart(), PARAM_JD);
  EXPECT_GE(jd, before - 1e-6);
  EXPECT_LE(jd, get_current_jd() + 1e-6);

  ASSERT_TRUE(wait_for_drawing());
  EXPECT_TRUE(view()->timer_running());
  EXPECT_EQ(chart_param_int(chart(), PARAM_WIDTH), view()->width());
  EXPECT_EQ(chart_param_int(chart(), PARAM_HEIGHT), view()->height());
  EXPECT_FALSE(view()->busy());

  app()->CloseDocument();
  EXPECT_TRUE(messages_.empty()) << "no blocks of the checked heap were left";
  EXPECT_EQ(read_work("maximum.dat").size(), 162u);
  // The start-up file is written back and starts the next run.
  const std::string saved = read_work("startup.mar");
  EXPECT_NE(saved.find("\n16 currtime"), std::string::npos);
  ASSERT_TRUE(start());
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ShellTest, WithoutAStartUpFileTheStartFailsAndTheNextOneSucceeds) {
  // A data-folder list of the program's own data without its start-up
  // file's copy: the chart is made, but there is no "startup.mar".
  set_data_dir_list(std::string(ZORVA_SOURCE_DIR) + "/data/");
  EXPECT_FALSE(start());
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].title, "ZORVA");
  EXPECT_EQ(messages_[0].text, text_of(407) + text_of(408));
  EXPECT_FALSE(messages_[0].text.isEmpty());
  guarded_get_text_ptr(-1);

  EXPECT_EQ(read_work("maximum.dat").size(), 162u) << "the frame still wrote the window state";
  EXPECT_NE(read_work("startup.mar").find("998 "), std::string::npos) << "the default chart was saved";

  messages_.clear();
  ASSERT_TRUE(start());
  EXPECT_TRUE(messages_.empty());
  EXPECT_TRUE(wait_for_drawing());
}

TEST_F(ShellTest, AnEarthMapKeepsTheTimeOfItsMarkFile) {
  work_.write("startup.mar", startup_mar_with({{"16 currtime", "16 currtime 2451545.250000"},
                                               {"56 ast labe", "56 ast labe 0 0 1 0 7"}}));
  ASSERT_TRUE(start());
  EXPECT_EQ(chart_param_int(chart(), PARAM_EARTH_MAP), 1);
  EXPECT_DOUBLE_EQ(chart_param_double(chart(), PARAM_JD), 2451545.25);
}

TEST_F(ShellTest, ASkyChartTakesTheTimeOfNowAndThenTheCommandLine) {
  work_.write("startup.mar", startup_mar_with({{"16 currtime", "16 currtime 2451545.250000"}}));
  ASSERT_TRUE(start());
  EXPECT_GT(chart_param_double(chart(), PARAM_JD), 2460000.0);
  app()->CloseDocument();

  work_.write("startup.mar", startup_mar_with({{"16 currtime", "16 currtime 2451545.250000"}}));
  ASSERT_TRUE(start("-tJ2451000.5"));
  EXPECT_DOUBLE_EQ(chart_param_double(chart(), PARAM_JD), 2451000.5);
}

TEST_F(ShellTest, ANewDocumentReadsTheStartUpFileAgainIntoTheSameChart) {
  ASSERT_TRUE(start());
  ASSERT_TRUE(wait_for_drawing());
  const int h = chart();
  set_chart_param_double(h, PARAM_JD, 2440000.5);
  set_chart_param_double(h, PARAM_ZOOM_LEVEL, 9.0);
  // The command goes the way of a menu pick: to the main window, through
  // the view to the application.
  post_command(frame(), ID_FILE_NEW);
  ASSERT_TRUE(wait_for_drawing());
  EXPECT_EQ(chart(), h);
  EXPECT_GT(chart_param_double(h, PARAM_JD), 2460000.0);
  EXPECT_DOUBLE_EQ(chart_param_double(h, PARAM_ZOOM_LEVEL), 1.0);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ShellTest, BlocksLeftAtTheEndAreReported) {
  ASSERT_TRUE(start());
  void* left = MEM_ALLOC(37);
  app()->CloseDocument();
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].title, "ZORVA");
  EXPECT_EQ(messages_[0].text, "\nNear memory: 1 allocations 37 bytes");
  MEM_FREE(left);
}

// A start-up file that does not read whole is not used: one message names
// it and what was wrong, the default chart is shown, and the damaged file is
// kept beside the new one that the end of the run writes.
TEST_F(ShellTest, ADamagedStartUpFileIsKeptAsideAndTheDefaultChartShown) {
  const std::string shipped = testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/data/startup.mar");
  ASSERT_GT(shipped.size(), 1000u);
  std::string random;
  for (int i = 0; i < 3028; ++i) random += static_cast<char>((i * 131 + 7) % 251);
  const std::string startup = work_.file("startup.mar");
  const std::string aside = startup + ".damaged";
  // The damaged files hold lines of the whole program other than the
  // shipped ones, so that taking any of them from the damaged file shows.
  const std::vector<std::pair<std::string, std::string>> own_program_lines = {
      {"51 language", "51 language e 3"},
      {"18 drive", "18 drive    Q:\\elsewhere\\"},
      {"57 video", "57 video    6"},
      {"65 cometcrc", "65 cometcrc 1234abcd"},
  };
  const std::string users = startup_mar_with(own_program_lines);
  std::vector<std::pair<std::string, std::string>> damaged_level = own_program_lines;
  damaged_level.emplace_back("3  level", "3  level    x");
  // The line of the level in the shipped file, counted from 1.
  const long level_line = 1 + std::count(shipped.begin(), shipped.begin() + shipped.find("\n3  level") + 1, '\n');
  ASSERT_NE(users.substr(0, 1000).find("\n18 drive    Q:"), std::string::npos)
      << "the cut file holds changed lines too";
  const struct {
    const char* what;
    std::function<void()> make;
    MarkFileDamage damage;
  } cases[] = {
      {"random bytes", [&] { work_.write("startup.mar", random); }, {MarkFileDamage::NOT_A_LINE, 1}},
      {"empty", [&] { work_.write("startup.mar", ""); }, {MarkFileDamage::EMPTY}},
      {"a folder", [&] { work_.write("startup.mar/inside", "x"); }, {MarkFileDamage::FOLDER}},
      {"cut", [&] { work_.write("startup.mar", users.substr(0, 1000)); }, {MarkFileDamage::CUT_SHORT}},
      {"a damaged line", [&] { work_.write("startup.mar", startup_mar_with(damaged_level)); },
       {MarkFileDamage::BAD_LINE, level_line, 3}},
      {"1 GB",
       [&] {
         work_.write("startup.mar", users);
         std::filesystem::resize_file(startup, 1000000000);
       },
       {MarkFileDamage::TOO_LARGE, 1000000000}},
  };
  // What a first start shows.
  ASSERT_TRUE(start());
  const double first_level = chart_param_double(chart(), PARAM_ZOOM_LEVEL);
  const std::string first_folders = DATA_DIR_LIST;
  const int first_variant = TEXT_VARIANT;
  const int16_t first_video_mode = VIDEO_MODE;
  const uint32_t first_checksum = COMET_CHECKSUM;
  app()->CloseDocument();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(startup);
    set_data_dir_list("");
    c.make();
    const bool folder = std::filesystem::is_directory(startup);
    const auto size = folder ? 0 : std::filesystem::file_size(startup);
    messages_.clear();
    ASSERT_TRUE(start());
    ASSERT_EQ(messages_.size(), 1u);
    const std::string reason = describe_mark_file_damage(c.damage);
    EXPECT_EQ(messages_[0].text.toStdString(),
              *format_text(3061, "%s %s %s", startup.c_str(), reason.c_str(), aside.c_str()));
    // The chart of a first start, with its data folders, so that the stars
    // are drawn.
    EXPECT_DOUBLE_EQ(chart_param_double(chart(), PARAM_ZOOM_LEVEL), first_level);
    EXPECT_EQ(std::string(DATA_DIR_LIST), first_folders);
    EXPECT_EQ(TEXT_VARIANT, first_variant);
    EXPECT_EQ(VIDEO_MODE, first_video_mode);
    EXPECT_EQ(COMET_CHECKSUM, first_checksum);
    ASSERT_TRUE(folder ? std::filesystem::is_directory(aside) : std::filesystem::file_size(aside) == size);
    app()->CloseDocument();
    EXPECT_EQ(read_work("startup.mar").substr(0, 12), "998 created ") << "a new start-up file";
    ASSERT_TRUE(folder ? std::filesystem::is_directory(aside) : std::filesystem::file_size(aside) == size)
        << "the damaged one is kept";
    std::filesystem::remove_all(aside);
  }
}

// A FIFO in the place of the start-up file does not hold the start: it is
// refused as not a plain file, set aside, and the default chart is shown.
TEST_F(ShellTest, AStartUpFileThatIsAFifoIsRefusedWithoutAWait) {
  const std::string startup = work_.file("startup.mar");
  ASSERT_EQ(::mkfifo(startup.c_str(), 0600), 0);
  ASSERT_TRUE(start());
  ASSERT_EQ(messages_.size(), 1u);
  const std::string reason = describe_mark_file_damage({MarkFileDamage::NOT_PLAIN});
  EXPECT_EQ(messages_[0].text.toStdString(),
            *format_text(3061, "%s %s %s", startup.c_str(), reason.c_str(), (startup + ".damaged").c_str()));
  EXPECT_GE(chart(), 0);
}

// A start-up file damaged while the program runs is set aside as well when
// a new document reads it again.
TEST_F(ShellTest, AStartUpFileDamagedSinceTheStartIsSetAsideWhenReadAgain) {
  ASSERT_TRUE(start());
  work_.write("startup.mar", "");
  EXPECT_TRUE(app()->document()->OnNewDocument());
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(work_.file("startup.mar.damaged")));
  EXPECT_GT(std::filesystem::file_size(work_.file("startup.mar")), 1000u) << "the data folders' file again";
}

// ---------------------------------------------------------------- the working folder

std::set<std::string> files_in(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

TEST_F(ShellTest, ASaveThatFailsIsSaidOnceWithTheFolderAndTheReasons) {
  ASSERT_TRUE(start());
  // Folders where the files should be: no rename can replace them, for
  // root neither.
  std::filesystem::remove(work_.file("startup.mar"));
  work_.write("startup.mar/kept", "old");
  work_.write("maximum.dat/kept", "old");
  app()->CloseDocument();
  ASSERT_EQ(messages_.size(), 1u);
  const std::string text = messages_[0].text.toStdString();
  EXPECT_EQ(text.find(language_text(2081).substr(0, 20)), 0u) << text;
  EXPECT_NE(text.find(work_.path()), std::string::npos) << "the folder is named: " << text;
  EXPECT_NE(text.find("cannot replace 'startup.mar'"), std::string::npos) << text;
  EXPECT_NE(text.find("cannot replace 'maximum.dat'"), std::string::npos) << text;
  EXPECT_NE(text.find("Is a directory"), std::string::npos) << "the reason: " << text;
  EXPECT_EQ(read_work("startup.mar/kept"), "old");
  EXPECT_EQ(read_work("maximum.dat/kept"), "old");
  for (const std::string& name : files_in(work_.path()))
    EXPECT_FALSE(platform::is_temporary_file_name(name)) << "a temporary file is left: " << name;
  guarded_get_text_ptr(-1);
}

TEST_F(ShellTest, ASecondProgramOnTheFolderSaysSoAndSavesNothing) {
  work_.write(".startup.mar.AbC123", "left by a killed program");
  const std::string saved = startup_mar_with({{"16 currtime", "16 currtime 2451545.250000"}});
  work_.write("startup.mar", saved);
  auto first = std::make_unique<platform::WorkingFolderLock>(work_.path());
  ASSERT_EQ(first->state(), platform::FolderLock::HELD);
  ASSERT_TRUE(start());
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text.toStdString(), *format_text(2082, "%s", work_.path().c_str()));
  EXPECT_FALSE(app()->saving());
  app()->CloseDocument();
  EXPECT_EQ(messages_.size(), 1u) << "nothing more is said at the end";
  EXPECT_EQ(read_work("startup.mar"), saved);
  EXPECT_FALSE(platform::path_exists("maximum.dat"));
  EXPECT_EQ(read_work(".startup.mar.AbC123"), "left by a killed program") << "it may be the other's";

  // Once the first has ended, the folder is this one's again.
  first.reset();
  messages_.clear();
  ASSERT_TRUE(start());
  EXPECT_TRUE(messages_.empty());
  EXPECT_TRUE(app()->saving());
  EXPECT_FALSE(platform::path_exists(".startup.mar.AbC123"));
  app()->CloseDocument();
  EXPECT_NE(read_work("startup.mar"), saved);
  EXPECT_EQ(read_work("maximum.dat").size(), 162u);
}

// Every file of a folder below a path, with what tells one state of it from
// another.
std::map<std::string, platform::FileStamp> stamps_below(const std::string& folder) {
  std::map<std::string, platform::FileStamp> stamps;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string path = entry.path().string();
    stamps[path.substr(folder.size())] = platform::file_stamp(path);
  }
  return stamps;
}

// A program on a folder another holds writes nothing into it: what it
// writes (the derived files of its drawing, working copies, the cache, a
// mark file, its settings) lands in a private folder that reads through to
// the shared one, and goes when the program ends.
TEST_F(ShellTest, ASecondProgramWritesNothingIntoTheFolder) {
  work_.write("startup.mar", startup_mar_with({}));
  work_.write("tdf_list.dat", "0\r\n");
  work_.write("shared.mar", startup_mar_with({{"3  level", "3  level    4.000000"}}));
  platform::WorkingFolderLock other(work_.path());
  ASSERT_EQ(other.state(), platform::FolderLock::HELD);
  const auto before = stamps_below(work_.path());
  ASSERT_TRUE(start());
  ASSERT_TRUE(wait_for_drawing());
  const std::string private_folder = std::filesystem::current_path().string();
  EXPECT_NE(private_folder, work_.path()) << "it works in a folder of its own";
  // Working copies, the cache, a mark file, the settings, the marks list.
  if (std::FILE* copy = open_local_copy("text\\timezone.nam", "rb")) std::fclose(copy);
  if (std::FILE* cached = open_cached("text\\hotkey.dat", "rb")) std::fclose(cached);
  EXPECT_EQ(write_mar_file(chart(), "mine", nullptr), 0);
  // What it reads, it reads from the shared folder.
  EXPECT_EQ(read_mar_file(chart(), "shared"), 0) << "a mark file of the shared folder reads";
  EXPECT_DOUBLE_EQ(chart_param_double(chart(), PARAM_ZOOM_LEVEL), 4.0);
  EXPECT_EQ(set_setting("GUEST_TEST", "1"), 0);
  EXPECT_EQ(update_list_index(LIST_INDEX_MARKS), 0);
  std::FILE* marks = platform::open_file(MARK_LIST_FILE, "rb");
  ASSERT_NE(marks, nullptr);
  std::string listed;
  read_rest_of_file(marks, listed);
  std::fclose(marks);
  EXPECT_NE(listed.find("shared.mar"), std::string::npos) << "the shared folder's marks are listed: " << listed;
  EXPECT_NE(listed.find("mine.mar"), std::string::npos) << listed;
  EXPECT_TRUE(std::filesystem::exists(private_folder + "/mine.mar"));
  app()->CloseDocument();

  EXPECT_EQ(std::filesystem::current_path().string(), work_.path()) << "back in the shared folder";
  EXPECT_FALSE(std::filesystem::exists(private_folder)) << "the private folder went";
  const auto after = stamps_below(work_.path());
  EXPECT_EQ(after.size(), before.size());
  for (const auto& [name, stamp] : after) {
    const auto was = before.find(name);
    if (was == before.end()) {
      ADD_FAILURE() << "written into the shared folder: " << name;
    } else {
      EXPECT_EQ(stamp, was->second) << "changed in the shared folder: " << name;
    }
  }
}

TEST_F(ShellTest, TemporaryFilesOfInterruptedWritesAreRemovedAtTheStart) {
  testing_support::ScopedEnv home("ZORVA_HOME", work_.path().c_str());
  for (const char* name : {".startup.mar.AbC123", ".maximum.dat.q1w2e3", ".toolbar.dat.ZZZZZZ", "notes.txt", ".kept"})
    work_.write(name, "x");
  ASSERT_TRUE(start());
  const std::set<std::string> names = files_in(work_.path());
  for (const char* gone : {".startup.mar.AbC123", ".maximum.dat.q1w2e3", ".toolbar.dat.ZZZZZZ"})
    EXPECT_FALSE(names.count(gone)) << gone;
  for (const char* kept : {"notes.txt", ".kept"}) EXPECT_TRUE(names.count(kept)) << kept;
}

// A working folder may be the user's home: the dot files found there are
// the user's, those of a temporary file's shape too.
TEST_F(ShellTest, TheUsersDotFilesInTheWorkingFolderSurviveTheStart) {
  const char* const users[] = {".gitconfig", ".bash_history", ".Xauthority", ".observing.backup", ".plan.2026ab",
                               ".zorva.backup", ".overlays.2026ab"};
  testing_support::ScopedEnv home("ZORVA_HOME", work_.path().c_str());
  for (const char* name : users) work_.write(name, "mine");
  work_.write(".zorva.dat.q1w2e3", "left by a killed program");
  work_.write(".Plan____.uov.AbC123", "left by a killed program");
  ASSERT_TRUE(start());
  const std::set<std::string> names = files_in(work_.path());
  for (const char* name : users) EXPECT_EQ(read_work(name), "mine") << name;
  EXPECT_FALSE(names.count(".zorva.dat.q1w2e3"));
  EXPECT_FALSE(names.count(".Plan____.uov.AbC123"));
}

// Started in a folder that is not its working folder (a home folder, say),
// the program sweeps nothing there, not even its own kind of name.
TEST_F(ShellTest, NothingIsSweptInAFolderThatIsNotTheWorkingFolder) {
  testing_support::TempDir elsewhere;
  testing_support::ScopedEnv home("ZORVA_HOME", elsewhere.path().c_str());
  work_.write(".startup.mar.AbC123", "not here");
  ASSERT_TRUE(start());
  EXPECT_EQ(read_work(".startup.mar.AbC123"), "not here");
}

TEST_F(ShellTest, AWorkingFolderThatCannotBeWrittenStartsFromTheDataFolder) {
  // The working folder goes from under the program: nothing, for root
  // neither, can be made in it.
  testing_support::ScopedEnv home("ZORVA_HOME", work_.path().c_str());
  std::filesystem::remove(work_.path());
  ASSERT_TRUE(start());
  ASSERT_EQ(messages_.size(), 1u) << "the start says the folder cannot be written";
  EXPECT_EQ(messages_[0].text.toStdString(), *format_text(2571, "%s", work_.path().c_str()));
  messages_.clear();
  ASSERT_TRUE(wait_for_drawing());
  EXPECT_FALSE(text_of(407).isEmpty()) << "the language file is read from the data folder";
  app()->CloseDocument();
  ASSERT_EQ(messages_.size(), 1u) << "the failed saves are said once";
  const std::string text = messages_[0].text.toStdString();
  EXPECT_EQ(text.find(language_text(2081).substr(0, 20)), 0u) << text;
  EXPECT_NE(text.find(work_.path()), std::string::npos) << text;
  guarded_get_text_ptr(-1);
  std::filesystem::create_directories(work_.path());
  std::filesystem::current_path(work_.path());
}

// A working copy cut in half or garbled (random bytes of its size) is
// replaced from the data folder at the next start, with one message naming
// it, and the chart is the one an undamaged start shows: Jupiter in the
// centre where it stands.
TEST_F(ShellTest, ADamagedWorkingCopyIsReplacedFromTheDataFolderWithOneMessage) {
  const std::string args = "-oJupiter -t2026-12-24 00:00";
  auto centre = [&] {
    const auto* c = static_cast<const double*>(chart_param_ptr(chart(), PARAM_DRAWN_CENTRE));
    return std::pair<double, double>(c[0], c[1]);
  };
  ASSERT_TRUE(start(args));
  ASSERT_TRUE(wait_for_drawing());
  EXPECT_TRUE(messages_.empty());
  const auto expected = centre();
  // Jupiter at 2026-12-24 0h UT, astrometric J2000 (python3-ephem 4.1):
  // RA 148.9915, Dec +13.5436 degrees; measured worst 0.0085 degree.
  EXPECT_NEAR(360.0 - expected.first * angles::DEGREES_PER_RADIAN, 148.9915, 0.01);
  EXPECT_NEAR(expected.second * angles::DEGREES_PER_RADIAN, 13.5436, 0.01);
  app()->CloseDocument();
  for (const char* file : {"vsop.bin", "strings.dat", "sm_tycho.lmp", "comets.dat", "astdata.ast", "bitfont", "hotkey.dat"}) {
    const std::string original = read_work(file);
    ASSERT_GT(original.size(), 100u) << file << " is taken at a start";
    for (const bool cut : {true, false}) {
      SCOPED_TRACE(std::string(file) + (cut ? " cut" : " garbled"));
      std::string damaged = original.substr(0, original.size() / 2);
      if (!cut) {
        damaged = original;
        uint32_t seed = 77;
        for (char& c : damaged) c = char((seed = seed * 1103515245u + 12345u) >> 23);
      }
      work_.write(file, damaged);
      // What a new run opens afresh.
      forget_checked_working_copies();
      reset_asteroid_file_cache();
      close_region_files();
      get_text_ptr(-1);
      messages_.clear();
      ASSERT_TRUE(start(args));
      ASSERT_TRUE(wait_for_drawing());
      ASSERT_EQ(messages_.size(), 1u);
      EXPECT_EQ(messages_[0].text.toStdString(), *format_text(2563, "%s", file));
      EXPECT_EQ(read_work(file), original);
      const auto drawn = centre();
      // The chart's clock runs on between the starts: a few 1e-9 radian.
      EXPECT_NEAR(drawn.first, expected.first, 1e-7);
      EXPECT_NEAR(drawn.second, expected.second, 1e-7);
      app()->CloseDocument();
    }
  }
}

// A cut list of the copies' sums blames none of the whole copies it lists
// (the last line cut mid-sum named hotkey.dat or bitfont as damaged).
TEST_F(ShellTest, ACutListOfCopySumsBlamesNoWholeCopy) {
  ASSERT_TRUE(start());
  app()->CloseDocument();
  const std::string sums = read_work(WORKING_COPY_SUMS);
  ASSERT_GT(sums.size(), 40u);
  const std::string last_line = sums.substr(sums.rfind('\n', sums.size() - 2) + 1);
  for (const size_t cut : {sums.size() - 3, sums.size() - 10, sums.size() - last_line.size() / 2}) {
    SCOPED_TRACE(cut);
    work_.write(WORKING_COPY_SUMS, sums.substr(0, cut));
    forget_checked_working_copies();
    get_text_ptr(-1);
    messages_.clear();
    ASSERT_TRUE(start());
    ASSERT_TRUE(wait_for_drawing());
    EXPECT_TRUE(messages_.empty()) << messages_[0].text.toStdString();
    app()->CloseDocument();
  }
}

TEST_F(ShellTest, AStartUpFailureWithoutALanguageFileIsWordedInEnglish) {
  testing_support::TempDir empty;
  set_data_dir_list(empty.path() + "/");
  EXPECT_FALSE(start());
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_TRUE(messages_[0].text.startsWith("The chart could not be set up")) << messages_[0].text.toStdString();
  EXPECT_TRUE(messages_[0].text.contains("startup.mar"));
  guarded_get_text_ptr(-1);
}

// ---------------------------------------------------------------- pending toolbar additions

// A line of a numbered-record file: the number from column 1, the text
// from column 27.
std::string record(int number, const char* text) {
  std::string line = " " + std::to_string(number);
  line.resize(27, ' ');
  return line + text + "\r\n";
}

TEST_F(ShellTest, PendingToolbarAdditionsAreMergedAtTheStart) {
  work_.write("toolbar.dat", "0002\r\n" + record(10, "old ten") + record(12, "old twelve"));
  work_.write("tool_add.dat", "A\r\n" + record(11, "new eleven") + record(12, "new twelve"));
  ASSERT_TRUE(start());
  EXPECT_EQ(read_work("toolbar.dat"),
            "0003\r\n" + record(10, "old ten") + record(11, "new eleven") + record(12, "new twelve"));
  EXPECT_FALSE(platform::path_exists("tool_add.dat")) << "the additions are used up";
}

TEST_F(ShellTest, AFailedToolbarMergeKeepsTheAdditionsForTheNextStart) {
  work_.write("tool_add.dat", "A\r\n" + record(11, "new eleven"));
  ASSERT_TRUE(start());
  EXPECT_EQ(read_work("tool_add.dat"), "A\r\n" + record(11, "new eleven"));
  EXPECT_FALSE(platform::path_exists("toolbar.dat"));
}

// ---------------------------------------------------------------- the command line

// A value runs to the next option, a blank, a '-' and a letter: paths and
// dates with a '-' in them stay whole.
TEST(CommandLine, ValuesRunToTheNextOption) {
  const struct {
    const char* text;
    std::vector<std::pair<char, std::string>> options;
  } cases[] = {
      {"", {}},
      {"-m", {{'m', ""}}},
      {"-m -x1", {{'m', ""}, {'x', "1"}}},
      {"-a12", {{'a', "12"}}},
      {"-a2019,M 31 -o M13 ", {{'a', "2019,M 31"}, {'o', " M13"}}},
      {"-tJ2451545.0-1", {{'t', "J2451545.0-1"}}},
      {"-t2001-06-15 12:00", {{'t', "2001-06-15 12:00"}}},
      {"-m/path/my-marks/test.mar -t-2d", {{'m', "/path/my-marks/test.mar"}, {'t', "-2d"}}},
      {"-oNGC 1234 -5", {{'o', "NGC 1234 -5"}}},
      {"-mwinter -tJ2451545.0 -oM42", {{'m', "winter"}, {'t', "J2451545.0"}, {'o', "M42"}}},
      {"-a2134,-t2026-12-24 22:00", {{'a', "2134,-t2026-12-24 22:00"}}},
      {"-a2134, -t2026-12-24 22:00", {{'a', "2134,"}, {'t', "2026-12-24 22:00"}}},
      {"x-my file -myour-file", {{'m', "your-file"}}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<char, std::string>> got;
    for (const CommandLineOption& option : parse_command_line(c.text)) got.emplace_back(option.letter, option.value);
    EXPECT_EQ(got, c.options) << c.text;
  }
}

TEST(CommandLine, ALongValueIsCut) {
  const std::string text = "-o" + std::string(300, 'x');
  const auto options = parse_command_line(text);
  ASSERT_EQ(options.size(), 1u);
  EXPECT_EQ(options[0].value, std::string(195, 'x'));
}

// The catalogue commands (object search) are recorded instead of run.
class CommandLineRun : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    recorded_.clear();
    saved_ = ACTION_HANDLERS;
    ACTION_HANDLERS.catalogue = [](ChartInfo*, int id, char* text) {
      recorded_.emplace_back(id, text);
      return 1;
    };
  }
  void TearDown() override {
    ACTION_HANDLERS = saved_;
    ShellTest::TearDown();
  }
  static std::vector<std::pair<int, std::string>> recorded_;
  ActionHandlerTable saved_{};
};
std::vector<std::pair<int, std::string>> CommandLineRun::recorded_;

TEST_F(CommandLineRun, ObjectsAreFoundByTheirNamesAsTheyStand) {
  ASSERT_TRUE(start("-a2019,M 31 -o M13 "));
  const std::vector<std::pair<int, std::string>> expected = {{2019, "M 31"}, {2019, " M13"}};
  EXPECT_EQ(recorded_, expected);
}

TEST_F(CommandLineRun, OptionsWithoutWhatTheyNeedDoNothing) {
  const double before = get_current_jd();
  ASSERT_TRUE(start("-a2019 -a0,M31 -m -x1 -t"));
  EXPECT_TRUE(recorded_.empty());
  EXPECT_GE(chart_param_double(chart(), PARAM_JD), before - 1e-6);
}

TEST_F(CommandLineRun, ATimeCutAtADashIsStillRead) {
  ASSERT_TRUE(start("-tJ2451545.0-1"));
  EXPECT_DOUBLE_EQ(chart_param_double(chart(), PARAM_JD), 2451545.0);
}

// A mark file in a folder with a '-' in its name, and a date written with
// '-', are taken whole.
TEST_F(ShellTest, PathsAndDatesWithADashAreTakenWhole) {
  ASSERT_TRUE(start());
  set_chart_param_double(chart(), PARAM_ZOOM_LEVEL, 7.0);
  work_.make_folder("my-marks");
  const std::string mark = work_.file("my-marks/test.mar");
  ASSERT_EQ(write_mar_file(chart(), mark.c_str(), nullptr), 0);
  app()->CloseDocument();
  ASSERT_TRUE(start("-m" + mark + " -t2001-06-15 12:00"));
  EXPECT_TRUE(messages_.empty()) << messages_[0].text.toStdString();
  EXPECT_DOUBLE_EQ(chart_param_double(chart(), PARAM_ZOOM_LEVEL), 7.0);
  double jd = chart_param_double(chart(), PARAM_JD);
  // 2001 June 15, 12:00 in the chart's zone (the shipped chart's is UT).
  EXPECT_NEAR(jd, 2452076.0, 1.0 / 1440) << std::fixed << jd;
}

// Each option that fails says so, once, and the chart stays as it was.
TEST_F(ShellTest, AnOptionThatFailsSaysSo) {
  work_.write("cut.mar", "1  ra       10.000000\r\n2  dec      2");
  // A FIFO that nothing writes to would hold a plain open for ever.
  ASSERT_EQ(::mkfifo(work_.file("pipe.mar").c_str(), 0600), 0);
  const struct {
    std::string options;
    std::string expected;  // the start of the one message
  } cases[] = {
      {"-mnowhere", *format_text(3072, "%s %s", "nowhere", get_text(3063)->c_str())},
      {"-mcut", *format_text(3072, "%s %s", "cut", get_text(3068)->c_str())},
      {"-mpipe", *format_text(3072, "%s %s", "pipe", get_text(3065)->c_str())},
      {"-tno such time", *format_text(3073, "%s", "-tno such time") + " " + *get_text(1533)},
      {"-a2118,nowhere.tle", *format_text(3073, "%s", "-a2118,nowhere.tle") + " " + *get_text(1040)},
      {"-oNo Such Star Anywhere", *format_text(3073, "%s", "-oNo Such Star Anywhere") + " " + *get_text(99)},
      {"-aabc", *format_text(TEXT_ACTION_OPTION_FORM, "%s", "-aabc")},
      {"-a2118", *format_text(TEXT_ACTION_OPTION_FORM, "%s", "-a2118")},
      {"-a-5,", *format_text(TEXT_ACTION_OPTION_FORM, "%s", "-a-5,")},
      {"-a0,", *format_text(TEXT_ACTION_OPTION_FORM, "%s", "-a0,")},
      {"-a99999999999999999999,", *format_text(TEXT_ACTION_OPTION_FORM, "%s", "-a99999999999999999999,")},
      {"-x", *format_text(TEXT_UNKNOWN_OPTION, "%s", "-x") + " " + *get_text(TEXT_COMMAND_LINE_OPTIONS)},
      {"--help", *get_text(TEXT_COMMAND_LINE_OPTIONS)},
      {"-a2032,TOFFSET=3600", *format_text(2567, "%s", "-a2032,TOFFSET=3600")},
      {"-a9999,x", *format_text(2567, "%s", "-a9999,x")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    messages_.clear();
    ASSERT_TRUE(start(c.options));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text.toStdString(), c.expected);
    double centre[2] = {};
    ASSERT_EQ(get_chart_centre(chart(), centre, FRAME_EQUATORIAL), 0);
    EXPECT_GT(std::fabs(centre[0] - 10.0 * angles::RADIANS_PER_DEGREE), 1e-3) << "the cut file is not read";
    app()->CloseDocument();
  }
}

// Whatever a start takes from its command line and mark files is kept at
// the close in a start-up file that the next start reads whole; what it
// cannot keep is refused with a message and the chart keeps its time.
TEST_F(ShellTest, WhatAStartTakesIsSavedAndReadWholeAtTheNextStart) {
  work_.write("pole.mar", "998 created 2451545.000000 702\r\n2  dec      -9999.000000\r\n");
  work_.write("ends.mar",
              "998 created 2451545.000000 702\r\n1  ra       -360.000000\r\n2  dec      90.000000\r\n"
              "11 lat/lon  -180.000000 -90.000000 0\r\n15 timezone 24.000\r\n");
  const struct {
    std::string options;
    bool told;          // a message names what was refused
    const char* saved;  // the time the start-up file keeps, when given
  } cases[] = {
      {"-tJ1e300", true, nullptr},
      {"-tJnan", true, nullptr},
      {"-t+1e300", true, nullptr},
      {"-t2026-13-45 10:00", true, nullptr},
      {"-t-500-01-01 06:00", false, "16 currtime 1538438.750000"},
      {"-tJ-365000000000", false, "16 currtime -365000000000.000000"},
      {"-mpole", true, nullptr},
      {"-mends -t2026-12-24 22:00", false, nullptr},
      {"-a2134, -t1000000000-12-31 23:59", false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    messages_.clear();
    ASSERT_TRUE(start(c.options));
    const double jd = chart_param_double(chart(), PARAM_JD);
    EXPECT_TRUE(std::isfinite(jd));
    EXPECT_EQ(messages_.size(), c.told ? 1u : 0u) << (messages_.empty() ? "" : messages_[0].text.toStdString());
    app()->CloseDocument();
    EXPECT_EQ(check_mar_file("startup.mar"), 0) << mark_file_read_error();
    const std::string saved = read_work("startup.mar");
    if (c.saved) {
      EXPECT_NE(saved.find(c.saved), std::string::npos) << saved;
    }
    messages_.clear();
    ASSERT_TRUE(start());
    EXPECT_TRUE(messages_.empty()) << messages_[0].text.toStdString();
    app()->CloseDocument();
  }
}

// The zenith command and a time, in either order, give the zenith of that
// time, whether the chart saved at the last close had the zenith up or
// north up (which keeps its centre's right ascension and declination when
// only the time changes).
TEST_F(ShellTest, TheZenithIsThatOfTheTimeGiven) {
  for (const int zenith_mode : {1, 0}) {
    for (const char* options : {"-a2134, -tJ2451545.0", "-tJ2451545.0 -a2134,", "-a2134, -t2026-12-24 22:00"}) {
      SCOPED_TRACE(std::string(options) + (zenith_mode ? ", zenith up" : ", north up"));
      ASSERT_TRUE(start());
      set_chart_param_int(chart(), PARAM_ZENITH_MODE, zenith_mode);
      app()->CloseDocument();
      ASSERT_TRUE(start(options));
      EXPECT_EQ(chart_param_int(chart(), PARAM_ZENITH_MODE), zenith_mode);
      if (std::string(options).find("J2451545") != std::string::npos) {
        EXPECT_DOUBLE_EQ(chart_param_double(chart(), PARAM_JD), 2451545.0);
      }
      double horizon[2] = {};
      ASSERT_EQ(get_chart_centre(chart(), horizon, FRAME_HORIZON), 0);
      EXPECT_NEAR(horizon[1], angles::HALF_PI, 1e-5) << "the centre is the zenith";
      app()->CloseDocument();
      std::filesystem::remove(work_.file("startup.mar"));
    }
  }
}

// An object and a time, in either order, centre on the object at that time:
// Jupiter at J2000.0 stood at RA 23.87, Dec +8.60 degrees (python3-ephem,
// astrometric), some 90 degrees from where it stands in the 2020s.
TEST_F(ShellTest, AnObjectIsCentredWhereItIsAtTheTimeGiven) {
  for (const char* options : {"-oJupiter -tJ2451545.0", "-tJ2451545.0 -oJupiter"}) {
    SCOPED_TRACE(options);
    ASSERT_TRUE(start(options));
    EXPECT_TRUE(messages_.empty());
    EXPECT_DOUBLE_EQ(chart_param_double(chart(), PARAM_JD), 2451545.0);
    double centre[2] = {};
    ASSERT_EQ(get_chart_centre(chart(), centre, FRAME_EQUATORIAL), 0);
    // The chart counts its right ascension the other way round.
    EXPECT_NEAR(360.0 - centre[0] * angles::DEGREES_PER_RADIAN, 23.87, 0.2);
    EXPECT_NEAR(centre[1] * angles::DEGREES_PER_RADIAN, 8.60, 0.2);
    app()->CloseDocument();
    std::filesystem::remove(work_.file("startup.mar"));
  }
}

TEST_F(CommandLineRun, OptionsApplyInTheOrderTheyStand) {
  ASSERT_TRUE(start());
  set_chart_param_double(chart(), PARAM_JD, 2440000.5);
  set_chart_param_double(chart(), PARAM_ZOOM_LEVEL, 7.0);
  ASSERT_EQ(write_mar_file(chart(), "winter", nullptr), 0);
  app()->CloseDocument();

  // A time before the mark file is overwritten by it; one after it holds.
  ASSERT_TRUE(start("-tJ2451000.5 -mwinter -tJ2451545.0 -oM42"));
  EXPECT_DOUBLE_EQ(chart_param_double(chart(), PARAM_JD), 2451545.0);
  EXPECT_DOUBLE_EQ(chart_param_double(chart(), PARAM_ZOOM_LEVEL), 7.0);
  const std::vector<std::pair<int, std::string>> expected = {{2019, "M42"}};
  EXPECT_EQ(recorded_, expected);
}

}  // namespace

namespace restart {

using shell_testing::app;
using shell_testing::ShellTest;

// What a person sees of a chart: its centre in the sky and on the horizon,
// its field, which way is up and how far it is turned.
struct Seen {
  double ra = 0, dec = 0, az = 0, alt = 0, level = 0, inversion_angle = 0;
  int zenith_mode = 0, inversion = 0;
};
Seen seen(int h) {
  Seen s;
  double p[2] = {};
  get_chart_centre(h, p, 1);
  s.ra = p[0];
  s.dec = p[1];
  get_chart_centre(h, p, 2);
  s.az = p[0];
  s.alt = p[1];
  s.level = chart_param_double(h, PARAM_ZOOM_LEVEL);
  s.inversion_angle = chart_param_double(h, PARAM_INVERSION_ANGLE);
  s.zenith_mode = chart_param_int(h, PARAM_ZENITH_MODE);
  s.inversion = chart_param_int(h, PARAM_INVERSION);
  return s;
}

// The screen direction from the chart's centre to a point a degree north
// of it, in degrees from up through the left (0: north is up).
double north_on_screen(int h) {
  double centre[2] = {}, north[2] = {}, c[2] = {}, n[2] = {};
  get_chart_centre(h, centre, 1);
  north[0] = centre[0];
  north[1] = centre[1] + 1.0 * angles::RADIANS_PER_DEGREE;
  sky_to_screen(h, c, centre);
  sky_to_screen(h, n, north);
  return std::atan2(c[0] - n[0], c[1] - n[1]) * angles::DEGREES_PER_RADIAN;
}

TEST_F(ShellTest, ARestartShowsTheChartThatWasClosed) {
  ASSERT_TRUE(start("-a2134,"));
  ASSERT_TRUE(wait_for_drawing());
  const Seen closed = seen(chart());
  EXPECT_NEAR(closed.alt, angles::HALF_PI, 1e-6) << "a zenith chart";
  EXPECT_NEAR(north_on_screen(chart()), 0.0, 0.5) << "north up";
  app()->CloseDocument();

  // Started again three hours later: the zenith of then, the same way up.
  ASSERT_EQ(set_setting("TOFFSET", "10800"), 0);
  ASSERT_TRUE(start());
  ASSERT_TRUE(wait_for_drawing());
  const Seen again = seen(chart());
  EXPECT_NEAR(again.alt, angles::HALF_PI, 1e-5) << "a zenith chart again";
  EXPECT_NEAR(north_on_screen(chart()), 0.0, 0.5) << "north up";
  EXPECT_DOUBLE_EQ(again.level, closed.level);
  EXPECT_EQ(again.zenith_mode, closed.zenith_mode);
  EXPECT_EQ(again.inversion, closed.inversion);
  EXPECT_NEAR(again.inversion_angle, closed.inversion_angle, 1e-6);
  // The stars moved on: the centre is three hours of sidereal time on.
  EXPECT_GT(std::fabs(again.ra - closed.ra), 0.7);
  app()->CloseDocument();
  set_setting("TOFFSET", "");
}

// The shipped start-up file shows right ascension in hours, minutes and
// seconds and declination in degrees, minutes and seconds.
TEST_F(ShellTest, TheShippedChartShowsRaInHmsAndDecInDms) {
  ASSERT_TRUE(start());
  const int flags = chart_param_int(chart(), PARAM_FORMAT_FLAGS_1);
  char ra[40], dec[40];
  // The chart keeps right ascensions reversed (360 degrees less the RA).
  format_ra(ra, sizeof ra, 360.0 - 236.522, flags, 4.84813681109536e-06);
  format_angle(dec, sizeof dec, 51.4778, flags, 4.84813681109536e-06);
  EXPECT_TRUE(std::regex_search(ra, std::regex(R"(15h *46m *[0-9.]+s)"))) << ra;
  EXPECT_TRUE(std::regex_search(dec, std::regex(R"(51.*28.*40)"))) << dec;
  EXPECT_EQ(std::string(ra).find("deg"), std::string::npos) << ra;
}

}  // namespace restart

namespace finding {

using shell_testing::app;
using shell_testing::ShellTest;

// The satellites of the shipped element file: found by name through both
// searches (Go to > Find by name, Go to > Artificial satellite); the test
// sets, with epochs 2000 to 2006, cannot be placed today, which is said,
// and at a time near their epoch the chart is centred on the satellite.
TEST_F(ShellTest, ASatelliteOfTheElementFileIsFoundByNameOrSaysWhyNot) {
  ASSERT_TRUE(start());
  ASSERT_TRUE(wait_for_drawing());
  double found[2] = {};
  EXPECT_EQ(get_object_position(chart(), -1, "TEST 00005", found), FIND_SATELLITE_CANNOT_BE_PLACED);
  char text[80] = "TEST 00005";
  EXPECT_EQ(execute_action(chart(), CMD_FIND_SATELLITE, text), 2521);
  EXPECT_NE(guarded_get_text_ptr(2521), nullptr);
  EXPECT_GT(std::strlen(guarded_get_text_ptr(2521)), 20u);
  std::snprintf(text, sizeof text, "NO SUCH SATELLITE");
  EXPECT_EQ(execute_action(chart(), CMD_FIND_SATELLITE, text), 1198);
  EXPECT_EQ(get_object_position(chart(), -1, "NO SUCH SATELLITE", found), -1);

  // The epoch of TEST 00005 is day 179.78 of 2000.
  set_chart_param_double(chart(), PARAM_JD, 2451723.78);
  EXPECT_EQ(get_object_position(chart(), -1, "test 00005", found), 0) << "as typed in lower case";
  std::snprintf(text, sizeof text, "TEST 00005");
  EXPECT_EQ(execute_action(chart(), CMD_FIND_SATELLITE, text), 1);
  double centre[2] = {};
  get_chart_centre(chart(), centre, 0);
  EXPECT_NEAR(centre[0], found[0], 1e-6);
  EXPECT_NEAR(centre[1], found[1], 1e-6);
}

// Go to > Find by name > Asteroid or comet (catalogue code 0x1007) on the
// sample data: an asteroid by number or by name, in any letter case.
TEST_F(ShellTest, AsteroidsOfTheSampleDataAreFoundByNumberOrName) {
  ASSERT_TRUE(start());
  ASSERT_TRUE(wait_for_drawing());
  for (const char* name : {"1", "(4)", "Ceres", "vesta", "Hebe"}) {
    double found[2] = {-9, -9};
    EXPECT_EQ(get_object_position(chart(), 0x1007, name, found), 0) << name;
    EXPECT_GE(found[1], -1.6) << name;
  }
  // The found asteroid's name, which heads its information text, is its
  // number and name, without the magnitude values of the names file.
  double found[2] = {};
  ASSERT_EQ(get_object_position(chart(), 0x1007, "1", found), 0);
  EXPECT_STREQ(static_cast<const char*>(chart_param_ptr(chart(), PARAM_FOUND_TEXT)), "(1) Ceres");
}

// Go to > Find by name > Asteroid or comet asks for the designation and
// centres the chart on it; an unknown one is said to be not found.  The
// command line's -o finds by name the same way.
TEST_F(ShellTest, TheFindByNameMenuAsksForTheAsteroidAndCentresOnIt) {
  ASSERT_TRUE(start());
  ASSERT_TRUE(wait_for_drawing());
  std::vector<DialogRequest> asked;
  std::string answer = "Ceres";
  set_dialog_script([&](const DialogRequest& request) {
    asked.push_back(request);
    return DialogAnswer{true, answer};
  });
  double expected[2] = {};
  ASSERT_EQ(get_object_position(chart(), 0x1007, "Ceres", expected), 0);
  view()->ExecuteCommand(CMD_FIND_ASTEROID_OR_COMET, 0);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].prompt, text_of(106).toStdString());
  double centre[2] = {};
  get_chart_centre(chart(), centre, 1);
  EXPECT_NEAR(centre[0], expected[0], 1e-6);
  EXPECT_NEAR(centre[1], expected[1], 1e-6);
  EXPECT_TRUE(messages_.empty());

  answer = "No such asteroid";
  view()->ExecuteCommand(CMD_FIND_ASTEROID_OR_COMET, 0);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, text_of(107));
  set_dialog_script({});
  app()->CloseDocument();

  ASSERT_TRUE(start("-oBetelgeuse"));
  get_chart_centre(chart(), centre, 1);
  ASSERT_EQ(get_object_position(chart(), -1, "Betelgeuse", expected), 0);
  EXPECT_NEAR(centre[0], expected[0], 1e-6);
  EXPECT_NEAR(centre[1], expected[1], 1e-6);
}

}  // namespace finding

namespace observer {

using shell_testing::ShellTest;

// Time > Observer > Humidity, Temperature and Pressure ask for the value
// and set it; the menu had only the engine's complaint about a value
// nobody could type.
TEST_F(ShellTest, TheAtmosphereItemsAskForTheirValue) {
  ASSERT_TRUE(start());
  ASSERT_TRUE(wait_for_drawing());
  struct Case {
    int command;
    int prompt;
    const char* typed;
    int param;
    double value;
  };
  // 68 F is 20 C; 760 mm of mercury is 1.0132522731514813 bar.
  const Case cases[] = {
      {CMD_ATMOSPHERE_FIRST, 1296, "55", PARAM_HUMIDITY, 55.0},
      {CMD_ATMOSPHERE_FIRST + 1, 1297, "68F", PARAM_TEMPERATURE, 20.0},
      {CMD_ATMOSPHERE_LAST, 1298, "760", PARAM_PRESSURE, 1.0132522731514813},
  };
  for (const Case& c : cases) {
    std::vector<DialogRequest> asked;
    set_dialog_script([&](const DialogRequest& request) {
      asked.push_back(request);
      return DialogAnswer{true, c.typed};
    });
    view()->ExecuteCommand(c.command, 0);
    ASSERT_EQ(asked.size(), 1u) << c.command;
    EXPECT_EQ(asked[0].prompt, std::string(guarded_get_text_ptr(c.prompt))) << c.command;
    EXPECT_NEAR(chart_param_double(chart(), c.param), c.value, 1e-9) << c.command;
    EXPECT_TRUE(messages_.empty()) << c.command;
  }
  set_dialog_script({});
}

}  // namespace observer
