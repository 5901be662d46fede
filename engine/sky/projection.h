// The projection block of a chart: where the chart is centred, how large it
// is drawn, and the derived values that the forward and inverse projections
// use.  Sky positions are (RA, dec) in radians with the chart's reversed RA;
// projected pixels are doubles with y upward from the bottom edge.
#pragma once

#include <cstdint>

struct CHART_INFO;

struct PROJECTION_INFO {
  double centre_ra;   // RA of the chart centre
  double centre_dec;  // dec of the chart centre
  double centre_x;    // pixel at which the centre is drawn: width / 2
  double centre_y;    // height / 2
  double left;        // low corner of the pixel rectangle: 0, 0
  double bottom;
  double right;  // high corner: the chart's pixel width and height
  double top;
  double ra_min;  // bounds of the visible field
  double dec_min;
  double ra_max;
  double dec_max;
  double scale;         // pixels per unit of the projection plane; negative when turned by 180 degrees
  double orientation;   // its sign mirrors the RA direction
  double linear_scale;  // radians per pixel of the linear projection; 0 = not linear
  int32_t type;         // 2 orthographic, 3 gnomonic, 4 stereographic, 5 azimuthal equidistant (1 and 6 stored only)
  double rotation;      // turn of the chart about its centre
  const double* frame_matrix;  // 3 x 3 rotation applied before projecting, row by row, or null
  double offset_x;             // translation added last
  double offset_y;
  double cos_dec0;
  double sin_dec0;
  double cos_rot;
  double sin_rot;
  double pixel_centre_ra;  // sky position under (centre_x, centre_y)
  double pixel_centre_dec;
};

// Projection types.  Type 1 is drawn as a plate carree about the centre;
// 0, 6 and any other value without a law of its own as the stereographic
// projection.
constexpr int32_t PROJECTION_PLATE_CARREE = 1;
constexpr int32_t PROJECTION_ORTHOGRAPHIC = 2;
constexpr int32_t PROJECTION_GNOMONIC = 3;
constexpr int32_t PROJECTION_STEREOGRAPHIC = 4;
constexpr int32_t PROJECTION_AZIMUTHAL_EQUIDISTANT = 5;

// Frames of convert_frame: a positive code converts from the chart's
// equatorial frame (reversed RA) into that frame, the negated code back.
// Ecliptic and galactic longitudes are the true ones.
constexpr int FRAME_EQUATORIAL = 1;
constexpr int FRAME_HORIZON = 2;   // (azimuth from the north through the east, altitude)
constexpr int FRAME_ECLIPTIC = 3;  // (longitude, latitude) of the chart's equinox
constexpr int FRAME_GALACTIC = 4;  // (l, b)

// Sky position (ra, dec) to pixel (x, y).  0, or -1 when the point lies
// behind the projection's limb; the pixel is written in both cases.
int project_point(const PROJECTION_INFO* proj, double out_xy[2], const double in_radec[2]);
// The same for a projection that project_point takes through its azimuthal
// laws without a frame matrix (linear_scale 0, not the plate carree, no
// frame_matrix), from the point's cos(dec), sin(dec) and the sine and
// cosine of delta = ra - centre_ra: the pixel is the one project_point
// gives, to the bit.  A grid of points on a few rows and columns needs the
// trigonometry of each row and column once.
int project_point_from_terms(const PROJECTION_INFO* proj, double out_xy[2], double cos_dec, double sin_dec,
                             double sin_delta, double cos_delta);
// The plate carree's map on an unturned chart: the pixels (x, y up) of its
// edges, the poles' rows and the meridians half a turn from the centre, as
// {left, bottom, right, top}.  0, or -1 for another projection, a linear
// one or a turned chart (out untouched).
int plate_carree_map_edges(const PROJECTION_INFO* proj, double out[4]);
// Pixel (x, y) to sky position.  0, or -1 when the pixel lies outside the
// projected disc; the position is then the nearest point of the rim.
int unproject_point(const PROJECTION_INFO* proj, double out_radec[2], const double in_xy[2]);
// Derives the offsets, the trigonometric terms, the pixel centre and the
// bounds of the visible field from the block's inputs.  0.
int init_projection(PROJECTION_INFO* proj);
// Converts a position between the chart's equatorial frame and another
// frame (FRAME_ codes; negative = back to equatorial).  The longitude of
// the result is in 0..2 pi.  0, or -1 for an unknown frame (out untouched).
// out may be in.
int convert_frame(const CHART_INFO* chart, double out[2], const double in[2], int frame);
