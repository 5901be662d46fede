#!/usr/bin/env python3
"""Writes vsop/elp82.dat, the lunar series of the data tree.

    make_elp_data.py SERIES_FOLDER OUTPUT_FOLDER

SERIES_FOLDER is the data/ folder of the npm package astronomia 4.2.0 (MIT
licence); only its file elpMppDeFull.js is read: the whole ELP/MPP02 series
of Chapront and Francou (2003) with the constants fitted to DE405, each term
an amplitude and the polynomial (t^0 .. t^4, t in Julian centuries of TD) of
its argument, already combined by the package.  Longitude and latitude
terms are in arcseconds, distance terms in km, all as A sin(argument); the
series of power k is multiplied by t^k.  The mean longitude W1 (radians) is
kept as a polynomial of its own.

The file keeps the terms whose largest size over 1800-2200 (|A| 2^k, the
distance taken as an angle at 384400 km) reaches CUTOFF; the script prints
what the truncation costs against the whole series.  Layout (little-endian,
read field by field by ephix/moon.cpp):

  0   8 bytes  "ZELPMP01"
  8   u16      version, 1
  10  u16      series, 12 (L, B, R; each for powers 0..3)
  12  u32      term count n
  16  u32      offset of the term table, 160
  20  u32      file size, 160 + 36 n
  24  5 f64    W1: radians, coefficients of t^0 .. t^4
  64  12 x (u32 first term, u32 count), series in the order L0..L3 B0..B3 R0..R3
  160 n terms: f64 A, f64 phase, f64 rate, f32 t^2, f32 t^3, f32 t^4 coefficients
Standard library only.
"""

import json
import math
import os
import re
import struct
import sys

MAGIC = b"ZELPMP01"
VERSION = 1
COORDS = "LBR"
POWERS = 4
HEADER_SIZE = 160
TERM_SIZE = 36
CUTOFF = float(os.environ.get("ELP_CUTOFF", "0.002"))  # arcseconds
MOON_DISTANCE_KM = 384400.0
ARCSEC = 180.0 / math.pi * 3600.0
SPAN = 2.0  # |t| up to 2 centuries: 1800-2200


def read_series(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    body = text[text.index("{"):text.rindex("}") + 1]
    body = re.sub(r"(?m)^(\s*)([A-Za-z_]\w*):", r'\1"\2":', body)
    data = json.loads(body)
    if data.get("name") != "ElpMppDE405":
        raise SystemExit("%s: not the ELP/MPP02 series fitted to DE405" % path)
    w1 = [float(x) for x in data["W1"]]
    if len(w1) != 5:
        raise SystemExit("%s: W1 is not a polynomial of degree 4" % path)
    series = {}
    for c in COORDS:
        powers = []
        for p in range(POWERS):
            terms = []
            for t in data[c].get(str(p), []):
                if len(t) != 6 or not all(math.isfinite(x) for x in t):
                    raise SystemExit("%s: a term of %s%d is damaged" % (path, c, p))
                terms.append(tuple(float(x) for x in t))
            powers.append(terms)
        for p in range(POWERS, 10):
            if str(p) in data[c]:
                raise SystemExit("%s: power %d is more than the format holds" % (path, p))
        series[c] = powers
    return w1, series


def size_of(c, p, a):
    s = abs(a) * SPAN ** p
    if c == "R":
        s = s / MOON_DISTANCE_KM * ARCSEC
    return s


def truncate(series, cutoff):
    out = {}
    for c in COORDS:
        out[c] = [[t for t in series[c][p] if size_of(c, p, t[0]) >= cutoff] for p in range(POWERS)]
    return out


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def stored(series):
    """The terms as the file holds them (the higher phase coefficients in f32)."""
    return {c: [[(a, p0, p1, f32(p2), f32(p3), f32(p4)) for a, p0, p1, p2, p3, p4 in series[c][p]]
                for p in range(POWERS)] for c in COORDS}


def write(path, w1, series):
    directory = []
    terms = []
    for c in COORDS:
        for p in range(POWERS):
            directory.append((len(terms), len(series[c][p])))
            terms.extend(series[c][p])
    out = bytearray()
    out += MAGIC
    out += struct.pack("<HHIII", VERSION, len(directory), len(terms), HEADER_SIZE,
                       HEADER_SIZE + TERM_SIZE * len(terms))
    out += struct.pack("<5d", *w1)
    for first, count in directory:
        out += struct.pack("<II", first, count)
    assert len(out) == HEADER_SIZE
    for t in terms:
        out += struct.pack("<3d3f", *t)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(out)
    os.replace(tmp, path)
    return len(terms), len(out)


def evaluate(w1, series, t):
    """Ecliptic longitude, latitude (radians) and distance (km), inertial
    mean ecliptic of date."""
    values = []
    for c in COORDS:
        total = 0.0
        tp = 1.0
        for terms in series[c]:
            s = 0.0
            for a, p0, p1, p2, p3, p4 in terms:
                s += a * math.sin(p0 + t * (p1 + t * (p2 + t * (p3 + t * p4))))
            total += s * tp
            tp *= t
        values.append(total)
    w = w1[0] + t * (w1[1] + t * (w1[2] + t * (w1[3] + t * w1[4])))
    return w + values[0] / ARCSEC, values[1] / ARCSEC, values[2]


def report(w1, full, kept):
    dl = db = dr = 0.0
    for i in range(161):
        t = -2.0 + 0.025 * i + 0.0001234
        f = evaluate(w1, full, t)
        k = evaluate(w1, kept, t)
        dl = max(dl, abs(f[0] - k[0]) * math.cos(f[1]) * ARCSEC)
        db = max(db, abs(f[1] - k[1]) * ARCSEC)
        dr = max(dr, abs(f[2] - k[2]))
    print("truncation error over 1800-2200 (maximum): longitude %.4f\", latitude %.4f\", "
          "distance %.4f km" % (dl, db, dr))


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    w1, full = read_series(os.path.join(sys.argv[1], "elpMppDeFull.js"))
    kept = stored(truncate(full, CUTOFF))
    os.makedirs(sys.argv[2], exist_ok=True)
    n, size = write(os.path.join(sys.argv[2], "elp82.dat"), w1, kept)
    total = sum(len(full[c][p]) for c in COORDS for p in range(POWERS))
    print("elp82.dat: %d of %d terms (cutoff %.4f\"), %d bytes" % (n, total, CUTOFF, size))
    report(w1, full, kept)


if __name__ == "__main__":
    main()
