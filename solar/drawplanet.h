// Drawing the Sun, the Moon, the planets and their satellites: one body as
// a symbol or as a disc with its phase, the geometry of the phase and of
// Saturn's rings, occultations and shadows, and the pixel rows that discs
// drawn from surface maps reach the device by.
#pragma once

#include <cstdint>

#include "engine/bodies.h"

struct CHART_INFO;
struct OUTPUT_DEVICE;

// The phase and ring geometry of one disc (compute_phase_geometry):
//   0, 1  pixel offset from the disc centre to the limb point on the terminator
//   2     terminator ratio, -256 x cosine of the phase angle (-256 full, +256 new)
//   3, 4  Saturn: outer ring edge semi-major axis, pixels
//   5     Saturn: 256 x sine of the ring plane's tilt towards the observer
//   6, 7  Saturn: 16384 x cosine and sine of the Sun-observer angle in the ring plane
//   8     Saturn: 16384 x sine of the Sun's elevation above the ring plane
using PHASE_GEOMETRY = int32_t[9];

// Saturn's signed phase angle (radians) from the last compute_phase_geometry
// of Saturn; the ring outlines take the direction of the planet's shadow
// from it.
extern double saturn_signed_phase_angle;

// Saturn's ring pole (fixed), radians.
inline constexpr double SATURN_POLE_RA = 0.7194273007593556;
inline constexpr double SATURN_POLE_DEC = 1.4562421125791467;
// The outer edge of the A ring in Saturn radii.
inline constexpr double SATURN_RING_OUTER = 2.2441833333333334;

// ---------------------------------------------------------------- one body

// Draws one body of the table as a symbol or a disc (with phase, corona,
// rings and features) on the chart's device.
void draw_body(CHART_INFO* chart, BODY_RECORD* table, int body);
// 1 when draw_body would draw the body: its disc reaches onto the chart
// (Saturn's with room for the rings), its position is known and it is not
// fainter than the planet class's limit.
int body_drawable(CHART_INFO* chart, const BODY_RECORD* table, int body);
// The body's magnitude as last computed, in tenths truncated toward zero.
int planet_magnitude_tenths(CHART_INFO* chart, int body);
void compute_phase_geometry(CHART_INFO* chart, BODY_RECORD* table, int body, PHASE_GEOMETRY g);
// The rays of the corona of a hidden Sun (the same shape every time).
void draw_corona(OUTPUT_DEVICE* device, int x, int y, int r);
// The symbol text of a body (a glyph code of the chart font or a short
// designation) into text (room for 8 bytes).
void planet_symbol_text(const OUTPUT_DEVICE* device, int body, char text[8]);

// ---------------------------------------------------------------- rings, occultations, shadows

// 0 no overlap, 1 partial overlap, 2 the back body wholly hidden by the front one.
int occultation_state(const BODY_RECORD* table, int front, int back);
// Disc mode (radius >= 0, AU): 0 outside the penumbra, 1 in the penumbra
// only, 2 partly in the umbra, 3 wholly in it.  Point mode (radius < 0):
// brightness 64 outside the penumbra, 0 in the umbra, 47..62 across the
// penumbra.  point is heliocentric (AU); caster_radius in AU.
int shadow_test(const double point[3], const BODY_RECORD* caster, double caster_radius, double radius);
// The signed sine of the angle between the line of sight and Saturn's ring plane.
double ring_tilt_sine(const BODY_RECORD* record);
void draw_ring_outlines(OUTPUT_DEVICE* device, const BODY_RECORD* record, const PHASE_GEOMETRY g);

// ---------------------------------------------------------------- surface maps and features

// The disc of a body lit over its surface map (g null for the Sun).
void draw_body_texture(CHART_INFO* chart, BODY_RECORD* table, int body, const int32_t* g);
// The surface features and grid of a drawn disc; in an identify pass their hit tests.
void draw_planet_features(CHART_INFO* chart, BODY_RECORD* table, int body);
// The outline form of a disc: blanked, the dark and the lit limb halves and
// the terminator, and Saturn's ring outlines.
void draw_outline_disc(CHART_INFO* chart, BODY_RECORD* table, int body, const PHASE_GEOMETRY g);

// ---------------------------------------------------------------- pixel rows

// draw_pixel_row: solar/planets.h.
// n grey pixels (0 black .. 255 white).
void draw_grey_row(OUTPUT_DEVICE* device, int x, int y, int n, const uint8_t* grey);
// The threshold of the 256 x 256 ordered dither at (x, y), 0..65535.
int bayer_threshold(int x, int y);
// A colour row pixel by pixel, each channel's error carried to the next pixel.
void diffuse_pixel_row(OUTPUT_DEVICE* device, int x, int y, int n, const uint8_t* rgb);
// The 8 x 8 ordered dither matrix (entries 0..63).
extern const uint8_t BAYER_MATRIX_8[8][8];
