// Zorva7 itself on a virtual X screen: it starts, draws its chart into its
// window and takes a screenshot of that window, which must show the chart.
#include <gtest/gtest.h>

#include <QImage>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/files/working_folder.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

std::string program_folder() {
  char exe[4096];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return ".";
  std::string path(exe, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/'));
}

// The full path of a program on PATH, or "".
std::string on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// A virtual X server of the test's own, on the display number it chose
// itself (-displayfd), ended with the test.
class VirtualScreen {
 public:
  VirtualScreen() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = testing_support::start_program(
        {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    ::close(fds[1]);
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    char c = 0;
    while (pid_ > 0 && ::poll(&ready, 1, 20000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~VirtualScreen() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    testing_support::wait_for_program(pid_, 10);
  }
  VirtualScreen(const VirtualScreen&) = delete;
  VirtualScreen& operator=(const VirtualScreen&) = delete;

  // ":n", or "" when the server did not start.
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// The ids of the shown windows of a process on a display (xdotool); the
// list goes through the file `scratch`.
std::vector<std::string> shown_windows(const std::string& display, pid_t pid, const std::string& scratch) {
  const std::optional<int> status = testing_support::run_program(
      {"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)}, 20, {{"DISPLAY", display}}, scratch);
  std::vector<std::string> ids;
  if (!status) return ids;
  std::stringstream lines(testing_support::read_file(scratch));
  for (std::string id; std::getline(lines, id);)
    if (!id.empty()) ids.push_back(id);
  return ids;
}

// The lit pixels of a picture and the groups of touching lit pixels (the
// star discs).
struct Lit {
  long pixels = 0;
  int groups = 0;
};
Lit lit_pixels(const QImage& image) {
  Lit lit;
  const int w = image.width(), h = image.height();
  std::vector<uint8_t> seen(static_cast<size_t>(w) * h, 0);
  const auto bright = [&](int x, int y) { return qGray(image.pixel(x, y)) > 64; };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (seen[static_cast<size_t>(y) * w + x] || !bright(x, y)) continue;
      ++lit.groups;
      std::vector<std::pair<int, int>> stack = {{x, y}};
      seen[static_cast<size_t>(y) * w + x] = 1;
      while (!stack.empty()) {
        const auto [px, py] = stack.back();
        stack.pop_back();
        ++lit.pixels;
        for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
          const int nx = px + dx, ny = py + dy;
          if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[static_cast<size_t>(ny) * w + nx] || !bright(nx, ny))
            continue;
          seen[static_cast<size_t>(ny) * w + nx] = 1;
          stack.push_back({nx, ny});
        }
      }
    }
  }
  return lit;
}

// Runs Zorva7 on a virtual X screen of 1280 x 1024 on the sample data,
// centred on the zenith as `make run` starts it, at a time of night (19
// December 2026, 22:48 UT), with its screenshot going to `shot`; more
// variables in `extra`.  The exit status, none when it did not end in time.
std::optional<int> run_with_screenshot(const testing_support::TempDir& home, const std::string& shot,
                                       std::map<std::string, std::optional<std::string>> extra = {},
                                       const std::string& stderr_file = "") {
  // Under the leak checker: what the system's message-bus library keeps
  // when the window system plugin starts is not the program's.
  home.write("leaks.supp", "leak:libdbus-1.so\n");
  std::map<std::string, std::optional<std::string>> environment = {
      {"ZORVA_HOME", home.path()},
      {"ZORVA_SCREENSHOT", shot},
      {"QT_QPA_PLATFORM", "xcb"},
      {"XDG_RUNTIME_DIR", std::nullopt},
      {"LSAN_OPTIONS", "suppressions=" + home.file("leaks.supp")}};
  environment.merge(extra);
  return testing_support::run_program(
      {"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", program_folder() + "/Zorva7", "-tJ2461394.45", "-a2134,"}, 120,
      environment, "", stderr_file);
}

TEST(Screenshot, TheProgramShowsItsChartOnAnXScreen) {
  // A first start (no start-up file of its own yet), at night, so that the
  // stars of the sky can be counted.
  testing_support::TempDir home;
  const std::string shot = home.file("shot.png");
  const std::optional<int> status = run_with_screenshot(home, shot);
  ASSERT_TRUE(status.has_value()) << "xvfb-run (Debian package xvfb) could not run Zorva7 in time";
  EXPECT_EQ(*status, 0);

  const QImage image(QString::fromStdString(shot));
  ASSERT_FALSE(image.isNull()) << "no screenshot";
  EXPECT_GE(image.width(), 200);
  EXPECT_GE(image.height(), 200);
  // Kept in the build tree, to be looked at.
  std::filesystem::create_directories(ZORVA_PICTURE_DIR);
  const std::string kept = std::string(ZORVA_PICTURE_DIR) + "/zorva7_window.png";
  EXPECT_TRUE(image.save(QString::fromStdString(kept), "PNG")) << kept;

  // The menu bar across the top, from the menu file, with the toolbar
  // buttons from the bitmap pack on it: the star picture's yellow and the
  // help picture's blue are there, and nowhere in the chart below.
  const auto count_colour = [&](QRgb colour, int from_row, int to_row) {
    long n = 0;
    for (int y = from_row; y < to_row; ++y)
      for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
  };
  constexpr int kBarRows = 30;
  EXPECT_GT(count_colour(qRgb(255, 220, 0), 0, kBarRows), 10) << "the toolbar's star picture";
  EXPECT_GT(count_colour(qRgb(0, 0, 160), 0, kBarRows), 10) << "the toolbar's help picture";
  long light = 0;
  for (int x = 0; x < image.width(); ++x) light += qGray(image.pixel(x, 2)) > 128;
  EXPECT_GT(light, image.width() / 2) << "the menu bar";
  // The sky above the horizon, in the colour the Sun's altitude of now
  // gives it (black at night, blue in twilight, light by day), and the
  // ground below it.
  // The chart lies between the menu bar and the status bar at the bottom
  // (some 20 rows; 40 leave room for a larger font).
  constexpr int kStatusRows = 40;
  const int chart_rows = image.height() - kBarRows - kStatusRows;
  const QRgb ground = qRgb(0x24, 0x3A, 0x1E);
  std::map<QRgb, long> colours;
  long earth = 0;
  for (int y = kBarRows; y < kBarRows + chart_rows; ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y) & 0xFFFFFF;
      if (c == (ground & 0xFFFFFF)) ++earth;
      else ++colours[c];
    }
  const auto sky = std::max_element(colours.begin(), colours.end(),
                                    [](const auto& a, const auto& b) { return a.second < b.second; });
  ASSERT_NE(sky, colours.end());
  const int r = qRed(sky->first), g = qGreen(sky->first), b = qBlue(sky->first);
  const bool night = r == 0 && g == 0;
  const bool twilight = b == 255 && (g == 2 * r || g == 2 * r + 1);
  const bool day = r == 0x80 && g == 0xFF && b == 0xFF;
  EXPECT_TRUE(night || twilight || day) << "sky colour " << std::hex << sky->first;
  EXPECT_GT(sky->second + earth, image.width() * chart_rows * 9 / 10) << "the sky and the ground";
  EXPECT_GT(earth, image.width() * chart_rows / 10) << "the ground round the horizon";
  // The stars to magnitude 5.5 of the hemisphere above the site: some
  // thousand discs, more than a few hundred of them apart.
  const Lit lit = lit_pixels(image);
  EXPECT_GT(lit.groups, 300);
  EXPECT_GT(lit.pixels, 500);
  // The window state and the start-up file are written at the end.
  EXPECT_EQ(home.read("maximum.dat").size(), 162u);
  EXPECT_FALSE(home.read("startup.mar").empty());
}

// With a chart size asked for, the window is laid out round a chart of
// that size (the menu bar above it), larger than the screen if need be, and
// the picture is the chart of the first drawing, with its stars.
TEST(Screenshot, TheChartIsOfTheSizeAskedFor) {
  testing_support::TempDir home;
  const std::string shot = home.file("shot.png");
  const std::optional<int> status = run_with_screenshot(home, shot, {{"ZORVA_SCREENSHOT_CHART_SIZE", "1300x700"}});
  ASSERT_TRUE(status.has_value()) << "xvfb-run (Debian package xvfb) could not run Zorva7 in time";
  EXPECT_EQ(*status, 0);
  const QImage image(QString::fromStdString(shot));
  ASSERT_FALSE(image.isNull()) << "no screenshot";
  EXPECT_EQ(image.width(), 1300);
  EXPECT_GT(image.height(), 700 + 10) << "the menu bar above the chart";
  EXPECT_LT(image.height(), 700 + 80);
  const QImage chart = image.copy(0, image.height() - 700, 1300, 700);
  EXPECT_GT(lit_pixels(chart).groups, 300);
}

// A damaged start-up file: the program says once which file and what was
// wrong (a run that ends by itself writes its messages to standard error),
// shows the default chart with its stars, and keeps the damaged file beside
// the start-up file it writes at the end.
TEST(Screenshot, ADamagedStartUpFileGivesTheDefaultChartAndOneMessage) {
  const std::string shipped = testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/data/startup.mar");
  std::string random;
  for (int i = 0; i < 3028; ++i) random += static_cast<char>((i * 131 + 7) % 251);
  const struct {
    const char* what;
    std::function<void(const testing_support::TempDir&)> make;
    const char* reason;
  } cases[] = {
      {"random bytes", [&](const auto& home) { home.write("startup.mar", random); }, "is not a line of a mark file"},
      {"an empty file", [](const auto& home) { home.write("startup.mar", ""); }, "it is empty"},
      {"a folder", [](const auto& home) { home.write("startup.mar/inside", "x"); }, "it is a folder"},
      {"cut to 1000 bytes", [&](const auto& home) { home.write("startup.mar", shipped.substr(0, 1000)); },
       "the file was cut short"},
      {"1 GB",
       [&](const auto& home) {
         home.write("startup.mar", shipped);
         std::filesystem::resize_file(home.file("startup.mar"), 1000000000);
       },
       "far more than a mark file holds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir home;
    c.make(home);
    const std::string shot = home.file("shot.png");
    const std::optional<int> status = run_with_screenshot(home, shot, {}, home.file("stderr.txt"));
    ASSERT_TRUE(status.has_value()) << "xvfb-run (Debian package xvfb) could not run Zorva7 in time";
    EXPECT_EQ(*status, 0);
    const std::string said = home.read("stderr.txt");
    const std::string startup = home.file("startup.mar");
    const std::string head = "Zorva7: The start-up file " + startup + " could not be used: ";
    EXPECT_NE(said.find(head), std::string::npos) << said;
    EXPECT_EQ(said.find(head), said.rfind(head)) << "one message: " << said;
    EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    EXPECT_NE(said.find("kept as " + startup + ".damaged"), std::string::npos) << said;
    const QImage image(QString::fromStdString(shot));
    ASSERT_FALSE(image.isNull()) << "no screenshot";
    EXPECT_GT(lit_pixels(image).groups, 300) << "the stars of the default chart";
    EXPECT_EQ(home.read("startup.mar").substr(0, 12), "998 created ") << "a new start-up file at the end";
    EXPECT_TRUE(std::filesystem::exists(home.file("startup.mar.damaged"))) << "the damaged one is kept";
  }
}

// Every file the program keeps in its working folder, damaged in one way
// (cut in half, garbled in the middle, made empty, made a folder) after a
// first start: the next start shows the chart of an undamaged folder, or a
// message names the file (and a damaged working copy is named once).
class DamagedKeptFile : public ::testing::TestWithParam<const char*> {};

void damage(const testing_support::TempDir& home, const std::string& name, const std::string& how) {
  namespace fs = std::filesystem;
  const std::string path = home.file(name);
  const auto size = fs::file_size(path);
  if (how == "cut") {
    fs::resize_file(path, size / 2);
  } else if (how == "garbled") {
    std::string bytes = testing_support::read_file(path);
    const size_t middle = bytes.size() / 2;
    for (size_t i = middle >= 16 ? middle - 16 : 0; i < std::min(bytes.size(), middle + 16); ++i)
      bytes[i] = static_cast<char>(static_cast<unsigned char>(bytes[i]) * 7 + 91);
    home.write(name, bytes);
  } else if (how == "empty") {
    fs::resize_file(path, 0);
  } else {
    fs::remove(path);
    fs::create_directory(path);
  }
}

TEST_P(DamagedKeptFile, TheChartIsTheCleanChartOrAMessageNamesTheFile) {
  namespace fs = std::filesystem;
  const std::string how = GetParam();
  testing_support::TempDir base, aside;
  // The first start takes the working copies; the second draws the chart
  // of a working folder in use.
  ASSERT_TRUE(run_with_screenshot(base, aside.file("first.png")).has_value())
      << "xvfb-run (Debian package xvfb) could not run Zorva7 in time";
  ASSERT_TRUE(run_with_screenshot(base, aside.file("clean.png")).has_value());
  const QImage clean(QString::fromStdString(aside.file("clean.png")));
  ASSERT_FALSE(clean.isNull()) << "no screenshot";
  std::vector<std::string> kept;
  for (const auto& entry : fs::directory_iterator(base.path())) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name != "zorva7.lck" && name != "leaks.supp") kept.push_back(name);
  }
  std::sort(kept.begin(), kept.end());
  for (const char* name :
       {"gscdata2.idx", "sm_var.lmp", "astdata.lim", "overlays.nam", "zorva.dat", "strings.dat", "startup.mar"})
    ASSERT_TRUE(std::count(kept.begin(), kept.end(), name)) << name << " is among the kept files";
  for (const std::string& name : kept) {
    SCOPED_TRACE(name + " " + how);
    testing_support::TempDir home;
    for (const std::string& file : kept) fs::copy_file(base.file(file), home.file(file));
    damage(home, name, how);
    const std::string shot = aside.file(name + ".png"), said_file = aside.file(name + ".txt");
    ASSERT_TRUE(run_with_screenshot(home, shot, {}, said_file).has_value());
    const std::string said = testing_support::read_file(said_file);
    const bool named = said.find(name) != std::string::npos;
    EXPECT_TRUE(named || QImage(QString::fromStdString(shot)) == clean) << "a chart unlike the clean one, and no word";
    const std::string head = "The working copy " + name + " ";
    EXPECT_EQ(said.find(head), said.rfind(head)) << "one message: " << said;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedKeptFile, ::testing::Values("cut", "garbled", "empty", "folder"));

// SIGTERM (what a desktop sends when it logs out) ends the program the way
// a close of its window does: the window state and the chart are saved.
TEST(Termination, SigtermSavesAsACloseDoes) {
  testing_support::TempDir home;
  home.write("leaks.supp", "leak:libdbus-1.so\n");
  const pid_t pid = testing_support::start_program({program_folder() + "/Zorva7", "-a2134,"},
                                                   {{"ZORVA_HOME", home.path()},
                                                    {"QT_QPA_PLATFORM", "offscreen"},
                                                    {"XDG_RUNTIME_DIR", std::nullopt},
                                                    {"LSAN_OPTIONS", "suppressions=" + home.file("leaks.supp")}});
  ASSERT_GT(pid, 0);
  // Running once its folder is locked; then a moment to draw.
  for (int i = 0; i < 600 && !std::filesystem::exists(home.file("zorva7.lck")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  const std::optional<int> status = testing_support::wait_for_program(pid, 60);
  ASSERT_TRUE(status.has_value()) << "ended by the signal instead of closing";
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(home.read("maximum.dat").size(), 162u);
  // The chart saved is the zenith chart of the run, not the shipped one.
  const std::string saved = home.read("startup.mar");
  EXPECT_EQ(saved.find("\n16 currtime 0.000000"), std::string::npos) << saved.substr(0, 400);
  EXPECT_EQ(saved.find("\n2  dec      0.000000"), std::string::npos);
}

// A save that fails as SIGTERM ends the program cannot be shown then: the
// next start shows it once, naming what was not saved, and the note goes.
TEST(Termination, ASaveThatFailsAtTheEndIsShownAtTheNextStart) {
  testing_support::TempDir home;
  home.write("leaks.supp", "leak:libdbus-1.so\n");
  const std::map<std::string, std::optional<std::string>> env = {
      {"ZORVA_HOME", home.path()},
      {"QT_QPA_PLATFORM", "offscreen"},
      {"XDG_RUNTIME_DIR", std::nullopt},
      {"LSAN_OPTIONS", "suppressions=" + home.file("leaks.supp")}};
  const pid_t pid = testing_support::start_program({program_folder() + "/Zorva7", "-a2134,"}, env);
  ASSERT_GT(pid, 0);
  for (int i = 0; i < 600 && !std::filesystem::exists(home.file("zorva7.lck")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  // A folder with a file in it where the window state goes: no rename can
  // put the state there.
  std::filesystem::remove(home.file("maximum.dat"));
  std::filesystem::create_directories(home.file("maximum.dat/held"));
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  std::optional<int> status = testing_support::wait_for_program(pid, 60);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0);
  const std::string kept = home.read("zorva7.msg");
  EXPECT_NE(kept.find("maximum.dat"), std::string::npos) << kept;

  std::filesystem::remove_all(home.file("maximum.dat"));
  auto with_shot = env;
  with_shot["ZORVA_SCREENSHOT"] = home.file("shot.png");
  status = testing_support::run_program({program_folder() + "/Zorva7"}, 60, with_shot, home.file("out.txt"),
                                        home.file("err.txt"));
  ASSERT_TRUE(status.has_value());
  const std::string said = home.read("err.txt");
  EXPECT_NE(said.find("last ended"), std::string::npos) << said;
  EXPECT_NE(said.find("maximum.dat"), std::string::npos) << said;
  EXPECT_FALSE(std::filesystem::exists(home.file("zorva7.msg"))) << "shown once";
}

// A termination signal that comes while a drawing lets input through (its
// abort check reads the keys) ends the program once the drawing is over:
// inside it the windows' close events are held back, and a close of every
// window asked for there was retried for ever (the program hung, spinning).
TEST(Termination, ASignalDuringADrawingEndsTheProgramAfterIt) {
  const std::optional<int> status = testing_support::run_program({program_folder() + "/termination_probe"}, 60,
                                                                  {{"QT_QPA_PLATFORM", "offscreen"}});
  ASSERT_TRUE(status.has_value()) << "the probe hung (its alarm ended it)";
  EXPECT_EQ(*status, 0) << "2: the event loop ended inside the drawing; 3: it did not end";
}

// The main window destroyed from outside (a window manager's or a tool's
// "close" that destroys the window, as xdotool windowclose does) ends the
// program as File > Exit does: it does not run on without a window, and the
// window state and the chart are saved.
TEST(Termination, DestroyingTheWindowSavesAsACloseDoes) {
  if (on_path("Xvfb").empty() || on_path("xdotool").empty()) GTEST_SKIP() << "needs Xvfb and xdotool";
  const VirtualScreen screen;
  ASSERT_FALSE(screen.display().empty()) << "Xvfb did not start";
  testing_support::TempDir home;
  home.write("leaks.supp", "leak:libdbus-1.so\n");
  const pid_t pid = testing_support::start_program({program_folder() + "/Zorva7", "-a2134,"},
                                                   {{"ZORVA_HOME", home.path()},
                                                    {"DISPLAY", screen.display()},
                                                    {"QT_QPA_PLATFORM", "xcb"},
                                                    {"XDG_RUNTIME_DIR", std::nullopt},
                                                    {"LSAN_OPTIONS", "suppressions=" + home.file("leaks.supp")}});
  ASSERT_GT(pid, 0);
  std::vector<std::string> windows;
  for (int i = 0; i < 300 && windows.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    windows = shown_windows(screen.display(), pid, home.file("windows.txt"));
  }
  if (windows.empty()) {
    kill(pid, SIGKILL);
    testing_support::wait_for_program(pid, 10);
    FAIL() << "Zorva7 showed no window";
  }
  // The main window alone is shown.
  EXPECT_EQ(windows.size(), 1u);
  // A moment to draw.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  for (const std::string& id : windows)
    EXPECT_EQ(testing_support::run_program({"xdotool", "windowclose", id}, 20, {{"DISPLAY", screen.display()}}), 0);
  const std::optional<int> status = testing_support::wait_for_program(pid, 30);
  ASSERT_TRUE(status.has_value()) << "the program ran on without its window";
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(home.read("maximum.dat").size(), 162u);
  // The chart saved is the zenith chart of the run, not the shipped one.
  const std::string saved = home.read("startup.mar");
  EXPECT_FALSE(saved.empty());
  EXPECT_EQ(saved.find("\n16 currtime 0.000000"), std::string::npos) << saved.substr(0, 400);
  EXPECT_EQ(saved.find("\n2  dec      0.000000"), std::string::npos);
}

// A signal that comes while start-up shows a message box (here: the
// working folder is another program's) still ends the program, and one that
// saves nothing there writes nothing.
TEST(Termination, ASignalWhileAStartUpBoxShowsEndsTheProgram) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal);
    testing_support::TempDir home;
    home.write("leaks.supp", "leak:libdbus-1.so\n");
    platform::WorkingFolderLock other(home.path());
    ASSERT_EQ(other.state(), platform::FolderLock::HELD);
    const pid_t pid = testing_support::start_program({program_folder() + "/Zorva7"},
                                                     {{"ZORVA_HOME", home.path()},
                                                      {"QT_QPA_PLATFORM", "offscreen"},
                                                      {"XDG_RUNTIME_DIR", std::nullopt},
                                                      {"LSAN_OPTIONS", "suppressions=" + home.file("leaks.supp")}});
    ASSERT_GT(pid, 0);
    // The box is up once the program has had time to find the lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    ASSERT_EQ(kill(pid, signal), 0);
    const std::optional<int> status = testing_support::wait_for_program(pid, 20);
    ASSERT_TRUE(status.has_value()) << "the signal was lost: the program went on";
    EXPECT_EQ(*status, 0);
    EXPECT_FALSE(std::filesystem::exists(home.file("maximum.dat"))) << "the folder is the other program's";
  }
}

}  // namespace
