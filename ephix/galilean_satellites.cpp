// The four Galilean satellites of Jupiter (galilean_satellites): the
// higher-accuracy method of J. Meeus, Astronomical Algorithms (2nd ed.,
// 1998), chapter 44, which follows J. H. Lieske's theory E5.  The periodic terms are typed in
// as published there.  The theory gives each satellite's longitude,
// latitude and radius vector about Jupiter's equator; they are turned into
// rectangular coordinates in the ecliptic and equinox of date.
#include <cmath>

#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "ephix/satellite_theories.h"

namespace ephix {
namespace {

double sind(double degrees) { return std::sin(degrees * angles::RADIANS_PER_DEGREE); }
double cosd(double degrees) { return std::cos(degrees * angles::RADIANS_PER_DEGREE); }

// The orientation of Jupiter's equator at the TD date jd: the inclination I
// of the equator on the orbit, the node psi of the equator on the ecliptic
// (equinox of date), and the node and inclination of the orbit on the
// ecliptic of date (Meeus, chapter 31), all in degrees.
struct JupiterFrame {
  double I, psi, node, incl;
};

// Rectangular coordinates about Jupiter's equator (x towards the equator's
// node psi) carried into the ecliptic and equinox of date.
void equator_to_ecliptic(const JupiterFrame& f, const double in[3], double out[3]) {
  // To the plane of Jupiter's orbit.
  double a1 = in[0];
  double b1 = in[1] * cosd(f.I) - in[2] * sind(f.I);
  double c1 = in[1] * sind(f.I) + in[2] * cosd(f.I);
  // From the orbit's node on the equator to the orbit's node on the ecliptic.
  double phi = f.psi - f.node;
  double a2 = a1 * cosd(phi) - b1 * sind(phi);
  double b2 = a1 * sind(phi) + b1 * cosd(phi);
  double c2 = c1;
  // To the ecliptic.
  double a3 = a2;
  double b3 = b2 * cosd(f.incl) - c2 * sind(f.incl);
  double c3 = b2 * sind(f.incl) + c2 * cosd(f.incl);
  // From the orbit's node to the equinox.
  out[0] = a3 * cosd(f.node) - b3 * sind(f.node);
  out[1] = a3 * sind(f.node) + b3 * cosd(f.node);
  out[2] = c3;
}

// The arguments of the theory at the TD date jd, in degrees.
struct Arguments {
  double l1, l2, l3, l4;    // mean longitudes
  double p1, p2, p3, p4;    // longitudes of the perijoves
  double w1, w2, w3, w4;    // longitudes of the nodes on Jupiter's equator
  double G, G5, PI_J, lib;  // mean anomalies of Jupiter and Saturn, Jupiter's perihelion, free libration
  JupiterFrame frame;
};

Arguments arguments_at(double jd) {
  Arguments a{};
  double t = jd - 2443000.5;
  a.l1 = 106.07719 + 203.488955790 * t;
  a.l2 = 175.73161 + 101.374724735 * t;
  a.l3 = 120.55883 + 50.317609207 * t;
  a.l4 = 84.44459 + 21.571071177 * t;
  a.p1 = 97.0881 + 0.16138586 * t;
  a.p2 = 154.8663 + 0.04726307 * t;
  a.p3 = 188.1840 + 0.00712734 * t;
  a.p4 = 335.2868 + 0.00184000 * t;
  a.w1 = 312.3346 - 0.13279386 * t;
  a.w2 = 100.4411 - 0.03263064 * t;
  a.w3 = 119.1942 - 0.00717703 * t;
  a.w4 = 322.6186 - 0.00175934 * t;
  // The principal inequality in Jupiter's longitude.
  double gamma = 0.33033 * sind(163.679 + 0.0010512 * t) + 0.03439 * sind(34.486 - 0.0161731 * t);
  a.lib = 199.6766 + 0.17379190 * t;
  double psi = 316.5182 - 0.00000208 * t;
  a.G = 30.23756 + 0.0830925701 * t + gamma;
  a.G5 = 31.97853 + 0.0334597339 * t;
  a.PI_J = 13.469942;
  // The equinox of the theory is B1950: precession to the date.
  double T0 = (jd - 2433282.423) / epochs::DAYS_PER_JULIAN_CENTURY;
  double P = 1.3966626 * T0 + 0.0003088 * T0 * T0;
  a.frame.psi = psi + P;
  double T1900 = (jd - 2415020.5) / epochs::DAYS_PER_JULIAN_CENTURY;
  a.frame.I = 3.120262 + 0.0006 * T1900;
  double T = (jd - epochs::J2000_JD) / epochs::DAYS_PER_JULIAN_CENTURY;
  a.frame.node = 100.464407 + T * (1.0209774 + T * (0.00040315 + T * 0.000000404));
  a.frame.incl = 1.303267 + T * (-0.0019877 + T * (0.00003320 + T * 0.000000097));
  return a;
}

}  // namespace

void galilean_pole(double jd, double pole[3]) {
  Arguments a = arguments_at(jd);
  const double z[3] = {0.0, 0.0, 1.0};
  equator_to_ecliptic(a.frame, z, pole);
}

int galilean_satellites(double jd, double out[4][3], int mask, int /*flags*/) {
  for (int k = 0; k < 4; k++) out[k][0] = out[k][1] = out[k][2] = 0.0;
  if (!std::isfinite(jd)) return -1;
  const Arguments a = arguments_at(jd);
  const double l1 = a.l1, l2 = a.l2, l3 = a.l3, l4 = a.l4;
  const double p1 = a.p1, p2 = a.p2, p3 = a.p3, p4 = a.p4;
  const double w1 = a.w1, w2 = a.w2, w3 = a.w3, w4 = a.w4;
  const double G = a.G, G5 = a.G5, PJ = a.PI_J, lib = a.lib;
  const double psi = 316.5182 - 0.00000208 * (jd - 2443000.5);

  // Periodic terms in the longitudes (degrees).
  const double s1 =
      0.47259 * sind(2 * (l1 - l2)) - 0.03478 * sind(p3 - p4) + 0.01081 * sind(l2 - 2 * l3 + p3) + 0.00738 * sind(lib) +
      0.00713 * sind(l2 - 2 * l3 + p2) - 0.00674 * sind(p1 + p3 - 2 * PJ - 2 * G) + 0.00666 * sind(l2 - 2 * l3 + p4) +
      0.00445 * sind(l1 - p3) - 0.00354 * sind(l1 - l2) - 0.00317 * sind(2 * psi - 2 * PJ) + 0.00265 * sind(l1 - p4) -
      0.00186 * sind(G) + 0.00162 * sind(p2 - p3) + 0.00158 * sind(4 * (l1 - l2)) - 0.00155 * sind(l1 - l3) -
      0.00138 * sind(psi + w3 - 2 * PJ - 2 * G) - 0.00115 * sind(2 * (l1 - 2 * l2 + w2)) + 0.00089 * sind(p2 - p4) +
      0.00085 * sind(l1 + p3 - 2 * PJ - 2 * G) + 0.00083 * sind(w2 - w3) + 0.00053 * sind(psi - w2);
  const double s2 =
      1.06476 * sind(2 * (l2 - l3)) + 0.04256 * sind(l1 - 2 * l2 + p3) + 0.03581 * sind(l2 - p3) +
      0.02395 * sind(l1 - 2 * l2 + p4) + 0.01984 * sind(l2 - p4) - 0.01778 * sind(lib) + 0.01654 * sind(l2 - p2) +
      0.01334 * sind(l2 - 2 * l3 + p2) + 0.01294 * sind(p3 - p4) - 0.01142 * sind(l2 - l3) - 0.01057 * sind(G) -
      0.00775 * sind(2 * (psi - PJ)) + 0.00524 * sind(2 * (l1 - l2)) - 0.00460 * sind(l1 - l3) +
      0.00316 * sind(psi - 2 * G + w3 - 2 * PJ) - 0.00203 * sind(p1 + p3 - 2 * PJ - 2 * G) + 0.00146 * sind(psi - w3) -
      0.00145 * sind(2 * G) + 0.00125 * sind(psi - w4) - 0.00115 * sind(l1 - 2 * l3 + p3) -
      0.00094 * sind(2 * (l2 - w2)) + 0.00086 * sind(2 * (l1 - 2 * l2 + w2)) - 0.00086 * sind(5 * G5 - 2 * G + 52.225) -
      0.00078 * sind(l2 - l4) - 0.00064 * sind(3 * l3 - 7 * l4 + 4 * p4) + 0.00064 * sind(p1 - p4) -
      0.00063 * sind(l1 - 2 * l3 + p4) + 0.00058 * sind(w3 - w4) + 0.00056 * sind(2 * (psi - PJ - G)) +
      0.00056 * sind(2 * (l2 - l4)) + 0.00055 * sind(2 * (l1 - l3)) + 0.00052 * sind(3 * l3 - 7 * l4 + p3 + 3 * p4) -
      0.00043 * sind(l1 - p3) + 0.00041 * sind(5 * (l2 - l3)) + 0.00041 * sind(p4 - PJ) + 0.00032 * sind(w2 - w3) +
      0.00032 * sind(2 * (l3 - G - PJ));
  const double s3 =
      0.16490 * sind(l3 - p3) + 0.09081 * sind(l3 - p4) - 0.06907 * sind(l2 - l3) + 0.03784 * sind(p3 - p4) +
      0.01846 * sind(2 * (l3 - l4)) - 0.01340 * sind(G) - 0.01014 * sind(2 * (psi - PJ)) +
      0.00704 * sind(l2 - 2 * l3 + p3) - 0.00620 * sind(l2 - 2 * l3 + p2) - 0.00541 * sind(l3 - l4) +
      0.00381 * sind(l2 - 2 * l3 + p4) + 0.00235 * sind(psi - w3) + 0.00198 * sind(psi - w4) + 0.00176 * sind(lib) +
      0.00130 * sind(3 * (l3 - l4)) + 0.00125 * sind(l1 - l3) - 0.00119 * sind(5 * G5 - 2 * G + 52.225) +
      0.00109 * sind(l1 - l2) - 0.00100 * sind(3 * l3 - 7 * l4 + 4 * p4) + 0.00091 * sind(w3 - w4) +
      0.00080 * sind(3 * l3 - 7 * l4 + p3 + 3 * p4) - 0.00075 * sind(2 * l2 - 3 * l3 + p3) +
      0.00072 * sind(p1 + p3 - 2 * PJ - 2 * G) + 0.00069 * sind(p4 - PJ) - 0.00058 * sind(2 * l3 - 3 * l4 + p4) -
      0.00057 * sind(l3 - 2 * l4 + p4) + 0.00056 * sind(l3 + p3 - 2 * PJ - 2 * G) - 0.00052 * sind(l2 - 2 * l3 + p1) -
      0.00050 * sind(p2 - p3) + 0.00048 * sind(l3 - 2 * l4 + p3) - 0.00045 * sind(2 * l2 - 3 * l3 + p4) -
      0.00041 * sind(p2 - p4) - 0.00038 * sind(2 * G) - 0.00037 * sind(p3 - p4 + w3 - w4) -
      0.00032 * sind(3 * l3 - 7 * l4 + 2 * p3 + 2 * p4) + 0.00030 * sind(4 * (l3 - l4)) +
      0.00029 * sind(l3 + p4 - 2 * PJ - 2 * G) - 0.00028 * sind(w3 + psi - 2 * PJ - 2 * G) +
      0.00026 * sind(l3 - PJ - G) + 0.00024 * sind(l2 - 3 * l3 + 2 * l4) + 0.00021 * sind(2 * (l3 - PJ - G)) -
      0.00021 * sind(l3 - p2) + 0.00017 * sind(2 * (l3 - p3));
  const double s4 =
      0.84287 * sind(l4 - p4) + 0.03431 * sind(p4 - p3) - 0.03305 * sind(2 * (psi - PJ)) - 0.03211 * sind(G) -
      0.01862 * sind(l4 - p3) + 0.01186 * sind(psi - w4) + 0.00623 * sind(l4 + p4 - 2 * G - 2 * PJ) +
      0.00387 * sind(2 * (l4 - p4)) - 0.00284 * sind(5 * G5 - 2 * G + 52.225) - 0.00234 * sind(2 * (psi - p4)) -
      0.00223 * sind(l3 - l4) - 0.00208 * sind(l4 - PJ) + 0.00178 * sind(psi + w4 - 2 * p4) + 0.00134 * sind(p4 - PJ) +
      0.00125 * sind(2 * (l4 - G - PJ)) - 0.00117 * sind(2 * G) - 0.00112 * sind(2 * (l3 - l4)) +
      0.00107 * sind(3 * l3 - 7 * l4 + 4 * p4) + 0.00102 * sind(l4 - G - PJ) + 0.00096 * sind(2 * l4 - psi - w4) +
      0.00087 * sind(2 * (psi - w4)) - 0.00085 * sind(3 * l3 - 7 * l4 + p3 + 3 * p4) +
      0.00085 * sind(l3 - 2 * l4 + p4) - 0.00081 * sind(2 * (l4 - psi)) + 0.00071 * sind(l4 + p4 - 2 * PJ - 3 * G) +
      0.00061 * sind(l1 - l4) - 0.00056 * sind(psi - w3) - 0.00054 * sind(l3 - 2 * l4 + p3) + 0.00051 * sind(l2 - l4) +
      0.00042 * sind(2 * (psi - G - PJ)) + 0.00039 * sind(2 * (p4 - w4)) + 0.00036 * sind(psi + PJ - p4 - w4) +
      0.00035 * sind(2 * G5 - G + 188.37) - 0.00035 * sind(l4 - p4 + 2 * PJ - 2 * psi) -
      0.00032 * sind(l4 + p4 - 2 * PJ - G) + 0.00030 * sind(2 * G5 - 2 * G + 149.15) +
      0.00029 * sind(3 * l3 - 7 * l4 + 2 * p3 + 2 * p4) + 0.00028 * sind(l4 - p4 + 2 * psi - 2 * PJ) -
      0.00028 * sind(2 * (l4 - w4)) - 0.00027 * sind(p3 - p4 + w3 - w4) - 0.00026 * sind(5 * G5 - 3 * G + 188.37) +
      0.00025 * sind(w4 - w3) - 0.00025 * sind(l2 - 3 * l3 + 2 * l4) - 0.00023 * sind(3 * (l3 - l4)) +
      0.00021 * sind(2 * l4 - 2 * PJ - 3 * G) - 0.00021 * sind(2 * l3 - 3 * l4 + p4) + 0.00019 * sind(l4 - p4 - G) -
      0.00019 * sind(2 * l4 - p3 - p4) - 0.00018 * sind(l4 - p4 + G) - 0.00016 * sind(l4 + p3 - 2 * PJ - 2 * G);

  const double L1 = l1 + s1, L2 = l2 + s2, L3 = l3 + s3, L4 = l4 + s4;

  // Latitudes on Jupiter's equator (tangents).
  const double B1 =
      std::atan(0.0006393 * sind(L1 - w1) + 0.0001825 * sind(L1 - w2) + 0.0000329 * sind(L1 - w3) -
                0.0000311 * sind(L1 - psi) + 0.0000093 * sind(L1 - w4) +
                0.0000075 * sind(3 * L1 - 4 * l2 - 1.9927 * s1 + w2) + 0.0000046 * sind(L1 + psi - 2 * PJ - 2 * G));
  const double B2 = std::atan(0.0081004 * sind(L2 - w2) + 0.0004512 * sind(L2 - w3) - 0.0003284 * sind(L2 - psi) +
                              0.0001160 * sind(L2 - w4) + 0.0000272 * sind(l1 - 2 * l3 + 1.0146 * s2 + w2) -
                              0.0000144 * sind(L2 - w1) + 0.0000143 * sind(L2 + psi - 2 * PJ - 2 * G) +
                              0.0000035 * sind(L2 - psi + G) - 0.0000028 * sind(l1 - 2 * l3 + 1.0146 * s2 + w3));
  const double B3 = std::atan(
      0.0032402 * sind(L3 - w3) - 0.0016911 * sind(L3 - psi) + 0.0006847 * sind(L3 - w4) - 0.0002797 * sind(L3 - w2) +
      0.0000321 * sind(L3 + psi - 2 * PJ - 2 * G) + 0.0000051 * sind(L3 - psi + G) - 0.0000045 * sind(L3 - psi - G) -
      0.0000045 * sind(L3 + psi - 2 * PJ) + 0.0000037 * sind(L3 + psi - 2 * PJ - 3 * G) +
      0.0000030 * sind(2 * l2 - 3 * L3 + 4.03 * s3 + w2) - 0.0000021 * sind(2 * l2 - 3 * L3 + 4.03 * s3 + w3));
  const double B4 = std::atan(-0.0076579 * sind(L4 - psi) + 0.0044134 * sind(L4 - w4) - 0.0005112 * sind(L4 - w3) +
                              0.0000773 * sind(L4 + psi - 2 * PJ - 2 * G) + 0.0000104 * sind(L4 - psi + G) -
                              0.0000102 * sind(L4 - psi - G) + 0.0000088 * sind(L4 + psi - 2 * PJ - 3 * G) -
                              0.0000038 * sind(L4 + psi - 2 * PJ - G));

  // Radius vectors in the theory's Jupiter radii.
  const double R1 = 5.90569 * (1 - 0.0041339 * cosd(2 * (l1 - l2)) - 0.0000387 * cosd(l1 - p3) -
                               0.0000214 * cosd(l1 - p4) + 0.0000170 * cosd(l1 - l2) - 0.0000131 * cosd(4 * (l1 - l2)) +
                               0.0000106 * cosd(l1 - l3) - 0.0000066 * cosd(l1 + p3 - 2 * PJ - 2 * G));
  const double R2 =
      9.39657 * (1 + 0.0093848 * cosd(l1 - l2) - 0.0003116 * cosd(l2 - p3) - 0.0001744 * cosd(l2 - p4) -
                 0.0001442 * cosd(l2 - p2) + 0.0000553 * cosd(l2 - l3) + 0.0000523 * cosd(l1 - l3) -
                 0.0000290 * cosd(2 * (l1 - l2)) + 0.0000164 * cosd(2 * (l2 - w2)) +
                 0.0000107 * cosd(l1 - 2 * l3 + p3) - 0.0000102 * cosd(l2 - p1) - 0.0000091 * cosd(2 * (l1 - l3)));
  const double R3 =
      14.98832 * (1 - 0.0014388 * cosd(l3 - p3) - 0.0007919 * cosd(l3 - p4) + 0.0006342 * cosd(l2 - l3) -
                  0.0001761 * cosd(2 * (l3 - l4)) + 0.0000294 * cosd(l3 - l4) - 0.0000156 * cosd(3 * (l3 - l4)) +
                  0.0000156 * cosd(l1 - l3) - 0.0000153 * cosd(l1 - l2) + 0.0000070 * cosd(2 * l2 - 3 * l3 + p3) -
                  0.0000051 * cosd(l3 + p3 - 2 * PJ - 2 * G));
  const double R4 =
      26.36273 * (1 - 0.0073546 * cosd(l4 - p4) + 0.0001621 * cosd(l4 - p3) + 0.0000974 * cosd(l3 - l4) -
                  0.0000543 * cosd(l4 + p4 - 2 * PJ - 2 * G) - 0.0000271 * cosd(2 * (l4 - p4)) +
                  0.0000182 * cosd(l4 - PJ) + 0.0000177 * cosd(2 * (l3 - l4)) - 0.0000167 * cosd(2 * l4 - psi - w4) +
                  0.0000167 * cosd(psi - w4) - 0.0000155 * cosd(2 * (l4 - PJ - G)) + 0.0000142 * cosd(2 * (l4 - psi)) +
                  0.0000105 * cosd(l1 - l4) + 0.0000092 * cosd(l2 - l4) - 0.0000089 * cosd(l4 - PJ - G) -
                  0.0000062 * cosd(l4 + p4 - 2 * PJ - 3 * G) + 0.0000048 * cosd(2 * (l4 - w4)));

  const double L[4] = {L1, L2, L3, L4};
  const double B[4] = {B1, B2, B3, B4};
  const double R[4] = {R1, R2, R3, R4};
  // From the theory's radius to the radius of the result.
  const double scale = GALILEAN_THEORY_RADIUS_KM / (GALILEAN_RESULT_RADIUS_AU * KM_PER_AU);
  const double precession = a.frame.psi - psi;
  for (int k = 0; k < 4; k++) {
    if (!(mask & (1 << k))) continue;
    // Longitude counted from the equator's node, both in the equinox of date.
    double u = (L[k] + precession - a.frame.psi) * angles::RADIANS_PER_DEGREE;
    double v[3] = {R[k] * std::cos(u) * std::cos(B[k]), R[k] * std::sin(u) * std::cos(B[k]), R[k] * std::sin(B[k])};
    equator_to_ecliptic(a.frame, v, out[k]);
    for (int c = 0; c < 3; c++) out[k][c] *= scale;
  }
  return 0;
}

}  // namespace ephix
