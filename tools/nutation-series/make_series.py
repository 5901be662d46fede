#!/usr/bin/python3
"""Writes ephix/nutation_series.inc: the IAU 2000A nutation series
(Mathews, Herring and Buffett 2002; IERS Conventions 2003, tables 5.3a and
5.3b) cut down to the terms of at least 10 microarcseconds, with the
fundamental arguments they take and the leading complementary terms of the
equation of the equinoxes (Capitaine, Wallace and McCarthy 2003, table 3).
The Earth's axes of a site (ephix::earth_axes) are computed from it.

The series is read from the copy that Debian's python3-skyfield ships
(run with /usr/bin/python3; `apt-get install python3-skyfield`); the cut
series is then measured against Debian's python3-erfa (nut00a and eect00)
over 1900-2100 and the largest errors are written into the file.  The
program never runs this tool; its output is committed.

Usage: tools/nutation-series/make_series.py [output file]
"""
import sys

import erfa
import numpy as np
from skyfield import nutationlib as nut

# A term stays when one of its coefficients reaches this, in the series'
# unit of 0.1 microarcsecond (a rate per century counted over one century).
CUT = 100
ARCSEC = np.pi / 648000.0
UNIT = 1e-7 * ARCSEC  # 0.1 microarcsecond


def kept_terms():
    lunisolar = np.hstack([nut.lunisolar_longitude_coefficients, nut.lunisolar_obliquity_coefficients])
    planetary = np.hstack([nut.nutation_coefficients_longitude, nut.nutation_coefficients_obliquity])
    ls = np.nonzero(np.max(np.abs(lunisolar), axis=1) >= CUT)[0]
    pl = np.nonzero(np.max(np.abs(planetary), axis=1) >= CUT)[0]
    # The planetary terms take no multiple of the Sun's mean anomaly.
    assert not np.any(nut.napl_t[pl][:, 1])
    return ls, lunisolar, pl, planetary


def kept_complementary():
    amplitude = np.maximum(np.abs(nut.se0_t_0), np.abs(nut.se0_t_1))
    keep = np.nonzero(amplitude >= CUT * 1e-7)[0]
    # Only the five lunisolar arguments.
    assert not np.any(nut.ke0_t[keep][:, 5:])
    return keep


def evaluate(jd_tt, ls, lunisolar, pl, planetary, ee):
    """The cut series at TT Julian dates: dpsi, deps, complementary terms (radians)."""
    t = (jd_tt - 2451545.0) / 36525.0
    polynomials = [nut.fa0, nut.fa1, nut.fa2, nut.fa3, nut.fa4]
    args = [sum(float(polynomials[k][i]) * t ** k for k in range(5)) * ARCSEC for i in range(5)]
    arg = sum(np.outer(nut.nals_t[ls][:, i], args[i]) for i in range(5))
    s, c = np.sin(arg), np.cos(arg)
    co = lunisolar[ls]
    dpsi = (co[:, 0:1] + co[:, 1:2] * t) * s + co[:, 2:3] * c
    deps = (co[:, 3:4] + co[:, 4:5] * t) * c + co[:, 5:6] * s
    planet_args = [nut.anomaly_constant[i] + nut.anomaly_coefficient[i] * t for i in range(14)]
    planet_args[13] = planet_args[13] * t
    arg = sum(np.outer(nut.napl_t[pl][:, i], planet_args[i]) for i in range(14))
    s, c = np.sin(arg), np.cos(arg)
    co = planetary[pl]
    dpsi = dpsi.sum(axis=0) + (co[:, 0:1] * s + co[:, 1:2] * c).sum(axis=0)
    deps = deps.sum(axis=0) + (co[:, 2:3] * s + co[:, 3:4] * c).sum(axis=0)
    arg = sum(np.outer(nut.ke0_t[ee][:, i], args[i]) for i in range(5))
    comp = (nut.se0_t_0[ee][:, None] * np.sin(arg) + nut.se0_t_1[ee][:, None] * np.cos(arg)).sum(axis=0)
    return dpsi * UNIT, deps * UNIT, comp * ARCSEC


def main():
    out_path = sys.argv[1] if len(sys.argv) > 1 else "ephix/nutation_series.inc"
    ls, lunisolar, pl, planetary = kept_terms()
    ee = kept_complementary()

    # 1900-2100 every 0.37 days (every phase of the short terms is met).
    jd = np.arange(2415020.5, 2488070.5, 0.37)
    errors = np.zeros(3)
    for chunk in np.array_split(jd, 40):
        dpsi, deps, comp = evaluate(chunk, ls, lunisolar, pl, planetary, ee)
        full_psi, full_eps = erfa.nut00a(chunk, 0.0)
        full_comp = erfa.eect00(chunk, 0.0)
        errors = np.maximum(errors, [np.abs(dpsi - full_psi).max(), np.abs(deps - full_eps).max(),
                                     np.abs(comp - full_comp).max()])
    mas = errors / ARCSEC * 1000.0

    def f(v):
        return repr(float(v))

    lines = [
        "// Made by tools/nutation-series/make_series.py from the IAU 2000A nutation series",
        "// (Mathews, Herring and Buffett 2002; IERS Conventions 2003, tables 5.3a and 5.3b)",
        "// as python3-skyfield %s ships it.  Do not edit; run the tool again." % getattr(
            __import__("skyfield"), "__version__", "?"),
        "//",
        "// The terms of at least %g microarcseconds: %d of the %d lunisolar and %d of the %d"
        % (CUT / 10.0, len(ls), len(lunisolar), len(pl), len(planetary)),
        "// planetary ones, and %d complementary terms of the equation of the equinoxes." % len(ee),
        "// Against the whole series (python3-erfa %s, nut00a and eect00), 1900-2100:" % erfa.__version__,
        "// nutation in longitude within %.3f mas, in obliquity within %.3f mas, the" % (mas[0], mas[1]),
        "// complementary terms within %.3f mas." % mas[2],
    ]

    def table(comment, declaration, rows):
        lines.extend([""] + ["// " + line for line in comment] + [declaration + " = {"])
        lines.extend("    {%s}," % row for row in rows)
        lines.append("};")

    def term(multipliers, coefficients):
        return "{%s}, {%s}" % (", ".join(str(int(v)) for v in multipliers), ", ".join(f(v) for v in coefficients))

    table(["The Delaunay arguments l, l', F, D and Omega: arcseconds, coefficients of",
           "t^0 .. t^4 (t in Julian centuries of TT from J2000.0)."],
          "constexpr double DELAUNAY_POLYNOMIALS[5][5]",
          (", ".join(f(v) for v in row) for row in np.array([nut.fa0, nut.fa1, nut.fa2, nut.fa3, nut.fa4])[:, :, 0].T))
    table(["The arguments of the planetary terms, linear in t: radians and radians per",
           "century (l, l', F, D, Omega, the mean longitudes of Mercury to Neptune, and",
           "the general precession, whose value is further multiplied by t)."],
          "constexpr double PLANETARY_ARGUMENTS[14][2]",
          ("%s, %s" % (f(c0), f(c1)) for c0, c1 in zip(nut.anomaly_constant, nut.anomaly_coefficient)))
    table(["Lunisolar terms: multipliers of l, l', F, D, Omega; then, in 0.1 microarcsecond,",
           "the nutation in longitude's sin, t sin and cos coefficients and the nutation in",
           "obliquity's cos, t cos and sin coefficients."],
          "constexpr LunisolarTerm LUNISOLAR_TERMS[]", (term(nut.nals_t[i], lunisolar[i]) for i in ls))
    table(["Planetary terms: multipliers of the 14 planetary arguments; then, in 0.1",
           "microarcsecond, the nutation in longitude's sin and cos coefficients and the",
           "nutation in obliquity's sin and cos coefficients."],
          "constexpr PlanetaryTerm PLANETARY_TERMS[]", (term(nut.napl_t[i], planetary[i]) for i in pl))
    table(["Complementary terms of the equation of the equinoxes: multipliers of l, l', F,",
           "D, Omega; sin and cos coefficients in arcseconds."],
          "constexpr ComplementaryTerm COMPLEMENTARY_TERMS[]",
          (term(nut.ke0_t[i][:5], (nut.se0_t_0[i], nut.se0_t_1[i])) for i in ee))
    lines.append("")
    with open(out_path, "w") as out:
        out.write("\n".join(lines))
    print("%s: %d lunisolar, %d planetary, %d complementary terms; errors %.3f %.3f %.3f mas"
          % (out_path, len(ls), len(pl), len(ee), mas[0], mas[1], mas[2]))


if __name__ == "__main__":
    main()
