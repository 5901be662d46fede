// Brent's root finder: a bracketed root of a function of one variable by
// inverse quadratic interpolation and secant steps, falling back to
// bisection whenever a step would not shrink the bracket well enough.
// Used wherever an event (a crossing of the horizon, of the Earth's shadow,
// of an altitude) is refined from a bracket in which its function changes
// sign: the answer lies within the tolerance of the crossing whatever the
// starting bracket, so that the same event comes out the same from any
// first estimate.
#pragma once

#include <algorithm>
#include <cmath>

namespace ephix {

// A root of f on [a, b], where fa = f(a) and fb = f(b) are of opposite signs
// (or one of them 0), to within tolerance, in at most max_steps
// evaluations of f.
template <typename F>
double find_root(F&& f, double a, double b, double fa, double fb, double tolerance, int max_steps = 100) {
  if (fa == 0.0) return a;
  if (fb == 0.0) return b;
  double c = a, fc = fa, d = b - a, e = d;
  for (int i = 0; i < max_steps; ++i) {
    if ((fb > 0.0) == (fc > 0.0)) {
      c = a;
      fc = fa;
      d = e = b - a;
    }
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b;
      b = c;
      c = a;
      fa = fb;
      fb = fc;
      fc = fa;
    }
    const double tol = 0.5 * tolerance;
    const double m = 0.5 * (c - b);
    if (std::fabs(m) <= tol || fb == 0.0) break;
    if (std::fabs(e) >= tol && std::fabs(fa) > std::fabs(fb)) {
      double p, q;
      const double s = fb / fa;
      if (a == c) {
        p = 2.0 * m * s;
        q = 1.0 - s;
      } else {
        const double qq = fa / fc, r = fb / fc;
        p = s * (2.0 * m * qq * (qq - r) - (b - a) * (r - 1.0));
        q = (qq - 1.0) * (r - 1.0) * (s - 1.0);
      }
      if (p > 0.0) q = -q;
      else p = -p;
      if (2.0 * p < std::min(3.0 * m * q - std::fabs(tol * q), std::fabs(e * q))) {
        e = d;
        d = p / q;
      } else {
        d = e = m;
      }
    } else {
      d = e = m;
    }
    a = b;
    fa = fb;
    b += std::fabs(d) > tol ? d : (m > 0.0 ? tol : -tol);
    fb = f(b);
  }
  return b;
}

}  // namespace ephix
