// Drawing the Sun, the Moon, the planets and their satellites: one body as
// a symbol or as a disc with its phase, the geometry of the phase and of
// Saturn's rings, occultations and shadows, and the pixel rows that discs
// drawn from surface maps reach the device by.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/drawing/pixel_rows.h"
#include "engine/services/moving_bodies.h"

struct ChartInfo;
struct OutputDevice;

// The phase and ring geometry of one disc (compute_phase_geometry):
//   0, 1  pixel offset from the disc centre to the limb point on the terminator
//   2     terminator ratio, -256 x cosine of the phase angle (-256 full, +256 new)
//   3, 4  Saturn: outer ring edge semi-major axis, pixels
//   5     Saturn: 256 x sine of the ring plane's tilt towards the observer
//   6, 7  Saturn: 16384 x cosine and sine of the Sun-observer angle in the ring plane
//   8     Saturn: 16384 x sine of the Sun's elevation above the ring plane
using PhaseGeometry = int32_t[9];

// Saturn's signed phase angle (radians) from the last compute_phase_geometry
// of Saturn; the ring outlines take the direction of the planet's shadow
// from it.
extern double saturn_signed_phase_angle;

// The outer edge of the A ring in Saturn radii.
inline constexpr double SATURN_RING_OUTER = 2.2441833333333334;

// ---------------------------------------------------------------- one body

// Draws one body of the table as a symbol or a disc (with phase, corona,
// rings and features) on the chart's device.
void draw_body(ChartInfo* chart, BodyRecord* table, int body);
// 1 when draw_body would draw the body: its disc reaches onto the chart
// (Saturn's with room for the rings), its position is known and it is not
// fainter than the planet class's limit.
int body_drawable(ChartInfo* chart, const BodyRecord* table, int body);
// The radius in pixels of the disc draw_body draws for the body: the
// Sun's and the Moon's small discs where they are too small to draw to
// scale, else the disc to scale (0 for a planet drawn as a mark).
int drawn_disc_radius(ChartInfo* chart, const BodyRecord* table, int body);
// The body's magnitude as last computed, in tenths truncated toward zero.
int planet_magnitude_tenths(ChartInfo* chart, int body);
void compute_phase_geometry(ChartInfo* chart, BodyRecord* table, int body, PhaseGeometry g);
// The rays of the corona of a hidden Sun (the same shape every time).
void draw_corona(OutputDevice* device, int x, int y, int r);
// The symbol text of a body (a glyph code of the chart font or a short
// designation) into text (room for 8 bytes).
void planet_symbol_text(const OutputDevice* device, int body, char text[8]);

// ---------------------------------------------------------------- rings, occultations, shadows

// 0 no overlap, 1 partial overlap, 2 the back body wholly hidden by the front one.
int occultation_state(const BodyRecord* table, int front, int back);
// Disc mode (radius >= 0, AU): 0 outside the penumbra, 1 in the penumbra
// only, 2 partly in the umbra, 3 wholly in it.  Point mode (radius < 0):
// brightness 64 outside the penumbra, 0 in the umbra, 47..62 across the
// penumbra.  point is heliocentric (AU); caster_radius in AU.
int shadow_test(const double point[3], const BodyRecord* caster, double caster_radius, double radius);
void draw_ring_outlines(OutputDevice* device, const BodyRecord* record, const PhaseGeometry g);

// The brightness profile of Saturn's rings, kept at the end of Saturn's map
// file: n profile bytes, then a trailer of three little-endian int32 of
// which the third is n.  Byte i covers the ring radius
// RING_PROFILE_INNER + i / (RING_PROFILE_SCALE n) Saturn radii; a larger
// byte is a darker ring.
struct RingProfile {
  int32_t trailer[3];  // trailer[2] = n
  uint8_t* levels;     // n bytes, in the same block
};
inline constexpr double RING_PROFILE_INNER = 1.2311589766666666;
inline constexpr double RING_PROFILE_SCALE = 0.9871430962336156;
inline constexpr int RING_PROFILE_TRAILER_BYTES = 12;
// The profile of Saturn's variant-0 map file in one block of the checked
// heap (free it with MEM_FREE), or null when the file cannot be opened or
// its profile length does not fit the file.
RingProfile* load_ring_profile();
// The rings drawn from their profile over the drawn globe, with the
// planet's shadow on them.  buffer holds 3 bytes a pixel of the device's
// width.
void draw_textured_rings(OutputDevice* device, const BodyRecord* record, const PhaseGeometry g, uint8_t* buffer,
                         const RingProfile* profile);

// ---------------------------------------------------------------- surface maps and features

// A surface map file "vsop\planetNN.qwe" (NN the body number; for variant
// v the 't' of "planet" becomes 't' + v), little-endian:
//   u16 N levels (1..PLANET_MAP_MAX_LEVELS), N pairs (u16 width, u16 height)
//   in order of increasing height, 768 palette bytes (red, green, blue,
//   0..63), then the levels' pixels, a palette index a byte, row by row
//   from north to south.
// Row r of a level of height h covers the latitudes whose sine lies between
// 1 - 2r/h and 1 - 2(r+1)/h; column c of width w covers the map longitude
// (east longitude + pi) from c 2 pi / (w - 1) to (c + 1) 2 pi / (w - 1).
inline constexpr int PLANET_MAP_MAX_LEVELS = 10;
inline constexpr int PLANET_MAP_MAX_WIDTH = 30000;
inline constexpr int PLANET_MAP_PALETTE_BYTES = 768;
// Bytes of rows read in one block.
inline constexpr int PLANET_MAP_BLOCK_BYTES = 30000;

// One level of a map file, loaded row block by row block on demand.
struct PlanetMap {
  uint8_t** rows;    // height + 1 row pointers (null until loaded); [height] repeats the last row
  uint8_t* palette;  // 768 bytes, 0..255 (the file's x 4, then contrast-stretched), after the rows table
  int32_t width;
  int32_t height;  // rounded down to even
  int32_t colour;  // 0: loaded rows are turned grey (the palette's green level)
  int32_t rows_per_block;
  int32_t swap_halves;  // each loaded row's halves exchanged (half a turn of longitude)
  long level_offset;    // file offset of the level's first pixel
  long file_size;
  std::FILE* file;  // open until the caller closes it
};

// open_planet_map: solar/planets/planet_services.h.
// The file name of the body's map variant 0..14 into name (24 bytes).
void planet_map_name(int body, int variant, char name[24]);
// Opens the map and chooses the first level at least `wanted` rows high
// (else the last).  0; -1 (map empty, no file) when the file cannot be
// opened or its header does not describe levels that fit the file.
int load_planet_map(PlanetMap* map, int body, int wanted, int colour);
// Loads the block of rows that holds row.  0; -1 when it cannot be read.
int load_map_rows(PlanetMap* map, int row);
// Frees the loaded blocks and the row table; the file stays open.
void free_planet_map(PlanetMap* map);
void swap_bytes(uint8_t* a, uint8_t* b, int n);
// out = a b (3 x 3, row-major); out may be a or b.
void mat3_mul(double out[3][3], const double a[3][3], const double b[3][3]);
// The matrix that carries a vector of the disc's screen frame (x along the
// row, y down the screen, z toward the viewer) into the sky frame of the
// body records, from the chart's view vectors.
void get_chart_rotation(const ChartInfo* chart, double out[3][3]);
// The sky place (reversed RA, dec) of a planetographic point (radians; the
// longitude counted west, as in feature files), the cosine of the Sun's
// zenith distance there, and as result the cosine toward the observer; the
// point faces the observer when that exceeds the sine of the body's
// angular radius.  O is the body's orientation.
double feature_to_sky(double radec[2], double* sun_cosine, const double O[3][3], double lat, double lon, int body);

// The disc of a body lit over its surface map (g null for the Sun).
void draw_body_texture(ChartInfo* chart, BodyRecord* table, int body, const int32_t* g);
// The surface features and grid of a drawn disc; in an identify pass their hit tests.
void draw_planet_features(ChartInfo* chart, BodyRecord* table, int body);
// The outline form of a disc: blanked, the dark and the lit limb halves and
// the terminator, and Saturn's ring outlines.
void draw_outline_disc(ChartInfo* chart, BodyRecord* table, int body, const PhaseGeometry g);

// ---------------------------------------------------------------- pixel rows

// draw_pixel_row, draw_grey_row and the dither: engine/drawing/pixel_rows.h.
