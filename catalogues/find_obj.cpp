#include "catalogues/find_obj.h"

int parse_variable_designation(const char* /*text*/, int* /*constellation*/, int* /*number*/) {
  // TODO: not yet built
  return -2;
}
