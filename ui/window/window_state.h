// The process-wide state of the user interface that lives from one run to
// the next in the window-state file "maximum.dat" (binary, 162 bytes,
// little-endian), and the command line.
//
//   offset size  content
//   0      1     '1' when the main window was maximised, else '0'
//   1      1     '0' + DrawDirectFlag
//   2      1     the menu-file letter (eighth character of MenuFileName)
//   3      50    chart font 0: height, width, escapement, orientation and
//                weight as five int16, then italic, underline, strike-out,
//                character set, output and clip precision, quality, pitch
//                and family and the 32-byte face name as they stand
//   53     50    chart font 1, the same
//   103    16    HelpWindowRect as int32 left, right, bottom, top
//   119    40    DialogPlaces: the ten x values, then the ten y values, int16
//   159    1     ToolbarMode
//   160    1     MenuTitleLength
//   161    1     the low byte of the text variant
//
// The chart fonts are the engine's CHART_LOGFONTS (engine/services/ui_services.h) and
// the text variant its TEXT_VARIANT (engine/text/language_texts.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

constexpr const char* WINDOW_STATE_FILE = "maximum.dat";
constexpr int WINDOW_STATE_SIZE = 162;

// The program's command line: the text after the program name.
extern std::string CommandLineText;
// Name of the menu file in the text folder; its eighth character is the
// menu-file letter: 'u' normal, 'g' Earth-map mode, '2' the second menu set.
extern std::string MenuFileName;
constexpr const char* DEFAULT_MENU_FILE = "win_menu.dat";
constexpr size_t MENU_LETTER_INDEX = 7;
// 1: the view draws the chart straight into its window image; 0: through an
// off-screen bitmap first.
extern int DrawDirectFlag;
// 0 no toolbar buttons on the menu bar; 1 or 2: buttons of that bitmap set.
extern uint8_t ToolbarMode;
// Visible characters of the menu bar's titles; 0 = full titles.
extern uint8_t MenuTitleLength;

struct WindowRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};
// Screen rectangle of the help window when it was last closed.
extern WindowRect HelpWindowRect;

constexpr int DIALOG_PLACE_COUNT = 10;
struct DialogPlace {
  int16_t x;
  int16_t y;
};
// Remembered screen places of ten dialogs.
extern std::array<DialogPlace, DIALOG_PLACE_COUNT> DialogPlaces;

// Puts every field above (with the chart fonts and the text variant) back
// to its default.
void reset_window_state();

// The fields of a window-state file's bytes, in file order; fields behind
// the end keep what they hold.  True when byte 0 asks for a maximised main
// window.
bool decode_window_state(std::string_view bytes);
// The 162 bytes of the current state.
std::string encode_window_state(bool maximised);

// Reads the file when it exists (see decode_window_state); false when it is
// missing or does not ask for a maximised window.
bool read_window_state(const char* file);
// Writes the file anew (atomically).  False, with the reason in *error when
// given, when it cannot be written; the old file then stays.
bool write_window_state(const char* file, bool maximised, std::string* error = nullptr);
