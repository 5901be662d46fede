// The imaging dialogs: the sky-survey image options, the camera-field (CCD
// frame) panel that stays open beside the chart, and the USNO-A
// extraction, which names the catalogue discs a field needs before it runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/dialogs/object_files.h"
#include "ui/forms/form_dialog.h"

class QWidget;

// The USNO-A edition the extraction dialog chose for this run: 0 A1.0/SA1.0,
// 1 A2.0/SA2.0.
extern int usno_catalogue_choice;

class ImageOptionsDialog final : public FormDialog {
 public:
  explicit ImageOptionsDialog(QWidget* parent = nullptr);
  bool show_images = false;  // check 501
  bool check_502 = false;
  double show_low = 0.0, show_high = 0.0;
};

class CcdFrameDialog final : public FormDialog {
 public:
  explicit CcdFrameDialog(int h, QWidget* parent = nullptr);

  int h;
  int camera = 0;  // the camera number
  int colour = 0;
  int across = 0, down = 0;
  bool metric = false;
  double field_width = 0.0, field_height = 0.0;  // degrees
  bool frame_on = false;                         // check 233
  int rotation = 0;                              // whole degrees
  bool frames_shown = false;                     // check 308
  double focal_length = 0.0;                     // as shown
  bool check_238 = false;

  // Reads the list again and takes the chosen camera (at opening the one
  // with the stored number); after a change asks the view to redraw the
  // frames.
  void refresh_camera(bool opening);
  // The values as the view copies them to the chart (command 2013).
  void copy_to_chart(int chart) const;
  // The entries and checks read back into the fields: an entry that does
  // not read keeps its field, and is refused with a message when `tell`
  // (OK); false then.
  bool exchange(bool tell = false);

 private:
  void changed_frame();
};

// Command 145: opens the CCD-frame panel on chart h when none is open,
// else closes it.  1 opened, 0 closed.
int ToggleCcdFramePanel(int h, QWidget* parent);

class UsnoExtractionDialog final : public FormDialog {
 public:
  explicit UsnoExtractionDialog(QWidget* parent = nullptr);
  double declination = 0.0;  // degrees
  std::string width, height, drive;
  int edition = 0;
  // Shows the discs the field needs.
  void show_discs();
};

// Command 2057 on chart h: 1 (redraw) after the extraction ran, with its
// message shown; 0 when cancelled.
int OpenUsnoExtractDialog(int h, QWidget* parent);

// The image options (Display, Image options) of chart h: 0 accepted, -1
// cancelled.
int EditImageOptions(int h);
