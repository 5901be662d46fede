// Inside the library: the constants the satellite theories share, and the
// pole directions the Galilean and Saturnian theories refer their
// satellites to (for the sky-plane pictures of their satellites).
#pragma once

namespace ephix {

// The program's astronomical unit in km.
inline constexpr double KM_PER_AU = 149597870.0;

// The size of the Jupiter radius in which ordinal 6 gives its vectors: the
// radius the body-position code multiplies by to get AU.
inline constexpr double GALILEAN_RESULT_RADIUS_AU = 0.0004773506334013981;
// The Jupiter radius of the Galilean theory itself (its semi-major axes
// and periodic terms are in this unit).
inline constexpr double GALILEAN_THEORY_RADIUS_KM = 71398.0;
// The Saturn radius of the Saturnian theory's semi-major axes: the theory
// counts 2475 of them to the astronomical unit (Titan's 20.216193 radii
// are then its 1,221,900 km).
inline constexpr double SATURN_THEORY_RADIUS_KM = KM_PER_AU / 2475.0;

// Unit vector of Jupiter's rotation pole as the Galilean theory has it,
// ecliptic and equinox of the TD date jd.
void galilean_pole(double jd, double pole[3]);
// Unit vector of Saturn's rotation pole as the Saturnian theory has it,
// ecliptic and equinox of the TD date jd.
void saturn_pole(double jd, double pole[3]);

}  // namespace ephix
