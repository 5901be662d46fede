// The Moon's section of the information texts: its age, the four principal
// phases, perigees and apogees, and the lists of Moon and Sun eclipses.
// Phases and eclipses come from three precomputed event files of the data
// folders; perigee and apogee are computed.  Every event is one line of the
// remarks file with a link that sets the chart to the event's time and
// centres the Moon.
//
// Event files (layouts also in data/README):
//   "vsop\phases.dat"   a 4-byte lead, then per lunation k (k = 0: mean new
//                       moon JD 2451550.09765) at byte 890932 + 16 k four
//                       int32 LE: seconds of TD of new moon, first quarter,
//                       full moon and last quarter after their mean phases.
//   "vsop\luneclip.dat" 14-byte records in time order: double LE JD (TD) of
//                       greatest eclipse, then int16 LE half-durations
//                       (seconds) of the penumbral, umbral and total phases.
//   "vsop\se.dat"       75-byte text lines (CR LF included) in time order,
//                       one per solar eclipse: "%5d%3d%3d  %02d:%02d " of
//                       year, month, day, hour and minute of greatest
//                       eclipse (UT; Julian calendar before 1582-10-15),
//                       then the description from column 19.
#pragma once

#include <cstdint>
#include <string>

struct ChartInfo;

// The layout values of the event files.
constexpr double PHASES_EPOCH = 2451550.09765;  // mean new moon of lunation 0
constexpr double SYNODIC_MONTH = 29.530588853;
constexpr long PHASES_ORIGIN = 890932;  // byte offset of lunation 0
constexpr long PHASES_END = 1738068;    // a read of three lunations starts below this offset
constexpr int PHASE_RECORD_BYTES = 16;
constexpr int MOON_ECLIPSE_RECORD_BYTES = 14;
constexpr long MOON_ECLIPSE_RECORD_LIMIT = 38903;
constexpr int SOLAR_ECLIPSE_LINE_BYTES = 75;
constexpr int SOLAR_ECLIPSE_TEXT_COLUMN = 19;  // the description starts here

// The first lunation whose three lunations the phase file is read for, and
// the first one after the last (three lunations are read from each k below).
constexpr long FIRST_PHASE_LUNATION = (4 - PHASES_ORIGIN) / PHASE_RECORD_BYTES;
constexpr long PHASE_LUNATION_END = (PHASES_END - 1 - PHASES_ORIGIN) / PHASE_RECORD_BYTES + 1;

// The Sun's mean longitude for T Julian centuries from J2000, radians.
double get_sun_mean_longitude(double t_centuries);
// The four phases of lunations k, k + 1 and k + 2 (UT Julian dates, new
// moon, first quarter, full moon, last quarter in turn), k being the
// lunation whose mean new moon lies 0.5 to 1.5 mean lunations before jd.
// 0; -1 when the file does not open, the lunation lies outside the file's
// span, or the file is too short for it.
int read_moon_phases(double jd, double out[12]);
// Writes the phase lines of that many lunations from jd on (display time),
// two side by side.  The Moon's age at jd in days; 30.0 for none; -1.0
// when the phase file fails.
double list_moon_phases(ChartInfo* chart, double jd, int lunations);
// Writes count lines of perigees and apogees in turn, the first of them
// half a mean anomalistic month or more before jd.
void list_moon_perigee_apogee(ChartInfo* chart, double jd, int count);
// The Moon section for the time the chart's bodies were last drawn for:
// age, phases, perigees and apogees, the eclipses nine months either side.
void list_moon_events(ChartInfo* chart);
// The contacts of the Moon eclipses after jd0 (UT) for the given years, in
// the display time of the chart (UT when chart is null); flags are the
// calendar flags of the date texts.  0; -1 the file does not open; -2 the
// year of jd0 is before -2450; -3 the start record is not found (the date
// lies outside the file, or the file is damaged); -4 a record reads short.
int list_moon_eclipses(ChartInfo* chart, double jd0, double years, int flags);
// The solar eclipses after jd0 for the given years, as the file writes
// them (UT).  0; -1 when the file does not open or the search leaves it.
int list_solar_eclipses(double jd0, double years);
