#!/usr/bin/python3
"""Writes tests/ephix/satellite_reference.h: the sky offsets of planetary
satellites from their planets, as the independent ephemeris of Debian's
python3-ephem computes them, for the satellite tests to compare with.

Run by hand (never at test time) with Debian's python3:
    /usr/bin/python3 tools/satellite-reference/make_table.py
Its tables cover about 1995 to 2030 (outside them it gives zeros or a
rougher theory).  Each case gives the Julian date the ephemeris evaluates
its satellite theories at (it takes the UT date as dynamical time), the planet's astrometric J2000 right
ascension and declination (radians) and distance (AU), and the satellite's
offset from the planet's centre towards the east and the north (radians).
"""
import math
import os
import shutil
import subprocess
import sys

import ephem

DATES = ["1999/9/18", "2005/3/1 6:00", "2010/7/15 18:00", "2017/11/3", "2021/2/20 12:00",
         "2026/1/1"]

# (ordinal, index, planet, satellite)
SATELLITES = [
    (6, 0, ephem.Jupiter, ephem.Io), (6, 1, ephem.Jupiter, ephem.Europa),
    (6, 2, ephem.Jupiter, ephem.Ganymede), (6, 3, ephem.Jupiter, ephem.Callisto),
    (10, 0, ephem.Saturn, ephem.Mimas), (10, 1, ephem.Saturn, ephem.Enceladus),
    (10, 2, ephem.Saturn, ephem.Tethys), (10, 3, ephem.Saturn, ephem.Dione),
    (10, 4, ephem.Saturn, ephem.Rhea), (10, 5, ephem.Saturn, ephem.Titan),
    (10, 6, ephem.Saturn, ephem.Hyperion), (10, 7, ephem.Saturn, ephem.Iapetus),
    (7, 0, ephem.Uranus, ephem.Ariel), (7, 1, ephem.Uranus, ephem.Umbriel),
    (7, 2, ephem.Uranus, ephem.Titania), (7, 3, ephem.Uranus, ephem.Oberon),
    (7, 4, ephem.Uranus, ephem.Miranda), (7, 5, ephem.Mars, ephem.Phobos),
    (7, 6, ephem.Mars, ephem.Deimos),
]


def main():
    out_path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "ephix",
                            "satellite_reference.h")
    lines = [
        "// Made by tools/satellite-reference/make_table.py from python3-ephem " + ephem.__version__ + ".",
        "// Satellites' sky offsets from their planets' centres; do not edit by hand.",
        "#pragma once",
        "",
        "namespace satellite_reference {",
        "",
        "struct Case {",
        "  int ordinal;       // 6, 10 or 7",
        "  int index;         // the satellite's index for that ordinal",
        "  const char* name;",
        "  double jd_td;      // the date the satellite theories were evaluated at (TD)",
        "  double planet_ra;  // astrometric J2000, radians",
        "  double planet_dec;",
        "  double planet_distance;  // AU",
        "  double x, y, z;    // the satellite in planet radii: east, north, away from the Earth",
        "};",
        "",
        "inline constexpr Case kCases[] = {",
    ]
    for date in DATES:
        d = ephem.Date(date)
        # The satellite theories of this ephemeris take the UT date as their
        # dynamical time (the offsets agree 5 to 10 times better so).
        jd_td = float(d) + 2415020.0
        for ordinal, index, planet_class, moon_class in SATELLITES:
            planet = planet_class(d)
            moon = moon_class(d)
            lines.append("    {%d, %d, \"%s\", %.6f, %.10f, %.10f, %.9f, %.5f, %.5f, %.5f}," %
                         (ordinal, index, moon.name, jd_td, float(planet.a_ra), float(planet.a_dec),
                          planet.earth_distance, moon.x, moon.y, moon.z))
    lines += ["};", "", "}  // namespace satellite_reference", ""]
    with open(out_path, "w") as f:
        f.write("\n".join(lines))
    # In the house style, as every source file.
    if shutil.which("clang-format"):
        subprocess.run(["clang-format", "-i", out_path], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
