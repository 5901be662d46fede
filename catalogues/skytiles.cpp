#include "catalogues/skytiles.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/chart.h"
#include "engine/settings.h"
#include "engine/stardisk.h"
#include "ephix/angles.h"

int draw_image_tiles(CHART_INFO* /*chart*/, const PACKED_RA_DEC* /*lo*/, const PACKED_RA_DEC* /*hi*/) {
  // TODO: not yet built
  return 0;
}

int list_sky_tiles(const PACKED_RA_DEC* lo, const PACKED_RA_DEC* hi, int n, int16_t* numbers, SKY_TILE_RECT* rects) {
  if (n <= 0) return 0;
  int found = 0, number = 0;
  for (int i = 0; i < n; ++i) {
    const int tiles = int(std::floor(0.5 + 2.0 * n * std::sin((i + 0.5) * angles::PI / n)));
    const int32_t dlo = int32_t(int64_t(i) * 18000000 / n - 9000000);
    const int32_t dhi = int32_t((int64_t(i) * 18000000 + 18000000) / n - 9000000);
    if (!(dlo < hi->dec && lo->dec < dhi) || tiles <= 0) {
      number += tiles > 0 ? tiles : 0;
      continue;
    }
    const int32_t s = PACKED_FULL_CIRCLE / tiles;
    const int64_t box_sum = int64_t(lo->ra) + hi->ra;
    for (int j = 0; j < tiles; ++j, ++number) {
      const int32_t rlo = j * s;
      const int32_t rhi = rlo + s;
      const int64_t offset = int64_t(rlo) + rhi - box_sum;
      if (!(rlo < hi->ra && lo->ra < rhi && offset >= -PACKED_FULL_CIRCLE && offset < PACKED_FULL_CIRCLE)) continue;
      if (numbers) numbers[found] = int16_t(number);
      if (rects) rects[found] = SKY_TILE_RECT{rlo, rhi, dlo, dhi, number, number + 1, {}};
      ++found;
    }
  }
  return found;
}

void rotate_fixed_vector(const int16_t m[9], int16_t out[3], const int16_t in[3]) {
  for (int k = 0; k < 3; ++k) {
    const int64_t sum = int64_t(m[3 * k]) * in[0] + int64_t(m[3 * k + 1]) * in[1] + int64_t(m[3 * k + 2]) * in[2];
    out[k] = int16_t(sum >> 16);
  }
}

void set_star_label_flags(CHART_INFO* chart) {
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

int upper_mag_text_limit(const CHART_INFO* chart) {
  const char* value = get_setting("UPPER_MAG_TEXT");
  if (!value || !*value) return -500;
  const int number = int(std::strtol(value, nullptr, 10));
  return value[0] == '-' ? chart->mag_text + number : number;
}

void integer_circle_point(int* x, int* y) {
  if (*x == 0 && *y == 0) {
    *x = 1;
    *y = 0;
    return;
  }
  // The quarter turn, and the mirror image of the canonical point (b, a)
  // once the turns of the first half of a group are done.
  int64_t a = *y;
  int64_t b = -int64_t(*x);
  if (a > 0 && b > 0) {
    const int64_t t = a;
    a = b;
    b = t;
  }
  if (a <= 0 || b < 0 || b > a) {
    *x = int(a);
    *y = int(b);
    return;
  }
  // Back at the canonical point (a, b), 0 <= b <= a: first another point at
  // the same distance with a larger a.
  const int64_t r = a * a + b * b;
  int64_t next_a = a + 1;
  int64_t next_b = b;
  for (; next_a * next_a <= r; ++next_a) {
    while (next_b > 0 && next_a * next_a + next_b * next_b > r) --next_b;
    if (next_a * next_a + next_b * next_b == r) {
      *x = int(next_a);
      *y = int(next_b);
      return;
    }
  }
  // Else the nearest point beyond this distance with b <= a; next_a is the
  // first value whose square exceeds r.
  int64_t a2 = next_a / 2;
  if ((a2 - 1) * (a2 - 1) > r) {
    *x = 0;
    *y = 0;
    return;
  }
  int64_t b2 = next_a;  // a2^2 + b2^2 > r holds for it
  int64_t best = 10000000;
  int64_t best_a = 0, best_b = 0;
  bool kept = false;
  for (;; ++a2) {
    while (b2 > 0 && a2 * a2 + (b2 - 1) * (b2 - 1) > r) --b2;
    const int64_t norm = a2 * a2 + b2 * b2;
    if (b2 <= a2 && norm < best) {
      best = norm;
      best_a = a2;
      best_b = b2;
      kept = true;
    }
    if (a2 * a2 > r) break;
  }
  *x = kept ? int(best_a) : 0;
  *y = kept ? int(best_b) : 0;
}
