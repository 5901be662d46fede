// The last-minute astrometry check of an asteroid: observations of the
// Minor Planet Center's 80-column format against the place from the
// current orbit record.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/files/data_files.h"
#include "engine/text/remarks.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "platform/files/paths.h"
#include "solar/minor_bodies/asteroid_elements.h"

namespace {

// Lines are read up to this many characters; an observation has 80.
constexpr size_t kLineChars = 99;
constexpr size_t kObservationChars = 80;
// Geocentric to geodetic latitude: 1 / (1 - f)^2 of the Earth's figure.
constexpr double kGeodeticFactor = 1.0067395930923233;

bool digit(char c) { return c >= '0' && c <= '9'; }

// The number at text, or false when none starts there.
bool number_at(const char* text, double* out) {
  char* end = nullptr;
  *out = std::strtod(text, &end);
  return end != text && std::isfinite(*out);
}

// Restores the chart's observer however the run ends.
class ObserverKeeper {
 public:
  explicit ObserverKeeper(ChartInfo* chart)
      : chart_(chart), longitude_(chart->site_longitude), latitude_(chart->site_latitude),
        geocentric_(chart->geocentric) {}
  ~ObserverKeeper() {
    chart_->site_longitude = longitude_;
    chart_->site_latitude = latitude_;
    chart_->geocentric = geocentric_;
  }
  ObserverKeeper(const ObserverKeeper&) = delete;
  ObserverKeeper& operator=(const ObserverKeeper&) = delete;

 private:
  ChartInfo* chart_;
  double longitude_, latitude_;
  int32_t geocentric_;
};

// The remarks file of the run: the engine's remarks output points at it
// while it is open, so that outside text goes through the '^' filter.
class RemarksOutput {
 public:
  RemarksOutput() : previous_(REMARKS_FILE) {
    file_ = platform::open_file("remarks.txt", "wb");
    if (file_) REMARKS_FILE = file_;
  }
  ~RemarksOutput() {
    if (file_) {
      REMARKS_FILE = previous_;
      std::fclose(file_);
      // The file no longer holds the text of the last object.
      LAST_REMARKS_OBJECT.found.type = -1;
    }
  }
  RemarksOutput(const RemarksOutput&) = delete;
  RemarksOutput& operator=(const RemarksOutput&) = delete;

 private:
  std::FILE* previous_;
  std::FILE* file_ = nullptr;
};

}  // namespace

double parse_sexagesimal(const char* text) {
  const size_t n = std::strlen(text);
  auto at = [&](size_t column) { return column < n ? std::atof(text + column) : 0.0; };
  return at(0) + at(3) / 60.0 + at(6) / 3600.0;
}

long mpc_observation_number(const char* line) {
  if (std::strlen(line) < 5) return 0;
  char packed[6];
  std::memcpy(packed, line, 5);
  packed[5] = '\0';
  if (std::strcmp(packed, "     ") == 0) return 0;
  // Blank-padded plain numbers ("  433") read as numbers.
  bool plain = true;
  for (int i = 0; i < 5; ++i) plain = plain && (digit(packed[i]) || packed[i] == ' ');
  if (plain) return std::strtol(packed, nullptr, 10);
  const long n = ephix::unpack_packed_number(packed);
  return n > 0 ? n : 0;
}

int parse_mpc_observation(const char* line, MpcObservation* out) {
  *out = MpcObservation{};
  out->number = mpc_observation_number(line);
  const size_t n = std::strlen(line);
  if (n < kObservationChars) return MPC_OBSERVATION_SHORT;
  // Column 14 says how the position was had: satellite, radar and roving
  // observers put their own data on a second line; none of them is an
  // optical position from a fixed station.
  if (std::strchr("SsRrVv", line[14]) && line[14] != '\0') return MPC_OBSERVATION_NOT_OPTICAL;
  if ((line[12] != ' ' && line[12] != '*') || line[19] != ' ' || line[25] != '.' || line[40] != '.' ||
      (line[44] != '+' && line[44] != '-'))
    return MPC_OBSERVATION_DAMAGED;
  for (int c : {15, 16, 17, 18, 20, 21})
    if (!digit(line[c])) return MPC_OBSERVATION_DAMAGED;
  const long year = std::strtol(std::string(line + 15, 4).c_str(), nullptr, 10);
  const int month = std::atoi(std::string(line + 20, 2).c_str());
  double day = 0.0;
  if (month < 1 || month > 12 || !number_at(line + 23, &day) || day < 0.0 || day >= 32.0)
    return MPC_OBSERVATION_DAMAGED;
  for (int c : {32, 33, 35, 36, 38, 39, 45, 46, 48, 49, 51, 52})
    if (!digit(line[c])) return MPC_OBSERVATION_DAMAGED;
  const double hours = parse_sexagesimal(std::string(line + 32, 12).c_str());
  const double degrees = parse_sexagesimal(std::string(line + 45, 11).c_str());
  if (!(hours >= 0.0 && hours < 24.0) || !(degrees >= 0.0 && degrees <= 90.0)) return MPC_OBSERVATION_DAMAGED;
  for (int c = 77; c < 80; ++c)
    if (line[c] == ' ' || line[c] == '\r' || line[c] == '\n') return MPC_OBSERVATION_DAMAGED;
  out->jd = static_cast<double>(ephix::date_to_day_number(0, month, year, 0)) - 0.5 + day;
  out->ra = hours * angles::PI / 12.0;
  out->dec = (line[44] == '-' ? -degrees : degrees) * angles::RADIANS_PER_DEGREE;
  std::memcpy(out->station, line + 77, 3);
  out->station[3] = '\0';
  return MPC_OBSERVATION_USABLE;
}

int run_last_minute_astrometry(ChartInfo* chart, const char* file, long number, double out[2]) {
  std::FILE* observations = platform::open_file(file ? file : "", "rb");
  if (!observations) return -1;
  const ObserverKeeper keeper(chart);
  const RemarksOutput remarks;
  remarks_printf("Last-minute astrometry for %ld\n", number);

  std::string line;
  char station[4] = "";
  bool station_known = false;
  int used = 0;
  double sum_ra = 0.0, sum_dec = 0.0, sum_ra2 = 0.0, sum_dec2 = 0.0;
  while (read_line_capped(observations, line, kLineChars)) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\n')) line.pop_back();
    MpcObservation obs;
    const int kind = parse_mpc_observation(line.c_str(), &obs);
    if (obs.number != number || number <= 0) continue;
    remarks_print_outside(line.c_str());
    remarks_printf("\n");
    if (kind != MPC_OBSERVATION_USABLE) continue;

    if (std::strcmp(obs.station, station) != 0) {
      std::memcpy(station, obs.station, sizeof station);
      char entry[128];
      station_known = CATALOGUE_SERVICES.find_observatory_line(station, entry, sizeof entry) == 0;
      if (station_known) {
        if (std::strcmp(station, "500") == 0) {
          chart->geocentric = 1;
        } else {
          const size_t n = std::strlen(entry);
          const double longitude = n > 3 ? std::atof(entry + 3) : 0.0;
          const double rho_cos = n > 13 ? std::atof(entry + 13) : 0.0;
          const double rho_sin = n > 21 ? std::atof(entry + 21) : 0.0;
          chart->geocentric = 0;
          chart->site_longitude = longitude * angles::RADIANS_PER_DEGREE;
          chart->site_latitude = rho_cos != 0.0 ? std::atan2(rho_sin * kGeodeticFactor / rho_cos, 1.0)
                                                : std::copysign(angles::HALF_PI, rho_sin);
        }
      }
    }
    if (!station_known) continue;

    double place[2];
    if (get_asteroid_loc(chart, -1, obs.jd, place) != 0) continue;
    const double d_ra = angles::wrap_near(place[0] + obs.ra, 0.0) * std::cos(place[1]) * angles::ARCSECONDS_PER_RADIAN;
    const double d_dec = (obs.dec - place[1]) * angles::ARCSECONDS_PER_RADIAN;
    remarks_printf("Residuals: %.2lf %.2lf\n", d_ra, d_dec);
    sum_ra += d_ra;
    sum_dec += d_dec;
    sum_ra2 += d_ra * d_ra;
    sum_dec2 += d_dec * d_dec;
    ++used;
  }
  std::fclose(observations);

  remarks_printf("%d observations used\n", used);
  if (used > 0) {
    const double m_ra = sum_ra / used, m_dec = sum_dec / used;
    // Rounding can leave the variance of equal values a hair below zero.
    const double s_ra = std::sqrt(std::max(0.0, sum_ra2 / used - m_ra * m_ra));
    const double s_dec = std::sqrt(std::max(0.0, sum_dec2 / used - m_dec * m_dec));
    out[0] = m_ra;
    out[1] = m_dec;
    remarks_printf("Resulting offsets: %.3lf +/- %.3lf, %.3lf +/- %.3lf\n", m_ra, s_ra, m_dec, s_dec);
  }
  return used;
}
