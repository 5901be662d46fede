// The chart record's life: its creation with the defaults, its size, its
// release and the engine's shutdown, and the asteroid counts that the
// record's start sets (the record itself: engine/chart/chart.h).
#pragma once

#include <cstdio>

struct CHART_INFO;

// Fills a zeroed record with the defaults and allocates its device.  0, or
// -1 when the start-up globals cannot be read (or the record's own texts
// cannot be allocated); the caller then frees the record.
int init_chart_record(CHART_INFO* chart);
// Releases what the record owns; the record itself stays.  Null does nothing.
void free_chart_record(CHART_INFO* chart);
// Releases the engine-wide state at program end, and the chart (may be null).
void shutdown_engine(CHART_INFO* chart);
// Sets the size of the chart and of its device and re-derives the scale.  0.
int set_chart_pixel_size(CHART_INFO* chart, int width, int height);
// Sets the asteroid counts and the data edition from the asteroid data.  0,
// or -1 when no asteroid data can be found.
int setup_asteroid_numbering(CHART_INFO* chart);
// One more object written by the current list pass.
void count_list_line(CHART_INFO* chart);

// The steps of setup_asteroid_numbering after a file has been found, for
// an open "asteroid\astnum" (astorb null) or "asteroid\astorb" (astnum
// null).  0, or -1 when the file holds no counts; the globals are then
// unchanged.
int read_asteroid_counts(std::FILE* astnum, std::FILE* astorb);
// The numbered count of a known asteroid data set by its record count, or
// -1 when the record count is not one of them.
long known_numbered_count(long record_count);
