#include "engine/markfile.h"

#include <cstring>

#include "engine/chart.h"
#include "engine/heap.h"

int read_startup_globals() {
  // TODO: not yet built
  return -1;
}

void set_tle_file_name(CHART_INFO* chart, const char* name) {
  size_t length = std::strlen(name);
  while (length > 0 && static_cast<unsigned char>(name[length - 1]) <= ' ') --length;
  auto* copy = static_cast<char*>(MEM_ALLOC(static_cast<uint32_t>(length + 1)));
  if (!copy) return;
  std::memcpy(copy, name, length);
  copy[length] = '\0';
  MEM_FREE(chart->tle_file_name);
  chart->tle_file_name = copy;
}
