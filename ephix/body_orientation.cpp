// Orientation of the bodies of the solar system: the body-fixed axes at a
// date, in the J2000 equatorial frame.
//
// Every body but the Earth follows the recommended rotation models of the
// IAU Working Group on Cartographic Coordinates and Rotational Elements
// (B. A. Archinal et al., Celestial Mechanics and Dynamical Astronomy 109,
// 101-135, 2011, the 2009 report): the right ascension a0 and declination
// d0 of the north pole in the ICRF and the angle W of the prime meridian,
// each a polynomial in time with periodic terms, for T Julian centuries
// and d days of TD from J2000.0.  Jupiter's Systems I and II are the
// classical rotation rates of its equatorial and temperate belts, Saturn's
// System I that of its equatorial belt (same report).
#include <array>
#include <cmath>
#include <cstddef>

#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"

namespace ephix {
namespace {

constexpr int kEarth = 3;

// The Earth: the mean equator and equinox of date turned by the mean
// sidereal time, with y towards 90 degrees west.
void earth_orientation(double jd, double m[3][3]) {
  double p[3][3];
  precession_matrix(2000.0, epochs::jd_to_epoch(jd), p);
  double theta = greenwich_mean_sidereal_time(jd);
  double c = std::cos(theta), s = std::sin(theta);
  for (int k = 0; k < 3; k++) {
    m[0][k] = c * p[0][k] + s * p[1][k];
    m[1][k] = s * p[0][k] - c * p[1][k];
    m[2][k] = p[2][k];
  }
}

// The arguments of the periodic terms, each a0 + a1 t (+ a2 T^2) degrees,
// t in days (per_day) or centuries.
enum Arg {
  // Mercury's librations
  ME1,
  ME2,
  ME3,
  ME4,
  ME5,
  // Mars
  MA1,
  MA2,
  MA3,
  // Jupiter's pole
  JA,
  JB,
  JC,
  JD,
  JE,
  // Jupiter's satellites
  J1,
  J2,
  J3,
  J4,
  J5,
  J6,
  J7,
  J8,
  // Saturn's satellites
  S3,
  S4,
  S5,
  S6,
  // Uranus' satellites
  U1,
  U2,
  U3,
  U4,
  U5,
  U6,
  U7,
  U8,
  U9,
  U10,
  U11,
  U12,
  U13,
  U14,
  U15,
  U16,
  // Neptune and its satellites
  N,
  N1,
  N2,
  N3,
  N4,
  N5,
  N6,
  N7,
  // The Moon
  E1,
  E2,
  E3,
  E4,
  E5,
  E6,
  E7,
  E8,
  E9,
  E10,
  E11,
  E12,
  E13,
  ARG_COUNT
};

struct ArgDef {
  double a0, a1, a2;
  bool per_day;
};

constexpr std::array<ArgDef, ARG_COUNT> kArgs = {{
    {174.791086, 4.092335, 0, true},
    {349.582171, 8.184670, 0, true},
    {164.373257, 12.277005, 0, true},
    {339.164343, 16.369340, 0, true},
    {153.955429, 20.461675, 0, true},
    {169.51, -0.4357640, 0, true},
    {192.93, 1128.4096700, 8.864, true},
    {53.47, -0.0181510, 0, true},
    {99.360714, 4850.4046, 0, false},
    {175.895369, 1191.9605, 0, false},
    {300.323162, 262.5475, 0, false},
    {114.012305, 6070.2476, 0, false},
    {49.511251, 64.3000, 0, false},
    {73.32, 91472.9, 0, false},
    {24.62, 45137.2, 0, false},
    {283.90, 4850.7, 0, false},
    {355.80, 1191.3, 0, false},
    {119.90, 262.1, 0, false},
    {229.80, 64.3, 0, false},
    {352.25, 2382.6, 0, false},
    {113.35, 6070.0, 0, false},
    {177.40, -36505.5, 0, false},
    {300.00, -7225.9, 0, false},
    {316.45, 506.2, 0, false},
    {345.20, -1016.3, 0, false},
    {115.75, 54991.87, 0, false},
    {141.69, 41887.66, 0, false},
    {135.03, 29927.35, 0, false},
    {61.77, 25733.59, 0, false},
    {249.32, 24471.46, 0, false},
    {43.86, 22278.41, 0, false},
    {77.66, 20289.42, 0, false},
    {157.36, 16652.76, 0, false},
    {101.81, 12872.63, 0, false},
    {138.64, 8061.81, 0, false},
    {102.23, -2024.22, 0, false},
    {316.41, 2863.96, 0, false},
    {304.01, -51.94, 0, false},
    {308.71, -93.17, 0, false},
    {340.82, -75.32, 0, false},
    {259.14, -504.81, 0, false},
    {357.85, 52.316, 0, false},
    {323.92, 62606.6, 0, false},
    {220.51, 55064.2, 0, false},
    {354.27, 46564.5, 0, false},
    {75.31, 26109.4, 0, false},
    {35.36, 14325.4, 0, false},
    {142.61, 2824.6, 0, false},
    {177.85, 52.316, 0, false},
    {125.045, -0.0529921, 0, true},
    {250.089, -0.1059842, 0, true},
    {260.008, 13.0120009, 0, true},
    {176.625, 13.3407154, 0, true},
    {357.529, 0.9856003, 0, true},
    {311.589, 26.4057084, 0, true},
    {134.963, 13.0649930, 0, true},
    {276.617, 0.3287146, 0, true},
    {34.226, 1.7484877, 0, true},
    {15.134, -0.1589763, 0, true},
    {119.743, 0.0036096, 0, true},
    {239.961, 0.1643573, 0, true},
    {25.053, 12.9590088, 0, true},
}};

// One periodic term: ra sin(k A) in a0, dec cos(k A) in d0, w sin(k A) and
// wc cos(k A) in W, A the argument.
struct Term {
  int arg;
  int k;
  double ra, dec, w, wc;
};

// A rotation model: a0 = ra0 + ra1 T, d0 = dec0 + dec1 T,
// W = w0 + w1 d + w2 T^2 + wd2 d^2, with the terms added.
struct Model {
  double ra0, ra1, dec0, dec1, w0, w1, w2, wd2;
  std::array<Term, 13> terms;
  int term_count;
};

// The periodic terms shared by Neptune and its inner satellites.
constexpr Term kNeptuneN{N, 1, 0.70, -0.51, -0.48, 0};

constexpr Model kSun{286.13, 0, 63.87, 0, 84.176, 14.1844000, 0, 0, {}, 0};
constexpr Model kMercury{281.0097,
                         -0.0328,
                         61.4143,
                         -0.0049,
                         329.5469,
                         6.1385025,
                         0,
                         0,
                         {{{ME1, 1, 0, 0, 0.00993822, 0},
                           {ME2, 1, 0, 0, -0.00104581, 0},
                           {ME3, 1, 0, 0, -0.00010280, 0},
                           {ME4, 1, 0, 0, -0.00002364, 0},
                           {ME5, 1, 0, 0, -0.00000532, 0}}},
                         5};
constexpr Model kVenus{272.76, 0, 67.16, 0, 160.20, -1.4813688, 0, 0, {}, 0};
constexpr Model kMars{317.68143, -0.1061, 52.88650, -0.0609, 176.630, 350.89198226, 0, 0, {}, 0};
constexpr Model kJupiter{268.056595,
                         -0.006499,
                         64.495303,
                         0.002413,
                         284.95,
                         870.5360000,
                         0,
                         0,
                         {{{JA, 1, 0.000117, 0.000050, 0, 0},
                           {JB, 1, 0.000938, 0.000404, 0, 0},
                           {JC, 1, 0.001432, 0.000617, 0, 0},
                           {JD, 1, 0.000030, -0.000013, 0, 0},
                           {JE, 1, 0.002150, 0.000926, 0, 0}}},
                         5};
constexpr Model kSaturn{40.589, -0.036, 83.537, -0.004, 38.90, 810.7939024, 0, 0, {}, 0};
constexpr Model kUranus{257.311, 0, -15.175, 0, 203.81, -501.1600928, 0, 0, {}, 0};
constexpr Model kNeptune{299.36, 0, 43.46, 0, 249.978, 541.1397757, 0, 0, {{kNeptuneN}}, 1};
constexpr Model kPluto{132.993, 0, -6.163, 0, 302.695, 56.3625225, 0, 0, {}, 0};
constexpr Model kMoon{269.9949,
                      0.0031,
                      66.5392,
                      0.0130,
                      38.3213,
                      13.17635815,
                      0,
                      -1.4e-12,
                      {{{E1, 1, -3.8787, 1.5419, 3.5610, 0},
                        {E2, 1, -0.1204, 0.0239, 0.1208, 0},
                        {E3, 1, 0.0700, -0.0278, -0.0642, 0},
                        {E4, 1, -0.0172, 0.0068, 0.0158, 0},
                        {E5, 1, 0, 0, 0.0252, 0},
                        {E6, 1, 0.0072, -0.0029, -0.0066, 0},
                        {E7, 1, 0, 0.0009, -0.0047, 0},
                        {E8, 1, 0, 0, -0.0046, 0},
                        {E9, 1, 0, 0, 0.0028, 0},
                        {E10, 1, -0.0052, 0.0008, 0.0052, 0},
                        {E11, 1, 0, 0, 0.0040, 0},
                        {E12, 1, 0, 0, 0.0019, 0},
                        {E13, 1, 0.0043, -0.0009, -0.0044, 0}}},
                      13};

// The satellites.
constexpr Model kIo{268.05, -0.009, 64.50,
                    0.003,  200.39, 203.4889538,
                    0,      0,      {{{J3, 1, 0.094, 0.040, -0.085, 0}, {J4, 1, 0.024, 0.011, -0.022, 0}}},
                    2};
constexpr Model kEuropa{268.08,
                        -0.009,
                        64.51,
                        0.003,
                        36.022,
                        101.3747235,
                        0,
                        0,
                        {{{J4, 1, 1.086, 0.468, -0.980, 0},
                          {J5, 1, 0.060, 0.026, -0.054, 0},
                          {J6, 1, 0.015, 0.007, -0.014, 0},
                          {J7, 1, 0.009, 0.002, -0.008, 0}}},
                        4};
constexpr Model kGanymede{
    268.20,
    -0.009,
    64.57,
    0.003,
    44.064,
    50.3176081,
    0,
    0,
    {{{J4, 1, -0.037, -0.016, 0.033, 0}, {J5, 1, 0.431, 0.186, -0.389, 0}, {J6, 1, 0.091, 0.039, -0.082, 0}}},
    3};
constexpr Model kCallisto{
    268.72,
    -0.009,
    64.83,
    0.003,
    259.51,
    21.5710715,
    0,
    0,
    {{{J5, 1, -0.068, -0.029, 0.061, 0}, {J6, 1, 0.590, 0.254, -0.533, 0}, {J8, 1, 0.010, -0.004, -0.009, 0}}},
    3};
constexpr Model kAmalthea{268.05, -0.009, 64.49,
                          0.003,  231.67, 722.6314560,
                          0,      0,      {{{J1, 1, -0.84, -0.36, 0.76, 0}, {J1, 2, 0.01, 0, -0.01, 0}}},
                          2};
constexpr Model kThebe{268.05, -0.009, 64.49,
                       0.003,  8.56,   533.7004100,
                       0,      0,      {{{J2, 1, -2.11, -0.91, 1.91, 0}, {J2, 2, 0.04, 0.01, -0.04, 0}}},
                       2};
constexpr Model kAdrastea{268.05, -0.009, 64.49, 0.003, 33.29, 1206.9986602, 0, 0, {}, 0};
constexpr Model kMetis{268.05, -0.009, 64.49, 0.003, 346.09, 1221.2547301, 0, 0, {}, 0};
constexpr Model kMimas{40.66,  -0.036, 83.52,
                       -0.004, 333.46, 381.9945550,
                       0,      0,      {{{S3, 1, 13.56, -1.53, -13.48, 0}, {S5, 1, 0, 0, -44.85, 0}}},
                       2};
constexpr Model kEnceladus{40.66, -0.036, 83.52, -0.004, 6.32, 262.7318996, 0, 0, {}, 0};
constexpr Model kTethys{
    40.66, -0.036, 83.52, -0.004, 8.95, 190.6979085, 0, 0, {{{S4, 1, 9.66, -1.09, -9.60, 0}, {S5, 1, 0, 0, 2.23, 0}}},
    2};
constexpr Model kDione{40.66, -0.036, 83.52, -0.004, 357.6, 131.5349316, 0, 0, {}, 0};
constexpr Model kRhea{40.38, -0.036, 83.55, -0.004, 235.16, 79.6900478, 0, 0, {{{S6, 1, 3.10, -0.35, -3.08, 0}}}, 1};
constexpr Model kTitan{39.4827, 0, 83.4279, 0, 186.5855, 22.5769768, 0, 0, {}, 0};
constexpr Model kIapetus{318.16, -3.949, 75.03, -1.143, 355.2, 4.5379572, 0, 0, {}, 0};
constexpr Model kPhoebe{356.90, 0, 77.80, 0, 178.58, 931.639, 0, 0, {}, 0};
constexpr Model kAtlas{40.58, -0.036, 83.53, -0.004, 137.88, 598.3060000, 0, 0, {}, 0};
constexpr Model kPrometheus{40.58, -0.036, 83.53, -0.004, 296.14, 587.289000, 0, 0, {}, 0};
constexpr Model kPandora{40.58, -0.036, 83.53, -0.004, 162.92, 572.7891000, 0, 0, {}, 0};
constexpr Model kPan{40.6, -0.036, 83.5, -0.004, 48.8, 626.0440000, 0, 0, {}, 0};
constexpr Model kAriel{
    257.43, 0, -15.10, 0, 156.22, -142.8356681, 0, 0, {{{U13, 1, 0.29, 0.28, 0.08, 0}, {U12, 1, 0, 0, 0.05, 0}}}, 2};
constexpr Model kUmbriel{
    257.43, 0, -15.10, 0, 108.05, -86.8688923, 0, 0, {{{U14, 1, 0.21, 0.20, 0.06, 0}, {U12, 1, 0, 0, -0.09, 0}}}, 2};
constexpr Model kTitania{257.43, 0, -15.10, 0, 77.74, -41.3514316, 0, 0, {{{U15, 1, 0.29, 0.28, 0.08, 0}}}, 1};
constexpr Model kOberon{257.43, 0, -15.10, 0, 6.77, -26.7394932, 0, 0, {{{U16, 1, 0.16, 0.16, 0.04, 0}}}, 1};
constexpr Model kMiranda{257.43,
                         0,
                         -15.08,
                         0,
                         30.70,
                         -254.6906892,
                         0,
                         0,
                         {{{U11, 1, 4.41, 4.25, 1.15, 0},
                           {U11, 2, -0.04, -0.02, -0.09, 0},
                           {U12, 1, 0, 0, -1.27, 0},
                           {U12, 2, 0, 0, 0.15, 0}}},
                         4};
constexpr Model kCordelia{257.31, 0, -15.18, 0, 127.69, -1074.5205730, 0, 0, {{{U1, 1, -0.15, 0.14, -0.04, 0}}}, 1};
constexpr Model kOphelia{257.31, 0, -15.18, 0, 130.35, -956.4068150, 0, 0, {{{U2, 1, -0.09, 0.09, -0.03, 0}}}, 1};
constexpr Model kBianca{257.31, 0, -15.18, 0, 105.46, -828.3914760, 0, 0, {{{U3, 1, -0.16, 0.16, -0.04, 0}}}, 1};
constexpr Model kCressida{257.31, 0, -15.18, 0, 59.16, -776.5816320, 0, 0, {{{U4, 1, -0.04, 0.04, -0.01, 0}}}, 1};
constexpr Model kDesdemona{257.31, 0, -15.18, 0, 95.08, -760.0531690, 0, 0, {{{U5, 1, -0.17, 0.16, -0.04, 0}}}, 1};
constexpr Model kJuliet{257.31, 0, -15.18, 0, 302.56, -730.1253660, 0, 0, {{{U6, 1, -0.06, 0.06, -0.02, 0}}}, 1};
constexpr Model kPortia{257.31, 0, -15.18, 0, 25.03, -701.4865870, 0, 0, {{{U7, 1, -0.09, 0.09, -0.02, 0}}}, 1};
constexpr Model kRosalind{257.31, 0, -15.18, 0, 314.90, -644.6311260, 0, 0, {{{U8, 1, -0.29, 0.28, -0.08, 0}}}, 1};
constexpr Model kBelinda{257.31, 0, -15.18, 0, 297.46, -577.3628170, 0, 0, {{{U9, 1, -0.03, 0.03, -0.01, 0}}}, 1};
constexpr Model kPuck{257.31, 0, -15.18, 0, 91.24, -472.5450690, 0, 0, {{{U10, 1, -0.33, 0.31, -0.09, 0}}}, 1};
constexpr Model kPhobos{317.68, -0.108, 52.90,
                        -0.061, 35.06,  1128.8445850,
                        8.864,  0,      {{{MA1, 1, 1.79, -1.08, -1.42, 0}, {MA2, 1, 0, 0, -0.78, 0}}},
                        2};
constexpr Model kDeimos{
    316.65, -0.108, 53.52, -0.061, 79.41, 285.1618970, -0.520, 0, {{{MA3, 1, 2.98, -1.78, -2.58, 0.19}}}, 1};
constexpr Model kTriton{299.36,
                        0,
                        41.17,
                        0,
                        296.53,
                        -61.2572637,
                        0,
                        0,
                        {{{N7, 1, -32.35, 22.55, 22.25, 0},
                          {N7, 2, -6.28, 2.10, 6.73, 0},
                          {N7, 3, -2.08, 0.55, 2.05, 0},
                          {N7, 4, -0.74, 0.16, 0.74, 0},
                          {N7, 5, -0.28, 0.05, 0.28, 0},
                          {N7, 6, -0.11, 0.02, 0.11, 0},
                          {N7, 7, -0.07, 0.01, 0.05, 0},
                          {N7, 8, -0.02, 0, 0.02, 0},
                          {N7, 9, -0.01, 0, 0.01, 0}}},
                        9};
constexpr Model kNaiad{299.36, 0,      43.36,
                       0,      254.06, 1222.8441209,
                       0,      0,      {{kNeptuneN, {N1, 1, -6.49, -4.75, 4.40, 0}, {N1, 2, 0.25, 0.09, -0.27, 0}}},
                       3};
constexpr Model kThalassa{
    299.36, 0, 43.45, 0, 102.06, 1155.7555612, 0, 0, {{kNeptuneN, {N2, 1, -0.28, -0.21, 0.19, 0}}}, 2};
constexpr Model kDespina{
    299.36, 0, 43.45, 0, 306.51, 1075.7341562, 0, 0, {{{N, 1, 0.70, -0.51, -0.49, 0}, {N3, 1, -0.09, -0.07, 0.06, 0}}},
    2};
constexpr Model kGalatea{299.36, 0, 43.43, 0, 258.09, 839.6597686, 0, 0, {{kNeptuneN, {N4, 1, -0.07, -0.05, 0.05, 0}}},
                         2};
constexpr Model kLarissa{299.36, 0, 43.41, 0, 179.41, 649.0534470, 0, 0, {{kNeptuneN, {N5, 1, -0.27, -0.20, 0.19, 0}}},
                         2};
constexpr Model kProteus{299.27, 0, 42.91, 0, 93.38, 320.7654228, 0, 0, {{kNeptuneN, {N6, 1, -0.05, -0.04, 0.04, 0}}},
                         2};
constexpr Model kCharon{132.993, 0, -6.163, 0, 122.695, 56.3625225, 0, 0, {}, 0};

// Jupiter's Systems I and II and Saturn's Systems I and II: other prime
// meridians on the same pole.  Saturn's System II, the classical period of
// its temperate belts (10 h 38 m 25.4 s), has no zero point in the models;
// it is taken to coincide with System III at J2000.0.
constexpr double kJupiterSystemI[2] = {67.1, 877.900};
constexpr double kJupiterSystemII[2] = {43.3, 870.270};
constexpr double kSaturnSystemI[2] = {227.2037, 844.3};
constexpr double kSaturnSystemII[2] = {38.90, 360.0 * epochs::SECONDS_PER_DAY / 38305.4};

// The model of a body number, or null for a body without one (the Earth
// has its own branch; Hyperion tumbles; the outer irregular satellites
// and the rest have no model).
const Model* model_of(int body) {
  switch (body) {
    case 0: return &kSun;
    case 1: return &kMercury;
    case 2: return &kVenus;
    case 4: return &kMars;
    case 5: return &kJupiter;
    case 6: return &kSaturn;
    case 7: return &kUranus;
    case 8: return &kNeptune;
    case 9: return &kPluto;
    case 10: return &kMoon;
    case 11: return &kIo;
    case 12: return &kEuropa;
    case 13: return &kGanymede;
    case 14: return &kCallisto;
    case 15: return &kMimas;
    case 16: return &kEnceladus;
    case 17: return &kTethys;
    case 18: return &kDione;
    case 19: return &kRhea;
    case 20: return &kTitan;
    case 22: return &kIapetus;
    case 23: return &kAriel;
    case 24: return &kUmbriel;
    case 25: return &kTitania;
    case 26: return &kOberon;
    case 27: return &kMiranda;
    case 28: return &kPhobos;
    case 29: return &kDeimos;
    case 30: return &kTriton;
    case 31: return &kCharon;
    case 40: return &kPhoebe;
    case 47: return &kAmalthea;
    case 48: return &kThebe;
    case 49: return &kAdrastea;
    case 50: return &kMetis;
    case 51: return &kAtlas;
    case 52: return &kPrometheus;
    case 53: return &kPandora;
    case 54: return &kPan;
    case 55: return &kCordelia;
    case 56: return &kOphelia;
    case 57: return &kBianca;
    case 58: return &kCressida;
    case 59: return &kDesdemona;
    case 60: return &kJuliet;
    case 61: return &kPortia;
    case 62: return &kRosalind;
    case 63: return &kBelinda;
    case 64: return &kPuck;
    case 66: return &kProteus;
    case 67: return &kLarissa;
    case 68: return &kDespina;
    case 69: return &kGalatea;
    case 70: return &kThalassa;
    case 71: return &kNaiad;
    default: return nullptr;
  }
}

// The pole's right ascension and declination and the prime meridian's
// angle (radians) of a body with a model at the TD date jd_td.
void rotation_elements(int body, int kind, double jd_td, double* ra, double* dec, double* w) {
  const Model* model = model_of(body);
  const double d = jd_td - epochs::J2000_JD;
  const double T = d / epochs::DAYS_PER_JULIAN_CENTURY;
  double a0 = model->ra0 + model->ra1 * T;
  double d0 = model->dec0 + model->dec1 * T;
  double W = model->w0 + model->w1 * d + model->w2 * T * T + model->wd2 * d * d;
  if (body == 5 && (kind == 1 || kind == 2)) {
    const double* s = kind == 1 ? kJupiterSystemI : kJupiterSystemII;
    W = s[0] + s[1] * d;
  } else if (body == 6 && (kind == 1 || kind == 2)) {
    const double* s = kind == 1 ? kSaturnSystemI : kSaturnSystemII;
    W = s[0] + s[1] * d;
  }
  for (int i = 0; i < model->term_count; i++) {
    const Term& term = model->terms[i];
    const ArgDef& def = kArgs[term.arg];
    double t = def.per_day ? d : T;
    double A = (def.a0 + def.a1 * t + def.a2 * T * T) * term.k * angles::RADIANS_PER_DEGREE;
    double s = std::sin(A), c = std::cos(A);
    a0 += term.ra * s;
    d0 += term.dec * c;
    W += term.w * s + term.wc * c;
  }
  *ra = a0 * angles::RADIANS_PER_DEGREE;
  *dec = d0 * angles::RADIANS_PER_DEGREE;
  *w = angles::wrap_two_pi(std::fmod(W, 360.0) * angles::RADIANS_PER_DEGREE);
}

}  // namespace

int body_orientation(int body, int kind, double jd, double m[3][3]) {
  if (body == kEarth) {
    earth_orientation(jd, m);
    return 0;
  }
  if (!model_of(body) || !std::isfinite(jd)) return -1;
  double a0 = 0, d0 = 0, W = 0;
  rotation_elements(body, kind, jd + delta_t(jd) / epochs::SECONDS_PER_DAY, &a0, &d0, &W);
  // The pole, the ascending node Q of the body's equator on the J2000
  // equator (right ascension a0 + 90 degrees), and the equator's axis 90
  // degrees beyond it; the prime meridian lies W from Q.
  const double pole[3] = {std::cos(d0) * std::cos(a0), std::cos(d0) * std::sin(a0), std::sin(d0)};
  const double q[3] = {-std::sin(a0), std::cos(a0), 0.0};
  const double r[3] = {pole[1] * q[2] - pole[2] * q[1], pole[2] * q[0] - pole[0] * q[2],
                       pole[0] * q[1] - pole[1] * q[0]};
  const double c = std::cos(W), s = std::sin(W);
  for (int k = 0; k < 3; k++) {
    m[0][k] = c * q[k] + s * r[k];
    // Towards 90 degrees west of the prime meridian.
    m[1][k] = s * q[k] - c * r[k];
    m[2][k] = pole[k];
  }
  return 0;
}

}  // namespace ephix
