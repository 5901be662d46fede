// Writers of the asteroid information files and the Jupiter satellite
// event file that the bodies' information texts read (layouts in
// solar/remarks/body_remarks.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

// One 74-character record of "asteroid/diamalb.dat" (CR LF included):
// number and name in front, albedo ".ddd" at columns 45-48, its
// uncertainty at 52-55, the diameter "ddd.d" km at 58-62 and its
// uncertainty "dd.d" at 64-67.  A value that is not a number above 0 (or
// does not fit its columns) is left blank.
std::string diameter_record(long number, const std::string& name, double albedo, double albedo_error,
                            double diameter_km, double diameter_error_km);

// One line of "asteroid/lightcur.txt" without its line end: "(n)" with its
// ')' at column 6, the name from column 8, and from column 29 the period in
// hours at 0-6, the amplitude text (at most 9 characters, right-aligned in
// 9-17) and the quality code at 20 (blank for none).  Empty when the
// number does not fit or the period is not a number above 0.
std::string light_curve_line(long number, const std::string& name, double period_hours, const std::string& amplitude,
                             char quality);

// One 5-byte record of "vsop/ejevent.dat": the TD date (rounded to the
// minute) and the event of satellite 1..4, kind 0..3 (eclipse,
// occultation, transit, shadow transit), beginning or end.
std::vector<uint8_t> jupiter_event_record(double td, int satellite, int kind, bool begins);

}  // namespace datagen
