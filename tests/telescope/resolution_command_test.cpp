/*
 * Checks that a RESOLUTION_COMMAND template shapes the command only when it takes exactly two
 * plain %d numbers; otherwise the result is the default, R4000, a tab, 3600 and a carriage return.
 */
#include "telescope/resolution_command.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/telescope/telescope_chart_test.h"

namespace {

class ResolutionCommandTest : public TelescopeChartTest {};

TEST_F(ResolutionCommandTest, OnlyATemplateOfTwoWholeNumbersIsUsed) {
  struct Case {
    const char* setting;  // empty: none
    const char* command;
  };
  // The doubled backslash puts the four characters \x0D in the settings file, so the expected \r
  // shows they are decoded on the way.
  const Case cases[] = {
      {"", "R4000\t3600\r"},
      {"Z%d,%d\\x0D", "Z4000,3600\r"},
      {"%d\\x09%d 100%%", "4000\t3600 100%"},
      // Anything else would read what the call does not pass.
      {"R%d", "R4000\t3600\r"},
      {"R%d %d %d", "R4000\t3600\r"},
      {"R%s %d", "R4000\t3600\r"},
      {"R%d %n%d", "R4000\t3600\r"},
      {"R%ld %d", "R4000\t3600\r"},
      {"R%d %d%", "R4000\t3600\r"},
  };
  for (const Case& c : cases) {
    // An empty setting writes no RESOLUTION_COMMAND line at all, not a line with an empty value.
    write_settings(c.setting[0] ? std::string("RESOLUTION_COMMAND=") + c.setting + "\n" : "");
    EXPECT_EQ(resolution_command(4000, 3600), c.command) << c.setting;
  }
}

}  // namespace
