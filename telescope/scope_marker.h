// Telescope control: the services that the chart engine and its handle
// interface call (the outside telescope program, encoder alignment and the
// telescope marker).  The telescope values that belong to the whole program
// rather than to one chart are the engine's (engine/services/telescope_services.h).
#pragma once

#include "engine/services/telescope_services.h"
#include "telescope/aligner.h"

struct ChartInfo;

// Puts these services into the engine's telescope table.  Calling it again
// changes nothing.
void register_telescope();

// The pixel of the telescope marker drawn last; x = NO_MARKER_X when none.
struct ScopeMarkerPoint {
  int x;
  int y;
};
constexpr int NO_MARKER_X = -1000;
extern ScopeMarkerPoint ScopeMarkerPlace;

// The part of the chart's width and height next to each edge in which the
// telescope recentres the chart: the setting SCOPE_MARGIN x 0.5, else
// DEFAULT_SCOPE_MARGIN; never below 0 and at most MAX_SCOPE_MARGIN, so that
// a telescope at the centre never counts as near an edge.
constexpr double DEFAULT_SCOPE_MARGIN = 0.25;
constexpr double MAX_SCOPE_MARGIN = 0.45;
double scope_margin();

// on = 0 forgets the last marker place (0).  Otherwise reads the telescope
// position and XOR-moves its marker there: 0, or -1 when the chart was
// recentred on the telescope (it left the chart or came near its edge) and
// must be redrawn.  A failed read draws nothing (0).
int update_scope_marker(ChartInfo* chart, int on);
