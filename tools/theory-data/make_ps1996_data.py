#!/usr/bin/env python3
"""Writes vsop/ps_1996.dat: Chebyshev pieces of Pluto's heliocentric
position fitted to the npm package astronomy-engine 2.1.19.

    make_ps1996_data.py ENGINE_JS OUTPUT_FOLDER

ENGINE_JS is the package's astronomy.js; pluto_vectors.js runs it under
Node to sample Pluto (heliocentric, AU, mean equator and equinox of J2000,
TD dates).  Each piece is the Chebyshev interpolant through its
COEFFICIENTS Chebyshev nodes; the script then compares the pieces with the
package at points between the nodes and prints the largest difference.

The planets 1..8 are left out: the package computes them from a shortened
VSOP87, which the whole series of big_vsop.bin outdoes, so the program's
callers fall back to it for them.  Layout (little-endian, read field by
field by ephix/ps1996.cpp):

  0   8 bytes  "ZPS96CH1"
  8   u16      version, 1
  10  u16      body count, 1
  12  u32      file size
  16  per body 32 bytes: u16 body 9, u16 coefficients c, u32 pieces p,
      f64 TD JD of the first piece, f64 piece length (days), u32 offset of
      the pieces, u32 0
  then p pieces of 3 x c f64 (x, y, z).
Standard library only.
"""

import math
import os
import struct
import subprocess
import sys

MAGIC = b"ZPS96CH1"
VERSION = 1
BODY = 9
START_JD = 2341972.5      # 1700 January 1.0 TD
END_JD = 2561117.5        # 2300 January 1.0 TD
PIECE_DAYS = 2000.0
COEFFICIENTS = 12
AU_KM = 149597870.0


def sample(engine, jds):
    here = os.path.dirname(os.path.abspath(__file__))
    r = subprocess.run(["node", os.path.join(here, "pluto_vectors.js"), engine],
                       input="\n".join("%.9f" % j for j in jds), capture_output=True, text=True, check=True)
    rows = [tuple(float(x) for x in line.split()) for line in r.stdout.split("\n") if line.strip()]
    if len(rows) != len(jds) or any(len(v) != 3 or not all(math.isfinite(x) for x in v) for v in rows):
        raise SystemExit("astronomy-engine gave no whole answer")
    return rows


def chebyshev(coefficients, u):
    b1 = b2 = 0.0
    for c in reversed(coefficients[1:]):
        b1, b2 = 2.0 * u * b1 - b2 + c, b1
    return u * b1 - b2 + coefficients[0]


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    engine, out_folder = os.path.abspath(sys.argv[1]), sys.argv[2]
    pieces = int(math.ceil((END_JD - START_JD) / PIECE_DAYS))
    n = COEFFICIENTS
    nodes = [math.cos(math.pi * (k + 0.5) / n) for k in range(n)]
    jds = [START_JD + PIECE_DAYS * (i + 0.5 * (1.0 + u)) for i in range(pieces) for u in nodes]
    values = sample(engine, jds)
    fitted = []
    for i in range(pieces):
        v = values[i * n:(i + 1) * n]
        piece = []
        for axis in range(3):
            for j in range(n):
                s = sum(v[k][axis] * math.cos(math.pi * j * (k + 0.5) / n) for k in range(n))
                piece.append(s * (1.0 if j == 0 else 2.0) / n)
        fitted.append(piece)

    # Between the nodes: ten points a piece, the pieces' ends among them.
    checks = [START_JD + PIECE_DAYS * (i + f) for i in range(pieces)
              for f in (0.0, 0.037, 0.13, 0.25, 0.41, 0.5, 0.66, 0.79, 0.93, 1.0)]
    truth = sample(engine, checks)
    worst = worst_angle = worst_jd = 0.0
    for jd, t in zip(checks, truth):
        i = min(int((jd - START_JD) / PIECE_DAYS), pieces - 1)
        u = 2.0 * ((jd - START_JD) / PIECE_DAYS - i) - 1.0
        p = [chebyshev(fitted[i][axis * n:(axis + 1) * n], u) for axis in range(3)]
        d = math.sqrt(sum((a - b) ** 2 for a, b in zip(p, t)))
        if d > worst:
            worst_jd = jd
        worst = max(worst, d)
        # Seen from the inner solar system Pluto stands at least 28 AU away.
        worst_angle = max(worst_angle, d / 28.0 * 180.0 / math.pi * 3600.0)

    header_size = 16
    entry_size = 32
    offset = header_size + entry_size
    size = offset + pieces * 3 * n * 8
    out = bytearray()
    out += MAGIC
    out += struct.pack("<HHI", VERSION, 1, size)
    out += struct.pack("<HHIddII", BODY, n, pieces, START_JD, PIECE_DAYS, offset, 0)
    for piece in fitted:
        out += struct.pack("<%dd" % len(piece), *piece)
    assert len(out) == size
    os.makedirs(out_folder, exist_ok=True)
    path = os.path.join(out_folder, "ps_1996.dat")
    with open(path + ".tmp", "wb") as f:
        f.write(out)
    os.replace(path + ".tmp", path)
    print("ps_1996.dat: Pluto, %d pieces of %g days, %d coefficients, JD %.1f to %.1f, %d bytes" %
          (pieces, PIECE_DAYS, n, START_JD, START_JD + pieces * PIECE_DAYS, size))
    print("fit against astronomy-engine: at most %.2e AU (%.0f km, %.4f\" from 28 AU) at JD %.1f" %
          (worst, worst * AU_KM, worst_angle, worst_jd))


if __name__ == "__main__":
    main()
