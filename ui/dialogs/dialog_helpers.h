// The pieces every dialog file shares: the document's chart and the main
// window, language texts without their marks, the menu label of a text,
// a message box over a dialog, object class names and the texts and
// readers of number entries.
#pragma once

#include <cstdint>
#include <string>

class QWidget;

// The document's chart (the chart the dialogs' inner dialogs work on); 0
// without a document.
int document_chart();
// The program's main window, the parent of the dialogs the view opens; null
// before it exists.
QWidget* main_window();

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
int object_class_name(int object_class, std::string& out);

// A magnitude in tenths as the dialogs show it: one decimal and its sign
// (123 "12.3", -5 "-0.5").
std::string tenths_text(int32_t tenths);
// An entry read back in units of 1/scale: scale x atof(text) rounded to the
// nearest integer (text that is no number gives 0; a value beyond the
// 32-bit range is held at its end).
int32_t read_scaled(const std::string& text, double scale);
// A value in units of 1/scale: scale x value rounded to the nearest integer
// (NaN gives 0; a value beyond the 32-bit range is held at its end).
int32_t scaled_value(double value, double scale);
// A floating-point value as a double entry shows it (15 significant
// digits).
std::string double_text(double value);
