// The Tycho/Hipparcos star layer, drawn level by level from the brightest.
//
// The stars are kept at five levels of detail: levels 0-2 in
// "hipp\lg_tycho.lmp", one piece per GSC region (level 0 per small region,
// levels 1 and 2 per large region), levels 3 and 4 in "hipp\sm_tycho.lmp",
// one piece per tile of the 6-band and the 4-band sky tiling.  Each level
// holds every star of the catalogue down to its magnitude cut, so one level
// alone draws the field.  Positions are for J1991.25 (data editions 6 and 7)
// or J2000.0 (edition 8); each star is brought to the chart's date by its
// proper motion and, when it is near or moves far, by its space motion with
// the parallax seen from the chart's observer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "catalogues/stars/tycho_record.h"
#include "ephix/angles.h"
#include "ephix/epochs.h"

struct ChartInfo;
struct PackedRaDec;
struct ProjectionInfo;

// The observer's heliocentric position (equatorial J2000, AU) times one
// milliarcsecond in radians: a parallax in mas times it is the star's
// displacement in radians.  One chart is drawn at a time.
extern double TYCHO_PARALLAX_VECTOR[3];

// One milliarcsecond in radians.
constexpr double TYCHO_MAS = angles::RADIANS_PER_ARCSECOND / 1000.0;
// Epochs of the positions: J1991.25 before data edition 8, J2000.0 from it.
constexpr double TYCHO_OLD_EPOCH_JD = 2448349.0625;
constexpr double TYCHO_J2000_JD = epochs::J2000_JD;
// Radians per day per unit of stored proper motion (0.01 mas/yr).
constexpr double TYCHO_MOTION_PER_DAY = TYCHO_MAS / 100.0 / epochs::DAYS_PER_JULIAN_YEAR;

// Sets TYCHO_PARALLAX_VECTOR for the chart's observer and date.  0.
int compute_parallax_vector(ChartInfo* chart);

// Draws the stars of one level (0..4) in the box: 0 when every piece was
// drawn or the drawing was stopped; -1 when the piece list cannot be
// allocated or a piece is missing.
int draw_tycho_level(ChartInfo* chart, const PackedRaDec* lo, const PackedRaDec* hi, int level);

// Draws (lists, hit-tests) the stars of one piece of a level: a small GSC
// region (level 0), a large one (levels 1, 2) or a tile (levels 3, 4, 1-based
// tile number).  With a mask (GSC_MASK_BYTES bytes), bit (star number) of it
// is set for every star of the piece (byte number / 8, bit number mod 8;
// numbers beyond the mask are not marked), so that the GSC layer leaves
// those stars out.  0, or -1 when the piece cannot be loaded.
int draw_tycho_tile(ChartInfo* chart, int level, int number, uint8_t* mask);

// Draws, lists or hit-tests the star of the packed record at p, of which
// `size` bytes lie within its piece.  Returns the record's length, or 0 when
// the record runs past the piece (nothing is done then).
int draw_tycho_star(ChartInfo* chart, const uint8_t* p, size_t size);

// The offsets (RA, Dec) in radians that the proper motion gives with the
// factor f (radians per unit of stored motion for the time since the
// catalogue epoch).  The RA offset is for the chart's reversed RA, as an arc
// on the sky (not yet divided by cos dec).
void tycho_motion_offsets(double factor, const TychoStar& star, double out[2]);

// The star's place for the chart (its tycho_motion_factor and
// TYCHO_PARALLAX_VECTOR): out = (reversed RA, Dec) in radians.  Returns the
// magnitude (hundredths) as seen from there.
int tycho_star_position(const ChartInfo* chart, const TychoStar& star, double out[2]);

// The star's label by the chart's active label flags (the first that
// applies: Bayer letter, Flamsteed number, HR, HIP, SAO, HD, PPM or GSC star
// number, else the magnitude in hundredths within the magnitude-label
// limits), replaced by its common name from the chart's tycho_block when
// names are labelled; *colour_class is the element colour (8 names and
// Bayer letters, 9 Flamsteed numbers, 10 numbers) and *greek is set when
// the label is a Bayer letter in the chart fonts' Greek characters.  False
// when the star gets no label.  A caller that keeps the star's decoded
// record may keep in *designation (-1 until then) whether its name is a
// variable-star designation, which is then not read again.
bool tycho_star_label(const ChartInfo* chart, const TychoStar& star, int magnitude, char* text, size_t size,
                      int* colour_class, bool* greek, signed char* designation = nullptr);

// 1 when the outline of the piece with rect = {RA low, RA high, Dec low,
// Dec high} (1e-5 degree) meets the chart's pixel rectangle, else 0.
int tile_on_chart(const int32_t rect[4], const ProjectionInfo* projection);

// The star of GSC region `region` with this star number and, unless
// component is 0, this component (its component character - '0').  0 found;
// -1 not in the region; -2 the region's piece cannot be loaded.
int find_tycho_star(int region, int number, int component, TychoStar* out);

// The common-name block of the text of "comm_lab.nam" (lines of a
// 7-character number and the name, sorted by number), with the index of
// its lines by number built once: a MUST_FMALLOC block the caller frees
// with MEM_FREE, as the chart's tycho_block holds it.  Null when the memory
// cannot be had.
void* make_common_name_block(std::string_view text);

// The common name of a HIP star from a common-name block into out (cut to
// size - 1 characters).  True when the list has it: the first line whose
// number is not below the star's is the star's own line with a name.
bool find_common_name(const void* block, uint32_t hip, char* out, size_t size);
