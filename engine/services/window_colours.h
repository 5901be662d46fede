// The application's night-vision colours and the character translation of
// PostScript and OEM text.
//
// Night vision turns the colours of the program's own windows (menus,
// dialogs, frames, buttons) to dark reds.  The engine does not own those
// colours: the user interface registers the two calls through which they are
// read and set, one colour role at a time.  The desktop's colours are never
// touched.
#pragma once

#include <cstdint>

// The 21 colour roles of the application's windows, in the order of the
// night table.
enum WindowColourRoles {
  COLOUR_SCROLLBAR = 0,
  COLOUR_BACKGROUND = 1,
  COLOUR_ACTIVE_CAPTION = 2,
  COLOUR_INACTIVE_CAPTION = 3,
  COLOUR_MENU = 4,
  COLOUR_WINDOW = 5,
  COLOUR_WINDOW_FRAME = 6,
  COLOUR_MENU_TEXT = 7,
  COLOUR_WINDOW_TEXT = 8,
  COLOUR_CAPTION_TEXT = 9,
  COLOUR_ACTIVE_BORDER = 10,
  COLOUR_INACTIVE_BORDER = 11,
  COLOUR_APP_WORKSPACE = 12,
  COLOUR_HIGHLIGHT = 13,
  COLOUR_HIGHLIGHT_TEXT = 14,
  COLOUR_BUTTON_FACE = 15,
  COLOUR_BUTTON_SHADOW = 16,
  COLOUR_GREY_TEXT = 17,
  COLOUR_BUTTON_TEXT = 18,
  COLOUR_INACTIVE_CAPTION_TEXT = 19,
  COLOUR_BUTTON_HIGHLIGHT = 20,
  WINDOW_COLOUR_ROLE_COUNT = 21,
};

// The red level v of each role in night vision: RGB(v, 0, 0).
extern const uint8_t NIGHT_COLOUR_LEVELS[WINDOW_COLOUR_ROLE_COUNT];

// How the user interface reads and sets its window colours (0x00BBGGRR).
struct WindowColourHooks {
  uint32_t (*get_colour)(int role);
  void (*set_colour)(int role, uint32_t colour);
};
// Registers the hooks (null: none; night colours then change nothing).
void register_window_colours(const WindowColourHooks* hooks);

// Night colours on (flags bit value 2) or off.  Nothing when the state does
// not change or no hooks are registered.  The first change saves the 21
// colours once for the whole run; switching off puts them back.
void set_night_colours(int flags);
// 1 while the night colours are on.
int night_colours_on();

// The ISO 8859-1 code of a code page 437 letter (34 of them); every other
// code unchanged.
int map_ps_char(int c);
