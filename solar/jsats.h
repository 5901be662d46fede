// Tabulated satellite files: one binary file per satellite ("%d.b%d" of its
// number and value width) holding its planet-centred position at equal
// steps, interpolated for a date.
#pragma once

// out = the satellite's position (AU, equatorial J2000, planet-centred) at
// the date jd from the file folder + "%d.b%d" (number, bits).  0 success;
// 1 bits neither 16 nor 32; 2 the file does not open or closing fails; 3
// seeking fails; 4 short read; 5 the date lies outside the table (the value
// of the nearest window is given); 6 interpolation error; 7 bad header; 8
// bits differ; 9 too many points; 10 another satellite's file; -1 no memory.
int jsat_positions(int number, double jd, int bits, double out[3], const char* folder);
