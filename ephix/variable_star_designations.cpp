// The letter scheme of variable-star designations within a constellation.
#include <cctype>
#include <cstdlib>

#include "ephix/ephix.h"

namespace ephix {

namespace {

// Place of a letter in the alphabet of double-letter names, which leaves
// out J: A = 0 .. Z = 24; -1 for J or anything else.
int pair_letter(char c) {
  if (c < 'A' || c > 'Z' || c == 'J') return -1;
  return c < 'J' ? c - 'A' : c - 'A' - 1;
}

}  // namespace

long variable_star_number(const char* letters) {
  if (!letters) return 0;
  char s[3] = {};
  size_t n = 0;
  while (letters[n] && n < 3) {
    s[n] = static_cast<char>(std::toupper(static_cast<unsigned char>(letters[n])));
    ++n;
  }
  // V followed by digits: V335 onwards continues the letter names.
  if (s[0] == 'V' && std::isdigit(static_cast<unsigned char>(letters[1]))) {
    for (const char* p = letters + 1; *p; ++p)
      if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
    char* end = nullptr;
    const long v = std::strtol(letters + 1, &end, 10);
    return v >= 335 && v < 100000 ? v : 0;
  }
  if (letters[n] != '\0') return 0;
  if (n == 1) return s[0] >= 'R' && s[0] <= 'Z' ? s[0] - 'R' + 1 : 0;
  if (n != 2) return 0;
  const int first = pair_letter(s[0]);
  const int second = pair_letter(s[1]);
  if (first < 0 || second < first) return 0;
  // RR .. ZZ: the second letter never comes before the first.
  const int r = pair_letter('R');
  if (first >= r) {
    long number = 9;
    for (int k = r; k < first; ++k) number += 25 - k;
    return number + (second - first) + 1;
  }
  // AA .. QZ follow ZZ (54).
  long number = 54;
  for (int k = 0; k < first; ++k) number += 25 - k;
  return number + (second - first) + 1;
}

}  // namespace ephix
