// Label placement on a 1920 x 1080 chart: n labels offered at random
// points, on a context that draws nothing and measures text at 8 pixels a
// character, so the time is that of the placement itself.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

#include "engine/chart/chart.h"
#include "engine/drawing/labels.h"
#include "platform/drawing/draw_context.h"

namespace {

// Times place_label itself by offering it the same pseudo-random labels in every round.
// NullContext stands behind the OutputDevice: its drawing calls do nothing and its text measure is
// a plain multiplication, so neither adds real work. random_offers builds the list before the
// timed loop, and each round offers it in order and adds up what place_label returns. The switch
// set by use_label_grid outlives a run, so the benchmark turns the grid on again before it
// returns.
class NullContext final : public platform::ContextState {
 public:
  platform::DeviceFacts facts() const override { return {1920, 1080, 1 << 24, true, false, 96, 96}; }
  void line_to(int, int) override {}
  void polygon(const platform::Point*, int) override {}
  void fill_rect(const platform::Rect&, platform::Colour) override {}
  platform::Colour set_pixel(int, int, platform::Colour) override { return platform::INVALID_COLOUR; }
  platform::Colour get_pixel(int, int) const override { return platform::INVALID_COLOUR; }
  void blit_mono(int, int, int, int, const uint8_t*, int, platform::BlitMode) override {}
  void blit_bgr24(int, int, int, int, const uint8_t*, int, platform::BlitMode) override {}
  platform::FontMetrics font_metrics() override { return {16, 12, 4, 0, 8, 8}; }
  platform::TextExtent text_extent(std::string_view text) override { return {int(text.size()) * 8, 16}; }
  void draw_text(int, int, std::string_view) override {}
  void set_clip_rect(const platform::Rect& rect) override { clip_ = rect; }
};

struct Offer {
  int x, y, gap;
  char text[16];
};

std::vector<Offer> random_offers(int n) {
  // The fixed seed gives the grid run and the list run of one size identical labels, so their
  // times and kept counts can be compared.
  std::mt19937 rng(1234);
  // The longest label has 12 characters and a terminator, 13 bytes of the 16 in Offer::text; a
  // higher upper limit for length must stay below 16.
  std::uniform_int_distribution<int> x(0, 1919), y(0, 1079), gap(1, 6), length(2, 12);
  std::vector<Offer> offers(static_cast<size_t>(n));
  for (Offer& o : offers) {
    o.x = x(rng);
    o.y = y(rng);
    o.gap = gap(rng);
    const int len = length(rng);
    // With x = 30 the text starts "el": 30 % 26 = 4, then 37 % 26 = 11.
    for (int i = 0; i < len; ++i) o.text[i] = char('a' + (i * 7 + o.x) % 26);
    o.text[len] = '\0';
  }
  return offers;
}

// range(1): 1 finds overlaps through the grid of cells, 0 scans the list.
void BM_PlaceLabels(benchmark::State& state) {
  const int n = int(state.range(0));
  use_label_grid(state.range(1) != 0);
  const std::vector<Offer> offers = random_offers(n);
  NullContext dc;
  OutputDevice dev{};
  dev.width = 1920;
  dev.height = 1080;
  dev.cell_width = 8;
  dev.cell_height = 16;
  dev.char_avg_width = 8;
  dev.char_text_height = 16;
  dev.colour_count = 16;
  dev.real_font = 1;
  dev.dc = &dc;
  int kept = 0;
  for (auto _ : state) {
    place_label(&dev, nullptr, 0, 0, 0, 0, 0);
    // Restarted in each round, so the counter reports one round's labels and not the sum over the
    // iterations.
    kept = 0;
    for (const Offer& o : offers) kept += place_label(&dev, o.text, o.x, o.y, 0xFFFFFF, o.gap, o.gap);
  }
  state.counters["kept"] = kept;
  place_label(&dev, nullptr, 0, 0, 0, 0, 0);
  use_label_grid(true);
}
BENCHMARK(BM_PlaceLabels)
    ->ArgsProduct({{100, 1000, 10000}, {0, 1}})
    ->ArgNames({"labels", "grid"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
