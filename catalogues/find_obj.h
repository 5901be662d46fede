// The object search: an object found by its catalogue designation or by its
// name, with its J2000 position (the chart's reversed RA, radians).  With no
// output pair the chart centre receives the position, so a successful
// search centres the chart.
#pragma once

#include <cstdint>

#include "engine/layers.h"  // the catalogue codes used outside the search

struct CHART_INFO;

// 0 found; -1 not found (or a missing file, or a designation out of
// range); -2 an unknown code.  out is two doubles (RA, dec) or null for the
// chart centre.  chart may be null.
int find_object(CHART_INFO* chart, int32_t code, const char* text, double* out);

// Reads a variable-star designation ("R Leo", "V1234 Cyg", "alp Ori" ...):
// its constellation number 0..87 and its sequence number in the
// constellation's designation scheme.  0; -1 not two words, -2 the letters
// are not a variable-star designation, -3 unknown constellation.
int parse_variable_designation(const char* text, int* constellation, int* number);
