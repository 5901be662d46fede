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

  int scheme = 0;  // 0..4
  int check_501 = 0;
  int check_502 = 0;
  uint32_t colours[3] = {};  // of buttons 187, 188, 189
};

// The opener of command 2137 (colour scheme) on chart h with parent as the
// dialog's parent: 1 when the chart changed and wants a redraw, 0 when the
// dialog was cancelled.  command_text: the command's text buffer, which
// command 147 may use.
int open_colour_scheme_dialog(int h, QWidget* parent, std::string& command_text);
