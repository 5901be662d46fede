// The view's helpers opened the way the commands open them and answered by
// a script: the file dialog, the element editor,
// the planet-map, class, image and overlay editors and the font record,
// with the chart's and the files' state afterwards.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/chart/chart_parameters.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/services/moving_bodies.h"
#include "engine/services/ui_services.h"
#include "engine/text/text_formats.h"
#include "platform/drawing/raster_context.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/scripted_dialogs.h"
#include "ui/dialogs/comet_elements_dialog.h"
#include "ui/dialogs/dialog_helpers.h"
#include "ui/dialogs/file_menu_dialogs.h"
#include "ui/dialogs/image_dialogs.h"
#include "ui/dialogs/object_class_dialogs.h"
#include "ui/dialogs/object_files.h"
#include "ui/dialogs/planet_options_dialog.h"
#include "ui/view/file_name_box.h"

namespace {

using namespace dialog_testing;

// An answer that picks line `line` of a list.
DialogAnswer pick(int line) {
  DialogAnswer a = ok();
  // Lines count from 0, so pick(1) takes the second record and pick(3) the last of four.
  a.selection = line;
  return a;
}

// Keeps a copy of the moving-body table around each test and gives the tests a run_with that
// reports unused answers.
class ViewHelpersTest : public ScriptedDialogTest {
 protected:
  void SetUp() override {
    ScriptedDialogTest::SetUp();
    // Copied whole before the test body runs, because the planet test puts a function of its own
    // into this global table; TearDown copies it back even if an ASSERT ended the test early.
    saved_bodies_ = MOVING_BODIES;
  }
  void TearDown() override {
    MOVING_BODIES = saved_bodies_;
    ScriptedDialogTest::TearDown();
  }
  // Runs open() with the answers; the number of answers left over.
  size_t run_with(std::vector<DialogAnswer> answers, const std::function<void()>& open) {
    script(std::move(answers));
    open();
    // More than zero means that a dialog the script was meant for never opened. Several tests
    // below rely on exactly that to show that a call gave up beforehand.
    return answers_.size();
  }
  MovingBodyTable saved_bodies_;
};

// ---------------------------------------------------------------- the file dialog

TEST_F(ViewHelpersTest, FileDialogStartsInTheFolderOfItsPathAndGivesTheWholePath) {
  ASSERT_TRUE(started());
  std::filesystem::create_directories(work_file("plates/north"));
  const std::string here = QDir::currentPath().toStdString();
  // Made absolute because the recorded starting folder is compared as text.
  const std::string plates = QDir(QString::fromStdString(work_file("plates/north"))).absolutePath().toStdString();
  struct Case {
    const char* name;
    bool open;
    const char* folder;
    DialogAnswer answer;
    std::string start;  // the folder the dialog starts in
    std::string out;
  };
  // Program paths come with backslashes and in any case: the first row writes NORTH for a folder
  // created as north, and the dialog must still start in the real one. The part after the last
  // backslash is a file name and plays no role in the folder.
  const Case cases[] = {
      {"a program path names its folder", true, "plates\\NORTH\\m31.fit", typed("m33.fit"), plates,
       plates + "/m33.fit"},
      {"an absolute answer stays as it is", true, "plates\\north\\", typed("/tmp/x.fit"), plates, "/tmp/x.fit"},
      {"no folder: the working folder", false, nullptr, typed("chart.ps"), here, here + "/chart.ps"},
      {"a bare name has no folder part", false, "chart.bmp", typed("a.bmp"), here, here + "/a.bmp"},
      {"Cancel gives an empty path", true, "plates\\north\\a.fit", cancel(), plates, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts with some text, so the Cancel row proves that the string is emptied and not merely
    // left alone.
    std::string out = "left over";
    EXPECT_EQ(run_with({c.answer}, [&] { AskFileName(c.open, "fit", "*.fit", out, c.folder); }), 0u);
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].dialog, c.open ? "@FileOpenDlg" : "@FileSaveDlg");
    EXPECT_EQ(asked_[0].text, "*.fit");
    ASSERT_EQ(asked_[0].lines.size(), 2u);
    // The request carries the starting folder as its first line and the default extension as its
    // second; the filter is its text.
    EXPECT_EQ(asked_[0].lines[0], c.start);
    EXPECT_EQ(asked_[0].lines[1], "fit");
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(QDir::currentPath().toStdString(), here) << "the working folder stays";
  }
}

TEST_F(ViewHelpersTest, OrbitFileChooserHandsTheFileToTheEngineAndReportsItsResult) {
  ASSERT_TRUE(started());
  testing_support::TempDir files;
  files.write("mpcorb.dat", "elements\n");
  const std::string file = files.file("mpcorb.dat");
  struct Case {
    const char* name;
    int which;
    DialogAnswer answer;
    int engine_result;
    int result;
    int command;  // 0: the engine was not asked
  };
  // The engine's 0 for an import comes back as 1, while a failure such as 2481 is handed on
  // unchanged. A caller therefore has to compare with 1; a test for non-zero would take the
  // failure for a success. The argument which chooses the command, 2052 for 0 and 2146 for 1.
  const Case cases[] = {
      {"imported", 0, typed(file), 0, 1, 2052},
      {"the residuals of the found object", 1, typed(file), 1, 1, 2146},
      {"a failed import is no success", 0, typed(file), 2481, 2481, 2052},
      {"a file that does not open is said with its name", 0, typed(files.file("none.dat")), 0, 0, 0},
      {"cancelled", 0, cancel(), 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts a new record for each case, so the one call expected below belongs to this case
    // alone.
    record_chart_actions();
    chart_action_result = c.engine_result;
    // No row expects -9, so it cannot be mistaken for an answer of the chooser.
    int result = -9;
    EXPECT_EQ(run_with({c.answer}, [&] { result = ChooseMpcorbFile(c.which); }), 0u);
    EXPECT_EQ(result, c.result);
    // The row is recognised by the start of its name; if the row is renamed, this check is
    // silently skipped.
    if (std::string(c.name).starts_with("a file that does not open")) {
      ASSERT_EQ(messages_.size(), 1u);
      EXPECT_EQ(messages_[0].text.toStdString(), *format_text(2569, "%s", files.file("none.dat").c_str()));
    }
    // A file that cannot be opened is reported before the engine is called, so neither that row
    // nor the cancelled one may leave a call behind.
    if (c.command == 0) {
      EXPECT_TRUE(chart_calls.empty());
    } else {
      ASSERT_EQ(chart_calls.size(), 1u);
      EXPECT_EQ(chart_calls[0].id, c.command);
      EXPECT_EQ(chart_calls[0].text, file);
    }
  }
}

// ---------------------------------------------------------------- the element editor

// "comets.dat" with two records and the two "(new ...)" lines after them.
std::string element_file() {
  // Builds the text from the program's own formatter, so the columns are the ones the editor
  // reads. The same function serves as the expected content where nothing may change.
  CometEntry comet;
  comet.name = "C/2026 A1 (Test)";
  comet.date = "12.5 March 2026";
  comet.q = 0.8;
  comet.e = 1.0;
  comet.i = 45.0;
  CometEntry asteroid;
  asteroid.asteroid = true;
  asteroid.name = "(99999) Testa";
  asteroid.date = "27.0 October 2026";
  asteroid.m = 120.5;
  // In an entry for an asteroid on a closed orbit this field holds the semi-major axis. The record
  // stores the perihelion distance instead: 2.5 x (1 - 0.2) = 2.0.
  asteroid.q = 2.5;  // a
  asteroid.e = 0.2;
  // The (new ...) lines are complete records with a name of their own; they supply the values a
  // new object starts from.
  CometEntry new_asteroid = asteroid;
  new_asteroid.name = "(new asteroid)";
  CometEntry new_comet = comet;
  new_comet.name = "(new comet)";
  // The count in the first line covers the two real records only, although four records follow it.
  return "2\r\n" + format_comet_record(comet, "") + "\r\n" + format_comet_record(asteroid, "") + "\r\n" +
         format_comet_record(new_comet, "") + "\r\n" + format_comet_record(new_asteroid, "") + "\r\n";
}

TEST_F(ViewHelpersTest, ElementEditorEditsThePickedRecordAndAddsANewOne) {
  ASSERT_TRUE(started());
  constexpr int kName = 471, kQ = 474, kE = 475;
  struct Case {
    const char* name;
    std::vector<DialogAnswer> answers;
    bool changed;
    size_t dialogs;  // requests: the list, then the element dialog
    std::function<void(const std::vector<std::string>&)> check;
  };
  const std::vector<Case> cases = {
      {"an asteroid shows a and keeps it on OK",
       {pick(1), ok({entry(kName, "(99999) Renamed")})},
       true,
       2,
       [this](const std::vector<std::string>& l) {
         EXPECT_EQ(asked_[0].dialog, "@SelectAddCometDlg");
         EXPECT_EQ(asked_[0].lines.size(), 4u) << "the records and the two (new ...) lines";
         EXPECT_EQ(field_of(asked_[1], kName)->text, "(99999) Testa");
         EXPECT_EQ(field_of(asked_[1], kQ)->text, double_text(2.5)) << "a = q / (1 - e)";
         EXPECT_EQ(field_of(asked_[1], 472)->text.substr(0, 17), "27.00000 October ");
         // The count line and four records: an edit replaces a line and adds none.
         ASSERT_EQ(l.size(), 5u);
         EXPECT_EQ(l[0], "2");
         EXPECT_EQ(l[2].substr(0, 15), "(99999) Renamed");
         double q = 0.0;
         // The numbers start at column 42, after the name: day, month, year and mean anomaly are
         // skipped, then q is read. Skipped fields are not counted by sscanf, so one match is the
         // full result.
         ASSERT_EQ(std::sscanf(l[2].c_str() + 42, "%*f %*d %*d %*f %lf", &q), 1);
         // The dialog was left showing the axis 2.5, and OK has to turn it back into q: 2.5 x 0.8
         // = 2.0. Storing the shown number as it is would enlarge the orbit with each OK.
         EXPECT_DOUBLE_EQ(q, 2.0);
       }},
      {"a (new ...) line adds a record before the (new ...) lines",
       {pick(3), ok({entry(kName, "(12345) Neu")})},
       true,
       2,
       [](const std::vector<std::string>& l) {
         ASSERT_EQ(l.size(), 6u);
         EXPECT_EQ(l[0], "3");
         EXPECT_EQ(l[1].substr(0, 16), "C/2026 A1 (Test)");
         EXPECT_EQ(l[2].substr(0, 13), "(99999) Testa");
         EXPECT_EQ(l[3].substr(0, 11), "(12345) Neu");
         // Column 152 marks the record as an asteroid; the new one takes this from the line it was
         // started from.
         EXPECT_EQ(l[3][152], 'A');
         EXPECT_EQ(l[4].substr(0, 11), "(new comet)");
         EXPECT_EQ(l[5].substr(0, 14), "(new asteroid)");
       }},
      {"an open asteroid orbit shows and keeps q",
       {pick(1), ok({entry(kE, "1.5"), entry(kQ, "3")})},
       true,
       2,
       [](const std::vector<std::string>& l) {
         double q = 0.0, e = 0.0;
         ASSERT_EQ(std::sscanf(l[2].c_str() + 42, "%*f %*d %*d %*f %lf %lf", &q, &e), 2);
         // With e = 1.5 there is no closed orbit and q / (1 - e) would be negative, so the typed 3
         // is q itself and is stored without conversion.
         EXPECT_DOUBLE_EQ(q, 3.0);
         EXPECT_DOUBLE_EQ(e, 1.5);
       }},
      {"a comet keeps q",
       {pick(0), cancel()},
       false,
       2,
       [this](const std::vector<std::string>& l) {
         EXPECT_EQ(field_of(asked_[1], kQ)->text, double_text(0.8));
         EXPECT_FALSE(field_of(asked_[1], 473)->enabled) << "a comet has no mean anomaly";
         EXPECT_EQ(l[1].substr(0, 16), "C/2026 A1 (Test)");
       }},
      {"a bad element keeps the dialog open",
       {pick(1), ok({entry(kE, "12")}), cancel()},
       false,
       3,
       [this](const std::vector<std::string>& l) {
         // An eccentricity out of range is refused by name and the dialog is asked again, which is
         // why this case counts three requests: the list and the element dialog twice.
         EXPECT_TRUE(said("Eccentricity e takes a number from 0 to 10; \"12\" is not one."));
         EXPECT_EQ(l[2].substr(0, 13), "(99999) Testa");
       }},
      {"the list cancelled", {cancel()}, false, 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written anew for each case, since the cases before may have renamed or added records.
    work_.write("comets.dat", element_file());
    // Starts with the opposite of the expected answer, so only the editor's own result can make
    // the check pass.
    bool changed = !c.changed;
    EXPECT_EQ(run_with(c.answers, [&] { changed = EditCometElements(); }), 0u);
    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(asked_.size(), c.dialogs);
    if (c.check) c.check(testing_support::read_lines(work_file("comets.dat")));
    if (!c.changed) {
      // Compared byte for byte: a cancelled edit may not even reformat the file.
      EXPECT_EQ(read_work("comets.dat"), element_file());
    }
    // The topic is global, so one left set after the dialogs have closed would still be there for
    // the next one.
    EXPECT_EQ(HelpTopic, nullptr);
  }
}

TEST_F(ViewHelpersTest, ElementLinesWhoseNumbersDoNotReadOpenNoDialog) {
  ASSERT_TRUE(started());
  work_.write("comets.dat", element_file());
  const std::string good = testing_support::read_lines(work_file("comets.dat")).at(1);
  const std::string lines[] = {
      "Short line", good.substr(0, 42) + "12.5 x 2026",
      good.substr(0, 42) + "12.5 13 2026 0 1 0 0 0 0 2000 0 0",  // month 13
  };
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    work_.write("comets.dat", "1\r\n" + line + "\r\n");
    bool changed = true;
    // One answer is left over, the ok() meant for the element dialog. The unreadable record is
    // noticed after the pick and before that dialog opens.
    EXPECT_EQ(run_with({pick(0), ok()}, [&] { changed = EditCometElements(); }), 1u);
    EXPECT_FALSE(changed);
    EXPECT_EQ(asked_.size(), 1u) << "only the list";
  }
}

// ---------------------------------------------------------------- planet maps

TEST_F(ViewHelpersTest, PlanetOptionsShowTheMapByteAndStoreWhatChanged) {
  ASSERT_TRUE(started());
  const int h = chart();
  // Static, so that the function put into the table can read it without a capture.
  static int body_in_view = -1;
  MOVING_BODIES.find_planet_on_chart = [](ChartInfo*) { return body_in_view; };
  constexpr int kJupiter = 5;
  // Two map variants of Jupiter in the working folder.
  work_.write("planet05.qwe", "map");
  // The two digits are the body's number and the letter before them tells the variant: t for the
  // first map, u for the second.
  work_.write("planeu05.qwe", "map");

  body_in_view = -1;
  EXPECT_EQ(run_with({ok()}, [&] { EXPECT_EQ(EditPlanetOptions(h), 0); }), 1u) << "no body: no dialog";

  body_in_view = kJupiter;
  // The low four bits hold the variant counted from 0 and the bits above are switches. The radios
  // 551 to 555 stand for the variant plus 2, so variant 1 is index 3, which is control 554.
  PLANET_MAP_OPTIONS[kJupiter] = PLANET_MAP_FEATURE_NAMES | 1;  // names, the second map
  set_chart_param_int(h, PARAM_PLANET_CONTRAST_LOW, 0);
  set_chart_param_int(h, PARAM_PLANET_CONTRAST_HIGH, 0);
  set_chart_param_double(h, PARAM_PLANET_CONTRAST_VALUE, 2.6);
  set_chart_param_double(h, PARAM_GRS_LONGITUDE, 40.0);
  // Bit 0 belongs to box 504 and bit 1 to box 505. The 0x8 has no box in the dialog and is there
  // to show that OK keeps it.
  set_chart_param_int(h, PARAM_PLANET_FLAGS, 0x8 | 1);
  int result = -1;
  EXPECT_EQ(run_with({cancel()}, [&] { result = EditPlanetOptions(h); }), 0u);
  EXPECT_EQ(result, 0);
  ASSERT_EQ(asked_.size(), 1u);
  const DialogRequest& shown = asked_[0];
  EXPECT_EQ(field_of(shown, 501)->value, 0);
  EXPECT_EQ(field_of(shown, 502)->value, 1);
  EXPECT_EQ(field_of(shown, 503)->value, 0);
  EXPECT_EQ(field_of(shown, 504)->value, 1) << "bit 0 of the planet options";
  EXPECT_EQ(field_of(shown, 505)->value, 0);
  EXPECT_EQ(field_of(shown, 554)->value, 1) << "variant 1 is map 2: index 3";
  EXPECT_TRUE(field_of(shown, 554)->enabled);
  EXPECT_FALSE(field_of(shown, 555)->enabled) << "two maps only";
  EXPECT_EQ(field_of(shown, 473)->text, double_text(40.0));
  EXPECT_EQ(field_of(shown, 334)->text, double_text(3.0)) << "rounded";
  // This run was cancelled, so the rounding of 2.6 to 3 is written back as the dialog opens and
  // does not depend on OK.
  EXPECT_DOUBLE_EQ(chart_param_double(h, PARAM_PLANET_CONTRAST_VALUE), 3.0) << "and stored rounded";
  EXPECT_EQ(PLANET_MAP_OPTIONS[kJupiter], PLANET_MAP_FEATURE_NAMES | 1) << "Cancel keeps the byte";

  // OK with the grid, the plain disc and a new longitude.
  EXPECT_EQ(run_with({ok({value(503, 1), value(551, 1), value(505, 1), entry(473, "200")})},
                     [&] { result = EditPlanetOptions(h); }),
            0u);
  EXPECT_EQ(result, 1);
  // Radio 551 is index 0, and 0 - 2 = -2 becomes 14 in four bits. Without that masking the minus
  // sign would spill into the switches above.
  EXPECT_EQ(PLANET_MAP_OPTIONS[kJupiter], PLANET_MAP_GRID | PLANET_MAP_FEATURE_NAMES | 14) << "plain disc: 0 - 2";
  EXPECT_DOUBLE_EQ(chart_param_double(h, PARAM_GRS_LONGITUDE), 200.0);
  EXPECT_EQ(chart_param_int(h, PARAM_PLANET_FLAGS), 0x8 | 3) << "the other bits kept";
  // High 0 and low 0 opened as the full range 0..256.
  EXPECT_EQ(chart_param_int(h, PARAM_PLANET_CONTRAST_LOW), 0);
  EXPECT_EQ(chart_param_int(h, PARAM_PLANET_CONTRAST_HIGH), 256);

  // Every variant there: the count stops at the sixteen the bits can name.
  for (const char* letter : {"", "u", "v", "w", "x", "y", "z", "0", "1", "2", "3", "4", "5", "a"})
    work_.write(std::string("plane") + (letter[0] ? letter : "t") + "05.qwe", "map");
  // Back to the first map with every switch off, so the last check can see whether merely opening
  // the dialog altered the byte.
  PLANET_MAP_OPTIONS[kJupiter] = 0;
  EXPECT_EQ(run_with({cancel()}, [&] { result = EditPlanetOptions(h); }), 0u);
  EXPECT_EQ(result, 0);
  // Radio 555 is index 4, the third map; it was disabled while there were only two files.
  EXPECT_TRUE(field_of(asked_[0], 555)->enabled);
  EXPECT_EQ(PLANET_MAP_OPTIONS[kJupiter], 0);
}

// ---------------------------------------------------------------- classes, images, overlays

TEST_F(ViewHelpersTest, ClassDisplayShowsAndStoresTheClassTables) {
  ASSERT_TRUE(started());
  const int h = chart();
  // These point into the chart's own tables, so the test sets up and reads the classes directly,
  // without going through the dialog's code.
  auto* modes = static_cast<int32_t*>(chart_param_ptr(h, PARAM_CLASS_MODE_WORDS));
  auto* mags = static_cast<int32_t*>(chart_param_ptr(h, PARAM_CLASS_MAG_LIMITS));
  auto* colours = static_cast<int32_t*>(chart_param_ptr(h, PARAM_CLASS_FIRST_COLOURS));
  ASSERT_TRUE(modes && mags && colours);
  struct Case {
    const char* name;
    int c;
    // The low two bits of the mode are the display mode, one value for each of the radios 551 to
    // 554, and bit 2 turns the labels on. The magnitude limit is kept in tenths.
    int32_t mode, mag;
    DialogAnswer answer;
    int result;
    int32_t mode_after, mag_after;
    const char* shown;
  };
  // The second row guards the sign: -5 / 10 is 0 in whole numbers, so a text put together from
  // quotient and remainder would lose the minus. The third row ends at 0x40 | 4 | 3, with the
  // label bit and mode 3 set and 0x40 untouched.
  const Case cases[] = {
      {"-15 tenths shows as -1.5; 6.5 stores 65", 4, 0x18 | 2, -15, ok({entry(471, "6.5")}), 0, 0x18 | 2, 65, "-1.5"},
      {"-5 tenths shows as -0.5; -1.5 stores -15", 8, 3, -5, ok({entry(471, "-1.5")}), 0, 3, -15, "-0.5"},
      {"labels and the auto mode; the bits above kept", 10, 0x40, 100, ok({value(501, 1), value(554, 1)}), 0,
       0x40 | 4 | 3, 100, "10.0"},
      {"Cancel keeps it", 12, 2, 50, cancel({value(551, 1)}), -1, 2, 50, "5.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    modes[c.c] = c.mode;
    mags[c.c] = c.mag;
    int result = -9;
    EXPECT_EQ(run_with({c.answer}, [&] { result = EditClassDisplay(h, c.c); }), 0u);
    EXPECT_EQ(result, c.result);
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(field_of(asked_[0], 471)->text, c.shown);
    EXPECT_EQ(modes[c.c], c.mode_after);
    EXPECT_EQ(mags[c.c], c.mag_after);
  }
  // The options of the planets' class, the colour of classes above 1 but
  // not 5 and 6.
  EXPECT_EQ(run_with({cancel()}, [&] { EditClassDisplay(h, 4); }), 0u);
  // Control 187 opens the options and 188 the colour; class 5 below has neither.
  EXPECT_TRUE(field_of(asked_[0], 187)->enabled);
  EXPECT_TRUE(field_of(asked_[0], 188)->enabled);
  EXPECT_EQ(run_with({cancel()}, [&] { EditClassDisplay(h, 5); }), 0u);
  EXPECT_FALSE(field_of(asked_[0], 187)->enabled);
  EXPECT_FALSE(field_of(asked_[0], 188)->enabled);
  // Classes outside the fifteen open nothing.
  for (int c : {-1, 15, 99}) {
    // -2 sets a class out of range apart from Cancel, which gives -1. The unused answer shows that
    // no dialog opened, so the tables were not read past their end.
    EXPECT_EQ(run_with({ok()}, [&] { EXPECT_EQ(EditClassDisplay(h, c), -2); }), 1u) << c;
  }
}

TEST_F(ViewHelpersTest, ImageOptionsToggleTheImageBitAndStoreTheRange) {
  ASSERT_TRUE(started());
  const int h = chart();
  auto* limits = static_cast<double*>(chart_param_ptr(h, PARAM_DISPLAY_LIMITS));
  ASSERT_NE(limits, nullptr);
  // 0x10 is the image bit that box 501 shows; 0x1 belongs to another layer and has to survive the
  // change.
  set_chart_param_int(h, PARAM_LAYER_FLAGS, 0x10 | 0x1);
  set_chart_param_int(h, PARAM_IMAGE_INVERT, 0);
  limits[2] = 0.1;
  limits[3] = 2.0;
  int result = 0;
  EXPECT_EQ(run_with({ok({value(501, 0), value(502, 1), entry(472, "0.5"), entry(473, "4")})},
                     [&] { result = EditImageOptions(h); }),
            0u);
  EXPECT_EQ(field_of(asked_[0], 501)->value, 1);
  EXPECT_EQ(field_of(asked_[0], 472)->text, double_text(0.1));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(chart_param_int(h, PARAM_LAYER_FLAGS), 0x1);
  EXPECT_EQ(chart_param_int(h, PARAM_IMAGE_INVERT), 1);
  // Entries 2 and 3 of the limits are the low and high ends of the range, edited in fields 472 and
  // 473.
  EXPECT_DOUBLE_EQ(limits[2], 0.5);
  EXPECT_DOUBLE_EQ(limits[3], 4.0);
  // A bad entry keeps the dialog open; Cancel changes nothing.
  EXPECT_EQ(run_with({ok({value(501, 1), entry(472, "x")}), cancel()}, [&] { result = EditImageOptions(h); }), 0u);
  EXPECT_EQ(result, -1);
  EXPECT_TRUE(said("takes a number from -1000000000 to 1000000000; \"x\" is not one."));
  // The refused OK had also ticked 501. The image bit is still clear, so nothing is stored until
  // the entries have been read.
  EXPECT_EQ(chart_param_int(h, PARAM_LAYER_FLAGS), 0x1);
  EXPECT_DOUBLE_EQ(limits[2], 0.5);
}

// Digits that do not fit are cut off, not rounded: 12.5 gives 12 and 9.99 gives 9.9. Below 1 the
// leading zero is dropped to keep two decimals. Values from 1000 up stop at 999 and negative ones
// at .00, so a record can never grow wider.
TEST(OverlayLimitText, ThreeColumnsHoldEveryLimit) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {12.5, " 12"}, {2.5, "2.5"},   {0.25, ".25"},   {10.0, " 10"},     {9.99, "9.9"},
      {0.0, ".00"},  {999.0, "999"}, {1000.0, "999"}, {123456.0, "999"}, {-3.0, ".00"},
  };
  for (const auto& c : cases) EXPECT_EQ(overlay_limit_text(c.value), c.text) << c.value;
}

// An overlay list of 54-byte records (52 characters and CR LF).
std::string overlay_record(const std::string& name, bool on, const std::string& title, const char* low,
                           const char* high) {
  // The columns add up to 12 + 1 + 1 + 1 + 30 + 3 + 1 + 3 = 52. Name and title are padded and also
  // cut to their width, so a long one cannot push the limits out of place; 64 bytes leave room for
  // CR LF and the terminator.
  char record[64];
  std::snprintf(record, sizeof record, "%-12.12s %c %-30.30s%3s %3s\r\n", name.c_str(), on ? '*' : ' ', title.c_str(),
                low, high);
  return record;
}

TEST_F(ViewHelpersTest, OverlayListRecordIsEditedInPlaceAndTheRestKept) {
  ASSERT_TRUE(started());
  const int h = chart();
  // The first record holds only the count, padded to the same length as the others, so record n
  // starts at byte 54 x n.
  const std::string head = std::string("   3") + std::string(48, ' ') + "\r\n";
  ASSERT_EQ(head.size(), 54u);
  const std::string list = head + overlay_record("conlines", true, "Constellation lines", " 30", "180") +
                           overlay_record("messier", true, "Messier objects", ".50", " 10") +
                           overlay_record("my overlay", false, "My overlay", "2.5", " 90");
  auto* colours = static_cast<int32_t*>(chart_param_ptr(h, PARAM_ELEMENT_COLOURS));
  ASSERT_NE(colours, nullptr);
  struct Case {
    const char* name;
    const char* overlay;
    std::vector<DialogAnswer> answers;
    int result;
    size_t dialogs;
    std::string expected;  // the list afterwards
  };
  // Radio 551 turns the overlay off and 552 turns it on. The limits are stored in the three-column
  // form, so 12.5 becomes 12 and 0.25 becomes .25, while the untouched records must come back
  // unchanged.
  const std::vector<Case> cases = {
      {"OK rewrites the record's flag and limits",
       "messier",
       {ok({value(551, 1), entry(472, "12.5"), entry(473, "999")})},
       0,
       1,
       head + overlay_record("conlines", true, "Constellation lines", " 30", "180") +
           overlay_record("messier", false, "Messier objects", " 12", "999") +
           overlay_record("my overlay", false, "My overlay", "2.5", " 90")},
      {"a name matches up to its blank",
       "my",
       {ok({value(552, 1), entry(472, "0.25")})},
       0,
       1,
       head + overlay_record("conlines", true, "Constellation lines", " 30", "180") +
           overlay_record("messier", true, "Messier objects", ".50", " 10") +
           overlay_record("my overlay", true, "My overlay", ".25", " 90")},
      {"a bad limit keeps the dialog open", "messier", {ok({entry(472, "x")}), cancel()}, -1, 2, list},
      {"Cancel", "conlines", {cancel({value(551, 1)})}, -1, 1, list},
      {"an overlay that is not listed", "nothere", {ok()}, -1, 0, list},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    work_.write("overlays.nam", list);
    int result = -9;
    // The number of unused answers is ignored here because the unlisted overlay leaves its answer
    // over; the count of requests below says the same thing for each case.
    run_with(c.answers, [&] { result = EditOverlayList(c.overlay); });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(asked_.size(), c.dialogs);
    EXPECT_EQ(read_work("overlays.nam"), c.expected);
  }
  // The first overlay shows its title and limits and has the colour of
  // element 4.
  work_.write("overlays.nam", list);
  colours[4] = 3;
  run_with({ok()}, [&] { EditOverlayList("conlines"); });
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].prompt, "Constellation lines");
  EXPECT_EQ(field_of(asked_[0], 472)->text, double_text(30.0));
  EXPECT_EQ(field_of(asked_[0], 473)->text, double_text(180.0));
  EXPECT_EQ(field_of(asked_[0], 552)->value, 1);
  EXPECT_TRUE(field_of(asked_[0], 188)->enabled);
  // The colour button is enabled but was not pressed, so OK must leave the colour as it was.
  EXPECT_EQ(colours[4], 3);
  // The third has one too.
  run_with({cancel()}, [&] { EditOverlayList("my overlay"); });
  EXPECT_TRUE(field_of(asked_[0], 188)->enabled);
  // With no list in the working folder (none could be made there) the data
  // folder's is shown.
  std::filesystem::remove(work_file("overlays.nam"));
  // The name constlin does not occur in the list used so far, so the title checked below can only
  // come from the data folder.
  run_with({cancel()}, [&] { EditOverlayList("constlin"); });
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].prompt, "Constellation lines");
}

// ---------------------------------------------------------------- fonts

TEST(FillFontInfoTest, AnEmptyRecordTakesTheContextsFont) {
  QImage image(32, 32, QImage::Format_RGB32);
  platform::RasterContext dc(&image);
  platform::FontSpec spec;
  spec.face = "DejaVu Sans";
  spec.height = 20;
  spec.weight = 700;
  dc.select_font(spec);
  // The braces set the whole record to zero, which is what counts as empty.
  ChartLogFont font{};
  FillFontInfo(&dc, font);
  EXPECT_STREQ(font.face_name, "DejaVu Sans");
  // The height comes from the metrics of the font actually selected and is not simply the 20 asked
  // for, since a real font may measure differently.
  EXPECT_EQ(font.height, dc.font_metrics().height);
  EXPECT_GT(font.height, 0);
  EXPECT_EQ(font.weight, 700);
  EXPECT_EQ(font.out_precision, 7);
  EXPECT_EQ(font.quality, 2);
  EXPECT_EQ(font.clip_precision, 0);
  EXPECT_EQ(font.italic, 0);
  // A record that holds anything stays as it is.
  ChartLogFont chosen{};
  // One field that is not zero is enough for the record to count as chosen, even though it has no
  // face name yet.
  chosen.height = -12;
  const ChartLogFont before = chosen;
  FillFontInfo(&dc, chosen);
  // Comparing the bytes covers all the fields at once, so a default slipped into any of them would
  // be noticed.
  EXPECT_EQ(std::memcmp(&chosen, &before, sizeof chosen), 0);
}

}  // namespace
