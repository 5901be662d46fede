// The angle constants every module uses, each defined once here.  Angles
// are radians unless a name says otherwise.
#pragma once

#include <numbers>

namespace angles {

inline constexpr double PI = std::numbers::pi;
inline constexpr double TWO_PI = 2.0 * std::numbers::pi;
inline constexpr double HALF_PI = std::numbers::pi / 2.0;

inline constexpr double DEGREES_PER_RADIAN = 180.0 / std::numbers::pi;
inline constexpr double RADIANS_PER_DEGREE = std::numbers::pi / 180.0;
inline constexpr double ARCSECONDS_PER_RADIAN = 180.0 * 3600.0 / std::numbers::pi;
inline constexpr double RADIANS_PER_ARCSECOND = std::numbers::pi / (180.0 * 3600.0);
// Right ascension: 15 degrees an hour.
inline constexpr double HOURS_PER_RADIAN = 12.0 / std::numbers::pi;
inline constexpr double RADIANS_PER_HOUR = std::numbers::pi / 12.0;

}  // namespace angles
