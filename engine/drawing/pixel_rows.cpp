/*
 * Sends a row of RGB pixels to the device by the route its colours and kind call for.
 * draw_grey_row widens greys to RGB and hands them to draw_pixel_row, which picks between packed
 * bits, per-pixel diffusion and a 24-bit blit. The bit and 24-bit routes overwrite the caller's
 * buffer, so a row must be filled anew before it is drawn again.
 */
#include "engine/drawing/pixel_rows.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/chart/chart.h"
#include "engine/files/settings.h"
#include "engine/runtime/heap.h"
#include "platform/drawing/draw_context.h"

const uint8_t BAYER_MATRIX_8[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},    {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},   {63, 31, 55, 23, 61, 29, 53, 21},
};

namespace {

// The colour of the three channels of one pixel of the ordered dither.
bool matrix_white(int sum, int x, int y) { return sum / 6 > BAYER_MATRIX_8[y & 7][x & 7]; }

// Packs the row into bits (1 white, most significant bit first) over the
// start of the buffer and blits it.
void draw_two_colour_row(OutputDevice* dev, int x, int y, int n, uint8_t* rgb) {
  const char* matrix = get_setting("MATRIX_DITHER");
  const bool ordered = matrix && *matrix;
  // The error starts between -765 and -510, varying by position so that rows do not break in step,
  // and is below 0 again after each pixel. At (1, 0) the threshold 49152 gives 192 - 765 = -573;
  // two sums of 384 then give -189 (black) and 195 (white), leaving -570.
  int e = (bayer_threshold(x, y) >> 8) - 765;
  for (int i = 0; i < n; ++i) {
    // The pixel is read before its byte of bits is written: byte i / 8
    // never lies beyond the pixel's first byte.
    const int sum = rgb[3 * i] + rgb[3 * i + 1] + rgb[3 * i + 2];
    uint8_t& bits = rgb[i / 8];
    if (i % 8 == 0) bits = 0xFF;
    const uint8_t bit = static_cast<uint8_t>(0x80u >> (i % 8));
    if (ordered) {
      if (!matrix_white(sum, x + i, y)) bits = static_cast<uint8_t>(bits & ~bit);
    } else {
      e += sum;
      if (e < 0) bits = static_cast<uint8_t>(bits & ~bit);
      else e -= 765;
    }
  }
  const int bytes = (n + 7) / 8;
  // Rows are padded to an even byte count: 17 pixels take 3 bytes and a stride of 4.
  const int stride = (bytes + 1) & ~1;
  std::vector<uint8_t> image(static_cast<size_t>(stride), 0xFF);
  for (int i = 0; i < bytes; ++i) image[static_cast<size_t>(i)] = rgb[i];
  dev->dc->blit_mono(x, y, n, 1, image.data(), stride,
                     (dev->text_mode & 1) ? platform::BlitMode::Invert : platform::BlitMode::Copy);
}

}  // namespace

int bayer_threshold(int x, int y) {
  int v = 0;
  const int d = x ^ y;
  // The lowest bits of x and x ^ y land highest, so neighbours get thresholds far apart: (0, 0)
  // gives 0, (1, 0) 49152, (1, 1) 16384.
  for (int k = 0; k < 8; ++k) {
    if (x & (1 << k)) v |= 1 << (14 - 2 * k);
    if (d & (1 << k)) v |= 1 << (15 - 2 * k);
  }
  return v;
}

void draw_pixel_row(OutputDevice* dev, int x, int y, int n, uint8_t* rgb) {
  if (!dev) return;
  dev->true_colour = 1;
  if (dev->ps_file || !dev->dc || n <= 0 || !rgb) return;
  const bool two_colour = dev->colour_count == 2;
  if (!two_colour && (dev->colour_mode & 2)) {
    for (int i = 0; i < n; ++i) rgb[3 * i + 1] = rgb[3 * i + 2] = 0;
  }
  if (two_colour) {
    draw_two_colour_row(dev, x, y, n, rgb);
    return;
  }
  if (dev->output_kind != 0) {
    diffuse_pixel_row(dev, x, y, n, rgb);
    return;
  }
  for (int i = 0; i < n; ++i) std::swap(rgb[3 * i], rgb[3 * i + 2]);
  dev->dc->blit_bgr24(x, y, n, 1, rgb, 3 * n,
                      (dev->text_mode & 1) ? platform::BlitMode::Invert : platform::BlitMode::Copy);
}

void diffuse_pixel_row(OutputDevice* dev, int x, int y, int n, const uint8_t* rgb) {
  if (!dev || dev->ps_file || !dev->dc || n <= 0) return;
  int error[3] = {0, 0, 0};
  for (int i = 0; i < n; ++i) {
    int wanted[3];
    for (int c = 0; c < 3; ++c) wanted[c] = std::clamp(rgb[3 * i + c] + error[c], 0, 255);
    const platform::Colour colour = static_cast<platform::Colour>(wanted[0] | (wanted[1] << 8) | (wanted[2] << 16));
    platform::Colour set = dev->dc->set_pixel(x + i, y, colour);
    // With no colour reported, the pixel counts as set exactly as asked.
    if (set == platform::INVALID_COLOUR) set = colour;
    // The error is measured from the unclamped source, so what clamping cuts off is still carried
    // on.
    for (int c = 0; c < 3; ++c) error[c] += rgb[3 * i + c] - static_cast<int>((set >> (8 * c)) & 0xFF);
  }
}

void draw_grey_row(OutputDevice* dev, int x, int y, int n, const uint8_t* grey) {
  if (!dev || dev->ps_file || n <= 0 || !grey) return;
  // Keeps 3 * n within an int.
  if (n > 0x7FFFFFFF / 3) return;
  auto* row = static_cast<uint8_t*>(MUST_FMALLOC(static_cast<uint32_t>(3 * n)));
  if (!row) return;
  for (int i = 0; i < n; ++i) row[3 * i] = row[3 * i + 1] = row[3 * i + 2] = grey[i];
  draw_pixel_row(dev, x, y, n, row);
  MEM_FREE(row);
}
