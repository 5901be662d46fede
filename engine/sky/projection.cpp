// The chart's projections: the four azimuthal laws, the plate carree and the
// linear Earth map, their inverses, the preparation of the projection block
// before a drawing, and the conversions between the sky frames.
//
// Sky positions carry the chart's reversed RA (2 pi - alpha).  With the
// centre at delta = 0, a point's direction in the tangent frame of the
// centre is X (to the right), Y (up) and Z (along the centre), Z being the
// cosine of its distance from the centre; each azimuthal law scales (X, Y)
// by a radial factor k of Z.
#include "engine/sky/projection.h"

#include <algorithm>
#include <cmath>

#include "engine/chart/chart.h"
#include "engine/sky/frames.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"

namespace {

// Beyond this many radians from the centre the azimuthal equidistant plane
// holds no more sky: its rim is the antipode.
constexpr double kEquidistantRim = angles::PI;

// The linear map stretches declination by this factor against right
// ascension, so that a half turn of declination fills 1.2 pi of scale.
constexpr double kLinearDecStretch = 1.2;

using Matrix = const double (*)[3];

Matrix frame_of(const ProjectionInfo* proj) { return reinterpret_cast<Matrix>(proj->frame_matrix); }

// The radial factor of a law for a point at cosine Z from the centre, with
// (X, Y) its tangent-plane direction; -1 goes to *result when the point lies
// behind the limb.
double radial_factor(int32_t type, double x, double y, double z, int* result) {
  switch (type) {
    case PROJECTION_ORTHOGRAPHIC:
      if (z < -0.02) *result = -1;
      return 1.0;
    case PROJECTION_GNOMONIC:
      if (z < -0.02) *result = -1;
      return z > 0.25 ? 1.0 / z : 4.0 / std::sqrt(1.0 - z * z);
    case PROJECTION_AZIMUTHAL_EQUIDISTANT: {
      double r = std::sqrt(x * x + y * y);
      return r == 0.0 ? 1.0 : std::atan2(r, z) / r;
    }
    default:  // stereographic
      if (z < -0.6) *result = -1;
      if (z >= -0.9) return 2.0 / (1.0 + z);
      // Nearer the antipode the factor grows as 1 / sqrt(1 - z^2) instead,
      // taking over from 2 / (1 + z) = 20 at z = -0.9.
      return 20.0 * std::sqrt((1.0 - 0.9 * 0.9) / (1.00001 - z * z));
  }
}

// The turn of the chart about its centre, then the offsets.
void place_on_chart(const ProjectionInfo* proj, double x, double y, double out[2]) {
  if (proj->rotation != 0.0) {
    double turned_x = proj->cos_rot * x + proj->sin_rot * y;
    y = proj->cos_rot * y - proj->sin_rot * x;
    x = turned_x;
  }
  out[0] = x + proj->offset_x;
  out[1] = y + proj->offset_y;
}

// The plate carree: RA and dec offsets from the centre, one radian to one
// unit of the plane.
int project_plate_carree(const ProjectionInfo* proj, double out[2], const double in[2]) {
  double pos[2] = {in[0], in[1]};
  if (proj->frame_matrix) {
    double flipped[2] = {-in[0], in[1]};
    ephix::rotate_ra_dec(flipped, frame_of(proj), 0, pos);
    pos[0] = -pos[0];
  }
  double delta = angles::wrap_near(pos[0] - proj->centre_ra, 0.0);
  if (proj->orientation < 0.0) delta = -delta;
  place_on_chart(proj, delta * proj->scale, (pos[1] - proj->centre_dec) * proj->scale, out);
  return 0;
}

// The pixel turned back into the plane of the projection: (u, v) in units of
// the plane, u already unmirrored.
void plane_of_pixel(const ProjectionInfo* proj, const double in[2], double* u, double* v) {
  double x = in[0] - proj->offset_x;
  double y = in[1] - proj->offset_y;
  if (proj->rotation != 0.0) {
    double back_x = proj->cos_rot * x - proj->sin_rot * y;
    y = proj->sin_rot * x + proj->cos_rot * y;
    x = back_x;
  }
  *u = x / proj->scale;
  *v = y / proj->scale;
  if (proj->orientation < 0.0) *u = -*u;
}

// A position of the frame of the projection's matrix back to the frame of
// the chart, wrapped near the RA under the centre pixel.
void leave_frame(const ProjectionInfo* proj, double pos[2]) {
  double flipped[2] = {-pos[0], pos[1]};
  ephix::rotate_ra_dec(flipped, frame_of(proj), 1, pos);
  pos[0] = angles::wrap_near(-pos[0], proj->pixel_centre_ra);
}

int unproject_plate_carree(const ProjectionInfo* proj, double out[2], double u, double v) {
  int result = 0;
  if (u > angles::PI || u < -angles::PI) {
    u = u > 0.0 ? angles::PI : -angles::PI;
    result = -1;
  }
  double dec = proj->centre_dec + v;
  if (dec > angles::HALF_PI || dec < -angles::HALF_PI) {
    dec = dec > 0.0 ? angles::HALF_PI : -angles::HALF_PI;
    result = -1;
  }
  out[0] = proj->centre_ra + u;
  out[1] = dec;
  return result;
}

}  // namespace

namespace {

// The azimuthal laws from the point's cos dec sin(delta), cos dec
// cos(delta) and sin dec.
int project_terms(const ProjectionInfo* proj, double out_xy[2], double cos_sin, double cos_cos, double sin_dec) {
  if (proj->orientation < 0.0) cos_sin = -cos_sin;

  double x = cos_sin;
  double y = sin_dec * proj->cos_dec0 - cos_cos * proj->sin_dec0;
  double z = sin_dec * proj->sin_dec0 + cos_cos * proj->cos_dec0;
  int result = 0;
  double k = radial_factor(proj->type, x, y, z, &result) * proj->scale;
  place_on_chart(proj, k * x, k * y, out_xy);
  return result;
}

}  // namespace

int project_point_from_terms(const ProjectionInfo* proj, double out_xy[2], double cos_dec, double sin_dec,
                             double sin_delta, double cos_delta) {
  return project_terms(proj, out_xy, cos_dec * sin_delta, cos_dec * cos_delta, sin_dec);
}

int plate_carree_map_edges(const ProjectionInfo* proj, double out[4]) {
  if (proj->type != PROJECTION_PLATE_CARREE || proj->linear_scale != 0.0 || proj->rotation != 0.0) return -1;
  double a[2], b[2];
  place_on_chart(proj, -angles::PI * proj->scale, (-angles::HALF_PI - proj->centre_dec) * proj->scale, a);
  place_on_chart(proj, angles::PI * proj->scale, (angles::HALF_PI - proj->centre_dec) * proj->scale, b);
  out[0] = std::min(a[0], b[0]);
  out[1] = std::min(a[1], b[1]);
  out[2] = std::max(a[0], b[0]);
  out[3] = std::max(a[1], b[1]);
  return 0;
}

int project_point(const ProjectionInfo* proj, double out_xy[2], const double in_radec[2]) {
  if (proj->linear_scale != 0.0) {
    out_xy[0] = in_radec[0] / proj->linear_scale + proj->centre_x;
    out_xy[1] = proj->centre_y + kLinearDecStretch * in_radec[1] / proj->linear_scale;
    return 0;
  }
  if (proj->type == PROJECTION_PLATE_CARREE) return project_plate_carree(proj, out_xy, in_radec);

  // cos dec sin(delta), cos dec cos(delta) and sin dec of the point.
  double cos_sin, cos_cos, sin_dec;
  if (proj->frame_matrix) {
    // The unit vector of the true position, turned into the chart's frame;
    // its components give the terms without going back to angles.
    Matrix m = frame_of(proj);
    double cos_dec = std::cos(in_radec[1]);
    double v[3] = {cos_dec * std::cos(in_radec[0]), -cos_dec * std::sin(in_radec[0]), std::sin(in_radec[1])};
    double w0 = m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2];
    double w1 = m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2];
    sin_dec = m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2];
    // w0 = cos dec' cos ra', w1 = -cos dec' sin ra' for the reversed ra'.
    double cos_ra0 = std::cos(proj->centre_ra), sin_ra0 = std::sin(proj->centre_ra);
    cos_sin = -w1 * cos_ra0 - w0 * sin_ra0;
    cos_cos = w0 * cos_ra0 - w1 * sin_ra0;
  } else {
    double delta = in_radec[0] - proj->centre_ra;
    double cos_dec = std::cos(in_radec[1]);
    sin_dec = std::sin(in_radec[1]);
    cos_sin = cos_dec * std::sin(delta);
    cos_cos = cos_dec * std::cos(delta);
  }
  return project_terms(proj, out_xy, cos_sin, cos_cos, sin_dec);
}

namespace {

// The direction (x, y, z) in the tangent frame of the centre of the plane
// point (u, v) of an azimuthal law: 0, or -1 when the point lies outside
// the projected disc and the direction is that of the nearest point of the
// rim.  Inlined into both callers: unproject_point is on the path of every
// pixel turned back into the sky.
[[gnu::always_inline]] inline int tangent_direction(const ProjectionInfo* proj, double u, double v, double out[3]) {
  int result = 0;
  double k = 1.0;
  bool far_side = false;  // more than 90 degrees from the centre
  if (proj->type != PROJECTION_ORTHOGRAPHIC) {
    double rho2 = u * u + v * v;
    switch (proj->type) {
      case PROJECTION_GNOMONIC: k = 1.0 / std::sqrt(1.0 + rho2); break;
      case PROJECTION_AZIMUTHAL_EQUIDISTANT: {
        double rho = std::sqrt(rho2);
        if (rho > kEquidistantRim) {
          // Outside the disc: the rim, which is the antipode.
          u *= kEquidistantRim / rho;
          v *= kEquidistantRim / rho;
          rho = kEquidistantRim;
          result = -1;
        }
        k = rho == 0.0 ? 1.0 : std::sin(rho) / rho;
        far_side = k < 2.0 / angles::PI;  // sin(rho) / rho at a quarter turn
        break;
      }
      default:  // stereographic
        k = 4.0 / (rho2 + 4.0);
        far_side = k < 0.5;
        break;
    }
  }
  double x = k * u, y = k * v;
  double z2 = 1.0 - x * x - y * y;
  if (z2 < 0.0) {
    // Outside the orthographic disc: the nearest point of its rim.
    double r = std::sqrt(x * x + y * y);
    x /= r;
    y /= r;
    z2 = 0.0;
    result = -1;
  }
  double z = std::sqrt(z2);
  if (far_side) z = -z;
  out[0] = x;
  out[1] = y;
  out[2] = z;
  return result;
}

}  // namespace

int unproject_point(const ProjectionInfo* proj, double out_radec[2], const double in_xy[2]) {
  if (proj->linear_scale != 0.0) {
    out_radec[0] = (in_xy[0] - proj->centre_x) * proj->linear_scale;
    out_radec[1] = (in_xy[1] - proj->centre_y) * proj->linear_scale * (1.0 / kLinearDecStretch);
    return 0;
  }
  double u = 0.0, v = 0.0;
  plane_of_pixel(proj, in_xy, &u, &v);
  int result = 0;
  double pos[2];
  if (proj->type == PROJECTION_PLATE_CARREE) {
    result = unproject_plate_carree(proj, pos, u, v);
  } else {
    double t[3];
    result = tangent_direction(proj, u, v, t);
    const double x = t[0], y = t[1], z = t[2];
    pos[1] = ephix::arc_sine(y * proj->cos_dec0 + z * proj->sin_dec0);
    double w = z * proj->cos_dec0 - y * proj->sin_dec0;
    pos[0] = (x == 0.0 && w == 0.0) ? proj->centre_ra : proj->centre_ra + std::atan2(x, w);
  }
  if (proj->frame_matrix) leave_frame(proj, pos);
  out_radec[0] = pos[0];
  out_radec[1] = pos[1];
  return result;
}

int unproject_to_vector(const ProjectionInfo* proj, double out[3], const double in_xy[2], double sin_ra0,
                        double cos_ra0) {
  if (proj->linear_scale != 0.0 || proj->type == PROJECTION_PLATE_CARREE || proj->frame_matrix) return -2;
  double u = 0.0, v = 0.0;
  plane_of_pixel(proj, in_xy, &u, &v);
  double t[3];
  const int result = tangent_direction(proj, u, v, t);
  const double x = t[0], y = t[1], z = t[2];
  // cos dec cos a and cos dec sin a of the offset a = ra - centre_ra, then
  // turned by the centre's RA.
  const double w = z * proj->cos_dec0 - y * proj->sin_dec0;
  out[0] = w * cos_ra0 - x * sin_ra0;
  out[1] = w * sin_ra0 + x * cos_ra0;
  out[2] = y * proj->cos_dec0 + z * proj->sin_dec0;
  return result;
}

namespace {

// The bounds of a turned plate carree, or of one in a frame: points all
// round the edge of the field, widened by the most an edge can bulge
// between two of them.
void plate_carree_edge_bounds(ProjectionInfo* proj) {
  constexpr int kEdgeSteps = 24;
  const double edge_x[2] = {proj->left, proj->right}, edge_y[2] = {proj->bottom, proj->top};
  double widest_step = 0.0;  // the largest angle between neighbouring points
  for (int side = 0; side < 4; ++side) {
    double previous[2] = {0.0, 0.0};
    for (int k = 0; k <= kEdgeSteps; ++k) {
      const double f = double(k) / kEdgeSteps;
      const double point[2] = {side < 2 ? edge_x[0] + f * (edge_x[1] - edge_x[0]) : edge_x[side - 2],
                               side < 2 ? edge_y[side] : edge_y[0] + f * (edge_y[1] - edge_y[0])};
      double pos[2];
      unproject_point(proj, pos, point);
      proj->ra_min = std::fmin(proj->ra_min, pos[0]);
      proj->ra_max = std::fmax(proj->ra_max, pos[0]);
      proj->dec_min = std::fmin(proj->dec_min, pos[1]);
      proj->dec_max = std::fmax(proj->dec_max, pos[1]);
      if (k > 0) {
        double step = 0.0;
        angles::get_separation(previous, pos, &step, nullptr);
        widest_step = std::fmax(widest_step, step);
      }
      previous[0] = pos[0];
      previous[1] = pos[1];
    }
  }
  // Between two points an edge may bulge past both, by about a quarter of
  // the square of the step in radians.
  const double bulge = std::fmin(widest_step * widest_step / 4.0, 0.05);
  proj->dec_min = std::fmax(proj->dec_min - bulge, -angles::HALF_PI);
  proj->dec_max = std::fmin(proj->dec_max + bulge, angles::HALF_PI);
  const double widest_cos = std::cos(std::fmax(std::fabs(proj->dec_min), std::fabs(proj->dec_max)));
  const double ra_bulge = widest_cos > 0.1 ? bulge / widest_cos : 10.0 * bulge;
  proj->ra_min -= ra_bulge;
  proj->ra_max += ra_bulge;
}

}  // namespace

int init_projection(ProjectionInfo* proj) {
  if (proj->linear_scale != 0.0) {
    proj->ra_min = -angles::PI;
    proj->dec_min = -angles::HALF_PI;
    proj->ra_max = angles::PI;
    proj->dec_max = angles::HALF_PI;
    return 0;
  }
  proj->cos_dec0 = std::cos(proj->centre_dec);
  proj->sin_dec0 = std::sin(proj->centre_dec);
  proj->cos_rot = std::cos(proj->rotation);
  proj->sin_rot = std::sin(proj->rotation);
  if (proj->orientation < 0.0) proj->sin_rot = -proj->sin_rot;

  // Offsets that bring the centre onto the centre pixel.
  const double* frame = proj->frame_matrix;
  proj->frame_matrix = nullptr;
  proj->offset_x = 0.0;
  proj->offset_y = 0.0;
  double centre[2] = {proj->centre_ra, proj->centre_dec};
  double pixel[2];
  project_point(proj, pixel, centre);
  proj->offset_x = proj->centre_x - pixel[0];
  proj->offset_y = proj->centre_y - pixel[1];
  proj->frame_matrix = frame;

  // The position under the centre pixel; in a frame it is wrapped into
  // 0..2 pi, and the other inverses of the block are wrapped near it.
  proj->pixel_centre_ra = angles::PI;
  double centre_pixel[2] = {proj->centre_x, proj->centre_y};
  double pos[2];
  unproject_point(proj, pos, centre_pixel);
  proj->pixel_centre_ra = pos[0];
  proj->pixel_centre_dec = pos[1];

  // Bounds: the corners, then the edge midpoints and the other corners.
  double low[2], high[2];
  double corner[2] = {proj->left, proj->bottom};
  unproject_point(proj, low, corner);
  corner[0] = proj->right;
  corner[1] = proj->top;
  unproject_point(proj, high, corner);
  proj->ra_min = std::fmin(low[0], high[0]);
  proj->ra_max = std::fmax(low[0], high[0]);
  proj->dec_min = std::fmin(low[1], high[1]);
  proj->dec_max = std::fmax(low[1], high[1]);
  if (proj->type == PROJECTION_PLATE_CARREE) {
    // Unturned and without a frame its edges are lines of RA and dec, and
    // two corners hold the field.  Turned (the zenith up) or in a frame the
    // extremes lie anywhere along the edges.
    if (proj->rotation == 0.0 && !proj->frame_matrix) return 0;
    plate_carree_edge_bounds(proj);
  } else {
    double mid_x = (proj->left + proj->right) / 2.0;
    double mid_y = (proj->bottom + proj->top) / 2.0;
    const double others[6][2] = {{mid_x, proj->bottom}, {proj->right, proj->bottom}, {proj->left, mid_y},
                                 {proj->right, mid_y},  {proj->left, proj->top},     {mid_x, proj->top}};
    for (const auto& point : others) {
      unproject_point(proj, pos, point);  // a rim point counts as well
      proj->ra_min = std::fmin(proj->ra_min, pos[0]);
      proj->ra_max = std::fmax(proj->ra_max, pos[0]);
      proj->dec_min = std::fmin(proj->dec_min, pos[1]);
      proj->dec_max = std::fmax(proj->dec_max, pos[1]);
    }
  }

  // A pole on the chart opens the field to the whole circle of RA.
  for (double pole_dec : {-angles::HALF_PI, angles::HALF_PI}) {
    double pole[2] = {0.0, pole_dec};
    if (project_point(proj, pixel, pole) != 0) continue;
    if (pixel[0] > proj->left && pixel[0] < proj->right && pixel[1] > proj->bottom && pixel[1] < proj->top) {
      if (pole_dec < 0.0) proj->dec_min = -angles::HALF_PI;
      else proj->dec_max = angles::HALF_PI;
      proj->ra_min = proj->centre_ra - angles::PI;
      proj->ra_max = proj->centre_ra + angles::PI;
    }
  }
  return 0;
}

HorizonFrame::HorizonFrame(const ChartInfo* chart) { horizon_matrix(chart->home_body, chart, chart->jd, m_); }

void HorizonFrame::convert(double out[2], const double in[2]) const {
  const double flipped[2] = {-in[0], in[1]};
  double pos[2];
  ephix::rotate_ra_dec(flipped, m_, 1, pos);
  out[0] = angles::wrap_near(-pos[0], angles::PI);
  out[1] = pos[1];
}

double HorizonFrame::altitude_sine(const double v[3]) const {
  // convert turns the vector of (-ra, dec), (v0, -v1, v2), by the
  // transpose: its third component is the sine of the altitude.
  return m_[0][2] * v[0] - m_[1][2] * v[1] + m_[2][2] * v[2];
}

int convert_frame(const ChartInfo* chart, double out[2], const double in[2], int frame) {
  double m[3][3];
  double pos[2];
  double flipped[2] = {-in[0], in[1]};
  switch (frame) {
    case FRAME_EQUATORIAL:
    case -FRAME_EQUATORIAL:
      pos[0] = in[0];
      pos[1] = in[1];
      break;
    case FRAME_HORIZON:
      HorizonFrame(chart).convert(out, in);
      return 0;
    case -FRAME_HORIZON:
      horizon_matrix(chart->home_body, chart, chart->jd, m);
      ephix::rotate_ra_dec(flipped, m, frame > 0 ? 1 : 0, pos);
      pos[0] = -pos[0];
      break;
    case FRAME_ECLIPTIC:
      ecliptic_matrix(m, epochs::epoch_to_jd(chart_epoch(chart)));
      ephix::rotate_ra_dec(flipped, m, 0, pos);
      break;
    case -FRAME_ECLIPTIC:
      ecliptic_matrix(m, epochs::epoch_to_jd(chart_epoch(chart)));
      ephix::rotate_ra_dec(in, m, 1, pos);
      pos[0] = -pos[0];
      break;
    case FRAME_GALACTIC: ephix::equatorial_to_galactic(flipped[0], flipped[1], &pos[1], &pos[0]); break;
    case -FRAME_GALACTIC:
      ephix::galactic_to_equatorial(in[1], in[0], &pos[0], &pos[1]);
      pos[0] = -pos[0];
      break;
    default: return -1;
  }
  out[0] = angles::wrap_near(pos[0], angles::PI);
  out[1] = pos[1];
  return 0;
}
