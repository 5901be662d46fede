#!/usr/bin/python3
"""Writes data/planets/planet04.gaz, the named surface features of Mars, from
the Mars markers file of Debian's xplanet package
(/usr/share/xplanet/markers/mars: latitude, then west longitude, then the
quoted name).  Commented-out markers are left out.

    tools/planet-maps/make_mars_features.py /usr/share/xplanet/markers/mars data/planets/planet04.gaz
"""
import re
import sys

LINE = re.compile(r'^\s*(-?[0-9.]+)\s*,?\s+(-?[0-9.]+)\s+"([^"]+)"')


def main(source, target):
    out = ["# Named surface features of Mars: west longitude, latitude (degrees), name.",
           "# From the Mars markers file of the xplanet package (GPL-2+); see data/README."]
    count = 0
    for line in open(source, encoding="latin-1"):
        if line.lstrip().startswith("#"):
            continue
        m = LINE.match(line)
        if not m:
            continue
        lat, lon, name = float(m.group(1)), float(m.group(2)), m.group(3).strip()
        out.append("%.1f %.1f %s" % (lon, lat, name))
        count += 1
    with open(target, "w", newline="\r\n") as f:
        f.write("\n".join(out) + "\n")
    print(count, "features")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
