// Zorva7 itself on a virtual X screen: it starts, draws its chart into its
// window and takes a screenshot of that window, which must show the chart.
#include <gtest/gtest.h>

#include <QImage>

#include <unistd.h>

#include <string>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/shell_fixture.h"

namespace {

std::string program_folder() {
  char exe[4096];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return ".";
  std::string path(exe, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/'));
}

// The program's own start-up file with the chart border shown in white.
std::string startup_mar_with_white_border() {
  return shell_testing::startup_mar_with(
      {{"5  markings", "5  markings 4"}, {"34 colors", "34 colors   0 0 0 0 0 0 0 0 0 0 0 15 0 0 0 0 0 0 0 0 "}});
}

TEST(Screenshot, TheProgramShowsItsChartOnAnXScreen) {
  testing_support::TempDir home;
  home.write("startup.mar", startup_mar_with_white_border());
  const std::string shot = home.file("shot.png");
  // Under the leak checker: what the system's message-bus library keeps
  // when the window system plugin starts is not the program's.
  home.write("leaks.supp", "leak:libdbus-1.so\n");
  const std::optional<int> status = testing_support::run_program(
      {"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", program_folder() + "/Zorva7"}, 120,
      {{"ZORVA_HOME", home.path()},
       {"ZORVA_SCREENSHOT", shot},
       {"QT_QPA_PLATFORM", "xcb"},
       {"XDG_RUNTIME_DIR", std::nullopt},
       {"LSAN_OPTIONS", "suppressions=" + home.file("leaks.supp")}});
  ASSERT_TRUE(status.has_value()) << "xvfb-run (Debian package xvfb) could not run Zorva7 in time";
  EXPECT_EQ(*status, 0);

  const QImage image(QString::fromStdString(shot));
  ASSERT_FALSE(image.isNull()) << "no screenshot";
  EXPECT_GE(image.width(), 200);
  EXPECT_GE(image.height(), 200);
  long white = 0, black = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y) & 0xFFFFFF;
      white += p == 0xFFFFFF;
      black += p == 0;
    }
  }
  EXPECT_GT(black, image.width() * image.height() / 2) << "the night sky";
  EXPECT_GT(white, image.width()) << "the chart's border";
  // The window state and the start-up file are written at the end.
  EXPECT_EQ(home.read("maximum.dat").size(), 162u);
  EXPECT_FALSE(home.read("startup.mar").empty());
}

}  // namespace
