// The colours of the dialogs: the swatches painted over colour buttons, the
// 16-colour picker, the system colour dialog, and the colour scheme of the
// chart (Display, Colour scheme) with the opener of its command.
#pragma once

#include <cstdint>
#include <string>

#include "ui/forms/form_dialog.h"

class QWidget;

// A colour stands for "the palette entry" in paint_swatch_index.
constexpr uint32_t SWATCH_FROM_PALETTE = 0xFFFFFFFFu;

// Paints a solid swatch of colour (0x00BBGGRR) framed in black over the
// push button, after the button has drawn itself, from now on.
void paint_color_swatch(QWidget* control, uint32_t colour);
// The same with colour SWATCH_FROM_PALETTE meaning entry `index` of the
// display palette; nothing when there is no control.
void paint_swatch_index(QWidget* control, uint32_t colour, int index);

// The 16-colour picker's swatch buttons: palette entry k is the button
// COLOUR_PICKER_FIRST_SWATCH + k (the picker shows entries 1-9 and 13-15).
enum : int { COLOUR_PICKER_FIRST_SWATCH = 187, COLOUR_PICKER_LAST_SWATCH = 202 };

// The 16-colour picker: the chosen palette entry, or -1 when it was
// cancelled.  topic: the help topic while it runs.
int choose_colour_index(QWidget* parent, const char* topic = "@ColorDlg");
// The system colour dialog started at colour (0x00BBGGRR): true with the
// chosen colour in colour, false (colour unchanged) when cancelled.  A
// script answers it with the colour as "#RRGGBB" in its text.
bool choose_system_colour(QWidget* parent, uint32_t& colour);

// The colour scheme.
class ColourSchemeDialog final : public FormDialog {
 public:
  explicit ColourSchemeDialog(QWidget* parent = nullptr);

  // The dialog's controls by id: the five schemes (scheme k is the radio
  // button SCREEN_COLOURS_RADIO + k), the two checks and the swatches of the
  // three background colours.
  enum : int {
    SCREEN_COLOURS_RADIO = 551,
    BLACK_ON_WHITE_RADIO = 552,
    NIGHT_VISION_RADIO = 553,
    DIM_NIGHT_VISION_RADIO = 554,
    GREY_LEVELS_RADIO = 555,
    OWN_BACKGROUND_CHECK = 501,
    OWN_GRID_COLOURS_CHECK = 502,
    BACKGROUND_2_SWATCH = 187,
    BACKGROUND_1_SWATCH = 188,
    BACKGROUND_3_SWATCH = 189,
  };

  int scheme = 0;  // 0..4
  int check_501 = 0;         // OWN_BACKGROUND_CHECK
  int check_502 = 0;         // OWN_GRID_COLOURS_CHECK
  uint32_t colours[3] = {};  // of BACKGROUND_2_SWATCH, BACKGROUND_1_SWATCH, BACKGROUND_3_SWATCH
};

// The opener of command 2137 (colour scheme) on chart h with parent as the
// dialog's parent: 1 when the chart changed and wants a redraw, 0 when the
// dialog was cancelled.  command_text: the command's text buffer, which
// command 147 may use.
int open_colour_scheme_dialog(int h, QWidget* parent, std::string& command_text);
