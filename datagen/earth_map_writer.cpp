/*
 * Turns polylines and lists of places into the bytes or text of the Earth map files and returns
 * them, leaving the writing to the caller. For the tiled map, encode_geo_tiles thins and cuts the
 * lines, packs the pieces with geo_point_vector and encode_geo_record, and passes the collected
 * entries to encode_geo_entries for the offset table. encode_world_outline makes the flat map
 * straight from longitude and latitude. The text encoders print fixed columns, and
 * encode_place_file sorts its finished lines by reading those columns back.
 */
#include "datagen/earth_map_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "catalogues/earth/earth_map.h"
#include "catalogues/sky/sky_tiles.h"
#include "engine/drawing/packed_positions.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"

namespace datagen {

namespace {

constexpr double kUnit = 32767.0;
// Goes with kThinning index by index: 5 bands use steps of 0.5 degree, 10 bands 0.2, and 36 bands
// keep all points.
constexpr int kBandings[3] = {5, 10, 36};
constexpr double kThinning[3] = {0.5, 0.2, 0.0};
constexpr size_t kMaxPlaceLine = 79;

void put_i16(std::vector<uint8_t>& out, int v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
// Overwrites four bytes in place, so the buffer must already reach at + 4.
void put_u32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Angle between two places, degrees.
double separation(const std::pair<double, double>& a, const std::pair<double, double>& b) {
  double u[3], v[3];
  ephix::unit_vector(a.first * angles::RADIANS_PER_DEGREE, a.second * angles::RADIANS_PER_DEGREE, u);
  ephix::unit_vector(b.first * angles::RADIANS_PER_DEGREE, b.second * angles::RADIANS_PER_DEGREE, v);
  // Rounding can push the product for equal places just above 1, where acos gives NaN.
  const double dot = std::clamp(u[0] * v[0] + u[1] * v[1] + u[2] * v[2], -1.0, 1.0);
  return std::acos(dot) * angles::DEGREES_PER_RADIAN;
}

// The points of a line with steps of at least `step` degrees; its last
// point is kept.
std::vector<std::pair<double, double>> thinned(const std::vector<std::pair<double, double>>& points, double step) {
  if (step <= 0.0 || points.size() < 3) return points;
  std::vector<std::pair<double, double>> out{points.front()};
  // Measures from the last point kept, not from the neighbour, so short steps add up. With a step
  // of 0.5, points at 0, 0.3, 0.6 and 0.9 degrees along the equator leave 0, 0.6 and 0.9; the last
  // gap may be shorter than the step.
  for (size_t i = 1; i + 1 < points.size(); ++i)
    if (separation(out.back(), points[i]) >= step) out.push_back(points[i]);
  out.push_back(points.back());
  return out;
}

// Longitude number of a place line: sign, degrees and minutes as one
// integer, as the map merges its files.
long merge_key(const std::string& line) {
  // Reads columns 8 to 14 of a line from geo_place_line. The blank between degrees and minutes
  // becomes a 0, as strtol would stop there: "+012 30" gives 12030 and "-071 05" gives -71005.
  std::string s = line.substr(8, 7);
  s[4] = '0';
  return std::strtol(s.c_str(), nullptr, 10);
}

// Whole degrees and minutes of an angle, the minutes rounded.
std::pair<int, int> degrees_minutes(double value) {
  // Rounds the total before splitting it, so 12.9999 degrees becomes 13 and 0, not 12 and 60. The
  // sign is dropped and left to the caller.
  long minutes = std::lround(std::fabs(value) * 60.0);
  return {static_cast<int>(minutes / 60), static_cast<int>(minutes % 60)};
}

// The runs of a line between its steps across the date line (a change of
// longitude of more than 180 degrees).
std::vector<std::vector<std::pair<double, double>>> split_at_date_line(const std::vector<std::pair<double, double>>& points) {
  std::vector<std::vector<std::pair<double, double>>> runs(1);
  for (size_t i = 0; i < points.size(); ++i) {
    // The step across the date line belongs to neither run, and no point is added at the map's
    // edge.
    if (i > 0 && std::fabs(points[i].first - points[i - 1].first) > 180.0) runs.emplace_back();
    runs.back().push_back(points[i]);
  }
  return runs;
}

}  // namespace

std::array<int16_t, 3> geo_point_vector(double lon, double lat) {
  double v[3];
  ephix::unit_vector(lon * angles::RADIANS_PER_DEGREE, lat * angles::RADIANS_PER_DEGREE, v);
  std::array<int16_t, 3> out{};
  for (int i = 0; i < 3; ++i) out[i] = static_cast<int16_t>(std::clamp(std::lround(v[i] * kUnit), -32767L, 32767L));
  return out;
}

int geo_tile_of(double lon, double lat, int bands) {
  // The map's positions hold the east longitude as the chart's own RA; the
  // tiling takes the true RA, its reverse.
  double e = std::fmod(lon, 360.0);
  // fmod keeps the sign, so -75 becomes 285 here and then a reversed RA of 75 degrees.
  if (e < 0.0) e += 360.0;
  // Longitude 0 gives a full circle, which the remainder turns into 0. The limits on RA and Dec
  // then keep the one-unit box inside the circle and off the poles.
  int32_t ra = static_cast<int32_t>(std::lround((360.0 - e) * 1e5)) % PACKED_FULL_CIRCLE;
  if (ra >= PACKED_FULL_CIRCLE - 1) ra = PACKED_FULL_CIRCLE - 2;
  const int32_t dec = static_cast<int32_t>(std::clamp(std::lround(lat * 1e5), -8999998L, 8999998L));
  const PackedRaDec lo{ra, dec}, hi{ra + 1, dec + 1};
  int16_t numbers[4];
  return list_sky_tiles(&lo, &hi, bands, numbers, nullptr) >= 1 ? numbers[0] : 0;
}

// A record takes 3 bytes and 6 more for each point, so two points make 15 bytes.
std::vector<uint8_t> encode_geo_record(const GeoTileRecord& record) {
  std::vector<uint8_t> out;
  put_i16(out, static_cast<int>(record.points.size()));
  out.push_back(static_cast<uint8_t>(record.kind));
  for (const auto& p : record.points)
    for (int16_t c : p) put_i16(out, c);
  return out;
}

// The header is allocated first, so the current size is the next entry's offset from the start of
// the file. An empty entry gets the same offset as the one after it. Entries beyond
// GEO_TILE_ENTRIES are left out.
std::vector<uint8_t> encode_geo_entries(const std::vector<std::vector<uint8_t>>& entries) {
  std::vector<uint8_t> out(static_cast<size_t>(GEO_TILE_ENTRIES) * 4);
  for (int i = 0; i < GEO_TILE_ENTRIES; ++i) {
    put_u32(out, 4 * static_cast<size_t>(i), static_cast<uint32_t>(out.size()));
    if (static_cast<size_t>(i) < entries.size()) out.insert(out.end(), entries[i].begin(), entries[i].end());
  }
  return out;
}

std::vector<uint8_t> encode_geo_tiles(const std::vector<GeoPolyline>& lines) {
  std::vector<std::vector<uint8_t>> entries(GEO_TILE_ENTRIES);
  // Writes a run into its tile's entry and empties it; a run of fewer than two points draws
  // nothing and is dropped.
  auto flush = [&](int bands, int tile, int kind, std::vector<std::pair<double, double>>& run) {
    if (run.size() >= 2) {
      // Advances by one less than the limit, so neighbouring records share a point and the line
      // has no gap. The test on from + 1 prevents a last record of a single point.
      for (size_t from = 0; from + 1 < run.size(); from += GEO_MAX_POINTS - 1) {
        GeoTileRecord record{kind, {}};
        for (size_t i = from; i < run.size() && i < from + GEO_MAX_POINTS; ++i)
          record.points.push_back(geo_point_vector(run[i].first, run[i].second));
        const std::vector<uint8_t> bytes = encode_geo_record(record);
        auto& entry = entries[static_cast<size_t>(geo_tile_entry(bands, tile))];
        entry.insert(entry.end(), bytes.begin(), bytes.end());
      }
    }
    run.clear();
  };
  for (int b = 0; b < 3; ++b) {
    const int bands = kBandings[b];
    for (const GeoPolyline& line : lines) {
      const auto points = thinned(line.points, kThinning[b]);
      if (points.size() < 2) continue;
      std::vector<std::pair<double, double>> run{points[0]};
      int tile = geo_tile_of(points[0].first, points[0].second, bands);
      for (size_t i = 1; i < points.size(); ++i) {
        run.push_back(points[i]);
        const int next = geo_tile_of(points[i].first, points[i].second, bands);
        // The point that enters a new tile still ends the old run, and the new run starts one
        // point earlier, so both tiles hold the crossing segment. With p0 and p1 in one tile and
        // p2 and p3 in the next, the runs are p0 p1 p2 and p1 p2 p3.
        if (next != tile) {
          flush(bands, tile, line.kind, run);
          run = {points[i - 1], points[i]};
          tile = next;
        }
      }
      flush(bands, tile, line.kind, run);
    }
  }
  return encode_geo_entries(entries);
}

std::vector<uint8_t> encode_world_outline(const std::vector<GeoPolyline>& lines, double min_step) {
  std::vector<uint8_t> out;
  for (const GeoPolyline& whole : lines) {
   // A line that crosses the date line is split there: the flat map has
   // its edges at +-180 degrees.
   for (const auto& points : split_at_date_line(thinned(whole.points, min_step))) {
    const GeoPolyline& line = whole;
    // The count is a signed 16-bit number, so a piece has at most 32767 points and shares its last
    // one with the next piece.
    for (size_t from = 0; from + 1 < points.size(); from += 32766) {
      const size_t n = std::min<size_t>(32767, points.size() - from);
      put_i16(out, static_cast<int>(n));
      // The kind sits in the high byte: border, 3, is stored as 768.
      put_i16(out, (line.kind & 0xFF) << 8);
      for (size_t i = from; i < from + n; ++i) {
        // Half a turn maps to 32768, one more than an int16 holds, hence the clamp: 90 degrees
        // east gives 16384 and 180 gives 32767.
        put_i16(out, static_cast<int>(std::clamp(std::lround(points[i].first / 180.0 * 32768.0), -32767L, 32767L)));
        put_i16(out, static_cast<int>(std::clamp(std::lround(points[i].second / 90.0 * 32768.0), -32767L, 32767L)));
      }
    }
   }
  }
  return out;
}

// A capital at 48.85 north, 2.35 east with priority 5 and code 33 starts "+48n51 5+002 21  033 ";
// the lower-case letter marks the capital. Clamping the priority to one digit and the code to
// three keeps the columns that merge_key and the sort read.
std::string geo_place_line(const GeoPlace& place) {
  const auto [lat_d, lat_m] = degrees_minutes(place.lat);
  const auto [lon_d, lon_m] = degrees_minutes(place.lon);
  const char north = place.lat < 0.0 ? (place.capital ? 's' : 'S') : (place.capital ? 'n' : 'N');
  char text[128];
  std::snprintf(text, sizeof text, "%c%02d%c%02d %d%c%03d %02d  %03d %s", place.lat < 0.0 ? '-' : '+', lat_d, north,
                lat_m, std::clamp(place.priority, 0, 9), place.lon < 0.0 ? '-' : '+', lon_d, lon_m,
                std::clamp(place.code, 0, 999), place.name.c_str());
  std::string line = text;
  // Cuts before trimming, as the cut itself can leave a blank at the end.
  if (line.size() > kMaxPlaceLine) line.resize(kMaxPlaceLine);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

std::string encode_place_file(const std::vector<GeoPlace>& places, const std::vector<std::string>& header) {
  std::vector<std::string> lines;
  for (const GeoPlace& p : places) lines.push_back(geo_place_line(p));
  // Equal longitudes are ordered by country code, and lines equal in both keep their input order.
  std::stable_sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
    const long ka = merge_key(a), kb = merge_key(b);
    if (ka != kb) return ka < kb;
    return std::strtol(a.c_str() + GEO_CODE_COLUMN, nullptr, 10) < std::strtol(b.c_str() + GEO_CODE_COLUMN, nullptr, 10);
  });
  std::string out;
  for (const std::string& h : header) out += h + "\n";
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

std::string encode_country_file(const std::vector<GeoCountry>& countries) {
  std::string out = std::to_string(countries.size()) + "\n";
  for (const GeoCountry& c : countries) {
    char text[160];
    // The columns of 3, 7 and 7 characters have no separators, so the name starts at column 17.
    std::snprintf(text, sizeof text, "%03d%7.2f%7.2f%s\n", std::clamp(c.code, 0, 999), c.lon, c.lat, c.name.c_str());
    out += text;
  }
  return out;
}

std::string encode_station_file(const std::vector<GeoStation>& stations) {
  std::string out;
  for (const GeoStation& s : stations) {
    char text[160];
    // The code is padded or cut to three characters so that the numbers stay in their columns.
    std::snprintf(text, sizeof text, "%-3.3s%9.4f%8.5f%+9.5f %s\n", s.code.c_str(), s.east, s.rho_cos, s.rho_sin,
                  s.name.c_str());
    out += text;
  }
  return out;
}

std::pair<std::string, std::string> encode_zip_files(const std::vector<GeoState>& states) {
  std::string names, zips;
  for (const GeoState& s : states) {
    // The state line gets the size of the ZIP text before and after its block, so the end offset
    // is one past the last byte, and a state without ZIP codes has two equal offsets. A line end
    // counts as one byte here, so the offsets hold only if the text is saved without line-end
    // translation.
    const size_t start = zips.size();
    for (const GeoZip& z : s.zips) {
      char text[160];
      std::snprintf(text, sizeof text, "%05d, %s,%.4f,%.4f\n", z.zip, z.city.c_str(), z.lon_west, z.lat);
      zips += text;
    }
    char line[200];
    std::snprintf(line, sizeof line, "%-2.2s%-8zu%-48zu%s\n", s.abbreviation.c_str(), start, zips.size(), s.name.c_str());
    names += line;
  }
  return {names, zips};
}


}  // namespace datagen
