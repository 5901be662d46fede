#include "solar/satellites/sgp4_propagator.h"

#include <cmath>
#include <cstring>

#include "ephix/angles.h"
#include "ephix/epochs.h"
#include "solar/satellites/two_line_elements.h"

namespace {

// WGS-72 constants in Earth radii and minutes.
constexpr double KE = SGP4_KE;
constexpr double K2 = 0.000541308;   // J2 / 2
constexpr double CK2_1_5 = 1.5 * K2;
constexpr double CK2_0_75 = 0.75 * K2;
constexpr double CK4_1_25 = 1.25 * 0.62098875e-6;  // k4 = -3/8 J4
constexpr double A3OVK2 = 0.004690139440023056;    // -J3 / k2
constexpr double S_DEFAULT = 1.0 + 78.0 / SGP4_KM_PER_EARTH_RADIUS;
constexpr double QOMS2T = 1.880279159015271e-09;  // ((120 - 78) km)^4 in Earth radii
constexpr double SIMPLE_MODEL_LIMIT = 1.0 + 220.0 / SGP4_KM_PER_EARTH_RADIUS;
constexpr double TWO_THIRDS = 2.0 / 3.0;
// Eccentricities at or below this leave out the terms that divide by e.
constexpr double SMALL_ECCENTRICITY = 1.0e-4;
// 1 + cos i is kept at least this far from 0 (retrograde equatorial orbits).
constexpr double MIN_1_PLUS_COS_I = 1.5e-12;

// 1957 November 4.0, and ten Julian years in minutes.
constexpr double FIRST_JD = 2436146.5;
constexpr double MAX_MINUTES = 5259600.0;

// The values of the element set the deep-space terms start from.
Sdp4Elements deep_space_elements(const Sgp4State* s) {
  return {s->epoch, s->eo, s->xincl, s->omegao, s->xnodeo, s->xmo, s->xnodp, s->xmdot, s->omgdot, s->xnodot};
}

}  // namespace

int sgp4_init(Sgp4State* s, const TleElements* el) {
  std::memset(s, 0, sizeof *s);
  s->xmo = el->mean_anomaly;
  s->omegao = el->arg_perigee;
  s->xnodeo = el->ascending_node;
  s->bstar = el->bstar;
  s->xincl = el->inclination;
  s->eo = el->eccentricity;
  s->epoch = el->epoch;
  s->xndt2o = el->ndot2;
  s->xndd6o = el->nddot6;

  const double* values = &el->mean_anomaly;
  bool finite = true;
  for (int i = 0; i < 10; ++i) finite = finite && std::isfinite(values[i]);
  if (!finite || !(el->mean_motion > 0.0) || !(el->eccentricity >= 0.0) || !(el->eccentricity < 1.0)) {
    s->xnodp = 0.0;  // marks the state as not propagatable
    return SGP4_BAD_ORBIT;
  }

  const double eo = el->eccentricity;
  const double xno = el->mean_motion;
  const double cosio = std::cos(el->inclination);
  const double theta2 = cosio * cosio;
  const double x3thm1 = 3.0 * theta2 - 1.0;
  const double betao2 = 1.0 - eo * eo;
  const double betao = std::sqrt(betao2);

  // The mean motion and semi-major axis of the element set's mean elements.
  const double a1 = std::pow(KE / xno, TWO_THIRDS);
  const double del1 = CK2_1_5 * x3thm1 / (a1 * a1 * betao * betao2);
  const double ao = a1 * (1.0 - del1 * (1.0 / 3.0 + del1 * (1.0 + 134.0 / 81.0 * del1)));
  const double delo = CK2_1_5 * x3thm1 / (ao * ao * betao * betao2);
  const double xnodp = xno / (1.0 + delo);
  const double aodp = std::pow(KE / xnodp, TWO_THIRDS);
  s->ao = ao;
  s->del0 = delo;
  s->xnodp = xnodp;
  s->aodp = aodp;
  s->cosio = cosio;
  s->x3thm1 = x3thm1;

  s->isimp = ((1.0 - eo) * aodp < SIMPLE_MODEL_LIMIT) ? 1.0 : 0.0;

  // The atmosphere's s parameter for low perigees.
  double s4 = S_DEFAULT;
  double qoms24 = QOMS2T;
  const double perigee = ((1.0 - eo) * aodp - 1.0) * SGP4_KM_PER_EARTH_RADIUS;
  if (perigee < 156.0) {
    double s_star = perigee <= 98.0 ? 20.0 : perigee - 78.0;
    qoms24 = std::pow((120.0 - s_star) / SGP4_KM_PER_EARTH_RADIUS, 4.0);
    s4 = 1.0 + s_star / SGP4_KM_PER_EARTH_RADIUS;
  }

  const double pinvsq = 1.0 / (aodp * aodp * betao2 * betao2);
  const double tsi = 1.0 / (aodp - s4);
  const double eta = aodp * eo * tsi;
  const double etasq = eta * eta;
  const double eeta = eo * eta;
  const double psisq = std::fabs(1.0 - etasq);
  const double coef = qoms24 * std::pow(tsi, 4.0);
  const double coef1 = coef / std::pow(psisq, 3.5);
  const double c2 = coef1 * xnodp *
                    (aodp * (1.0 + 1.5 * etasq + eeta * (4.0 + etasq)) +
                     CK2_0_75 * tsi / psisq * x3thm1 * (8.0 + 3.0 * etasq * (8.0 + etasq)));
  const double c1 = el->bstar * c2;
  const double sinio = std::sin(el->inclination);
  const double c3 = eo > SMALL_ECCENTRICITY ? coef * tsi * A3OVK2 * xnodp * sinio / eo : 0.0;
  const double x1mth2 = 1.0 - theta2;
  const double c4 = 2.0 * xnodp * coef1 * aodp * betao2 *
                    (eta * (2.0 + 0.5 * etasq) + eo * (0.5 + 2.0 * etasq) -
                     2.0 * K2 * tsi / (aodp * psisq) *
                         (-3.0 * x3thm1 * (1.0 - 2.0 * eeta + etasq * (1.5 - 0.5 * eeta)) +
                          0.75 * x1mth2 * (2.0 * etasq - eeta * (1.0 + etasq)) * std::cos(2.0 * el->arg_perigee)));
  const double c5 = 2.0 * coef1 * aodp * betao2 * (1.0 + 2.75 * (etasq + eeta) + eeta * etasq);

  const double theta4 = theta2 * theta2;
  const double temp1 = 3.0 * K2 * pinvsq * xnodp;
  const double temp2 = temp1 * K2 * pinvsq;
  const double temp3 = CK4_1_25 * pinvsq * pinvsq * xnodp;
  const double x1m5th = 1.0 - 5.0 * theta2;
  s->xmdot = xnodp + 0.5 * temp1 * betao * x3thm1 + 0.0625 * temp2 * betao * (13.0 - 78.0 * theta2 + 137.0 * theta4);
  s->omgdot = -0.5 * temp1 * x1m5th + 0.0625 * temp2 * (7.0 - 114.0 * theta2 + 395.0 * theta4) +
              temp3 * (3.0 - 36.0 * theta2 + 49.0 * theta4);
  const double xhdot1 = -temp1 * cosio;
  s->xnodot = xhdot1 + (0.5 * temp2 * (4.0 - 19.0 * theta2) + 2.0 * temp3 * (3.0 - 7.0 * theta2)) * cosio;
  s->omgcof = el->bstar * c3 * std::cos(el->arg_perigee);
  s->xmcof = eo > SMALL_ECCENTRICITY ? -TWO_THIRDS * coef * el->bstar / eeta : 0.0;
  s->xnodcf = 3.5 * betao2 * xhdot1 * c1;
  s->t2cof = 1.5 * c1;
  double one_plus_cos = 1.0 + cosio;
  if (std::fabs(one_plus_cos) < MIN_1_PLUS_COS_I) one_plus_cos = MIN_1_PLUS_COS_I;
  s->xlcof = 0.125 * A3OVK2 * sinio * (3.0 + 5.0 * cosio) / one_plus_cos;
  s->aycof = 0.25 * A3OVK2 * sinio;
  const double delmo_root = 1.0 + eta * std::cos(el->mean_anomaly);
  s->delmo = delmo_root * delmo_root * delmo_root;
  s->sinmo = std::sin(el->mean_anomaly);
  s->x7thm1 = 7.0 * theta2 - 1.0;
  s->c1 = c1;
  s->c4 = c4;
  s->c5 = c5;
  s->eta = eta;
  s->sinio = sinio;
  s->x1mth2 = x1mth2;
  s->x1m5th = x1m5th;

  if (angles::TWO_PI / xnodp >= SGP4_DEEP_SPACE_PERIOD) {
    // The deep-space terms take the place of the higher drag terms.
    s->deep_space = 1;
    s->isimp = 1.0;
    deep_space_init(&s->deep, deep_space_elements(s));
  }

  if (s->isimp == 0.0) {
    const double c1sq = c1 * c1;
    s->d2 = 4.0 * aodp * tsi * c1sq;
    const double temp = s->d2 * tsi * c1 / 3.0;
    s->d3 = (17.0 * aodp + s4) * temp;
    s->d4 = 0.5 * temp * aodp * tsi * (221.0 * aodp + 31.0 * s4) * c1;
    s->t3cof = s->d2 + 2.0 * c1sq;
    s->t4cof = 0.25 * (3.0 * s->d3 + c1 * (12.0 * s->d2 + 10.0 * c1sq));
    s->t5cof = 0.2 * (3.0 * s->d4 + 12.0 * c1 * s->d3 + 6.0 * s->d2 * s->d2 + 15.0 * c1sq * (2.0 * s->d2 + c1sq));
  }
  return SGP4_OK;
}

int sgp4_propagate(const Sgp4State* s, double jd, double out[6]) {
  for (int i = 0; i < 6; ++i) out[i] = 0.0;
  if (!(jd >= FIRST_JD)) return SGP4_TIME_OUT_OF_RANGE;
  return sgp4_propagate_minutes(s, (jd - s->epoch) * epochs::MINUTES_PER_DAY, out);
}

namespace {

// The secular effects of gravity and atmospheric drag t minutes after the
// epoch: mean anomaly, argument of perigee and node, and the drag's factors
// of the axis, the eccentricity and the mean longitude.
struct Sgp4Secular {
  double xmp, omega, xnode;
  double tempa, tempe, templ;
};

Sgp4Secular secular_terms(const Sgp4State* s, double t) {
  const double xmdf = s->xmo + s->xmdot * t;
  const double omgadf = s->omegao + s->omgdot * t;
  const double xnoddf = s->xnodeo + s->xnodot * t;
  Sgp4Secular sec;
  sec.omega = omgadf;
  sec.xmp = xmdf;
  const double tsq = t * t;
  sec.xnode = xnoddf + s->xnodcf * tsq;
  sec.tempa = 1.0 - s->c1 * t;
  sec.tempe = s->bstar * s->c4 * t;
  sec.templ = s->t2cof * tsq;
  if (s->isimp == 0.0) {
    const double delomg = s->omgcof * t;
    const double root = 1.0 + s->eta * std::cos(xmdf);
    const double delm = s->xmcof * (root * root * root - s->delmo);
    const double temp = delomg + delm;
    sec.xmp = xmdf + temp;
    sec.omega = omgadf - temp;
    const double tcube = tsq * t;
    const double tfour = t * tcube;
    sec.tempa = sec.tempa - s->d2 * tsq - s->d3 * tcube - s->d4 * tfour;
    sec.tempe = sec.tempe + s->bstar * s->c5 * (std::sin(sec.xmp) - s->sinmo);
    sec.templ = sec.templ + s->t3cof * tcube + tfour * (s->t4cof + t * s->t5cof);
  }
  return sec;
}

// The orbit the periodics start from: axis, eccentricity, mean longitude
// and motion, inclination, node and argument of perigee, and the functions
// of the inclination the short-period terms take.
struct Sgp4Mean {
  double a = 0.0, e = 0.0, xl = 0.0, xn = 0.0;
  double incl, node, omega;
  double cosi, sini;
  double x3thm1, x1mth2, x7thm1;
  double xlcof, aycof;
};

// Near the Earth: the element set's inclination with the secular terms.
int near_earth_mean(const Sgp4State* s, const Sgp4Secular& sec, Sgp4Mean* m) {
  m->a = s->aodp * sec.tempa * sec.tempa;
  m->e = s->eo - sec.tempe;
  // A slightly negative eccentricity from the drag term is a nearly circular orbit.
  if (!(m->e < 1.0) || !(m->e >= -0.001)) return SGP4_BAD_ORBIT;
  if (m->e < 1.0e-6) m->e = 1.0e-6;
  if (!((1.0 - m->e) * m->a > 1.0)) return SGP4_BAD_ORBIT;
  m->xl = sec.xmp + sec.omega + sec.xnode + s->xnodp * sec.templ;
  m->xn = KE / std::pow(m->a, 1.5);
  return SGP4_OK;
}

// In deep space the Moon and the Sun move the inclination, the node and
// the argument of perigee, secularly and periodically.
int deep_space_mean(const Sgp4State* s, double t, const Sgp4Secular& sec, Sgp4Mean* out) {
  const Sdp4Elements elements = deep_space_elements(s);
  Sdp4Mean m{s->eo, sec.omega, s->xincl, sec.xnode, sec.xmp, s->xnodp};
  deep_space_secular(&s->deep, elements, t, &m);
  if (!(m.nm > 0.0)) return SGP4_BAD_ORBIT;
  out->a = std::pow(KE / m.nm, TWO_THIRDS) * sec.tempa * sec.tempa;
  out->xn = KE / std::pow(out->a, 1.5);
  double em = m.em - sec.tempe;
  if (!(em < 1.0) || !(em >= -0.001)) return SGP4_BAD_ORBIT;
  if (em < 1.0e-6) em = 1.0e-6;
  const double mm = m.mm + s->xnodp * sec.templ;
  const double nodem = std::fmod(m.nodem, angles::TWO_PI);
  const double argpm = std::fmod(m.argpm, angles::TWO_PI);
  const double xlm = std::fmod(mm + m.argpm + m.nodem, angles::TWO_PI);
  Sdp4Osculating p{em, m.inclm, nodem, argpm, std::fmod(xlm - argpm - nodem, angles::TWO_PI)};
  deep_space_periodics(&s->deep, t, &p);
  if (p.inclp < 0.0) {
    p.inclp = -p.inclp;
    p.nodep += angles::PI;
    p.argpp -= angles::PI;
  }
  if (!(p.ep >= 0.0) || !(p.ep <= 1.0)) return SGP4_BAD_ORBIT;
  out->e = p.ep;
  out->incl = p.inclp;
  out->node = p.nodep;
  out->omega = p.argpp;
  out->xl = p.mp + p.argpp + p.nodep;
  out->cosi = std::cos(out->incl);
  out->sini = std::sin(out->incl);
  const double cosi = out->cosi, sini = out->sini;
  const double theta2 = cosi * cosi;
  out->x3thm1 = 3.0 * theta2 - 1.0;
  out->x1mth2 = 1.0 - theta2;
  out->x7thm1 = 7.0 * theta2 - 1.0;
  double one_plus_cos = 1.0 + cosi;
  if (std::fabs(one_plus_cos) < MIN_1_PLUS_COS_I) one_plus_cos = MIN_1_PLUS_COS_I;
  out->xlcof = 0.125 * A3OVK2 * sini * (3.0 + 5.0 * cosi) / one_plus_cos;
  out->aycof = 0.25 * A3OVK2 * sini;
  return SGP4_OK;
}

// Kepler's equation in the long-period elements: the eccentric longitude
// (its sine and cosine).
// The iteration starts from the mean longitude less the node, within one
// turn of 0 on the side of its sign, as the reference formulation does:
// for an eccentricity near 1 ten bounded steps may not converge, and
// where they end depends on the start.
void solve_kepler(double capu, double axn, double ayn, double* sinepw, double* cosepw) {
  double epw = capu;
  for (int i = 0; i < 10; ++i) {
    *sinepw = std::sin(epw);
    *cosepw = std::cos(epw);
    double step = (capu - ayn * *cosepw + axn * *sinepw - epw) / (1.0 - ayn * *sinepw - axn * *cosepw);
    // The step is bounded, as in standard SGP4, so that a poor first guess
    // at a high eccentricity cannot throw the iteration off.
    if (std::fabs(step) >= 0.95) step = step > 0.0 ? 0.95 : -0.95;
    epw += step;
    if (std::fabs(step) < 1.0e-12) break;
  }
  *sinepw = std::sin(epw);
  *cosepw = std::cos(epw);
}

// The position and velocity of the orbit with its long- and short-period
// periodics.
int periodic_state(const Sgp4Mean& m, double out[6]) {
  const double a = m.a, e = m.e;
  const double beta = std::sqrt(1.0 - e * e);

  // Long-period periodics.
  const double axn = e * std::cos(m.omega);
  double temp = 1.0 / (a * beta * beta);
  const double xll = temp * m.xlcof * axn;
  const double aynl = temp * m.aycof;
  const double xlt = m.xl + xll;
  const double ayn = e * std::sin(m.omega) + aynl;

  double sinepw = 0.0, cosepw = 0.0;
  solve_kepler(std::fmod(xlt - m.node, angles::TWO_PI), axn, ayn, &sinepw, &cosepw);

  // Short-period preliminaries.
  const double ecose = axn * cosepw + ayn * sinepw;
  const double esine = axn * sinepw - ayn * cosepw;
  const double elsq = axn * axn + ayn * ayn;
  temp = 1.0 - elsq;
  const double pl = a * temp;
  if (!(a > 0.0) || !(pl > 0.0)) return SGP4_BAD_AXIS;
  if (temp < 0.0) return SGP4_BAD_EL2;
  const double r = a * (1.0 - ecose);
  const double temp1 = 1.0 / r;
  const double rdot = KE * std::sqrt(a) * esine * temp1;
  const double rfdot = KE * std::sqrt(pl) * temp1;
  const double temp2 = a * temp1;
  const double betal = std::sqrt(temp);
  const double temp3 = 1.0 / (1.0 + betal);
  const double cosu = temp2 * (cosepw - axn + ayn * esine * temp3);
  const double sinu = temp2 * (sinepw - ayn - axn * esine * temp3);
  const double u = std::atan2(sinu, cosu);
  const double sin2u = 2.0 * sinu * cosu;
  const double cos2u = 2.0 * cosu * cosu - 1.0;
  const double tk = 1.0 / pl;
  const double tk1 = K2 * tk;
  const double tk2 = tk1 * tk;

  // Short-period periodics.
  const double rk = r * (1.0 - 1.5 * tk2 * betal * m.x3thm1) + 0.5 * tk1 * m.x1mth2 * cos2u;
  // Below the surface: the orbit has decayed, and the model's place means
  // nothing.
  if (rk < 1.0) return SGP4_DECAYED;
  const double uk = u - 0.25 * tk2 * m.x7thm1 * sin2u;
  const double xnodek = m.node + 1.5 * tk2 * m.cosi * sin2u;
  const double xinck = m.incl + 1.5 * tk2 * m.cosi * m.sini * cos2u;
  const double rdotk = rdot - m.xn * tk1 * m.x1mth2 * sin2u;
  const double rfdotk = rfdot + m.xn * tk1 * (m.x1mth2 * cos2u + 1.5 * m.x3thm1);

  // Orientation vectors.
  const double sinuk = std::sin(uk), cosuk = std::cos(uk);
  const double sinik = std::sin(xinck), cosik = std::cos(xinck);
  const double sinnok = std::sin(xnodek), cosnok = std::cos(xnodek);
  const double xmx = -sinnok * cosik;
  const double xmy = cosnok * cosik;
  const double ux = xmx * sinuk + cosnok * cosuk;
  const double uy = xmy * sinuk + sinnok * cosuk;
  const double uz = sinik * sinuk;
  const double vx = xmx * cosuk - cosnok * sinuk;
  const double vy = xmy * cosuk - sinnok * sinuk;
  const double vz = sinik * cosuk;

  double result[6] = {
      rk * ux, rk * uy, rk * uz, rdotk * ux + rfdotk * vx, rdotk * uy + rfdotk * vy, rdotk * uz + rfdotk * vz};
  for (double v : result)
    if (!std::isfinite(v)) return SGP4_BAD_ORBIT;
  for (int i = 0; i < 6; ++i) out[i] = result[i];
  return SGP4_OK;
}

}  // namespace

int sgp4_propagate_minutes(const Sgp4State* s, double t, double out[6]) {
  for (int i = 0; i < 6; ++i) out[i] = 0.0;
  if (!(s->xnodp > 0.0) || !std::isfinite(s->aodp)) return SGP4_BAD_ORBIT;
  if (!(t <= MAX_MINUTES && t >= -MAX_MINUTES) || !(s->epoch + t / epochs::MINUTES_PER_DAY >= FIRST_JD)) return SGP4_TIME_OUT_OF_RANGE;

  const Sgp4Secular sec = secular_terms(s, t);
  Sgp4Mean m = {
      .incl = s->xincl,
      .node = sec.xnode,
      .omega = sec.omega,
      .cosi = s->cosio,
      .sini = s->sinio,
      .x3thm1 = s->x3thm1,
      .x1mth2 = s->x1mth2,
      .x7thm1 = s->x7thm1,
      .xlcof = s->xlcof,
      .aycof = s->aycof,
  };
  const int mean = s->deep_space ? deep_space_mean(s, t, sec, &m) : near_earth_mean(s, sec, &m);
  if (mean != SGP4_OK) return mean;
  return periodic_state(m, out);
}
