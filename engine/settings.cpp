#include "engine/settings.h"

const char* get_setting(const char* key) {
  // TODO: not yet built
  return key ? "" : nullptr;
}
