#!/usr/bin/python3
"""Writes tests/solar/remarks/info_text_reference.inc: what the information
texts and the pick box of an asteroid and a comet of the sample data set
should say for an observer at Greenwich, from an independent source,
Debian's python3-ephem (its own two-body propagation, VSOP87 Earth,
aberration, nutation, refraction-free horizon; run with /usr/bin/python3).
The tests read the table; they never run this tool.

The bodies are Ceres from the sample's MPCORB file and the periodic comet
16P/Brooks 2 of the sample's comet file, which stands about 47 degrees
high at Greenwich on the evening of 24 December 2026.  Each case
holds the element line as the file holds it, so that the test reads the
same elements through the program's own reader.

Usage: tools/info-text-reference/make_info_reference.py <sample data folder> [output file]
"""
import math
import sys

import ephem

JD_UT = 2461398.5 + 22.0 / 24.0  # 2026-12-24 22:00 UT
# The Royal Observatory at Greenwich, at sea level; rise and set of the
# body's centre at -34' (the program's horizon refraction, no dip).
LON, LAT = '-0:00:05', '51:28:40'
HORIZON = '-0:34'
DUBLIN = 2415020.0  # ephem's dates count days from 1899 Dec 31 12h


def observer(jd):
    o = ephem.Observer()
    o.lon, o.lat, o.elevation = LON, LAT, 0.0
    o.pressure = 0.0
    o.horizon = HORIZON
    o.epoch = ephem.J2000
    o.date = jd - DUBLIN
    return o


def unpack_epoch(t):
    val = lambda c: int(c) if c.isdigit() else ord(c) - 55
    return 100 * (ord(t[0]) - 55) + int(t[1:3]), val(t[3]), val(t[4])


def ceres(line):
    b = ephem.EllipticalBody()
    year, month, day = unpack_epoch(line[20:25])
    b._epoch_M = ephem.Date('%d/%d/%d' % (year, month, day))
    b._M, b._om, b._Om, b._inc, b._e, b._a = (float(line[26:35]), float(line[37:46]), float(line[48:57]),
                                              float(line[59:68]), float(line[70:79]), float(line[92:103]))
    b._epoch = ephem.J2000
    b._H, b._G = float(line[8:13]), float(line[14:19])
    return b


def comet(line):
    # From column 42: day, month, year, M, q, e, i, omega, Omega, equinox, H, n.
    f = line[42:].split()
    day, month, year = float(f[0]), int(f[1]), int(f[2])
    q, e, inc, w, node = map(float, f[4:9])
    b = ephem.EllipticalBody()
    a = q / (1.0 - e)
    b._a, b._e, b._inc, b._Om, b._om = a, e, inc, node, w
    # Mean anomaly 0 at perihelion.
    b._epoch_M = ephem.Date('%d/%d/1' % (year, month)) + day - 1.0
    b._M = float(f[3])
    b._epoch = ephem.J2000
    b._g, b._k = float(f[10]), float(f[11])
    return b


def closest_approach(body):
    """The least distance from the site within 200 days of the drawn moment:
    sampled a day apart, then narrowed by golden sections."""
    def distance(jd):
        o = observer(jd)
        body.compute(o)
        return body.earth_distance
    best = min((distance(JD_UT + d), JD_UT + d) for d in range(-200, 201))[1]
    lo, hi = best - 1.0, best + 1.0
    g = (math.sqrt(5.0) - 1.0) / 2.0
    while hi - lo > 1e-6:
        a, b = hi - g * (hi - lo), lo + g * (hi - lo)
        if distance(a) < distance(b):
            hi = b
        else:
            lo = a
    t = (lo + hi) / 2.0
    return t, distance(t)


def case(name, line, body):
    # The text's first line is the astrometric place of J2000 seen from the
    # site: the geocentric astrometric place moved by the parallax, which
    # is the shift between the site's and the Earth centre's apparent
    # places (the two corrections commute well below 0.01").
    o = observer(JD_UT)
    body.compute(o)
    ra = math.degrees(body.a_ra + (body.ra - body.g_ra))
    dec = math.degrees(body.a_dec + (body.dec - body.g_dec))
    elong = abs(math.degrees(body.elong))
    # The events about the drawn moment: the transit and the rise before
    # it, the set after it.
    ha = math.remainder(float(body.ha), 2.0 * math.pi)
    transit = o.previous_transit(body) if ha > 0 else o.next_transit(body)
    o.date = transit
    # A body that never sets has 0 for its rise and set.
    try:
        rise, setting = o.previous_rising(body), o.next_setting(body)
    except ephem.AlwaysUpError:
        rise = setting = -DUBLIN
    o.date = JD_UT - DUBLIN
    body.compute(o)
    alt, az = math.degrees(body.alt), math.degrees(body.az)
    approach_jd, approach = closest_approach(body) if body.earth_distance < 1.0 else (0.0, 0.0)
    o = observer(JD_UT)
    body.compute(o)
    return ('{"%s", "%s", %.6f, %.7f, %.7f, %.7f, %.7f, %.4f, %.3f, %.6f, %.6f, %.6f, %.4f, %.4f, %.6f, %.7f},'
            % (name, line, JD_UT, ra, dec, body.earth_distance, body.sun_distance, elong, body.mag,
               rise + DUBLIN, transit + DUBLIN, setting + DUBLIN, alt, az, approach_jd, approach))


def main():
    root = sys.argv[1]
    out = sys.argv[2] if len(sys.argv) > 2 else 'tests/solar/remarks/info_text_reference.inc'
    mpcorb = next(l.rstrip('\r\n') for l in open(root + '/asteroid/mpcorb.dat', encoding='latin-1')
                  if l[166:180].strip().startswith('(1) Ceres'))
    comets = next(l.rstrip('\r\n') for l in open(root + '/comets.dat', encoding='latin-1')
                  if l.startswith('16P/Brooks 2 '))
    rows = [case('Ceres', mpcorb, ceres(mpcorb)), case('16P/Brooks 2', comets, comet(comets))]
    with open(out, 'w') as f:
        f.write('// Made by tools/info-text-reference/make_info_reference.py from python3-ephem %s.\n' % ephem.__version__)
        f.write('// name, element line, JD (UT), astrometric RA and Dec of J2000 seen from the site (degrees), distance and Sun\n')
        f.write('// distance (AU), elongation (degrees), magnitude, rise, transit and set (JD, UT),\n')
        f.write('// altitude and azimuth from the north (degrees, without refraction) at Greenwich, and the\n'
                '// closest approach within 200 days (JD, UT; AU), 0 for a body 1 AU or more away.\n')
        for r in rows:
            f.write(r + '\n')


main()
