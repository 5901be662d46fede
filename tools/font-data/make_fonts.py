#!/usr/bin/env python3
"""Makes the chart's bitmap fonts text/bitfont and text/bigfont.

The letters come from Debian's console fonts (package console-setup-linux):
Uni2-VGA16 (8 x 16) for the small font and Uni2-Terminus32x16 (16 x 32) for
the big one, looked up by Unicode character through the fonts' Unicode
tables.  The chart's own glyphs (Sun, planet and Moon signs, the Greek
letters of star labels, superscripts) are drawn below as rows of 8 pixels;
the big font shows them doubled.

Layout (both fonts, glyph n at 16 n or 64 n bytes):
  0..126    code page 437 (0 blank)      127       the Sun
  128..150  body b (1..22) at 127 + b; in the small font bodies 15..22 sit
            at 143..150, and 142 is a satellite sign
  151..213  code page 437 (the program makes rows 1..14 of 202 solid)    214..223  superscript 0..9
  224..247  Greek alpha..omega           248..253  superscript o, -, -, h, m, s
  254       code page 437                255       blank (drawn as one pixel)
  small font only, 256..430: 257..278 code page 437's 129..150; 280..343
  code page 1251's 192..255, 344 its 168, 345 its 184; code page 1250's 138
  at 346, 140..142 at 347..349, 154 at 351, 156..159 at 352..355, 163 at
  356, 170 at 357, 175 at 358, 186 at 359, 188 at 360, 190..253 at 361..424.

Usage: make_fonts.py OUTPUT_DIR [CONSOLE_FONT_DIR]
"""
import gzip
import os
import struct
import sys

SMALL_SOURCE = "Uni2-VGA16.psf.gz"
BIG_SOURCE = "Uni2-Terminus32x16.psf.gz"

# Code page 437's pictures of the control codes 1..31.
CP437_LOW = ("\u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640\u266a\u266b\u263c"
             "\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191\u2193\u2192\u2190\u221f\u2194\u25b2\u25bc")


def load_psf(path):
    """Glyph rows (bytes) by Unicode character, and the cell width and height."""
    data = gzip.open(path).read()
    table = {}
    if data[:2] == b"\x36\x04":
        mode, height = data[2], data[3]
        count, width, char_size, offset = (512 if mode & 1 else 256), 8, height, 4
        glyphs = [data[offset + i * char_size: offset + (i + 1) * char_size] for i in range(count)]
        if mode & 2:
            p = offset + count * char_size
            for g in range(count):
                while True:
                    (u,) = struct.unpack_from("<H", data, p)
                    p += 2
                    if u == 0xFFFF:
                        break
                    if u != 0xFFFE:
                        table.setdefault(u, glyphs[g])
        return table, width, height
    magic, _version, header, flags, count, char_size, height, width = struct.unpack_from("<8I", data, 0)
    if magic != 0x864AB572:
        raise SystemExit(f"{path}: not a PSF font")
    glyphs = [data[header + i * char_size: header + (i + 1) * char_size] for i in range(count)]
    if flags & 1:
        p = header + count * char_size
        for g in range(count):
            while True:
                b = data[p]
                if b == 0xFF:
                    p += 1
                    break
                if b == 0xFE:
                    p += 1
                    continue
                n = 1 if b < 0x80 else 2 if b < 0xE0 else 3 if b < 0xF0 else 4
                table.setdefault(ord(data[p:p + n].decode("utf-8")), glyphs[g])
                p += n
    return table, width, height


# ------------------------------------------------------------------ own glyphs
# Each glyph: (first row, rows of '#' and '.'), 8 pixels wide, in a 16-row cell.
GREEK = [
    (6, [".##..#..", "#..#.#..", "#...##..", "#...#...", "#...#...", "#..##...", ".##..##."]),  # alpha
    (3, [".###....", "#...#...", "#...#...", "#..#....", "####....", "#...#...", "#....#..", "#....#..",
         "#...#...", "####....", "#.......", "#.......", "#......."]),  # beta
    (6, ["#.....#.", ".#...#..", ".#...#..", "..#.#...", "..#.#...", "...#....", "...#....", "..#.#...",
         "..#.#...", "...#...."]),  # gamma
    (3, ["..####..", ".#......", "..#.....", "...#....", "..#.#...", ".#...#..", "#....#..", "#....#..",
         "#...#...", ".###...."]),  # delta
    (6, [".####...", "#.......", "#.......", ".###....", "#.......", "#.......", ".####..."]),  # epsilon
    (3, ["######..", "....#...", "...#....", "..#.....", ".#......", "#.......", "#.......", "#.......",
         ".#......", "..####..", "......#.", ".....#..", "....#..."]),  # zeta
    (6, ["#.###...", "##...#..", "#....#..", "#....#..", "#....#..", "#....#..", "#....#..", ".....#..",
         ".....#..", ".....#.."]),  # eta
    (3, ["..##....", ".#..#...", "#....#..", "#....#..", "#....#..", "######..", "#....#..", "#....#..",
         ".#..#...", "..##...."]),  # theta
    (6, [".##.....", "..#.....", "..#.....", "..#.....", "..#.....", "..#..#..", "...##..."]),  # iota
    (6, ["#...#...", "#..#....", "#.#.....", "##......", "#.#.....", "#..#....", "#...##.."]),  # kappa
    (3, ["##......", "..#.....", "..#.....", "...#....", "...#....", "..#.#...", "..#.#...", ".#...#..",
         ".#...#..", "#.....#."]),  # lambda
    (6, ["#....#..", "#....#..", "#....#..", "#....#..", "#....#..", "##..##..", "#.##.##.", "#.......",
         "#.......", "#......."]),  # mu
    (6, ["#.....#.", "#.....#.", ".#...#..", ".#...#..", "..#.#...", "..#.#...", "...#...."]),  # nu
    (3, [".#####..", "#.......", "#.......", ".####...", "#.......", "#.......", "#.......", ".#......",
         "..####..", "......#.", ".....#..", "....#..."]),  # xi
    (6, [".####...", "#....#..", "#....#..", "#....#..", "#....#..", "#....#..", ".####..."]),  # omicron
    (6, ["#######.", ".#...#..", ".#...#..", ".#...#..", ".#...#..", ".#...#..", ".#...##."]),  # pi
    (6, ["..###...", ".#...#..", "#....#..", "#....#..", "#....#..", "##..#...", "#.##....", "#.......",
         "#.......", "#......."]),  # rho
    (6, [".######.", "#...#...", "#....#..", "#....#..", "#....#..", "#...#...", ".###...."]),  # sigma
    (6, ["######..", "..#.....", "..#.....", "..#.....", "..#.....", "..#..#..", "...##..."]),  # tau
    (6, ["#....#..", "#....#..", "#....#..", "#....#..", "#....#..", "#...#...", ".###...."]),  # upsilon
    (3, ["...#....", "...#....", "...#....", ".#####..", "#..#..#.", "#..#..#.", "#..#..#.", "#..#..#.",
         "#..#..#.", ".#####..", "...#....", "...#....", "...#...."]),  # phi
    (6, ["#.....#.", ".#...#..", "..#.#...", "...#....", "..#.#...", ".#...#..", "#.....#."]),  # chi
    (3, ["...#....", "...#....", "...#....", "#..#..#.", "#..#..#.", "#..#..#.", "#..#..#.", "#..#..#.",
         ".#.#.#..", "..###...", "...#....", "...#....", "...#...."]),  # psi
    (6, [".#...#..", "#.....#.", "#.....#.", "#..#..#.", "#..#..#.", "#..#..#.", ".##.##.."]),  # omega
]

# Superscripts in the top of the cell, three pixels wide from column 1.
SUPER_DIGITS = [
    ["###", "#.#", "#.#", "#.#", "###"], [".#.", "##.", ".#.", ".#.", "###"],
    ["###", "..#", "###", "#..", "###"], ["###", "..#", ".##", "..#", "###"],
    ["#.#", "#.#", "###", "..#", "..#"], ["###", "#..", "###", "..#", "###"],
    ["###", "#..", "###", "#.#", "###"], ["###", "..#", ".#.", ".#.", ".#."],
    ["###", "#.#", "###", "#.#", "###"], ["###", "#.#", "###", "..#", "###"],
]
SUPER_LETTERS = {
    248: [".#.", "#.#", "#.#", ".#."],  # o
    251: ["#..", "#..", "##.", "#.#", "#.#"],  # h
    252: [".....", "####.", "#.#.#", "#.#.#", "#.#.#"],  # m
    253: [".##", "#..", ".#.", "..#", "##."],  # s
}

SUN = (3, ["..###...", ".#...#..", "#.....#.", "#.....#.", "#..#..#.", "#.....#.", "#.....#.", ".#...#..",
           "..###..."])
# Bodies 1..10: Mercury .. Pluto, the Moon.
BODIES = [
    (2, [".#...#..", "..###...", ".#...#..", "#.....#.", "#.....#.", ".#...#..", "..###...", "...#....",
         "...#....", ".#####..", "...#....", "...#...."]),  # Mercury
    (2, ["..###...", ".#...#..", "#.....#.", "#.....#.", "#.....#.", ".#...#..", "..###...", "...#....",
         "...#....", ".#####..", "...#....", "...#...."]),  # Venus
    (3, ["..###...", ".#.#.#..", "#..#..#.", "#..#..#.", "#######.", "#..#..#.", "#..#..#.", ".#.#.#..",
         "..###..."]),  # Earth
    (2, ["....####", "......##", ".....#.#", "..###..#", ".#...#..", "#.....#.", "#.....#.", "#.....#.",
         "#.....#.", ".#...#..", "..###..."]),  # Mars
    (2, [".##.....", "#..#....", "...#.#..", "...#.#..", "..#..#..", ".#...#..", "#######.", ".....#..",
         ".....#..", ".....#..", ".....#.."]),  # Jupiter
    (2, [".#......", "####....", ".#......", ".#......", ".#.##...", ".##..#..", ".#....#.", ".#....#.",
         ".....#..", "....#...", "....#...", ".....##."]),  # Saturn
    (2, ["...#....", "..###...", ".#.#.#..", "...#....", "...#....", "..###...", ".#...#..", "#..#..#.",
         "#.....#.", ".#...#..", "..###..."]),  # Uranus
    (2, ["#..#..#.", "#.###.#.", "#..#..#.", "#..#..#.", ".#.#.#..", "..###...", "...#....", "...#....",
         ".#####..", "...#....", "...#...."]),  # Neptune
    (2, ["..###...", ".#...#..", ".#...#..", "..###...", "#.....#.", ".#...#..", "..###...", "...#....",
         ".#####..", "...#....", "...#...."]),  # Pluto
    (2, ["..###...", "....##..", ".....#..", "......#.", "......#.", "......#.", "......#.", "......#.",
         ".....#..", "....##..", "..###..."]),  # Moon
]
SATELLITE = (5, ["..###...", ".#...#..", ".#.#.#..", ".#...#..", "..###..."])


def small_rows(first, art, column=0):
    rows = [0] * 16
    for i, line in enumerate(art):
        value = 0
        for j, ch in enumerate(line):
            if ch == "#":
                value |= 0x80 >> (column + j)
        rows[first + i] = value
    return rows


def own_glyphs(small):
    """The chart's own glyphs as 16 rows of 8 bits, by glyph number."""
    own = {127: small_rows(*SUN), 255: [0] * 16, 249: [0] * 16, 250: [0] * 16}
    for body in range(1, 23):
        code = 127 + body + (1 if small and body >= 15 else 0)
        own[code] = small_rows(*BODIES[body - 1]) if body <= 10 else small_rows(*SATELLITE)
    own[142 if small else 150] = small_rows(*SATELLITE)
    for d, art in enumerate(SUPER_DIGITS):
        own[214 + d] = small_rows(1, art, 1)
    for code, art in SUPER_LETTERS.items():
        own[code] = small_rows(1, art, 1)
    for i, (first, art) in enumerate(GREEK):
        own[224 + i] = small_rows(first, art)
    return own


def code_page_chars(small):
    """The Unicode character each glyph of the letters shows."""
    chars = {}
    for b in range(256):
        if b == 0:
            continue
        chars[b] = CP437_LOW[b - 1] if b < 32 else ("\u2302" if b == 127 else bytes([b]).decode("cp437"))
    if small:
        for b in range(129, 151):
            chars[b + 128] = bytes([b]).decode("cp437")
        for b in range(192, 256):
            chars[b + 88] = bytes([b]).decode("cp1251")
        chars[344] = bytes([168]).decode("cp1251")
        chars[345] = bytes([184]).decode("cp1251")
        for b, glyph in [(138, 346), (140, 347), (141, 348), (142, 349), (154, 351), (156, 352), (157, 353),
                         (158, 354), (159, 355), (163, 356), (170, 357), (175, 358), (186, 359), (188, 360)]:
            chars[glyph] = bytes([b]).decode("cp1250")
        for b in range(190, 254):
            chars[b + 171] = bytes([b]).decode("cp1250")
    return chars


def build(source_path, small):
    table, width, height = load_psf(source_path)
    want_w, want_h, count = (8, 16, 431) if small else (16, 32, 256)
    if (width, height) != (want_w, want_h):
        raise SystemExit(f"{source_path}: {width} x {height}, wanted {want_w} x {want_h}")
    row_bytes = want_w // 8
    glyph_size = row_bytes * want_h
    out = bytearray(count * glyph_size)
    missing = []
    fallback = table.get(ord("?"))
    own = own_glyphs(small)
    for code, ch in code_page_chars(small).items():
        if code in own:
            continue
        rows = table.get(ord(ch))
        if rows is None and code < 32:
            continue  # pictures of control codes, which chart texts never hold
        if rows is None:
            missing.append(f"{code}:U+{ord(ch):04X}")
            rows = fallback
        if small:
            out[code * 16:(code + 1) * 16] = rows[:16]
        else:
            for r in range(32):
                word = rows[2 * r] << 8 | rows[2 * r + 1]
                struct.pack_into("<H", out, code * 64 + 2 * r, word)
    for code, rows in own.items():
        if small:
            out[code * 16:(code + 1) * 16] = bytes(rows)
        else:
            for r in range(32):
                value = rows[r // 2]
                word = 0
                for bit in range(8):
                    if value & (0x80 >> bit):
                        word |= 0xC000 >> (2 * bit)
                struct.pack_into("<H", out, code * 64 + 2 * r, word)
    if missing:
        print(f"{os.path.basename(source_path)}: shown as '?': {' '.join(missing)}", file=sys.stderr)
    return bytes(out)


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    out_dir = sys.argv[1]
    fonts = sys.argv[2] if len(sys.argv) > 2 else "/usr/share/consolefonts"
    for name in (SMALL_SOURCE, BIG_SOURCE):
        if not os.path.exists(os.path.join(fonts, name)):
            raise SystemExit(f"{fonts}/{name} is missing: install Debian's console-setup-linux")
    os.makedirs(out_dir, exist_ok=True)
    for name, source, small in (("bitfont", SMALL_SOURCE, True), ("bigfont", BIG_SOURCE, False)):
        data = build(os.path.join(fonts, source), small)
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(data)
        print(f"{name}: {len(data)} bytes")


if __name__ == "__main__":
    main()
