// Star discs on a full-screen raster, for each size class of a star-size
// table that grows from a blended sub-pixel star to a disc of 300 pixels.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/chart/chart.h"
#include "engine/drawing/device.h"
#include "engine/drawing/palette.h"
#include "engine/drawing/star_discs.h"
#include "platform/drawing/raster_context.h"

namespace {

constexpr int kSizeClasses = 20;

struct StarScreen {
  explicit StarScreen(bool true_colour) : dc(1920, 1080, 0x000000) {
    for (int s = 0; s < kSizeClasses; ++s) {
      // Three times the area, times 256: 1/4 pixel up to 300 pixels.
      const double area = 0.25 * double(1 << (s / 2)) * (s % 2 ? 1.41 : 1.0);
      sizes.push_back(int32_t(area * 3 * 256));
    }
    dev = OutputDevice{};
    dev.width = 1920;
    dev.height = 1080;
    dev.colour_count = 256;
    dev.true_colour = true_colour ? 1 : 0;
    dev.star_sizes = sizes.data();
    dev.star_size_count = kSizeClasses - 1;
    dev.dc = &dc;
    for (int i = 0; i < PALETTE_SIZE; ++i) DISPLAY_PALETTE[i] = uint32_t(i * 0x030507);
    set_colour(&dev, -2);
  }
  ~StarScreen() {
    set_colour(&dev, -1);
    set_fuzziness_setting(nullptr);
  }
  platform::RasterContext dc;
  std::vector<int32_t> sizes;
  OutputDevice dev;
};

// range(0): size class; range(1): colour code.
void BM_draw_star(benchmark::State& state) {
  StarScreen s(true);
  const int size_class = int(state.range(0));
  const int code = int(state.range(1));
  int i = 0;
  for (auto _ : state) {
    i = (i + 7919) % (1800 * 960);
    benchmark::DoNotOptimize(draw_star(&s.dev, 60 + i % 1800, 60 + i / 1800, size_class, code));
  }
  state.SetLabel(code == STAR_WHITE ? "white" : "dithered 1:2");
}
BENCHMARK(BM_draw_star)->ArgsProduct({benchmark::CreateDenseRange(0, kSizeClasses - 1, 1), {STAR_WHITE, 0x12}});

// White stars with a fading rim: every disc is set pixel by pixel.
void BM_draw_star_fuzzy(benchmark::State& state) {
  StarScreen s(true);
  set_fuzziness_setting("1");
  const int size_class = int(state.range(0));
  int i = 0;
  for (auto _ : state) {
    i = (i + 7919) % (1800 * 960);
    benchmark::DoNotOptimize(draw_star(&s.dev, 60 + i % 1800, 60 + i / 1800, size_class, STAR_WHITE));
  }
}
BENCHMARK(BM_draw_star_fuzzy)->DenseRange(0, kSizeClasses - 1, 1);

}  // namespace
