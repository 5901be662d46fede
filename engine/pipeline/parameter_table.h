// The look-up of the numbered chart parameters (their ids and the table:
// engine/chart/chart_parameters.h).
#pragma once

#include <cstdint>

#include "engine/chart/chart_parameters.h"

struct ChartInfo;

// The entry of an id, or null for an id outside 1..150 or one that names no
// parameter.
const ChartParam* find_chart_param(int id);

// Bytes of the parameter that the 32-bit and double entries may move.
uint32_t chart_param_width(const ChartParam* param);

// Where the parameter lives for this chart (for PARAM_HELD the pointer
// held); null when the chart has no such block.
void* chart_param_address(ChartInfo* chart, const ChartParam* param);
