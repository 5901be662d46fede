// The bitmap font files "bitfont" and "bigfont": the first input byte picks
// the font (even: small, odd: big), the rest is the file.  Every glyph is
// drawn at every size the font serves, and a text of every byte value.
#include <cstdint>
#include <string>

#include "engine/chart/chart.h"
#include "engine/drawing/fonts.h"
#include "engine/files/data_files.h"
#include "engine/runtime/heap.h"
#include "fuzz/fuzz_support.h"
#include "platform/drawing/draw_context.h"

namespace {

// A context that only reads what it is given, so that each glyph's bits are
// touched without the cost of keeping them.
class ReadingContext final : public platform::ContextState {
 public:
  platform::DeviceFacts facts() const override { return {200, 100, 16, false, false, 96, 96}; }
  void line_to(int, int) override {}
  void polygon(const platform::Point*, int) override {}
  void fill_rect(const platform::Rect&, platform::Colour) override {}
  platform::Colour set_pixel(int, int, platform::Colour) override { return platform::INVALID_COLOUR; }
  platform::Colour get_pixel(int, int) const override { return platform::INVALID_COLOUR; }
  void blit_mono(int, int, int width, int height, const uint8_t* bits, int stride, platform::BlitMode) override {
    for (int r = 0; r < height; ++r)
      for (int c = 0; c < (width + 7) / 8; ++c) sum += bits[r * stride + c];
  }
  void blit_bgr24(int, int, int, int, const uint8_t*, int, platform::BlitMode) override {}
  platform::FontMetrics font_metrics() override { return {16, 12, 4, 0, 8, 8}; }
  platform::TextExtent text_extent(std::string_view text) override { return {int(text.size()) * 8, 16}; }
  void draw_text(int, int, std::string_view) override {}
  void set_clip_rect(const platform::Rect& rect) override { clip_ = rect; }
  unsigned sum = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  set_data_dir_list("");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool big = data[0] & 1;
  const char* name = big ? "bigfont" : "bitfont";
  fuzzing::write_file(name, data + 1, size - 1);
  uint8_t* font = load_bitmap_font(name);
  if (!font) fuzzing::fail("a font file that exists did not load");

  ReadingContext dc;
  OutputDevice dev{};
  dev.width = 200;
  dev.height = 100;
  dev.colour_count = 16;
  dev.real_font = 1;
  dev.char_avg_width = 8;
  dev.char_text_height = 16;
  dev.drawing_phase = 1;
  dev.font_bitmap = font;
  dev.dc = &dc;
  std::string every_byte;
  for (int c = 1; c < 256; ++c) every_byte += char(c);
  for (int index : big ? std::initializer_list<int>{2, 3, 0} : std::initializer_list<int>{0, 1, 2}) {
    dev.font_index = index;
    dev.cell_width = 8 << (index > 1 ? index - 1 : 0);
    dev.cell_height = 16 << (index > 1 ? index - 1 : 0);
    for (int ch = -1; ch <= 432; ++ch) draw_glyph(&dev, ch, 0, 0);
    draw_text(&dev, every_byte.c_str(), 0, 0, 0xFFFFFF);
  }
  draw_text(&dev, nullptr, 0, 0, TEXT_RELEASE);
  MEM_FREE(font);
  return 0;
}
