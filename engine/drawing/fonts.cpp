#include "engine/drawing/fonts.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "engine/chart/chart.h"
#include "engine/chart/chart_parameters.h"
#include "engine/drawing/device.h"
#include "engine/drawing/palette.h"
#include "engine/drawing/sky_background.h"
#include "engine/files/data_files.h"
#include "engine/runtime/heap.h"
#include "engine/runtime/trace.h"
#include "engine/services/window_colours.h"
#include "engine/text/language_texts.h"
#include "platform/drawing/draw_context.h"
#include "platform/files/codepage.h"

namespace {

constexpr const char* kCaption = "Zorva";

// Both fonts come in blocks of one size: the glyphs, zeros up to the size
// of the big font, then the number of whole glyphs the file gave (4 bytes,
// little-endian, so that glyphs past a short file are not drawn) and the
// kind of font ('s' small, 'g' big), so that a block is never read as a
// font of the other size.
constexpr int kCountBytes = 4;
constexpr uint32_t kTailOffset = BIGFONT_BYTES;
constexpr uint32_t kBlockBytes = kTailOffset + kCountBytes + 1;

// Rows of 32 bits: enough for the doubled big font (32 x 64).
constexpr int kImageRows = 64;
constexpr int kImageStride = 4;

// Glyph 202 of the small font: rows 1..14 made solid after loading.
constexpr int kSolidFirstRow = 1;
constexpr int kSolidRows = 14;

// The letters of a symbol font in the order of the Greek alphabet.
constexpr char kSymbolLetters[] = "abgdezhqiklmnxoprstufcyw";
constexpr int kGreekLetters = 24;

// The text resources, one set for all charts.  text_colour is the colour
// last given to the context, or kNoResources.
constexpr int64_t kNoResources = -1;
constexpr int64_t kNoColourYet = -3;
struct TextResources {
  int64_t text_colour = kNoResources;
  platform::FontSpec real_font;
  platform::FontSpec symbol_font;
  bool rotated = false;
  uint8_t image[kImageRows * kImageStride] = {};
};
TextResources resources;

bool is_big(int font_index) { return font_index >= 2; }

int glyph_bytes(int font_index) { return is_big(font_index) ? 64 : 16; }

// The glyphs a font block holds: what the file gave, at most what its kind
// has room for.
int glyph_count(const OutputDevice* dev) {
  const bool big = is_big(dev->font_index);
  const uint8_t* tail = dev->font_bitmap + kTailOffset;
  const uint32_t count = uint32_t(tail[0]) | uint32_t(tail[1]) << 8 | uint32_t(tail[2]) << 16 | uint32_t(tail[3]) << 24;
  const uint32_t limit = big ? BIGFONT_GLYPHS : BITFONT_GLYPHS;
  return int(count < limit ? count : limit);
}

// The block is sized for the font its name names; a device whose font
// index says otherwise (a failed reload) must not read past it.
bool block_matches(const OutputDevice* dev) {
  if (!dev->font_bitmap) return false;
  return dev->font_bitmap[kTailOffset + kCountBytes] == (is_big(dev->font_index) ? 'g' : 's');
}

// The glyph of a code-page extra for the small font with the real font.
int code_page_glyph(int ch) {
  switch (LANGUAGE_LETTER) {
    case 'c':
      if (ch > 191) return ch + 88;
      if (ch == 168) return ch + 176;
      if (ch == 184) return ch + 161;
      return ch;
    case 'j':
      if (ch == 138) return ch + 208;
      if (ch >= 140 && ch <= 142) return ch + 207;
      if (ch == 154) return ch + 197;
      if (ch >= 156 && ch <= 159) return ch + 196;
      if (ch == 163) return ch + 193;
      if (ch == 170) return ch + 187;
      if (ch == 175) return ch + 183;
      if (ch == 186) return ch + 173;
      if (ch == 188) return ch + 172;
      if (ch == 171) return ch + 83;
      if (ch == 241) return ch + 13;
      if (ch >= 190 && ch <= 253) return ch + 171;
      return ch;
    default:
      if (ch >= 129 && ch <= 150) return ch + 128;
      return ch;
  }
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// The Unicode letter of a Greek chart byte (0xE0..0xF7): alpha..omega,
// without the final sigma.
char32_t greek_letter(int ch) {
  const int i = ch - GLYPH_GREEK_ALPHA;
  return char32_t(0x3B1 + i + (i >= 17 ? 1 : 0));
}

// A whole text for the real font: UTF-8 characters as they are, the Greek
// bytes as Greek letters, other bytes as code page 1252.
std::string whole_text_utf8(const char* text) {
  std::string out;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    char32_t c = 0;
    if (const int n = utf8_length(p, &c)) {
      out.append(reinterpret_cast<const char*>(p), size_t(n));
      p += n;
      continue;
    }
    if (*p < 0x80) c = *p;
    else if (*p >= 0xE0 && *p <= 0xF7) c = greek_letter(*p);
    else c = platform::byte_to_unicode(platform::CodePage::Ansi1252, *p);
    append_utf8(out, c);
    ++p;
  }
  return out;
}

// The glyph that shows a Unicode character in the bitmap fonts, for text
// drawn glyph by glyph: its code page 437 byte where the font keeps that
// byte's letter, else a question mark.
int glyph_of_unicode(char32_t c) {
  const int b = platform::unicode_to_byte(platform::CodePage::Oem437, c);
  if (b < 0) return '?';
  if (b < 128 || (b >= 151 && b <= 213 && b != GLYPH_SOLID_BLOCK) || b == 254) return b;
  if (b >= 129 && b <= 150) return b + 128;
  return '?';
}

const ChartLogFont& chart_font_of(const OutputDevice* dev) {
  return CHART_LOGFONTS[dev->output_kind == OUTPUT_PRINTER ? CHART_FONT_PRINTER : CHART_FONT_SCREEN];
}

// The chart's real font for this device; false (and a message) when it
// cannot be made.
bool make_real_font(OutputDevice* dev, ChartLogFont logfont, platform::FontSpec* font, const char* failure) {
  if (!logfont.face_name[0]) {
    const std::string face = dev->dc->current_font().face;
    std::snprintf(logfont.face_name, sizeof logfont.face_name, "%s", face.c_str());
  }
  platform::DrawContext* printer = dev->output_kind == OUTPUT_PRINTER ? dev->dc : nullptr;
  if (create_device_font(printer, font, logfont)) return true;
  ShowMessageBox(kCaption, failure);
  return false;
}

void measure_real_font(OutputDevice* dev) {
  platform::DrawContext* dc = dev->dc;
  platform::FontSpec font;
  if (!make_real_font(dev, chart_font_of(dev), &font, "Didn't create real font")) font = dc->current_font();
  const bool select = dev->output_kind != OUTPUT_CALLER_TEXT;
  platform::FontSpec old;
  if (select) old = dc->select_font(font);
  const platform::FontMetrics metrics = dc->font_metrics();
  dev->char_avg_width = metrics.average_width;
  dev->char_text_height = metrics.height;
  if (select) dc->select_font(old);
}

void create_resources(OutputDevice* dev) {
  std::memset(resources.image, 0, sizeof resources.image);
  ChartLogFont logfont = chart_font_of(dev);
  if (!make_real_font(dev, logfont, &resources.real_font, "Didn't create real font"))
    resources.real_font = dev->dc->current_font();
  resources.symbol_font = resources.real_font;
  resources.symbol_font.symbol = true;
  resources.text_colour = kNoColourYet;
}

void release_resources() {
  resources.text_colour = kNoResources;
  resources.real_font = {};
  resources.symbol_font = {};
}

// Writes one run in a font, advancing x by its extent when wanted.
void write_run(OutputDevice* dev, const platform::FontSpec* font, std::string_view utf8, int* x, int y, bool advance) {
  platform::DrawContext* dc = dev->dc;
  platform::FontSpec old;
  if (font) old = dc->select_font(*font);
  if (!dev->measuring) {
    const bool xor_text = (dev->text_mode & 1) != 0;
    platform::RasterOp op = platform::RasterOp::Copy;
    if (xor_text) op = dc->set_raster_op(platform::RasterOp::Xor);
    dc->draw_text(*x, y, utf8);
    if (xor_text) dc->set_raster_op(op);
  }
  if (advance) *x += dc->text_extent(utf8).width;
  if (font) dc->select_font(old);
}

}  // namespace

int utf8_length(const unsigned char* p, char32_t* out) {
  // A character has at most four bytes; the text ends at its zero byte.
  const char* text = reinterpret_cast<const char*>(p);
  if (!text[0]) return 0;
  size_t pos = 0;
  const int32_t c = platform::next_utf8(std::string_view(text, strnlen(text, 4)), pos);
  if (c < 0x80) return 0;
  *out = static_cast<char32_t>(c);
  return static_cast<int>(pos);
}

uint8_t* load_bitmap_font(const char* name) {
  if (!name || !name[0]) return nullptr;
  const bool big = std::strlen(name) > 2 && name[2] == 'g';
  const uint32_t size = big ? BIGFONT_BYTES : BITFONT_BYTES;
  const std::string path = std::string("text\\") + name;
  std::FILE* file = open_local_copy(path, "rb");
  if (!file) {
    debug_log("Bitmap font %s not found", path.c_str());
    return nullptr;
  }
  auto* block = static_cast<uint8_t*>(MUST_FMALLOC(kBlockBytes));
  if (!block) {
    std::fclose(file);
    return nullptr;
  }
  const size_t read = std::fread(block, 1, size, file);
  std::fclose(file);
  if (read < size) debug_log("Bitmap font %s is short: %u of %u bytes", path.c_str(), unsigned(read), unsigned(size));
  const uint32_t glyphs = uint32_t(read) / uint32_t(glyph_bytes(big ? 2 : 0));
  for (int i = 0; i < kCountBytes; ++i) block[kTailOffset + i] = uint8_t(glyphs >> (8 * i));
  block[kTailOffset + kCountBytes] = big ? 'g' : 's';
  if (!big) std::memset(block + 16 * GLYPH_SOLID_BLOCK + kSolidFirstRow, 0xFF, kSolidRows);
  return block;
}

int create_device_font(platform::DrawContext* printer_dc, platform::FontSpec* font, const ChartLogFont& logfont) {
  double height = logfont.height;
  // No printing font chosen yet (height 0): the device's default size would
  // be a speck at a printer's resolution, so paper gets 8 points.
  constexpr double kDefaultPrinterPoints = 8.0;
  if (printer_dc && height == 0) height = kDefaultPrinterPoints;
  if (printer_dc) height = std::trunc(std::fabs(printer_dc->facts().dpi_y * height / 72.0) + 0.5);
  // A height no device can show is a font that cannot be made.
  if (!(std::fabs(height) <= 32767.0)) return 0;
  platform::FontSpec spec;
  spec.face.assign(logfont.face_name, strnlen(logfont.face_name, sizeof logfont.face_name));
  spec.height = int(height);
  spec.weight = logfont.weight;
  spec.italic = logfont.italic != 0;
  spec.escapement = logfont.escapement;
  spec.symbol = false;
  *font = spec;
  return 1;
}

namespace {

// The Unicode astronomical symbols of the signs of the Sun (127), the
// planets (128..136) and the Moon (137); 0 for the signs of satellites.
char32_t body_sign_symbol(int c) {
  static constexpr char32_t kSymbols[] = {U'\u2609', U'\u263F', U'\u2640', U'\u2641', U'\u2642', U'\u2643',
                                          U'\u2644', U'\u2645', U'\u2646', U'\u2647', U'\u263D'};
  const int i = c - GLYPH_SUN_SIGN;
  return i >= 0 && i < int(std::size(kSymbols)) ? kSymbols[i] : 0;
}

// Text that this device writes glyph by glyph from the bitmap font: in the
// glyph phases of a drawing and in exclusive-or text.
bool writes_glyphs(const OutputDevice* dev) { return (dev->drawing_phase & 1) != 0 || (dev->text_mode & 1) != 0; }

// A text with a body's sign in it (bytes 127..150).
bool has_body_sign(const char* text) {
  for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    if (*p >= GLYPH_SUN_SIGN && *p <= GLYPH_LAST_BODY_SIGN) return true;
  return false;
}

}  // namespace

void draw_glyph(OutputDevice* dev, int ch, int x, int y) {
  if (!dev->dc || !block_matches(dev)) return;
  const int code = dev->font_index;
  if (dev->real_font && code == 0) ch = code_page_glyph(ch);
  if (ch < 0 || ch >= glyph_count(dev)) return;
  const int cell_width = dev->cell_width;
  const int cell_height = dev->cell_height < kImageRows ? dev->cell_height : kImageRows;
  if (x < 0 || x + cell_width > dev->width || y < 0 || y > dev->height) return;
  if (cell_width <= 0 || cell_width > 8 * kImageStride || cell_height <= 0) return;

  uint8_t* image = resources.image;
  std::memset(image, 0, sizeof resources.image);
  int width = cell_width;
  int height = cell_height;
  const uint8_t* glyph = dev->font_bitmap + size_t(ch) * size_t(glyph_bytes(code));
  if (ch == GLYPH_PIXEL) {
    width = height = 1;
    image[0] = 0x80;
  } else if (code <= 1) {
    for (int r = 0; r < height && r < 16; ++r) image[r * kImageStride] = glyph[r];
  } else if (code == 2) {
    for (int r = 0; r < height && r < 32; ++r) {
      image[r * kImageStride] = glyph[2 * r + 1];
      image[r * kImageStride + 1] = glyph[2 * r];
    }
  } else {
    for (int r = 0; r < height; ++r) {
      const int source = r / 2;
      if (source >= 32) break;
      const uint32_t row = uint32_t(glyph[2 * source]) | uint32_t(glyph[2 * source + 1]) << 8;
      uint32_t wide = 0;
      for (int bit = 0; bit < 16; ++bit)
        if (row & (0x8000u >> bit)) wide |= 0xC0000000u >> (2 * bit);
      for (int b = 0; b < 4; ++b) image[r * kImageStride + b] = uint8_t(wide >> (24 - 8 * b));
    }
  }
  for (uint8_t& byte : resources.image) byte = uint8_t(~byte);
  if (dev->text_mode & 1) {
    // The cell around the ink inverts by the background colour: black
    // leaves it as it is, also on a day sky whose colour the context holds.
    const platform::Colour background = dev->dc->set_background_colour(0);
    dev->dc->blit_mono(x, y, width, height, image, kImageStride, platform::BlitMode::Invert);
    dev->dc->set_background_colour(background);
    return;
  }
  dev->dc->blit_mono(x, y, width, height, image, kImageStride, platform::BlitMode::Copy);
}

void take_text_colour(OutputDevice* dev, int32_t colorref) {
  // Text keeps a readable contrast against the sky it stands on (by day a
  // light one); text in the background colour erases and stays as it is.
  if (colorref >= 0) colorref = int32_t(colour_on_sky(dev, uint32_t(colorref)));
  if (resources.text_colour == kNoResources) create_resources(dev);
  if (colorref != resources.text_colour) {
    resources.text_colour = colorref;
    dev->dc->set_text_colour(platform::Colour(uint32_t(colorref)));
    if (dev->transparent_text) dev->dc->set_background_mode(platform::BackgroundMode::Transparent);
  }
}

void draw_text(OutputDevice* dev, const char* text, int x, int y, int32_t colorref) {
  if (!dev) return;
  if (dev->ps_file) {
    ps_show_text(dev, text, x, y, colorref);
    return;
  }
  platform::DrawContext* dc = dev->dc;
  if (!dc) return;
  if (colorref == TEXT_MEASURE_FONT) {
    measure_real_font(dev);
    return;
  }
  if (colorref == TEXT_RELEASE) {
    release_resources();
    return;
  }
  take_text_colour(dev, colorref);
  if (!text) text = "";

  const int length = int(strnlen(text, 1u << 20));
  const int h = dev->text_align & 3;
  const int v = (dev->text_align >> 4) & 3;
  x -= int((int64_t(length) * dev->char_avg_width * h) >> 1);
  y -= dev->char_text_height * v / 2;
  if (dev->measuring) {
    dev->label_box[0] = int16_t(x);
    dev->label_box[1] = int16_t(y);
  }
  const int left = x;

  const bool glyph_text = writes_glyphs(dev);
  const platform::FontSpec* real =
      (dev->output_kind == OUTPUT_CALLER_TEXT || resources.rotated) ? nullptr : &resources.real_font;
  if (dev->real_font && !glyph_text && !OEM_TEXT_FLAG && !has_body_sign(text)) {
    write_run(dev, real, whole_text_utf8(text), &x, y, dev->measuring != 0);
  } else {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
      // Special run.
      while (*p && (glyph_text || *p < 0x20 || *p > 0x7E)) {
        const int c = *p;
        char32_t u = 0;
        if (const int n = utf8_length(p, &u)) {
          if (glyph_text) {
            if (!dev->measuring) draw_glyph(dev, glyph_of_unicode(u), x, y);
            x += dev->cell_width;
          } else {
            std::string one;
            append_utf8(one, u);
            write_run(dev, real, one, &x, y, true);
          }
          p += n;
          continue;
        }
        ++p;
        if (dev->real_font && c >= GLYPH_SUN_SIGN && c <= GLYPH_LAST_BODY_SIGN && (glyph_text || !OEM_TEXT_FLAG)) {
          // A body's sign is its sign in the real font too (where code
          // page 437 text would take the byte for a letter): among glyphs
          // the bitmap sign, in text the symbol of the Unicode block where
          // there is one, else the bitmap sign.
          if (const char32_t symbol = glyph_text ? 0 : body_sign_symbol(c)) {
            std::string one;
            append_utf8(one, symbol);
            write_run(dev, real, one, &x, y, true);
          } else {
            if (!dev->measuring) draw_bitmap_sign(dev, c, x, y);
            x += dev->cell_width;
          }
          continue;
        }
        if (c >= GLYPH_GREEK_ALPHA && c < GLYPH_GREEK_ALPHA + kGreekLetters && !dev->real_font) {
          const char letter[2] = {kSymbolLetters[c - GLYPH_GREEK_ALPHA], 0};
          write_run(dev, &resources.symbol_font, letter, &x, y, true);
          continue;
        }
        // The Greek bytes stay Greek letters: code page 437 gives 0xE1 as
        // the sharp s, which is not beta.
        const bool greek = c >= GLYPH_GREEK_ALPHA && c < GLYPH_GREEK_ALPHA + kGreekLetters;
        if (dev->real_font && OEM_TEXT_FLAG && !glyph_text && !greek) {
          const int mapped = map_ps_char(c);
          if (mapped != c && mapped != 0) {
            std::string one;
            append_utf8(one, platform::byte_to_unicode(platform::CodePage::Ansi1252, (unsigned char)mapped));
            write_run(dev, real, one, &x, y, true);
            continue;
          }
        }
        if (!dev->measuring) draw_glyph(dev, c, x, y);
        x += dev->cell_width;
      }
      if (!*p) break;
      // Printable run.
      const unsigned char* start = p;
      while (*p >= 0x20 && *p <= 0x7E) ++p;
      const std::string_view run(reinterpret_cast<const char*>(start), size_t(p - start));
      write_run(dev, real, run, &x, y, *p != 0 || dev->measuring);
    }
  }
  if (dev->measuring) {
    dev->label_box[2] = int16_t(x - left);
    dev->label_box[3] = int16_t(y + dev->char_text_height);
  }
}

void draw_bitmap_sign(OutputDevice* dev, int c, int x, int y) {
  // The real-font flag would take the byte for a code-page letter.
  const int32_t real_font = dev->real_font;
  dev->real_font = 0;
  draw_glyph(dev, c, x, y);
  dev->real_font = real_font;
}

void draw_body_sign_colour(OutputDevice* dev, int c, int x, int y, int colour) {
  if (!dev) return;
  const char one[2] = {char(c), 0};
  // Glyph text and PostScript pages take the byte as the sign already.
  const bool glyph_text = writes_glyphs(dev);
  if (!dev->real_font || dev->ps_file || glyph_text) {
    draw_text_colour(dev, one, x, y, colour);
    return;
  }
  if (const char32_t symbol = body_sign_symbol(c)) {
    std::string utf8;
    append_utf8(utf8, symbol);
    draw_text_colour(dev, utf8.c_str(), x, y, colour);
    return;
  }
  const int32_t real_font = dev->real_font;
  dev->real_font = 0;
  draw_text_colour(dev, one, x, y, colour);
  dev->real_font = real_font;
}

void draw_text_colour(OutputDevice* dev, const char* text, int x, int y, int colour) {
  if (!dev) return;
  if (colour < 0) {
    draw_text(dev, text, x, y, colour);
    return;
  }
  if (colour > 15) colour = 15;
  if (colour > dev->colour_count - 1) colour = dev->colour_count - 1;
  if (colour < 0) colour = 0;
  draw_text(dev, text, x, y, int32_t(DISPLAY_PALETTE[colour]));
}

void draw_rotated_text(OutputDevice* dev, const char* text, int x, int y, int32_t colorref, int angle) {
  if (!dev) return;
  if (dev->ps_file) {
    ps_show_rotated(dev, text, x, y, colorref, angle);
    return;
  }
  platform::DrawContext* dc = dev->dc;
  if (!dc) return;
  angle %= 3600;
  if (angle < 0) angle += 3600;
  ChartLogFont logfont = chart_font_of(dev);
  logfont.escapement = angle;
  logfont.orientation = angle;
  logfont.out_precision = 7;
  logfont.clip_precision = 0x20;
  platform::FontSpec font;
  if (!make_real_font(dev, logfont, &font, "Didn't create rotated font")) {
    draw_text(dev, text, x, y, colorref);
    return;
  }
  const platform::FontSpec old = dc->select_font(font);
  resources.rotated = true;
  draw_text(dev, text, x, y, colorref);
  resources.rotated = false;
  dc->select_font(old);
}

void draw_rotated_text_colour(OutputDevice* dev, const char* text, int x, int y, int colour, int angle) {
  if (!dev) return;
  if (colour >= 0) {
    if (colour > 15) colour = 15;
    if (colour > dev->colour_count - 1) colour = dev->colour_count - 1;
    if (colour < 0) colour = 0;
    draw_rotated_text(dev, text, x, y, int32_t(DISPLAY_PALETTE[colour]), angle);
    return;
  }
  draw_rotated_text(dev, text, x, y, colour, angle);
}

void set_text_background(OutputDevice* dev, int mode) {
  if (!dev) return;
  dev->text_mode = mode;
  if (dev->ps_file || !dev->dc) return;
  const bool transparent = (mode & 2) != 0 || dev->transparent_text != 0;
  dev->dc->set_background_mode(transparent ? platform::BackgroundMode::Transparent : platform::BackgroundMode::Opaque);
}
