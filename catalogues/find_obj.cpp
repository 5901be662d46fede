#include "catalogues/find_obj.h"

int find_object(CHART_INFO* /*chart*/, int32_t /*code*/, const char* /*text*/, double* /*out*/) {
  // TODO: not yet built
  return -1;
}
