// Numbers typed into dialogs and prompts, checked before they are used: a
// text that does not read as a number of the field's range is refused with
// a message that names the field, shows what was typed and gives the range.
#pragma once

#include <optional>
#include <string>

class FormDialog;
class QWidget;

// The whole text as a number from low to high (blanks around it allowed);
// a whole number when `whole`.  Nothing for any other text.
std::optional<double> number_in_range(const std::string& text, double low, double high, bool whole = false);

// The text typed for the field as such a number; otherwise the message,
// titled by the item that asked (the dialog caption), and nothing.
std::optional<double> checked_number(QWidget* owner, const std::string& field, const std::string& text, double low,
                                     double high, bool whole = false);

// The entry `id` of the dialog, read the same way, the field named by its
// label (FormDialog::label_of, or the label control `label` when given), else
// by the dialog's caption; a refused entry takes the focus.
std::optional<double> checked_entry(FormDialog& dialog, int id, double low, double high, bool whole = false,
                                    int label = 0);

// The entry `id` as a number from low to high into `out`, refused the same
// way; false when it was refused.
bool read_number_entry(FormDialog& dialog, int id, double low, double high, double& out);
// The same for a whole number.
bool read_whole_entry(FormDialog& dialog, int id, int low, int high, int& out);
