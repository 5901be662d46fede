// The keyboard as the hotkey table and the abort check see it: Qt key events
// turned into virtual-key codes and the key events of the hotkey table
// (typed character, Alt + character, key down with its modifiers, Alt + key),
// the menu-bar mnemonic letters, and the key-state reader that the engine's
// abort check polls during a long drawing.
#pragma once

#include <QEvent>

#include <array>

class QKeyEvent;

// Virtual-key codes the view names itself.
constexpr int VK_F1 = 0x70;
constexpr int VK_F10 = 0x79;

// The virtual-key code of a key event, 0 for a key that has none.  Keys of
// the numeric keypad have their own codes; punctuation keys give the code of
// their key on a US keyboard, shifted or not.
int virtual_key_of(const QKeyEvent* event);

// What one key press means to the hotkey table.
struct HotkeyPress {
  int virtual_key = 0;  // 0: none
  // The typed character in the Windows code page 1252, 0 when none (also
  // for characters that page lacks).  With Ctrl a letter types its control
  // character (Ctrl+A types 1).
  int character = 0;
  // Alt held without Ctrl, or F10 without Ctrl: a system key, whose codes
  // are 1280 + the virtual key and 256 + the character.
  bool system = false;
  bool shift = false;
  bool control = false;
};
HotkeyPress hotkey_press_of(const QKeyEvent* event);

// The letters A to Z that follow '&' in the shortened titles of the menu
// bar's pull-down menus: Alt with such a letter opens its menu instead of
// running a hotkey.  The menu builder clears the table at the start of each
// build and sets the letters it records.
extern std::array<bool, 26> MenuMnemonics;
// True when c (a character of any case) is a letter whose flag is set.
bool is_menu_mnemonic(int c);

// Installs the key-state reader of the abort check: the key state follows
// the key events the application receives, and a reading lets the window
// system deliver the input that waits, so that a key pressed during a long
// drawing is seen.  While a reading delivers events, user input, the
// program's own posted commands and drawing passes, and the requests to
// paint a window are held back and delivered afterwards, so that nothing
// runs inside the drawing and nothing of it is painted half-drawn.  Removing
// it restores "no key is down".
void install_key_state_reader();
void remove_key_state_reader();

// The type of an event that must not run inside a drawing: posted while a
// reading delivers events, it is held back and posted again afterwards, as
// the program's own commands are.
QEvent::Type outside_drawing_event_type();
