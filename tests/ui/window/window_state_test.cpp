// The window-state file "maximum.dat": its byte layout, round trips of
// full, short and missing files, and what a start and an exit do with it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/services/ui_services.h"
#include "engine/text/language_texts.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/shell_fixture.h"
#include "ui/window/window_state.h"

namespace {

using shell_testing::app;
using shell_testing::ShellTest;

// Checks the window-state globals against their 162-byte file image in both directions. The tests
// fill the globals, encode them and read numbers back out of the bytes, or reset the globals and
// decode a whole, cut or altered image into them. The globals are shared by the tests and outlive
// each one, so a reset must come between filling and decoding, or old values would pass for
// decoded ones. The last two tests run the shell itself between writing and reading the file.
int16_t int16_at(const std::string& bytes, size_t at) {
  // The casts to uint8_t stop a negative char from spreading its sign over the high byte: F3 FF
  // gives 0xF3 | 0xFF00 = 0xFFF3, which is -13.
  return static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}
int32_t int32_at(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  // Runs from the highest byte down, so 80 02 00 00 builds 0, 0, 2 and then 2 * 256 + 128 = 640.
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
  return static_cast<int32_t>(v);
}

// Every field away from its default.
void set_every_field() {
  DrawDirectFlag = 0;
  MenuFileName = "win_meng.dat";
  CHART_LOGFONTS[0] = {-13, 7, 900, 450, 700, 1, 0, 1, 2, 3, 4, 5, 6, "Serif Face"};
  CHART_LOGFONTS[1] = {40, -3, -900, 0, 400, 0, 1, 0, 255, 1, 2, 3, 49, "Printer Sans"};
  HelpWindowRect = {-20, 30, 640, 480};
  // Place 0 becomes (-300, 0) and place 9 (600, -63), so both signs pass through the 16-bit
  // fields.
  for (int i = 0; i < DIALOG_PLACE_COUNT; ++i)
    DialogPlaces[i] = {static_cast<int16_t>(100 * i - 300), static_cast<int16_t>(-7 * i)};
  ToolbarMode = 2;
  MenuTitleLength = 5;
  TEXT_VARIANT = 1;
}

// Compares the whole object, so the bytes behind the end of the face name must match too.
void expect_fonts_equal(const ChartLogFont& a, const ChartLogFont& b) { EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0); }

class WindowStateTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_window_state(); }
  void TearDown() override { reset_window_state(); }
};

TEST_F(WindowStateTest, TheFileHoldsEveryFieldAtItsOffset) {
  set_every_field();
  const std::string bytes = encode_window_state(true);
  // Stops the test on a wrong size, since the checks below index up to byte 161. The sum is 3
  // letters + 2 * 50 for the fonts + 16 + 40 + 3 = 162.
  ASSERT_EQ(bytes.size(), 162u);
  EXPECT_EQ(bytes[0], '1');
  EXPECT_EQ(bytes[1], '0');
  EXPECT_EQ(bytes[2], 'g');
  // Font 0: five int16, then the 40 bytes as they stand.
  EXPECT_EQ(int16_at(bytes, 3), -13);
  EXPECT_EQ(int16_at(bytes, 5), 7);
  EXPECT_EQ(int16_at(bytes, 7), 900);
  EXPECT_EQ(int16_at(bytes, 9), 450);
  EXPECT_EQ(int16_at(bytes, 11), 700);
  // The length is given because the second byte is zero and would otherwise end the string.
  EXPECT_EQ(bytes.substr(13, 8), std::string("\x01\x00\x01\x02\x03\x04\x05\x06", 8));
  EXPECT_EQ(bytes.substr(21, 11), std::string("Serif Face\0", 11));
  // Font 1 starts at 3 + 50 = 53, and its face name 18 bytes later at 71.
  EXPECT_EQ(int16_at(bytes, 53), 40);
  EXPECT_EQ(int16_at(bytes, 55), -3);
  EXPECT_EQ(bytes.substr(71, 12), std::string("Printer Sans", 12));
  // The help rectangle as left, right, bottom, top.
  EXPECT_EQ(int32_at(bytes, 103), -20);
  EXPECT_EQ(int32_at(bytes, 107), 640);
  EXPECT_EQ(int32_at(bytes, 111), 480);
  EXPECT_EQ(int32_at(bytes, 115), 30);
  // Ten x values, then ten y values.
  EXPECT_EQ(int16_at(bytes, 119), -300);
  EXPECT_EQ(int16_at(bytes, 119 + 2 * 9), 600);
  EXPECT_EQ(int16_at(bytes, 139), 0);
  EXPECT_EQ(int16_at(bytes, 139 + 2 * 9), -63);
  EXPECT_EQ(bytes[159], 2);
  EXPECT_EQ(bytes[160], 5);
  EXPECT_EQ(bytes[161], 1);
}

TEST_F(WindowStateTest, AFullFileRoundTrips) {
  testing_support::TempDir dir;
  const std::string file = dir.file("maximum.dat");
  set_every_field();
  // Taken before the reset below, which overwrites the globals.
  const ChartLogFont fonts[2] = {CHART_LOGFONTS[0], CHART_LOGFONTS[1]};
  const auto places = DialogPlaces;
  ASSERT_TRUE(write_window_state(file.c_str(), true));
  const std::string written = testing_support::read_file(file);

  reset_window_state();
  EXPECT_TRUE(read_window_state(file.c_str()));
  EXPECT_EQ(DrawDirectFlag, 0);
  EXPECT_EQ(MenuFileName, "win_meng.dat");
  expect_fonts_equal(CHART_LOGFONTS[0], fonts[0]);
  expect_fonts_equal(CHART_LOGFONTS[1], fonts[1]);
  EXPECT_EQ(CHART_LOGFONTS[0].height, -13) << "a character height keeps its sign";
  EXPECT_EQ(HelpWindowRect.left, -20);
  EXPECT_EQ(HelpWindowRect.top, 30);
  EXPECT_EQ(HelpWindowRect.right, 640);
  EXPECT_EQ(HelpWindowRect.bottom, 480);
  for (int i = 0; i < DIALOG_PLACE_COUNT; ++i) {
    EXPECT_EQ(DialogPlaces[i].x, places[i].x);
    EXPECT_EQ(DialogPlaces[i].y, places[i].y);
  }
  EXPECT_EQ(ToolbarMode, 2);
  EXPECT_EQ(MenuTitleLength, 5);
  EXPECT_EQ(TEXT_VARIANT, 1);
  // Encoding again compares the image byte for byte; true is passed because the maximised state is
  // an argument, not one of the globals.
  EXPECT_EQ(encode_window_state(true), written);
}

TEST_F(WindowStateTest, AShortFileKeepsTheDefaultsBehindItsEnd) {
  set_every_field();
  const std::string full = encode_window_state(false);
  const ChartLogFont font1 = CHART_LOGFONTS[1];

  reset_window_state();
  // Byte 119 is where the dialog places begin, so the cut leaves the help rectangle whole and
  // nothing after it.
  EXPECT_FALSE(decode_window_state(full.substr(0, 119)));
  EXPECT_EQ(DrawDirectFlag, 0);
  EXPECT_EQ(MenuFileName, "win_meng.dat");
  expect_fonts_equal(CHART_LOGFONTS[1], font1);
  EXPECT_EQ(HelpWindowRect.right, 640);
  for (const DialogPlace& place : DialogPlaces) {
    EXPECT_EQ(place.x, 0);
    EXPECT_EQ(place.y, 0);
  }
  EXPECT_EQ(ToolbarMode, 1);
  EXPECT_EQ(MenuTitleLength, 0);
  EXPECT_EQ(TEXT_VARIANT, 0);

  // A help rectangle cut short is not taken at all.
  reset_window_state();
  // Left, right and bottom are complete in 115 bytes and only top is missing, yet left must stay 0
  // rather than become -20.
  decode_window_state(full.substr(0, 115));
  EXPECT_EQ(HelpWindowRect.left, 0);
  EXPECT_EQ(HelpWindowRect.right, 0);
}

TEST_F(WindowStateTest, AMissingFileChangesNothing) {
  testing_support::TempDir dir;
  EXPECT_FALSE(read_window_state(dir.file("maximum.dat").c_str()));
  EXPECT_EQ(DrawDirectFlag, 1);
  EXPECT_EQ(MenuFileName, "win_menu.dat");
  EXPECT_EQ(ToolbarMode, 1);
  EXPECT_EQ(TEXT_VARIANT, 0);
}

TEST_F(WindowStateTest, OnlyTheLettersGAndTwoChangeTheMenuFile) {
  const struct {
    char letter;
    const char* menu_file;
  } cases[] = {{'u', "win_menu.dat"}, {'g', "win_meng.dat"}, {'2', "win_men2.dat"}, {'x', "win_menu.dat"}};
  for (const auto& c : cases) {
    // Without a reset in each round, 'x' would still show the "win_men2.dat" left by '2'.
    reset_window_state();
    decode_window_state(std::string("01") + c.letter);
    EXPECT_EQ(MenuFileName, c.menu_file) << c.letter;
  }
}

TEST_F(WindowStateTest, TheTextVariantIsSignExtended) {
  std::string bytes = encode_window_state(false);
  // As a signed byte 0xFF is -1; read unsigned it would give 255.
  bytes[161] = static_cast<char>(0xFF);
  decode_window_state(bytes);
  EXPECT_EQ(TEXT_VARIANT, -1);
}

// ---------------------------------------------------------------- start and exit

TEST_F(ShellTest, AMaximisedWindowStaysMaximisedFromOneRunToTheNext) {
  reset_window_state();
  std::string bytes = encode_window_state(true);
  // Differs from the default of 1, so the check after the start proves that the file was read.
  bytes[1] = '0';
  work_.write("maximum.dat", bytes);
  ASSERT_TRUE(start());
  EXPECT_TRUE(frame()->windowState() & Qt::WindowMaximized);
  EXPECT_EQ(DrawDirectFlag, 0);
  app()->CloseDocument();
  const std::string after = read_work("maximum.dat");
  ASSERT_EQ(after.size(), 162u);
  EXPECT_EQ(after[0], '1');
  EXPECT_EQ(after[1], '0');
  EXPECT_EQ(after[2], 'u');
}

TEST_F(ShellTest, AStartWithoutTheFileWritesTheDefaults) {
  ASSERT_TRUE(start());
  EXPECT_FALSE(frame()->windowState() & Qt::WindowMaximized);
  app()->CloseDocument();
  // Encoding reads the globals, so they must be back at their defaults to give the expected bytes.
  reset_window_state();
  EXPECT_EQ(read_work("maximum.dat"), encode_window_state(false));
}

}  // namespace
