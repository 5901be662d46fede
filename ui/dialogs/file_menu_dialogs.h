// The dialogs of the File menu: the system's file dialog, the MPC orbit
// file chooser, the font record the font dialogs start from, and the print
// margins with the opener of their command.
#pragma once

#include <string>

#include "engine/services/ui_services.h"
#include "ui/forms/form_dialog.h"

class QWidget;

namespace platform {
class DrawContext;
}

// The MPC orbit file chooser: the file goes to engine command 2146 (which
// non-zero: the residuals of the found object) or 2052 (the import into
// "comets.dat").  1 done; 0 cancelled, or the file does not open (which it
// says itself, with the file named); else the engine's message text of the
// failed command.
int choose_mpcorb_file(int which);

// Fills a font record that is all zeros from the font of the drawing
// context (face, height, weight), for the font dialog to start from; a
// record that holds anything is left alone.
void fill_font_info(platform::DrawContext* dc, ChartLogFont& font);

// The four print margins and the side labels.
class PrintMarginsDialog final : public FormDialog {
 public:
  explicit PrintMarginsDialog(QWidget* parent = nullptr);

  // The dialog's controls by id.  Margin k (left, top, right, bottom) is the
  // edit LEFT_MARGIN_EDIT + k; the labels of side k (bottom, right, top,
  // left) the check BOTTOM_LABELS_CHECK + k.
  enum : int {
    LEFT_MARGIN_EDIT = 471,
    TOP_MARGIN_EDIT = 472,
    RIGHT_MARGIN_EDIT = 473,
    BOTTOM_MARGIN_EDIT = 474,
    BOTTOM_LABELS_CHECK = 501,
    RIGHT_LABELS_CHECK = 502,
    TOP_LABELS_CHECK = 503,
    LEFT_LABELS_CHECK = 504,
    LEFT_MARGIN_LABEL = 351,
    RIGHT_MARGIN_LABEL = 352,
    TOP_MARGIN_LABEL = 353,
    BOTTOM_MARGIN_LABEL = 354,
    SIDE_LABELS_LABEL = 355,
    DEFAULTS_BUTTON = 187,
  };

  double margins[4] = {};  // LEFT_MARGIN_EDIT..BOTTOM_MARGIN_EDIT
  int labels[4] = {};      // BOTTOM_LABELS_CHECK..LEFT_LABELS_CHECK
};

// The opener of command 2022 (print margins): 0, the chart is not redrawn.
int open_margins_dialog(int h, QWidget* parent);
