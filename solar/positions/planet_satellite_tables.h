// Tabulated satellite files: one binary file per satellite ("%d.b%d" of its
// number and value width) holding its planet-centred position at equal
// steps, interpolated for a date.
//
// The file: a 128-byte text header of blank-separated numbers (header size
// 128, satellite number, date of record 0, step in days, record count N,
// number n of interpolation points, scale, bits per value, one spare
// number), then the records 0..N, each three signed little-endian integers
// of the given width (x, y, z of the date first + k step; a coordinate is
// the integer times the scale).
#pragma once

// The most points the interpolation takes.
inline constexpr int JSAT_MAX_POINTS = 16;
// The size of the text header.
inline constexpr int JSAT_HEADER_BYTES = 128;

// out = the satellite's position (AU, equatorial J2000, planet-centred) at
// the date jd (the table's time scale; the body positions pass dynamical
// time) from the file folder + "%d.b%d" (number, bits).  0 success; 1 bits
// neither 16 nor 32; 2 the file does not open or closing fails; 3 seeking
// fails; 4 short read (the header, the records, or a file shorter than its
// record count says); 5 the date lies outside the table (the value of the
// nearest window is given); 6 the interpolation cannot be made (an odd
// number of points, a date that is not a number, or a result that is not
// finite); 7 bad header (its size is not 128, fewer than eight numbers
// convert, a step that is not above 0, a date or scale that is not finite,
// fewer than n - 1 records); 8 bits differ; 9 the number of points is not
// between 2 and 16; 10 another satellite's file; -1 no memory.  out is
// written only on 0 and 5 (and may be partly written on 6).
int jsat_positions(int number, double jd, int bits, double out[3], const char* folder);

// The Lagrange polynomial through n points (n even, 2..16) at abscissae
// -(n/2 - 1) .. n/2, evaluated at x.  values points at the value of
// abscissa 0; the value of abscissa k lies k x stride doubles further (k
// may be negative).  An integer x among the abscissae gives its value
// exactly.  *error (may be null) is 0, or 1 for a bad n or an x that is not
// finite (values[0] is returned then).  The denominators of the last n and
// the weights of the last x are kept for the next call (one state for the
// whole program).
double lagrange_interpolate(double x, const double* values, int n, int stride, int* error);
