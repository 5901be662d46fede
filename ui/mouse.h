// The mouse on the chart: zoom box, recentring, chart buttons, identify and
// the pick menu.
#pragma once

// The three commands (left, right and middle click) of chart button id from
// the chart-button file.  0 found, -1 not found; id -9999 frees the table
// and gives 0.
int LookupLegendButton(int id, int* left, int* right, int* middle);
