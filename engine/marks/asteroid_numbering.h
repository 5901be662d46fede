// The counts of the asteroid data set and the data edition that follows from
// them, read when a chart is made and again when a mark file or a command
// changes the chart's asteroid elements.
#pragma once

#include <cstdio>

struct ChartInfo;

// The counts of the asteroid data set and the data edition that these set
// are declared with the chart record (engine/chart/chart.h), where every
// reader of them finds them; they are defined here.

// Sets the asteroid counts and the data edition from the asteroid data: the
// elements rebuilt from an MPCORB file when the chart keeps an element
// epoch, else "asteroid\astnum" or "asteroid\astorb".  0, or -1 when no
// asteroid data can be found.
int setup_asteroid_numbering(ChartInfo* chart);
// The steps of setup_asteroid_numbering after a file has been found, for
// an open "asteroid\astnum" (astorb null) or "asteroid\astorb" (astnum
// null).  0, or -1 when the file holds no counts; the globals are then
// unchanged.
int read_asteroid_counts(std::FILE* astnum, std::FILE* astorb);
// The numbered count of a known asteroid data set by its record count, or
// -1 when the record count is not one of them.
long known_numbered_count(long record_count);
