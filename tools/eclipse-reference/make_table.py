#!/usr/bin/python3
"""Writes tests/solar/events/eclipse_reference.inc: the Moon and Sun eclipses of
2015-2030 with their times of greatest eclipse, from the Sun and Moon of
Debian's python3-ephem (4.1) and the geometry of their definitions:

Moon eclipse: greatest eclipse is the least angular distance of the Moon's
centre (geocentric) from the shadow axis (the direction opposite the Sun);
it is an eclipse when that distance is below the penumbra's radius on the
Earth's shadow enlarged by 1.02 plus the Moon's semidiameter.
Sun eclipse: greatest eclipse is the least distance of the axis of the
Moon's shadow (the line from the Sun through the Moon) from the Earth's
centre; it is an eclipse when that distance (gamma, Earth radii) is below
0.9972 plus the penumbra's radius in the fundamental plane.

Eclipses within 0.01 (in magnitude) of these limits are marked borderline;
the tests do not require them.  Every full and new moon of the span is
tried; minima are found by golden-section search to a second.  Times are UT
(ephem's delta T).

Run by hand (never at test time):
    /usr/bin/python3 tools/eclipse-reference/make_table.py
"""
import math
import os

import ephem

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "tests", "solar", "events", "eclipse_reference.inc")
DJD = 2415020.0
RE = 6378.137
RS = 696000.0
KM = ephem.meters_per_au / 1000.0


def vec(body, t):
    body.compute(ephem.Date(t), epoch=ephem.Date(t))
    ra, dec = float(body.g_ra), float(body.g_dec)
    d = body.earth_distance * KM
    return [d * math.cos(dec) * math.cos(ra), d * math.cos(dec) * math.sin(ra), d * math.sin(dec)]


def sub(a, b):
    return [a[i] - b[i] for i in range(3)]


def dot(a, b):
    return sum(a[i] * b[i] for i in range(3))


def norm(a):
    return math.sqrt(dot(a, a))


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def lunar(t):
    m, s = vec(ephem.Moon(), t), vec(ephem.Sun(), t)
    axis = [-c / norm(s) for c in s]
    sigma = math.atan2(norm(cross(m, axis)), dot(m, axis))
    pm, ps, ss = math.asin(RE / norm(m)), math.asin(RE / norm(s)), math.asin(RS / norm(s))
    pen = 1.02 * (0.99834 * pm + ps + ss) + math.asin(0.2725076 * RE / norm(m))
    return sigma, pen, 1.02 * 2 * ss  # the penumbra's width, for the borderline test


def solar(t):
    m, s = vec(ephem.Moon(), t), vec(ephem.Sun(), t)
    d = sub(m, s)
    u = [c / norm(d) for c in d]
    gamma = norm(cross(m, u)) / RE
    z = -dot(m, u)
    rp = 0.2725076 * RE
    tan_f1 = math.tan(math.asin((RS + rp) / norm(d)))
    return gamma, 0.9972 + (rp + z * tan_f1) / RE, 0.55


def minimum(f, t):
    g = (math.sqrt(5) - 1) / 2
    a, b = t - 0.3, t + 0.3
    c, d = b - g * (b - a), a + g * (b - a)
    while b - a > 1.0 / 86400:
        if f(c)[0] < f(d)[0]:
            b = d
        else:
            a = c
        c, d = b - g * (b - a), a + g * (b - a)
    return (a + b) / 2


def main():
    rows = []
    for kind, finder, f in ((0, ephem.next_full_moon, lunar), (1, ephem.next_new_moon, solar)):
        t = ephem.Date((2015, 1, 1))
        while t < ephem.Date((2031, 1, 1)):
            e = float(finder(t))
            t = ephem.Date(e + 1)
            if e >= ephem.Date((2031, 1, 1)):
                break
            tg = minimum(f, e)
            dist, limit, width = f(tg)
            margin = (limit - dist) / width  # in magnitude
            if margin < -0.01:
                continue
            rows.append((kind, tg + DJD, 0 if abs(margin) < 0.01 else 1))
    with open(OUT, "w") as out:
        out.write("// Written by tools/eclipse-reference/make_table.py from python3-ephem; do not edit.\n")
        out.write("// kind (0 Moon, 1 Sun), greatest eclipse (UT JD), 1 certain / 0 borderline.\n")
        for kind, t, sure in sorted(rows, key=lambda r: r[1]):
            out.write("    {%d, %.6f, %d},  // %s\n" % (kind, t, sure, ephem.Date(t - DJD)))


main()
