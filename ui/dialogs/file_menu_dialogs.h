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
int ChooseMpcorbFile(int which);

// Fills a font record that is all zeros from the font of the drawing
// context (face, height, weight), for the font dialog to start from; a
// record that holds anything is left alone.
void FillFontInfo(platform::DrawContext* dc, ChartLogFont& font);

// The four print margins and the side labels.
class PrintMarginsDialog final : public FormDialog {
 public:
  explicit PrintMarginsDialog(QWidget* parent = nullptr);

  double margins[4] = {};  // edits 471..474
  int labels[4] = {};      // checks 501..504
};

// The opener of command 2022 (print margins): 0, the chart is not redrawn.
int OpenMarginsDialog(int h, QWidget* parent);
