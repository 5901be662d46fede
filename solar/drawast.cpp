#include "solar/drawast.h"

int draw_asteroids(CHART_INFO* /*chart*/, double /*jd*/, int /*mode*/) {
  // TODO: not yet built
  return -1;
}

int get_asteroid_loc(CHART_INFO* /*chart*/, long /*number*/, double /*jd*/, double* /*out*/) {
  // TODO: not yet built
  return -1;
}

int get_asteroid_name(CHART_INFO* /*chart*/, long /*number*/, char* /*buffer*/) {
  // TODO: not yet built
  return -1;
}

std::FILE* open_mpcorb() {
  // TODO: not yet built
  return nullptr;
}

long skip_mpcorb_header(std::FILE* /*file*/) {
  // TODO: not yet built
  return 0;
}

double build_asteroid_files(long* /*record_count*/, long* /*numbered_count*/) {
  // TODO: not yet built
  return 0.0;
}

int run_last_minute_astrometry(CHART_INFO* /*chart*/, const char* /*file*/, long /*number*/, double /*out*/[2]) {
  // TODO: not yet built
  return -1;
}
