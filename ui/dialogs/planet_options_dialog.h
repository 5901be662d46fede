// The surface-map options of a planet (Display, Planet options).
#pragma once

#include <cstdint>

#include "ui/forms/form_dialog.h"

class QWidget;

class PlanetMapOptionsDialog final : public FormDialog {
 public:
  explicit PlanetMapOptionsDialog(QWidget* parent = nullptr);

  // The dialog's controls by id.  Choice k of the disc is the radio button
  // PLAIN_DISC_RADIO + k (maps 1..3 from MAP_1_RADIO), check k the check box
  // SURFACE_MAP_CHECK + k, colour k the swatch MAP_COLOUR_1_SWATCH + k and
  // scroll bar k the bar CONTRAST_BAR + k.
  enum : int {
    BODY_GROUP = 354,
    PLAIN_DISC_RADIO = 551,
    LIT_DISC_RADIO = 552,
    MAP_1_RADIO = 553,
    MAP_2_RADIO = 554,
    MAP_3_RADIO = 555,
    SURFACE_MAP_CHECK = 501,
    FEATURE_NAMES_CHECK = 502,
    GRID_CHECK = 503,
    SATELLITES_CHECK = 504,
    SURFACE_FEATURES_CHECK = 505,
    LONGITUDE_SPACING_LABEL = 351,
    LONGITUDE_SPACING_EDIT = 471,
    LATITUDE_SPACING_LABEL = 352,
    LATITUDE_SPACING_EDIT = 472,
    DEGREES_LABEL = 353,
    BODY_VALUE_LABEL = 355,  // the Red Spot's longitude, the libration scale
    BODY_VALUE_EDIT = 473,
    ROTATION_LABEL = 335,
    ROTATION_EDIT = 334,
    MAP_COLOUR_1_SWATCH = 187,
    MAP_COLOUR_2_SWATCH = 188,
    MAP_COLOUR_3_SWATCH = 189,
    CONTRAST_BAR = 317,
    BRIGHTNESS_BAR = 318,
  };

  int body = 0;
  int usable_maps = 0;
  int lo = 0, hi = 0;
  uint32_t colours[3] = {};
  int checks[5] = {};      // SURFACE_MAP_CHECK..SURFACE_FEATURES_CHECK
  double numbers[2] = {};  // LONGITUDE_SPACING_EDIT, LATITUDE_SPACING_EDIT
  int radio = 0;           // 0..4 of PLAIN_DISC_RADIO..MAP_3_RADIO
  double value_473 = 0.0;  // BODY_VALUE_EDIT
  double value_334 = 0.0;  // ROTATION_EDIT

  // A scroll bar's position (CONTRAST_BAR, BRIGHTNESS_BAR) and its moves.
  int scroll_position(int id) const;
  enum ScrollCode { LINE_LEFT, LINE_RIGHT, PAGE_LEFT, PAGE_RIGHT, THUMB, FAR_LEFT, FAR_RIGHT };
  void on_horizontal_scroll(int id, ScrollCode code, int thumb = 0);

 private:
  int positions_[2] = {};
};

// The surface-map options of the body whose disc covers chart h: 1 when
// anything changed, else 0 (also when no body covers the chart).
int open_planet_options_dialog(int h);
