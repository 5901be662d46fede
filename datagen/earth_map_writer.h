// Writers of the Earth map and place files (the layouts are described in
// catalogues/earth/earth_map.h and catalogues/earth/places.h): the tiled coastline file
// "geo\geo.dat", the flat outline "geo\world.bin", the place list
// "geo\geonames.dat" and its corrections file, "country.nam", the station
// list "text\stations.txt" and the ZIP-code files "geo\states.nam" and
// "geo\zips2.txt".
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace datagen {

// A polyline of the map: east longitude and latitude in degrees.
struct GeoPolyline {
  int kind = 0;  // 0 coast, 1 island, 2 lake, 3 border
  std::vector<std::pair<double, double>> points;
};

// The unit vector (x 32767, rounded) of an east longitude and a latitude.
std::array<int16_t, 3> geo_point_vector(double lon, double lat);

// The tile number of the n-band equal-area tiling that holds a place.
int geo_tile_of(double lon, double lat, int bands);

// One record of a tile: kind and the points' vectors.
struct GeoTileRecord {
  int kind = 0;
  std::vector<std::array<int16_t, 3>> points;
};

// The bytes of the record: int16 count, int8 kind, the points.
std::vector<uint8_t> encode_geo_record(const GeoTileRecord& record);

// A geo.dat of the given entry data (GEO_TILE_ENTRIES entries or fewer;
// missing ones empty): the header of offsets, then the entries in order.
std::vector<uint8_t> encode_geo_entries(const std::vector<std::vector<uint8_t>>& entries);

// geo.dat of the polylines: each tiling gets the runs of each polyline that
// lie in one tile (each run starting at the last point of the one before,
// so the lines join), thinned to steps of at least 0.5 degree for the 5-band
// and 0.2 degree for the 10-band tiling, cut into records of at most
// GEO_MAX_POINTS points.
std::vector<uint8_t> encode_geo_tiles(const std::vector<GeoPolyline>& lines);

// world.bin of the polylines, thinned to steps of at least min_step degrees.
std::vector<uint8_t> encode_world_outline(const std::vector<GeoPolyline>& lines, double min_step = 0.0);

// A place of the place files.
struct GeoPlace {
  double lat = 0.0;  // degrees, north positive
  double lon = 0.0;  // degrees, east positive
  int priority = 5;  // 0..9
  bool capital = false;
  int code = 0;  // the country's number (0..999)
  std::string name;
};

// The place line of a place (at most 79 characters; the name is cut).
std::string geo_place_line(const GeoPlace& place);
// The text of a place file: the header lines (each with its line end
// added), then the place lines sorted by the merge key the map reads them
// in (longitude number, then code).
std::string encode_place_file(const std::vector<GeoPlace>& places, const std::vector<std::string>& header = {});

// A country of "country.nam".
struct GeoCountry {
  int code = 0;
  double lon = 0.0;  // east positive
  double lat = 0.0;
  std::string name;
};
std::string encode_country_file(const std::vector<GeoCountry>& countries);

// An observatory of the station list.
struct GeoStation {
  std::string code;  // three characters
  double east = 0.0;
  double rho_cos = 0.0;
  double rho_sin = 0.0;
  std::string name;
};
std::string encode_station_file(const std::vector<GeoStation>& stations);

// A ZIP code: its city and its two numbers (longitude west positive,
// latitude).
struct GeoZip {
  int zip = 0;
  std::string city;
  double lon_west = 0.0;
  double lat = 0.0;
};
struct GeoState {
  std::string abbreviation;  // two letters
  std::string name;
  std::vector<GeoZip> zips;
};
// states.nam and zips2.txt: each state's block of ZIP lines, with its byte
// offsets in the state line.
std::pair<std::string, std::string> encode_zip_files(const std::vector<GeoState>& states);

}  // namespace datagen
