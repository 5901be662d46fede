// The sky background of a chart: the background and contrasting text colours
// of its device, by the colour mode, the output and the Sun's altitude.
#pragma once

struct CHART_INFO;

// Sets the device's background and foreground colours and palette indexes.
void set_background_colour(CHART_INFO* chart);
