#include "engine/trace.h"

int trace_flag = 0;

int debug_trace(const char* /*format*/, ...) {
  // TODO: not yet built
  return 0;
}

int debug_log(const char* /*format*/, ...) {
  // TODO: not yet built
  return 0;
}
