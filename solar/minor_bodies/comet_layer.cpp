// The comet layer: the selection file of the comets near the chart's date,
// the search by designation, the drawing, identify and list passes over the
// selection file, and the list file of comets and asteroids.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/chart/abort_poll.h"
#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/drawing/device.h"
#include "engine/drawing/fonts.h"
#include "engine/drawing/labels.h"
#include "engine/drawing/palette.h"
#include "engine/drawing/sky_background.h"
#include "engine/files/data_files.h"
#include "engine/files/settings.h"
#include "engine/runtime/heap.h"
#include "engine/runtime/trace.h"
#include "engine/services/moving_bodies.h"
#include "engine/sky/projection.h"
#include "engine/sky/projection_grid.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "platform/files/atomic_file.h"
#include "platform/files/paths.h"
#include "solar/minor_bodies/asteroid_elements.h"
#include "solar/minor_bodies/comet_elements.h"
#include "solar/minor_bodies/orbit_filters.h"
#include "solar/positions/body_positions.h"
#include "solar/positions/body_services.h"

namespace {

constexpr const char* kSelectionFile = "now_comt.dat";
constexpr const char* kUserComets = "comets.dat";
constexpr const char* kProbes = "probes.dat";
constexpr const char* kProbeSource = "planets\\probes.dat";
constexpr const char* kListFile = COMET_LIST_FILE;

// The dates the comet layer draws (the range of the element lines' dates).
constexpr double kFirstDrawnJd = 1542072.5;
constexpr double kLastDrawnJd = 2615907.5;
// Lines of the selection file read at a time, and the longest probe line.
constexpr int kLineRead = 216;
constexpr int kProbeLineRead = 219;
// The limit of the list passes (tenths) when the class is not limited.
constexpr int kUnlimitedListLimit = 1400;
// Longest tail drawn, pixels.
constexpr double kLongestTail = 10000.0;
// A comet grows a tail only within this distance of the Sun, AU.
constexpr double kTailDistance = 3.0;
// 10^6 km and 1000 km in AU.
constexpr double kMillionKmInAu = 0.006684587153547039;
constexpr double kThousandKmInAu = 6.684587153547039e-06;
// Hit kinds of the found object by the orbit's kind.
constexpr int kHitKinds[3] = {10, 8, 15};

// The selection limits that decide which file is made: the first that is
// greater than the wanted limit, else kWidestSelection.
constexpr double kSelectionLimits[4] = {14.9, 19.9, 24.9, 39.9};
constexpr double kWidestSelection = 42.0;

double selection_limit(double limit) {
  for (double l : kSelectionLimits)
    if (l > limit) return l;
  return kWidestSelection;
}

// Appends every line of src after its first (its count line) to out.  Lines
// are read kProbeLineRead characters at a time; a longer line is carried on
// unchanged instead of being broken in two.
bool append_lines_after_first(std::FILE* src, std::FILE* out) {
  char buf[kProbeLineRead + 1];
  bool first = true, at_start = true;
  while (std::fgets(buf, sizeof buf, src)) {
    const size_t n = std::strlen(buf);
    const bool ends = n > 0 && buf[n - 1] == '\n';
    if (!first && std::fwrite(buf, 1, n, out) != n) return false;
    if (ends) {
      if (first) first = false;
      at_start = true;
    } else {
      at_start = false;
    }
  }
  // A last line without its line end gets one, so that nothing appended
  // later joins it.
  if (!at_start && !first && std::fputc('\n', out) == EOF) return false;
  return !std::ferror(src);
}

// The designation of the first element line (name columns 0-41) of each
// line of a selection file, for finding duplicates.
std::vector<std::string> selection_names(std::FILE* f) {
  std::vector<std::string> names;
  std::string line;
  std::rewind(f);
  for (bool first = true; read_line_capped(f, line, kLineRead + 1); first = false)
    if (!first && std::strlen(line.c_str()) > 42) names.emplace_back(line, 0, 42);
  return names;
}

// A selection held in memory, read as a file.
std::FILE* read_selection(std::string& selection) { return fmemopen(selection.data(), selection.size(), "rb"); }

// Builds the selection file: the comets of the element file that can reach
// the limit in the year about `year`, the user's comets that can, then the
// probe lines; written to a temporary file and renamed over the old one.
// The two selections are made in memory: the selection file is the only
// file written.
bool build_selection(const std::string& cometg, double year, double limit) {
  std::string selection, user_selection;
  if (ephix::select_now_comets(cometg.c_str(), year, limit, &selection) != 0) return false;
  // The user's own comets, selected the same way.
  bool user = false;
  if (const auto path = platform::map_path(kUserComets); path && platform::path_exists(kUserComets))
    user = ephix::select_now_comets(path->c_str(), year, limit, &user_selection) == 0;
  std::FILE* probes = open_local_copy(kProbeSource, "rb");
  const bool written = platform::rewrite_file(kSelectionFile, [&](std::FILE* out) {
    std::FILE* sel = read_selection(selection);
    if (!sel) return false;
    bool ok = std::fwrite(selection.data(), 1, selection.size(), out) == selection.size();
    const std::vector<std::string> names = selection_names(sel);
    std::unordered_set<std::string> known(names.begin(), names.end());
    std::fclose(sel);
    if (user) {
      std::FILE* u = read_selection(user_selection);
      if (!u) return false;
      char line[kLineRead + 2];
      bool first = true;
      while (ok && std::fgets(line, sizeof line, u)) {
        const size_t len = std::strlen(line);
        const bool whole = len > 0 && line[len - 1] == '\n';
        if (!first && len > 42) {
          const std::string key(line, 42);
          // A comet the element file's selection has already is left out.
          if (known.insert(key).second) ok = std::fputs(line, out) >= 0 && (whole || std::fputc('\n', out) != EOF);
        }
        if (whole) first = false;
      }
      std::fclose(u);
    }
    if (ok && probes) ok = append_lines_after_first(probes, out);
    return ok;
  }, nullptr, platform::AtomicFile::Sync::kRenameOnly);  // made again from the element files when lost
  if (probes) std::fclose(probes);
  if (!written) debug_log("The comet selection file could not be written\n");
  return written;
}

// Where "asteroid\cometg.dat" is: the working folder, else the first data
// folder that has it; empty when none.
std::string find_comet_elements() {
  const std::string name = "asteroid\\cometg.dat";
  if (platform::path_exists(name)) return platform::map_path(name).value_or("");
  std::string dir;
  for (int n = 0; get_data_dir(dir, n) == 0; ++n)
    if (platform::path_exists(dir + name)) return platform::map_path(dir + name).value_or("");
  return {};
}

// The trimmed name (blanks kept) of a line for the found object: columns
// 0-40 without trailing blanks and control characters, ended at a '@'.
std::string found_name(const char* line) {
  std::string name(line, strnlen(line, 41));
  while (!name.empty() && static_cast<unsigned char>(name.back()) <= ' ') name.pop_back();
  if (const size_t at = name.find('@'); at != std::string::npos) name.resize(at);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

}  // namespace

long read_element_line(std::FILE* file, char* line, size_t size) {
  if (!std::fgets(line, static_cast<int>(size), file)) return -1;
  size_t len = std::strlen(line);
  if (len > 0 && line[len - 1] != '\n') {
    int c;
    while ((c = std::fgetc(file)) != EOF && c != '\n') {}
  }
  while (len > 0 && (line[len - 1] == '\n' || line[len - 1] == '\r')) line[--len] = '\0';
  return static_cast<long>(len);
}

ElementLines::ElementLines(std::FILE* file) : file_(file), bytes_(platform::held_stream_bytes(file)) {
  if (!bytes_) return;
  const long position = std::ftell(file);
  if (position < 0 || static_cast<size_t>(position) > bytes_->size()) bytes_.reset();
  else at_ = static_cast<size_t>(position);
}

long ElementLines::next(char* line, size_t size) {
  if (!bytes_) return read_element_line(file_, line, size);
  // What fgets and the skip of read_element_line do, on the bytes: at most
  // size - 1 of them up to and with the line end, and when the text read
  // (to its first NUL) does not end the line, the rest of the line.
  const char* const text = bytes_->data();
  const size_t end = bytes_->size();
  if (at_ >= end || size < 2) return -1;
  const size_t most = std::min(end - at_, size - 1);
  const void* line_end = std::memchr(text + at_, '\n', most);
  const size_t taken = line_end ? size_t(static_cast<const char*>(line_end) - (text + at_)) + 1 : most;
  std::memcpy(line, text + at_, taken);
  line[taken] = '\0';
  at_ += taken;
  size_t len = std::strlen(line);
  if (len > 0 && line[len - 1] != '\n') {
    const void* rest_end = std::memchr(text + at_, '\n', end - at_);
    at_ = rest_end ? size_t(static_cast<const char*>(rest_end) - text) + 1 : end;
  }
  while (len > 0 && (line[len - 1] == '\n' || line[len - 1] == '\r')) line[--len] = '\0';
  return static_cast<long>(len);
}

namespace {

// The name the layer shows and lists: the found name, a name beginning
// "Anonymus " with the 'o' inserted after its sixth character.
std::string line_name(const char* line) {
  std::string name = found_name(line);
  if (name.rfind("Anonymus ", 0) == 0) name = "Anonymo" + name.substr(6);
  return name;
}

// The name as the search compares it: the found name without its blanks.
std::string search_name(const char* line) {
  std::string out;
  for (char c : found_name(line))
    if (c != ' ') out += c;
  return out;
}

}  // namespace

namespace {

// "1P", "73P-B", "29D": the number of a periodic comet, with its fragment.
bool periodic_number(const char* key) {
  const char* p = key;
  while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
  if (p == key ||
      (std::toupper(static_cast<unsigned char>(*p)) != 'P' && std::toupper(static_cast<unsigned char>(*p)) != 'D'))
    return false;
  ++p;
  if (*p == '-' && std::isalpha(static_cast<unsigned char>(p[1]))) p += 2;
  return *p == '\0';
}

}  // namespace

bool comet_name_matches(const char* name, const char* key) {
  const size_t len = std::strlen(key), n = std::strlen(name);
  if (len == 0 || len > n) return false;
  const char* paren = std::strchr(name, '(');
  for (size_t p = 0; p + len <= n; ++p) {
    if (strncasecmp(name + p, key, len) != 0) continue;
    const char next = name[p + len];
    const bool ends = next == '\0' || next == '(';
    if (p == 0 && ends) return true;
    // The name after its prefix: "Halley" of "P/Halley" and of "1P/Halley".
    if (p >= 2 && name[p - 1] == '/' && (!paren || paren > name + p) && ends) return true;
    // The number of a numbered periodic comet: "1P" of "1P/Halley".
    if (p == 0 && next == '/' && periodic_number(key)) return true;
    if (p > 0 && name[p - 1] == '(' && next == ')') return true;
  }
  return false;
}

uint32_t comet_file_checksum(std::FILE* f) {
  uint32_t h = 0;
  unsigned char block[100];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, f)) > 0) {
    for (size_t k = 0; k < n; ++k) {
      const auto b = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(block[k])));
      h = (h >> 7) ^ (b ^ (h << 25));
    }
  }
  return h + 1;
}

namespace {

// The stamp of "comets.dat" when its checksum was last taken, and that sum:
// every redraw checks the file, and an unchanged file is not read again.
platform::FileStamp checked_comets_stamp;
uint32_t checked_comets_sum = 0;

}  // namespace

bool comet_file_is_whole(const std::string& bytes) {
  const size_t first_end = bytes.find('\n');
  if (first_end == std::string::npos) return false;
  const std::string first = bytes.substr(0, first_end);
  char* end = nullptr;
  const long count = std::strtol(first.c_str(), &end, 10);
  if (end == first.c_str() || count < 0) return false;
  for (; *end; ++end)
    if (*end != ' ' && *end != '\r' && *end != '\t') return false;
  // Each record is a line of its own, ended by its line end.
  long lines = 0;
  for (size_t i = first_end + 1; i < bytes.size(); ++i) lines += bytes[i] == '\n';
  return lines >= count;
}

namespace {

// check_comet_file_checksum; false when "comets.dat" does not open.
bool sum_user_comets() {
  // An unchanged file is known by its stamp alone, without opening it.
  if (platform::stamp_settled(checked_comets_stamp) && platform::file_stamp(kUserComets) == checked_comets_stamp &&
      checked_comets_sum == COMET_CHECKSUM)
    return true;
  std::FILE* f = platform::open_file(kUserComets, "rb");
  if (!f) return false;
  const platform::FileStamp stamp = platform::file_stamp(f);
  if (platform::stamp_settled(checked_comets_stamp) && stamp == checked_comets_stamp &&
      checked_comets_sum == COMET_CHECKSUM) {
    std::fclose(f);
    return true;
  }
  const uint32_t sum = comet_file_checksum(f);
  std::fclose(f);
  checked_comets_stamp = stamp;
  checked_comets_sum = sum;
  if (sum != COMET_CHECKSUM) {
    COMET_CHECKSUM = sum;
    platform::remove_file(kSelectionFile);
  }
  return true;
}

}  // namespace

void check_comet_file_checksum() { (void)sum_user_comets(); }

std::FILE* open_now_comets(double jd, double limit) {
  const double year = epochs::jd_to_epoch(jd);
  const double rounded = selection_limit(limit);
  // The user's element file, checked as a working copy the first time in a
  // run and copied from the data folders when it is missing: every redraw
  // comes here, and the opening of its checksum tells whether it is there.
  check_working_copy(kUserComets);
  if (!sum_user_comets()) {
    copy_from_data_path(kUserComets);
    check_comet_file_checksum();
  }
  // Read from its copy in memory while the file is unchanged: every redraw
  // walks the whole selection.
  if (std::FILE* f = platform::open_held_file(kSelectionFile)) {
    double first = 0, last = 0, lim = 0;
    char head[200];
    if (std::fgets(head, sizeof head, f) && std::sscanf(head, "%lf %lf %lf", &first, &last, &lim) == 3 &&
        std::fabs(lim - rounded) < 1e-6 && first < year && year < last) {
      std::rewind(f);
      return f;
    }
    std::fclose(f);
  }
  copy_from_data_path("asteroid\\cometlim.bin");
  compact_heap();
  // Without an element file there is nothing to select from: an old
  // selection file, already known not to fit, is not used.
  const std::string cometg = find_comet_elements();
  if (cometg.empty()) {
    debug_log("No comet element file asteroid\\cometg.dat\n");
    return nullptr;
  }
  if (!build_selection(cometg, year, rounded)) return nullptr;
  return platform::open_held_file(kSelectionFile);
}

int find_comet(ChartInfo* chart, const char* designation, double jd, double* out) {
  std::string key;
  for (const char* p = designation ? designation : ""; *p; ++p)
    if (*p != ' ') key += *p;
  if (key.empty()) return 1;
  copy_from_data_path(kUserComets);
  copy_from_data_path(kProbeSource);
  char line[COMET_LINE_SIZE + 2];
  bool found = false;
  for (const char* file : {kUserComets, kProbes}) {
    std::FILE* f = platform::open_file(file, "rb");
    if (!f) continue;
    long count = 0;
    if (std::fgets(line, sizeof line, f)) count = std::strtol(line, nullptr, 10);
    for (long n = 0; n < count && !found; ++n) {
      if (read_element_line(f, line, sizeof line) < 0) break;
      if (!comet_line_in_range(line, jd)) continue;
      found = comet_name_matches(search_name(line).c_str(), key.c_str());
    }
    std::fclose(f);
    if (found) break;
  }
  if (!found) return 1;
  parse_comet_line(line, &current_orbit, jd);
  if (!out) return 0;
  if (get_asteroid_loc(chart, -1, jd, out) != 0) return 1;
  FoundObject& f = chart->found;
  f.type = FOUND_COMET;
  const int kind = current_orbit.kind >= 0 && current_orbit.kind <= 2 ? current_orbit.kind : 0;
  f.hit_kind = kHitKinds[kind];
  std::memset(f.text, 0, sizeof f.text);
  const std::string name = found_name(line);
  std::memcpy(f.text, name.data(), std::min(name.size(), sizeof f.text - 1));
  f.ra = out[0];
  f.dec = out[1];
  f.number = -1;
  return 0;
}

double comet_tail_size(double H, double n, double r, double* coma) {
  const double m = H + (5.0 + n) * std::log10(r);
  const double log_l = 2.1 - 0.19 * m - 0.0075 * m * m;
  const double log_c = 3.25 - 0.07 * m - 0.0033 * m * m;
  const double a = 1.0 - std::pow(10.0, -2.0 * r);
  if (coma) *coma = std::pow(10.0, log_c) * kThousandKmInAu * a * (1.0 - std::pow(10.0, -r));
  return std::pow(10.0, log_l) * a * (1.0 - std::pow(10.0, -4.0 * r)) * kMillionKmInAu;
}

namespace {

// The orbits of the selection file's lines as last parsed, by line number,
// and the place last computed from each.  Every redraw walks the whole
// file; a line that reads as it did last time keeps its orbit, so only new
// and changed lines are parsed, and a redraw of the same moment for the
// same observer (a move, a zoom, a layer turned on) keeps the places of the
// heliocentric orbits.  The orbit of a line that names a Horizons table
// ('@') depends on the date and is parsed anew each time.
struct ParsedLine {
  std::string line;
  CometLineRange range;  // of the line, found when it was kept
  OrbitElements orbit;
  bool placed = false;  // a place of the orbit is kept
  bool place_found = false;
  double place_t = 0.0;
  double place_home[3] = {};
  double place_offset[3] = {};
  BodyRecord place;
};
std::vector<ParsedLine> parsed_lines;

// The kept line of that index when the line is one whose orbit is kept.
ParsedLine* kept_line(size_t index, const char* line, size_t length) {
  if (length > 42 && line[42] == '@') return nullptr;
  if (index >= parsed_lines.size()) parsed_lines.resize(index + 1);
  return &parsed_lines[index];
}

// Whether the kept line reads as this line does: its orbit and range then
// serve.
bool kept_line_reads(const ParsedLine* kept, const char* line, size_t length) {
  return kept && kept->line.size() == length && kept->line.compare(0, length, line, length) == 0;
}

// same: kept_line_reads(kept, line, length).
void parse_selection_line(ParsedLine* kept, bool same, const char* line, size_t length, OrbitElements* orbit,
                          double jd) {
  if (!kept) {
    parse_comet_line(line, orbit, jd);
    return;
  }
  if (!same) {
    kept->line.assign(line, length);
    kept->range = comet_line_range(line);
    kept->placed = false;
    parse_comet_line(line, &kept->orbit, jd);
  }
  *orbit = kept->orbit;
}

// place_minor_body, or the place kept for the same orbit, date and observer.
bool place_selection_line(ParsedLine* kept, const OrbitElements* orbit, double t, const MinorBodyObserver& observer,
                          BodyRecord* record) {
  if (!kept || orbit->central_body != 0) return place_minor_body(orbit, t, observer, record);
  const bool same = kept->placed && kept->place_t == t &&
                    std::equal(observer.home, observer.home + 3, kept->place_home) &&
                    std::equal(observer.offset, observer.offset + 3, kept->place_offset);
  if (!same) {
    kept->place_found = place_minor_body(orbit, t, observer, &kept->place);
    kept->placed = true;
    kept->place_t = t;
    std::copy(observer.home, observer.home + 3, kept->place_home);
    std::copy(observer.offset, observer.offset + 3, kept->place_offset);
  }
  *record = kept->place;
  return kept->place_found;
}

// One object of the selection file as the pass holds it.
struct CometObject {
  OrbitElements orbit;
  BodyRecord position;     // at t - light time
  double heliocentric[3];  // heliocentric position of the same moment
  double magnitude;
  int x, y;
};

void draw_tail(ChartInfo* chart, const CometObject& c, int* label_x, int* label_y) {
  OutputDevice* dev = chart->device;
  const double r = c.position.r;
  double coma = 0.0;
  const double L = comet_tail_size(c.orbit.abs_magnitude, c.orbit.slope, r, &coma);
  double v[3];
  for (int k = 0; k < 3; ++k) v[k] = c.position.relative[k] + L * c.heliocentric[k] / r;
  const double vl = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  int char_width = dev->char_avg_width > 0 ? dev->char_avg_width : 8;
  double xy[2] = {0.0, 0.0};
  bool tail = false;
  double dx = 0.0, dy = 0.0, d = 0.0;
  if (vl > 0.0 && std::isfinite(vl)) {
    const double place[2] = {-std::atan2(v[1], v[0]), std::asin(v[2] / vl)};
    // A tail end behind the projection's limb gives no tail.
    if (project_point(&chart->projection, xy, place) == 0 && std::isfinite(xy[0]) && std::isfinite(xy[1])) {
      tail = true;
      dx = xy[0] - c.x;
      dy = (chart->height - xy[1]) - c.y;
      d = std::sqrt(dx * dx + dy * dy);
      if (d > kLongestTail) {
        dx *= kLongestTail / d;
        dy *= kLongestTail / d;
        d = kLongestTail;
      }
    }
  }
  const int tdx = static_cast<int>(dx), tdy = static_cast<int>(dy), l = static_cast<int>(d);
  const double scale = std::fabs(chart->projection.scale);
  const double rho_d = c.position.distance > 0.0 ? scale * coma / c.position.distance : 0.0;
  int rho = std::isfinite(rho_d) && std::fabs(rho_d) < 1e6 ? std::abs(static_cast<int>(rho_d)) : 0;
  if (rho < char_width && l < char_width) {
    rho = char_width;
    tail = false;
  }
  // Far from the Sun there is no tail, and one no longer than the coma is none.
  if (!(r <= kTailDistance) || l <= rho) tail = false;
  int px = 0, py = 0;
  if (l != 0 && d > 0.0) {
    px = static_cast<int>(dx * rho / d);
    py = static_cast<int>(dy * rho / d);
  }
  const int x = c.x, y = c.y;
  draw_circle(dev, x, y, rho);
  if (!tail) return;
  move_to(dev, x + tdx, y + tdy);
  line_to(dev, x + px, y + py);
  move_to(dev, x + tdx - tdx / 3 + tdy / 6, y + tdy - tdy / 3 - tdx / 6);
  line_to(dev, x + py, y - px);
  move_to(dev, x + tdx - tdx / 3 - tdy / 6, y + tdy - tdy / 3 + tdx / 6);
  line_to(dev, x - py, y + px);
  if (tdx > 0) {
    *label_x = x + tdx;
    *label_y = y + tdy;
  }
}

void draw_object(ChartInfo* chart, const CometObject& c, const std::string& name, int mode,
                 const MinorBodyObserver& observer) {
  OutputDevice* dev = chart->device;
  const int cls = c.orbit.kind == 0 ? CLASS_COMETS : CLASS_ASTEROIDS;
  const int colour = chart->class_display.first_colours[cls];
  if (mode == 1) {
    set_xor_mode(dev, 1);
    set_text_background(dev, 2);
  }
  set_colour(dev, colour);
  const int x = c.x, y = c.y;
  for (int dx = -1; dx <= 1; dx += 2)
    for (int dy = -1; dy <= 1; dy += 2) {
      move_to(dev, x - dx, y - dy);
      line_to(dev, x - 4 * dx, y - 4 * dy);
    }
  int lx = x, ly = y;
  if (c.orbit.kind == 0) draw_tail(chart, c, &lx, &ly);
  if (chart->class_display.mode_words[CLASS_COMETS] & 4) {
    char label[64];
    if (!ephix::normalise_comet_designation(name.c_str(), label, sizeof label))
      std::snprintf(label, sizeof label, "%s", name.c_str());
    place_label_colour(dev, label, lx, ly, colour, 5, 0);
  }
  if (chart->motion_line_days != 0.0) {
    BodyRecord later{};
    if (place_minor_body(&c.orbit, observer.t - c.position.distance * LIGHT_DAYS_PER_AU + chart->motion_line_days,
                         observer, &later)) {
      const double place[2] = {later.ra, later.dec};
      int x2 = 0, y2 = 0;
      if (project_to_pixel(chart, place, &x2, &y2) == 0) {
        move_to(dev, x2, y2);
        line_to(dev, 2 * x - x2, 2 * y - y2);
      }
    }
  }
  if (mode == 1) {
    set_xor_mode(dev, 0);
    set_text_background(dev, 0);
  }
}

}  // namespace

// DRAWN_COMET_BITS: a 4-byte count of the lines it has room for, then one
// bit per line of the selection file.  It grows with the file, so that
// every drawn line is erased by the animation step.
namespace {

uint32_t drawn_comet_capacity(const ChartInfo* chart) {
  const auto* block = static_cast<const uint8_t*>(chart->comet_bitmap);
  if (!block) return 0;
  uint32_t n;
  std::memcpy(&n, block, sizeof n);
  return n;
}

}  // namespace

void drawn_comet_mark(ChartInfo* chart, int line) {
  const uint32_t have = drawn_comet_capacity(chart);
  if (line >= 0 && static_cast<uint32_t>(line) < have) {
    static_cast<uint8_t*>(chart->comet_bitmap)[4 + line / 8] |= static_cast<uint8_t>(1 << (line % 8));
    return;
  }
  if (line >= DRAWN_COMET_MAX_LINES) return;
  // Room for the line (or the first DRAWN_COMET_LINES), in whole steps.
  uint32_t lines = have ? have : DRAWN_COMET_LINES;
  while (line >= 0 && static_cast<uint32_t>(line) >= lines) lines += DRAWN_COMET_LINES;
  auto* block = static_cast<uint8_t*>(MUST_FMALLOC(4 + lines / 8 + 1));
  if (!block) return;
  if (have) std::memcpy(block + 4, static_cast<uint8_t*>(chart->comet_bitmap) + 4, have / 8 + 1);
  std::memcpy(block, &lines, sizeof lines);
  if (chart->comet_bitmap) MEM_FREE(chart->comet_bitmap);
  chart->comet_bitmap = block;
  if (line >= 0) block[4 + line / 8] |= static_cast<uint8_t>(1 << (line % 8));
}

bool drawn_comet_marked(const ChartInfo* chart, int line) {
  if (line < 0 || static_cast<uint32_t>(line) >= drawn_comet_capacity(chart)) return false;
  return (static_cast<const uint8_t*>(chart->comet_bitmap)[4 + line / 8] >> (line % 8)) & 1;
}

void drawn_comet_clear(ChartInfo* chart) {
  const uint32_t have = drawn_comet_capacity(chart);
  if (have) std::memset(static_cast<uint8_t*>(chart->comet_bitmap) + 4, 0, have / 8 + 1);
}

int draw_comets(ChartInfo* chart, double jd, int mode) {
  if (mode == -1) {
    if (chart->comet_bitmap) MEM_FREE(chart->comet_bitmap);
    chart->comet_bitmap = nullptr;
    return 0;
  }
  const char* setting = get_setting("ASTFILTER");
  std::string filter_text = setting ? setting : "";
  if (!filter_text.empty() && filter_text[0] == 'b') filter_text.erase(0, 1);
  int token_count = 0;
  FilterToken* filter = filter_text.empty() ? nullptr : compile_filter(filter_text.c_str(), &token_count);
  const bool early = filter && filter_text.find_first_of("dxy") == std::string::npos;
  auto finish = [&](int result) {
    if (filter) MEM_FREE(filter);
    return result;
  };

  double limit_comets = 0.0, limit_others = 0.0;
  if (mode == 2) limit_comets = chart->list_mag_limit * 0.1;
  else if (mode == 3) limit_others = chart->list_mag_limit * 0.1;
  else {
    // A comet is drawn when it could be seen on the chart: no fainter than
    // its class allows nor than the chart's magnitude limit.
    const int32_t comets = class_magnitude_limit(chart, CLASS_COMETS);
    limit_comets = sky_magnitude_limit(chart, comets < -98 ? comets : std::min(comets, chart->star_mag_limit)) * 0.1;
    limit_others = sky_magnitude_limit(chart, class_magnitude_limit(chart, CLASS_ASTEROIDS)) * 0.1;
  }
  if (jd > kLastDrawnJd || jd < kFirstDrawnJd) return finish(0);
  std::FILE* fp = open_now_comets(jd, limit_comets);
  if (!fp) return finish(-1);

  MinorBodyObserver observer;
  minor_body_observer(chart, jd, &observer);
  const double t = observer.t;
  static const double kZero[2] = {0.0, 0.0};
  const bool identify = chart->identify_pass != 0 && (mode == 0 || mode == 1);
  const bool drawing = (mode == 0 || mode == 1) && !identify;

  char line[kLineRead + 2];
  if (!std::fgets(line, sizeof line, fp)) {
    std::fclose(fp);
    return finish(0);
  }
  if (!chart->comet_bitmap) drawn_comet_mark(chart, -1);
  if (mode == 0 && !identify) drawn_comet_clear(chart);

  int count = 0;
  long read = 0;
  const BodyDiscs discs;
  ElementLines lines(fp);
  for (int i = 0; (read = lines.next(line, sizeof line)) >= 0; ++i) {
    const size_t len = static_cast<size_t>(read);
    if (mode == 1 && !drawn_comet_marked(chart, i)) continue;
    // A line read as it was last time has its window kept: only a new or
    // changed line is searched for one.
    ParsedLine* kept = kept_line(static_cast<size_t>(i), line, len);
    const bool same = kept_line_reads(kept, line, len);
    if (same ? !kept->range.holds(t) : !comet_line_in_range(line, t)) continue;
    CometObject c{};
    parse_selection_line(kept, same, line, len, &c.orbit, t);
    bool hidden = false;
    if (c.orbit.kind == 1 && early) {
      FilterVariables vars{};
      orbit_filter_variables(&c.orbit, 0.0, kZero, &vars);
      hidden = evaluate_filter(filter, token_count, &vars) == 0;
    }
    const double limit = c.orbit.kind == 0 ? limit_comets : limit_others;
    if (c.orbit.kind == 0 && c.orbit.eccentricity < 1.0 && c.orbit.days_per_radian > 0.0 &&
        std::fabs(t - c.orbit.perihelion_jd) / c.orbit.days_per_radian > angles::PI)
      hidden = true;
    if (len > 25 && std::strncmp(line + 19, "(1993e)", 7) == 0 && jd > 2449553.5) hidden = true;
    if (limit < -98.0) hidden = true;
    if (!hidden) {
      if (!place_selection_line(kept, &c.orbit, t, observer, &c.position)) hidden = true;
    }
    if (!hidden) {
      // The magnitude of the moment seen (the record of the light-time pass).
      c.magnitude = get_minor_body_magnitude(&c.orbit, &c.position);
      if (c.magnitude > limit) hidden = true;
    }
    if (!hidden) {
      const double place[2] = {c.position.ra, c.position.dec};
      const int projected = project_to_pixel(chart, place, &c.x, &c.y);
      if ((mode == 0 || mode == 1) &&
          (projected != 0 || c.x < 0 || c.y < 0 || c.x > chart->width || c.y > chart->height))
        hidden = true;
    }
    if (!hidden && discs.at(c.x, c.y, c.position.distance) >= 0) hidden = true;
    if (!hidden && c.orbit.kind != 0 && filter && !early) {
      FilterVariables vars{};
      const double place[2] = {c.position.ra, c.position.dec};
      orbit_filter_variables(&c.orbit, c.position.distance, place, &vars);
      hidden = evaluate_filter(filter, token_count, &vars) == 0;
    }
    if (!hidden) {
      const std::string name = line_name(line);
      for (int k = 0; k < 3; ++k) c.heliocentric[k] = c.position.position[k];
      if (mode == 2 || mode == 3) {
        if (chart->list_file) {
          std::fprintf(chart->list_file, "%10.5lf %9.5lf%6.1lf %s\n", c.position.ra * angles::DEGREES_PER_RADIAN,
                       c.position.dec * angles::DEGREES_PER_RADIAN, c.magnitude + 0.05, name.c_str());
        }
        ++count;
      } else if (identify) {
        if (hit_test_point(chart, c.x, c.y)) {
          FoundObject& f = chart->found;
          f.type = FOUND_COMET;
          const int kind = c.orbit.kind >= 0 && c.orbit.kind <= 2 ? c.orbit.kind : 0;
          f.hit_kind = kHitKinds[kind];
          std::memset(f.text, 0, sizeof f.text);
          std::memcpy(f.text, name.data(), std::min(name.size(), sizeof f.text - 1));
          f.ra = c.position.ra;
          f.dec = c.position.dec;
          f.magnitude = c.magnitude < 1e6 ? static_cast<int32_t>(std::lround(10.0 * c.magnitude)) : 9990;
          f.number = -1;
          current_orbit = c.orbit;
          CURRENT_MINOR_BODY = c.position;
        }
      } else if (drawing && chart->device) {
        draw_object(chart, c, name, mode, observer);
        drawn_comet_mark(chart, i);
      }
    }
    if (mode == 0 && poll_abort(chart)) break;
  }
  std::fclose(fp);
  return finish(mode == 2 || mode == 3 ? count : 0);
}

int list_element_file_comets(ChartInfo* chart) {
  copy_from_data_path(kUserComets);
  std::FILE* in = platform::open_file(kUserComets, "rb");
  if (!in) return 0;
  std::FILE* f = platform::open_file(kListFile, "wb");
  if (!f) {
    std::fclose(in);
    return 0;
  }
  std::fputs("0000 Comet\n", f);
  const double jd = chart->drawn_dates[0] != 0.0 ? chart->drawn_dates[0] : chart->jd;
  MinorBodyObserver observer;
  minor_body_observer(chart, jd, &observer);
  char line[COMET_LINE_SIZE + 2];
  long lines = 0;
  if (std::fgets(line, sizeof line, in)) lines = std::strtol(line, nullptr, 10);
  int count = 0;
  for (long n = 0; n < lines && read_element_line(in, line, sizeof line) >= 0; ++n) {
    if (!comet_line_in_range(line, jd)) continue;
    OrbitElements orbit{};
    parse_comet_line(line, &orbit, observer.t);
    if (orbit.kind != 0) continue;
    BodyRecord place{};
    if (!place_minor_body(&orbit, observer.t, observer, &place)) continue;
    const double magnitude = std::min(get_minor_body_magnitude(&orbit, &place), 99.9);
    std::fprintf(f, "%10.5lf %9.5lf%6.1lf %s\n", place.ra * angles::DEGREES_PER_RADIAN,
                 place.dec * angles::DEGREES_PER_RADIAN, magnitude + 0.05, line_name(line).c_str());
    if (++count == 9999) break;
  }
  std::fclose(in);
  std::rewind(f);
  std::fprintf(f, "%04d", count);
  std::fclose(f);
  return count;
}

int list_comets(ChartInfo* chart, int mag_limit, int comets_only) {
  int limit = mag_limit;
  if (limit == 999) {
    limit = (chart->class_display.mode_words[CLASS_COMETS] & 2) ? chart->class_display.mag_limits[CLASS_COMETS]
                                                                : kUnlimitedListLimit;
  }
  std::FILE* f = platform::open_file(kListFile, "wb");
  if (!f) return 0;
  std::fputs("0000 Comet\n", f);
  chart->list_file = f;
  chart->list_mag_limit = limit;
  const double jd = chart->drawn_dates[0] != 0.0 ? chart->drawn_dates[0] : chart->jd;
  int count = draw_comets(chart, jd, comets_only ? 2 : 3);
  if (!comets_only) {
    count = 1;
    draw_asteroids(chart, jd, 2);
  }
  std::rewind(f);
  if (count >= 0) std::fprintf(f, "%04d", count > 9999 ? 9999 : count);
  std::fclose(f);
  chart->list_file = nullptr;
  return count;
}
