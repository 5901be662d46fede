#!/usr/bin/python3
"""Writes the reference tables of the artificial-satellite tests:

tests/solar/satellites/sgp4_verification.inc
    The near-Earth cases (period below 225 minutes) of the SGP4 verification
    set that Debian's python3-sgp4 ships (sgp4/SGP4-VER.TLE with its expected
    output sgp4/tcppver.out, WGS-72): the two element lines and, for every
    tabulated time, the minutes since the epoch, the TEME position (km) and
    velocity (km/s).

tests/solar/satellites/sgp4_deep_space.inc
    The deep-space cases (period of 225 minutes or more) of the same
    verification set, which are also the deep-space sets of data/bright.tle:
    the element lines and, at every time tcppver.out tabulates for them,
    python3-sgp4's own propagation (Satrec, WGS-72, its improved mode):
    minutes since the epoch, TEME position (km), velocity (km/s), and its
    error code (0, or the code of a refusal, when the row's other values
    are zeros).  The lines are given with their checksums made right (those
    of the test sets 33333 to 33335 are not).

tests/solar/satellites/sgp4_own_cases.inc
    Element sets of our own making for the corners of the near-Earth model
    (circular and nearly circular orbits, equatorial, polar and retrograde
    equatorial inclinations, negative drag terms, the perigee bands of the
    atmosphere model, a decaying orbit, epoch years 56 and 57) with the
    python3-sgp4 propagation at a few times (rows as above; times it refuses
    are left out) and its epoch as a Julian date.

tests/solar/satellites/satellite_directions.inc
    J2000 (GCRS) directions of satellites seen from sites on the Earth, from
    Debian's python3-skyfield: the element lines, the UT Julian date, the
    site's geocentric GCRS vector (km), the satellite's geocentric GCRS
    position (km), and the topocentric right ascension and declination
    (radians).  The sites stand on the WGS-84 ellipsoid, where the program
    puts the satellites' observer.  Besides fixed moments it holds low
    satellites during their highest passes over sites near 51 N, 34 S and
    the equator and over Greenwich, Tromso (69.65 N), Longyearbyen
    (78.22 N), Fairbanks (64.84 N, 147.72 W) and Rothera (67.57 S) (at five
    moments from 10 degrees up through the highest point to 10 degrees
    down), where the range is shortest and an error of the site's place
    shows most, and deep-space satellites (navigation, geostationary,
    Molniya) seen from those five sites.  The time scale is skyfield's own, with
    the leap seconds and the IERS values of UT1 it ships, so that the
    Earth turns by UT1 while the dates stay UTC; every date of the table is
    a UTC Julian date, as the program's chart time is.

data/bright.tle
    The sample element file: every set of SGP4-VER.TLE, cut to its 69
    columns, each under a name line taken from the file's comment before it
    (or "TEST nnnnn" where it has none).

Run by hand (never at test time) with Debian's python3:
    /usr/bin/python3 tools/sgp4-reference/make_tables.py
"""
import math
import os

import sgp4
from skyfield.api import EarthSatellite, load, wgs84

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SGP4_DIR = os.path.dirname(sgp4.__file__)


def verification_cases(deep=False):
    tle = open(os.path.join(SGP4_DIR, 'SGP4-VER.TLE')).read().splitlines()
    sets = {}
    line1 = None
    for line in tle:
        if line.startswith('1 '):
            line1 = line[:69]
        elif line.startswith('2 ') and line1:
            number = line[2:7]
            n = float(line[52:63])
            if (1440.0 / n >= 225.0) == deep and number not in sets:
                sets[number] = (line1, line[:69])
            line1 = None
    rows = {}
    current = None
    for line in open(os.path.join(SGP4_DIR, 'tcppver.out')):
        parts = line.split()
        if len(parts) == 2 and parts[1] == 'xx':
            number = '%05d' % int(parts[0])
            current = number if number in sets and number not in rows else None
            if current:
                rows[current] = []
        elif current and len(parts) >= 7:
            rows[current].append([float(p) for p in parts[:7]])
    return [(number, sets[number][0], sets[number][1], rows[number]) for number in sorted(sets) if number in rows]


def write_verification(path):
    with open(path, 'w') as out:
        out.write('// Written by tools/sgp4-reference/make_tables.py from the SGP4 verification\n')
        out.write('// set of Debian\'s python3-sgp4 (SGP4-VER.TLE, tcppver.out): its near-Earth\n')
        out.write('// cases.  Rows: minutes since the epoch, TEME position (km), velocity (km/s).\n')
        out.write('// clang-format off\n')
        for number, l1, l2, rows in verification_cases():
            out.write('constexpr double kRows%s[][7] = {\n' % number)
            for r in rows:
                out.write('    {%s},\n' % ', '.join('%.8f' % v for v in r))
            out.write('};\n')
        out.write('constexpr VerificationCase kVerificationCases[] = {\n')
        for number, l1, l2, rows in verification_cases():
            out.write('    {"%s",\n     "%s",\n     kRows%s, %d},\n' % (l1, l2, number, len(rows)))
        out.write('};\n// clang-format on\n')


def write_deep_space(path):
    from sgp4.api import Satrec, WGS72
    cases = verification_cases(deep=True)
    with open(path, 'w') as out:
        out.write('// Written by tools/sgp4-reference/make_tables.py: the deep-space cases of the\n')
        out.write('// SGP4 verification set (the deep-space sets of data/bright.tle) propagated by\n')
        out.write('// Debian\'s python3-sgp4 (WGS-72) at the times of tcppver.out.  Rows: minutes\n')
        out.write('// since the epoch, TEME position (km), velocity (km/s), its error code.\n')
        out.write('// clang-format off\n')
        for number, l1, l2, rows in cases:
            sat = Satrec.twoline2rv(l1, l2, WGS72)
            out.write('constexpr double kDeepRows%s[][8] = {\n' % number)
            for r in rows:
                e, p, v = sat.sgp4_tsince(r[0])
                values = [r[0]] + (list(p) + list(v) if e == 0 else [0.0] * 6) + [e]
                out.write('    {%s},\n' % ', '.join('%.8f' % x for x in values))
            out.write('};\n')
        out.write('constexpr DeepSpaceCase kDeepSpaceCases[] = {\n')
        for number, l1, l2, rows in cases:
            # The test sets 33333 to 33335 were made by changing fields of
            # others and keep their old checksums: they are given here with
            # the right ones.
            out.write('    {"%s",\n     "%s",\n     kDeepRows%s, %d},\n' % (checksum(l1), checksum(l2), number, len(rows)))
        out.write('};\n// clang-format on\n')


# An element set of our own making in the shape of a space station's (not a
# published set), then (element lines, UTC date as y m d h min s, site
# latitude and longitude in degrees, height in metres).
ISS = ('1 25544U 98067A   23001.50000000  .00016717  00000-0  10270-3 0  9008',
       '2 25544  51.6416 130.2340 0005187 201.3962 253.2337 15.50072838376383')


BUILTIN = load.timescale(builtin=True)
# The Earth's figure the program places the satellites' observer on.
SITE_ELLIPSOID = wgs84


def utc_jd(t):
    """The UTC Julian date of a skyfield time."""
    return t.tai - t._leap_seconds() / 86400.0


def direction_cases(cases):
    out = []
    for l1, l2, date, lat, lon, height in cases:
        ts = BUILTIN
        sat = EarthSatellite(l1, l2, ts=ts)
        t = ts.utc(*date)
        jd = utc_jd(t)
        site = SITE_ELLIPSOID.latlon(lat, lon, elevation_m=height)
        s = site.at(t).position.km
        p = sat.at(t).position.km
        d = (sat - site).at(t).position.km
        ra = math.atan2(d[1], d[0]) % (2 * math.pi)
        dec = math.asin(d[2] / math.sqrt(d[0] ** 2 + d[1] ** 2 + d[2] ** 2))
        out.append((l1, l2, jd, s, p, ra, dec, lat, lon, height))
    return out


def pass_moments(l1, l2, lat, lon, height):
    """UTC dates (y, m, d, h, min, s) of five moments of the highest pass
    within two days of the element epoch: its rise above 10 degrees, half
    way up, the highest point, half way down and its setting below 10
    degrees."""
    ts = BUILTIN
    sat = EarthSatellite(l1, l2, ts=ts)
    site = SITE_ELLIPSOID.latlon(lat, lon, elevation_m=height)
    t0 = sat.epoch
    times, events = sat.find_events(site, t0, t0 + 2.0, altitude_degrees=10.0)
    best = None
    rise = top = None
    for t, e in zip(times, events):
        if e == 0:
            rise, top = t, None
        elif e == 1 and rise is not None:
            top = t
        elif e == 2 and rise is not None and top is not None:
            altitude = (sat - site).at(top).altaz()[0].degrees
            if best is None or altitude > best[0]:
                best = (altitude, rise, top, t)
            rise = top = None
    out = []
    if best:
        altitude, rise, top, set_ = best
        for moment in (rise, ts.tt_jd((rise.tt + top.tt) / 2.0), top, ts.tt_jd((top.tt + set_.tt) / 2.0), set_):
            y, mo, d, h, mi, sec = moment.utc
            # Whole milliseconds, so that the table's date is exact.
            out.append((int(y), int(mo), int(d), int(h), int(mi), round(float(sec), 3)))
    return out


def write_directions(path):
    ver = {number: (l1, l2) for number, l1, l2, rows in verification_cases()}
    cases = [
        ISS + ((2023, 1, 1, 14, 0, 0.0), 51.4779, -0.0015, 46.0),
        ISS + ((2023, 1, 1, 18, 30, 30.0), -33.8688, 151.2093, 58.0),
        ISS + ((2023, 1, 2, 3, 12, 0.0), 40.7128, -74.0060, 10.0),
        ISS + ((2022, 12, 30, 22, 5, 0.0), 64.1466, -21.9426, 2000.0),
        ver['06251'] + ((2006, 6, 26, 0, 0, 0.0), 28.5, -80.6, 3.0),
        ver['06251'] + ((2006, 6, 27, 6, 30, 0.0), -12.0, 20.0, 1200.0),
        ver['28057'] + ((2006, 6, 25, 12, 0, 0.0), 35.0, 139.0, 40.0),
        ver['29238'] + ((2006, 6, 20, 0, 45, 0.0), 0.0, 0.0, 0.0),
        ver['88888'] + ((1980, 10, 2, 5, 0, 0.0), 45.0, 90.0, 500.0),
        ver['00005'] + ((2000, 6, 28, 0, 0, 0.0), -45.0, -60.0, 100.0),
    ]
    # Low satellites over sites near 51 N, 34 S and the equator during
    # their passes.
    pass_sites = [(51.4779, -0.0015, 46.0), (51.05, 13.74, 120.0), (-33.8688, 151.2093, 58.0),
                  (-34.6037, -58.3816, 25.0), (1.3521, 103.8198, 15.0), (-0.1807, -78.4678, 2850.0)]
    for l1, l2 in (ISS, ver['06251'], ver['28057'], ver['29238']):
        for lat, lon, height in pass_sites:
            for date in pass_moments(l1, l2, lat, lon, height):
                cases.append((l1, l2, date, lat, lon, height))
    # Greenwich and four sites at high latitudes, at dates of the IERS
    # table of UT1 - UTC.
    five_sites = [(51.4779, -0.0015, 46.0), (69.65, 18.96, 10.0), (78.22, 15.65, 10.0), (64.84, -147.72, 150.0),
                  (-67.57, -68.13, 10.0)]
    deep = {number: (l1, l2) for number, l1, l2, rows in verification_cases(deep=True)}
    for lat, lon, height in five_sites:
        for number in ('06251', '28057', '28350'):
            for date in pass_moments(*ver[number], lat, lon, height):
                cases.append(ver[number] + (date, lat, lon, height))
        for number, date in (('28129', (2006, 6, 24, 18, 0, 0.0)), ('08195', (2006, 6, 25, 9, 30, 0.0)),
                             ('28626', (2006, 6, 25, 20, 0, 0.0)), ('09880', (2006, 6, 26, 2, 0, 0.0))):
            cases.append(deep[number] + (date, lat, lon, height))
    with open(path, 'w') as out:
        out.write('// Written by tools/sgp4-reference/make_tables.py with Debian\'s python3-skyfield:\n')
        out.write('// satellites seen from sites on the WGS-84 ellipsoid, dates UTC (the Earth turned by\n')
        out.write('// the IERS UT1 that skyfield ships).  Site and satellite vectors are\n')
        out.write('// geocentric GCRS in km; ra, dec the topocentric GCRS direction in radians;\n')
        out.write('// then the site\'s geodetic latitude and longitude (degrees) and height (m).\n')
        out.write('// clang-format off\n')
        out.write('constexpr DirectionCase kDirectionCases[] = {\n')
        for l1, l2, jd, s, p, ra, dec, lat, lon, height in direction_cases(cases):
            out.write('    {"%s",\n     "%s",\n     %.10f, {%.6f, %.6f, %.6f}, {%.6f, %.6f, %.6f}, %.12f, %.12f, %.4f, %.4f, %.1f},\n'
                      % (l1, l2, jd, s[0], s[1], s[2], p[0], p[1], p[2], ra, dec, lat, lon, height))
        out.write('};\n// clang-format on\n')


def checksum(line):
    total = sum(int(c) if c.isdigit() else (1 if c == '-' else 0) for c in line[:68])
    return line[:68] + str(total % 10)


def exponent_field(value):
    if value == 0.0:
        return ' 00000-0'
    sign = '-' if value < 0 else ' '
    mantissa, exponent = '%.4e' % abs(value * 10.0), 0
    digits = mantissa.split('e')
    exponent = int(digits[1])
    return '%s%05d%+d' % (sign, round(float(digits[0]) * 10000), exponent)[:8]


def make_lines(number, epoch, incl, node, ecc, argp, anomaly, revs, bstar, ndot=0.0):
    """Element lines of a set of our own: epoch as 'YYDDD.DDDDDDDD'."""
    l1 = '1 %05dU 24001A   %s %s  00000-0 %s 0  999' % (
        number, epoch, ('%.8f' % ndot).replace('0.', ' .', 1) if ndot >= 0 else ('%.8f' % ndot).replace('-0.', '-.', 1),
        exponent_field(bstar))
    l2 = '2 %05d %8.4f %8.4f %07d %8.4f %8.4f %11.8f%5d' % (
        number, incl, node, round(ecc * 1e7), argp, anomaly, revs, 1)
    return checksum(l1 + '0'), checksum(l2 + '0')


def revs_for_perigee(perigee_km, ecc):
    a = (6378.135 + perigee_km) / (1.0 - ecc)
    n = math.sqrt(398600.8 / a ** 3)  # rad/s
    return n * 86400.0 / (2 * math.pi)


OWN_CASES = [
    # (label, number, epoch, incl, node, ecc, argp, anomaly, revs per day, bstar, ndot)
    ('circular', 90001, '24100.50000000', 51.6, 120.0, 0.0, 0.0, 10.0, 15.5, 1.0e-4, 1.0e-4),
    ('e 1e-7', 90002, '24100.50000000', 51.6, 120.0, 1.0e-7, 90.0, 10.0, 15.5, 1.0e-4, 1.0e-4),
    ('equatorial', 90003, '24100.50000000', 0.0, 0.0, 0.001, 45.0, 0.0, 15.0, 5.0e-5, 0.0),
    ('polar', 90004, '24100.50000000', 90.0, 300.0, 0.001, 45.0, 0.0, 14.2, 5.0e-5, 0.0),
    ('retrograde equatorial', 90005, '24100.50000000', 180.0, 10.0, 0.001, 45.0, 0.0, 15.0, 5.0e-5, 0.0),
    ('negative bstar', 90006, '24100.50000000', 98.2, 10.0, 0.0012, 80.0, 280.0, 14.3, -2.5e-5, -1.0e-6),
    ('perigee 400 km', 90007, '24100.50000000', 28.5, 10.0, 0.05, 80.0, 280.0, revs_for_perigee(400.0, 0.05), 1.0e-4, 0.0),
    ('perigee 190 km', 90008, '24100.50000000', 28.5, 10.0, 0.05, 80.0, 280.0, revs_for_perigee(190.0, 0.05), 1.0e-4, 0.0),
    ('perigee 130 km', 90009, '24100.50000000', 28.5, 10.0, 0.05, 80.0, 280.0, revs_for_perigee(130.0, 0.05), 1.0e-4, 0.0),
    ('perigee 90 km', 90010, '24100.50000000', 28.5, 10.0, 0.05, 80.0, 280.0, revs_for_perigee(90.0, 0.05), 1.0e-4, 0.0),
    ('decaying', 90011, '24100.50000000', 51.6, 10.0, 0.0005, 80.0, 280.0, 16.2, 5.0e-3, 5.0e-3),
    ('epoch year 56', 90012, '56001.00000000', 51.6, 120.0, 0.001, 30.0, 10.0, 15.5, 1.0e-4, 0.0),
    ('epoch year 57', 90013, '57366.00000000', 65.0, 120.0, 0.001, 30.0, 10.0, 14.0, 1.0e-4, 0.0),
]
OWN_TIMES = [-1440.0, -90.0, 0.0, 45.0, 360.0, 1440.0, 4320.0]


def write_own_cases(path):
    from sgp4.api import Satrec, WGS72
    with open(path, 'w') as out:
        out.write('// Written by tools/sgp4-reference/make_tables.py: element sets of our own making\n')
        out.write('// propagated by Debian\'s python3-sgp4 (WGS-72).  Rows as in sgp4_verification.inc.\n')
        out.write('// clang-format off\n')
        for label, number, *rest in OWN_CASES:
            l1, l2 = make_lines(number, *rest)
            sat = Satrec.twoline2rv(l1, l2, WGS72)
            out.write('constexpr double kOwnRows%d[][7] = {\n' % number)
            count = 0
            for t in OWN_TIMES:
                e, r, v = sat.sgp4_tsince(t)
                if e == 0:
                    out.write('    {%s},\n' % ', '.join('%.8f' % x for x in [t] + list(r) + list(v)))
                    count += 1
            if count == 0:
                out.write('    {0, 0, 0, 0, 0, 0, 0},\n')
            out.write('};\n')
        out.write('constexpr OwnCase kOwnCases[] = {\n')
        for label, number, *rest in OWN_CASES:
            l1, l2 = make_lines(number, *rest)
            sat = Satrec.twoline2rv(l1, l2, WGS72)
            count = sum(1 for t in OWN_TIMES if sat.sgp4_tsince(t)[0] == 0)
            out.write('    {"%s",\n     "%s",\n     "%s",\n     %.9f, kOwnRows%d, %d},\n' % (
                label, l1, l2, sat.jdsatepoch + sat.jdsatepochF, number, count))
        out.write('};\n// clang-format on\n')


def write_sample_elements(path):
    tle = open(os.path.join(SGP4_DIR, 'SGP4-VER.TLE')).read().splitlines()
    name = ''
    line1 = None
    out = []
    for line in tle:
        if line.startswith('#'):
            text = line[1:].split('#')[0].strip()
            if text and not text.startswith('-'):
                name = text
        elif line.startswith('1 '):
            line1 = line[:69]
        elif line.startswith('2 ') and line1:
            out += [name or 'TEST ' + line[2:7], line1, line[:69]]
            name = ''
            line1 = None
    with open(path, 'w', newline='\r\n') as f:
        f.write('\n'.join(out) + '\n')


write_sample_elements(os.path.join(ROOT, 'data', 'bright.tle'))
write_own_cases(os.path.join(ROOT, 'tests', 'solar', 'satellites', 'sgp4_own_cases.inc'))
write_verification(os.path.join(ROOT, 'tests', 'solar', 'satellites', 'sgp4_verification.inc'))
write_deep_space(os.path.join(ROOT, 'tests', 'solar', 'satellites', 'sgp4_deep_space.inc'))
write_directions(os.path.join(ROOT, 'tests', 'solar', 'satellites', 'satellite_directions.inc'))
