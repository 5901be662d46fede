#include "engine/datafile.h"

char DATA_DIR_LIST[DATA_DIR_LIST_SIZE] = {};

std::FILE* open_data_file(const char* /*path*/, const char* /*mode*/) {
  // TODO: not yet built
  return nullptr;
}

void update_list_index(int /*kind*/) {
  // TODO: not yet built
}

void clear_cache() {
  // TODO: not yet built
}
