// The time units and the standard epoch every module uses, each defined
// once here.  Epochs are Julian years: 2000.0 is JD 2451545.0.
#pragma once

namespace epochs {

inline constexpr double J2000_JD = 2451545.0;
inline constexpr double DAYS_PER_JULIAN_YEAR = 365.25;
inline constexpr double SECONDS_PER_DAY = 86400.0;
inline constexpr double MINUTES_PER_DAY = 1440.0;
inline constexpr double HOURS_PER_DAY = 24.0;
inline constexpr double DAYS_PER_JULIAN_CENTURY = 36525.0;

// The years the calendars hold (astronomical years, -YEAR_LIMIT to
// YEAR_LIMIT): a date the chart takes lies within them.
inline constexpr long YEAR_LIMIT = 1000000000L;

// Julian date of a Julian epoch, and back.
constexpr double epoch_to_jd(double epoch) { return J2000_JD + (epoch - 2000.0) * DAYS_PER_JULIAN_YEAR; }
constexpr double jd_to_epoch(double jd) { return 2000.0 + (jd - J2000_JD) / DAYS_PER_JULIAN_YEAR; }

}  // namespace epochs
