// The chart layer driver: the walk over the chart's layers in their fixed
// order, with the tables it calls through (engine/chart/layer_tables.h).
#pragma once

#include "engine/chart/layer_tables.h"

struct ChartInfo;

// One pass over the chart's layers in their fixed order: projection and
// field box, images, markings, user catalogues, stars, deep-sky objects and
// overlays, and a second pass for a field across RA 0.  0.
int draw_chart_layers(ChartInfo* chart);
// Draws the overlays that the overlay list (a name list of the working
// folder) marks as shown at the chart's field, and the selected one.  0.
int draw_listed_overlays(ChartInfo* chart, const char* list_path);
// The chart's view vectors (towards the centre, its east and its north,
// turned with the chart) and their 16-bit copies.
void set_view_vectors(ChartInfo* chart);
// True when the class's mode bits 0-1 show it.
bool class_shown(const ChartInfo* chart, int class_index);
