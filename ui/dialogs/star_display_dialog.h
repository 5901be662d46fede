// The star and object display options (Display, Stars) with the opener of
// its command.
#pragma once

#include <cstdint>

#include "ui/forms/form_dialog.h"

class QWidget;

// The star and object display options.
class StarDisplayDialog final : public FormDialog {
 public:
  explicit StarDisplayDialog(QWidget* parent = nullptr);

  int checks[3] = {};       // 137, 138, 287
  double numbers[6] = {};   // 155, 142, 143, 144, 150, 156
  uint32_t shown = 0;       // the shown flags word
  uint32_t automatic = 0;   // the automatic flags word
  int32_t colours[3] = {};  // element colours 8, 9, 10

  // Shows the nine three-state checks from the two words, or reads them
  // back into the words.
  void show_flags();
  void read_flags();

 private:
  bool showing_ = false;
};

// The opener of command 140 (star display) on chart h with parent as the
// dialog's parent: 1 when the chart changed and wants a redraw, 0 when the
// dialog was cancelled.
int open_star_display_dialog(int h, QWidget* parent);
