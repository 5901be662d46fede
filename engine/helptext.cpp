#include "engine/helptext.h"

int extract_help_topic(const char* /*topic*/) {
  // TODO: not yet built
  return 0;
}
