// The projection block of the chart record, the projection types and the
// frame codes; the projections themselves are in engine/sky/projection.h.
#pragma once

#include <cstdint>

struct ProjectionInfo {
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
