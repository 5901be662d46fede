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

  // The dialog's controls by id.
  enum : int {
    // The six number entries, each with the label before it.
    MAGNITUDE_LIMIT_LABEL = 312,
    MAGNITUDE_LIMIT_EDIT = 155,
    STAR_SIZES_LABEL = 139,
    STAR_SIZES_EDIT = 142,
    BRIGHT_SIZE_LAW_LABEL = 140,
    BRIGHT_SIZE_LAW_EDIT = 143,
    FAINT_SIZE_LAW_LABEL = 141,
    FAINT_SIZE_LAW_EDIT = 144,
    MAGNITUDE_LABELS_LABEL = 235,
    MAGNITUDE_LABELS_EDIT = 150,
    OUTLINE_WIDTH_LABEL = 236,
    OUTLINE_WIDTH_EDIT = 156,
    // The three plain checks.
    SPECTRUM_COLOURS_CHECK = 137,
    OUTLINES_CHECK = 138,
    GSC_NON_STELLAR_CHECK = 287,
    // The nine three-state checks of the star labels.
    COMMON_NAMES_CHECK = 151,
    BAYER_LETTERS_CHECK = 145,
    FLAMSTEED_NUMBERS_CHECK = 146,
    SAO_NUMBERS_CHECK = 147,
    PPM_NUMBERS_CHECK = 148,
    STAR_NUMBERS_CHECK = 149,
    HD_NUMBERS_CHECK = 152,
    HIPPARCOS_NUMBERS_CHECK = 153,
    BRIGHT_STAR_NUMBERS_CHECK = 154,
    // The swatches of element colours 8, 9 and 10.
    ELEMENT_COLOUR_8_SWATCH = 187,
    ELEMENT_COLOUR_9_SWATCH = 188,
    ELEMENT_COLOUR_10_SWATCH = 189,
  };

  int checks[3] = {};  // SPECTRUM_COLOURS_CHECK, OUTLINES_CHECK, GSC_NON_STELLAR_CHECK
  // MAGNITUDE_LIMIT_EDIT, STAR_SIZES_EDIT, BRIGHT_SIZE_LAW_EDIT, FAINT_SIZE_LAW_EDIT, MAGNITUDE_LABELS_EDIT,
  // OUTLINE_WIDTH_EDIT
  double numbers[6] = {};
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
