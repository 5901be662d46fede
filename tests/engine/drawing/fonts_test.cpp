// Text output: the bitmap fonts, the three ways of drawing, alignment and
// measuring, rotated and XOR text.
#include "engine/drawing/fonts.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/chart/chart.h"
#include "engine/drawing/device.h"
#include "engine/drawing/palette.h"
#include "engine/files/data_files.h"
#include "engine/runtime/heap.h"
#include "engine/services/ui_services.h"
#include "engine/text/language_texts.h"
#include "platform/drawing/raster_context.h"
#include "platform/drawing/recording_context.h"
#include "tests/support/ps_capture.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::RasterContext;
using platform::RecordingContext;

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;

std::vector<std::string> messages;
void record_message(const char* title, const char* text) { messages.push_back(std::string(title) + ": " + text); }

class FontsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    here_ = std::make_unique<testing_support::ScopedCurrentDir>(work_.path());
    set_data_dir_list(std::string(ZORVA_SOURCE_DIR) + "/data/");
    saved_oem_ = OEM_TEXT_FLAG;
    saved_letter_ = LANGUAGE_LETTER;
    std::copy(std::begin(DISPLAY_PALETTE), std::end(DISPLAY_PALETTE), saved_palette_);
    for (int i = 0; i < PALETTE_SIZE; ++i) DISPLAY_PALETTE[i] = 0x010101u * uint32_t(i);
    messages.clear();
    register_message_box(record_message);
    dev_ = OutputDevice{};
    dev_.width = 120;
    dev_.height = 60;
    dev_.cell_width = 8;
    dev_.cell_height = 16;
    dev_.colour_count = 16;
    dev_.symbol_glyphs = 1;
    dev_.transparent_text = 1;
    dev_.real_font = 1;
    dev_.char_avg_width = 8;
    dev_.char_text_height = 16;
    blocks_ = heap_block_count;
  }
  void TearDown() override {
    draw_text(&dev_, nullptr, 0, 0, TEXT_RELEASE);
    if (dev_.font_bitmap) MEM_FREE(dev_.font_bitmap);
    dev_.dc = nullptr;
    EXPECT_EQ(heap_block_count, blocks_);
    register_message_box(nullptr);
    OEM_TEXT_FLAG = saved_oem_;
    LANGUAGE_LETTER = saved_letter_;
    std::copy(std::begin(saved_palette_), std::end(saved_palette_), DISPLAY_PALETTE);
    set_data_dir_list("");
    here_.reset();
  }

  void load_small_font() {
    dev_.font_bitmap = load_bitmap_font("bitfont");
    ASSERT_NE(dev_.font_bitmap, nullptr);
  }

  // The lit pixels (not `background`) of a rectangle as rows of '#' and '.'.
  static std::vector<std::string> pixels(RasterContext& dc, int x, int y, int w, int h, uint32_t background) {
    std::vector<std::string> rows;
    for (int r = 0; r < h; ++r) {
      std::string row;
      for (int c = 0; c < w; ++c) row += dc.get_pixel(x + c, y + r) == background ? '.' : '#';
      rows.push_back(row);
    }
    return rows;
  }

  testing_support::TempDir work_;
  std::unique_ptr<testing_support::ScopedCurrentDir> here_;
  OutputDevice dev_{};
  int saved_oem_ = 1;
  int saved_letter_ = 'e';
  uint32_t saved_palette_[PALETTE_SIZE] = {};
  uint32_t blocks_ = 0;
};

TEST_F(FontsTest, MeasuringGivesTheAlignedBoxAndDrawsNothing) {
  RecordingContext dc;
  dev_.dc = &dc;
  dev_.measuring = 1;
  struct Case {
    int align, x, y;
    int left, top, width, bottom;
  } const cases[] = {
      {0x20, 0, 0, 0, -16, 16, 0},      // bottom-left
      {0x00, 0, 0, 0, 0, 16, 16},       // top-left
      {0x10, 0, 0, 0, -8, 16, 8},       // middle
      {0x01, 40, 20, 32, 20, 16, 36},   // centred
      {0x02, 40, 20, 24, 20, 16, 36},   // right
      {0x22, 100, 50, 84, 34, 16, 50},  // bottom-right
      {0x11, 100, 50, 92, 42, 16, 58},  // centre of the box
  };
  for (const Case& c : cases) {
    dev_.text_align = c.align;
    draw_text(&dev_, "ab", c.x, c.y, 0x00FF00);
    EXPECT_EQ(dev_.label_box[0], c.left) << std::hex << c.align;
    EXPECT_EQ(dev_.label_box[1], c.top) << std::hex << c.align;
    EXPECT_EQ(dev_.label_box[2], c.width) << std::hex << c.align;
    EXPECT_EQ(dev_.label_box[3], c.bottom) << std::hex << c.align;
  }
  // A glyph counts one cell: "a", alpha and "b" are 24 pixels.
  dev_.text_align = 0;
  draw_text(&dev_,
            "a\xE0"
            "b",
            0, 0, 0x00FF00);
  EXPECT_EQ(dev_.label_box[2], 24);
  for (const std::string& call : dc.calls()) {
    EXPECT_NE(call.rfind("text ", 0), 0u) << call;
    EXPECT_NE(call.rfind("blit", 0), 0u) << call;
  }
}

TEST_F(FontsTest, MeasuringTheRealFontStoresItsWidthAndHeight) {
  RecordingContext dc;
  dc.char_width = 7;
  dc.char_height = 15;
  dev_.dc = &dc;
  std::snprintf(CHART_LOGFONTS[CHART_FONT_SCREEN].face_name, 32, "%s", "Chart Sans");
  draw_text(&dev_, "", 0, 0, TEXT_MEASURE_FONT);
  CHART_LOGFONTS[CHART_FONT_SCREEN] = {};
  EXPECT_EQ(dev_.char_avg_width, 7);
  EXPECT_EQ(dev_.char_text_height, 15);
  // The font was selected for the measure and the old one put back.
  ASSERT_GE(dc.calls().size(), 2u);
  EXPECT_EQ(dc.calls()[0].rfind("select_font Chart Sans", 0), 0u) << dc.calls()[0];
  EXPECT_EQ(dc.calls().back().rfind("select_font ", 0), 0u);
  EXPECT_EQ(dc.calls().back().find("Chart Sans"), std::string::npos);
}

TEST_F(FontsTest, DefaultSettingsWriteTheWholeTextInOneCall) {
  RecordingContext dc;
  dev_.dc = &dc;
  OEM_TEXT_FLAG = 0;
  draw_text(&dev_, "M\xE0 x\xFC", 10, 20, 0x0000FF);
  std::vector<std::string> texts;
  for (const std::string& call : dc.calls())
    if (call.rfind("text ", 0) == 0) texts.push_back(call);
  // Alpha as the Greek letter, 0xFC as the 1252 letter u diaeresis.
  EXPECT_EQ(texts, std::vector<std::string>{"text 10 20 M\xCE\xB1 x\xC3\xBC"});
}

TEST_F(FontsTest, SpecialCharactersGoGlyphByGlyphBetweenPrintableRuns) {
  RecordingContext dc;
  dev_.dc = &dc;
  load_small_font();
  OEM_TEXT_FLAG = 1;
  // Code page 437's e acute (130) is written in the real font; alpha is a
  // glyph; the UTF-8 degree sign of a language text stays one character.
  draw_text(&dev_,
            "ab\x82"
            "c\xE0"
            "d10\xC2\xB0",
            0, 0, 0xFFFFFF);
  std::vector<std::string> drawn;
  for (const std::string& call : dc.calls())
    if (call.rfind("text ", 0) == 0) drawn.push_back(call);
    else if (call.rfind("blit_mono", 0) == 0) drawn.push_back(call.substr(0, call.find(" copy")));
  // The recording measures UTF-8 at 8 pixels a byte.
  const std::vector<std::string> expected = {"text 0 0 ab",         "text 16 0 \xC3\xA9", "text 32 0 c",
                                             "blit_mono 40 0 8 16", "text 48 0 d10",      "text 72 0 \xC2\xB0"};
  EXPECT_EQ(drawn, expected);

  // Beta (0xE1) is a Greek glyph, not code page 437's sharp s of the same
  // byte written in the real font.
  dc.clear();
  draw_text(&dev_, "\xE1", 0, 0, 0xFFFFFF);
  EXPECT_EQ(dc.count("text "), 0);
  EXPECT_EQ(dc.count("blit_mono 0 0 8 16"), 1);
}

TEST_F(FontsTest, GreekLetterAndPlanetSignArePixelsOfTheBitfont) {
  RasterContext dc(dev_.width, dev_.height, kBlack);
  dev_.dc = &dc;
  load_small_font();
  OEM_TEXT_FLAG = 1;
  dc.set_background_colour(kBlack);
  draw_text(&dev_, "\xE0", 4, 4, kWhite);  // alpha, through the real font's special run
  const std::vector<std::string> alpha = {
      "........", "........", "........", "........", "........", "........", ".##..#..", "#..#.#..",
      "#...##..", "#...#...", "#...#...", "#..##...", ".##..##.", "........", "........", "........",
  };
  EXPECT_EQ(pixels(dc, 4, 4, 8, 16, kBlack), alpha);

  // Jupiter, body 5, at 127 + 5: a planet glyph, with the real-font flag
  // clear or set; other bytes above 127 are code page 437's letters with
  // the flag set (152, y diaeresis).
  dev_.real_font = 0;
  draw_text(&dev_, "\x84", 20, 4, kWhite);
  const std::vector<std::string> jupiter = {
      "........", "........", ".##.....", "#..#....", "...#.#..", "...#.#..", "..#..#..", ".#...#..",
      "#######.", ".....#..", ".....#..", ".....#..", ".....#..", "........", "........", "........",
  };
  EXPECT_EQ(pixels(dc, 20, 4, 8, 16, kBlack), jupiter);
  dev_.real_font = 1;
  dev_.drawing_phase = 1;  // glyph text: the byte is drawn as a glyph
  draw_text(&dev_, "\x84", 52, 4, kWhite);
  EXPECT_EQ(pixels(dc, 52, 4, 8, 16, kBlack), jupiter) << "a body's sign stays its sign";
  draw_text(&dev_, "\x98", 36, 4, kWhite);
  const std::vector<std::string> a_diaeresis = pixels(dc, 36, 4, 8, 16, kBlack);
  // Two dots above the letter: a row high in the cell with two runs of ink.
  bool dots = false;
  for (int r = 0; r < 6; ++r) {
    const std::string& row = a_diaeresis[size_t(r)];
    int runs = 0;
    for (size_t c = 0; c < row.size(); ++c) runs += row[c] == '#' && (c == 0 || row[c - 1] == '.');
    dots |= runs == 2;
  }
  EXPECT_TRUE(dots);

  // The PostScript writer takes the same byte as Jupiter's procedure.
  testing_support::PsCapture ps;
  OutputDevice page = dev_;
  page.ps_file = ps.file();
  page.symbol_glyphs = 0;
  draw_text(&page, "\x84", 0, 0, 1);
  EXPECT_NE(ps.text().find(" planet4 "), std::string::npos) << ps.text();
}

// In the real font the signs of the Sun, the planets and the Moon are
// written as their Unicode symbols, the text round them as it stands.
TEST_F(FontsTest, BodySignsInTheRealFontAreTheirSymbols) {
  RecordingContext dc;
  dev_.dc = &dc;
  load_small_font();
  dev_.real_font = 1;
  OEM_TEXT_FLAG = 0;
  struct Case {
    const char* text;
    const char* symbol;
  } cases[] = {
      {"\x7F", "\u2609"}, {"\x80", "\u263F"}, {"\x83", "\u2642"}, {"\x84", "\u2643"},
      {"\x85", "\u2644"}, {"\x89", "\u263D"},
  };
  for (const Case& c : cases) {
    dc.clear();
    draw_text(&dev_, (std::string(c.text) + " Mars").c_str(), 0, 0, 0xFFFFFF);
    std::string written;
    for (const std::string& call : dc.calls())
      if (call.rfind("text ", 0) == 0) written += call.substr(call.find(' ', call.find(' ', 5) + 1) + 1);
    EXPECT_EQ(written, std::string(c.symbol) + " Mars") << int(static_cast<unsigned char>(c.text[0]));
  }
  // A satellite's sign, which has no symbol, is the bitmap sign.
  dc.clear();
  draw_text(&dev_, "\x8B", 0, 0, 0xFFFFFF);
  EXPECT_EQ(dc.count("text "), 0);
  EXPECT_EQ(dc.count("blit_mono 0 0 8 16"), 1);
}

// A body's sign drawn as a sign stays a sign in a language whose texts are
// code page 437, where the same bytes are accented letters (134 is a ring
// a, 139 an i diaeresis): the symbol in the real font, the bitmap sign for
// a satellite and among glyphs, the byte itself on a PostScript page.
TEST_F(FontsTest, ABodysSignIsItsSignInEveryLanguage) {
  RecordingContext dc;
  dev_.dc = &dc;
  load_small_font();
  dev_.real_font = 1;
  OEM_TEXT_FLAG = 1;
  draw_body_sign_colour(&dev_, 0x85, 4, 6, 15);
  std::vector<std::string> texts;
  for (const std::string& call : dc.calls())
    if (call.rfind("text ", 0) == 0) texts.push_back(call);
  EXPECT_EQ(texts, std::vector<std::string>{"text 4 6 \u2644"}) << "Saturn";
  dc.clear();
  draw_body_sign_colour(&dev_, 0x8B, 4, 6, 15);
  EXPECT_EQ(dc.count("text "), 0);
  EXPECT_EQ(dc.count("blit_mono 4 6 8 16"), 1) << "a satellite's sign";
  EXPECT_EQ(dev_.real_font, 1);
  dc.clear();
  dev_.drawing_phase = 1;
  draw_body_sign_colour(&dev_, 0x85, 4, 6, 15);
  EXPECT_EQ(dc.count("text "), 0);
  EXPECT_EQ(dc.count("blit_mono 4 6 8 16"), 1) << "among glyphs";
  dev_.drawing_phase = 0;

  testing_support::PsCapture ps;
  OutputDevice page = dev_;
  page.ps_file = ps.file();
  page.symbol_glyphs = 0;
  draw_body_sign_colour(&page, 0x84, 0, 0, 1);
  EXPECT_NE(ps.text().find(" planet4 "), std::string::npos) << ps.text();
}

TEST_F(FontsTest, CodePageExtrasFollowTheLanguage) {
  RecordingContext dc;
  dev_.dc = &dc;
  load_small_font();
  dev_.drawing_phase = 1;
  auto image_of = [&](int letter, int ch) {
    LANGUAGE_LETTER = letter;
    dc.clear();
    draw_glyph(&dev_, ch, 0, 0);
    return dc.calls().empty() ? std::string() : dc.calls().back();
  };
  // Cyrillic A (1251's 0xC0) looks like the Latin A, 1250's e acute (0xE9)
  // like code page 437's (130); 1251's capital Io (0xA8) is a letter of its
  // own, not the plain E.
  EXPECT_EQ(image_of('c', 0xC0), image_of('e', 'A'));
  EXPECT_EQ(image_of('j', 0xE9), image_of('e', 130));
  EXPECT_NE(image_of('e', 130), image_of('e', 'e'));
  EXPECT_NE(image_of('c', 0xA8), image_of('e', 'E'));
  EXPECT_FALSE(image_of('c', 0xA8).empty());
  // Without the real-font flag the bytes are the chart's own glyphs.
  dev_.real_font = 0;
  EXPECT_NE(image_of('c', 0xC0), image_of('e', 'A'));
  EXPECT_EQ(image_of('c', 0xE0), image_of('e', 0xE0)) << "alpha in every language";
}

TEST_F(FontsTest, GlyphsOfTheSmallFontAndTheBigFontDoubled) {
  RasterContext dc(200, 100, kBlack);
  dev_.dc = &dc;
  dev_.width = 200;
  dev_.height = 100;
  dev_.real_font = 0;
  dev_.font_bitmap = load_bitmap_font("bigfont");
  ASSERT_NE(dev_.font_bitmap, nullptr);
  dc.set_background_colour(kBlack);
  dc.set_text_colour(kWhite);
  // The big font's Sun (127): its centre dot lies in the middle of the cell.
  dev_.font_index = 2;
  dev_.cell_width = 16;
  dev_.cell_height = 32;
  draw_glyph(&dev_, 127, 0, 0);
  EXPECT_EQ(dc.get_pixel(6, 14), kWhite);
  EXPECT_EQ(dc.get_pixel(7, 15), kWhite);
  EXPECT_EQ(dc.get_pixel(6, 10), kBlack);
  // Doubled: each pixel of the big font becomes two by two.
  dev_.font_index = 3;
  dev_.cell_width = 32;
  dev_.cell_height = 64;
  draw_glyph(&dev_, 127, 40, 0);
  for (int r = 0; r < 32; ++r)
    for (int c = 0; c < 16; ++c) {
      const uint32_t small = dc.get_pixel(c, r);
      EXPECT_EQ(dc.get_pixel(40 + 2 * c, 2 * r), small);
      EXPECT_EQ(dc.get_pixel(40 + 2 * c + 1, 2 * r + 1), small);
    }
}

TEST_F(FontsTest, GlyphFitsTheDeviceOrIsLeftOut) {
  RecordingContext dc;
  dev_.dc = &dc;
  load_small_font();
  dev_.drawing_phase = 1;
  // 120 pixels wide: the glyphs at 100 and 108 fit, the one at 116 does not.
  draw_text(&dev_, "abc", 100, 50, kWhite);
  int blits = 0;
  for (const std::string& call : dc.calls()) blits += call.rfind("blit_mono", 0) == 0;
  EXPECT_EQ(blits, 2);
  // A glyph whose top is on the device is drawn even when it hangs below.
  dc.clear();
  draw_glyph(&dev_, 'a', 0, 60);
  draw_glyph(&dev_, 'a', 0, 61);
  draw_glyph(&dev_, 'a', -1, 0);
  ASSERT_EQ(dc.calls().size(), 1u);
  EXPECT_EQ(dc.calls()[0].rfind("blit_mono 0 60 8 16 copy", 0), 0u) << dc.calls()[0];
}

TEST_F(FontsTest, GlyphPixelIsOnePixel) {
  RasterContext dc(dev_.width, dev_.height, kBlack);
  dev_.dc = &dc;
  load_small_font();
  dc.set_background_colour(kBlack);
  dc.set_text_colour(kWhite);
  draw_glyph(&dev_, GLYPH_PIXEL, 30, 20);
  int lit = 0;
  for (int y = 0; y < dev_.height; ++y)
    for (int x = 0; x < dev_.width; ++x) lit += dc.get_pixel(x, y) != kBlack;
  EXPECT_EQ(lit, 1);
  EXPECT_NE(dc.get_pixel(30, 20), kBlack);
}

TEST_F(FontsTest, GlyphTwoHundredTwoIsMadeSolid) {
  load_small_font();
  for (int i = 3233; i <= 3246; ++i) EXPECT_EQ(dev_.font_bitmap[i], 0xFF) << i;
  // Glyph 202's first and last rows stay as the file has them.
  std::FILE* f = std::fopen((std::string(ZORVA_SOURCE_DIR) + "/data/text/bitfont").c_str(), "rb");
  ASSERT_TRUE(f);
  std::vector<unsigned char> file(BITFONT_BYTES);
  ASSERT_EQ(std::fread(file.data(), 1, file.size(), f), file.size());
  std::fclose(f);
  EXPECT_EQ(dev_.font_bitmap[3232], file[3232]);
  EXPECT_EQ(dev_.font_bitmap[3247], file[3247]);
}

TEST_F(FontsTest, MissingOrShortFontDrawsNothingPastWhatItHas) {
  RecordingContext dc;
  dev_.dc = &dc;
  dev_.drawing_phase = 1;
  // No font block at all.
  draw_text(&dev_, "A\xE0", 0, 0, kWhite);
  draw_glyph(&dev_, 300, 8, 0);
  for (const std::string& call : dc.calls()) EXPECT_NE(call.rfind("blit", 0), 0u) << call;

  // A font file of 66 glyphs and a half in the working folder.
  std::filesystem::create_directory(work_.file("text"));
  std::vector<unsigned char> bytes(16 * 66 + 8, 0x81);
  std::FILE* f = std::fopen(work_.file("text/bitfont").c_str(), "wb");
  ASSERT_TRUE(f);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  set_data_dir_list("");
  load_small_font();
  dc.clear();
  draw_glyph(&dev_, 'A', 0, 0);  // glyph 65: in the file
  draw_glyph(&dev_, 'B', 8, 0);  // glyph 66: only half of it was there
  draw_glyph(&dev_, 0xE0, 16, 0);
  draw_glyph(&dev_, 430, 24, 0);
  draw_glyph(&dev_, 431, 32, 0);
  draw_glyph(&dev_, -5, 40, 0);
  ASSERT_EQ(dc.calls().size(), 1u);
  EXPECT_EQ(dc.calls()[0].rfind("blit_mono 0 0 8 16 copy", 0), 0u);

  // A small font's block read as a big font (a big font that failed to
  // load) is never read past its end.
  dev_.font_index = 2;
  dev_.cell_width = 16;
  dev_.cell_height = 32;
  dc.clear();
  draw_glyph(&dev_, 'A', 0, 0);
  EXPECT_TRUE(dc.calls().empty());
  EXPECT_EQ(load_bitmap_font("nofont"), nullptr);
}

TEST_F(FontsTest, XorTextTwiceRestoresThePicture) {
  RasterContext dc(dev_.width, dev_.height, kBlack);
  dev_.dc = &dc;
  load_small_font();
  dc.set_background_colour(kBlack);
  // Something under the text: a grey band and a coloured box.
  dc.fill_rect({0, 10, 120, 30}, 0x808080);
  dc.fill_rect({20, 0, 40, 60}, 0x0000FF);
  const QImage before = dc.image()->copy();
  set_text_background(&dev_, 1);
  draw_text(&dev_,
            "Vega \xE0"
            "1",
            10, 12, 0x00FFFF);
  EXPECT_NE(*dc.image(), before);
  draw_text(&dev_,
            "Vega \xE0"
            "1",
            10, 12, 0x00FFFF);
  EXPECT_EQ(*dc.image(), before);
  set_text_background(&dev_, 0);
}

// By day the context's background colour is the sky's: an XOR glyph must
// still change only its ink pixels, not the rest of its cell.
TEST_F(FontsTest, XorGlyphsOnADaySkyChangeOnlyTheirInk) {
  constexpr uint32_t kSky = 0xC06020;
  RasterContext dc(dev_.width, dev_.height, kSky);
  dev_.dc = &dc;
  load_small_font();
  dc.set_background_colour(kSky);
  const QImage before = dc.image()->copy();
  set_text_background(&dev_, 1);
  const char saturn[2] = {char(GLYPH_SUN_SIGN + 6), 0};
  draw_text(&dev_, saturn, 10, 12, 0x00FFFF);
  draw_text(&dev_, "Ab", 30, 12, 0x00FFFF);
  const uint32_t ink = dc.text_colour();
  int changed = 0;
  for (int y = 0; y < dev_.height; ++y)
    for (int x = 0; x < dev_.width; ++x) {
      const uint32_t pixel = dc.get_pixel(x, y);
      if (pixel == kSky) continue;
      ++changed;
      ASSERT_EQ(pixel, kSky ^ ink) << "at " << x << ", " << y;
    }
  EXPECT_GT(changed, 0);
  EXPECT_LT(changed, 3 * 8 * 16 / 2) << "only the ink of three glyphs";
  EXPECT_EQ(dc.get_pixel(10, 12), kSky) << "the cell's corner is not ink";
  EXPECT_EQ(dc.background_colour(), kSky) << "the context keeps its background colour";
  draw_text(&dev_, saturn, 10, 12, 0x00FFFF);
  draw_text(&dev_, "Ab", 30, 12, 0x00FFFF);
  EXPECT_EQ(*dc.image(), before);
  set_text_background(&dev_, 0);
}

TEST_F(FontsTest, RotatedTextTurnsAboutItsPoint) {
  RasterContext dc(120, 120, kBlack);
  dev_.dc = &dc;
  dev_.width = dev_.height = 120;
  dc.set_background_colour(kBlack);
  auto ink = [&](int angle) {
    dc.fill_rect({0, 0, 120, 120}, kBlack);
    draw_rotated_text(&dev_, "HHHHHH", 60, 60, kWhite, angle);
    int x0 = 120, x1 = -1, y0 = 120, y1 = -1;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 120; ++x)
        if (dc.get_pixel(x, y) != kBlack) {
          x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    return std::vector<int>{x0, y0, x1, y1};
  };
  const std::vector<int> level = ink(0);
  EXPECT_GT(level[2] - level[0], 2 * (level[3] - level[1])) << "a line of text is wide";
  EXPECT_GE(level[0], 59);
  const std::vector<int> up = ink(900);
  EXPECT_GT(up[3] - up[1], 2 * (up[2] - up[0])) << "turned upright";
  EXPECT_LE(up[3], 61) << "running up from its point";
  const std::vector<int> down = ink(-900);
  EXPECT_GE(down[1], 59) << "-900 is drawn at 2700: running down";
  EXPECT_EQ(down, ink(2700));
}

TEST_F(FontsTest, TextColourIsSetOnceUntilTheResourcesAreReleased) {
  RecordingContext dc;
  dev_.dc = &dc;
  auto colour_calls = [&] {
    int n = 0;
    for (const std::string& call : dc.calls()) n += call.rfind("text_colour", 0) == 0;
    return n;
  };
  draw_text(&dev_, "a", 0, 0, 0x0000FF);
  draw_text(&dev_, "b", 0, 0, 0x0000FF);
  EXPECT_EQ(colour_calls(), 1);
  draw_text(&dev_, nullptr, 0, 0, TEXT_RELEASE);
  draw_text(&dev_, "c", 0, 0, 0x0000FF);
  EXPECT_EQ(colour_calls(), 2);
}

TEST_F(FontsTest, PaletteColoursAreHeldToTheDevice) {
  RecordingContext dc;
  dev_.dc = &dc;
  struct Case {
    int colour_count, colour;
    const char* call;
  } const cases[] = {{16, 20, "text_colour 0x0f0f0f"}, {16, 3, "text_colour 0x030303"}, {2, 9, "text_colour 0x010101"}};
  for (const Case& c : cases) {
    dc.clear();
    draw_text(&dev_, nullptr, 0, 0, TEXT_RELEASE);
    dev_.colour_count = c.colour_count;
    draw_text_colour(&dev_, "x", 0, 0, c.colour);
    bool seen = false;
    for (const std::string& call : dc.calls()) seen |= call == c.call;
    EXPECT_TRUE(seen) << c.call;
  }
  // A negative colour passes unchanged: -2 measures.
  dev_.char_avg_width = 0;
  draw_text_colour(&dev_, "", 0, 0, TEXT_MEASURE_FONT);
  EXPECT_EQ(dev_.char_avg_width, dc.char_width);
}

TEST_F(FontsTest, PrinterFontHeightIsConvertedFromPoints) {
  platform::DeviceFacts facts = RecordingContext::default_facts();
  facts.dpi_y = 300;
  facts.printing = true;
  RecordingContext printer(facts);
  struct Case {
    int height, expected;
  } const cases[] = {{10, 42}, {-10, 42}, {12, 50}, {0, 33}};  // no height chosen: 8 points
  for (const Case& c : cases) {
    ChartLogFont logfont{};
    logfont.height = c.height;
    std::snprintf(logfont.face_name, sizeof logfont.face_name, "%s", "Serif");
    platform::FontSpec font;
    ASSERT_NE(create_device_font(&printer, &font, logfont), 0);
    EXPECT_EQ(font.height, c.expected) << c.height;
    EXPECT_EQ(font.face, "Serif");
    EXPECT_EQ(logfont.height, c.height);
  }
  ChartLogFont screen{};
  screen.height = -13;
  platform::FontSpec font;
  ASSERT_NE(create_device_font(nullptr, &font, screen), 0);
  EXPECT_EQ(font.height, -13);
}

TEST_F(FontsTest, TextBackgroundFollowsTheModeAndTheTransparentFlag) {
  RecordingContext dc;
  dev_.dc = &dc;
  struct Case {
    int transparent_flag, mode;
    const char* call;
  } const cases[] = {{1, 0, "background_mode transparent"},
                     {0, 0, "background_mode opaque"},
                     {0, 2, "background_mode transparent"},
                     {0, 1, "background_mode opaque"}};
  for (const Case& c : cases) {
    dc.clear();
    dev_.transparent_text = c.transparent_flag;
    set_text_background(&dev_, c.mode);
    EXPECT_EQ(dev_.text_mode, c.mode);
    ASSERT_EQ(dc.calls().size(), 1u);
    EXPECT_EQ(dc.calls()[0], c.call);
  }
}

TEST_F(FontsTest, PostScriptDeviceWritesPostScriptText) {
  testing_support::PsCapture ps;
  dev_.ps_file = ps.file();
  dev_.height = 600;
  dev_.cell_height = 100;
  draw_text(&dev_, "Rigel", 100, 200, 1);
  draw_rotated_text(&dev_, "Orion", 100, 200, 1, -900);
  EXPECT_NE(ps.text().find("(Rigel) show\n"), std::string::npos);
  EXPECT_NE(ps.text().find("rotate\n"), std::string::npos);
  dev_.ps_file = nullptr;
}

}  // namespace
