#include "engine/action2.h"

int run_observer_command(CHART_INFO* /*chart*/, int /*id*/, char* /*text*/) {
  // TODO: not yet built
  return 0;
}

int run_display_command(CHART_INFO* /*chart*/, int /*id*/, char* /*text*/) {
  // TODO: not yet built
  return 0;
}

int run_language_command(CHART_INFO* /*chart*/, int /*id*/, int /*letter*/) {
  // TODO: not yet built
  return 0;
}

int run_catalogue_command(CHART_INFO* /*chart*/, int /*id*/, char* /*text*/) {
  // TODO: not yet built
  return 0;
}

int write_errata_line(CHART_INFO* /*chart*/, const char* /*text*/) {
  // TODO: not yet built
  return 0;
}
