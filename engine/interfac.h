// The chart handle interface: the user interface holds an integer chart
// handle (0..19) and drives its chart through these entries.  Bad handles
// give -1 (null for pointer results, -1.0 for doubles).  Entries without a
// handle check must be called with a valid handle.
#pragma once

#include <cstdint>

struct CHART_INFO;

constexpr int MAX_CHARTS = 20;

// The charts by handle; an empty slot is null.
extern CHART_INFO* CHART_TABLE[MAX_CHARTS];

// Set when the user asks a long drawing to stop; cleared when an entry
// starts work.
extern int abort_flag;

// ---------------------------------------------------------------- life cycle

// Null: clears the abort flag and returns 0.  A chart whose no_abort is set:
// 0.  Else polls Space and then Esc, sets the abort flag when one was
// pressed and is still down, and returns the flag.
int AbortCheck(CHART_INFO* chart);
// A new chart: its handle; -1 when the chart cannot be initialised; -2 when
// all 20 slots are taken.
int InitChart();
// 0 for a handle of a chart, else -1.
int CheckChartHandle(int h);
// 0, or the heap check code of a damaged record block; -1 for a bad handle.
int FreeChart(int h);
// Releases the engine at program end, after the last FreeChart.
void ShutdownCharts();
// 0; -1 for a bad handle.
int SetChartSize(int h, int width, int height);

// ---------------------------------------------------------------- parameters
//
// GetChartParam, SetChartParam and XorChartParam move 32 bits, the double
// entries 64 bits, at the parameter's address; a parameter narrower than
// the move is refused like an invalid id.

// Address of the parameter (for the ids that hold a block: the block); null
// for a bad handle, an id outside 1..150 or an id that names no parameter.
void* GetChartParamPtr(int h, int id);
// The address; null when invalid (nothing stored).
void* SetChartParam(int h, int id, int32_t value);
// The new 32-bit value; -1 when invalid.
int32_t XorChartParam(int h, int id, int32_t mask);
// The 32-bit value; -1 when invalid.
int32_t GetChartParam(int h, int id);
// The address; null when invalid.
void* SetChartParamDouble(int h, int id, double value);
// The double; -1.0 when invalid.
double GetChartParamDouble(int h, int id);
