// A stand-in for the outside telescope program behind scope type 3.
//
//   scope -zorva [-s]
//
// With -s it takes the target of "slew.dat" and goes there at once; it keeps
// the target file it was given in "scope_state.dat" and tracks it from then
// on.  Every run answers in "slew_out.dat" with one line: the encoder values
// of the target at this moment when the target file holds the x and y
// cubics (the chart has a pointing model), else "E" and the target's RA and
// dec of the date in degrees.  Before its first target it points at the
// pole of the date.  Exit status 0, or 1 when a file cannot be read or
// written.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/outside-programs/replace_file.h"

namespace {

constexpr const char* TARGET_FILE = "slew.dat";
constexpr const char* ANSWER_FILE = "slew_out.dat";
constexpr const char* STATE_FILE = "scope_state.dat";

struct Target {
  bool have_position = false;
  double ra = 0, dec = 90;
  long clock = 0;
  bool have_x = false, have_y = false;
  double x[4] = {}, y[4] = {};
};

bool read_text(const char* name, std::string* text) {
  std::ifstream in(name);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  *text = all.str();
  return true;
}

Target parse(const std::string& text) {
  Target target;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    double jd = 0;
    if (std::sscanf(line.c_str(), "R %lf", &target.ra) == 1) {
      target.have_position = true;
    } else if (std::sscanf(line.c_str(), "D %lf", &target.dec) == 1) {
    } else if (std::sscanf(line.c_str(), "t %ld %lf", &target.clock, &jd) == 2) {
    } else if (std::sscanf(line.c_str(), "x %lf %lf %lf %lf", &target.x[0], &target.x[1], &target.x[2], &target.x[3]) ==
               4) {
      target.have_x = true;
    } else if (std::sscanf(line.c_str(), "y %lf %lf %lf %lf", &target.y[0], &target.y[1], &target.y[2], &target.y[3]) ==
               4) {
      target.have_y = true;
    }
  }
  return target;
}

double cubic(const double c[4], double t) { return c[0] + t * (c[1] + t * (c[2] + t * c[3])); }

}  // namespace

int main(int argc, char** argv) {
  bool new_target = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-s") == 0) new_target = true;
  }
  std::string text;
  if (new_target) {
    if (!read_text(TARGET_FILE, &text)) return 1;
    // Only a full target file changes where the mount points.
    if (parse(text).have_position && !outside_programs::replace_file(STATE_FILE, text)) return 1;
  }
  if (!read_text(STATE_FILE, &text)) text.clear();
  const Target target = parse(text);
  char answer[120];
  if (target.have_x && target.have_y) {
    const double t = static_cast<double>(std::time(nullptr) - target.clock);
    std::snprintf(answer, sizeof answer, "%.3f %.3f\n", cubic(target.x, t), cubic(target.y, t));
  } else {
    std::snprintf(answer, sizeof answer, "E %.6f %.6f\n", target.ra, target.dec);
  }
  return outside_programs::replace_file(ANSWER_FILE, answer) ? 0 : 1;
}
