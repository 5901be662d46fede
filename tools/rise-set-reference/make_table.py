#!/usr/bin/python3
"""Writes tests/solar/events/rise_set_reference.inc, tests/solar/events/high_latitude_rise_set.inc and
tests/solar/events/moon_event_reference.inc from Debian's python3-ephem (4.1):

rise_set_reference.inc: the rise, upper transit and set of the Sun and the
Moon, and the Sun's civil, nautical and astronomical twilight, for a table
of sites and dates.  The events are those of one passage, as the program
finds them: the transit nearest the chart's time, the rise before it and
the set after it.  ephem is run without refraction (pressure 0) on the
horizon the program uses: 34' for refraction and 15' for the semidiameter
of the Sun and the Moon, taken at their centres; twilights at the Sun's
centre 6, 12 and 18 degrees down.  A missing event is written as 0 with
its reason: 1 the body stays up, -1 it stays down.

high_latitude_rise_set.inc: a year of days at a high northern and a high
southern site, where the Sun and the Moon graze the horizon (below).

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
import signal

import ephem

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "tests", "solar", "events")
DJD = 2415020.0  # ephem's dates count from 1899 December 31 12h UT

SITES = [("60 S", -60.0, -45.0), ("34 S Cape Town", -33.92, 18.42), ("equator", 0.0, 0.0),
         ("35 N Tokyo", 35.68, 139.69), ("50 N", 50.0, 8.0), ("60 N", 60.0, 25.0), ("70 N", 70.0, 19.0)]
DATES = [(2024, 3, 20), (2024, 6, 21), (2024, 9, 22), (2024, 12, 21), (2025, 5, 10)]


def jd(d):
    return float(d) + DJD


def write_array(out, declaration, lines):
    """Writes `declaration = {`, the table's lines and the closing brace."""
    out.write(declaration + " = {\n")
    for line in lines:
        out.write(line + "\n")
    out.write("};\n")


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


# ---------------------------------------------------------------- high latitudes
#
# A year of days at a site north of 69 and one south of 67 degrees, where
# the Sun and the Moon graze the horizon: every day's passage of the Sun and
# of the Moon, and the Sun's three twilight depths.  The events are found
# from ephem's altitudes alone (not from its rising and setting search): the
# altitude of the body's centre on a ten-minute grid between the lower
# culminations before and after the transit nearest the chart's time (local
# noon by the site's longitude, or the midnight after it where the Moon's
# transits lie about as far either side of noon), each change of sign
# bisected to a hundredth of a second.  Near a graze a few arcseconds of difference
# between two theories move an event by minutes or make it vanish, so each
# row also carries, per event, the altitude's rate (arcseconds per second of
# time) and how far the passage is from losing or gaining the event
# (arcseconds): the lesser of the highest altitude above the event's
# altitude and the lowest one below it on that side, negative where the
# event does not happen.

HIGH_SITES = [("Tromso", 69.65, 18.96, 2026), ("Rothera", -67.57, -68.13, 2025)]
# Kinds: 0 the Sun at -0:49, 10 the Moon at -0:49, 6, 12 and 18 the Sun's
# centre that far down.
KINDS = [(0, "-0:49"), (10, "-0:49"), (6, "-6"), (12, "-12"), (18, "-18")]
ARCSEC = math.degrees(1.0) * 3600.0
SECOND = 1.0 / 86400.0


def altitude_function(body, lat, lon, horizon):
    o = observer(lat, lon, horizon)
    h0 = float(o.horizon)

    def alt(t):
        o.date = t
        body.compute(o)
        return float(body.alt) - h0
    return o, alt


def bisect(f, a, b):
    fa = f(a)
    for _ in range(60):
        m = (a + b) / 2
        fm = f(m)
        if (fm < 0) == (fa < 0):
            a, fa = m, fm
        else:
            b = m
        if b - a < 0.01 * SECOND:
            break
    return (a + b) / 2


def extremum(f, a, b, sign):
    """The time of the largest (sign 1) or smallest (sign -1) value of f on [a, b]."""
    g = (math.sqrt(5) - 1) / 2
    c, d = b - g * (b - a), a + g * (b - a)
    fc, fd = sign * f(c), sign * f(d)
    while b - a > SECOND:
        if fc > fd:
            b, d, fd = d, c, fc
            c = b - g * (b - a)
            fc = sign * f(c)
        else:
            a, c, fc = c, d, fd
            d = a + g * (b - a)
            fd = sign * f(d)
    return (a + b) / 2


def high_latitude_passage(kind, horizon, lat, lon, jd0_ephem):
    body = ephem.Moon() if kind == 10 else ephem.Sun()
    o, f = altitude_function(body, lat, lon, horizon)
    o.date = jd0_ephem
    after = o.next_transit(body)
    o.date = jd0_ephem
    before = o.previous_transit(body)
    transit = after if abs(after - jd0_ephem) < abs(jd0_ephem - before) else before
    o.date = transit
    low_before = o.previous_antitransit(body)
    o.date = transit
    low_after = o.next_antitransit(body)
    # The grid of the passage with the times of its highest and lowest
    # altitudes put in (a graze may rise and set within one step), and every
    # change of sign on it.
    n = int(math.ceil((low_after - low_before) / (10.0 / 1440)))
    grid = [low_before + (low_after - low_before) * i / n for i in range(n + 1)]
    i_max = max(range(n + 1), key=lambda i: f(grid[i]))
    t_max = extremum(f, grid[max(i_max - 1, 0)], grid[min(i_max + 1, n)], 1)
    t_low_before = extremum(f, low_before - 0.05, low_before + 0.05, -1)
    t_low_after = extremum(f, low_after - 0.05, low_after + 0.05, -1)
    highest, lowest_before, lowest_after = f(t_max), f(t_low_before), f(t_low_after)
    grid = sorted(set(grid + [t for t in (t_max, t_low_before, t_low_after) if low_before < t < low_after]))
    values = [f(t) for t in grid]
    ups, downs = [], []
    for i in range(len(grid) - 1):
        if (values[i] < 0) != (values[i + 1] < 0):
            t = bisect(f, grid[i], grid[i + 1])
            (ups if values[i] < 0 else downs).append(t)
    margins = (min(highest, -lowest_before) * ARCSEC, min(highest, -lowest_after) * ARCSEC)
    # Each event that happens has its time, also where the other does not.
    rise = ups[0] if ups else 0.0
    set_ = downs[-1] if downs else 0.0
    if not ups and not downs:
        result = -1 if highest < 0 else 1
    elif ups and downs and ups[0] < downs[-1]:
        result = 0
    else:
        result = 1
    several = len(ups) > 1 or len(downs) > 1

    def rate(t):
        return (f(t + 10 * SECOND) - f(t - 10 * SECOND)) / 20.0 * ARCSEC if t else 0.0
    # ephem's own search for the same passage, as a check of the above.  It
    # does not always end for the Moon at these latitudes: a second at most.
    signal.signal(signal.SIGALRM, lambda *_: (_ for _ in ()).throw(TimeoutError()))
    signal.alarm(1)
    try:
        o.date = transit
        r = o.previous_rising(body, use_center=True)
        o.date = transit
        s = o.next_setting(body, use_center=True)
        own = (0, r, s)
    except ephem.AlwaysUpError:
        own = (1, 0.0, 0.0)
    except ephem.NeverUpError:
        own = (-1, 0.0, 0.0)
    except TimeoutError:
        own = (None, 0.0, 0.0)
    finally:
        signal.alarm(0)
    return dict(result=result, rise=rise, set=set_, transit=transit, rates=(rate(rise), rate(set_)),
                margins=margins, several=several, own=own, jd0_distance=abs(transit - jd0_ephem))


def high_latitude_table():
    lines = []
    disagreements = 0
    for index, (name, lat, lon, year) in enumerate(HIGH_SITES):
        first = ephem.Date((year, 1, 1, 12, 0, 0))
        last = ephem.Date((year + 1, 1, 1, 12, 0, 0))
        day = first
        while day < last:
            start = ephem.Date(day - lon / 360.0)
            for kind, horizon in KINDS:
                # The twilights every fourth day only, to keep the table small.
                if kind not in (0, 10) and int(round(jd(day))) % 4:
                    continue
                chart_time = start
                p = high_latitude_passage(kind, horizon, lat, lon, chart_time)
                # A Moon whose transits lie about as far before as after the
                # chart's time belongs to either passage: its chart's time is
                # then the local midnight after noon.
                if p["jd0_distance"] > 0.45:
                    chart_time = ephem.Date(start + 0.5)
                    p = high_latitude_passage(kind, horizon, lat, lon, chart_time)
                if p["own"][0] != p["result"] or (p["result"] == 0 and p["own"][0] == 0 and max(
                        abs(p["own"][1] - p["rise"]), abs(p["own"][2] - p["set"])) > 2 * SECOND):
                    disagreements += 1
                    print("ephem's own search differs: %s %s kind %d: %s %s" % (
                        name, ephem.Date(day), kind, p["own"], (p["result"], p["rise"], p["set"])))
                offsets = [(t - chart_time) * 86400.0 if t else 0.0 for t in (p["rise"], p["set"], p["transit"])]
                lines.append("{%d,%d,%.5f,%d,%.1f,%.1f,%.1f,%.3g,%.3g,%.0f,%.0f},%s" % (
                    index, kind, jd(chart_time), p["result"], offsets[0], offsets[1], offsets[2],
                    p["rates"][0], p["rates"][1], p["margins"][0], p["margins"][1],
                    "  // more than one crossing" if p["several"] else ""))
            day = ephem.Date(day + 1)
    print("%d rows, %d where ephem's own search differs" % (len(lines), disagreements))
    return lines


def main():
    with open(os.path.join(OUT, "high_latitude_rise_set.inc"), "w") as f:
        f.write("// Written by tools/rise-set-reference/make_table.py from python3-ephem; do not edit.\n")
        f.write("// The sites: latitude, longitude (degrees), and the year of days listed.\n")
        f.write("constexpr HighLatitudeSite kHighLatitudeSites[] = {\n")
        for name, lat, lon, year in HIGH_SITES:
            f.write("    {%.2f, %.2f},  // %s, %d\n" % (lat, lon, name, year))
        f.write("};\n")
        f.write("// site, kind (0 Sun, 10 Moon, 6/12/18 the Sun's centre that far down), the chart's time (UT\n"
                "// JD: local noon by the longitude, or the midnight after it for a Moon whose transits lie\n"
                "// about as far before noon as after it), result; rise, set, transit in seconds\n"
                "// from the chart's time (0: none; an event that happens has its time also where the other\n"
                "// does not); the altitude's rate at the rise and the set (arcsec/s);\n"
                "// the margins of the rise and the set (arcsec, negative where the event does not happen).\n")
        write_array(f, "constexpr HighLatitudeCase kHighLatitudeCases[]", high_latitude_table())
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


if __name__ == "__main__":
    main()
