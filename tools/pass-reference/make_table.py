#!/usr/bin/python3
"""Writes tests/solar/satellites/pass_reference.inc: passes of low-orbit satellites of
the sample element file data/bright.tle over sites on the equator (and, for
exits from the shadow, a few sites off it), as Debian's python3-skyfield
finds them.

Rise, culmination and set come from skyfield's pass finder
(EarthSatellite.find_events with an altitude of 0 degrees, no refraction);
its rise and set times can be several seconds from the moments at which
skyfield's own altitude of the satellite crosses 0 degrees, so each is
refined by bisecting that altitude to a millisecond.
The sites lie on the equator, where the ellipsoid's normal and the
geocentric direction agree, so that skyfield's horizon is the geocentric
horizon plane the program uses.

Shadow entry and exit are the moments, found with skyfield's find_discrete,
at which the line from skyfield's satellite position towards the Sun meets
the WGS-84 ellipsoid; the Sun's direction is the low-precision solar
longitude of the Astronomical Almanac (about 0.01 degrees), turned from the
equator of date into GCRS with skyfield's precession-nutation matrix.

The time scale is skyfield's own, with its leap seconds and the IERS UT1 it
ships; every time is written as a UTC Julian date, as the program's chart
time is.

Run by hand (never at test time) with Debian's python3:
    /usr/bin/python3 tools/pass-reference/make_table.py
"""
import math
import os

import numpy as np
from skyfield.api import EarthSatellite, load, wgs84
from skyfield.searchlib import find_discrete

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")

# (name in data/bright.tle, UTC start of the search as y m d h, hours searched)
SATELLITES = [("DELTA 1 DEB", (2006, 6, 26, 0), 120), ("CBERS 2", None, 30), ("SL-6 R/B(2)", None, 120),
              ("SL-12 DEB", None, 120)]
LONGITUDES = [0.0, 30.0, 75.0, 110.0, -120.0, -60.0, 150.0, -170.0]
# Sites off the equator, for shadow changes only (their rise and set are
# those of skyfield's ellipsoidal horizon, which the program does not use):
# (latitude, longitude).
SHADOW_SITES = [(45.0, 10.0), (-35.0, 140.0), (40.0, -100.0), (52.0, 80.0)]
# Passes kept of each satellite besides those that cross the shadow's edge.
PLAIN_PASSES = 12
# Passes kept of each satellite that enter the shadow, and that leave it.
SHADOW_PASSES = 8

A_KM = 6378.137
B_KM = 6356.752314245


def read_sets():
    """The element lines of the low orbits of the sample file, by name."""
    with open(os.path.join(ROOT, "data", "bright.tle")) as f:
        lines = [l.rstrip() for l in f]
    sets = {}
    for i in range(len(lines) - 2):
        # The first low orbit (above 11 revolutions a day) of each name.
        if (lines[i + 1].startswith("1 ") and lines[i + 2].startswith("2 ") and
                float(lines[i + 2][52:63]) > 11.0):
            sets.setdefault(lines[i].strip(), (lines[i + 1], lines[i + 2]))
    return sets


def sun_gcrs(t):
    n = t.ut1 - 2451545.0
    L = math.radians(280.460 + 0.9856474 * n)
    g = math.radians(357.528 + 0.9856003 * n)
    lam = L + math.radians(1.915) * math.sin(g) + math.radians(0.020) * math.sin(2 * g)
    eps = math.radians(23.439 - 0.0000004 * n)
    v = np.array([math.cos(lam), math.cos(eps) * math.sin(lam), math.sin(eps) * math.sin(lam)])
    return t.M.T.dot(v)


def sunlit(sat):
    def f(t):
        out = []
        for ti in t:
            p = sat.at(ti).position.km
            s = sun_gcrs(ti)
            # The shadow of the ellipsoid: scale z so that it is a sphere.
            q = np.array([p[0], p[1], p[2] * A_KM / B_KM])
            u = np.array([s[0], s[1], s[2] * A_KM / B_KM])
            u = u / np.linalg.norm(u)
            d = q.dot(u)
            off = q - d * u
            out.append(bool(d >= 0 or off.dot(off) >= A_KM * A_KM))
        return np.array(out)
    f.step_days = 20.0 / 86400.0
    return f


def utc_jd(t):
    """The UTC Julian date of a skyfield time."""
    return t.tai - t._leap_seconds() / 86400.0


def utc_time(ts, jd):
    """The skyfield time of a UTC Julian date."""
    return ts.utc(1858, 11, 17.0 + (jd - 2400000.5))


def refine_crossing(sat, site, ts, t, rising):
    """The moment near t at which skyfield's altitude crosses 0 degrees, or
    None when it does not cross within a minute of t."""
    def up(jd):
        return (sat - site).at(utc_time(ts, jd)).altaz()[0].degrees > 0.0
    lo, hi = utc_jd(t) - 60.0 / 86400.0, utc_jd(t) + 60.0 / 86400.0
    if up(lo) == rising or up(hi) != rising:
        return None
    while hi - lo > 0.001 / 86400.0:
        mid = (lo + hi) / 2.0
        if up(mid) == rising:
            hi = mid
        else:
            lo = mid
    return utc_time(ts, (lo + hi) / 2.0)


def main():
    builtin = load.timescale(builtin=True)
    sets = read_sets()
    rows = []
    for name, start, hours in SATELLITES:
        l1, l2 = sets[name]
        probe = EarthSatellite(l1, l2, ts=builtin)
        if start is None:
            e = probe.epoch.utc
            start = (e.year, e.month, e.day, int(e.hour) + 1)
        ts = builtin
        sat = EarthSatellite(l1, l2, ts=ts)
        t0 = ts.utc(*start)
        t1 = ts.utc(start[0], start[1], start[2], start[3] + hours)
        plain = 0
        entries = exits = 0
        sites = [(0.0, lon) for lon in LONGITUDES] + SHADOW_SITES
        for lat, lon in sites:
            site = wgs84.latlon(lat, lon, elevation_m=0.0)
            times, events = sat.find_events(site, t0, t1, altitude_degrees=0.0)
            k = 0
            while k + 2 < len(events):
                if not (events[k] == 0 and events[k + 1] == 1 and events[k + 2] == 2):
                    k += 1
                    continue
                rise = refine_crossing(sat, site, ts, times[k], True)
                culm = times[k + 1]
                set_ = refine_crossing(sat, site, ts, times[k + 2], False)
                if rise is None or set_ is None:
                    # A grazing pass whose crossings the finder did not
                    # bracket: left out.
                    k += 3
                    continue
                alt = (sat - site).at(culm).altaz()[0].degrees
                changes, lit = find_discrete(rise, set_, sunlit(sat))
                shadow = [(utc_jd(c), 0 if v else 1) for c, v in zip(changes, lit)]
                if lat != 0.0:
                    # Only exits well inside the pass.
                    if not shadow or shadow[0][1] != 0 or exits >= SHADOW_PASSES or \
                            shadow[0][0] - utc_jd(rise) < 60.0 / 86400.0 or utc_jd(set_) - shadow[0][0] < 60.0 / 86400.0:
                        k += 3
                        continue
                keep = (plain < PLAIN_PASSES if not shadow else
                        entries < SHADOW_PASSES if shadow[0][1] == 1 else exits < SHADOW_PASSES)
                if keep:
                    if not shadow:
                        plain += 1
                    elif shadow[0][1] == 1:
                        entries += 1
                    else:
                        exits += 1
                    rows.append((name, l1, l2, lat, lon, utc_jd(rise), utc_jd(culm), utc_jd(set_), alt, shadow))
                k += 3
    out_path = os.path.join(ROOT, "tests", "solar", "satellites", "pass_reference.inc")
    with open(out_path, "w") as f:
        f.write("// Made by tools/pass-reference/make_table.py from python3-skyfield; do not edit by hand.\n")
        f.write("// Passes (UTC Julian dates; the Earth turned by UT1): the site's latitude and longitude (degrees), rise,\n")
        f.write("// culmination, set (to be compared only for sites on the equator),\n")
        f.write("// the culmination altitude (degrees) and up to two shadow changes (0 = the\n")
        f.write("// satellite comes out of the shadow, 1 = it enters it; a time of 0 = none).\n")
        f.write("// clang-format off\n")
        f.write("inline constexpr PassCase kPassCases[] = {\n")
        for name, l1, l2, lat, lon, rise, culm, set_, alt, shadow in rows:
            shadow = (shadow + [(0.0, 0), (0.0, 0)])[:2]
            f.write('    {"%s", "%s", "%s", %.1f, %.1f, %.8f, %.8f, %.8f, %.3f, {%.8f, %.8f}, {%d, %d}},\n' %
                    (name, l1, l2, lat, lon, rise, culm, set_, alt, shadow[0][0], shadow[1][0], shadow[0][1],
                     shadow[1][1]))
        f.write("};\n// clang-format on\n")
    print(len(rows), "passes")
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
