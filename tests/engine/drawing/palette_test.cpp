// The display palette, the night colours and dialog scheme.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "engine/chart/chart.h"
#include "engine/drawing/palette.h"
#include "engine/services/ui_services.h"
#include "engine/services/window_colours.h"
#include "tests/engine/engine_files.h"

namespace {

// ---------------------------------------------------------------- palette

class PaletteTest : public EngineFilesTest {
 protected:
  void SetUp() override {
    EngineFilesTest::SetUp();
    write_data("text/zorva.dat", "\r\n");
  }
};

TEST_F(PaletteTest, SixteenColourScheme) {
  ASSERT_EQ(build_palette(16, 0), 0);
  EXPECT_EQ(DISPLAY_PALETTE[15], 0xFFFFFFu);
  EXPECT_EQ(DISPLAY_PALETTE[0], 0x000000u);
  EXPECT_EQ(DISPLAY_PALETTE[14], 0xAAAAAAu);
  EXPECT_EQ(DISPLAY_PALETTE[13], 0x555555u);
  EXPECT_EQ(DISPLAY_PALETTE[16], 0xFC0000u);  // ramp 1 starts at blue 252
  EXPECT_EQ(DISPLAY_PALETTE[2], 0x007CFCu);   // base colour (0, 31, 63) as blue, green, red
  EXPECT_EQ(DISPLAY_PALETTE[8], 0xFC0000u);
  // Ramp entry 19: k = 63 x 19 / 20 = 59 (236 after the shift).
  EXPECT_EQ(DISPLAY_PALETTE[35], 0xFCECECu);  // blue 63, green and red k
  EXPECT_EQ(DISPLAY_PALETTE[36], 0xFCFCFCu);  // ramp 2 starts white
  EXPECT_EQ(DISPLAY_PALETTE[55], 0x10FCFCu);  // blue 63 - 59 = 4
  EXPECT_EQ(DISPLAY_PALETTE[56], 0x00FCFCu);  // ramp 3 starts yellow
  EXPECT_EQ(DISPLAY_PALETTE[75], 0x0010FCu);  // red 63, green 4
  EXPECT_EQ(DISPLAY_PALETTE[76], 0x00FC00u);
  EXPECT_EQ(DISPLAY_PALETTE[77], 0x101010u);  // grey level 4
  EXPECT_EQ(DISPLAY_PALETTE[91], 0xF0F0F0u);  // grey level 60
}

TEST_F(PaletteTest, InvertedScheme) {
  build_palette(16, PALETTE_INVERTED);
  EXPECT_EQ(DISPLAY_PALETTE[0], 0xFFFFFFu);
  EXPECT_EQ(DISPLAY_PALETTE[15], 0x000000u);
  EXPECT_EQ(DISPLAY_PALETTE[13], 0xAAAAAAu);
  EXPECT_EQ(DISPLAY_PALETTE[14], 0x555555u);
  EXPECT_EQ(DISPLAY_PALETTE[16], 0xFC0000u);
}

TEST_F(PaletteTest, TwoColourDeviceIsWhiteAtZeroAndBlackElsewhere) {
  for (int flags : {0, PALETTE_INVERTED, PALETTE_GREY_LEVELS}) {
    build_palette(2, flags);
    EXPECT_EQ(DISPLAY_PALETTE[0], 0xFFFFFFu) << flags;
    for (int i = 1; i < PALETTE_SIZE; ++i) EXPECT_EQ(DISPLAY_PALETTE[i], 0u) << "index " << i;
  }
}

TEST_F(PaletteTest, GreyLevelSchemeTurnsEveryEntryGrey) {
  build_palette(16, PALETTE_GREY_LEVELS);
  EXPECT_EQ(DISPLAY_PALETTE[8], 0x7E7E7Eu);  // blue 252: (3 x 252) / 6 = 126
  EXPECT_EQ(DISPLAY_PALETTE[15], 0xFFFFFFu);
  for (uint32_t c : DISPLAY_PALETTE) {
    EXPECT_EQ(c & 0xFF, (c >> 8) & 0xFF);
    EXPECT_EQ(c & 0xFF, (c >> 16) & 0xFF);
  }
}

TEST_F(PaletteTest, FadedStarsMoveTheRampsHalfwayToWhite) {
  write_data("text/zorva.dat", "FADED_STARS=128\r\n");
  build_palette(16, 0);
  // Each 6-bit channel c becomes c + ((63 - c) x 128 >> 8) before the shift.
  EXPECT_EQ(DISPLAY_PALETTE[16], 0xFC7C7Cu);  // 0 -> 31
  EXPECT_EQ(DISPLAY_PALETTE[56], 0x7CFCFCu);
  EXPECT_EQ(DISPLAY_PALETTE[75], 0x7C84FCu);  // green 4 -> 4 + 29 = 33
  for (int i = 16; i < 76; ++i)
    for (int shift = 0; shift < 24; shift += 8) EXPECT_GE((DISPLAY_PALETTE[i] >> shift) & 0xFF, 124u) << i;
  // Neither the base colours nor the greys fade.
  EXPECT_EQ(DISPLAY_PALETTE[8], 0xFC0000u);
  EXPECT_EQ(DISPLAY_PALETTE[77], 0x101010u);
}

TEST_F(PaletteTest, FadeBeyondWhiteIsHeldAtWhite) {
  write_data("text/zorva.dat", "FADED_STARS=1000\r\n");
  build_palette(16, 0);
  for (int i = 16; i < 76; ++i) EXPECT_EQ(DISPLAY_PALETTE[i], 0xFCFCFCu) << i;
  EXPECT_EQ(DISPLAY_PALETTE[76], 0x00FC00u);
}

TEST_F(PaletteTest, PaletteFileReplacesTheGreys) {
  std::string lines;
  for (int i = 0; i < 15; ++i) lines += std::to_string(i) + " " + std::to_string(2 * i) + " 63\r\n";
  write_work("palette.dat", lines);
  build_palette(16, PALETTE_FILE_GREYS);
  EXPECT_EQ(DISPLAY_PALETTE[77], 0xFC0000u);  // red 0, green 0, blue 63
  EXPECT_EQ(DISPLAY_PALETTE[91], 0xFC7038u);  // red 14, green 28, blue 63
  // Without the flag the file is not read.
  build_palette(16, 0);
  EXPECT_EQ(DISPLAY_PALETTE[77], 0x101010u);
}

TEST_F(PaletteTest, DamagedPaletteFileKeepsTheGreys) {
  std::string good_lines;
  for (int i = 0; i < 14; ++i) good_lines += "1 2 3\n";
  const std::string damaged[] = {
      "1 2 3\r\n",               // too few lines
      good_lines + "1 two 3\n",  // not a number
      good_lines + "1 2 64\n",   // out of range
      good_lines + "1 2\n",      // two numbers
      good_lines + "1 2 3 4\n",  // four
  };
  for (const std::string& text : damaged) {
    write_work("palette.dat", text);
    build_palette(16, PALETTE_FILE_GREYS);
    EXPECT_EQ(DISPLAY_PALETTE[77], 0x101010u) << text;
    EXPECT_EQ(DISPLAY_PALETTE[91], 0xF0F0F0u) << text;
  }
  write_work("palette.dat", good_lines + "3, 2, 1\n");  // commas between the numbers are fine
  build_palette(16, PALETTE_FILE_GREYS);
  EXPECT_EQ(DISPLAY_PALETTE[77], 0x0C0804u);
  EXPECT_EQ(DISPLAY_PALETTE[91], 0x04080Cu);
}

// Every redraw builds the palette; the file is read again only when its
// stamp changes, and a stamp of the last moments is not trusted.
TEST_F(PaletteTest, PaletteFileIsReadAgainOnlyWhenItChanges) {
  const auto lines = [](int blue) {
    std::string text;
    for (int i = 0; i < 15; ++i) text += "10 20 " + std::to_string(blue) + "\n";
    return text;
  };
  const std::string path = work_path("palette.dat");
  // Whole seconds: the coarsest file-system clock there is.
  const auto set_time = [&](time_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  };
  const time_t now = std::time(nullptr);

  // Written in this very second, then again with the same size and time:
  // both are seen.
  write_work("palette.dat", lines(11));
  set_time(now);
  build_palette(16, PALETTE_FILE_GREYS);
  EXPECT_EQ(DISPLAY_PALETTE[77], 0x2C5028u);  // blue 11, green 20, red 10
  write_work("palette.dat", lines(12));
  set_time(now);
  build_palette(16, PALETTE_FILE_GREYS);
  EXPECT_EQ(DISPLAY_PALETTE[77], 0x305028u);

  // A file of a minute ago is read once; the same stamp again is not read
  // (the bytes behind it are not looked at), a new time is.
  set_time(now - 60);
  build_palette(16, PALETTE_FILE_GREYS);
  EXPECT_EQ(DISPLAY_PALETTE[77], 0x305028u);
  write_work("palette.dat", lines(13));
  set_time(now - 60);
  build_palette(16, PALETTE_FILE_GREYS);
  EXPECT_EQ(DISPLAY_PALETTE[77], 0x305028u) << "read again at every build";
  set_time(now - 59);
  build_palette(16, PALETTE_FILE_GREYS);
  EXPECT_EQ(DISPLAY_PALETTE[77], 0x345028u);

  // A removed file gives the greys back.
  ASSERT_EQ(std::remove(path.c_str()), 0);
  build_palette(16, PALETTE_FILE_GREYS);
  EXPECT_EQ(DISPLAY_PALETTE[77], 0x101010u);
}

TEST(GreyLevel, WeightsTheChannelsBySize) {
  EXPECT_EQ(get_grey_level(0x00FF0000), 127);
  EXPECT_EQ(get_grey_level(0x000000FF), 127);
  EXPECT_EQ(get_grey_level(0x00FFFFFF), 255);
  EXPECT_EQ(get_grey_level(0x00102030), (3 * 0x30 + 2 * 0x20 + 0x10) / 6);
  EXPECT_EQ(get_grey_level(0xFF000000), 0);  // the top byte is no channel
}

TEST(BlendColour, MixesEachChannel) {
  EXPECT_EQ(blend_colour(0x000000, 0xFFFFFF, 128), 0x7F7F7Fu);
  EXPECT_EQ(blend_colour(0x123456, 0xABCDEF, 256), 0xABCDEFu);
  EXPECT_EQ(blend_colour(0x123456, 0xABCDEF, 0), 0x123456u);
  // A channel moving down rounds down: 255 + (-255 x 128 >> 8) = 127.
  EXPECT_EQ(blend_colour(0xFFFFFF, 0x000000, 128), 0x7F7F7Fu);
  EXPECT_EQ(blend_colour(0x0000FF, 0x00FF00, 64), 0x003FBFu);  // 255 - 64, 0 + 63
  EXPECT_EQ(blend_colour(0x10, 0x20, 1000), 0x20u);            // held to 0..256
  EXPECT_EQ(blend_colour(0x10, 0x20, -5), 0x10u);
}

// ---------------------------------------------------------------- night colours and dialogs

std::vector<std::pair<int, uint32_t>> colour_sets;
uint32_t desk_colours[WINDOW_COLOUR_ROLE_COUNT];
std::vector<int> dialog_schemes;

uint32_t fake_get(int role) { return desk_colours[role]; }
void fake_set(int role, uint32_t colour) {
  colour_sets.emplace_back(role, colour);
  desk_colours[role] = colour;
}
void fake_dialogs(int scheme) { dialog_schemes.push_back(scheme); }

class NightColoursTest : public PaletteTest {
 protected:
  void SetUp() override {
    PaletteTest::SetUp();
    for (int i = 0; i < WINDOW_COLOUR_ROLE_COUNT; ++i) desk_colours[i] = 0x101010u * static_cast<uint32_t>(i);
    static const WindowColourHooks hooks = {fake_get, fake_set};
    register_window_colours(&hooks);
    register_dialog_colour_scheme(fake_dialogs);
    set_night_colours(0);
    colour_sets.clear();
    dialog_schemes.clear();
  }
  void TearDown() override {
    set_night_colours(0);
    register_window_colours(nullptr);
    register_dialog_colour_scheme(nullptr);
    PaletteTest::TearDown();
  }
};

TEST_F(NightColoursTest, SwitchOnOnceAndBack) {
  set_night_colours(2);
  ASSERT_EQ(colour_sets.size(), 21u);
  for (int i = 0; i < WINDOW_COLOUR_ROLE_COUNT; ++i) EXPECT_EQ(desk_colours[i], NIGHT_COLOUR_LEVELS[i]);
  EXPECT_EQ(desk_colours[6], 255u);  // RGB(255, 0, 0)
  EXPECT_EQ(desk_colours[20], 192u);
  set_night_colours(3);  // still bit value 2: nothing changes
  EXPECT_EQ(colour_sets.size(), 21u);
  EXPECT_EQ(night_colours_on(), 1);
  set_night_colours(1);
  EXPECT_EQ(colour_sets.size(), 42u);
  for (int i = 0; i < WINDOW_COLOUR_ROLE_COUNT; ++i) EXPECT_EQ(desk_colours[i], 0x101010u * static_cast<uint32_t>(i));
  EXPECT_EQ(night_colours_on(), 0);
}

TEST_F(NightColoursTest, WithoutHooksNothingChanges) {
  register_window_colours(nullptr);
  set_night_colours(2);
  EXPECT_EQ(night_colours_on(), 0);
  EXPECT_TRUE(colour_sets.empty());
}

TEST_F(NightColoursTest, RebuildPaletteSetsColoursAndDialogsExceptOnPostScript) {
  OutputDevice device = {};
  ChartInfo chart = {};
  chart.device = &device;
  device.colour_count = 16;
  device.colour_mode = 2;
  EXPECT_EQ(rebuild_palette(&chart), 0);
  EXPECT_EQ(night_colours_on(), 1);
  ASSERT_EQ(dialog_schemes.size(), 1u);
  EXPECT_EQ(dialog_schemes[0], 2);
  EXPECT_EQ(DISPLAY_PALETTE[8], 0x7E7E7Eu);  // mode bit value 2: grey levels

  std::FILE* ps = std::tmpfile();
  ASSERT_NE(ps, nullptr);
  device.ps_file = ps;
  device.colour_mode = 1;
  EXPECT_EQ(rebuild_palette(&chart), 0);
  EXPECT_EQ(night_colours_on(), 1);  // left as it was
  EXPECT_EQ(dialog_schemes.size(), 1u);
  EXPECT_EQ(DISPLAY_PALETTE[0], 0xFFFFFFu);  // but the palette is built
  std::fclose(ps);
}

TEST(DialogScheme, NightSchemesAreRed) {
  EXPECT_EQ(dialog_scheme_background(2), 0x0000C0u);
  EXPECT_EQ(dialog_scheme_background(3), 0x0000C0u);
  for (int scheme : {0, 1, 4, 8}) EXPECT_EQ(dialog_scheme_background(scheme), 0xC0C0C0u) << scheme;
  SetDialogColorScheme(2);  // no hook registered: nothing happens
}

TEST(PsChar, TranslatesTheCodePageLetters) {
  const int cases[][2] = {{134, 229}, {143, 197}, {130, 233}, {225, 223}, {152, 255},
                          {173, 161}, {65, 65},   {200, 200}, {0, 0},     {255, 255}};
  for (const auto& c : cases) EXPECT_EQ(map_ps_char(c[0]), c[1]) << c[0];
  int changed = 0;
  for (int c = 0; c < 256; ++c) changed += map_ps_char(c) != c;
  EXPECT_EQ(changed, 34);
}

}  // namespace
