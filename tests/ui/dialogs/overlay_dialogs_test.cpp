// The overlay editor and the user-object list, opened the way the program
// opens them; "user_obj.nam" and the chart afterwards.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/chart/chart_parameters.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/files/settings.h"
#include "ephix/angles.h"
#include "tests/ui/scripted_dialogs.h"
#include "ui/commands/dispatcher.h"
#include "ui/dialogs/overlay_dialogs.h"

namespace {

using namespace dialog_testing;

double centred[3];

class OverlayDialogsTest : public ScriptedDialogTest {
 protected:
  void SetUp() override {
    ScriptedDialogTest::SetUp();
    centred[0] = centred[1] = centred[2] = 0.0;
    // The lambda captures nothing and so writes to the file-level array. It returns 0 and keeps
    // the frame as the third number, which the Go to case expects to be 1.
    DISPATCH.set_chart_centre = [](int, const double position[2], int frame) {
      centred[0] = position[0];
      centred[1] = position[1];
      centred[2] = frame;
      return 0;
    };
  }
  // An assertion that ends a test early can leave the editor open. Deleting it and clearing the
  // pointer here keeps the next test from finding a panel that is gone.
  void TearDown() override {
    if (OverlayEditorPanel) {
      delete OverlayEditorPanel;
      OverlayEditorPanel = nullptr;
    }
    ScriptedDialogTest::TearDown();
  }
  // A list file of these records (texts from the name on).
  void write_list(const std::vector<std::string>& texts) {
    // The first line is the count and each record line starts with its index in three columns and
    // a blank, all ended by CR LF. Two records give "2", then "  0 " and "  1 " before their
    // texts.
    std::string file = std::to_string(texts.size()) + "\r\n";
    for (size_t k = 0; k < texts.size(); ++k) {
      char index[8];
      std::snprintf(index, sizeof index, "%3d ", static_cast<int>(k));
      file += index + texts[k] + "\r\n";
    }
    work_.write("user_obj.nam", file);
  }
  // RA -1.2 and the declination are in radians. The Go to case looks for these same numbers, with
  // -0.4 for the southern Delta.
  static std::string record(const std::string& name, double dec = 0.3) { return user_object_text(name, -1.2, dec); }
};

TEST(UserObjectRecordTest, TheRecordKeepsItsColumnsAndReadsBack) {
  // 5h 34m 31.9s, -22 00' 52": the Dec sign stands at file column 48.
  const double ra = -(5.0 + 34.0 / 60 + 31.9 / 3600) * 15.0 * angles::RADIANS_PER_DEGREE;
  const double dec = -(22.0 + 52.0 / 3600) * angles::RADIANS_PER_DEGREE;
  // The tab in the name must come out as a blank, because the fields of a record are found by
  // their column.
  const std::string text = user_object_text("M1 Crab\tnebula", ra, dec);
  ASSERT_EQ(text.size(), 57u);
  EXPECT_EQ(text.substr(0, 14), "M1 Crab nebula");
  EXPECT_EQ(text.substr(30, 2), "05");
  EXPECT_EQ(text[44], '-');
  double r = 0, d = 0;
  // The reader takes a whole file line, so the four characters of the index go in front. They move
  // the sign from place 44 of the text to column 48.
  user_object_position("  0 " + text, r, d);
  // RA may be off by 0.6 seconds of time, which is 0.6 * 15 = 9 arcseconds or about 4.4e-5 radian.
  // The declination has to agree within one arcsecond, 4.85e-6.
  EXPECT_NEAR(r, ra, 0.6 * 15 * 4.85e-6);
  EXPECT_NEAR(d, dec, 4.85e-6);
  EXPECT_LT(d, 0.0);
  // 'S' at column 48 is south too.
  std::string south = "  0 " + user_object_text("x", ra, -dec);
  // The text was made with -dec, which is north, so the negative result can only come from the 'S'
  // written over its sign.
  south[48] = 'S';
  user_object_position(south, r, d);
  EXPECT_NEAR(d, dec, 4.85e-6);
}

TEST_F(OverlayDialogsTest, EachButtonOfTheUserObjectsEndsOrKeepsTheDialogAsItShould) {
  ASSERT_TRUE(started());
  const int h = chart();
  const std::string alpha = record("Alpha"), gamma = record("Gamma"), delta = record("Delta", -0.4);
  struct Case {
    const char* name;
    std::vector<std::string> list;  // none: no file
    std::vector<DialogAnswer> answers;
    // One reply for each yes-or-no question, in order. The loop checks that none is left over, so
    // an empty list also means that nothing may be asked.
    std::vector<bool> yes;
    // The setting that tells Add where to put a name: empty sorts it in, "1" puts it at the end.
    const char* unsorted;
    std::vector<std::string> after;  // the names in order; {"-"}: the file unchanged
    int centred;                     // 1 when Go to centred the chart
    const char* message;
  };
  const std::vector<Case> cases = {
      {"Add sorts the name between the two",
       {alpha, gamma},
       {cancel({}, {222}), typed("Beta")},
       {},
       "",
       {"Alpha", "Beta", "Gamma"},
       0,
       nullptr},
      {"Add appends when the list is unsorted",
       {alpha, gamma},
       {cancel({}, {222}), typed("Beta")},
       {},
       "1",
       {"Alpha", "Gamma", "Beta"},
       0,
       nullptr},
      {"Add to a missing list", {}, {cancel({}, {222}), typed("Beta")}, {}, "", {"Beta"}, 0, nullptr},
      {"a name with ^ is refused",
       {alpha, gamma},
       {cancel({}, {222}), typed("Be^ta")},
       {},
       "",
       {"-"},
       0,
       "may not hold the character ^"},
      {"Delete record 0 of three",
       {alpha, gamma, delta},
       {cancel({value(109, 0)}, {223})},
       {true},
       "",
       {"Gamma", "Delta"},
       0,
       nullptr},
      {"Delete answered No keeps the list",
       {alpha, gamma},
       {cancel({value(109, 1)}, {223})},
       {false},
       "",
       {"-"},
       0,
       nullptr},
      {"Delete with nothing chosen asks nothing", {alpha, gamma}, {cancel({}, {223})}, {}, "", {"-"}, 0, nullptr},
      {"Go to a southern object", {alpha, gamma, delta}, {cancel({value(109, 2)}, {224})}, {}, "", {"-"}, 1, nullptr},
      {"Go to with nothing chosen stays", {alpha}, {cancel({}, {224})}, {}, "", {"-"}, 0, nullptr},
      {"SkyComm without a port", {alpha}, {cancel({}, {225})}, {}, "", {"-"}, 0, "No telescope port is set."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file of the case before has to go first, or the case without a list would find one.
    std::filesystem::remove(work_file("user_obj.nam"));
    if (!c.list.empty()) write_list(c.list);
    const std::string before = c.list.empty() ? "" : read_work("user_obj.nam");
    set_setting("USER_OBJ_UNSORTED", c.unsorted);
    set_chart_param_int(h, PARAM_SCOPE_PORT, 0);
    centred[2] = 0;
    script(c.answers, c.yes);
    // The dialog answers 1 when Go to ended it with an object chosen and 0 in the other cases,
    // which makes this the same number as the case's centring mark.
    EXPECT_EQ(OpenUserObjectDialog(h, view()), c.centred);
    EXPECT_TRUE(answers_.empty()) << "answers left";
    EXPECT_TRUE(yes_.empty()) << "questions not asked";
    if (c.after == std::vector<std::string>{"-"}) {
      EXPECT_EQ(read_work("user_obj.nam"), before);
    } else {
      std::vector<std::string> records;
      ASSERT_TRUE(read_user_objects(records));
      ASSERT_EQ(records.size(), c.after.size());
      // Three characters are one digit and CR LF, so this comparison holds for lists of fewer than
      // ten records.
      EXPECT_EQ(read_work("user_obj.nam").substr(0, 3), std::to_string(c.after.size()) + "\r\n");
      for (size_t k = 0; k < records.size(); ++k) {
        char index[8];
        std::snprintf(index, sizeof index, "%3d ", static_cast<int>(k));
        // The index is compared along with the name, because records are numbered anew after a
        // change: with record 0 deleted, Gamma moves from "  1 " to "  0 ".
        EXPECT_EQ(records[k].substr(0, 4 + c.after[k].size()), index + c.after[k]);
        // Four characters of index and 57 of text.
        EXPECT_EQ(records[k].size(), 61u);
      }
    }
    if (c.centred) {
      EXPECT_EQ(centred[2], 1.0);
      EXPECT_NEAR(centred[0], -1.2, 1e-4);
      EXPECT_NEAR(centred[1], -0.4, 1e-5);
      EXPECT_EQ(CurrentUserObject, 2);
    }
    if (c.message) {
      EXPECT_TRUE(said(c.message)) << c.message;
    } else {
      EXPECT_TRUE(messages_.empty()) << messages_.front().text.toStdString();
    }
  }
  // The setting outlives this test, so it is put back to empty for those that follow.
  set_setting("USER_OBJ_UNSORTED", "");
}

TEST_F(OverlayDialogsTest, TheUserObjectListShowsNamesAndExports) {
  ASSERT_TRUE(started());
  const int h = chart();
  // Without a list only Add is on.
  script({cancel()});
  OpenUserObjectDialog(h, view());
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].dialog, "@UserObjDlg");
  for (int id : {223, 224, 225, 226}) EXPECT_FALSE(field_of(asked_[0], id)->enabled) << id;
  EXPECT_TRUE(field_of(asked_[0], 222)->enabled);

  // The lines are shown without their index and cut at 34 columns.
  write_list({record("Alpha"), record("A name that is much longer than thirty")});
  script({cancel()});
  OpenUserObjectDialog(h, view());
  ASSERT_EQ(asked_.size(), 1u);
  const DialogField* list = field_of(asked_[0], 109);
  ASSERT_EQ(list->items.size(), 2u);
  EXPECT_EQ(list->items[0], "Alpha");
  // 34 columns less the four of the index leave 30 characters of the name.
  EXPECT_EQ(list->items[1], "A name that is much longer tha");
  EXPECT_TRUE(field_of(asked_[0], 226)->enabled);

  // File copies the records; a file that cannot be made says so.
  const std::string before = read_work("user_obj.nam");
  // Button 226 is pressed twice and each press asks for a path, so two typed answers follow. The
  // second path lies in a folder that does not exist.
  script({cancel({}, {226, 226}), typed(work_file("export.txt")), typed(work_file("no/such/folder/x.txt"))});
  OpenUserObjectDialog(h, view());
  // The export holds the record lines with their indexes but not the count line at the top.
  EXPECT_EQ(read_work("export.txt"), before.substr(before.find('\n') + 1));
  EXPECT_TRUE(said(guarded_get_text_ptr(31)));

  // SkyComm: a telescope of another type, then the controller itself.
  set_chart_param_int(h, PARAM_SCOPE_PORT, 1);
  set_chart_param_int(h, PARAM_SCOPE_TYPE, 0);
  script({cancel({}, {225})});
  OpenUserObjectDialog(h, view());
  EXPECT_TRUE(said(guarded_get_text_ptr(64)));
  set_chart_param_int(h, PARAM_SCOPE_TYPE, 1);
  script({cancel({}, {225})});
  OpenUserObjectDialog(h, view());
  EXPECT_EQ(messages_.size(), 1u);
  set_chart_param_int(h, PARAM_SCOPE_PORT, 0);
}

TEST_F(OverlayDialogsTest, TheOverlayEditorSetsTheDrawingModeAndCloses) {
  ASSERT_TRUE(started());
  const int h = chart();
  // The editor's commands reach the main window, which keeps them here.
  shell_testing::CommandCatcher catcher;
  frame()->installEventFilter(&catcher);
  set_chart_param_int(h, PARAM_OVERLAY_COLOUR, 5);
  set_chart_param_int(h, PARAM_OVERLAY_SELECTED, 4);
  OpenOverlayEditor(h, "My overlay", view());
  auto* editor = dynamic_cast<OverlayEditorDialog*>(OverlayEditorPanel);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->colour, 5);
  EXPECT_EQ(editor->text(552), "Draw lines");
  picture(editor, "OverlayEditDlg");
  // The first radio is mode 0, the others 7, 8 and 9.
  const int modes[4] = {0, 7, 8, 9};
  // Radio 0 comes last so that the mode has to return to 0 from 9. Tried first, it could pass with
  // nothing stored.
  for (int k : {1, 2, 3, 0}) {
    editor->set_check(551 + k, true);
    // Code 1 makes the editor store the mode of the ticked radio; 553, for example, is k = 2 and
    // stores 8.
    OverlayEditorCommand(h, 1, view());
    EXPECT_EQ(chart_param_int(h, PARAM_OVERLAY_MODE), modes[k]) << k;
  }
  // Delete answered No keeps it open; code 0 closes it.
  script({}, {false});
  EXPECT_EQ(OverlayEditorCommand(h, 2, view()), 0);
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_EQ(questions_[0], "Delete My overlay?");
  EXPECT_NE(OverlayEditorPanel, nullptr);
  // Sets mode 8 again before closing, so that the 0 found afterwards shows that closing resets it.
  // The selected overlay, 4 at the start, must go back to 0 too.
  editor->set_check(553, true);
  OverlayEditorCommand(h, 1, view());
  EXPECT_EQ(OverlayEditorCommand(h, 0, view()), 1);
  EXPECT_EQ(OverlayEditorPanel, nullptr);
  EXPECT_EQ(chart_param_int(h, PARAM_OVERLAY_MODE), 0);
  EXPECT_EQ(chart_param_int(h, PARAM_OVERLAY_SELECTED), 0);
  // Lets commands still waiting in the event queue reach the catcher before they are counted. Four
  // clicks in the loop and the one on 553 make five.
  QCoreApplication::processEvents();
  // Each radio click asked for command 2356.
  EXPECT_EQ(std::count(catcher.ids.begin(), catcher.ids.end(), 2356), 5);
  frame()->removeEventFilter(&catcher);
}

}  // namespace
