// The catalogues' writers of information texts, reached by the engine's
// dispatcher (engine/remarks.h) through INFO_TEXT_SERVICES.
#pragma once

#include <cstddef>

struct CHART_INFO;
struct FOUND_OBJECT;

// Puts the catalogue writers, the template formatter and the constellation
// boundaries into the engine's information-text services, leaving the
// solar-system slots as they are.  Calling it again changes nothing.
void register_catalogue_remarks();

// The Tycho/Hipparcos section of the found star from what its record holds:
// name and designation, magnitudes and spectral type, the position carried
// to the chart's time by the proper motion with its errors (grown from the
// epochs of the RA and dec observations), its place of date and apparent
// place, parallax and colour, the ACT motions ("act.dat" of the working
// folder; the found object is moved to their place at the chart's time), and
// links that set the time and centre the chart on it.  Data before edition 7
// keep the extension values in "hipp\tyc_ext.dat"; a Hipparcos star without
// them gets only its name, its Hipparcos section saying the rest.
void show_tycho_extension_remarks(CHART_INFO* chart);

// Prints the position carried by the proper motion (arcseconds a year) from
// the catalogue epoch to the date (years) and, with a parallax (arcseconds),
// the position seen from the observer; out = the last position printed
// (reversed RA, dec).
void position_at_date(double out[2], CHART_INFO* chart, const double position[2], const double motion[2],
                      const double errors[2], const double motion_errors[2], double epoch, double date,
                      double parallax);

// Distance, luminosity and absolute magnitude from a parallax (arcseconds)
// and a magnitude, with their errors.
void print_parallax_quantities(double parallax, double parallax_error, double magnitude, double magnitude_error);

// B - V from BT - VT, or 99.0 outside -0.2 .. 1.8.
double tycho_bv_from_bt_vt(double x);

// The errors of a position at dt years from its epoch: sqrt(s^2 + dt^2 sm^2)
// for RA and dec; without motion errors the position errors themselves.
void position_errors_at_date(double out[2], const double errors[2], const double motion_errors[2], double dt);

// The star catalogue sections (remarks_stars.cpp).  Each writes its section
// once per information text (its bit of the chart's remarks_sections) and
// then the sections of the catalogues its record cross-identifies.
void show_ppm_remarks(CHART_INFO* chart, long ppm);
void show_gsc_remarks(CHART_INFO* chart, int region, long number);
void show_sao_remarks(CHART_INFO* chart, long sao);
// The double-star sections of WDS record r (from 1) of the 2001 and the
// 1996 catalogue files.
void show_wds2001_remarks(long r);
void show_wds96_remarks(long r);
// The J2000 position (true RA, dec in degrees) precessed to the chart's
// epoch, then the proper motions pm1 (RA times cos dec) and pm2 (dec) and
// their total, in milliarcseconds a year.
void print_position_and_motion(CHART_INFO* chart, const double position[2], double pm1, double pm2);
// The Hipparcos section of HIP n with its annexes.
void show_hipparcos_remarks(CHART_INFO* chart, long hip);
// The line of HIP n in the annex of the flag ('G', 'O', 'V', 'X' double and
// multiple systems, '1', '2' variability) printed with its canned template.
// 0, or -1 for a flag outside "GOVX12".
int show_hipparcos_annex(long hip, char flag);

// The HD, Bright Star and variable-star sections (remarks_hd_variables.cpp).
// show_hd_remarks(chart, n) writes the HD section of n (numbers above 272150
// through show_hde_remarks); its callers test and set the HD bit.
// show_bsc_remarks(chart, hr), show_nsv_remarks(chart, listed NSV number)
// and show_gcvs_remarks(chart, constellation 1..88, sequence number) test
// and set their own bits.
void show_hd_remarks(CHART_INFO* chart, long hd);
void show_bsc_remarks(CHART_INFO* chart, long hr);
void show_nsv_remarks(CHART_INFO* chart, long nsv);
void show_gcvs_remarks(CHART_INFO* chart, int constellation, long number);

// The writers that the data set does not hold yet: each writes nothing.
void show_ngc2000_notes(CHART_INFO* chart, long number);
void show_pgc_remarks(CHART_INFO* chart, long pgc);
int read_rngc_record(long number, char letter, char* out, size_t size);
void show_planetary_nebula_remarks(CHART_INFO* chart, const char* name);
void show_nebula_list_remarks(CHART_INFO* chart, long number);
void show_deepsky_remarks(CHART_INFO* chart, int object_class, long number);
void show_marking_remarks(CHART_INFO* chart);
void show_image_header(CHART_INFO* chart);
void show_plate_remarks(CHART_INFO* chart);
void show_surface_feature_remarks(CHART_INFO* chart, const FOUND_OBJECT* found);

// The section of an HD-extension star.
void show_hde_remarks(CHART_INFO* chart, long number);
// The remark lines of HR hr from the Bright Star remarks file at path.
void show_bsc_remarks_text(long hr, const char* path);
// The descriptions of the words of a variability type (the first `length`
// characters of type) from the type file of the user's language.
void print_var_type_text(const char* type, size_t length);
