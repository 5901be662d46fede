// The catalogues' writers of information texts, reached by the engine's
// dispatcher (engine/text/remarks.h) through INFO_TEXT_SERVICES.
#pragma once

#include <cstddef>
#include <string_view>

struct ChartInfo;
struct FoundObject;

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
void show_tycho_extension_remarks(ChartInfo* chart);

// Prints the position carried by the proper motion (arcseconds a year) from
// the catalogue epoch to the date (years) and, with a parallax (arcseconds),
// the position seen from the observer; out = the last position printed
// (reversed RA, dec).
void position_at_date(double out[2], ChartInfo* chart, const double position[2], const double motion[2],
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

// The star catalogue sections (star_remarks.cpp).  Each writes its section
// once per information text (its bit of the chart's remarks_sections) and
// then the sections of the catalogues its record cross-identifies.
void show_ppm_remarks(ChartInfo* chart, long ppm);
void show_gsc_remarks(ChartInfo* chart, int region, long number);
void show_sao_remarks(ChartInfo* chart, long sao);
// The double-star sections of WDS record r (from 1) of the 2001 and the
// 1996 catalogue files.
void show_wds2001_remarks(long r);
void show_wds96_remarks(long r);
// The J2000 position (true RA, dec in degrees) precessed to the chart's
// epoch, then the proper motions pm1 (RA times cos dec) and pm2 (dec) and
// their total, in milliarcseconds a year.
void print_position_and_motion(ChartInfo* chart, const double position[2], double pm1, double pm2);
// The Hipparcos section of HIP n with its annexes.
void show_hipparcos_remarks(ChartInfo* chart, long hip);
// The line of HIP n in the annex of the flag ('G', 'O', 'V', 'X' double and
// multiple systems, '1', '2' variability) printed with its canned template.
// 0, or -1 for a flag outside "GOVX12".
int show_hipparcos_annex(long hip, char flag);

// The HD, Bright Star and variable-star sections (hd_variable_remarks.cpp).
// show_hd_remarks(chart, n) writes the HD section of n (numbers above 272150
// through show_hde_remarks); its callers test and set the HD bit.
// show_bsc_remarks(chart, hr), show_nsv_remarks(chart, listed NSV number)
// and show_gcvs_remarks(chart, constellation 1..88, sequence number) test
// and set their own bits.
void show_hd_remarks(ChartInfo* chart, long hd);
void show_bsc_remarks(ChartInfo* chart, long hr);
void show_nsv_remarks(ChartInfo* chart, long nsv);
void show_gcvs_remarks(ChartInfo* chart, int constellation, long number);

// The NGC 2000 section of NGC n (n <= 10000) or IC n - 10000: the NGC 2000
// record and its remark, the notes files, the observer notes, the SAC
// record and the sections the cross-catalogue index "ngc2000\ngc2cats.idx"
// names.  Its callers test and set the NGC 2000 bit.
void show_ngc2000_notes(ChartInfo* chart, long number);
// The observing notes of the named object ("NGC 1976") from the field-log
// file of the constellation that holds the position (reversed RA, dec).
void show_observer_notes(const double position[2], const char* name);
// Prints text in lines of at most 75 characters, broken at blanks.
void print_wrapped_line(const char* text);
// Prints outside text in pieces of at most width characters, each broken
// after the last blank that fits and cut at the width when none does; every
// piece ends with a line end.
void print_in_pieces(std::string_view text, size_t width);
// 1 when a field-log line starts the notes of another object, else 0.
int is_notes_heading(const char* line);

// The galaxy sections.  show_pgc_remarks tests and sets the PGC bit and
// hands the NGC, UGC, MCG and ESO-Uppsala numbers of the record on; the
// other three have no bit.  MCG zones are signed; the ESO galaxy is looked
// for near its B1950 RA in seconds of time.
void show_pgc_remarks(ChartInfo* chart, long pgc);
void show_ugc_remarks(ChartInfo* chart, long ugc);
void show_mcg_remarks(ChartInfo* chart, int zone, int field, int number);
void show_eso_remarks(ChartInfo* chart, long ra_seconds, int field, int number);

int read_rngc_record(long number, char letter, char* out, size_t size);

// The nebula and cluster sections, each once per information text (its
// bit, set before anything is read): the object of a deep-sky catalogue by
// object code (the position line first, for every code), the planetary
// nebula of the PK list by its name ("NGC 6543", "IC 418", "PK 064.7+05.0",
// "M 57"), and line k (from 1) of the nebula list with its members.
void show_deepsky_remarks(ChartInfo* chart, int object_class, long number);
void show_pk_remarks(ChartInfo* chart, const char* name);
void show_nebula_list_remarks(ChartInfo* chart, long k);

// The sections of objects that are not catalogue entries: the header of the
// found image's file (FITS cards or a camera header), the survey plates of
// a USNO-A star's field (aux[1]), the help text of marking 0-11 with the CCD
// of the chart's frame for 11, and a planet surface feature's description
// and notes.
void show_image_header(ChartInfo* chart);
void show_realsky_plate_remarks(ChartInfo* chart);
void show_marking_remarks(ChartInfo* chart);
void show_planet_feature_remarks(ChartInfo* chart, const FoundObject* found);

// The section of an HD-extension star.
void show_hde_remarks(ChartInfo* chart, long number);
// The remark lines of HR hr from the Bright Star remarks file at path.
void show_bsc_remarks_text(long hr, const char* path);
// The descriptions of the words of a variability type (the first `length`
// characters of type) from the type file of the user's language.
void print_var_type_text(const char* type, size_t length);
