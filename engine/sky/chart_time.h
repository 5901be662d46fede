// A chart's time is a UT Julian date; it is shown and typed in the chart's
// display scale, which its time_zone picks: hours east of UT, or one of the
// codes below for sidereal, dynamical, local mean time or UT itself.  This
// module converts between UT and the display scale, reads "now", splits a
// JD into calendar date and time of day, and formats and reads the angular
// sizes typed in degrees, arcminutes or arcseconds.
//
// The functions take the chart's time_zone and site_longitude (radians,
// east positive) as plain values.
#pragma once

#include <string>
#include <string_view>

#include <cstddef>

struct ChartInfo;

// The display scales that a time_zone value selects.  A value strictly
// between 0.0995 and 0.11 is a code; any other value is hours east of UT.
enum TimeZoneCodes : int {
  TIME_ZONE_OFFSET = 0,          // zone time: jd + z / 24
  TIME_ZONE_GREENWICH_SIDEREAL,  // above 0.0995 up to 0.1005
  TIME_ZONE_LOCAL_SIDEREAL,      // above 0.1005, below 0.1015
  TIME_ZONE_DYNAMICAL,           // 0.1015 to below 0.1025
  TIME_ZONE_LOCAL_MEAN,          // 0.1025 to below 0.1035
  TIME_ZONE_UNIVERSAL,           // 0.1035 to below 0.11
};

// The values that the time dialog stores for the codes.
constexpr double TIME_ZONE_VALUE_GREENWICH_SIDEREAL = 0.100;
constexpr double TIME_ZONE_VALUE_LOCAL_SIDEREAL = 0.101;
constexpr double TIME_ZONE_VALUE_DYNAMICAL = 0.102;
constexpr double TIME_ZONE_VALUE_LOCAL_MEAN = 0.103;
constexpr double TIME_ZONE_VALUE_UNIVERSAL = 0.104;

TimeZoneCodes classify_time_zone(double time_zone);

// The time of a UT JD in the display scale of time_zone.  The sidereal
// scales give 2451544.5 + GMST / 360 (a day count whose fraction is the
// sidereal time; whole turns are kept).
double jd_to_display_time(double time_zone, double site_longitude, double jd);
// The UT JD of a time in the display scale of time_zone.
double display_time_to_jd(double time_zone, double site_longitude, double t);

// The name of the zone that the times of a text are in: the zone's own name
// (its blanks cut), else that of the display scale of time_zone: "UT",
// "UT+1", "UT-5.5" for zone times (none beyond 14 hours), "UT" for the UT
// code, "TD", "LMT", "GST" and "LST" for the dynamical, local mean and
// sidereal scales.
std::string zone_text(std::string_view name, double time_zone);
// The zone of a chart's times by its zone name and time zone; "UT" without
// a chart.
std::string zone_text(const ChartInfo* chart);

// The T^2 and T^3 terms of GMST for T Julian centuries from J2000, degrees.
double get_gmst_t_terms(double T);

// The table of UT1 - UTC by which the Earth turns for the observer's place
// (ephix::ut1_minus_utc).
inline constexpr const char* UT1_TABLE_FILE = "vsop\\ut1_utc.dat";
// Loads it into the library: from a newer Earth-orientation file of the
// IERS that the user put in the working folder ("finals2000A.all" in the
// fixed columns of finals2000A, or the EOP C04 series "eopc04.1962-now" or
// "eopc04_IAU2000.62-now"), the first of them there; else from the data
// folders.  A working-folder file that cannot be read is named to the user
// and the shipped table serves; a shipped table that is missing or damaged
// leaves UT1 = UTC and says so in the debug log.
void load_ut1_table();
// For a UT date a day or more past the table's last day: true, with the
// calendar date of that day, from which UT1 - UTC is extrapolated.
bool ut1_extrapolated_from(double jd, long* year, int* month, int* day);

// The current UT Julian date: the system clock (UT) plus the TOFFSET
// setting, a correction in seconds (empty or not a number: 0).
double get_current_jd();

// Splits jd into calendar date and time of day, rounded to 0.1 s (a time
// that rounds to 24 h is 0 h of the next day).  Julian calendar when bit
// value 1 of flags is set, else Gregorian.  Returns the seconds.
double jd_to_date_time(double jd, int* year, int* month, int* day, int* hour, int* minute, int flags);

// An angular size in degrees as text: degrees above 1, arcminutes (with an
// apostrophe) above 1/60, else arcseconds (with a double quote), three
// decimals.  Returns the length written.
int format_angle_size(char* out, size_t size, double degrees);
// An angular size typed as a number ending in '"' (arcseconds), '\''
// (arcminutes) or nothing (degrees), in arcseconds.
double parse_angle_size(const char* text);
