/*
 * Holds one reader for the whole program, created empty on first use; while it is empty, key
 * states read 0.
 */
#include "platform/system/keyboard.h"

#include <utility>

namespace platform {

namespace {
KeyStateReader& reader() {
  static KeyStateReader installed;
  return installed;
}
}  // namespace

void set_key_state_reader(KeyStateReader r) { reader() = std::move(r); }

uint16_t async_key_state(int key) {
  const KeyStateReader& r = reader();
  return r ? r(key) : 0;
}

}  // namespace platform
