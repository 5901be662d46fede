// Comets: the current orbit record shared with the asteroid and satellite
// code, the comet layer, the comet search and the element-file import.  The
// comet checksum of the start-up mark file is the engine's
// (engine/bodies.h).
#pragma once

#include <cstdint>

#include "engine/bodies.h"

struct CHART_INFO;

// The comet, asteroid or artificial satellite last loaded.  Angles in
// radians, distances in AU, times as Julian dates.  For an artificial
// satellite the solar-system code keeps its element set here instead.
struct ORBIT_ELEMENTS {
  double perihelion_jd;        // T
  double perihelion_distance;  // q
  double eccentricity;         // e
  double inclination;          // i
  double arg_perihelion;       // omega
  double ascending_node;       // Omega
  double epoch;
  double semimajor_axis;   // a
  double days_per_radian;  // of mean motion
  double abs_magnitude;    // H
  double slope;            // G
  int32_t kind;            // 0 = comet
  int32_t central_body;    // body number the orbit refers to
};

extern ORBIT_ELEMENTS current_orbit;

// Mode 0 draws, 1 redraws in XOR, -1 frees the chart's comet record (0), 2
// and 3 write list lines.  -1 without a comet file.
int draw_comets(CHART_INFO* chart, double jd, int mode);
// 0 found; nonzero when not found or without a place.
int find_comet(CHART_INFO* chart, const char* designation, double jd, double* out);
// Count listed into "scratch.nam"; 0 or less: none.
int list_comets(CHART_INFO* chart, int mag_limit, int comets_only);
int merge_orbital_elements(const char* target, const char* source);
// Magnitude of the body in the current orbit record at its current position.
double get_element_magnitude();
