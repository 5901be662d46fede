#include "catalogues/find_obj.h"

int find_object(CHART_INFO* /*chart*/, int32_t /*code*/, const char* /*text*/, double* /*out*/) {
  // TODO: not yet built
  return -1;
}

int parse_variable_designation(const char* /*text*/, int* /*constellation*/, int* /*number*/) {
  // TODO: not yet built
  return -2;
}
