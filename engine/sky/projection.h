// The projection block of a chart: where the chart is centred, how large it
// is drawn, and the derived values that the forward and inverse projections
// use.  Sky positions are (RA, dec) in radians with the chart's reversed RA;
// projected pixels are doubles with y upward from the bottom edge.
#pragma once

#include <cstdint>

#include "engine/chart/projection_block.h"

struct ChartInfo;

// Sky position (ra, dec) to pixel (x, y).  0, or -1 when the point lies
// behind the projection's limb; the pixel is written in both cases.
int project_point(const ProjectionInfo* proj, double out_xy[2], const double in_radec[2]);
// The same for a projection that project_point takes through its azimuthal
// laws without a frame matrix (linear_scale 0, not the plate carree, no
// frame_matrix), from the point's cos(dec), sin(dec) and the sine and
// cosine of delta = ra - centre_ra: the pixel is the one project_point
// gives, to the bit.  A grid of points on a few rows and columns needs the
// trigonometry of each row and column once.
int project_point_from_terms(const ProjectionInfo* proj, double out_xy[2], double cos_dec, double sin_dec,
                             double sin_delta, double cos_delta);
// The plate carree's map on an unturned chart: the pixels (x, y up) of its
// edges, the poles' rows and the meridians half a turn from the centre, as
// {left, bottom, right, top}.  0, or -1 for another projection, a linear
// one or a turned chart (out untouched).
int plate_carree_map_edges(const ProjectionInfo* proj, double out[4]);
// Pixel (x, y) to sky position.  0, or -1 when the pixel lies outside the
// projected disc; the position is then the nearest point of the rim.
int unproject_point(const ProjectionInfo* proj, double out_radec[2], const double in_xy[2]);
// The sky under a pixel as unproject_point finds it, as the unit vector
// (cos dec cos ra, cos dec sin ra, sin dec) of the chart's (reversed) ra and
// dec, without going through the angles; sin_ra0 and cos_ra0 are those of
// the projection's centre_ra, which a caller of many pixels takes once.
// unproject_point's answer (0 or -1), or -2 for a projection it does not
// serve (the linear map, the plate carree, a frame matrix): unproject_point
// is the way there.  Within a few units of the last place of
// unproject_point's angles, not to the bit.
int unproject_to_vector(const ProjectionInfo* proj, double out[3], const double in_xy[2], double sin_ra0,
                        double cos_ra0);
// Derives the offsets, the trigonometric terms, the pixel centre and the
// bounds of the visible field from the block's inputs.  0.
int init_projection(ProjectionInfo* proj);
// Converts a position between the chart's equatorial frame and another
// frame (FRAME_ codes; negative = back to equatorial).  The longitude of
// the result is in 0..2 pi.  0, or -1 for an unknown frame (out untouched).
// out may be in.
int convert_frame(const ChartInfo* chart, double out[2], const double in[2], int frame);

// convert_frame(chart, out, in, FRAME_HORIZON) for many positions of one
// moment: the horizon frame (the body's orientation at the chart's date and
// the site) is built once, when the object is made.
class HorizonFrame {
 public:
  explicit HorizonFrame(const ChartInfo* chart);
  void convert(double out[2], const double in[2]) const;
  // The sine of the altitude of a direction given as the unit vector of
  // its (reversed) ra and dec (see unproject_to_vector): the altitude that
  // convert gives, but for the last few units of its place.
  double altitude_sine(const double v[3]) const;

 private:
  double m_[3][3];
};
