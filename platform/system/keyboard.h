// The keyboard state that a long drawing polls to see whether the user
// wants it stopped.  The user interface installs a reader that answers from
// its key events; tests install their own.  Without a reader no key is down.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

constexpr int KEY_SPACE = 0x20;
constexpr int KEY_ESCAPE = 0x1B;

// Bits of a key state: the key is down now, and it was pressed since the
// previous reading of that key.
constexpr uint16_t KEY_DOWN = 0x8000;
constexpr uint16_t KEY_PRESSED_SINCE_LAST = 0x0001;

using KeyStateReader = std::function<uint16_t(int key)>;

// Installs the reader (an empty function removes it).
void set_key_state_reader(KeyStateReader reader);

// The state bits of a key; reading clears its "pressed since" bit in the
// reader's own bookkeeping.
uint16_t async_key_state(int key);

}  // namespace platform
