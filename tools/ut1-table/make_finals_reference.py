#!/usr/bin/python3
"""Writes tests/engine/sky/finals2000A_reference.inc: every day's UT1 - UTC
of the two finals2000A files that Debian's python3-astropy ships as test
data (astropy/utils/iers/tests/data/finals2000A-2016-02-30-test and
-2016-04-30-test), as astropy's own reader of that form
(astropy.utils.iers.IERS_A) takes them: measured (I) and predicted (P) rows,
the short prediction-only rows at the end among them.  The values are those
of the rapid service (Bulletin A, the columns the flag I or P belongs to,
which is what the program reads), not the combined column in which astropy
puts the final (Bulletin B) values of the older days where the file has
them.

The test that reads it (tests/engine/sky/chart_time_test.cpp) loads each
file whole as the program's finals2000A.all and compares every day.

Run by hand (never at test time) with Debian's python3:
    /usr/bin/python3 tools/ut1-table/make_finals_reference.py
"""
import os

from astropy.utils.iers import IERS_A

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FOLDER = '/usr/lib/python3/dist-packages/astropy/utils/iers/tests/data/'
FILES = ['finals2000A-2016-02-30-test', 'finals2000A-2016-04-30-test']
OUT = os.path.join(ROOT, 'tests', 'engine', 'sky', 'finals2000A_reference.inc')


def main():
    lines = ['// Written by tools/ut1-table/make_finals_reference.py from astropy\'s',
             '// IERS_A reader: {file, MJD, UT1 - UTC in seconds, flag} of every day.']
    for name in FILES:
        table = IERS_A.open(FOLDER + name)
        for mjd, ut1, flag in zip(table['MJD'], table['UT1_UTC_A'], table['UT1Flag_A']):
            if hasattr(ut1, 'mask') and ut1.mask:
                continue
            lines.append('{"%s", %d, %.7f, \'%s\'},' % (name, int(round(float(mjd.value))),
                                                        float(ut1.value), str(flag)))
    with open(OUT, 'w', newline='\n') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
