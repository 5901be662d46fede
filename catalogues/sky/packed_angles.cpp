/*
 * Converts radians to 24-bit fractions of a turn counted from -pi, and back.
 */
#include "catalogues/sky/packed_angles.h"

#include <cmath>

#include "ephix/angles.h"

namespace {

constexpr double ANGLE24_UNIT = 3.7450702829239286e-7;  // 2 pi / 2^24

}  // namespace

int32_t pack_angle24(double angle) {
  return int32_t(std::trunc(std::fmod(angle + angles::PI, angles::TWO_PI) * 16777216.0 / angles::TWO_PI));
}

// The mask wraps negative packed values by one turn: -1 becomes 16777215, just below pi.
double unpack_angle24(uint32_t value) { return (value & 0xFFFFFFu) * ANGLE24_UNIT - angles::PI; }
