// The surface-map options of a planet (Display, Planet options).
#pragma once

#include <cstdint>

#include "ui/forms/form_dialog.h"

class QWidget;

class PlanetMapOptionsDialog final : public FormDialog {
 public:
  explicit PlanetMapOptionsDialog(QWidget* parent = nullptr);

  int body = 0;
  int usable_maps = 0;
  int lo = 0, hi = 0;
  uint32_t colours[3] = {};
  int checks[5] = {};      // 501..505
  double numbers[2] = {};  // 471, 472
  int radio = 0;           // 0..4 of 551..555
  double value_473 = 0.0;
  double value_334 = 0.0;

  // A scroll bar's position (317 contrast, 318 brightness) and its moves.
  int scroll_position(int id) const;
  enum ScrollCode { LINE_LEFT, LINE_RIGHT, PAGE_LEFT, PAGE_RIGHT, THUMB, FAR_LEFT, FAR_RIGHT };
  void OnHScroll(int id, ScrollCode code, int thumb = 0);

 private:
  int positions_[2] = {};
};

// The surface-map options of the body whose disc covers chart h: 1 when
// anything changed, else 0 (also when no body covers the chart).
int EditPlanetOptions(int h);
