#!/usr/bin/python3
"""Writes tests/solar/positions/reference_positions.inc: geocentric places of the Sun,
the Moon, the planets and Pluto at a spread of dates 1900-2100 from an
independent ephemeris, Debian's python3-ephem (run with /usr/bin/python3;
`apt-get install python3-ephem`).  The tests read the table; they never run
this tool.

The places are astrometric: the direction from the Earth's centre to the
body as it was one light time earlier, in the mean equator and equinox of
J2000, without aberration, nutation or light deflection (ephem's a_ra and
a_dec with epoch J2000), with the geometric distance at that moment
(earth_distance).  Dates are UT Julian dates.

Usage: tools/reference-positions/make_reference.py [output file]
"""
import math
import sys

import ephem

# Body numbers of the program and the ephem bodies.
BODIES = [
    (0, ephem.Sun), (1, ephem.Mercury), (2, ephem.Venus), (4, ephem.Mars),
    (5, ephem.Jupiter), (6, ephem.Saturn), (7, ephem.Uranus),
    (8, ephem.Neptune), (9, ephem.Pluto), (10, ephem.Moon),
]

# Julian dates (UT) spread over 1900-2100 at uneven steps, so that the
# bodies stand at many places of their orbits.
DATES = [2415020.5 + k * 3001.37 for k in range(25)]

DUBLIN_JD = 2415020.0


def main():
    out_path = sys.argv[1] if len(sys.argv) > 1 else "tests/solar/positions/reference_positions.inc"
    lines = [
        "// Made by tools/reference-positions/make_reference.py from python3-ephem %s" % ephem.__version__,
        "// (Debian): UT Julian date, body, true RA and dec (degrees, astrometric, J2000),",
        "// geocentric distance (AU).  Do not edit; run the tool again.",
    ]
    for jd in DATES:
        date = ephem.Date(jd - DUBLIN_JD)
        for number, make in BODIES:
            # The Meeus series of Pluto that the program's rough path uses
            # covers 1885-2099 only.
            if number == 9 and jd > 2488069.5:
                continue
            body = make()
            body.compute(date, epoch=ephem.J2000)
            ra = math.degrees(float(body.a_ra))
            dec = math.degrees(float(body.a_dec))
            lines.append("{%.6f, %d, %.8f, %.8f, %.9f}," % (jd, number, ra, dec, body.earth_distance))
    with open(out_path, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
