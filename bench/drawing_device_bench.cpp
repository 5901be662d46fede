// Drawing primitives on a full-screen raster: discs (the star discs of the
// chart), single pixels, lines and polygons.
#include <benchmark/benchmark.h>

#include "engine/chart/chart.h"
#include "engine/drawing/device.h"
#include "engine/drawing/palette.h"
#include "platform/drawing/raster_context.h"

namespace {

// Times the drawing primitives one by one on a raster in memory. Each benchmark builds its own
// Screen before the timed loop, so the set-up is not measured, and most loops step a counter so
// that successive calls land elsewhere. The device points at the raster inside the same Screen, so
// a Screen must not be copied or moved.
struct Screen {
  Screen() : dc(1920, 1080, 0x000000) {
    dev = OutputDevice{};
    dev.width = 1920;
    dev.height = 1080;
    dev.colour_count = 16;
    dev.dc = &dc;
    for (int i = 0; i < PALETTE_SIZE; ++i) DISPLAY_PALETTE[i] = uint32_t(i * 0x030507);
    set_colour(&dev, -2);
    set_colour(&dev, 15);
  }
  // Runs before the members are destroyed, so the raster still exists for this call.
  ~Screen() { set_colour(&dev, -1); }
  platform::RasterContext dc;
  OutputDevice dev;
};

void BM_fill_disc(benchmark::State& state) {
  Screen s;
  const int32_t r2 = int32_t(state.range(0));
  int i = 0;
  for (auto _ : state) {
    // 97 shares no factor with 1800, so all 1800 centres come up before one repeats; the first is
    // (157, 157).
    i = (i + 97) % 1800;
    benchmark::DoNotOptimize(fill_disc(&s.dev, 60 + i, 60 + i % 960, r2));
  }
}
BENCHMARK(BM_fill_disc)->Arg(1)->Arg(10)->Arg(100)->Arg(2500)->Arg(250000);

void BM_fill_disc_xor(benchmark::State& state) {
  Screen s;
  set_xor_mode(&s.dev, 1);
  int i = 0;
  for (auto _ : state) {
    i = (i + 97) % 1800;
    benchmark::DoNotOptimize(fill_disc(&s.dev, 60 + i, 60 + i % 960, 100));
  }
  set_xor_mode(&s.dev, 0);
}
BENCHMARK(BM_fill_disc_xor);

void BM_set_pixel_index(benchmark::State& state) {
  Screen s;
  int i = 0;
  for (auto _ : state) {
    // 7919 does not divide into the pixel count evenly, so every pixel is visited once per cycle;
    // the first is x 239, y 4, colour 15.
    i = (i + 7919) % (1920 * 1080);
    set_pixel_index(&s.dev, i % 1920, i / 1920, i & 15);
  }
}
BENCHMARK(BM_set_pixel_index);

void BM_draw_index_row(benchmark::State& state) {
  Screen s;
  std::vector<uint8_t> row(1920);
  for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t(i & 15);
  int y = 0;
  for (auto _ : state) {
    y = (y + 1) % 1080;
    draw_index_row(&s.dev, 0, y, 1920, row.data());
  }
  // Counts pixels, so the reported rate is pixels per second, not rows.
  state.SetItemsProcessed(state.iterations() * 1920);
}
BENCHMARK(BM_draw_index_row);

void BM_draw_line(benchmark::State& state) {
  Screen s;
  int i = 0;
  for (auto _ : state) {
    // The slope changes with i: a full diagonal at 0, nearly vertical at 960.
    i = (i + 13) % 1000;
    draw_line(&s.dev, -1, i, 0, 1919 - i, 1079);
  }
}
BENCHMARK(BM_draw_line);

void BM_draw_circle(benchmark::State& state) {
  Screen s;
  for (auto _ : state) draw_circle(&s.dev, 960, 540, int(state.range(0)));
}
BENCHMARK(BM_draw_circle)->Arg(5)->Arg(100)->Arg(500);

void BM_draw_polygon(benchmark::State& state) {
  Screen s;
  // The corners are joined in star order, so the edges cross one another.
  const DevicePoint star[] = {{960, 40}, {1260, 1000}, {460, 380}, {1460, 380}, {660, 1000}};
  for (auto _ : state) draw_polygon(&s.dev, 0x204060, 5, star, 0);
}
BENCHMARK(BM_draw_polygon);

}  // namespace
