// Small helpers shared by the writers of the star catalogue sections.
#pragma once

#include <string>

#include "engine/text/text_formats.h"

// One millionth of a degree in radians, the precision of the catalogue
// places and the places at a date of the astrometric sections.
inline constexpr double kMicroDegree = 1.7453292519943295e-08;

// A magnitude kept as an integer in steps of 10^-decimals (tenths or
// hundredths) as text with its sign and value kept whole: -72 hundredths
// give "-0.72", -15 tenths with decimals 1 give "-1.5", 1234 give "12.34".
inline std::string format_signed_hundredths(long value, int decimals = 2) {
  char buffer[32];
  return format_fixed_point(buffer, sizeof buffer, value, decimals);
}
