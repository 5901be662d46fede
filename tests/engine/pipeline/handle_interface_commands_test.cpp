// The handle interface's command, text, clock and palette entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pipeline/handle_interface.h"
#include "engine/commands/command_executor.h"
#include "engine/drawing/palette.h"
#include "engine/services/moving_bodies.h"
#include "engine/sky/chart_time.h"
#include "tests/engine/chart_fixture.h"

namespace {

// The handler below gets no test object, so it leaves the texts here; SetUp empties the list for
// each test.
std::vector<std::string> recorded_texts;

int record_catalogue_command(ChartInfo*, int, char* text) {
  // Stores a copy, so the list does not depend on how long the caller's buffer lives.
  recorded_texts.emplace_back(text);
  return 1;
}

class ChartActionTest : public ChartTest {
 protected:
  void SetUp() override {
    ChartTest::SetUp();
    recorded_texts.clear();
    // ACTION_HANDLERS is global. It is saved before the catalogue entry is replaced and put back
    // in TearDown, or later tests would run with the recording handler.
    saved_ = ACTION_HANDLERS;
    ACTION_HANDLERS.catalogue = record_catalogue_command;
  }
  void TearDown() override {
    ACTION_HANDLERS = saved_;
    ChartTest::TearDown();
  }
  ActionHandlerTable saved_{};
};

TEST_F(ChartActionTest, TheTextReachesTheExecutorCutTo79Characters) {
  const int h = new_chart();
  const std::string long_text(100, 'n');
  EXPECT_EQ(execute_action(h, 2019, long_text.c_str()), 1);
  EXPECT_EQ(execute_action(h, 2019, nullptr), 1);
  // Stops here on a wrong count, because the next lines index the list.
  ASSERT_EQ(recorded_texts.size(), 2u);
  EXPECT_EQ(recorded_texts[0], std::string(79, 'n'));
  EXPECT_EQ(recorded_texts[1], "");
  // A bad handle is refused before the handler runs, so the list keeps its two texts.
  EXPECT_EQ(execute_action(h + 1, 2019, "M31"), -1);
  EXPECT_EQ(execute_action(-1, 2019, "M31"), -1);
  EXPECT_EQ(recorded_texts.size(), 2u);
}

TEST_F(ChartActionTest, ATypedDateSetsTheChartsTime) {
  const int h = new_chart();
  // A J followed by a number is read as a Julian date.
  EXPECT_EQ(execute_action(h, 2037, "J2451545.5"), 1);
  EXPECT_DOUBLE_EQ(chart_param_double(h, PARAM_JD), 2451545.5);
}

TEST_F(ChartTest, TheClockAndTheTextsNeedNoChart) {
  const double before = get_current_jd();
  const double now = get_current_jd();
  EXPECT_GE(now, before);
  // Two equal readings are allowed, as the clock may not advance between calls.
  EXPECT_LE(now, get_current_jd());
  EXPECT_EQ(guarded_get_text_ptr(-1), nullptr);
  EXPECT_EQ(guarded_get_text_ptr(0), nullptr);
}

TEST_F(ChartTest, RebuildPaletteFollowsTheDevice) {
  const int h = new_chart();
  set_chart_param_int(h, PARAM_COLOURS, 2);
  EXPECT_EQ(rebuild_palette(h), 0);
  EXPECT_EQ(DISPLAY_PALETTE[0], 0xFFFFFFu);
  EXPECT_EQ(DISPLAY_PALETTE[15], 0u) << "a two-colour device draws everything in black";
  set_chart_param_int(h, PARAM_COLOURS, 16);
  rebuild_palette(h);
  EXPECT_EQ(DISPLAY_PALETTE[15], 0xFFFFFFu);
  // A bad handle also gives 0, so the result does not show whether the palette was rebuilt.
  EXPECT_EQ(rebuild_palette(-1), 0);
  EXPECT_EQ(update_scope_marker(h, nullptr, 0), 0);
  EXPECT_EQ(update_scope_marker(-1, nullptr, 1), 0);
}

TEST_F(ChartTest, FindBodyInViewAsksTheSolarSystem) {
  const int h = new_chart();
  const MovingBodyTable saved = MOVING_BODIES;
  // The table is global, so it is saved above and restored at the end.
  MOVING_BODIES = EMPTY_MOVING_BODIES;
  EXPECT_EQ(find_planet_on_chart(h), -1) << "nothing registered";
  MOVING_BODIES.find_planet_on_chart = [](ChartInfo*) { return 5; };
  EXPECT_EQ(find_planet_on_chart(h), 5);
  // The registered function would answer 5, so -1 shows that a bad handle never reaches it.
  EXPECT_EQ(find_planet_on_chart(-1), -1);
  EXPECT_EQ(find_planet_on_chart(h + 1), -1);
  MOVING_BODIES = saved;
}

}  // namespace
