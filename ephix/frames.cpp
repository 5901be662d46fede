// Precession, the galactic frame, rotations of sky positions, horizon
// coordinates and refraction.
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"

#include <erfa.h>

#include <cmath>
#include <cstring>

namespace ephix {
namespace {

// Longitude-like and latitude-like angles of a vector.
void vector_to_angles(const double v[3], double* lon, double* lat) {
  double r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  *lon = (v[0] == 0.0 && v[1] == 0.0) ? 0.0 : angles::wrap_two_pi(std::atan2(v[1], v[0]));
  *lat = (r == 0.0) ? 0.0 : arc_sine(v[2] / r);
}

// The mean place of date (true RA) of a J2000 (reversed RA, dec), for a JD.
void place_of_date(const double pos[2], double jd, double* ra, double* dec) {
  double m[3][3], v[3];
  precession_matrix(2000.0, epochs::jd_to_epoch(jd), m);
  unit_vector(-pos[0], pos[1], v);
  multiply_matrix_vector(m, v, v);
  vector_to_angles(v, ra, dec);
}

}  // namespace

void precession_matrix(double from_epoch, double to_epoch, double m[3][3]) {
  double zeta = 0.0, z = 0.0, theta = 0.0;
  eraPrec76(epochs::epoch_to_jd(from_epoch), 0.0, epochs::epoch_to_jd(to_epoch), 0.0, &zeta, &z, &theta);
  eraIr(m);
  eraRz(-zeta, m);
  eraRy(theta, m);
  eraRz(-z, m);
}

void precess_ra_dec(double pos[2], double from_epoch, double to_epoch) {
  double m[3][3], v[3];
  precession_matrix(from_epoch, to_epoch, m);
  unit_vector(-pos[0], pos[1], v);
  multiply_matrix_vector(m, v, v);
  double ra = 0.0, dec = 0.0;
  vector_to_angles(v, &ra, &dec);
  pos[0] = angles::wrap_two_pi(-ra);
  pos[1] = dec;
}

void rotate_ra_dec(const double in[2], const double m[3][3], int inverse, double out[2]) {
  double v[3];
  unit_vector(in[0], in[1], v);
  if (inverse) multiply_matrix_transpose_vector(m, v, v);
  else multiply_matrix_vector(m, v, v);
  vector_to_angles(v, &out[0], &out[1]);
}

void galactic_matrix(double m[3][3]) {
  // Rows: the galactic x axis (l = 0, b = 0), y axis (l = 90 deg) and the
  // north galactic pole, written in J2000 coordinates.
  const double axes[3][2] = {{0.0, 0.0}, {angles::HALF_PI, 0.0}, {0.0, angles::HALF_PI}};
  for (int i = 0; i < 3; i++) {
    double ra = 0.0, dec = 0.0;
    eraG2icrs(axes[i][0], axes[i][1], &ra, &dec);
    unit_vector(ra, dec, m[i]);
  }
}

void galactic_to_equatorial(double b, double l, double* ra, double* dec) {
  eraG2icrs(l, b, ra, dec);
  *ra = angles::wrap_two_pi(*ra);
}

void equatorial_to_galactic(double ra, double dec, double* b, double* l) {
  eraIcrs2g(ra, dec, l, b);
  *l = angles::wrap_two_pi(*l);
}

void hour_angle_to_horizon(double h, double dec, double lat, double* azimuth, double* altitude) {
  double cd = std::cos(dec), sd = std::sin(dec);
  double cl = std::cos(lat), sl = std::sin(lat);
  double ch = std::cos(h), sh = std::sin(h);
  double x = cd * ch * sl - sd * cl;  // towards the south
  double y = cd * sh;                 // towards the west
  double z = cd * ch * cl + sd * sl;  // towards the zenith
  *azimuth = (x == 0.0 && y == 0.0) ? 0.0 : std::atan2(y, x);
  *altitude = arc_sine(z);
}

double equatorial_to_horizon(const double pos[2], double longitude, double latitude, double jd, double horizon[2],
                             double of_date[2]) {
  double ra = 0.0, dec = 0.0;
  place_of_date(pos, jd, &ra, &dec);
  double local_sidereal = greenwich_mean_sidereal_time(jd) + longitude;
  double hour_angle = local_sidereal - ra;
  hour_angle_to_horizon(hour_angle, dec, latitude, &horizon[0], &horizon[1]);
  if (of_date) {
    of_date[0] = angles::wrap_two_pi(-ra);
    of_date[1] = dec;
  }
  return angles::wrap_pi(-hour_angle);
}

void horizon_to_equatorial(const double horizon[2], double longitude, double latitude, double jd, double out[2]) {
  double a = horizon[0] - angles::PI;  // from the south
  double h = horizon[1];
  double cl = std::cos(latitude), sl = std::sin(latitude);
  double ch = std::cos(h), sh = std::sin(h);
  // The direction in the frame of the local meridian: x to the point of the
  // equator on the meridian, y to the west point, z to the pole.
  double v[3] = {ch * std::cos(a) * sl + sh * cl, ch * std::sin(a), sh * sl - ch * std::cos(a) * cl};
  double hour_angle = 0.0, dec = 0.0;
  vector_to_angles(v, &hour_angle, &dec);
  double ra_of_date = greenwich_mean_sidereal_time(jd) + longitude - hour_angle;

  double m[3][3], w[3];
  precession_matrix(2000.0, epochs::jd_to_epoch(jd), m);
  unit_vector(ra_of_date, dec, w);
  multiply_matrix_transpose_vector(m, w, w);
  double ra = 0.0;
  vector_to_angles(w, &ra, &out[1]);
  out[0] = angles::wrap_two_pi(-ra);
}

double standard_refraction(double altitude) {
  double h = altitude / angles::RADIANS_PER_DEGREE;
  if (h < -1.9) h = -1.9;
  double arcmin = 1.02 / std::tan((h + 10.3 / (h + 5.11)) * angles::RADIANS_PER_DEGREE) + 0.0019279;
  return arcmin / 60.0 * angles::RADIANS_PER_DEGREE;
}

double refraction(double altitude, double pressure_mbar, double temperature_k, double /*humidity*/) {
  if (!(temperature_k > 0.0)) temperature_k = 283.0;
  return standard_refraction(altitude) * (pressure_mbar / 1010.0) * (283.0 / temperature_k);
}

namespace {

// What the rotations of sites and satellites into J2000 need at a moment.
struct EarthFrame {
  double npb[3][3];   // J2000 -> true equator and equinox of date
  double teme[3][3];  // TEME -> J2000
  double eo;          // the equation of the origins, radians
};

void exact_earth_frame(double jd, EarthFrame* f) {
  const double tt = jd + delta_t(jd) / epochs::SECONDS_PER_DAY;
  eraPnm06a(tt, 0.0, f->npb);
  double x = 0.0, y = 0.0;
  eraBpn2xy(f->npb, &x, &y);
  f->eo = eraEors(f->npb, eraS06(tt, 0.0, x, y));
  // TEME -> true of date: the mean equinox lies the equation of the
  // equinoxes east of the true one along the true equator.  It is apparent
  // (the Earth rotation angle less the equation of the origins) less mean
  // sidereal time; the rotation angle in both cancels.
  const double ee = eraAnpm(eraEra00(jd, 0.0) - f->eo - eraGmst06(jd, 0.0, tt, 0.0));
  double teme_to_true[3][3];
  eraIr(teme_to_true);
  eraRz(-ee, teme_to_true);
  double true_to_gcrs[3][3];
  eraTr(f->npb, true_to_gcrs);
  eraRxr(true_to_gcrs, teme_to_true, f->teme);
}

// Exact frames at whole multiples of the step; a slot holds one of them.
constexpr double FRAME_STEP_DAYS = 0.25;
constexpr int FRAME_SLOTS = 128;
// Beyond this the grid index loses its meaning: such dates are computed
// exactly (they are never asked for in practice).
constexpr double FRAME_GRID_LIMIT = 1.0e9;

struct FrameSlot {
  double index = std::nan("");
  unsigned delta_t_changes = 0;
  EarthFrame frame;
};

using FrameMaker = void (*)(double jd, EarthFrame* f);

// Frames made by `make` at whole multiples of `step` days.
struct FrameGrid {
  double step;
  FrameMaker make;
  FrameSlot slots[FRAME_SLOTS];
};

const EarthFrame& grid_frame(FrameGrid& grid, double index) {
  double slot = std::fmod(index, static_cast<double>(FRAME_SLOTS));
  if (slot < 0.0) slot += FRAME_SLOTS;
  FrameSlot& s = grid.slots[static_cast<int>(slot)];
  if (!(s.index == index) || s.delta_t_changes != delta_t_changes()) {
    grid.make(index * grid.step, &s.frame);
    s.index = index;
    s.delta_t_changes = delta_t_changes();
  }
  return s.frame;
}

// The frame at jd interpolated linearly between the grid's frames on
// either side.
void interpolated_frame(FrameGrid& grid, double jd, EarthFrame* out) {
  if (!(std::fabs(jd) < FRAME_GRID_LIMIT)) {
    grid.make(jd, out);
    return;
  }
  const double position = jd / grid.step;
  const double index = std::floor(position);
  const double w = position - index;
  const EarthFrame a = grid_frame(grid, index);
  if (w == 0.0) {
    *out = a;
    return;
  }
  const EarthFrame& b = grid_frame(grid, index + 1.0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      out->npb[i][j] = a.npb[i][j] + w * (b.npb[i][j] - a.npb[i][j]);
      out->teme[i][j] = a.teme[i][j] + w * (b.teme[i][j] - a.teme[i][j]);
    }
  // The equation of the origins grows with the precession and is given
  // within +-pi: across that edge the step between two moments is small.
  out->eo = a.eo + w * std::remainder(b.eo - a.eo, angles::TWO_PI);
}

void earth_frame(double jd, EarthFrame* out) {
  static FrameGrid grid{FRAME_STEP_DAYS, exact_earth_frame, {}};
  interpolated_frame(grid, jd, out);
}

// Within this many centuries of J2000 the frame of a site takes the short
// nutation and sidereal time from its polynomial (within 0.2 mas of the
// exact frame over 1500-2500); further away the two drift apart from the
// exact frame, which is then computed itself.
constexpr double SITE_FRAME_CENTURIES = 5.0;

// The frame of a site at the moment itself (no TEME rotation): the IAU
// 2006 precession and the short nutation.  The equation of the origins is
// the Earth rotation angle less apparent sidereal time: minus mean sidereal
// time's part beyond the rotation angle (IERS Conventions 2010, eq. 5.32)
// and minus the equation of the equinoxes.
void site_earth_frame(double jd, EarthFrame* f) {
  const double tt = jd + delta_t(jd) / epochs::SECONDS_PER_DAY;
  const double t = (tt - epochs::J2000_JD) / epochs::DAYS_PER_JULIAN_CENTURY;
  if (!(std::fabs(t) <= SITE_FRAME_CENTURIES)) {
    exact_earth_frame(jd, f);
    return;
  }
  double gamb = 0.0, phib = 0.0, psib = 0.0, epsa = 0.0;
  eraPfw06(tt, 0.0, &gamb, &phib, &psib, &epsa);
  const ShortNutation n = short_nutation(tt);
  // The adjustments of the IAU 2000A nutation to the IAU 2006 precession.
  const double fj2 = -2.7774e-6 * t;
  const double dpsi = n.dpsi * (1.0 + 0.4697e-6 + fj2);
  const double deps = n.deps * (1.0 + fj2);
  eraFw2m(gamb, phib, psib + dpsi, epsa + deps, f->npb);
  eraIr(f->teme);  // not used for a site
  const double mean_less_rotation =
      (0.014506 + (4612.156534 + (1.3915817 + (-0.00000044 + (-0.000029956 - 0.0000000368 * t) * t) * t) * t) * t) *
      angles::RADIANS_PER_ARCSECOND;
  f->eo = -(mean_less_rotation + dpsi * std::cos(epsa) + n.complementary);
}

}  // namespace

void teme_to_j2000_matrix(double jd, double m[3][3]) {
  EarthFrame f;
  earth_frame(jd, &f);
  std::memcpy(m, f.teme, sizeof f.teme);
}

namespace {

// The site's frame of a moment from the grid: the precession and nutation
// at moments an hour apart, interpolated between.  The satellite code asks
// for the observer's place at thousands of moments a day, where the short
// nutation at each moment would cost most of its time.
constexpr double SITE_FRAME_STEP_DAYS = 1.0 / 24.0;

void site_frame_from_grid(double jd, EarthFrame* out) {
  static FrameGrid grid{SITE_FRAME_STEP_DAYS, site_earth_frame, {}};
  interpolated_frame(grid, jd, out);
}

// The Earth's axes from a frame of the equator and the moment's rotation.
void axes_from_frame(double jd, const EarthFrame& f, double m[3][3]) {
  // The Earth turns by UT1; the date itself is UTC.
  const double theta = eraEra00(jd, ut1_minus_utc(jd) / epochs::SECONDS_PER_DAY) - f.eo;
  const double c = std::cos(theta), s = std::sin(theta);
  for (int k = 0; k < 3; k++) {
    m[0][k] = c * f.npb[0][k] + s * f.npb[1][k];
    m[1][k] = s * f.npb[0][k] - c * f.npb[1][k];
    m[2][k] = f.npb[2][k];
  }
}

}  // namespace

void earth_axes(double jd, double m[3][3]) {
  EarthFrame f;
  site_frame_from_grid(jd, &f);
  axes_from_frame(jd, f, m);
}

void earth_axes_at_moment(double jd, double m[3][3]) {
  EarthFrame f;
  site_earth_frame(jd, &f);
  axes_from_frame(jd, f, m);
}

void teme_to_j2000(double jd, const double v[3], double out[3], int inverse) {
  double m[3][3];
  teme_to_j2000_matrix(jd, m);
  double in[3] = {v[0], v[1], v[2]}, w[3];
  if (inverse) eraTrxp(m, in, w);
  else eraRxp(m, in, w);
  for (int k = 0; k < 3; ++k) out[k] = w[k];
}

}  // namespace ephix
