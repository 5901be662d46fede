// The short description of the object an identify pass found (a few lines
// for the pick menu or tip) and the small text helpers that the object texts
// share: the distance between two points, the Bayer/Flamsteed designation,
// the variable-star type file, the constellation of a position and the
// caption of a zoom level.
//
// Every text is written into the caller's buffer of `size` bytes and cut at
// a character boundary when it would not fit.
#pragma once

#include <cstddef>
#include <cstdio>

struct ChartInfo;
struct FoundObject;

// The description of the chart's found object into text: lines separated by
// line feeds.  0; for an eclipse-map point what the eclipse describer
// returns.
int describe_picked_object(ChartInfo* chart, char* text, size_t size);

// The angular distance from a to b (RA, dec; radians), or in Earth-map mode
// the ground distance, with the position angle and, for short distances, the
// offsets in RA and dec; the distance on the surface of a body when both
// points lie on its drawn disc.  0, or -1 (text untouched) when the distance
// cannot be computed.
int distance_text(ChartInfo* chart, const double a[2], const double b[2], char* text, size_t size);

// Kilometres in a mile are 1.609344: miles per kilometre.
constexpr double MILES_PER_KM = 0.621371;
constexpr double EARTH_RADIUS_KM = 6378.14;

// The Bayer/Flamsteed designation of a Tycho/Hipparcos star ("mu2 Ori (fl.
// 17)") with a line feed; the length written, 0 (empty text) for none.
int bayer_flamsteed_name(const FoundObject* found, char* text, size_t size);

// NSV numbers.  Data editions below 8 list the suspected variables by their
// record number in the NSV file, which holds one record more than the
// catalogue (the catalogue skips a number there): NSV n is listed as n up
// to 10359 and as n + 1 from 10360 on.  Found objects and the NSV writer
// carry listed numbers; the catalogue number is what the user sees and
// what the NSV file and the cross-index are searched by.  Edition 8 lists
// the catalogue numbers themselves.
constexpr long NSV_GAP_NUMBER = 10360;
long nsv_listed_number(long nsv);
long nsv_number_of_listed(long listed);

// The variable-star type file of a language letter, open "rb", or null.
std::FILE* open_var_type_file(int letter);

// The three letters of the constellation that holds the position (reversed
// RA, dec; radians) into out, without a NUL; "---" when the boundaries
// cannot be had or none holds it.
void constellation_abbrev(const double position[2], char out[3]);

// Removes trailing '0's and then one trailing '.', in place.
void strip_trailing_zeros(char* text);

// The caption of a zoom level (below -0.9: the chart's current level) with
// the field width it shows.
void format_zoom_level_text(const ChartInfo* chart, char* text, size_t size, double level);
// The field width alone of that caption ("180 degrees").
void format_field_width_text(const ChartInfo* chart, char* text, size_t size, double level);
