// The display-settings dialogs: the display of one object class, the data
// levels of all classes, the star and object display options, the colour
// scheme and the 16-colour picker, with the colour swatches painted over
// their buttons and the shared readers of number entries.
#pragma once

#include <cstdint>
#include <string>

#include "engine/services/ui_services.h"
#include "ui/forms/form_dialog.h"

class QWidget;

namespace platform {
class DrawContext;
}

// ---------------------------------------------------------------- shared pieces

// The document's chart (the chart the dialogs' inner dialogs work on); 0
// without a document.
int document_chart();

// A colour stands for "the palette entry" in PaintSwatchIndex.
constexpr uint32_t SWATCH_FROM_PALETTE = 0xFFFFFFFFu;

// Paints a solid swatch of colour (0x00BBGGRR) framed in black over the
// push button, after the button has drawn itself, from now on.
void PaintColorSwatch(QWidget* control, uint32_t colour);
// The same with colour SWATCH_FROM_PALETTE meaning entry `index` of the
// display palette; nothing when there is no control.
void PaintSwatchIndex(QWidget* control, uint32_t colour, int index);

// Language text n without its marks; empty when there is none.
std::string unmarked_text(int n);
// A text without its last four characters (the " ..." of a menu label, or
// the room that a value follows).
std::string without_last_four(std::string text);
// The menu label of text n on chart h without its grey and tick marks;
// empty for a bad handle.
std::string menu_label_text(int h, int n);
// The text in a message box titled "ZORVA" over the dialog.
void tell(QWidget* owner, const std::string& text);

// Object class 0..14's name (its language text without the last four
// characters and without marks) into out; the text number, or -1 (out
// untouched) for another class.
int ObjectClassName(int object_class, std::string& out);

// A magnitude in tenths as the dialogs show it: one decimal and its sign
// (123 "12.3", -5 "-0.5").
std::string tenths_text(int32_t tenths);
// An entry read back in units of 1/scale: scale x atof(text) rounded to the
// nearest integer (text that is no number gives 0; a value beyond the
// 32-bit range is held at its end).
int32_t read_scaled(const std::string& text, double scale);
// A floating-point value as a double entry shows it (15 significant
// digits).
std::string double_text(double value);

// The 16-colour picker: the chosen palette entry, or -1 when it was
// cancelled.  topic: the help topic while it runs.
int ChooseColourIndex(QWidget* parent, const char* topic = "@ColorDlg");
// The system colour dialog started at colour (0x00BBGGRR): true with the
// chosen colour in colour, false (colour unchanged) when cancelled.  A
// script answers it with the colour as "#RRGGBB" in its text.
bool ChooseSystemColour(QWidget* parent, uint32_t& colour);

// ---------------------------------------------------------------- the dialogs

// The display settings of one object class, overlay, user catalogue or
// marking; the opener fills the fields and applies them after IDOK.
class CObjClassDlg final : public CFormDlg {
 public:
  explicit CObjClassDlg(QWidget* parent = nullptr);

  enum : int {
    ENABLE_LABELS = 1,
    ENABLE_SHOW_AT = 2,
    ENABLE_FIXED_AUTO = 4,
    ENABLE_OPTIONS = 8,
    ENABLE_COLOUR = 16,
    MAGNITUDE_ALWAYS = 32,
  };
  int enable_flags = 0;
  int colour = 0;        // palette index of the colour button
  std::string caption;   // the window caption
  int mode = 0;          // Off, On, Fixed, Auto
  int options_kind = 0;  // 1 asteroids, 2 planets, 3 galaxy clusters, 4 comets, 5 element file
  int labels = 0;
  double show_low = 0.0;
  double show_high = 0.0;
  std::string magnitude;

  // The dialog's place for the run is DialogPlaces slot 4.
  static constexpr int PLACE_SLOT = 4;

 private:
  void set_magnitude_state();
  void run_options();
};

// The data level of every object class at once.
class CFullDataDlg final : public CFormDlg {
 public:
  static constexpr int CLASSES = 15;
  // Copies of the three tables; the opener writes them back after IDOK.
  CFullDataDlg(const int32_t* mode_words, const int32_t* magnitudes, const int32_t* colours, QWidget* parent = nullptr);

  int32_t mode_words[CLASSES] = {};
  int32_t magnitudes[CLASSES] = {};
  int32_t colours[CLASSES] = {};
  int asteroid_labels = 0;  // 0..2
  int check_306 = 0;
  int check_307 = 0;

 private:
  void on_ok_read();
};

// The star and object display options.
class CStarDispDlg final : public CFormDlg {
 public:
  explicit CStarDispDlg(QWidget* parent = nullptr);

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

// The colour scheme.
class CColorSchemeDlg final : public CFormDlg {
 public:
  explicit CColorSchemeDlg(QWidget* parent = nullptr);

  int scheme = 0;  // 0..4
  int check_501 = 0;
  int check_502 = 0;
  uint32_t colours[3] = {};  // of buttons 187, 188, 189
};

// ---------------------------------------------------------------- the commands

// The openers of commands 140 (star display), 2020 (data levels) and 2137
// (colour scheme) on chart h with parent as the dialog's parent: 1 when the
// chart changed and wants a redraw, 0 when the dialog was cancelled.
// command_text: the command's text buffer, which command 147 may use.
int OpenStarDisplayDialog(int h, QWidget* parent);
int OpenFullDataDialog(int h, QWidget* parent);
int OpenColourSchemeDialog(int h, QWidget* parent, std::string& command_text);

// ---------------------------------------------------------------- the view's helpers

// The system's file dialog, open (else save), with the default extension
// (empty: none) and the initial file name or pattern ("*.tle": the folder's
// files of that pattern).  It starts in the folder of `folder` (the part up
// to its last '\\' or '/'; null or without one: the working folder).  out =
// the chosen path, empty when cancelled.  A script answers it with the path
// in its text; the request's lines are the start folder and the extension.
void AskFileName(bool open, const std::string& extension, const std::string& name, std::string& out,
                 const char* folder);

// The MPC orbit file chooser: the file goes to engine command 2146 (which
// non-zero: the residuals of the found object) or 2052 (the import into
// "comets.dat").  1 done; 0 cancelled, or the file does not open (which it
// says itself, with the file named); else the engine's message text of the
// failed command.
int ChooseMpcorbFile(int which);
// The element editor: the list of "comets.dat" picks a record (or a "(new
// ...)" line for a new one), whose dialog saves or deletes it.  True when
// the element file was changed.
bool EditCometElements();
// The surface-map options of the body whose disc covers chart h: 1 when
// anything changed, else 0 (also when no body covers the chart).
int EditPlanetOptions(int h);

// The display settings of one object class c (0..14): 0 accepted, -1
// cancelled, -2 for a class outside 0..14.
int EditClassDisplay(int h, int c);
// The image options: 0 accepted, -1 cancelled.
int EditImageOptions(int h);
// The display settings of the overlay of that name in "overlays.nam": 0
// accepted, -1 otherwise (also when the list has no such overlay).
int EditOverlayList(const std::string& name);

// Fills a font record that is all zeros from the font of the drawing
// context (face, height, weight), for the font dialog to start from; a
// record that holds anything is left alone.
void FillFontInfo(platform::DrawContext* dc, CHART_LOGFONT& font);

// The dialog of marking n (0..10) of chart h: 1 when it was changed (OK),
// else 0.  The help topic is the same afterwards.
int EditMarking(int h, int n);
