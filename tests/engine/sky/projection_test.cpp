#include "engine/sky/projection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/chart/chart.h"
#include "engine/sky/frames.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"

namespace {

// The chart's reversed RA of a true right ascension in degrees.
double reversed(double alpha_deg) { return angles::TWO_PI - alpha_deg * angles::RADIANS_PER_DEGREE; }

// Angular distance of two (RA, dec) positions.
double separation(const double a[2], const double b[2]) {
  double va[3], vb[3];
  ephix::unit_vector(a[0], a[1], va);
  ephix::unit_vector(b[0], b[1], vb);
  double cross[3] = {va[1] * vb[2] - va[2] * vb[1], va[2] * vb[0] - va[0] * vb[2], va[0] * vb[1] - va[1] * vb[0]};
  double dot = va[0] * vb[0] + va[1] * vb[1] + va[2] * vb[2];
  return std::atan2(std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]), dot);
}

// An 800 x 600 chart centred on the true (alpha, delta) in degrees.
ProjectionInfo make_projection(int type, double alpha0, double delta0, double scale, double rotation = 0.0,
                               bool mirrored = false) {
  ProjectionInfo p{};
  p.type = type;
  p.centre_ra = reversed(alpha0);
  p.centre_dec = delta0 * angles::RADIANS_PER_DEGREE;
  p.centre_x = 400.0;
  p.centre_y = 300.0;
  p.right = 800.0;
  p.top = 600.0;
  p.scale = scale;
  p.rotation = rotation;
  p.orientation = mirrored ? -1.0 : 1.0;
  init_projection(&p);
  return p;
}

// Pixels of the four azimuthal laws from astropy 5.2.1 astropy.wcs (SIN,
// TAN, STG and ARC; CRVAL the centre, CRPIX (400, 300) with origin 1, CDELT
// (-180/pi/scale, 180/pi/scale) with the first sign turned for a mirrored
// chart, PC the transpose of the chart's turn), for true RA and dec.
struct LawCase {
  int type;
  double alpha0, delta0, scale, rotation;
  int mirrored;
  double alpha, delta, x, y;
  int result;
};

const LawCase kLawCases[] = {
    // orthographic
    {2, 83.6, 22.0, 1000.0, 0.0, 0, 83.6, 22.0, 400.000000000, 300.000000000, 0},
    {2, 83.6, 22.0, 1000.0, 0.0, 0, 90.0, 25.0, 298.974838729, 354.451802983, 0},
    {2, 83.6, 22.0, 1000.0, 0.0, 0, 70.0, 10.0, 631.569776043, 102.432330043, 0},
    {2, 83.6, 22.0, 1000.0, 0.0, 0, 83.6, 80.0, 400.000000000, 1148.048096156, 0},
    {2, 83.6, 22.0, 1000.0, 0.0, 0, 150.0, 30.0, -393.593402882, 633.711164022, 0},
    {2, 2.0, -30.0, 500.0, 0.3, 0, 358.0, -31.0, 425.828170065, 282.329834899, 0},
    {2, 2.0, -30.0, 500.0, 0.3, 0, 10.0, -60.0, 292.521165130, 70.285834978, 0},
    {2, 2.0, -30.0, 500.0, 0.3, 0, 300.0, -20.0, 785.147606380, 141.282911815, 0},
    // gnomonic
    {3, 83.6, 22.0, 1000.0, 0.0, 0, 90.0, 25.0, 298.302888315, 354.813979208, 0},
    {3, 83.6, 22.0, 1000.0, 0.0, 0, 70.0, 10.0, 643.106325789, 92.589727560, 0},
    {3, 83.6, 22.0, 1000.0, 0.0, 0, 120.0, 40.0, -159.503576939, 749.249071236, 0},
    {3, 83.6, 22.0, 1000.0, 0.0, 0, 83.6, -40.0, 400.000000000, -1580.726465346, 0},
    {3, 200.0, 89.0, 800.0, -0.7, 1, 20.0, 80.0, 500.178586558, 418.936208645, 0},
    {3, 200.0, 89.0, 800.0, -0.7, 1, 200.0, 60.0, 114.323443887, -39.167157876, 0},
    {3, 200.0, 89.0, 800.0, -0.7, 1, 110.0, 45.0, -202.971066112, 826.132951757, 0},
    // stereographic; at 135 degrees from the centre the point is behind
    {4, 83.6, 22.0, 1000.0, 0.0, 0, 90.0, 25.0, 298.639977157, 354.632290855, 0},
    {4, 83.6, 22.0, 1000.0, 0.0, 0, 70.0, 10.0, 637.197858499, 97.630636333, 0},
    {4, 83.6, 22.0, 1000.0, 0.0, 0, 200.0, -10.0, -2935.271175668, 311.452822126, 0},
    {4, 0.0, 90.0, 300.0, 0.0, 0, 0.0, 60.0, 400.000000000, 139.230484541, 0},
    {4, 0.0, 90.0, 300.0, 0.0, 0, 90.0, 0.0, -200.000000000, 300.000000000, 0},
    {4, 0.0, 90.0, 300.0, 0.0, 0, 225.0, -45.0, 1424.264068712, 1324.264068712, -1},
    {4, 0.0, 90.0, 300.0, 0.0, 0, 359.0, 89.0, 400.091382906, 294.764676812, 0},
    {4, 350.0, -45.0, 600.0, 1.2, 1, 5.0, -50.0, 494.482181599, 371.408297888, 0},
    {4, 350.0, -45.0, 600.0, 1.2, 1, 330.0, -20.0, 95.853486785, 196.519188789, 0},
    {4, 350.0, -45.0, 600.0, 1.2, 1, 170.0, -80.0, 982.226605577, 73.642191009, 0},
    // azimuthal equidistant, up to half a degree from the antipode
    {5, 83.6, 22.0, 1000.0, 0.0, 0, 90.0, 25.0, 298.751745464, 354.572048577, 0},
    {5, 83.6, 22.0, 1000.0, 0.0, 0, 70.0, 10.0, 635.303780432, 99.246601062, 0},
    {5, 83.6, 22.0, 1000.0, 0.0, 0, 200.0, -10.0, -1661.259440262, 307.078056470, 0},
    {5, 83.6, 22.0, 1000.0, 0.0, 0, 263.6, -22.5, 400.000000000, -2832.866007330, 0},
    {5, 83.6, 22.0, 1000.0, 0.0, 0, 263.6, -21.0, 400.000000000, 3424.139361070, 0},
    {5, 120.0, -60.0, 250.0, -2.5, 0, 100.0, -75.0, 423.343674600, 368.752014886, 0},
    {5, 120.0, -60.0, 250.0, -2.5, 0, 300.0, 50.0, 843.925649334, 894.260239587, 0},
    {5, 120.0, -60.0, 250.0, -2.5, 0, 120.0, 30.0, 164.980538588, -14.608362134, 0},
};

TEST(ProjectPoint, AzimuthalLawsMatchTheReferencePixels) {
  for (const auto& c : kLawCases) {
    ProjectionInfo p = make_projection(c.type, c.alpha0, c.delta0, c.scale, c.rotation, c.mirrored != 0);
    const double sky[2] = {reversed(c.alpha), c.delta * angles::RADIANS_PER_DEGREE};
    double xy[2];
    SCOPED_TRACE(testing::Message() << "type " << c.type << " centre " << c.alpha0 << " " << c.delta0 << " point "
                                    << c.alpha << " " << c.delta);
    EXPECT_EQ(project_point(&p, xy, sky), c.result);
    EXPECT_NEAR(xy[0], c.x, 1e-6 * std::fmax(1.0, std::fabs(c.x - 400.0)));
    EXPECT_NEAR(xy[1], c.y, 1e-6 * std::fmax(1.0, std::fabs(c.y - 300.0)));
  }
}

TEST(UnprojectPoint, RoundTripsEveryReferencePoint) {
  for (const auto& c : kLawCases) {
    ProjectionInfo p = make_projection(c.type, c.alpha0, c.delta0, c.scale, c.rotation, c.mirrored != 0);
    const double sky[2] = {reversed(c.alpha), c.delta * angles::RADIANS_PER_DEGREE};
    const double xy[2] = {c.x, c.y};
    double back[2];
    SCOPED_TRACE(testing::Message() << "type " << c.type << " point " << c.alpha << " " << c.delta);
    EXPECT_EQ(unproject_point(&p, back, xy), 0);
    EXPECT_LT(separation(back, sky), 1e-8);
    // The RA comes back within half a turn of the centre.
    EXPECT_LE(std::fabs(back[0] - p.centre_ra), angles::PI + 1e-12);
  }
}

// The vector of a pixel's sky is that of unproject_point's angles, with its
// answer, for every law (off the disc too); the projections it does not
// serve say so.
TEST(UnprojectToVector, GivesTheDirectionOfUnprojectPoint) {
  for (const auto& c : kLawCases) {
    ProjectionInfo p = make_projection(c.type, c.alpha0, c.delta0, c.scale, c.rotation, c.mirrored != 0);
    const double sin_ra0 = std::sin(p.centre_ra), cos_ra0 = std::cos(p.centre_ra);
    const double pixels[2][2] = {{c.x, c.y}, {5000.0, -4000.0}};
    for (const double* xy : pixels) {
      SCOPED_TRACE(testing::Message() << "type " << c.type << " pixel " << xy[0] << " " << xy[1]);
      double radec[2], expected[3], v[3];
      const int result = unproject_point(&p, radec, xy);
      ephix::unit_vector(radec[0], radec[1], expected);
      ASSERT_EQ(unproject_to_vector(&p, v, xy, sin_ra0, cos_ra0), result);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[k], expected[k], 1e-13) << k;
    }
  }
  const double xy[2] = {300.0, 200.0};
  double v[3];
  ProjectionInfo plate = make_projection(PROJECTION_PLATE_CARREE, 10.0, 20.0, 300.0);
  EXPECT_EQ(unproject_to_vector(&plate, v, xy, 0.0, 1.0), -2);
  ProjectionInfo linear = make_projection(PROJECTION_STEREOGRAPHIC, 10.0, 20.0, 300.0);
  linear.linear_scale = 0.01;
  EXPECT_EQ(unproject_to_vector(&linear, v, xy, 0.0, 1.0), -2);
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  ProjectionInfo framed = make_projection(PROJECTION_STEREOGRAPHIC, 10.0, 20.0, 300.0);
  framed.frame_matrix = identity;
  EXPECT_EQ(unproject_to_vector(&framed, v, xy, 0.0, 1.0), -2);
}

TEST(ProjectPoint, RightAscensionZeroAndFullTurnAreOnePoint) {
  ProjectionInfo p = make_projection(PROJECTION_STEREOGRAPHIC, 2.0, -30.0, 500.0);
  const double ras[] = {0.0, angles::TWO_PI, -angles::TWO_PI};
  double first[2];
  for (double ra : ras) {
    const double sky[2] = {ra, -28.0 * angles::RADIANS_PER_DEGREE};
    double xy[2];
    EXPECT_EQ(project_point(&p, xy, sky), 0);
    if (ra == 0.0) {
      first[0] = xy[0];
      first[1] = xy[1];
    }
    EXPECT_NEAR(xy[0], first[0], 1e-9);
    EXPECT_NEAR(xy[1], first[1], 1e-9);
  }
  // True RA 0 lies 2 degrees west of the centre at true RA 2: to the right.
  EXPECT_GT(first[0], 400.0);
  // A pixel across the seam comes back near the centre's RA, not wrapped.
  double back[2];
  EXPECT_EQ(unproject_point(&p, back, first), 0);
  EXPECT_NEAR(back[0], angles::TWO_PI, 1e-9);
  EXPECT_NEAR(back[1], -28.0 * angles::RADIANS_PER_DEGREE, 1e-9);
}

TEST(ProjectPoint, BehindTheLimbByLaw) {
  // Centre (0, 0); a point on the equator d degrees from it has Z = cos d.
  struct {
    int type;
    double distance_deg;
    int result;
  } cases[] = {
      {2, 90.0, 0},   {2, 91.0, 0},   {2, 92.0, -1}, {3, 91.0, 0},  {3, 92.0, -1}, {4, 126.0, 0},
      {4, 127.0, -1}, {4, 180.0, -1}, {5, 179.0, 0}, {5, 180.0, 0}, {5, 120.0, 0},
  };
  for (const auto& c : cases) {
    ProjectionInfo p = make_projection(c.type, 0.0, 0.0, 100.0);
    const double sky[2] = {c.distance_deg * angles::RADIANS_PER_DEGREE, 0.0};
    double xy[2] = {NAN, NAN};
    EXPECT_EQ(project_point(&p, xy, sky), c.result) << c.type << " " << c.distance_deg;
    EXPECT_TRUE(std::isfinite(xy[0]) && std::isfinite(xy[1]));
  }
}

TEST(ProjectPoint, RadialFactorsAtTheirSwitches) {
  // Points on the central meridian below the centre (0, 0): y = -k sin(d) scale.
  auto radial = [](int type, double distance) {
    ProjectionInfo p = make_projection(type, 0.0, 0.0, 1.0);
    const double sky[2] = {angles::TWO_PI, -distance};
    double xy[2];
    project_point(&p, xy, sky);
    return (300.0 - xy[1]) / std::sin(distance);
  };
  // Stereographic antipode: Z = -1.
  ProjectionInfo p = make_projection(PROJECTION_STEREOGRAPHIC, 0.0, 0.0, 1.0);
  const double antipode[2] = {angles::PI, 0.0};
  double xy[2];
  EXPECT_EQ(project_point(&p, xy, antipode), -1);
  EXPECT_NEAR(20.0 * std::sqrt(0.18999999999999995 / 0.00001), 2756.809, 1e-3);
  // Both branches give about 20 at Z = -0.9.
  double d09 = std::acos(-0.9);
  EXPECT_NEAR(radial(PROJECTION_STEREOGRAPHIC, d09 - 1e-9), 20.0, 1e-5);
  EXPECT_NEAR(radial(PROJECTION_STEREOGRAPHIC, d09 + 1e-9), 20.0, 1e-3);
  EXPECT_NEAR(radial(PROJECTION_STEREOGRAPHIC, std::acos(-0.99)), 20.0 * std::sqrt(0.19 / (1.00001 - 0.9801)), 1e-6);
  // Gnomonic: 1/Z = 4 just inside Z = 0.25, 4/sqrt(1 - Z^2) = 4.13 beyond.
  double d25 = std::acos(0.25);
  EXPECT_NEAR(radial(PROJECTION_GNOMONIC, d25 - 1e-9), 4.0, 1e-6);
  EXPECT_NEAR(radial(PROJECTION_GNOMONIC, d25 + 1e-9), 4.0 / std::sqrt(1 - 0.0625), 1e-6);
}

TEST(ProjectPoint, EquidistantCentreLandsOnTheCentrePixel) {
  ProjectionInfo p = make_projection(PROJECTION_AZIMUTHAL_EQUIDISTANT, 123.0, 45.0, 700.0, 0.4);
  const double centre[2] = {p.centre_ra, p.centre_dec};
  double xy[2];
  EXPECT_EQ(project_point(&p, xy, centre), 0);
  EXPECT_DOUBLE_EQ(xy[0], 400.0);
  EXPECT_DOUBLE_EQ(xy[1], 300.0);
}

TEST(UnprojectPoint, OrthographicOutsideTheDiscGivesTheRim) {
  ProjectionInfo p = make_projection(PROJECTION_ORTHOGRAPHIC, 40.0, 35.0, 100.0, 0.5);
  const double centre[2] = {p.centre_ra, p.centre_dec};
  const double pixels[][2] = {{400.0 + 150.0, 300.0 + 80.0}, {400.0, 300.0 - 101.0}, {-500.0, 900.0}};
  for (const auto& px : pixels) {
    double sky[2];
    EXPECT_EQ(unproject_point(&p, sky, px), -1);
    EXPECT_NEAR(separation(sky, centre), angles::HALF_PI, 1e-12);
    // On the rim in the direction of the pixel.
    double xy[2];
    project_point(&p, xy, sky);
    double dx = px[0] - 400.0, dy = px[1] - 300.0;
    EXPECT_NEAR(std::hypot(xy[0] - 400.0, xy[1] - 300.0), 100.0, 1e-9);
    EXPECT_NEAR(std::atan2(xy[1] - 300.0, xy[0] - 400.0), std::atan2(dy, dx), 1e-9);
  }
}

TEST(UnprojectPoint, EquidistantOutsideTheDiscGivesTheAntipode) {
  ProjectionInfo p = make_projection(PROJECTION_AZIMUTHAL_EQUIDISTANT, 40.0, 35.0, 100.0);
  const double centre[2] = {p.centre_ra, p.centre_dec};
  const double inside[2] = {400.0 + 100.0 * 3.0, 300.0};
  double sky[2];
  EXPECT_EQ(unproject_point(&p, sky, inside), 0);
  EXPECT_NEAR(separation(sky, centre), 3.0, 1e-12);
  const double outside[2] = {400.0, 300.0 + 100.0 * 3.5};
  EXPECT_EQ(unproject_point(&p, sky, outside), -1);
  EXPECT_NEAR(separation(sky, centre), angles::PI, 1e-9);
}

TEST(UnprojectPoint, MirroredChartsRoundTrip) {
  for (int type = 2; type <= 5; type++) {
    ProjectionInfo p = make_projection(type, 300.0, 10.0, 900.0, 0.8, true);
    const double sky[2] = {reversed(310.0), 18.0 * angles::RADIANS_PER_DEGREE};
    double xy[2], back[2];
    EXPECT_EQ(project_point(&p, xy, sky), 0);
    // East (larger true RA) lies to the right on a mirrored chart.
    ProjectionInfo plain = make_projection(type, 300.0, 10.0, 900.0, 0.0, true);
    double plain_xy[2];
    project_point(&plain, plain_xy, sky);
    EXPECT_GT(plain_xy[0], 400.0);
    EXPECT_EQ(unproject_point(&p, back, xy), 0);
    EXPECT_NEAR(back[0], sky[0], 1e-10) << type;
    EXPECT_NEAR(back[1], sky[1], 1e-10) << type;
  }
}

TEST(ProjectPoint, ChartTurnedByHalfATurn) {
  // A negative scale turns the chart about its centre.
  ProjectionInfo up = make_projection(PROJECTION_STEREOGRAPHIC, 100.0, 20.0, 500.0);
  ProjectionInfo down = make_projection(PROJECTION_STEREOGRAPHIC, 100.0, 20.0, -500.0);
  const double sky[2] = {reversed(95.0), 30.0 * angles::RADIANS_PER_DEGREE};
  double a[2], b[2], back[2];
  project_point(&up, a, sky);
  project_point(&down, b, sky);
  EXPECT_NEAR(a[0] - 400.0, 400.0 - b[0], 1e-9);
  EXPECT_NEAR(a[1] - 300.0, 300.0 - b[1], 1e-9);
  EXPECT_EQ(unproject_point(&down, back, b), 0);
  EXPECT_LT(separation(back, sky), 1e-12);
}

TEST(LinearProjection, WholeEarthMap) {
  // Neither the centre, the turn nor the offsets move the linear map.
  ProjectionInfo p = make_projection(PROJECTION_STEREOGRAPHIC, 100.0, 30.0, 500.0, 1.0);
  p.linear_scale = 0.01;
  EXPECT_EQ(init_projection(&p), 0);
  EXPECT_DOUBLE_EQ(p.ra_min, -angles::PI);
  EXPECT_DOUBLE_EQ(p.ra_max, angles::PI);
  EXPECT_DOUBLE_EQ(p.dec_min, -angles::HALF_PI);
  EXPECT_DOUBLE_EQ(p.dec_max, angles::HALF_PI);
  const double edge[2] = {angles::PI, angles::HALF_PI};
  double xy[2], back[2];
  EXPECT_EQ(project_point(&p, xy, edge), 0);
  EXPECT_NEAR(xy[0], 400.0 + angles::PI / 0.01, 1e-9);
  EXPECT_NEAR(xy[1], 300.0 + 0.6 * angles::PI / 0.01, 1e-9);
  EXPECT_EQ(unproject_point(&p, back, xy), 0);
  EXPECT_NEAR(back[0], angles::PI, 1e-12);
  EXPECT_NEAR(back[1], angles::HALF_PI, 1e-12);
}

TEST(PlateCarree, OffsetsFromTheCentreScaleLinearly) {
  ProjectionInfo p = make_projection(PROJECTION_PLATE_CARREE, 10.0, 20.0, 100.0);
  const double sky[2] = {reversed(5.0), 25.0 * angles::RADIANS_PER_DEGREE};
  double xy[2], back[2];
  EXPECT_EQ(project_point(&p, xy, sky), 0);
  EXPECT_NEAR(xy[0], 400.0 + 5.0 * angles::RADIANS_PER_DEGREE * 100.0, 1e-9);
  EXPECT_NEAR(xy[1], 300.0 + 5.0 * angles::RADIANS_PER_DEGREE * 100.0, 1e-9);
  EXPECT_EQ(unproject_point(&p, back, xy), 0);
  EXPECT_NEAR(back[0], sky[0], 1e-12);
  EXPECT_NEAR(back[1], sky[1], 1e-12);
  // Without a turn the corners bound the field exactly.
  ProjectionInfo q = make_projection(PROJECTION_PLATE_CARREE, 10.0, 20.0, 1000.0);
  EXPECT_NEAR(q.ra_min, reversed(10.0) - 0.4, 1e-12);
  EXPECT_NEAR(q.ra_max, reversed(10.0) + 0.4, 1e-12);
  EXPECT_NEAR(q.dec_min, 20.0 * angles::RADIANS_PER_DEGREE - 0.3, 1e-12);
  EXPECT_NEAR(q.dec_max, 20.0 * angles::RADIANS_PER_DEGREE + 0.3, 1e-12);
  // Pixels beyond the poles are held there.
  const double beyond[2] = {400.0, 300.0 + 2.0 * 1000.0};
  EXPECT_EQ(unproject_point(&q, back, beyond), -1);
  EXPECT_DOUBLE_EQ(back[1], angles::HALF_PI);
}

}  // namespace

namespace {

// ---------------------------------------------------------------- init_projection

TEST(InitProjection, CentreLandsOnTheCentrePixel) {
  for (int type = 2; type <= 5; type++) {
    ProjectionInfo p = make_projection(type, 250.0, -40.0, 800.0, 0.9, type == 3);
    const double centre[2] = {p.centre_ra, p.centre_dec};
    double xy[2];
    EXPECT_EQ(project_point(&p, xy, centre), 0);
    EXPECT_NEAR(xy[0], 400.0, 1e-9) << type;
    EXPECT_NEAR(xy[1], 300.0, 1e-9) << type;
    EXPECT_NEAR(p.pixel_centre_ra, p.centre_ra, 1e-12);
    EXPECT_NEAR(p.pixel_centre_dec, p.centre_dec, 1e-12);
    EXPECT_DOUBLE_EQ(p.cos_dec0, std::cos(-40.0 * angles::RADIANS_PER_DEGREE));
    EXPECT_DOUBLE_EQ(p.sin_rot, type == 3 ? -std::sin(0.9) : std::sin(0.9));
  }
}

TEST(InitProjection, CentrePixelOffTheChartCentre) {
  // A chart whose centre is drawn off the middle (a caller's own block).
  ProjectionInfo p = make_projection(PROJECTION_GNOMONIC, 0.0, 0.0, 1000.0);
  p.centre_ra = 1.0;
  p.centre_dec = 0.2;
  p.centre_x = 100.0;
  p.centre_y = 50.0;
  init_projection(&p);
  EXPECT_DOUBLE_EQ(p.offset_x, 100.0);
  EXPECT_DOUBLE_EQ(p.offset_y, 50.0);
  const double pixel[2] = {100.0, 50.0};
  double sky[2];
  EXPECT_EQ(unproject_point(&p, sky, pixel), 0);
  EXPECT_NEAR(sky[0], 1.0, 1e-12);
  EXPECT_NEAR(sky[1], 0.2, 1e-12);
}

TEST(InitProjection, BoundsCoverTheWholeRectangle) {
  // Turned fields (a chart with the zenith up is turned so): the bounds
  // must hold every pixel of the chart, wherever along the edge the
  // extremes of RA and dec fall.  Taken from two corners, the plate carree's
  // bounds left out half of a field turned by 50 degrees.
  const struct {
    int type;
    double alpha0, delta0, scale, rotation;
  } fields[] = {
      {PROJECTION_GNOMONIC, 150.0, 50.0, 1200.0, 0.6},
      {PROJECTION_PLATE_CARREE, 150.0, 20.0, 600.0, 0.87},
      {PROJECTION_PLATE_CARREE, 80.0, -10.0, 300.0, -1.2},
      {PROJECTION_STEREOGRAPHIC, 80.0, 35.0, 400.0, 2.0},
      {PROJECTION_AZIMUTHAL_EQUIDISTANT, 80.0, 35.0, 400.0, 1.0},
  };
  for (const auto& f : fields) {
    SCOPED_TRACE(testing::Message() << "projection " << f.type << " turned by " << f.rotation);
    ProjectionInfo p = make_projection(f.type, f.alpha0, f.delta0, f.scale, f.rotation);
    EXPECT_LT(p.ra_min, p.ra_max);
    EXPECT_LT(p.dec_min, p.dec_max);
    EXPECT_GE(p.ra_min, p.centre_ra - angles::PI - 0.01);
    EXPECT_LE(p.ra_max, p.centre_ra + angles::PI + 0.01);
    int outside = 0;
    for (int i = 0; i <= 80; i++) {
      for (int j = 0; j <= 60; j++) {
        const double px[2] = {10.0 * i, 10.0 * j};
        double sky[2];
        unproject_point(&p, sky, px);
        outside += sky[0] < p.ra_min - 1e-12 || sky[0] > p.ra_max + 1e-12 || sky[1] < p.dec_min - 1e-12 ||
                   sky[1] > p.dec_max + 1e-12;
      }
    }
    EXPECT_EQ(outside, 0) << "pixels of the chart outside its bounds";
  }
  // An untilted field is bounded by its edge midpoints in dec.
  ProjectionInfo q = make_projection(PROJECTION_STEREOGRAPHIC, 10.0, 0.0, 2000.0);
  EXPECT_NEAR(q.dec_max, 2.0 * std::atan(300.0 / 2000.0 / 2.0), 1e-12);
  EXPECT_NEAR(q.dec_min, -q.dec_max, 1e-12);
}

TEST(InitProjection, APoleOnTheChartOpensTheWholeCircle) {
  struct {
    double delta0;
    bool north, south;
  } cases[] = {{88.0, true, false}, {-89.5, false, true}, {70.0, false, false}};
  for (const auto& c : cases) {
    ProjectionInfo p = make_projection(PROJECTION_STEREOGRAPHIC, 30.0, c.delta0, 1000.0);
    SCOPED_TRACE(c.delta0);
    if (c.north || c.south) {
      EXPECT_DOUBLE_EQ(p.ra_min, p.centre_ra - angles::PI);
      EXPECT_DOUBLE_EQ(p.ra_max, p.centre_ra + angles::PI);
    } else {
      EXPECT_GT(p.ra_min, p.centre_ra - angles::HALF_PI);
      EXPECT_LT(p.ra_max, p.centre_ra + angles::HALF_PI);
    }
    EXPECT_EQ(p.dec_max == angles::HALF_PI, c.north);
    EXPECT_EQ(p.dec_min == -angles::HALF_PI, c.south);
  }
  // A whole-sky field holds both poles.
  ProjectionInfo all = make_projection(PROJECTION_AZIMUTHAL_EQUIDISTANT, 30.0, 0.0, 100.0);
  EXPECT_DOUBLE_EQ(all.dec_min, -angles::HALF_PI);
  EXPECT_DOUBLE_EQ(all.dec_max, angles::HALF_PI);
}

// ---------------------------------------------------------------- frame matrix

TEST(FrameMatrix, GalacticGridPointsLandOnTheirEquatorialPixels) {
  // The galactic -> J2000 matrix, as the galactic grid installs it.
  double m[3][3];
  ephix::galactic_matrix(m);
  ephix::transpose_matrix(m);
  ProjectionInfo plain = make_projection(PROJECTION_STEREOGRAPHIC, 266.4, -28.9, 700.0, 0.2);
  ProjectionInfo framed = plain;
  framed.frame_matrix = &m[0][0];
  init_projection(&framed);
  ChartInfo chart{};
  const double galactic[][2] = {{0.0, 0.0}, {10.0, -5.0}, {355.0, 3.0}, {30.0, 40.0}};
  for (const auto& g : galactic) {
    const double lb[2] = {g[0] * angles::RADIANS_PER_DEGREE, g[1] * angles::RADIANS_PER_DEGREE};
    double equatorial[2];
    ASSERT_EQ(convert_frame(&chart, equatorial, lb, -FRAME_GALACTIC), 0);
    double a[2], b[2];
    const double reversed_lb[2] = {angles::TWO_PI - lb[0], lb[1]};
    EXPECT_EQ(project_point(&framed, a, reversed_lb), project_point(&plain, b, equatorial));
    EXPECT_NEAR(a[0], b[0], 1e-8);
    EXPECT_NEAR(a[1], b[1], 1e-8);
    // And back to the (reversed) galactic position, near the one under the centre.
    double back[2];
    EXPECT_EQ(unproject_point(&framed, back, a), 0);
    EXPECT_LE(std::fabs(back[0] - framed.pixel_centre_ra), angles::PI);
    EXPECT_LT(separation(back, reversed_lb), 1e-10);
  }
  // The galactic centre is the chart centre, near l = 0.
  EXPECT_NEAR(std::cos(framed.pixel_centre_ra), 1.0, 1e-4);
  EXPECT_GE(framed.pixel_centre_ra, 0.0);
  EXPECT_LE(framed.pixel_centre_ra, angles::TWO_PI);
  EXPECT_NEAR(framed.pixel_centre_dec, 0.0, 1e-3);
}

// ---------------------------------------------------------------- convert_frame

// The chart record for the conversions, zeroed as a new record is.
std::unique_ptr<ChartInfo> make_chart() {
  auto chart = std::make_unique<ChartInfo>();
  chart->home_body = 3;
  chart->default_epoch_kind = 'J';
  chart->default_epoch = 2000.0;
  chart->jd = 2451545.0;
  return chart;
}

TEST(ConvertFrame, GalacticAgainstAstropy) {
  // astropy 5.2.1: SkyCoord(ra, dec, frame='icrs').galactic.  astropy goes
  // through FK5 J2000, the library takes the ICRS as J2000: they differ by
  // the frame bias, a few hundredths of an arcsecond.
  const double cases[][4] = {
      {83.6331, 22.0145, 184.5574661925, -5.7843436521}, {279.2347, 38.7837, 67.4482093974, 19.2372815260},
      {10.0, -70.0, 304.3680915356, -47.0963445414},     {201.298, -11.161, 316.1120761234, 50.8449175861},
      {0.5, 0.0, 97.2653213225, -60.3845401303},
  };
  auto chart = make_chart();
  for (const auto& c : cases) {
    const double eq[2] = {reversed(c[0]), c[1] * angles::RADIANS_PER_DEGREE};
    double lb[2], back[2];
    ASSERT_EQ(convert_frame(chart.get(), lb, eq, FRAME_GALACTIC), 0);
    const double expected[2] = {c[2] * angles::RADIANS_PER_DEGREE, c[3] * angles::RADIANS_PER_DEGREE};
    EXPECT_LT(separation(lb, expected), 0.1 / 3600 * angles::RADIANS_PER_DEGREE) << c[0];
    EXPECT_GE(lb[0], 0.0);
    EXPECT_LE(lb[0], angles::TWO_PI);
    ASSERT_EQ(convert_frame(chart.get(), back, lb, -FRAME_GALACTIC), 0);
    EXPECT_LT(separation(back, eq), 1e-12);
    EXPECT_GE(back[0], 0.0);
    EXPECT_LE(back[0], angles::TWO_PI);
  }
  // The north galactic pole, astropy: SkyCoord(0, 90, frame='galactic').icrs.
  const double pole[2] = {0.0, angles::HALF_PI};
  double ngp[2], b90[2];
  ASSERT_EQ(convert_frame(chart.get(), ngp, pole, -FRAME_GALACTIC), 0);
  const double astropy_ngp[2] = {reversed(192.8594778948), 27.1282524150 * angles::RADIANS_PER_DEGREE};
  EXPECT_LT(separation(ngp, astropy_ngp), 0.1 / 3600 * angles::RADIANS_PER_DEGREE);
  ASSERT_EQ(convert_frame(chart.get(), b90, ngp, FRAME_GALACTIC), 0);
  EXPECT_NEAR(b90[1], angles::HALF_PI, 1e-9);
}

TEST(ConvertFrame, EclipticOfDateAgainstAstropy) {
  // astropy 5.2.1: SkyCoord(ra, dec, frame='icrs').transform_to(
  // BarycentricMeanEcliptic(equinox=Time(jd, format='jd', scale='tt'))).
  // It uses the IAU 2006 precession and starts from the ICRS; ours is the
  // IAU 1976 precession from J2000: within 0.1 arcsecond of it near 2000 and
  // 0.5 arcsecond a century away.
  const double cases[][5] = {
      {2451545.0, 83.6331, 22.0145, 84.0975213450, -1.2944232569},
      {2451545.0, 279.2347, 38.7837, 285.3163417657, 61.7328682954},
      {2451545.0, 10.0, -70.0, 316.5301145130, -62.3471265179},
      {2451545.0, 0.5, 0.0, 0.4587447925, -0.1988922228},
      {2460000.5, 83.6331, 22.0145, 84.4209167583, -1.2914017133},
      {2460000.5, 201.298, -11.161, 204.1643149433, -2.0557465981},
      {2460000.5, 0.5, 0.0, 0.7821497790, -0.1985952253},
      {2415020.0, 279.2347, 38.7837, 283.9281548896, 61.7451288579},
      {2415020.0, 10.0, -70.0, 315.1140491974, -62.3389767308},
      {2415020.0, 0.5, 0.0, 359.0621187044, -0.2001088710},
  };
  auto chart = make_chart();
  chart->default_epoch_kind = 'D';
  for (const auto& c : cases) {
    chart->jd = c[0];
    const double eq[2] = {reversed(c[1]), c[2] * angles::RADIANS_PER_DEGREE};
    double ecl[2], back[2];
    ASSERT_EQ(convert_frame(chart.get(), ecl, eq, FRAME_ECLIPTIC), 0);
    const double expected[2] = {c[3] * angles::RADIANS_PER_DEGREE, c[4] * angles::RADIANS_PER_DEGREE};
    double tolerance = std::fabs(c[0] - 2451545.0) > 20000.0 ? 0.5 : 0.1;
    EXPECT_LT(separation(ecl, expected), tolerance / 3600 * angles::RADIANS_PER_DEGREE) << c[0] << " " << c[1];
    EXPECT_GE(ecl[0], 0.0);
    EXPECT_LE(ecl[0], angles::TWO_PI);
    ASSERT_EQ(convert_frame(chart.get(), back, ecl, -FRAME_ECLIPTIC), 0);
    EXPECT_LT(separation(back, eq), 1e-12);
  }
}

TEST(ConvertFrame, HorizonAgainstAstropyAndTheMeanPlaceModel) {
  // Azimuth from the north through the east and geometric altitude.  First
  // pair: astropy 5.2.1 AltAz(obstime=Time(jd, format='jd', scale='ut1'),
  // location=EarthLocation(lon, lat, 0 m), pressure=0) from the ICRS, which
  // adds nutation, aberration and polar motion: within 40 arcseconds.
  // Second pair: pyerfa 2.0 with the mean-place model, pmat76(jd) for the
  // equator of date, gmst82(jd) + lon - ra for the hour angle, hd2ae.
  const double cases[][9] = {
      {-0.1278, 51.5074, 2459288.75, 83.6331, 22.0145, 359.02192680, -16.45940173, 359.0212192311, -16.4599542639},
      {-0.1278, 51.5074, 2459288.75, 279.2347, 38.7837, 131.42280143, 72.85919806, 131.4092462695, 72.8638027648},
      {-0.1278, 51.5074, 2459288.75, 10.0, -70.0, 146.94477433, -52.98483856, 146.9377116134, -52.9881730830},
      {-0.1278, 51.5074, 2459288.75, 201.298, -11.161, 240.36691245, 8.02580986, 240.3708807345, 8.0238025423},
      {149.0, -35.3, 2455000.1, 83.6331, 22.0145, 152.73301773, -75.30652661, 152.7534691947, -75.3077025579},
      {149.0, -35.3, 2455000.1, 279.2347, 38.7837, 6.74523833, 15.50832595, 6.7403371527, 15.5071106496},
      {149.0, -35.3, 2455000.1, 10.0, -70.0, 157.00696802, 29.89555497, 157.0144025308, 29.8975615102},
      {149.0, -35.3, 2455000.1, 201.298, -11.161, 272.45365945, 23.08731561, 272.4548886651, 23.0838163647},
      {-155.47, 19.82, 2457754.2, 83.6331, 22.0145, 299.20945151, -12.48069315, 299.2140629954, -12.4843714612},
      {-155.47, 19.82, 2457754.2, 279.2347, 38.7837, 54.34243978, 18.10229814, 54.3433609212, 18.0969665621},
      {-155.47, 19.82, 2457754.2, 10.0, -70.0, 176.92185619, -39.73159189, 176.9233571718, -39.7385536030},
      {-155.47, 19.82, 2457754.2, 201.298, -11.161, 171.59567157, 58.62574188, 171.5949218101, 58.6233871303},
  };
  auto chart = make_chart();
  for (const auto& c : cases) {
    chart->site_longitude = c[0] * angles::RADIANS_PER_DEGREE;
    chart->site_latitude = c[1] * angles::RADIANS_PER_DEGREE;
    chart->jd = c[2];
    const double eq[2] = {reversed(c[3]), c[4] * angles::RADIANS_PER_DEGREE};
    double hor[2], back[2];
    SCOPED_TRACE(testing::Message() << c[0] << " " << c[3]);
    ASSERT_EQ(convert_frame(chart.get(), hor, eq, FRAME_HORIZON), 0);
    const double astropy[2] = {c[5] * angles::RADIANS_PER_DEGREE, c[6] * angles::RADIANS_PER_DEGREE};
    const double model[2] = {c[7] * angles::RADIANS_PER_DEGREE, c[8] * angles::RADIANS_PER_DEGREE};
    EXPECT_LT(separation(hor, astropy), 40.0 / 3600 * angles::RADIANS_PER_DEGREE);
    EXPECT_LT(separation(hor, model), 1e-9);
    EXPECT_NEAR(hor[1], model[1], 1e-9);
    ASSERT_EQ(convert_frame(chart.get(), back, hor, -FRAME_HORIZON), 0);
    EXPECT_LT(separation(back, eq), 1e-12);
    EXPECT_GE(back[0], 0.0);
    EXPECT_LE(back[0], angles::TWO_PI);
    // The library's own horizon routine counts its azimuth from the south.
    double from_south[2];
    ephix::equatorial_to_horizon(eq, chart->site_longitude, chart->site_latitude, chart->jd, from_south, nullptr);
    EXPECT_NEAR(std::remainder(hor[0] - (from_south[0] + angles::PI), angles::TWO_PI), 0.0, 1e-9);
  }
  // The zenith: RA = the local mean sidereal time on the equator of date.
  chart->site_longitude = 149.0 * angles::RADIANS_PER_DEGREE;
  chart->site_latitude = -35.3 * angles::RADIANS_PER_DEGREE;
  chart->jd = 2455000.1;
  const double up[2] = {0.0, angles::HALF_PI};
  double zenith[2];
  ASSERT_EQ(convert_frame(chart.get(), zenith, up, -FRAME_HORIZON), 0);
  double of_date[2] = {zenith[0], zenith[1]};
  ephix::precess_ra_dec(of_date, 2000.0, 2000.0 + (chart->jd - 2451545.0) / 365.25);
  double lmst = ephix::greenwich_mean_sidereal_time(chart->jd) + chart->site_longitude;
  EXPECT_NEAR(std::remainder(angles::TWO_PI - of_date[0] - lmst, angles::TWO_PI), 0.0, 1e-9);
  EXPECT_NEAR(of_date[1], chart->site_latitude, 1e-9);
}

TEST(ConvertFrame, EquatorialIsACopyWithTheLongitudeWrapped) {
  auto chart = make_chart();
  const double in[2] = {-0.5, 0.3};
  double out[2];
  ASSERT_EQ(convert_frame(chart.get(), out, in, FRAME_EQUATORIAL), 0);
  EXPECT_NEAR(out[0], angles::TWO_PI - 0.5, 1e-15);
  EXPECT_EQ(out[1], 0.3);
  const double turns[2] = {7 * angles::PI, -0.3};
  ASSERT_EQ(convert_frame(chart.get(), out, turns, -FRAME_EQUATORIAL), 0);
  EXPECT_NEAR(out[0], angles::PI, 1e-12);
}

TEST(ConvertFrame, UnknownFramesLeaveTheOutputAlone) {
  auto chart = make_chart();
  const double in[2] = {1.0, 0.5};
  for (int frame : {0, 5, -5, 99}) {
    double out[2] = {-7.0, -8.0};
    EXPECT_EQ(convert_frame(chart.get(), out, in, frame), -1);
    EXPECT_EQ(out[0], -7.0);
    EXPECT_EQ(out[1], -8.0);
  }
}

TEST(ConvertFrame, OutputMayBeTheInput) {
  auto chart = make_chart();
  chart->site_latitude = 0.7;
  for (int frame : {2, 3, 4}) {
    double pos[2] = {1.0, 0.5};
    double expected[2];
    convert_frame(chart.get(), expected, pos, frame);
    ASSERT_EQ(convert_frame(chart.get(), pos, pos, frame), 0);
    EXPECT_EQ(pos[0], expected[0]);
    EXPECT_EQ(pos[1], expected[1]);
  }
}

// ---------------------------------------------------------------- epochs and matrices

TEST(ChartEpoch, ByTheEquinoxLetter) {
  // astropy 5.2.1: Time('B1950.0').jyear, Time('B1900.0').jyear; the linear
  // rule is good to a few seconds there.
  EXPECT_NEAR(besselian_to_julian_year(1950.0), 1949.9997904423, 2e-7);
  EXPECT_NEAR(besselian_to_julian_year(1900.0), 1900.0008583710, 2e-7);
  EXPECT_DOUBLE_EQ(besselian_to_julian_year(1950.0), 1950.0 - 0.00020944558521560574);
  auto chart = make_chart();
  chart->jd = 2451545.0 + 3652.5;
  chart->default_epoch = 1950.0;
  const struct {
    int letter;
    double epoch;
  } cases[] = {{'B', 1950.0 - 0.00020944558521560574},
               {'b', 1950.0 - 0.00020944558521560574},
               {'D', 2010.0},
               {'d', 2010.0},
               {'J', 1950.0},
               {'j', 1950.0}};
  for (const auto& c : cases) {
    chart->default_epoch_kind = c.letter;
    EXPECT_NEAR(chart_epoch(chart.get()), c.epoch, 1e-9) << static_cast<char>(c.letter);
  }
}

TEST(EclipticMatrix, AtJ2000TurnsByTheObliquity) {
  double m[3][3];
  ecliptic_matrix(m, 2451545.0);
  const double eps = 84381.448 / 3600.0 * angles::RADIANS_PER_DEGREE;  // IAU 1980 obliquity at J2000
  const double expected[3][3] = {{1, 0, 0}, {0, std::cos(eps), std::sin(eps)}, {0, -std::sin(eps), std::cos(eps)}};
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) EXPECT_NEAR(m[i][j], expected[i][j], 1e-15) << i << j;
}

TEST(HorizonMatrix, IsARotationWithTheZenithInItsLastColumn) {
  auto chart = make_chart();
  chart->site_longitude = -70.0 * angles::RADIANS_PER_DEGREE;
  chart->site_latitude = -30.0 * angles::RADIANS_PER_DEGREE;
  double m[3][3];
  EXPECT_EQ(horizon_matrix(3, chart.get(), 2458000.3, m), 0);
  double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  EXPECT_NEAR(det, 1.0, 1e-14);
  // The north and west points lie on the horizon, 90 degrees apart.
  double north_dot_zenith = m[0][0] * m[0][2] + m[1][0] * m[1][2] + m[2][0] * m[2][2];
  double west_dot_zenith = m[0][1] * m[0][2] + m[1][1] * m[1][2] + m[2][1] * m[2][2];
  EXPECT_NEAR(north_dot_zenith, 0.0, 1e-15);
  EXPECT_NEAR(west_dot_zenith, 0.0, 1e-15);
  // Near the equator of date the pole stands at the latitude: the north
  // point and the zenith carry cos and sin of it along the pole.
  EXPECT_NEAR(m[2][0], std::cos(chart->site_latitude), 0.01);
  EXPECT_NEAR(m[2][2], std::sin(chart->site_latitude), 0.01);
  EXPECT_NEAR(m[2][1], 0.0, 0.01);
  // On a body whose orientation is not known the equator's axes stand in.
  double other[3][3];
  EXPECT_EQ(horizon_matrix(21, chart.get(), 2458000.3, other), 0);
  EXPECT_NEAR(other[2][2], std::sin(chart->site_latitude), 1e-15);
}

}  // namespace

namespace {

TEST(ProjectPoint, TypesWithoutALawOfTheirOwnDrawStereographic) {
  ProjectionInfo stereo = make_projection(PROJECTION_STEREOGRAPHIC, 50.0, 10.0, 900.0, 0.3);
  const double sky[2] = {reversed(70.0), -20.0 * angles::RADIANS_PER_DEGREE};
  double expected[2];
  int expected_result = project_point(&stereo, expected, sky);
  for (int type : {0, 6, 7}) {
    ProjectionInfo p = make_projection(type, 50.0, 10.0, 900.0, 0.3);
    double xy[2], back[2];
    EXPECT_EQ(project_point(&p, xy, sky), expected_result);
    EXPECT_DOUBLE_EQ(xy[0], expected[0]);
    EXPECT_DOUBLE_EQ(xy[1], expected[1]);
    EXPECT_EQ(unproject_point(&p, back, xy), 0);
    EXPECT_LT(separation(back, sky), 1e-12);
  }
}

}  // namespace
