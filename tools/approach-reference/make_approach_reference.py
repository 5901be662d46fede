#!/usr/bin/python3
"""Writes tests/solar/events/approach_reference.inc: for pairs of solar-system
bodies, the first least geocentric separation after a start time, from
python3-ephem (its own planetary theories and apparent places), found by a
scan in small steps and a golden-section search to a second.

Run: /usr/bin/python3 tools/approach-reference/make_approach_reference.py > tests/solar/events/approach_reference.inc
"""
import math
import ephem

# Body numbers of the program's body table: Sun 0, Mercury 1, Venus 2,
# Mars 4, Jupiter 5, Saturn 6, Moon 10.
BODIES = {0: ephem.Sun, 1: ephem.Mercury, 2: ephem.Venus, 4: ephem.Mars, 5: ephem.Jupiter, 6: ephem.Saturn,
          10: ephem.Moon}

# (first body, second body, start as a UT date, scan step in days)
CASES = [
    (0, 10, '2026/12/25 00:00', 0.02),
    (10, 5, '2026/12/25 00:00', 0.02),
    (2, 0, '2026/12/25 00:00', 0.25),
    (4, 5, '2026/12/25 00:00', 0.25),
    (5, 6, '2026/12/25 00:00', 0.25),
]

JD_OF_DUBLIN = 2415020.0  # ephem's dates count days from 1899 December 31, 12 h


def separation(a, b, date):
    p, q = BODIES[a](), BODIES[b]()
    p.compute(date)
    q.compute(date)
    return float(ephem.separation((p.g_ra, p.g_dec), (q.g_ra, q.g_dec)))


def first_least(a, b, start, step):
    t0 = float(ephem.Date(start))
    s0 = separation(a, b, t0)
    s1 = separation(a, b, t0 + step)
    t = t0 + step
    while True:
        s2 = separation(a, b, t + step)
        if s1 < s0 and s1 <= s2:
            lo, hi = t - step, t + step
            g = (math.sqrt(5) - 1) / 2
            while hi - lo > 1e-6:
                c, d = hi - g * (hi - lo), lo + g * (hi - lo)
                if separation(a, b, c) < separation(a, b, d):
                    hi = d
                else:
                    lo = c
            m = (lo + hi) / 2
            return m, separation(a, b, m)
        s0, s1 = s1, s2
        t += step


print('// Made by tools/approach-reference/make_approach_reference.py from python3-ephem %s:' % ephem.__version__)
print('// the first least geocentric separation of two bodies after the start.')
print('// {first body, second body, start JD (UT), least separation JD (UT), separation in arcminutes,')
print('//  days from the least within which the separation stays within 0.02 arcminute of it}')


def flat_span(a, b, t, least):
    """Days after t until the separation is 0.02 arcminute more than the least."""
    lo, hi = 0.0, 1.0
    while separation(a, b, t + hi) - least < math.radians(0.02 / 60.0) and hi < 100.0:
        hi *= 2.0
    while hi - lo > 1e-6:
        mid = (lo + hi) / 2
        if separation(a, b, t + mid) - least < math.radians(0.02 / 60.0):
            lo = mid
        else:
            hi = mid
    return lo


for a, b, start, step in CASES:
    t, s = first_least(a, b, start, step)
    print('{%d, %d, %.6f, %.6f, %.3f, %.6f},' % (a, b, float(ephem.Date(start)) + JD_OF_DUBLIN, t + JD_OF_DUBLIN,
                                                math.degrees(s) * 60.0, flat_span(a, b, t, s)))
