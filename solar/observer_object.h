// The place of the object the observer rides on: a comet, an asteroid or an
// artificial satellite named in the chart.  The folders below reach it
// through the engine's moving-body table, which solar_system.cpp fills.
#pragma once

struct ChartInfo;

// The object's place relative to the centre of the body the observer stands
// on, AU, J2000, into out[0..2]; zeros and a nonzero result when the chart
// names no such object or it cannot be computed.
// With a null chart it frees its cached record of the object the observer rides on.
int get_observer_object_loc(ChartInfo* chart, double jd, double* out);
