#include "catalogues/skytiles.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/chart.h"
#include "engine/settings.h"
#include "engine/stardisk.h"

int list_sky_tiles(const PACKED_RA_DEC* lo, const PACKED_RA_DEC* hi, int bands, int32_t* numbers,
                   SKY_TILE_RECT* rects) {
  if (bands < 1) return 0;
  int count = 0;
  int32_t first = 0;  // number of the band's first tile
  const double pi = 3.14159265358979323846;
  for (int i = 0; i < bands; ++i) {
    const int tiles = static_cast<int>(std::floor(0.5 + 2.0 * bands * std::sin((i + 0.5) * pi / bands)));
    const int32_t dec_low = int32_t(int64_t(i) * 18000000 / bands - 9000000);
    const int32_t dec_high = int32_t((int64_t(i) * 18000000 + 18000000) / bands - 9000000);
    if (tiles > 0 && dec_low < hi->dec && lo->dec < dec_high) {
      const int32_t width = 36000000 / tiles;
      for (int j = 0; j < tiles; ++j) {
        const int32_t ra_low = j * width, ra_high = ra_low + width;
        const int64_t centres = int64_t(ra_low) + ra_high - (int64_t(lo->ra) + hi->ra);
        if (!(ra_low < hi->ra && lo->ra < ra_high && centres >= -36000000 && centres < 36000000)) continue;
        if (numbers) numbers[count] = first + j;
        if (rects) rects[count] = {ra_low, ra_high, dec_low, dec_high, first + j, first + j + 1, {}};
        ++count;
      }
    }
    first += tiles;
  }
  return count;
}

int upper_mag_text_limit(const CHART_INFO* chart) {
  const char* value = get_setting("UPPER_MAG_TEXT");
  if (!value || !*value) return -500;
  if (*value == '-') return chart->mag_text + std::atoi(value);
  return std::atoi(value);
}

int draw_image_tiles(CHART_INFO* /*chart*/, const PACKED_RA_DEC* /*lo*/, const PACKED_RA_DEC* /*hi*/) {
  // TODO: not yet built
  return 0;
}

void set_star_label_flags(CHART_INFO* /*chart*/) {
  // TODO: not yet built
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
