// The display palette, the night colours and dialog scheme, the theory
// buffer, and the angle and name helpers.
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
#include "engine/runtime/heap.h"
#include "engine/services/ui_services.h"
#include "engine/services/window_colours.h"
#include "ephix/angles.h"
#include "ephix/vsop_files.h"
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
    static const WINDOW_COLOUR_HOOKS hooks = {fake_get, fake_set};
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
  OUTPUT_DEVICE device = {};
  CHART_INFO chart = {};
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

// ---------------------------------------------------------------- theory buffer

class TheoryBufferTest : public EngineFilesTest {
 protected:
  void SetUp() override {
    EngineFilesTest::SetUp();
    load_vsop(0);
    reset_engine_state();
    blocks_ = heap_block_count;
    file_ = testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/data/vsop/vsop.bin");
    ASSERT_EQ(file_.size(), ephix::VSOP_BUFFER_SIZE);
  }
  void TearDown() override {
    set_heap_fault_injector(nullptr);
    load_vsop(0);
    reset_engine_state();
    EXPECT_EQ(heap_block_count, blocks_);
    EngineFilesTest::TearDown();
  }
  uint32_t blocks_ = 0;
  std::string file_;
};

TEST_F(TheoryBufferTest, LoadsTheFileAndMarksIt) {
  write_data("vsop/vsop.bin", file_);
  ASSERT_EQ(load_vsop(1), 0);
  ASSERT_NE(EPHIX_DATA_HANDLE, nullptr);
  EXPECT_EQ(EPHIX_DATA_HANDLE[60468], 0xFF);
  EXPECT_EQ(std::memcmp(EPHIX_DATA_HANDLE, file_.data(), 60468), 0);
  EXPECT_EQ(std::memcmp(EPHIX_DATA_HANDLE + 60469, file_.data() + 60469, file_.size() - 60469), 0);
  EXPECT_EQ(read_work("vsop.bin"), file_);  // through the working-folder copy
  uint8_t* first = EPHIX_DATA_HANDLE;
  EXPECT_EQ(load_vsop(1), 0);  // already there
  EXPECT_EQ(EPHIX_DATA_HANDLE, first);
  EXPECT_EQ(load_vsop(0), 0);
  EXPECT_EQ(EPHIX_DATA_HANDLE, nullptr);
}

TEST_F(TheoryBufferTest, ReloadsAfterTheCascadeDropsIt) {
  write_data("vsop/vsop.bin", file_);
  ASSERT_EQ(load_vsop(1), 0);
  // A large block that cannot be had while the buffer is held.
  set_heap_fault_injector([](uint32_t size) { return size == 777777 && EPHIX_DATA_HANDLE != nullptr; });
  void* block = MUST_FMALLOC(777777);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(EPHIX_DATA_HANDLE, nullptr);
  MEM_FREE(block);
  set_heap_fault_injector(nullptr);
  ASSERT_EQ(load_vsop(1), 0);
  ASSERT_NE(EPHIX_DATA_HANDLE, nullptr);
  EXPECT_EQ(EPHIX_DATA_HANDLE[60468], 0xFF);
}

TEST_F(TheoryBufferTest, MissingShortOrUnallocatableFileLeavesNoBuffer) {
  EXPECT_EQ(load_vsop(1), -1);
  EXPECT_EQ(EPHIX_DATA_HANDLE, nullptr);

  write_data("vsop/vsop.bin", file_.substr(0, 60000));
  EXPECT_EQ(load_vsop(1), -1);
  EXPECT_EQ(EPHIX_DATA_HANDLE, nullptr);

  std::remove(work_path("vsop.bin").c_str());
  write_data("vsop/vsop.bin", file_);
  set_heap_fault_injector([](uint32_t size) { return size == ephix::VSOP_BUFFER_SIZE; });
  EXPECT_EQ(load_vsop(1), -1);
  EXPECT_EQ(EPHIX_DATA_HANDLE, nullptr);
  set_heap_fault_injector(nullptr);
  EXPECT_EQ(load_vsop(1), 0);
}

// ---------------------------------------------------------------- body names

TEST_F(EngineFilesTest, SolarBodyNames) {
  write_data("text/strings.dat", testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/data/text/strings.dat"));
  const std::pair<int, const char*> cases[] = {
      {0, "Sun"},          {3, "Earth"},       {10, "Moon"},       {14, "Callisto"},    {15, "Mimas"},
      {22, "Iapetus"},     {23, "Ariel"},      {30, "Triton"},     {31, "Charon"},      {32, "Himalia"},
      {43, "Nereid"},      {44, "Prospero"},   {46, "Stephano"},   {47, "Amalthea"},    {71, "Naiad"},
      {72, "S/1999 J 1"},  {73, "S/2000 S 1"}, {80, "S/2000 S 8"}, {84, "S/2000 S 12"}, {85, "S/2000 J 1"},
      {95, "S/2000 J 11"},
  };
  for (const auto& [body, name] : cases) {
    const char* text = get_solar_body_name(body);
    ASSERT_NE(text, nullptr) << body;
    EXPECT_STREQ(text, name) << body;
  }
  EXPECT_EQ(get_solar_body_name(-1), nullptr);
  EXPECT_EQ(get_solar_body_name(96), nullptr);
}

TEST(BodyTable, AllocatedOnceZeroed) {
  ASSERT_EQ(body_table, nullptr);
  uint32_t blocks = heap_block_count;
  EXPECT_EQ(allocate_body_table(), 0);
  ASSERT_NE(body_table, nullptr);
  BODY_RECORD* first = body_table;
  EXPECT_EQ(allocate_body_table(), 0);
  EXPECT_EQ(body_table, first);
  EXPECT_EQ(heap_block_count, blocks + 1);
  MEM_FREE(body_table);
  body_table = nullptr;
}

// ---------------------------------------------------------------- angles

// Meeus, Astronomical Algorithms (2nd ed.), example 17.a: Arcturus
// (213.9154, +19.1825) and Spica (201.2983, -11.1614) are 32.7930 deg apart.
TEST(Separation, ArcturusAndSpica) {
  const double arcturus[2] = {213.9154 * angles::RADIANS_PER_DEGREE, 19.1825 * angles::RADIANS_PER_DEGREE};
  const double spica[2] = {201.2983 * angles::RADIANS_PER_DEGREE, -11.1614 * angles::RADIANS_PER_DEGREE};
  double d = 0;
  EXPECT_EQ(get_separation(arcturus, spica, &d, nullptr), 0);
  EXPECT_NEAR(d / angles::RADIANS_PER_DEGREE, 32.7930, 0.00005);
}

TEST(Separation, SpecialPoints) {
  struct CASE {
    double p1[2], p2[2];
    int result;
    double distance;
  } cases[] = {
      {{0, 0}, {angles::HALF_PI, 0}, 0, angles::HALF_PI},
      {{1.0, angles::HALF_PI}, {2.0, 0}, 0, angles::HALF_PI},
      {{0.3, 0.2}, {0.3, 0.2}, -1, 0.0},
      {{0, 0}, {angles::PI, 0}, 0, angles::PI},
      {{0.5, 0.4}, {0.5 + angles::PI, -0.4}, 0, angles::PI},
  };
  for (const CASE& c : cases) {
    double d = -1, pa = -1;
    EXPECT_EQ(get_separation(c.p1, c.p2, &d, &pa), c.result);
    EXPECT_NEAR(d, c.distance, 1e-7);
  }
}

TEST(Separation, PositionAngle) {
  // In the chart's reversed RA a larger value lies to the west: due north is
  // 0, the larger RA 270 degrees and the smaller 90.
  const double centre[2] = {1.0, 0.2};
  const double north[2] = {1.0, 0.3};
  const double larger[2] = {1.01, 0.2};
  const double smaller[2] = {0.99, 0.2};
  double d = 0, pa = -1;
  get_separation(centre, north, &d, &pa);
  EXPECT_NEAR(pa, 0.0, 1e-6);
  get_separation(centre, larger, &d, &pa);
  EXPECT_NEAR(pa, 1.5 * angles::PI, 0.01);
  get_separation(centre, smaller, &d, &pa);
  EXPECT_NEAR(pa, 0.5 * angles::PI, 0.01);
  // Identical points: position angle 0 too.
  get_separation(centre, centre, &d, &pa);
  EXPECT_EQ(pa, 0.0);
}

TEST(Angles, NormalizeAndWrap) {
  EXPECT_NEAR(normalize_angle(3 * angles::PI), angles::PI, 1e-12);
  EXPECT_NEAR(normalize_angle(-3 * angles::HALF_PI), angles::HALF_PI, 1e-12);
  EXPECT_NEAR(normalize_angle(0.5), 0.5, 0);
  EXPECT_NEAR(normalize_angle(-7.0), -7.0 + angles::TWO_PI, 1e-12);
  EXPECT_NEAR(normalize_angle(100.0), std::remainder(100.0, angles::TWO_PI), 1e-12);

  const double cases[][3] = {
      {0.1, angles::TWO_PI, 0.1 + angles::TWO_PI},
      {-7.0, 0.0, -7.0 + angles::TWO_PI},
      {3.0, 3.0, 3.0},
      {20.0, -1.0, 20.0 - 6 * angles::PI},
      {1.0, 1.0 + 3 * 2 * angles::PI, 1.0 + 3 * 2 * angles::PI},
  };
  for (const auto& c : cases) {
    double w = wrap_angle_near(c[0], c[1]);
    EXPECT_NEAR(w, c[2], 1e-9) << c[0] << " near " << c[1];
    EXPECT_LE(std::fabs(w - c[1]), angles::PI + 1e-12);
  }
}

TEST(Angles, ClampToShort) {
  const std::pair<double, int> cases[] = {
      {-40000.7, -32767}, {-2.9, -2},         {2.9, 2},           {32767.0, 32767}, {1e300, 32767},
      {-32767.0, -32767}, {-32767.5, -32767}, {-32766.9, -32766}, {0.0, 0},         {std::nan(""), 0},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(clamp_to_short(in), out) << in;
}

// ---------------------------------------------------------------- names

TEST(Names, FoldAccentsAndAnonymousNumbers) {
  char text[] = "\x82t\x82 \x94\x99\x95\x93\xA2 \x84\x8E\x85\x83\xA0 \xA4 \x81\xA3 \x8B\xA1\x8C \x9B";
  fold_accents(text);
  EXPECT_STREQ(text, "ete ooooo aaaaa n uu iii \x9B");

  EXPECT_EQ(anonymous_number("Anon-0001-12"), 12);
  EXPECT_EQ(anonymous_number("Anon      345 rest"), 345);
  EXPECT_EQ(anonymous_number("anon-0001-12"), 0);  // the prefix is case-sensitive
  EXPECT_EQ(anonymous_number("Anon"), 0);          // no eleventh character
  EXPECT_EQ(anonymous_number("Anon-00"), 0);
  EXPECT_EQ(anonymous_number("NGC 224"), 0);
  EXPECT_EQ(anonymous_number("Anon-0001-x"), 0);
}

TEST(Names, ObjectListOrder) {
  std::vector<std::string> names = {
      "P/Halley", "Anon-0001-12", "(Ceres)", "beta Lyrae", "C/Hale-Bopp", "Anon-0001-3", "\x82ta Carinae", "Andromeda",
  };
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return compare_object_names(a.c_str(), b.c_str()) < 0; });
  // Anonymous names among themselves by number, everything else by the text
  // after a comet prefix or "(", ignoring case and accents.  "Anon-0001-3"
  // sorts with the others by its text and the two anonymous names meet as
  // numbers.
  const std::vector<std::string> expected = {
      "Andromeda", "Anon-0001-3", "Anon-0001-12", "beta Lyrae", "(Ceres)", "\x82ta Carinae", "C/Hale-Bopp", "P/Halley",
  };
  EXPECT_EQ(names, expected);

  EXPECT_LT(compare_object_names("Anon-0001-3", "Anon-0001-12"), 0);  // by number, not by text
  EXPECT_GT(compare_object_names("Anon-0001-12", "Anon-0001-3"), 0);
  EXPECT_EQ(compare_object_names("\x82TA", "eta"), 0);
  EXPECT_EQ(compare_object_names("C/Wirtanen", "wirtanen"), 0);
  EXPECT_EQ(compare_object_names("(Vesta)", "VESTA)"), 0);  // only the leading "(" goes
  EXPECT_LT(compare_object_names("Vesta", "Vestas"), 0);
  // Only the first 79 characters count.
  std::string a(79, 'x'), b(79, 'x');
  a += "a";
  b += "b";
  EXPECT_EQ(compare_object_names(a.c_str(), b.c_str()), 0);
}

}  // namespace
