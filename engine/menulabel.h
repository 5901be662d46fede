// Menu item labels: the language text of a command id with the chart's
// setting in it (a tick, grey, a value or a state word).
#pragma once

struct CHART_INFO;

// The label of command id into out.  0.
int menu_item_label(CHART_INFO* chart, char* out, int id);
