// The 24-bit angles of the user overlays' points and of the nebula outline
// files.
#pragma once

#include <cstdint>

// A 24-bit angle: trunc(fmod(angle + pi, 2 pi) 2^24 / 2 pi) (negative for
// an angle below -pi, as fmod keeps the sign).
int32_t pack_angle24(double angle);
// The angle of a 24-bit value: value x 2 pi / 2^24 - pi.
double unpack_angle24(uint32_t value);
