// The solar system's place in the program: what it hands the chart engine.
#pragma once

// Puts the solar-system functions into the engine's moving-body table
// (engine/services/moving_bodies.h): the body positions, the observer's place, the planet,
// asteroid, comet and satellite layers, the asteroid files and the eclipse
// map; and what the menu labels ask of it (the ephemeris, the approach
// pair and period, the MPCORB file).  Calling it again changes nothing.
void register_solar_system();
