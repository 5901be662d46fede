// Places on the Earth: the observatory codes of "text\stations.txt" (the
// Minor Planet Center's list layout: a three-character code, the east
// longitude in degrees from column 3, rho cos phi' from column 13 and rho
// sin phi' from column 21, the name from column 30).
#pragma once

#include <cstddef>

// The line of the station with that three-character code ("500", "C51";
// matched as characters, so letter codes are found as well) into line (at
// least 100 bytes; cut to size - 1).  0 found; -1 a code that is not three
// characters or the list missing; -2 the code is not listed.
int find_observatory_line(const char* code, char* line, size_t size);
// The same for a numeric code 0..999 (written with three digits).
int find_observatory_line(int code, char* line, size_t size = 100);
