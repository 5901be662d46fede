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

int set_encoder_resolution(int /*port*/, int /*resolution_1*/, int /*resolution_2*/) {
  // TODO: not yet built
  return -1;
}

int send_coded_command(int /*port*/, const double* /*position*/) {
  // TODO: not yet built
  return 557;
}

int slew_ultima(int /*port*/, const uint16_t* /*angles*/) {
  // TODO: not yet built
  return 557;
}

int slew_binary_scope(int /*port*/, const uint16_t* /*angles*/) {
  // TODO: not yet built
  return -1;
}
