// The symbol language: chart symbols that are not stars (deep-sky objects,
// places, the telescope marker, artificial satellites, the pick mark and
// the cross-hair, user-catalogue objects) written as small vector texts.
//
// A SymbolString is a NUL-terminated text of commands, each a letter
// followed directly by its comma-separated decimal fields and ended by ';'
// (the last may end at the end of the text).  Coordinates are symbol units
// relative to the symbol's position, x to the right and y downward; one
// unit is S/32 pixels for a symbol of full size S pixels.
//
//   B x1,y1,x2,y2 | w,h | s   filled rectangle in the current colour
//   b (as B)                   rectangle outline
//   E x,y,r                    filled disc
//   e x,y,r                    circle
//   R a,w,h                    box of 2w by 2h degrees in RA and dec
//   r a,w,h                    rectangle of w by h degrees aligned with north
//   c n                        current colour := palette index n
//   f n;x1,y1;x2,y2;...        filled polygon of n (at most 50) points
//   l x,y / m x,y              line to / move to
//   s n                        line style (0 solid, 1 dashed, else dotted)
//
// Any other character in command position skips to the next ';'.
#pragma once

struct ChartInfo;

using SymbolString = const char*;

// The built-in symbols.
inline constexpr SymbolString CROSS_MARK_SYMBOL = "m8,0;l32,0;m-8,0;l-32,0;m0,8;l0,32;m0,-8;l0,-32";
inline constexpr SymbolString SCOPE_SYMBOL = "c5;m-72,0;l72,0;m0,-72;l0,72;e0,0,48;";
inline constexpr SymbolString SATELLITE_SYMBOL = "f3;-15,-7;15,-7;0,15;";
inline constexpr SymbolString CAPITAL_SYMBOL = "c5;E0,0,15;";
inline constexpr SymbolString CITY_SYMBOL = "c5;E0,0,10;";
inline constexpr SymbolString GLOB_CLUS_SYMBOL = "e0,0,32;m32,0;l-32,0;m0,32;l0,-32;";
inline constexpr SymbolString OPEN_CLUS_SYMBOL = "s2;e0,0,32;";
inline constexpr SymbolString DIFF_NEB_SYMBOL = "b32;";
inline constexpr SymbolString DARK_NEB_SYMBOL = "s2;b32;";

// A setting whose value, when not empty, replaces a built-in symbol.
// builtin is null for symbols that are drawn directly unless the setting
// gives them a text (planetary nebulae, galaxies, clusters of galaxies).
struct SymbolSetting {
  const char* key;
  SymbolString builtin;
};

inline constexpr SymbolSetting SYMBOL_SETTINGS[] = {
    {"PICK_SYMBOL", CROSS_MARK_SYMBOL},       // mark at the picked object
    {"XHAIR_SYMBOL", CROSS_MARK_SYMBOL},      // cross-hair at the chart centre
    {"SCOPE_SYM", SCOPE_SYMBOL},              // telescope marker
    {"SATELLITE_SYM", SATELLITE_SYMBOL},      // artificial satellite not drawn as a star
    {"CAPITAL_SYM", CAPITAL_SYMBOL},          // capital on the Earth map
    {"CITY_SYM", CITY_SYMBOL},                // other place on the Earth map
    {"GLOB_CLUS_SYM", GLOB_CLUS_SYMBOL},      // globular cluster
    {"OPEN_CLUS_SYM", OPEN_CLUS_SYMBOL},      // open cluster
    {"OPEN_CLUS_NEB_SYM", OPEN_CLUS_SYMBOL},  // open cluster with nebula, after a cross drawn directly
    {"DIFF_NEB_SYM", DIFF_NEB_SYMBOL},        // diffuse nebula
    {"DARK_NEB_SYM", DARK_NEB_SYMBOL},        // dark nebula
    {"PLANET_NEB_SYM", nullptr},              // planetary nebula
    {"GALAXY_SYM", nullptr},                  // galaxy
    {"GALAXY_CLUS_SYM", nullptr},             // cluster of galaxies
};

// The symbol text for a key of SYMBOL_SETTINGS: the setting's value when it
// is not empty, else the built-in symbol (null when there is none, or for a
// key that is not in the table and has no value).  The text stays valid
// until the settings are next written or freed.
SymbolString get_symbol_text(const char* key);

// Draws a symbol text at pixel (x, y) of the chart's device, through the
// device's drawing primitives only.  size (radians) scales the symbol: S =
// |projection scale| x size pixels, at least a third of the character cell
// height on PostScript and at least half the chart's line-width unit.  size
// and size2 (0 = size) are the default width and height of R and r.  The
// line style is restored on return; the colour stays as the last c left it.
// 0.
int draw_symbol(ChartInfo* chart, SymbolString text, int x, int y, double size, double size2);

// The (RA, dec) of the point at angular distance dist from centre at
// position angle pa (from north through increasing RA); radians.
void sky_offset_point(double out[2], const double centre[2], double dist, double pa);
