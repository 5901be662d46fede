// The bodies whose surface maps the build makes from the equirectangular
// pictures of Debian's stellarium-data (/usr/share/stellarium/textures):
// the body number (the body table of engine/services/moving_bodies.h), the picture's
// name, and how far its features are moved west before the map is made.
//
// The pictures run from longitude 180 west eastward, as the map format
// does, except where the drawing reads a map otherwise: Europa, Ganymede
// and Callisto have the two halves of every row of their first map swapped
// when it is loaded, so theirs are stored half a turn round; Jupiter's disc
// is turned by 91 degrees less the chart's longitude of the Great Red Spot,
// so its map keeps the spot at 91 degrees west (the picture has it at 47).
// The Earth and the Moon keep the maps shipped in data/vsop.
#pragma once

struct BodyMapSource {
  int body;
  const char* picture;  // file name in the texture folder
  double west;          // degrees to move the features west
};

constexpr BodyMapSource BODY_MAP_SOURCES[] = {
    {0, "sun.png", 0},         {1, "mercury.png", 0},     {2, "venus.png", 0},      {4, "mars.png", 0},
    {5, "jupiter.png", 44},    {6, "saturn.png", 0},      {7, "uranus.png", 0},     {8, "neptune.png", 0},
    {9, "pluto.png", 0},       {11, "io.png", 0},         {12, "europa.png", 180},  {13, "ganymede.png", 180},
    {14, "callisto.png", 180}, {15, "mimas.png", 0},      {16, "enceladus.png", 0}, {17, "tethys.png", 0},
    {18, "dione.png", 0},      {19, "rhea.png", 0},       {20, "titan.png", 0},     {21, "hyperion.png", 0},
    {22, "iapetus.png", 0},    {23, "ariel.png", 0},      {24, "umbriel.png", 0},   {25, "titania.png", 0},
    {26, "oberon.png", 0},     {27, "miranda.png", 0},    {28, "phobos.png", 0},    {29, "deimos.png", 0},
    {30, "triton.png", 0},     {31, "charon.png", 0},     {40, "phoebe.png", 0},    {43, "nereid.png", 0},
    {47, "amalthea.png", 0},   {52, "prometheus.png", 0}, {57, "bianca.png", 0},    {66, "proteus.png", 0},
};

// Saturn's map file ends with the ring profile (made without the picture
// too).
constexpr int SATURN_BODY = 6;
