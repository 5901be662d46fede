/*
 * Splits a designation such as "R Leo" at the blank into letters and constellation abbreviation,
 * looks up both, and stores the two numbers only after both have passed their checks.
 */
#include "catalogues/stars/variable_designations.h"

#include <cstdio>
#include <cstring>

#include "engine/text/text_formats.h"
#include "ephix/ephix.h"

int parse_variable_designation(const char* text, int* constellation, int* number) {
  if (!text || std::strlen(text) >= 20) return -1;
  char letters[20], abbrev[20];
  if (std::sscanf(text, "%19s %19s", letters, abbrev) != 2) return -1;
  const long n = ephix::variable_star_number(letters);
  const int c = find_constellation_abbrev(abbrev);
  if (n < 1) return -2;
  if (c < 0 || std::strlen(abbrev) != 3) return -3;
  if (constellation) *constellation = c;
  if (number) *number = static_cast<int>(n);
  return 0;
}
