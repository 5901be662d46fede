// The information text of the chart's moment (the date text) and the
// almanac listings: the date and place, a line for each body with its rise
// and set, the sky brightness and the field rotation at the chart centre,
// the Moon's phases, sidereal time, delta T, the equation of time, twilight
// and the seasons, the comets and asteroids of the field, the events of
// Jupiter's satellites and the calendars; a chart holding eclipse elements
// gets the path of the eclipse's central line instead.  The almanacs: a
// daily Moon table, the Moon's phases, perigees and apogees, eclipses,
// comet and asteroid lists, the Jupiter events and the Great Red Spot's
// transits.  All of it goes into the remarks file.
//
// The solar-system services these call are reached through
// INFO_TEXT_SERVICES and MOVING_BODIES.
#pragma once

#include "ephix/ephix.h"

struct ChartInfo;

// The date text; with eclipse elements only the central-eclipse table
// (the found object then left as it was; else its type ends at 0).  0.
int date_text(ChartInfo* chart);
// The place line of body b (0..95), printed when bit value 1 of the chart's
// first quick-info value is set; b is left in the found object.  For the Sun
// (b 0) and an observer on the Earth: the Sun's apparent right ascension
// (reversed), else 0.0.
double body_line(ChartInfo* chart, int b);
// flags bit value 1: the twilight lines from the chart's twilight table;
// bit value 2: the times of the four seasons about the drawn date.
void twilight_and_seasons(ChartInfo* chart, int flags);

// The step of the date text that prints the sky brightness at the chart
// centre (the record filled by fill_sky_brightness_block).
void show_sky_brightness(ChartInfo* chart);

// The path of the central line of the chart's eclipse, then its elements.
void eclipse_table(ChartInfo* chart);

// The almanac that the found object's kind names (1..9).
void almanac_text(ChartInfo* chart);
// The comets (kind 1) or comets and asteroids (kind 0) of the field brighter
// than the limit (tenths): the count list_comets gave.  Nothing is written
// when none is listed, unless say_none asks for the heading and a line
// that says there is none (the almanac's list).
int list_bodies_text(ChartInfo* chart, int limit, int kind, bool say_none = false);
// The comets and asteroids day by day for `days` days from the drawn date,
// which is left `days` days on: the sum of the daily counts.
int list_bodies_by_day(ChartInfo* chart, int limit, int days);

// The registered forms of the date text and the almanac.
void show_date_text(ChartInfo* chart);
void show_almanac(ChartInfo* chart);
