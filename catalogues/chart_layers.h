// The catalogue library's place in the program: the chart layers and the
// services it hands the chart engine.
#pragma once

#include "engine/layers.h"

// The catalogue layers in the driver's order, with the engine's own
// markings and eclipse-map layers in their places.
extern const CHART_LAYER_TABLE DEFAULT_CHART_LAYERS;

// Puts DEFAULT_CHART_LAYERS into the engine's layer table (CHART_LAYERS)
// and the object search and the image cache into its catalogue services.
// Calling it again changes nothing.
void register_catalogue_layers();
