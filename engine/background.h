// The sky background of a chart and the finder rings.
#pragma once

struct CHART_INFO;

// Sets the device's background and foreground colours and palette indexes,
// by the colour mode, the output and the Sun's altitude.
void set_background_colour(CHART_INFO* chart);

// Draws the three finder rings (0.25, 1 and 2 degrees) around pixel (x, y)
// in the finder-ring element colour, or with on = 0 in palette colour 0 to
// erase them.  0.
int draw_finder_rings(CHART_INFO* chart, int x, int y, int on);
