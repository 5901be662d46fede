/*
 * Switches the program's window colours between their ordinary values and a table of reds, and
 * translates single characters from code page 437 to ISO 8859-1. The colours pass through two
 * registered hooks, while night_state remembers which set is in place.
 */
#include "engine/services/window_colours.h"

const uint8_t NIGHT_COLOUR_LEVELS[WINDOW_COLOUR_ROLE_COUNT] = {
    128, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 128, 0, 255, 0, 0, 255, 128, 255, 128, 192,
};

namespace {

WindowColourHooks window_colours = {nullptr, nullptr};
bool colours_saved = false;
uint32_t saved_colours[WINDOW_COLOUR_ROLE_COUNT];
int night_state = 0;

// {code page 437, ISO 8859-1}, the letters of the language files.
constexpr uint8_t kPsCharMap[][2] = {
    {134, 229}, {143, 197}, {132, 228}, {142, 196}, {133, 224}, {131, 226}, {160, 225}, {144, 201}, {137, 235},
    {138, 232}, {136, 234}, {130, 233}, {139, 239}, {141, 236}, {140, 238}, {161, 237}, {148, 246}, {153, 214},
    {149, 242}, {147, 244}, {162, 243}, {129, 252}, {154, 220}, {151, 249}, {150, 251}, {163, 250}, {164, 241},
    {165, 209}, {225, 223}, {128, 199}, {135, 231}, {168, 191}, {173, 161}, {152, 255},
};

}  // namespace

void register_window_colours(const WindowColourHooks* hooks) {
  window_colours = hooks ? *hooks : WindowColourHooks{nullptr, nullptr};
}

void set_night_colours(int flags) {
  int wanted = (flags & 2) ? 1 : 0;
  // Without both hooks night_state stays as it was, so the same request takes effect when repeated
  // after registration.
  if (wanted == night_state || !window_colours.get_colour || !window_colours.set_colour) return;
  // The state starts at 0, so the first change is always to night and the colours read here are
  // the day ones. Later switches reuse them and never save the reds.
  if (!colours_saved) {
    for (int i = 0; i < WINDOW_COLOUR_ROLE_COUNT; ++i) saved_colours[i] = window_colours.get_colour(i);
    colours_saved = true;
  }
  // A level alone is a valid 0x00BBGGRR value, since red is the low byte: 128 is 0x000080,
  // RGB(128, 0, 0).
  for (int i = 0; i < WINDOW_COLOUR_ROLE_COUNT; ++i)
    window_colours.set_colour(i, wanted ? NIGHT_COLOUR_LEVELS[i] : saved_colours[i]);
  night_state = wanted;
}

int night_colours_on() { return night_state; }

int map_ps_char(int c) {
  // For example 132 gives 228, while 65 matches no pair and comes back as 65.
  for (const auto& pair : kPsCharMap)
    if (pair[0] == c) return pair[1];
  return c;
}
