// The object search: an object found by its catalogue designation or by its
// name, with its J2000 position (the chart's reversed RA, radians).  With no
// output pair the chart centre receives the position, so a successful
// search centres the chart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "engine/chart/layer_tables.h"  // the catalogue codes used outside the search

struct ChartInfo;

// 0 found; -1 not found (or a missing file, or a designation out of
// range); -2 an unknown code.  The variable-star code adds -1 (not two
// words), -2 (letters not a designation), -3 (unknown constellation) and
// -4 (not listed).  out is two doubles (RA, dec) or null for the chart
// centre.  chart may be null.
int find_object(ChartInfo* chart, int32_t code, const char* text, double* out);

// Free text: a common name, a solar-system body, a catalogue prefix and
// number, a star name, a variable star, a comet or asteroid, a satellite, a
// double star or a packed position.  0 found, else the last failure (-2
// when nothing was tried), or FIND_SATELLITE_CANNOT_BE_PLACED for a
// satellite of the element file whose elements give no place now and
// FIND_SATELLITE_DECAYED for one that has decayed
// (engine/chart/handle_interface.h).
int find_object_by_name(ChartInfo* chart, const char* text, double* out);

// "ADS 1234" or a discoverer code and a number ("STF 1234", "KRU 60").  0
// found; -1 not found or the file missing.
int find_double_star(const char* text, double* out);

// An open-cluster alias: a name and a number (0 = any).  0 or -1.
int find_cluster_alias(const char* text, double* out);

// The HIP number of a Hipparcos variable-star name; 0 when not listed, -1
// when a file is missing.
long find_hipparcos_variable_name(const char* text);

// The PGC number of a designation of cross-index kind 0..5 (0 MCG, 2 CGCG,
// 3 Markarian, 4 Hickson ...), or -1.
long pgc_number_from_designation(int kind, const char* text);

// "hhmmss+ddmmss" with optional fractions: 0, or -1 (out untouched).
int parse_packed_position(const char* text, double* out);

// An asteroid number or record index from "(N)", a number, a provisional
// designation or a name; 0 when unknown.
long parse_asteroid_id(ChartInfo* chart, const char* text);

// An asteroid data file, or null.
std::FILE* open_asteroid_file(ChartInfo* chart, const char* name);

// Copies in without its blanks into out (at most size - 1 characters).
void remove_blanks(char* out, size_t size, const char* in);
