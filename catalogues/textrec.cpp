#include "catalogues/textrec.h"

COMPRESSED_TEXT_HANDLE* open_compressed_text(std::FILE* /*file*/, int /*index_span*/, uint32_t /*header*/[2]) {
  // TODO: not yet built
  return nullptr;
}

int read_compressed_record(COMPRESSED_TEXT_HANDLE* /*handle*/, char* /*out*/, size_t /*out_size*/, int /*i*/) {
  // TODO: not yet built
  return -1;
}

size_t expand_compressed_text(char* /*out*/, const uint8_t* /*in*/, size_t /*in_length*/, size_t /*out_limit*/,
                              int /*mode*/) {
  // TODO: not yet built
  return 0;
}

int load_compressed_record(const char* /*path*/, char* /*out*/, size_t /*record_length*/, int /*i*/) {
  // TODO: not yet built
  return -1;
}

int read_column_record(const char* /*path*/, char* /*out*/, size_t /*width*/, int /*i*/) {
  // TODO: not yet built
  return -1;
}
