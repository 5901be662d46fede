/*
 * Lists the sky tiles that meet a box, turns 16-bit direction vectors into chart angles, and
 * settles which star labels a chart shows. No state is kept between calls, and the label flags are
 * the one thing written to the chart. A caller of list_sky_tiles can pass null arrays to get the
 * count, then call again with arrays of that size.
 */
#include "catalogues/sky/sky_tiles.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <cstdio>
#include <cstring>

#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/drawing/packed_positions.h"
#include "engine/files/data_files.h"
#include "engine/files/settings.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "platform/files/paths.h"

int list_sky_tiles(const PackedRaDec* lo, const PackedRaDec* hi, int n, int16_t* numbers, SkyTileRect* rects) {
  if (n <= 0) return 0;
  int found = 0, number = 0;
  for (int i = 0; i < n; ++i) {
    // For n = 4 the bands hold 3, 7, 7 and 3 tiles, 20 in all.
    const int tiles = int(std::floor(0.5 + 2.0 * n * std::sin((i + 0.5) * angles::PI / n)));
    const int32_t dlo = int32_t(int64_t(i) * 18000000 / n - 9000000);
    const int32_t dhi = int32_t((int64_t(i) * 18000000 + 18000000) / n - 9000000);
    if (!(dlo < hi->dec && lo->dec < dhi) || tiles <= 0) {
      // A skipped band still uses up its numbers, so a tile keeps its number whatever the box.
      number += tiles > 0 ? tiles : 0;
      continue;
    }
    const int32_t s = PACKED_FULL_CIRCLE / tiles;
    const int64_t box_sum = int64_t(lo->ra) + hi->ra;
    for (int j = 0; j < tiles; ++j, ++number) {
      const int32_t rlo = j * s;
      const int32_t rhi = rlo + s;
      // Twice the distance between the two centres, so a full circle here means half a circle
      // apart.
      const int64_t offset = int64_t(rlo) + rhi - box_sum;
      if (!(rlo < hi->ra && lo->ra < rhi && offset >= -PACKED_FULL_CIRCLE && offset < PACKED_FULL_CIRCLE)) continue;
      if (numbers) numbers[found] = int16_t(number);
      if (rects) rects[found] = SkyTileRect{rlo, rhi, dlo, dhi, number, number + 1, {}};
      ++found;
    }
  }
  return found;
}

// out must not overlap in, since each row reads all of in after earlier results are stored.
void rotate_fixed_vector(const int16_t m[9], int16_t out[3], const int16_t in[3]) {
  for (int k = 0; k < 3; ++k) {
    // Three products of up to 2^30 can exceed 32 bits.
    const int64_t sum = int64_t(m[3 * k]) * in[0] + int64_t(m[3 * k + 1]) * in[1] + int64_t(m[3 * k + 2]) * in[2];
    out[k] = int16_t(sum >> 16);
  }
}

void packed_vector_to_radec(double* ra, double* dec, const int16_t v[3]) {
  const double x = v[0], y = v[1], z = v[2];
  const double r = std::sqrt(x * x + y * y + z * z);
  *ra = x == 0.0 && y == 0.0 ? 0.0 : angles::wrap_two_pi(std::atan2(y, x));
  *dec = r > 0.0 ? ephix::arc_sine(z / r) : 0.0;
}

void set_star_label_flags(ChartInfo* chart) {
  struct LabelLevel {
    uint32_t bit;
    int level;
  };
  static constexpr LabelLevel kLevels[] = {{LABEL_BAYER, 3},       {LABEL_FLAMSTEED, 3}, {LABEL_COMMON_NAME, 3},
                                           {LABEL_BRIGHT_STAR, 4}, {LABEL_HIP, 6},       {LABEL_SAO, 8},
                                           {LABEL_HD, 8},          {LABEL_PPM, 8},       {LABEL_STAR_NUMBER, 10}};
  uint32_t active = 0;
  for (const LabelLevel& l : kLevels) {
    if (!(chart->display_flags & l.bit)) continue;
    if (!(chart->zoomed_in_flags & l.bit) || chart->zoom_step >= l.level) active |= l.bit;
  }
  chart->active_label_flags = active;
}

int upper_mag_text_limit(const ChartInfo* chart) {
  const char* value = get_setting("UPPER_MAG_TEXT");
  if (!value || !*value) return -500;
  const int number = int(std::strtol(value, nullptr, 10));
  // strtol keeps the sign: with mag_text 100, "-20" gives 80, while "20" gives 20.
  return value[0] == '-' ? chart->mag_text + number : number;
}
