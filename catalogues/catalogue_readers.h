// Record readers of the star and galaxy catalogues that the object search
// shares with the information texts.  Positions are radians with the RA in
// the chart's reversed form unless a line says otherwise.
#pragma once

#include <cstddef>
#include <cstdint>

// The PPM star's place at the date from its 50-byte record.
void ppm_position_at_date(double out[2], const uint8_t* record, double jd);

// The Hipparcos record of HIP n and, when position is given, its J2000
// place.  0 or -1.
int read_hip_record(long hip, char* out, double* position);

// The HD record of n (46 bytes, 61 for the extension numbers above 272150)
// when out is given, and its place (equinox 1900 for HD records, 2000 for
// the extension).  0, or -1 when no record is found.
int read_hd_record(char* out, long n, double* position);

// The HD extension record of n (272151..359083 or 1000000..1088242), 62
// bytes with its NUL.  0; -1 a number outside both ranges or not found; -2
// the file missing.
int read_hde_record(long n, char* out);

// The GCVS record of the star (constellation 1..88, sequence number) and
// its B1950 place.  0 found; -1 a file missing; other values: not found.
int find_gcvs_star(char* out, int constellation, long number, double* position);

// The NSV record of n and its B1950 place.  0; -1 n outside 1..14811; -2
// not read.
int read_nsv_position(char* out, long n, double* position);

// The PGC record of n and its J2000 place.  0 or -1.
int read_pgc_record(long n, char* out, double* position);
