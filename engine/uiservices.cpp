/*
 * Hands dialog colour schemes to a registered hook and picks their background.
 */
#include "engine/uiservices.h"

int star_style_flags = 0;
CHART_LOGFONT CHART_LOGFONTS[2] = {};

namespace {
DIALOG_COLOUR_SCHEME_HOOK dialog_colour_hook = nullptr;
}

// Replaces any earlier hook; null makes SetDialogColorScheme do nothing.
void register_dialog_colour_scheme(DIALOG_COLOUR_SCHEME_HOOK hook) { dialog_colour_hook = hook; }

void SetDialogColorScheme(int scheme) {
  if (dialog_colour_hook) dialog_colour_hook(scheme);
}

uint32_t dialog_scheme_background(int scheme) {
  // Unknown schemes also get the ordinary background.
  return scheme == 2 || scheme == 3 ? DIALOG_NIGHT_BACKGROUND_COLOUR : DIALOG_BACKGROUND_COLOUR;
}
