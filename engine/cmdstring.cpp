#include "engine/cmdstring.h"

int run_command_string(CHART_INFO* /*chart*/, const char* /*text*/) {
  // TODO: not yet built
  return 0;
}
