// The projection block of a chart: where the chart is centred, how large it
// is drawn, and the derived values that the forward and inverse projections
// use.  Sky positions are (RA, dec) in radians with the chart's reversed RA;
// projected pixels are doubles with y upward from the bottom edge.
#pragma once

#include <cstdint>

struct PROJECTION_INFO {
  double centre_ra;   // RA of the chart centre
  double centre_dec;  // dec of the chart centre
  double centre_x;    // pixel at which the centre is drawn: width / 2
  double centre_y;    // height / 2
  double left;        // low corner of the pixel rectangle: 0, 0
  double bottom;
  double right;       // high corner: the chart's pixel width and height
  double top;
  double ra_min;      // bounds of the visible field
  double dec_min;
  double ra_max;
  double dec_max;
  double scale;         // pixels per unit of the projection plane; negative when turned by 180 degrees
  double orientation;   // its sign mirrors the RA direction
  double linear_scale;  // radians per pixel of the linear projection; 0 = not linear
  int32_t type;         // 2 orthographic, 3 gnomonic, 4 stereographic, 5 azimuthal equidistant (1 and 6 stored only)
  double rotation;      // turn of the chart about its centre
  const double* frame_matrix;  // 3 x 3 rotation applied before projecting, row by row, or null
  double offset_x;      // translation added last
  double offset_y;
  double cos_dec0;
  double sin_dec0;
  double cos_rot;
  double sin_rot;
  double pixel_centre_ra;   // sky position under (centre_x, centre_y)
  double pixel_centre_dec;
};

constexpr int32_t PROJECTION_STEREOGRAPHIC = 4;
