// Comets: the current orbit record shared with the asteroid and satellite
// code, the comet layer, the comet search and the element-file import.  The
// comet checksum of the start-up mark file is the engine's
// (engine/services/moving_bodies.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/moving_bodies.h"
#include "ephix/orbits.h"

struct ChartInfo;

// The comet, asteroid or artificial satellite last loaded (OrbitElements,
// ephix/orbits.h).  For an artificial satellite the solar-system code keeps
// its element set in its first 80 bytes instead.
extern OrbitElements current_orbit;

// Mode 0 draws, 1 redraws in XOR, -1 frees the chart's comet record (0), 2
// and 3 write list lines.  -1 without a comet file.
int draw_comets(ChartInfo* chart, double jd, int mode);
// 0 found; nonzero when not found or without a place.
int find_comet(ChartInfo* chart, const char* designation, double jd, double* out);
// Count listed into "scratch.nam"; 0 or less: none.  mag_limit in tenths,
// 999 for the comet class's own limit.
int list_comets(ChartInfo* chart, int mag_limit, int comets_only);
// Every comet of the element file "comets.dat" (the file the search by name
// reads) into "scratch.nam" as list_comets writes it, placed at the chart's
// drawn date, whatever its brightness or distance from perihelion.  The
// count; 0 without the file or a comet in it.
int list_element_file_comets(ChartInfo* chart);
// Tail length (AU) of a comet of magnitude law H, n at r AU from the Sun;
// coma (may be null) receives the coma's diameter (AU).
double comet_tail_size(double H, double n, double r, double* coma);

// ---------------------------------------------------------------- the selection file

// "now_comt.dat" for the date (UT) and magnitude limit, open "rb" at its
// start: reused while its year range holds the date and its limit is the
// one the limit rounds to, else made anew from "asteroid\cometg.dat", the
// comets of the user's "comets.dat" that can reach the limit in the same
// year and the lines of "planets\probes.dat".  Null when no selection can
// be made.
std::FILE* open_now_comets(double jd, double limit);
// True for the bytes of a whole element file: a first line holding the
// count of records, then at least that many lines, each with its line end
// (the check of the working copy "comets.dat").
bool comet_file_is_whole(const std::string& bytes);

// The next line of an element file into line (size bytes) without its line
// end; the rest of a line longer than the buffer is skipped, not taken as a
// line of its own.  Its length, or -1 at the end of the file.
long read_element_line(std::FILE* file, char* line, size_t size);
// The lines of an element file from the stream's position on, each as
// read_element_line reads it: walked in place in the bytes of a held
// stream (platform::open_held_file; every redraw reads the whole selection
// file), read from the stream otherwise.
class ElementLines {
 public:
  explicit ElementLines(std::FILE* file);
  long next(char* line, size_t size);

 private:
  std::FILE* file_;
  std::shared_ptr<const std::string> bytes_;
  size_t at_ = 0;
};

// Deletes "now_comt.dat" when "comets.dat" (working folder) has changed
// since the checksum was last stored in COMET_CHECKSUM.
void check_comet_file_checksum();
// The checksum of a file from its current position to its end.
uint32_t comet_file_checksum(std::FILE* file);
// Whether a search key (blanks removed) names the element line's name
// (blanks removed): the whole name up to its end or its '(', the name after
// its prefix and '/' ("Halley" of "1P/Halley"), the number of a numbered
// periodic comet before its '/' ("1P"), or the text inside a pair of
// parentheses; case is ignored.
bool comet_name_matches(const char* name, const char* key);

// The comets drawn by the last drawing pass (DRAWN_COMET_BITS, held by the
// chart): a line of the selection file is marked, asked for and cleared.
// Room is made in steps of DRAWN_COMET_LINES lines, up to
// DRAWN_COMET_MAX_LINES; line -1 only makes the first room.
inline constexpr int DRAWN_COMET_LINES = 3200;
inline constexpr int DRAWN_COMET_MAX_LINES = 1 << 20;
void drawn_comet_mark(ChartInfo* chart, int line);
bool drawn_comet_marked(const ChartInfo* chart, int line);
void drawn_comet_clear(ChartInfo* chart);
// Merges the element records of a publication (source) into an element
// file (target, "comets.dat"): a record of an object the file has replaces
// its line, a new one is added; the counted lines are sorted by name and a
// log line is appended.  The file is rewritten whole through a temporary
// file.  0; -1 the target cannot be read, -2 the source cannot be opened, -3
// the new file cannot be written (the old one stays as it was),
// MERGE_NO_RECORD when the source holds no element record (the file is not
// touched).
int merge_orbital_elements(const char* target, const char* source);
// Magnitude of the body in the current orbit record at its current position.
double get_element_magnitude();

// ---------------------------------------------------------------- element import

// 1 when line starts an element record of a publication, which then is in
// line as an element line (without its line end); 0 otherwise.  The
// formats: an element line with its year one column to the right, the
// one-line asteroid elements (the older short layout and the MPCORB
// layout), the one-line comet elements, and an "Orbital elements:" block,
// whose further lines are read from fp.
int read_element_record(std::string& line, std::FILE* fp);
// Puts "P/" in front of a periodic comet's name written "... (nnnP)".
void mark_periodic_name(std::string& record);
// The index of the line among the first count lines that holds the same
// object as the record; -1 when none.
int find_element_line(const std::string& record, const std::vector<std::string>& lines, int count);
// The readable designation of a packed seven-character one ("(433)",
// "2007 TA418", "1995 O1"); empty when the text is none.
std::string unpack_designation(const char* packed);

// ---------------------------------------------------------------- element lines

// The masses of the bodies 0..14 an orbit can refer to, in solar masses.
inline constexpr int MASS_TABLE_SIZE = 15;
extern const double MASS_TABLE[MASS_TABLE_SIZE];
// gm of a central body (AU^3/day^2); the Sun's for a number outside the table.
double central_body_gm(int body);

// The length of an element line with its terminating zero.
inline constexpr int COMET_LINE_SIZE = 217;

// Visual magnitude of the body of an orbit at a position (r and the
// observer distance of the record).  99.0, no magnitude, for H = G = 0, for
// a body at zero distance from the Sun or the observer and for one the Sun
// does not light (a phase angle of 180 degrees, or the H,G law's phase
// function at or below zero).
double get_minor_body_magnitude(const OrbitElements* orbit, const BodyRecord* position);

// Fills an orbit record from an element line; jd (TD) chooses the record of
// a JPL Horizons table named after '@'.  0 (a '@' line whose table cannot be
// opened or read leaves the record clear).
int parse_comet_line(const char* line, OrbitElements* orbit, double jd);
// i, omega and Omega of B1950 elements turned into J2000 in place.
void b1950_to_j2000_elements(OrbitElements* orbit);

// One record of a Horizons osculating-element table: its JD, then EC, QR,
// IN, OM, W, Tp, N, MA, TA, A, AD, PR (angles in degrees).
inline constexpr int HORIZONS_VALUES = 13;
// The record of the table that holds jd (the first whose JD + step / 2 is
// beyond it, else the last) into elements.  The centre body number of the
// table, -1 when it names none (nothing more is read then).
int read_horizons_elements(double jd, double elements[HORIZONS_VALUES], std::FILE* fp);
// The line's "Range: " window (from column 150), the dates (start, end]
// it holds; a line without one (or an open end) holds every date.
struct CometLineRange {
  double start = -1e20;
  double end = 1e20;
  bool holds(double jd) const { return start < jd && jd <= end; }
};
CometLineRange comet_line_range(const char* line);
// 1 when the line's "Range: " window (from column 150) holds jd, or it has
// none; 0 otherwise.
int comet_line_in_range(const char* line, double jd);
