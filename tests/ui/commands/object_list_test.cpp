// The object listings of the started program: the list pass of a chart
// that the window has drawn, and the listing the user reads.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/chart/chart_parameters.h"
#include "engine/chart/handle_interface.h"
#include "engine/commands/command_table.h"
#include "engine/files/name_lists.h"
#include "platform/drawing/raster_context.h"
#include "platform/drawing/recording_context.h"
#include "tests/ui/shell_fixture.h"

namespace {

using shell_testing::ShellTest;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The window draws the chart on contexts of its own that live for one
// drawing (a bitmap the toggles' redraw is made on, the legend's and the
// cursor's contexts).  A listing afterwards draws nothing: it must not
// touch the context of that earlier drawing, which by then is gone.
TEST_F(ShellTest, AListingAfterADrawingOnAContextThatIsGoneTouchesNoContext) {
  ASSERT_TRUE(start("-t2026-12-24 22:00"));
  ASSERT_TRUE(wait_for_drawing());
  const int h = chart();

  // A drawing on a context that is freed when it ends, as the redraw after
  // a toggle makes it; then the listing (under the address sanitizer a
  // touch of the freed context is a failure of its own).
  {
    QImage bitmap(view()->width(), view()->height(), QImage::Format_RGB32);
    auto context = std::make_unique<platform::RasterContext>(&bitmap);
    ASSERT_EQ(RedrawChart(h, context.get()), 0);
  }
  EXPECT_EQ(ChartAction(h, CMD_OBJECTS_BY_MAGNITUDE, ""), 0);

  // Each entry that lends a context: after it, the listing makes no call
  // on it.
  platform::RecordingContext recording;
  const double centre[2] = {0.0, 0.0};
  const std::vector<std::pair<const char*, std::function<void()>>> lenders = {
      {"redraw", [&] { RedrawChart(h, &recording); }},
      {"legend", [&] { DrawChartLegend(h, &recording, nullptr, centre, 1.0); }},
      {"cursor", [&] { DrawCursorSymbols(h, &recording, 1); }},
      {"text", [&] { DrawChartText(h, &recording, "x", 10, 10, 1, 0); }},
      {"animation", [&] { AnimateChart(h, &recording); }},
  };
  for (const auto& [name, lend] : lenders) {
    SCOPED_TRACE(name);
    lend();
    recording.clear();
    EXPECT_EQ(ChartAction(h, CMD_OBJECTS_BY_MAGNITUDE, ""), 0);
    EXPECT_EQ(recording.calls().size(), 0u) << recording.calls().front();
  }
}

// The list by magnitude: brightest first, in columns that stand under a
// heading in the fixed font of the information window.
TEST_F(ShellTest, TheObjectListByMagnitudeIsSortedByMagnitudeInColumns) {
  ASSERT_TRUE(start("-t2026-12-24 22:00"));
  ASSERT_TRUE(wait_for_drawing());
  ASSERT_EQ(ChartAction(chart(), CMD_OBJECTS_BY_MAGNITUDE, ""), 0);
  const std::vector<std::string> lines = lines_of(read_work("remarks.txt"));
  ASSERT_GT(lines.size(), 20u) << "the sample sky's deep-sky objects";

  // The heading: a fixed-font line with the column titles over the columns.
  const std::string& heading = lines[0];
  ASSERT_EQ(heading.substr(0, 1), "!");
  EXPECT_EQ(heading.find("Object"), 1u);
  EXPECT_EQ(heading.find("R.A."), size_t(LISTING_NAME_WIDTH + 1));
  EXPECT_EQ(heading.find("Mag."), LISTING_MAGNITUDE_COLUMN);

  double last = -99.0;
  bool without = false;
  for (size_t k = 1; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    SCOPED_TRACE(line);
    // Every declination stands in its column: N or S (or a sign) below
    // the heading's "Dec.".
    const size_t dec = heading.find("Dec.");
    ASSERT_GT(line.size(), dec);
    EXPECT_NE(std::string("NS+-").find(line[dec]), std::string::npos);
    EXPECT_EQ(line[dec - 1], ' ');
    if (line.size() <= LISTING_MAGNITUDE_COLUMN || line.find_first_not_of(' ', LISTING_MAGNITUDE_COLUMN) == std::string::npos) {
      without = true;  // no magnitude: after all that have one
      continue;
    }
    EXPECT_FALSE(without) << "a magnitude after the objects without one";
    const double m = std::strtod(line.c_str() + LISTING_MAGNITUDE_COLUMN, nullptr);
    EXPECT_GE(m, last) << "brightest first";
    last = m;
  }
  EXPECT_GT(last, 5.0);
}

}  // namespace
