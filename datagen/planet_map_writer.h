// Surface-map files "vsop\planetNN.qwe" (the layout is described in
// solar/planets/body_drawing.h) with Saturn's ring profile, and the resampling of an
// equirectangular picture into the map's rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PlanetMapLevel {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // palette indexes, row by row from the north
};

// The file's bytes: the level table, the palette (256 entries of red, green,
// blue 0..63; a shorter palette is padded with zeros) and the levels in the
// order given.  With no levels the file holds only its level count.
std::string planet_map_bytes(const std::vector<PlanetMapLevel>& levels, const std::vector<uint8_t>& palette);
// A ring profile to append to a map file: the bytes, then the trailer
// (0, 0, n).
std::string ring_profile_bytes(const std::vector<uint8_t>& profile);

// An RGB picture (rows from the north, columns from longitude -180 east
// eastward) resampled into a level: row r averages the picture's rows whose
// latitudes have sines in 1 - 2r/h .. 1 - 2(r+1)/h, column c the map
// longitudes c 2 pi / (w - 1) .. (c + 1) 2 pi / (w - 1) (longitude + 180
// degrees, wrapping).  rgb holds 3 bytes a pixel.  The result is RGB too.
std::vector<uint8_t> resample_equirectangular(const std::vector<uint8_t>& rgb, int source_width, int source_height,
                                              int width, int height);
// The picture of rgb (3 bytes a pixel, columns from longitude -180 east
// eastward) with every feature moved `degrees` of longitude to the west
// (columns rolled round, to the nearest column).
std::vector<uint8_t> roll_longitude(const std::vector<uint8_t>& rgb, int width, int height, double degrees);
// Fills the holes of a mosaic picture (rgb, 3 bytes a pixel, rows from the
// north, columns wrapping round in longitude): pixels whose channels are
// all at most `dark`, in the rows within `latitude_limit` degrees of the
// equator, and the pixels within `halo` of them (the fringe that the
// picture's compression leaves round a hole), take the mean of the pixels
// beside them, from the hole's edge inward.  Dark ground near the poles
// (long shadows) is kept.  Returns the number of pixels filled.
long fill_dark_holes(std::vector<uint8_t>& rgb, int width, int height, int dark, double latitude_limit, int halo);
// A palette of at most 256 colours (6-bit levels) for RGB pixels, by
// median cut, and the pixels mapped to its nearest entries.
std::vector<uint8_t> median_cut_palette(const std::vector<uint8_t>& rgb, int colours);
std::vector<uint8_t> map_to_palette(const std::vector<uint8_t>& rgb, const std::vector<uint8_t>& palette);
// The grey palette: entry i is the level i / 4, so that index and
// brightness agree; pixels map to their luminance.
std::vector<uint8_t> grey_palette();
std::vector<uint8_t> map_to_grey(const std::vector<uint8_t>& rgb);
