// Command strings of links: every token against a recording executor and a
// recording document opener.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/chart/chart.h"
#include "engine/commands/command_executor.h"
#include "engine/commands/command_strings.h"
#include "engine/files/data_files.h"
#include "engine/services/ui_services.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "tests/support/temp_dir.h"

namespace {

struct ActionCall {
  int id;
  std::string text;
};

// The hooks are plain function pointers that cannot carry a fixture, so what they record lies here
// at file scope. SetUp empties both lists; a test that runs several strings clears them itself
// between cases.
std::vector<ActionCall> actions;
std::vector<std::string> opened;

// The text is copied into the record before the buffer is overwritten; the other way round, each
// record would hold only 'w'. Filling ACTION_TEXT_SIZE bytes holds the caller to passing a
// writable buffer of that full size, not the link's own text.
int record_action(ChartInfo* /*chart*/, int id, char* text) {
  actions.push_back({id, text});
  // The executor may write its whole buffer.
  std::memset(text, 'w', ACTION_TEXT_SIZE - 1);
  text[ACTION_TEXT_SIZE - 1] = 0;
  return 1;
}

// The prefix keeps the is_url choice in the record, so a web address handed over as a file fails
// the comparison.
int record_open(const char* target, int is_url) {
  opened.push_back(std::string(is_url ? "url " : "file ") + target);
  return 1;
}

class CommandStringTest : public ::testing::Test {
 protected:
  // The executor, the opener and the data folder list are process-wide, so what is set here or in
  // a test has to be undone in TearDown. The start time differs from every date the strings set,
  // so a token that does nothing shows.
  void SetUp() override {
    actions.clear();
    opened.clear();
    COMMAND_STRING_ACTION = record_action;
    register_open_document(record_open);
    here_ = std::make_unique<testing_support::ScopedCurrentDir>(work_.path());
    chart_.jd = 2451000.5;
  }
  void TearDown() override {
    COMMAND_STRING_ACTION = execute_action;
    register_open_document(nullptr);
    set_data_dir_list("");
    // Released while work_ still exists, since it was built on that folder's path.
    here_.reset();
  }
  testing_support::TempDir work_;
  std::unique_ptr<testing_support::ScopedCurrentDir> here_;
  ChartInfo chart_{};
};

struct TokenCase {
  const char* text;
  // 0 also covers tokens that were skipped or refused. -1 is an unknown first letter, -2 an
  // unknown letter after g, -3 a time text that cannot be read.
  int result;
  std::vector<int> ids;     // commands run
  const char* action_text;  // text of the first command, or null
};

// Planet-style numbers fall into two id ranges: gp0 to gp49 give 2200 + n, gp50 to gp99 give 2600
// + (n - 50), so gp99 is 2649. A number that is absent or out of range runs nothing yet returns 0,
// while an unknown letter ends the string: in q1;gp10 the second token never runs.
TEST_F(CommandStringTest, EveryTokenOfTheTable) {
  const TokenCase cases[] = {
      {"a2006 ", 0, {2006}, ""},
      {"a2006", 0, {2006}, ""},
      {"a2019,Sirius", 0, {2019}, "Sirius"},
      {"a20", 0, {20}, ""},
      {"axyz", 0, {}, nullptr},
      {"ggM 31", 0, {2019}, "M 31"},
      {"ga1P/Halley", 0, {2048}, "1P/Halley"},
      {"gsISS", 0, {2120}, "ISS"},
      {"gp0", 0, {2200}, ""},
      {"gp49", 0, {2249}, ""},
      {"gp50", 0, {2600}, ""},
      {"gp99", 0, {2649}, ""},
      // Only bodies 0..99: gp-2012 would have been command 188.
      {"gp-2012", 0, {}, nullptr},
      {"gp100", 0, {}, nullptr},
      {"gp120", 0, {}, nullptr},
      {"gp", 0, {}, nullptr},
      {"gz", -2, {}, nullptr},
      {"q1;gp10", -1, {}, nullptr},
      {";;j2451545.0;;gp10", 0, {2210}, ""},
      {"", 0, {}, nullptr},
      {";;;", 0, {}, nullptr},
  };
  for (const TokenCase& c : cases) {
    actions.clear();
    EXPECT_EQ(run_command_string(&chart_, c.text), c.result) << c.text;
    // Stops the test on a wrong count, as the lines below index actions by the expected ids. Rows
    // with an action_text have one id, so actions[0] exists there.
    ASSERT_EQ(actions.size(), c.ids.size()) << c.text;
    for (size_t i = 0; i < c.ids.size(); ++i) EXPECT_EQ(actions[i].id, c.ids[i]) << c.text;
    if (c.action_text) {
      EXPECT_EQ(actions[0].text, c.action_text) << c.text;
    }
  }
}

TEST_F(CommandStringTest, TimeTokens) {
  EXPECT_EQ(run_command_string(&chart_, "j2451545.25"), 0);
  EXPECT_EQ(chart_.jd, 2451545.25);
  // A j without a number changes nothing.
  EXPECT_EQ(run_command_string(&chart_, "jabc;jnan"), 0);
  EXPECT_EQ(chart_.jd, 2451545.25);

  EXPECT_EQ(run_command_string(&chart_, "tj2451600.5"), 0);
  EXPECT_DOUBLE_EQ(chart_.jd, 2451600.5);
  EXPECT_EQ(run_command_string(&chart_, "tdj2451545.0"), 0);
  // The d marks a time from which delta T, in seconds, is taken off as a fraction of a day.
  // Doubles of this size are about 5e-10 day apart, so 1e-9 leaves room for rounding only.
  EXPECT_NEAR(chart_.jd, 2451545.0 - ephix::delta_t(2451545.0) / 86400.0, 1e-9);
  // The check above would also pass if delta_t returned 0; this one needs a real shift of more
  // than a minute.
  EXPECT_GT(2451545.0 - chart_.jd, 60.0 / 86400.0);  // delta T was about 64 s

  // A text with no date stops the string; the tokens before it stay done.
  chart_.jd = 2451000.5;
  EXPECT_EQ(run_command_string(&chart_, "j2451545.0;tXYZ;gp3"), -3);
  EXPECT_EQ(chart_.jd, 2451545.0);
  EXPECT_TRUE(actions.empty());
  EXPECT_EQ(run_command_string(&chart_, "tdXYZ"), -3);
  // An unknown letter first: the time stays.
  EXPECT_EQ(run_command_string(&chart_, "q1;j2451600"), -1);
  EXPECT_EQ(chart_.jd, 2451545.0);
}

TEST_F(CommandStringTest, CentreOnPositions) {
  EXPECT_EQ(run_command_string(&chart_, "gr83.5,-5.4"), 0);
  // The chart keeps right ascension mirrored, as 2 pi less the angle: 83.5 degrees is stored as
  // 276.5 degrees in radians. A plain decimal is read as degrees, unlike the typed form below,
  // where 5 35 17 is 5.58806 hours, or 83.8208 degrees.
  EXPECT_NEAR(chart_.projection.centre_ra, angles::TWO_PI - 83.5 * angles::RADIANS_PER_DEGREE, 1e-12);
  EXPECT_NEAR(chart_.projection.centre_dec, -5.4 * angles::RADIANS_PER_DEGREE, 1e-12);
  // Typed angles: RA in hours, dec in degrees.
  EXPECT_EQ(run_command_string(&chart_, "gr5 35 17,-5 23 28"), 0);
  EXPECT_NEAR(chart_.projection.centre_ra,
              angles::TWO_PI - (5.0 + 35.0 / 60 + 17.0 / 3600) * 15.0 * angles::RADIANS_PER_DEGREE, 1e-9);
  EXPECT_NEAR(chart_.projection.centre_dec, -(5.0 + 23.0 / 60 + 28.0 / 3600) * angles::RADIANS_PER_DEGREE, 1e-9);
  // RA 0 and RA 360 both land on 0, inside 0..2 pi.
  EXPECT_EQ(run_command_string(&chart_, "gr0,10"), 0);
  EXPECT_EQ(chart_.projection.centre_ra, 0.0);
  EXPECT_EQ(run_command_string(&chart_, "gr360,10"), 0);
  EXPECT_GE(chart_.projection.centre_ra, 0.0);
  EXPECT_LT(chart_.projection.centre_ra, angles::TWO_PI);

  // No ',' or an unreadable position: the centre stays and the string goes on.
  chart_.projection.centre_ra = 1.0;
  chart_.projection.centre_dec = 0.5;
  // Some of these lack the comma, the others have one but no usable number on either side of it or
  // on one side.
  for (const char* text : {"gr83.5", "gr", "grabc,def", "gr12h,north", "grnan,nan"}) {
    EXPECT_EQ(run_command_string(&chart_, text), 0) << text;
    EXPECT_EQ(chart_.projection.centre_ra, 1.0) << text;
    EXPECT_EQ(chart_.projection.centre_dec, 0.5) << text;
  }
  EXPECT_EQ(run_command_string(&chart_, "gr83.5;gp10"), 0);
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].id, 2210);
}

TEST_F(CommandStringTest, LongTokensAreRefusedWhole) {
  // With its two letters the token has 92 characters. It is dropped, not cut to fit, so no command
  // runs with a shortened name, and gp3 after it still gives 2203.
  const std::string name(90, 'x');
  EXPECT_EQ(run_command_string(&chart_, ("gg" + name + ";gp3").c_str()), 0);
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].id, 2203);
  // 79 characters still run.
  actions.clear();
  const std::string longest = "gg" + std::string(77, 'y');
  EXPECT_EQ(run_command_string(&chart_, longest.c_str()), 0);
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].text, std::string(77, 'y'));
}

TEST_F(CommandStringTest, OpensOnlyFilesOfTheDataAndWorkingFoldersAndWebAddresses) {
  namespace fs = std::filesystem;
  // The expected paths are built from the resolved folder, since a temporary folder may be reached
  // through a symbolic link.
  const fs::path work = fs::canonical(work_.path());
  std::ofstream(work / "notes.txt") << "notes\n";
  fs::create_directories(work / "data" / "text");
  std::ofstream(work / "data" / "text" / "guide.htm") << "<p>guide</p>\n";
  // The script in this second folder does exist, so its refusal comes from where it lies and not
  // from a missing file.
  testing_support::TempDir outside;
  std::ofstream(fs::path(outside.path()) / "evil.sh") << "#!/bin/sh\n";
  set_data_dir_list((work / "data").string() + "/");

  struct OpenCase {
    std::string text;
    std::string expected;  // "" refused
  };
  // An accepted file reaches the opener as a full path with the name's case as on disk and
  // backslashes turned into separators. Web addresses pass unchanged, whatever the case of their
  // scheme.
  const OpenCase cases[] = {
      {"xnotes.txt", "file " + (work / "notes.txt").string()},
      {"xNOTES.TXT", "file " + (work / "notes.txt").string()},
      {"xdata\\text\\guide.htm", "file " + (work / "data" / "text" / "guide.htm").string()},
      {"xhttps://example.org/page", "url https://example.org/page"},
      {"xHTTP://example.org/", "url HTTP://example.org/"},
      {"x" + (fs::path(outside.path()) / "evil.sh").string(), ""},
      {"x..\\..\\..\\bin\\sh", ""},
      {"x/bin/sh", ""},
      {"xmissing.txt", ""},
      {"xfile:///bin/sh", ""},
      {"x", ""},
  };
  for (const OpenCase& c : cases) {
    opened.clear();
    // Opened and refused targets both return 0, so only the opener's record tells them apart.
    EXPECT_EQ(run_command_string(&chart_, c.text.c_str()), 0) << c.text;
    if (c.expected.empty()) {
      EXPECT_TRUE(opened.empty()) << c.text;
    } else {
      ASSERT_EQ(opened.size(), 1u) << c.text;
      EXPECT_EQ(opened[0], c.expected) << c.text;
    }
  }
  // The data folder itself may be opened (a folder shows in the file manager).
  opened.clear();
  EXPECT_EQ(run_command_string(&chart_, ("x" + (work / "data").string()).c_str()), 0);
  EXPECT_EQ(opened.size(), 1u);
}

}  // namespace
