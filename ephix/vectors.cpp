// Vector and matrix algebra of the library: unit vectors, products with a
// frame matrix and its transpose, and plane rotations.
#include "ephix/ephix.h"

#include <cmath>

namespace ephix {

// Rounding can carry a cosine just past 1, such as 1.0000000000000002, for which acos gives NaN;
// clamped, it gives an angle of 0.
double arc_cosine(double x) {
  if (x > 1.0) x = 1.0;
  if (x < -1.0) x = -1.0;
  return std::acos(x);
}

double arc_sine(double x) {
  if (x > 1.0) x = 1.0;
  if (x < -1.0) x = -1.0;
  return std::asin(x);
}

void unit_vector(double lon, double lat, double v[3]) {
  double c = std::cos(lat);
  v[0] = c * std::cos(lon);
  v[1] = c * std::sin(lon);
  v[2] = std::sin(lat);
}

void multiply_matrix_vector(const double m[3][3], const double v[3], double out[3]) {
  // The product is gathered in r first, so that out may be the same array as v.
  double r[3];
  for (int i = 0; i < 3; i++) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  for (int i = 0; i < 3; i++) out[i] = r[i];
}

// For a rotation matrix the transpose is the inverse, so this undoes multiply_matrix_vector.
void multiply_matrix_transpose_vector(const double m[3][3], const double v[3], double out[3]) {
  double r[3];
  for (int i = 0; i < 3; i++) r[i] = m[0][i] * v[0] + m[1][i] * v[1] + m[2][i] * v[2];
  for (int i = 0; i < 3; i++) out[i] = r[i];
}

int transpose_matrix(double m[3][3]) {
  for (int i = 0; i < 3; i++) {
    // Starting above the diagonal swaps each pair once; a full pass would swap it back.
    for (int j = i + 1; j < 3; j++) {
      double t = m[i][j];
      m[i][j] = m[j][i];
      m[j][i] = t;
    }
  }
  return 0;
}

void identity_matrix(double m[3][3]) {
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) m[i][j] = (i == j) ? 1.0 : 0.0;
}

// A quarter turn carries row i into row j and row j into minus row i. Equal or out-of-range
// indices leave m unchanged.
void rotate_matrix_rows(double m[3][3], int i, int j, double angle) {
  if (i < 0 || i > 2 || j < 0 || j > 2 || i == j) return;
  double c = std::cos(angle), s = std::sin(angle);
  for (int k = 0; k < 3; k++) {
    double a = m[i][k], b = m[j][k];
    m[i][k] = a * c - b * s;
    m[j][k] = a * s + b * c;
  }
}

void rotate_vector_about_x(double v[3], double angle) {
  double c = std::cos(angle), s = std::sin(angle);
  // Both old components are needed for each new one, so they are saved before v is overwritten.
  double y = v[1], z = v[2];
  v[1] = y * c - z * s;
  v[2] = y * s + z * c;
}

}  // namespace ephix
