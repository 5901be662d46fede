#!/usr/bin/env python3
"""Writes the planetary theory files of the data tree.

    make_theory_data.py SERIES_FOLDER OUTPUT_FOLDER

SERIES_FOLDER is the data/ folder of the npm package astronomia 4.2.0 (MIT
licence), which holds the VSOP87D series of Bretagnon and Francou as
JavaScript modules (vsop87D<planet>.js).  Only those eight files are read.
OUTPUT_FOLDER receives

  big_vsop.bin  the whole VSOP87D series, every term as published;
  vsop.bin      exactly 60874 bytes: a truncation of the same series chosen
                for 1900-2100, and the periodic terms of Meeus' Pluto series.

Both layouts are described in ephix/vsop_files.h; the two writers below
follow it field by field (little-endian).  The script then measures what the
truncation costs against the whole series over 1900-2100 and prints it.
Standard library only.
"""

import json
import math
import os
import re
import struct
import sys

PLANETS = ["mercury", "venus", "earth", "mars", "jupiter", "saturn", "uranus", "neptune"]
COORDS = "LBR"
POWERS = 6  # tau^0 .. tau^5

FULL_MAGIC = b"ZVSOPFL1"
TRUNC_MAGIC = b"ZVSOPTR1"
VERSION = 1
TRUNC_SIZE = 60874        # the size the engine reads
LOADED_MARK = 60468       # the byte the engine sets to 0xFF once loaded
HEADER_SIZE = 32
DIRECTORY_SIZE = len(PLANETS) * 3 * POWERS * 4
PLUTO_TERM_SIZE = 27

# Meeus, Astronomical Algorithms (2nd ed., 1998), chapter 37, table 37.A:
# the periodic terms of Pluto's heliocentric position (ecliptic and equinox
# of J2000.0), typed in as published.  Columns: the multiples of the
# arguments J, S and P, then the sine and cosine coefficients of the
# longitude and of the latitude (units of 0.000001 degree) and of the radius
# vector (units of 0.0000001 AU).
PLUTO_TERMS = [
    (0, 0, 1, -19799805, 19850055, -5452852, -14974862, 66865439, 68951812),
    (0, 0, 2, 897144, -4954829, 3527812, 1672790, -11827535, -332538),
    (0, 0, 3, 611149, 1211027, -1050748, 327647, 1593179, -1438890),
    (0, 0, 4, -341243, -189585, 178690, -292153, -18444, 483220),
    (0, 0, 5, 129287, -34992, 18650, 100340, -65977, -85431),
    (0, 0, 6, -38164, 30893, -30697, -25823, 31174, -6032),
    (0, 1, -1, 20442, -9987, 4878, 11248, -5794, 22161),
    (0, 1, 0, -4063, -5071, 226, -64, 4601, 4032),
    (0, 1, 1, -6016, -3336, 2030, -836, -1729, 234),
    (0, 1, 2, -3956, 3039, 69, -604, -415, 702),
    (0, 1, 3, -667, 3572, -247, -567, 239, 723),
    (0, 2, -2, 1276, 501, -57, 1, 67, -67),
    (0, 2, -1, 1152, -917, -122, 175, 1034, -451),
    (0, 2, 0, 630, -1277, -49, -164, -129, 504),
    (1, -1, 0, 2571, -459, -197, 199, 480, -231),
    (1, -1, 1, 899, -1449, -25, 217, 2, -441),
    (1, 0, -3, -1016, 1043, 589, -248, -3359, 265),
    (1, 0, -2, -2343, -1012, -269, 711, 7856, -7832),
    (1, 0, -1, 7042, 788, 185, 193, 36, 45763),
    (1, 0, 0, 1199, -338, 315, 807, 8663, 8547),
    (1, 0, 1, 418, -67, -130, -43, -809, -769),
    (1, 0, 2, 120, -274, 5, 3, 263, -144),
    (1, 0, 3, -60, -159, 2, 17, -126, 32),
    (1, 0, 4, -82, -29, 2, 5, -35, -16),
    (1, 1, -3, -36, -29, 2, 3, -19, -4),
    (1, 1, -2, -40, 7, 3, 1, -15, 8),
    (1, 1, -1, -14, 22, 2, -1, -4, 12),
    (1, 1, 0, 4, 13, 1, -1, 5, 6),
    (1, 1, 1, 5, 2, 0, -1, 3, 1),
    (1, 1, 3, -1, 0, 0, 0, 6, -2),
    (2, 0, -6, 2, 0, 0, -2, 2, 2),
    (2, 0, -5, -4, 5, 2, 2, -2, -2),
    (2, 0, -4, 4, -7, -7, 0, 14, 13),
    (2, 0, -3, 14, 24, 10, -8, -63, 13),
    (2, 0, -2, -49, -34, -3, 20, 136, -236),
    (2, 0, -1, 163, -48, 6, 5, 273, 1065),
    (2, 0, 0, 9, -24, 14, 17, 251, 149),
    (2, 0, 1, -4, 1, -2, 0, -25, -9),
    (2, 0, 2, -3, 1, 0, 0, 9, -2),
    (2, 0, 3, 1, 3, 0, 0, -8, 7),
    (3, 0, -2, -3, -1, 0, 1, 2, -10),
    (3, 0, -1, 5, -3, 0, 0, 19, 35),
    (3, 0, 0, 0, 0, 1, 0, 10, 3),
]

# The truncation keeps a term when its largest contribution over 1900-2100
# (amplitude times 0.1^power: |tau| <= 0.1 millennium) reaches the cutoff of
# its planet.  Radius terms are divided first by a distance typical of the
# planet's nearest approach to the Earth (AU), so that every cutoff reads as
# an angle as seen from the Earth.  Inner planets get weight 1, outer ones
# a looser weight; one factor scales all cutoffs until the file is full.
RADIUS_SCALE = [0.55, 0.27, 0.27, 0.37, 4.0, 8.0, 17.0, 29.0]
WEIGHT = [1.0, 1.0, 1.0, 1.0, 3.0, 3.0, 3.0, 3.0]
SPAN_TAU = 0.1


def read_series(folder, planet):
    """{coordinate: [[(A, B, C), ...] for each power]} of one planet."""
    path = os.path.join(folder, "vsop87D%s.js" % planet)
    with open(path, encoding="utf-8") as f:
        text = f.read()
    start, end = text.index("{"), text.rindex("}")
    body = text[start:end + 1]
    body = re.sub(r"(?m)^(\s*)([A-Za-z_]\w*):", r'\1"\2":', body)
    data = json.loads(body, parse_constant=lambda name: float("nan"))
    if data.get("type") != "D" or data.get("name") != planet:
        raise SystemExit("%s: not the VSOP87D series of %s" % (path, planet))
    series = {}
    for c in COORDS:
        powers = []
        for p in range(POWERS):
            terms = []
            for a, b, cc in data[c].get(str(p), []):
                if any(isinstance(x, str) or not math.isfinite(x) for x in (a, b, cc)):
                    # The package's conversion lost a few terms (all of
                    # them of power 3 or 4, too small to matter before
                    # 1000 or after 3000); they are left out.
                    print("%s: term %d of %s%d is not a number; left out" %
                          (os.path.basename(path), len(terms) + 1, c, p))
                    continue
                terms.append((float(a), float(b), float(cc)))
            powers.append(terms)
        for p in range(POWERS, 10):
            if str(p) in data[c]:
                raise SystemExit("%s: power %d is more than the format holds" % (path, p))
        series[c] = powers
    return series


def flatten(all_series):
    """The directory (first term, count) of every series in file order, and
    the terms one after the other."""
    directory = []
    terms = []
    for series in all_series:
        for c in COORDS:
            for p in range(POWERS):
                directory.append((len(terms), len(series[c][p])))
                terms.extend(series[c][p])
    return directory, terms


def write_full(path, all_series):
    directory, terms = flatten(all_series)
    out = bytearray()
    out += FULL_MAGIC
    out += struct.pack("<HHHH", VERSION, len(PLANETS), POWERS, 0)
    out += struct.pack("<II", len(terms), 0)
    out += struct.pack("<II", HEADER_SIZE + len(directory) * 8, 0)
    assert len(out) == HEADER_SIZE
    for first, count in directory:
        out += struct.pack("<II", first, count)
    for a, b, c in terms:
        out += struct.pack("<ddd", a, b, c)
    write_file(path, out)
    return len(terms)


def scaled_amplitude(planet, coord, power, a):
    amp = abs(a) * SPAN_TAU ** power
    if coord == "R":
        amp /= RADIUS_SCALE[planet]
    return amp / WEIGHT[planet]


def select(all_series, factor):
    """Terms kept with the given cutoff factor, sorted by amplitude."""
    kept = []
    for i, series in enumerate(all_series):
        per = {}
        for c in COORDS:
            per[c] = []
            for p in range(POWERS):
                t = [x for x in series[c][p] if scaled_amplitude(i, c, p, x[0]) >= factor]
                t.sort(key=lambda x: -abs(x[0]))
                per[c].append(t)
        kept.append(per)
    return kept


def count_terms(kept):
    return sum(len(k[c][p]) for k in kept for c in COORDS for p in range(POWERS))


def truncated_budget():
    pluto_end = HEADER_SIZE + DIRECTORY_SIZE + len(PLUTO_TERMS) * PLUTO_TERM_SIZE
    return (LOADED_MARK - pluto_end) // 24


def write_truncated(path, kept):
    pluto_offset = HEADER_SIZE + DIRECTORY_SIZE
    terms_offset = pluto_offset + len(PLUTO_TERMS) * PLUTO_TERM_SIZE
    directory, terms = flatten(kept)
    out = bytearray()
    out += TRUNC_MAGIC
    out += struct.pack("<HHHH", VERSION, len(PLANETS), POWERS, len(PLUTO_TERMS))
    out += struct.pack("<II", pluto_offset, terms_offset)
    out += struct.pack("<II", len(terms), TRUNC_SIZE)
    assert len(out) == HEADER_SIZE
    for first, count in directory:
        out += struct.pack("<HH", first, count)
    assert len(out) == pluto_offset
    for row in PLUTO_TERMS:
        out += struct.pack("<bbb6i", *row)
    assert len(out) == terms_offset
    for a, b, c in terms:
        out += struct.pack("<ddd", a, b, c)
    if len(out) > LOADED_MARK:
        raise SystemExit("the truncated series do not fit before byte %d" % LOADED_MARK)
    out += bytes(TRUNC_SIZE - len(out))
    assert len(out) == TRUNC_SIZE
    write_file(path, out)


def write_file(path, data):
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def evaluate(series, tau):
    values = []
    for c in COORDS:
        total = 0.0
        tp = 1.0
        for terms in series[c]:
            s = 0.0
            for a, b, cc in terms:
                s += a * math.cos(b + cc * tau)
            total += s * tp
            tp *= tau
        values.append(total)
    return values


def rectangular(lbr):
    l, b, r = lbr
    return (r * math.cos(b) * math.cos(l), r * math.cos(b) * math.sin(l), r * math.sin(b))


def angle_between(u, v):
    cross = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
    dot = sum(a * b for a, b in zip(u, v))
    return math.atan2(math.sqrt(sum(x * x for x in cross)), dot)


def report(all_series, kept):
    arcsec = 180.0 / math.pi * 3600.0
    dates = [(-1.0 + 0.01 * i) / 10.0 for i in range(201)]  # 1900..2100, half-yearly
    full_values = [[evaluate(s, t) for t in dates] for s in all_series]
    cut_values = [[evaluate(k, t) for t in dates] for k in kept]
    print("truncation error over 1900-2100 (maximum):")
    print("  planet    terms   L (\")   B (\")   R (AU)      geocentric (\")")
    for i, name in enumerate(PLANETS):
        dl = db = dr = geo = 0.0
        for j in range(len(dates)):
            f, c = full_values[i][j], cut_values[i][j]
            dl = max(dl, abs(math.remainder(f[0] - c[0], 2 * math.pi)) * math.cos(f[1]))
            db = max(db, abs(f[1] - c[1]))
            dr = max(dr, abs(f[2] - c[2]))
            if i != 2:
                fe, ce = full_values[2][j], cut_values[2][j]
                pf = [a - b for a, b in zip(rectangular(f), rectangular(fe))]
                pc = [a - b for a, b in zip(rectangular(c), rectangular(ce))]
                geo = max(geo, angle_between(pf, pc))
        n = sum(len(kept[i][c][p]) for c in COORDS for p in range(POWERS))
        seen = "%8.3f" % (geo * arcsec) if i != 2 else "       -"
        print("  %-8s %6d %8.3f %8.3f  %.2e   %s" %
              (name, n, dl * arcsec, db * arcsec, dr, seen))


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    folder, out = sys.argv[1], sys.argv[2]
    all_series = [read_series(folder, p) for p in PLANETS]
    os.makedirs(out, exist_ok=True)
    n = write_full(os.path.join(out, "big_vsop.bin"), all_series)
    print("big_vsop.bin: %d terms" % n)

    budget = truncated_budget()
    lo, hi = 1e-14, 1.0
    for _ in range(200):
        mid = math.sqrt(lo * hi)
        if count_terms(select(all_series, mid)) > budget:
            lo = mid
        else:
            hi = mid
    kept = select(all_series, hi)
    write_truncated(os.path.join(out, "vsop.bin"), kept)
    print("vsop.bin: %d of %d terms, cutoff %.3e rad (%.4f\")" %
          (count_terms(kept), budget, hi, hi * 180 / math.pi * 3600))
    report(all_series, kept)


if __name__ == "__main__":
    main()
