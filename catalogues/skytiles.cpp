#include "catalogues/skytiles.h"

#include <cstdint>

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
