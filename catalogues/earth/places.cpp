#include "catalogues/earth/places.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "catalogues/earth/earth_map.h"
#include "engine/files/data_files.h"
#include "ephix/angles.h"

namespace {

constexpr const char* kStationFile = "text/stations.txt";

bool station_code_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

int find_observatory_line(const char* code, char* line, size_t size) {
  if (!code || !line || size == 0) return -1;
  line[0] = '\0';
  for (int i = 0; i < 3; ++i)
    if (!station_code_char(code[i])) return -1;
  std::FILE* file = open_data_file(kStationFile, "rb");
  if (!file) return -1;
  std::string text;
  int result = -2;
  while (read_line_capped(file, text, 200)) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
    // A station line has its code first and points at columns 7 and 14.
    if (text.size() < 15 || text[7] != '.' || text[14] != '.') continue;
    if (std::strncmp(text.c_str(), code, 3) != 0) continue;
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(line, text.data(), n);
    line[n] = '\0';
    result = 0;
    break;
  }
  std::fclose(file);
  return result;
}

int find_observatory_line(int code, char* line, size_t size) {
  if (code < 0 || code > 999) return -1;
  char text[8];
  std::snprintf(text, sizeof text, "%03d", code);
  return find_observatory_line(text, line, size);
}

// ---------------------------------------------------------------- place look-ups

namespace {

constexpr const char* kStatesFile = "geo/states.nam";
constexpr const char* kZipFile = "geo/zips2.txt";
constexpr const char* kCountryFile = "country.nam";
// Lines of the place-look-up files are read to this many characters.
constexpr size_t kLookupLine = 99;
constexpr int kStateNameColumn = 58;
// 1 / (1 - f)^2 of the Earth's figure: tan(geodetic latitude) from the
// parallax constants rho sin phi' / rho cos phi'.
constexpr double kGeodeticFactor = 1.0067395930923233;

// Reads one line of a look-up file without its line end.
bool read_lookup_line(std::FILE* file, std::string& line) {
  if (!read_line_capped(file, line, kLookupLine)) return false;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return true;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && starts_with_ignoring_case(a, b);
}

// True when the text ends with the name (in any case) and the name starts
// a word of it: the whole text, or after a blank or a comma.
bool ends_with_word(std::string_view text, std::string_view name) {
  if (name.empty() || name.size() > text.size()) return false;
  const size_t at = text.size() - name.size();
  if (!equal_ignoring_case(text.substr(at), name)) return false;
  return at == 0 || text[at - 1] == ' ' || text[at - 1] == ',';
}

// The text without trailing blanks and commas.
std::string_view cut_blanks_and_commas(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == ',')) text.remove_suffix(1);
  return text;
}

std::string trimmed(const char* text) {
  std::string_view t = text ? text : "";
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  return std::string(t);
}

// Degrees and minutes of a place line at two columns, the sign at a third.
double place_angle(const std::string& line, size_t sign_at, size_t degrees_at, size_t minutes_at, size_t digits) {
  auto number = [&](size_t at, size_t n) {
    double v = 0.0;
    for (size_t i = at; i < at + n && i < line.size(); ++i)
      if (line[i] >= '0' && line[i] <= '9') v = v * 10.0 + (line[i] - '0');
    return v;
  };
  const double value = number(degrees_at, digits) + number(minutes_at, 2) / 60.0;
  return sign_at < line.size() && line[sign_at] == '-' ? -value : value;
}

// The first place line of an open place file with that name (any case) and
// country (any country when country < 0).
bool find_place_line(std::FILE* file, std::string_view name, long country, std::string& found) {
  std::string line;
  while (read_lookup_line(file, line)) {
    if (line.size() <= GEO_NAME_COLUMN || (line[0] != '+' && line[0] != '-')) continue;
    std::string_view own = std::string_view(line).substr(GEO_NAME_COLUMN);
    while (!own.empty() && own.back() == ' ') own.remove_suffix(1);
    if (!equal_ignoring_case(own, name)) continue;
    if (country >= 0 && std::strtol(line.c_str() + GEO_CODE_COLUMN, nullptr, 10) != country) continue;
    found = line;
    return true;
  }
  return false;
}

}  // namespace

int lookup_city_state(const char* text, double* lat, double* lon) {
  if (!text) return 0;
  const std::string whole = trimmed(text);
  const size_t blank = whole.rfind(' ');
  if (blank == std::string::npos || blank == 0) return 0;
  const std::string_view view(whole);
  const std::string_view last_word = view.substr(blank + 1);

  std::FILE* states = open_data_file(kStatesFile, "rb");
  if (!states) return 0;
  // The abbreviation of the state named: its two letters, or the longest
  // full name that ends the text (so "West Virginia" is not Virginia).
  std::string line;
  long start = -1, end = -1;
  size_t state_at = 0, best_length = 0;
  while (read_lookup_line(states, line)) {
    if (line.empty() || line[0] == 5 || line.size() < 2) continue;
    const long from = std::strtol(line.c_str() + std::min<size_t>(2, line.size()), nullptr, 10);
    const long to = line.size() > 10 ? std::strtol(line.c_str() + 10, nullptr, 10) : 0;
    if (last_word.size() == 2 && equal_ignoring_case(last_word, std::string_view(line).substr(0, 2))) {
      start = from, end = to, state_at = blank + 1;
      break;
    }
    if (line.size() > static_cast<size_t>(kStateNameColumn)) {
      std::string_view name = std::string_view(line).substr(kStateNameColumn);
      while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
      if (name.size() > best_length && name.size() < view.size() && ends_with_word(view, name)) {
        best_length = name.size();
        start = from, end = to, state_at = view.size() - name.size();
      }
    }
  }
  std::fclose(states);
  if (start < 0 || end <= start) return 0;
  const std::string_view city = cut_blanks_and_commas(view.substr(0, state_at));
  if (city.empty()) return 0;

  std::FILE* zips = open_data_file(kZipFile, "rb");
  if (!zips) return 0;
  int count = 0;
  double sum_first = 0.0, sum_second = 0.0;
  if (std::fseek(zips, start, SEEK_SET) == 0) {
    while (std::ftell(zips) < end && read_lookup_line(zips, line)) {
      if (line.size() < 7 + city.size() + 1) continue;
      if (!equal_ignoring_case(std::string_view(line).substr(7, city.size()), city) || line[7 + city.size()] != ',')
        continue;
      double a = 0.0, b = 0.0;
      if (std::sscanf(line.c_str() + 7 + city.size() + 1, "%lf,%lf", &a, &b) != 2) continue;
      sum_first += a;
      sum_second += b;
      ++count;
    }
  }
  std::fclose(zips);
  if (count > 0) {
    *lon = sum_first / count;
    *lat = sum_second / count;
  }
  return count;
}

int lookup_zip_code(const char* text, double* lat, double* lon) {
  if (!text || std::strlen(text) != 5) return -1;
  for (int i = 0; i < 5; ++i)
    if (text[i] < '0' || text[i] > '9') return -1;
  std::FILE* zips = open_data_file(kZipFile, "rb");
  if (!zips) return -2;
  std::string line;
  int result = 0;
  while (read_lookup_line(zips, line)) {
    if (line.size() < 6 || line.compare(0, 5, text) != 0) continue;
    // The two numbers follow the first ',' or, in lines that carry the city
    // first, the city's ','.
    const size_t first = line.find(',');
    if (first == std::string::npos) continue;
    double a = 0.0, b = 0.0;
    bool read = std::sscanf(line.c_str() + first + 1, "%lf,%lf", &a, &b) == 2;
    if (!read) {
      const size_t second = line.find(',', first + 1);
      read = second != std::string::npos && std::sscanf(line.c_str() + second + 1, "%lf,%lf", &a, &b) == 2;
    }
    if (!read) continue;
    *lon = a;
    *lat = b;
    result = 1;
    break;
  }
  std::fclose(zips);
  return result;
}

int lookup_observatory_code(const char* text, double* lat, double* lon) {
  if (!text || std::strlen(text) != 3) return -1;
  for (int i = 0; i < 3; ++i)
    if (!station_code_char(text[i])) return -1;
  char line[120];
  if (find_observatory_line(text, line, sizeof line) != 0) return 0;
  double east = 0.0, rho_cos = 0.0, rho_sin = 0.0;
  if (std::strlen(line) < 22 || std::sscanf(line + 3, "%lf", &east) != 1 || std::sscanf(line + 13, "%lf", &rho_cos) != 1 ||
      std::sscanf(line + 21, "%lf", &rho_sin) != 1)
    return 0;
  double west = -east;
  if (west < -180.0) west += 360.0;
  *lon = west;
  *lat = std::atan2(rho_sin * kGeodeticFactor, rho_cos) * angles::DEGREES_PER_RADIAN;
  return 1;
}

int lookup_place_name(const char* text, double* lat, double* lon) {
  const std::string whole = trimmed(text);
  const std::string_view view(whole);
  std::FILE* countries = open_data_file(kCountryFile, "rb");
  if (!countries) return -1;
  std::string line;
  long count = read_lookup_line(countries, line) ? std::strtol(line.c_str(), nullptr, 10) : 0;
  // The longest country name that ends the text at a word ("Papua New
  // Guinea" is not Guinea).
  long country = -1;
  size_t best_length = 0;
  double country_lon = 0.0, country_lat = 0.0;
  for (long i = 0; i < count && read_lookup_line(countries, line); ++i) {
    if (line.size() <= 17) continue;
    std::string_view name = std::string_view(line).substr(17);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (name.size() <= best_length || !ends_with_word(view, name)) continue;
    double a = 0.0, b = 0.0;
    if (std::sscanf(line.c_str() + 3, "%lf %lf", &a, &b) != 2) continue;
    best_length = name.size();
    country = std::strtol(line.c_str(), nullptr, 10);
    country_lon = a;
    country_lat = b;
  }
  std::fclose(countries);
  const std::string_view place = cut_blanks_and_commas(view.substr(0, view.size() - best_length));
  if (country >= 0 && place.empty()) {
    *lon = -country_lon;
    *lat = country_lat;
    return 1;
  }
  if (place.empty()) return 0;

  std::string found;
  bool have = false;
  if (std::FILE* corrections = open_local_copy(geo_corrections_name(), "rb")) {
    have = find_place_line(corrections, place, country, found);
    std::fclose(corrections);
  }
  if (!have) {
    if (std::FILE* names = open_data_file(GEO_NAMES_FILE, "rb")) {
      have = find_place_line(names, place, country, found);
      std::fclose(names);
    }
  }
  if (!have) return 0;
  *lat = place_angle(found, 0, 1, 4, 2);
  // '+' marks an east longitude, which counts negative here.
  *lon = -place_angle(found, 8, 9, 13, 3);
  return 1;
}

int lookup_site_by_name(const char* text, double* latitude, double* longitude, int /*unused*/) {
  if (!text || !latitude || !longitude) return -1;
  if (lookup_zip_code(text, latitude, longitude) > 0) return 1;
  if (lookup_observatory_code(text, latitude, longitude) > 0) return 1;
  if (lookup_place_name(text, latitude, longitude) > 0) return 1;
  if (lookup_city_state(text, latitude, longitude) > 0) return 1;
  return -1;
}

// ---------------------------------------------------------------- atlas pages

namespace {

// Charts of the 31 declination bands of 6 degrees, north to south, of each
// 8-hour volume of the 516-chart atlas.
constexpr int kBand516[31] = {2,  4,  8,  10, 12, 14, 16, 20, 20, 22, 22, 24, 24, 24, 24, 24,
                              24, 24, 24, 24, 22, 22, 20, 20, 16, 14, 12, 10, 8,  4,  2};
constexpr int kCharts516 = 516;

// The 17 bands of the 473-chart atlas from the south: upper declination
// limit (tenths of a degree) and chart count.
constexpr int kLimit473[17] = {-845, -725, -610, -500, -390, -280, -170, -55, 55,
                               170,  280,  390,  500,  610,  725,  845,  900};
constexpr int kCount473[17] = {2, 12, 20, 24, 30, 36, 45, 45, 45, 45, 45, 36, 30, 24, 20, 12, 2};

constexpr double kLimbX = 0.13962634011510192;  // sin 8 degrees
constexpr const char* kLimbCharts[8] = {"VII", "VI", "V", "IV", "III", "II", "I", "VIII"};
constexpr int kMoonRowStart[8] = {-1, 7, 17, 28, 39, 50, 60, 68};

}  // namespace

int atlas_page_516(double h, double d) {
  if (!std::isfinite(h) || !std::isfinite(d)) return -1;
  if (h >= 24.0) h -= 24.0;
  if (h < 0.0) h = 0.0;
  const bool middle = 4.0 <= h && h <= 16.0;
  if (d >= 87.0) return middle ? 1 : 2;
  if (d <= -87.0) return middle ? 515 : 516;
  const int b = std::clamp(static_cast<int>(std::trunc((93.0 - d) / 6.0)), 0, 30);
  const int n = kBand516[b];
  int before = 0;
  for (int i = 0; i < b; ++i) before += kBand516[i];
  // Charts run from the volume's high RA edge; h = 0 and each multiple of
  // 8 h open a volume, and the index stays within the band.
  const double volume = std::trunc(h / 8.0);
  const int index = std::min(static_cast<int>(std::trunc(n * (8.0 * (volume + 1.0) - h) / 8.0)), n - 1);
  return 1 + kCharts516 * static_cast<int>(volume) + index + before;
}

int atlas_pages_26_473(double h, double d, int* pages) {
  if (!pages || !std::isfinite(h) || !std::isfinite(d)) return -1;
  const double a = std::fabs(d);
  int p26 = 0;
  if (a < 18.5) {
    p26 = 9 + static_cast<int>(std::trunc(h / 3.0 + 5.0 / 6.0));
    if (p26 == 9) p26 = 17;
  } else if (a < 52.0) {
    p26 = 4 + static_cast<int>(std::trunc(h / 4.0)) + (d < 0.0 ? 14 : 0);
  } else {
    p26 = 1 + static_cast<int>(std::trunc(h / 8.0)) + (d < 0.0 ? 23 : 0);
  }
  int k = 0;
  while (k < 16 && kLimit473[k] < 10.0 * d) ++k;
  int sum = 0;
  for (int i = 1; i <= k; ++i) sum += kCount473[i];
  const int base = 472 - sum;
  const int n = kCount473[k];
  double v = n * h / 24.0;
  if (n >= 20) v += 0.5;
  if (n == 12) v += 0.4166666666666667;
  int page = base + static_cast<int>(std::trunc(v)) % n;
  if (page >= 472) page = 945 - page;
  pages[0] = p26;
  pages[1] = page;
  return 0;
}

int moon_atlas_chart(double lon, double lat, char* text, size_t size) {
  if (text && size > 0) text[0] = '\0';
  if (!std::isfinite(lon) || !std::isfinite(lat)) return -1;
  const double X = std::cos(lon) * std::cos(lat), Y = std::sin(lon) * std::cos(lat), Z = std::sin(lat);
  std::string out = "Plenk ";
  int result = -1;
  if (X > 0.0) {
    int c = std::clamp(static_cast<int>(std::trunc((Y + 1.0) * 5.5)), 0, 10);
    // The south pole itself belongs to the last row.
    const int r = std::clamp(static_cast<int>(std::trunc(4.0 - 4.0 * Z)), 0, 7);
    if (r <= 1 || r >= 6) c = std::clamp(c, 1, 9);
    if (r == 0 || r == 7) c = std::clamp(c, 2, 8);
    result = kMoonRowStart[r] + c;
    out += std::to_string(result);
  }
  if (-kLimbX < X && X < kLimbX) {
    // atan2 = pi is the same direction as -pi: chart VII.
    const int k = static_cast<int>(std::trunc(4.0 + (4.0 / angles::PI) * std::atan2(Z, Y))) & 7;
    if (result >= 0) out += "/";
    out += kLimbCharts[k];
    result = 256 + k;
  }
  if (result < 0) return -1;
  out += "   ";
  if (text && size > 0) {
    const size_t n = std::min(out.size(), size - 1);
    std::memcpy(text, out.data(), n);
    text[n] = '\0';
  }
  return result;
}
