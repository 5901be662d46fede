#!/usr/bin/python3
"""Writes tests/solar/minor_bodies/minor_body_positions.inc: heliocentric positions of
asteroids and comets of the sample data set from an independent two-body
propagation, Debian's python3-skyfield (its universal-variable propagator,
skyfield.keplerlib.propagate; run with /usr/bin/python3).  The tests read
the table; they never run this tool.

Each case is the element line as the sample data set holds it (an MPCORB
line of "asteroid\\mpcorb.dat" or a line of "comets.dat", made by
make_minor_body_data), a dynamical-time Julian date and the heliocentric
position (AU, ecliptic and equinox of J2000) at that date.  The state at
perihelion is made from the elements here; skyfield carries it to the date.

Usage: tools/minor-body-reference/make_minor_reference.py <sample data folder> [output file]
"""
import math
import sys

import numpy as np
from skyfield.keplerlib import propagate

GM = 0.00029591220828559115  # k^2, AU^3/day^2


def day_number(day, month, year, julian):
    """JD of the noon of a calendar date (day may be 0 or run over)."""
    if month <= 2:
        year -= 1
        month += 12
    b = 0
    if not julian:
        a = year // 100
        b = 2 - a + a // 4
    return math.floor(365.25 * (year + 4716)) + math.floor(30.6001 * (month + 1)) + day + b - 1524


def perihelion_state(q, e, i, w, node):
    i, w, node = map(math.radians, (i, w, node))
    cw, sw, cn, sn, ci, si = (math.cos(w), math.sin(w), math.cos(node), math.sin(node), math.cos(i), math.sin(i))
    p = np.array([cw * cn - sw * sn * ci, cw * sn + sw * cn * ci, sw * si])
    qv = np.array([-sw * cn - cw * sn * ci, -sw * sn + cw * cn * ci, cw * si])
    return q * p, math.sqrt(GM * (1 + e) / q) * qv


def unpack_epoch(t):
    val = lambda c: int(c) if c.isdigit() else ord(c) - 55
    year = 100 * (ord(t[0]) - 55) + int(t[1:3])
    return day_number(val(t[4]), val(t[3]), year, False) - 0.5


def mpcorb_case(line, dates):
    epoch = unpack_epoch(line[20:25])
    m, w, node, i, e, a = (float(line[26:35]), float(line[37:46]), float(line[48:57]), float(line[59:68]),
                           float(line[70:79]), float(line[92:103]))
    q = a * (1 - e)
    n = math.sqrt(GM / a**3)
    mm = m - 360 if m > 180 else m
    t_peri = epoch - math.radians(mm) / n
    return t_peri, perihelion_state(q, e, i, w, node), [epoch + d for d in dates]


def comet_case(line, dates):
    f = line[42:].split()
    day, month, year, m, q, e, i, w, node = float(f[0]), int(f[1]), int(f[2]), float(f[3]), *map(float, f[4:9])
    assert m == 0.0
    t_peri = day_number(0, month, year, year < 1583) + day - 0.5
    return t_peri, perihelion_state(q, e, i, w, node), [t_peri + d for d in dates]


def find(lines, text):
    for line in lines:
        if text in line:
            return line.rstrip("\r\n")
    raise SystemExit("no line with " + text)


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    root = sys.argv[1]
    out_path = sys.argv[2] if len(sys.argv) > 2 else "tests/solar/minor_bodies/minor_body_positions.inc"
    with open(root + "/asteroid/mpcorb.dat", encoding="latin-1") as f:
        mpcorb = f.readlines()
    with open(root + "/comets.dat", encoding="latin-1") as f:
        comets = f.readlines()

    cases = []
    # Asteroids at their epoch and up to 200 days away: low and high
    # eccentricities and inclinations, a distant object.
    for text in ("(1) Ceres", "(2) Pallas", "(3) Juno", "(4) Vesta", "(10) Hygiea", "(87) Sylvia", "(153) Hilda",
                 "Hidalgo", "Icarus", "Phaethon", "Eros"):
        try:
            line = find(mpcorb, text)
        except SystemExit:
            continue
        t_peri, state, dates = mpcorb_case(line, [0.0, -137.25, 200.0])
        cases.append((0, line, t_peri, state, dates))
    # Comets near perihelion: periodic, long-period, near-parabolic and
    # hyperbolic orbits.
    near_parabolic = [l for l in comets[1:] if 0 < abs(float(l[86:95]) - 1.0) < 3e-4 and float(l[72:83]) < 2.0]
    hyperbolic = [l for l in comets[1:] if float(l[86:95]) > 1.05]
    parabolic = [l for l in comets[1:] if float(l[86:95]) == 1.0]
    chosen = [find(comets, "2P/Encke"), find(comets, "1P/Halley"), find(comets, "Hale-Bopp"), find(comets, "C/2019 Q4")]
    chosen += [l.rstrip("\r\n") for l in near_parabolic[:2] + hyperbolic[:2] + parabolic[:1]]
    for line in chosen:
        t_peri, state, dates = comet_case(line, [0.0, -3.5, 11.0, 60.0])
        cases.append((1, line, t_peri, state, dates))

    rows = []
    for kind, line, t_peri, (r0, v0), dates in cases:
        for t in dates:
            r, v = propagate(r0, v0, t_peri, np.array([t]), GM)
            x, y, z = np.ravel(r)[:3]
            rows.append('{%d, "%s", %.6f, %.12f, %.12f, %.12f},' % (kind, line.replace('"', '\\"'), t, x, y, z))
    import skyfield
    with open(out_path, "w") as out:
        out.write("// Made by tools/minor-body-reference/make_minor_reference.py from python3-skyfield %s\n" %
                  skyfield.__version__)
        out.write("// (Debian, two-body propagation): kind (0 MPCORB line, 1 element line), the line, TD Julian\n")
        out.write("// date, heliocentric x, y, z (AU, ecliptic J2000).  Do not edit; run the tool again.\n")
        out.write("\n".join(rows) + "\n")
    print("%d cases written to %s" % (len(rows), out_path))


if __name__ == "__main__":
    main()
