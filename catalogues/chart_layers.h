// The catalogue library's place in the program: the chart layers and the
// services it hands the chart engine.
#pragma once

#include "engine/chart/layer_tables.h"

// The catalogue layers in the driver's order, with the engine's own
// markings and eclipse-map layers in their places.
extern const ChartLayerTable DEFAULT_CHART_LAYERS;

// Puts DEFAULT_CHART_LAYERS into the engine's layer table (CHART_LAYERS),
// the object search, the image cache and the user-overlay services into its
// catalogue services, and the catalogue writers of the information texts
// into its information-text services.
// Calling it again changes nothing.
void register_catalogue_layers();
