#!/usr/bin/python3
"""Writes tests/catalogues/remarks/star_places_at_date.inc: the places of a few
Hipparcos stars carried by their proper motions from the catalogue epoch
J1991.25 to a date, from an independent library, Debian's python3-skyfield
(run with /usr/bin/python3; `apt-get install python3-skyfield`).  The tests
read the table; they never run this tool.

Each star is a skyfield Star with its catalogue place and motions, no
parallax and no radial velocity (as the sample data's Hipparcos records
hold them), observed from the solar-system barycentre, so that the place is
the catalogue direction carried by the space motion alone; no ephemeris
file is needed.  The dates are UT Julian dates, taken as TT here (a minute
of difference moves no star by a microarcsecond).

Usage: tools/star-place-reference/make_star_places.py [output file]
"""
import sys

import skyfield
from skyfield.api import Star, load
from skyfield.positionlib import Barycentric

# HIP number, RA and dec (degrees, ICRS, epoch J1991.25), proper motion in
# RA times cos dec and in dec (mas/yr): Betelgeuse, Mizar, Albireo A and
# Mira as the sample data's records give them, and Barnard's star for a
# motion of ten arcseconds a year.
STARS = [
    (27989, 88.79289083, 7.40702806, 27.54, 11.30),
    (65378, 200.98090375, 54.92541472, 121.23, -22.01),
    (95947, 292.68037917, 27.95969778, -1.50, -1.40),
    (10826, 34.83666083, -2.97705889, 2.40, -238.60),
    (87937, 269.45402305, 4.66828815, -797.84, 10326.93),
]

# 24 Dec 2026 22:00 UT, the date of the user's charts, and 1 Jan 1900 0h,
# a date far before the epoch.
DATES = [2461399.4166666665, 2415020.5]

EPOCH_TT = 2448349.0625  # J1991.25


def main():
    out_path = sys.argv[1] if len(sys.argv) > 1 else "tests/catalogues/remarks/star_places_at_date.inc"
    ts = load.timescale(builtin=True)
    lines = [
        "// Made by tools/star-place-reference/make_star_places.py from python3-skyfield %s" % skyfield.__version__,
        "// (Debian): HIP, RA and dec (degrees, ICRS, J1991.25), motions (mas/yr), UT Julian date,",
        "// RA and dec carried to the date (degrees).  Do not edit; run the tool again.",
    ]
    for hip, ra, dec, pm_ra, pm_dec in STARS:
        star = Star(ra_hours=ra / 15.0, dec_degrees=dec, ra_mas_per_year=pm_ra, dec_mas_per_year=pm_dec,
                    parallax_mas=0.0, radial_km_per_s=0.0, epoch=EPOCH_TT)
        for jd in DATES:
            t = ts.tt_jd(jd)
            here = Barycentric([0.0, 0.0, 0.0], [0.0, 0.0, 0.0], t=t)
            r, d, _ = here.observe(star).radec()
            lines.append("{%d, %.8f, %.8f, %.2f, %.2f, %.10f, %.9f, %.9f}," %
                         (hip, ra, dec, pm_ra, pm_dec, jd, r._degrees, d.degrees))
    with open(out_path, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
