// The image options, the CCD-frame panel and the USNO-A extraction, opened
// the way the program opens them; the chart's state afterwards.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/chart/chart_parameters.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/files/data_files.h"
#include "ephix/angles.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/scripted_dialogs.h"
#include "ui/commands/dispatcher.h"
#include "ui/dialogs/image_dialogs.h"

namespace {

using namespace dialog_testing;

// Fixture for the dialog tests. A test queues its answers with script(), opens the dialog as the
// program does, then looks at what was asked, what was said, which engine actions were recorded
// and what the chart holds. Commands posted to the main window are gathered separately by
// posted().
class ImageDialogsTest : public ScriptedDialogTest {
 protected:
  void SetUp() override {
    ScriptedDialogTest::SetUp();
    record_chart_actions();
  }
  void TearDown() override {
    // A failed ASSERT leaves a test before its closing toggle, so the panel may still be open
    // here. It is deleted before the base fixture is torn down, and the global is cleared so that
    // the next test does not meet a dangling pointer.
    if (CcdFramePanel) {
      delete CcdFramePanel;
      CcdFramePanel = nullptr;
    }
    ScriptedDialogTest::TearDown();
  }
  // The commands posted to the main window meanwhile, which it does not run.
  std::vector<int> posted(const std::function<void()>& act) {
    // Drains events left over from earlier steps, so that only what act() causes is caught. The
    // second drain must run while the filter is still installed, because posted commands arrive
    // only when events are processed.
    QCoreApplication::processEvents();
    shell_testing::CommandCatcher catcher;
    frame()->installEventFilter(&catcher);
    act();
    QCoreApplication::processEvents();
    frame()->removeEventFilter(&catcher);
    return catcher.ids;
  }
};

// ---------------------------------------------------------------- USNO-A

TEST_F(ImageDialogsTest, TheUsnoExtractionHandsTheFieldToTheEngine) {
  ASSERT_TRUE(started());
  const int h = chart();
  // The data folders are on drive Q (the drive need not exist).
  set_data_dir_list("Q:\\");
  // Differs both from the data folder's drive Q and from the preset D, so a stored letter can be
  // told from an untouched one and no warning is due.
  const char other = 'R';
  struct Case {
    const char* name;
    std::vector<DialogAnswer> answers;
    const char* handed;  // the text of command 2057; null: not run
    double width, height;
    int32_t drive;
    bool data_drive_warning;
  };
  // Lower case on purpose: the warning must appear although the folder is written "Q:\", and the
  // letter is stored as typed.
  const std::string same = "q";
  // The text handed over and the values stored are separate results. A size of 0 still runs the
  // command with "0" but stores nothing; a width alone hands over "30" and stores the drive, yet
  // leaves the size at 10 x 15.
  const std::vector<Case> cases = {
      {"a size of 0 changes nothing",
       {ok({entry(228, "0"), entry(229, "20"), entry(333, std::string(1, other))})},
       "0",
       10.0,
       15.0,
       'D',
       false},
      {"a width alone stores the drive letter",
       {ok({entry(228, "30"), entry(229, ""), entry(333, std::string(1, other))})},
       "30",
       10.0,
       15.0,
       other,
       false},
      {"width and height are stored",
       {ok({entry(228, "30"), entry(229, "20"), entry(333, std::string(1, other))})},
       "30x20",
       30.0,
       20.0,
       other,
       false},
      {"the data folder's drive is named",
       {ok({entry(228, "30"), entry(229, "20"), entry(333, same)})},
       "30x20",
       30.0,
       20.0,
       'q',
       true},
      {"Cancel", {cancel({entry(228, "30")})}, nullptr, 10.0, 15.0, 'D', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Preset again on each pass, since an earlier case may have stored 30 x 20 and another drive.
    set_chart_param_double(h, PARAM_USNO_A_VALUE_1, 10.0);
    set_chart_param_double(h, PARAM_USNO_A_VALUE_2, 15.0);
    set_chart_param_int(h, PARAM_DATA_DRIVE, 'D');
    chart_calls.clear();
    script(c.answers);
    OpenUsnoExtractDialog(h, view());
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(field_of(asked_[0], 228)->text, "10.0");
    EXPECT_EQ(field_of(asked_[0], 229)->text, "15.0");
    EXPECT_EQ(field_of(asked_[0], 333)->text, "D");
    EXPECT_EQ(field_of(asked_[0], 351)->text, "arcminutes");
    EXPECT_FALSE(field_of(asked_[0], 352)->text.empty());
    if (c.handed) {
      ASSERT_EQ(chart_calls.size(), 1u);
      EXPECT_EQ(chart_calls[0].id, 2057);
      EXPECT_EQ(chart_calls[0].text, c.handed);
    } else {
      EXPECT_TRUE(chart_calls.empty());
    }
    EXPECT_DOUBLE_EQ(chart_param_double(h, PARAM_USNO_A_VALUE_1), c.width);
    EXPECT_DOUBLE_EQ(chart_param_double(h, PARAM_USNO_A_VALUE_2), c.height);
    EXPECT_EQ(chart_param_int(h, PARAM_DATA_DRIVE), c.drive);
    // Compared with the flag rather than just expected, so a warning in the wrong case fails too.
    EXPECT_EQ(said("read from the drive that holds the program's data"), c.data_drive_warning);
  }
  // The edition radios set the choice for the run; the engine's message
  // is shown.
  chart_action_result = 31;
  script({ok({value(552, 1)})});
  OpenUsnoExtractDialog(h, view());
  EXPECT_EQ(UsnoCatalogueChoice, 1);
  EXPECT_TRUE(said(guarded_get_text_ptr(31)));
  // Reopened only to see that the edition chosen in the previous run is preselected; the last run
  // then puts the choice back to 0.
  script({cancel()});
  OpenUsnoExtractDialog(h, view());
  EXPECT_EQ(field_of(asked_[0], 552)->value, 1);
  script({ok({value(551, 1)})});
  OpenUsnoExtractDialog(h, view());
  EXPECT_EQ(UsnoCatalogueChoice, 0);
}

// ---------------------------------------------------------------- images

TEST_F(ImageDialogsTest, TheImageOptionsPostTheirButtonsAndReadTheRange) {
  ASSERT_TRUE(started());
  ImageOptionsDialog dialog(view());
  dialog.show_low = 0.5;
  dialog.show_high = 3.0;
  std::vector<int> ids = posted([&] {
    // The four buttons are pressed before OK, and their commands must arrive in the same order.
    // Field 472 is left alone, so the lower limit stays 0.5.
    script({ok({value(501, 1), entry(473, "4.5")}, {222, 336, 337, 223})});
    EXPECT_EQ(dialog.run(), IDOK);
  });
  EXPECT_EQ(ids, (std::vector<int>{2119, 2049, 2035, 2410}));
  EXPECT_TRUE(dialog.show_images);
  EXPECT_DOUBLE_EQ(dialog.show_low, 0.5);
  EXPECT_DOUBLE_EQ(dialog.show_high, 4.5);
  // The unreadable number makes OK fail with a message and the dialog stays open, which is why a
  // second answer, Cancel, is queued.
  script({ok({entry(472, "low")}), cancel()});
  EXPECT_EQ(dialog.run(), IDCANCEL);
  EXPECT_TRUE(said("takes a number from -1000000000 to 1000000000; \"low\" is not one."));
  EXPECT_DOUBLE_EQ(dialog.show_low, 0.5);
}

// ---------------------------------------------------------------- the CCD frame

TEST(CameraListTest, TheShippedListReadsAndGivesTheField) {
  testing_support::TempDir dir;
  // The list is read by a path relative to the current directory, so this must be in place before
  // read_camera_list().
  testing_support::ScopedCurrentDir here(dir.path());
  dir.write("text/ccds.nam",
            "2\r\n"
            "Chip one                                    5.40 5.40 3326 2504 1\r\n"
            "Photometer                                  1000.00 1000.00 1 1 10\r\n");
  const std::vector<CcdCamera> cameras = read_camera_list();
  ASSERT_EQ(cameras.size(), 2u);
  EXPECT_EQ(cameras[0].name, "Chip one");
  EXPECT_EQ(cameras[0].across, 3326);
  EXPECT_EQ(cameras[1].number, 10);
  double w = 0, hgt = 0;
  // 3326 x 5.4 um at 2032 mm: 17960.4 um / 2.032e6 um rad = 0.506425 degrees.
  camera_field(cameras[0], 2032.0, true, w, hgt);
  EXPECT_NEAR(w, 0.506425, 1e-6);
  EXPECT_NEAR(hgt, 0.381265, 1e-6);
  // 80 inches is the same focal length.
  double wi = 0, hi = 0;
  // With false the focal length is in inches: 80 x 25.4 = 2032 mm.
  camera_field(cameras[0], 80.0, false, wi, hi);
  EXPECT_NEAR(wi, w, 1e-12);
  // A focal length of zero gives an empty field, not a division by zero.
  camera_field(cameras[0], 0.0, true, w, hgt);
  EXPECT_EQ(w, 0.0);
  EXPECT_EQ(hgt, 0.0);
}

TEST_F(ImageDialogsTest, TheCcdFramePanelShowsTurnsAndCopiesItsFrame) {
  ASSERT_TRUE(started());
  const int h = chart();
  set_chart_param_int(h, PARAM_CCD2_INT_3, 1);
  // The chart keeps this in inches whatever the display unit, so the panel has to convert it both
  // ways.
  set_chart_param_double(h, PARAM_CCD2_VALUE, 80.0);
  set_chart_param_int(h, PARAM_FORMAT_FLAGS_2, chart_param_int(h, PARAM_FORMAT_FLAGS_2) & ~0x10);  // metric
  set_chart_param_double(h, PARAM_FRAME_VALUE_5, 0.0);
  set_chart_param_int(h, PARAM_MARK2_FLAGS, 0x10);
  set_chart_param_int(h, PARAM_CCD_FRAME_FLAGS, 0);
  ASSERT_EQ(ToggleCcdFramePanel(h, view()), 1);
  auto* dialog = dynamic_cast<CcdFrameDialog*>(CcdFramePanel);
  ASSERT_NE(dialog, nullptr);
  // 80 inches shown in millimetres; the field of camera 1.
  EXPECT_EQ(dialog->text(235), "2032");
  EXPECT_EQ(dialog->text(237), "Focal length (mm):");
  EXPECT_EQ(dialog->text(236), "Rotation (degrees): ");
  // The selection is a position in the list, counted from 0, whereas the chart stores the camera's
  // own number, here 1.
  EXPECT_EQ(dialog->selection(321), 0);
  // 0.506425 degrees x 60 = 30.4 arcminutes, and one 5.4 um pixel at 2032 mm covers 0.55
  // arcseconds.
  EXPECT_EQ(dialog->text(323), "Field 30.4' x 22.9'; 0.55\" x 0.55\" per pixel");
  EXPECT_TRUE(dialog->check(308));
  EXPECT_FALSE(dialog->check(233));
  picture(dialog, "CCDFrameDlg");

  // Turning: 0 - 5 is 355, 355 + 5 is 0; each turn asks for a redraw.
  std::vector<int> ids = posted([&] { dialog->on_button(*dialog, 232); });
  EXPECT_EQ(dialog->rotation, 355);
  EXPECT_EQ(dialog->text(230), "355");
  EXPECT_EQ(ids, std::vector<int>{2013});
  dialog->on_button(*dialog, 231);
  EXPECT_EQ(dialog->rotation, 0);
  // Leaves the rotation at 355, so that the copy below has a value other than zero to carry over.
  dialog->on_button(*dialog, 232);

  // The one-pixel camera shows only the field.
  const std::vector<CcdCamera> cameras = read_camera_list();
  const auto one = std::find_if(cameras.begin(), cameras.end(), [](const CcdCamera& c) { return c.across == 1; });
  ASSERT_NE(one, cameras.end());
  ids = posted([&] { dialog->set_selection(321, static_cast<int>(one - cameras.begin())); });
  EXPECT_EQ(dialog->text(323).find(';'), std::string::npos) << dialog->text(323);
  EXPECT_EQ(dialog->text(323).rfind("Field ", 0), 0u);
  EXPECT_EQ(dialog->camera, one->number);
  EXPECT_FALSE(ids.empty());

  // What command 2013 copies to the chart.
  dialog->set_check(233, true);
  // Called directly because the main window does not run the posted commands in this test.
  dialog->copy_to_chart(h);
  EXPECT_EQ(chart_param_int(h, PARAM_CCD2_INT_1), 1);
  EXPECT_EQ(chart_param_int(h, PARAM_CCD2_INT_2), 1);
  EXPECT_EQ(chart_param_int(h, PARAM_CCD2_INT_3), one->number);
  EXPECT_DOUBLE_EQ(chart_param_double(h, PARAM_CCD2_VALUE), 80.0);
  EXPECT_NEAR(chart_param_double(h, PARAM_FRAME_VALUE_5), 355.0 * angles::RADIANS_PER_DEGREE, 1e-12);
  EXPECT_EQ(chart_param_int(h, PARAM_CCD_FRAME_FLAGS) & 1, 1);
  // Of the two masked bits, 0x10 must stay set and 0x40 clear.
  EXPECT_EQ(chart_param_int(h, PARAM_MARK2_FLAGS) & 0x50, 0x10);
  const auto* field = static_cast<const double*>(chart_param_ptr(h, PARAM_FRAME_VALUE_3));
  // One pixel of 1000 um at 2032000 um, in degrees (about 0.0282), while the rotation above is
  // stored in radians.
  EXPECT_NEAR(field[0], 1000.0 * angles::DEGREES_PER_RADIAN / 2032000.0, 1e-12);

  // A second command 145 closes it.
  EXPECT_EQ(ToggleCcdFramePanel(h, view()), 0);
  EXPECT_EQ(CcdFramePanel, nullptr);
}

}  // namespace
