// Places on the Earth and the atlas pages of the legend.
//
// The place look-ups turn what a user types as an observing site into a
// latitude and a longitude (degrees, the longitude counted positive to the
// west): a US city with its state, a US ZIP code, an observatory code of
// the station list or a place name of the Earth map's place files,
// optionally followed by its country.  The files:
// - "geo/states.nam": columns 0-1 the state's two-letter abbreviation, a
//   start offset from column 2 and an end offset from column 10 (the state's
//   block of "geo/zips2.txt"), the full state name from column 58; lines
//   whose first byte is 5 are skipped.
// - "geo/zips2.txt": the five-digit ZIP code, ',' at column 5, the city name
//   from column 7 followed by ',' and two numbers "%lf,%lf" (longitude west
//   positive, latitude).
// - "country.nam": the number of country lines, then per country its code
//   from column 0, "%lf %lf" from column 3 (longitude east positive,
//   latitude) and its name from column 17.
// - "text/stations.txt": the observatory codes in the Minor Planet Center's
//   layout: a three-character code, the east longitude in degrees from
//   column 3, rho cos phi' from column 13 and rho sin phi' from column 21,
//   the name from column 30; a line counts only with '.' at columns 7 and 14.
// - "geo/geonames.dat" and the language's corrections file: the place lines
//   of the Earth map (catalogues/earth/earth_map.h).
#pragma once

#include <cstddef>

// The line of the station with that three-character code ("500", "C51";
// matched as characters, so letter codes are found as well) into line (at
// least 100 bytes; cut to size - 1).  0 found; -1 a code that is not three
// characters or the list missing; -2 the code is not listed.
int find_observatory_line(const char* code, char* line, size_t size);
// The same for a numeric code 0..999 (written with three digits).
int find_observatory_line(int code, char* line, size_t size = 100);

// A city, a blank and a state (its two letters or its full name): the
// number of ZIP lines of that city in the state (0 = none) and the means of
// their two numbers (first -> lon, second -> lat).
int lookup_city_state(const char* text, double* lat, double* lon);
// Exactly five digits: 1 found, 0 not found, -1 bad input, -2 the ZIP list
// missing.  The file's two numbers as they stand (first -> lon).
int lookup_zip_code(const char* text, double* lat, double* lon);
// Exactly three code characters: 1 found (geodetic latitude from the
// parallax constants, longitude west positive), 0 not found, -1 bad input.
int lookup_observatory_code(const char* text, double* lat, double* lon);
// A place name, optionally followed by its country, or a country alone:
// 1 found, 0 not found, -1 "country.nam" missing.
int lookup_place_name(const char* text, double* lat, double* lon);
// The four look-ups in turn (ZIP code, observatory code, place name, city
// and state): 1 when one of them found the place, else -1.  The fourth
// argument is not used.  The engine reaches it through the catalogue
// services' find_place_by_name.
int lookup_site_by_name(const char* text, double* latitude, double* longitude, int unused);

// The chart of the three-volume 516-chart atlas at a true RA (hours 0..24)
// and declination (degrees).
int atlas_page_516(double hours, double dec);
// The charts of the 26-chart and the 473-chart atlas into pages[0], [1]; 0.
int atlas_pages_26_473(double hours, double dec, int* pages);
// The Moon-atlas chart of a selenographic place (radians): 1..76 for a
// chart of the near side, 256 + k for limb chart k, -1 for none; its text
// ("Plenk 44   ") into text (size bytes), empty with none.
int moon_atlas_chart(double lon, double lat, char* text, size_t size);
