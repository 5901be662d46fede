// The information text of a found asteroid or comet, and the position block
// and angular size line that the planet text shares.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/files/data_files.h"
#include "engine/runtime/heap.h"
#include "engine/services/moving_bodies.h"
#include "engine/sky/chart_time.h"
#include "engine/sky/frames.h"
#include "engine/text/language_texts.h"
#include "engine/text/remarks.h"
#include "engine/text/text_formats.h"
#include "engine/text/text_ids.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "platform/files/paths.h"
#include "solar/minor_bodies/asteroid_elements.h"
#include "solar/minor_bodies/comet_elements.h"
#include "solar/positions/body_positions.h"
#include "solar/positions/body_services.h"
#include "solar/remarks/body_remarks.h"

namespace {

constexpr double TENTH_ARCSECOND = angles::RADIANS_PER_ARCSECOND / 10.0;
// Jupiter's period, days: the asteroid's period is compared with it.
constexpr double JUPITER_PERIOD_DAYS = 4332.0;
// The closest-approach search: its steps and the change that ends it (days).
constexpr int APPROACH_STEPS = 7;
constexpr double APPROACH_TOLERANCE = 0.01;
constexpr int APPROACH_HALVINGS = 20;
// The MPCORB name field and the shortest line that is not a separator.
constexpr int MPCORB_NAME_FIELD = 20;
constexpr size_t MPCORB_LINE_BYTES = 256;
constexpr size_t MPCORB_SEPARATOR_BELOW = 10;
// Light-curve lines: the longest read and the room the line is blanked to,
// so that every data character the entry names lies inside it.
constexpr int LIGHT_CURVE_LINE_CHARS = 199;
constexpr int LIGHT_CURVE_ROOM = 256;
// The remark lines of the astorb codes.
constexpr int ASTORB_REMARK_LINE_CHARS = 79;
constexpr int ASTORB_CODE_COLUMN = 65;
// Elements built from MPCORB have astorb records up to this number.
constexpr long MPCORB_ASTORB_LAST = 9000;

std::string date_text(double jd, int flags) {
  char text[ephix::DATE_TEXT_SIZE] = "";
  ephix::format_date_time(text, sizeof text, jd, flags);
  return text;
}

std::string thousands(double value) {
  char text[48] = "";
  CATALOGUE_SERVICES.format_thousands(text, sizeof text, value);
  return text;
}

// A text used with no arguments: printed as it stands.
void print_plain_text(int number) {
  if (const char* text = get_text_ptr(number)) remarks_printf("%s", text);
}

// Leaves out every '^' of a record from outside, so that it cannot make a
// link or a mark in the text.
void strip_carets(char* text) {
  char* to = text;
  for (const char* from = text; *from; ++from) {
    if (*from != '^') *to++ = *from;
  }
  *to = '\0';
}

// "distance line": the text, the kilometres with separators and text 326.
void print_distance_line(std::optional<std::string> text, int number, double d) {
  if (!text) {
    remarks_print_text(number, text);
    return;
  }
  // The language file keeps no blank at the end of a text.
  std::string line = *text + " " + thousands(d * KM_PER_AU);
  if (const char* unit = get_text_ptr(326)) line += unit;
  remarks_printf("%s\n", line.c_str());
}

// The asteroid's place at jd and the observer distance after it.
bool minor_body_place(ChartInfo* chart, long n, double jd, double place[2], double* distance) {
  if (get_asteroid_loc(chart, n, jd, place) != 0) return false;
  *distance = CURRENT_MINOR_BODY.distance;
  return std::isfinite(*distance) && *distance > 0.0;
}

}  // namespace

// ---------------------------------------------------------------- shared blocks

void show_angular_size(double angle) {
  const double s = angle * angles::ARCSECONDS_PER_RADIAN;
  std::optional<std::string> text;
  if (s < 60.0) text = format_text(380, "%lf", s);
  else if (s < 3600.0) text = format_text(381, "%lf", s / 60.0);
  else text = format_text(382, "%lf", s / 3600.0);
  if (!text) return;
  if (const char* label = get_text_ptr(383)) *text += label;
  remarks_printf("%s\n", text->c_str());
}

void show_orbit_elements(ChartInfo* chart, const OrbitElements* orbit) {
  const double P = angles::TWO_PI * orbit->days_per_radian;
  const double e = orbit->eccentricity;
  const bool comet = orbit->kind == 0;
  const bool closed = e < 1.0;
  const double a = orbit->semimajor_axis;
  if (closed) remarks_print_text(314, format_text(314, "%lf %lf", P / epochs::DAYS_PER_JULIAN_YEAR, P));
  // A comet's perihelion distance is shown to seven decimals.
  remarks_print_text(TEXT_PERIHELION_DISTANCE, format_edited_text(TEXT_PERIHELION_DISTANCE, comet ? "%5.2lf" : "",
                                                                  "%10.7lf", "%lf", orbit->perihelion_distance));
  if (closed) remarks_print_text(316, format_text(316, "%lf", a * (1.0 + e)));
  print_plain_text(317);
  if (closed) remarks_print_text(318, format_text(318, "%lf", a));
  remarks_print_text(319, format_text(319, "%lf", e));
  remarks_print_text(320, format_text(320, "%lf", orbit->inclination * angles::DEGREES_PER_RADIAN));
  remarks_print_text(321, format_text(321, "%lf", orbit->arg_perihelion * angles::DEGREES_PER_RADIAN));
  remarks_print_text(322, format_text(322, "%lf", orbit->ascending_node * angles::DEGREES_PER_RADIAN));
  if (!comet && closed && orbit->days_per_radian != 0.0) {
    const double M = angles::wrap_near((orbit->epoch - orbit->perihelion_jd) / orbit->days_per_radian, angles::PI);
    remarks_print_text(323, format_text(323, "%lf", M * angles::DEGREES_PER_RADIAN));
    const double ratio = P / JUPITER_PERIOD_DAYS;
    if (ratio > 0.9 && ratio < 1.1) print_plain_text(333);
    if (ratio > 0.6 && ratio < 0.7333) print_plain_text(334);
    if (ratio > 15.0) print_plain_text(949);
  }
  const double reference = comet ? orbit->perihelion_jd : orbit->epoch;
  const std::string date = date_text(reference, chart->julian_flag | (comet ? 0 : ephix::DATE_TEXT_MINUTES));
  if (comet) remarks_print_text(652, format_text(652, "%lf %s", reference, date.c_str()));
  else remarks_print_text(324, format_text(324, "%lf %s", reference, date.c_str()));
}

void show_body_ephemeris(ChartInfo* chart, const BodyRecord* body) {
  double place[2] = {body->ra, body->dec};
  ephix::precess_ra_dec(place, 2000.0, chart_epoch(chart));
  show_position(place, chart->format_flags_1, TENTH_ARCSECOND);
  const double stored[2] = {body->ra, body->dec};
  print_place_of_date(chart, stored);

  const double d = body->distance;
  print_distance_line(format_text(325, "%lf", d), 325, d);
  const double r = body->r;
  if (r == 0.0) return;

  const double l = std::fmod(360.0 + body->ecliptic_lon * angles::DEGREES_PER_RADIAN, 360.0);
  remarks_print_text(378, format_text(378, "%lf %lf", l, body->ecliptic_lat * angles::DEGREES_PER_RADIAN));
  remarks_print_text(379, format_text(379, "%lf", r));

  const int home = chart->home_body >= 0 && chart->home_body < BODY_COUNT ? chart->home_body : BODY_EARTH;
  const double R = body_table ? body_table[BODY_SUN].distance : 0.0;
  static const double kOrigin[3] = {0.0, 0.0, 0.0};
  const double* observer = body_table ? body_table[home].position : kOrigin;
  // An observer on the body itself has no phase or elongation of it.
  if (d == 0.0) return;
  const double c = cos_phase_angle(d, r, R);
  remarks_print_text(384, format_text(384, "%lf", (c + 1.0) * 50.0));
  if (const char* label = get_text_ptr(2721)) remarks_printf("  ^%s^: ", label);
  remarks_print_text(382, format_text(382, "%lf", ephix::arc_cosine(c) * angles::DEGREES_PER_RADIAN));
  remarks_printf("\n");
  if (R == 0.0) return;
  const double c2 = cos_phase_angle(d, R, r);
  const double s = body->position[0] * observer[1] - body->position[1] * observer[0];
  const char* side = get_text_ptr(s < 0.0 ? 791 : 792);
  remarks_print_text(385,
                     format_text(385, "%lf %s", ephix::arc_cosine(c2) * angles::DEGREES_PER_RADIAN, side ? side : ""));
}

// ---------------------------------------------------------------- the asteroid files

namespace {

// The motion line and the search for the closest approach.  d0 is the
// distance of the position block.
void show_motion(ChartInfo* chart, long n, double D) {
  double p1[2], p2[2], d1 = 0.0, d2 = 0.0;
  if (!minor_body_place(chart, n, D, p1, &d1)) return;
  double step = 0.2 * d1;
  if (!minor_body_place(chart, n, D + step, p2, &d2)) return;
  double sigma = 0.0, theta = 0.0;
  angles::get_separation(p1, p2, &sigma, &theta);
  double omega = sigma / step;
  char rate[48] = "";
  format_angle_size(rate, sizeof rate, omega / 24.0 * angles::DEGREES_PER_RADIAN);
  remarks_print_text(739, format_text(739, "%s %lf", rate, theta * angles::DEGREES_PER_RADIAN));

  if (!(d1 < 1.0) || (chart->layer_flags & 1)) return;
  double t = D;
  for (int k = 0; k < APPROACH_STEPS; ++k) {
    const double v = (d1 - d2) / step;  // speed of approach, AU a day
    const double w = d1 * omega;        // speed across the line of sight
    const double speed2 = v * v + w * w;
    if (!(speed2 > 0.0)) break;
    double delta = v * d1 / speed2;
    if (!std::isfinite(delta)) break;
    if (std::fabs(delta) <= APPROACH_TOLERANCE) {
      t += delta;
      break;
    }
    // The straight path is a poor guess where the body and the observer
    // move alike (a small relative speed on a bending path): a step that
    // would leave the body farther is halved until it brings it nearer, so
    // that the search only closes in and ends at the least distance found.
    double d_next = d1;
    for (int halving = 0; halving <= APPROACH_HALVINGS; ++halving, delta /= 2.0) {
      if (!minor_body_place(chart, n, t + delta, p1, &d_next)) return;
      if (d_next < d1) break;
    }
    if (!(d_next < d1)) break;
    t += delta;
    d1 = d_next;
    step = 0.2 * d1;
    remarks_printf("%s, %lf\n", date_text(t, chart->julian_flag).c_str(), d1);
    if (!minor_body_place(chart, n, t + step, p2, &d2)) return;
    angles::get_separation(p1, p2, &sigma, nullptr);
    omega = sigma / step;
  }
  remarks_print_text(790, format_text(790, "%s", date_text(t, chart->julian_flag | ephix::DATE_TEXT_MINUTES).c_str()));
  print_distance_line(format_text(785, "%lf", d1), 785, d1);
}

void show_discovery(long n, char* buffer) {
  std::memset(buffer, 0, ASTEROID_WORK_BUFFER_BYTES);
  int got = CATALOGUE_SERVICES.read_fixed_record("asteroid\\discover", buffer, ASTEROID_WORK_BUFFER_BYTES, 0, n - 1, 0);
  if (got != 0) {
    std::memset(buffer, 0, ASTEROID_WORK_BUFFER_BYTES);
    got = CATALOGUE_SERVICES.load_compressed_record("asteroid\\discover.cru", buffer, DISCOVERY_CRU_RECORD_BYTES,
                                                    static_cast<int>(n - 1)) >= 0
              ? 0
              : -1;
  }
  buffer[ASTEROID_WORK_BUFFER_BYTES - 1] = '\0';
  if (got != 0 || buffer[0] == '!') return;
  const bool second_form = buffer[129] == '!';
  strip_carets(buffer);
  show_canned_text(second_form ? "ast_discover2" : "ast_discovery", buffer);
}

// The diameter and albedo lines; true when a diameter was printed.
bool show_diameter(long n, char* buffer, double distance) {
  if (n > DIAMETER_RECORD_LAST) return false;
  std::memset(buffer, 0, ASTEROID_WORK_BUFFER_BYTES);
  if (CATALOGUE_SERVICES.read_fixed_record("asteroid\\diamalb.dat", buffer, ASTEROID_WORK_BUFFER_BYTES,
                                           DIAMETER_RECORD_BYTES, n - 1, 0) != 0)
    return false;
  strip_carets(buffer);
  // A '^' left out shortens the record: the columns are read from its
  // blanked copy.
  char record[DIAMETER_RECORD_BYTES + 1];
  std::memset(record, ' ', sizeof record);
  std::memcpy(record, buffer, std::min(std::strlen(buffer), static_cast<size_t>(DIAMETER_RECORD_BYTES)));
  record[DIAMETER_RECORD_BYTES] = '\0';
  const bool albedo = record[45] == '.', albedo_error = record[52] == '.';
  const bool diameter = record[61] == '.', diameter_error = record[66] == '.';
  record[49] = record[56] = record[63] = record[68] = '\0';
  if (diameter) {
    remarks_print_text(331, format_text(331, "%s", record + 58));
    if (diameter_error) remarks_printf("%s%s km\n", PLUS_MINUS_SIGN, record + 64);
    else remarks_printf(" km\n");
    if (distance > 0.0) show_angular_size(std::atof(record + 58) / (distance * KM_PER_AU));
  }
  if (albedo) {
    remarks_print_text(332, format_text(332, "%s", record + 45));
    if (albedo_error) remarks_printf("%s%s\n", PLUS_MINUS_SIGN, record + 52);
    else remarks_printf("\n");
  }
  return diameter;
}

void show_estimated_diameter(double H) {
  // 5 x 10^(0.2 (15.6 - H)) km, the factor 0.921034 being 0.4 ln 10.
  const double S = std::sqrt(25.0 * std::exp(0.921034 * (15.6 - H)));
  print_plain_text(769);
  if (S > 1.0) remarks_printf(" %.1lf ^km^\n", S);
  else remarks_printf(" %.0lf ^meter^s\n", S * 1000.0);
}

void show_light_curve(long n) {
  bool older = false;
  std::FILE* file = open_data_file("asteroid\\lightcur.txt", "rb");
  if (!file) {
    if (n > OLD_LIGHT_CURVE_LAST) return;
    file = open_data_file("asteroid\\lightcrv.dat", "rb");
    older = true;
    if (!file) return;
  }
  const int start = older ? 20 : 29;
  char line[LIGHT_CURVE_ROOM];
  while (std::fgets(line, LIGHT_CURVE_LINE_CHARS + 1, file)) {
    // The line end goes; what lies past the end of a short line is blank.
    size_t length = std::strcspn(line, "\r\n");
    std::memset(line + length, ' ', sizeof line - 1 - length);
    line[sizeof line - 1] = '\0';
    long number = 0;
    if (!older && line[6] == ')') {
      char* first = line + std::strspn(line, " ");
      *first = ' ';
      number = std::atol(line);
    } else if (older && std::isdigit(static_cast<unsigned char>(line[3]))) {
      number = std::atol(line);
    }
    if (number != n) continue;
    char* data = line + start;
    strip_carets(data);
    // A '^' left out moves the rest: blank the room behind it again.
    length = std::strlen(line);
    std::memset(line + length, ' ', sizeof line - 1 - length);
    line[sizeof line - 1] = '\0';
    const char quality = data[20];
    const bool amplitude = data[15] != ' ';
    data[7] = '\0';
    remarks_print_text(653, format_text(653, "%s", data));
    // The quality codes 1 to 4 have a text each.
    if (quality >= '1' && quality <= '4') print_plain_text(TEXT_LIGHT_CURVE_QUALITIES_FIRST + (quality - '1'));
    if (amplitude) {
      data[18] = '\0';
      remarks_print_text(299, format_text(299, "%s", data + 9));
    }
    break;
  }
  std::fclose(file);
}

void show_astorb_remarks(const char* record) {
  std::FILE* file = open_local_copy("asteroid\\ast_rem.dat", "rb");
  if (!file) return;
  const size_t length = std::strlen(record);
  char line[ASTORB_REMARK_LINE_CHARS + 1];
  while (std::fgets(line, sizeof line, file)) {
    int a = 0, b = 0;
    if (std::sscanf(line, "%d%d", &a, &b) != 2) continue;
    // The code field must lie inside the record.
    if (a < 0 || a >= ASTEROID_WORK_BUFFER_BYTES || ASTORB_CODE_COLUMN + 4 * static_cast<size_t>(a) >= length) continue;
    const int v = std::atoi(record + ASTORB_CODE_COLUMN + 4 * a);
    if (v != b && !(a < 4 && (v & b) != 0)) continue;
    if (std::strlen(line) > 5) remarks_print_outside(line + 5);
  }
  std::fclose(file);
}

// The plain astorb file: each data folder, then the working folder.
std::FILE* open_plain_astorb() {
  std::string folder;
  for (int k = 0; get_data_dir(folder, k) == 0; ++k) {
    if (std::FILE* file = platform::open_file(folder + "asteroid\\astorb", "rb")) return file;
  }
  return platform::open_file("asteroid\\astorb", "rb");
}

// Drops the character at i of the text.
void drop_character(char* text, size_t i) {
  const size_t length = std::strlen(text);
  if (i < length) std::memmove(text + i, text + i + 1, length - i);
}

}  // namespace

int show_astorb_record(ChartInfo* chart, char* buffer, long n) {
  if (chart->asteroid_epoch != 0 && n > MPCORB_ASTORB_LAST) return -1;
  if (n < 1) return -2;
  const int i = static_cast<int>(n - 1);
  long L = 0;
  std::memset(buffer, 0, ASTEROID_WORK_BUFFER_BYTES);
  if (CATALOGUE_SERVICES.read_column_record("asteroid\\astorb.cru", buffer, ASTORB_CRU_RECORD_BYTES, i) == 0) {
    L = ASTORB_CRU_RECORD_BYTES;
  } else if (std::memset(buffer, 0, ASTEROID_WORK_BUFFER_BYTES),
             CATALOGUE_SERVICES.load_compressed_record("asteroid\\astorb.cru", buffer, ASTORB_CRU_RECORD_BYTES, i) >= 0) {
    L = ASTORB_CRU_RECORD_BYTES;
  } else if (std::FILE* file = open_plain_astorb()) {
    std::memset(buffer, 0, ASTEROID_WORK_BUFFER_BYTES);
    if (std::fgets(buffer, ASTEROID_WORK_BUFFER_BYTES, file)) L = static_cast<long>(std::strlen(buffer));
    std::memset(buffer, 0, ASTEROID_WORK_BUFFER_BYTES);
    if (L > 0 && CATALOGUE_SERVICES.read_fixed_record_f(file, buffer, ASTEROID_WORK_BUFFER_BYTES, L, i, 0) != 0) L = 0;
    std::fclose(file);
  }
  if (L <= 0) return -2;
  buffer[ASTEROID_WORK_BUFFER_BYTES - 1] = '\0';
  // The longer record forms carry a lead character and one at 166 that the
  // layout does not have.
  if (L == ASTORB_CRU_RECORD_BYTES) drop_character(buffer, 0);
  if (L > ASTORB_RECORD_BYTES) drop_character(buffer, 166);
  strip_carets(buffer);
  show_canned_text("astorb", buffer);
  return 0;
}

void show_mpcorb_record(ChartInfo* chart, char* buffer) {
  std::FILE* file = open_mpcorb();
  if (!file) return;
  skip_mpcorb_header(file);
  const long n = chart->found.number;
  bool found = false;
  if (n < numbered_asteroid_count || chart->asteroid_epoch != 0) {
    long k = 0;
    for (; k < n; ++k) {
      if (!read_trimmed_line(buffer, MPCORB_LINE_BYTES, file)) break;
      // A separator line does not count.
      if (std::strlen(buffer) < MPCORB_SEPARATOR_BELOW && !read_trimmed_line(buffer, MPCORB_LINE_BYTES, file)) break;
    }
    found = n > 0 && k == n;
  } else {
    char name[sizeof chart->found.text + 1];
    std::memcpy(name, chart->found.text, sizeof chart->found.text);
    name[sizeof chart->found.text] = '\0';
    while (!found && read_trimmed_line(buffer, MPCORB_LINE_BYTES, file)) {
      if (std::strlen(buffer) <= static_cast<size_t>(MPCORB_NAME_COLUMN)) continue;
      std::string field(buffer + MPCORB_NAME_COLUMN, strnlen(buffer + MPCORB_NAME_COLUMN, MPCORB_NAME_FIELD));
      while (!field.empty() && field.back() == ' ') field.pop_back();
      found = field == name;
    }
  }
  std::fclose(file);
  if (!found) return;
  strip_carets(buffer);
  show_canned_text("mpcorb", buffer);
}

void show_asteroid_remarks(ChartInfo* chart) {
  struct WorkBuffer {
    char* bytes = static_cast<char*>(MUST_CALLOC(ASTEROID_WORK_BUFFER_BYTES));
    ~WorkBuffer() { MEM_FREE(bytes); }
  } work;
  char* buffer = work.bytes;
  const long n = chart->found.number;
  const double D = chart->drawn_dates[0];

  // The rise and set of the pick box, and any look-up since the pick, may
  // have placed the body at other moments: the text is of the drawn one.
  double place[2];
  get_asteroid_loc(chart, n >= 1 && chart->found.type != FOUND_COMET ? n : -1, D, place);
  if (chart->asteroid_epoch == 0 || n < 0) show_orbit_elements(chart, &current_orbit);
  show_body_ephemeris(chart, &CURRENT_MINOR_BODY);
  const double distance = CURRENT_MINOR_BODY.distance;
  show_motion(chart, n, D);
  // Objects without a record number have no asteroid files.
  if (n < 1) return;

  if (n < numbered_asteroid_count) show_discovery(n, buffer);
  if (!show_diameter(n, buffer, distance)) show_estimated_diameter(current_orbit.abs_magnitude);
  show_light_curve(n);
  if (show_astorb_record(chart, buffer, n) == 0) show_astorb_remarks(buffer);
  show_mpcorb_record(chart, buffer);
}
