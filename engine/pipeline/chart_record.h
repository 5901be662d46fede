// The chart record's life: its creation with the defaults, its size, its
// release and the engine's shutdown (the record itself: engine/chart/chart.h;
// the asteroid counts its start sets: engine/marks/asteroid_numbering.h).
#pragma once

struct ChartInfo;

// Fills a zeroed record with the defaults and allocates its device.  0, or
// -1 when the start-up globals cannot be read (or the record's own texts
// cannot be allocated); the caller then frees the record.
int init_chart_record(ChartInfo* chart);
// Releases what the record owns; the record itself stays.  Null does nothing.
void free_chart_record(ChartInfo* chart);
// Releases the engine-wide state at program end, and the chart (may be null).
void shutdown_engine(ChartInfo* chart);
// Sets the size of the chart and of its device and re-derives the scale.  0.
int set_chart_pixel_size(ChartInfo* chart, int width, int height);
// One more object written by the current list pass.
void count_list_line(ChartInfo* chart);

