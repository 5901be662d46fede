/*
 * Converts chart positions between radians and packed integer words, clamping on the way in;
 * unpacking repeats the subtraction to restore the reversed RA.
 */
#include "engine/drawing/packed_positions.h"

#include "engine/sky/projection.h"
#include "ephix/angles.h"

namespace {

constexpr double kPackFactor = angles::DEGREES_PER_RADIAN * 1e5;
constexpr double kUnpackFactor = angles::PI / 180e5;

int32_t truncate_word(double v) {
  // The negated test also catches NaN, which becomes 0; casting an out-of-range double would be
  // undefined.
  if (!(v > -2147483648.0)) return v != v ? 0 : INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return int32_t(v);
}

}  // namespace

void pack_ra_dec(PackedRaDec* out, const double radec[2]) {
  // RA of 1 radian truncates to 5729577, so ra becomes 30270423.
  out->ra = int32_t(int64_t(PACKED_FULL_CIRCLE) - truncate_word(radec[0] * kPackFactor));
  out->dec = truncate_word(radec[1] * kPackFactor);
}

void pack_field_bounds(const ProjectionInfo* proj, PackedRaDec* lo, PackedRaDec* hi) {
  // Packing subtracts RA, so ra_max gives the smaller ra word.
  const double low_corner[2] = {proj->ra_max, proj->dec_min};
  const double high_corner[2] = {proj->ra_min, proj->dec_max};
  pack_ra_dec(lo, low_corner);
  pack_ra_dec(hi, high_corner);
}

void unpack_ra_dec(double out[2], const PackedRaDec* packed) {
  out[0] = double(int64_t(PACKED_FULL_CIRCLE) - packed->ra) * kUnpackFactor;
  out[1] = double(packed->dec) * kUnpackFactor;
}
