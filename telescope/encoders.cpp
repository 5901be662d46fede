#include "telescope/encoders.h"

int read_encoders(int /*h*/, int* /*encoders*/) {
  // TODO: not yet built
  return -1;
}

int get_ultima_loc(int /*port*/, uint16_t* /*angles*/) {
  // TODO: not yet built
  return -1;
}

int get_binary_scope_loc(int /*port*/, uint16_t* /*angles*/) {
  // TODO: not yet built
  return -1;
}
