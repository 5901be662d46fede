#!/usr/bin/python3
"""Writes tests/solar/rise_set_reference.inc and tests/solar/moon_event_reference.inc
from Debian's python3-ephem (4.1):

rise_set_reference.inc: the rise, upper transit and set of the Sun and the
Moon, and the Sun's civil, nautical and astronomical twilight, for a table
of sites and dates.  The events are those of one passage, as the program
finds them: the transit nearest the chart's time, the rise before it and
the set after it.  ephem is run without refraction (pressure 0) on the
horizon the program uses: 34' for refraction and 15' for the semidiameter
of the Sun and the Moon, taken at their centres; twilights at the Sun's
centre 6, 12 and 18 degrees down.  A missing event is written as 0 with
its reason: 1 the body stays up, -1 it stays down.

moon_event_reference.inc: new moons, quarters and full moons (ephem's
next_new_moon and the rest, which find the Moon's apparent geocentric
longitude less the Sun's), and perigees and apogees: the extremes of
ephem's geocentric Moon distance, bracketed by hourly steps and refined by
golden-section search to a second, with the change of the distance an hour
either side (a flat extreme's time is as uncertain as ephem's distance).

ephem's times are UT with its own delta T.  Run by hand (never at test time):
    /usr/bin/python3 tools/rise-set-reference/make_table.py
"""
import math
import os

import ephem

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "tests", "solar")
DJD = 2415020.0  # ephem's dates count from 1899 December 31 12h UT

SITES = [("60 S", -60.0, -45.0), ("34 S Cape Town", -33.92, 18.42), ("equator", 0.0, 0.0),
         ("35 N Tokyo", 35.68, 139.69), ("50 N", 50.0, 8.0), ("60 N", 60.0, 25.0), ("70 N", 70.0, 19.0)]
DATES = [(2024, 3, 20), (2024, 6, 21), (2024, 9, 22), (2024, 12, 21), (2025, 5, 10)]


def jd(d):
    return float(d) + DJD


def observer(lat, lon, horizon):
    o = ephem.Observer()
    o.lat, o.lon = str(lat), str(lon)
    o.elevation = 0
    o.pressure = 0
    o.horizon = horizon
    return o


def passage(body, lat, lon, start, horizon):
    """(result, rise, set, transit) around the transit nearest start."""
    o = observer(lat, lon, horizon)
    o.date = start
    after = o.next_transit(body)
    o.date = start
    before = o.previous_transit(body)
    transit = after if abs(after - start) < abs(start - before) else before
    try:
        o.date = transit
        rise = o.previous_rising(body, use_center=True)
        o.date = transit
        set_ = o.next_setting(body, use_center=True)
        return 0, jd(rise), jd(set_), jd(transit)
    except ephem.AlwaysUpError:
        return 1, 0.0, 0.0, jd(transit)
    except ephem.NeverUpError:
        return -1, 0.0, 0.0, jd(transit)


def rise_set_table():
    lines = []
    for name, lat, lon in SITES:
        for y, m, d in DATES:
            # Local noon by the site's longitude.
            start = ephem.Date((y, m, d, 12, 0, 0)) - lon / 360.0
            row = [lat, lon, jd(start)]
            for body in (ephem.Sun(), ephem.Moon()):
                row += passage(body, lat, lon, start, "-0:49")
            for depth in (6, 12, 18):
                r, rise, set_, _ = passage(ephem.Sun(), lat, lon, start, "-%d" % depth)
                row += [rise, set_]
            lines.append("    {%s},  // %s, %04d-%02d-%02d" % (", ".join(
                ("%d" % v) if isinstance(v, int) else ("%.6f" % v) for v in row), name, y, m, d))
    return lines


def moon_distance(t):
    moon = ephem.Moon()
    moon.compute(ephem.Date(t))
    return moon.earth_distance * ephem.meters_per_au / 1000.0


def extreme(t0, t1, sign):
    g = (math.sqrt(5) - 1) / 2
    a, b = t0, t1
    f = lambda t: sign * moon_distance(t)
    c, d = b - g * (b - a), a + g * (b - a)
    while b - a > 1.0 / 86400:
        if f(c) < f(d):
            b = d
        else:
            a = c
        c, d = b - g * (b - a), a + g * (b - a)
    t = (a + b) / 2
    # How far the distance moves an hour either side: flat extremes have
    # ill-defined times.
    flat = abs((moon_distance(t + 1 / 24.0) + moon_distance(t - 1 / 24.0)) / 2 - moon_distance(t))
    return jd(t), moon_distance(t), flat


def moon_events():
    phases = []
    finders = (ephem.next_new_moon, ephem.next_first_quarter_moon, ephem.next_full_moon, ephem.next_last_quarter_moon)
    for start in ((1977, 1, 1), (2000, 1, 1), (2024, 1, 1), (2031, 6, 1)):
        t = ephem.Date(start)
        for _ in range(12):
            q, e = min(((q, f(t)) for q, f in enumerate(finders)), key=lambda p: p[1])
            phases.append((q, jd(e)))
            t = ephem.Date(e + 0.1)
    # Perigees and apogees from 2024 January 1 for 14 months.
    extremes = []
    t = ephem.Date((2024, 1, 1))
    step = 1.0 / 24
    prev, cur = moon_distance(t - step), moon_distance(t)
    while t < ephem.Date((2025, 3, 1)):
        nxt = moon_distance(t + step)
        if cur < prev and cur <= nxt:
            extremes.append((0,) + extreme(t - step, t + step, 1))
        if cur > prev and cur >= nxt:
            extremes.append((1,) + extreme(t - step, t + step, -1))
        prev, cur, t = cur, nxt, ephem.Date(t + step)
    return phases, extremes


def main():
    with open(os.path.join(OUT, "rise_set_reference.inc"), "w") as f:
        f.write("// Written by tools/rise-set-reference/make_table.py from python3-ephem; do not edit.\n")
        f.write("// latitude, longitude (degrees), chart time (UT JD); Sun: result, rise, set, transit;\n")
        f.write("// Moon: the same; Sun's centre at -6, -12, -18 degrees: morning, evening (0: none).\n")
        for line in rise_set_table():
            f.write(line + "\n")
    phases, extremes = moon_events()
    with open(os.path.join(OUT, "moon_event_reference.inc"), "w") as f:
        f.write("// Written by tools/rise-set-reference/make_table.py from python3-ephem; do not edit.\n")
        f.write("// Phases: quarter (0 new moon .. 3 last quarter), UT JD.\n")
        f.write("constexpr PhaseReference kPhaseReference[] = {\n")
        for q, t in phases:
            f.write("    {%d, %.6f},\n" % (q, t))
        f.write("};\n// Perigee (0) and apogee (1): UT JD, geocentric distance of the centres (km), and how\n"
                "// far the distance moves an hour either side (km).\n")
        f.write("constexpr DistanceReference kDistanceReference[] = {\n")
        for k, t, d, flat in extremes:
            f.write("    {%d, %.6f, %.1f, %.2f},\n" % (k, t, d, flat))
        f.write("};\n")


main()
