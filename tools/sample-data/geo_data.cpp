// The Earth map and place files of the sample data set:
//
//   make_geo_data <data folder> <map folder> <kstars folder> <iso-codes folder> <zone table>
//
// - geo\geo.dat and geo\world.bin from the Micro World Data Bank II of
//   the map folder (Debian's marble-qt-data, data/mwdbii: public domain):
//   the coasts (PCOAST), islands (PISLAND), lakes (PLAKE), national borders
//   (PDIFFBORDER) and the borders of the 48 states (PUSA48.DIFF).  Each
//   file is a run of three little-endian int16: a code, the latitude and the
//   east longitude in arc-minutes; a code above 5 starts a new line.
// - geo\geonames.dat from the kstars city list (citydb.sqlite), each city
//   with the ISO 3166-1 number of its country.  The list ranks no city
//   above another; the cities that name a time zone of the tz database's
//   zone table (zone.tab, of Debian's tzdata: each zone is named after its
//   most populous place) come first on the map, ahead of the towns and
//   observatories around them.
// - geo\egeo_err.dat, the English corrections file: where several places
//   share a name, the one that names a time zone, so that a site typed as
//   "Paris" is Paris in France; the look-up reads this file first, and the
//   map drops its lines as the same lines of geonames.dat.
// - country.nam from iso-codes (iso_3166-1.json): the countries that have
//   cities in the list, placed at the mean of their cities, under their ISO
//   names and, where the city list calls them otherwise, that name too,
//   sorted by name.
#include <sqlite3.h>

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "datagen/compressed_text_writer.h"
#include "datagen/earth_map_writer.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"

namespace {

struct MapSource {
  const char* file;
  int kind;
};
// Kinds: 0 coast, 1 island, 2 lake, 3 border.
constexpr MapSource kMapSources[] = {
    {"PCOAST.PNT", 0}, {"PISLAND.PNT", 1}, {"PLAKE.PNT", 2}, {"PDIFFBORDER.PNT", 3}, {"PUSA48.DIFF.PNT", 3},
};
constexpr int kLastDetailCode = 5;
// Steps of the flat world map, degrees.
constexpr double kWorldStep = 0.25;
// Every city has this priority, and a city that names a time zone the
// higher one.
constexpr int kCityPriority = 5;
constexpr int kZoneCityPriority = 3;
// A zone's place and the city of that name are the same place within this
// distance, degrees.
constexpr double kZoneCityDistance = 1.0;

// The names the city list gives countries that ISO 3166-1 names otherwise,
// with their ISO letters.
const std::map<std::string, std::string> kCountryAliases = {
    {"Ascension Island", "SH"},  {"Brunei", "BN"},      {"Bénin", "BJ"},
    {"Cape Verde", "CV"},        {"Congo (Democratic Republic)", "CD"},
    {"Dem rep of Congo", "CD"},  {"Falkland Islands", "FK"},
    {"Guinea Bissau", "GW"},     {"Ivory coast", "CI"}, {"Macedonia", "MK"},
    {"Micronesia", "FM"},        {"Pitcairn Islands", "PN"},
    {"Russia", "RU"},            {"St. Lucia", "LC"},   {"Swaziland", "SZ"},
    {"Turkey", "TR"},            {"USA", "US"},         {"Vatican", "VA"},
    {"Virgin Islands", "VI"},    {"Yugoslavia", "RS"},
};

std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool read_map_lines(const std::string& folder, std::vector<datagen::GeoPolyline>& lines) {
  for (const MapSource& source : kMapSources) {
    const std::vector<uint8_t> bytes = read_bytes(folder + "/" + source.file);
    if (bytes.empty() || bytes.size() % 6 != 0) {
      std::fprintf(stderr, "make_geo_data: %s/%s is missing or not whole\n", folder.c_str(), source.file);
      return false;
    }
    for (size_t at = 0; at + 6 <= bytes.size(); at += 6) {
      auto word = [&](size_t k) { return static_cast<int16_t>(bytes[at + k] | (bytes[at + k + 1] << 8)); };
      const int code = word(0);
      const double lat = word(2) / 60.0, lon = word(4) / 60.0;
      if (code > kLastDetailCode || lines.empty()) lines.push_back({source.kind, {}});
      lines.back().points.push_back({lon, lat});
    }
  }
  return true;
}

// Degrees of a kstars angle text such as " 48° 51' 00\"" or "-121° 17' 00\"".
double kstars_angle(const std::string& text) {
  double d = 0, m = 0, s = 0;
  const bool negative = text.find('-') != std::string::npos;
  std::string digits;
  for (char c : text) digits += (c >= '0' && c <= '9') || c == '.' ? c : ' ';
  std::sscanf(digits.c_str(), "%lf %lf %lf", &d, &m, &s);
  const double value = d + m / 60.0 + s / 3600.0;
  return negative ? -value : value;
}

struct IsoCountry {
  int number = 0;
  std::string name;
};

bool read_iso_countries(const std::string& path, std::map<std::string, IsoCountry>& by_letters,
                        std::map<std::string, std::string>& letters_by_name) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "make_geo_data: cannot read %s\n", path.c_str());
    return false;
  }
  const QJsonArray list = QJsonDocument::fromJson(file.readAll()).object().value("3166-1").toArray();
  for (const auto& value : list) {
    const QJsonObject o = value.toObject();
    const std::string letters = o.value("alpha_2").toString().toStdString();
    IsoCountry c;
    c.number = o.value("numeric").toString().toInt();
    c.name = (o.contains("common_name") ? o.value("common_name") : o.value("name")).toString().toStdString();
    by_letters[letters] = c;
    for (const char* key : {"name", "common_name", "official_name"})
      if (o.contains(key)) letters_by_name[o.value(key).toString().toLower().toStdString()] = letters;
  }
  return !by_letters.empty();
}

struct City {
  std::string name, country;
  double lat, lon;
};

bool read_cities(const std::string& path, std::vector<City>& cities) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "make_geo_data: cannot open %s\n", path.c_str());
    sqlite3_close(db);
    return false;
  }
  sqlite3_stmt* st = nullptr;
  const char* sql = "SELECT Name, Country, Latitude, Longitude FROM city ORDER BY id";
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "make_geo_data: %s: %s\n", path.c_str(), sqlite3_errmsg(db));
    sqlite3_close(db);
    return false;
  }
  auto text = [&](int column) {
    const unsigned char* t = sqlite3_column_text(st, column);
    return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
  };
  while (sqlite3_step(st) == SQLITE_ROW)
    cities.push_back({text(0), text(1), kstars_angle(text(2)), kstars_angle(text(3))});
  sqlite3_finalize(st);
  sqlite3_close(db);
  return !cities.empty();
}

// A time zone's place: its city name (the zone name's last part, '_' read
// as a blank) and its position.
struct ZoneCity {
  double lat, lon;
};

// Degrees of a zone-table coordinate: a sign, then DDMM or DDMMSS
// (latitude) or DDDMM or DDDMMSS (longitude).
double zone_angle(const std::string& text, int degree_digits) {
  if (text.size() < static_cast<size_t>(3 + degree_digits)) return 0.0;
  const double d = std::stod(text.substr(1, degree_digits));
  const double m = std::stod(text.substr(1 + degree_digits, 2));
  const double s = text.size() >= static_cast<size_t>(5 + degree_digits) ? std::stod(text.substr(3 + degree_digits, 2)) : 0.0;
  const double value = d + m / 60.0 + s / 3600.0;
  return text[0] == '-' ? -value : value;
}

bool read_zone_cities(const std::string& path, std::multimap<std::string, ZoneCity>& zones) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "make_geo_data: cannot read %s\n", path.c_str());
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    for (size_t at = 0;;) {
      const size_t tab = line.find('\t', at);
      fields.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
      if (tab == std::string::npos) break;
      at = tab + 1;
    }
    if (fields.size() < 3) continue;
    const std::string& coords = fields[1];
    const size_t split = coords.find_first_of("+-", 1);
    if (split == std::string::npos) continue;
    std::string city = fields[2].substr(fields[2].rfind('/') + 1);
    std::replace(city.begin(), city.end(), '_', ' ');
    const std::string lat = coords.substr(0, split), lon = coords.substr(split);
    zones.emplace(city, ZoneCity{zone_angle(lat, 2), zone_angle(lon, 3)});
  }
  return !zones.empty();
}

// The angle between two places, degrees.
double place_distance(double lat1, double lon1, double lat2, double lon2) {
  double a[3], b[3];
  ephix::unit_vector(lon1 * angles::RADIANS_PER_DEGREE, lat1 * angles::RADIANS_PER_DEGREE, a);
  ephix::unit_vector(lon2 * angles::RADIANS_PER_DEGREE, lat2 * angles::RADIANS_PER_DEGREE, b);
  const double c = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  return std::acos(std::clamp(c, -1.0, 1.0)) * angles::DEGREES_PER_RADIAN;
}

bool names_a_zone(const std::multimap<std::string, ZoneCity>& zones, const City& city) {
  const auto [first, last] = zones.equal_range(city.name);
  for (auto z = first; z != last; ++z)
    if (place_distance(city.lat, city.lon, z->second.lat, z->second.lon) <= kZoneCityDistance) return true;
  return false;
}

bool write_text(const std::string& path, const std::string& text) {
  return datagen::write_data_file(path, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr,
                 "usage: make_geo_data <data folder> <map folder> <kstars folder> <iso-codes folder> <zone table>\n");
    return 2;
  }
  const std::string root = argv[1], map = argv[2], kstars = argv[3], iso = argv[4], zone_table = argv[5];
  std::vector<datagen::GeoPolyline> lines;
  if (!read_map_lines(map, lines)) return 1;
  if (!datagen::write_data_file(root + "/geo/geo.dat", datagen::encode_geo_tiles(lines)) ||
      !datagen::write_data_file(root + "/geo/world.bin", datagen::encode_world_outline(lines, kWorldStep))) {
    std::fprintf(stderr, "make_geo_data: cannot write the map files into %s/geo\n", root.c_str());
    return 1;
  }

  std::map<std::string, IsoCountry> countries;
  std::map<std::string, std::string> letters_by_name;
  std::vector<City> cities;
  std::multimap<std::string, ZoneCity> zones;
  if (!read_iso_countries(iso + "/iso_3166-1.json", countries, letters_by_name) ||
      !read_cities(kstars + "/citydb.sqlite", cities) || !read_zone_cities(zone_table, zones))
    return 1;
  std::map<std::string, int> places_of_name;
  for (const City& city : cities) ++places_of_name[city.name];

  // Each country's cities: their places and the mean of their vectors.
  struct Sum {
    double v[3] = {0, 0, 0};
    std::vector<std::string> aliases;
  };
  std::map<std::string, Sum> sums;
  std::vector<datagen::GeoPlace> places, preferred;
  int unplaced = 0;
  for (const City& city : cities) {
    std::string letters;
    if (auto a = kCountryAliases.find(city.country); a != kCountryAliases.end()) letters = a->second;
    else if (auto n = letters_by_name.find(QString::fromStdString(city.country).toLower().toStdString());
             n != letters_by_name.end())
      letters = n->second;
    const auto country = countries.find(letters);
    if (country == countries.end()) {
      ++unplaced;
      continue;
    }
    const bool zone_city = names_a_zone(zones, city);
    places.push_back(
        {city.lat, city.lon, zone_city ? kZoneCityPriority : kCityPriority, false, country->second.number, city.name});
    if (zone_city && places_of_name[city.name] > 1) preferred.push_back(places.back());
    Sum& sum = sums[letters];
    double v[3];
    ephix::unit_vector(city.lon * angles::RADIANS_PER_DEGREE, city.lat * angles::RADIANS_PER_DEGREE, v);
    for (int i = 0; i < 3; ++i) sum.v[i] += v[i];
    if (city.country != country->second.name &&
        std::find(sum.aliases.begin(), sum.aliases.end(), city.country) == sum.aliases.end())
      sum.aliases.push_back(city.country);
  }
  std::vector<datagen::GeoCountry> country_lines;
  for (const auto& [letters, sum] : sums) {
    const IsoCountry& c = countries[letters];
    const double lon = std::atan2(sum.v[1], sum.v[0]) * angles::DEGREES_PER_RADIAN;
    const double lat = std::atan2(sum.v[2], std::hypot(sum.v[0], sum.v[1])) * angles::DEGREES_PER_RADIAN;
    country_lines.push_back({c.number, lon, lat, c.name});
    for (const std::string& alias : sum.aliases) country_lines.push_back({c.number, lon, lat, alias});
  }
  // The map's country list shows the file's lines in order: by name.
  std::sort(country_lines.begin(), country_lines.end(), [](const datagen::GeoCountry& a, const datagen::GeoCountry& b) {
    return QString::fromStdString(a.name).compare(QString::fromStdString(b.name), Qt::CaseInsensitive) < 0;
  });
  if (!write_text(root + "/geo/geonames.dat",
                  datagen::encode_place_file(places, {"# Cities of the kstars city list (citydb.sqlite); codes are",
                                                      "# the ISO 3166-1 numbers of their countries."})) ||
      !write_text(root + "/geo/egeo_err.dat",
                  datagen::encode_place_file(preferred, {"# Of the places that share a name, the one that names a time",
                                                         "# zone: the place a name alone stands for."})) ||
      !write_text(root + "/country.nam", datagen::encode_country_file(country_lines))) {
    std::fprintf(stderr, "make_geo_data: cannot write the place files into %s\n", root.c_str());
    return 1;
  }
  std::printf("make_geo_data: %zu map lines, %zu places, %zu countries (%d cities without a country code), "
              "%zu shared names resolved\n",
              lines.size(), places.size(), sums.size(), unplaced, preferred.size());
  return 0;
}
