#!/usr/bin/python3
"""Writes data/vsop/ut1_utc.dat, the table of UT1 - UTC by which the program
turns the Earth for the observer's place (ephix/ut1.cpp reads it).

The source is the IERS 14 C04 series of Earth orientation parameters
(Paris Observatory, daily values at 0 h UTC) that Debian's python3-astropy
ships as astropy/utils/iers/data/eopc04_IAU2000.62-now.  The table keeps
its daily UT1 - UTC from 1972 January 1 (when UTC took its whole leap
seconds; before it UTC was held within 0.1 s of UT) to the series' last day,
rounded to 0.1 ms.

Layout (text; lines end in CR LF; ephix/ut1.cpp checks it):
    ZORVA UT1-UTC 1
    # comment lines
    <MJD of the first day> <number of days>
    <UT1 - UTC of each day at 0 h UTC, in units of 0.0001 s, ten to a line>

Run by hand (never at test time) with Debian's python3:
    /usr/bin/python3 tools/ut1-table/make_ut1_table.py
"""
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SOURCE = '/usr/lib/python3/dist-packages/astropy/utils/iers/data/eopc04_IAU2000.62-now'
FIRST_MJD = 41317  # 1972 January 1
PER_LINE = 10


def read_series(path):
    days = []
    with open(path) as f:
        for line in f:
            parts = line.split()
            # Data lines: year, month, day, MJD, x, y, UT1-UTC, ...
            if len(parts) >= 7 and len(parts[0]) == 4 and parts[0].isdigit():
                days.append((int(parts[3]), float(parts[6])))
    return days


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else SOURCE
    days = [d for d in read_series(source) if d[0] >= FIRST_MJD]
    if not days or days[0][0] != FIRST_MJD:
        raise SystemExit('the series does not start by 1972 January 1')
    for (a, _), (b, _) in zip(days, days[1:]):
        if b != a + 1:
            raise SystemExit('a day is missing after MJD %d' % a)
    values = [round(v * 10000.0) for _, v in days]
    out_path = os.path.join(ROOT, 'data', 'vsop', 'ut1_utc.dat')
    with open(out_path, 'w', newline='\r\n') as out:
        out.write('ZORVA UT1-UTC 1\n')
        out.write('# UT1 - UTC at 0 h UTC of each day, 0.0001 s, from the IERS 14 C04 series\n')
        out.write('# (eopc04_IAU2000.62-now of python3-astropy); written by tools/ut1-table\n')
        out.write('%d %d\n' % (days[0][0], len(values)))
        for i in range(0, len(values), PER_LINE):
            out.write(' '.join('%d' % v for v in values[i:i + PER_LINE]) + '\n')
    print('%d days, MJD %d to %d' % (len(values), days[0][0], days[-1][0]))
    return 0


if __name__ == '__main__':
    raise SystemExit(main())
