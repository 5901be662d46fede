// User overlays: drawings the user adds to the sky, one ".uov" file each in
// the working folder, and the element writers of the mouse-drawing entry.
#pragma once

#include <cstdint>

struct CHART_INFO;

// Draws, or in an identify pass tests, every element of a user overlay
// file.  0; -1 when an element of an unknown kind ended the reading; 0 when
// the file cannot be opened.
int draw_user_overlay(CHART_INFO* chart, const char* file);

// The mouse-drawn figure between two pixel points (x1, y1, x2, y2; y from
// the top) with its text as an element of the chart's current user overlay,
// drawn at once.  0.
int add_drawn_overlay_element(CHART_INFO* chart, const int16_t points[4], const char* text);
// Rewrites the code of the element picked by the last identify pass; a
// negative code marks it deleted.  1, or 0 when the overlay file cannot be
// opened.
int set_overlay_element_colour(CHART_INFO* chart, int code);

// A 24-bit angle: trunc(fmod(angle + pi, 2 pi) 2^24 / 2 pi) (negative for
// an angle below -pi, as fmod keeps the sign).
int32_t pack_angle24(double angle);
