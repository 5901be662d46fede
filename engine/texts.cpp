#include "engine/texts.h"

const char* get_text_ptr(int /*n*/) {
  // TODO: not yet built
  return nullptr;
}
