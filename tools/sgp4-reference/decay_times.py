#!/usr/bin/python3
# The minutes after its epoch at which python3-sgp4 first reports set 16925
# of the sample element file decayed (error 6: the position within one
# Earth radius of the centre), with the minute before it, for the table of
# tests/solar/satellites/sgp4_propagator_test.cpp.
from sgp4.api import Satrec, WGS72

LINE1 = "1 16925U 86065D   06151.67415771  .02550794 -30915-6  18784-3 0  4486"
LINE2 = "2 16925  62.0906 295.0239 5596327 245.1593  47.9690  4.88511875148616"

satellite = Satrec.twoline2rv(LINE1, LINE2, WGS72)
minute = 0
while satellite.sgp4_tsince(minute)[0] == 0 and minute < 200000:
    minute += 1
for m in (minute - 1, minute):
    error = satellite.sgp4_tsince(m)[0]
    print("    {%d.0, %d}," % (m, error))
