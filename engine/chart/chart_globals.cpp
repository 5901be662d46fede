// The variables that the headers of this folder declare: the charts by
// handle, the asteroid counts with the data edition, and the variable-star
// type table.
#include <cstdint>

#include "engine/chart/chart.h"
#include "engine/chart/chart_table.h"
#include "engine/chart/layer_tables.h"

ChartInfo* chart_table[MAX_CHARTS] = {};

long asteroid_record_count = 0;
long numbered_asteroid_count = 0;
int data_edition = 6;

uint8_t* var_type_table = nullptr;
