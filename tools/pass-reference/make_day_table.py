#!/usr/bin/python3
"""Writes tests/solar/satellites/pass_day_reference.inc: every pass that Debian's
python3-skyfield finds (EarthSatellite.find_events) for every element set of
the sample file data/bright.tle during the day after the set's epoch, over
four sites: one near 51 N, one near 34 S, one near the equator and
Tromso (69.65 N).

The program's pass finder takes the observer's geocentric horizon plane
(the satellite is up when (satellite - site) . site > 0), so skyfield is
given the same plane: each site's place on the WGS-84 ellipsoid (where
the program puts the satellites' observer) is handed to
find_events as a point at the same place on a sphere through it, whose
zenith is the geocentric direction.  The rise and set times of find_events
come to half a second; each is refined by bisecting the horizon value that
skyfield's positions of the satellite and the site give, to a millisecond.
A pass that is already up at the start of the day, or still up at its end,
is followed back to its rise or on to its set the same way.

Sets of a period of 225 minutes or more are propagated with the
deep-space model of SGP4 (python3-sgp4 as skyfield uses it), as the
program propagates them.

The time scale is skyfield's own, with its leap seconds and the IERS UT1 it
ships; every time is written as a UTC Julian date, as the program's chart
time is.

Run by hand (never at test time) with Debian's python3:
    /usr/bin/python3 tools/pass-reference/make_day_table.py
"""
import math
import os

import numpy as np
from sgp4.api import WGS72, Satrec
from skyfield.api import EarthSatellite, load, wgs84
from skyfield.toposlib import Geoid

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")

TS = load.timescale(builtin=True)
# (latitude, longitude in degrees, height in metres)
SITES = [(51.4779, -0.0015, 46.0), (-33.8688, 151.2093, 58.0), (1.3521, 103.8198, 15.0), (69.65, 18.96, 10.0)]
SECOND = 1.0 / 86400.0
MINUTE = 60.0 * SECOND
# The longest a pass is followed beyond the day before it is given up.
FOLLOW_DAYS = 60.0


def checksum_ok(line):
    total = sum(int(c) if c.isdigit() else (1 if c == '-' else 0) for c in line[:68])
    return len(line) >= 69 and line[68].isdigit() and total % 10 == int(line[68])


def read_sets():
    """(name, line 1, line 2) of every set of the sample file whose lines
    pass their checksums, in file order."""
    with open(os.path.join(ROOT, "data", "bright.tle")) as f:
        lines = [l.rstrip() for l in f]
    out = []
    for i in range(1, len(lines) - 1):
        l1, l2 = lines[i], lines[i + 1]
        if l1.startswith("1 ") and l2.startswith("2 ") and checksum_ok(l1) and checksum_ok(l2):
            out.append((lines[i - 1].strip(), l1[:69], l2[:69]))
    return out


def utc_jd(t):
    return t.tai - t._leap_seconds() * SECOND


def time_of(jd):
    """The skyfield time of a UTC Julian date."""
    return TS.utc(1858, 11, 17.0 + (jd - 2400000.5))


class Observer:
    def __init__(self, lat, lon, height):
        self.site = wgs84.latlon(lat, lon, elevation_m=height)
        x, y, z = self.site.itrs_xyz.m
        r = math.sqrt(x * x + y * y + z * z)
        # The same point on a sphere: its zenith is the geocentric direction.
        sphere = Geoid('geocentric', r, 1e15)
        self.plane_site = sphere.latlon(math.degrees(math.asin(z / r)), lon, elevation_m=0.0)
        d = self.plane_site.itrs_xyz.m - self.site.itrs_xyz.m
        assert math.sqrt(d.dot(d)) < 0.001, d


def horizon_value(sat, observer, jd):
    """(satellite - site) . site in km^2 at the UTC date jd; positive above
    the geocentric horizon plane, -1 where the propagator fails."""
    t = time_of(jd)
    p = sat.at(t).position.km
    if not np.all(np.isfinite(p)):
        return -1.0
    s = observer.site.at(t).position.km
    return float((p - s).dot(s))


def bisect(sat, observer, lo, hi):
    """The crossing of the horizon plane between lo and hi (UTC JDs, of
    opposite sides), to a millisecond."""
    up_lo = horizon_value(sat, observer, lo) > 0.0
    while hi - lo > 0.001 * SECOND:
        mid = (lo + hi) / 2.0
        if (horizon_value(sat, observer, mid) > 0.0) == up_lo:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2.0


def crossing_near(sat, observer, jd, rising):
    """The crossing that find_events reported at jd (to half a second):
    bracketed within a widening interval about jd, which stays short of a
    neighbouring crossing even in a pass of a few seconds."""
    width = 1.0 * SECOND
    while width <= 60.0 * SECOND:
        lo, hi = jd - width, jd + width
        if (horizon_value(sat, observer, lo) > 0.0) != rising and (horizon_value(sat, observer, hi) > 0.0) == rising:
            return bisect(sat, observer, lo, hi)
        width *= 2.0
    raise SystemExit('no crossing near JD %.6f' % jd)


def follow(sat, observer, jd, direction, step):
    """From jd, where the satellite is up, the crossing reached stepping
    that way; None when it stays up for FOLLOW_DAYS."""
    t = jd
    while abs(t - jd) < FOLLOW_DAYS:
        nxt = t + direction * step
        if horizon_value(sat, observer, nxt) <= 0.0:
            return bisect(sat, observer, min(t, nxt), max(t, nxt))
        t = nxt
    return None


def model_fails(model, jd):
    """True when the propagator fails at the UTC date jd, or its orbit's
    perigee lies at or below the Earth's surface there (where the program's
    propagator refuses it, and skyfield's positions are soon nonsense)."""
    whole, fraction = divmod(jd, 1.0)
    error, _, _ = model.sgp4(whole, fraction)
    return error != 0 or model.am * (1.0 - model.em) <= 1.0


def first_failure(sat, start, end):
    """The first moment of [start, end] at which the orbit has decayed, to
    a millisecond; None when it never does."""
    model = sat.model
    previous = start
    for jd in np.arange(start, end + MINUTE, MINUTE):
        if model_fails(model, jd):
            if jd == start:
                return start
            lo, hi = previous, jd
            while hi - lo > 0.001 * SECOND:
                mid = (lo + hi) / 2.0
                if model_fails(model, mid):
                    hi = mid
                else:
                    lo = mid
            return lo
        previous = jd
    return None


def passes_of(name, l1, l2, observer):
    sat = EarthSatellite.from_satrec(Satrec.twoline2rv(l1, l2, WGS72), TS)
    start = utc_jd(sat.epoch)
    end = start + 1.0
    # A set whose orbit decays during the day is searched up to that moment
    # only: skyfield takes the failed positions for a satellite above the
    # horizon, where the program takes them for one below it.
    failure = first_failure(sat, start, end)
    if failure is not None:
        end = failure - 1.0 * SECOND
        if end <= start:
            return []
    t0, t1 = time_of(start), time_of(end)
    times, events = sat.find_events(observer.plane_site, t0, t1, altitude_degrees=0.0)
    # Steps for following a pass beyond the day: a twentieth of the period.
    step = min(0.25, 0.05 / max(sat.model.no_kozai * 1440.0 / (2 * math.pi), 1e-3))
    passes = []
    current = None
    for t, e in zip(times, events):
        jd = utc_jd(t)
        if current is None:
            current = {'rise': None, 'set': None}
            if e != 0:
                # Up at the start of the day: back to its rise.
                current['rise'] = follow(sat, observer, start, -1.0, step)
        if e == 0:
            current['rise'] = crossing_near(sat, observer, jd, True)
        elif e == 2:
            current['set'] = crossing_near(sat, observer, jd, False)
            passes.append(current)
            current = None
    if current is not None and failure is None:
        # Still up at the end of the day: on to its set.
        current['set'] = follow(sat, observer, end, 1.0, step)
        passes.append(current)
    rows = []
    for p in passes:
        if p['rise'] is None or p['set'] is None:
            # Up for as long as it was followed: never rises or never sets.
            continue
        # Only the pieces up during the day are passes of the day.
        pieces = [(r, s) for r, s in split_at_dips(sat, observer, p['rise'], p['set']) if s > start and r < end]
        for rise, set_ in pieces:
            # The highest point of the whole pass, which may lie outside
            # the day (find_events has those within it only).
            culmination, altitude = highest_point(sat, observer, rise, set_)
            rows.append((name, l1, l2, start, end, rise, set_, culmination, altitude, int(rise < start),
                         int(set_ > end)))
    SPLIT[0] += sum(1 for _ in rows) - sum(1 for p in passes if p['rise'] is not None and p['set'] is not None)
    return rows


# How many passes of find_events turned out to be two or more.
SPLIT = [0]


def horizon_values(sat, observer, jds):
    t = time_of(np.asarray(jds))
    p = sat.at(t).position.km
    s = observer.site.at(t).position.km
    return np.sum((p - s) * s, axis=0)


def split_at_dips(sat, observer, rise, set_):
    """find_events looks for a set only between neighbouring highest
    points and at their middle: a pass of a high eccentric orbit with a
    short dip below the horizon near its perigee comes out whole.  The pass
    is looked at every minute, and each dip found splits it."""
    jds = np.arange(rise + MINUTE, set_, MINUTE)
    if len(jds) == 0:
        return [(rise, set_)]
    up = horizon_values(sat, observer, jds) > 0.0
    pieces = []
    start = rise
    for k in range(1, len(jds)):
        if up[k - 1] and not up[k]:
            pieces.append((start, bisect(sat, observer, jds[k - 1], jds[k])))
        elif not up[k - 1] and up[k]:
            start = bisect(sat, observer, jds[k - 1], jds[k])
    if not up[0]:
        raise SystemExit('a pass below the horizon a minute after its rise at JD %.6f' % rise)
    if not up[-1]:
        raise SystemExit('a pass below the horizon a minute before its set at JD %.6f' % set_)
    pieces.append((start, set_))
    return pieces


def altitude_of(sat, observer, jd):
    t = time_of(jd)
    p = sat.at(t).position.km
    s = observer.site.at(t).position.km
    d = p - s
    return math.degrees(math.asin(d.dot(s) / (math.sqrt(d.dot(d)) * math.sqrt(s.dot(s)))))


def highest_point(sat, observer, rise, set_):
    """The highest point of a pass above the geocentric horizon plane: the
    highest of samples a minute apart, then golden sections about it."""
    jds = np.linspace(rise, set_, max(3, int((set_ - rise) / MINUTE) + 1))
    t = time_of(jds)
    p = sat.at(t).position.km
    s = observer.site.at(t).position.km
    d = p - s
    sine = np.sum(d * s, axis=0) / (np.linalg.norm(d, axis=0) * np.linalg.norm(s, axis=0))
    k = int(np.argmax(sine))
    lo, hi = jds[max(k - 1, 0)], jds[min(k + 1, len(jds) - 1)]
    g = (math.sqrt(5.0) - 1.0) / 2.0
    a, b = hi - g * (hi - lo), lo + g * (hi - lo)
    fa, fb = altitude_of(sat, observer, a), altitude_of(sat, observer, b)
    while hi - lo > 0.1 * SECOND:
        if fa < fb:
            lo, a, fa = a, b, fb
            b = lo + g * (hi - lo)
            fb = altitude_of(sat, observer, b)
        else:
            hi, b, fb = b, a, fa
            a = hi - g * (hi - lo)
            fa = altitude_of(sat, observer, a)
    top = (lo + hi) / 2.0
    return top, altitude_of(sat, observer, top)


def main():
    sets = read_sets()
    observers = [(lat, lon, h, Observer(lat, lon, h)) for lat, lon, h in SITES]
    rows = []
    for lat, lon, h, observer in observers:
        count = 0
        for name, l1, l2 in sets:
            for r in passes_of(name, l1, l2, observer):
                rows.append((lat, lon, h) + r)
                count += 1
        print('%.4f %.4f: %d passes' % (lat, lon, count))
    out_path = os.path.join(ROOT, "tests", "solar", "satellites", "pass_day_reference.inc")
    with open(out_path, "w") as f:
        f.write("// Made by tools/pass-reference/make_day_table.py from python3-skyfield; do not edit by hand.\n")
        f.write("// Every pass of every set of data/bright.tle during the day after its epoch, over four\n")
        f.write("// sites, above the geocentric horizon plane: the site (geodetic latitude, longitude in\n")
        f.write("// degrees, height in metres), the day searched, rise and set, the highest point of the pass\n")
        f.write("// and its altitude (degrees), and whether\n")
        f.write("// the rise lies before the day and the set after it.  UTC Julian dates.  %d passes of\n" % SPLIT[0])
        f.write("// find_events came out whole across a dip below the horizon and are split here.\n")
        f.write("// clang-format off\n")
        f.write("inline constexpr DayPassCase kDayPassCases[] = {\n")
        for (lat, lon, h, name, l1, l2, start, end, rise, set_, culm, alt, rise_out, set_out) in rows:
            f.write('    {%.4f, %.4f, %.1f, "%s",\n     "%s",\n     "%s",\n'
                    '     %.8f, %.8f, %.8f, %.8f, %.8f, %.3f, %d, %d},\n' %
                    (lat, lon, h, name, l1, l2, start, end, rise, set_, culm, alt, rise_out, set_out))
        f.write("};\n// clang-format on\n")
    print(len(rows), "passes,", SPLIT[0], "more from passes split at a dip")
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
