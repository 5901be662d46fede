#!/usr/bin/python3
"""Writes tests/solar/events/high_latitude_year_events.inc from Debian's python3-ephem (4.1):
every rise and set of the Sun and of the Moon in 2026 at four high-latitude
sites (Tromso, Longyearbyen, Fairbanks, Rothera), also those of a passage in
which the body rises and then stays up, or sets and then stays down.

The events come from ephem's altitudes alone, not from its rising and
setting search (which gives up on a passage without both events): the
altitude of the body's centre, without refraction (pressure 0), against the
horizon the program uses, 34' for refraction and 15' for the semidiameter
(-0:49), on a five-minute grid from 2025-12-30 to 2027-01-03 UT.  Every
extreme of the grid is refined by golden-section search and put into the
grid, so that a graze that rises and sets within one step is not lost; each
change of sign is then bisected to a hundredth of a second.

Near a graze a few arcseconds between two theories move an event by minutes
or make it vanish, so each event carries the altitude's rate (arcseconds per
second of time) and its margin: the lesser of the two extremes either side
of it (arcseconds), i.e. how far the altitude would have to move for the
event to vanish.  The extremes that come within 600" of the horizon without
crossing it are written too (kind 2, margin negative): there a theory a few
arcseconds off may see a rise and a set that the reference does not.

ephem's times are UT with its own delta T.  Run by hand (never at test time):
    /usr/bin/python3 tools/rise-set-reference/year_of_events.py
"""
import math
import os

import ephem

from make_table import ARCSEC, SECOND, altitude_function, bisect, extremum, write_array

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "tests", "solar", "events", "high_latitude_year_events.inc")

SITES = [("Tromso", 69.65, 18.96), ("Longyearbyen", 78.22, 15.65), ("Fairbanks", 64.84, -147.72),
         ("Rothera", -67.57, -68.13)]
BODIES = [("Sun", ephem.Sun), ("Moon", ephem.Moon)]
HORIZON = "-0:49"
FIRST = ephem.Date((2025, 12, 30))
LAST = ephem.Date((2027, 1, 3))
ORIGIN = ephem.Date((2026, 1, 1))  # the table's times count seconds from 2026-01-01 0h UT
STEP = 5.0 / 1440.0
NEAR_MISS = 600.0  # arcseconds
# name, latitude, longitude, body (0 Sun, 1 Moon), window start (UT), hours.
GRAZES = [("Tromso, the Moon 4' below the horizon between its set and its rise", 69.6492, 18.9553, 1,
           (2026, 9, 29, 11, 0, 0), 3.0)]


def site_events(body, lat, lon):
    _, f = altitude_function(body, lat, lon, HORIZON)
    n = int(math.ceil((LAST - FIRST) / STEP))
    grid = [FIRST + i * STEP for i in range(n + 1)]
    values = [f(t) for t in grid]
    # The extremes of the grid, refined: (time, altitude, sign).
    extremes = []
    for i in range(1, n):
        for sign in (1, -1):
            if sign * values[i] >= sign * values[i - 1] and sign * values[i] > sign * values[i + 1]:
                t = extremum(f, grid[i - 1], grid[i + 1], sign)
                extremes.append((t, f(t), sign))
    points = sorted(set(list(zip(grid, values)) + [(t, v) for t, v, _ in extremes]))
    crossings = []
    for (t0, v0), (t1, v1) in zip(points, points[1:]):
        if (v0 < 0) != (v1 < 0):
            crossings.append((bisect(f, t0, t1), 1 if v0 < 0 else 0))
    rows = []
    for t, kind in crossings:
        before = [v for te, v, _ in extremes if te < t]
        after = [v for te, v, _ in extremes if te > t]
        # The extremes that bound the event: the last one before it and the
        # first one after it.
        margin = min(abs(before[-1]) if before else 1.0, abs(after[0]) if after else 1.0) * ARCSEC
        rate = (f(t + 10 * SECOND) - f(t - 10 * SECOND)) / 20.0 * ARCSEC
        rows.append((t, kind, rate, margin))
    for t, v, sign in extremes:
        if sign * v < 0 and abs(v) * ARCSEC < NEAR_MISS:
            rows.append((t, 2, 0.0, -abs(v) * ARCSEC))
    return sorted(rows)


def graze_rows():
    rows = []
    for name, lat, lon, b, start, hours in GRAZES:
        o, f = altitude_function(BODIES[b][1](), lat, lon, HORIZON)
        first = ephem.Date(start)
        n = int(round(hours * 60))
        grid = [first + i / 1440.0 for i in range(n + 1)]
        values = [f(t) for t in grid]
        for i in range(n):
            if (values[i] < 0) != (values[i + 1] < 0):
                t = bisect(f, grid[i], grid[i + 1])
                rate = (f(t + 10 * SECOND) - f(t - 10 * SECOND)) / 20.0 * ARCSEC
                o.date = t
                transit = o.next_transit(BODIES[b][1]()) if values[i] < 0 else o.previous_transit(BODIES[b][1]())
                rows.append("    {%.4f, %.4f, %d, %d, %.2f, %.3g, %.2f},  // %s, %s UT" % (
                    lat, lon, b, 1 if values[i] < 0 else 0, (t - ORIGIN) * 86400.0, rate,
                    (transit - ORIGIN) * 86400.0, name, ephem.Date(t)))
    return rows


def main():
    lines = []
    for s, (name, lat, lon) in enumerate(SITES):
        for b, (body_name, body) in enumerate(BODIES):
            rows = site_events(body(), lat, lon)
            counts = [sum(1 for r in rows if r[1] == k and ORIGIN <= r[0] < ORIGIN + 365) for k in (1, 0, 2)]
            print("%s %s: 2026 has %d rises, %d sets, %d near misses" % (name, body_name, *counts))
            for t, kind, rate, margin in rows:
                lines.append("{%d,%d,%d,%.2f,%.3g,%.0f}," % (s, b, kind, (t - ORIGIN) * 86400.0, rate, margin))
    with open(OUT, "w") as out:
        out.write("// Written by tools/rise-set-reference/year_of_events.py from python3-ephem; do not edit.\n")
        out.write("// The sites: latitude, longitude (degrees).\n")
        out.write("constexpr YearEventSite kYearEventSites[] = {\n")
        for name, lat, lon in SITES:
            out.write("    {%.2f, %.2f, \"%s\"},\n" % (lat, lon, name))
        out.write("};\n")
        out.write("// site, body (0 Sun, 1 Moon), kind (1 rise, 0 set, 2 an extreme that comes near the horizon\n"
                  "// without crossing it), UT in seconds from 2026-01-01 0h, the altitude's rate (arcsec/s),\n"
                  "// the margin (arcsec: how far the altitude must move for the event to vanish; for kind 2\n"
                  "// negative, how far it is from making a rise and a set).\n")
        write_array(out, "constexpr YearEvent kYearEvents[]", lines)
        out.write("// Grazing passages: latitude, longitude (degrees), body (0 Sun, 1 Moon), kind (1 rise,\n"
                  "// 0 set), UT in seconds from 2026-01-01 0h, the altitude's rate (arcsec/s), and the\n"
                  "// upper transit of the event's passage, seconds from the same origin.\n")
        write_array(out, "constexpr GrazingEvent kGrazingEvents[]", graze_rows())


main()
