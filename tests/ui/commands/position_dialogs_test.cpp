// The view's time and RA/Dec dialogs, opened the way their commands open
// them and answered by a script, with the chart's state afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/chart/chart_parameters.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/text/language_texts.h"
#include "engine/text/text_formats.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "tests/ui/scripted_dialogs.h"
#include "ui/forms/dialog_services.h"

namespace {

using namespace dialog_testing;

constexpr double kDegree = angles::RADIANS_PER_DEGREE;

using PositionDialogsTest = ScriptedDialogTest;

// ---------------------------------------------------------------- go to RA/Dec, set time

TEST_F(PositionDialogsTest, GoToRaDecShowsTheCentreAtTheDefaultEpochAndGoesToTheTypedPlace) {
  ASSERT_TRUE(started());
  const int h = chart();
  constexpr int kRa = 220, kDec = 102, kEpoch = 103;
  const double centre[2] = {(360.0 - 15.0 * 6.0) * kDegree, 20.0 * kDegree};
  ASSERT_EQ(set_chart_centre(h, centre, 1), 0);
  set_chart_param_int(h, PARAM_DEFAULT_EPOCH_KIND, 'J');
  set_chart_param_double(h, PARAM_DEFAULT_EPOCH, 2000.0);
  int result = -1;
  EXPECT_EQ(run_with({cancel()}, [&] { result = view()->GoToRaDec(); }), 0u);
  EXPECT_EQ(result, 0);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].dialog, "@RADecDlg");
  // The centre read back from its texts is where the chart stands.
  double hours = 0.0, degrees = 0.0;
  ASSERT_EQ(parse_angle_text(field_of(asked_[0], kRa)->text.c_str(), 0, &hours, nullptr), 0);
  ASSERT_EQ(parse_angle_text(field_of(asked_[0], kDec)->text.c_str(), 1, &degrees, nullptr), 0);
  EXPECT_NEAR(hours, 6.0, 0.01);
  EXPECT_NEAR(degrees, 20.0, 0.01);
  EXPECT_EQ(field_of(asked_[0], kEpoch)->text, "J2000.0");
  EXPECT_EQ(HelpTopic, nullptr);

  // RA 6 h, Dec +30 typed at the epoch 2050: the chart goes to the place
  // precessed back to J2000.
  EXPECT_EQ(run_with({ok({entry(kRa, "6 0 0"), entry(kDec, "30 0 0"), entry(kEpoch, "J2050")})},
                     [&] { result = view()->GoToRaDec(); }),
            0u);
  EXPECT_EQ(result, 1);
  double now[2] = {0, 0};
  ASSERT_EQ(get_chart_centre(h, now, 1), 0);
  double expected[2] = {(360.0 - 90.0) * kDegree, 30.0 * kDegree};
  ephix::precess_ra_dec(expected, 2050.0, 2000.0);
  EXPECT_NEAR(now[0], expected[0], 1e-9);
  EXPECT_NEAR(now[1], expected[1], 1e-9);
  // The annual precession in RA, m + n sin(RA) tan(Dec) with m = 3.075 s
  // and n = 1.336 s (Meeus, Astronomical Algorithms, 21.1), is 3.85 s at
  // 6 h, +30: 50 years are 0.0535 h, so J2000 shows a smaller RA, a larger
  // reversed one.
  EXPECT_NEAR(now[0] - (360.0 - 90.0) * kDegree, 0.0535 * 15.0 * kDegree, 0.001 * 15.0 * kDegree);
  EXPECT_DOUBLE_EQ(chart_param_double(h, PARAM_DEFAULT_EPOCH), 2050.0);
  EXPECT_EQ(chart_param_int(h, PARAM_DEFAULT_EPOCH_KIND), 'J');
  // The next opening shows the default epoch the user typed.
  EXPECT_EQ(run_with({cancel()}, [&] { view()->GoToRaDec(); }), 0u);
  EXPECT_EQ(field_of(asked_[0], kEpoch)->text, "J2050.0");
  ASSERT_EQ(parse_angle_text(field_of(asked_[0], kRa)->text.c_str(), 0, &hours, nullptr), 0);
  EXPECT_NEAR(hours, 6.0, 0.01) << "shown at the epoch 2050 again";

  // A bad RA keeps the dialog open with its message; Cancel then changes
  // nothing.
  EXPECT_EQ(run_with({ok({entry(kRa, "x")}), cancel()}, [&] { result = view()->GoToRaDec(); }), 0u);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(said("Not a valid RA!"));
  double after[2] = {0, 0};
  get_chart_centre(h, after, 1);
  EXPECT_DOUBLE_EQ(after[0], now[0]);
  EXPECT_DOUBLE_EQ(after[1], now[1]);
}

TEST_F(PositionDialogsTest, SetTimeKeepsTheDateAndSaysWhenTheCalendarDoesNotSuitIt) {
  ASSERT_TRUE(started());
  const int h = chart();
  struct Case {
    const char* name;
    int calendar;
    const char* typed_jd;  // null: Cancel
    int message;           // the text shown, 0 none
  };
  const Case cases[] = {
      {"Gregorian before 1582", 0, "2000000.5", 1005},
      {"Julian after 1582", 1, "2460000.5", 1006},
      {"Gregorian after 1582", 0, "2460000.5", 0},
      {"Julian before 1582", 1, "2000000.5", 0},
      {"Cancel", 0, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_chart_param_double(h, PARAM_JD, 2451545.0);
    set_chart_param_int(h, PARAM_JULIAN_FLAG, c.calendar);
    int result = -1;
    std::vector<DialogAnswer> answers = {cancel()};
    if (c.typed_jd) answers = {ok({}, {280}), typed(c.typed_jd)};
    EXPECT_EQ(run_with(answers, [&] { result = view()->SetTime(); }), 0u);
    EXPECT_EQ(asked_.at(0).dialog, "@TimeDlg");
    EXPECT_EQ(result, c.typed_jd ? 1 : 0);
    EXPECT_DOUBLE_EQ(chart_param_double(h, PARAM_JD), c.typed_jd ? std::atof(c.typed_jd) : 2451545.0);
    if (c.message) {
      ASSERT_EQ(messages_.size(), 1u);
      EXPECT_EQ(messages_[0].title.toStdString(), "ZORVA");
      EXPECT_EQ(messages_[0].text.toStdString(), language_text(c.message));
      EXPECT_FALSE(language_text(c.message).empty());
    } else {
      EXPECT_TRUE(messages_.empty());
    }
    EXPECT_EQ(HelpTopic, nullptr);
  }
}

}  // namespace
