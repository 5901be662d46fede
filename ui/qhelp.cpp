#include "ui/qhelp.h"

int ShowHelp(const char* /*topic*/, int /*h*/, int* /*changed*/) {
  // TODO: not yet built
  return -1;
}
