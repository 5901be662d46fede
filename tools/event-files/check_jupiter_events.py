#!/usr/bin/python3
"""Compares the eclipses, occultations and transits of ejevent.dat with
python3-ephem's Jupiter satellites over one year and prints how far apart
the times are.

    check_jupiter_events.py <ejevent.dat> [year]

ephem gives each satellite's apparent place relative to Jupiter (x, y in
Jupiter radii, z towards the Earth) and whether the Earth and the Sun see
it; its events are found on a two-minute grid and bisected to a second.
Shadow transits have no counterpart in ephem and are not compared."""
import math
import struct
import sys

import ephem

J2000 = 2451545.0
DJD = 2415020.0  # ephem's dates count from 1899 December 31 12h
POLAR = 1.0 - 0.06487


def ut_of(td):
    # ephem's own delta T, close enough at the minute
    return td - ephem.delta_t(td - DJD) / 86400.0


def states(t):
    out = []
    for m in (ephem.Io(), ephem.Europa(), ephem.Ganymede(), ephem.Callisto()):
        m.compute(ephem.Date(t - DJD))
        inside = m.x * m.x + (m.y / POLAR) ** 2 < 1.0
        bits = 0
        if not m.sun_visible:
            bits |= 1
        if inside and m.z < 0:
            bits |= 2
        if inside and m.z > 0:
            bits |= 4
        out.append(bits)
    return out


def ephem_events(year):
    start = ephem.Date("%d/1/1" % year) + DJD
    end = ephem.Date("%d/1/1" % (year + 1)) + DJD
    step = 2.0 / 1440.0
    events = []
    before = states(start)
    t = start + step
    while t <= end:
        now = states(t)
        for k in range(4):
            changed = before[k] ^ now[k]
            for kind in range(3):
                if not changed & (1 << kind):
                    continue
                was = bool(before[k] & (1 << kind))
                lo, hi = t - step, t
                for _ in range(8):
                    mid = (lo + hi) / 2
                    if bool(states(mid)[k] & (1 << kind)) == was:
                        lo = mid
                    else:
                        hi = mid
                events.append(((lo + hi) / 2, k + 1, kind, not was))
        before = now
        t += step
    return events


def main():
    data = open(sys.argv[1], "rb").read()
    year = int(sys.argv[2]) if len(sys.argv) > 2 else 2024
    ours = []
    for i in range(0, len(data) - 4, 5):
        minutes, code = struct.unpack("<ib", data[i:i + 5])
        ut = ut_of(J2000 + minutes / 1440.0)
        if ephem.Date("%d/1/1" % year) + DJD <= ut < ephem.Date("%d/1/1" % (year + 1)) + DJD:
            ours.append((ut, code >> 3, code & 3, bool(code & 4)))
    theirs = ephem_events(year)
    names = ["eclipse", "occultation", "transit"]
    for kind in range(3):
        diffs = []
        unmatched = 0
        for ut, sat, k, begins in ours:
            if k != kind:
                continue
            best = min((abs(ut - e[0]) for e in theirs if e[1] == sat and e[2] == k and e[3] == begins),
                       default=1e9)
            if best < 0.05:
                diffs.append(best * 1440.0)
            else:
                unmatched += 1
        diffs.sort()
        theirs_n = sum(1 for e in theirs if e[2] == kind)
        if diffs:
            print("%-12s ours %5d ephem %5d matched %5d: median %.1f min, 95%% %.1f min, max %.1f min" %
                  (names[kind], len(diffs) + unmatched, theirs_n, len(diffs), diffs[len(diffs) // 2],
                   diffs[int(len(diffs) * 0.95)], diffs[-1]))


main()
