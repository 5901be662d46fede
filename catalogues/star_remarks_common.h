// Pieces that the star catalogue writers of the information text share: the
// magnitude text of a catalogue value in tenths or hundredths, and the J2000
// position with its proper motions.
#pragma once

#include <string>

struct CHART_INFO;

// A catalogue magnitude held as an integer of tenths (decimals 1) or
// hundredths (decimals 2) as a text with its sign: -146, 2 -> "-1.46",
// -72, 2 -> "-0.72", -15, 1 -> "-1.5".
std::string catalogue_magnitude_text(long value, int decimals);
// Prints the magnitude through text 336.
void print_catalogue_magnitude(long value, int decimals);

// Prints the J2000 position (true RA and dec, degrees) precessed to the
// chart's epoch, to 0.1", and the proper motions in RA times cos dec (pm1)
// and in dec (pm2), milliarcseconds a year, with their total.
void print_position_and_motion(CHART_INFO* chart, const double position[2], long pm1, long pm2);
